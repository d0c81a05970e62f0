/*
 * Gives the concrete controls their look and input handling: images and labels as graphic
 * controls, and panels, buttons, list boxes and edit boxes as windowed ones. Setters compare or
 * store the new state and then mark the control, and the painting methods draw purely from that
 * state. Automatic sizing in images and labels goes through SetBounds, so parents and repainting
 * follow. In the edit box, text and selection changes end in Changed, which keeps the caret in
 * view. SetProperty maps names to these setters and hands unknown names to the base class.
 */
#include "platform/ui/controls.h"

#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/host.h"
#include "platform/ui/property_values.h"

namespace ui {

// --- Image ---

Image::Image(Component* owner) : GraphicControl(owner) {
    // Default sizes are written straight to the fields, since a control under construction has no
    // parent yet and nothing to repaint.
    width_ = 105;
    height_ = 105;
}

void Image::SetPicture(const Picture& picture) {
    picture_ = picture;
    if (autoSize_ && !picture_.Empty()) {
        SetBounds(left_, top_, picture_.Width(), picture_.Height());
    }
    // Still needed after SetBounds, which does nothing when the new picture has the same size as
    // the old one.
    Invalidate();
}

void Image::AssignPicture(const Image& from) {
    // Sprites take their template's picture again and again: share it, copy nothing.
    if (picture_.bitmap == from.picture_.bitmap && picture_.source == from.Name()) return;
    picture_.bitmap = from.picture_.bitmap;
    picture_.source = from.Name();
    if (autoSize_ && !picture_.Empty()) {
        SetBounds(left_, top_, picture_.Width(), picture_.Height());
    }
    Invalidate();
}

void Image::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    // A new size is marked by SetBounds, and an unchanged one looks the same, so no Invalidate is
    // needed. Switching the option off keeps the present size.
    if (autoSize_ && !picture_.Empty()) SetBounds(left_, top_, picture_.Width(), picture_.Height());
}

void Image::SetStretch(bool v) {
    if (v == stretch_) return;
    stretch_ = v;
    Invalidate();
}

void Image::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    Invalidate();
}

void Image::Paint(Canvas& canvas) {
    canvas.DrawPicture(picture_, 0, 0, width_, height_, stretch_, transparent_);
}

// --- Label ---

Label::Label(Component* owner) : GraphicControl(owner) {
    width_ = 65;
    height_ = 13;
}

void Label::SetCaption(const std::string& text) {
    if (text == caption_) return;
    // The area is marked under the old size and again under the new one, so a shorter caption also
    // clears what the longer one covered.
    Invalidate();
    caption_ = text;
    AdjustSize();
    Invalidate();
}

void Label::AdjustSize() {
    // While the form is read, the caption and the font may still change: Loaded sizes it once.
    if (!autoSize_ || State().loading) return;
    // Measuring text needs the application, which is reached through the form.
    Form* form = GetForm();
    if (!form) return;
    // An empty caption is measured as a space to get a line height; its width is then set to 0, so
    // the label keeps its height but covers nothing.
    Size s = form->App().TextExtent(font_, caption_.empty() ? std::string(" ") : caption_);
    SetBounds(left_, top_, caption_.empty() ? 0 : s.w, s.h);
}

void Label::Loaded() {
    // The base call comes first, because AdjustSize does nothing as long as State().loading is
    // set.
    Control::Loaded();
    AdjustSize();
}

void Label::Paint(Canvas& canvas) {
    if (!transparent_) {
        // An opaque label fills with its parent's colour, not with its own color_.
        Color bg = parent_ ? parent_->GetColor() : clBtnFace;
        canvas.FillRect(0, 0, width_, height_, bg);
    }
    canvas.TextOut(font_, 0, 0, caption_, enabled_ ? font_.color : clGrayText);
}

// --- Panel ---

Panel::Panel(Component* owner) : WinControl(owner) {
    width_ = 185;
    height_ = 41;
}

void Panel::SetCaption(const std::string& text) { Control::SetCaption(text); }

