/*
 * Carries the behaviour that controls share: bounds, visibility, fonts, focus conditions, hit
 * testing, painting and properties set by name. State changes end in Invalidate, while moves go
 * through SetBounds, and both tell the form's application either a rectangle or just that
 * something changed. Each windowed control caches where its children sit in the window;
 * ChildPlacement fills that cache on demand through Place, and Replaced drops it, so code that
 * writes the bounds or the parent here calls Replaced too. PaintTree draws a control around its
 * windowed children and then recurses into them.
 */
#include "platform/ui/control.h"

#include <algorithm>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/property_values.h"

namespace ui {

Control::Control(Component* owner) : Component(owner) {}

Control::~Control() {
    // parent_ is null here when the parent was destroyed first, since ~WinControl detaches its
    // children.
    if (parent_) parent_->RemoveChild(this);
}

void Control::SetParent(WinControl* parent) {
    if (parent == parent_) return;
    if (parent_) {
        // The old area must be marked while parent_ still names the old parent, because
        // VisibleRect is worked out through it.
        Invalidate();
        parent_->RemoveChild(this);
    }
    parent_ = parent;
    // Placements cached in this control and below it were worked out through the old parent chain.
    Replaced();
    if (parent_) {
        parent_->AddChild(this);
        InheritFont();
        Invalidate();
    }
}

void Control::InheritFont() {
    if (parentFont_ && parent_) {
        // The font is copied, so a later change to the parent's font reaches this control only
        // when InheritFont runs again.
        font_ = parent_->font_;
        FontChanged();
    }
}

void Control::SetBounds(int left, int top, int width, int height) {
    // Unchanged bounds neither mark anything nor drop cached placements. WinControl::SetProperty
    // relies on this when it passes the current bounds back in.
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    Form* form = GetForm();
    if (form && form->App().KeepsChangedRects()) {
        MoveTracked(*form, left, top, width, height);
        return;
    }
    // Only that something changed counts: no rectangles to work out. This is the scripted
    // game's sprite step, thousands of times between two screenshots.
    if (form) form->App().MarkChanged();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Replaced();
}

void Control::MoveTracked(Form& form, int left, int top, int width, int height) {
    // The parent's placement stands while this control moves (only its children's changes).
    const WinControl::Placement* p = parent_ ? &parent_->ChildPlacement() : nullptr;
    auto visible = [&] {
        if (!p) return VisibleRect();
        const Rect r{p->x + left_, p->y + top_, width_, height_};
        return p->clipped ? Intersect(r, p->clip) : r;
    };
    // Taken before the fields change, as the lambda reads the current bounds each time it is
    // called.
    const Rect before = visible();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Replaced();
    // A sprite's step overlaps where it was: one rectangle for both, as repainting would
    // merge them anyway.
    const Rect after = visible();
    // A 20 pixel wide sprite stepping from x 10 to x 13 marks one rectangle 23 wide; a jump to x
    // 200 marks two separate ones of 20, and leaves the area between them alone.
    if (Overlaps(before, after)) {
        form.App().InvalidateRect(Union(before, after));
    } else {
        form.App().InvalidateRect(before);
        form.App().InvalidateRect(after);
    }
}

void Control::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    // VisibleRect doesn't look at visible_, so hiding a control still marks the area it leaves
    // behind.
    Invalidate();
}

void Control::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    Invalidate();
}

bool Control::Showing() const {
    for (const Control* c = this; c; c = c->parent_) {
        if (!c->visible_) return false;
    }
    return true;
}

void Control::SetCursor(Cursor c) { cursor_ = c; }

void Control::SetCaption(const std::string& text) {
    if (text == caption_) return;
    caption_ = text;
    Invalidate();
}

void Control::SetColor(Color c) {
    if (c == color_) return;
    color_ = c;
    parentColor_ = false;
    Invalidate();
}

Rect Control::ScreenRect() const {
    // A form starts at the window's origin, so its own left_ and top_ play no part in window
    // coordinates.
    if (const Form* form = AsForm()) return {0, 0, form->width_, form->height_};
    if (!parent_) return {left_, top_, width_, height_};
    const WinControl::Placement& p = parent_->ChildPlacement();
    return {p.x + left_, p.y + top_, width_, height_};
}

// Takes the form from the top of the parent chain, or the control itself when it has no parent and
// is a form. Failing both, the owner is used if it is a form, so a control created for a form
// finds it before it has a parent. Callers must expect null.
Form* Control::GetForm() const {
    Form* root =
        parent_ ? parent_->ChildPlacement().rootForm : const_cast<Control*>(this)->AsForm();
    if (root) return root;
    return Owner() ? Owner()->AsForm() : nullptr;
}

