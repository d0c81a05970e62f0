#pragma once
// Where the host's input goes: to the topmost message box while one is open, else to the
// menus while they have it, else to the form and its controls. A press goes to the control
// under the pointer, which keeps the mouse until the release; a release inside it is a click.
// Text input is on while an edit box that can take it has the focus.
#include "platform/ui/app_services.h"
#include "platform/ui/host.h"

namespace ui {

class Control;
class MenuBar;
class MessageBoxStack;
class WinControl;

class InputRouter {
  public:
    InputRouter(AppServices& app, host::Host& host, MessageBoxStack& boxes, MenuBar& menus)
        : app_(app), host_(host), boxes_(boxes), menus_(menus) {}

    void MouseDown(const host::Event& e);
    void MouseUp(const host::Event& e);
    void MouseMove(const host::Event& e);
    void KeyDown(const host::Event& e);
    void KeyUp(const host::Event& e);
    void TextInput(const host::Event& e);

    // The form's focus moved.
    void FocusChanged(WinControl* focused);
    bool TextInputOn() const { return textInput_; }

  private:
    void UpdateCursor(int x, int y);

    AppServices& app_;
    host::Host& host_;
    MessageBoxStack& boxes_;
    MenuBar& menus_;
    Control* captured_ = nullptr;  // the object that took the press
    host::MouseButton capturedButton_ = host::MouseButton::Left;
    int capturedClicks_ = 1;
    bool textInput_ = false;
};

}  // namespace ui