void Panel::PaintFace(Canvas& canvas) {
    canvas.FillRect(0, 0, width_, height_, color_);
    // The inner bevel starts where the outer one ends. With a bevel width of 1 on a 185 by 41
    // panel, the inner one lies at (1, 1) and measures 183 by 39; without an outer bevel it takes
    // the full box.
    int inset = 0;
    if (bevelOuter_ != BevelCut::None) {
        canvas.Bevel(0, 0, width_, height_, bevelOuter_ == BevelCut::Raised, bevelWidth_);
        inset += bevelWidth_;
    }
    if (bevelInner_ != BevelCut::None) {
        canvas.Bevel(inset, inset, width_ - 2 * inset, height_ - 2 * inset,
                     bevelInner_ == BevelCut::Raised, bevelWidth_);
    }
    if (!caption_.empty()) {
        Size s = canvas.TextExtent(font_, caption_);
        canvas.TextOut(font_, (width_ - s.w) / 2, (height_ - s.h) / 2, caption_, font_.color);
    }
}

// --- Button ---

Button::Button(Component* owner) : WinControl(owner) {
    width_ = 75;
    height_ = 25;
    tabStop_ = true;
}

bool Button::CanFocus() const { return EnabledAndShowing(); }

// Only the pressed look changes here. The click arrives separately through Click, as the mouse
// routing decides.
void Button::MouseDown(host::MouseButton button, int, int, int) {
    if (button == host::MouseButton::Left) {
        pressed_ = true;
        Invalidate();
    }
}

void Button::MouseUp(host::MouseButton button, int, int, bool) {
    if (button == host::MouseButton::Left && pressed_) {
        pressed_ = false;
        Invalidate();
    }
}

void Button::KeyDown(std::uint16_t& key, unsigned shift) {
    if (key == host::vk::Space) {
        spaceDown_ = true;
        pressed_ = true;
        Invalidate();
    } else if (key == host::vk::Return) {
        // A focused button acts on Enter at once, as the default button of a dialog does.
        Click();
    }
}

void Button::KeyUp(std::uint16_t& key, unsigned shift) {
    // spaceDown_ ties the release to a push this button saw: letting go of a Space that was
    // pressed while another control had the focus doesn't click.
    if (key == host::vk::Space && spaceDown_) {
        spaceDown_ = false;
        pressed_ = false;
        Invalidate();
        // The state is reset before the handler runs, so the handler finds the button released.
        // The handler must not destroy the button, as the base KeyUp is still called on it
        // afterwards.
        Click();
    }
    WinControl::KeyUp(key, shift);
}

// A standard button forgets a Space push when the focus leaves it.
void Button::FocusLost() {
    // A press held by the mouse alone is left as it is; MouseUp ends that one.
    if (spaceDown_) {
        spaceDown_ = false;
        pressed_ = false;
    }
    WinControl::FocusLost();
}

void Button::PaintFace(Canvas& c) {
    int w = width_, h = height_;
    c.FillRect(0, 0, w, h, clBtnFace);
    bool focused = Focused();
    // The focused button has a black frame around it, and o moves the remaining edges one pixel
    // inwards to make room.
    int o = 0;
    if (focused) {
        c.FrameRect(0, 0, w, h, clBlack);
        o = 1;
    }
    if (pressed_) {
        c.FrameRect(o, o, w - 2 * o, h - 2 * o, clBtnShadow);
    } else {
        // Highlight lines stop one pixel short so that the black edges own the corners: on an
        // unfocused button 75 wide the top line covers 0 to 73, and column 74 is black.
        c.HLine(o, o, w - 2 * o - 1, clBtnHighlight);
        c.VLine(o, o, h - 2 * o - 1, clBtnHighlight);
        c.HLine(o, h - o - 1, w - 2 * o, clBlack);
        c.VLine(w - o - 1, o, h - 2 * o, clBlack);
        c.HLine(o + 1, h - o - 2, w - 2 * o - 2, clBtnShadow);
        c.VLine(w - o - 2, o + 1, h - 2 * o - 2, clBtnShadow);
    }
    Size s = c.TextExtent(font_, caption_);
    int shiftPx = pressed_ ? 1 : 0;
    int tx = (w - s.w) / 2 + shiftPx, ty = (h - s.h) / 2 + shiftPx;
    if (enabled_) {
        c.TextOut(font_, tx, ty, caption_, font_.color);
    } else {
        // The light copy goes one pixel right and down and is drawn first, so the grey text on top
        // looks engraved.
        c.TextOut(font_, tx + 1, ty + 1, caption_, clBtnHighlight);
        c.TextOut(font_, tx, ty, caption_, clGrayText);
    }
    if (focused) {
        // Dotted focus rectangle inside the edge.
        for (int x = 4; x < w - 4; x += 2) {
            c.FillRect(x, 4, 1, 1, clBlack);
            c.FillRect(x, h - 5, 1, 1, clBlack);
        }
        for (int y = 4; y < h - 4; y += 2) {
            c.FillRect(4, y, 1, 1, clBlack);
            c.FillRect(w - 5, y, 1, 1, clBlack);
        }
    }
}

