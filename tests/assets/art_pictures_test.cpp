// The committed pixel maps: each picture has the size, depth and see-through colour that the
// scene expects, and SDL reads the BMP made from it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tools/pixmap/pixmap.h"

namespace {

// A missing file only records a failure here: the test goes on and Parse receives empty text.
// Binary mode hands it the file's bytes unchanged.
pixmap::Pixmap Load(const std::string& name) {
    std::string path = std::string(VOSTREL_ART_SOURCE_DIR) + "/" + name + ".txt";
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::stringstream text;
    text << in.rdbuf();
    return pixmap::Parse(text.str(), path);
}

// One expected row of the table below. An empty seeThrough, as for Image3 and Icon, skips the
// corner colour check in both parameterized tests.
struct Picture {
    const char* name;
    int width, height, bits;
    std::optional<std::uint32_t> seeThrough;  // the bottom-left pixel's colour, if it has one
};

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;

class ArtPicture : public testing::TestWithParam<Picture> {};

TEST_P(ArtPicture, SizeDepthAndSeeThroughColour) {
    const Picture& want = GetParam();
    auto map = Load(want.name);
    EXPECT_EQ(map.width, want.width);
    EXPECT_EQ(map.height, want.height);
    EXPECT_EQ(map.bits, want.bits);
    if (want.seeThrough) {
        // Row 0 is the top, so height - 1 is the bottom row.
        EXPECT_EQ(map.ColorAt(0, map.height - 1), *want.seeThrough);
    }
}

TEST_P(ArtPicture, SdlReadsTheBmp) {
    const Picture& want = GetParam();
    auto map = Load(want.name);
    auto bmp = pixmap::EncodeBmp(map);
    // The 1 makes SDL close the stream it reads from, but the bytes still belong to bmp, which
    // must outlive this call.
    SDL_Surface* s = SDL_LoadBMP_RW(SDL_RWFromConstMem(bmp.data(), bmp.size()), 1);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    // Only the indexed depths carry a palette, of 2 to the power of bits entries: 2 for 1 bit, 16
    // for 4, 256 for 8.
    if (want.bits < 24) {
        ASSERT_NE(s->format->palette, nullptr);
        EXPECT_EQ(s->format->palette->ncolors, 1 << want.bits);
    }
    // One 32-bit format lets the pixel check below read every depth the same way. The result is a
    // separate surface, so the loaded one can go at once.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(s);
    ASSERT_NE(rgb, nullptr) << SDL_GetError();
    EXPECT_EQ(rgb->w, want.width);
    EXPECT_EQ(rgb->h, want.height);
    if (want.seeThrough) {
        // Rows are pitch bytes apart, which is why the step down uses pitch on a byte pointer. The
        // mask then drops the unused top byte of the pixel.
        auto* bottom = static_cast<const std::uint8_t*>(rgb->pixels) + (rgb->h - 1) * rgb->pitch;
        EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(bottom) & 0xFFFFFF, *want.seeThrough);
    }
    SDL_FreeSurface(rgb);
}

// The lambda ends each test's name with its picture's name, so names must stay unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Scene, ArtPicture,
    testing::Values(Picture{"SubLeft", 66, 26, 4, kWhite}, Picture{"SubRight", 66, 26, 4, kWhite},
                    Picture{"Explode", 20, 20, 4, kWhite}, Picture{"PlaneLeft", 20, 10, 4, kWhite},
                    Picture{"PlaneRight", 20, 10, 4, kWhite}, Picture{"ManOrg", 5, 5, 1, kWhite},
                    Picture{"Bomb", 6, 6, 4, kWhite}, Picture{"SubBomb", 6, 6, 4, kWhite},
                    Picture{"BoatRight", 62, 23, 4, kWhite}, Picture{"BoatLeft", 62, 23, 4, kWhite},
                    Picture{"Boat", 62, 23, 4, kWhite}, Picture{"Image1", 600, 50, 8, kWhite},
                    Picture{"Image2", 600, 50, 8, kWhite}, Picture{"Image3", 50, 50, 24, {}},
                    Picture{"Cloud", 50, 10, 4, kBlack}, Picture{"Island", 95, 13, 4, kWhite},
                    Picture{"Wave", 6, 6, 24, kWhite}, Picture{"Icon", 32, 32, 4, {}}),
    [](const testing::TestParamInfo<Picture>& info) { return std::string(info.param.name); });

TEST(ArtPictures, ManIsBlackOnWhite) {
    auto man = Load("ManOrg");
    // The order counts too: index 0 is black, index 1 white.
    EXPECT_EQ(man.colors, (std::vector<std::uint32_t>{kBlack, kWhite}));
}

TEST(ArtPictures, SkyRunsFromDeepToLightBlue) {
    auto sky = Load("Image3");
    for (int x : {0, 25, 49}) {
        EXPECT_EQ(sky.ColorAt(x, 0), 0x0202CAu);
        EXPECT_EQ(sky.ColorAt(x, 49), 0x7373F7u);
    }
}

TEST(ArtPictures, FacingPairsAreMirrorImages) {
    // The first entry spells out std::pair because the element type is deduced from it alone.
    for (auto [left, right] : {std::pair{"SubLeft", "SubRight"},
                               {"BoatLeft", "BoatRight"},
                               {"PlaneLeft", "PlaneRight"}}) {
        auto a = Load(left), b = Load(right);
        // The loop reads b with a's bounds, so unequal sizes must stop the test first.
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        int differing = 0;
        // Only x is mirrored: in a 66-pixel row, x = 0 is compared with x = 65. Counting gives one
        // failure per pair instead of one per pixel.
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                differing += a.ColorAt(x, y) != b.ColorAt(a.width - 1 - x, y);
        EXPECT_EQ(differing, 0) << left << " and " << right;
    }
}

}  // namespace
