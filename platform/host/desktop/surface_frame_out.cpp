/*
 * Puts frames on the screen through SDL's window surface, either scaled up from a frame or copied
 * from pixels already at window size. Window must run before either Show method, and again after a
 * resize, because it fetches the surface they draw into. Both write under the surface's lock,
 * gather the changed rectangles in sent_, and present them after unlocking.
 */
#include "platform/host/desktop/surface_frame_out.h"

#include <SDL.h>

#include "platform/host/desktop/enlarge.h"
#include "platform/host/desktop/sdl_error.h"

namespace host {

SurfaceFrameOut::SurfaceFrameOut(SDL_Window* window) : window_(window) {}

// The surface belongs to SDL's window and the window is only borrowed, so neither is released
// here.
SurfaceFrameOut::~SurfaceFrameOut() = default;

// The surfaces are compared by pointer, and surface_ starts as null, so the first call reports
// lost too.
ui::Size SurfaceFrameOut::Window(bool& lost) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) FailSdl("Cannot draw in the window");
    // A new surface (after a resize) starts with nothing in it.
    lost = surface != surface_;
    surface_ = surface;
    return {surface->w, surface->h};
}

void SurfaceFrameOut::Show(const ScaledFrame& frame, std::span<const ui::Rect> rects, bool whole) {
    SDL_Surface* surface = surface_;
    const int s = frame.scale;
    // Black only where the frame does not reach; the frame covers the rest.
    if (whole && (frame.size.w * s < surface->w || frame.size.h * s < surface->h))
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    sent_.clear();
    for (const ui::Rect& r : rects) {
        CopyScaled(frame.pixels, frame.size.w, r, s, static_cast<std::uint8_t*>(surface->pixels),
                   surface->pitch, surface->format->format, surface->format->BytesPerPixel, row_);
        // From frame pixels to window pixels: at scale 2, {10, 5, 20, 8} becomes {20, 10, 40, 16}.
        sent_.push_back({r.x * s, r.y * s, r.w * s, r.h * s});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // The black margins lie outside the rectangles in sent_, so a whole show has to present the
    // entire surface.
    if (whole) {
        if (SDL_UpdateWindowSurface(window_) != 0) FailSdl("Cannot show the frame");
    } else if (SDL_UpdateWindowSurfaceRects(window_, sent_.data(),
                                            static_cast<int>(sent_.size())) != 0) {
        FailSdl("Cannot show the frame");
    }
}

void SurfaceFrameOut::ShowWindowPixels(const std::uint32_t* pixels, const ui::Size& window,
                                       std::span<const ui::Rect> rects) {
    SDL_Surface* surface = surface_;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    sent_.clear();
    for (const ui::Rect& r : rects) {
        // The source is counted in pixels, the target below in bytes, with pitch as its row step
        // because surface rows may be padded. Nothing is clipped, so each rectangle must lie
        // inside both.
        const std::uint32_t* src = pixels + static_cast<std::size_t>(r.y) * window.w + r.x;
        std::uint8_t* dst = static_cast<std::uint8_t*>(surface->pixels) +
                            static_cast<std::size_t>(r.y) * surface->pitch +
                            static_cast<std::size_t>(r.x) * surface->format->BytesPerPixel;
        SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, src, window.w * 4,
                          surface->format->format, dst, surface->pitch);
        sent_.push_back({r.x, r.y, r.w, r.h});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size())) != 0)
        FailSdl("Cannot show the frame");
}

}  // namespace host
