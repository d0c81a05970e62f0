#pragma once
// What the X server around a window can do, asked of X directly where SDL does not tell.
#include <cstdint>
#include <memory>

struct SDL_Window;

namespace host {

// False only when the window is on X and no window manager that takes maximize requests
// (an EWMH one) runs there; true when it cannot tell.
bool CanBeMaximizedByWindowManager(SDL_Window* window);

// The X connection under a window, to sleep on it directly: SDL reads X three or four times
// over for every wait, a dozen reads that find nothing, about 70 times a second in a game.
class XEventWait {
  public:
    // Null when the window is not on X.
    static std::unique_ptr<XEventWait> For(SDL_Window* window);
    // Whether X has sent events that nobody has taken yet; reads what the connection holds.
    bool Pending();
    // Sends the requests still buffered, then sleeps until X sends something, a signal comes
    // or `us` microseconds have passed (to the microsecond). True when woken early.
    bool Wait(std::uint64_t us);

  private:
    XEventWait(void* display, int fd) : display_(display), fd_(fd) {}
    void* display_;
    int fd_;
};

}  // namespace host
