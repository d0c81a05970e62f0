// Files a careless user or an attacker may leave where the game keeps its table. Each case
// runs in a child process that loads the table and saves a new one, as a game's start and its
// first name entry do; the child must end on its own (no hang, no crash) within a bound of time
// and memory, with the outcome given in the table.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/rtl/exception.h"
#include "scores/highscores.h"
#include "tests/scores/table_support.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TableOf;
using testing_support::TempDir;

const HighScoreTable kNew = TableOf({9000, 800, 70, 6, 5, 4, 3, 2, 1, 0});
const std::string kTableBytes =
    "5\r\n4\r\n3\r\n2\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\nfive\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\n"
    "i\r\nj\r\n";

bool Same(const HighScoreTable& a, const HighScoreTable& b) {
    return a.HighScores == b.HighScores && a.Lines == b.Lines;
}

// What a game's start and first save make of the directory.
std::string LoadThenSave(const std::string& dir) {
    std::string outcome;
    try {
        HighScoreTable table;
        LoadHighScores(table, dir);
        outcome = Same(table, HighScoreTable::BuiltIn()) ? "built-in"
                  : table.Lines[1] == "five"             ? "read"
                                             : "read " + std::to_string(table.Lines[1].size());
    } catch (const rtl::Exception& e) {
        outcome = "load error " + e.Message();
    }
    try {
        SaveHighScores(kNew, dir);
        outcome += ", saved";
    } catch (const rtl::Exception& e) {
        outcome += ", save error " + e.Message();
    }
    return outcome;
}

struct ChildRun {
    bool exited = false;  // ended by itself, with status 0
    std::string outcome;
    double seconds = 0;
    long maxRssKb = 0;
};

// Runs LoadThenSave in a child, killed after 20 seconds; as the user nobody when asked and
// possible.
ChildRun InChild(const std::string& dir, bool asNobody) {
    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        alarm(20);
        if (asNobody && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        std::string outcome = LoadThenSave(dir);
        if (write(pipeFds[1], outcome.data(), outcome.size()) !=
            static_cast<ssize_t>(outcome.size()))
            _exit(4);
        _exit(0);
    }
    close(pipeFds[1]);
    ChildRun run;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        run.outcome.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.maxRssKb = usage.ru_maxrss;
    return run;
}

struct HostileCase {
    const char* name;
    // Lays out the directory; may return a descriptor the test holds open meanwhile.
    std::function<int(const TempDir&)> setup;
    std::string outcome;
    std::set<std::string> after;  // the directory's entries afterwards
    std::string newTableIn;       // the entry that holds the new table afterwards, if any
    double atLeastSeconds = 0;
    bool asNobody = false;
};

int Table(const TempDir& dir) {
    dir.Write("Vostrel.qwe", kTableBytes);
    return -1;
}

