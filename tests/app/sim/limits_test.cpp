// vostrel-sim under what a system may impose on a player's game: a table the player cannot
// read, a limit on file sizes, a limit on memory with huge lines in the table, and scripts that
// are not files. Each runs the program as a child with the limit set there, as a shell's ulimit
// or a service manager would set it.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/app/sim/sim_test_support.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr uid_t kNobody = 65534;

// Under AddressSanitizer the program maps terabytes of shadow memory and keeps freed memory
// aside: limits on its address space and figures of its peak memory say nothing of the game.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct ChildRun {
    int status = -1;  // the exit status, or -1 when a signal ended it
    int signal = 0;
    std::string out, err;
    long peakKb = 0;  // the child's own peak resident memory
};

// Runs vostrel-sim in dir with args; inChild runs in the child just before the program starts.
// Standard output and error come back through pipes, so that no limit on files touches them.
ChildRun RunChild(const fs::path& dir, std::vector<std::string> args,
                  const std::function<void()>& inChild = {}) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        if (inChild) inChild();
        simtest::ExecSim(args);
    }
    close(out[1]);
    close(err[1]);
    ChildRun r;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&r.out, &r.err};
    for (int open = 2; open > 0;) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !fds[i].revents) continue;
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int wstatus = 0;
    rusage usage{};
    wait4(pid, &wstatus, 0, &usage);
    if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) r.signal = WTERMSIG(wstatus);
    r.peakKb = usage.ru_maxrss;
    return r;
}

bool Lists(const json& dump, const std::string& line) {
    for (const json& l : dump["HighList"])
        if (l == line) return true;
    return false;
}

std::vector<json> Dumps(const ChildRun& r) {
    std::vector<json> dumps;
    std::size_t start = 0;
    for (std::size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
        dumps.push_back(json::parse(r.out.substr(start, end - start)));
    return dumps;
}

// A table whose lowest value any score beats.
const std::string kLowTable =
    "9\r\n8\r\n7\r\n6\r\n5\r\n4\r\n3\r\n2\r\n1\r\n-2147483648\r\n"
    "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n";

// Shoots the man twice and loses the game, which beats the built-in table's lowest entry too,
// then types a name and presses Enter in the name entry.
const std::string kPlayAndEnterAnn =
    "menu New1\nwait 500\nclick 311 162\nwait 3000\nclick 328 162\nwait 90000\n"
    "dump\ntype Ann\nkey 13\ndump\n";

class Limits : public ::testing::Test {
  protected:
    void Write(const std::string& name, const std::string& bytes) {
        simtest::WriteFile(dir.Path() / name, bytes);
    }
    simtest::ScratchDir dir;
};

// --- a table the player may not read ---

// The player, never root: root reads any file whatever its mode.
void BecomePlayer() {
    if (geteuid() != 0) return;
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
}

class UnreadableTable : public Limits, public testing::WithParamInterface<mode_t> {};

TEST_P(UnreadableTable, TheSaveLeavesATableTheNextStartReads) {
    Write("Vostrel.qwe", kLowTable);
    Write("play.txt", kPlayAndEnterAnn);
    Write("look.txt", "dump\n");
    if (geteuid() == 0) {
        for (const char* name : {".", "Vostrel.qwe", "play.txt", "look.txt"})
            ASSERT_EQ(chown((dir.Path() / name).c_str(), kNobody, kNobody), 0);
    }
    const mode_t mode = GetParam();
    ASSERT_EQ(chmod((dir.Path() / "Vostrel.qwe").c_str(), mode), 0);

    ChildRun played = RunChild(dir.Path(), {"play.txt"}, BecomePlayer);
    ASSERT_EQ(played.status, 0) << played.err;
    std::vector<json> dumps = Dumps(played);
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0]["HighList"][0], "3000   Pellox");  // it could not be read
    EXPECT_EQ(dumps[0]["Focus"], "HighText");
    EXPECT_EQ(dumps[1]["boxes"], json::array());
    EXPECT_TRUE(Lists(dumps[1], "270    Ann")) << dumps[1]["HighList"];

    struct stat saved {};
    ASSERT_EQ(stat((dir.Path() / "Vostrel.qwe").c_str(), &saved), 0);
    EXPECT_EQ(saved.st_mode & 07777, mode | 0600);

    ChildRun next = RunChild(dir.Path(), {"look.txt"}, BecomePlayer);
    ASSERT_EQ(next.status, 0) << next.err;
    dumps = Dumps(next);
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_TRUE(Lists(dumps[0], "270    Ann")) << dumps[0]["HighList"];
}

INSTANTIATE_TEST_SUITE_P(Modes, UnreadableTable, testing::Values(0000, 0200, 0222, 0244),
                         [](const auto& info) {
                             return "Mode" + std::to_string(info.param >> 6) +
                                    std::to_string(info.param >> 3 & 7) +
                                    std::to_string(info.param & 7);
                         });

// --- a limit on the size of files ---

