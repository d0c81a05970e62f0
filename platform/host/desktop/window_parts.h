#pragma once
// How the shown window's frames reach the screen and how its loop waits: chosen once, when the
// window is shown.
#include <chrono>
#include <memory>

#include "platform/host/desktop/event_wait.h"
#include "platform/host/desktop/frame_out.h"

struct SDL_Window;

namespace host {

struct WindowParts {
    std::unique_ptr<EventWait> wait;
    std::unique_ptr<FrameOut> frames;
    bool onX = false;  // the window is an X window, which the X helpers can ask about
};

// On X: the wait on the X connection, and frames handed to the X server (through shared memory
// where the server is local, else inside the requests), or SDL's surface without a 32-bit
// 0x00RRGGBB visual or with VOSTREL_SDL_SURFACE=1 (and VOSTREL_X_SHM=0 leaves the shared memory
// out, as on a remote display: the tests run those paths with them). Elsewhere SDL's own wait
// and surface. `start` is the host's clock.
WindowParts PartsFor(SDL_Window* window, std::chrono::steady_clock::time_point start);

}  // namespace host
