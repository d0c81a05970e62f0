#pragma once
// Screenshots of the headless window as uncompressed 24-bit BMP files.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/graphics.h"

namespace sim {

// The frame as a BMP file: bottom row first, rows padded to four bytes, no palette.
std::vector<std::uint8_t> EncodeBmp24(const ui::Framebuffer& frame);

// Writes EncodeBmp24(frame) to path; throws sim::ScriptError when the file cannot be written.
void WriteBmp24(const std::string& path, const ui::Framebuffer& frame);

}  // namespace sim
