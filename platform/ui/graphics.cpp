#include "platform/ui/graphics.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/code_page.h"
#include "platform/ui/property_values.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace ui {

Font SystemFont() {
    Font f;
    f.name = "MS Sans Serif";
    f.pixelHeight = 11;
    f.color = clWindowText;
    return f;
}

std::uint32_t ResolveColor(Color c) {
    if ((c & 0xFF000000u) != 0xFF000000u) return c & 0xFFFFFF;
    switch (c) {
        case clBtnFace:
            return 0xC0C0C0;
        case clWindowText:
            return 0x000000;
        case clWindow:
            return 0xFFFFFF;
        case clBtnShadow:
            return 0x808080;
        case clBtnHighlight:
            return 0xFFFFFF;
        case clGrayText:
            return 0x808080;
        case clHighlight:
            return 0x000080;
        case clHighlightText:
            return 0xFFFFFF;
        default:
            return 0x000000;
    }
}

void Font::AssignTo(Persistent& dest) const {
    if (auto* f = dynamic_cast<Font*>(&dest)) {
        f->name = name;
        f->pixelHeight = pixelHeight;
        f->bold = bold;
        f->italic = italic;
        f->underline = underline;
        f->color = color;
        return;
    }
    Persistent::AssignTo(dest);
}

std::uint32_t Picture::TransparentColor() const {
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return 0xFFFFFF;
    return bitmap->At(0, bitmap->height - 1) & 0xFFFFFF;
}

void Framebuffer::Resize(int w, int h) {
    w = std::max(0, w);
    h = std::max(0, h);
    // The new frame is allocated before the size changes: when the allocation fails, the old
    // pixels and size stay together and nothing paints past the end.
    // A frame larger than any allocation can be is out of memory too, not a length error.
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (count > PTRDIFF_MAX / sizeof(std::uint32_t)) throw std::bad_alloc();
    FramePixels fresh(count);
    pixels.swap(fresh);
    width = w;
    height = h;
}

Canvas::Canvas(Framebuffer& frame, TextRenderer* text, int originX, int originY, Rect clip)
    : frame_(frame), text_(text), ox_(originX), oy_(originY) {
    clip_ = Intersect(clip, {0, 0, frame.width, frame.height});
}

Canvas Canvas::Sub(int left, int top, int width, int height) const {
    Rect r{ox_ + left, oy_ + top, width, height};
    return Canvas(frame_, text_, ox_ + left, oy_ + top, Intersect(clip_, r));
}

Canvas Canvas::Clipped(const Rect& clip) const {
    return Canvas(frame_, text_, ox_, oy_, Intersect(clip_, clip));
}

void Canvas::FillRect(int x, int y, int w, int h, Color color) {
    Rect r = Intersect(clip_, {ox_ + x, oy_ + y, w, h});
    if (r.Empty()) return;
    std::uint32_t rgb = ResolveColor(color);
    // A wide character is a pixel's 32 bits here, and the C library fills runs of them with
    // the widest stores the processor has: a whole repaint is mostly panel backgrounds.
    static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));
    const auto fill = static_cast<wchar_t>(rgb);
    for (int yy = r.y; yy < r.y + r.h; ++yy) {
        std::uint32_t* row = frame_.pixels.data() + static_cast<std::size_t>(yy) * frame_.width;
        std::wmemset(reinterpret_cast<wchar_t*>(row + r.x), fill, static_cast<std::size_t>(r.w));
    }
}

void Canvas::HLine(int x, int y, int w, Color color) { FillRect(x, y, w, 1, color); }
void Canvas::VLine(int x, int y, int h, Color color) { FillRect(x, y, 1, h, color); }

void Canvas::FrameRect(int x, int y, int w, int h, Color color) {
    HLine(x, y, w, color);
    HLine(x, y + h - 1, w, color);
    VLine(x, y, h, color);
    VLine(x + w - 1, y, h, color);
}

void Canvas::SunkenFrame(int x, int y, int w, int h) {
    HLine(x, y, w, clBtnShadow);
    VLine(x, y, h, clBtnShadow);
    HLine(x + 1, y + 1, w - 2, clBlack);
    VLine(x + 1, y + 1, h - 2, clBlack);
    HLine(x, y + h - 1, w, clBtnHighlight);
    VLine(x + w - 1, y, h, clBtnHighlight);
}

