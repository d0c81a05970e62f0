#pragma once
// The X connection under the window, which the X parts share; for the X parts only.
#include <cstdint>

#include "platform/host/desktop/x11/window_of.h"

struct xcb_connection_t;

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
    xcb_connection_t* Xcb() const { return xcb_; }
    // Sends the requests still buffered. Xlib reads the connection after it writes: what X
    // sent lands in Xlib's queue.
    void Flush();
    // Sends the requests made through XCB, after whatever Xlib held, and only sends: Xlib's
    // flush reads the connection after every write too, two reads that find nothing on almost
    // every frame. What X sent meanwhile stays where the loop's poll or ReadSinceDrained
    // finds it.
    void FlushXcb();
    // Flushes where a request was made since the last flush; otherwise there is nothing to
    // send, and nobody has read the connection waiting for a reply.
    void FlushWritten();
    // Whether anything came from X since SDL last read all it had (Drained), whoever read
    // it: a write that found X talking reads too, into a queue that no poll sees.
    bool ReadSinceDrained() const;
    void Drained();

  private:
    SDL_Window* sdl_;
    XWindowOf x_;
    xcb_connection_t* xcb_;
    int fd_;
    unsigned long flushed_ = 0;    // the connection's request count at the last flush
    std::uint64_t drainedAt_ = 0;  // bytes read from X by then
};

}  // namespace host
