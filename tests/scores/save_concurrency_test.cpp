// Games saving into one directory at the same time: a whole table written by each is always
// one of the whole tables, and nothing else is left; names entered by each are all kept.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"
#include "scores/highscores.h"
#include "tests/scores/table_support.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

// Long lines, so that each save takes many writes and a mix of two would show.
HighScoreTable Wide(char fill) {
    HighScoreTable table = testing_support::TableOf({9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
    for (int k = 1; k <= 10; ++k) table.Lines[k] = std::string(20000, fill);
    return table;
}

std::string Bytes(const HighScoreTable& table) {
    TempDir dir;
    SaveHighScores(table, dir.Path());
    return dir.Read("vostrel.qwe");
}

bool IsOneOf(const std::string& path, const std::string& a, const std::string& b) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return bytes == a || bytes == b;
}

TEST(ConcurrentSaves, EveryTableFileIsOneOfTheTwoWholeTables) {
    const HighScoreTable a = Wide('a'), b = Wide('b');
    const std::string aBytes = Bytes(a), bBytes = Bytes(b);
    TempDir dir;
    const std::string table = dir.Path("vostrel.qwe");
    constexpr int kSaves = 150;

    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            int status = 0;
            try {
                for (int i = 0; i < kSaves && status == 0; ++i) {
                    SaveHighScores(c == 0 ? a : b, dir.Path());
                    if (!IsOneOf(table, aBytes, bBytes)) status = 1;
                }
            } catch (const rtl::Exception&) {
                status = 2;
            }
            _exit(status);
        }
    }
    // Meanwhile, a third reads the table as a starting game would, until both are done; each
    // is reaped once, and its status is checked whichever way it was reaped.
    int torn = 0, reads = 0;
    int statuses[2] = {};
    bool reaped[2] = {};
    while (!reaped[0] || !reaped[1]) {
        for (int c = 0; c < 2; ++c) {
            if (reaped[c]) continue;
            const pid_t done = waitpid(children[c], &statuses[c], WNOHANG);
            ASSERT_GE(done, 0) << "child " << c;
            reaped[c] = done == children[c];
        }
        if (std::filesystem::exists(table)) {
            ++reads;
            torn += !IsOneOf(table, aBytes, bBytes);
        }
    }
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE(WIFEXITED(statuses[c]) && WEXITSTATUS(statuses[c]) == 0)
            << "child " << c << " ended with status " << statuses[c];
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_TRUE(IsOneOf(table, aBytes, bBytes));
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"vostrel.qwe"});
}

// Players who all read the same table at their game's start and then enter their names at
// the same moment, round after round: every name is in the table afterwards, each once.
TEST(ConcurrentSaves, EveryPlayersNameIsKept) {
    constexpr int kPlayers = 5, kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        const HighScoreTable start =
            testing_support::TableOf({900, 800, 700, 600, 500, 400, 300, 200, 100, 0});
        SaveHighScores(start, dir.Path());
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> players;
        for (int p = 0; p < kPlayers; ++p) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                close(go[1]);
                char c;
                if (read(go[0], &c, 1) != 0) _exit(3);  // the start: the pipe's end
                HighScoreTable table = start;
                NameEntry entry;
                try {
                    CompleteNameEntry(table, entry, 1000 + p, "player " + std::to_string(p),
                                      dir.Path());
                } catch (const rtl::Exception&) {
                    _exit(2);
                }
                _exit(0);
            }
            players.push_back(pid);
        }
        close(go[0]);
        close(go[1]);
        for (pid_t pid : players) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        HighScoreTable saved;
        LoadHighScores(saved, dir.Path());
        for (int p = 0; p < kPlayers; ++p) {
            const std::string line = FormatEntryLine(1000 + p, "player " + std::to_string(p));
            EXPECT_EQ(std::count(saved.Lines.begin(), saved.Lines.end(), line), 1) << line;
        }
        // The five new ones first, highest first, then the best five of the old ones.
        EXPECT_EQ(saved.HighScores[1], 1000 + kPlayers - 1);
        EXPECT_EQ(saved.HighScores[10], 500);
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            names.insert(e.path().filename().string());
        EXPECT_EQ(names, std::set<std::string>{"vostrel.qwe"});
    }
}

}  // namespace
