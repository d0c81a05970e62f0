#pragma once
// What the X server around a window can do, asked of X directly where SDL does not tell.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/ui/geometry.h"

struct SDL_Window;
struct _XDisplay;

namespace host {

// Whether a window manager that follows the desktop's rules (EWMH) runs on this X display.
// Only where the program is built with Xlib.
bool WindowManagerRunsOn(_XDisplay* display);

// False only when the window is on X and no window manager that takes maximize requests
// (an EWMH one) runs there; true when it cannot tell.
bool CanBeMaximizedByWindowManager(SDL_Window* window);

// Where a maximized window belongs on X: the monitor under the pointer (else the primary one,
// else the first), less what the window manager reserves there for its panels and docks (the
// current desktop's _NET_WORKAREA). Nothing when the window is not on X; before there is a
// window, asked on a connection of its own when SDL shows windows on X.
std::optional<host::Rect> WorkAreaOnX(SDL_Window* window);

// Whether the window's _NET_WM_STATE says maximized both ways. A window manager that takes a
// window asked to open maximized keeps that state in it (and may size the window a little
// later); one that will not maximize it takes the state away as it maps the window.
bool MaximizedOnX(SDL_Window* window);

// Moves and sizes the window in one request and waits until X has done it; SDL learns the
// new place and size from X's notice at its next pump. False (nothing done) when the window is
// not on X. SDL's own move and resize each wait in a loop of round trips for a manager.
bool MoveAndSizeOnX(SDL_Window* window, const host::Rect& to);

// The X connection under a window, to sleep on it directly: SDL reads X three or four times
// over for every wait, a dozen reads that find nothing, about 70 times a second in a game.
class XEventWait {
  public:
    // Null when the window is not on X.
    static std::unique_ptr<XEventWait> For(SDL_Window* window);
    ~XEventWait();
    XEventWait(const XEventWait&) = delete;
    XEventWait& operator=(const XEventWait&) = delete;
    // Sends the requests still buffered, then sleeps until X sends something, a signal comes
    // or `until` (to the microsecond). True when woken early, or at once when X has sent
    // something that nobody has taken yet.
    bool Wait(std::chrono::steady_clock::time_point until);
    // Sends the requests still buffered.
    void Flush();

  private:
    XEventWait(void* display, int fd, int timer) : display_(display), fd_(fd), timer_(timer) {}
    void* display_;
    int fd_;
    // Ends a wait on time: a poll's own timeout may end up to a thousandth of the wait late
    // (40 us for a tick), whatever the thread's timer slack. -1 where there is none.
    int timer_;
    // The connection's request count at the last flush: with no request since, there is
    // nothing to send, and nobody has read the connection waiting for a reply.
    unsigned long flushed_ = 0;
};

// Frames drawn into the window through its X connection, the pixels inside the requests: the
// server keeps its own copy, so the next frame can be drawn at once and nothing waits for the
// server. (A shared-memory image costs a round trip after every frame, until the server is
// done reading it.) Works without the shared-memory extension, as on a remote display.
class XFrameOut {
  public:
    // Null when the window is not on X, or its pixels are not 32-bit 0x00RRGGBB.
    static std::unique_ptr<XFrameOut> For(SDL_Window* window);
    // Frees what it holds on the connection: before the window and the connection go.
    ~XFrameOut();
    XFrameOut(const XFrameOut&) = delete;
    XFrameOut& operator=(const XFrameOut&) = delete;
    // Sends the rectangles of `pixels` (width x height 0x00RRGGBB, top row first), each to the
    // same place in the window, and fills `black` with black. XEventWait::Flush sends them.
    void Put(const std::uint32_t* pixels, int width, int height, std::span<const host::Rect> rects,
             std::span<const host::Rect> black);

  private:
    XFrameOut() = default;
    void DropImage();
    void* display_ = nullptr;
    unsigned long window_ = 0;
    void* gc_ = nullptr;
    void* visual_ = nullptr;
    int depth_ = 0;
    void* image_ = nullptr;  // an XImage over the pixels of the last Put
};

}  // namespace host
