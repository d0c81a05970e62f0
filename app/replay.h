#pragma once
// `vostrel --replay FILE`: a recording played back in the real window at its own speed. The
// host below the game is the real one, but its clock and its input come from the recording
// until the recording ends; then the player's input comes through again.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/host.h"

struct RecordedInput {
    std::uint64_t t = 0;  // ms on the timers' clock
    host::Event event;
};

// A file that cannot be replayed; the message names the file and the line.
class ReplayError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads a whole recording (its first line `# vostrel recording 1`; then only what a recording
// holds: waits, key presses and releases, text, the mouse, window sizes, dumps and comments).
// Its end, the time of its last wait, comes last, as an Expose.
std::vector<RecordedInput> ReadRecording(const std::string& path);

// The outer size the recording's window had when it began (its `#! args: --screen WxH`
// line), if it says.
std::optional<host::Size> RecordedScreen(const std::string& path);

class ReplayHost : public host::Host {
  public:
    // screen: the recorded window's size, at which the form is laid out while the recording
    // plays, whatever the real window's size; the real host shows it whole in the window.
    ReplayHost(host::Host& real, std::vector<RecordedInput> inputs,
               std::optional<host::Size> screen = std::nullopt)
        : real_(real), inputs_(std::move(inputs)), screen_(screen) {}

    // Recorded time while the recording plays and holds its end; then the real clock, less the
    // time the end was held, so that the game goes on from there without a jump.
    std::uint64_t NowMs() override;
    std::uint64_t NowUs() override;
    // While the recording plays, the next recorded input at its time or nothing at the
    // deadline, sleeping on the real window meanwhile: its closing is passed on, the player's
    // input is dropped. At its end the game stands still, its last picture shown, until the
    // player's first key, click or text: the game then takes the real window's size and gets
    // that input.
    std::optional<host::Event> WaitEvent(std::optional<std::uint64_t> deadlineMs) override;

    void ShowWindow(const std::string& title, const host::Size& size,
                    const host::Bitmap* icon) override;
    host::Size Maximize() override;
    bool ShowsFrames() const override { return real_.ShowsFrames(); }
    void Present(std::span<const std::uint32_t> pixels, const host::Size& size,
                 std::span<const host::Rect> dirty) override {
        real_.Present(pixels, size, dirty);
    }
    void SetCursor(host::CursorShape shape) override { real_.SetCursor(shape); }
    void StartTextInput() override { real_.StartTextInput(); }
    void StopTextInput() override { real_.StopTextInput(); }

  private:
    // Only the window's closing and its need to be shown again pass while the recording lasts.
    static bool PassesThrough(const host::Event& e) {
        return e.type == host::Event::Type::Quit || e.type == host::Event::Type::Expose;
    }
    // What hands the game over to the player once the recording has ended.
    static bool TakesOver(const host::Event& e) {
        using Type = host::Event::Type;
        return e.type == Type::KeyDown || e.type == Type::KeyUp || e.type == Type::MouseDown ||
               e.type == Type::TextInput;
    }

    host::Host& real_;
    std::vector<RecordedInput> inputs_;
    std::size_t next_ = 0;
    bool shown_ = false;
    bool released_ = false;    // the player has the game
    std::uint64_t held_ = 0;   // how long the end stood still, ms
    std::uint64_t start_ = 0;  // the real time the recording's time 0 stands for
    std::uint64_t clock_ = 0;
    std::string title_;
    std::optional<host::Size> screen_;
    // The player's first input, held back while the game takes the window's size.
    std::optional<host::Event> takeover_;
};
