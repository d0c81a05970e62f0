#pragma once
// The journal of a session: how the window's input and its late ticks become script lines
// (the recorder), how those lines become the events again (the replay in the window and
// vostrel-sim), and the reader of script files that both players use.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "app/sim/script.h"
#include "platform/ui/host.h"

namespace sim {

// The line (without its LF) that holds the window's input event, or "" for an input that no
// command holds and the game does nothing with: the middle button, text typed with Alt held,
// and the pointer's moves while no menu is open (`menuOpen`). A key press carries the
// character it typed when that is one character, else 0.
std::string InputLine(const host::Event& e, bool menuOpen);

// The line saying that the ticks of `timer` due from first to last (the timers' clock, ms)
// were skipped.
std::string SkipLine(std::string_view timer, std::uint64_t first, std::uint64_t last);

// The window's input event that a command stands for (keydown, keyup, type, mousedown,
// mouseup, mousemove, resize), or nothing for the other commands. A keydown without its
// character carries the one a US keyboard without shift types.
std::optional<host::Event> InputEvent(const Command& c);

// A script read a line at a time: a file, or standard input.
class ScriptReader {
  public:
    // Standard input.
    ScriptReader();
    // The file at path, which must be a regular file (or a pipe, when `pipes`); throws
    // ScriptError "'PATH': why" when it is something else or cannot be opened.
    ScriptReader(const std::string& path, bool pipes);

    // The next line, without its LF (a CR before it stays: ParseLine ignores it).
    LineRead Next(std::string& line);
    // The number of the line Next read last, from 1.
    long Number() const { return number_; }
    // A regular file, which can be read through and then again from its start.
    bool Rewindable() const { return regular_; }
    void Rewind();
    // Reading failed (not the end of the script).
    bool Failed() { return Stream().bad(); }
    std::istream& Stream() { return standardInput_ ? std::cin : file_; }

  private:
    std::ifstream file_;
    bool standardInput_ = false;
    bool regular_ = false;
    long number_ = 0;
};

}  // namespace sim
