#pragma once
// The headless end of the host: no window, a clock that its owner sets, and events that its
// owner posts. The scripted game and the tests drive it.
#include "platform/host/posted_events.h"
#include "platform/ui/host.h"

namespace host {

class HeadlessHost : public Host {
  public:
    // screen: the outer size the window takes when it is maximized.
    explicit HeadlessHost(ui::Size screen = {1024, 768});
    ~HeadlessHost() override;

    // Sets the virtual clock; NowMs returns this until it is set again. Starts at 0.
    void SetNow(std::uint64_t ms) { now_ = ms; }
    // Queues an event for WaitEvent. Text input is dropped while text input is off, as a real
    // keyboard then types nothing.
    void Post(Event event) { events_.Post(std::move(event)); }
    // The user gives the window another outer size: a Resize event is queued.
    void ResizeWindow(ui::Size size);

    std::uint64_t NowMs() override { return now_; }
    // The oldest posted event, or at once nothing when none is queued; never waits and never
    // moves the clock, whatever the deadline.
    std::optional<Event> WaitEvent(std::optional<std::uint64_t> deadlineMs) override;

    void ShowWindow(const std::string& title, const ui::Size& size,
                    const rtl::Bitmap* icon) override;
    // The window takes the screen size.
    ui::Size Maximize() override;
    // No screen: the scripted game paints only for its screenshots.
    bool ShowsFrames() const override { return false; }
    // Counts the frame; the pixels stay with the caller.
    void Present(std::span<const std::uint32_t> pixels, const ui::Size& size,
                 std::span<const ui::Rect> dirty) override;
    void SetCursor(CursorShape shape) override { cursor_ = shape; }
    void StartTextInput() override { events_.SetTextInput(true); }
    void StopTextInput() override { events_.SetTextInput(false); }

    // What the program did with the window, for tests.
    bool WindowShown() const { return shown_; }
    const std::string& Title() const { return title_; }
    ui::Size WindowSize() const { return windowSize_; }
    std::size_t FramesPresented() const { return frames_; }
    CursorShape Cursor() const { return cursor_; }
    bool TextInputOn() const { return events_.TextInputOn(); }
    std::size_t PendingEvents() const { return events_.Pending(); }

  private:
    ui::Size screen_;
    std::uint64_t now_ = 0;
    PostedEvents events_;
    bool shown_ = false;
    std::string title_;
    ui::Size windowSize_;
    std::size_t frames_ = 0;
    CursorShape cursor_ = CursorShape::Arrow;
};

}  // namespace host