std::vector<HostileCase> Cases() {
    return {
        {"FifoAsTable",
         [](const TempDir& d) { return mkfifo(d.Path("Vostrel.qwe").c_str(), 0644), -1; },
         "built-in, saved",
         {"Vostrel.qwe"},
         "Vostrel.qwe"},
        {"FifoAsTemporary",
         [](const TempDir& d) {
             Table(d);
             return mkfifo(d.Path("Vostrel.$$$").c_str(), 0644), -1;
         },
         "read, saved",
         {"Vostrel.qwe"},
         "Vostrel.qwe"},
        {"SymlinkLoop",
         [](const TempDir& d) {
             fs::create_symlink("Vostrel.qwe", d.Path("Vostrel.qwe"));
             return -1;
         },
         "built-in, saved",
         {"Vostrel.qwe"},
         "Vostrel.qwe"},
        {"SymlinkToADevice",
         [](const TempDir& d) {
             fs::create_symlink("/dev/zero", d.Path("Vostrel.qwe"));
             return -1;
         },
         "built-in, saved",
         {"Vostrel.qwe"},
         "Vostrel.qwe"},
        {"DirectoryAsTable",
         [](const TempDir& d) { return d.MakeDir("Vostrel.qwe"), -1; },
         "built-in, save error File access denied",
         {"Vostrel.qwe"},
         ""},
        // The link is removed; the file it points to is not written.
        {"SymlinkAsTemporary",
         [](const TempDir& d) {
             Table(d);
             d.Write("victim", "victim");
             fs::create_symlink(d.Path("victim"), d.Path("Vostrel.$$$"));
             return -1;
         },
         "read, saved",
         {"Vostrel.qwe", "victim"},
         "Vostrel.qwe"},
        {"HardLinkAsTemporary",
         [](const TempDir& d) {
             Table(d);
             d.Write("victim", "victim");
             fs::create_hard_link(d.Path("victim"), d.Path("Vostrel.$$$"));
             return -1;
         },
         "read, saved",
         {"Vostrel.qwe", "victim"},
         "Vostrel.qwe"},
        // The table is read through a link, and the link is replaced, not written through.
        {"SymlinkAsTable",
         [](const TempDir& d) {
             d.Write("victim", kTableBytes);
             fs::create_symlink(d.Path("victim"), d.Path("Vostrel.qwe"));
             return -1;
         },
         "read, saved",
         {"Vostrel.qwe", "victim"},
         "Vostrel.qwe"},
        {"NulInAValueLine",
         [](const TempDir& d) {
             d.Write("Vostrel.qwe", std::string("12\0 34\r\n", 8) + kTableBytes);
             return -1;
         },
         std::string("load error '12\0 34' is not a valid integer value, saved", 55),
         {"Vostrel.qwe"},
         "Vostrel.qwe"},
        {"ALineOf50Megabytes",
         [](const TempDir& d) {
             d.Write("Vostrel.qwe", kTableBytes.substr(0, 30) + std::string(50'000'000, 'x') +
                                        "\r\n" + kTableBytes.substr(36));
             return -1;
         },
         "read 50000000, saved",
         {"Vostrel.qwe"},
         "Vostrel.qwe"},
        // Writable and searchable, not readable: a listing fails, the names are looked up.
        {"DirectoryThatCannotBeListed",
         [](const TempDir& d) {
             Table(d);
             chmod(d.Path().c_str(), geteuid() == 0 ? 0733 : 0333);
             return -1;
         },
         "read, saved",
         {"Vostrel.qwe"},
         "Vostrel.qwe",
         0,
         true},
        // Another save that holds the table's lock and never finishes: this one gives up.
        {"TableHeldByAStoppedSave",
         [](const TempDir& d) {
             Table(d);
             int fd = open(d.Path("Vostrel.qwe").c_str(), O_RDONLY);
             flock(fd, LOCK_EX);
             return fd;
         },
         "read, save error I/O error 32",
         {"Vostrel.qwe"},
         "",
         4.5},
        // The same before the first save: the lock is then the folder's.
        {"FolderHeldByAStoppedFirstSave",
         [](const TempDir& d) {
             int fd = open(d.Path().c_str(), O_RDONLY | O_DIRECTORY);
             flock(fd, LOCK_EX);
             return fd;
         },
         "built-in, save error I/O error 32",
         {},
         "",
         4.5},
        // An older game's temporary, held by a save that never finishes, is only a leftover:
        // the lock is on the table.
        {"OldTemporaryHeldByAStoppedSave",
         [](const TempDir& d) {
             Table(d);
             int fd = open(d.Path("Vostrel.$$$").c_str(), O_RDWR | O_CREAT, 0644);
             flock(fd, LOCK_EX);
             return fd;
         },
         "read, saved",
         {"Vostrel.qwe"},
         "Vostrel.qwe"},
        // Another user's leftovers in a shared folder with the sticky bit (as /tmp), which
        // this user may not remove, block nothing.
        {"AnotherUsersTemporaryInAStickyFolder",
         [](const TempDir& d) {
             chmod(d.Path().c_str(), 01777);
             d.Write("Vostrel.$$$", "someone else's");
             d.Write("vostrel.$$$.abc123", "someone else's");
             chmod(d.Path("Vostrel.$$$").c_str(), 0600);
             return -1;
         },
         "built-in, saved",
         {"vostrel.qwe", "Vostrel.$$$", "vostrel.$$$.abc123"},
         "vostrel.qwe",
         0,
         true},
    };
}

class HostileFiles : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileFiles, EndInBoundedTimeAndMemoryWithTheDocumentedOutcome) {
    const HostileCase& c = GetParam();
    TempDir dir;
    int held = c.setup(dir);
    ChildRun run = InChild(dir.Path(), c.asNobody);
    if (held >= 0) close(held);
    chmod(dir.Path().c_str(), 0700);

    ASSERT_TRUE(run.exited) << "killed, crashed or could not change user";
    EXPECT_EQ(run.outcome, c.outcome);
    EXPECT_LT(run.seconds, 10.0);
    EXPECT_GE(run.seconds, c.atLeastSeconds);
    // Memory follows the file's own size: a line of 50 MB is held a few times over, at most.
    EXPECT_LT(run.maxRssKb, 400 * 1024);

    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path())) names.insert(e.path().filename());
    EXPECT_EQ(names, c.after);
    if (!c.newTableIn.empty()) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.Path(c.newTableIn))));
        HighScoreTable table;
        LoadHighScores(table, dir.Path());
        EXPECT_TRUE(Same(table, kNew));
    }
    if (c.after.count("victim")) {
        const std::string victim = dir.Read("victim");
        EXPECT_TRUE(victim == "victim" || victim == kTableBytes) << victim.substr(0, 40);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFiles, testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
