/*
 * Pins how decimal and $-prefixed hexadecimal text becomes a 32-bit integer and how integers are
 * written back. Accepted and rejected texts form two parameterised suites; a rejected text must
 * give an empty optional from TryStrToInt and make StrToInt throw.
 */
#include "platform/rtl/convert.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/rtl/exception.h"

namespace {

struct Accepted {
    const char* text;
    std::int32_t value;
};

class StrToIntAccepts : public testing::TestWithParam<Accepted> {};

TEST_P(StrToIntAccepts, GivesTheValue) {
    EXPECT_EQ(rtl::StrToInt(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Hexadecimal may fill all 32 bits and is read as two's complement, so $80000000 gives INT_MIN and
// $FFFFFFFF gives -1. Decimal stops at the signed limits.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntAccepts,
    testing::Values(Accepted{"0", 0}, Accepted{"5", 5}, Accepted{"+5", 5}, Accepted{" -7", -7},
                    Accepted{"   42", 42}, Accepted{"-0", 0}, Accepted{"007", 7},
                    Accepted{"2147483647", INT_MAX}, Accepted{"-2147483648", INT_MIN},
                    Accepted{"+2147483647", INT_MAX}, Accepted{"0000000000002147483647", INT_MAX},
                    Accepted{"$0", 0}, Accepted{"$1a", 26}, Accepted{"  $1A", 26},
                    Accepted{"$00000010", 16}, Accepted{"$7FFFFFFF", INT_MAX},
                    Accepted{"$80000000", INT_MIN}, Accepted{"$FFFFFFFF", -1},
                    Accepted{"$ffffffff", -1}));

class StrToIntRejects : public testing::TestWithParam<const char*> {};

TEST_P(StrToIntRejects, WithTheTextInTheMessage) {
    std::string text = GetParam();
    EXPECT_FALSE(rtl::TryStrToInt(text).has_value());
    try {
        rtl::StrToInt(text);
        FAIL() << "accepted \"" << text << '"';
    } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(e.Message(), "'" + text + "' is not a valid integer value");
    }
}

// Spaces may only lead, a sign may not stand before $, and the nine digits of $000000000 are
// refused although their value would fit.
INSTANTIATE_TEST_SUITE_P(Texts, StrToIntRejects,
                         testing::Values("", " ", "   ", "5 ", "1 2", "2147483648", "-2147483649",
                                         "99999999999999999999", "+", "-", "+-5", "--5", "$",
                                         "$123456789", "$000000000", "-$5", "+$5", "$ 5", "$G",
                                         "$FFFFFFFF ", "0x10", "1e3", "\t5", "5\r", "5\n", "٣",
                                         "%s%d%n"));

// The text must go into the message as data: %s is not expanded, and the byte 0xE9 passes through
// unchanged.
TEST(StrToInt, MessageKeepsPercentSignsAndBytesAsData) {
    try {
        rtl::StrToInt("%s\xE9%");
        FAIL();
    } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(e.Message(), "'%s\xE9%' is not a valid integer value");
    }
}

TEST(IntToStr, WritesPlainDecimal) {
    EXPECT_EQ(rtl::IntToStr(0), "0");
    EXPECT_EQ(rtl::IntToStr(4800), "4800");
    EXPECT_EQ(rtl::IntToStr(-1), "-1");
    EXPECT_EQ(rtl::IntToStr(INT_MAX), "2147483647");
    // INT_MIN has no positive counterpart in 32 bits, so its digits cannot come from simply
    // negating it.
    EXPECT_EQ(rtl::IntToStr(INT_MIN), "-2147483648");
}

}  // namespace
