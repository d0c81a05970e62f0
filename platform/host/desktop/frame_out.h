#pragma once
// How frames reach the window on the screen.
#include <cstdint>
#include <span>

#include "platform/ui/geometry.h"

namespace host {

// A frame as the window shows it: size.w x size.h pixels 0x00RRGGBB, top row first, each shown
// as a scale x scale square at the window's top-left corner. `drawn` is the part of the frame
// that the window, of `window` pixels, holds.
struct ScaledFrame {
    const std::uint32_t* pixels = nullptr;
    ui::Size size;
    ui::Size drawn;
    int scale = 1;
    ui::Size window;
};

class FrameOut {
  public:
    virtual ~FrameOut() = default;
    // The window's pixels as the next frame finds them. `lost` says that what the window
    // showed is gone (SDL gave it a new surface), so the frame is to be shown whole.
    virtual ui::Size Window(bool& lost) = 0;
    // Shows rects (frame pixels, within drawn) of the frame; `whole` when they are all of
    // drawn and the rest of the window is to be black.
    virtual void Show(const ScaledFrame& frame, std::span<const ui::Rect> rects, bool whole) = 0;
    // Shows rects of pixels made for the window as they are (window.w x window.h, 0x00RRGGBB,
    // top row first): a frame composed for it.
    virtual void ShowWindowPixels(const std::uint32_t* pixels, const ui::Size& window,
                                  std::span<const ui::Rect> rects) = 0;
};

}  // namespace host