// --- ListBox ---

ListBox::ListBox(Component* owner) : WinControl(owner) {
    width_ = 121;
    height_ = 97;
    color_ = clWindow;
    tabStop_ = true;
}

void ListBox::SetItem(std::size_t index, const std::string& text) {
    // Writing past the end grows the list with empty lines: index 5 in an empty list makes six
    // items. An empty text written there then returns below without a repaint, as an empty line
    // draws nothing.
    if (index >= items_.size()) items_.resize(index + 1);
    if (items_[index] == text) return;
    items_[index] = text;
    Invalidate();
}

bool ListBox::CanFocus() const { return EnabledAndShowing(); }

void ListBox::PaintFace(Canvas& c) {
    c.FillRect(0, 0, width_, height_, color_);
    c.SunkenFrame(0, 0, width_, height_);
    // The inner canvas leaves out the 2 pixel frame, and long items are clipped to it.
    Canvas inner = c.Sub(2, 2, width_ - 4, height_ - 4);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        int y = static_cast<int>(i) * itemHeight_;
        // The list doesn't scroll, so rows past the bottom are not drawn. With an item height of
        // 13 in a box 97 high, row 7 at y 91 is the last one.
        if (y >= height_) break;
        inner.TextOut(font_, 2, y, items_[i], enabled_ ? font_.color : clGrayText);
    }
}

// --- Edit ---

Edit::Edit(Component* owner) : WinControl(owner) {
    width_ = 121;
    height_ = 21;
    color_ = clWindow;
    tabStop_ = true;
    cursor_ = Cursor::IBeam;
}

void Edit::SetText(const std::string& text) {
    text_ = text;
    // The selection fields must fit the new text before Changed runs, since it measures up to the
    // caret.
    selStart_ = static_cast<int>(text_.size());
    selLength_ = 0;
    anchor_ = selStart_;
    Changed();
}

void Edit::SelectAll() {
    selStart_ = 0;
    selLength_ = static_cast<int>(text_.size());
    // With the anchor at the start the caret is the end of the text, so a long text scrolls to its
    // end.
    anchor_ = 0;
    Changed();
}

// The end of the selection that moves: the other stays at the anchor.
int Edit::Caret() const {
    // With characters 2 to 5 selected, an anchor at 2 puts the caret at 5, and an anchor at 5 puts
    // it at 2.
    return (selLength_ > 0 && anchor_ == selStart_) ? selStart_ + selLength_ : selStart_;
}

// Width of the first chars characters in pixels. It is 0 without a form, as there is no
// application to measure with.
int Edit::TextWidth(int chars) const {
    const Form* form = GetForm();
    if (!form || chars <= 0) return 0;
    return form->App().TextExtent(font_, text_.substr(0, static_cast<std::size_t>(chars))).w;
}

// Has to follow each change of the text or the selection: it brings the caret back into view and
// marks the box. It expects selStart_ and selLength_ to lie within the text.
void Edit::Changed() {
    // While the form is read, the box's size and font may still change.
    if (!State().loading && GetForm()) {
        // The text starts 1 pixel in and the caret is 1 pixel wide: what shows of the text.
        const int view = std::max(1, width_ - 4 - 2);
        const int caretX = TextWidth(Caret());
        // A caret that leaves the box takes the text a third of the box past it, as in a
        // standard edit box; the text never scrolls further than its end needs.
        if (caretX - scroll_ > view) {
            // In a box 121 wide, view is 115. A caret at 130 with scroll_ 0 gives 130 - 115 + 38 =
            // 53; moving it back to 40 then gives 40 - 38 = 2.
            scroll_ = caretX - view + view / 3;
        } else if (caretX < scroll_) {
            scroll_ = caretX - view / 3;
        }
        // If the text ends at 130, the 53 above is cut to 15. The same limit pulls the text back
        // to the right after a deletion, and to 0 once all of it fits.
        scroll_ =
            std::clamp(scroll_, 0, std::max(0, TextWidth(static_cast<int>(text_.size())) - view));
    }
    Invalidate();
}

bool Edit::CanFocus() const { return EnabledAndShowing(); }

void Edit::FocusGained(bool byMouse) {
    // A press places the caret itself in MouseDown, so only focus gained in another way selects
    // the text.
    if (autoSelect_ && !byMouse) SelectAll();
    Invalidate();
}

