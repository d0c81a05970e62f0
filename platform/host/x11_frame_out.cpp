/*
 * Draws frames into an X window with plain XPutImage requests. For accepts a window only if its
 * pixels have the same layout as the caller's 32-bit words, so Put never converts colours. Put
 * fills the black areas, then sends the changed rectangles through an XImage that it keeps from
 * one call to the next and that points at the caller's memory.
 */
#include "platform/host/x11_frame_out.h"

#include <vector>

#include "platform/host/x11_window_of.h"

#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
#include <X11/Xutil.h>
#endif

namespace host {

#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
std::unique_ptr<XFrameOut> XFrameOut::For(SDL_Window* window) {
    const std::optional<XWindowOf> x = OnX(window);
    if (!x) return nullptr;
    Display* display = x->display;
    const Window w = x->window;
    // SDL may pick a DirectColor visual, whose colour maps it fills so that pixel values mean
    // the same as in TrueColor.
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, w, &a) || !a.visual ||
        (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor) ||
        a.visual->red_mask != 0xFF0000 || a.visual->green_mask != 0xFF00 ||
        a.visual->blue_mask != 0xFF)
        return nullptr;
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool words = false;
    // The depth counts the colour bits, not the storage: pixels of depth 24 may take 24 or 32 bits
    // each, and only 32 matches the caller's words.
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == a.depth) words = formats[i].bits_per_pixel == 32;
    if (formats) XFree(formats);
    if (!words) return nullptr;
    std::unique_ptr<XFrameOut> out(new XFrameOut());
    out->display_ = display;
    out->window_ = w;
    out->visual_ = a.visual;
    out->depth_ = a.depth;
    XGCValues v{};
    v.graphics_exposures = False;
    v.foreground = 0;  // black, in a 0x00RRGGBB visual
    out->gc_ = XCreateGC(display, w, GCGraphicsExposures | GCForeground, &v);
    // The early return destroys the half-made object, whose destructor skips the missing image and
    // context.
    if (!out->gc_) return nullptr;
    return out;
}

XFrameOut::~XFrameOut() {
    DropImage();
    if (gc_) XFreeGC(static_cast<Display*>(display_), static_cast<GC>(gc_));
}

void XFrameOut::Put(const std::uint32_t* pixels, int width, int height,
                    std::span<const host::Rect> rects, std::span<const host::Rect> black) {
    auto* display = static_cast<Display*>(display_);
    auto gc = static_cast<GC>(gc_);
    if (!black.empty()) {
        std::vector<XRectangle> fill;
        for (const host::Rect& r : black)
            fill.push_back({static_cast<short>(r.x), static_cast<short>(r.y),
                            static_cast<unsigned short>(r.w), static_cast<unsigned short>(r.h)});
        XFillRectangles(display, window_, gc, fill.data(), static_cast<int>(fill.size()));
    }
    // The image only describes the caller's pixels, kept while they stay where they are;
    // Xlib copies each rectangle into its request and swaps the bytes where the server wants
    // the other order.
    auto* image = static_cast<XImage*>(image_);
    // New contents at the same address need no new image; another address or size does, since the
    // image holds the pointer and the row length (800 pixels make rows of 3200 bytes).
    if (!image || image->data != reinterpret_cast<const char*>(pixels) || image->width != width ||
        image->height != height) {
        DropImage();
        image = XCreateImage(
            display, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap, 0,
            reinterpret_cast<char*>(const_cast<std::uint32_t*>(pixels)),
            static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
        if (!image) return;
        const std::uint32_t one = 1;
        // XCreateImage assumes the server's byte order, but these words are in this machine's. A
        // little-endian machine stores 0x00112233 as 33 22 11 00, hence LSBFirst.
        image->byte_order =
            *reinterpret_cast<const unsigned char*>(&one) == 1 ? LSBFirst : MSBFirst;
        // Picks the image's access functions again, now that the byte order may differ from the
        // one they were chosen for.
        XInitImage(image);
        image_ = image;
    }
    for (const host::Rect& r : rects)
        XPutImage(display, window_, gc, image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                  static_cast<unsigned>(r.h));
}

void XFrameOut::DropImage() {
    if (auto* image = static_cast<XImage*>(image_)) {
        // XDestroyImage frees the data along with the image, so the pointer has to be cleared
        // first.
        image->data = nullptr;  // the caller's
        XDestroyImage(image);
        image_ = nullptr;
    }
}
#else
std::unique_ptr<XFrameOut> XFrameOut::For(SDL_Window*) { return nullptr; }
XFrameOut::~XFrameOut() = default;
void XFrameOut::Put(const std::uint32_t*, int, int, std::span<const host::Rect>,
                    std::span<const host::Rect>) {}
void XFrameOut::DropImage() {}
#endif

}  // namespace host
