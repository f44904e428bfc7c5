/*
 * Reads command lines by tables of option rows and prints help from the same tables.
 * ParseArguments walks the arguments, finds each option's row and calls its Apply, which stores
 * the value through a reference into the caller's parse target; operands go to a callback.
 * ParseCliOptions does this for the program's own options and checks them against each other only
 * once all are read, since they may come in any order. ApplySetOption handles one KEY=VALUE text
 * separately, on settings that its caller supplies. UsageText joins the rows with fixed text and
 * the lists of kinds and settings keys.
 */
#include "cli_options.h"

#include <array>
#include <cstdio>

#include "errors.h"
#include "integer_conversion.h"
#include "output_file.h"
#include "run_plan_options.h"
#include "settings_keys.h"
#include "vocabulary.h"

#ifndef CG_VERSION
// Used only when the build does not define CG_VERSION. A definition from the build must be a
// quoted string literal, because VersionText joins it to the literals on either side of it at
// compile time.
#define CG_VERSION "unknown"
#endif

namespace {

// "check" gives "check: " and the empty name gives nothing, so messages about the program's own
// options start directly with their text.
std::string CommandPrefix(std::string_view command) {
    return command.empty() ? std::string() : std::string(command) + ": ";
}

// Searches in table order, so the first of two rows with the same name would win. The pointer
// leads into the caller's rows and is good only while they live; null means that no row has the
// name.
const TOptionRow* FindOption(std::span<const TOptionRow> options, std::string_view name) {
    for (const auto& option : options) {
        if (name == option.LongName || (!option.ShortName.empty() && name == option.ShortName)) {
            return &option;
        }
    }
    return nullptr;
}

// A campaign writes many files into its folder and keeps no settings of its own; one program goes to -o.
void CheckMatrixOptions(const TCliOptions& options) {
    // A request for help or the version is answered even beside options that would clash, as in
    // "--help --kinds byte", so the checks below are skipped for it.
    if (options.Help || options.Version) {
        return;
    }
    if (options.MatrixDir.empty()) {
        if (options.Kinds || options.Ops) {
            throw TUserError("--kinds and --ops need --matrix DIR");
        }
        // Both texts would be mixed in one stream. OutputIsStandardOutput covers a missing -o as
        // well as "-o -", so either of them is refused here.
        if (options.SaveSettingsPath == "-" && options.OutputIsStandardOutput()) {
            throw TUserError("--save-settings - writes the settings to standard output; give the program "
                             "-o FILE");
        }
        return;
    }
    // The path is tested as it was given, so "-o -" is refused too, although it names no file.
    if (!options.OutputPath.empty()) {
        throw TUserError("--matrix writes into its folder; -o cannot be used with it");
    }
    if (!options.SaveSettingsPath.empty()) {
        throw TUserError("--save-settings cannot be used with --matrix");
    }
}

} // namespace

// Apply runs as soon as its option is met, so the options before a faulty one have already changed
// the parse target when the error is raised. A caller should therefore not use the target after an
// exception.
void ParseArguments(const std::vector<std::string>& args, std::span<const TOptionRow> options,
                    const std::function<void(const std::string&)>& operand, std::string_view command) {
    const std::string prefix = CommandPrefix(command);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            // The first step of i passes over the "--" itself. All that follows is an operand,
            // even "-q" or a second "--".
            for (++i; i < args.size(); ++i) {
                operand(args[i]);
            }
            return;
        }
        // The length test makes "-" and an empty argument operands; it also keeps front() from
        // being called on an empty string.
        if (arg.size() < 2 || arg.front() != '-') {
            operand(arg);
            continue;
        }
        // "--name=value" names the option before its first "="; a short option never takes one.
        const size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
        // Without an equals sign the length is npos and the whole argument is the name.
        // "--set=Var2Type=byte" gives the name "--set" and leaves "Var2Type=byte" as the value,
        // while "-o=x" stays whole and matches no row.
        const std::string name = arg.substr(0, equals);
        const TOptionRow* option = FindOption(options, name);
        if (option == nullptr) {
            throw TUserError(prefix + "unknown option '" + ShownValue(name) + "' (see --help)");
        }
        if (!option->TakesValue()) {
            if (equals != std::string::npos) {
                throw TUserError(prefix + "option " + name + " takes no value");
            }
            option->Apply({});
        } else if (equals != std::string::npos) {
            // "--output=" arrives here as an empty value, not as a missing one; whether that is
            // allowed is left to the row's Apply.
            option->Apply(arg.substr(equals + 1));
        } else if (i + 1 < args.size()) {
            // Moving i on takes the value out of the loop, so that it is not read again as an
            // option or operand. The next argument is taken whatever it looks like: "-o -q" names
            // a file "-q" and does not turn on quiet.
            option->Apply(args[++i]);
        } else {
            throw TUserError(prefix + "option " + name + " needs a value");
        }
    }
}

