#include "app/sim/bmp.h"

#include <fstream>
#include <memory>

#include "app/sim/script.h"
#include "platform/rtl/bmp_writer.h"

namespace sim {
namespace {

rtl::BmpImage Image(const ui::Framebuffer& frame) {
    return {.width = frame.width,
            .height = frame.height,
            .bits = 24,
            .values = frame.pixels,
            .palette = {}};
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp24(const ui::Framebuffer& frame) {
    return rtl::EncodeBmp(Image(frame));
}

void WriteBmp24(const std::string& path, const ui::Framebuffer& frame) {
    // Left unfilled: every byte gets written, and a shot is a few megabytes.
    const rtl::BmpImage image = Image(frame);
    const std::size_t size = rtl::BmpFileSize(image);
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size]);
    rtl::EncodeBmpInto(image, bytes.get());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(reinterpret_cast<const char*>(bytes.get()), static_cast<std::streamsize>(size));
    if (file) file.close();
    if (!file) throw ScriptError("cannot write '" + path + "'");
}

}  // namespace sim
