#pragma once
// A frame not laid out for the window (a replay laid out at its recorded size, or a form larger
// than a small work area's window), made into the window's own pixels: in the middle, enlarged
// by the largest whole factor up to the scale that fits, else scaled down smoothly, black around.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/ui/geometry.h"

namespace host {

class ComposedFrame {
  public:
    // Draws rects (frame pixels, within the frame) of the frame of `size` into the window's
    // pixels, all of them when `whole`; returns the window's rectangles that changed.
    std::span<const ui::Rect> Compose(const std::uint32_t* pixels, const ui::Size& size,
                                      const ui::Size& window, int scale,
                                      std::span<const ui::Rect> rects, bool whole);
    // The window's pixels, window.w x window.h 0x00RRGGBB as last composed.
    const std::uint32_t* Pixels() const { return pixels_.data(); }
    // A point of the window as a point of the frame last composed.
    void MapBack(int& x, int& y) const;

  private:
    // For a frame scaled down: for each window column (row), the frame columns (rows) it
    // averages and their weights.
    struct Taps {
        // n frame pixels shown as m window pixels.
        void For(int n, int m);
        std::vector<int> first, count, at;
        std::vector<float> weight;
    };
    // Where the frame goes in the window, and at what factor; a new factor down gets new taps.
    ui::Size Place(const ui::Size& size, const ui::Size& window, int scale, int& wholeFactor);
    // The part of the window that frame pixels r reach, scaled down to drawn (through the
    // taps) into `to` (rows of stride); returns that part, relative to `to`.
    ui::Rect ScaleDown(const std::uint32_t* pixels, const ui::Size& size, const ui::Rect& r,
                       std::uint32_t* to, int stride, const ui::Size& drawn);

    std::vector<std::uint32_t> pixels_;  // the window's
    ui::Size window_;
    std::vector<ui::Rect> changed_;
    // The frame's top-left corner in the window and window pixels per frame pixel.
    int x_ = 0, y_ = 0;
    double fx_ = 1, fy_ = 1;
    Taps tapsX_, tapsY_;
    ui::Size tapsFrom_, tapsTo_;
};

}  // namespace host
