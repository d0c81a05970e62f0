// Enlarged frames in memory shared with a local X server (MIT-SHM).
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <cstdlib>
#include <cstring>

#include "platform/host/desktop/enlarge.h"
#include "platform/host/desktop/x11/parts.h"
#include "platform/host/desktop/x11/request_frame_out.h"

namespace host {

namespace {

// A segment id means another segment, or none, to a server on another machine.
bool LocalDisplay(Display* display) {
    const char* name = DisplayString(display);
    return name && (name[0] == ':' || name[0] == '/' || std::strncmp(name, "unix:", 5) == 0);
}

// Whether the server can read our memory: a local one with the extension, which reads it in its
// own byte order and shares that with us. VOSTREL_X_SHM=0 says no, as on a remote display.
bool SharesMemory(Display* display) {
    const char* shm = std::getenv("VOSTREL_X_SHM");
    return !(shm && std::strcmp(shm, "0") == 0) && LocalDisplay(display) &&
           XShmQueryExtension(display) &&
           ImageByteOrder(display) == (LittleEndian() ? LSBFirst : MSBFirst);
}

// Whether the server takes the memory as a file descriptor (the extension's version 1.2).
bool FdPassing(Display* display) {
    int major = 0, minor = 0;
    Bool pixmaps = False;
    return XShmQueryVersion(display, &major, &minor, &pixmaps) &&
           (major > 1 || (major == 1 && minor >= 2));
}

bool attachRefused = false;
int NoteAttachRefused(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}

// The window's pixels, enlarged, lie where the server reads them, and a request only says which
// rectangles to take; new memory is filled whole first. At scale 1, for a frame composed for
// the window, and once the server has refused the memory, the frames go inside the requests.
class XSharedFrameOut final : public FrameOut {
  public:
    explicit XSharedFrameOut(std::unique_ptr<XRequestFrameOut> requests)
        : requests_(std::move(requests)) {}
    // Before the window and the connection go.
    ~XSharedFrameOut() override { DropShared(); }

    ui::Size Window(bool& lost) override { return requests_->Window(lost); }
    void Show(const ScaledFrame& frame, std::span<const ui::Rect> rects, bool whole) override;
    void ShowWindowPixels(const std::uint32_t* pixels, const ui::Size& window,
                          std::span<const ui::Rect> rects) override {
        requests_->ShowWindowPixels(pixels, window, rects);
    }

  private:
    // The window's pixels for width x height, in the shared memory; they stay from one frame to
    // the next. `fresh` says it was made anew and holds nothing yet. Null once the server has
    // refused it.
    std::uint32_t* Shared(int width, int height, bool& fresh);
    // The two ways the server attaches new memory; false, and nothing held, when it does not.
    bool AttachByFd(XShmSegmentInfo& segment, std::size_t bytes);
    bool AttachSegment(Display* display, XShmSegmentInfo& segment, std::size_t bytes);
    static void Unmap(XShmSegmentInfo& segment, std::size_t bytes);
    void DropShared();

