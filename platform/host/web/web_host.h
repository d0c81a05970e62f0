#pragma once
// The browser's end of the host: a canvas on the page for the window, the page's input
// events, the page's clock. The browser drives the loop (one Application::RunOnce per
// callback), so nothing here ever waits. Built only for WebAssembly; the page's side is
// the page script's parts in web/page/ and web/vostrel-page.js.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/host/posted_events.h"
#include "platform/host/whole_scale.h"
#include "platform/ui/host.h"

namespace host {

class WebHost : public Host {
  public:
    WebHost();
    ~WebHost() override;

    // An event from the page, in the form's pixels. Text arrives only while text input is on.
    void Post(Event event) { events_.Post(std::move(event)); }
    // Whether a posted event waits for RunOnce.
    bool HasEvents() const { return events_.Pending() > 0; }
    // The viewport changed to this size in CSS pixels: the window follows it once shown.
    void ViewportChanged(const ui::Size& viewport);

    // Milliseconds since the host was made, from the page's high-resolution clock.
    std::uint64_t NowMs() override;
    std::uint64_t NowUs() override;
    // The oldest posted event, or at once nothing: the page calls again when the next event
    // comes or the deadline passes.
    std::optional<Event> WaitEvent(std::optional<std::uint64_t> deadlineMs) override;

    // Titles the page; the canvas takes the size until the window is maximized.
    void ShowWindow(const std::string& title, const ui::Size& size,
                    const rtl::Bitmap* icon) override;
    // The window becomes the viewport: the form gets the viewport divided by the whole scale,
    // or, in a viewport too small for the whole game, is scaled down to fit it.
    ui::Size Maximize() override;
    // The form's size in the viewport as it is now (a replay's end hands the game over to it).
    std::optional<ui::Size> FormSizeOfWindow() override {
        return maximized_ ? std::optional(window_) : std::nullopt;
    }
    // The viewport in CSS pixels: the largest form the page could show at one to one.
    ui::Size Viewport() const { return viewport_; }
    bool ShowsFrames() const override { return true; }
    // Copies the dirty rectangles (everything after a size change) onto the canvas.
    void Present(std::span<const std::uint32_t> pixels, const ui::Size& size,
                 std::span<const ui::Rect> dirty) override;
    void SetCursor(CursorShape shape) override;
    // Moves the keyboard focus to the page's text field (on) or back to the canvas (off).
    void StartTextInput() override;
    void StopTextInput() override;
    bool TextInputOn() const { return events_.TextInputOn(); }

  private:
    double start_ = 0;
    PostedEvents events_;
    bool shown_ = false;
    bool maximized_ = false;
    ui::Size viewport_;
    ui::Size window_;     // in the form's pixels
    ui::Size presented_;  // the frame size the canvas last showed
    double scale_ = 1;    // whole, or below 1 for a viewport smaller than the least form
    std::optional<CursorShape> cursor_;
    std::unique_ptr<std::uint32_t[]> rgba_;  // one rectangle at a time, in the canvas's byte order
    std::size_t rgbaSize_ = 0;
    bool traceFirstFrame_ = true;
};

// Shows a line on the page instead of the game: why it could not start, or that it ended.
void ShowPageLine(const std::string& text, bool error);

// Tells a screen reader on the page (its live status) what the game now says.
void AnnounceOnPage(const std::string& text);

}  // namespace host
