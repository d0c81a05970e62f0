/*
 * Parses a BMP by hand into 0xRRGGBB pixels, top row first. BmpBitsPerPixel checks the signature
 * and header size, and ReadBmp relies on it before reading further fields. The size, palette and
 * pixel range are settled before any pixel is read, so the copying loop needs no bounds tests.
 * Header fields and palette entries go through ReadLe, which throws when they run past the end.
 */
#include "platform/host/bmp_reader.h"

#include <string>

#include "platform/rtl/exception.h"

namespace host {

namespace {

[[noreturn]] void Fail(const std::string& why) {
    throw rtl::Exception("Bitmap image is not valid: " + why);
}

// Reads size bytes (at most 4) as a little-endian number, starting from the last: 18 00 gives 0,
// then 0x18.
std::uint32_t ReadLe(std::span<const std::uint8_t> b, std::size_t at, int size) {
    if (at + static_cast<std::size_t>(size) > b.size()) Fail("the file is too short");
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

}  // namespace

int BmpBitsPerPixel(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 14 + 12) Fail("the file is too short");
    if (bytes[0] != 'B' || bytes[1] != 'M') Fail("no BMP signature");
    const std::uint32_t infoSize = ReadLe(bytes, 14, 4);
    // The 12-byte header keeps its depth at offset 24, the longer ones at 28.
    if (infoSize == 12) return static_cast<int>(ReadLe(bytes, 24, 2));
    if (infoSize < 40 || bytes.size() < 14 + 40) Fail("unknown header");
    return static_cast<int>(ReadLe(bytes, 28, 2));
}

Bitmap ReadBmp(std::span<const std::uint8_t> bytes) {
    const int bits = BmpBitsPerPixel(bytes);
    const std::uint32_t pixelsAt = ReadLe(bytes, 10, 4);
    const std::uint32_t infoSize = ReadLe(bytes, 14, 4);
    std::int64_t width = 0, height = 0;
    std::uint32_t colours = 0;
    int paletteEntry = 4;
    if (infoSize == 12) {
        width = ReadLe(bytes, 18, 2);
        height = static_cast<std::int16_t>(ReadLe(bytes, 20, 2));
        paletteEntry = 3;
    } else {
        width = static_cast<std::int32_t>(ReadLe(bytes, 18, 4));
        height = static_cast<std::int32_t>(ReadLe(bytes, 22, 4));
        if (ReadLe(bytes, 30, 4) != 0) Fail("compressed pixels");
        colours = ReadLe(bytes, 46, 4);
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        Fail("unsupported depth " + std::to_string(bits));
    // A negative height marks rows stored top-down. The value is held in 64 bits, so even the
    // lowest 32-bit height can be negated.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768) Fail("unusable size");

    std::vector<std::uint32_t> palette;
    if (bits <= 8) {
        const std::uint32_t most = 1u << bits;
        // A count of 0 stands for the full table, 256 colours at 8 bits; a larger count is cut to
        // that.
        if (colours == 0 || colours > most) colours = most;
        const std::size_t at = 14 + infoSize;
        for (std::uint32_t i = 0; i < colours; ++i) {
            const std::size_t p = at + static_cast<std::size_t>(i) * paletteEntry;
            if (p + 3 > pixelsAt) break;  // a short palette leaves the rest black
            palette.push_back(ReadLe(bytes, p, 3) & 0xFFFFFF);
        }
        // Filled up to every value a pixel can hold, so no index falls outside the palette.
        palette.resize(most, 0);
    }

    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, 16 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    // The offset is tested first because the unsigned subtraction after it would otherwise wrap.
    if (pixelsAt > bytes.size() ||
        bytes.size() - pixelsAt < stride * static_cast<std::size_t>(height))
        Fail("the pixels are cut short");

    Bitmap bmp;
    bmp.width = static_cast<int>(width);
    bmp.height = static_cast<int>(height);
    bmp.bitsPerPixel = bits;
    bmp.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < bmp.height; ++y) {
        const std::uint8_t* row =
            bytes.data() + pixelsAt +
            stride * static_cast<std::size_t>(topDown ? y : bmp.height - 1 - y);
        std::uint32_t* out = bmp.pixels.data() + static_cast<std::size_t>(y) * bmp.width;
        for (int x = 0; x < bmp.width; ++x) {
            switch (bits) {
                case 1:
                    // The leftmost pixel is the highest bit: x = 10 takes byte 1 shifted right by
                    // 5.
                    out[x] = palette[(row[x / 8] >> (7 - x % 8)) & 1];
                    break;
                case 4:
                    out[x] = palette[(row[x / 2] >> (x % 2 ? 0 : 4)) & 15];
                    break;
                case 8:
                    out[x] = palette[row[x]];
                    break;
                default: {
                    // Bytes lie blue, green, red; at 32 bits the fourth is skipped.
                    const std::uint8_t* p = row + static_cast<std::size_t>(x) * (bits / 8);
                    out[x] = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
                }
            }
        }
    }
    return bmp;
}

}  // namespace host
