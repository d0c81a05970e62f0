#pragma once
// The standard controls the scene is made of.
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace ui {

// A picture control. Assigning a picture with AutoSize on takes the picture's size (the box
// grows or shrinks to the right and downwards); with AutoSize off and Stretch on the picture
// is scaled into the box; with both off it is drawn at its own size, clipped to the box.
class Image : public GraphicControl {
  public:
    explicit Image(Component* owner);
    const char* ClassName() const override { return "TImage"; }

    const Picture& GetPicture() const { return picture_; }
    // Copies the picture of another picture control (a template); the copy is named after it.
    void AssignPicture(const Image& from);
    void SetPicture(const Picture& picture);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);

    void Paint(Canvas& canvas) override;
    bool SetProperty(const std::string& name, const PropValue& value,
                     ReaderContext& context) override;

  private:
    Picture picture_;
    bool autoSize_ = false;
    bool stretch_ = false;
    bool transparent_ = false;
};

// A text label, sized to its text when AutoSize is on (the default); it paints its
// background in its parent's colour unless Transparent.
class Label : public GraphicControl {
  public:
    explicit Label(Component* owner);
    const char* ClassName() const override { return "TLabel"; }
    void SetCaption(const std::string& text) override;
    void FontChanged() override { AdjustSize(); }
    void AdjustSize();
    void Loaded() override;
    void Paint(Canvas& canvas) override;
    bool SetProperty(const std::string& name, const PropValue& value,
                     ReaderContext& context) override;

  private:
    bool autoSize_ = true;
    bool transparent_ = false;
};

enum class BevelCut { None, Lowered, Raised };

class Panel : public WinControl {
  public:
    explicit Panel(Component* owner);
    const char* ClassName() const override { return "TPanel"; }
    BevelCut BevelOuter() const { return bevelOuter_; }
    BevelCut BevelInner() const { return bevelInner_; }
    void SetCaption(const std::string& text) override;
    bool SetProperty(const std::string& name, const PropValue& value,
                     ReaderContext& context) override;

  protected:
    void PaintFace(Canvas& canvas) override;

  private:
    BevelCut bevelOuter_ = BevelCut::Raised;
    BevelCut bevelInner_ = BevelCut::None;
    int bevelWidth_ = 1;
};

// A push button: pressed by a click, by Space, or by Enter while it has the focus.
class Button : public WinControl {
  public:
    explicit Button(Component* owner);
    const char* ClassName() const override { return "TButton"; }
    bool CanFocus() const override;
    // A push button takes the focus when pressed and counts every press.
    bool FocusOnPress() const override { return true; }
    bool ClickOnEveryPress() const override { return true; }
    // A button takes no arrows: they move the focus among its neighbours, as in a dialog.
    bool ArrowsMoveFocus() const override { return true; }
    void MouseDown(host::MouseButton button, int clicks, int x, int y) override;
    void MouseUp(host::MouseButton button, int x, int y, bool inside) override;
    void KeyDown(std::uint16_t& key, unsigned shift) override;
    void KeyUp(std::uint16_t& key, unsigned shift) override;
    void FocusLost() override;
    bool Pressed() const { return pressed_; }

  protected:
    void PaintFace(Canvas& canvas) override;

  private:
    bool pressed_ = false;
    bool spaceDown_ = false;
};

class ListBox : public WinControl {
  public:
    explicit ListBox(Component* owner);
    const char* ClassName() const override { return "TListBox"; }
    std::vector<std::string>& Items() { return items_; }
    const std::vector<std::string>& Items() const { return items_; }
    void SetItem(std::size_t index, const std::string& text);
    int ItemHeight() const { return itemHeight_; }
    bool CanFocus() const override;
    bool SetProperty(const std::string& name, const PropValue& value,
                     ReaderContext& context) override;

  protected:
    void PaintFace(Canvas& canvas) override;

  private:
    std::vector<std::string> items_;
    int itemHeight_ = 13;
};

// A single-line edit box with a caret and a selection. Its text is code page 1252. Text wider
// than the box scrolls so that the caret stays in view.
class Edit : public WinControl {
  public:
    explicit Edit(Component* owner);
    const char* ClassName() const override { return "TEdit"; }
    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    void SelectAll();
    int SelStart() const { return selStart_; }
    int SelLength() const { return selLength_; }
    bool CanFocus() const override;
    bool FocusOnPress() const override { return true; }
    bool TakesTextInput() const override { return true; }
    void FocusGained(bool byMouse) override;
    void MouseDown(host::MouseButton button, int clicks, int x, int y) override;
    void KeyDown(std::uint16_t& key, unsigned shift) override;
    void TextInput(const std::string& cp1252) override;
    bool SetProperty(const std::string& name, const PropValue& value,
                     ReaderContext& context) override;

  protected:
    void PaintFace(Canvas& canvas) override;

  private:
    void ReplaceSelection(const std::string& with);
    int Caret() const;
    int TextWidth(int chars) const;
    // Scrolls the text to show the caret, then repaints.
    void Changed();
    std::string text_;
    int selStart_ = 0;  // caret position when selLength_ is 0
    int selLength_ = 0;
    int anchor_ = 0;
    int scroll_ = 0;  // pixels of the text hidden at the left
    bool autoSelect_ = true;
};

}  // namespace ui
