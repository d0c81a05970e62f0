#pragma once
// The X connection under the window, which the X parts share; for the X parts only.
#include "platform/host/desktop/x11/window_of.h"

namespace host {

class XConnection {
  public:
    XConnection(SDL_Window* sdl, const XWindowOf& x);
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    SDL_Window* SdlWindow() const { return sdl_; }
    Display* XDisplay() const { return x_.display; }
    Window XWindow() const { return x_.window; }
    int Fd() const { return fd_; }
    // Sends the requests still buffered. Xlib reads the connection after it writes: what X
    // sent lands in Xlib's queue.
    void Flush();
    // Flushes where a request was made since the last flush; otherwise there is nothing to
    // send, and nobody has read the connection waiting for a reply.
    void FlushWritten();

  private:
    SDL_Window* sdl_;
    XWindowOf x_;
    int fd_;
    unsigned long flushed_ = 0;  // the connection's request count at the last flush
};

}  // namespace host