TEST_F(Limits, ASaveBeyondTheFileSizeLimitIsADiskFullThatKeepsTheEntryOpen) {
    Write("Vostrel.qwe", kLowTable);
    Write("play.txt", kPlayAndEnterAnn);
    // The program's own choice is what is tested: it starts with the signal's default action,
    // as from a shell.
    ChildRun r = RunChild(dir.Path(), {"play.txt"}, [] {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{32, 32};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    });
    ASSERT_EQ(r.signal, 0) << "ended by signal " << r.signal;
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<json> dumps = Dumps(r);
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[1]["boxes"], json::array({"Disk full."}));
    EXPECT_EQ(dumps[1]["Focus"], "HighText");
    EXPECT_EQ(dumps[1]["shown"]["Save"], true);
    EXPECT_EQ(dumps[1]["HighList"][0], "270    Ann");  // kept for the next try
    EXPECT_EQ(simtest::ReadFile(dir.Path() / "Vostrel.qwe"), kLowTable);
    EXPECT_FALSE(fs::exists(dir.Path() / "Vostrel.$$$"));
}

// --- huge lines and a limit on memory ---

TEST_F(Limits, AHugeValueLineCostsItsSizeOnceAndIsQuotedInPart) {
    constexpr std::size_t kLine = 100u << 20;
    Write("Vostrel.qwe", std::string(kLine, '1') + "\r\n");
    Write("look.txt", "dump\n");
    ChildRun r = RunChild(dir.Path(), {"look.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<json> dumps = Dumps(r);
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["boxes"],
              json::array({"'" + std::string(1024, '1') + "...' is not a valid integer value."}));
    if (!kSanitized) {
        EXPECT_LT(r.peakKb, (100 + 64) * 1024) << "peak " << r.peakKb << " kB";
    }
}

TEST_F(Limits, ATableTooBigForTheMemoryAllowedIsAnErrorBox) {
    if (kSanitized) GTEST_SKIP() << "no address-space limit leaves room for the sanitizer";
    // A sparse file: 4 GB of NUL bytes, one line, and nothing on the disk.
    const fs::path table = dir.Path() / "Vostrel.qwe";
    {
        const int fd = open(table.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, off_t{4} << 30), 0);
        close(fd);
    }
    Write("look.txt", "dump\nok\nmenu New1\nwait 1000\ndump\n");
    ChildRun r = RunChild(dir.Path(), {"look.txt"}, [] {
        const rlimit limit{1u << 30, 1u << 30};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    });
    ASSERT_EQ(r.signal, 0) << "ended by signal " << r.signal;
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::vector<json> dumps = Dumps(r);
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0]["boxes"], json::array({"Out of memory."}));
    EXPECT_EQ(dumps[0]["HighList"], json(std::vector<std::string>(10, "")));
    EXPECT_EQ(dumps[1]["Lives"], 3);  // and the game plays
}

TEST_F(Limits, ADumpTooBigForTheMemoryAllowedEndsTheRunWithAFatalLine) {
    if (kSanitized) GTEST_SKIP() << "no address-space limit leaves room for the sanitizer";
    // The table and the list each hold the line: they fit, a dump's copies of it do not.
    std::string table;
    for (int k = 0; k < 10; ++k) table += "100\r\n";
    table += "100 " + std::string(100u << 20, 'x') + "\r\n";
    Write("Vostrel.qwe", table);
    Write("look.txt", "wait 100\ndump\n");
    ChildRun r = RunChild(dir.Path(), {"look.txt"}, [] {
        const rlimit limit{320u << 20, 320u << 20};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    });
    ASSERT_EQ(r.signal, 0) << "ended by signal " << r.signal;
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "{\"fatal\":\"Out of memory\"}\n");
}

TEST_F(Limits, AWindowSizeNoMemoryCanHoldIsTheOutOfMemoryBox) {
    // The largest a script can write, and one that an address-space limit refuses (the
    // sanitizer's allocator would end the run at that one instead).
    Write("huge.txt", std::string("resize 2147483647 2147483647\nwait 100\ndump\nok\n") +
                          (kSanitized ? "" : "resize 100000 100000\nwait 100\ndump\nok\n") +
                          "resize 1024 768\nwait 100\ndump\n");
    ChildRun r = RunChild(dir.Path(), {"huge.txt"}, [] {
        if (kSanitized) return;
        const rlimit limit{1u << 30, 1u << 30};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    });
    ASSERT_EQ(r.signal, 0) << "ended by signal " << r.signal;
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<json> dumps = Dumps(r);
    ASSERT_EQ(dumps.size(), kSanitized ? 2u : 3u);
    for (std::size_t i = 0; i + 1 < dumps.size(); ++i)
        EXPECT_EQ(dumps[i]["boxes"], json::array({"Out of memory."}));
    // The game plays on at a size there is memory for.
    EXPECT_EQ(dumps.back()["boxes"], json::array());
    EXPECT_EQ(dumps.back()["Panelspel"], json::array({112, 105}));
}

// --- scripts that are not files ---

TEST_F(Limits, AScriptThatIsNeitherAFileNorAPipeIsRefused) {
    fs::create_directory(dir.Path() / "folder");
    for (const char* script : {"folder", "/dev/zero"}) {
        SCOPED_TRACE(script);
        ChildRun r = RunChild(dir.Path(), {script});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("is not a regular file or a pipe"), std::string::npos) << r.err;
    }
}

TEST_F(Limits, AScriptLineLongerThanTheLimitIsMalformedAndCostsLittle) {
    Write("long.txt", "dump\ntype " + std::string(64u << 20, 'a') + "\ndump\n");
    ChildRun r = RunChild(dir.Path(), {"long.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Dumps(r).size(), 1u);
    EXPECT_EQ(r.err, "vostrel-sim: line 2: longer than 1048576 bytes\n");
    if (!kSanitized) {
        EXPECT_LT(r.peakKb, 64 * 1024) << "peak " << r.peakKb << " kB";
    }
}

}  // namespace
