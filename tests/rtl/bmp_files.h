#pragma once
// Small BMP files for the decoder's tests: the program's own writer, and the variants other
// writers make (top-down rows, a colour count of 0 meaning "all 2^bits").
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rtl/bmp.h"

namespace rtltest {

struct BmpFile {
    int width = 0;
    int height = 0;
    int bits = 24;
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB
    std::vector<std::uint32_t> values;   // per pixel, top row first: an index or 0x00RRGGBB
    bool topDown = false;
    bool countColours = true;  // else the header's colour count is 0: "all 2^bits"

    std::vector<std::uint8_t> Bytes() const {
        // Top-down files are the bottom-up file of the flipped picture with a negative height.
        std::vector<std::uint32_t> rows = values;
        if (topDown) {
            for (int y = 0; y < height; ++y)
                std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                            rows.begin() + static_cast<std::ptrdiff_t>(height - 1 - y) * width);
        }
        std::vector<std::uint8_t> out = rtl::EncodeBmp(
            {.width = width, .height = height, .bits = bits, .values = rows, .palette = palette});
        auto put = [&out](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i) out[at + i] = (v >> (8 * i)) & 0xFF;
        };
        if (topDown) put(22, static_cast<std::uint32_t>(-height));
        if (!countColours) put(46, 0);
        return out;
    }

    // The colours a decoder must give back.
    std::vector<std::uint32_t> Colours() const {
        if (bits == 24) return values;
        std::vector<std::uint32_t> rgb;
        for (std::uint32_t v : values) rgb.push_back(palette[v]);
        return rgb;
    }
};

inline BmpFile Rgb(int width, int height, std::vector<std::uint32_t> pixels) {
    BmpFile f;
    f.width = width;
    f.height = height;
    f.values = std::move(pixels);
    return f;
}

inline BmpFile Indexed(int width, int height, int bits, std::vector<std::uint32_t> palette,
                       std::vector<std::uint32_t> indices) {
    BmpFile f;
    f.width = width;
    f.height = height;
    f.bits = bits;
    f.palette = std::move(palette);
    f.values = std::move(indices);
    return f;
}

}  // namespace rtltest
