#pragma once
// The application: one thread that delivers events, timer ticks and paints one at a time,
// shows message boxes inside the window, and shows the error box for what escapes a handler.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/graphics.h"
#include "platform/ui/host/host.h"
#include "platform/ui/picture_decoder.h"
#include "platform/ui/text_renderer.h"
#include "platform/ui/timer.h"

namespace ui {

enum class BoxIcon { None, Information, Error };

struct MessageBoxState {
    std::string text;  // code page 1252, as shown
    std::string caption;
    BoxIcon icon = BoxIcon::None;
};

class Application {
  public:
    // VOSTREL_TRACE_TIMERS=FILE in the environment records every timer tick (timer, due
    // time, the time it fired, in the host's microseconds) and writes them to FILE when the
    // application ends.
    // Text and pictures are not the host's: the program hands over the ones of its platform.
    Application(host::Host& host, TextRenderer& text, PictureDecoder decodePicture);
    ~Application();

    host::Host& Host() { return host_; }
    TextRenderer& Text() { return text_; }
    // Throws rtl::Exception naming the fault when the bytes are not a readable picture.
    host::Bitmap DecodePicture(std::span<const std::uint8_t> bytes) const {
        return decodePicture_(bytes);
    }
    // Width and line height of text (code page 1252) in the font.
    host::Size TextExtent(const Font& font, const std::string& text) {
        return ui::TextExtent(&Text(), font, text);
    }
    const std::string& Title() const { return title_; }
    void SetTitle(std::string t) { title_ = std::move(t); }

    // The time handlers run at: during a tick, its due time; otherwise the clock.
    std::uint64_t Now();

    // Shows the main form's window, with the form's icon, activates it and starts the timers
    // at the current time.
    void Start(Form& mainForm);
    // Runs the message loop until Terminate: a repaint, then RunOnce after RunOnce.
    void Run();
    // One step of the loop: waits for the next event or the next due tick, delivers the event,
    // fires every tick due by the clock, and repaints what changed (on a host that shows
    // frames). Does nothing once terminated.
    void RunOnce();
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }

    // One event from the host, routed as the platform routes input.
    void HandleEvent(const host::Event& event);
    // Fires, in due order, every timer tick due up to and including `until`; each handler
    // sees Now() as its tick's due time. Ticks fall due at the same millisecond in the order
    // the timers were created.
    void RunTimersUntil(std::uint64_t until);
    std::optional<std::uint64_t> NextDue() const;

    // Runs fn; an exception escaping it is shown in the error box and goes no further.
    void Guard(const std::function<void()>& fn);
    void ShowException(const std::exception& e);
    // The text the error box shows: the message with a full stop added when its last
    // character sorts above the full stop.
    static std::string ErrorBoxText(const std::string& message);
    // A modal box with an OK button, drawn in the window; input goes only to it while it is
    // open, and the timers keep firing.
    void MessageBox(const std::string& text, const std::string& caption, BoxIcon icon);
    const std::vector<MessageBoxState>& Boxes() const { return boxes_; }
    // Presses OK on the topmost box.
    void PressOk();

    // Menus: opening a bar item runs its opening handler first. From the keyboard the menus
    // work as on the desktop: Alt+letter opens that menu with its first enabled item
    // highlighted; F10, or Alt pressed and released alone, selects the bar without opening a
    // menu (Down or Enter then opens it); Left and Right move between menus; Escape steps
    // back one level (open menu, selected bar, no menu).
    void OpenMenu(MenuItem* barItem);
    // Leaves the menus altogether.
    void CloseMenu();
    MenuItem* OpenMenuItem() const { return openMenu_; }
    // The highlighted item of the open menu (-1 for none), and the selected bar item while
    // the bar is selected with no menu open (-1 otherwise).
    int HighlightedItem() const { return menuHot_; }
    int SelectedBarItem() const { return openMenu_ ? -1 : barHot_; }
    bool MenuMode() const { return openMenu_ || barHot_ >= 0; }
    // Chooses an item of the open menu; a disabled one closes the menu and does nothing.
    void ChooseMenuItem(MenuItem* item);

    // Painting.
    void InvalidateRect(const host::Rect& r);
    void InvalidateAll();
    // Repaints what changed into the frame and presents it.
    void Repaint();
    // Paints the whole window into the frame (no presenting).
    void PaintAll();
    Framebuffer& Frame() { return frame_; }
    void WindowResized(int w, int h);

    // The form tells of every move of its focus; text input is on while an enabled edit box
    // has it.
    void FocusChanged(WinControl* focused);
    bool TextInputOn() const { return textInput_; }

    // Timers register themselves here.
    void AddTimer(Timer* t);
    void RemoveTimer(Timer* t);
    bool Started() const { return started_; }

  private:
    // Whether this step leaves its changes for the next tick's repaint.
    bool HoldRepaint();
    void PaintRect(const host::Rect& r);
    void PaintMenuBar(Canvas& c);
    void PaintMenuPopup(Canvas& c);
    void PaintBoxes(Canvas& c);
    host::Rect MenuBarItemRect(std::size_t index);
    host::Rect PopupRect();
    host::Rect PopupItemRect(std::size_t index);
    host::Rect BoxRect(std::size_t index);
    host::Rect BoxOkRect(std::size_t index);
    void MouseDown(const host::Event& e);
    void MouseUp(const host::Event& e);
    void MouseMove(const host::Event& e);
    void KeyDown(const host::Event& e);
    void KeyUp(const host::Event& e);
    int BarIndex(const MenuItem* barItem) const;
    MenuItem* BarItemForKey(std::uint16_t key) const;
    void SelectMenuBar(int index);
    void OpenMenuByKey(int index);
    void UpdateCursor(int x, int y);

    host::Host& host_;
    TextRenderer& text_;
    PictureDecoder decodePicture_;
    std::string title_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
    bool started_ = false;
    std::optional<std::uint64_t> tickTime_;
    std::vector<Timer*> timers_;
    std::vector<MessageBoxState> boxes_;
    MenuItem* openMenu_ = nullptr;
    int menuHot_ = -1;
    int barHot_ = -1;              // the selected bar item, with no menu open
    bool altAlone_ = false;        // Alt is down and nothing else has been pressed since
    Control* captured_ = nullptr;  // the object that took the press
    host::MouseButton capturedButton_ = host::MouseButton::Left;
    int capturedClicks_ = 1;
    bool boxOkDown_ = false;
    bool textInput_ = false;
    Framebuffer frame_;
    std::vector<host::Rect> dirty_;
    std::optional<std::uint64_t> heldSinceUs_;  // since when changes wait for a repaint
    struct TimerTrace;
    std::unique_ptr<TimerTrace> timerTrace_;
};

}  // namespace ui
