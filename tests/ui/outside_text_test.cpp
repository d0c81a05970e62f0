// Text that comes from outside (a high-score line of megabytes, a NUL byte, a font that
// cannot be had) is drawn clipped to its control, whole up to what shows, and never throws
// out of a paint; the frame survives a size it cannot allocate.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>

#include "platform/host/desktop/ttf_text_renderer.h"
#include "platform/rtl/exception.h"
#include "platform/ui/graphics.h"

namespace {

constexpr std::uint32_t kPaper = 0xFFFFFF;

ui::Font Arial() {
    ui::Font f;
    f.name = "Arial";
    f.pixelHeight = 13;
    return f;
}

// A frame of paper with the text drawn at (2, 2) of a control 150 x 20 at (10, 10).
ui::Framebuffer Drawn(ui::TextRenderer& text, const std::string& line) {
    ui::Framebuffer frame;
    frame.Resize(200, 40);
    ui::Canvas window(frame, &text, 0, 0, {0, 0, 200, 40});
    window.FillRect(0, 0, 200, 40, kPaper);
    window.Sub(10, 10, 150, 20).TextOut(Arial(), 2, 2, line, ui::clBlack);
    return frame;
}

TEST(OutsideText, ALineOfAnyLengthDrawsWhatShowsAndNothingBeyond) {
    host::TtfTextRenderer text;
    const std::string start = "12345 Pellox the long-winded, ";
    std::string huge = start;
    while (huge.size() < 50'000'000) huge += huge.substr(0, 1 << 20);

    ui::Framebuffer shortFrame = Drawn(text, start + start + start + start);
    ui::Framebuffer hugeFrame = Drawn(text, huge);
    EXPECT_EQ(hugeFrame.pixels, shortFrame.pixels);
    // Ink inside the control only, up to its right edge.
    bool inkAtEdge = false;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            bool ink = hugeFrame.pixels[static_cast<std::size_t>(y) * 200 + x] != kPaper;
            if (ink) {
                EXPECT_TRUE(x >= 10 && x < 160 && y >= 10 && y < 30) << x << "," << y;
            }
            inkAtEdge |= ink && x == 159;
        }
    }
    EXPECT_TRUE(inkAtEdge);
    // Measuring it is bounded too.
    EXPECT_EQ(ui::TextExtent(&text, Arial(), huge).w, ui::kMaxTextWidth);
    EXPECT_EQ(ui::TextExtent(&text, Arial(), start).w, text.Measure(Arial().Request(), start).w);
}

TEST(OutsideText, ANulByteDoesNotEndTheText) {
    host::TtfTextRenderer text;
    const std::string withNul("12\0 34", 6);
    EXPECT_GT(ui::TextExtent(&text, Arial(), withNul).w, ui::TextExtent(&text, Arial(), "12 3").w);
    EXPECT_NE(Drawn(text, withNul).pixels, Drawn(text, std::string("12")).pixels);
}

// A renderer that fails, as one without any font would.
class FailingText : public ui::TextRenderer {
  public:
    ui::Size Measure(const ui::FontRequest&, const std::string&) override {
        throw rtl::Exception("No font found for \"Arial\"");
    }
    ui::TextMask Render(const ui::FontRequest&, const std::string&) override {
        throw std::bad_alloc();
    }
};

TEST(OutsideText, TextThatCannotBeDrawnIsLeftOutWithoutThrowing) {
    FailingText text;
    ui::Framebuffer frame;
    EXPECT_NO_THROW(frame = Drawn(text, "Name?"));
    for (std::uint32_t p : frame.pixels) ASSERT_EQ(p, kPaper);
    EXPECT_NO_THROW(Drawn(text, std::string(100000, 'x')));
    EXPECT_EQ(ui::TextExtent(&text, Arial(), "Name?").w, 0);
}

TEST(FrameResize, ASizeThatCannotBeAllocatedKeepsTheOldFrame) {
    ui::Framebuffer frame;
    frame.Resize(300, 200);
    frame.pixels[300 * 200 - 1] = 0x123456;
    EXPECT_ANY_THROW(frame.Resize(INT_MAX, INT_MAX));
    EXPECT_EQ(frame.width, 300);
    EXPECT_EQ(frame.height, 200);
    ASSERT_EQ(frame.pixels.size(), 300u * 200u);
    EXPECT_EQ(frame.pixels.back(), 0x123456u);
}

}  // namespace
