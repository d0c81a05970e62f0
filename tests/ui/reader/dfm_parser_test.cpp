/*
 * Runs ui::ParseDfm over form descriptions held in the tests and checks the object tree or the
 * error that comes back. Single values pass through a helper that wraps each in a one-property
 * object, so a table row holds just the value's text and its expected result. Faulty texts are
 * given whole, because the line an error names is part of what is checked. Two more texts are
 * built in loops to reach the nesting limit and to load a large binary block.
 */
#include "platform/ui/reader/dfm_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = ui::PropValue::Kind;

ui::PropValue ParseValue(const std::string& value) {
    ui::DfmObject root = ui::ParseDfm("object A: TA\n  P = " + value + "\nend\n");
    EXPECT_EQ(root.properties.size(), 1u);
    return root.properties.at(0).value;
}

// One row of the value table; kind decides which of the later fields is compared. Rows are filled
// by position, so a row for a later field must also fill those before it, as in Kind::Set, 0, 0,
// "", {...}. Reordering the fields would change what existing rows mean.
struct ValueCase {
    const char* text;
    Kind kind;
    std::int64_t integer = 0;
    double real = 0;
    std::string string = {};
    std::vector<std::string> items = {};
    std::vector<std::uint8_t> bytes = {};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ValueCase. It makes a failing row show its text instead of a dump of the struct's bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.text; }

class ValueKinds : public testing::TestWithParam<ValueCase> {};

TEST_P(ValueKinds, ParseToTheirValue) {
    const ValueCase& c = GetParam();
    ui::PropValue v = ParseValue(c.text);
    // Stops here on a wrong kind, since the field picked below by the expected kind would then
    // tell nothing.
    ASSERT_EQ(v.kind, c.kind) << c.text;
    // A value's line is where it starts, so this holds for rows that run over several lines too,
    // such as 'ab' + followed by 'cd' on the next one.
    EXPECT_EQ(v.line, 2);
    switch (c.kind) {
        case Kind::Integer:
            EXPECT_EQ(v.integer, c.integer) << c.text;
            break;
        case Kind::Float:
            EXPECT_DOUBLE_EQ(v.real, c.real) << c.text;
            break;
        case Kind::String:
        // Both kinds keep their characters in text; only kind tells the bare word True from a
        // quoted string.
        case Kind::Ident:
            EXPECT_EQ(v.text, c.string) << c.text;
            break;
        case Kind::Set:
        case Kind::StringList:
            EXPECT_EQ(v.items, c.items) << c.text;
            break;
        case Kind::Binary:
            EXPECT_EQ(v.bytes, c.bytes) << c.text;
            break;
    }
}

// Hexadecimal is not wrapped to 32 bits: $FF00000F gives 4278190095, not a negative number. The
// lowest 64-bit integer is accepted although its digits without the sign are out of range. Within
// parentheses, strings side by side are separate items, while + joins them and '' counts as an
// empty item. After {#5: exactly five bytes are taken as they are, so the first } and the line
// feed are data and only the } after the fifth byte closes the block.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueKinds,
    testing::Values(
        ValueCase{"12", Kind::Integer, 12}, ValueCase{"-7", Kind::Integer, -7},
        ValueCase{"0", Kind::Integer, 0}, ValueCase{"$1F", Kind::Integer, 31},
        ValueCase{"$00FF0000", Kind::Integer, 0xFF0000},
        ValueCase{"$FF00000F", Kind::Integer, 0xFF00000FLL},
        ValueCase{"-9223372036854775808", Kind::Integer, INT64_MIN},
        ValueCase{"1.5", Kind::Float, 0, 1.5}, ValueCase{"-2.5E2", Kind::Float, 0, -250},
        ValueCase{"3e-1", Kind::Float, 0, 0.3}, ValueCase{"'abc'", Kind::String, 0, 0, "abc"},
        ValueCase{"''", Kind::String, 0, 0, ""}, ValueCase{"'it''s'", Kind::String, 0, 0, "it's"},
        ValueCase{"#65#66", Kind::String, 0, 0, "AB"}, ValueCase{"#$41", Kind::String, 0, 0, "A"},
        ValueCase{"'caf'#233", Kind::String, 0, 0, "caf\xE9"},
        ValueCase{"'a'#13#10'b'", Kind::String, 0, 0, "a\r\nb"},
        ValueCase{"'ab' + 'cd'", Kind::String, 0, 0, "abcd"},
        ValueCase{"'ab' +\n    'cd' + #33", Kind::String, 0, 0, "abcd!"},
        ValueCase{"True", Kind::Ident, 0, 0, "True"},
        ValueCase{"clNavy", Kind::Ident, 0, 0, "clNavy"}, ValueCase{"[]", Kind::Set},
        ValueCase{"[fsBold, fsItalic]", Kind::Set, 0, 0, "", {"fsBold", "fsItalic"}},
        ValueCase{"( 'a' 'b' )", Kind::StringList, 0, 0, "", {"a", "b"}},
        ValueCase{
            "(\n    'a' + 'b'\n    ''\n    'c'#39)", Kind::StringList, 0, 0, "", {"ab", "", "c'"}},
        ValueCase{"()", Kind::StringList},
        ValueCase{"{\n    0A1b\n    FF00}", Kind::Binary, 0, 0, "", {}, {0x0A, 0x1B, 0xFF, 0x00}},
        ValueCase{"{}", Kind::Binary},
        ValueCase{"{#5:}\n\x01{a}", Kind::Binary, 0, 0, "", {}, {'}', '\n', 1, '{', 'a'}},
        ValueCase{"{#0:}", Kind::Binary}));

