#pragma once
// The message boxes open in the window, the topmost last: each is drawn over the window, a
// little below and right of the one under it, with an OK button. Only the topmost takes
// input; the timers keep firing underneath.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/ui/app_services.h"
#include "platform/ui/graphics.h"
#include "platform/ui/host.h"

namespace ui {

enum class BoxIcon { None, Information, Error };

struct MessageBoxState {
    std::string text;  // code page 1252, as shown
    std::string caption;
    BoxIcon icon = BoxIcon::None;
};

class MessageBoxStack {
  public:
    explicit MessageBoxStack(AppServices& app) : app_(app) {}

    void Push(MessageBoxState box);
    // Presses OK on the topmost box: it closes.
    void PressOk();
    const std::vector<MessageBoxState>& Boxes() const { return boxes_; }
    bool Open() const { return !boxes_.empty(); }

    // Input while a box is open. A left press and release on OK presses it; so do Enter,
    // Space and Escape.
    void MouseDown(const host::Event& e);
    void MouseUp(const host::Event& e);
    void KeyDown(const host::Event& e);

    void Paint(Canvas& c);
    // Where box `index` is drawn, in the middle of the frame.
    Rect BoxRect(std::size_t index);

  private:
    Rect OkRect(std::size_t index);

    AppServices& app_;
    std::vector<MessageBoxState> boxes_;
    bool okDown_ = false;  // the topmost box's OK is held down
};

}  // namespace ui
