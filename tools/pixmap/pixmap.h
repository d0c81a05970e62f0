#pragma once
// Text pixel maps and the BMP and PNG files made from them at build time.
//
// A pixel map is a text file:
//
//   # comment lines (starting with '#') and blank lines may stand anywhere before "---"
//   pixmap W H BITS        size in pixels and colour depth: 1, 4, 8 or 24 bits per pixel
//   c RRGGBB               legend: one character per colour, RGB in hex (". FFFFFF")
//   ...
//   ---
//   H rows of exactly W legend characters, top row first
//
// A legend character is any printable ASCII character except blank and '#'. At 1, 4 and 8
// bits the legend is the palette in order (entry 0 first) and may hold at most 2, 16 or 256
// colours; the file's palette is padded with black to its full size. At 24 bits the legend
// only names the colours used, as many as wanted. Blank lines may follow the last row.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pixmap {

// A malformed map. what() reads "FILE:LINE: message".
class FormatError : public std::runtime_error {
  public:
    FormatError(const std::string& file, int line, const std::string& message);
    int Line() const { return line_; }

  private:
    int line_;
};

struct Pixmap {
    int width = 0;
    int height = 0;
    int bits = 0;                       // 1, 4, 8 or 24
    std::vector<std::uint32_t> colors;  // 0xRRGGBB, in legend order
    std::vector<std::uint8_t> indices;  // width * height legend indices, top row first

    std::uint32_t ColorAt(int x, int y) const { return colors[indices[y * width + x]]; }
};

// Reads a map; file only names it in error messages. Throws FormatError.
Pixmap Parse(std::string_view text, const std::string& file);

// An uncompressed Windows BMP: BITMAPFILEHEADER, 40-byte BITMAPINFOHEADER, the full palette
// at the paletted depths, then bottom-up rows padded to 4 bytes.
std::vector<std::uint8_t> EncodeBmp(const Pixmap& map);

// An 8-bit PNG of the map enlarged scale times, each pixel a square, compressed with zlib:
// RGB, or with seeThrough RGBA where the see-through colour (the bottom-left pixel's) is fully
// transparent and every other colour opaque. Throws std::invalid_argument unless scale is
// positive.
std::vector<std::uint8_t> EncodePng(const Pixmap& map, int scale, bool seeThrough = false);

// A see-through PNG icon of side x side pixels: the map enlarged by the largest whole factor
// that leaves an eighth of the side as a margin (a launcher may round off or shade it), at
// least 1, centred; transparent around it and where the see-through colour is. Throws
// std::invalid_argument when the map does not fit.
std::vector<std::uint8_t> EncodeSquarePng(const Pixmap& map, int side);

}  // namespace pixmap