Rect Control::VisibleRect() const {
    Rect r = ScreenRect();
    // A control is clipped to its parents, so only their common area can change.
    if (parent_) {
        const WinControl::Placement& p = parent_->ChildPlacement();
        if (p.clipped) r = Intersect(r, p.clip);
    }
    return r;
}

void Control::Invalidate() const {
    Form* form = GetForm();
    if (!form) return;
    // Without tracked rectangles the area isn't worked out at all; the application only learns
    // that something changed.
    if (form->App().KeepsChangedRects()) {
        form->App().InvalidateRect(VisibleRect());
    } else {
        form->App().MarkChanged();
    }
}

void Control::Paint(Canvas&) {}

void Control::MouseDown(host::MouseButton, int, int, int) {}

void Control::MouseUp(host::MouseButton, int, int, bool) {}

void Control::Click() {
    if (OnClick) OnClick(this);
}

WinControl::WinControl(Component* owner) : Control(owner) {}

WinControl::~WinControl() {
    // Children are unlinked, not deleted. Without this, their destructors would later call
    // RemoveChild on a parent that no longer exists.
    for (Control* c : children_) c->DetachFromParent();
}

// Fills the cache from the parent's placement, which fills its own first if needed, up to the top
// of the chain. With a form whose ClientTop is 20, a panel at (10, 30) gets the child origin (10,
// 50), and a label at (5, 4) in that panel has its corner at (15, 54).
const WinControl::Placement& WinControl::Place() const {
    if (Form* form = const_cast<WinControl*>(this)->AsForm()) {
        placement_ = {0, form->ClientTop(), {}, false, form};
    } else {
        // Asking the parent through ChildPlacement also leaves it placed, which is the rule
        // Replaced depends on to stop early.
        const Placement up = parent_ ? parent_->ChildPlacement() : Placement{};
        placement_.rootForm = up.rootForm;
        placement_.x = up.x + left_;
        placement_.y = up.y + top_;
        const Rect own{placement_.x, placement_.y, width_, height_};
        placement_.clip = up.clipped ? Intersect(own, up.clip) : own;
        placement_.clipped = true;
    }
    placed_ = true;
    return placement_;
}

void WinControl::Replaced() {
    // A placed child always has a placed parent, so an unplaced control has none below it.
    if (!placed_) return;
    placed_ = false;
    for (Control* c : children_) {
        // Graphic children cache no placement, so only windowed ones need the call.
        if (c->IsWindowed()) static_cast<WinControl*>(c)->Replaced();
    }
}

// The newest child goes to the end of the list, which is the top of the stacking order. Duplicates
// aren't checked for and the child's parent_ isn't set: SetParent takes care of both.
void WinControl::AddChild(Control* child) { children_.push_back(child); }

