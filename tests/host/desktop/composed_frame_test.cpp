// A frame not laid out for the window, made into the window's pixels: where it lands, what
// surrounds it, what a changed rectangle changes, and where a click on it lands back.
#include "platform/host/desktop/composed_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A frame whose every pixel says where it is: 0x00XXYY00.
std::vector<std::uint32_t> Numbered(const ui::Size& size) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < size.h; ++y)
        for (int x = 0; x < size.w; ++x)
            pixels.push_back(static_cast<std::uint32_t>(x) << 16 | static_cast<std::uint32_t>(y)
                                                                       << 8);
    return pixels;
}

std::uint32_t At(const host::ComposedFrame& c, const ui::Size& window, int x, int y) {
    return c.Pixels()[static_cast<std::size_t>(y) * window.w + x];
}

TEST(ComposedFrame, IsEnlargedByTheLargestWholeFactorUpToTheScaleInTheMiddleOnBlack) {
    struct Case {
        ui::Size frame, window;
        int scale;
        int factor, x, y;  // how it lands
    } cases[] = {
        {{4, 3}, {11, 9}, 2, 2, 1, 1},   // the scale fits
        {{4, 3}, {11, 9}, 1, 1, 3, 3},   // the window would take more than the scale
        {{4, 3}, {13, 20}, 8, 3, 0, 5},  // the width limits it
        {{4, 3}, {4, 3}, 1, 1, 0, 0},    // just fits
    };
    for (const Case& c : cases) {
        host::ComposedFrame composed;
        const std::vector<std::uint32_t> frame = Numbered(c.frame);
        const auto changed = composed.Compose(frame.data(), c.frame, c.window, c.scale, {}, true);
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_EQ(changed[0].w, c.window.w);
        EXPECT_EQ(changed[0].h, c.window.h);
        for (int y = 0; y < c.window.h; ++y)
            for (int x = 0; x < c.window.w; ++x) {
                const int fx = x - c.x, fy = y - c.y;
                const bool inside =
                    fx >= 0 && fy >= 0 && fx < c.frame.w * c.factor && fy < c.frame.h * c.factor;
                const std::uint32_t want =
                    inside
                        ? frame[static_cast<std::size_t>(fy / c.factor) * c.frame.w + fx / c.factor]
                        : 0;
                ASSERT_EQ(At(composed, c.window, x, y), want)
                    << "at " << x << "," << y << " of " << c.window.w << "x" << c.window.h;
            }
        // A click on the window lands on the frame pixel shown there, and left of it outside.
        int x = c.x + c.factor, y = c.y + 2 * c.factor;
        composed.MapBack(x, y);
        EXPECT_EQ(x, 1);
        EXPECT_EQ(y, 2);
        x = c.x - 1;
        y = c.y;
        composed.MapBack(x, y);
        EXPECT_LT(x, 0);
    }
}

TEST(ComposedFrame, ScaledDownEachWindowPixelAveragesTheFramePixelsUnderIt) {
    // 4 x 2 frame pixels into a 2 x 1 window: each window pixel is a 2 x 2 block.
    const std::vector<std::uint32_t> frame = {0x000000, 0xFFFFFF, 0x102030, 0x102030,
                                              0xFFFFFF, 0x000000, 0x102030, 0x506070};
    host::ComposedFrame composed;
    composed.Compose(frame.data(), {4, 2}, {2, 1}, 1, {}, true);
    EXPECT_EQ(At(composed, {2, 1}, 0, 0), 0x808080u);  // 127.5 rounds up
    EXPECT_EQ(At(composed, {2, 1}, 1, 0), 0x203040u);
    int x = 1, y = 0;
    composed.MapBack(x, y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 0);
}

TEST(ComposedFrame, AChangedRectangleChangesOnlyTheWindowPixelsItReaches) {
    const ui::Size frameSize{4, 3}, window{11, 9};
    std::vector<std::uint32_t> frame = Numbered(frameSize);
    host::ComposedFrame composed;
    composed.Compose(frame.data(), frameSize, window, 2, {}, true);
    frame[1 * 4 + 2] = 0xABCDEF;
    frame[0] = 0x123456;  // changed, but not said to be
    const ui::Rect dirty[] = {{2, 1, 1, 1}};
    const auto changed = composed.Compose(frame.data(), frameSize, window, 2, dirty, false);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].x, 1 + 4);
    EXPECT_EQ(changed[0].y, 1 + 2);
    EXPECT_EQ(changed[0].w, 2);
    EXPECT_EQ(changed[0].h, 2);
    EXPECT_EQ(At(composed, window, 6, 4), 0xABCDEFu);
    EXPECT_EQ(At(composed, window, 1, 1), 0u);  // the old pixel stays until it is said to change
    // Another window size starts the window's pixels anew: all of them change.
    const auto resized = composed.Compose(frame.data(), frameSize, {12, 9}, 2, dirty, false);
    ASSERT_EQ(resized.size(), 1u);
    EXPECT_EQ(resized[0].w, 12);
    EXPECT_EQ(At(composed, {12, 9}, 2, 1), 0x123456u);
}

}  // namespace
