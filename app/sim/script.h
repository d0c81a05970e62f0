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

namespace sim {

// A line (or a command line) that cannot be run; the message says why, without the line.
class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Command {
    enum class Kind { Wait, KeyUp, Key, Type, Click, RClick, DblClick, Menu, Ok, Lose, Dump, Shot };
    Kind kind = Kind::Dump;
    std::uint64_t ms = 0;   // Wait
    std::uint16_t key = 0;  // KeyUp, Key
    int x = 0, y = 0;       // Click, RClick, DblClick: game-screen pixels, may be negative
    int sound = 0;          // Lose: checked against the bank by the session
    std::string text;       // Type: UTF-8 as written; Menu: the item's name; Shot: the file
};

// The menu items a script may name: the two bar items and the commands under them.
bool IsMenuItemName(std::string_view name);

// The longest script line: far more than any command needs (a `type` line included), and a
// bound on what a line costs.
inline constexpr std::size_t kMaxLineBytes = 1 << 20;

enum class LineRead { Line, End, TooLong };

// Reads the next line of a script into `line`, without its LF; a last line without one counts.
// A line longer than kMaxLineBytes is not read further: TooLong, with `line` holding its start.
LineRead ReadLine(std::istream& script, std::string& line);

// Parses one script line (a trailing CR is ignored). Returns nothing for a blank line or a
// comment (first non-blank character '#'). Throws ScriptError for an unknown command, a wrong
// number of arguments, a number that is not an integer or is out of range (a key code above
// 65535, any number beyond signed 32 bits, so a wait of at most 2147483647 ms), a negative
// wait, or an unknown menu item.
std::optional<Command> ParseLine(std::string_view line);

}  // namespace sim
