#pragma once
// Windows BMP pictures.
#include <cstdint>
#include <span>

#include "platform/rtl/bitmap.h"

namespace host {

// Decodes a BMP file (1, 4, 8 or 24 bits per pixel, uncompressed; the other depths and the
// run-length encodings that SDL reads are accepted too). The result keeps the file's bits per
// pixel. Throws rtl::Exception naming the fault when the bytes are not a readable BMP.
rtl::Bitmap DecodeBmp(std::span<const std::uint8_t> bytes);

}  // namespace host
