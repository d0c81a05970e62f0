#pragma once
// Frames drawn into SDL's own surface of the window: off X, without a 32-bit 0x00RRGGBB visual,
// and with VOSTREL_SDL_SURFACE=1 (the tests run this path with it).
#include <vector>

#include "platform/host/desktop/frame_out.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;

namespace host {

class SurfaceFrameOut final : public FrameOut {
  public:
    explicit SurfaceFrameOut(SDL_Window* window);
    ~SurfaceFrameOut() override;
    ui::Size Window(bool& lost) override;
    void Show(const ScaledFrame& frame, std::span<const ui::Rect> rects, bool whole) override;
    void ShowWindowPixels(const std::uint32_t* pixels, const ui::Size& window,
                          std::span<const ui::Rect> rects) override;

  private:
    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;  // the window's, as of the last Window
    std::vector<SDL_Rect> sent_;      // the window's rectangles shown, in window pixels
    std::vector<std::uint8_t> row_;
};

}  // namespace host
