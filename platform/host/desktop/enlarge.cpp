#include "platform/host/desktop/enlarge.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace host {

namespace {

// Each pixel of the s x s squares of one row of n frame pixels, in the frame's own format.
template <int S>
void WidenRow(const std::uint32_t* src, int n, std::uint32_t* to) {
    for (int x = 0; x < n; ++x, to += S)
        for (int k = 0; k < S; ++k) to[k] = src[x];
}

void WidenRow(const std::uint32_t* src, int n, int s, std::uint32_t* to) {
    switch (s) {
        case 2:
            return WidenRow<2>(src, n, to);
        case 3:
            return WidenRow<3>(src, n, to);
        case 4:
            return WidenRow<4>(src, n, to);
        default:
            for (int x = 0; x < n; ++x, to += s) std::fill_n(to, s, src[x]);
    }
}

}  // namespace

void CopyScaled(const std::uint32_t* frame, int stride, const ui::Rect& r, int s, std::uint8_t* dst,
                int pitch, std::uint32_t format, int bpp, std::vector<std::uint8_t>& row) {
    const std::uint32_t* src = frame + static_cast<std::size_t>(r.y) * stride + r.x;
    dst += static_cast<std::size_t>(r.y) * s * pitch + static_cast<std::size_t>(r.x) * s * bpp;
    if (s == 1) {
        SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, src, stride * 4, format, dst, pitch);
        return;
    }
    // Nearest neighbour, row by row. In the frame's own format (the enlarged frame for X) the
    // squares are made straight from the frame; a big screen enlarges every changed pixel of
    // every frame.
    const bool same = format == SDL_PIXELFORMAT_RGB888 && bpp == 4;
    if (!same) row.resize(static_cast<std::size_t>(r.w) * bpp);
    const std::size_t wide = static_cast<std::size_t>(r.w) * s * bpp;
    for (int y = 0; y < r.h; ++y, src += stride) {
        std::uint8_t* line = dst + static_cast<std::size_t>(y) * s * pitch;
        if (same) {
            WidenRow(src, r.w, s, reinterpret_cast<std::uint32_t*>(line));
        } else {
            SDL_ConvertPixels(r.w, 1, SDL_PIXELFORMAT_RGB888, src, r.w * 4, format, row.data(),
                              r.w * bpp);
            for (int x = 0; x < r.w; ++x) {
                const std::uint8_t* from = row.data() + static_cast<std::size_t>(x) * bpp;
                std::uint8_t* to = line + static_cast<std::size_t>(x) * s * bpp;
                for (int k = 0; k < s; ++k) std::memcpy(to + k * bpp, from, bpp);
            }
        }
        for (int k = 1; k < s; ++k)
            std::memcpy(line + static_cast<std::size_t>(k) * pitch, line, wide);
    }
}

void CopyScaled(const std::uint32_t* frame, int stride, const ui::Rect& r, int s,
                std::uint32_t* dst, int width) {
    std::vector<std::uint8_t> unused;  // the same format needs no room
    CopyScaled(frame, stride, r, s, reinterpret_cast<std::uint8_t*>(dst), width * 4,
               SDL_PIXELFORMAT_RGB888, 4, unused);
}

}  // namespace host