    std::unique_ptr<XRequestFrameOut> requests_;
    bool refused_ = false;
    bool byFd_ = FdPassing(requests_->Connection().XDisplay());
    XImage* image_ = nullptr;  // over the shared memory
    XShmSegmentInfo* segment_ = nullptr;
    std::size_t bytes_ = 0;
    std::vector<ui::Rect> out_;  // the window's rectangles shown, in window pixels
};

void XSharedFrameOut::Show(const ScaledFrame& frame, std::span<const ui::Rect> rects, bool whole) {
    const int s = frame.scale;
    const ui::Size big{frame.drawn.w * s, frame.drawn.h * s};
    bool fresh = false;
    std::uint32_t* shared = s > 1 ? Shared(big.w, big.h, fresh) : nullptr;
    if (!shared) return requests_->Show(frame, rects, whole);
    out_.clear();
    for (const ui::Rect& r : rects) out_.push_back({r.x * s, r.y * s, r.w * s, r.h * s});
    const ui::Rect all{0, 0, frame.drawn.w, frame.drawn.h};
    for (const ui::Rect& r : fresh ? std::span(&all, 1) : rects)
        CopyScaled(frame.pixels, frame.size.w, r, s, shared, big.w);
    if (fresh) out_.assign(1, {0, 0, big.w, big.h});
    if (whole) requests_->FillBlack(MarginsOf(frame));
    // The server reads each rectangle once it comes to the request, maybe while the next frame
    // is drawn, and sends no word when done (that word would wake the loop once more a frame).
    // The memory always holds the newest pixels and every rectangle is read after it was drawn,
    // so the window ends at every frame as drawn; a server a whole frame behind shows part of a
    // rectangle a frame early.
    XConnection& x = requests_->Connection();
    for (const ui::Rect& r : out_)
        XShmPutImage(x.XDisplay(), x.XWindow(), requests_->Gc(), image_, r.x, r.y, r.x, r.y,
                     static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), False);
    x.Flush();
}

std::uint32_t* XSharedFrameOut::Shared(int width, int height, bool& fresh) {
    fresh = false;
    if (refused_ || width <= 0 || height <= 0) return nullptr;
    if (image_ && image_->width == width && image_->height == height)
        return reinterpret_cast<std::uint32_t*>(image_->data);
    DropShared();
    Display* display = requests_->Connection().XDisplay();
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    auto* segment = new XShmSegmentInfo{};
    segment->shmid = -1;
    segment->readOnly = True;
    bool attached = false;
    if (byFd_) {
        attached = AttachByFd(*segment, bytes);
        byFd_ = attached;  // refused once, the server gets a segment from then on
    }
    if (!attached) attached = AttachSegment(display, *segment, bytes);
    XImage* image = nullptr;
    if (attached) {
        image = XShmCreateImage(
            display, requests_->XVisual(), static_cast<unsigned>(requests_->Depth()), ZPixmap,
            segment->shmaddr, segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!image) XShmDetach(display, segment);
    }
    if (!image) {
        Unmap(*segment, bytes);
        delete segment;
        refused_ = true;  // the pixels go inside the requests from now on
        return nullptr;
    }
    image_ = image;
    segment_ = segment;
    bytes_ = bytes;
    fresh = true;
    return reinterpret_cast<std::uint32_t*>(image->data);
}

// The memory is a file with no name that the server is handed over the connection: it lives
// only in the two processes' mappings, so however and whenever the game ends there is nothing
// left for anyone to remove.
bool XSharedFrameOut::AttachByFd(XShmSegmentInfo& segment, std::size_t bytes) {
    const int fd = static_cast<int>(memfd_create("vostrel-frame", MFD_CLOEXEC));
    if (fd < 0) return false;
    void* at = ftruncate(fd, static_cast<off_t>(bytes)) == 0
                   ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                   : MAP_FAILED;
    if (at == MAP_FAILED) {
        close(fd);
        return false;
    }
    xcb_connection_t* c = requests_->Connection().Xcb();
    segment.shmseg = xcb_generate_id(c);
    // The connection closes the fd once it is sent; the answer is this request's alone.
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_shm_attach_fd_checked(c, segment.shmseg, fd, 1));
    if (error) {
        std::free(error);
        munmap(at, bytes);
        return false;
    }
    segment.shmaddr = static_cast<char*>(at);
    return true;
}

// A server older than that attaches a System V segment by its id. The segment is marked for
// removal as soon as we hold it, before any round trip to the server (Linux lets the server
// attach a marked segment): it goes when both sides have let go. Only a kill between its
// making and its marking, a few microseconds, leaves it behind.
bool XSharedFrameOut::AttachSegment(Display* display, XShmSegmentInfo& segment, std::size_t bytes) {
    segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment.shmid < 0) return false;
    void* at = shmat(segment.shmid, nullptr, 0);
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (at == reinterpret_cast<void*>(-1)) return false;
    segment.shmaddr = static_cast<char*>(at);
    // A server that cannot reach the memory says so with an error, told apart from everything
    // else sent before.
    XSync(display, False);
    attachRefused = false;
    auto* before = XSetErrorHandler(NoteAttachRefused);
    XShmAttach(display, &segment);
    XSync(display, False);
    XSetErrorHandler(before);
    return !attachRefused;
}

void XSharedFrameOut::Unmap(XShmSegmentInfo& segment, std::size_t bytes) {
    if (!segment.shmaddr) return;
    if (segment.shmid < 0) {
        munmap(segment.shmaddr, bytes);
    } else {
        shmdt(segment.shmaddr);
    }
    segment.shmaddr = nullptr;
}

void XSharedFrameOut::DropShared() {
    if (!segment_) return;
    // The server lets go once it has read what came before; our side can go at once.
    XShmDetach(requests_->Connection().XDisplay(), segment_);
    image_->data = nullptr;
    XDestroyImage(image_);
    Unmap(*segment_, bytes_);
    delete segment_;
    image_ = nullptr;
    segment_ = nullptr;
}

}  // namespace

std::unique_ptr<FrameOut> XFrameOutOn(std::shared_ptr<XConnection> x) {
    if (!x) return nullptr;
    std::unique_ptr<XRequestFrameOut> requests = XRequestFrameOut::On(x);
    if (!requests || !SharesMemory(x->XDisplay())) return requests;
    return std::make_unique<XSharedFrameOut>(std::move(requests));
}

}  // namespace host
