/*
 * Builds the record of a run, writes it as JSON and reads such JSON back. ProgramRecordOf joins a
 * run's outcomes with the kinds that ProgramComparisonOf finds in the program's text; a run
 * without its program is only pointed to, and ResultBlock makes its blocks one at a time when
 * ForEachBlock or WriteJsonRecord walks them. WriteJsonRecord hands out its text in pieces and
 * adds up the totals on the way, so these come last. ParseJsonRecord goes the other way through
 * TJsonReader, whose callbacks must read exactly one value per call. Writer and reader must agree
 * on the member names.
 */
#include "report_record.h"

#include <charconv>
#include <functional>
#include <optional>

#include "campaign.h"
#include "errors.h"
#include "message_text.h"
#include "platform_errors.h"
#include "platform_files.h"
#include "platform_places.h"
#include "vocabulary.h"

namespace {

// Both tables are indexed by the number of the enumerator, for writing and, in NamedValue, for
// reading. They must follow the order of TBlockVerdict and TBaselineClass, and a new entry also
// needs a larger verdicts or classes array in WriteJsonRecord.
constexpr std::string_view VerdictNames[] = {"passed", "failed", "did not report", "error", "not started"};
constexpr std::string_view ClassNames[] = {"", "unchanged", "regression", "new failure", "known", "fixed"};

std::string SecondsText(double seconds) {
    char text[400]; // the longest double in fixed notation, with its three decimals
    const auto result = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 3);
    return {text, result.ptr};
}

std::string Number(size_t value) {
    return std::to_string(value);
}

std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        line.remove_prefix(1);
    }
    // A carriage return is dropped too, so a program with CRLF line ends still gives a line equal
    // to "Main:".
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    return line;
}

// A 64-bit FNV-1a digest of `bytes`, in hexadecimal: enough to tell two campaigns' manifests apart.
std::string Digest(std::string_view bytes) {
    uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    char text[17];
    constexpr char Hex[] = "0123456789abcdef";
    // Filled from the last digit back, four bits at a time, so small values keep their leading
    // zeros and the text is 16 digits long for any input.
    for (int i = 15; i >= 0; --i) {
        text[i] = Hex[hash & 0xF];
        hash >>= 4;
    }
    return {text, 16};
}

std::string Joined(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        out += (i == 0 ? "" : ", ") + JsonString(items[i]);
    }
    return out + "]";
}

// --- Reading JSON ------------------------------------------------------------------------------------------

// A reader of JSON text that hands the values to the caller as it meets them (a record of 140,000 blocks is
// read without a tree of it in memory). Any fault raises TUserError naming the report and the byte. Nesting
// is bounded, so no input can exhaust the stack.
class TJsonReader {
public:
    // Both views are kept, not copied, so the text and the name must outlive the reader.
    TJsonReader(std::string_view text, std::string_view name) : text_(text), name_(name) {}

    // Where the next value begins, for FailAt.
    size_t Position() {
        Space();
        return pos_;
    }
    [[noreturn]] void FailAt(size_t position, const std::string& why) {
        pos_ = position;
        Fail(why);
    }

    [[noreturn]] void Fail(const std::string& why) const {
        throw TUserError(ShownValue(name_) + " is not a report of comparison-gen: " + why + " (at byte " +
                         std::to_string(pos_ + 1) + ")");
    }

    // Reads an object, handing each member's key to `member`, which must read its value.
    void Object(const std::function<void(const std::string& key)>& member) {
        // Enter counts this level and the end of the method takes it off again. A fault leaves by
        // exception with the count still raised, so a reader is of no use after one.
        Enter('{');
        if (Peek() == '}') {
            ++pos_;
        } else {
            for (;;) {
                if (Peek() != '"') {
                    Fail("a member's name expected");
                }
                const std::string key = String();
                Expect(':');
                member(key);
                if (Peek() == ',') {
                    ++pos_;
                    continue;
                }
                Expect('}');
                break;
            }
        }
        --depth_;
    }

