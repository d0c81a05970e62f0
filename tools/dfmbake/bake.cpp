/*
 * Copies the text line by line and swaps each placeholder for the file's length and raw bytes.
 * Bake finds the line ends and asks the caller's FileSource for the bytes, while Placeholder
 * decides whether a line qualifies and splits it. Inserted bytes are never scanned again, so a
 * placeholder pattern inside a file has no effect.
 */
#include "tools/dfmbake/bake.h"

#include <stdexcept>

namespace dfmbake {

namespace {

// Splits "<prefix>{@name}" (blanks and a CR after it allowed); false for other lines.
bool Placeholder(std::string_view line, std::string_view& prefix, std::string& name) {
    std::size_t end = line.find_last_not_of(" \t\r\n");
    if (end == std::string_view::npos || line[end] != '}') return false;
    std::size_t open = line.rfind("{@", end);
    // Refuses "{@}", which has no name between the marks.
    if (open == std::string_view::npos || open + 2 >= end) return false;
    prefix = line.substr(0, open);
    name = std::string(line.substr(open + 2, end - open - 2));
    return true;
}

}  // namespace

std::string Bake(std::string_view text, const FileSource& files) {
    std::string out;
    out.reserve(text.size());
    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        ++lineNumber;
        std::size_t nl = text.find('\n', pos);
        // A last line without a newline runs to the end of the text.
        std::size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
        std::string_view line = text.substr(pos, next - pos);
        pos = next;

        std::string_view prefix;
        std::string name;
        if (!Placeholder(line, prefix, name)) {
            out += line;
            continue;
        }
        std::optional<std::vector<std::uint8_t>> bytes = files(name);
        if (!bytes) {
            throw std::runtime_error("line " + std::to_string(lineNumber) + ": no file " + name +
                                     " to bake in");
        }
        out += prefix;
        out += "{#" + std::to_string(bytes->size()) + ':';
        out.append(bytes->begin(), bytes->end());
        out += '}';
        // Puts back what followed the closing brace, such as "\r\n", so the line ending survives.
        out += line.substr(line.find_last_not_of(" \t\r\n") + 1);
    }
    return out;
}

}  // namespace dfmbake
