/*
 * Checks text-to-integer conversion and wrapping 32-bit arithmetic against fixed results. One
 * table drives the conversion: each row goes through TryStrToInt, where an empty result means
 * refusal, and then through StrToInt, which must give the same number or throw TUserError with the
 * text quoted. The arithmetic tests stand apart and share no state with the table.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "errors.h"
#include "integer_conversion.h"
#include "wrap_arith.h"

namespace {

struct TConversionCase {
    const char* Name;
    const char* Text;
    std::optional<int32_t> Expected;
};

// Hex digits are taken as a 32-bit pattern, so $FFFFFFFF is -1 while decimal 2147483648 is
// refused. A sign acts on the number the digits give, which makes -$10 equal to -16. Blanks may
// stand before the number, but not after the sign or at the end.
const TConversionCase ConversionCases[] = {
    {"Zero", "0", 0},
    {"Positive", "127", 127},
    {"Negative", "-128", -128},
    {"PlusSign", "+42", 42},
    {"LeadingBlanks", "   -5", -5},
    {"LeadingTab", "\t7", 7},
    {"LeadingZeros", "007", 7},
    {"LargestInt", "2147483647", INT32_MAX},
    {"SmallestInt", "-2147483648", INT32_MIN},
    {"PastLargestInt", "2147483648", std::nullopt},
    {"PastSmallestInt", "-2147483649", std::nullopt},
    {"ManyDigits", "99999999999999999999999", std::nullopt},
    {"DollarHex", "$FF", 255},
    {"LowerHexPrefix", "0x1f", 31},
    {"UpperHexPrefix", "0X1F", 31},
    {"HexIsBitPattern", "$FFFFFFFF", -1},
    {"HexSmallest", "0x80000000", INT32_MIN},
    {"HexLeadingZeros", "$00000000FF", 255},
    {"HexPastThirtyTwoBits", "$100000000", std::nullopt},
    {"NegatedHex", "-$10", -16},
    {"HexWithoutDigits", "$", std::nullopt},
    {"ZeroXWithoutDigits", "0x", std::nullopt},
    {"BadHexDigit", "$FG", std::nullopt},
    {"Empty", "", std::nullopt},
    {"OnlyBlanks", "   ", std::nullopt},
    {"OnlySign", "-", std::nullopt},
    {"TwoSigns", "--1", std::nullopt},
    {"LettersAfterDigits", "12ab", std::nullopt},
    {"TrailingBlank", "12 ", std::nullopt},
    {"BlankAfterSign", "- 1", std::nullopt},
    {"DecimalPoint", "1.0", std::nullopt},
    {"Word", "abc", std::nullopt},
};

class ConversionTest : public ::testing::TestWithParam<TConversionCase> {};

TEST_P(ConversionTest, ConvertsOrRefuses) {
    const auto& c = GetParam();
    EXPECT_EQ(TryStrToInt(c.Text), c.Expected) << "text: '" << c.Text << "'";
    if (c.Expected) {
        EXPECT_EQ(StrToInt(c.Text), *c.Expected);
    } else {
        // The catch is needed to compare the message, which EXPECT_THROW would leave unchecked.
        // FAIL leaves the test at once if nothing is thrown.
        try {
            StrToInt(c.Text);
            FAIL() << "no error for '" << c.Text << "'";
        } catch (const TUserError& error) {
            EXPECT_EQ(error.what(), "'" + std::string(c.Text) + "' is not a valid integer value");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ConversionTest, ::testing::ValuesIn(ConversionCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(WrapArith, WrapsInsteadOfOverflowing) {
    EXPECT_EQ(WrapArith::Add(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(WrapArith::Sub(INT32_MIN, 1), INT32_MAX);
    // The true difference is 4294967295, or 2^32 - 1, which wraps to -1.
    EXPECT_EQ(WrapArith::Sub(INT32_MAX, INT32_MIN), -1);
    EXPECT_EQ(WrapArith::Abs(INT32_MIN), INT32_MIN);
    EXPECT_EQ(WrapArith::Abs(-5), 5);
    EXPECT_EQ(WrapArith::Add(WrapArith::Abs(INT32_MAX), WrapArith::Abs(INT32_MIN)), -1);
}

TEST(WrapArith, DivisionTruncatesTowardZero) {
    EXPECT_EQ(WrapArith::Div(7, 2), 3);
    EXPECT_EQ(WrapArith::Div(-7, 2), -3);
    EXPECT_EQ(WrapArith::Div(7, -2), -3);
    // The quotient 2147483648 is one above the largest int32_t, so the result wraps back to
    // INT32_MIN.
    EXPECT_EQ(WrapArith::Div(INT32_MIN, -1), INT32_MIN);
    try {
        WrapArith::Div(1, 0);
        FAIL() << "no error for a zero divisor";
    } catch (const TUserError& error) {
        EXPECT_STREQ(error.what(), "Division by zero");
    }
}

} // namespace
