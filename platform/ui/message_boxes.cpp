/*
 * Keeps message boxes in a stack, of which only the last takes the mouse and the keys, until OK
 * removes it and the one beneath takes over. BoxRect derives a box's place from its text, its
 * icon, the frame size and its depth in the stack; OkRect builds on it, and both painting and hit
 * testing use them. The mouse handlers expect an open box, which the input router checks first.
 */
#include "platform/ui/message_boxes.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ui {

namespace {
constexpr int kOkWidth = 75;
constexpr int kOkHeight = 23;

// A message's lines: an LF breaks it, as it does in the system's own boxes (a CR before the
// LF goes with it).
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t lf = text.find('\n', start);
        std::size_t end = lf == std::string::npos ? text.size() : lf;
        // The test end > start keeps an LF at the start of a line from looking back before it.
        // "a\r\nb" gives "a" and "b"; a text ending in LF gives a last empty line, and an empty
        // text one empty line.
        if (lf != std::string::npos && end > start && text[end - 1] == '\r') --end;
        lines.push_back(text.substr(start, end - start));
        if (lf == std::string::npos) return lines;
        start = lf + 1;
    }
}

}  // namespace

void MessageBoxStack::Push(MessageBoxState box) {
    boxes_.push_back(std::move(box));
    // A press begun on the box beneath must not count as one on the new box.
    okDown_ = false;
    app_.InvalidateAll();
}

void MessageBoxStack::PressOk() {
    if (boxes_.empty()) return;
    boxes_.pop_back();
    okDown_ = false;
    app_.InvalidateAll();
}

void MessageBoxStack::MouseDown(const host::Event& e) {
    if (e.button == host::MouseButton::Left && Contains(OkRect(boxes_.size() - 1), e.x, e.y))
        okDown_ = true;
}

void MessageBoxStack::MouseUp(const host::Event& e) {
    if (e.button == host::MouseButton::Left && okDown_ &&
        Contains(OkRect(boxes_.size() - 1), e.x, e.y)) {
        PressOk();
    }
    // Any release ends the press, so sliding off OK before letting go cancels it.
    okDown_ = false;
}

void MessageBoxStack::KeyDown(const host::Event& e) {
    if (e.key == host::vk::Return || e.key == host::vk::Space || e.key == host::vk::Escape)
        PressOk();
}

Rect MessageBoxStack::BoxRect(std::size_t index) {
    const MessageBoxState& b = boxes_[index];
    const Size frame = app_.FrameSize();
    Font f = SystemFont();
    const std::vector<std::string> lines = LinesOf(b.text);
    Size ts;
    for (const std::string& line : lines) ts.w = std::max(ts.w, app_.TextExtent(f, line).w);
    // More lines than the window has rows could not show anyway.
    const std::size_t shown =
        std::min(lines.size(), static_cast<std::size_t>(std::max(frame.h, 1)));
    ts.h = static_cast<int>(shown) * app_.TextExtent(f, "X").h;
    int iconW = b.icon == BoxIcon::None ? 0 : 44;
    int w = std::max(std::max(ts.w + iconW + 40, 200), app_.TextExtent(f, b.caption).w + 60);
    w = std::min(w, std::max(200, frame.w));  // a long message runs out at the box's edge
    int h = 18 + std::max(ts.h, iconW ? 32 : 0) + 30 + kOkHeight + 12;
    h = std::min(h, std::max(140, frame.h));  // and a tall one at its bottom, above OK
    // Each further box is shifted 16 pixels right and down, so that the ones beneath stay visible.
    int off = static_cast<int>(index) * 16;
    return {(frame.w - w) / 2 + off, (frame.h - h) / 2 + off, w, h};
}

Rect MessageBoxStack::OkRect(std::size_t index) {
    Rect r = BoxRect(index);
    return {r.x + (r.w - kOkWidth) / 2, r.y + r.h - kOkHeight - 10, kOkWidth, kOkHeight};
}

void MessageBoxStack::Paint(Canvas& c) {
    Font f = SystemFont();
    Font bold = f;
    bold.bold = true;
    // Painted from the bottom up, so the box that takes the input ends on top.
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const MessageBoxState& b = boxes_[i];
        Rect r = BoxRect(i);
        c.FillRect(r.x, r.y, r.w, r.h, clBtnFace);
        c.FrameRect(r.x, r.y, r.w, r.h, clBlack);
        c.Bevel(r.x + 1, r.y + 1, r.w - 2, r.h - 2, true, 1);
        c.FillRect(r.x + 3, r.y + 3, r.w - 6, 18, clNavy);
        c.TextOut(bold, r.x + 7, r.y + 5, b.caption, clWhite);
        int tx = r.x + 16, ty = r.y + 36;
        if (b.icon != BoxIcon::None) {
            int cx = r.x + 32, cy = r.y + 52;
            Color fill = b.icon == BoxIcon::Error ? 0xFF0000 : 0x0000FF;
            for (int yy = -16; yy <= 16; ++yy) {
                for (int xx = -16; xx <= 16; ++xx) {
                    int d = xx * xx + yy * yy;
                    // A disc of radius 16 (16 * 16 = 256), with the points beyond 220 forming its
                    // dark rim.
                    if (d <= 256) c.FillRect(cx + xx, cy + yy, 1, 1, d > 220 ? clBlack : fill);
                }
            }
            if (b.icon == BoxIcon::Error) {
                for (int k = -7; k <= 7; ++k) {
                    c.FillRect(cx + k - 1, cy + k, 3, 1, clWhite);
                    c.FillRect(cx + k - 1, cy - k, 3, 1, clWhite);
                }
            } else {
                c.FillRect(cx - 2, cy - 9, 4, 4, clWhite);
                c.FillRect(cx - 2, cy - 3, 4, 12, clWhite);
            }
            // Matches the 44 pixels BoxRect adds for an icon: 16 + 44 = 60.
            tx = r.x + 60;
        }
        Rect ok = OkRect(i);
        // The clip keeps long lines inside the box's right edge and tall text off the OK button.
        Canvas text = c.Clipped({r.x, r.y, r.w - 3, ok.y - 4 - r.y});
        const int lineHeight = c.TextExtent(f, "X").h;
        int ly = ty + 10;
        for (const std::string& line : LinesOf(b.text)) {
            if (ly >= ok.y) break;
            text.TextOut(f, tx, ly, line, clWindowText);
            ly += lineHeight;
        }
        // okDown_ belongs to the last box alone, so only its button is drawn pressed.
        bool top = i + 1 == boxes_.size();
        c.FillRect(ok.x, ok.y, ok.w, ok.h, clBtnFace);
        c.FrameRect(ok.x, ok.y, ok.w, ok.h, clBlack);
        c.Bevel(ok.x + 1, ok.y + 1, ok.w - 2, ok.h - 2, !(top && okDown_), 1);
        Size s = c.TextExtent(f, "OK");
        c.TextOut(f, ok.x + (ok.w - s.w) / 2, ok.y + (ok.h - s.h) / 2, "OK", clWindowText);
    }
}

}  // namespace ui
