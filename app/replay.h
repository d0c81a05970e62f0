#pragma once
// `vostrel --replay FILE`: a recording played back in the real window at its own speed. The
// host below the game is the real one, but its clock and its input come from the recording
// until the recording ends; then the player's input comes through again.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/sim/journal.h"
#include "platform/ui/application.h"
#include "platform/ui/host.h"

// The outer size the recording's window had when it began (its `#! args: --screen WxH`
// line), if it says.
std::optional<ui::Size> RecordedScreen(const std::string& path);

// A file that cannot be replayed; the message names the file and the line.
class ReplayError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A recording: checked whole when it is opened, then read a line at a time as the replay
// reaches it, so that it costs a line's memory whatever its length.
class Recording {
  public:
    // Opens the regular file at path and reads it through: its first line
    // `# vostrel recording 1`, then only what a recording holds (waits, key presses and
    // releases, text, the mouse, window sizes, skipped ticks, dumps and comments; a CR before
    // each LF is ignored). Throws ReplayError naming the file and the line when it is not
    // one, std::bad_alloc when memory runs out.
    explicit Recording(const std::string& path);

    struct Step {
        enum class Kind { Input, Skip, End };
        Kind kind = Kind::End;
        std::uint64_t t = 0;  // ms on the timers' clock
        host::Event event;    // Input
        sim::Command skip;    // Skip
    };
    // What comes next, in the recording's order; at its end (the time of its last wait), End,
    // and End again after that.
    Step Next();

  private:
    sim::ScriptReader reader_;
    std::string line_;
    std::uint64_t t_ = 0;
    bool ended_ = false;
};

class ReplayHost : public host::Host {
  public:
    // screen: the recorded window's size, at which the form is laid out while the recording
    // plays, whatever the real window's size; the real host shows it whole in the window.
    // Sizes the recording gives the window later are held to `most`, what a screen could give
    // it (the form's pixels at scale 1).
    ReplayHost(host::Host& real, Recording recording, ui::Size most,
               std::optional<ui::Size> screen = std::nullopt)
        : real_(real), recording_(std::move(recording)), most_(most), screen_(screen) {}

    // The game the recording plays in: its timers get the recording's skipped ticks, each
    // before the replay reaches its first due time, and a quit of the game's own while the
    // recording plays ends the replay there instead, standing still on that picture as at any
    // end (the window's closing still ends the game).
    void Attach(ui::Application& app);

    // For a host whose WaitEvent returns at once (the browser's, whose page drives the loop):
    // the replay keeps to the real clock itself, handing an input over only once its time has
    // come, and WakeAt says when the loop should run next.
    void HostNeverWaits() { hostWaits_ = false; }
    // When, on the real clock, the loop should run again, given the game's next due tick on
    // its own clock: the next recorded input or that tick while the recording plays; nothing
    // while the end stands still, as only the player's input wakes it.
    std::optional<std::uint64_t> WakeAt(std::optional<std::uint64_t> due);
    // The recording's end (or the recorded game's quit) has been reached, and the game still
    // stands on it.
    bool HoldsEnd() const { return ended_ && !released_; }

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

    void ShowWindow(const std::string& title, const ui::Size& size,
                    const rtl::Bitmap* icon) override;
    ui::Size Maximize() override;
    bool ShowsFrames() const override { return real_.ShowsFrames(); }
    void Present(std::span<const std::uint32_t> pixels, const ui::Size& size,
                 std::span<const ui::Rect> dirty) override {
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
    // The next input or the end, the skipped ticks before it handed on.
    Recording::Step& Next();

    host::Host& real_;
    Recording recording_;
    ui::Size most_;
    std::optional<ui::Size> screen_;
    // The player's first input, held back while the game takes the window's size.
    std::optional<host::Event> takeover_;
    ui::Application* app_ = nullptr;
    std::optional<Recording::Step> next_;
    bool ended_ = false;  // the recording's end, or the game's quit, has been reached
    bool hostWaits_ = true;
    bool shown_ = false;
    bool released_ = false;    // the player has the game
    std::uint64_t held_ = 0;   // how long the end stood still, ms
    std::uint64_t start_ = 0;  // the real time the recording's time 0 stands for
    std::uint64_t clock_ = 0;
    std::string title_;
};
