/*
 * Holds the window's focus, size and menu bar, and passes keys and text to the focused control.
 * Tab, the arrow keys and direct callers all move the focus through SetFocusedControl, while
 * FocusInvalidated drops a focus its holder can no longer keep; the two work together through
 * active_ and exiting_. SetBounds stores a new position and size, and on a change of size tells
 * the application, realigns the children and runs OnResize. SetProperty and SetReference take the
 * values of a form description, the menu coming through SetReference because it names another
 * component.
 */
#include "platform/ui/form.h"

#include <algorithm>
#include <functional>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/property_values.h"

namespace ui {

Form::Form(Application& app) : WinControl(nullptr), app_(app) {
    color_ = clBtnFace;
    width_ = 640;
    height_ = 480;
    font_.name = "MS Sans Serif";
    font_.pixelHeight = 11;
    parentFont_ = false;
}

Form::~Form() {
    // Components go first, while the form they refer to still stands.
    DestroyComponents();
    // The focused control may be among the components just destroyed, and the base class
    // destructors still have to run.
    active_ = nullptr;
}

void Form::SetWindowState(WindowState s) {
    if (s == windowState_) return;
    windowState_ = s;
    // Until the application has started only the state is recorded, and the host is not asked for
    // a size.
    if (s == WindowState::Maximized && app_.Started()) {
        Size size = app_.Host().Maximize();
        SetBounds(0, 0, size.w, size.h);
    }
}

void Form::SetMenu(MainMenu* m) {
    if (m == menu_) return;
    menu_ = m;
    Replaced();  // the client area moves with the menu bar
}

void Form::Close() { app_.Terminate(); }

void Form::SetFocusedControl(WinControl* control, bool byMouse) {
    if (control == active_) return;
    WinControl* old = active_;
    if (old) {
        // If the exit handler hides or disables this control, FocusInvalidated sees the mark and
        // leaves the change to this call, so OnExit does not run a second time.
        exiting_ = old;
        try {
            if (old->OnExit) old->OnExit(old);
        } catch (...) {
            // Without this reset FocusInvalidated would go on ignoring the control after a failed
            // exit.
            exiting_ = nullptr;
            throw;
        }
        exiting_ = nullptr;
        // The exit handler may have moved the focus itself.
        if (active_ != old) return;
    }
    // Tested after the exit handler, which may have disabled or hidden the target. A target that
    // cannot take the focus becomes none, and the old control still loses it.
    if (control && !control->CanFocus()) control = nullptr;
    // Set before the notifications, so that the handlers they run already see the new focus.
    active_ = control;
    app_.FocusChanged(active_);
    if (old) old->FocusLost();
    if (control) {
        control->FocusGained(byMouse);
        if (control->OnEnter) control->OnEnter(control);
    }
}

void Form::FocusInvalidated() {
    if (!active_ || active_ == exiting_ || active_->CanFocus()) return;
    WinControl* old = active_;
    // Cleared before OnExit runs: here the control cannot keep the focus, even when its handler
    // throws.
    active_ = nullptr;
    app_.FocusChanged(nullptr);
    old->FocusLost();
    if (old->OnExit) old->OnExit(old);
}

namespace {
// Appends the controls below parent depth first. With siblings of tab order 0 and 1, the list gets
// 0, then what lies inside 0, then 1.
void CollectTabOrder(WinControl* parent, std::vector<WinControl*>& out) {
    std::vector<WinControl*> kids;
    for (Control* c : parent->Children()) {
        if (auto* w = dynamic_cast<WinControl*>(c)) kids.push_back(w);
    }
    // A stable sort keeps siblings with equal tab order in the order of Children().
    std::stable_sort(kids.begin(), kids.end(),
                     [](WinControl* a, WinControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (WinControl* w : kids) {
        // A hidden or disabled control takes everything inside it out of the list, while one that
        // is merely no tab stop is skipped alone.
        if (!w->Visible() || !w->Enabled()) continue;
        if (w->TabStop() && w->CanFocus()) out.push_back(w);
        CollectTabOrder(w, out);
    }
}
}  // namespace

void Form::SelectNext(bool forward) {
    std::vector<WinControl*> order;
    CollectTabOrder(this, order);
    if (order.empty()) return;
    auto it = std::find(order.begin(), order.end(), active_);
    WinControl* next;
    // Nothing has the focus, or its holder is no tab stop: start at the first control, or at the
    // last when going backwards.
    if (it == order.end()) {
        next = forward ? order.front() : order.back();
    } else if (forward) {
        next = (it + 1 == order.end()) ? order.front() : *(it + 1);
    } else {
        next = (it == order.begin()) ? order.back() : *(it - 1);
    }
    SetFocusedControl(next);
}

void Form::RouteKeyUp(std::uint16_t key, unsigned shift) {
    if (keyPreview_) {
        if (OnKeyUp) OnKeyUp(this, key, shift);
        // A handler that sets key to 0 swallows the release. The focus is read after the handler,
        // so a control it has just focused gets the key.
        if (key != 0 && active_) active_->KeyUp(key, shift);
    } else if (active_) {
        active_->KeyUp(key, shift);
    } else if (OnKeyUp) {
        OnKeyUp(this, key, shift);
    }
}

void Form::SelectSibling(bool forward) {
    if (!active_ || !active_->Parent()) return;
    std::vector<WinControl*> kids;
    for (Control* c : active_->Parent()->Children()) {
        // The focused control is listed even when CanFocus() is false, so that the search below
        // finds it and stepping from its position is valid. TabStop plays no part here, unlike in
        // SelectNext.
        if (auto* w = dynamic_cast<WinControl*>(c); w && (w == active_ || w->CanFocus()))
            kids.push_back(w);
    }
    std::stable_sort(kids.begin(), kids.end(),
                     [](WinControl* a, WinControl* b) { return a->TabOrder() < b->TabOrder(); });
    auto it = std::find(kids.begin(), kids.end(), active_);
    if (forward) {
        SetFocusedControl(it + 1 == kids.end() ? kids.front() : *(it + 1));
    } else {
        SetFocusedControl(it == kids.begin() ? kids.back() : *(it - 1));
    }
}

void Form::RouteKeyDown(std::uint16_t key, unsigned shift) {
    // Tab is taken before the focused control is asked, so no KeyDown receives it from here.
    if (key == host::vk::Tab) {
        SelectNext((shift & host::kShift) == 0);
        return;
    }
    if (active_ && active_->ArrowsMoveFocus() &&
        (key == host::vk::Left || key == host::vk::Up || key == host::vk::Right ||
         key == host::vk::Down)) {
        SelectSibling(key == host::vk::Right || key == host::vk::Down);
        return;
    }
    if (active_) active_->KeyDown(key, shift);
}

void Form::RouteText(const std::string& cp1252) {
    if (active_) active_->TextInput(cp1252);
}

// Names must match in case, unlike component and class names in the form reader.
const Form::Method* Form::FindMethod(const std::string& name) const {
    auto it = methods_.find(name);
    return it == methods_.end() ? nullptr : &it->second;
}

void Form::SetBounds(int left, int top, int width, int height) {
    // Compared before the fields are overwritten; a mere move ends after Replaced().
    bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Replaced();
    if (!resized) return;
    app_.WindowResized(width, height);
    AlignChildren();
    // Held back during loading, when components the handler uses may not exist yet.
    if (OnResize && !State().loading) OnResize(this);
}

void Form::Activate() {
    if (OnActivate) OnActivate(this);
}

// --- properties ---

bool Form::SetProperty(const std::string& name, const PropValue& value, ReaderContext& context) {
    if (prop::Is(name, "ClientWidth")) {
        SetWidth(prop::AsExtent(value));
    } else if (prop::Is(name, "ClientHeight")) {
        // The window has no frame; only the menu bar lies outside the client area.
        SetHeight(prop::AsExtent(value) + ClientTop());
    } else if (prop::Is(name, "KeyPreview")) {
        SetKeyPreview(prop::AsBool(value));
    } else if (prop::Is(name, "BorderStyle")) {
        // The platform's window is always borderless.
        prop::AsEnum<int>(value, {{"bsNone", 0}});
    } else if (prop::Is(name, "BorderIcons")) {
        // A borderless window shows none of them, whatever is asked.
        prop::CheckSet(value, {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
    } else if (prop::Is(name, "WindowState")) {
        SetWindowState(prop::AsEnum<WindowState>(
            value, {{"wsNormal", WindowState::Normal}, {"wsMaximized", WindowState::Maximized}}));
    } else if (prop::Is(name, "Menu")) {
        // The menu may not have been created yet, so only its name is kept; the reader calls
        // SetReference once all components exist.
        if (value.kind != PropValue::Kind::Ident) prop::Invalid();
        context.AddFixup(*this, "Menu", value.text);
    } else if (prop::Is(name, "Icon.Resource")) {
        icon_ = prop::ResourcePicture(value, context);
    } else if (prop::Is(name, "PixelsPerInch") || prop::Is(name, "TextHeight")) {
        // Design-time metrics: the platform always works at 96 dpi.
        prop::AsInt(value);
    } else if (prop::Is(name, "OnCreate")) {
        OnCreate = prop::AsNotify(value, context);
    } else if (prop::Is(name, "OnActivate")) {
        OnActivate = prop::AsNotify(value, context);
    } else if (prop::Is(name, "OnResize")) {
        OnResize = prop::AsNotify(value, context);
    } else {
        return WinControl::SetProperty(name, value, context);
    }
    return true;
}

bool Form::SetReference(const std::string& property, Component* target) {
    if (prop::Is(property, "Menu")) {
        auto* menu = dynamic_cast<MainMenu*>(target);
        if (!menu) return false;
        // The description gives the client height; a menu bar arriving after it adds to the
        // window rather than taking from the client area.
        int clientHeight = height_ - ClientTop();
        SetMenu(menu);
        // SetMenu has changed ClientTop(), which is why the client height was taken before it. A
        // form read with ClientHeight 400 and no menu is 400 high; the menu bar makes it 420 and
        // leaves the client area at 400.
        if (State().loading) SetHeight(clientHeight + ClientTop());
        return true;
    }
    return WinControl::SetReference(property, target);
}

}  // namespace ui
