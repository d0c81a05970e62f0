// The journal's round trip: a session recorded as the window records it (the loop, the
// recorder, the window's clock held up where the test says: stalls at start-up, in the attract
// mode, in a game and inside a save), then played by vostrel-sim's session and by --replay's
// host, in the window and as the browser's page drives it. All end on the recorded state with
// the same high-score file, and the replay, recorded again, gives the same recording byte for
// byte.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/recorder.h"
#include "app/replay.h"
#include "app/sim/dump.h"
#include "app/sim/journal.h"
#include "app/sim/session.h"
#include "game/Form1.h"
#include "platform/dsound/device.h"
#include "platform/host/desktop/ttf_text_renderer.h"
#include "platform/host/headless/headless_host.h"
#include "platform/rtl/bmp.h"
#include "platform/rtl/system.h"
#include "platform/ui/application.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Type = host::Event::Type;

// What the loop meets in the window, as the test plans it. A step is taken when the loop next
// waits: the clock is then at its time and its event (if any) is what woke the loop. A stall
// is taken however early the loop wanted to wake (it was held up until then); before any
// other step the loop sleeps to each tick on time. After the plan the window is closed.
class PlannedWindow : public host::HeadlessHost {
  public:
    struct Step {
        std::uint64_t at;
        std::optional<host::Event> event;
        bool stall = false;
    };
    explicit PlannedWindow(std::vector<Step> plan) : plan_(std::move(plan)) {}

    std::optional<host::Event> WaitEvent(std::optional<std::uint64_t> deadline) override {
        if (next_ == plan_.size()) {
            host::Event quit;
            quit.type = Type::Quit;
            return quit;
        }
        const Step& s = plan_[next_];
        if (!s.stall && deadline && *deadline < s.at) {
            SetNow(std::max(NowMs(), *deadline));
            return std::nullopt;
        }
        SetNow(std::max(NowMs(), s.at));
        ++next_;
        return s.event;
    }

  private:
    std::vector<Step> plan_;
    std::size_t next_ = 0;
};

// The window under a replay: its clock runs to every deadline at once. Once the replay stands
// still, the player does what `player` holds, one event a wait; the game then runs on until
// `closeAt` on this clock, and the window is closed.
class InstantWindow : public host::HeadlessHost {
  public:
    std::vector<host::Event> player;
    std::uint64_t closeAt = 0;

    std::optional<host::Event> WaitEvent(std::optional<std::uint64_t> deadline) override {
        // Only the end of a replay waits without a deadline.
        if (!deadline) standing_ = true;
        if (standing_ && !player.empty()) {
            host::Event e = player.front();
            player.erase(player.begin());
            return e;
        }
        if (deadline && !(standing_ && NowMs() >= closeAt)) {
            SetNow(std::max(NowMs(), *deadline));
            return std::nullopt;
        }
        host::Event quit;
        quit.type = Type::Quit;
        return quit;
    }

  private:
    bool standing_ = false;
};

using Step = PlannedWindow::Step;

host::Event Key(Type type, std::uint16_t key, unsigned shift = 0, std::string text = {}) {
    host::Event e;
    e.type = type;
    e.key = key;
    e.shift = shift;
    e.text = std::move(text);
    return e;
}

host::Event Text(std::string text) {
    host::Event e;
    e.type = Type::TextInput;
    e.text = std::move(text);
    return e;
}

// A press and a release of a key that types `text`, from `at` on.
void Press(std::vector<Step>& plan, std::uint64_t at, std::uint16_t key, unsigned shift = 0,
           std::string text = {}) {
    plan.push_back({at, Key(Type::KeyDown, key, shift, text)});
    if (!text.empty() && !(shift & host::kAlt)) plan.push_back({at + 1, Text(text)});
    plan.push_back({at + 30, Key(Type::KeyUp, key, shift)});
}