void Canvas::Bevel(int x, int y, int w, int h, bool raised, int width) {
    Color tl = raised ? clBtnHighlight : clBtnShadow;
    Color br = raised ? clBtnShadow : clBtnHighlight;
    for (int i = 0; i < width; ++i) {
        HLine(x + i, y + i, w - 2 * i, tl);
        VLine(x + i, y + i, h - 2 * i, tl);
        HLine(x + i, y + h - 1 - i, w - 2 * i, br);
        VLine(x + w - 1 - i, y + i, h - 2 * i, br);
    }
}

namespace {

// Stretched pictures scaled once to their boxes and kept while the picture lives: a repaint
// draws the same few stretched backgrounds again and again. Boxes up to this many pixels.
constexpr long long kMaxScaledPixels = 1 << 18;

struct Scaled {
    const rtl::Bitmap* bitmap = nullptr;
    std::weak_ptr<const rtl::Bitmap> alive;  // a new picture may come at a freed one's address
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;
};

// The picture scaled to w x h (nearest neighbour, as DrawPicture stretches), or nullptr for a
// box too large to keep.
const std::uint32_t* ScaledPixels(const std::shared_ptr<const rtl::Bitmap>& bitmap, int w, int h) {
    if (static_cast<long long>(w) * h > kMaxScaledPixels) return nullptr;
    thread_local std::array<Scaled, 8> kept;
    thread_local std::size_t next = 0;
    for (Scaled& s : kept) {
        if (s.bitmap == bitmap.get() && s.w == w && s.h == h && !s.alive.expired())
            return s.pixels.data();
    }
    Scaled& s = kept[next++ % kept.size()];
    const rtl::Bitmap& bmp = *bitmap;
    s = {bitmap.get(), bitmap, w, h, {}};
    s.pixels.resize(static_cast<std::size_t>(w) * h);
    thread_local std::vector<int> cols;
    cols.resize(static_cast<std::size_t>(w));
    for (int dx = 0; dx < w; ++dx)
        cols[static_cast<std::size_t>(dx)] =
            static_cast<int>(static_cast<long long>(dx) * bmp.width / w);
    for (int dy = 0; dy < h; ++dy) {
        const int sy = static_cast<int>(static_cast<long long>(dy) * bmp.height / h);
        const std::uint32_t* src = bmp.pixels.data() + static_cast<std::size_t>(sy) * bmp.width;
        std::uint32_t* dst = s.pixels.data() + static_cast<std::size_t>(dy) * w;
        for (int dx = 0; dx < w; ++dx) dst[dx] = src[cols[static_cast<std::size_t>(dx)]];
    }
    return s.pixels.data();
}

// A row of a transparent picture over the frame: each pixel of the key colour leaves the frame's
// pixel. The pictures behind the game (skyline, sea bed) are wide, and a whole repaint draws
// them all: on x86 eight pixels go at a time, with the same result.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) int TransparentRowAvx2(const std::uint32_t* src, std::uint32_t* dst,
                                                       int n, std::uint32_t key) {
    const __m256i mask = _mm256_set1_epi32(0xFFFFFF);
    const __m256i k = _mm256_set1_epi32(static_cast<int>(key));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i p =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)), mask);
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_blendv_epi8(p, d, _mm256_cmpeq_epi32(p, k)));
    }
    return i;
}
#endif

void TransparentRow(const std::uint32_t* src, std::uint32_t* dst, int n, std::uint32_t key) {
    int i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) i = TransparentRowAvx2(src, dst, n, key);
#endif
    for (; i < n; ++i) {
        const std::uint32_t p = src[i] & 0xFFFFFF;
        dst[i] = p != key ? p : dst[i];
    }
}

}  // namespace