void WinControl::RemoveChild(Control* child) {
    // A child that isn't in the list leaves it unchanged.
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

bool WinControl::CanFocus() const { return false; }

bool WinControl::EnabledAndShowing() const {
    for (const Control* c = this; c; c = c->Parent()) {
        if (!c->Visible() || !c->Enabled()) return false;
    }
    return true;
}

bool WinControl::Focused() const {
    Form* f = GetForm();
    return f && f->ActiveControl() == this;
}

void WinControl::SetFocus() {
    // The request is dropped when there is no form or the control can't take the focus now.
    if (Form* f = GetForm(); f && CanFocus()) f->SetFocusedControl(this);
}

void WinControl::KeyDown(std::uint16_t&, unsigned) {}

void WinControl::KeyUp(std::uint16_t& key, unsigned shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

void WinControl::TextInput(const std::string&) {}

void WinControl::SetVisible(bool v) {
    // The old state is kept because only a change from shown to hidden concerns the focus. The
    // form is told after the field has changed, so its checks already see the control as hidden.
    bool was = visible_;
    Control::SetVisible(v);
    if (was && !v) {
        if (Form* f = GetForm()) f->FocusInvalidated();
    }
}

void WinControl::SetEnabled(bool v) {
    bool was = enabled_;
    Control::SetEnabled(v);
    if (was && !v) {
        if (Form* f = GetForm()) f->FocusInvalidated();
    }
}

void WinControl::SetBounds(int left, int top, int width, int height) {
    // A top-aligned control keeps only the height it is given: asked for (5, 8, 50, 30) in a
    // parent 400 wide, it becomes (0, 0, 400, 30).
    if (align_ == Align::Top && parent_) {
        left = 0;
        top = 0;
        width = parent_->Width();
    }
    const int oldWidth = width_;
    Control::SetBounds(left, top, width, height);
    // Top-aligned children depend on the width alone, so a move or a new height needs no pass over
    // them. Each child whose width changes aligns its own children in turn.
    if (width_ != oldWidth) AlignChildren();
}

void WinControl::AlignChildren() {
    for (Control* c : children_) {
        if (!c->IsWindowed()) continue;
        auto* w = static_cast<WinControl*>(c);
        if (w->GetAlign() == Align::Top) w->SetBounds(0, 0, width_, w->Height());
    }
}

// Searches from the top of the stack down, windowed children before graphic ones, and returns this
// control when nothing claims the point. A disabled windowed child still takes it, whereas a
// disabled graphic one lets it through to what lies below.
Control* WinControl::ControlAtPoint(int x, int y) {
    auto contains = [x, y](const Control* c) {
        // Right and bottom edges are exclusive: a control at 10 with width 20 claims 10 to 29, so
        // neighbours never share a pixel.
        return c->Left() <= x && x < c->Left() + c->Width() && c->Top() <= y &&
               y < c->Top() + c->Height();
    };
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        auto* w = (*it)->IsWindowed() ? static_cast<WinControl*>(*it) : nullptr;
        if (w && w->Visible() && contains(w)) return w->ControlAtPoint(x - w->Left(), y - w->Top());
    }
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        Control* c = *it;
        if (!c->IsWindowed() && c->Visible() && c->Enabled() && contains(c)) return c;
    }
    return this;
}

void WinControl::PaintFace(Canvas& canvas) { canvas.FillRect(0, 0, width_, height_, color_); }

void WinControl::Paint(Canvas& canvas) { PaintFace(canvas); }

namespace {

// The parts of r outside cut.
void Subtract(const Rect& r, const Rect& cut, std::vector<Rect>& out) {
    const int x0 = std::max(r.x, cut.x), x1 = std::min(r.x + r.w, cut.x + cut.w);
    const int y0 = std::max(r.y, cut.y), y1 = std::min(r.y + r.h, cut.y + cut.h);
    // Rectangles that only touch have x0 == x1 or y0 == y1 and leave r whole.
    if (x0 >= x1 || y0 >= y1) {
        out.push_back(r);
        return;
    }
    // Bands above and below take the full width, and the side pieces only the height between them,
    // so no pieces overlap. Cutting (20, 10, 30, 20) out of (0, 0, 100, 50) gives (0, 0, 100, 10),
    // (0, 30, 100, 20), (0, 10, 20, 20) and (50, 10, 50, 20).
    if (r.y < y0) out.push_back({r.x, r.y, r.w, y0 - r.y});
    if (y1 < r.y + r.h) out.push_back({r.x, y1, r.w, r.y + r.h - y1});
    if (r.x < x0) out.push_back({r.x, y0, x0 - r.x, y1 - y0});
    if (x1 < r.x + r.w) out.push_back({x1, y0, r.x + r.w - x1, y1 - y0});
}

}  // namespace

void WinControl::PaintTree(Canvas& canvas) {
    const Rect clip = canvas.Clip();
    if (clip.Empty()) return;
    // A repaint is a few small rectangles and the game screen holds many controls: a child
    // outside the rectangle is passed over before anything is made for it.
    auto box = [&](const Control* c) {
        return Rect{canvas.OriginX() + c->Left(), canvas.OriginY() + c->Top(), c->Width(),
                    c->Height()};
    };
    // Every windowed control fills its whole box, and windowed children lie above the graphic
    // ones: this face and the graphic children only show around the windowed children. Left
    // out there, the game screen is filled once a repaint instead of three or four times.
    std::vector<Rect>& open = paintOpen_;
    std::vector<Rect>& rest = paintRest_;
    // Each control has its own pair of lists, so the recursion into children doesn't disturb this
    // one's. Painting must not call PaintTree again on the same control while the loop below walks
    // the list.
    open.assign(1, clip);
    for (Control* c : children_) {
        if (!c->IsWindowed() || !c->Visible() || c->Width() <= 0 || c->Height() <= 0) continue;
        const Rect b = box(c);
        if (!Overlaps(b, clip)) continue;
        rest.clear();
        for (const Rect& r : open) Subtract(r, b, rest);
        open.swap(rest);
    }
    // Paint runs once for each open rectangle, so possibly several times in a repaint, or not at
    // all when windowed children cover the clip.
    for (const Rect& r : open) {
        Canvas part = canvas.Clipped(r);
        Paint(part);
        for (Control* c : children_) {
            if (!c->Visible() || !Overlaps(box(c), part.Clip()) || c->IsWindowed()) continue;
            Canvas sub = part.Sub(c->Left(), c->Top(), c->Width(), c->Height());
            if (!sub.Clip().Empty()) c->Paint(sub);
        }
    }
    // Windowed children come last and bottom first, so where two overlap the higher one is painted
    // over the lower.
    for (Control* c : children_) {
        if (!c->Visible() || !Overlaps(box(c), clip) || !c->IsWindowed()) continue;
        Canvas sub = canvas.Sub(c->Left(), c->Top(), c->Width(), c->Height());
        if (!sub.Clip().Empty()) static_cast<WinControl*>(c)->PaintTree(sub);
    }
}

