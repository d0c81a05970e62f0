// The message loop's one step, as the real window and the scripted game both take it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/timer.h"
#include "scene.h"

namespace {

struct LoopScene : Scene {
    std::vector<std::string> log;
    LoopScene() {
        auto* t = form.Own(std::make_unique<ui::Timer>(&form));
        t->SetInterval(40);
        t->SetEnabled(true);
        t->OnTimer = [this](ui::Component*) { log.push_back("tick@" + std::to_string(app.Now())); };
        form.OnKeyUp = [this](ui::Component*, std::uint16_t& key, unsigned) {
            log.push_back("key " + std::to_string(key) + "@" + std::to_string(app.Now()));
        };
        Start();
    }
    void Post(host::Event::Type type, std::uint16_t key = 0) {
        host::Event e;
        e.type = type;
        e.key = key;
        host.events.push_back(e);
    }
};

TEST(Loop, OneStepWaitsUntilTheNextTickDeliversOneEventFiresWhatIsDueAndRepaints) {
    LoopScene s;
    s.Post(host::Event::Type::KeyUp, 37);
    s.Post(host::Event::Type::KeyUp, 39);
    s.host.now = 45;  // the tick due at 40 is late
    s.app.RunOnce();
    EXPECT_EQ(s.host.deadlines, (std::vector<std::optional<std::uint64_t>>{40}));
    EXPECT_EQ(s.log, (std::vector<std::string>{"key 37@45", "tick@40"}));
    EXPECT_EQ(s.host.presents, 1);
    EXPECT_EQ(s.host.events.size(), 1u);  // the second event waits for the next step

    s.app.RunOnce();
    EXPECT_EQ(s.host.deadlines.back(), 80u);
    EXPECT_EQ(s.log.back(), "key 39@45");
    EXPECT_EQ(s.host.presents, 1);  // nothing changed on screen
}

// Timers out of step: ticks that fall due within a few milliseconds of each other share one
// repaint and one present, but a frame waits no more than 10 ms for them.
TEST(Loop, TicksDueCloseTogetherSharePresentsForAtMostTenMilliseconds) {
    Scene s;
    std::vector<std::string> log;
    for (unsigned interval : {40u, 44u, 48u, 52u}) {
        auto* t = s.form.Own(std::make_unique<ui::Timer>(&s.form));
        t->SetInterval(interval);
        t->SetEnabled(true);
        t->OnTimer = [&s, &log](ui::Component*) {
            log.push_back("tick@" + std::to_string(s.app.Now()));
            s.app.InvalidateRect({0, 0, 10, 10});
        };
    }
    s.Start();
    s.app.Repaint();
    const int before = s.host.presents;
    const struct {
        std::uint64_t now;
        int presents;  // after the step at that time
    } steps[] = {{40, 0}, {44, 0}, {48, 1}, {52, 2}};
    for (const auto& step : steps) {
        s.host.now = step.now;
        s.app.RunOnce();
        EXPECT_EQ(log.back(), "tick@" + std::to_string(step.now));
        EXPECT_EQ(s.host.presents - before, step.presents) << "at " << step.now;
    }
}

TEST(Loop, AHostThatShowsNoFramesIsNotPainted) {
    LoopScene s;
    s.host.showsFrames = false;
    s.host.now = 40;
    s.app.RunOnce();
    EXPECT_EQ(s.log, (std::vector<std::string>{"tick@40"}));
    EXPECT_EQ(s.host.presents, 0);
}

TEST(Loop, QuitEndsTheStepAndTheLoop) {
    LoopScene s;
    s.Post(host::Event::Type::Quit);
    s.Post(host::Event::Type::KeyUp, 37);
    s.host.now = 40;
    s.app.Run();  // returns: the quit is the first event
    EXPECT_TRUE(s.app.Terminated());
    EXPECT_TRUE(s.log.empty());     // no tick fired after the quit, no later event delivered
    EXPECT_EQ(s.host.presents, 1);  // the first frame, before the wait
    s.app.RunOnce();
    EXPECT_EQ(s.host.deadlines.size(), 1u);
}

// A save waiting for another game's save, in a handler: the window is shown again where it was
// hidden, input waits for the handler's end, and a quit ends the wait and the loop.
TEST(Loop, AHandlerThatWaitsKeepsTheWindowAliveAndAQuitEndsTheWait) {
    LoopScene s;
    s.app.Repaint();
    const int presents = s.host.presents;
    s.Post(host::Event::Type::KeyUp, 37);
    s.Post(host::Event::Type::Expose);
    EXPECT_TRUE(s.app.KeepAliveWhileWaiting(std::chrono::milliseconds(5)));
    EXPECT_EQ(s.host.presents, presents + 1);
    EXPECT_TRUE(s.log.empty());  // the key is not handled inside the waiting handler

    s.Post(host::Event::Type::Quit);
    EXPECT_FALSE(s.app.KeepAliveWhileWaiting(std::chrono::milliseconds(5)));
    EXPECT_TRUE(s.app.Terminated());
    EXPECT_EQ(s.host.presents, presents + 1);

    LoopScene later;  // the key kept comes first in the next step, before any wait
    later.Post(host::Event::Type::KeyUp, 39);
    EXPECT_TRUE(later.app.KeepAliveWhileWaiting(std::chrono::milliseconds(5)));
    const std::size_t waits = later.host.deadlines.size();
    later.app.RunOnce();
    EXPECT_EQ(later.log, (std::vector<std::string>{"key 39@0"}));
    EXPECT_EQ(later.host.deadlines.size(), waits);
}

}  // namespace
