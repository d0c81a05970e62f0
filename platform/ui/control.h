#pragma once
// Controls: the graphic ones (pictures, labels) paint inside their parent; the windowed ones
// (panels, buttons, list box, edit box, form) hold children, take the focus and always lie
// over the graphic controls of the same parent.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/component.h"
#include "platform/ui/events.h"
#include "platform/ui/graphics.h"
#include "platform/ui/host.h"

namespace ui {

class WinControl;
class Form;

enum class Cursor { Default, Arrow, Crosshair, IBeam };
enum class Align { None, Top };

class Control : public Component {
  public:
    explicit Control(Component* owner);
    ~Control() override;
    const char* ClassName() const override { return "TControl"; }

    WinControl* Parent() const { return parent_; }
    void SetParent(WinControl* parent);
    virtual bool IsWindowed() const { return false; }

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool v);
    // Visible itself and every parent up to the form.
    bool Showing() const;

    Cursor GetCursor() const { return cursor_; }
    void SetCursor(Cursor c);

    const std::string& Caption() const { return caption_; }
    virtual void SetCaption(const std::string& text);

    Font& GetFont() { return font_; }
    const Font& GetFont() const { return font_; }
    bool ParentFont() const { return parentFont_; }
    Color GetColor() const { return color_; }
    void SetColor(Color c);

    NotifyEvent OnClick;
    MouseEvent OnMouseDown;

    // Position of the top-left corner in window coordinates.
    Rect ScreenRect() const;
    Form* GetForm() const;
    // Marks the control's area for repainting.
    void Invalidate() const;

    virtual void Paint(Canvas& canvas);
    // The press, release and click of the mouse as the routing delivers them (x, y in the
    // control's own coordinates).
    virtual void MouseDown(host::MouseButton button, int clicks, int x, int y);
    virtual void MouseUp(host::MouseButton button, int x, int y, bool inside);
    virtual void Click();
    // What the routing asks of the control: whether a press on it gives it the focus (when it
    // can take it), and whether the second press of a double click clicks it too.
    virtual bool FocusOnPress() const { return false; }
    virtual bool ClickOnEveryPress() const { return false; }
    virtual void FontChanged() {}
    // The parent is going away; forget it without touching it.
    void DetachFromParent() {
        parent_ = nullptr;
        Replaced();
    }

    bool SetProperty(const std::string& name, const PropValue& value,
                     ReaderContext& context) override;
    Persistent* GetSubObject(const std::string& name) override;

  protected:
    void InheritFont();
    // The window area the control covers, clipped to its parents.
    Rect VisibleRect() const;
    // This control or a parent moved, or the client area did: placements worked out for the
    // children are stale.
    virtual void Replaced() {}
    // SetBounds where the application keeps changed rectangles: where the control was and
    // where it is now are both marked.
    [[gnu::noinline]] void MoveTracked(Form& form, int left, int top, int width, int height);

    WinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    Cursor cursor_ = Cursor::Default;
    std::string caption_;
    Font font_;
    bool parentFont_ = true;
    bool parentColor_ = false;
    Color color_ = clBtnFace;
};

class GraphicControl : public Control {
  public:
    using Control::Control;
    const char* ClassName() const override { return "TGraphicControl"; }
};

class WinControl : public Control {
  public:
    explicit WinControl(Component* owner);
    ~WinControl() override;
    const char* ClassName() const override { return "TWinControl"; }
    bool IsWindowed() const override { return true; }

    // Children in stacking order, bottom first.
    const std::vector<Control*>& Children() const { return children_; }
    void AddChild(Control* child);
    void RemoveChild(Control* child);

    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int v) { tabOrder_ = v; }
    bool TabStop() const { return tabStop_; }
    // Whether this control can take the focus now (enabled and showing, a focusable kind).
    virtual bool CanFocus() const;
    bool Focused() const;
    void SetFocus();

    KeyEvent OnKeyUp;
    NotifyEvent OnExit;
    NotifyEvent OnEnter;

    // Keyboard and text as the focus receives them.
    virtual void KeyDown(std::uint16_t& key, unsigned shift);
    virtual void KeyUp(std::uint16_t& key, unsigned shift);
    virtual void TextInput(const std::string& cp1252);
    // Whether the host's text input (an input method, an on-screen keyboard) is on while this
    // control has the focus and is enabled.
    virtual bool TakesTextInput() const { return false; }
    // Whether the arrow keys, while this control has the focus, move the focus among its
    // neighbours instead of reaching it.
    virtual bool ArrowsMoveFocus() const { return false; }
    // Called when this control gets the focus; byMouse when a press gave it.
    virtual void FocusGained(bool byMouse) {
        (void)byMouse;
        Invalidate();
    }
    virtual void FocusLost() { Invalidate(); }

    void SetVisible(bool v) override;
    void SetEnabled(bool v) override;
    void SetBounds(int left, int top, int width, int height) override;

    // The windowed control deepest under the point (this one's coordinates), and the graphic
    // control of that one that claims the point, if any.
    Control* ControlAtPoint(int x, int y);

    // Paints background and caption; children are painted by PaintTree.
    void Paint(Canvas& canvas) override;
    void PaintTree(Canvas& canvas);

    bool SetProperty(const std::string& name, const PropValue& value,
                     ReaderContext& context) override;

    Align GetAlign() const { return align_; }

    // Where this control's children sit in the window and the area they are clipped to (the
    // form clips nothing itself: the window does). Worked out once and kept until this
    // control or a parent moves, as painting and invalidating ask for it at every move.
    struct Placement {
        int x = 0, y = 0;
        Rect clip;
        bool clipped = false;
        Form* rootForm = nullptr;  // the top of the parent chain, when that is a form
    };
    const Placement& ChildPlacement() const { return placed_ ? placement_ : Place(); }

  protected:
    void Replaced() override;
    // Children aligned to the top edge take this control's width.
    void AlignChildren();
    // Visible and enabled, and so is every parent: what a focusable control needs.
    bool EnabledAndShowing() const;
    // Drawing of the control's own face; the default fills the background colour.
    virtual void PaintFace(Canvas& canvas);
    std::vector<Control*> children_;
    int tabOrder_ = 0;
    bool tabStop_ = false;
    Align align_ = Align::None;

  private:
    const Placement& Place() const;
    mutable Placement placement_;
    mutable bool placed_ = false;
    // What PaintTree leaves open around the windowed children, kept between repaints so that
    // a repaint allocates nothing.
    std::vector<Rect> paintOpen_, paintRest_;
};

}  // namespace ui
