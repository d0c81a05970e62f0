#pragma once
// The application: one thread that delivers events, timer ticks and paints one at a time,
// shows message boxes inside the window, and shows the error box for what escapes a handler.
// Its parts, each in its own source: the timers (timer_queue), the menu bar (menu_bar), the
// message boxes (message_boxes), where input goes (input_router) and what must be repainted
// (dirty_region); this file is the loop that ties them together.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/app_services.h"
#include "platform/ui/dirty_region.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics.h"
#include "platform/ui/host.h"
#include "platform/ui/picture_decoder.h"
#include "platform/ui/text_renderer.h"
#include "platform/ui/timer.h"
#include "platform/ui/timer_queue.h"

namespace ui {

enum class BoxIcon;
class InputRouter;
class MenuBar;
class MessageBoxStack;
struct MessageBoxState;

// The parts the loop hands input and painting to see it only as AppServices.
class Application final : public AppServices {
  public:
    // VOSTREL_TRACE_TIMERS=FILE in the environment records every timer tick (timer, due
    // time, the time it fired, in the host's microseconds) and writes them to FILE when the
    // application ends. Text and pictures are not the host's: the program hands over the ones of
    // its platform.
    Application(host::Host& host, TextRenderer& text, PictureDecoder decodePicture);
    ~Application();

    host::Host& Host() { return host_; }
    TextRenderer& Text() { return text_; }
    // Throws rtl::Exception naming the fault when the bytes are not a readable picture.
    rtl::Bitmap DecodePicture(std::span<const std::uint8_t> bytes) const {
        return decodePicture_(bytes);
    }
    // Width and line height of text (code page 1252) in the font.
    Size TextExtent(const Font& font, const std::string& text) override {
        return ui::TextExtent(&Text(), font, text);
    }
    const std::string& Title() const { return title_; }
    void SetTitle(std::string t) { title_ = std::move(t); }

    // The time handlers run at: during a tick, its due time; otherwise the clock.
    std::uint64_t Now() const { return timers_.Now(); }

    // Shows the main form's window, with the form's icon, activates it and starts the timers
    // at the current time.
    void Start(Form& mainForm);
    Form* MainForm() const override { return mainForm_; }
    // Runs the message loop until Terminate: BeginLoop, then RunOnce after RunOnce.
    void Run();
    // The loop's start: the first frame, and the timers counted again from it. A loop driven
    // from outside (the browser's page) calls it once, then RunOnce at each callback.
    void BeginLoop();
    // One step of the loop: waits for the next event or the next due tick, delivers the event,
    // fires every tick due by the clock, and repaints what changed (on a host that shows
    // frames). Does nothing once terminated.
    void RunOnce();
    void Terminate() override;
    bool Terminated() const override { return terminated_; }
    // A handler that must wait (a save for another game's save) keeps the window alive here for
    // at most `most`: what was hidden is shown again, input is kept for after the handler, and
    // a close or a termination signal ends the program. Returns whether to go on waiting.
    bool KeepAliveWhileWaiting(std::chrono::milliseconds most);

    // One event from the host; input goes where input_router.h says.
    void HandleEvent(const host::Event& event);
    // The observer sees every input (keys, text, pointer, a new window size) just before the
    // game does. While one is set, ticks due by the clock fire before the input, and all of
    // the input's handlers see one time, Now() as the observer saw it: so the input falls
    // between the same two ticks wherever the session is played again.
    void SetInputObserver(std::function<void(const host::Event&)> observer) {
        inputObserver_ = std::move(observer);
    }
    // The host's time at which the timers started counting: Start, and again on the window
    // with the first frame on the screen (Run), so that no tick is late for the window's
    // mapping.
    std::uint64_t StartedAt() const { return startedAt_; }
    // Late ticks, on the timers' clock (ms since StartedAt): the observer hears of the due
    // times each skips, and SkipTicks hands recorded ones back (timer_queue.h); false for a
    // timer that is not there.
    using SkipObserver =
        std::function<void(const std::string& timer, std::uint64_t first, std::uint64_t last)>;
    void SetSkipObserver(SkipObserver observer);
    bool SkipTicks(const std::string& timer, std::uint64_t first, std::uint64_t last);
    // The game asks to quit (Form::Close, Alt+F4 in the window): the hook, when set, may keep
    // the program running by returning false. The window's closing always ends it.
    void SetQuitHook(std::function<bool()> hook) { quitHook_ = std::move(hook); }
    // The time Now() had when the program quit.
    std::uint64_t QuitAt() const { return quitAt_; }
    // Fires, in due order, every timer tick due up to and including `until`; each handler
    // sees Now() as its tick's due time. Ticks fall due at the same millisecond in the order
    // the timers were created. Returns NextDue() as the ticks leave it.
    std::optional<std::uint64_t> RunTimersUntil(std::uint64_t until);
    std::optional<std::uint64_t> NextDue() const { return timers_.NextDue(); }

