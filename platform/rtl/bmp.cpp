/*
 * Decodes uncompressed BMP files into 0x00RRGGBB pixels, top row first, and encodes such pixels or
 * palette indices into BMP bytes. Reading fetches the headers and palette with bounds checks; the
 * pixel rows are then read by bare pointer, which one size check before the loop covers. Writing
 * fills buffers the caller provides: header and palette, then the rows from the bottom of the
 * picture up. The size functions and the encoders share their row and palette arithmetic, so a
 * buffer sized by the one fits what the other writes.
 */
#include "platform/rtl/bmp.h"

#include <cstring>
#include <string>

#include "platform/rtl/exception.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace rtl {

namespace {

[[noreturn]] void Fail(const std::string& why) {
    throw rtl::Exception("Bitmap image is not valid: " + why);
}

// Gathers the bytes from last to first, so that the lowest address ends as the low byte: 0x10 0x27
// gives 0x2710. Reading past the end throws, so callers can fetch a field without measuring first.
std::uint32_t ReadLe(std::span<const std::uint8_t> b, std::size_t at, int size) {
    if (at + static_cast<std::size_t>(size) > b.size()) Fail("the file is too short");
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

}  // namespace

int BmpBitsPerPixel(std::span<const std::uint8_t> bytes) {
    // 26 bytes are the file header with the 12-byte info header, the shortest form accepted; the
    // longer form is measured again once its size field is known.
    if (bytes.size() < 14 + 12) Fail("the file is too short");
    if (bytes[0] != 'B' || bytes[1] != 'M') Fail("no BMP signature");
    const std::uint32_t infoSize = ReadLe(bytes, 14, 4);
    // This header keeps width and height in 16 bits each, so the depth sits at 24 instead of 28.
    if (infoSize == 12) return static_cast<int>(ReadLe(bytes, 24, 2));
    if (infoSize < 40 || bytes.size() < 14 + 40) Fail("unknown header");
    return static_cast<int>(ReadLe(bytes, 28, 2));
}

Bitmap ReadBmp(std::span<const std::uint8_t> bytes) {
    const int bits = BmpBitsPerPixel(bytes);
    const std::uint32_t pixelsAt = ReadLe(bytes, 10, 4);
    const std::uint32_t infoSize = ReadLe(bytes, 14, 4);
    // 64 bits wide, so that negating a height of -2147483648 cannot overflow before the limits
    // below turn it away.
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
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768) Fail("unusable size");

    std::vector<std::uint32_t> palette;
    if (bits <= 8) {
        const std::uint32_t most = 1u << bits;
        // Zero stands for the full palette of the depth; a larger count is cut to what an index
        // can reach.
        if (colours == 0 || colours > most) colours = most;
        const std::size_t at = 14 + infoSize;
        for (std::uint32_t i = 0; i < colours; ++i) {
            const std::size_t p = at + static_cast<std::size_t>(i) * paletteEntry;
            if (p + 3 > pixelsAt) break;  // a short palette leaves the rest black
            // Entries lie as blue, green, red, so the little-endian read gives 0x00RRGGBB
            // directly.
            palette.push_back(ReadLe(bytes, p, 3) & 0xFFFFFF);
        }
        // Full length whatever the file held: the row loop indexes it with unchecked pixel values,
        // up to 255 at 8 bits.
        palette.resize(most, 0);
    }

    // Rows are padded to whole 32-bit words: 3 pixels at 24 bits are 72 bits, rounded up to 3
    // words or 12 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    // The offset is tested first because the subtraction is unsigned and would wrap. Passing both
    // tests keeps the row pointers below inside the file.
    if (pixelsAt > bytes.size() ||
        bytes.size() - pixelsAt < stride * static_cast<std::size_t>(height))
        Fail("the pixels are cut short");

    Bitmap bmp;
    bmp.width = static_cast<int>(width);
    bmp.height = static_cast<int>(height);
    bmp.bitsPerPixel = bits;
    bmp.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < bmp.height; ++y) {
        // A bottom-up file holds the top row last: with height 10, output row 0 comes from file
        // row 9.
        const std::uint8_t* row =
            bytes.data() + pixelsAt +
            stride * static_cast<std::size_t>(topDown ? y : bmp.height - 1 - y);
        std::uint32_t* out = bmp.pixels.data() + static_cast<std::size_t>(y) * bmp.width;
        for (int x = 0; x < bmp.width; ++x) {
            switch (bits) {
                case 1:
                    // The leftmost pixel is the high bit: x = 10 takes byte 1 shifted right by 5.
                    out[x] = palette[(row[x / 8] >> (7 - x % 8)) & 1];
                    break;
                case 4:
                    out[x] = palette[(row[x / 2] >> (x % 2 ? 0 : 4)) & 15];
                    break;
                case 8:
                    out[x] = palette[row[x]];
                    break;
                // 24 and 32 bits differ in the step between pixels; the fourth byte of a 32-bit
                // pixel is ignored.
                default: {
                    const std::uint8_t* p = row + static_cast<std::size_t>(x) * (bits / 8);
                    out[x] = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
                }
            }
        }
    }
    return bmp;
}

