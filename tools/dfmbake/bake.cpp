#include "tools/dfmbake/bake.h"

#include <stdexcept>

namespace dfmbake {

namespace {

constexpr std::size_t kDigitsPerLine = 64;

// Splits "<prefix>{@name}" (blanks and a CR after it allowed); false for other lines.
bool Placeholder(std::string_view line, std::string_view& prefix, std::string& name) {
    std::size_t end = line.find_last_not_of(" \t\r\n");
    if (end == std::string_view::npos || line[end] != '}') return false;
    std::size_t open = line.rfind("{@", end);
    if (open == std::string_view::npos || open + 2 >= end) return false;
    prefix = line.substr(0, open);
    name = std::string(line.substr(open + 2, end - open - 2));
    return true;
}

}  // namespace

std::string Bake(std::string_view text, const FileSource& files) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        ++lineNumber;
        std::size_t nl = text.find('\n', pos);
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
        std::string eol = line.ends_with("\r\n") ? "\r\n" : line.ends_with("\n") ? "\n" : "";
        std::string indent(prefix.substr(0, prefix.find_first_not_of(" \t")));
        indent += "  ";
        out += prefix;
        out += '{';
        for (std::size_t i = 0; i < bytes->size(); ++i) {
            if (i % (kDigitsPerLine / 2) == 0) {
                out += eol.empty() ? "\n" : eol;
                out += indent;
            }
            out += hex[(*bytes)[i] >> 4];
            out += hex[(*bytes)[i] & 15];
        }
        out += '}';
        out += eol;
    }
    return out;
}

}  // namespace dfmbake