void Edit::MouseDown(host::MouseButton button, int clicks, int x, int) {
    if (button != host::MouseButton::Left) return;
    if (clicks >= 2) {
        SelectAll();
        return;
    }
    // Caret to the nearest character boundary.
    int pos = static_cast<int>(text_.size());
    for (int i = 0; i <= static_cast<int>(text_.size()); ++i) {
        // Takes the first boundary at or right of x. The 3 is the 2 pixel frame plus the 1 pixel
        // before the text in PaintFace. With boundaries at 0, 7 and 14 and no scrolling, x 8 stops
        // at the second (7 + 3), and an x beyond the last keeps the end of the text.
        if (TextWidth(i) - scroll_ + 3 >= x) {
            pos = i;
            break;
        }
    }
    selStart_ = pos;
    selLength_ = 0;
    anchor_ = pos;
    Changed();
}

// Typing and deleting both go through here: an empty selection makes it an insertion, and an empty
// string a deletion. The caret ends up behind the new text. selStart_ must not exceed the text's
// size, or std::string::replace throws.
void Edit::ReplaceSelection(const std::string& with) {
    text_.replace(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selLength_), with);
    selStart_ += static_cast<int>(with.size());
    selLength_ = 0;
    anchor_ = selStart_;
    Changed();
}

void Edit::KeyDown(std::uint16_t& key, unsigned shift) {
    int len = static_cast<int>(text_.size());
    int caret = Caret();
    bool extend = shift & host::kShift;
    auto moveTo = [&](int pos) {
        pos = std::clamp(pos, 0, len);
        // Shift keeps the anchor and moves the other end: from an anchor at 3, a step left gives
        // start 2 and length 1, with the caret at 2. Without Shift the anchor moves along and the
        // selection is empty.
        if (extend) {
            selStart_ = std::min(anchor_, pos);
            selLength_ = std::abs(pos - anchor_);
        } else {
            selStart_ = pos;
            selLength_ = 0;
            anchor_ = pos;
        }
        Changed();
    };
    switch (key) {
        case host::vk::Left:
            // Without Shift, an arrow first collapses a selection to its edge on that side instead
            // of stepping from the caret.
            moveTo((!extend && selLength_ > 0) ? selStart_ : caret - 1);
            break;
        case host::vk::Right:
            moveTo((!extend && selLength_ > 0) ? selStart_ + selLength_ : caret + 1);
            break;
        case host::vk::Home:
            moveTo(0);
            break;
        case host::vk::End:
            moveTo(len);
            break;
        case host::vk::Back:
            // With nothing selected, the character before the caret becomes the selection and is
            // then removed. At the start of the text nothing is selected and the text stays as it
            // is.
            if (selLength_ == 0 && selStart_ > 0) {
                --selStart_;
                selLength_ = 1;
            }
            ReplaceSelection("");
            break;
        case host::vk::Delete:
            if (selLength_ == 0 && selStart_ < len) selLength_ = 1;
            ReplaceSelection("");
            break;
        case 'A':
            if (shift & host::kCtrl) SelectAll();
            break;
        default:
            break;
    }
}

void Edit::TextInput(const std::string& cp1252) {
    std::string clean;
    for (char ch : cp1252) {
        // Control characters such as tabs and line breaks are dropped. The cast matters where char
        // is signed, as characters from 128 up would otherwise be negative and dropped too.
        if (static_cast<unsigned char>(ch) >= 32) clean += ch;
    }
    // Input made only of control characters must not delete the selection.
    if (!clean.empty()) ReplaceSelection(clean);
}

void Edit::PaintFace(Canvas& c) {
    int w = width_, h = height_;
    c.FillRect(0, 0, w, h, enabled_ ? color_ : clBtnFace);
    c.SunkenFrame(0, 0, w, h);
    Canvas inner = c.Sub(2, 2, w - 4, h - 4);
    // The line height comes from a fixed sample, so an empty text still has a caret of full height
    // and the line doesn't shift with its content.
    Size lineSize = c.TextExtent(font_, "Ag");
    int ty = (h - 4 - lineSize.h) / 2;
    int tx = 1 - scroll_;
    bool focused = Focused();
    auto part = [&](int from, int to) {
        return text_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    };
    int x0 = tx + inner.TextExtent(font_, part(0, selStart_)).w;
    if (focused && selLength_ > 0) {
        // Both edges are measured from the start of the text and not by adding up part widths, so
        // they agree with TextWidth, which the scrolling uses.
        int x1 = tx + inner.TextExtent(font_, part(0, selStart_ + selLength_)).w;
        inner.TextOut(font_, tx, ty, part(0, selStart_), font_.color);
        inner.FillRect(x0, ty, x1 - x0, lineSize.h, clHighlight);
        inner.TextOut(font_, x0, ty, part(selStart_, selStart_ + selLength_), clHighlightText);
        inner.TextOut(font_, x1, ty, part(selStart_ + selLength_, static_cast<int>(text_.size())),
                      font_.color);
    } else {
        // Without the focus the selection is kept but not shown. The caret at x0 is right here,
        // because with no selection Caret equals selStart_.
        inner.TextOut(font_, tx, ty, text_, enabled_ ? font_.color : clGrayText);
        if (focused) inner.VLine(x0, ty, lineSize.h, clBlack);
    }
}

