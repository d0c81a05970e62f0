/*
 * Runs the game's window on a canvas in a browser page. Maximize derives the form's size and scale
 * from the viewport, Present converts the changed pixels and passes them to the page, and input
 * comes back through the event queue. presented_ links the two: Maximize empties it, and Present
 * then sets the canvas up with the new scale and sends the whole frame. The clock counts from
 * construction.
 */
#include "platform/host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace host {

namespace {

// The page's side (web/page/screen.js and its neighbours) keeps its functions on Module.page.
EM_JS(void, PageSetTitle, (const char* title), { Module.page.setTitle(UTF8ToString(title)); });
EM_JS(void, PageSetCanvas, (int w, int h, double scale), { Module.page.setCanvas(w, h, scale); });
EM_JS(void, PagePut, (const void* rgba, int x, int y, int w, int h),
      { Module.page.put(rgba, x, y, w, h); });
EM_JS(void, PageFirstFrame, (), { Module.page.firstFrame(); });
EM_JS(void, PageSetCursor, (int shape), { Module.page.setCursor(shape); });
EM_JS(void, PageTextInput, (int on), { Module.page.textInput(!!on); });
EM_JS(void, PageLine, (const char* text, int error),
      { Module.page.showLine(UTF8ToString(text), !!error); });
EM_JS(void, PageAnnounce, (const char* text), { Module.page.announce(UTF8ToString(text)); });
EM_JS(int, PageViewportWidth, (), { return Module.page.viewport()[0]; });
EM_JS(int, PageViewportHeight, (), { return Module.page.viewport()[1]; });

}  // namespace

WebHost::WebHost()
    : start_(emscripten_get_now()), viewport_{PageViewportWidth(), PageViewportHeight()} {}

WebHost::~WebHost() = default;

void WebHost::ViewportChanged(const ui::Size& viewport) {
    viewport_ = viewport;
    if (!maximized_) return;
    // Maximize overwrites window_, so the old form is kept to tell a real resize from a mere
    // change of scale.
    const ui::Size before = window_;
    Maximize();
    if (window_.w != before.w || window_.h != before.h) {
        Event e;
        e.type = Event::Type::Resize;
        e.x = window_.w;
        e.y = window_.h;
        Post(e);
    } else {
        // Same form, another scale: the canvas is shown anew.
        Event e;
        e.type = Event::Type::Expose;
        Post(e);
    }
}

std::uint64_t WebHost::NowUs() {
    return static_cast<std::uint64_t>((emscripten_get_now() - start_) * 1000.0);
}

// Rounds down: 2.5 ms after the start is 2500 us and gives 2.
std::uint64_t WebHost::NowMs() { return NowUs() / 1000; }

// Returns at once, with nothing when the queue is empty, whatever the deadline.
std::optional<Event> WebHost::WaitEvent(std::optional<std::uint64_t>) { return events_.Next(); }

void WebHost::ShowWindow(const std::string& title, const ui::Size& size, const rtl::Bitmap*) {
    PageSetTitle(title.c_str());
    shown_ = true;
    // A form already maximized keeps the size taken from the viewport.
    if (!maximized_) window_ = size;
}

ui::Size WebHost::Maximize() {
    maximized_ = true;
    if (viewport_.w >= kLeastForm.w && viewport_.h >= kLeastForm.h) {
        const int whole = WholeScaleFor(viewport_);
        scale_ = whole;
        // The division drops the remainder: at a scale of 2, a viewport 1601 wide gives a form 800
        // wide.
        window_ = {viewport_.w / whole, viewport_.h / whole};
    } else {
        // Too small for the whole game at one to one: the least form, widened or heightened to
        // the viewport's shape, shown scaled down to fit.
        scale_ = std::min(static_cast<double>(std::max(viewport_.w, 1)) / kLeastForm.w,
                          static_cast<double>(std::max(viewport_.h, 1)) / kLeastForm.h);
        // The tighter side sets the scale and the other grows. Were the least form 800 x 600, a
        // 400 x 600 viewport would give scale 0.5 and a form of 800 x 1200. The outer max keeps
        // rounding, or an empty viewport, from going below the least form.
        window_ = {std::max(static_cast<int>(std::lround(viewport_.w / scale_)), kLeastForm.w),
                   std::max(static_cast<int>(std::lround(viewport_.h / scale_)), kLeastForm.h)};
    }
    presented_ = {};  // the canvas is set up again at the next frame
    return window_;
}

void WebHost::Present(std::span<const std::uint32_t> pixels, const ui::Size& size,
                      std::span<const ui::Rect> dirty) {
    if (!shown_ || size.w <= 0 || size.h <= 0) return;
    const bool whole = presented_.w != size.w || presented_.h != size.h;
    if (whole) {
        PageSetCanvas(size.w, size.h, scale_);
        presented_ = size;
    }
    auto put = [&](const ui::Rect& d) {
        // Clips to the frame, since the loops below index pixels unchecked: x -5 with width 20
        // becomes 0 to 15. A rectangle wholly outside is dropped.
        const int x0 = std::max(d.x, 0), y0 = std::max(d.y, 0);
        const int x1 = std::min(d.x + d.w, size.w), y1 = std::min(d.y + d.h, size.h);
        if (x1 <= x0 || y1 <= y0) return;
        const int w = x1 - x0, h = y1 - y0;
        const std::size_t n = static_cast<std::size_t>(w) * h;
        // Every pixel is written below: the first frame's 3 MB are not cleared first.
        if (rgbaSize_ < n) {
            // Grows only; a smaller rectangle reuses the front of the buffer, its rows packed w
            // pixels apart.
            rgba_.reset(new std::uint32_t[n]);
            rgbaSize_ = n;
        }
        std::uint32_t* out = rgba_.get();
        for (int y = y0; y < y1; ++y) {
            const std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * size.w;
            // 0x00RRGGBB to the bytes R, G, B, A of a little-endian canvas image.
            for (int x = x0; x < x1; ++x) {
                // Red and blue change places and alpha becomes opaque: 0x00112233 turns into
                // 0xFF332211, in memory the bytes 11 22 33 FF.
                const std::uint32_t p = row[x];
                *out++ = 0xFF000000u | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
            }
        }
        PagePut(rgba_.get(), x0, y0, w, h);
    };
    if (whole) {
        // A canvas just set up needs every pixel, and dirty may name only a few.
        put({0, 0, size.w, size.h});
    } else {
        for (const ui::Rect& d : dirty) put(d);
    }
    if (traceFirstFrame_) {
        // Cleared so that later frames skip the call, which comes after the pixels were put.
        traceFirstFrame_ = false;
        PageFirstFrame();
    }
}

void WebHost::SetCursor(CursorShape shape) {
    if (cursor_ == shape) return;
    cursor_ = shape;
    PageSetCursor(static_cast<int>(shape));
}

void WebHost::StartTextInput() {
    // Both sides must switch: the queue drops text events while its own flag is off, whatever the
    // page sends.
    events_.SetTextInput(true);
    PageTextInput(1);
}

void WebHost::StopTextInput() {
    events_.SetTextInput(false);
    PageTextInput(0);
}

void ShowPageLine(const std::string& text, bool error) { PageLine(text.c_str(), error ? 1 : 0); }

void AnnounceOnPage(const std::string& text) { PageAnnounce(text.c_str()); }

}  // namespace host
