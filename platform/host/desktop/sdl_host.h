#pragma once
// The real end of the host: one borderless SDL window, its input and the wall clock.
#include <chrono>
#include <memory>
#include <vector>

#include "platform/host/desktop/composed_frame.h"
#include "platform/host/desktop/event_wait.h"
#include "platform/host/desktop/frame_out.h"
#include "platform/ui/host.h"

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace host {

class SdlHost : public Host {
  public:
    // Starts SDL's video and events; throws rtl::Exception when it cannot, and when the only
    // display SDL finds is one nobody sees (unless SDL_VIDEODRIVER asks for it). Text input
    // stays off until StartTextInput.
    // scale 0 draws the frame enlarged by the largest whole factor for which the screen still
    // holds 800 x 600 pixels of it; any other enlarges it that many times. The form sees
    // window pixels divided by the factor in every size and position.
    explicit SdlHost(int scale = 0);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Milliseconds since the host was made.
    std::uint64_t NowMs() override;
    std::uint64_t NowUs() override;
    // Sleeps until an event or the deadline, as the window's parts wait. Past the deadline it still
    // hands out events already queued, one a call, before it returns nothing.
    std::optional<Event> WaitEvent(std::optional<std::uint64_t> deadlineMs) override;

    // Creates the window, or, called again, retitles and resizes the one there is. It shows
    // on the screen with its first frame (or at the first wait for events), so that a
    // maximize asked for before then opens it maximized.
    void ShowWindow(const std::string& title, const ui::Size& size,
                    const rtl::Bitmap* icon) override;
    // Asks the window manager to maximize the window over the work area of its monitor and
    // returns the form's size for it at once; where no manager does so, the window covers the
    // work area by itself. Without a scale asked for, the scale is chosen anew for the work
    // area, as for every later size. Restored, the window holds the least form at that scale
    // (or the largest that the work area holds). A work area smaller than the least form gets
    // a form larger than the window, shown scaled down to fit, as every size of the window
    // does then.
    ui::Size Maximize() override;
    std::optional<ui::Size> FormSizeOfWindow() override;
    // The work area of the monitor the window is on, or is going to open on: the screen
    // less the window manager's panels and docks, in screen pixels.
    ui::Rect WorkArea();
    bool ShowsFrames() const override { return true; }
    // pixels holds size.w * size.h pixels, 0x00RRGGBB, top row first. Only the dirty
    // rectangles are copied to the window, except after the window's surface or the frame's
    // size changed (a resize, an expose), when the whole window is. A frame of another size
    // than the form was given (a replay laid out at its recorded size), or one larger than the
    // window in a small work area, is shown whole in the middle of the window: enlarged by
    // the largest whole factor up to the scale that fits, else scaled down smoothly; clicks
    // are mapped back.
    void Present(std::span<const std::uint32_t> pixels, const ui::Size& size,
                 std::span<const ui::Rect> dirty) override;
    void SetCursor(CursorShape shape) override;
    void StartTextInput() override;
    void StopTextInput() override;

  private:
    // What the form sees of an SDL event, if anything.
    std::optional<Event> Translate(const SDL_Event& e);
    // Puts the window on the screen, and makes it cover the work area where it was to open
    // maximized and the window manager did not do it.
    void MapWindow();
    void SetScale(int scale);
    // A frame not laid out for the window, made into the window's pixels first.
    void PresentComposed(const std::uint32_t* pixels, const ui::Size& size, const ui::Size& shown,
                         std::span<const ui::Rect> dirty, bool whole);
    // Keeps the parts of the dirty rectangles within `within` (frame pixels) in rects_: all of
    // it when whole.
    void ClipDirty(std::span<const ui::Rect> dirty, const ui::Size& within, bool whole);
    // One more frame shown, and the first one traced where asked.
    void CountFrame();
    // The form's size for a window of this size (in window pixels).
    ui::Size FormSizeFor(const ui::Size& window) const;

    std::chrono::steady_clock::time_point start_;
    // How the loop waits and frames reach the screen: SDL's wait until the window is shown,
    // then what suits the window.
    std::unique_ptr<EventWait> wait_;
    std::unique_ptr<FrameOut> frameOut_;
    bool onX_ = false;
    std::vector<ui::Rect> rects_;  // what a Present shows, in frame pixels, kept for the next
    bool textInput_ = false;
    SDL_Window* window_ = nullptr;
    bool mapPending_ = false;             // created, not yet shown on the screen
    ui::Size shownSize_;                  // the size it was created at, in frame pixels
    std::optional<ui::Rect> maximizeTo_;  // the work area it is to open maximized over
    ui::Size windowSize_;                 // the window's pixels, as of the last Present
    bool wholeFrame_ = true;              // the next Present copies everything
    // What the X key press just before the next event types, for that event if it is the
    // key down SDL made of it.
    std::optional<std::string> xKeyText_;
    SDL_Cursor* cursors_[3] = {nullptr, nullptr, nullptr};
    std::optional<CursorShape> cursor_;
    // VOSTREL_TRACE_FIRST_FRAME set: the first frame shown is reported on standard error, and
    // at the end how many were shown.
    bool traceFirstFrame_ = false;
    bool traceFrames_ = false;
    std::uint64_t frames_ = 0;
    std::uint64_t rectsShown_ = 0, pixelsShown_ = 0;  // in frame pixels, traced only
    int requestedScale_ = 0;                          // 0: chosen for each size of the window
    int scale_ = 1;
    bool shortArea_ = false;  // the work area is smaller than the least form
    ui::Size handed_;         // the size the form was last given
    ui::Size frameSize_;      // the size of the last frame shown
    // The last frame shown composed, whose points mouse points are mapped back through.
    bool composedShown_ = false;
    ComposedFrame composed_;
};

}  // namespace host
