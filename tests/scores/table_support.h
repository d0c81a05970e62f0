#pragma once
// Building tables and high-score files for the tests.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "scores/highscores.h"

namespace testing_support {

inline HighScoreTable MakeTable(const std::array<std::int32_t, 10>& values,
                                const std::array<std::string, 10>& lines) {
    HighScoreTable table;
    for (int k = 1; k <= 10; ++k) {
        table.HighScores[k] = values[k - 1];
        table.Lines[k] = lines[k - 1];
    }
    return table;
}

// A table whose lines name their values, so that a test sees lines move with values.
inline HighScoreTable TableOf(const std::array<std::int32_t, 10>& values) {
    std::array<std::string, 10> lines;
    for (int k = 0; k < 10; ++k) lines[k] = "line of " + std::to_string(values[k]);
    return MakeTable(values, lines);
}

// Twenty lines of text joined by `end`.
inline std::string FileText(const std::array<std::string, 10>& values,
                            const std::array<std::string, 10>& lines,
                            const std::string& end = "\r\n") {
    std::string text;
    for (const auto& v : values) text += v + end;
    for (const auto& l : lines) text += l + end;
    return text;
}

inline void ExpectSameTable(const HighScoreTable& actual, const HighScoreTable& expected) {
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(actual.HighScores[k], expected.HighScores[k]) << "value " << k;
        EXPECT_EQ(actual.Lines[k], expected.Lines[k]) << "line " << k;
    }
}

}  // namespace testing_support
