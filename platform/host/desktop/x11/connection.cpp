#include "platform/host/desktop/x11/connection.h"

#include <X11/Xlib-xcb.h>

#include "platform/host/desktop/x11/parts.h"

namespace host {

XConnection::XConnection(SDL_Window* sdl, const XWindowOf& x)
    : sdl_(sdl), x_(x), xcb_(XGetXCBConnection(x.display)), fd_(ConnectionNumber(x.display)) {}

void XConnection::Flush() {
    XFlush(x_.display);
    flushed_ = NextRequest(x_.display);
}

void XConnection::FlushXcb() {
    xcb_flush(xcb_);
    // Xlib learns of XCB's requests when it next makes one of its own, and FlushWritten then
    // sees a new count.
    flushed_ = NextRequest(x_.display);
}

void XConnection::FlushWritten() {
    if (NextRequest(x_.display) != flushed_) Flush();
}

bool XConnection::ReadSinceDrained() const { return xcb_total_read(xcb_) != drainedAt_; }

void XConnection::Drained() { drainedAt_ = xcb_total_read(xcb_); }

std::shared_ptr<XConnection> XConnectionOf(SDL_Window* window) {
    const std::optional<XWindowOf> x = OnX(window);
    if (!x) return nullptr;
    return std::make_shared<XConnection>(window, *x);
}

}  // namespace host
