// Random input, from a fixed seed, thrown at the profile reader and writer and at the integer conversion.
// Every check is a property that must hold for any input, not a remembered result.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "integer_conversion.h"
#include "profile_file.h"
#include "temp_folder.h"

namespace {

constexpr size_t MaxValueLength = 2047;

// Pieces of profile files; the names are few so that sections and keys really match each other.
const std::vector<std::string> FilePieces = {
    "[",      "]",       "=", "\"",  "'",   "\r",        "\n",        "\r\n",    "\xEF\xBB\xBF",
    "\xEF",   "\xBB",    " ", "\t",  ";",   "[Options]", "[oPTIONS]", "[Other]", "[x]",
    "A",      "a",       "B", "Key", "KEY", "x",         "Options",   "=1",      "A=",
    "\r\nA=", "\nKey=v",
};
const std::vector<std::string> Sections = {"Options", "OPTIONS", "Other", "x"};
const std::vector<std::string> Keys = {"A", "a", "B", "Key", "x"};

class TRandomText {
public:
    explicit TRandomText(uint32_t seed) : engine_(seed) {}

    size_t Below(size_t bound) { return std::uniform_int_distribution<size_t>(0, bound - 1)(engine_); }
    bool OneIn(size_t n) { return Below(n) == 0; }
    uint32_t Bits() { return static_cast<uint32_t>(engine_()); }

    template <typename T> const T& Pick(const std::vector<T>& items) { return items[Below(items.size())]; }

    // A few hundred bytes of pieces; now and then a run longer than a value may be.
    std::string File() {
        std::string bytes = OneIn(4) ? "\xEF\xBB\xBF" : "";
        const size_t size = Below(400);
        while (bytes.size() < size) {
            bytes += OneIn(200) ? std::string(MaxValueLength + Below(100), 'L') : Pick(FilePieces);
        }
        return bytes;
    }

    // A value to write: mostly letters, with line breaks, quotes, blanks and signs among them.
    std::string Value() {
        static const std::string characters = "abcXYZ019 \t\"'=[];\r\n\xEF";
        if (OneIn(50)) {
            return std::string(MaxValueLength + Below(10), 'w');
        }
        std::string value;
        const size_t size = Below(40);
        for (size_t i = 0; i < size; ++i) {
            value += OneIn(3) ? characters[Below(characters.size())] : static_cast<char>('a' + Below(26));
        }
        return value;
    }

    // A short text of the characters that integers are made of, and a few that they are not.
    std::string NumberText() {
        static const std::string characters = " \t+-0123456789xX$abcdefABCDEFgG";
        std::string text;
        const size_t size = Below(14);
        for (size_t i = 0; i < size; ++i) {
            // Digits are the likeliest, so that many texts are numbers.
            text += OneIn(2) ? static_cast<char>('0' + Below(10)) : characters[Below(characters.size())];
        }
        return text;
    }

private:
    std::mt19937 engine_;
};

std::string Printable(const std::string& bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            text += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text;
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// A value the file gives back exactly as written: no line break, no blank at either end, not wrapped in a
// pair of quotes, and short enough.
bool ReadsBackExactly(const std::string& value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (value.size() > MaxValueLength || HasLineBreak(value)) {
        return false;
    }
    if (!value.empty() && (blank(value.front()) || blank(value.back()))) {
        return false;
    }
    const bool quoted =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    return !quoted;
}

// The bytes of `before` that `after` lacks, once their common beginning and common end are set aside.
std::string RemovedBytes(const std::string& before, const std::string& after) {
    const size_t shorter = std::min(before.size(), after.size());
    size_t prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix]) {
        ++prefix;
    }
    size_t suffix = 0;
    while (prefix + suffix < shorter &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    return before.substr(prefix, before.size() - prefix - suffix);
}

const std::string Missing = "\x01missing";

TEST(TRandomInput, ReaderGivesShortSingleLineValuesAndIgnoresCase) {
    TRandomText random(20240611);
    const TTempFolder folder;
    const std::string path = folder / "random.ini";
    TProfileFile file(path);
    size_t found = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::string bytes = random.File();
        WriteFileBytes(path, bytes);
        SCOPED_TRACE("round " + std::to_string(round) + ", file \"" + Printable(bytes) + "\"");
        for (const auto& section : Sections) {
            for (const auto& key : Keys) {
                const std::string value = file.ReadString(section, key, Missing);
                ASSERT_LE(value.size(), MaxValueLength) << section << "/" << key;
                ASSERT_FALSE(HasLineBreak(value)) << section << "/" << key;
                ASSERT_EQ(file.ReadString(Lower(section), Lower(key), Missing), value)
                    << section << "/" << key;
                found += value != Missing;
            }
        }
        ASSERT_EQ(ReadFileBytes(path), bytes) << "reading changed the file";
    }
    // The files are built to hold keys; a reader that found none would pass the checks above idly.
    EXPECT_GT(found, 3000u);
}

