/*
 * Saves high-score tables into fresh temporary folders and reads them back, checking the bytes,
 * the names left in the folder, the file's permissions and what is lost when a save fails. Two
 * fixed tables run through the tests: one is usually the table already on disk, the other the one
 * that replaces it. Failures come from a fault hook, a file size limit or a folder lying where a
 * file should be, and those tests then look at what is left on disk. The last tests complete name
 * entries, where a table in memory and a NameEntry are carried from a failed attempt to its retry.
 * The fault hook, the umask and the size limit belong to the process, not to one test, so they
 * have to be put back before code that expects normal behaviour.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include "platform/rtl/convert.h"
#include "platform/rtl/exception.h"
#include "scores/highscores.h"
#include "tests/scores/table_support.h"
#include "tests/support/file_faults.h"
#include "tests/support/in_out_error.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ExpectInOutError;
using testing_support::ExpectSameTable;
using testing_support::FileFaults;
using testing_support::MakeTable;
using testing_support::TableOf;
using testing_support::TempDir;

// Names only, and folders count as well as files, so comparing the whole set also shows a stray
// temporary. A set makes the order of the listing irrelevant.
std::set<std::string> Entries(const std::string& path) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

// Loads into a new table, so the comparison that follows rests on the file and not on what the
// test still holds in memory.
HighScoreTable Load(const TempDir& dir) {
    HighScoreTable table;
    LoadHighScores(table, dir.Path());
    return table;
}

// In descending order, which the name entries below rely on: 2000 belongs at position 4, between
// 2100 and 1600, and pushes out the 10.
const HighScoreTable kOld = TableOf({3000, 2500, 2100, 1600, 1200, 550, 500, 200, 50, 10});
// Deliberately unsorted, since a save must write what it is given. It holds both ends of the
// 32-bit range, an empty line, trailing blanks, a lone LF, a long line and bytes above 0x7F. The
// lowest value is written as a subtraction because 2147483648 does not fit an int, and "berg" is a
// separate literal because \xD6 would otherwise take its "be" as further hex digits.
const HighScoreTable kNew = MakeTable(
    {99999, 5, 0, -7, 2147483647, -2147483647 - 1, 1, 1, 1, 1},
    {"99999  \xC5sa \xD6"
     "berg",
     "5      ", "", "with\nlone LF", std::string(400, 'L'), "\x80\xFF", " ", "Name?", "a", "b"});

TEST(Saving, WritesExactlyTwentyCrLfLinesThatReadBack) {
    TempDir dir;
    SaveHighScores(kNew, dir.Path());
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"vostrel.qwe"});

    std::string bytes = dir.Read("vostrel.qwe");
    // The layout is spelled out here apart from the saving code: ten values first, then the ten
    // lines, each ended by CR LF, the last one too.
    std::string expected;
    for (int k = 1; k <= 10; ++k) expected += rtl::IntToStr(kNew.HighScores[k]) + "\r\n";
    for (int k = 1; k <= 10; ++k) expected += kNew.Lines[k] + "\r\n";
    EXPECT_EQ(bytes, expected);
    std::size_t crlf = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        crlf += bytes[i] == '\r' && bytes[i + 1] == '\n';
    EXPECT_EQ(crlf, 20u);
    // As many CRs as CR LF pairs means that no CR stands alone. LFs are not counted this way,
    // because the fourth line contains one of its own.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 20);

    ExpectSameTable(Load(dir), kNew);
}

TEST(Saving, TheBuiltInTableRoundTrips) {
    TempDir dir;
    SaveHighScores(HighScoreTable::BuiltIn(), dir.Path());
    ExpectSameTable(Load(dir), HighScoreTable::BuiltIn());
}

// Whatever case variants of the table file lie on disk, the table saved is the one read next.
struct VariantCase {
    // Becomes part of the test's name, where GoogleTest allows only letters, digits and
    // underscores.
    const char* name;
    std::vector<std::string> onDisk;
    // The folder's complete listing after the save, so a stale temporary missing from it must have
    // been removed.
    std::set<std::string> after;
};

class SavingOverVariants : public testing::TestWithParam<VariantCase> {};

// The junk makes the choice of file visible: with both spellings on disk both remain, and a load
// that picked the one not written would not give kNew.
TEST_P(SavingOverVariants, NextStartUpReadsTheNewTable) {
    TempDir dir;
    for (const auto& name : GetParam().onDisk) dir.Write(name, "junk that is not a table\r\n");
    SaveHighScores(kNew, dir.Path());
    EXPECT_EQ(Entries(dir.Path()), GetParam().after);
    ExpectSameTable(Load(dir), kNew);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavingOverVariants,
    testing::Values(
        VariantCase{"Capitalised", {"Vostrel.qwe"}, {"Vostrel.qwe"}},
        VariantCase{"Lower", {"vostrel.qwe"}, {"vostrel.qwe"}},
        VariantCase{"Both", {"Vostrel.qwe", "vostrel.qwe"}, {"Vostrel.qwe", "vostrel.qwe"}},
        VariantCase{"StaleTemporaryFile", {"Vostrel.$$$"}, {"vostrel.qwe"}},
        VariantCase{
            "StaleTemporaryFileOtherCase", {"VOSTREL.$$$", "Vostrel.qwe"}, {"Vostrel.qwe"}}),
    [](const auto& info) { return info.param.name; });

TEST(SavingFails, WhenTheTemporaryFileCannotBeCreatedAndLosesNothing) {
    TempDir dir;
    SaveHighScores(kOld, dir.Path());
    const std::string before = dir.Read("vostrel.qwe");
    // The folder refuses new files, also to root.
    rtl::sys::SetFaultHook(FileFaults::Every(rtl::sys::Call::Create, EACCES));
    ExpectInOutError(5, "File access denied", [&] { SaveHighScores(kNew, dir.Path()); });
    // Cleared before the second save below, which must succeed in the same folder and so shows
    // that the failure left nothing in its way.
    rtl::sys::SetFaultHook(nullptr);
    EXPECT_EQ(dir.Read("vostrel.qwe"), before);
    ExpectSameTable(Load(dir), kOld);
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"vostrel.qwe"});

    SaveHighScores(kNew, dir.Path());
    ExpectSameTable(Load(dir), kNew);
}

// Whatever lies under the old fixed temporary name is in no save's way: a folder stays, and
// the game's own leftovers (that name or one of its temporaries' names) are removed.
TEST(Saving, LeftoversOfStoppedSavesBlockNothing) {
    TempDir dir;
    SaveHighScores(kOld, dir.Path());
    dir.MakeDir("Vostrel.$$$");
    // Two leftovers with a suffix after the old name, one of them empty and in another case; both
    // must go, while the folder with the bare name stays.
    dir.Write("Vostrel.$$$.k2x9aq", "half a tab");
    dir.Write("VOSTREL.$$$.0", "");
    SaveHighScores(kNew, dir.Path());
    ExpectSameTable(Load(dir), kNew);
    // The extra parentheses are needed: the preprocessor does not group by braces and would split
    // the macro's arguments at the comma.
    EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"Vostrel.$$$", "vostrel.qwe"}));
}

TEST(SavingFails, WhenTheDirectoryIsARegularFile) {
    TempDir dir;
    dir.Write("plain", "x");
    ExpectInOutError(3, "Invalid filename", [&] { SaveHighScores(kNew, dir.Path("plain")); });
    EXPECT_EQ(dir.Read("plain"), "x");
}

// The process's file size limit stands in for a disk that fills up in the middle of the save.
class FileSizeLimit {
  public:
    // SIGXFSZ is ignored before the limit drops, because by default it ends the process; ignored,
    // the write fails with an error instead. Only the soft limit is lowered, so the destructor can
    // raise it again without privileges. The limit holds for any file the process writes, so keep
    // the object's scope small.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit saved_{};
    sighandler_t oldHandler_;
};

TEST(SavingFails, WhenTheDiskFillsUpTheOldTableStaysWhole) {
    TempDir dir;
    SaveHighScores(kOld, dir.Path());
    const std::string before = dir.Read("vostrel.qwe");
    {
        // kNew's first five values take 7 + 3 + 3 + 4 + 12 = 29 bytes and the sixth 13 more, so
        // byte 40 is the last digit of -2147483648: the file breaks off among the values.
        FileSizeLimit limit(40);
        ExpectInOutError(101, "Disk full", [&] { SaveHighScores(kNew, dir.Path()); });
    }
    EXPECT_EQ(dir.Read("vostrel.qwe"), before);
    ExpectSameTable(Load(dir), kOld);
}

TEST(SavingFails, WhenTheNewTableCannotBePutInPlaceAndLeavesNothingStray) {
    TempDir dir;
    // A file cannot be renamed over a folder, so the save fails only after its temporary has been
    // written, and the listing below shows that the temporary is gone.
    dir.MakeDir("vostrel.qwe");
    ExpectInOutError(5, "File access denied", [&] { SaveHighScores(kNew, dir.Path()); });
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"vostrel.qwe"});
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("vostrel.qwe")));
}

// The table keeps the permission bits of the file it replaces; a new one gets the usual ones.
TEST(Saving, KeepsThePermissionBitsOfTheTableItReplaces) {
    namespace fs = std::filesystem;
    // A fixed mask makes the results independent of the caller's: a new table gets 0666 less 022,
    // which is 0644. The 0666 case shows that the mask does not trim the bits of a replaced table.
    const mode_t mask = umask(022);
    for (mode_t bits : {0600, 0640, 0604, 0666}) {
        TempDir dir;
        dir.Write("Vostrel.qwe", "old");
        ASSERT_EQ(chmod(dir.Path("Vostrel.qwe").c_str(), bits), 0);
        SaveHighScores(kNew, dir.Path());
        EXPECT_EQ(static_cast<mode_t>(fs::status(dir.Path("Vostrel.qwe")).permissions()), bits)
            << std::oct << bits;
    }
    TempDir fresh;
    SaveHighScores(kNew, fresh.Path());
    EXPECT_EQ(static_cast<mode_t>(fs::status(fresh.Path("vostrel.qwe")).permissions()), 0644u);
    umask(mask);
}

// Set-id and sticky bits are not carried to the new file (a root's save over another user's
// table in a shared folder would make a set-id program of it); the rest stays.
TEST(Saving, DropsSetIdAndStickyBits) {
    namespace fs = std::filesystem;
    const mode_t mask = umask(022);
    // Pairs of the old mode and the one expected after the save. In the last, dropping the set-id
    // bit leaves nothing, yet 0600 is expected: the owner can read and write the new file even
    // where the old one did not allow it.
    for (auto [old, saved] : {std::pair<mode_t, mode_t>{04777, 0777},
                              {02755, 0755},
                              {01666, 0666},
                              {06711, 0711},
                              {04000, 0600}}) {
        TempDir dir;
        dir.Write("Vostrel.qwe", "old");
        ASSERT_EQ(chmod(dir.Path("Vostrel.qwe").c_str(), old), 0);
        SaveHighScores(kNew, dir.Path());
        struct stat info {};
        ASSERT_EQ(stat(dir.Path("Vostrel.qwe").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, saved) << std::oct << old;
    }
    umask(mask);
}

// An access control list, as setfacl writes it: the table's owner may read and write, and so
// may the user 23456; its group and others nothing. Kept whole by a save.
TEST(Saving, KeepsTheAccessControlListOfTheTableItReplaces) {
    // Laid out as Linux stores an entry of the attribute: 2 + 2 + 4 bytes without padding, so the
    // structs can be appended as raw bytes. With the 4-byte version in front, five entries make 44
    // bytes.
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    constexpr std::uint32_t kVersion = 2, kNone = 0xFFFFFFFF;
    const Entry entries[] = {
        {0x01, 6, kNone}, {0x02, 6, 23456}, {0x04, 0, kNone}, {0x10, 6, kNone}, {0x20, 0, kNone}};
    std::string list(reinterpret_cast<const char*>(&kVersion), 4);
    for (const Entry& e : entries) list.append(reinterpret_cast<const char*>(&e), sizeof e);
    TempDir dir;
    dir.Write("Vostrel.qwe", "old");
    // Must come before the list is set: on a file that has one, chmod's group bits replace the
    // list's mask, and 0600 would leave the user 23456 without access.
    ASSERT_EQ(chmod(dir.Path("Vostrel.qwe").c_str(), 0600), 0);
    if (setxattr(dir.Path("Vostrel.qwe").c_str(), "system.posix_acl_access", list.data(),
                 list.size(), 0) != 0)
        GTEST_SKIP() << "no access control lists here: " << std::strerror(errno);

    SaveHighScores(kNew, dir.Path());
    std::string kept(256, '\0');
    const ssize_t n = getxattr(dir.Path("Vostrel.qwe").c_str(), "system.posix_acl_access",
                               kept.data(), kept.size());
    ASSERT_GE(n, 0) << std::strerror(errno);
    // Cut to the length actually read, so that the comparison covers the exact bytes and not the
    // buffer's zero filling.
    kept.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(kept, list);
    struct stat info {};
    ASSERT_EQ(stat(dir.Path("Vostrel.qwe").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0660u) << "the group class shows the list's mask";
    ExpectSameTable(Load(dir), kNew);
}

// --- completing a name entry ---

TEST(NameEntryCompletion, EntersAndSaves) {
    TempDir dir;
    HighScoreTable table = kOld;
    NameEntry entry;
    // The folder has no table file yet, so this also covers a first save.
    CompleteNameEntry(table, entry, 2000, "Ann", dir.Path());
    EXPECT_EQ(table.HighScores[4], 2000);
    EXPECT_EQ(table.Lines[4], "2000   Ann");
    ExpectSameTable(Load(dir), table);
    EXPECT_EQ(entry.unsavedPosition, 0);
}

TEST(NameEntryCompletion, SavesAlsoWhenTheScoreIsNotEntered) {
    TempDir dir;
    HighScoreTable table = kOld;
    NameEntry entry;
    // 10 only equals the tenth value, and a tie with the last place does not get in. The folder
    // was empty, so the load below succeeds only if the unchanged table was written.
    CompleteNameEntry(table, entry, 10, "Ann", dir.Path());
    ExpectSameTable(table, kOld);
    ExpectSameTable(Load(dir), kOld);
}

TEST(NameEntryCompletion, ARetryAfterAFailedSaveEntersTheScoreOnceWithTheNameThen) {
    TempDir dir;
    SaveHighScores(kOld, dir.Path());
    HighScoreTable table = kOld;
    NameEntry entry;
    rtl::sys::SetFaultHook(FileFaults::Every(rtl::sys::Call::Create, EACCES));

    ExpectInOutError(5, "File access denied",
                     [&] { CompleteNameEntry(table, entry, 2000, "Name?", dir.Path()); });
    // The entered score stays in the table (the list shows it); the file is untouched.
    EXPECT_EQ(table.HighScores[4], 2000);
    // The position is now remembered in entry. The next attempt must change the name on this line
    // rather than insert a second 2000, which would push out the 50 as well.
    EXPECT_EQ(table.Lines[4], "2000   Name?");
    ExpectSameTable(Load(dir), kOld);

    // Entry 10 is now 50, below the score: a naive second attempt would enter it again.
    ExpectInOutError(5, "File access denied",
                     [&] { CompleteNameEntry(table, entry, 2000, "An", dir.Path()); });
    rtl::sys::SetFaultHook(nullptr);
    CompleteNameEntry(table, entry, 2000, "Ann", dir.Path());

    auto expected =
        MakeTable({3000, 2500, 2100, 2000, 1600, 1200, 550, 500, 200, 50},
                  {"line of 3000", "line of 2500", "line of 2100", "2000   Ann", "line of 1600",
                   "line of 1200", "line of 550", "line of 500", "line of 200", "line of 50"});
    ExpectSameTable(table, expected);
    ExpectSameTable(Load(dir), expected);
    EXPECT_EQ(entry.unsavedPosition, 0);

    // The next name entry, with the same score, is a new one.
    CompleteNameEntry(table, entry, 2000, "Bo", dir.Path());
    // The finished save cleared the remembered position, so the equal score is inserted anew, and
    // it goes below the earlier 2000.
    EXPECT_EQ(table.Lines[5], "2000   Bo");
    EXPECT_EQ(table.Lines[4], "2000   Ann");
}

}  // namespace
