/*
 * Parses the text map into a Pixmap and encodes that as BMP or PNG bytes. Parser goes through the
 * split lines once, with a single position handed from header to legend to rows, and throws a
 * FormatError with the line number at the first thing that does not fit. BMP layout is left to
 * rtl::EncodeBmp. Both PNG encoders enlarge the picture into filtered rows themselves and share
 * WrapPng, which compresses the rows and frames the chunks.
 */
#include "tools/pixmap/pixmap.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <sstream>
#include <stdexcept>

#include "platform/rtl/bmp.h"

namespace pixmap {

FormatError::FormatError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message), line_(line) {}

namespace {

// With both sides at this limit there are 16384 * 16384 = 2^28 pixels, so the int arithmetic in
// Pixmap::ColorAt does not overflow.
constexpr int kMaxSide = 16384;

// The text is a view into the map's text, which must outlive it; numbers start at 1, for the
// messages.
struct Line {
    std::string_view text;
    int number;
};

// A newline at the end adds no empty line: "a\nb\n" gives two lines, as "a\nb" does. A carriage
// return before the newline is dropped, or it would count as a character of the row.
std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    int number = 1;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back({line, number++});
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool IsBlank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (true) {
        i = s.find_first_not_of(" \t", i);
        if (i == std::string_view::npos) break;
        auto j = s.find_first_of(" \t", i);
        words.push_back(s.substr(i, j == std::string_view::npos ? j : j - i));
        if (j == std::string_view::npos) break;
        i = j;
    }
    return words;
}

