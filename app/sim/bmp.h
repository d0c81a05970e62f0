#pragma once
// Screenshots of the headless window as uncompressed 24-bit BMP files.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/graphics.h"

namespace sim {

// The frame as a BMP file: bottom row first, rows padded to four bytes, no palette.
std::vector<std::uint8_t> EncodeBmp24(const ui::Framebuffer& frame);

// Writes EncodeBmp24(frame) to path; throws sim::ScriptError when the file cannot be written.
// paintRows, when given, is called for each band of rows [top, bottom), bottom band first,
// just before the band is packed: it may paint those rows of the frame then.
void WriteBmp24(const std::string& path, const ui::Framebuffer& frame,
                const std::function<void(int top, int bottom)>& paintRows = {});

}  // namespace sim
