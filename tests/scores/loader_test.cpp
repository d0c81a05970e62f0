/*
 * Loads score files of many shapes and checks the table that results, along with the message when
 * a value cannot be converted. A good file holds ten value lines and then ten text lines, ended by
 * CR LF; the values are converted strictly, the texts kept as read. Cases() pairs the files to lay
 * out with the expected table and error, and the parameterised test writes them to a temporary
 * directory, loads over a table already filled with other data and compares. A failed load is
 * compared too, because the values read before the bad line remain.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/rtl/exception.h"
#include "scores/highscores.h"
#include "tests/scores/table_support.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::FileText;
using testing_support::MakeTable;
using testing_support::TempDir;
using Values = std::array<std::string, 10>;
using Lines = std::array<std::string, 10>;

// Kept as text so that a case can swap in a spelling such as "3000 " that no integer could
// express.
const Values kValues = {"5000", "4000", "3000", "2000", "1000", "900", "800", "700", "600", "500"};
const Lines kLines = {"5000   Ann", "4000   Bo",  "3000   Cy",  "2000   Di",  "1000   Ed",
                      "900    Fi",  "800    Gus", "700    Hal", "600    Ida", "500    Jo"};
// The same ten scores as numbers; they must stay in step with kValues and kLines.
const HighScoreTable kGood =
    MakeTable({5000, 4000, 3000, 2000, 1000, 900, 800, 700, 600, 500}, kLines);

// The last line gets its CR LF too: {"5000", "4000"} becomes "5000\r\n4000\r\n".
std::string Join(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    return text;
}

// The message quotes the whole offending line. A value line that is missing counts as empty, so
// its message begins with two bare quotes.
std::string Message(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}

// The table a failed load leaves: the given values from entry 1 on, the rest as in a new
// HighScoreTable. Partial({5000, 4000}) belongs to a file whose third value is bad. Give at most
// ten values.
HighScoreTable Partial(std::initializer_list<std::int32_t> valuesRead) {
    HighScoreTable table;
    int k = 1;
    // Table entries count from 1, unlike the arrays above.
    for (auto v : valuesRead) table.HighScores[k++] = v;
    return table;
}

struct LoadCase {
    // Becomes the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // Name on disk and bytes; a name ending in "/" is made a directory.
    std::vector<std::pair<std::string, std::string>> files;
    // Compared after a failed load as well, where it describes the partly filled table.
    HighScoreTable expected;
    std::string error;  // the conversion error's message, empty when the load succeeds
};

// The ten lines with line k (1-based) replaced.
std::array<std::string, 10> With(std::array<std::string, 10> lines, int k, std::string line) {
    // Works on a copy, so the shared constants stay intact. With(kValues, 3, "3000 ") changes
    // index 2.
    lines[k - 1] = std::move(line);
    return lines;
}

const std::string kLong(1000, 'W');
// Differs from kGood in its values and in its first line, so reading the wrong one of two files
// shows. "V" sorts before "v" in byte order, which is why Vostrel.qwe wins over vostrel.qwe. It
// must stay below kLines, since constants in one file are initialised in order.
const std::string kOtherFile =
    FileText({"1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}, With(kLines, 1, "other file"));

// Values are 32-bit: $FFFFFFFF wraps to -1, while decimal 2147483648 is an error. The lowest value
// is written -2147483647 - 1 because 2147483648 alone does not fit an int. Ctrl-Z (\x1A) ends the
// text wherever it stands: after three values the fourth reads as empty and fails, whereas among
// the text lines the remaining ones just stay empty.
std::vector<LoadCase> Cases() {
    // A lone LF does not end a line, so this whole file is the first value line, and the expected
    // message quotes all of it.
    std::string unixFile = FileText(kValues, kLines, "\n");
    return {
        {"MissingFileGivesTheBuiltInTable", {}, HighScoreTable::BuiltIn(), ""},
        {"DirectoryInPlaceOfTheFileGivesTheBuiltInTable",
         {{"Vostrel.qwe/", ""}},
         HighScoreTable::BuiltIn(),
         ""},
        {"GoodFile", {{"Vostrel.qwe", FileText(kValues, kLines)}}, kGood, ""},
        {"OutOfOrderValuesStayAsTheyAre",
         {{"Vostrel.qwe",
           FileText({"10", "5000", "20", "20", "-3", "0", "7", "99999", "1", "2"}, kLines)}},
         MakeTable({10, 5000, 20, 20, -3, 0, 7, 99999, 1, 2}, kLines),
         ""},
        {"HexNegativeSignedAndPaddedValues",
         {{"Vostrel.qwe", FileText({"$10", "$FFFFFFFF", "-5", "+7", "  300", "$7fffffff",
                                    "-2147483648", "007", std::string(300, '0') + "5", "0"},
                                   kLines)}},
         MakeTable({16, -1, -5, 7, 300, 2147483647, -2147483647 - 1, 7, 5, 0}, kLines),
         ""},
        {"ShortFileFailsOnTheFirstMissingValue",
         {{"Vostrel.qwe", Join({"5000", "4000", "3000", "2000", "1000"})}},
         Partial({5000, 4000, 3000, 2000, 1000}),
         Message("")},
        {"EmptyFile", {{"Vostrel.qwe", ""}}, Partial({}), Message("")},
        {"TrailingSpaceInAValue",
         {{"Vostrel.qwe", FileText(With(kValues, 3, "3000 "), kLines)}},
         Partial({5000, 4000}),
         Message("3000 ")},
        {"ValueOutOfRange",
         {{"Vostrel.qwe", FileText(With(kValues, 1, "2147483648"), kLines)}},
         Partial({}),
         Message("2147483648")},
        {"UnixLineEndsMakeOneLine", {{"Vostrel.qwe", unixFile}}, Partial({}), Message(unixFile)},
        {"LoneLfInAValueLine",
         {{"Vostrel.qwe", FileText(With(kValues, 2, "4000\n5"), kLines)}},
         Partial({5000}),
         Message("4000\n5")},
        {"LoneLfInATextLineStays",
         {{"Vostrel.qwe", FileText(kValues, With(kLines, 2, "4000   Bo\nBo"))}},
         MakeTable({5000, 4000, 3000, 2000, 1000, 900, 800, 700, 600, 500},
                   With(kLines, 2, "4000   Bo\nBo")),
         ""},
        {"CtrlZAmongTheTextLinesEndsThem",
         {{"Vostrel.qwe",
           Join({kValues[0], kValues[1], kValues[2], kValues[3], kValues[4], kValues[5], kValues[6],
                 kValues[7], kValues[8], kValues[9], kLines[0], kLines[1]}) +
               "Cy\x1A" + "more\r\n" + kLines[3] + "\r\n"}},
         MakeTable({5000, 4000, 3000, 2000, 1000, 900, 800, 700, 600, 500},
                   {kLines[0], kLines[1], "Cy", "", "", "", "", "", "", ""}),
         ""},
        {"CtrlZAmongTheValues",
         {{"Vostrel.qwe", Join({"5000", "4000", "3000"}) + "\x1A" + FileText(kValues, kLines)}},
         Partial({5000, 4000, 3000}),
         Message("")},
        {"FewerThanTenTextLines",
         {{"Vostrel.qwe",
           Join({kValues[0], kValues[1], kValues[2], kValues[3], kValues[4], kValues[5], kValues[6],
                 kValues[7], kValues[8], kValues[9], kLines[0], kLines[1]})}},
         MakeTable({5000, 4000, 3000, 2000, 1000, 900, 800, 700, 600, 500},
                   {kLines[0], kLines[1], "", "", "", "", "", "", "", ""}),
         ""},
        {"LineLongerThan255CharactersIsReadWhole",
         {{"Vostrel.qwe", FileText(kValues, With(kLines, 10, kLong))}},
         MakeTable({5000, 4000, 3000, 2000, 1000, 900, 800, 700, 600, 500},
                   With(kLines, 10, kLong)),
         ""},
        {"LinesAfterTheTwentiethAreIgnored",
         {{"Vostrel.qwe", FileText(kValues, kLines) + "junk\r\nnot a number\r\n"}},
         kGood,
         ""},
        {"LowerCaseNameOnDisk", {{"vostrel.qwe", FileText(kValues, kLines)}}, kGood, ""},
        {"UpperCaseNameOnDisk", {{"VOSTREL.QWE", FileText(kValues, kLines)}}, kGood, ""},
        {"BothCaseVariantsOnDiskReadsTheFirstInByteOrder",
         {{"vostrel.qwe", kOtherFile}, {"Vostrel.qwe", FileText(kValues, kLines)}},
         kGood,
         ""},
    };
}

class Loading : public testing::TestWithParam<LoadCase> {};

TEST_P(Loading, LeavesTheExpectedTable) {
    const LoadCase& c = GetParam();
    TempDir dir;
    for (const auto& [name, bytes] : c.files) {
        if (name.ends_with('/')) {
            dir.MakeDir(name);
        } else {
            // The case with both spellings needs a file system that tells upper from lower case;
            // elsewhere the second write would replace the first.
            dir.Write(name, bytes);
        }
    }

    // Whatever the table held before, the load decides all of it.
    HighScoreTable table = testing_support::TableOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // Here an exception is left to escape, which fails the test.
    if (c.error.empty()) {
        LoadHighScores(table, dir.Path());
    } else {
        try {
            LoadHighScores(table, dir.Path());
            // Reached only if the load returns normally. FAIL records the failure and returns, so
            // the table is not compared.
            FAIL() << "loaded without an error";
        } catch (const rtl::EConvertError& e) {
            EXPECT_EQ(e.Message(), c.error);
        }
    }
    // Runs after both branches. The table began as 1 to 10, so an entry the load did not reset
    // would show, such as a 3 left in third place where 0 is expected.
    testing_support::ExpectSameTable(table, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Files, Loading, testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// Runs once, outside the parameterised suite, which is registered as Files/Loading.
TEST(Loading, WritesNothing) {
    TempDir dir;
    HighScoreTable table;
    LoadHighScores(table, dir.Path());
    // Falling back to the built-in table must not create a file for it.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
