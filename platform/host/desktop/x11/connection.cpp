#include "platform/host/desktop/x11/connection.h"

#include "platform/host/desktop/x11/parts.h"

namespace host {

XConnection::XConnection(SDL_Window* sdl, const XWindowOf& x)
    : sdl_(sdl), x_(x), fd_(ConnectionNumber(x.display)) {}

void XConnection::Flush() {
    XFlush(x_.display);
    flushed_ = NextRequest(x_.display);
}

void XConnection::FlushWritten() {
    if (NextRequest(x_.display) != flushed_) Flush();
}

std::shared_ptr<XConnection> XConnectionOf(SDL_Window* window) {
    const std::optional<XWindowOf> x = OnX(window);
    if (!x) return nullptr;
    return std::make_shared<XConnection>(window, *x);
}

}  // namespace host