// --- properties ---

bool Control::SetProperty(const std::string& name, const PropValue& value, ReaderContext& context) {
    if (prop::Is(name, "Left")) {
        SetLeft(prop::AsCoordinate(value));
    } else if (prop::Is(name, "Top")) {
        SetTop(prop::AsCoordinate(value));
    } else if (prop::Is(name, "Width") || prop::Is(name, "ClientWidth")) {
        SetWidth(prop::AsExtent(value));
    } else if (prop::Is(name, "Height") || prop::Is(name, "ClientHeight")) {
        SetHeight(prop::AsExtent(value));
    } else if (prop::Is(name, "Visible")) {
        SetVisible(prop::AsBool(value));
    } else if (prop::Is(name, "Enabled")) {
        SetEnabled(prop::AsBool(value));
    } else if (prop::Is(name, "Caption")) {
        SetCaption(prop::AsString(value));
    } else if (prop::Is(name, "Color")) {
        SetColor(prop::AsColor(value));
    } else if (prop::Is(name, "ParentColor")) {
        bool inherit = prop::AsBool(value);
        // The parent's present colour is copied once; without a parent only the flag is stored.
        if (inherit && parent_) {
            color_ = parent_->GetColor();
            Invalidate();
        }
        parentColor_ = inherit;
    } else if (prop::Is(name, "ParentFont")) {
        parentFont_ = prop::AsBool(value);
        InheritFont();
    } else if (prop::Is(name, "Cursor")) {
        SetCursor(prop::AsEnum<Cursor>(value, {{"crDefault", Cursor::Default},
                                               {"crArrow", Cursor::Arrow},
                                               {"crCross", Cursor::Crosshair},
                                               {"crIBeam", Cursor::IBeam}}));
    } else if (prop::Is(name, "OnClick")) {
        OnClick = prop::AsNotify(value, context);
    } else if (prop::Is(name, "OnMouseDown")) {
        OnMouseDown = prop::AsMouse(value, context);
    } else {
        return Component::SetProperty(name, value, context);
    }
    return true;
}

Persistent* Control::GetSubObject(const std::string& name) {
    if (prop::Is(name, "Font")) {
        // A font written for the control is its own from then on: it stops following the
        // parent's.
        parentFont_ = false;
        return &font_;
    }
    return Component::GetSubObject(name);
}

bool WinControl::SetProperty(const std::string& name, const PropValue& value,
                             ReaderContext& context) {
    if (prop::Is(name, "TabOrder")) {
        SetTabOrder(prop::AsNonNegative(value));
    } else if (prop::Is(name, "TabStop")) {
        tabStop_ = prop::AsBool(value);
    } else if (prop::Is(name, "Align")) {
        align_ = prop::AsEnum<Align>(value, {{"alNone", Align::None}, {"alTop", Align::Top}});
        // Passing the current bounds through SetBounds applies the new alignment at once; with
        // alNone they are unchanged and it returns early.
        SetBounds(left_, top_, width_, height_);
    } else if (prop::Is(name, "OnKeyUp")) {
        OnKeyUp = prop::AsKey(value, context);
    } else if (prop::Is(name, "OnExit")) {
        OnExit = prop::AsNotify(value, context);
    } else if (prop::Is(name, "OnEnter")) {
        OnEnter = prop::AsNotify(value, context);
    } else {
        return Control::SetProperty(name, value, context);
    }
    return true;
}

}  // namespace ui