namespace {

// The program's command line as its rows read it: the options, and the plan's words as given.
struct TCliParse {
    TCliOptions Options;
    // These three words wait here until every argument is read, because ParseRunOptions takes them
    // together. An absent value means that the option was not given, which differs from one given
    // with empty text.
    std::optional<std::string> Values;
    std::optional<std::string> Pairs;
    std::optional<std::string> MaxBlocks;
};

// The Apply functions hold references into `parse`, so the rows must not be used after it is gone.
// A repeated option simply assigns again and the last value stands, except for --set, whose texts
// are all kept in order.
std::vector<TOptionRow> ProgramOptionRows(TCliParse& parse) {
    TCliOptions& options = parse.Options;
    const auto flag = [](bool& field) { return [&field](const std::string&) { field = true; }; };
    // A file or folder name: an empty one is an error, never the option's absence.
    const auto name = [](std::string& field, std::string_view option, std::string_view what) {
        return [&field, option, what](const std::string& value) {
            if (value.empty()) {
                throw TUserError(std::string(option) + " needs a " + std::string(what) +
                                 " name, not an empty one");
            }
            field = value;
        };
    };
    const auto optional = [](std::optional<std::string>& field) {
        return [&field](const std::string& value) { field = value; };
    };
    // Kinds and operator names are lower case; like keys, they are taken in any case.
    const auto lowered = [](std::optional<std::string>& field) {
        // Only the letters A to Z are changed, whatever the locale: "Byte,SBYTE" becomes
        // "byte,sbyte". The list is not split or checked here.
        return [&field](const std::string& value) {
            field = value;
            for (char& c : *field) {
                c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            }
        };
    };
    // The order of the rows is the order of the help. A row's Value does more than label it: when
    // it is empty, TakesValue is false and ParseArguments refuses a value. The campaign paragraph
    // is the Section of --matrix, so --kinds and --ops must stay below that row to be listed under
    // it.
    return {
        {"--settings", "", "FILE",
         "start from the settings in FILE, as the window loads them\n"
         "(default: the window's designed state)",
         name(options.SettingsPath, "--settings", "file")},
        {"--set", "", "KEY=VALUE", "change one setting; repeatable, applied in order",
         [&options](const std::string& value) { options.Sets.push_back(value); }},
        {"--output", "-o", "FILE",
         "write the program to FILE (replaced only when the run succeeds)\n"
         "instead of standard output; \"-\" is standard output",
         name(options.OutputPath, "-o", "file")},
        {"--save-settings", "", "FILE",
         "write the final settings to FILE (\"-\": standard output, with the\n"
         "program sent to -o FILE)",
         name(options.SaveSettingsPath, "--save-settings", "file")},
        {"--values", "", "ranges|boundaries",
         "ranges (default): each operand's start, end and step; boundaries:\n"
         "the boundary values of each operand's kind instead (0, 1, -1, the\n"
         "kind's limits, 2^k - 1, 2^k, 2^k + 1 ...), every one against every one",
         optional(parse.Values)},
        {"--pairs", "", "lockstep|every",
         "lockstep (default): the window's run, both operands stepping together;\n"
         "every: every value of operand 1 against every value of operand 2",
         optional(parse.Pairs)},
        {"--max-blocks", "", "N",
         "write a run of more than N comparisons as parts of at most N, each a\n"
         "complete program: -o NAME.bas gives NAME-1.bas, NAME-2.bas ...",
         optional(parse.MaxBlocks)},
        {"--strict", "", "",
         "end with status 1 when the program has a warning (values its kinds\n"
         "cannot hold, an operator that is none of the six), once it is written;\n"
         "for a campaign, when any program has one",
         flag(options.Strict)},
        {"--quiet", "-q", "", "print nothing but errors (and, with --strict, warnings)", flag(options.Quiet)},
        {"--help", "-h", "", "show this text", flag(options.Help)},
        {"--version", "-V", "", "show the version", flag(options.Version)},
        {"--matrix", "", "DIR", "run the campaign into DIR", name(options.MatrixDir, "--matrix", "folder"),
         "An option's value may also follow an equals sign (--output=FILE); \"--\" ends the options.\n"
         "\n"
         "A campaign (--matrix DIR) writes one program for every ordered pair of kinds and every operator,\n"
         "each with the settings above and its own kinds and operator, to DIR/<kind1>_<op>_<kind2>.bas\n"
         "(op: eq ne lt gt le ge), and lists them in DIR/manifest.tsv. DIR is a folder, made if missing.\n"
         "A refused program writes no file. The files that an earlier campaign's manifest lists and this\n"
         "one does not write are removed, so that DIR agrees with the new manifest; nothing else in DIR is\n"
         "touched.\n"},
        {"--kinds", "", "LIST", "comma-separated kinds, in order, in any case (default: all eight)",
         lowered(options.Kinds)},
        {"--ops", "", "LIST",
         "comma-separated operators, as text or by name, in order, in any case\n"
         "(default: all six)",
         lowered(options.Ops)},
    };
}

// Where the help of the program's options begins.
constexpr size_t ProgramHelpColumn = 24;

} // namespace

