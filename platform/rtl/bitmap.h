#pragma once
// Decoded pictures, as the BMP codec gives them and painting takes them.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rtl {

// A decoded picture: 0x00RRGGBB pixels, top row first.
struct Bitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;  // as stored in the file
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace rtl
