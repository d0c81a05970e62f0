/*
 * Puts frames into an X window by carrying their pixels inside the requests. On checks the visual
 * and the pixel layout before an object exists, and the constructor settles whether XCB can take
 * the words unchanged; a nonzero xcbRequestBytes_ then steers both Put and the flush that follows
 * it. Show converts frame rectangles to window pixels, enlarging into scaled_ first where the
 * scale is not 1, while ShowWindowPixels takes rectangles already in window pixels.
 */
#include "platform/host/desktop/x11/request_frame_out.h"

#include <X11/Xlib-xcb.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <cstring>

#include "platform/host/desktop/enlarge.h"

namespace host {

// The byte at the lowest address of the word 1 is 1 only where the least significant byte is
// stored first.
bool LittleEndian() {
    const std::uint32_t one = 1;
    return *reinterpret_cast<const unsigned char*>(&one) == 1;
}

std::vector<ui::Rect> MarginsOf(const ScaledFrame& frame) {
    const int s = frame.scale;
    const ui::Size& drawn = frame.drawn;
    const ui::Size& window = frame.window;
    std::vector<ui::Rect> black;
    // The right strip takes the full window height and the lower one stops at the drawn width, so
    // the two don't overlap: 320x200 at scale 2 in a 700x450 window gives {640, 0, 60, 450} and
    // {0, 400, 640, 50}.
    if (drawn.w * s < window.w) black.push_back({drawn.w * s, 0, window.w - drawn.w * s, window.h});
    if (drawn.h * s < window.h)
        black.push_back({0, drawn.h * s, drawn.w * s, window.h - drawn.h * s});
    return black;
}

std::unique_ptr<XRequestFrameOut> XRequestFrameOut::On(std::shared_ptr<XConnection> x) {
    Display* display = x->XDisplay();
    const ::Window w = x->XWindow();
    // SDL may pick a DirectColor visual, whose colour maps it fills so that pixel values mean
    // the same as in TrueColor.
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, w, &a) || !a.visual ||
        (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor) ||
        a.visual->red_mask != 0xFF0000 || a.visual->green_mask != 0xFF00 ||
        a.visual->blue_mask != 0xFF)
        return nullptr;
    // Depth counts a pixel's meaningful bits, not its storage: depth 24 may be kept in 24 or 32
    // bits, so the format listed for this depth decides.
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool words = false;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == a.depth) words = formats[i].bits_per_pixel == 32;
    if (formats) XFree(formats);
    if (!words) return nullptr;
    XGCValues v{};
    v.graphics_exposures = False;
    v.foreground = 0;  // black, in a 0x00RRGGBB visual
    // Made last, so that the refusals above leave nothing to free; the object's destructor frees
    // it.
    GC gc = XCreateGC(display, w, GCGraphicsExposures | GCForeground, &v);
    if (!gc) return nullptr;
    return std::unique_ptr<XRequestFrameOut>(
        new XRequestFrameOut(std::move(x), a.visual, a.depth, gc));
}

XRequestFrameOut::XRequestFrameOut(std::shared_ptr<XConnection> x, Visual* visual, int depth, GC gc)
    : x_(std::move(x)), visual_(visual), depth_(depth), gc_(gc) {
    xcb_connection_t* c = x_->Xcb();
    const xcb_setup_t* setup = c ? xcb_get_setup(c) : nullptr;
    const int ours = LittleEndian() ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    // Known already (Xlib asked at the start). A whole window goes in strips, not in one
    // request the size of the window: no copy of the window is kept, and the server starts on
    // the first strip while the rest is on its way.
    const std::size_t words = setup ? xcb_get_maximum_request_length(c) : 0;
    // The maximum length counts four-byte units, and 64 bytes are held back for the request's
    // header. 65535 units would give 262076 bytes, which the cap cuts to 131072; the smallest
    // length accepted, 4096, gives 16320.
    if (setup && setup->image_byte_order == ours && words >= 4096)
        xcbRequestBytes_ = std::min<std::size_t>(words * 4 - 64, 128 * 1024);
}

XRequestFrameOut::~XRequestFrameOut() {
    // The display must still be open for both calls; x_ holds the connection until this body is
    // done.
    DropImage();
    XFreeGC(x_->XDisplay(), gc_);
}

ui::Size XRequestFrameOut::Window(bool& lost) {
    ui::Size shown;
    SDL_GetWindowSize(x_->SdlWindow(), &shown.w, &shown.h);
    lost = false;
    return shown;
}

