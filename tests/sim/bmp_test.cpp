// Screenshots must open in any BMP reader: the header, the bottom-up rows and their padding.
#include "app/sim/bmp.h"

#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
