#pragma once
// The X connection and window under an SDL window; for the X parts only.
#include <SDL.h>
#include <SDL_syswm.h>

#include <optional>

#if !defined(SDL_VIDEO_DRIVER_X11)
#error "This SDL shows no windows on X: configure with -DVOSTREL_X11=OFF for a build without X"
#endif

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
