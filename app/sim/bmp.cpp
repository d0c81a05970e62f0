#include "app/sim/bmp.h"

#include <cstring>
#include <fstream>
#include <memory>

#include "app/sim/script.h"

namespace sim {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The file's bytes into dst, which holds BmpSize(frame) + 1 bytes: each pixel is stored as
// four bytes at three-byte steps, the fourth overwritten by the next pixel or the padding.
void EncodeInto(const ui::Framebuffer& frame, std::uint8_t* dst) {
    const std::uint32_t width = static_cast<std::uint32_t>(frame.width);
    const std::uint32_t height = static_cast<std::uint32_t>(frame.height);
    const std::uint32_t stride = (width * 3 + 3) & ~3u;
    const std::uint32_t headers = 14 + 40;
    const std::uint32_t imageSize = stride * height;

    std::vector<std::uint8_t> head;
    head.reserve(headers);
    head.push_back('B');
    head.push_back('M');
    Put32(head, headers + imageSize);
    Put32(head, 0);
    Put32(head, headers);
    Put32(head, 40);
    Put32(head, width);
    Put32(head, height);  // positive: bottom-up rows
    Put16(head, 1);
    Put16(head, 24);
    Put32(head, 0);  // no compression
    Put32(head, imageSize);
    Put32(head, 3780);  // 96 dpi in pixels per metre
    Put32(head, 3780);
    Put32(head, 0);
    Put32(head, 0);
    std::memcpy(dst, head.data(), headers);

    std::uint8_t* row = dst + headers;
    for (std::uint32_t y = height; y-- > 0; row += stride) {
        const std::uint32_t* src = frame.pixels.data() + static_cast<std::size_t>(y) * width;
        std::uint8_t* p = row;
        for (std::uint32_t x = 0; x < width; ++x, p += 3) std::memcpy(p, &src[x], 4);
        std::memset(row + width * 3, 0, stride - width * 3);
    }
}

std::size_t BmpSize(const ui::Framebuffer& frame) {
    const std::size_t stride = (static_cast<std::size_t>(frame.width) * 3 + 3) & ~std::size_t{3};
    return 14 + 40 + stride * static_cast<std::size_t>(frame.height);
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp24(const ui::Framebuffer& frame) {
    std::vector<std::uint8_t> out(BmpSize(frame) + 1);
    EncodeInto(frame, out.data());
    out.pop_back();
    return out;
}

void WriteBmp24(const std::string& path, const ui::Framebuffer& frame) {
    // Left unfilled: every byte gets written, and a shot is a few megabytes.
    const std::size_t size = BmpSize(frame);
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size + 1]);
    EncodeInto(frame, bytes.get());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(reinterpret_cast<const char*>(bytes.get()), static_cast<std::streamsize>(size));
    if (file) file.close();
    if (!file) throw ScriptError("cannot write '" + path + "'");
}

}  // namespace sim
