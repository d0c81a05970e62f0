#pragma once
// The form: the one borderless window, with a menu bar drawn at its top, the focus, key
// preview and the event handlers that the form description binds by method name.
#include <map>
#include <string>
#include <variant>

#include "platform/ui/control.h"
#include "platform/ui/menu.h"

namespace ui {

class Application;

constexpr int kMenuBarHeight = 20;

enum class WindowState { Normal, Maximized };

class Form : public WinControl {
  public:
    explicit Form(Application& app);
    ~Form() override;
    const char* ClassName() const override { return "TForm"; }
    Form* AsForm() override { return this; }

    Application& App() const { return app_; }

    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    WindowState GetWindowState() const { return windowState_; }
    void SetWindowState(WindowState s);
    MainMenu* Menu() const { return menu_; }
    void SetMenu(MainMenu* m);
    // The icon the description gives the window (empty when none).
    const Picture& Icon() const { return icon_; }
    void Close();

    // The focus.
    WinControl* ActiveControl() const { return active_; }
    // Moves the focus to control (or to none). The old control's OnExit runs first; when it
    // fails, the focus stays where it was and the failure goes on.
    void SetFocusedControl(WinControl* control, bool byMouse = false);
    // The focused control stops being able to hold the focus (hidden, disabled).
    void FocusInvalidated();
    // Tab and Shift+Tab: the next control in tab order that can take the focus.
    void SelectNext(bool forward);
    // The arrow keys on a focused button: the next or previous control of the same parent
    // that can take the focus, in tab order, wrapping around.
    void SelectSibling(bool forward);

    // Where the client area starts in the window.
    int ClientTop() const { return menu_ ? kMenuBarHeight : 0; }

    // Key releases as the platform routes them: with KeyPreview the form sees every release
    // first, then the focused control sees it with the key as the form left it; without it
    // the form sees a release only when nothing has the focus.
    void RouteKeyUp(std::uint16_t key, unsigned shift);
    void RouteKeyDown(std::uint16_t key, unsigned shift);
    void RouteText(const std::string& cp1252);

    NotifyEvent OnCreate, OnActivate, OnResize;

    // Event handlers by method name, for the form reader.
    using Method = std::variant<NotifyEvent, KeyEvent, MouseEvent>;
    void RegisterMethod(const std::string& name, Method method) {
        methods_[name] = std::move(method);
    }
    const Method* FindMethod(const std::string& name) const;

    void SetBounds(int left, int top, int width, int height) override;
    // The window became the active one (its first show counts): runs OnActivate.
    void Activate();

    bool SetProperty(const std::string& name, const PropValue& value,
                     ReaderContext& context) override;
    bool SetReference(const std::string& property, Component* target) override;

  private:
    Application& app_;
    bool keyPreview_ = false;
    WindowState windowState_ = WindowState::Normal;
    MainMenu* menu_ = nullptr;
    Picture icon_;
    WinControl* active_ = nullptr;
    WinControl* exiting_ = nullptr;  // whose exit handler is running
    std::map<std::string, Method> methods_;
};

}  // namespace ui
