#pragma once
// Rectangles and sizes: what painting, layout and the hosts share.
namespace ui {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
};

struct Size {
    int w = 0, h = 0;
};

}  // namespace ui
