/*
 * Turns window events into the lines of a recording and parsed commands back into events, and
 * reads scripts line by line. InputLine and InputEvent are the two directions of one format, so a
 * change to one usually needs the other to follow. ScriptReader counts the lines it hands out,
 * which lets its callers name the line at fault.
 */
#include "app/sim/journal.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace sim {
namespace {

// The one character a UTF-8 text holds, or 0 when it holds none or more than one.
std::uint32_t OnlyCharacter(const std::string& text) {
    if (text.empty()) return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    // The first byte gives the length the character should have; text of any other length is not a
    // single character. The bytes after it are not checked, so the text is taken to be valid
    // UTF-8.
    const std::size_t size = s[0] < 0x80 ? 1 : s[0] < 0xE0 ? 2 : s[0] < 0xF0 ? 3 : 4;
    if (text.size() != size) return 0;
    if (size == 1) return s[0];
    // The mask keeps the first byte's payload bits. For é, C3 A9, it is 1F and leaves 3; then 3 <<
    // 6 | 29 gives E9, or 233.
    std::uint32_t c = s[0] & (0x3F >> (size - 1));
    for (std::size_t i = 1; i < size; ++i) c = c << 6 | (s[i] & 0x3F);
    return c;
}

}  // namespace

// An empty result means that the event has no line in a recording.
std::string InputLine(const host::Event& e, bool menuOpen) {
    using Type = host::Event::Type;
    auto point = [&] { return std::to_string(e.x) + " " + std::to_string(e.y); };
    auto button = [&] { return e.button == host::MouseButton::Left ? " left" : " right"; };
    auto mods = [&] { return e.shift ? " " + FormatShift(e.shift) : std::string(); };
    switch (e.type) {
        // Key 65 with the text "a" and no modifiers gives "keydown 65 97". The last number is
        // written even when it is 0.
        case Type::KeyDown:
            // The character comes from the keyboard's layout: the menus' access keys use it.
            return "keydown " + std::to_string(e.key) + mods() + " " +
                   std::to_string(OnlyCharacter(e.text));
        case Type::KeyUp:
            return "keyup " + std::to_string(e.key) + mods();
        case Type::TextInput:
            // Text typed with Alt held reaches nothing.
            if (!(e.shift & host::kAlt) && !e.text.empty()) return "type " + e.text;
            return {};
        case Type::MouseDown:
            // The middle button has no command; the game does nothing with it.
            if (e.button == host::MouseButton::Middle) return {};
            // Any count from two up is written as 2, so a triple click plays back as a double one.
            return "mousedown " + point() + button() + (e.clicks >= 2 ? " 2" : "");
        case Type::MouseUp:
            if (e.button == host::MouseButton::Middle) return {};
            return "mouseup " + point() + button();
        case Type::MouseMove:
            // Only an open menu follows the pointer.
            if (menuOpen) return "mousemove " + point();
            return {};
        case Type::Resize:
            // For a resize, x and y carry the width and height.
            return "resize " + std::to_string(e.x) + " " + std::to_string(e.y);
        default:
            return {};
    }
}

std::string SkipLine(std::string_view timer, std::uint64_t first, std::uint64_t last) {
    return "skip " + std::string(timer) + " " + std::to_string(first) + " " + std::to_string(last);
}

std::optional<host::Event> InputEvent(const Command& c) {
    using Kind = Command::Kind;
    using Type = host::Event::Type;
    // The fields are copied whatever the kind; the switch then sets the type and, where there is
    // one, the text.
    host::Event e;
    e.x = c.x;
    e.y = c.y;
    e.key = c.key;
    e.shift = c.shift;
    e.button = c.right ? host::MouseButton::Right : host::MouseButton::Left;
    e.clicks = c.clicks;
    switch (c.kind) {
        case Kind::KeyDown:
            e.type = Type::KeyDown;
            // A command that states its character keeps it, even an empty one; otherwise the text
            // is worked out from the key code.
            e.text = c.typed ? c.text : UsKeyText(c.key);
            break;
        case Kind::KeyUp:
            e.type = Type::KeyUp;
            break;
        case Kind::Type:
            e.type = Type::TextInput;
            e.text = c.text;
            break;
        case Kind::MouseDown:
            e.type = Type::MouseDown;
            break;
        case Kind::MouseUp:
            e.type = Type::MouseUp;
            break;
        case Kind::MouseMove:
            e.type = Type::MouseMove;
            break;
        case Kind::Resize:
            e.type = Type::Resize;
            break;
        default:
            // Commands that are no input, such as a dump, end here, and Recording::Next passes
            // over them.
            return std::nullopt;
    }
    return e;
}

ScriptReader::ScriptReader() : standardInput_(true) {}

ScriptReader::ScriptReader(const std::string& path, bool pipes) {
    // A folder would read as an empty script and a device as an endless one.
    struct stat info {};
    // Checked before opening, because opening a pipe for reading can block until something writes
    // to it.
    if (stat(path.c_str(), &info) != 0)
        throw ScriptError("'" + path + "': " + std::strerror(errno));
    regular_ = S_ISREG(info.st_mode);
    // Recording passes false for pipes: it reads its file through, rewinds and reads it again,
    // which a pipe does not allow.
    if (!regular_ && !(pipes && S_ISFIFO(info.st_mode)))
        throw ScriptError("'" + path + "' is not a regular file" + (pipes ? " or a pipe" : ""));
    file_.open(path, std::ios::binary);
    if (!file_) throw ScriptError("'" + path + "': cannot be opened");
}

LineRead ScriptReader::Next(std::string& line) {
    const LineRead read = ReadLine(Stream(), line);
    // A line that is too long counts as well, so an error names that very line. The end does not
    // count.
    if (read != LineRead::End) ++number_;
    return read;
}

void ScriptReader::Rewind() {
    // Must come before the seek, which does nothing on a stream still marked as failed from
    // reading to its end.
    Stream().clear();
    Stream().seekg(0);
    // The first line counts as 1 again after this.
    number_ = 0;
}

}  // namespace sim
