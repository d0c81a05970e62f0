#pragma once
// The main form's menu bar and its open menu: their state, their layout, their painting, and
// the mouse and the keys while they have them. Opening a bar item runs its opening handler
// first. From the keyboard the menus work as on the desktop: Alt+letter opens that menu with
// its first enabled item highlighted; F10, or Alt pressed and released alone, selects the bar
// without opening a menu (Down or Enter then opens it), and either again leaves the menus;
// Left and Right move between menus; Escape steps back one level (open menu, selected bar, no
// menu). With a menu open, the pointer over another title opens that one.
#include <cstddef>
#include <cstdint>

#include "platform/ui/app_services.h"
#include "platform/ui/graphics.h"
#include "platform/ui/host.h"

namespace ui {

class MenuItem;
class MessageBoxStack;

class MenuBar {
  public:
    // The boxes are asked only whether one is open.
    MenuBar(AppServices& app, const MessageBoxStack& boxes) : app_(app), boxes_(boxes) {}

    void Open(MenuItem* barItem);
    // Leaves the menus altogether.
    void Close();
    // Chooses an item of the open menu; a disabled one closes the menu and does nothing.
    void Choose(MenuItem* item);
    MenuItem* OpenItem() const { return open_; }
    // The highlighted item of the open menu (-1 for none), and the selected bar item while
    // the bar is selected with no menu open (-1 otherwise).
    int HighlightedItem() const { return hot_; }
    int SelectedBarItem() const { return open_ ? -1 : barHot_; }
    // A menu is open or the bar is selected: the keys belong to the menus.
    bool MenuMode() const { return open_ || barHot_ >= 0; }

    // A press in the window. Returns whether the menus took it: while in menu mode every press
    // is theirs (a press outside the open menu only closes it), and so is any press on the bar.
    bool MouseDown(const host::Event& e);
    // A release while a menu is open: on an item, it chooses it.
    void MouseUp(const host::Event& e);
    // Highlights the item under the pointer; over another title, opens that menu instead.
    void MouseMove(const host::Event& e);
    // Returns whether the menus took the key; Alt with a key no menu has goes nowhere either.
    bool KeyDown(const host::Event& e);
    // Returns whether the menus took the release; the release of a lone Alt reaches the form
    // first and then selects the bar.
    bool KeyUp(const host::Event& e);
    // A press of anything else: a release of Alt that follows selects nothing.
    void OtherInput() { altAlone_ = false; }

    // The bar, only where a repaint reaches it; the open menu over everything in the window.
    void PaintBar(Canvas& c);
    void PaintPopup(Canvas& c);

  private:
    Rect BarItemRect(std::size_t index);
    Rect PopupRect();
    Rect PopupItemRect(std::size_t index);
    int BarIndex(const MenuItem* barItem) const;
    MenuItem* BarItemForKey(const host::Event& e) const;
    void SelectBar(int index);
    void OpenByKey(int index);

    AppServices& app_;
    const MessageBoxStack& boxes_;
    MenuItem* open_ = nullptr;
    int hot_ = -1;
    int barHot_ = -1;        // the selected bar item, with no menu open
    bool altAlone_ = false;  // Alt is down and nothing else has been pressed since
};

}  // namespace ui
