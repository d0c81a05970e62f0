// Screenshots must open in any BMP reader: the header, the bottom-up rows and their padding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/sim/bmp.h"
#include "tests/support/temp_dir.h"

namespace {

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

TEST(Bmp, HeaderAndPaddedBottomUpRows) {
    // 3 x 2: each row is 9 bytes of pixels padded to 12.
    ui::Framebuffer frame;
    frame.width = 3;
    frame.height = 2;
    frame.pixels = {0x112233, 0x445566, 0x778899,   // top row
                    0xAABBCC, 0xDDEEFF, 0x010203};  // bottom row
    std::vector<std::uint8_t> b = sim::EncodeBmp24(frame);

    ASSERT_EQ(b.size(), 14u + 40u + 24u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b, 2), b.size());
    EXPECT_EQ(U32(b, 10), 54u);  // pixel data offset
    EXPECT_EQ(U32(b, 14), 40u);  // info header size
    EXPECT_EQ(U32(b, 18), 3u);   // width
    EXPECT_EQ(U32(b, 22), 2u);   // height, positive: bottom row first
    EXPECT_EQ(U16(b, 26), 1u);   // planes
    EXPECT_EQ(U16(b, 28), 24u);  // bits per pixel
    EXPECT_EQ(U32(b, 30), 0u);   // uncompressed
    EXPECT_EQ(U32(b, 34), 24u);  // image size
    EXPECT_EQ(U32(b, 46), 0u);   // no palette

    const std::vector<std::uint8_t> rows = {
        0xCC, 0xBB, 0xAA, 0xFF, 0xEE, 0xDD, 0x03, 0x02, 0x01, 0, 0, 0,  // bottom row, BGR
        0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0x99, 0x88, 0x77, 0, 0, 0,  // top row
    };
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 54, b.end()), rows);
}

TEST(Bmp, RowsOfWholeWordsNeedNoPadding) {
    ui::Framebuffer frame;
    frame.width = 4;
    frame.height = 1;
    frame.pixels.assign(4, 0xFF0000);
    std::vector<std::uint8_t> b = sim::EncodeBmp24(frame);
    ASSERT_EQ(b.size(), 54u + 12u);
    EXPECT_EQ(b[54 + 9], 0x00);   // blue of the last pixel
    EXPECT_EQ(b[54 + 11], 0xFF);  // its red
}

// Rows are packed many pixels at a time: every width, the leftover pixels of a row
// included, gives each pixel's blue, green and red and drops the byte above them.
TEST(Bmp, EveryWidthPacksEachPixel) {
    for (int width = 1; width <= 40; ++width) {
        ui::Framebuffer frame;
        frame.width = width;
        frame.height = 2;
        std::uint32_t seed = 12345;
        for (int i = 0; i < 2 * width; ++i) {
            seed = seed * 1103515245 + 12345;
            frame.pixels.push_back(seed);  // junk in the top byte
        }
        const std::vector<std::uint8_t> b = sim::EncodeBmp24(frame);
        const std::size_t stride = (3 * width + 3) / 4 * 4;
        ASSERT_EQ(b.size(), 54 + 2 * stride) << width;
        std::vector<std::uint8_t> rows(2 * stride, 0);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = frame.pixels[static_cast<std::size_t>((1 - y) * width + x)];
                for (int c = 0; c < 3; ++c)
                    rows[y * stride + 3 * x + c] = static_cast<std::uint8_t>(p >> (8 * c));
            }
        }
        EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 54, b.end()), rows) << "width " << width;
    }
}

// Pixels that differ from row to row and column to column.
ui::Framebuffer NoiseFrame(int width, int height) {
    ui::Framebuffer frame;
    frame.width = width;
    frame.height = height;
    for (int i = 0; i < width * height; ++i)
        frame.pixels.push_back(static_cast<std::uint32_t>(i * 2654435761u) >> 8);
    return frame;
}

// A shot goes to its file a few rows at a time: the file holds the whole image, also over a
// longer file of the same name.
TEST(Bmp, AShotFileHoldsTheWholeImage) {
    testing_support::TempDir dir;
    const ui::Framebuffer frame = NoiseFrame(1000, 300);
    const std::vector<std::uint8_t> b = sim::EncodeBmp24(frame);
    dir.Write("shot.bmp", std::string(b.size() + 5000, 'x'));
    sim::WriteBmp24(dir.Path("shot.bmp"), frame);
    EXPECT_EQ(dir.Read("shot.bmp"), std::string(b.begin(), b.end()));
}

// A shot may have its rows painted a band at a time as it goes out: every row is painted once,
// from the bottom band up, before it is packed, also when the height is no whole number of
// bands.
TEST(Bmp, RowsPaintedInBandsBeforeTheyArePacked) {
    testing_support::TempDir dir;
    const ui::Framebuffer whole = NoiseFrame(37, 101);
    ui::Framebuffer frame = whole;
    std::fill(frame.pixels.begin(), frame.pixels.end(), 0u);
    std::vector<std::pair<int, int>> bands;
    sim::WriteBmp24(dir.Path("shot.bmp"), frame, [&](int top, int bottom) {
        bands.emplace_back(top, bottom);
        std::copy(whole.pixels.begin() + top * whole.width,
                  whole.pixels.begin() + bottom * whole.width,
                  frame.pixels.begin() + top * frame.width);
    });
    const std::vector<std::uint8_t> b = sim::EncodeBmp24(whole);
    EXPECT_EQ(dir.Read("shot.bmp"), std::string(b.begin(), b.end()));
    ASSERT_FALSE(bands.empty());
    EXPECT_EQ(bands.front().second, whole.height);
    EXPECT_EQ(bands.back().first, 0);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        EXPECT_LT(bands[i].first, bands[i].second);
        if (i > 0) {
            EXPECT_EQ(bands[i].second, bands[i - 1].first);
        }
    }
}

}  // namespace