    // Runs fn; an exception escaping it is shown in the error box and goes no further (the
    // silent rtl::EAbort only ends fn).
    void Guard(const std::function<void()>& fn) override;
    void ShowException(const std::exception& e) override;
    // The text the error box shows: the message with a full stop added when its last
    // character sorts above the full stop.
    static std::string ErrorBoxText(const std::string& message);
    // A modal box with an OK button, drawn in the window; input goes only to it while it is
    // open, and the timers keep firing (the boxes and their icons: message_boxes.h).
    void MessageBox(const std::string& text, const std::string& caption, BoxIcon icon);
    const std::vector<MessageBoxState>& Boxes() const;
    // Presses OK on the topmost box.
    void PressOk();

    // The menus, as menu_bar.h describes them.
    void OpenMenu(MenuItem* barItem);
    void CloseMenu();
    MenuItem* OpenMenuItem() const;
    int HighlightedItem() const;
    int SelectedBarItem() const;
    bool MenuMode() const;
    void ChooseMenuItem(MenuItem* item);

    // Painting.
    void InvalidateRect(const Rect& r) override;
    // Whether each change is kept as the rectangle it touched (the default). A host that
    // paints only now and then (the scripted game, for its screenshots) turns this off: then
    // any change marks the whole window, as one repaint of it costs less than following the
    // thousands of sprite steps between two screenshots.
    void KeepChangedRects(bool keep);
    bool KeepsChangedRects() const { return keepRects_; }
    // With changed rectangles not kept: something changed, so the whole window is marked
    // (at once done when it is marked already).
    void MarkChanged() {
        if (dirty_.Empty()) InvalidateAll();
    }
    void InvalidateAll() override;
    // Repaints what changed into the frame and presents it.
    void Repaint();
    // Repaints what changed into the frame, presenting nothing; returns the areas painted.
    std::vector<Rect> PaintChanged();
    // Paints the whole window into the frame (no presenting).
    void PaintAll();
    // What changed, taken and no longer marked, for a host that paints it itself, a part at a
    // time, with PaintArea.
    std::vector<Rect> TakeChanged();
    // Paints this part of the window into the frame, whether it changed or not.
    void PaintArea(const Rect& r) {
        if (mainForm_) PaintRect(r);
    }
    Framebuffer& Frame() { return frame_; }
    Size FrameSize() const override { return {frame_.width, frame_.height}; }
    void WindowResized(int w, int h);

    // The form tells of every move of its focus; text input is on while an enabled control
    // that takes text has it.
    void FocusChanged(WinControl* focused);
    bool TextInputOn() const;

    // Timers register themselves here.
    void AddTimer(Timer* t) { timers_.Add(t); }
    void RemoveTimer(Timer* t) { timers_.Remove(t); }
    bool Started() const { return started_; }

  private:
    // Ends the loop, whatever asked for it.
    void End();
    void Dispatch(const host::Event& event);
    // Whether this step leaves its changes for the next tick's repaint.
    bool HoldRepaint();
    void PaintRect(const Rect& r);
    Rect Bounds() const { return {0, 0, frame_.width, frame_.height}; }

    host::Host& host_;
    TextRenderer& text_;
    PictureDecoder decodePicture_;
    std::string title_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
    std::deque<host::Event> deferred_;  // input that came while a handler waited
    bool keepsSavesAlive_ = false;      // the lock wait of saves is ours
    bool started_ = false;
    std::uint64_t startedAt_ = 0;
    std::function<void(const host::Event&)> inputObserver_;
    std::function<bool()> quitHook_;
    std::uint64_t quitAt_ = 0;
    TimerQueue timers_;
    std::unique_ptr<MessageBoxStack> boxes_;
    std::unique_ptr<MenuBar> menus_;
    std::unique_ptr<InputRouter> input_;
    Framebuffer frame_;
    DirtyRegion dirty_;
    bool keepRects_ = true;
    std::optional<std::uint64_t> heldSinceUs_;  // since when changes wait for a repaint
};

}  // namespace ui
