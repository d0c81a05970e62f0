// The BMP and PNG writers, checked against a decoder of our own and against SDL's.
#include <SDL.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/pixmap/pixmap.h"

namespace {

// A map whose pixels differ along both axes, so that a flipped, mirrored or misaligned row
// shows; the width is odd so that every depth needs row padding.
pixmap::Pixmap Fixture(int bits) {
    // Legend order is palette order, so index 0 is black and 1 is white. At 1 bit these first two
    // are all that a palette can hold.
    const char* legend[] = {"k 000000", ". FFFFFF", "R FF0000", "g 00A000", "b 1020F0"};
    int colours = bits == 1 ? 2 : 5;
    std::string text = "pixmap 7 4 " + std::to_string(bits) + "\n";
    for (int i = 0; i < colours; ++i) text += std::string(legend[i]) + "\n";
    text += "---\n";
    for (int y = 0; y < 4; ++y) {
        // The index is (x*x + 3*y) modulo the number of colours. With five colours row 0 reads 0 1
        // 4 4 1 0 1 and row 1 starts at 3. The [0] takes the legend line's first character, which
        // is the one that stands for the colour in the rows.
        for (int x = 0; x < 7; ++x) text += legend[(x * x + 3 * y) % colours][0];
        text += "\n";
    }
    return pixmap::Parse(text, "fixture");
}

std::uint32_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
    // Low byte first, as BMP stores its numbers. at() throws on a file that is too short, so a
    // truncated header fails the test instead of reading past the end.
    return b.at(at) | b.at(at + 1) << 8;
}
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return U16(b, at) | U16(b, at + 2) << 16;
}

class BmpWriter : public testing::TestWithParam<int> {};

TEST_P(BmpWriter, HeadersPaletteAndBottomUpPaddedRows) {
    const int bits = GetParam();
    auto map = Fixture(bits);
    auto bmp = pixmap::EncodeBmp(map);

    // A palette is expected at its full size, 2, 16 or 256 entries, however few colours the map
    // names. At 24 bits the pixels hold their own colours and there is none.
    const std::uint32_t paletteSize = bits == 24 ? 0 : 1u << bits;
    // Rows are rounded up to whole 32-bit words. Seven pixels take 4, 4, 8 and 24 bytes at 1, 4, 8
    // and 24 bits; for 8 bits that is (56 + 31) / 32 = 2 words.
    const std::uint32_t stride = (7 * bits + 31) / 32 * 4;
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(U32(bmp, 2), bmp.size());
    EXPECT_EQ(U32(bmp, 10), 54 + 4 * paletteSize);
    EXPECT_EQ(U32(bmp, 14), 40u);
    EXPECT_EQ(U32(bmp, 18), 7u);
    EXPECT_EQ(U32(bmp, 22), 4u);  // positive height: bottom-up
    EXPECT_EQ(U16(bmp, 26), 1u);
    EXPECT_EQ(U16(bmp, 28), static_cast<std::uint32_t>(bits));
    EXPECT_EQ(U32(bmp, 30), 0u);  // uncompressed
    EXPECT_EQ(U32(bmp, 34), stride * 4);
    EXPECT_EQ(U32(bmp, 46), paletteSize);
    // This has to stop the test on a mismatch, since the loops below index the palette and the
    // rows without a bounds check.
    ASSERT_EQ(bmp.size(), 54 + 4 * paletteSize + stride * 4);

    std::vector<std::uint32_t> palette;
    for (std::uint32_t i = 0; i < paletteSize; ++i) {
        std::size_t at = 54 + 4 * i;
        EXPECT_EQ(bmp[at + 3], 0) << "entry " << i;
        // An entry is stored blue, green, red and then a zero byte; it is turned round here to
        // 0xRRGGBB, the form of map.colors.
        palette.push_back(bmp[at + 2] << 16 | bmp[at + 1] << 8 | bmp[at]);
        // Entries past the map's own colours must be black. At 4 bits the fixture fills entries 0
        // to 4, leaving 5 to 15 zero.
        std::uint32_t expected = i < map.colors.size() ? map.colors[i] : 0;
        EXPECT_EQ(palette.back(), expected) << "entry " << i;
    }

    for (int y = 0; y < 4; ++y) {
        // The top row of the map is the last one in the file: y = 0 lies three strides past the
        // start of the pixels, y = 3 right at it.
        std::size_t row = 54 + 4 * paletteSize + stride * (3 - y);
        for (int x = 0; x < 7; ++x) {
            std::uint32_t rgb;
            switch (bits) {
                case 1:
                    // Eight pixels share a byte with the leftmost in the highest bit, so x = 2 is
                    // shifted down by 5.
                    rgb = palette[bmp[row + x / 8] >> (7 - x % 8) & 1];
                    break;
                case 4:
                    // Two pixels share a byte, and the even column is in the upper half.
                    rgb = palette[bmp[row + x / 2] >> (x % 2 ? 0 : 4) & 15];
                    break;
                case 8:
                    rgb = palette[bmp[row + x]];
                    break;
                default:
                    rgb = bmp[row + 3 * x + 2] << 16 | bmp[row + 3 * x + 1] << 8 | bmp[row + 3 * x];
            }
            EXPECT_EQ(rgb, map.ColorAt(x, y)) << "pixel " << x << "," << y;
        }
        // Bytes that hold at least one pixel: 1, 4, 7 and 21 for the four depths. The rest of the
        // stride must be zero, which at 24 bits is 3 bytes.
        std::size_t used = (7 * bits + 7) / 8;
        for (std::size_t i = used; i < stride; ++i) EXPECT_EQ(bmp[row + i], 0) << "padding";
    }
}

