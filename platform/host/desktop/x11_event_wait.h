#pragma once
// Sleeping on a window's X connection until X sends something or a moment comes.
#include <chrono>
#include <memory>

struct SDL_Window;

namespace host {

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
    // or `until` (to the microsecond), in one poll of the connection as a rule. True when
    // woken early, or at once when X has sent something that nobody has taken yet.
    bool Wait(std::chrono::steady_clock::time_point until);
    // Sends the requests still buffered.
    void Flush();

  private:
    XEventWait(void* display, int fd) : display_(display), fd_(fd) {}
    void* display_;
    int fd_;
    // The connection's request count at the last flush: with no request since, there is
    // nothing to send, and nobody has read the connection waiting for a reply.
    unsigned long flushed_ = 0;
};

}  // namespace host
