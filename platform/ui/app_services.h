#pragma once
// What the application's parts (the menu bar, the message boxes, where input goes) ask of the
// application: the window they draw in, the text they measure and the handlers they run.
#include <exception>
#include <functional>
#include <string>

#include "platform/ui/geometry.h"

namespace ui {

class Font;
class Form;

class AppServices {
  public:
    // The main form; none before the application starts.
    virtual Form* MainForm() const = 0;
    virtual bool Terminated() const = 0;
    // Ends the program after the event at hand.
    virtual void Terminate() = 0;
    // The size of the frame the window is painted in.
    virtual Size FrameSize() const = 0;
    virtual void InvalidateRect(const Rect& r) = 0;
    virtual void InvalidateAll() = 0;
    // Width and line height of text (code page 1252) in the font.
    virtual Size TextExtent(const Font& font, const std::string& text) = 0;
    // Runs fn; an exception escaping it is shown in the error box and goes no further.
    virtual void Guard(const std::function<void()>& fn) = 0;
    virtual void ShowException(const std::exception& e) = 0;

  protected:
    ~AppServices() = default;
};

}  // namespace ui
