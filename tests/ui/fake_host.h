#pragma once
// A host for platform tests: a clock the test sets, no window, and text of fixed-width cells
// so that sizes are predictable.
#include <deque>

#include "platform/host/host.h"

class FixedText : public host::TextRenderer {
  public:
    host::Size Measure(const host::FontRequest& font, const std::string& utf8) override {
        return {static_cast<int>(utf8.size()) * 6, font.pixelHeight + 2};
    }
    host::TextMask Render(const host::FontRequest& font, const std::string& utf8) override {
        host::Size s = Measure(font, utf8);
        return {s.w, s.h, std::vector<std::uint8_t>(static_cast<std::size_t>(s.w * s.h), 255)};
    }
};

class FakeHost : public host::Host {
  public:
    std::uint64_t now = 0;
    host::Size screen{1024, 768};
    host::CursorShape cursor = host::CursorShape::Arrow;
    int presents = 0;

    std::uint64_t NowMs() override { return now; }
    std::optional<host::Event> WaitEvent(std::optional<std::uint64_t>) override { return {}; }
    void ShowWindow(const std::string&, const host::Size&, const host::Bitmap*) override {}
    host::Size Maximize() override { return screen; }
    host::Size ScreenSize() override { return screen; }
    void Present(std::span<const std::uint32_t>, const host::Size&,
                 std::span<const host::Rect>) override {
        ++presents;
    }
    void SetCursor(host::CursorShape shape) override { cursor = shape; }
    void StartTextInput() override {}
    void StopTextInput() override {}
    host::Bitmap DecodeBmp(std::span<const std::uint8_t>) override { return {}; }
    host::TextRenderer& Text() override { return text; }
    FixedText text;
};