// The whole word must be the number: "12x" fails, as do an empty word and a value that does not
// fit an int.
bool ParseInt(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Blanks and bytes outside printable ASCII are shown in hex, a tab as "byte 0x9". The mask keeps a
// negative char from printing as a sign-extended 32-bit value.
std::string Quote(char c) {
    if (c >= 0x21 && c <= 0x7E) return std::string("'") + c + "'";
    std::ostringstream s;
    s << "byte 0x" << std::hex << (static_cast<unsigned>(c) & 0xFF);
    return s.str();
}

// PNG stores its integers with the high byte first.
void PutBE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((v >> shift) & 0xFF);
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
    // The length counts the data alone, while the checksum covers the type and the data; so start
    // is taken after the length is written.
    PutBE32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBE32(out, static_cast<std::uint32_t>(
                     crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// The text from the top: the header, the legend up to "---", the rows, then nothing but blank
// lines.
class Parser {
  public:
    // The file name is held by reference and the lines point into the text, so both must outlive
    // the parser. lines_ must stay declared before lastLine_, which is computed from it.
    Parser(std::string_view text, const std::string& file)
        : lines_(SplitLines(text)),
          file_(file),
          lastLine_(lines_.empty() ? 1 : lines_.back().number) {
        legend_.fill(-1);
    }

    Pixmap Parse() {
        Header();
        while (LegendLine()) continue;
        // LegendLine has just stepped past "---", so i_ - 1 is that line.
        if (map_.colors.empty()) throw Fail(lines_[i_ - 1].number, "the legend names no colour");
        Rows();
        for (; i_ < lines_.size(); ++i_) {
            if (!IsBlank(lines_[i_].text)) {
                throw Fail(lines_[i_].number,
                           "more rows than the " + std::to_string(map_.height) + " in the header");
            }
        }
        // A member is not moved on return by itself; without the move the pixels would be copied.
        // The parser is spent afterwards.
        return std::move(map_);
    }

  private:
    FormatError Fail(int line, const std::string& message) const {
        return FormatError(file_, line, message);
    }

    // The blank test comes first because front() needs a non-empty line. '#' marks a comment only
    // as the first character of the line.
    void SkipComments() {
        while (i_ < lines_.size() && (IsBlank(lines_[i_].text) || lines_[i_].text.front() == '#'))
            ++i_;
    }

    void Header() {
        SkipComments();
        if (i_ == lines_.size()) throw Fail(lastLine_, "missing header \"pixmap W H BITS\"");
        const Line& header = lines_[i_++];
        auto words = Words(header.text);
        if (words.size() != 4 || words[0] != "pixmap")
            throw Fail(header.number, "expected header \"pixmap W H BITS\"");
        if (!ParseInt(words[1], map_.width) || map_.width < 1 || map_.width > kMaxSide)
            throw Fail(header.number, "width must be a number from 1 to 16384");
        if (!ParseInt(words[2], map_.height) || map_.height < 1 || map_.height > kMaxSide)
            throw Fail(header.number, "height must be a number from 1 to 16384");
        if (!ParseInt(words[3], map_.bits) ||
            (map_.bits != 1 && map_.bits != 4 && map_.bits != 8 && map_.bits != 24))
            throw Fail(header.number, "bits per pixel must be 1, 4, 8 or 24");
    }

    // One "c RRGGBB" line of the legend; false at its "---".
    bool LegendLine() {
        SkipComments();
        if (i_ == lines_.size()) throw Fail(lastLine_, "missing \"---\" before the rows");
        const Line& line = lines_[i_++];
        std::string_view s = line.text;
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        if (s == "---") return false;
        // Eight characters are the legend character, one blank and six digits, as in ". FFFFFF".
        if (s.size() != 8 || s[1] != ' ')
            throw Fail(line.number, "expected a legend line \"c RRGGBB\" or \"---\"");
        char c = s[0];
        // '#' does not get this far, as SkipComments takes its line. Bytes above 0x7E fail whether
        // char is signed or not.
        if (c < 0x21 || c > 0x7E)
            throw Fail(line.number, "legend character must be printable, got " + Quote(c));
        std::uint32_t rgb = 0;
        auto hex = s.substr(2);
        auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), rgb, 16);
        if (ec != std::errc() || p != hex.data() + hex.size() || hex[0] == '+' || hex[0] == '-')
            throw Fail(line.number, "colour must be six hex digits RRGGBB");
        auto& slot = legend_[static_cast<unsigned char>(c)];
        if (slot >= 0) throw Fail(line.number, "legend character " + Quote(c) + " given twice");
        // The check runs before the colour is added: at 4 bits the 17th is refused.
        if (map_.bits < 24 && map_.colors.size() == (std::size_t{1} << map_.bits)) {
            throw Fail(line.number, "too many colours for " + std::to_string(map_.bits) +
                                        " bits per pixel (at most " +
                                        std::to_string(1 << map_.bits) + ")");
        }
        // The index is the size before the push, so the first colour gets 0.
        slot = static_cast<int>(map_.colors.size());
        map_.colors.push_back(rgb);
        return true;
    }

    // Nothing is skipped between rows: a blank or comment line here is read as a row and fails on
    // its length or its characters. Trailing blanks count towards the length too.
    void Rows() {
        map_.indices.reserve(static_cast<std::size_t>(map_.width) * map_.height);
        for (int row = 0; row < map_.height; ++row, ++i_) {
            if (i_ == lines_.size()) {
                throw Fail(lastLine_, "expected " + std::to_string(map_.height) + " rows, found " +
                                          std::to_string(row));
            }
            const Line& line = lines_[i_];
            if (line.text.size() != static_cast<std::size_t>(map_.width)) {
                throw Fail(line.number, "row " + std::to_string(row + 1) + " has " +
                                            std::to_string(line.text.size()) +
                                            " characters, expected " + std::to_string(map_.width));
            }
            for (int x = 0; x < map_.width; ++x) {
                char c = line.text[x];
                // The cast keeps a byte above 0x7F from becoming a negative index into the table.
                int index = legend_[static_cast<unsigned char>(c)];
                if (index < 0) {
                    throw Fail(line.number, "unknown colour character " + Quote(c) + " in row " +
                                                std::to_string(row + 1) + ", column " +
                                                std::to_string(x + 1));
                }
                // The legend can hold at most the 93 characters from 0x21 to 0x7E without '#', so
                // an index fits a byte at 24 bits as well.
                map_.indices.push_back(static_cast<std::uint8_t>(index));
            }
        }
    }

    const std::vector<Line> lines_;
    const std::string& file_;
    const int lastLine_;
    std::size_t i_ = 0;  // the next line to read
    Pixmap map_;
    std::array<int, 256> legend_;  // the colour index of each character, -1 for none
};

}  // namespace

// The text is needed only during the call, as the Pixmap owns its colours and indices.
Pixmap Parse(std::string_view text, const std::string& file) { return Parser(text, file).Parse(); }