namespace {

constexpr std::uint32_t kHeaderBytes = 14 + 40;
constexpr std::uint32_t kPixelsPerMetre = 3780;  // 96 dots per inch

// Depends on the depth alone, not on the palette given, and so does the place of the rows: 54 at
// 24 bits, 54 + 256 * 4 = 1078 at 8.
std::uint32_t PaletteEntries(const BmpImage& image) {
    return image.bits < 24 ? 1u << image.bits : 0;
}

std::size_t RowBytes(const BmpImage& image) {
    return ((static_cast<std::size_t>(image.width) * image.bits + 31) / 32) * 4;
}

// Low byte first; returns the place after the two bytes, so that calls chain through the header.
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

// A row of 24-bit pixels, exactly 3 * width bytes. A shot is a few megabytes: on x86 four
// pixels go by one shuffle (eight with AVX2), stored sixteen bytes at twelve-byte steps while
// the row has room after them, and the rest three bytes at a time.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("ssse3"))) std::size_t PackRowSsse3(const std::uint32_t* src,
                                                          std::size_t width, std::uint8_t* p) {
    // Drops the fourth byte of each pixel; -1 puts zeros in the last four bytes, which the next
    // pixels overwrite.
    const __m128i order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    std::size_t x = 0;
    // A store touches 16 bytes, a little over 5 pixels, so 6 must be left for it to stay inside
    // the row.
    for (; x + 6 <= width; x += 4, p += 12) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_shuffle_epi8(px, order));
    }
    return x;
}

// Eight pixels at a time: the shuffle packs each half to twelve bytes, a permutation closes
// the gap between the halves, and 32 bytes are stored at 24-byte steps.
__attribute__((target("avx2"))) std::size_t PackRowAvx2(const std::uint32_t* src, std::size_t width,
                                                        std::uint8_t* p) {
    const __m256i order = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                           0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    // After the shuffle, 32-bit words 3 and 7 are zeros; this brings the six data words together
    // and puts the zeros last.
    const __m256i close = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    std::size_t x = 0;
    // Four groups a turn, each stored before the next so that the overlap is overwritten in
    // order; the loop's own count and test then cost a quarter.
    for (; x + 35 <= width; x += 32, p += 96) {
        // The fourth store ends at byte 72 + 32 = 104 and 35 pixels are 105 bytes, so nothing
        // spills past the row.
        __m256i g[4];
        for (int k = 0; k < 4; ++k) {
            const __m256i px =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x + 8 * k));
            g[k] = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(px, order), close);
        }
        for (int k = 0; k < 4; ++k)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 24 * k), g[k]);
    }
    // One store is 32 bytes and 11 pixels are 33; a shorter remainder is left to the caller.
    for (; x + 11 <= width; x += 8, p += 24) {
        const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(px, order), close);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), packed);
    }
    return x;
}
#endif

// Runs the widest packer the processor has and hands the remainder down: with both present, a row
// of 50 goes 40 by AVX2, 8 by SSSE3 and 2 singly. Returns the place after the last pixel, where
// the padding begins.
std::uint8_t* PackRow24(const std::uint32_t* src, std::size_t width, std::uint8_t* p) {
    std::size_t x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    // Asked once and kept. The packers use instructions the rest of the build may not assume, so
    // they must not be called without this check.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (avx2) {
        x = PackRowAvx2(src, width, p);
        p += x * 3;
    }
    if (ssse3) {
        const std::size_t more = PackRowSsse3(src + x, width - x, p);
        x += more;
        p += more * 3;
    }
#endif
    for (; x < width; ++x) p = PutBgr(p, src[x]);
    return p;
}

}  // namespace

std::size_t BmpHeaderSize(const BmpImage& image) {
    return kHeaderBytes + PaletteEntries(image) * 4;
}

std::size_t BmpRowSize(const BmpImage& image) { return RowBytes(image); }

std::size_t BmpFileSize(const BmpImage& image) {
    return BmpHeaderSize(image) + RowBytes(image) * image.height;
}

void EncodeBmpHeader(const BmpImage& image, std::uint8_t* dst) {
    const std::uint32_t entries = PaletteEntries(image);
    const auto offset = static_cast<std::uint32_t>(BmpHeaderSize(image));
    const auto imageBytes = static_cast<std::uint32_t>(RowBytes(image) * image.height);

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
        p = PutBgr(p, n < image.palette.size() ? image.palette[n] : 0);
        *p++ = 0;
    }
}

// Finds its row from y alone, so rows can be encoded in any order; p needs BmpRowSize(image)
// bytes.
void EncodeBmpRow(const BmpImage& image, int y, std::uint8_t* p) {
    const auto width = static_cast<std::size_t>(image.width);
    const std::size_t stride = RowBytes(image);
    const std::uint32_t* src = image.values.data() + static_cast<std::size_t>(y) * width;
    if (image.bits == 24) {
        std::uint8_t* q = PackRow24(src, width, p);
        // Clears the 0 to 3 bytes of padding, so that a reused buffer leaves no old data in the
        // file.
        std::memset(q, 0, static_cast<std::size_t>(p + stride - q));
        return;
    }
    // The indices are merged in with |=, so the bytes must start at zero.
    std::memset(p, 0, stride);
    for (std::size_t x = 0; x < width; ++x) {
        const std::size_t bit = x * image.bits;
        // At 4 bits, x = 0 is shifted left by 4 and x = 1 by 0. An index must be below 2^bits, or
        // its extra bits can land in the neighbouring pixel.
        p[bit / 8] |= static_cast<std::uint8_t>(src[x] << (8 - image.bits - bit % 8));
    }
}

void EncodeBmpInto(const BmpImage& image, std::uint8_t* dst) {
    EncodeBmpHeader(image, dst);
    std::uint8_t* p = dst + BmpHeaderSize(image);
    const std::size_t stride = RowBytes(image);
    // The body sees y from height - 1 down to 0 while p moves forward, which puts the bottom row
    // first.
    for (int y = image.height; y-- > 0; p += stride) EncodeBmpRow(image, y, p);
}

std::vector<std::uint8_t> EncodeBmp(const BmpImage& image) {
    std::vector<std::uint8_t> out(BmpFileSize(image));
    EncodeBmpInto(image, out.data());
    return out;
}

}  // namespace rtl
