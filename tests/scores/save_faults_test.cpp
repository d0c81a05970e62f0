// A save with each of its file-system calls failing in turn, as a full disk, a failing device
// or a refused access would make it fail: every run leaves the whole old table or the whole new
// one, shows the error exactly when the new one is not in place, and a retry of the name entry
// then saves it with the score entered once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "platform/rtl/exception.h"
#include "scores/highscores.h"
#include "tests/scores/table_support.h"
#include "tests/support/file_faults.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::FileFaults;
using testing_support::TableOf;
using testing_support::TempDir;

std::set<std::string> Entries(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        names.insert(e.path().filename().string());
    return names;
}

const HighScoreTable kOld = TableOf({3000, 2500, 2100, 1600, 1200, 550, 500, 200, 50, 10});

// The table file after a save of kOld, and after the name entry below.
std::string FileAfter(const HighScoreTable& table) {
    TempDir dir;
    SaveHighScores(table, dir.Path());
    return dir.Read("vostrel.qwe");
}

void EnterAnn(HighScoreTable& table, NameEntry& entry, const TempDir& dir) {
    CompleteNameEntry(table, entry, 2000, "Ann", dir.Path());
}

struct Fault {
    int err;
    const char* text;
};

TEST(SaveFaults, EveryFailingCallLeavesOneWholeTableAndARetrySavesIt) {
    const std::string oldBytes = FileAfter(kOld);
    HighScoreTable entered = kOld;
    NameEntry unused;
    {
        TempDir scratch;
        EnterAnn(entered, unused, scratch);
    }
    const std::string newBytes = FileAfter(entered);

    std::vector<rtl::sys::Call> calls;
    {
        TempDir dir;
        SaveHighScores(kOld, dir.Path());
        HighScoreTable table = kOld;
        NameEntry entry;
        FileFaults counting;
        EnterAnn(table, entry, dir);
        calls = counting.calls;
    }
    const std::size_t renamed =
        std::find(calls.begin(), calls.end(), rtl::sys::Call::Rename) - calls.begin();
    ASSERT_LT(renamed, calls.size());
    const std::size_t created =
        std::find(calls.begin(), calls.end(), rtl::sys::Call::Create) - calls.begin();
    ASSERT_LT(created, renamed);

    for (Fault fault : {Fault{ENOSPC, "Disk full"}, Fault{EIO, "I/O error 1117"},
                        Fault{EACCES, "File access denied"}}) {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            SCOPED_TRACE(std::string(rtl::sys::CallName(calls[i])) + " (call " + std::to_string(i) +
                         ") fails with " + std::strerror(fault.err));
            TempDir dir;
            SaveHighScores(kOld, dir.Path());
            HighScoreTable table = kOld;
            NameEntry entry;
            bool failed = false;
            {
                FileFaults faults(static_cast<int>(i), fault.err);
                try {
                    EnterAnn(table, entry, dir);
                } catch (const rtl::EInOutError& e) {
                    failed = true;
                    EXPECT_EQ(e.Message(), fault.text);
                }
            }
            EXPECT_EQ(dir.Read("vostrel.qwe"), failed ? oldBytes : newBytes);
            // Only a listing (the names are then looked up one by one), what follows the
            // rename (the directory's sync, the last close), and before the temporary is
            // created a refused access or a failing close may go without an error shown: the
            // lock is then taken on the folder, and a table that cannot be read again is the
            // game's own, here the same.
            if (!failed) {
                const bool beforeTemporary = i < created;
                EXPECT_TRUE(calls[i] == rtl::sys::Call::OpenDir || i > renamed ||
                            (beforeTemporary &&
                             (fault.err == EACCES || calls[i] == rtl::sys::Call::Close)));
            }
            if (failed) {
                EnterAnn(table, entry, dir);  // Enter or "Save" again
            }
            EXPECT_EQ(dir.Read("vostrel.qwe"), newBytes);
            EXPECT_EQ(Entries(dir), std::set<std::string>{"vostrel.qwe"});
        }
    }
}

}  // namespace
