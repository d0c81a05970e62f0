#pragma once
// Windows BMP files, both ways, in plain C++ for every build: reading the pictures the game is
// made of, and writing the art made at build time, the screenshots of vostrel-sim and the
// pictures of the tests. Files are written with the 40-byte info header at 96 dpi, the whole
// palette at the indexed depths, then the rows bottom-up, each padded to four bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/rtl/bitmap.h"

namespace rtl {

// Decodes an uncompressed BMP file of 1, 4, 8, 24 or 32 bits per pixel, rows bottom-up or
// top-down, with the Windows or the OS/2 header: the pictures the game is made of. Throws
// rtl::Exception ("Bitmap image is not valid: ...") for anything else.
Bitmap ReadBmp(std::span<const std::uint8_t> bytes);

// The bits per pixel a BMP file's header gives, after checking its signature and header.
// Throws as ReadBmp does.
int BmpBitsPerPixel(std::span<const std::uint8_t> bytes);

struct BmpImage {
    int width = 0;
    int height = 0;
    int bits = 24;  // 1, 4, 8 or 24
    // width * height values, top row first: palette indices, or 0x00RRGGBB at 24 bits.
    std::span<const std::uint32_t> values;
    // 0x00RRGGBB; written padded with black to 2^bits entries at the indexed depths.
    std::span<const std::uint32_t> palette;
};

std::size_t BmpFileSize(const BmpImage& image);
// The file in parts, for writing it out a few rows at a time: the bytes before the rows (the
// headers and the palette), and each row as the file holds it (y = 0 the top row, written
// last), padding included.
std::size_t BmpHeaderSize(const BmpImage& image);
void EncodeBmpHeader(const BmpImage& image, std::uint8_t* dst);
std::size_t BmpRowSize(const BmpImage& image);
void EncodeBmpRow(const BmpImage& image, int y, std::uint8_t* dst);
// Writes the file's BmpFileSize(image) bytes to dst, every one of them.
void EncodeBmpInto(const BmpImage& image, std::uint8_t* dst);
std::vector<std::uint8_t> EncodeBmp(const BmpImage& image);

}  // namespace rtl
