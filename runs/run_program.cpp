/*
 * Turns a generated program's text into what the runner needs: its blocks, its header's settings
 * and the exact bytes a correct device sends. One pass over the file hands each line to both the
 * block reader and the header reader. The header reader matches lines against known settings and
 * leaves a number it cannot parse unset, so the runner's options or its missing-value error take
 * over.
 */
#include "run_program.h"

#include <charconv>
#include <cmath>

#include "check_files.h"
#include "program_reader.h"
#include "program_text.h"

namespace {

// The result is a view into the caller's text, so it must not outlive it.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters only, whatever the locale.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// "NAME = VALUE" with NAME the given words (blanks between them of any length): the value, trimmed.
std::optional<std::string_view> Setting(std::string_view line, std::string_view first,
                                        std::string_view second) {
    std::string_view rest = Trimmed(line);
    for (const std::string_view word : {first, second}) {
        if (word.empty()) {
            continue;
        }
        if (rest.size() < word.size() || !SameWord(rest.substr(0, word.size()), word)) {
            return std::nullopt;
        }
        // Trimming after each word makes the blanks optional, and a longer word such as "Devices"
        // fails at the '=' test below.
        rest = Trimmed(rest.substr(word.size()));
    }
    if (rest.empty() || rest.front() != '=') {
        return std::nullopt;
    }
    return Trimmed(rest.substr(1));
}

std::optional<uint32_t> WholeNumber(std::string_view text) {
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Refuses empty text, a sign, a value over 32 bits and anything after the digits.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// "4", "20" or "7.3728" MHz, in Hz.
std::optional<uint32_t> Megahertz(std::string_view text) {
    const size_t point = text.find('.');
    const auto whole = WholeNumber(text.substr(0, point));
    // The bound keeps the largest result, 4,000,999,999 Hz, within 32 bits for the cast at the
    // end.
    if (!whole || *whole > 4000) {
        return std::nullopt;
    }
    uint64_t hertz = static_cast<uint64_t>(*whole) * 1000000;
    if (point != std::string_view::npos) {
        const std::string_view fraction = text.substr(point + 1);
        // WholeNumber proves the fraction is digits only, which the digit arithmetic below relies
        // on.
        if (fraction.empty() || fraction.size() > 6 || !WholeNumber(fraction)) {
            return std::nullopt;
        }
        uint64_t scale = 100000;
        for (const char digit : fraction) {
            // "7.3728" adds 300000, 70000, 2000 and 800 to 7000000, giving 7372800.
            hertz += static_cast<uint64_t>(digit - '0') * scale;
            scale /= 10;
        }
    }
    return static_cast<uint32_t>(hertz);
}

} // namespace

void THeaderReader::Line(std::string_view line) {
    if (done_) {
        return;
    }
    if (Trimmed(line) == ProgramText::MainLabel) {
        done_ = true;
    } else if (const auto device = Setting(line, "Device", "")) {
        if (!device->empty()) {
            // Copied, because the view ends with the line.
            header_.Device = std::string(*device);
        }
    } else if (const auto xtal = Setting(line, "Declare", "Xtal")) {
        // The last declaration wins, even when its value is malformed and clears an earlier one.
        header_.ClockHz = Megahertz(*xtal);
    } else if (const auto baud = Setting(line, "Declare", "Hserial_Baud")) {
        header_.Baud = WholeNumber(*baud);
    }
}

TRunProgram LoadRunProgram(const std::string& path) {
    TProgramReader reader(path);
    THeaderReader header;
    ReadLines(path, [&](std::string_view text, size_t number) {
        header.Line(text);
        reader.Line(text, number);
    });
    return {reader.Finish(), header.Header()};
}

std::string ExpectedLine(const TProgramBlock& block) {
    return (block.ThenExpected ? ThenRelation(block) : ElseRelation(block)) +
           std::string(ProgramText::DeviceYes) + "\r";
}

// The runner derives its default time budget from this: 9600 bytes at 9600 baud allow 2 * 9600 *
// 10 / 9600 + 2 = 22 seconds.
uint64_t ExpectedCaptureSize(const TCheckProgram& program) {
    uint64_t size = 0;
    for (const auto& block : program.Blocks()) {
        size += ExpectedLine(block).size();
    }
    return size;
}
