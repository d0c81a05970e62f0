/*
 * Chooses how the window waits for events and gets its frames out by whether XConnectionOf finds
 * an X connection, which both X parts then share.
 */
#include "platform/host/desktop/window_parts.h"

#include <cstdlib>
#include <cstring>

#include "platform/host/desktop/sdl_event_wait.h"
#include "platform/host/desktop/surface_frame_out.h"
#include "platform/host/desktop/x11/parts.h"

namespace host {

WindowParts PartsFor(SDL_Window* window, std::chrono::steady_clock::time_point start) {
    WindowParts parts;
    if (std::shared_ptr<XConnection> x = XConnectionOf(window)) {
        parts.onX = true;
        parts.wait = XEventWaitOn(x, start);
        const char* surface = std::getenv("VOSTREL_SDL_SURFACE");
        if (!surface || std::strcmp(surface, "1") != 0) parts.frames = XFrameOutOn(x);
    } else {
        parts.wait = std::make_unique<SdlEventWait>(start);
    }
    // Covers a window off X, the variable set to exactly "1", and a null from XFrameOutOn.
    if (!parts.frames) parts.frames = std::make_unique<SurfaceFrameOut>(window);
    return parts;
}

}  // namespace host
