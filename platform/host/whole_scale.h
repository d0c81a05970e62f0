#pragma once
// The enlargement a big screen gets, the same for the desktop window and the browser page.

#include <algorithm>

#include "platform/ui/geometry.h"

namespace host {

// The least form that shows the whole game.
constexpr Size kLeastForm{800, 600};

// The largest whole scale at which a screen (or viewport) of this size still holds an
// 800 x 600 form, at least 1; the form gets the screen divided by it.
inline int WholeScaleFor(const Size& screen) {
    return std::max(1, std::min(screen.w / kLeastForm.w, screen.h / kLeastForm.h));
}

}  // namespace host