TEST_P(BmpWriter, SdlReadsTheSamePixels) {
    const int bits = GetParam();
    auto map = Fixture(bits);
    auto bmp = pixmap::EncodeBmp(map);
    // The final 1 makes SDL close the stream, even when loading fails. The stream reads straight
    // from bmp, which therefore has to stay alive during the call.
    SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(bmp.data(), bmp.size()), 1);
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    if (bits < 24) {
        ASSERT_NE(loaded->format->palette, nullptr);
        EXPECT_EQ(loaded->format->palette->ncolors, 1 << bits);
    }
    // Converting to one 32-bit format lets a single loop compare all depths, whether or not the
    // loaded surface has a palette.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgb, nullptr) << SDL_GetError();
    ASSERT_EQ(rgb->w, 7);
    ASSERT_EQ(rgb->h, 4);
    for (int y = 0; y < 4; ++y) {
        // The pitch counts bytes and may be more than width times 4, so the row is found on a byte
        // pointer before the cast.
        auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch);
        for (int x = 0; x < 7; ++x) {
            // The top byte of this format carries no colour, so it is masked off before comparing.
            EXPECT_EQ(row[x] & 0xFFFFFF, map.ColorAt(x, y)) << "pixel " << x << "," << y;
        }
    }
    SDL_FreeSurface(rgb);
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpWriter, testing::Values(1, 4, 8, 24),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "bit";
                         });

std::uint32_t BE32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // PNG stores its numbers high byte first, the reverse of U32 above.
    return b.at(at) << 24 | b.at(at + 1) << 16 | b.at(at + 2) << 8 | b.at(at + 3);
}

