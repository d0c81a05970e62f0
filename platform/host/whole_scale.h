#pragma once
// The enlargement a big screen gets, the same for the desktop window and the browser page.

#include <algorithm>
#include <cmath>

#include "platform/ui/geometry.h"

namespace host {

// The least form that shows the whole game.
constexpr ui::Size kLeastForm{800, 600};

// The largest whole scale at which a screen (or viewport) of this size still holds an
// 800 x 600 form, at least 1; the form gets the screen divided by it.
inline int WholeScaleFor(const ui::Size& screen) {
    return std::max(1, std::min(screen.w / kLeastForm.w, screen.h / kLeastForm.h));
}

// The form a window smaller than the least form gets: the least form widened or heightened to
// the window's shape, to be shown scaled down to fit it (as the browser does).
inline ui::Size FormScaledDownInto(const ui::Size& window) {
    const double f = std::min(static_cast<double>(std::max(window.w, 1)) / kLeastForm.w,
                              static_cast<double>(std::max(window.h, 1)) / kLeastForm.h);
    return {std::max(static_cast<int>(std::lround(window.w / f)), kLeastForm.w),
            std::max(static_cast<int>(std::lround(window.h / f)), kLeastForm.h)};
}

// The size a restored window takes in a work area at scale s: the least form at the largest
// scale up to s that the area holds; where not even one does, as much of it as the area holds.
inline ui::Size RestoredWindowIn(const ui::Size& area, int s) {
    for (int k = std::max(s, 1); k >= 1; --k)
        if (kLeastForm.w * k <= area.w && kLeastForm.h * k <= area.h)
            return {kLeastForm.w * k, kLeastForm.h * k};
    return {std::min(kLeastForm.w, area.w), std::min(kLeastForm.h, area.h)};
}

}  // namespace host
