#include "platform/ui/menu.h"

#include <cctype>

namespace ui {

MenuItem::MenuItem(Component* owner) : Component(owner) {}

void MenuItem::SetEnabled(bool v) { enabled_ = v; }

char MenuItem::AccessKey() const {
    for (std::size_t i = 0; i + 1 < caption_.size(); ++i) {
        if (caption_[i] == '&') {
            if (caption_[i + 1] == '&') {
                ++i;
                continue;
            }
            return static_cast<char>(std::toupper(static_cast<unsigned char>(caption_[i + 1])));
        }
    }
    return 0;
}

void MenuItem::Click() {
    if (OnClick) OnClick(this);
}

MainMenu::MainMenu(Component* owner) : Component(owner) {}

}  // namespace ui