    // Reads an array, calling `item` to read each of its values.
    void Array(const std::function<void()>& item) {
        Enter('[');
        if (Peek() == ']') {
            ++pos_;
        } else {
            for (;;) {
                // After a comma another value must follow: for [1,] item meets the closing bracket
                // and its own reading fails.
                item();
                if (Peek() == ',') {
                    ++pos_;
                    continue;
                }
                Expect(']');
                break;
            }
        }
        --depth_;
    }

    std::string String() {
        Expect('"');
        std::string out;
        for (;;) {
            if (pos_ >= text_.size()) {
                Fail("a text without its end");
            }
            // pos_ is already behind c here, so the fault for a control character steps back to
            // name that byte itself. Bytes from 0x80 up are copied unchanged: the reader does not
            // check that they are UTF-8.
            const char c = text_[pos_++];
            if (c == '"') {
                return out;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                --pos_;
                Fail("a control character in a text");
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) {
                Fail("a text without its end");
            }
            switch (const char e = text_[pos_++]) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                const size_t escape = pos_ - 2;
                if (!AppendCodePoint(out)) {
                    FailAt(escape, "half a surrogate pair");
                }
                break;
            }
            default:
                Fail("an unknown escape in a text");
            }
        }
    }

    double Number() {
        Space();
        const size_t start = pos_;
        // Takes the longest run of bytes that may occur in a number and then asks from_chars to
        // use up all of it. So 1-2 is refused, because from_chars stops after the 1, and so are
        // +5, as it takes no leading plus, and 1e999, as it is out of range.
        while (pos_ < text_.size() &&
               std::string_view("+-0123456789.eE").find(text_[pos_]) != std::string::npos) {
            ++pos_;
        }
        double value = 0;
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        const auto [end, error] = std::from_chars(first, last, value);
        if (start == pos_ || error != std::errc() || end != last) {
            pos_ = start;
            Fail("a number expected");
        }
        return value;
    }

    // A whole number from 0 up.
    size_t Count() {
        const size_t start = pos_;
        const double value = Number();
        // The range tests come before the cast because turning a double that does not fit into
        // size_t is undefined. Up to 1e15 a double holds each whole number exactly; 2.5 is refused
        // since its cast gives 2, and -1 by the first test.
        if (!(value >= 0) || value > 1e15 || value != static_cast<double>(static_cast<size_t>(value))) {
            pos_ = start;
            Fail("a whole number expected");
        }
        return static_cast<size_t>(value);
    }

    bool Bool() {
        if (Word("true")) {
            return true;
        }
        if (Word("false")) {
            return false;
        }
        Fail("true or false expected");
    }

    // Reads null when it stands next.
    bool Null() { return Word("null"); }

    // Reads a value of any kind and drops it.
    void Skip() {
        switch (Peek()) {
        case '{':
            Object([&](const std::string&) { Skip(); });
            break;
        case '[':
            Array([&] { Skip(); });
            break;
        case '"':
            String();
            break;
        case 't':
        case 'f':
            Bool();
            break;
        case 'n':
            if (!Null()) {
                Fail("a value expected");
            }
            break;
        default:
            Number();
        }
    }

    // Without this a second value behind the record's closing brace would go unnoticed, since
    // Object stops right after that brace.
    void End() {
        Space();
        if (pos_ != text_.size()) {
            Fail("more after the report's end");
        }
    }

    // Skips blanks but does not take the character. At the end it gives a zero character, which
    // none of the comparisons here ask for, so a text cut short ends in Fail and not in a read
    // past the end.
    char Peek() {
        Space();
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }

