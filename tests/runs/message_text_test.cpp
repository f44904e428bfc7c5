// How messages show what came from outside: control characters escaped (C0, DEL and the C1 controls, as
// bytes and as characters), UTF-8 kept, and a long value cut with its length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message_text.h"

namespace {

// Checks how ShownValue makes outside text fit for a message, with a table of raw texts and their
// shown forms, and how CountOf words a count. The limit is 200 characters, counted before
// escaping; beyond it the first and last 100 remain, with the full length after them.
// EscapeControlCharacters is checked on its own for leaving the length alone.
struct TShownCase {
    const char* Name;
    std::string Text;
    std::string Shown;
};

TEST(ShownValue, EscapesEveryControlAndCutsALongValue) {
    const std::string omega = "\xCE\xA9";
    // Some literals are split because a \x escape takes in every hex digit after it, and "b" is
    // one. U+009B is escaped byte by byte, while U+00A0, just past the C1 range, is kept.
    const std::vector<TShownCase> rows = {
        {"plain", "test.bas", "test.bas"},
        {"CR LF and tab by name", "a\r\n\tb", "a\\r\\n\\tb"},
        {"ESC and DEL", "\x1B[2J\x7F", "\\x1B[2J\\x7F"},
        {"a C1 byte outside UTF-8",
         "a\x9B"
         "b\x85",
         "a\\x9Bb\\x85"},
        {"a C1 character",
         "a\xC2\x9B"
         "b",
         "a\\xC2\\x9Bb"},
        {"other UTF-8 kept", "\xC2\xA0" + omega + "\xE6\x97\xA5", "\xC2\xA0" + omega + "\xE6\x97\xA5"},
        {"a lone high byte kept", "caf\xE9", "caf\xE9"},
        {"200 characters whole", std::string(200, 'a'), std::string(200, 'a')},
        {"201 characters cut", std::string(100, 'a') + "b" + std::string(100, 'c'),
         std::string(100, 'a') + "..." + std::string(100, 'c') + " (201 characters)"},
        {"characters, not bytes", std::string(150, 'x') + std::string(100, 'y') + "",
         std::string(100, 'x') + "..." + std::string(100, 'y') + " (250 characters)"},
        {"UTF-8 counted as characters",
         [&] {
             // 200 characters of two bytes each make 400 bytes, which must stay uncut.
             std::string text;
             for (int i = 0; i < 200; ++i) {
                 text += omega;
             }
             return text;
         }(),
         [&] {
             std::string text;
             for (int i = 0; i < 200; ++i) {
                 text += omega;
             }
             return text;
         }()},
        {"a cut value escaped", std::string(150, '\r') + std::string(150, 'z'),
         [] {
             // The cut comes first: 100 of the 150 CRs remain and then double in length, and the
             // length given is that of the raw text, 300.
             std::string text;
             for (int i = 0; i < 100; ++i) {
                 text += "\\r";
             }
             return text + "..." + std::string(100, 'z') + " (300 characters)";
         }()},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ShownValue(row.Text), row.Shown) << row.Name;
    }
    EXPECT_EQ(EscapeControlCharacters(std::string(300, 'a')), std::string(300, 'a'))
        << "escaping alone cuts nothing";
}

// The counted noun of the reports' counts: the singular for one alone.
TEST(CountOf, TakesTheSingularForOneOnly) {
    EXPECT_EQ(CountOf(0, "block", "blocks"), "0 blocks");
    EXPECT_EQ(CountOf(1, "block", "blocks"), "1 block");
    EXPECT_EQ(CountOf(2, "other line", "other lines"), "2 other lines");
    // Plural although the number ends in 1, and written without separators.
    EXPECT_EQ(CountOf(1000001, "result", "results"), "1000001 results");
}

} // namespace
