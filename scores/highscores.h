#pragma once
// The ten-entry high-score table and its file: twenty lines ended by CR LF, the ten values
// and then the ten display lines. Values and lines are kept side by side and never compared:
// the ranking uses the values, the display the lines.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct HighScoreTable {
    std::array<std::int32_t, 11> HighScores{};  // entries 1..10; [0] unused
    std::array<std::string, 11> Lines{};        // entries 1..10, code page 1252

    // The ten entries used when the file cannot be opened.
    static HighScoreTable BuiltIn();
};

// The file start-up reads, the temporary file a save writes, and the name it gets.
inline constexpr const char* kHighScoreFile = "Vostrel.qwe";
inline constexpr const char* kHighScoreTempFile = "Vostrel.$$$";
inline constexpr const char* kHighScoreSavedFile = "vostrel.qwe";

// Whether a file name (without its folder) is one of the table's or its save's, in any letter
// case.
bool IsHighScoreFileName(std::string_view name);

// Clears the table, then loads it from the high-score file in directory `dir`. When the file cannot
// be opened the table becomes the built-in one and nothing is reported. A value line that is not an
// integer throws rtl::EConvertError; the values read before it stay, the rest stay 0 and every line
// stays empty. A failing read throws rtl::EInOutError.
void LoadHighScores(HighScoreTable& table, const std::string& dir = ".");

// The display line of a new entry: the digits, a run of spaces that depends on the score,
// then the name exactly as typed.
std::string FormatEntryLine(std::int32_t score, const std::string& name);

// Enters a score strictly greater than entry 10: it replaces entry 10 and one pass from the
// bottom moves it up past every lower value. Returns false (and changes nothing) otherwise.
bool InsertScore(HighScoreTable& table, std::int32_t score, const std::string& name);
// As InsertScore, returning the entry number (1..10) the score ends at, or 0 when not entered.
int EnterScore(HighScoreTable& table, std::int32_t score, const std::string& name);

// Writes the table to the high-score file in `dir`: under a lock on the table, a temporary
// file of its own is written, flushed to disk and renamed over the table file, which keeps its
// permission bits (without set-id and sticky bits) and access control list with owner read
// and write added (so that the next start can read it). A crash or a full disk leaves the old
// table or the new one, never a mix, and saves from several games in one directory take
// turns. Any failure that keeps the new table from its place, the rename included, throws
// rtl::EInOutError with the platform's text and leaves the old file as it was and no
// temporary file behind.
void SaveHighScores(const HighScoreTable& table, const std::string& dir = ".");

// What a name entry remembers between attempts to complete it. A score entered by an attempt
// whose save failed stays in the table; the next attempt for the same score only rebuilds
// that entry's line with the name as it is then, so a retry never enters a score twice.
struct NameEntry {
    int unsavedPosition = 0;  // entry number of such a score; 0 when there is none
    std::int32_t unsavedScore = 0;
};

// One attempt to complete a name entry: enters the score (see NameEntry), then saves whether
// or not the score was entered. The save inserts the score into the table as it is on disk,
// read again under the save's lock (another game may have saved since), or into `table` when
// there is no file that can be read whole; `table` then becomes what was saved. A failed save
// throws rtl::EInOutError, keeps `table` as changed and remembers the entered score for the
// next attempt.
void CompleteNameEntry(HighScoreTable& table, NameEntry& entry, std::int32_t score,
                       const std::string& name, const std::string& dir = ".");