void XRequestFrameOut::Show(const ScaledFrame& frame, std::span<const ui::Rect> rects, bool whole) {
    const int s = frame.scale;
    out_.clear();
    // At scale 3, {10, 5, 20, 8} becomes {30, 15, 60, 24}.
    for (const ui::Rect& r : rects) out_.push_back({r.x * s, r.y * s, r.w * s, r.h * s});
    if (whole) FillBlack(MarginsOf(frame));
    if (s == 1) {
        Put(frame.pixels, frame.size.w, frame.size.h, out_);
    } else {
        // Enlarged: the window's pixels are made here first.
        const ui::Size big{frame.drawn.w * s, frame.drawn.h * s};
        // While the size stays, the buffer keeps earlier pixels and just the given rectangles are
        // enlarged again. That is enough even after a clear, as Put sends no others.
        if (scaledSize_.w != big.w || scaledSize_.h != big.h) {
            scaled_.assign(static_cast<std::size_t>(big.w) * big.h, 0);
            scaledSize_ = big;
        }
        for (const ui::Rect& r : rects)
            CopyScaled(frame.pixels, frame.size.w, r, s, scaled_.data(), big.w);
        Put(scaled_.data(), big.w, big.h, out_);
    }
    // The same test as in Put, so the flush matches the library that made the pixel requests.
    if (xcbRequestBytes_ > 0) {
        x_->FlushXcb();
    } else {
        x_->Flush();
    }
}

void XRequestFrameOut::ShowWindowPixels(const std::uint32_t* pixels, const ui::Size& window,
                                        std::span<const ui::Rect> rects) {
    Put(pixels, window.w, window.h, rects);
    if (xcbRequestBytes_ > 0) {
        x_->FlushXcb();
    } else {
        x_->Flush();
    }
}

void XRequestFrameOut::FillBlack(std::span<const ui::Rect> rects) {
    // XRectangle has 16-bit fields: positions must fit in a signed short and sizes in an unsigned
    // one, or the casts change them.
    if (rects.empty()) return;
    std::vector<XRectangle> fill;
    for (const ui::Rect& r : rects)
        fill.push_back({static_cast<short>(r.x), static_cast<short>(r.y),
                        static_cast<unsigned short>(r.w), static_cast<unsigned short>(r.h)});
    XFillRectangles(x_->XDisplay(), x_->XWindow(), gc_, fill.data(), static_cast<int>(fill.size()));
}

void XRequestFrameOut::Put(const std::uint32_t* pixels, int width, int height,
                           std::span<const ui::Rect> rects) {
    if (xcbRequestBytes_ > 0) return PutThroughXcb(pixels, width, rects);
    // The image only describes the caller's pixels, kept while they stay where they are;
    // Xlib copies each rectangle into its request and swaps the bytes where the server wants
    // the other order.
    if (!image_ || image_->data != reinterpret_cast<const char*>(pixels) ||
        image_->width != width || image_->height != height) {
        DropImage();
        XImage* image = XCreateImage(
            x_->XDisplay(), visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
            reinterpret_cast<char*>(const_cast<std::uint32_t*>(pixels)),
            static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
        if (!image) return;
        // XCreateImage fills in the server's byte order, but these words are in ours. XInitImage
        // must run after the change to choose the image's pixel routines again.
        image->byte_order = LittleEndian() ? LSBFirst : MSBFirst;
        XInitImage(image);
        image_ = image;
    }
    for (const ui::Rect& r : rects)
        XPutImage(x_->XDisplay(), x_->XWindow(), gc_, image_, r.x, r.y, r.x, r.y,
                  static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
}

void XRequestFrameOut::PutThroughXcb(const std::uint32_t* pixels, int width,
                                     std::span<const ui::Rect> rects) {
    xcb_connection_t* c = x_->Xcb();
    const auto gc = static_cast<xcb_gcontext_t>(XGContextFromGC(gc_));
    const auto window = static_cast<xcb_window_t>(x_->XWindow());
    for (const ui::Rect& r : rects) {
        // A zero width would also make the row size below zero, and the division by it invalid.
        if (r.w <= 0 || r.h <= 0) continue;
        const std::size_t row = static_cast<std::size_t>(r.w) * 4;
        // For a rectangle 640 wide a row is 2560 bytes, so a limit of 131072 allows 51 rows, and
        // 200 rows go as 51, 51, 51 and 47. At least one row is sent at a time, so the loop moves
        // on even if a row exceeds the limit.
        const int most = static_cast<int>(std::max<std::size_t>(1, xcbRequestBytes_ / row));
        for (int y = r.y; y < r.y + r.h;) {
            const int rows = std::min(most, r.y + r.h - y);
            // Source rows lie `width` words apart, while the request wants them back to back. At
            // 32 bits a pixel they need no padding between them.
            packed_.resize(static_cast<std::size_t>(r.w) * rows);
            for (int k = 0; k < rows; ++k)
                std::memcpy(&packed_[static_cast<std::size_t>(k) * r.w],
                            pixels + static_cast<std::size_t>(y + k) * width + r.x, row);
            // XCB has the bytes in its buffer or on their way before it returns.
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<std::uint16_t>(r.w),
                          static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(r.x),
                          static_cast<std::int16_t>(y), 0, static_cast<std::uint8_t>(depth_),
                          static_cast<std::uint32_t>(row * rows),
                          reinterpret_cast<const std::uint8_t*>(packed_.data()));
            y += rows;
        }
    }
}

void XRequestFrameOut::DropImage() {
    if (!image_) return;
    // XDestroyImage frees the data along with the image, so the pointer is cleared first.
    image_->data = nullptr;  // the caller's
    XDestroyImage(image_);
    image_ = nullptr;
}

}  // namespace host
