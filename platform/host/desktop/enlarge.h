#pragma once
// Frame pixels made into window pixels, each as a square of them.
#include <cstdint>
#include <vector>

#include "platform/ui/geometry.h"

namespace host {

// Copies the frame pixels of r (frame pixels, rows of `stride`) to dst, the destination's top
// left corner, each pixel as an s x s square; the destination's pixels are in SDL's `format`,
// `bpp` bytes each, in rows of `pitch` bytes. `row` is room the copy may use.
void CopyScaled(const std::uint32_t* frame, int stride, const ui::Rect& r, int s, std::uint8_t* dst,
                int pitch, std::uint32_t format, int bpp, std::vector<std::uint8_t>& row);

// The same into 0x00RRGGBB pixels in rows of `width`.
void CopyScaled(const std::uint32_t* frame, int stride, const ui::Rect& r, int s,
                std::uint32_t* dst, int width);

}  // namespace host