std::uint32_t Crc(const std::uint8_t* p, std::size_t n) {
    // The PNG checksum, worked out bit by bit so that the chunk check does not lean on zlib. It
    // starts from all ones, handles the lowest bit first and is inverted at the end; leaving out
    // either step gives a different sum.
    std::uint32_t c = 0xFFFFFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

struct DecodedPng {
    std::uint32_t width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> raw;  // per row: filter byte, then RGB or RGBA
    std::size_t compressedBytes = 0;
};

// Walks the chunks, checks every CRC and the header, and inflates the image data with zlib,
// which checks the zlib header and checksum on the way.
DecodedPng ReadPng(const std::vector<std::uint8_t>& png) {
    DecodedPng out;
    const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
    std::vector<std::string> types;
    std::vector<std::uint8_t> ihdr, zlib;
    // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each. An empty chunk
    // such as IEND therefore still fits this test exactly.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        std::uint32_t length = BE32(png, at);
        // The length comes from the file, so it is checked before anything is read at an offset
        // built from it. The result returned here has zero width and channels, which the callers'
        // own assertions then reject.
        if (at + 12 + length > png.size()) {
            ADD_FAILURE() << "chunk runs past the end";
            return out;
        }
        std::string type(png.begin() + at + 4, png.begin() + at + 8);
        // The checksum covers the type and the data but not the length field, hence the start at 4
        // and the count of length + 4.
        EXPECT_EQ(BE32(png, at + 8 + length), Crc(png.data() + at + 4, length + 4)) << type;
        std::vector<std::uint8_t> data(png.begin() + at + 8, png.begin() + at + 8 + length);
        if (type == "IHDR") ihdr = data;
        if (type == "IDAT") zlib.insert(zlib.end(), data.begin(), data.end());
        types.push_back(type);
        at += 12 + length;
    }
    // Exactly one data chunk is expected, in this order. A writer that split its data over several
    // IDAT chunks would fail here, though the loop above would join them.
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    // A header has 13 bytes, and a zlib stream needs at least 6 for its two-byte header and
    // four-byte checksum.
    if (ihdr.size() != 13 || zlib.size() < 6) {
        ADD_FAILURE() << "no header or no data";
        return out;
    }
    out.width = BE32(ihdr, 0);
    out.height = BE32(ihdr, 4);
    out.compressedBytes = zlib.size();
    EXPECT_EQ(ihdr[8], 8);  // bits per channel
    EXPECT_TRUE(ihdr[9] == 2 || ihdr[9] == 6) << "colour type " << int(ihdr[9]);  // RGB, RGBA
    out.channels = ihdr[9] == 6 ? 4 : 3;
    // One byte more than the rows need, so that data longer than the picture shows.
    uLongf size = (1 + out.channels * static_cast<uLongf>(out.width)) * out.height + 1;
    out.raw.resize(size);
    // Takes the buffer's room in size and leaves the true length there, so the resize below cuts
    // raw to what was really unpacked. The callers then compare that length with the one the
    // picture needs.
    EXPECT_EQ(uncompress(out.raw.data(), &size, zlib.data(), zlib.size()), Z_OK);
    out.raw.resize(size);
    return out;
}

void ExpectEnlarged(const DecodedPng& png, const pixmap::Pixmap& map, int scale) {
    // A failed assertion leaves this helper but not the test that called it.
    ASSERT_EQ(png.width, static_cast<std::uint32_t>(map.width * scale));
    ASSERT_EQ(png.height, static_cast<std::uint32_t>(map.height * scale));
    ASSERT_EQ(png.channels, 3u);
    const std::size_t stride = 1 + 3 * png.width;
    ASSERT_EQ(png.raw.size(), stride * png.height);
    for (std::uint32_t y = 0; y < png.height; ++y) {
        // Filter 0 means the row's bytes are stored as they are, so the pixels can be compared
        // without undoing a filter.
        EXPECT_EQ(png.raw[y * stride], 0) << "filter of row " << y;
        for (std::uint32_t x = 0; x < png.width; ++x) {
            const std::uint8_t* p = &png.raw[y * stride + 1 + 3 * x];
            std::uint32_t rgb = p[0] << 16 | p[1] << 8 | p[2];
            // Whole-number division leads back to the source pixel: at scale 3, columns 3 to 5 all
            // belong to map column 1. The check stops at the first wrong pixel, as a shifted
            // picture would otherwise report thousands.
            ASSERT_EQ(rgb, map.ColorAt(x / scale, y / scale)) << "pixel " << x << "," << y;
        }
    }
}

TEST(PngWriter, EnlargesEachPixelToASquare) {
    auto map = Fixture(4);
    ExpectEnlarged(ReadPng(pixmap::EncodePng(map, 1)), map, 1);
    ExpectEnlarged(ReadPng(pixmap::EncodePng(map, 3)), map, 3);
}

TEST(PngWriter, CompressesALargeImage) {
    std::string text = "pixmap 32 32 4\nk 000000\nR FF0000\nb 0000FF\n---\n";
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) text += "kRb"[(x + y * 5) % 3];
        text += "\n";
    }
    auto map = pixmap::Parse(text, "big");
    auto png = ReadPng(pixmap::EncodePng(map, 8));  // 256 x 256: about 197 000 raw bytes
    // Raw data is 256 rows of 1 + 768 bytes, 196864 in all, so the compressed stream may take at
    // most 9843 bytes.
    EXPECT_LT(png.compressedBytes * 20, png.raw.size());
    ExpectEnlarged(png, map, 8);
}

