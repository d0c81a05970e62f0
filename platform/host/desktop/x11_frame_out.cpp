#include "platform/host/desktop/x11_frame_out.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/desktop/x11_window_of.h"

#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
#include <X11/Xutil.h>
#if defined(VOSTREL_HAVE_XSHM)
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif
#endif

namespace host {

#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
namespace {

bool LittleEndian() {
    const std::uint32_t one = 1;
    return *reinterpret_cast<const unsigned char*>(&one) == 1;
}

#if defined(VOSTREL_HAVE_XSHM)
// A segment id means another segment, or none, to a server on another machine.
bool LocalDisplay(Display* display) {
    const char* name = DisplayString(display);
    return name && (name[0] == ':' || name[0] == '/' || std::strncmp(name, "unix:", 5) == 0);
}

bool attachRefused = false;
int NoteAttachRefused(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}
#endif

}  // namespace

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
    if (!out->gc_) return nullptr;
#if defined(VOSTREL_HAVE_XSHM)
    // The server reads the memory in its own byte order, which a local one shares with us.
    const char* shm = std::getenv("VOSTREL_X_SHM");
    out->shares_ = !(shm && std::strcmp(shm, "0") == 0) && LocalDisplay(display) &&
                   XShmQueryExtension(display) &&
                   ImageByteOrder(display) == (LittleEndian() ? LSBFirst : MSBFirst);
#endif
    return out;
}

XFrameOut::~XFrameOut() {
    DropImage();
    DropShared();
    if (gc_) XFreeGC(static_cast<Display*>(display_), static_cast<GC>(gc_));
}

#if defined(VOSTREL_HAVE_XSHM)
std::uint32_t* XFrameOut::Shared(int width, int height, bool& fresh) {
    fresh = false;
    if (!shares_ || width <= 0 || height <= 0) return nullptr;
    auto* image = static_cast<XImage*>(sharedImage_);
    if (image && image->width == width && image->height == height)
        return reinterpret_cast<std::uint32_t*>(image->data);
    DropShared();
    auto* display = static_cast<Display*>(display_);
    auto* segment = new XShmSegmentInfo{};
    segment->shmid =
        shmget(IPC_PRIVATE, static_cast<std::size_t>(width) * height * 4, IPC_CREAT | 0600);
    void* at = segment->shmid >= 0 ? shmat(segment->shmid, nullptr, 0) : nullptr;
    // Marked for removal as soon as we hold it, before any round trip to the server: it goes
    // when both sides have let go, so no kill can leave it behind. Linux lets the server
    // attach a marked segment.
    if (segment->shmid >= 0) shmctl(segment->shmid, IPC_RMID, nullptr);
    bool attached = false;
    if (at && at != reinterpret_cast<void*>(-1)) {
        segment->shmaddr = static_cast<char*>(at);
        segment->readOnly = True;
        image = XShmCreateImage(display, static_cast<Visual*>(visual_),
                                static_cast<unsigned>(depth_), ZPixmap, segment->shmaddr, segment,
                                static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (image) {
            // A server that cannot reach the memory says so with an error, told apart from
            // everything else sent before.
            XSync(display, False);
            attachRefused = false;
            auto* before = XSetErrorHandler(NoteAttachRefused);
            XShmAttach(display, segment);
            XSync(display, False);
            XSetErrorHandler(before);
            attached = !attachRefused;
        }
    }
    if (!attached) {
        if (image) {
            image->data = nullptr;
            XDestroyImage(image);
        }
        if (segment->shmaddr) shmdt(segment->shmaddr);
        delete segment;
        shares_ = false;  // the pixels go inside the requests from now on
        return nullptr;
    }
    sharedImage_ = image;
    segment_ = segment;
    fresh = true;
    return reinterpret_cast<std::uint32_t*>(image->data);
}

void XFrameOut::DropShared() {
    auto* segment = static_cast<XShmSegmentInfo*>(segment_);
    if (!segment) return;
    // The server lets go once it has read what came before; our side can go at once.
    XShmDetach(static_cast<Display*>(display_), segment);
    auto* image = static_cast<XImage*>(sharedImage_);
    image->data = nullptr;
    XDestroyImage(image);
    shmdt(segment->shmaddr);
    delete segment;
    sharedImage_ = segment_ = nullptr;
}
#else
std::uint32_t* XFrameOut::Shared(int, int, bool& fresh) {
    fresh = false;
    return nullptr;
}
void XFrameOut::DropShared() {}
#endif

void XFrameOut::Put(const std::uint32_t* pixels, int width, int height,
                    std::span<const ui::Rect> rects, std::span<const ui::Rect> black) {
    auto* display = static_cast<Display*>(display_);
    auto gc = static_cast<GC>(gc_);
    if (!black.empty()) {
        std::vector<XRectangle> fill;
        for (const ui::Rect& r : black)
            fill.push_back({static_cast<short>(r.x), static_cast<short>(r.y),
                            static_cast<unsigned short>(r.w), static_cast<unsigned short>(r.h)});
        XFillRectangles(display, window_, gc, fill.data(), static_cast<int>(fill.size()));
    }
#if defined(VOSTREL_HAVE_XSHM)
    if (auto* shared = static_cast<XImage*>(sharedImage_);
        shared && shared->data == reinterpret_cast<const char*>(pixels) && shared->width == width &&
        shared->height == height) {
        // The server reads each rectangle once it comes to the request, maybe while the next
        // frame is drawn, and sends no word when done (that word would wake the loop once more
        // a frame). The memory always holds the newest pixels and every rectangle is read
        // after it was drawn, so the window ends at every frame as drawn; a server a whole
        // frame behind shows part of a rectangle a frame early.
        for (const ui::Rect& r : rects)
            XShmPutImage(display, window_, gc, shared, r.x, r.y, r.x, r.y,
                         static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), False);
        return;
    }
#endif
    // The image only describes the caller's pixels, kept while they stay where they are;
    // Xlib copies each rectangle into its request and swaps the bytes where the server wants
    // the other order.
    auto* image = static_cast<XImage*>(image_);
    if (!image || image->data != reinterpret_cast<const char*>(pixels) || image->width != width ||
        image->height != height) {
        DropImage();
        image = XCreateImage(
            display, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap, 0,
            reinterpret_cast<char*>(const_cast<std::uint32_t*>(pixels)),
            static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
        if (!image) return;
        image->byte_order = LittleEndian() ? LSBFirst : MSBFirst;
        XInitImage(image);
        image_ = image;
    }
    for (const ui::Rect& r : rects)
        XPutImage(display, window_, gc, image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                  static_cast<unsigned>(r.h));
}

void XFrameOut::DropImage() {
    if (auto* image = static_cast<XImage*>(image_)) {
        image->data = nullptr;  // the caller's
        XDestroyImage(image);
        image_ = nullptr;
    }
}
#else
std::unique_ptr<XFrameOut> XFrameOut::For(SDL_Window*) { return nullptr; }
XFrameOut::~XFrameOut() = default;
std::uint32_t* XFrameOut::Shared(int, int, bool& fresh) {
    fresh = false;
    return nullptr;
}
void XFrameOut::DropShared() {}
void XFrameOut::Put(const std::uint32_t*, int, int, std::span<const ui::Rect>,
                    std::span<const ui::Rect>) {}
void XFrameOut::DropImage() {}
#endif

}  // namespace host
