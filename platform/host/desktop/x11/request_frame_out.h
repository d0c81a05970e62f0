#pragma once
// Frames whose pixels travel inside the X requests, the server keeping its own copy; for the X
// parts only.
#include <X11/Xutil.h>

#include <memory>
#include <vector>

#include "platform/host/desktop/frame_out.h"
#include "platform/host/desktop/x11/connection.h"

namespace host {

// At scale 1 a frame's rectangles are a few kB, a request costs the server's wake-up rather
// than its bytes, and a copy of the window would only take memory; enlarged, this is the way
// where the server cannot share memory (a remote one, no extension, VOSTREL_X_SHM=0).
class XRequestFrameOut final : public FrameOut {
  public:
    // Null when the window's pixels are not 32-bit 0x00RRGGBB.
    static std::unique_ptr<XRequestFrameOut> On(std::shared_ptr<XConnection> x);
    // Frees what it holds on the connection: before the window and the connection go.
    ~XRequestFrameOut() override;
    XRequestFrameOut(const XRequestFrameOut&) = delete;
    XRequestFrameOut& operator=(const XRequestFrameOut&) = delete;

    ui::Size Window(bool& lost) override;
    void Show(const ScaledFrame& frame, std::span<const ui::Rect> rects, bool whole) override;
    void ShowWindowPixels(const std::uint32_t* pixels, const ui::Size& window,
                          std::span<const ui::Rect> rects) override;

    XConnection& Connection() const { return *x_; }
    GC Gc() const { return gc_; }
    Visual* XVisual() const { return visual_; }
    int Depth() const { return depth_; }
    // Fills rects of the window with black.
    void FillBlack(std::span<const ui::Rect> rects);

  private:
    XRequestFrameOut(std::shared_ptr<XConnection> x, Visual* visual, int depth, GC gc);
    // Sends the rectangles of `pixels` (width x height 0x00RRGGBB, top row first), each to the
    // same place in the window.
    void Put(const std::uint32_t* pixels, int width, int height, std::span<const ui::Rect> rects);
    // The same through XCB, each rectangle's rows packed in one request or a few, then sent.
    void PutThroughXcb(const std::uint32_t* pixels, int width, std::span<const ui::Rect> rects);
    void DropImage();

    std::shared_ptr<XConnection> x_;
    Visual* visual_;
    int depth_;
    GC gc_;
    // The server takes the pixels' words in this machine's byte order: XCB can carry them as
    // they are, in requests of at most this many bytes (0: Xlib swaps them).
    std::size_t xcbRequestBytes_ = 0;
    std::vector<std::uint32_t> packed_;  // one request's rows
    XImage* image_ = nullptr;            // over the pixels of the last Put
    std::vector<std::uint32_t> scaled_;  // the enlarged frame
    ui::Size scaledSize_;
    std::vector<ui::Rect> out_;  // the window's rectangles shown, in window pixels
};

// The parts of the window that the frame, drawn whole from its top-left corner, does not reach:
// right of it and below it.
std::vector<ui::Rect> MarginsOf(const ScaledFrame& frame);

// Whether this byte order is little-endian, as the pixels' words are.
bool LittleEndian();

}  // namespace host