// The desktop's icons: the see-through colour (the bottom-left pixel's) becomes transparent,
// every other colour stays as it is, opaque, in every pixel of the enlarged square.
TEST(PngWriter, SeeThroughColourBecomesTransparent) {
    auto map =
        pixmap::Parse("pixmap 3 2 24\nm FF00FF\nk 000000\nR FF0000\n---\nkmR\nmRm\n", "mark");
    auto png = ReadPng(pixmap::EncodePng(map, 2, true));
    ASSERT_EQ(png.width, 6u);
    ASSERT_EQ(png.height, 4u);
    ASSERT_EQ(png.channels, 4u);
    ASSERT_EQ(png.raw.size(), (1 + 4 * 6u) * 4);
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 6; ++x) {
            // A row is 25 bytes: the filter byte and six pixels of four bytes.
            const std::uint8_t* p = &png.raw[y * 25 + 1 + 4 * x];
            const std::uint32_t want = map.ColorAt(x / 2, y / 2);
            // The colour is compared for transparent pixels too: they keep FF00FF and differ from
            // the others in alpha alone.
            EXPECT_EQ(std::uint32_t(p[0] << 16 | p[1] << 8 | p[2]), want) << x << "," << y;
            EXPECT_EQ(p[3], want == 0xFF00FF ? 0 : 255) << x << "," << y;
        }
    }
}

// The web app's icons: the largest whole enlargement that leaves an eighth of the side as a
// margin, centred on a transparent square.
struct SquareCase {
    // The expected scale and the top left corner of the picture, worked out for a map of 3 by 2.
    // For side 16 a margin of 2 leaves 14, which holds 3 pixels 4 times; the 12 by 8 picture then
    // starts at (16 - 12) / 2 = 2 and (16 - 8) / 2 = 4.
    int side, scale, left, top;
};
class SquareIcon : public testing::TestWithParam<SquareCase> {};

TEST_P(SquareIcon, CentresTheLargestWholeEnlargementOnATransparentSquare) {
    const auto [side, scale, left, top] = GetParam();
    auto map =
        pixmap::Parse("pixmap 3 2 24\nm FF00FF\nk 000000\nR FF0000\n---\nkmR\nmRm\n", "mark");
    auto png = ReadPng(pixmap::EncodeSquarePng(map, side));
    ASSERT_EQ(png.width, std::uint32_t(side));
    ASSERT_EQ(png.height, std::uint32_t(side));
    ASSERT_EQ(png.channels, 4u);
    const std::size_t stride = 1 + 4 * side;
    ASSERT_EQ(png.raw.size(), stride * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const std::uint8_t* p = &png.raw[y * stride + 1 + 4 * x];
            const std::uint32_t rgb = p[0] << 16 | p[1] << 8 | p[2];
            const bool inside =
                x >= left && x < left + 3 * scale && y >= top && y < top + 2 * scale;
            if (!inside) {
                // All four bytes must be zero outside the picture, so the margin is transparent
                // black, whereas a see-through pixel inside keeps its colour.
                EXPECT_EQ(rgb << 8 | p[3], 0u) << "outside at " << x << "," << y;
                continue;
            }
            const std::uint32_t want = map.ColorAt((x - left) / scale, (y - top) / scale);
            EXPECT_EQ(rgb, want) << x << "," << y;
            EXPECT_EQ(p[3], want == 0xFF00FF ? 0 : 255) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, SquareIcon,
                         testing::Values(SquareCase{8, 2, 1, 2},   // 7 / 3: twice
                                         SquareCase{16, 4, 2, 4},  // 14 / 3
                                         SquareCase{3, 1, 0, 0},   // no margin is left
                                         SquareCase{192, 56, 12, 40}),
                         [](const auto& info) { return "Side" + std::to_string(info.param.side); });

TEST(PngWriter, RefusesASquareThePictureDoesNotFit) {
    auto map = pixmap::Parse("pixmap 3 2 24\nm FF00FF\nk 000000\n---\nkmk\nmkm\n", "mark");
    // The map is 3 wide, so not even scale 1 fits a side of 2. The writer must throw rather than
    // shrink or crop the picture.
    EXPECT_THROW(pixmap::EncodeSquarePng(map, 2), std::invalid_argument);
    EXPECT_THROW(pixmap::EncodeSquarePng(map, 0), std::invalid_argument);
}

TEST(PngWriter, RefusesAScaleBelowOne) {
    auto map = Fixture(4);
    EXPECT_THROW(pixmap::EncodePng(map, 0), std::invalid_argument);
    // The limit holds with the see-through colour on as well, and for negative scales as for zero.
    EXPECT_THROW(pixmap::EncodePng(map, -2, true), std::invalid_argument);
    EXPECT_NO_THROW(pixmap::EncodePng(map, 1));
}

}  // namespace
