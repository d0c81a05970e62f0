#include "app/sim/bmp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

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
    // A shot is a few megabytes and scripts take many: one buffer for them all, left unfilled
    // (every byte gets written), and the file written over in place rather than truncated
    // first, so that a shot taken again under the same name reuses the file's pages.
    static std::vector<std::uint8_t> bytes;
    const rtl::BmpImage image = Image(frame);
    const std::size_t size = rtl::BmpFileSize(image);
    if (bytes.size() < size) bytes = std::vector<std::uint8_t>(size);
    rtl::EncodeBmpInto(image, bytes.data());
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    bool ok = fd >= 0;
    for (std::size_t done = 0; ok && done < size;) {
        const ssize_t n = write(fd, bytes.data() + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ok && ftruncate(fd, static_cast<off_t>(size)) == 0;
    if (fd >= 0 && close(fd) != 0) ok = false;
    if (!ok) throw ScriptError("cannot write '" + path + "'");
}

}  // namespace sim
