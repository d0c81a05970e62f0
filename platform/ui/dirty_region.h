#pragma once
// The parts of the window that changed since the last repaint: a short list of rectangles,
// overlapping ones merged, all of them merged into one when the list grows long.
#include <vector>

#include "platform/ui/geometry.h"

namespace ui {

class DirtyRegion {
  public:
    // Adds r, clipped to bounds.
    void Add(const Rect& r, const Rect& bounds);
    // The whole of bounds (nothing when it is empty).
    void SetAll(const Rect& bounds);
    void Clear() { rects_.clear(); }
    bool Empty() const { return rects_.empty(); }
    // The rectangles, leaving the region empty.
    std::vector<Rect> Take();

  private:
    std::vector<Rect> rects_;
};

}  // namespace ui
