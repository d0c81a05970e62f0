#pragma once
// Rectangles, sizes and decoded pictures: what painting, layout and the hosts share. They
// keep the namespace of the host seam they came from, so that every use reads as before.
#include "platform/rtl/bitmap.h"

namespace host {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
};

struct Size {
    int w = 0, h = 0;
};

// A decoded picture, made by the BMP codec of the run-time library.
using Bitmap = rtl::Bitmap;

}  // namespace host