private:
    static constexpr int MaxDepth = 32;

    void Space() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t')) {
            ++pos_;
        }
    }
    void Expect(char c) {
        if (Peek() != c) {
            Fail(std::string("'") + c + "' expected");
        }
        ++pos_;
    }
    void Enter(char c) {
        Expect(c);
        // The count is raised before the test, so 32 levels are read and the 33rd opening bracket
        // fails.
        if (++depth_ > MaxDepth) {
            Fail("nested too deep");
        }
    }
    // Moves past the word only on a match, so after a false the caller can try another word or
    // read a value of another kind. It compares just the word's length: in truex it takes true,
    // and the x fails in whatever reads next.
    bool Word(std::string_view word) {
        Space();
        if (text_.substr(pos_, word.size()) != word) {
            return false;
        }
        pos_ += word.size();
        return true;
    }
    uint32_t Hex4() {
        if (text_.size() - pos_ < 4) {
            Fail("a \\u escape without its four digits");
        }
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_++];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<uint32_t>(c - 'A' + 10);
            } else {
                Fail("a \\u escape without its four digits");
            }
        }
        return value;
    }
    // False for half a surrogate pair.
    bool AppendCodePoint(std::string& out) {
        uint32_t code = Hex4();
        // Characters above 0xFFFF come as two escapes, each carrying ten bits. For D83D DE00, 0x3D
        // shifted left by ten is 0xF400, plus 0x200 is 0xF600, plus 0x10000 gives 0x1F600. A first
        // half must be followed at once by a second one, and a second half alone is refused.
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (text_.substr(pos_, 2) != "\\u") {
                return false;
            }
            pos_ += 2;
            const uint32_t low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return false;
        }
        // Writes the code as UTF-8, the first byte telling the length and each later one holding
        // six bits: 0xE9 becomes C3 A9, 0x20AC becomes E2 82 AC and 0x1F600 becomes F0 9F 98 80.
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        return true;
    }

    std::string_view text_;
    std::string_view name_;
    size_t pos_ = 0;
    int depth_ = 0;
};

template <typename TEnum, size_t N>
TEnum NamedValue(TJsonReader& in, const std::string_view (&names)[N], std::string_view what) {
    // Noted before the text is read, so that an unknown name is reported where it begins and not
    // behind it.
    const size_t start = in.Position();
    const std::string text = in.String();
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == text) {
            return static_cast<TEnum>(i);
        }
    }
    in.FailAt(start, "'" + EscapeControlCharacters(text) + "' is no " + std::string(what));
}

std::vector<std::string> Texts(TJsonReader& in) {
    std::vector<std::string> texts;
    in.Array([&] { texts.push_back(in.String()); });
    return texts;
}

// Members may come in any order. One that is absent leaves the field as TBlockRecord starts it,
// one that comes twice counts with its last value, and an unknown one goes to Skip, which has to
// read even an ignored value because Object expects a comma or a brace next.
TBlockRecord ReadBlock(TJsonReader& in) {
    TBlockRecord block;
    in.Object([&](const std::string& key) {
        TComparisonKey& k = block.Key;
        if (key == "block") {
            block.Number = in.Count();
        } else if (key == "line") {
            block.Line = in.Count();
        } else if (key == "compiler") {
            k.Compiler = in.String();
        } else if (key == "family") {
            k.Family = in.String();
        } else if (key == "kind1") {
            k.Kind1 = in.String();
        } else if (key == "kind2") {
            k.Kind2 = in.String();
        } else if (key == "value1") {
            k.Value1 = in.String();
        } else if (key == "value2") {
            k.Value2 = in.String();
        } else if (key == "operator") {
            k.Operator = in.String();
        } else if (key == "boolean") {
            k.Boolean = in.Bool();
        } else if (key == "verdict") {
            block.Verdict = NamedValue<TBlockVerdict>(in, VerdictNames, "verdict");
        } else if (key == "relation") {
            block.Relation = in.String();
        } else if (key == "message") {
            block.Message = in.String();
        } else if (key == "capture") {
            block.Capture = in.String();
        } else if (key == "seconds") {
            block.Seconds = in.Number();
        } else if (key == "baseline") {
            block.Class = NamedValue<TBaselineClass>(in, ClassNames, "baseline class");
        } else {
            in.Skip();
        }
    });
    return block;
}

