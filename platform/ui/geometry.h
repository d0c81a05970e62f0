#pragma once
// Rectangles, sizes and decoded pictures: what painting, layout and the hosts share. They
// keep the namespace of the host seam they came from, so that every use reads as before.
#include <cstdint>
#include <vector>

namespace host {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
};

struct Size {
    int w = 0, h = 0;
};

// A decoded picture: 0x00RRGGBB pixels, top row first.
struct Bitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;  // as stored in the file
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace host
