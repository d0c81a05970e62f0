/*
 * Builds BMP images in memory, together with the pixels a decoder should return for them. Rgb and
 * Indexed fill a BmpFile; Bytes encodes it and Colours resolves the same values to 0x00RRGGBB, top
 * row first whatever the stored row order. Nothing is checked: values needs width * height
 * entries, and each index must lie within the palette.
 */
#pragma once
// Writes small BMP files the way Windows paint programs do: BITMAPINFOHEADER, a palette for
// the indexed depths, rows padded to four bytes, bottom-up unless asked otherwise.
#include <cstdint>
#include <vector>

namespace hosttest {

struct BmpFile {
    int width = 0;
    int height = 0;
    int bits = 24;
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB
    std::vector<std::uint32_t> values;   // per pixel, top row first: an index or 0x00RRGGBB
    bool topDown = false;
    bool countColours = true;  // else the header's colour count is 0: "all 2^bits"

    std::vector<std::uint8_t> Bytes() const {
        // Rounds a row up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, so 12 bytes.
        const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
        const std::size_t offset = 14 + 40 + palette.size() * 4;
        // The zero fill supplies the row padding and the header fields not put below, and indexed
        // pixels are ORed into it.
        std::vector<std::uint8_t> out(offset + stride * height, 0);
        auto put = [&out](std::size_t at, std::uint32_t v, int n) {
            for (int i = 0; i < n; ++i) out[at + i] = (v >> (8 * i)) & 0xFF;
        };
        out[0] = 'B';
        out[1] = 'M';
        put(2, static_cast<std::uint32_t>(out.size()), 4);
        put(10, static_cast<std::uint32_t>(offset), 4);
        put(14, 40, 4);
        put(18, static_cast<std::uint32_t>(width), 4);
        put(22, static_cast<std::uint32_t>(topDown ? -height : height), 4);
        put(26, 1, 2);
        put(28, static_cast<std::uint32_t>(bits), 2);
        put(46, countColours ? static_cast<std::uint32_t>(palette.size()) : 0, 4);
        // Stored low byte first, 0x00RRGGBB becomes blue, green, red, zero, the order of a BMP
        // palette entry.
        for (std::size_t i = 0; i < palette.size(); ++i) put(54 + 4 * i, palette[i], 4);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = out.data() + offset + stride * (topDown ? y : height - 1 - y);
            for (int x = 0; x < width; ++x) {
                const std::uint32_t v = values[static_cast<std::size_t>(y) * width + x];
                if (bits == 24) {
                    row[3 * x] = v & 0xFF;
                    row[3 * x + 1] = (v >> 8) & 0xFF;
                    row[3 * x + 2] = (v >> 16) & 0xFF;
                } else {
                    const int bit = x * bits;
                    // The leftmost pixel takes the highest bits: at 4 bits, x = 1 gives bit 4 and
                    // shift 0, the low half of byte 0. An index too wide for the depth would spill
                    // into its neighbour.
                    row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - bits - bit % 8));
                }
            }
        }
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

}  // namespace hosttest