// The blocks go to Blocks also when the writer took them from a run's Results, so a record read
// back needs no TCheckRun. The member "passed" is left to Skip, as it is comparisons less failed.
TProgramRecord ReadProgram(TJsonReader& in) {
    TProgramRecord program;
    TCheckCounts& counts = program.Counts;
    in.Object([&](const std::string& key) {
        if (key == "program") {
            if (!in.Null()) {
                program.Program = in.String();
            }
        } else if (key == "outcome") {
            program.Outcome = in.String();
        } else if (key == "error") {
            program.Error = in.String();
        } else if (key == "notes") {
            program.Notes = Texts(in);
        } else if (key == "logs") {
            program.Logs = Texts(in);
        } else if (key == "captures") {
            program.Captures = Texts(in);
        } else if (key == "seconds") {
            program.Seconds = in.Number();
        } else if (key == "comparisons") {
            counts.Results = in.Count();
        } else if (key == "failed") {
            counts.Failed = in.Count();
        } else if (key == "skippedLines") {
            counts.Skipped = in.Count();
        } else if (key == "prefixedLines") {
            counts.Prefixed = in.Count();
        } else if (key == "reported") {
            counts.Reported = in.Count();
        } else if (key == "didNotReport") {
            program.DidNotReport = in.Count();
        } else if (key == "outOfPlace") {
            counts.OutOfPlace = in.Count();
        } else if (key == "blocks") {
            in.Array([&] { program.Blocks.push_back(ReadBlock(in)); });
        } else {
            in.Skip();
        }
    });
    return program;
}

