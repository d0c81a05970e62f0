#pragma once
// Colours, fonts, pictures and the canvas that controls paint on.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/rtl/bitmap.h"
#include "platform/ui/geometry.h"
#include "platform/ui/reader/persistent.h"
#include "platform/ui/text_renderer.h"

namespace ui {

// 0x00RRGGBB, or one of the system colours below (high byte 0xFF).
using Color = std::uint32_t;
constexpr Color clBlack = 0x000000, clWhite = 0xFFFFFF, clNavy = 0x000080, clBlue = 0x0000FF;
constexpr Color clBtnFace = 0xFF00000F, clWindowText = 0xFF000008, clWindow = 0xFF000005,
                clBtnShadow = 0xFF000010, clBtnHighlight = 0xFF000014, clGrayText = 0xFF000011,
                clHighlight = 0xFF00000D, clHighlightText = 0xFF00000E;
// The RGB value of a colour, system colours resolved.
std::uint32_t ResolveColor(Color c);
// Parses "clBlack", "clNavy", "$00FF0000" (BGR as the form writes it) and the like.
bool ParseColor(const PropValue& value, Color& out);

class Font : public Persistent {
  public:
    const char* ClassName() const override { return "TFont"; }
    std::string name = "MS Sans Serif";
    int pixelHeight = 11;  // 8 pt at 96 dpi
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Color color = clWindowText;

    FontRequest Request() const { return {name, pixelHeight, bold, italic}; }
    void AssignTo(Persistent& dest) const override;
    bool SetProperty(const std::string& name, const PropValue& value,
                     ReaderContext& context) override;
};

// The font of the menus and the message boxes.
Font SystemFont();

// A picture: an immutable bitmap shared by the copies made of it, and the name of where it
// came from ("form" for one given in the form description, else the template's name).
class Picture {
  public:
    std::shared_ptr<const rtl::Bitmap> bitmap;
    std::string source;
    bool Empty() const { return !bitmap; }
    int Width() const { return bitmap ? bitmap->width : 0; }
    int Height() const { return bitmap ? bitmap->height : 0; }
    // The colour left out where a control draws it transparently: the bottom-left pixel.
    std::uint32_t TransparentColor() const;
};

// Rectangle arithmetic. Intersect gives an empty rectangle (zero width or height) when the two
// do not meet; Union is the smallest rectangle holding both.
// Inline: every move of a sprite goes through them a few times. Edges in 64 bits: a window
// or control as large as an int allows must not wrap around.
inline Rect Intersect(const Rect& a, const Rect& b) {
    long long x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    long long x1 = std::min(0LL + a.x + a.w, 0LL + b.x + b.w);
    long long y1 = std::min(0LL + a.y + a.h, 0LL + b.y + b.h);
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(std::max(0LL, x1 - x0)),
            static_cast<int>(std::max(0LL, y1 - y0))};
}
inline Rect Union(const Rect& a, const Rect& b) {
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}
inline bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < 0LL + b.x + b.w && b.x < 0LL + a.x + a.w && a.y < 0LL + b.y + b.h &&
           b.y < 0LL + a.y + a.h;
}
inline bool Contains(const Rect& r, int x, int y) {
    return r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h;
}

// Memory for a frame. A frame of the window's size is as large as the C library maps straight
// from the system, and such memory comes zeroed: nothing is written to it before the first
// paint, which covers it anyway. The price: a frame vector shrunk and then grown in place
// would keep its old pixels, so a frame is only ever made anew (Framebuffer::Resize).
template <typename T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) {}
    T* allocate(std::size_t n) {
        // calloc refuses a size that overflows.
        void* p = std::calloc(n, sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    // A new element without a value is left as calloc made it: zero. One with a value is
    // constructed as usual.
    template <typename U>
    void construct(U*) {}
    template <typename U>
    bool operator==(const ZeroedAllocator<U>&) const {
        return true;
    }
};

using FramePixels = std::vector<std::uint32_t, ZeroedAllocator<std::uint32_t>>;

// A frame of pixels the size of the window.
struct Framebuffer {
    int width = 0;
    int height = 0;
    FramePixels pixels;
    void Resize(int w, int h);
};

// Painting target for one control: an origin in the frame and a clip rectangle (both in
// window coordinates).
class Canvas {
  public:
    Canvas(Framebuffer& frame, TextRenderer* text, int originX, int originY, Rect clip);
    Canvas Sub(int left, int top, int width, int height) const;  // a child's canvas
    // The same origin, painting only inside clip (window coordinates) as well.
    Canvas Clipped(const Rect& clip) const;
    const Rect& Clip() const { return clip_; }
    int OriginX() const { return ox_; }
    int OriginY() const { return oy_; }

    void FillRect(int x, int y, int w, int h, Color color);
    void FrameRect(int x, int y, int w, int h, Color color);
    void HLine(int x, int y, int w, Color color);
    void VLine(int x, int y, int h, Color color);
    // Raised or lowered edge of the given width.
    void Bevel(int x, int y, int w, int h, bool raised, int width = 1);
    // The two-pixel sunken edge of a list or edit box, around its contents.
    void SunkenFrame(int x, int y, int w, int h);
    // Draws a picture into the box; scaled when stretch, else at its own size and clipped to
    // the box; pixels of its transparent colour left out when transparent.
    void DrawPicture(const Picture& picture, int x, int y, int w, int h, bool stretch,
                     bool transparent);
    // Text in code page 1252, top-left at (x, y), clipped; text of any length is drawn only as
    // far as it shows, and text that cannot be drawn (no font) is left out rather than thrown.
    void TextOut(const Font& font, int x, int y, const std::string& text, Color color);
    Size TextExtent(const Font& font, const std::string& text);
    TextRenderer* Text() const { return text_; }

  private:
    Framebuffer& frame_;
    TextRenderer* text_;
    int ox_, oy_;
    Rect clip_;
};

// Text wider than this measures as this wide; no control is, and the bound keeps measuring
// text of any length cheap.
inline constexpr int kMaxTextWidth = 32767;

// Width and line height of text (code page 1252) in the font, at most kMaxTextWidth wide;
// without a renderer, or when the font cannot be had, no width.
Size TextExtent(TextRenderer* text, const Font& font, const std::string& cp1252);

}  // namespace ui
