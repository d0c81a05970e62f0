/*
 * Builds an uncompressed BMP file in memory from palette indices or 0x00RRGGBB values. The size is
 * computed first, by the same row and palette arithmetic the encoder uses, so a buffer of that
 * size is filled exactly. The encoder moves one pointer through it: headers, palette, then the
 * rows from the bottom of the picture up.
 */
#include "platform/rtl/bmp_writer.h"

#include <cstring>

namespace rtl {

namespace {

constexpr std::uint32_t kHeaderBytes = 14 + 40;
constexpr std::uint32_t kPixelsPerMetre = 3780;  // 96 dots per inch

// An indexed depth gets its full palette, 16 entries at 4 bits, however many colours the image
// gives.
std::uint32_t PaletteEntries(const BmpImage& image) {
    return image.bits < 24 ? 1u << image.bits : 0;
}

// Rounds up to whole 32-bit words: 10 pixels at 1 bit still take 4 bytes.
std::size_t RowBytes(const BmpImage& image) {
    return ((static_cast<std::size_t>(image.width) * image.bits + 31) / 32) * 4;
}

std::uint8_t* Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    return p + 2;
}

std::uint8_t* Put32(std::uint8_t* p, std::uint32_t v) {
    return Put16(Put16(p, v & 0xFFFF), v >> 16);
}

// Blue, green, red: the byte order of a 24-bit pixel and of a palette entry.
std::uint8_t* PutBgr(std::uint8_t* p, std::uint32_t rgb) {
    p[0] = rgb & 0xFF;
    p[1] = (rgb >> 8) & 0xFF;
    p[2] = (rgb >> 16) & 0xFF;
    return p + 3;
}

}  // namespace

std::size_t BmpFileSize(const BmpImage& image) {
    return kHeaderBytes + PaletteEntries(image) * 4 + RowBytes(image) * image.height;
}

// dst must hold BmpFileSize(image) bytes, and values must hold width * height entries.
void EncodeBmpInto(const BmpImage& image, std::uint8_t* dst) {
    const std::uint32_t entries = PaletteEntries(image);
    const std::size_t stride = RowBytes(image);
    const auto offset = static_cast<std::uint32_t>(kHeaderBytes + entries * 4);
    const auto imageBytes = static_cast<std::uint32_t>(stride * image.height);

    std::uint8_t* p = dst;
    *p++ = 'B';
    *p++ = 'M';
    p = Put32(p, offset + imageBytes);
    p = Put32(p, 0);
    p = Put32(p, offset);
    p = Put32(p, 40);
    p = Put32(p, static_cast<std::uint32_t>(image.width));
    p = Put32(p, static_cast<std::uint32_t>(image.height));  // positive: rows bottom-up
    p = Put16(p, 1);
    p = Put16(p, static_cast<std::uint32_t>(image.bits));
    p = Put32(p, 0);  // uncompressed
    p = Put32(p, imageBytes);
    p = Put32(p, kPixelsPerMetre);
    p = Put32(p, kPixelsPerMetre);
    p = Put32(p, entries);
    p = Put32(p, 0);
    for (std::uint32_t n = 0; n < entries; ++n) {
        // Missing colours are still written, as black, which keeps p in step with the offset
        // already stored.
        p = PutBgr(p, n < image.palette.size() ? image.palette[n] : 0);
        *p++ = 0;
    }

    const auto width = static_cast<std::size_t>(image.width);
    for (int y = image.height; y-- > 0; p += stride) {
        const std::uint32_t* src = image.values.data() + static_cast<std::size_t>(y) * width;
        if (image.bits == 24) {
            std::uint8_t* q = p;
            for (std::size_t x = 0; x < width; ++x) q = PutBgr(q, src[x]);
            // q stands after the last pixel, so this clears the 0 to 3 bytes of padding.
            std::memset(q, 0, static_cast<std::size_t>(p + stride - q));
            continue;
        }
        std::memset(p, 0, stride);
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t bit = x * image.bits;
            // The leftmost pixel takes the highest bits: at 1 bit, x = 10 goes to byte 1 shifted
            // left by 5. Merging with |= needs the row cleared beforehand.
            p[bit / 8] |= static_cast<std::uint8_t>(src[x] << (8 - image.bits - bit % 8));
        }
    }
}

std::vector<std::uint8_t> EncodeBmp(const BmpImage& image) {
    std::vector<std::uint8_t> out(BmpFileSize(image));
    EncodeBmpInto(image, out.data());
    return out;
}

}  // namespace rtl
