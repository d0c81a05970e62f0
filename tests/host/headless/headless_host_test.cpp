/*
 * Exercises the host that runs without a screen, where time, input and window size are whatever
 * the test sets. Events go in through Post and come out of WaitEvent, the clock moves only through
 * SetNow in these tests, and presented frames are counted.
 */
#include "platform/host/headless/headless_host.h"

#include <gtest/gtest.h>

namespace {

using host::Event;
using host::HeadlessHost;

// A key release whose code serves to tell the queued events apart.
Event Key(std::uint16_t vk) {
    Event e;
    e.type = Event::Type::KeyUp;
    e.key = vk;
    return e;
}

TEST(HeadlessHost, ClockIsWhatItWasSetTo) {
    HeadlessHost host;
    EXPECT_EQ(host.NowMs(), 0u);
    host.SetNow(40);
    EXPECT_EQ(host.NowMs(), 40u);
    EXPECT_EQ(host.NowMs(), 40u);
    // Larger than 2,147,483,647, so a clock kept in a signed 32-bit number would fail.
    host.SetNow(3'000'000'000ull);
    EXPECT_EQ(host.NowMs(), 3'000'000'000ull);
}

TEST(HeadlessHost, WaitEventHandsOutPostedEventsInOrderAndNeverWaits) {
    HeadlessHost host;
    host.SetNow(100);
    // With an empty queue and no deadline a real wait could last forever; here it returns empty at
    // once.
    EXPECT_FALSE(host.WaitEvent(std::nullopt));
    EXPECT_FALSE(host.WaitEvent(5000));
    EXPECT_EQ(host.NowMs(), 100u);  // the deadline does not move the clock

    host.Post(Key(37));
    host.Post(Key(32));
    EXPECT_EQ(host.PendingEvents(), 2u);
    auto first = host.WaitEvent(std::nullopt);
    auto second = host.WaitEvent(0);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->key, 37);
    EXPECT_EQ(second->key, 32);
    EXPECT_FALSE(host.WaitEvent(std::nullopt));
}

TEST(HeadlessHost, WindowTakesTheConfiguredScreenWhenMaximized) {
    HeadlessHost byDefault;
    const ui::Size screen = byDefault.Maximize();
    EXPECT_EQ(screen.w, 1024);
    EXPECT_EQ(screen.h, 768);

    // The screen size given here applies only once the window is maximized; until then the window
    // keeps the size passed to ShowWindow.
    HeadlessHost host({1280, 1024});
    EXPECT_FALSE(host.WindowShown());
    host.ShowWindow("Vostrel", {800, 600}, nullptr);
    EXPECT_TRUE(host.WindowShown());
    EXPECT_EQ(host.Title(), "Vostrel");
    EXPECT_EQ(host.WindowSize().w, 800);
    const ui::Size max = host.Maximize();
    EXPECT_EQ(max.w, 1280);
    EXPECT_EQ(max.h, 1024);
    EXPECT_EQ(host.WindowSize().h, 1024);
}

TEST(HeadlessHost, RecordsFramesCursorAndTextInput) {
    HeadlessHost host;
    const std::vector<std::uint32_t> frame(4, 0);
    const ui::Rect dirty[] = {{0, 0, 2, 2}};
    host.Present(frame, {2, 2}, dirty);
    // A frame with no changed rectangles still counts as presented.
    host.Present(frame, {2, 2}, {});
    EXPECT_EQ(host.FramesPresented(), 2u);

    EXPECT_EQ(host.Cursor(), host::CursorShape::Arrow);
    host.SetCursor(host::CursorShape::Crosshair);
    EXPECT_EQ(host.Cursor(), host::CursorShape::Crosshair);

    host.StartTextInput();
    EXPECT_TRUE(host.TextInputOn());
    host.StopTextInput();
    EXPECT_FALSE(host.TextInputOn());
}

}  // namespace
