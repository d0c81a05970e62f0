#include "scores/highscores.h"

#include <utility>

#include "platform/rtl/ascii.h"
#include "platform/rtl/convert.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/textfile.h"

namespace {

std::string InDir(const std::string& dir, const char* name) {
    if (dir.empty() || dir == ".") return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace

bool IsHighScoreFileName(std::string_view name) {
    const std::string lower = rtl::AsciiLowerCase(name);
    return lower == rtl::AsciiLowerCase(kHighScoreFile) ||
           lower.rfind(rtl::AsciiLowerCase(kHighScoreTempFile), 0) == 0;
}

HighScoreTable HighScoreTable::BuiltIn() {
    static constexpr std::pair<std::int32_t, const char*> kEntries[10] = {
        {3000, "3000   Pellox"}, {2500, "2500   Pellox"}, {2100, "2100   Pellox"},
        {1600, "1600   Pellox"}, {1200, "1200   Pellox"}, {550, "550     Pellox"},
        {500, "500     Pellox"}, {200, "200     Pellox"}, {50, "50       Pellox"},
        {10, "10       Pellox"},
    };
    HighScoreTable table;
    for (int k = 1; k <= 10; ++k) {
        table.HighScores[k] = kEntries[k - 1].first;
        table.Lines[k] = kEntries[k - 1].second;
    }
    return table;
}

void LoadHighScores(HighScoreTable& table, const std::string& dir) {
    table = HighScoreTable{};
    rtl::TextFile file;
    file.Assign(InDir(dir, kHighScoreFile));
    try {
        file.Reset();
    } catch (const rtl::EInOutError&) {
        table = HighScoreTable::BuiltIn();
        return;
    }
    for (int k = 1; k <= 10; ++k) table.HighScores[k] = rtl::StrToInt(file.ReadLn());
    for (int k = 1; k <= 10; ++k) table.Lines[k] = file.ReadLn();
    file.Close();
}

std::string FormatEntryLine(std::int32_t score, const std::string& name) {
    int spaces = score >= 100000  ? 1
                 : score >= 10000 ? 2
                 : score >= 1000  ? 3
                 : score >= 100   ? 4
                 : score >= 10    ? 5
                                  : 6;
    return rtl::IntToStr(score) + std::string(spaces, ' ') + name;
}

int EnterScore(HighScoreTable& table, std::int32_t score, const std::string& name) {
    if (score <= table.HighScores[10]) return 0;
    table.HighScores[10] = score;
    table.Lines[10] = FormatEntryLine(score, name);
    // One pass over all nine pairs, no early stop: on a table whose values are out of order
    // this is what moves entries, and an equal value never overtakes.
    int position = 10;
    for (int k = 9; k >= 1; --k) {
        if (table.HighScores[k + 1] > table.HighScores[k]) {
            std::swap(table.HighScores[k], table.HighScores[k + 1]);
            std::swap(table.Lines[k], table.Lines[k + 1]);
            if (position == k + 1) position = k;
        }
    }
    return position;
}

bool InsertScore(HighScoreTable& table, std::int32_t score, const std::string& name) {
    return EnterScore(table, score, name) != 0;
}

void SaveHighScores(const HighScoreTable& table, const std::string& dir) {
    rtl::TextFile file;
    file.Assign(InDir(dir, kHighScoreTempFile));
    file.RewriteTemporary();
    for (int k = 1; k <= 10; ++k) file.WriteLn(rtl::IntToStr(table.HighScores[k]));
    for (int k = 1; k <= 10; ++k) file.WriteLn(table.Lines[k]);
    // Renamed over the table file in one step, so there is no moment without a table (as
    // there would be between a delete and a rename); the target is resolved by the case
    // rule, so the file replaced is the one start-up reads.
    file.CloseReplacing(InDir(dir, kHighScoreSavedFile));
}

void CompleteNameEntry(HighScoreTable& table, NameEntry& entry, std::int32_t score,
                       const std::string& name, const std::string& dir) {
    if (entry.unsavedPosition != 0 && entry.unsavedScore == score &&
        table.HighScores[entry.unsavedPosition] == score) {
        table.Lines[entry.unsavedPosition] = FormatEntryLine(score, name);
    } else {
        entry.unsavedPosition = EnterScore(table, score, name);
        entry.unsavedScore = score;
    }
    SaveHighScores(table, dir);
    entry.unsavedPosition = 0;
    entry.unsavedScore = 0;
}
