#pragma once
// The X connection and window under an SDL window; for the host's X helpers only.
#include <SDL.h>
#include <SDL_syswm.h>

#include <optional>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
namespace host {

// The X connection and window under an SDL window, when it is an X window.
struct XWindowOf {
    Display* display = nullptr;
    Window window = 0;
};

inline std::optional<XWindowOf> OnX(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    return XWindowOf{info.info.x11.display, info.info.x11.window};
}

}  // namespace host
#endif
