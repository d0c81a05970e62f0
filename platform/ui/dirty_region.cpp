#include "platform/ui/dirty_region.h"

#include "platform/ui/graphics.h"

namespace ui {

namespace {
// Past this many separate rectangles, one that holds them all costs less to repaint.
constexpr std::size_t kMaxRects = 48;
}  // namespace

void DirtyRegion::Add(const Rect& r, const Rect& bounds) {
    const Rect c = Intersect(r, bounds);
    if (c.Empty()) return;
    for (Rect& d : rects_) {
        if (Overlaps(d, c)) {
            d = Union(d, c);
            return;
        }
    }
    rects_.push_back(c);
    if (rects_.size() > kMaxRects) {
        Rect all = rects_.front();
        for (const Rect& d : rects_) all = Union(all, d);
        rects_.assign(1, all);
    }
}

void DirtyRegion::SetAll(const Rect& bounds) {
    rects_.clear();
    if (!bounds.Empty()) rects_.push_back(bounds);
}

std::vector<Rect> DirtyRegion::Take() {
    std::vector<Rect> out;
    out.swap(rects_);
    return out;
}

}  // namespace ui
