/*
 * Builds the window's pixels from a frame of another size. Compose has Place settle the drawn
 * size, the corner and the factors, then enlarges each rectangle with CopyScaled or averages it
 * down in ScaleDown through the Taps tables. MapBack uses the corner and factors that Place left,
 * so it answers for the frame last composed.
 */
#include "platform/host/desktop/composed_frame.h"

#include <algorithm>
#include <cmath>

#include "platform/host/desktop/enlarge.h"

namespace host {

// Each window pixel of a frame scaled down is the average of the frame pixels under it, by
// how much of it each covers: for each window column (row), the frame columns (rows) it takes.
void ComposedFrame::Taps::For(int n, int m) {
    first.assign(static_cast<std::size_t>(m), 0);
    count.assign(static_cast<std::size_t>(m), 0);
    at.assign(static_cast<std::size_t>(m), 0);
    weight.clear();
    const double step = static_cast<double>(n) / m;  // frame pixels per window pixel
    for (int i = 0; i < m; ++i) {
        // With n = 3 and m = 2 the step is 1.5: window pixel 0 covers 0 to 1.5 and takes frame
        // pixels 0 and 1 with weights 2/3 and 1/3; pixel 1 takes 1 and 2 with 1/3 and 2/3.
        // Dividing by b - a makes each set of weights add up to 1, so brightness is kept.
        const double a = i * step, b = std::min((i + 1) * step, static_cast<double>(n));
        const int from = static_cast<int>(a);
        const int last = std::min(n - 1, static_cast<int>(std::ceil(b)) - 1);
        first[i] = from;
        count[i] = last - from + 1;
        // The number of weights varies by pixel, so they lie in one flat list and this is where
        // the pixel's own begin.
        at[i] = static_cast<int>(weight.size());
        for (int k = from; k <= last; ++k)
            weight.push_back(static_cast<float>(
                (std::min(b, k + 1.0) - std::max(a, static_cast<double>(k))) / (b - a)));
    }
}

ui::Rect ComposedFrame::ScaleDown(const std::uint32_t* pixels, const ui::Size& size,
                                  const ui::Rect& r, std::uint32_t* to, int stride,
                                  const ui::Size& drawn) {
    // The window pixels that any pixel of r reaches.
    const int x0 = std::max(0, static_cast<int>(r.x * fx_) - 1);
    const int y0 = std::max(0, static_cast<int>(r.y * fy_) - 1);
    // One pixel more on each side allows for rounding in the products; the limit is drawn because
    // the taps reach no further.
    const int x1 = std::min(drawn.w, static_cast<int>(std::ceil((r.x + r.w) * fx_)) + 1);
    const int y1 = std::min(drawn.h, static_cast<int>(std::ceil((r.y + r.h) * fy_)) + 1);
    auto channel = [](float v) {
        return static_cast<std::uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
    };
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* line = to + static_cast<std::size_t>(y) * stride;
        for (int x = x0; x < x1; ++x) {
            float red = 0, green = 0, blue = 0;
            // Each window pixel is worked out anew from all its taps, which may lie outside r, so
            // the frame must be valid around the changed rectangle too.
            for (int j = 0; j < tapsY_.count[y]; ++j) {
                const std::uint32_t* src = pixels +
                                           static_cast<std::size_t>(tapsY_.first[y] + j) * size.w +
                                           tapsX_.first[x];
                const float wy = tapsY_.weight[tapsY_.at[y] + j];
                for (int i = 0; i < tapsX_.count[x]; ++i) {
                    const float w = wy * tapsX_.weight[tapsX_.at[x] + i];
                    red += w * static_cast<float>((src[i] >> 16) & 0xFF);
                    green += w * static_cast<float>((src[i] >> 8) & 0xFF);
                    blue += w * static_cast<float>(src[i] & 0xFF);
                }
            }
            line[x] = channel(red) << 16 | channel(green) << 8 | channel(blue);
        }
    }
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

ui::Size ComposedFrame::Place(const ui::Size& size, const ui::Size& window, int scale,
                              int& wholeFactor) {
    // Enlarged by a whole factor where one fits, up to the scale; else scaled down to fit.
    wholeFactor = std::min({scale, window.w / size.w, window.h / size.h});
    ui::Size drawn{size.w * wholeFactor, size.h * wholeFactor};
    if (wholeFactor < 1) {
        // A whole factor of 0 means the frame is too big in some direction. An 800 x 600 frame in
        // a 1000 x 500 window gives f = 0.833 and is drawn 667 x 500. The clamp keeps a very thin
        // frame at least one pixel wide, so Taps::For never divides by zero.
        const double f = std::min(static_cast<double>(window.w) / size.w,
                                  static_cast<double>(window.h) / size.h);
        drawn = {std::clamp(static_cast<int>(std::lround(size.w * f)), 1, window.w),
                 std::clamp(static_cast<int>(std::lround(size.h * f)), 1, window.h)};
        if (tapsFrom_.w != size.w || tapsFrom_.h != size.h || tapsTo_.w != drawn.w ||
            tapsTo_.h != drawn.h) {
            tapsX_.For(size.w, drawn.w);
            tapsY_.For(size.h, drawn.h);
            tapsFrom_ = size;
            tapsTo_ = drawn;
        }
    }
    x_ = (window.w - drawn.w) / 2;
    y_ = (window.h - drawn.h) / 2;
    // Taken from the rounded size, so the two can differ slightly: 667 / 800 against 500 / 600.
    fx_ = static_cast<double>(drawn.w) / size.w;
    fy_ = static_cast<double>(drawn.h) / size.h;
    return drawn;
}

std::span<const ui::Rect> ComposedFrame::Compose(const std::uint32_t* pixels, const ui::Size& size,
                                                 const ui::Size& window, int scale,
                                                 std::span<const ui::Rect> rects, bool whole) {
    // A resized buffer holds nothing of earlier frames, so the rectangles alone would not fill it.
    if (window_.w != window.w || window_.h != window.h) {
        pixels_.assign(static_cast<std::size_t>(window.w) * window.h, 0);
        window_ = window;
        whole = true;
    }
    int wholeFactor = 1;
    const ui::Size drawn = Place(size, window, scale, wholeFactor);
    // The frame's top-left corner in the window: both ways of drawing then count from the frame's
    // origin, with the window's width as stride.
    std::uint32_t* at = pixels_.data() + static_cast<std::size_t>(y_) * window.w + x_;
    changed_.clear();
    const ui::Rect all{0, 0, size.w, size.h};
    if (whole) {
        // Every pixel of the window: the black around the frame too.
        std::fill(pixels_.begin(), pixels_.end(), 0);
        changed_.push_back({0, 0, window.w, window.h});
    }
    for (const ui::Rect& r : whole ? std::span(&all, 1) : rects) {
        ui::Rect done{r.x * wholeFactor, r.y * wholeFactor, r.w * wholeFactor, r.h * wholeFactor};
        if (wholeFactor >= 1) {
            CopyScaled(pixels, size.w, r, wholeFactor, at, window.w);
        } else {
            done = ScaleDown(pixels, size, r, at, window.w, drawn);
        }
        // When whole, the window's full rectangle is already listed.
        if (!whole && !done.Empty()) changed_.push_back({x_ + done.x, y_ + done.y, done.w, done.h});
    }
    // The span looks into changed_, so it holds only until the next Compose.
    return changed_;
}

void ComposedFrame::MapBack(int& x, int& y) const {
    // floor rather than a plain cast keeps points left of the frame outside it: with x_ = 100 and
    // fx_ = 2, x = 99 gives -1, not 0. Nothing is clamped to the frame.
    x = static_cast<int>(std::floor((x - x_) / fx_));
    y = static_cast<int>(std::floor((y - y_) / fy_));
}

}  // namespace host
