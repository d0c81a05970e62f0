/*
 * Turns the bytes of a BMP file into a Bitmap of 0x00RRGGBB pixels by way of SDL. The header is
 * checked and its depth read by hand; then SDL loads the picture and converts it to one 32-bit
 * format, from which the rows are copied out. A bad header or an SDL error ends in an
 * rtl::Exception.
 */
#include "platform/host/bmp.h"

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/rtl/exception.h"

namespace host {

namespace {

[[noreturn]] void Fail(const std::string& why) {
    throw rtl::Exception("Bitmap image is not valid: " + why);
}

// Works from the highest byte down, so 28 00 00 00 gives 40. There is no range check: the caller
// must have made sure of at + size.
std::uint32_t ReadLe(std::span<const std::uint8_t> b, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

Bitmap DecodeBmp(std::span<const std::uint8_t> bytes) {
    // SDL does not report the depth it decoded from, so read it from the header here.
    if (bytes.size() < 14 + 12) Fail("the file is too short");
    if (bytes[0] != 'B' || bytes[1] != 'M') Fail("no BMP signature");
    std::uint32_t infoSize = ReadLe(bytes, 14, 4);
    int bitsPerPixel = 0;
    // The 12-byte header holds 16-bit sizes, which puts the depth at 14 + 10.
    if (infoSize == 12) {
        bitsPerPixel = static_cast<int>(ReadLe(bytes, 24, 2));
    } else {
        if (infoSize < 40 || bytes.size() < 14 + 40) Fail("unknown header");
        bitsPerPixel = static_cast<int>(ReadLe(bytes, 28, 2));
    }

    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) Fail(SDL_GetError());
    // The 1 has SDL close rw even when loading fails.
    SurfacePtr loaded(SDL_LoadBMP_RW(rw, 1));
    if (!loaded) Fail(SDL_GetError());
    SurfacePtr rgb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB888, 0));
    if (!rgb) Fail(SDL_GetError());

    Bitmap bmp;
    bmp.width = rgb->w;
    bmp.height = rgb->h;
    bmp.bitsPerPixel = bitsPerPixel;
    bmp.pixels.resize(static_cast<std::size_t>(bmp.width) * bmp.height);
    SDL_LockSurface(rgb.get());
    for (int y = 0; y < bmp.height; ++y) {
        // pitch counts bytes and may exceed 4 * w, hence the byte arithmetic.
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(rgb->pixels) +
                                                   static_cast<std::size_t>(y) * rgb->pitch);
        std::uint32_t* out = bmp.pixels.data() + static_cast<std::size_t>(y) * bmp.width;
        for (int x = 0; x < bmp.width; ++x) out[x] = row[x] & 0xFFFFFF;
    }
    SDL_UnlockSurface(rgb.get());
    return bmp;
}

}  // namespace host
