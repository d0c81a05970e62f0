#pragma once
// Frames handed to the X server for a window, without SDL's window surface.
#include <cstdint>
#include <memory>
#include <span>

#include "platform/ui/geometry.h"

struct SDL_Window;

namespace host {

// Frames drawn into the window through its X connection, the pixels inside the requests: the
// server keeps its own copy, so the next frame can be drawn at once and nothing waits for the
// server. (A shared-memory image costs a round trip after every frame, until the server is
// done reading it.) Works without the shared-memory extension, as on a remote display.
class XFrameOut {
  public:
    // Null when the window is not on X, or its pixels are not 32-bit 0x00RRGGBB.
    static std::unique_ptr<XFrameOut> For(SDL_Window* window);
    // Frees what it holds on the connection: before the window and the connection go.
    ~XFrameOut();
    XFrameOut(const XFrameOut&) = delete;
    XFrameOut& operator=(const XFrameOut&) = delete;
    // Sends the rectangles of `pixels` (width x height 0x00RRGGBB, top row first), each to the
    // same place in the window, and fills `black` with black. XEventWait::Flush sends them.
    void Put(const std::uint32_t* pixels, int width, int height, std::span<const host::Rect> rects,
             std::span<const host::Rect> black);

  private:
    XFrameOut() = default;
    void DropImage();
    void* display_ = nullptr;
    unsigned long window_ = 0;
    void* gc_ = nullptr;
    void* visual_ = nullptr;
    int depth_ = 0;
    void* image_ = nullptr;  // an XImage over the pixels of the last Put
};

}  // namespace host
