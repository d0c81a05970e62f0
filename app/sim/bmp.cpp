#include "app/sim/bmp.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "app/sim/script.h"
#include "platform/rtl/bmp.h"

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

void WriteBmp24(const std::string& path, const ui::Framebuffer& frame,
                const std::function<void(int top, int bottom)>& paintRows) {
    // A shot is a few megabytes and scripts take many: it goes out a few rows at a time
    // through a small buffer that stays in the cache, and the file is written over in place
    // rather than truncated first, so that a shot taken again under the same name reuses the
    // file's pages.
    constexpr std::size_t kPieceBytes = 64 << 10;
    constexpr int kBandRows = 32;
    const rtl::BmpImage image = Image(frame);
    const std::size_t size = rtl::BmpFileSize(image), row = rtl::BmpRowSize(image);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    bool ok = fd >= 0;
    auto put = [&](const std::uint8_t* bytes, std::size_t n) {
        for (std::size_t done = 0; ok && done < n;) {
            const ssize_t w = write(fd, bytes + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            ok = w > 0;
            if (ok) done += static_cast<std::size_t>(w);
        }
    };
    // Every byte of it is written before it goes out: no need to clear it first.
    const std::size_t pieceBytes = std::max(kPieceBytes, rtl::BmpHeaderSize(image) + row);
    const auto piece = std::make_unique_for_overwrite<std::uint8_t[]>(pieceBytes);
    rtl::EncodeBmpHeader(image, piece.get());
    std::size_t filled = rtl::BmpHeaderSize(image);
    int bandTop = image.height;
    for (int y = image.height; ok && y-- > 0;) {
        if (paintRows && y < bandTop) {
            bandTop = std::max(0, y + 1 - kBandRows);
            paintRows(bandTop, y + 1);
        }
        if (filled + row > pieceBytes) {
            put(piece.get(), filled);
            filled = 0;
        }
        rtl::EncodeBmpRow(image, y, piece.get() + filled);
        filled += row;
    }
    put(piece.get(), filled);
    ok = ok && ftruncate(fd, static_cast<off_t>(size)) == 0;
    if (fd >= 0 && close(fd) != 0) ok = false;
    if (!ok) throw ScriptError("cannot write '" + path + "'");
}

}  // namespace sim
