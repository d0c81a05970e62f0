#pragma once
// The script language of the headless runner: one command a line, parsed without touching the
// game, so that a malformed line is refused before anything of it runs.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// A line (or a command line) that cannot be run; the message says why, without the line.
class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Command {
    enum class Kind {
        Wait,
        KeyUp,
        Key,
        Type,
        Click,
        RClick,
        DblClick,
        Menu,
        Ok,
        Lose,
        Dump,
        Shot,
        KeyDown,
        MouseDown,
        MouseUp,
        MouseMove,
        Resize,
        Skip,
    };
    Kind kind = Kind::Dump;
    std::uint64_t ms = 0;    // Wait; Skip: the first due time skipped
    std::uint64_t last = 0;  // Skip: the last due time skipped
    std::uint16_t key = 0;   // KeyUp, Key, KeyDown
    unsigned shift = 0;      // KeyUp, KeyDown: host::kShift, kCtrl, kAlt
    // Click, RClick, DblClick: game-screen pixels, may be negative. MouseDown, MouseUp,
    // MouseMove: window points at scale 1, the menu bar included. Resize: the outer size.
    int x = 0, y = 0;
    bool right = false;  // MouseDown, MouseUp: the right button, else the left
    int clicks = 1;      // MouseDown: 2 for the second press of a double click
    int sound = 0;       // Lose: checked against the bank by the session
    // Type: UTF-8 as written; Menu: the item's name; Shot: the file; Skip: the timer;
    // KeyDown: the character the key typed, when the line gives it (`typed`).
    std::string text;
    bool typed = false;
};

// The character a key types on a US keyboard without shift (letters in lower case), or
// nothing for a key that types none.
std::string UsKeyText(std::uint16_t key);

// The menu items a script may name: the two bar items and the commands under them.
bool IsMenuItemName(std::string_view name);

// The timers a `skip` line may name.
bool IsTimerName(std::string_view name);

// The longest script line: far more than any command needs (a `type` line included), and a
// bound on what a line costs.
inline constexpr std::size_t kMaxLineBytes = 1 << 20;

enum class LineRead { Line, End, TooLong };

// Reads the next line of a script into `line`, without its LF; a last line without one counts.
// A line longer than kMaxLineBytes is not read further: TooLong, with `line` holding its start.
LineRead ReadLine(std::istream& script, std::string& line);

// The modifier word of keydown and keyup (`shift`, `ctrl`, `alt`, joined by '+'), as written
// back by FormatShift; "" for none.
std::string FormatShift(unsigned shift);

// The options a script carries for itself: the words of its `#! args:` lines among the
// comments and blank lines it starts with, in order. Reads that far and back to the start.
std::vector<std::string> HeaderArguments(std::istream& script);

// Parses one script line (a trailing CR is ignored). Returns nothing for a blank line or a
// comment (first non-blank character '#'). Throws ScriptError for an unknown command, a wrong
// number of arguments, a number that is not an integer or is out of range (a key code above
// 65535, any number beyond signed 32 bits, so a wait of at most 2147483647 ms; a character
// that is no Unicode scalar value), a negative wait or due time, a skip that ends before it
// starts, or an unknown menu item or timer.
std::optional<Command> ParseLine(std::string_view line);

}  // namespace sim
