#pragma once
// Frames handed to the X server for a window, without SDL's window surface.
#include <cstdint>
#include <memory>
#include <span>

#include "platform/ui/geometry.h"

struct SDL_Window;

namespace host {

// Frames drawn into the window through its X connection. On a local display the window's
// pixels lie in memory shared with the server, and a request only says which rectangles to
// take from it; nothing waits for the server to have read them (see Put). Elsewhere, as on a
// remote display, the pixels travel inside the requests and the server keeps its own copy.
class XFrameOut {
  public:
    // Null when the window is not on X, or its pixels are not 32-bit 0x00RRGGBB.
    // VOSTREL_X_SHM=0 leaves the shared memory out, as on a remote display.
    static std::unique_ptr<XFrameOut> For(SDL_Window* window);
    // Frees what it holds on the connection: before the window and the connection go.
    ~XFrameOut();
    XFrameOut(const XFrameOut&) = delete;
    XFrameOut& operator=(const XFrameOut&) = delete;
    // Where the window's pixels are drawn for Put (width x height 0x00RRGGBB, top row first),
    // in memory shared with the server; they stay from one frame to the next. `fresh` says
    // it was made anew and holds nothing yet. Null where the server shares no memory.
    std::uint32_t* Shared(int width, int height, bool& fresh);
    // Sends the rectangles of `pixels` (width x height 0x00RRGGBB, top row first; Shared's or
    // the caller's own), each to the same place in the window, and fills `black` with black.
    // XEventWait::Flush sends them.
    void Put(const std::uint32_t* pixels, int width, int height, std::span<const ui::Rect> rects,
             std::span<const ui::Rect> black);

  private:
    XFrameOut() = default;
    void DropImage();
    void DropShared();
    void* display_ = nullptr;
    unsigned long window_ = 0;
    void* gc_ = nullptr;
    void* visual_ = nullptr;
    int depth_ = 0;
    void* image_ = nullptr;        // an XImage over the pixels of the last Put
    bool shares_ = false;          // the server can read our memory
    void* sharedImage_ = nullptr;  // an XImage over the shared memory
    void* segment_ = nullptr;      // its XShmSegmentInfo
};

}  // namespace host
