#include "scores/highscores.h"

#include <functional>
#include <new>
#include <optional>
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

namespace {

// Takes the save's lock, runs `underLock`, and creates the temporary beside the table.
void BeginSave(rtl::TextFile& file, const std::string& dir,
               const std::function<void()>& underLock = {}) {
    file.Assign(InDir(dir, kHighScoreTempFile));
    file.RewriteTemporary(InDir(dir, kHighScoreSavedFile), underLock);
}

void EndSave(rtl::TextFile& file, const HighScoreTable& table, const std::string& dir) {
    for (int k = 1; k <= 10; ++k) file.WriteLn(rtl::IntToStr(table.HighScores[k]));
    for (int k = 1; k <= 10; ++k) file.WriteLn(table.Lines[k]);
    // Renamed over the table file in one step, so there is no moment without a table (as
    // there would be between a delete and a rename); the target is resolved by the case
    // rule, so the file replaced is the one start-up reads.
    file.CloseReplacing(InDir(dir, kHighScoreSavedFile));
}

// The table as it is on disk now, under the save's lock: another game may have saved into it
// since this one read it. Nothing when there is none, or none this game can read whole (a
// table it may not read, a line that is no number, more than the memory it may have): its own
// table is then what it saves, as before. A failing read fails the save.
std::optional<HighScoreTable> Reread(const std::string& dir) {
    rtl::TextFile file;
    file.Assign(InDir(dir, kHighScoreFile));
    try {
        file.Reset();
    } catch (const rtl::EInOutError& e) {
        if (e.ErrorCode() == rtl::kFileNotFound || e.ErrorCode() == rtl::kFileAccessDenied)
            return std::nullopt;
        throw;
    }
    HighScoreTable table;
    try {
        for (int k = 1; k <= 10; ++k) table.HighScores[k] = rtl::StrToInt(file.ReadLn());
        for (int k = 1; k <= 10; ++k) table.Lines[k] = file.ReadLn();
    } catch (const rtl::EConvertError&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return table;
}

}  // namespace

void SaveHighScores(const HighScoreTable& table, const std::string& dir) {
    rtl::TextFile file;
    BeginSave(file, dir);
    EndSave(file, table, dir);
}

void CompleteNameEntry(HighScoreTable& table, NameEntry& entry, std::int32_t score,
                       const std::string& name, const std::string& dir) {
    // The game's own table shows the entry whether or not the save then succeeds.
    if (entry.unsavedPosition != 0 && entry.unsavedScore == score &&
        table.HighScores[entry.unsavedPosition] == score) {
        table.Lines[entry.unsavedPosition] = FormatEntryLine(score, name);
    } else {
        entry.unsavedPosition = EnterScore(table, score, name);
        entry.unsavedScore = score;
    }
    // Inserted into the table on disk, so that two players saving at once both keep their
    // entries; the disk never holds this entry yet, whatever attempts failed before.
    std::optional<HighScoreTable> saved;
    rtl::TextFile file;
    BeginSave(file, dir, [&] { saved = Reread(dir); });
    if (saved) {
        EnterScore(*saved, score, name);
    } else {
        saved = table;
    }
    EndSave(file, *saved, dir);
    table = *saved;
    entry.unsavedPosition = 0;
    entry.unsavedScore = 0;
}