// With column 24, "  -o, --output FILE" has 19 characters and gets 5 blanks before its help. "
// --save-settings FILE" has 22 and still fits, with the least gap of 2. "  --values
// ranges|boundaries" has 28, so its help starts on the next line after 24 blanks.
std::string OptionsHelp(std::span<const TOptionRow> rows, size_t column) {
    std::string text;
    for (const TOptionRow& row : rows) {
        text += row.Section;
        std::string names = "  ";
        if (!row.ShortName.empty()) {
            names.append(row.ShortName).append(", ");
        }
        names.append(row.LongName);
        if (row.TakesValue()) {
            names.append(" ").append(row.Value);
        }
        // Two blanks at least between the names and the help.
        text += names.size() + 2 <= column ? names + std::string(column - names.size(), ' ')
                                           : names + "\n" + std::string(column, ' ');
        // Each newline in the help is followed by the indent of the next line. A Help text should
        // therefore not end in a newline, which would leave a line of blanks after it; the row's
        // own line end is added below.
        for (const char c : row.Help) {
            text += c;
            if (c == '\n') {
                text += std::string(column, ' ');
            }
        }
        text += '\n';
    }
    return text;
}

std::vector<TOptionRow> ProgramOptions() {
    // The rows need a TCliParse to refer to even when only their names and help are read.
    // RowsWithTarget makes one and lets every row's Apply share its ownership, so the returned
    // rows can outlive this call.
    return RowsWithTarget(ProgramOptionRows);
}

TCliOptions ParseCliOptions(const std::vector<std::string>& args) {
    TCliParse parse;
    TCliOptions& options = parse.Options;
    // The rows are a temporary that lives until this call returns, and `parse` outlives them, so
    // both the row pointers and the references inside Apply hold throughout the parsing.
    ParseArguments(
        args, ProgramOptionRows(parse),
        [](const std::string& operand) {
            throw TUserError("unexpected argument '" + ShownValue(operand) + "' (see --help)");
        },
        "");
    // This has to follow the whole parse: with "--kinds byte --matrix DIR" the folder is not yet
    // known when --kinds is read.
    CheckMatrixOptions(options);
    options.Run = ParseRunOptions(parse.Values, parse.Pairs, parse.MaxBlocks);
    // Parts need a file name to be numbered from, which standard output cannot give. A campaign
    // passes this test because it names its own files and has already been refused an -o.
    if (options.Run.MaxBlocks > 0 && options.MatrixDir.empty() && options.OutputIsStandardOutput() &&
        !options.Help && !options.Version) {
        throw TUserError("--max-blocks needs -o FILE: a run split into parts is written as NAME-1.bas, "
                         "NAME-2.bas ... for -o NAME.bas");
    }
    return options;
}

void ApplySetOption(TGeneratorSettings& settings, const std::string& keyValue) {
    // The first equals sign splits the text, so a value may contain more of them:
    // "ComparisonType=<=" gives the key "ComparisonType" and the value "<=".
    const auto equals = keyValue.find('=');
    if (equals == std::string::npos) {
        throw TUserError("--set needs KEY=VALUE, not '" + ShownValue(keyValue) + "'");
    }
    const std::string name = keyValue.substr(0, equals);
    const std::string value = keyValue.substr(equals + 1);
    const TSettingsKey* key = FindSettingsKey(name);
    if (key == nullptr) {
        throw TUserError("unknown setting '" + ShownValue(name) + "' (see --help for the keys)");
    }
    // A text key takes everything after the equals sign unchanged, blanks included, and an empty
    // value is passed on as empty text.
    if (key->Form == TSettingsKeyForm::Text) {
        SetText(settings, *key, value);
        return;
    }
    const auto flag = TryStrToInt(value);
    // This asks whether a number was read, not whether it is zero: "0" passes and clears the flag,
    // and "-1" sets it. The error is raised before SetFlag, so a bad value leaves the settings as
    // they were.
    if (!flag) {
        throw TUserError(std::string(key->Name) + ": " +
                         QuotedError(ShownValue(value), "' is not a valid integer value"));
    }
    SetFlag(settings, *key, *flag != 0);
}