// At 24 bits a value is the colour itself, at the other depths its palette index: a pixel of the
// second legend colour 000000 is passed as 0 at 24 bits and as 1 at 8.
std::vector<std::uint8_t> EncodeBmp(const Pixmap& map) {
    std::vector<std::uint32_t> values(map.indices.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = map.bits == 24 ? map.colors[map.indices[i]] : map.indices[i];
    return rtl::EncodeBmp({.width = map.width,
                           .height = map.height,
                           .bits = map.bits,
                           .values = values,
                           .palette = map.colors});
}

namespace {

// raw: per row, filter byte 0 and the pixels, RGB or (alpha) RGBA.
std::vector<std::uint8_t> WrapPng(std::uint32_t width, std::uint32_t height, bool alpha,
                                  const std::vector<std::uint8_t>& raw) {
    // packed goes in as the buffer's capacity, zlib's worst case for this size, and comes back as
    // the bytes used; the resize then cuts off the rest.
    uLongf packed = compressBound(raw.size());
    std::vector<std::uint8_t> zlib(packed);
    if (compress2(zlib.data(), &packed, raw.data(), raw.size(), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib could not compress the picture");
    zlib.resize(packed);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    PutBE32(ihdr, width);
    PutBE32(ihdr, height);
    // 8 bits per channel, RGB (2) or RGBA (6), no interlace
    ihdr.insert(ihdr.end(), {8, static_cast<std::uint8_t>(alpha ? 6 : 2), 0, 0, 0});
    PutChunk(out, "IHDR", ihdr);
    PutChunk(out, "IDAT", zlib);
    PutChunk(out, "IEND", {});
    return out;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Pixmap& map, int scale, bool seeThrough) {
    if (scale < 1) throw std::invalid_argument("PNG scale must be positive");
    const std::uint32_t width = map.width * scale, height = map.height * scale;
    // Rows are stored top first, so the bottom-left pixel is in row height - 1. Colours are
    // compared by value, so two legend characters with the same RGB both turn transparent.
    const std::uint32_t clear = map.ColorAt(0, map.height - 1);
    const std::uint32_t channels = seeThrough ? 4 : 3;

    std::vector<std::uint8_t> raw;  // filter byte 0, then the pixels, per row
    raw.reserve((1 + width * channels) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        for (std::uint32_t x = 0; x < width; ++x) {
            // Whole division repeats pixels: at scale 3, columns 0 to 2 read map column 0 and
            // column 3 reads map column 1.
            const std::uint32_t rgb = map.ColorAt(x / scale, y / scale);
            raw.push_back((rgb >> 16) & 0xFF);
            raw.push_back((rgb >> 8) & 0xFF);
            raw.push_back(rgb & 0xFF);
            if (seeThrough) raw.push_back(rgb == clear ? 0 : 0xFF);
        }
    }
    return WrapPng(width, height, seeThrough, raw);
}

std::vector<std::uint8_t> EncodeSquarePng(const Pixmap& map, int side) {
    // For side 192 and a 40 x 30 map, 192 * 7 / 8 = 168 and 168 / 40 = 4, so the picture is 160 x
    // 120. For side 32 and a 30 x 30 map, 28 / 30 gives 0, raised to 1, and the picture still fits
    // with a thinner margin. The map must not be empty, or this divides by zero.
    const int scale = std::max(1, side * 7 / 8 / std::max(map.width, map.height));
    if (side < 1 || map.width * scale > side || map.height * scale > side)
        throw std::invalid_argument("the picture does not fit a square of " + std::to_string(side) +
                                    " pixels");
    // In the 192 example left is 16 and top is 36. An odd pixel left over goes to the right or the
    // bottom.
    const int left = (side - map.width * scale) / 2, top = (side - map.height * scale) / 2;
    const std::uint32_t clear = map.ColorAt(0, map.height - 1);

    std::vector<std::uint8_t> raw;
    raw.reserve((1 + 4 * static_cast<std::size_t>(side)) * side);
    for (int y = 0; y < side; ++y) {
        raw.push_back(0);
        for (int x = 0; x < side; ++x) {
            const int mx = (x - left) / scale, my = (y - top) / scale;
            // x and y are tested against the margin themselves because division rounds towards
            // zero: with left 16 and scale 4, x = 15 gives mx = 0, which would smear the first
            // column into the margin.
            if (x < left || y < top || mx >= map.width || my >= map.height) {
                raw.insert(raw.end(), {0, 0, 0, 0});
                continue;
            }
            const std::uint32_t rgb = map.ColorAt(mx, my);
            raw.insert(raw.end(),
                       {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                        static_cast<std::uint8_t>(rgb),
                        static_cast<std::uint8_t>(rgb == clear ? 0 : 0xFF)});
        }
    }
    return WrapPng(side, side, true, raw);
}

}  // namespace pixmap
