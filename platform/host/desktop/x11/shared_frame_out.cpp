// Enlarged frames in memory shared with a local X server (MIT-SHM).
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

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
    void DropShared();

    std::unique_ptr<XRequestFrameOut> requests_;
    bool refused_ = false;
    XImage* image_ = nullptr;  // over the shared memory
    XShmSegmentInfo* segment_ = nullptr;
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
    auto* segment = new XShmSegmentInfo{};
    segment->shmid =
        shmget(IPC_PRIVATE, static_cast<std::size_t>(width) * height * 4, IPC_CREAT | 0600);
    void* at = segment->shmid >= 0 ? shmat(segment->shmid, nullptr, 0) : nullptr;
    // Marked for removal as soon as we hold it, before any round trip to the server: it goes
    // when both sides have let go, so no kill can leave it behind. Linux lets the server
    // attach a marked segment.
    if (segment->shmid >= 0) shmctl(segment->shmid, IPC_RMID, nullptr);
    bool attached = false;
    XImage* image = nullptr;
    if (at && at != reinterpret_cast<void*>(-1)) {
        segment->shmaddr = static_cast<char*>(at);
        segment->readOnly = True;
        image = XShmCreateImage(
            display, requests_->XVisual(), static_cast<unsigned>(requests_->Depth()), ZPixmap,
            segment->shmaddr, segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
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
        refused_ = true;  // the pixels go inside the requests from now on
        return nullptr;
    }
    image_ = image;
    segment_ = segment;
    fresh = true;
    return reinterpret_cast<std::uint32_t*>(image->data);
}

void XSharedFrameOut::DropShared() {
    if (!segment_) return;
    // The server lets go once it has read what came before; our side can go at once.
    XShmDetach(requests_->Connection().XDisplay(), segment_);
    image_->data = nullptr;
    XDestroyImage(image_);
    shmdt(segment_->shmaddr);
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
