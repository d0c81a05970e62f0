// Timers: a full period from switching on, no restart when set to the value they have, no
// drift, no burst after a late loop, and ticks due together in creation order.
#include "platform/ui/timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/message_boxes.h"
#include "scene.h"

namespace {

// The form owns the timers that Add makes, so the pointers it returns stay usable as long as the
// scene does. Each tick is logged as name@time.
struct TimerScene : Scene {
    std::vector<std::string> log;
    ui::Timer* Add(const char* name, unsigned interval, bool enabled) {
        auto* t = form.Own(std::make_unique<ui::Timer>(&form));
        t->SetName(name);
        t->SetInterval(interval);
        t->SetEnabled(enabled);
        t->OnTimer = [this, t](ui::Component*) {
            // During a tick app.Now() gives the time the tick was due, not the host's clock: a
            // loop that wakes at 237 still logs T@50.
            log.push_back(t->Name() + "@" + std::to_string(app.Now()));
        };
        return t;
    }
};

TEST(Timers, SwitchingOnStartsAFullPeriodAndSettingTheSameValueChangesNothing) {
    TimerScene s;
    ui::Timer* t = s.Add("T", 40, false);
    s.Start();
    s.host.now = 25;
    t->SetEnabled(true);  // due at 65
    s.host.now = 50;
    // Had this restarted the period, the first tick would come at 50 + 40 = 90 instead of 65.
    t->SetEnabled(true);  // already on: still due at 65
    s.app.RunTimersUntil(64);
    EXPECT_TRUE(s.log.empty());
    s.app.RunTimersUntil(105);
    EXPECT_EQ(s.log, (std::vector<std::string>{"T@65", "T@105"}));
    t->SetEnabled(false);
    t->SetEnabled(false);
    s.app.RunTimersUntil(1000);
    EXPECT_EQ(s.log.size(), 2u);
}

TEST(Timers, TimersOnAtStartUpCountFromTheStart) {
    TimerScene s;
    s.Add("T", 3000, true);
    s.host.now = 0;
    s.Start();
    s.app.RunTimersUntil(2999);
    EXPECT_TRUE(s.log.empty());
    s.app.RunTimersUntil(3000);
    EXPECT_EQ(s.log, (std::vector<std::string>{"T@3000"}));
}

TEST(Timers, TicksDueTogetherFireInCreationOrder) {
    TimerScene s;
    s.Add("Boat", 40, true);
    s.Add("Sub", 50, true);
    s.Add("Wave", 100, true);
    s.Start();
    s.app.RunTimersUntil(200);
    // 200 is the first time all three periods meet. Their previous ticks were at 160, 150 and 100,
    // so ordering by when each timer was last set would give the reverse of the order expected
    // here.
    std::vector<std::string> at200;
    for (const std::string& e : s.log) {
        if (e.ends_with("@200")) at200.push_back(e);
    }
    EXPECT_EQ(at200, (std::vector<std::string>{"Boat@200", "Sub@200", "Wave@200"}));
}

TEST(Timers, ALateLoopFiresOnceAndKeepsTheSchedule) {
    TimerScene s;
    ui::Timer* t = s.Add("T", 50, true);
    s.Start();
    s.host.now = 237;  // the loop was held up past four due times
    s.app.RunTimersUntil(237);
    EXPECT_EQ(s.log, (std::vector<std::string>{"T@50"}));
    ASSERT_TRUE(t->Due());
    // Counting from the late wake-up would give 237 + 50 = 287. The missed ticks at 100, 150 and
    // 200 are dropped.
    EXPECT_EQ(*t->Due(), 250u);  // on the original grid: no drift
}

TEST(Timers, AHandlerThatSwitchesItsTimerOffAndOnRestartsTheFullPeriod) {
    TimerScene s;
    ui::Timer* t = s.Add("T", 3000, true);
    // Replaces the logging handler from Add. It only switches the timer off; the test switches it
    // on again at 10000, so the next tick is at 13000, not at 12000 as multiples of 3000 would
    // have it.
    t->OnTimer = [&](ui::Component*) {
        s.log.push_back("tick@" + std::to_string(s.app.Now()));
        t->SetEnabled(false);
    };
    s.Start();
    s.app.RunTimersUntil(10000);
    EXPECT_EQ(s.log, (std::vector<std::string>{"tick@3000"}));
    s.host.now = 10000;
    t->SetEnabled(true);
    s.app.RunTimersUntil(13000);
    EXPECT_EQ(s.log.back(), "tick@13000");
}

TEST(Timers, AFailingTickShowsTheErrorAndTheTimerKeepsRunning) {
    TimerScene s;
    ui::Timer* t = s.Add("T", 100, true);
    t->OnTimer = [](ui::Component*) { throw std::runtime_error("Stop Failed"); };
    s.Start();
    s.app.RunTimersUntil(300);
    // One box for each tick at 100, 200 and 300. None is dismissed in between, so an open box does
    // not hold up the timers.
    EXPECT_EQ(s.app.Boxes().size(), 3u);
    EXPECT_TRUE(t->Enabled());
}

}  // namespace
