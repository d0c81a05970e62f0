#pragma once
// Windows BMP pictures without SDL, for the browser build.
#include <cstdint>
#include <span>

#include "platform/ui/geometry.h"

namespace host {

// Decodes an uncompressed BMP file of 1, 4, 8, 24 or 32 bits per pixel, rows bottom-up or
// top-down, with the Windows or the OS/2 header: the pictures the game is made of, to the
// same pixels as DecodeBmp gives. Throws rtl::Exception ("Bitmap image is not valid: ...")
// for anything else.
Bitmap ReadBmp(std::span<const std::uint8_t> bytes);

// The bits per pixel a BMP file's header gives, after checking its signature and header.
// Throws as ReadBmp does.
int BmpBitsPerPixel(std::span<const std::uint8_t> bytes);

}  // namespace host