// Alt+G and Enter: the Game menu's New.
void NewGame(std::vector<Step>& plan, std::uint64_t at) {
    plan.push_back({at, Key(Type::KeyDown, 18, host::kAlt)});
    Press(plan, at + 40, 71, host::kAlt, "g");
    plan.push_back({at + 90, Key(Type::KeyUp, 18)});
    Press(plan, at + 300, 13);
}

// A table that any score enters.
void OpenTable(const fs::path& dir) {
    std::ofstream out(dir / "Vostrel.qwe", std::ios::binary);
    for (const char* line :
         {"9000", "8000", "7000", "6000", "5000", "4000", "3000", "2000", "1000", "-2147483648",
          "Ada",  "Bo",   "Cy",   "Di",   "Ed",   "Flo",  "Gus",  "Hal",  "Ivy",  "Jo"})
        out << line << "\r\n";
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Table(const fs::path& dir) {
    for (const char* name : {"vostrel.qwe", "Vostrel.qwe"})
        if (fs::exists(dir / name)) return ReadFile(dir / name);
    return {};
}

std::string EndLine(const std::string& recording) {
    const std::size_t at = recording.rfind("# end: ");
    if (at == std::string::npos) return {};
    return recording.substr(at + 7, recording.find('\n', at) - at - 7);
}

// The game as main builds it, on `host`, in the folder `dir`: recorded into `path` when given,
// replaying when `replay` is; `later` runs after the loop, before the form goes.
void Play(host::Host& host, const fs::path& dir, const std::string& path,
          ReplayHost* replay = nullptr,
          const std::function<void(TForm1&, ui::Application&)>& later = {}) {
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    ds::SetDeviceFactory(ds::SilentDevice());
    host::TtfTextRenderer text;
    ui::Application app(host, text, rtl::ReadBmp);
    std::unique_ptr<TForm1> form = CreateForm1(app);
    std::string error;
    std::unique_ptr<Recorder> recorder;
    if (!path.empty()) {
        recorder = Recorder::Create(path, error);
        EXPECT_TRUE(recorder) << error;
        recorder->Attach(*form);
    }
    if (replay) replay->Attach(app);
    StartForm1(*form);
    if (recorder) recorder->Begin(app);
    app.Run();
    if (recorder) recorder->End();
    if (later) later(*form, app);
    form.reset();
    fs::current_path(old);
}

// vostrel-sim's session through the whole recording: its dumps.
std::vector<std::string> Simulate(const fs::path& dir, const std::string& path) {
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    std::ostringstream out;
    {
        sim::Options options;
        options.screen = {1024, 768};
        sim::SimSession session(options, out);
        sim::ScriptReader script(path, false);
        std::string line;
        while (script.Next(line) == sim::LineRead::Line) session.Execute(line);
    }
    fs::current_path(old);
    std::vector<std::string> dumps;
    std::istringstream lines(out.str());
    for (std::string l; std::getline(lines, l);) dumps.push_back(l);
    return dumps;
}

struct Case {
    const char* what;
    std::vector<Step> plan;
    bool skips;                     // the window skipped ticks
    std::uint64_t saveStallMs = 0;  // each fsync of a save holds the window up so long
};

Case StallsInTheAttractMode() {
    // At start-up (the loop's first wait), then later: several periods of every timer.
    return {"stalls at start-up and in the attract mode",
            {{300, std::nullopt, true},
             {2000, std::nullopt},
             {2430, std::nullopt, true},
             {4000, std::nullopt}},
            true};
}

Case StallsInAGame() {
    std::vector<Step> plan;
    NewGame(plan, 500);
    Press(plan, 1500, 39);
    plan.push_back({2000, std::nullopt});
    plan.push_back({2350, std::nullopt, true});
    // A key press that comes after a stall: the late ticks fire before it.
    plan.push_back({3000, std::nullopt});
    plan.push_back({3300, Key(Type::KeyDown, 32, 0, " "), true});
    plan.push_back({3330, Key(Type::KeyUp, 32)});
    Press(plan, 3500, 37);
    plan.push_back({6000, std::nullopt});
    return {"stalls in a game", plan, true};
}

Case StallInASave() {
    std::vector<Step> plan;
    NewGame(plan, 500);
    // Nobody steers: the game is lost, the name entry opens; the save holds the window up.
    plan.push_back({80000, Text("Ann")});
    Press(plan, 80100, 13);
    plan.push_back({82000, std::nullopt});
    return {"a stall inside a save", plan, true, 200};
}

Case QuitByTheMenu() {
    std::vector<Step> plan;
    plan.push_back({400, Key(Type::KeyDown, 18, host::kAlt)});
    Press(plan, 440, 71, host::kAlt, "g");
    plan.push_back({490, Key(Type::KeyUp, 18)});
    Press(plan, 900, 81, 0, "q");  // the Quit item's access key
    plan.push_back({5000, std::nullopt});
    return {"Game > Quit", plan, false};
}

Case QuitByAltF4() {
    std::vector<Step> plan;
    NewGame(plan, 300);
    plan.push_back({1200, Key(Type::KeyDown, 18, host::kAlt)});
    plan.push_back({1250, Key(Type::KeyDown, 115, host::kAlt)});
    plan.push_back({5000, std::nullopt});
    return {"Alt+F4 without a window manager", plan, false};
}

Case AnotherKeyboardLayout() {
    // The G key types a Cyrillic letter here: no access key, so Enter starts no game.
    std::vector<Step> plan;
    plan.push_back({400, Key(Type::KeyDown, 18, host::kAlt)});
    Press(plan, 440, 71, host::kAlt, "\xD0\xBF");
    plan.push_back({490, Key(Type::KeyUp, 18)});
    Press(plan, 800, 13);
    plan.push_back({2000, std::nullopt});
    return {"a key press on another keyboard layout", plan, false};
}

class RecordingRoundTrip : public testing::TestWithParam<Case (*)()> {
  protected:
    testing_support::TempDir dir;
};

TEST_P(RecordingRoundTrip, TheSimAndTheReplayEndOnTheRecordedState) {
    const Case c = GetParam()();
    SCOPED_TRACE(c.what);
    const fs::path root = dir.Path();
    for (const char* folder : {"window", "sim", "replay"}) {
        fs::create_directory(root / folder);
        OpenTable(root / folder);
    }
    const std::string recording = (root / "recording.txt").string();
    PlannedWindow window(c.plan);
    if (c.saveStallMs) {
        rtl::sys::SetFaultHook([&](rtl::sys::Call call) {
            if (call == rtl::sys::Call::Fsync) window.SetNow(window.NowMs() + c.saveStallMs);
            return 0;
        });
    }
    Play(window, root / "window", recording);
    rtl::sys::SetFaultHook(nullptr);
    const std::string recorded = ReadFile(recording);
    EXPECT_EQ(recorded.find("\nskip ") != std::string::npos, c.skips) << recorded;

    const std::vector<std::string> dumps = Simulate(root / "sim", recording);
    ASSERT_FALSE(dumps.empty());
    EXPECT_EQ(dumps.back(), EndLine(recorded));
    EXPECT_EQ(Table(root / "sim"), Table(root / "window"));

    InstantWindow real;
    ReplayHost replay(real, Recording(recording), {1024, 768}, ui::Size{1024, 768});
    const std::string again = (root / "replayed.txt").string();
    Play(replay, root / "replay", again, &replay);
    EXPECT_EQ(ReadFile(again), recorded);
    EXPECT_EQ(Table(root / "replay"), Table(root / "window"));
    if (c.saveStallMs) {
        EXPECT_NE(Table(root / "window").find("Ann"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, RecordingRoundTrip,
                         testing::Values(StallsInTheAttractMode, StallsInAGame, StallInASave,
                                         QuitByTheMenu, QuitByAltF4, AnotherKeyboardLayout),
                         [](const testing::TestParamInfo<Case (*)()>& info) {
                             std::string name;
                             for (const char* c = info.param().what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// The game as the browser's page drives it: the loop's start, then one RunOnce per callback on
// a host that never waits, each callback at the time the replay asks for, a few milliseconds
// early now and then (a step for an input event) or late (a page's timer); recorded again into
// `path`. Stops where the replay stands on its end, as the page then waits for the player.
void PlayInPage(host::HeadlessHost& page, ReplayHost& replay, const fs::path& dir,
                const std::string& path) {
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    ds::SetDeviceFactory(ds::SilentDevice());
    host::TtfTextRenderer text;
    ui::Application app(replay, text, rtl::ReadBmp);
    std::unique_ptr<TForm1> form = CreateForm1(app);
    std::string error;
    std::unique_ptr<Recorder> recorder = Recorder::Create(path, error);
    ASSERT_TRUE(recorder) << error;
    recorder->Attach(*form);
    replay.HostNeverWaits();
    replay.Attach(app);
    StartForm1(*form);
    recorder->Begin(app);
    app.BeginLoop();
    int ahead = 0;  // steps at which the game's clock had run ahead of the page's
    for (int n = 0; !app.Terminated(); ++n) {
        app.RunOnce();
        if (!replay.HoldsEnd() && replay.NowMs() > page.NowMs()) ++ahead;
        const std::optional<std::uint64_t> wake = replay.WakeAt(app.NextDue());
        if (!wake) break;
        if (n % 5 == 3 && *wake > page.NowMs() + 3)
            page.SetNow(*wake - 3);
        else
            page.SetNow(std::max(page.NowMs(), *wake + (n % 7 == 0 ? 9 : 0)));
    }
    EXPECT_EQ(ahead, 0) << "the replay ran ahead of the page's clock";
    recorder->End();
    form.reset();
    fs::current_path(old);
}

// The page's host: no input of the player's, and never a wait.
class PageWindow : public host::HeadlessHost {
  public:
    std::optional<host::Event> WaitEvent(std::optional<std::uint64_t>) override {
        return std::nullopt;
    }
};

class ReplayInAPage : public testing::TestWithParam<Case (*)()> {
  protected:
    testing_support::TempDir dir;
};

TEST_P(ReplayInAPage, HandsEachInputOverAtItsTimeAndEndsOnTheRecordedState) {
    const Case c = GetParam()();
    SCOPED_TRACE(c.what);
    const fs::path root = dir.Path();
    for (const char* folder : {"window", "page"}) {
        fs::create_directory(root / folder);
        OpenTable(root / folder);
    }
    const std::string recording = (root / "recording.txt").string();
    PlannedWindow window(c.plan);
    Play(window, root / "window", recording);
    const std::string recorded = ReadFile(recording);

    PageWindow page;
    ReplayHost replay(page, Recording(recording), {1024, 768}, ui::Size{1024, 768});
    const std::string again = (root / "replayed.txt").string();
    PlayInPage(page, replay, root / "page", again);
    EXPECT_TRUE(replay.HoldsEnd());
    EXPECT_EQ(ReadFile(again), recorded);
    EXPECT_EQ(Table(root / "page"), Table(root / "window"));
}

INSTANTIATE_TEST_SUITE_P(Sessions, ReplayInAPage, testing::Values(StallsInAGame, QuitByTheMenu),
                         [](const testing::TestParamInfo<Case (*)()>& info) {
                             return std::string(info.index == 0 ? "StallsInAGame" : "GameQuit");
                         });

TEST(Replay, OfASessionThatQuitStandsStillThereAndThePlayerGoesOn) {
    testing_support::TempDir dir;
    const fs::path root = dir.Path();
    fs::create_directory(root / "window");
    fs::create_directory(root / "replay");
    const std::string recording = (root / "recording.txt").string();
    PlannedWindow window(QuitByTheMenu().plan);
    Play(window, root / "window", recording);

    InstantWindow real;
    // The player's first keys after the end: Alt+G and Enter start a game.
    real.player = {Key(Type::KeyDown, 18, host::kAlt),
                   Key(Type::KeyDown, 71, host::kAlt, "g"),
                   Key(Type::KeyUp, 71, host::kAlt),
                   Key(Type::KeyUp, 18),
                   Key(Type::KeyDown, 13),
                   Key(Type::KeyUp, 13)};
    ReplayHost replay(real, Recording(recording), {1024, 768}, ui::Size{1024, 768});
    bool quit = true;
    int lives = 0;
    real.closeAt = 60000;
    Play(replay, root / "replay", "", &replay, [&](TForm1& form, ui::Application& app) {
        quit = app.QuitAt() < 30000;
        lives = form.G.Lives;
    });
    EXPECT_FALSE(quit) << "the replay's quit ended the program";
    EXPECT_GT(lives, 0) << "the player's keys started no game";
}

TEST(Replay, HoldsARecordedWindowSizeToWhatTheScreenCouldGive) {
    testing_support::TempDir dir;
    const fs::path root = dir.Path();
    const std::string recording = (root / "recording.txt").string();
    std::ofstream(recording) << "# vostrel recording 1\r\nwait 10\r\nresize 100000 100000\r\n"
                                "wait 10\r\nresize 900 2147483647\r\nwait 10\r\n";
    InstantWindow real;
    ReplayHost replay(real, Recording(recording), {1280, 720});
    std::vector<std::pair<int, int>> sizes;
    Play(replay, root, "", &replay, [&](TForm1& form, ui::Application& app) {
        sizes.emplace_back(form.Width(), form.Height());
        EXPECT_TRUE(app.Boxes().empty());
    });
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{900, 720}}));
}

TEST(Replay, ReadsARecordingOfAnyLengthInALinesMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps freed memory aside";
#endif
    // 64 MB of inputs, 3 million of them: kept, they would take hundreds of megabytes.
    testing_support::TempDir dir;
    const std::string recording = dir.Path("long.txt");
    {
        std::ofstream out(recording, std::ios::binary);
        out << "# vostrel recording 1\n";
        const std::string block = [] {
            std::string b;
            for (int i = 0; i < 1000; ++i) b += "wait 1\nmousemove 5 5\n";
            return b;
        }();
        for (std::size_t size = 0; size < (64u << 20); size += block.size()) out << block;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        Recording r(recording);
        std::size_t inputs = 0;
        for (Recording::Step step = r.Next(); step.kind != Recording::Step::Kind::End;
             step = r.Next())
            ++inputs;
        _exit(inputs > 3'000'000 ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "peak " << usage.ru_maxrss << " kB";
}

TEST(Recorder, AFullDiskLeavesTheRecordingUpToItsLastWholeLineAndSaysSoOnce) {
    testing_support::TempDir dir;
    const fs::path root = dir.Path();
    fs::create_directory(root / "window");
    fs::create_directory(root / "sim");
    const std::string recording = (root / "recording.txt").string();
    std::vector<Step> plan;
    NewGame(plan, 300);
    for (std::uint64_t t = 1000; t < 30000; t += 200) Press(plan, t, t % 400 ? 37 : 39);
    PlannedWindow window(plan);
    // A file-size limit is a full disk for the recorder: the write falls short, then fails.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 2000;
    setrlimit(RLIMIT_FSIZE, &small);
    testing::internal::CaptureStderr();
    Play(window, root / "window", recording);
    const std::string said = testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_EQ(said, "vostrel: the recording stopped: File too large\n");
    const std::string recorded = ReadFile(recording);
    EXPECT_LE(recorded.size(), 2000u);
    EXPECT_GT(recorded.size(), 1000u);
    EXPECT_EQ(recorded.back(), '\n');
    // Every line it holds plays.
    const fs::path old_dir = fs::current_path();
    fs::current_path(root / "sim");
    std::ostringstream out;
    sim::SimSession session(sim::Options{}, out);
    std::istringstream lines(recorded);
    for (std::string line; std::getline(lines, line);)
        EXPECT_NO_THROW(session.Execute(line)) << line;
    fs::current_path(old_dir);
}

}  // namespace