std::string UsageText() {
    std::string kinds;
    for (const auto& kind : OperandKinds) {
        // The blank goes before every kind but the first, so the list has none at either end.
        kinds += kinds.empty() ? "" : " ";
        kinds += kind.Text;
    }
    std::string text =
        "Usage: comparison-gen [--settings FILE] [--set KEY=VALUE]... [-o FILE] [--save-settings FILE]\n"
        "       comparison-gen --matrix DIR [--kinds LIST] [--ops LIST] [--settings FILE] [--set K=V]...\n"
        "       comparison-gen check LOG... [--program FILE]\n"
        "       comparison-gen run PROGRAM.bas... | --campaign DIR  --simulate | --upload CMD --port PORT\n"
        "       comparison-gen expect PROGRAM.bas [-o FILE]\n"
        "\n"
        "Writes a comparison test program for the Vesmar and Halvern BASIC compilers, exactly as the\n"
        "window puts it on the clipboard (CR LF after every line). The run's messages go to standard error\n"
        "as they happen. When standard error is a terminal, a run that takes more than a second shows its\n"
        "progress there.\n"
        "\n" +
        OptionsHelp(ProgramOptions(), ProgramHelpColumn) +
        "\n"
        "check reads serial captures of a device running generated programs (a result line is the\n"
        "relation followed by \" Yes\" or \" No ********\"; other lines are skipped and counted), prints\n"
        "every failed comparison and a summary on standard output.\n"
        "  --program FILE        also check that every block of FILE, a generated program, reported\n"
        "                        once and in order, naming each block that failed or did not\n"
        "  (--campaign DIR, --format tap|junit|json|html, --report FILE, --rerun OUT.bas: see\n"
        "  comparison-gen check --help)\n"
        "\n"
        "run compiles generated programs with your compiler's command line, runs them on the simulator\n"
        "(gpsim) or on a device, checks what they send as check does, and reports, unattended (see\n"
        "comparison-gen run --help). expect writes what a device with a correct compiler sends.\n"
        "\n"
        "Kinds (Var1Type, Var2Type, --kinds): " +
        kinds +
        "\n"
        "Operators (ComparisonType, --ops): = <> < > <= >=, by name eq ne lt gt le ge\n"
        "\n"
        "Keys (case does not matter; flags take an integer, non-zero is set; setting a compiler or\n"
        "device flag clears the others of its group):\n";
    // Listing SettingsKeys directly puts a new key into the help without a change here. Its name
    // must have fewer than 16 characters to keep a gap before the second column; beyond 16 the
    // unsigned subtraction would wrap to a huge length.
    for (const auto& key : SettingsKeys) {
        text += "  ";
        text += key.Name;
        text += std::string(16 - key.Name.size(), ' ');
        text += key.Form == TSettingsKeyForm::Text ? "text" : "flag";
        text += "\n";
    }
    text += "\n"
            "Examples:\n"
            "  comparison-gen --set Var2Type=byte --set 'ComparisonType=<' --values boundaries -o test.bas\n"
            "  comparison-gen --matrix campaign --values boundaries --kinds byte,sbyte,word --ops lt,ge\n"
            "  comparison-gen check capture.log --program test.bas\n"
            "  comparison-gen run --campaign campaign --compile 'mycompiler {program}' --simulate\n"
            "\n"
            "Exit status: 0 the program was written; 1 it was refused (more than 100 comparisons for a\n"
            "standard 14-bit core device) or, with --strict, written with a warning; 2 an error. A\n"
            "campaign: 0 every program was written, 1 some were refused (or, with --strict, carry a\n"
            "warning), 2 an error stopped it. check: 0 every comparison passed (and with --program\n"
            "every block reported), 1 some failed or did not report, 2 no result line or a file could not\n"
            "be read. run: 0 every program passed, 1 one did not (or was not compiled or run), 2 an\n"
            "error. When the reader of standard output goes away (| head), the program ends quietly, as\n"
            "if killed by SIGPIPE (status 141).\n";
    return text;
}

int PrintHelp(const std::string& text) {
    TOutputFile out("-");
    out.Write(text);
    out.Commit();
    return 0;
}

std::string VersionText() {
    return "comparison-gen (Comparison_Generator) " CG_VERSION "\n";
}
