/*
 * Runs two BMP decoders over the same files and expects the same pictures from both, then expects
 * both to refuse damaged files with an rtl::Exception. DepthCases builds BmpFile values, which
 * supply the bytes to decode as well as the colours to get back. The suite crosses that list with
 * kDecoders, while the rejection test loops over the decoders itself.
 */
#include "tests/support/bmp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/rtl/bmp.h"
#include "platform/rtl/exception.h"
#include "tests/rtl/bmp_files.h"

namespace {

using rtl::Bitmap;
using rtltest::BmpFile;
using rtltest::Indexed;
using rtltest::Rgb;

std::vector<std::uint32_t> Sixteen() {
    return {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
            0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
}

// The desktop's decoder (SDL's) and the browser build's own must read the same pictures alike.
struct Decoder {
    const char* name;
    Bitmap (*decode)(std::span<const std::uint8_t>);
};
const Decoder kDecoders[] = {{"Sdl", &host::DecodeBmp}, {"Plain", &rtl::ReadBmp}};

struct DepthCase {
    const char* name;
    BmpFile file;
};

class DecodeDepth : public testing::TestWithParam<std::tuple<Decoder, DepthCase>> {};

TEST_P(DecodeDepth, GivesTheFilesColoursTopRowFirstAndKeepsItsDepth) {
    const BmpFile& f = std::get<1>(GetParam()).file;
    const std::vector<std::uint8_t> bytes = f.Bytes();
    const Bitmap bmp = std::get<0>(GetParam()).decode(bytes);
    EXPECT_EQ(bmp.width, f.width);
    EXPECT_EQ(bmp.height, f.height);
    EXPECT_EQ(bmp.bitsPerPixel, f.bits);
    EXPECT_EQ(bmp.pixels, f.Colours());
}

std::vector<DepthCase> DepthCases() {
    std::vector<DepthCase> cases;
    // Widths that leave padding at the end of each row.
    std::vector<std::uint32_t> bits;
    // 7 leaves 1 on division by 3, so the ones fall in columns 0, 3, 6, 9 of row 0, columns 1, 4,
    // 7 of row 1 and columns 2, 5, 8 of row 2. Unequal rows make a flipped or shifted picture
    // fail.
    for (int i = 0; i < 30; ++i) bits.push_back((i * 7 + i / 10) % 3 == 0 ? 1 : 0);
    cases.push_back({"OneBit", Indexed(10, 3, 1, {0x000000, 0xFFFFFF}, bits)});

    std::vector<std::uint32_t> nibbles;
    for (int i = 0; i < 20; ++i) nibbles.push_back(static_cast<std::uint32_t>(i % 16));
    cases.push_back({"FourBit", Indexed(5, 4, 4, Sixteen(), nibbles)});
    BmpFile uncounted = Indexed(5, 4, 4, Sixteen(), nibbles);
    uncounted.countColours = false;
    cases.push_back({"FourBitPaletteOfAllColours", uncounted});

    std::vector<std::uint32_t> grey;
    // 0x010203 is odd, so the 256 products stay distinct after the mask and a wrong index shows as
    // a wrong colour. The mask keeps the top byte 0: 255 gives 0x10100FD, stored as 0x0100FD.
    for (int i = 0; i < 256; ++i)
        grey.push_back(static_cast<std::uint32_t>(i * 0x010203) & 0xFFFFFF);
    cases.push_back({"EightBit", Indexed(3, 3, 8, grey, {0, 1, 2, 100, 101, 102, 253, 254, 255})});

    const BmpFile rgb =
        Rgb(5, 3,
            {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFEDCBA, 0x000000, 0xFFFFFF, 0x808080,
             0x010203, 0xA0B0C0, 0x0F0F0F, 0xF0F0F0, 0x00FFFF, 0xFF00FF, 0xFFFF00});
    cases.push_back({"TwentyFourBit", rgb});
    // Bytes writes the height as -3 here, while the decoded picture must report 3 and hold the
    // same pixels as the case before.
    BmpFile topDown = rgb;
    topDown.topDown = true;
    cases.push_back({"TopDownRows", topDown});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Depths, DecodeDepth,
                         testing::Combine(testing::ValuesIn(kDecoders),
                                          testing::ValuesIn(DepthCases())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name;
                         });

TEST(DecodeBmp, RejectsWhatIsNotABmp) {
    // A row of 4 pixels takes 12 bytes and needs no padding, so the pixels are 48 bytes and
    // dropping 20 leaves 28. The cut at 30 falls inside the 40-byte info header that follows the
    // 14-byte file header; offset 28 is the low byte of the bit depth.
    const std::vector<std::uint8_t> valid = Rgb(4, 4, std::vector<std::uint32_t>(16)).Bytes();

    std::vector<std::uint8_t> wrongMagic = valid;
    wrongMagic[0] = 'P';
    std::vector<std::uint8_t> shortHeader(valid.begin(), valid.begin() + 30);
    std::vector<std::uint8_t> shortPixels(valid.begin(), valid.end() - 20);
    std::vector<std::uint8_t> badDepth = valid;
    badDepth[28] = 7;

    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> bad = {
        {"empty", {}},
        {"wrong signature", wrongMagic},
        {"header cut short", shortHeader},
        {"pixels cut short", shortPixels},
        {"unknown depth", badDepth},
    };
    for (const Decoder& decoder : kDecoders) {
        for (const auto& [name, bytes] : bad) {
            try {
                decoder.decode(bytes);
                ADD_FAILURE() << decoder.name << ", " << name << ": decoded";
            } catch (const rtl::Exception& e) {
                EXPECT_NE(std::string(e.what()).find("Bitmap image is not valid"),
                          std::string::npos)
                    << decoder.name << ", " << name << ": " << e.what();
            }
        }
    }
}

}  // namespace
