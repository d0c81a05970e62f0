#pragma once
// A host for platform tests: a clock the test sets and no window; text of fixed-width cells
// so that sizes are predictable; pictures that decode to nothing.
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "platform/rtl/bitmap.h"
#include "platform/ui/host.h"
#include "platform/ui/text_renderer.h"

class FixedText : public ui::TextRenderer {
  public:
    ui::Size Measure(const ui::FontRequest& font, const std::string& utf8) override {
        // The width counts UTF-8 bytes, not characters: "Game" is 24 wide, but one two-byte letter
        // is 12.
        return {static_cast<int>(utf8.size()) * 6, font.pixelHeight + 2};
    }
    ui::TextMask Render(const ui::FontRequest& font, const std::string& utf8) override {
        ui::Size s = Measure(font, utf8);
        return {s.w, s.h, std::vector<std::uint8_t>(static_cast<std::size_t>(s.w * s.h), 255)};
    }
};

class FakeHost : public host::Host {
  public:
    std::uint64_t now = 0;
    ui::Size screen{1024, 768};
    host::CursorShape cursor = host::CursorShape::Arrow;
    int presents = 0;
    bool showsFrames = true;
    std::deque<host::Event> events;                       // handed out one a wait
    std::vector<std::optional<std::uint64_t>> deadlines;  // of every wait

    std::uint64_t NowMs() override { return now; }
    // Returns at once and leaves the clock alone, even when the queue is empty; a test must set
    // `now` itself before a timer can fall due.
    std::optional<host::Event> WaitEvent(std::optional<std::uint64_t> deadline) override {
        deadlines.push_back(deadline);
        if (events.empty()) return {};
        host::Event e = events.front();
        events.pop_front();
        return e;
    }
    void ShowWindow(const std::string&, const ui::Size&, const rtl::Bitmap*) override {}
    ui::Size Maximize() override { return screen; }
    bool ShowsFrames() const override { return showsFrames; }
    void Present(std::span<const std::uint32_t>, const ui::Size&,
                 std::span<const ui::Rect>) override {
        ++presents;
    }
    void SetCursor(host::CursorShape shape) override { cursor = shape; }
    void StartTextInput() override {}
    void StopTextInput() override {}
};

inline rtl::Bitmap NoPicture(std::span<const std::uint8_t>) { return {}; }