// The block of a check without its program that a result line is: its relation, its values (no kinds, no
// operator: the device prints the branch it took, not the If's operator).
TBlockRecord ResultBlock(const TCheckRun& run, const TResultRecord& result, size_t number) {
    TBlockRecord out;
    out.Number = number;
    out.Line = result.Line;
    out.Relation = result.Relation;
    // The values are what stands before the first blank and after the last: "5 < 7" gives 5 and 7.
    // With one blank or none the two positions are equal, and the values are left alone while the
    // relation is kept whole.
    const size_t blank1 = result.Relation.find(' ');
    const size_t blank2 = result.Relation.rfind(' ');
    if (blank1 != std::string::npos && blank2 != blank1) {
        out.Key.Value1 = result.Relation.substr(0, blank1);
        out.Key.Value2 = result.Relation.substr(blank2 + 1);
    }
    out.Key.Compiler = out.Key.Family = out.Key.Kind1 = out.Key.Kind2 = "";
    out.Verdict = result.Passed ? TBlockVerdict::Passed : TBlockVerdict::Failed;
    out.Message = result.Passed ? "" : "failed: " + result.Relation;
    if (result.Line > 0 && result.Capture < run.Captures().size()) {
        out.Capture = run.Captures()[result.Capture] + ":" + Number(result.Line);
    }
    return out;
}

} // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    // Only the line feed, the quote and the backslash are escaped here, so PrintableUtf8 must
    // leave no other control character in the text: TJsonReader::String refuses each raw byte
    // below 0x20.
    for (const char c : PrintableUtf8(text, true)) {
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

std::string_view VerdictName(TBlockVerdict verdict) {
    return VerdictNames[static_cast<size_t>(verdict)];
}

std::string_view BaselineClassName(TBaselineClass value) {
    return ClassNames[static_cast<size_t>(value)];
}

TProgramComparison ProgramComparisonOf(std::string_view programText) {
    TProgramComparison comparison;
    while (!programText.empty()) {
        const size_t end = programText.find('\n');
        const std::string_view line = Trimmed(programText.substr(0, end));
        // Takes one line per turn off the front of the text. A last line without its line feed
        // takes all that remains, so the loop ends.
        programText.remove_prefix(end == std::string_view::npos ? programText.size() : end + 1);
        // The header comments and the declarations are looked for before this label only, so the
        // body of a long program is not searched.
        if (line == "Main:") {
            break;
        }
        if (line.starts_with("' Halvern Comparison test")) {
            comparison.Compiler = "Halvern";
        } else if (line.starts_with("' Vesmar Comparison test for ")) {
            comparison.Compiler = "Vesmar";
            comparison.Family = line.find("standard 14-bit") != std::string_view::npos   ? "Core14"
                                : line.find("enhanced 14-bit") != std::string_view::npos ? "Core14e"
                                : line.find("18F") != std::string_view::npos             ? "Core16"
                                                                                         : "none";
        } else if (line.starts_with("Dim ")) {
            // The name lies between "Dim " and " As ": in "Dim Abc As Byte" the second is found at
            // 7, and 7 - 4 is the length of Abc. Without " As " the length comes out far too large
            // and substr cuts it at the line's end.
            const std::string_view name = Trimmed(line.substr(4, line.find(" As ") - 4));
            for (const TOperandKindInfo& kind : OperandKinds) {
                // Constant is passed over, so a side that is a constant matches no declaration and
                // keeps the kind TProgramComparison starts with.
                if (kind.Kind != TOperandKind::Constant && name == kind.Name1) {
                    comparison.Kind1 = kind.Text;
                } else if (kind.Kind != TOperandKind::Constant && name == kind.Name2) {
                    comparison.Kind2 = kind.Text;
                }
            }
        }
    }
    return comparison;
}

TProgramComparison ReadProgramComparison(const std::string& path) {
    const std::optional<std::string> bytes = ReadRegularFile(path);
    return bytes ? ProgramComparisonOf(*bytes) : TProgramComparison{};
}

TProgramRecord ProgramRecordOf(const TCheckRun& run, const std::string& path,
                               const TProgramComparison& comparison) {
    TProgramRecord record;
    record.Program = path;
    record.Error = run.Error();
    record.Notes = run.Notes();
    record.Captures = run.Captures();
    record.Counts = run.Counts();
    record.DidNotReport = run.Program() != nullptr ? run.Missing() : 0;
    if (!record.Error.empty()) {
        // The outcome follows the error's opening words, so rewording the message "not compiled"
        // where it is made would turn the outcome into "not run".
        record.Outcome = record.Error.starts_with("not compiled") ? "not compiled" : "not run";
    } else {
        record.Outcome = run.ExitCode() == 0 ? "passed" : "failed";
    }
    const auto where = [&](uint32_t capture, size_t line) {
        return line == 0 || capture >= run.Captures().size() ? std::string()
                                                             : run.Captures()[capture] + ":" + Number(line);
    };
    if (const TCheckProgram* program = run.Program()) {
        const auto& blocks = program->Blocks();
        record.Blocks.reserve(blocks.size());
        for (size_t i = 0; i < blocks.size(); ++i) {
            const TProgramBlock& block = blocks[i];
            // Outcomes runs parallel to the program's blocks: the same index must name the same
            // block in both.
            const TBlockOutcome& outcome = run.Outcomes()[i];
            TBlockRecord out;
            out.Number = block.Number;
            out.Line = block.IfLine;
            out.Key = {comparison.Compiler,
                       comparison.Family,
                       comparison.Kind1,
                       comparison.Kind2,
                       std::to_string(block.Value1),
                       std::to_string(block.Value2),
                       std::string(ComparisonOperators[block.Operator].Text),
                       block.Boolean};
            out.Relation = ProgramRelation(block);
            if (!record.Error.empty()) {
                out.Verdict = TBlockVerdict::Error;
                out.Message = record.Error;
            } else if (outcome.Status == TBlockStatus::Passed) {
                out.Verdict = TBlockVerdict::Passed;
            } else if (outcome.Status == TBlockStatus::Failed) {
                out.Verdict = TBlockVerdict::Failed;
                out.Message = "failed: " + out.Relation;
            } else {
                // Verdict is not set here and stays as TBlockRecord starts it, so that starting
                // value has to be the one for a block without a report.
                out.Message = "did not report: " + out.Relation;
            }
            out.Capture = where(outcome.Capture, outcome.CaptureLine);
            out.Seconds = outcome.Seconds;
            record.Blocks.push_back(std::move(out));
        }
        return record;
    }
    // Only a pointer is kept and the results are not copied, so the run must outlive the record
    // and stay where it is. Blocks stays empty in this case.
    record.Results = &run;
    return record;
}

void ForEachBlock(const TProgramRecord& program, const std::function<void(const TBlockRecord&)>& visit) {
    for (const TBlockRecord& block : program.Blocks) {
        visit(block);
    }
    // A block made from a result lives only for the call of visit, so a visitor that wants to keep
    // it must copy it. These blocks are numbered from 1 in the order the results come.
    if (program.Results != nullptr) {
        size_t number = 0;
        program.Results->Results().ForEach(
            [&](const TResultRecord& result) { visit(ResultBlock(*program.Results, result, ++number)); });
    }
}

// Lists only the logs that exist when it is called, so it belongs after the steps that write them.
// The order is compile, upload, capture.
std::vector<std::string> LogsBeside(const std::string& path) {
    std::vector<std::string> logs;
    for (const char* extension : {".compile.log", ".upload.log", ".capture.log"}) {
        const std::string log = WithoutExtension(path) + extension;
        if (PathKind(log) == TPathKind::File) {
            logs.push_back(log);
        }
    }
    return logs;
}

// The digest is taken over the manifest's bytes, so two campaigns are told apart by content and
// not by folder name. An empty result from ReadRegularFile raises nothing here: the digest is then
// that of no bytes.
void SetRecordCampaign(TReportRecord& record, const std::string& folder) {
    record.Campaign = folder;
    record.CampaignPrograms = CampaignPrograms(folder).size();
    record.CampaignDigest = Digest(ReadRegularFile(JoinPath(folder, ManifestName)).value_or(""));
}

// Each piece goes to out as soon as it is ready, with one call per block, so a long record is not
// held in memory as text. What has gone out cannot be taken back, which fixes the order of the
// members.
void WriteJsonRecord(const TReportRecord& record, const TReportSink& out) {
    std::string head = "{\n  \"version\": " + std::to_string(record.Version) +
                       ",\n  \"command\": " + JsonString(record.Command) + ",\n  \"campaign\": ";
    head += record.Campaign.empty() ? "null"
                                    : "{\"folder\": " + JsonString(record.Campaign) +
                                          ", \"manifest\": " + JsonString(record.CampaignDigest) +
                                          ", \"programs\": " + Number(record.CampaignPrograms) + "}";
    head += ",\n  \"shard\": ";
    // Shards is 0 when the record covers no shard, which is written as null; otherwise [2, 3]
    // stands for the second shard of three, the form ParseJsonRecord checks.
    head += record.Shards == 0 ? "null" : "[" + Number(record.Shard) + ", " + Number(record.Shards) + "]";
    head += ",\n  \"programs\": [";
    out(head);
    TCheckCounts all;
    size_t blocks = 0;
    size_t verdicts[5] = {};
    size_t classes[6] = {};
    bool firstProgram = true;
    for (const TProgramRecord& program : record.Programs) {
        const TCheckCounts& c = program.Counts;
        // The totals of comparisons and of lines add up each program's Counts, while the errors,
        // the unreported and the unstarted are counted from the verdicts of the blocks as
        // writeBlock meets them.
        all.Results += c.Results;
        all.Failed += c.Failed;
        all.Skipped += c.Skipped;
        all.Prefixed += c.Prefixed;
        all.Reported += c.Reported;
        all.OutOfPlace += c.OutOfPlace;
        std::string text = firstProgram ? "\n" : ",\n";
        firstProgram = false;
        text +=
            "    {\n      \"program\": " + (program.Program.empty() ? "null" : JsonString(program.Program)) +
            ", \"outcome\": " + JsonString(program.Outcome) + ",\n";
        if (!program.Error.empty()) {
            text += "      \"error\": " + JsonString(program.Error) + ",\n";
        }
        text += "      \"captures\": " + Joined(program.Captures) + ", \"logs\": " + Joined(program.Logs) +
                ", \"seconds\": " + SecondsText(program.Seconds) + ",\n";
        if (!program.Notes.empty()) {
            text += "      \"notes\": " + Joined(program.Notes) + ",\n";
        }
        // Results includes the failed ones, so passed is the difference: 10 comparisons with 3
        // failed give 7. Failed must not exceed Results, as the subtraction is unsigned.
        text += "      \"comparisons\": " + Number(c.Results) +
                ", \"passed\": " + Number(c.Results - c.Failed) + ", \"failed\": " + Number(c.Failed) +
                ", \"skippedLines\": " + Number(c.Skipped) + ", \"prefixedLines\": " + Number(c.Prefixed) +
                ",\n      \"reported\": " + Number(c.Reported) +
                ", \"didNotReport\": " + Number(program.DidNotReport) +
                ", \"outOfPlace\": " + Number(c.OutOfPlace) + ",\n      \"blocks\": [";
        out(text);
        bool firstBlock = true;
        const auto writeBlock = [&](const TBlockRecord& block) {
            ++blocks;
            ++verdicts[static_cast<size_t>(block.Verdict)];
            ++classes[static_cast<size_t>(block.Class)];
            const TComparisonKey& k = block.Key;
            // The separator goes before each block but the first, as JSON allows no comma after
            // the last. Stored blocks and those made from results share firstBlock, so that the
            // list stays one.
            std::string item = firstBlock ? "\n" : ",\n";
            firstBlock = false;
            item += "        {\"block\": " + Number(block.Number) + ", \"line\": " + Number(block.Line) +
                    ", \"compiler\": " + JsonString(k.Compiler) + ", \"family\": " + JsonString(k.Family) +
                    ", \"kind1\": " + JsonString(k.Kind1) + ", \"kind2\": " + JsonString(k.Kind2) +
                    ", \"value1\": " + JsonString(k.Value1) + ", \"value2\": " + JsonString(k.Value2) +
                    ", \"operator\": " + JsonString(k.Operator) +
                    ", \"boolean\": " + (k.Boolean ? "true" : "false") +
                    ", \"verdict\": " + JsonString(VerdictName(block.Verdict)) +
                    ", \"relation\": " + JsonString(block.Relation);
            if (!block.Message.empty()) {
                item += ", \"message\": " + JsonString(block.Message);
            }
            if (!block.Capture.empty()) {
                item += ", \"capture\": " + JsonString(block.Capture);
            }
            item += ", \"seconds\": " + SecondsText(block.Seconds);
            if (block.Class != TBaselineClass::None) {
                item += ", \"baseline\": " + JsonString(BaselineClassName(block.Class));
            }
            out(item + "}");
        };
        for (const TBlockRecord& block : program.Blocks) {
            writeBlock(block);
        }
        if (program.Results != nullptr) {
            size_t number = 0;
            program.Results->Results().ForEach([&](const TResultRecord& result) {
                writeBlock(ResultBlock(*program.Results, result, ++number));
            });
        }
        out(std::string(firstBlock ? "" : "\n      ") + "]\n    }");
    }
    const auto verdict = [&](TBlockVerdict v) { return Number(verdicts[static_cast<size_t>(v)]); };
    std::string tail =
        std::string(firstProgram ? "" : "\n  ") +
        "],\n  \"total\": {\"programs\": " + Number(record.Programs.size()) +
        ", \"blocks\": " + Number(blocks) + ", \"comparisons\": " + Number(all.Results) +
        ", \"passed\": " + Number(all.Results - all.Failed) + ", \"failed\": " + Number(all.Failed) +
        ", \"didNotReport\": " + verdict(TBlockVerdict::DidNotReport) +
        ", \"errors\": " + verdict(TBlockVerdict::Error) +
        ", \"notStarted\": " + verdict(TBlockVerdict::NotStarted) +
        ", \"outOfPlace\": " + Number(all.OutOfPlace) + ", \"skippedLines\": " + Number(all.Skipped) +
        ", \"prefixedLines\": " + Number(all.Prefixed);
    // True as soon as one block has a class, which is how the writer knows that a baseline took
    // part: with 5 blocks and all 5 of class None the four counts are left out.
    if (classes[static_cast<size_t>(TBaselineClass::None)] < blocks) {
        const auto count = [&](TBaselineClass c) { return Number(classes[static_cast<size_t>(c)]); };
        tail += ", \"regressions\": " + count(TBaselineClass::Regression) +
                ", \"newFailures\": " + count(TBaselineClass::NewFailure) +
                ", \"known\": " + count(TBaselineClass::Known) +
                ", \"fixed\": " + count(TBaselineClass::Fixed);
    }
    out(tail + "},\n  \"exitCode\": " + std::to_string(record.ExitCode) + "\n}\n");
}

TReportRecord ParseJsonRecord(std::string_view bytes, std::string_view name) {
    TJsonReader in(bytes, name);
    TReportRecord record;
    std::optional<size_t> version;
    if (in.Peek() != '{') {
        in.Fail("it does not begin with '{'");
    }
    in.Object([&](const std::string& key) {
        if (key == "version") {
            version = in.Count();
            // Checked as soon as it is met, before members that a later version may have shaped
            // otherwise are read. That works because WriteJsonRecord writes the version first.
            if (*version > TReportRecord::CurrentVersion) {
                throw TUserError(ShownValue(name) + " is a report of version " + std::to_string(*version) +
                                 ", later than this comparison-gen reads (" +
                                 std::to_string(TReportRecord::CurrentVersion) +
                                 "): use a later comparison-gen");
            }
        } else if (key == "command") {
            record.Command = in.String();
        } else if (key == "campaign") {
            if (!in.Null()) {
                in.Object([&](const std::string& member) {
                    if (member == "folder") {
                        record.Campaign = in.String();
                    } else if (member == "manifest") {
                        record.CampaignDigest = in.String();
                    } else if (member == "programs") {
                        record.CampaignPrograms = in.Count();
                    } else {
                        in.Skip();
                    }
                });
            }
        } else if (key == "shard") {
            if (!in.Null()) {
                std::vector<size_t> shard;
                in.Array([&] { shard.push_back(in.Count()); });
                // K starts at 1 and may not exceed N, so N is at least 1 too and Shards 0 remains
                // the sign of no shard. [2, 3] is taken, [3, 2] and [0, 3] are refused.
                if (shard.size() != 2 || shard[0] < 1 || shard[0] > shard[1]) {
                    in.Fail("\"shard\" is not [K, N] with 1 <= K <= N");
                }
                record.Shard = shard[0];
                record.Shards = shard[1];
            }
        } else if (key == "programs") {
            in.Array([&] { record.Programs.push_back(ReadProgram(in)); });
        } else if (key == "exitCode") {
            // Cut to 255 before the cast, so a large number such as 100000000000 cannot overflow
            // the int.
            record.ExitCode = static_cast<int>(std::min<size_t>(in.Count(), 255));
        } else {
            in.Skip();
        }
    });
    in.End();
    // Tested after the whole object because the members may come in any order; an absent version
    // counts as an old one. A text that is not valid JSON has already failed by now, with the byte
    // named.
    if (!version || *version < 2) {
        throw TUserError(
            ShownValue(name) +
            " is a report of the first form (it has no \"version\"), which does not say what each "
            "block compares: run again to make a report of version 2");
    }
    record.Version = static_cast<int>(*version);
    return record;
}

TReportRecord ReadJsonRecord(const std::string& path) {
    const std::optional<std::string> bytes = ReadRegularFile(path);
    if (!bytes) {
        // When ReadFailureReason has nothing to tell, the message falls back on the path not being
        // a regular file.
        const std::string reason = ReadFailureReason(path);
        throw TUserError("Unable to read " + ShownValue(path) + ": " +
                         (reason.empty() ? "Not a regular file" : reason));
    }
    return ParseJsonRecord(*bytes, path);
}
