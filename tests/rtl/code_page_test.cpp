// The code page at the edges of the program: the one UTF-8 encoder (the X keyboard's text
// uses it too) and code page 1252 both ways.
#include "platform/rtl/code_page.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, EncodesEachCodePointInTheFewestBytes) {
    const struct {
        char32_t c;
        const char* utf8;
    } cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE5, "\xC3\xA5"},  // å
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},  // the euro sign
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::CodePointToUtf8(c.c), c.utf8) << std::hex << static_cast<unsigned>(c.c);
    }
    EXPECT_EQ(rtl::CodePointToUtf8(0), std::string(1, '\0'));
}

TEST(CodePage, Cp1252GoesToUtf8AndBackWithTheHighBytesAsTheirOwnCharacters) {
    const std::string cp1252 = "Bj\xF6rn \x80 \x96 \xFF";  // ö, euro, en dash, ÿ
    const std::string utf8 = "Bj\xC3\xB6rn \xE2\x82\xAC \xE2\x80\x93 \xC3\xBF";
    EXPECT_EQ(rtl::Cp1252ToUtf8(cp1252), utf8);
    EXPECT_EQ(rtl::Utf8ToCp1252(utf8), cp1252);
}

TEST(CodePage, WhatCp1252CannotHoldOrAFaultyByteBecomesAQuestionMark) {
    EXPECT_EQ(rtl::Utf8ToCp1252("a\xE2\x86\x92z"), "a?z");  // an arrow
    EXPECT_EQ(rtl::Utf8ToCp1252("a\xFFz"), "a?z");
    EXPECT_EQ(rtl::Utf8ToCp1252("a\xC3"), "a?");  // cut short
}

}  // namespace
