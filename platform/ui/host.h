#pragma once
// The seam to the operating system, owned by the layer that uses it: only what differs from
// one host to the next (the window, input, the clock). The ends live in platform/host: the SDL
// host (a real window, input, wall clock), the browser's host (a canvas in the page) and the
// headless host (no window, a virtual clock). The message loop lives above this seam and is
// the same for every host.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/rtl/bitmap.h"
#include "platform/ui/geometry.h"

namespace host {

enum class MouseButton { Left, Right, Middle };
enum class CursorShape { Arrow, Crosshair, IBeam };

// Virtual-key codes for the keys the platform knows; letters and digits are their ASCII
// upper-case codes.
namespace vk {
constexpr std::uint16_t Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18,
                        Escape = 27, Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36,
                        Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46,
                        F4 = 115, F10 = 121;
}

// The shift bits of an event.
constexpr unsigned kShift = 1, kCtrl = 2, kAlt = 4;

struct Event {
    enum class Type {
        MouseDown,  // x, y, button, clicks (2 for the second press of a double click)
        MouseUp,    // x, y, button
        MouseMove,  // x, y
        KeyDown,    // key, and text: the character it types (see below)
        KeyUp,      // key
        TextInput,  // text (UTF-8)
        Expose,     // the whole window must be shown again
        Resize,     // x, y: the window's new outer width and height
        Activate,   // the window became the active window
        Quit,       // the user or the system asks the program to end
    };
    Type type = Type::Expose;
    int x = 0, y = 0;  // window coordinates
    MouseButton button = MouseButton::Left;
    int clicks = 1;
    std::uint16_t key = 0;
    unsigned shift = 0;  // kShift, kCtrl, kAlt
    // TextInput: the text typed (UTF-8). KeyDown: the character the key types with its shift
    // state and the keyboard's layout, Alt and Ctrl aside (UTF-8), for the menus' access
    // keys; empty where the key types none or the host cannot tell.
    std::string text;
};

class Host {
  public:
    virtual ~Host() = default;

    // Monotonic time in milliseconds.
    virtual std::uint64_t NowMs() = 0;
    // The same clock in microseconds, for tracing; hosts without a finer clock scale NowMs.
    virtual std::uint64_t NowUs() { return NowMs() * 1000; }
    // Waits for the next event until deadlineMs (or forever when empty). Returns the event, or
    // nothing when the deadline passed first. Never spins.
    virtual std::optional<Event> WaitEvent(std::optional<std::uint64_t> deadlineMs) = 0;

    // Creates and shows the window at the given outer size.
    virtual void ShowWindow(const std::string& title, const ui::Size& size,
                            const rtl::Bitmap* icon) = 0;
    // Maximizes the window; returns its new outer size.
    virtual ui::Size Maximize() = 0;
    // The outer size the form gets from the window as it is now; nothing where the host
    // cannot tell.
    virtual std::optional<ui::Size> FormSizeOfWindow() { return std::nullopt; }
    // Whether frames are shown at all. Where they are not, the loop leaves painting to whoever
    // asks for the picture.
    virtual bool ShowsFrames() const = 0;
    // Shows the frame; only the rectangles in dirty have changed since the last one.
    virtual void Present(std::span<const std::uint32_t> pixels, const ui::Size& size,
                         std::span<const ui::Rect> dirty) = 0;
    virtual void SetCursor(CursorShape shape) = 0;
    // Text input (an on-screen keyboard, an input method) is on only while an edit box has
    // the focus.
    virtual void StartTextInput() = 0;
    virtual void StopTextInput() = 0;
};

}  // namespace host