void Canvas::DrawPicture(const Picture& picture, int x, int y, int w, int h, bool stretch,
                         bool transparent) {
    if (!picture.bitmap || w <= 0 || h <= 0) return;
    const rtl::Bitmap& bmp = *picture.bitmap;
    if (bmp.width <= 0 || bmp.height <= 0) return;
    int dw = stretch ? w : std::min(w, bmp.width);
    int dh = stretch ? h : std::min(h, bmp.height);
    Rect r = Intersect(clip_, {ox_ + x, oy_ + y, dw, dh});
    if (r.Empty()) return;
    std::uint32_t key = picture.TransparentColor();
    auto row = [&](int yy) {
        return frame_.pixels.data() + static_cast<std::size_t>(yy) * frame_.width + r.x;
    };
    // Each row a straight run of the picture's row: at its own size, or from the picture
    // scaled to the box.
    auto straight = [&](const std::uint32_t* pixels, int width) {
        for (int yy = r.y; yy < r.y + r.h; ++yy) {
            const std::uint32_t* src =
                pixels + static_cast<std::size_t>(yy - (oy_ + y)) * width + (r.x - (ox_ + x));
            std::uint32_t* dst = row(yy);
            if (transparent) {
                TransparentRow(src, dst, r.w, key);
            } else {
                for (int i = 0; i < r.w; ++i) dst[i] = src[i] & 0xFFFFFF;
            }
        }
    };
    if (!stretch || (bmp.width == w && bmp.height == h)) {
        straight(bmp.pixels.data(), bmp.width);
        return;
    }
    if (const std::uint32_t* scaled = ScaledPixels(picture.bitmap, w, h)) {
        straight(scaled, w);
        return;
    }
    // Column map once per call: the stretch is nearest-neighbour.
    thread_local std::vector<int> cols;
    cols.resize(static_cast<std::size_t>(r.w));
    for (int i = 0; i < r.w; ++i) {
        int dx = r.x + i - (ox_ + x);
        cols[static_cast<std::size_t>(i)] =
            static_cast<int>(static_cast<long long>(dx) * bmp.width / w);
    }
    int lastSy = -1;
    for (int yy = r.y; yy < r.y + r.h; ++yy) {
        int dy = yy - (oy_ + y);
        int sy = static_cast<int>(static_cast<long long>(dy) * bmp.height / h);
        std::uint32_t* dst = row(yy);
        // An opaque row from the same picture row as the one above is that row again.
        if (!transparent && sy == lastSy) {
            std::memcpy(dst, row(yy - 1), static_cast<std::size_t>(r.w) * sizeof *dst);
            continue;
        }
        lastSy = sy;
        const std::uint32_t* src = bmp.pixels.data() + static_cast<std::size_t>(sy) * bmp.width;
        if (transparent) {
            for (int i = 0; i < r.w; ++i) {
                const std::uint32_t p = src[cols[static_cast<std::size_t>(i)]] & 0xFFFFFF;
                dst[i] = p != key ? p : dst[i];
            }
        } else {
            for (int i = 0; i < r.w; ++i)
                dst[i] = src[cols[static_cast<std::size_t>(i)]] & 0xFFFFFF;
        }
    }
}

namespace {

// Text up to this length is measured and drawn whole; longer text (a line of megabytes read
// from a file) only as far as it can be seen.
constexpr std::size_t kShortText = 256;

// The shortest prefix of text whose width reaches `width` (the whole text when it is
// narrower), found by doubling, so that the cost follows what is seen, not the text's length.
std::size_t PrefixReaching(TextRenderer& renderer, const FontRequest& font,
                           const std::string& cp1252, int width, Size& size) {
    std::size_t n = std::min(cp1252.size(), kShortText);
    for (;;) {
        size = renderer.Measure(font, rtl::Cp1252ToUtf8(cp1252.substr(0, n)));
        if (size.w >= width || n == cp1252.size()) return n;
        n = std::min(cp1252.size(), n * 2);
    }
}

}  // namespace

void Canvas::TextOut(const Font& font, int x, int y, const std::string& text, Color color) {
    if (!text_ || text.empty()) return;
    const int visible = clip_.x + clip_.w - (ox_ + x);
    if (visible <= 0 || clip_.Empty()) return;
    TextMask mask;
    // A paint must not throw: text that cannot be drawn is left out.
    try {
        std::size_t n = text.size();
        if (n > kShortText) {
            Size size;
            n = PrefixReaching(*text_, font.Request(), text, visible, size);
        }
        mask = text_->Render(font.Request(),
                             rtl::Cp1252ToUtf8(n == text.size() ? text : text.substr(0, n)));
    } catch (const std::exception&) {
        return;
    }
    Rect r = Intersect(clip_, {ox_ + x, oy_ + y, mask.width, mask.height});
    if (r.Empty()) return;
    std::uint32_t rgb = ResolveColor(color);
    int cr = (rgb >> 16) & 0xFF, cg = (rgb >> 8) & 0xFF, cb = rgb & 0xFF;
    for (int yy = r.y; yy < r.y + r.h; ++yy) {
        int my = yy - (oy_ + y);
        for (int xx = r.x; xx < r.x + r.w; ++xx) {
            int mx = xx - (ox_ + x);
            int a = mask.alpha[static_cast<std::size_t>(my) * mask.width + mx];
            if (a == 0) continue;
            std::uint32_t& d = frame_.pixels[static_cast<std::size_t>(yy) * frame_.width + xx];
            if (a == 255) {
                d = rgb;
                continue;
            }
            int dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
            dr += (cr - dr) * a / 255;
            dg += (cg - dg) * a / 255;
            db += (cb - db) * a / 255;
            d = (static_cast<std::uint32_t>(dr) << 16) | (static_cast<std::uint32_t>(dg) << 8) |
                static_cast<std::uint32_t>(db);
        }
    }
    if (font.underline) {
        Size s = TextExtent(font, text);
        HLine(x, y + s.h - 2, s.w, color);
    }
}

