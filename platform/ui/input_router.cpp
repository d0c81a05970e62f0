#include "platform/ui/input_router.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include "platform/rtl/code_page.h"
#include "platform/ui/form.h"
#include "platform/ui/menu_bar.h"
#include "platform/ui/message_boxes.h"

namespace ui {

namespace {

// A point far outside the window (a replayed or forged event can carry any int) is held to
// the window widened by its own size on every side, and to a bound no control reaches: still
// outside every control, as it was, and near enough that every offset from a control's corner
// stays in range.
int ClampedTo(int v, int size) {
    constexpr std::int64_t kFar = std::int64_t{1} << 29;
    const std::int64_t s = std::max(size, 1);
    return static_cast<int>(
        std::clamp<std::int64_t>(v, std::max(-s, -kFar), std::min(2 * s, kFar)));
}

host::Event Clamped(const host::Event& e, const Form& form) {
    host::Event c = e;
    c.x = ClampedTo(e.x, form.Width());
    c.y = ClampedTo(e.y, form.Height());
    return c;
}

}  // namespace

void InputRouter::MouseDown(const host::Event& raw) {
    Form& form = *app_.MainForm();
    const host::Event e = Clamped(raw, form);
    // No pointer presses outside the window; such a press reaches nothing.
    if (!Contains({0, 0, form.Width(), form.Height()}, e.x, e.y)) return;
    menus_.OtherInput();
    if (boxes_.Open()) {
        boxes_.MouseDown(e);
        return;
    }
    if (menus_.MouseDown(e)) return;
    Control* target = form.ControlAtPoint(e.x, e.y - form.ClientTop());
    if (!target || (target->IsWindowed() && !target->Enabled())) return;
    Rect r = target->ScreenRect();
    int lx = e.x - r.x, ly = e.y - r.y;
    if (target->IsWindowed() && target != &form && target->FocusOnPress()) {
        auto* w = static_cast<WinControl*>(target);
        if (w->CanFocus()) {
            try {
                form.SetFocusedControl(w, true);
            } catch (const std::exception& ex) {
                app_.ShowException(ex);
                return;
            }
        }
    }
    int button = e.button == host::MouseButton::Left    ? 0
                 : e.button == host::MouseButton::Right ? 1
                                                        : 2;
    unsigned shift = e.shift | (e.clicks >= 2 ? ssDouble : 0);
    app_.Guard([&] {
        if (target->OnMouseDown) target->OnMouseDown(target, button, shift, lx, ly);
    });
    app_.Guard([&] { target->MouseDown(e.button, e.clicks, lx, ly); });
    captured_ = target;
    capturedButton_ = e.button;
    capturedClicks_ = e.clicks;
}

void InputRouter::MouseUp(const host::Event& raw) {
    const host::Event e = Clamped(raw, *app_.MainForm());
    if (boxes_.Open()) {
        boxes_.MouseUp(e);
        captured_ = nullptr;
        return;
    }
    if (menus_.OpenItem()) {
        menus_.MouseUp(e);
        return;
    }
    Control* target = captured_;
    if (!target || e.button != capturedButton_) return;
    captured_ = nullptr;
    Rect r = target->ScreenRect();
    bool inside = Contains(r, e.x, e.y) && target->Showing();
    app_.Guard([&] { target->MouseUp(e.button, e.x - r.x, e.y - r.y, inside); });
    // The second press of a double click is a double click, not a click, unless the control
    // counts every press.
    bool clicks = capturedClicks_ == 1 || target->ClickOnEveryPress();
    if (e.button == host::MouseButton::Left && inside && clicks && target->Enabled()) {
        app_.Guard([&] { target->Click(); });
    }
}

void InputRouter::MouseMove(const host::Event& raw) {
    const host::Event e = Clamped(raw, *app_.MainForm());
    menus_.MouseMove(e);
    UpdateCursor(e.x, e.y);
}

void InputRouter::UpdateCursor(int x, int y) {
    Form& form = *app_.MainForm();
    host::CursorShape shape = host::CursorShape::Arrow;
    if (!boxes_.Open() && !menus_.OpenItem() && y >= form.ClientTop()) {
        Control* c = form.ControlAtPoint(x, y - form.ClientTop());
        for (; c; c = c->Parent()) {
            if (c->GetCursor() == Cursor::Default) continue;
            shape = c->GetCursor() == Cursor::Crosshair ? host::CursorShape::Crosshair
                    : c->GetCursor() == Cursor::IBeam   ? host::CursorShape::IBeam
                                                        : host::CursorShape::Arrow;
            break;
        }
    }
    host_.SetCursor(shape);
}

void InputRouter::KeyDown(const host::Event& e) {
    // Alt+F4 asks to close the window, as the window manager's close does, even where no
    // window manager takes the key first; a message box does not hold it.
    if (e.key == host::vk::F4 && (e.shift & host::kAlt) && !(e.shift & host::kCtrl)) {
        app_.Terminate();
        return;
    }
    if (boxes_.Open()) {
        boxes_.KeyDown(e);
        return;
    }
    if (menus_.KeyDown(e)) return;
    Form& form = *app_.MainForm();
    app_.Guard([&] { form.RouteKeyDown(e.key, e.shift); });
}

void InputRouter::KeyUp(const host::Event& e) {
    if (boxes_.Open()) return;
    if (menus_.KeyUp(e)) return;
    Form& form = *app_.MainForm();
    app_.Guard([&] { form.RouteKeyUp(e.key, e.shift); });
}

void InputRouter::TextInput(const host::Event& e) {
    if (boxes_.Open() || menus_.MenuMode() || (e.shift & host::kAlt)) return;
    Form& form = *app_.MainForm();
    app_.Guard([&] { form.RouteText(rtl::Utf8ToCp1252(e.text)); });
}

void InputRouter::FocusChanged(WinControl* focused) {
    const bool want = focused && focused->Enabled() && focused->TakesTextInput();
    if (want == textInput_) return;
    textInput_ = want;
    if (want) {
        host_.StartTextInput();
    } else {
        host_.StopTextInput();
    }
}

}  // namespace ui
