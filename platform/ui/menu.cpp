/*
 * Turns menu captions into shown text plus access letter, and fills menu items from the properties
 * of a form description. The key lookup and the drawing of the menus both rest on
 * StripAccessMarks, so they agree on the letter.
 */
#include "platform/ui/menu.h"

#include "platform/rtl/ascii.h"
#include "platform/ui/property_values.h"

namespace ui {

// "Save && E&xit" gives "Save & Exit" with accessIndex 8, the x. A lone "&" at the very end marks
// nothing and is kept as text.
ShownCaption StripAccessMarks(const std::string& caption) {
    ShownCaption shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != '&' && shown.accessIndex < 0)
                shown.accessIndex = static_cast<int>(shown.text.size());
        }
        shown.text += caption[i];
    }
    return shown;
}

MenuItem::MenuItem(Component* owner) : Component(owner) {}

void MenuItem::SetEnabled(bool v) { enabled_ = v; }

char MenuItem::AccessKey() const {
    const ShownCaption shown = StripAccessMarks(caption_);
    return shown.accessIndex < 0
               ? 0
               : rtl::AsciiUpper(shown.text[static_cast<std::size_t>(shown.accessIndex)]);
}

void MenuItem::Click() {
    if (OnClick) OnClick(this);
}

MainMenu::MainMenu(Component* owner) : Component(owner) {}

bool MenuItem::SetProperty(const std::string& name, const PropValue& value,
                           ReaderContext& context) {
    if (prop::Is(name, "Caption")) {
        SetCaption(prop::AsString(value));
    } else if (prop::Is(name, "Enabled")) {
        SetEnabled(prop::AsBool(value));
    } else if (prop::Is(name, "OnClick")) {
        OnClick = prop::AsNotify(value, context);
    } else {
        // Names not handled here fall through to the base class, whose result tells whether the
        // property was known.
        return Component::SetProperty(name, value, context);
    }
    return true;
}

}  // namespace ui
