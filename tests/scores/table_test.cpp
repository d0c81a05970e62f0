/*
 * Checks how a score and name become a line of text and how a score takes its place in the
 * ten-entry table, all in memory. Both EnterScore, which returns the position taken or 0, and
 * InsertScore, which returns whether the score went in, change the table passed to them. A score
 * must exceed entry 10 to replace it, then moves up past smaller values together with its line.
 */
#include <gtest/gtest.h>

#include "scores/highscores.h"
#include "tests/scores/table_support.h"

namespace {

using testing_support::ExpectSameTable;
using testing_support::MakeTable;
using testing_support::TableOf;

struct LineCase {
    std::int32_t score;
    std::string name;
    std::string line;
};

// The gap follows the value, not the printed width: six spaces below 10, then one fewer from 10,
// 100, 1000, 10000 and 100000 on, where one space remains. So -20 gets six spaces although it is
// three characters wide.
TEST(EntryLine, SpacesDependOnTheScore) {
    const LineCase cases[] = {
        {5, "Ann", "5      Ann"},
        {0, "Ann", "0      Ann"},
        {-20, "Ann", "-20      Ann"},
        {9, "Ann", "9      Ann"},
        {10, "Ann", "10     Ann"},
        {99, "Ann", "99     Ann"},
        {100, "Ann", "100    Ann"},
        {999, "Ann", "999    Ann"},
        {1000, "Ann", "1000   Ann"},
        {4800, "Ann", "4800   Ann"},
        {9999, "Ann", "9999   Ann"},
        {10000, "Ann", "10000  Ann"},
        {99999, "Ann", "99999  Ann"},
        {100000, "Ann", "100000 Ann"},
        {1234567, "Ann", "1234567 Ann"},
        {4800, "Name?", "4800   Name?"},
        {4800, "", "4800   "},
        {500, " two  words ", "500     two  words "},
        {500, "\xC5sa", "500    \xC5sa"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatEntryLine(c.score, c.name), c.line) << c.score;
}

const std::array<std::int32_t, 10> kValues = {3000, 2500, 2100, 1600, 1200, 550, 500, 200, 50, 10};

TEST(Insertion, AScoreEqualToEntryTenIsNotEntered) {
    HighScoreTable table = TableOf(kValues);
    // Neither call may touch the table when it refuses the score, which is why both can run on the
    // same one.
    EXPECT_FALSE(InsertScore(table, 10, "Ann"));
    EXPECT_EQ(EnterScore(table, 10, "Ann"), 0);
    ExpectSameTable(table, TableOf(kValues));
}

TEST(Insertion, OnePointMoreReplacesEntryTen) {
    HighScoreTable table = TableOf(kValues);
    EXPECT_EQ(EnterScore(table, 11, "Ann"), 10);
    EXPECT_EQ(table.HighScores[10], 11);
    EXPECT_EQ(table.Lines[10], "11     Ann");
    EXPECT_EQ(table.Lines[9], "line of 50");
}

TEST(Insertion, MovesUpWithItsLineAndStaysBelowAnEqualScore) {
    HighScoreTable table = TableOf(kValues);
    // 550 replaces the 10 at the bottom, passes 50, 200 and 500, and stops below the equal 550 in
    // entry 6.
    EXPECT_EQ(EnterScore(table, 550, "Bo"), 7);
    auto expected =
        MakeTable({3000, 2500, 2100, 1600, 1200, 550, 550, 500, 200, 50},
                  {"line of 3000", "line of 2500", "line of 2100", "line of 1600", "line of 1200",
                   "line of 550", "550    Bo", "line of 500", "line of 200", "line of 50"});
    ExpectSameTable(table, expected);
}

TEST(Insertion, ABestScoreGoesToTheTop) {
    HighScoreTable table = TableOf(kValues);
    EXPECT_TRUE(InsertScore(table, 1234567, "Cy"));
    EXPECT_EQ(table.HighScores[1], 1234567);
    EXPECT_EQ(table.Lines[1], "1234567 Cy");
    EXPECT_EQ(table.HighScores[2], 3000);
    EXPECT_EQ(table.Lines[10], "line of 50");
}

TEST(Insertion, IsOnePassFromTheBottomOnAnOutOfOrderTable) {
    // Entry 2 above entry 1 in a loaded file: the pass swaps that pair too, because it never
    // stops early, but it sorts nothing else.
    HighScoreTable table = TableOf({100, 300, 200, 50, 40, 30, 20, 10, 5, 1});
    // 250 replaces the 1 and passes 5, 10, 20, 30, 40, 50 and 200 to reach entry 3, where 300
    // holds it. The pass goes on and swaps 300 above 100. The result is still 3, the place of the
    // new score and not of the last swap.
    EXPECT_EQ(EnterScore(table, 250, "Di"), 3);
    auto expected =
        MakeTable({300, 100, 250, 200, 50, 40, 30, 20, 10, 5},
                  {"line of 300", "line of 100", "250    Di", "line of 200", "line of 50",
                   "line of 40", "line of 30", "line of 20", "line of 10", "line of 5"});
    ExpectSameTable(table, expected);
}

TEST(Insertion, NegativeEntriesAreBeatenByZero) {
    // The -1 is compared like any other value: 0 exceeds it and stays below the 1 in entry 9.
    HighScoreTable table = TableOf({9, 8, 7, 6, 5, 4, 3, 2, 1, -1});
    EXPECT_EQ(EnterScore(table, 0, "Ed"), 10);
    EXPECT_EQ(table.Lines[10], "0      Ed");
}

}  // namespace