// The text mixes object with OBJECT and end with End, so keywords must match in either case, and
// its CRLF endings must count as one line each.
TEST(DfmParser, BuildsTheTreeWithNamesClassesAndLines) {
    const char* text =
        "object Form1: TForm1\r\n"
        "  Caption = 'x'\r\n"
        "  Font.Name = 'Arial'\r\n"
        "  OBJECT Panel1: TPanel\r\n"
        "    Sounds.Sounds = {\r\n"
        "      0102\r\n"
        "      03}\r\n"
        "    Left = 4\r\n"
        "    object Label1: TLabel\r\n"
        "    End\r\n"
        "  end\r\n"
        "  object TTimer\r\n"
        "  end\r\n"
        "end\r\n";
    ui::DfmObject root = ui::ParseDfm(text);
    EXPECT_EQ(root.name, "Form1");
    EXPECT_EQ(root.className, "TForm1");
    EXPECT_EQ(root.line, 1);
    // The counts are asserted, not just expected, because the indexing that follows would
    // otherwise read outside the vector.
    ASSERT_EQ(root.properties.size(), 2u);
    EXPECT_EQ(root.properties[1].name, "Font.Name");
    EXPECT_EQ(root.properties[1].line, 3);
    ASSERT_EQ(root.children.size(), 2u);

    const ui::DfmObject& panel = root.children[0];
    EXPECT_EQ(panel.name, "Panel1");
    EXPECT_EQ(panel.line, 4);
    ASSERT_EQ(panel.properties.size(), 2u);
    EXPECT_EQ(panel.properties[0].name, "Sounds.Sounds");
    EXPECT_EQ(panel.properties[0].line, 5);
    // Digits on separate lines of a block run together: 0102 and then 03 give the three bytes 1,
    // 2, 3.
    EXPECT_EQ(panel.properties[0].value.bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    // Lines go on counting through a binary block.
    EXPECT_EQ(panel.properties[1].line, 8);
    ASSERT_EQ(panel.children.size(), 1u);
    EXPECT_EQ(panel.children[0].className, "TLabel");
    EXPECT_EQ(panel.children[0].line, 9);

    // A single word after object is the class, and the name stays empty.
    EXPECT_EQ(root.children[1].name, "");
    EXPECT_EQ(root.children[1].className, "TTimer");
}

// what holds the message without its prefix; the test builds the prefix with the line number
// itself, so both forms of the message are checked from one row.
struct ErrorCase {
    const char* text;
    int line;
    const char* what;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.text; }

class SyntaxErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(SyntaxErrors, NameTheLineAndTheFault) {
    const ErrorCase& c = GetParam();
    try {
        ui::ParseDfm(c.text);
        // Reached only if parsing succeeds. An exception of another type is not caught here, and
        // GoogleTest reports it as a failure.
        FAIL() << "no error for: " << c.text;
    } catch (const ui::DfmSyntaxError& e) {
        EXPECT_EQ(e.Line(), c.line) << c.text;
        EXPECT_EQ(e.What(), c.what) << c.text;
        EXPECT_EQ(e.Message(),
                  "Error reading form (line " + std::to_string(c.line) + "): " + c.what);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SyntaxErrors,
    testing::Values(
        ErrorCase{"", 1, "Expected 'object' but found end of text"},
        ErrorCase{"inherited A: TA\nend", 1, "Expected 'object' but found 'inherited'"},
        ErrorCase{"object A: 5\nend", 1, "Expected a class name but found number 5"},
        ErrorCase{"object A: TA\n  Left 5\nend", 2, "Expected '=' but found number 5"},
        ErrorCase{"object A: TA\n  Left = ]\nend", 2, "Expected a value but found ']'"},
        ErrorCase{"object A: TA\n  Left = 1\n", 3,
                  "Expected a property name or 'end' but found end of text"},
        ErrorCase{"object A: TA\nend\nobject B: TB\nend", 3,
                  "Expected end of text but found 'object'"},
        ErrorCase{"object A: TA\n  Caption = 'abc\nend", 2, "Unterminated string"},
        ErrorCase{"object A: TA\n  Caption = #300\nend", 2, "Character code out of range"},
        ErrorCase{"object A: TA\n  Caption = #\nend", 2, "Invalid character code"},
        ErrorCase{"object A: TA\n  Caption = 'a' +\n  5\nend", 3,
                  "Expected a string after '+' but found number 5"},
        ErrorCase{"object A: TA\n  Left = @\nend", 2, "Unexpected character '@'"},
        ErrorCase{"object A: TA\n  Left = 12ab\nend", 2, "Invalid number"},
        ErrorCase{"object A: TA\n  Left = 9223372036854775808\nend", 2, "Integer out of range"},
        ErrorCase{"object A: TA\n  Left = $11112222333344445\nend", 2, "Integer out of range"},
        ErrorCase{"object A: TA\n  Style = [fsBold,]\nend", 2,
                  "Expected a set member but found ']'"},
        ErrorCase{"object A: TA\n  Style = [fsBold fsItalic]\nend", 2,
                  "Expected ',' or ']' but found 'fsItalic'"},
        ErrorCase{"object A: TA\n  Items = ( 'a' 1 )\nend", 2,
                  "Expected a string or ')' but found number 1"},
        ErrorCase{"object A: TA\n  Data = {\n  0A0\n  }\nend", 4,
                  "Odd number of hex digits in binary value"},
        ErrorCase{"object A: TA\n  Data = {\n  0AZZ}\nend", 3,
                  "Invalid character 'Z' in binary value"},
        ErrorCase{"object A: TA\n  Data = {\n  0A0B\n", 2, "Unterminated binary value"},
        ErrorCase{"object A: TA\n  Data = {#4:abc}\nend", 2,
                  "Expected '}' after the binary value's bytes"},
        ErrorCase{"object A: TA\n  Data = {#3:ab", 2, "Binary value longer than the text"},
        ErrorCase{"object A: TA\n  Data = {#99999999999999999999999:}\nend", 2,
                  "Binary value longer than the text"},
        ErrorCase{"object A: TA\n  Data = {#:}\nend", 2, "Invalid binary value length"},
        ErrorCase{"object A: TA\n  Data = {#2 ab}\nend", 2, "Invalid binary value length"},
        ErrorCase{"object A: TA\n  Font. = 1\nend", 2,
                  "Expected a property name after '.' but found '='"},
        ErrorCase{"object A: TA\n  object B: TB\n  end\n  Left = 1\nend", 4,
                  "Property Left follows a nested object"}));

TEST(DfmParser, RefusesNestingDeepEnoughToExhaustTheStack) {
    std::string text;
    // Each object opens on its own line, so the line number equals the depth. No end lines are
    // needed, as the error has to come before the text runs out.
    for (int i = 0; i < 1000; ++i) text += "object A: TA\n";
    try {
        ui::ParseDfm(text);
        FAIL();
    } catch (const ui::DfmSyntaxError& e) {
        EXPECT_EQ(e.What(), "Objects nested too deeply");
        // The first 200 levels are accepted and the 201st is refused, so changing the parser's
        // limit means changing this number.
        EXPECT_EQ(e.Line(), 201);
    }
}

TEST(DfmParser, ReadsALargeBinaryBlockWhole) {
    std::string text = "object A: TA\n  Data = {\n";
    std::vector<std::uint8_t> expected;
    for (int row = 0; row < 2000; ++row) {
        text += "    ";
        for (int i = 0; i < 32; ++i) {
            // The cast keeps the low eight bits, so the values start again from 0 after every
            // eight rows: row 8 begins with 256, stored as 0.
            auto b = static_cast<std::uint8_t>(row * 32 + i);
            expected.push_back(b);
            static const char* hex = "0123456789ABCDEF";
            // The high half of the byte goes first, so 171 is written as AB.
            text += hex[b >> 4];
            text += hex[b & 15];
        }
        text += row == 1999 ? "}\n" : "\n";
    }
    text += "  Left = 1\nend\n";
    ui::DfmObject root = ui::ParseDfm(text);
    ASSERT_EQ(root.properties.size(), 2u);
    EXPECT_EQ(root.properties[0].value.bytes, expected);
    EXPECT_EQ(root.properties[1].line, 2003);
}

}  // namespace