TEST(TRandomInput, WriteThenReadGivesTheValueAndLeavesOtherKeys) {
    TRandomText random(7);
    const TTempFolder folder;
    const std::string path = folder / "random.ini";
    TProfileFile file(path);
    size_t exact = 0;
    for (int round = 0; round < 1500; ++round) {
        const std::string bytes = random.File();
        WriteFileBytes(path, bytes);
        const std::string section = random.Pick(Sections);
        const std::string key = random.Pick(Keys);
        const std::string value = random.Value();
        SCOPED_TRACE("round " + std::to_string(round) + ", file \"" + Printable(bytes) + "\", " + section +
                     "/" + key + " = \"" + Printable(value) + "\"");

        std::vector<std::string> before;
        for (const auto& otherSection : Sections) {
            for (const auto& otherKey : Keys) {
                before.push_back(file.ReadString(otherSection, otherKey, Missing));
            }
        }

        ASSERT_NO_THROW(file.WriteStrings(section, {{key, value}}));
        ASSERT_EQ(folder.Entries(), std::set<std::string>{"random.ini"})
            << "a temporary file was left behind";

        const std::string read = file.ReadString(section, key, Missing);
        const std::string firstLine = value.substr(0, value.find_first_of("\r\n"));
        ASSERT_LE(read.size(), MaxValueLength);
        ASSERT_FALSE(HasLineBreak(read));
        if (ReadsBackExactly(firstLine)) {
            ASSERT_EQ(read, firstLine);
            ++exact;
        }

        // Apart from what was added, the write took away at most part of one line's text: the bytes of the
        // old file that are missing from the new one hold no line break.
        const std::string after = ReadFileBytes(path);
        ASSERT_FALSE(HasLineBreak(RemovedBytes(bytes, after))) << "after: \"" << Printable(after) << "\"";

        // Writing the same again changes nothing.
        ASSERT_NO_THROW(file.WriteStrings(section, {{key, value}}));
        ASSERT_EQ(ReadFileBytes(path), after);

        size_t i = 0;
        for (const auto& otherSection : Sections) {
            for (const auto& otherKey : Keys) {
                const bool same = Lower(otherSection) == Lower(section) && Lower(otherKey) == Lower(key);
                if (!same) {
                    ASSERT_EQ(file.ReadString(otherSection, otherKey, Missing), before[i])
                        << "writing changed " << otherSection << "/" << otherKey;
                }
                ++i;
            }
        }
    }
    EXPECT_GT(exact, 500u);
}

TEST(TRandomInput, IntegerConversionProperties) {
    TRandomText random(1999);
    for (int round = 0; round < 5000; ++round) {
        // Decimal and hexadecimal texts of any 32-bit value give that value.
        const uint32_t bits = random.Bits();
        const auto value = static_cast<int32_t>(bits);
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", bits);
        ASSERT_EQ(TryStrToInt(std::to_string(value)), value) << value;
        ASSERT_EQ(TryStrToInt("0x" + Lower(hex)), value) << hex;
        ASSERT_EQ(TryStrToInt(std::string("$") + hex), value) << hex;

        // Any text: blanks in front change nothing, anything after the digits spoils it, and a number has a
        // digit.
        const std::string text = random.NumberText();
        SCOPED_TRACE("text \"" + Printable(text) + "\"");
        const auto parsed = TryStrToInt(text);
        ASSERT_EQ(TryStrToInt(" \t" + text), parsed);
        ASSERT_EQ(TryStrToInt(text + "g"), std::nullopt);
        ASSERT_EQ(TryStrToInt(text + " "), std::nullopt);
        if (parsed) {
            ASSERT_NE(text.find_first_of("0123456789abcdefABCDEF"), std::string::npos);
        }

        // A decimal number with one more digit is ten times as large, or out of range.
        const bool decimal = parsed && text.find_first_of("xX$") == std::string::npos;
        if (decimal) {
            const int64_t tenTimes = int64_t{*parsed} * 10;
            const bool inRange = tenTimes >= INT32_MIN && tenTimes <= INT32_MAX;
            ASSERT_EQ(TryStrToInt(text + "0"),
                      inRange ? std::optional<int32_t>(static_cast<int32_t>(tenTimes)) : std::nullopt);
        }
    }
}

} // namespace
