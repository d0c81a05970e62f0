#pragma once
// The seam for decoding the pictures of the form description (BMP files). The desktop decodes
// them with SDL (platform/host); another platform brings its own.
#include <cstdint>
#include <functional>
#include <span>

#include "platform/rtl/bitmap.h"

namespace ui {

// Decodes the bytes of a BMP file, keeping its bits per pixel. Throws rtl::Exception naming
// the fault when the bytes are not a readable picture.
using PictureDecoder = std::function<rtl::Bitmap(std::span<const std::uint8_t>)>;

}  // namespace ui
