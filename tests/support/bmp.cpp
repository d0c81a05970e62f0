/*
 * Turns BMP bytes into an rtl::Bitmap by letting SDL decode them and convert the result to 32-bit
 * pixels, which are then copied row by row without padding. A failing SDL step ends in an
 * rtl::Exception carrying SDL's own error text, and the surfaces free themselves on the way out.
 */
#include "tests/support/bmp.h"

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/rtl/bmp.h"
#include "platform/rtl/exception.h"

namespace host {

namespace {

[[noreturn]] void Fail(const std::string& why) {
    throw rtl::Exception("Bitmap image is not valid: " + why);
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

rtl::Bitmap DecodeBmp(std::span<const std::uint8_t> bytes) {
    // SDL does not report the depth it decoded from, so it comes from the header.
    const int bitsPerPixel = rtl::BmpBitsPerPixel(bytes);

    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) Fail(SDL_GetError());
    // The 1 makes SDL close rw, on failure too, so it must not be closed again here.
    SurfacePtr loaded(SDL_LoadBMP_RW(rw, 1));
    if (!loaded) Fail(SDL_GetError());
    SurfacePtr rgb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB888, 0));
    if (!rgb) Fail(SDL_GetError());

    rtl::Bitmap bmp;
    bmp.width = rgb->w;
    bmp.height = rgb->h;
    bmp.bitsPerPixel = bitsPerPixel;
    bmp.pixels.resize(static_cast<std::size_t>(bmp.width) * bmp.height);
    SDL_LockSurface(rgb.get());
    for (int y = 0; y < bmp.height; ++y) {
        // Rows are found by pitch, in bytes, since SDL may pad them.
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(rgb->pixels) +
                                                   static_cast<std::size_t>(y) * rgb->pitch);
        std::uint32_t* out = bmp.pixels.data() + static_cast<std::size_t>(y) * bmp.width;
        // Clears the unused top byte.
        for (int x = 0; x < bmp.width; ++x) out[x] = row[x] & 0xFFFFFF;
    }
    SDL_UnlockSurface(rgb.get());
    return bmp;
}

}  // namespace host