Size Canvas::TextExtent(const Font& font, const std::string& text) {
    return ui::TextExtent(text_, font, text);
}

Size TextExtent(TextRenderer* text, const Font& font, const std::string& cp1252) {
    if (!text) return {0, font.pixelHeight};
    try {
        if (cp1252.size() <= kShortText)
            return text->Measure(font.Request(), rtl::Cp1252ToUtf8(cp1252));
        Size size;
        if (PrefixReaching(*text, font.Request(), cp1252, kMaxTextWidth, size) < cp1252.size())
            size.w = kMaxTextWidth;
        return size;
    } catch (const std::exception&) {
        return {0, font.pixelHeight};
    }
}

// --- properties ---

namespace {

constexpr std::pair<std::string_view, Color> kColorNames[] = {
    {"clBlack", 0x000000},      {"clMaroon", 0x800000},       {"clGreen", 0x008000},
    {"clOlive", 0x808000},      {"clNavy", 0x000080},         {"clPurple", 0x800080},
    {"clTeal", 0x008080},       {"clGray", 0x808080},         {"clSilver", 0xC0C0C0},
    {"clRed", 0xFF0000},        {"clLime", 0x00FF00},         {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},       {"clFuchsia", 0xFF00FF},      {"clAqua", 0x00FFFF},
    {"clWhite", 0xFFFFFF},      {"clBtnFace", clBtnFace},     {"clWindowText", clWindowText},
    {"clWindow", clWindow},     {"clBtnShadow", clBtnShadow}, {"clBtnHighlight", clBtnHighlight},
    {"clGrayText", clGrayText}, {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText},
};

// Point sizes become pixel heights at 96 dpi, rounded to the nearest pixel, halves up
// (8 pt = 11 px, 14 pt = 19 px).
int PointsToPixels(int points) { return (points * 96 + 36) / 72; }

}  // namespace

bool ParseColor(const PropValue& value, Color& out) {
    if (value.kind == PropValue::Kind::Ident) {
        for (const auto& [name, color] : kColorNames) {
            if (prop::Is(value.text, name)) {
                out = color;
                return true;
            }
        }
        return false;
    }
    if (value.kind != PropValue::Kind::Integer) return false;
    // A colour number is $00BBGGRR, or $FF0000nn for a system colour (also written as the
    // negative number of that pattern).
    if (value.integer < std::numeric_limits<std::int32_t>::min() ||
        value.integer > std::numeric_limits<std::uint32_t>::max())
        return false;
    auto raw = static_cast<std::uint32_t>(value.integer);
    if ((raw & 0xFF000000u) == 0xFF000000u) {
        out = raw;
        return true;
    }
    if ((raw & 0xFF000000u) != 0) return false;
    out = ((raw & 0xFF) << 16) | (raw & 0xFF00) | ((raw >> 16) & 0xFF);
    return true;
}

bool Font::SetProperty(const std::string& property, const PropValue& value,
                       ReaderContext& context) {
    if (prop::Is(property, "Name")) {
        if (prop::AsString(value).empty()) prop::Invalid();
        name = value.text;
    } else if (prop::Is(property, "Height")) {
        // A negative height is the character height; either way it is the pixel height here.
        int h = prop::AsInt(value);
        if (h == 0 || h < -1000 || h > 1000) prop::Invalid();
        pixelHeight = h < 0 ? -h : h;
    } else if (prop::Is(property, "Size")) {
        int points = prop::AsInt(value);
        if (points <= 0 || points > 1000) prop::Invalid();
        pixelHeight = PointsToPixels(points);
    } else if (prop::Is(property, "Style")) {
        prop::CheckSet(value, {"fsBold", "fsItalic", "fsUnderline"});
        bold = italic = underline = false;
        for (const std::string& member : value.items) {
            if (prop::Is(member, "fsBold")) bold = true;
            if (prop::Is(member, "fsItalic")) italic = true;
            if (prop::Is(member, "fsUnderline")) underline = true;
        }
    } else if (prop::Is(property, "Color")) {
        color = prop::AsColor(value);
    } else if (prop::Is(property, "Charset")) {
        // Text is code page 1252 throughout; the character set only names that.
        if (value.kind != PropValue::Kind::Ident && value.kind != PropValue::Kind::Integer) {
            prop::Invalid();
        }
    } else {
        return Persistent::SetProperty(property, value, context);
    }
    return true;
}

}  // namespace ui