// --- properties ---

bool Image::SetProperty(const std::string& name, const PropValue& value, ReaderContext& context) {
    if (prop::Is(name, "AutoSize")) {
        SetAutoSize(prop::AsBool(value));
    } else if (prop::Is(name, "Stretch")) {
        SetStretch(prop::AsBool(value));
    } else if (prop::Is(name, "Transparent")) {
        SetTransparent(prop::AsBool(value));
    } else if (prop::Is(name, "Picture.Resource")) {
        // AutoSize may be read before or after the picture: SetAutoSize and SetPicture each size
        // the control once both are known.
        SetPicture(prop::ResourcePicture(value, context));
    } else {
        return Control::SetProperty(name, value, context);
    }
    return true;
}

bool Label::SetProperty(const std::string& name, const PropValue& value, ReaderContext& context) {
    if (prop::Is(name, "AutoSize")) {
        autoSize_ = prop::AsBool(value);
        // Has no effect while the form is being read; Loaded then does the sizing.
        AdjustSize();
    } else if (prop::Is(name, "Transparent")) {
        transparent_ = prop::AsBool(value);
        Invalidate();
    } else if (prop::Is(name, "Alignment")) {
        // Labels draw their text from the left edge only.
        prop::AsEnum<int>(value, {{"taLeftJustify", 0}});
    } else {
        return Control::SetProperty(name, value, context);
    }
    return true;
}

bool Panel::SetProperty(const std::string& name, const PropValue& value, ReaderContext& context) {
    auto bevel = [&value] {
        return prop::AsEnum<BevelCut>(value, {{"bvNone", BevelCut::None},
                                              {"bvLowered", BevelCut::Lowered},
                                              {"bvRaised", BevelCut::Raised}});
    };
    if (prop::Is(name, "BevelOuter")) {
        bevelOuter_ = bevel();
        Invalidate();
    } else if (prop::Is(name, "BevelInner")) {
        bevelInner_ = bevel();
        Invalidate();
    } else if (prop::Is(name, "BevelWidth")) {
        int w = prop::AsExtent(value);
        if (w < 1) prop::Invalid();
        bevelWidth_ = w;
        Invalidate();
    } else if (prop::Is(name, "Alignment")) {
        // A panel's caption is always centred in the whole panel.
        prop::AsEnum<int>(value, {{"taCenter", 0}});
    } else if (prop::Is(name, "BorderStyle")) {
        // The result is dropped, so this property changes nothing in how the panel looks.
        prop::AsEnum<int>(value, {{"bsNone", 0}});
    } else {
        return WinControl::SetProperty(name, value, context);
    }
    return true;
}

bool ListBox::SetProperty(const std::string& name, const PropValue& value, ReaderContext& context) {
    if (prop::Is(name, "Items.Strings")) {
        // The kind is checked before the items are taken from the value.
        if (value.kind != PropValue::Kind::StringList) prop::Invalid();
        items_ = value.items;
        Invalidate();
    } else if (prop::Is(name, "ItemHeight")) {
        int h = prop::AsExtent(value);
        // PaintFace needs a positive height: with 0 every row would lie at y 0 and its loop would
        // never stop early.
        if (h < 1) prop::Invalid();
        itemHeight_ = h;
        Invalidate();
    } else {
        return WinControl::SetProperty(name, value, context);
    }
    return true;
}

bool Edit::SetProperty(const std::string& name, const PropValue& value, ReaderContext& context) {
    if (prop::Is(name, "Text")) {
        SetText(prop::AsString(value));
    } else if (prop::Is(name, "AutoSelect")) {
        autoSelect_ = prop::AsBool(value);
    } else {
        return WinControl::SetProperty(name, value, context);
    }
    return true;
}

}  // namespace ui
