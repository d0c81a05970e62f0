// Case folding touches ASCII letters only, whatever the locale: a 1252 letter such as 'Ä' (0xC4)
// and its small form 'ä' (0xE4) are different names.
#include "platform/rtl/ascii.h"

#include <gtest/gtest.h>

namespace {

TEST(Ascii, SameTextIgnoresOnlyAsciiCase) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"TForm1", "tform1", true},
        {"Vostrel.qwe", "VOSTREL.QWE", true},
        {"", "", true},
        {"Bomb1", "Bomb", false},
        {"\xC4", "\xE4", false},
        {"\xC4x", "\xC4X", true},
        {"[", "{", false},
        {"@", "`", false},  // neighbours of the letters
    };
    for (const Case& c : cases) EXPECT_EQ(rtl::SameText(c.a, c.b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(rtl::AsciiLowerCase("Times New Roman \xC4"), "times new roman \xC4");
    EXPECT_EQ(rtl::AsciiUpper('z'), 'Z');
    EXPECT_EQ(rtl::AsciiUpper('{'), '{');
}

TEST(Ascii, HexDigitsInEitherCase) {
    EXPECT_EQ(rtl::HexDigitValue('0'), 0);
    EXPECT_EQ(rtl::HexDigitValue('9'), 9);
    EXPECT_EQ(rtl::HexDigitValue('a'), 10);
    EXPECT_EQ(rtl::HexDigitValue('F'), 15);
    for (char c : {'g', 'G', '/', ':', '@', '`', ' ', '\xC4'})
        EXPECT_EQ(rtl::HexDigitValue(c), -1) << c;
}

}  // namespace
