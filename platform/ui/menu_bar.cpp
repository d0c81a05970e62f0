/*
 * Holds the state of the menus (the open one, its highlighted row, the selected title) and turns
 * mouse and key events into changes of it. Layout is worked out afresh from the captions on each
 * call, and the same rectangles serve painting and hit testing, so the two agree. State is set
 * before a handler runs, because the handler may change it again. MouseUp, PopupItemRect and
 * PaintPopup expect an open menu; the input router checks for one before it passes a release on.
 */
#include "platform/ui/menu_bar.h"

#include <algorithm>

#include "platform/rtl/ascii.h"
#include "platform/rtl/code_page.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_boxes.h"

namespace ui {

namespace {
constexpr int kPopupItemHeight = 17;
constexpr int kPopupSeparatorHeight = 9;

// An access key is a character: the one the key types (a "?" is Shift and the / key on one
// keyboard, a key of its own on another). A letter or digit key also answers by its code, for
// a layout whose letters are not Latin.
bool IsAccessKey(const MenuItem& item, const host::Event& e) {
    const char access = item.AccessKey();
    if (!access) return false;
    // A character the menus' code page cannot hold is none of theirs (not the "?" it would
    // be stored as).
    const std::string typed = rtl::Utf8ToCp1252(e.text);
    // Converting back and comparing proves that the character survived the code page. Empty text
    // fails the size test and leaves the decision to the key code.
    if (typed.size() == 1 && rtl::Cp1252ToUtf8(typed) == e.text &&
        rtl::AsciiUpper(typed[0]) == access)
        return true;
    const bool letterOrDigit = (e.key >= 'A' && e.key <= 'Z') || (e.key >= '0' && e.key <= '9');
    return letterOrDigit && access == static_cast<char>(e.key);
}
}  // namespace

// barHot_ is left as it was: while open_ is set, SelectedBarItem answers -1 whatever it holds, and
// Close resets both.
void MenuBar::Open(MenuItem* barItem) {
    if (!barItem) return;
    open_ = barItem;
    hot_ = -1;
    app_.InvalidateAll();
    // The opening handler runs before the list is drawn, so it can enable items first.
    app_.Guard([&] { barItem->Click(); });
}

void MenuBar::Close() {
    // With nothing open and nothing selected there is no change to show, so the whole window is
    // spared a repaint.
    if (!open_ && barHot_ < 0) return;
    open_ = nullptr;
    hot_ = -1;
    barHot_ = -1;
    app_.InvalidateAll();
}

void MenuBar::Choose(MenuItem* item) {
    // Closing comes first, so the command runs with menu mode already over and may open a box or
    // another menu without this call undoing it.
    Close();
    if (!item || item->IsSeparator() || !item->Enabled()) return;
    app_.Guard([&] { item->Click(); });
}

// The order of the tests matters: the open list is tried before the titles, and the titles before
// the rule that a press elsewhere closes the menu. A press on the title of the open menu closes
// it, so a title works as a toggle.
bool MenuBar::MouseDown(const host::Event& e) {
    Form& form = *app_.MainForm();
    if (!open_ && barHot_ >= 0) Close();  // a press leaves the selected bar
    if (open_) {
        if (Contains(PopupRect(), e.x, e.y)) return true;  // chosen on release
        const auto& bar = form.Menu()->Items();
        for (std::size_t i = 0; i < bar.size(); ++i) {
            if (Contains(BarItemRect(i), e.x, e.y)) {
                if (bar[i] == open_) {
                    Close();
                } else {
                    Open(bar[i]);
                }
                return true;
            }
        }
        Close();  // a press outside the menu only closes it
        return true;
    }
    // Coordinates are the window's, so anything above the client area counts as the bar and is
    // taken, even where no title is hit.
    if (e.y >= form.ClientTop()) return false;
    if (!form.Menu()) return true;
    const auto& bar = form.Menu()->Items();
    for (std::size_t i = 0; i < bar.size(); ++i) {
        if (Contains(BarItemRect(i), e.x, e.y) && bar[i]->Enabled()) {
            Open(bar[i]);
            return true;
        }
    }
    return true;
}

// A release that hits no row changes nothing. That lets a click on a title leave its menu open,
// while press, drag and release on a row chooses it in one go. A release on a separator keeps the
// menu open too.
void MenuBar::MouseUp(const host::Event& e) {
    const auto& items = open_->Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (Contains(PopupItemRect(i), e.x, e.y)) {
            if (!items[i]->IsSeparator()) Choose(items[i]);
            return;
        }
    }
}

void MenuBar::MouseMove(const host::Event& e) {
    if (!open_) return;
    // Over another title the open menu gives way to that one, the button held or not, as
    // on any desktop.
    const auto& bar = app_.MainForm()->Menu()->Items();
    for (std::size_t i = 0; i < bar.size(); ++i) {
        if (bar[i] != open_ && bar[i]->Enabled() && Contains(BarItemRect(i), e.x, e.y)) {
            Open(bar[i]);
            return;
        }
    }
    const auto& items = open_->Items();
    // Stays -1 when the pointer is over no row or over a separator, which removes the highlight.
    // Disabled rows do get it.
    int hot = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (Contains(PopupItemRect(i), e.x, e.y) && !items[i]->IsSeparator())
            hot = static_cast<int>(i);
    }
    // Repaints only when the highlight moves to another row, not on every movement of the pointer.
    if (hot != hot_) {
        hot_ = hot;
        app_.InvalidateRect(PopupRect());
    }
}

int MenuBar::BarIndex(const MenuItem* barItem) const {
    const auto& bar = app_.MainForm()->Menu()->Items();
    auto it = std::find(bar.begin(), bar.end(), barItem);
    return it == bar.end() ? -1 : static_cast<int>(it - bar.begin());
}

void MenuBar::SelectBar(int index) {
    open_ = nullptr;
    hot_ = -1;
    barHot_ = index;
    app_.InvalidateAll();
}

void MenuBar::OpenByKey(int index) {
    const auto& bar = app_.MainForm()->Menu()->Items();
    const auto n = static_cast<int>(bar.size());
    // Wraps at both ends. The inner sum is needed because % keeps the sign in C++: with 4 titles,
    // index -1 gives -1 + 4 = 3, the last, and index 4 gives 0, the first.
    MenuItem* item = bar[static_cast<std::size_t>((index % n + n) % n)];
    // A disabled title is selected without opening, so Left and Right can still pass over it.
    if (!item->Enabled()) {
        SelectBar(BarIndex(item));
        return;
    }
    Open(item);
    if (open_ != item) return;  // its opening handler opened a box
    // From the keyboard the first item that can be chosen is highlighted at once.
    const auto& items = item->Items();
    // Open has set hot_ to -1, and the loop stops as soon as a row is found. If none can be
    // chosen, nothing is highlighted.
    for (std::size_t i = 0; i < items.size() && hot_ < 0; ++i) {
        if (!items[i]->IsSeparator() && items[i]->Enabled()) hot_ = static_cast<int>(i);
    }
    app_.InvalidateRect(PopupRect());
}

MenuItem* MenuBar::BarItemForKey(const host::Event& e) const {
    for (MenuItem* item : app_.MainForm()->Menu()->Items()) {
        if (IsAccessKey(*item, e)) return item;
    }
    return nullptr;
}

bool MenuBar::KeyDown(const host::Event& e) {
    MainMenu* menu = app_.MainForm()->Menu();
    const bool alt = (e.shift & host::kAlt) != 0;
    // A press and release of Alt alone selects the menu bar, as F10 does.
    altAlone_ = e.key == host::vk::Menu;
    if (menu && e.key == host::vk::F10) {
        if (MenuMode()) {
            Close();
        } else {
            SelectBar(0);
        }
        return true;
    }
    if (open_) {
        const auto& items = open_->Items();
        auto step = [&](int dir) {
            int n = static_cast<int>(items.size());
            for (int k = 1; k <= n; ++k) {
                // With no highlight, Down starts from -1 and Up from 0. For 3 rows, Down gives (-1
                // + 1 + 6) % 3 = 0, the first, and Up gives (0 - 1 + 6) % 3 = 2, the last. Adding
                // n * 2 keeps the sum from going negative, since dir * k is never below -n. An
                // empty list skips the loop, so there is no division by zero.
                int i = ((hot_ < 0 ? (dir > 0 ? -1 : 0) : hot_) + dir * k + n * 2) % n;
                // Only separators are skipped. A disabled row can be highlighted, and Enter on it
                // closes the menu without running anything.
                if (!items[static_cast<std::size_t>(i)]->IsSeparator()) {
                    hot_ = i;
                    break;
                }
            }
            app_.InvalidateRect(PopupRect());
        };
        if (e.key == host::vk::Escape) {
            SelectBar(BarIndex(open_));  // one level back: the bar stays selected
        } else if (e.key == host::vk::Down) {
            step(1);
        } else if (e.key == host::vk::Up) {
            step(-1);
        } else if (e.key == host::vk::Left || e.key == host::vk::Right) {
            OpenByKey(BarIndex(open_) + (e.key == host::vk::Right ? 1 : -1));
        } else if (e.key == host::vk::Return) {
            if (hot_ >= 0) Choose(items[static_cast<std::size_t>(hot_)]);
        } else if (e.key != host::vk::Menu) {
            // The open list is searched before the bar, with or without Alt, so a letter used in
            // both chooses the row. Only with Alt held does an unmatched key go on to the titles.
            for (MenuItem* item : items) {
                if (IsAccessKey(*item, e)) {
                    Choose(item);
                    return true;
                }
            }
            if (MenuItem* other = alt ? BarItemForKey(e) : nullptr) OpenByKey(BarIndex(other));
        }
        // An open menu takes every key, matched or not, so none reaches the form behind it.
        return true;
    }
    if (barHot_ >= 0) {
        if (e.key == host::vk::Escape) {
            Close();
        } else if (e.key == host::vk::Left || e.key == host::vk::Right) {
            const auto n = static_cast<int>(menu->Items().size());
            SelectBar((barHot_ + (e.key == host::vk::Right ? 1 : -1) + n) % n);
        } else if (e.key == host::vk::Down || e.key == host::vk::Up || e.key == host::vk::Return) {
            // Here a letter opens its menu without Alt, because the bar already has the keys.
            OpenByKey(barHot_);
        } else if (MenuItem* item = BarItemForKey(e)) {
            OpenByKey(BarIndex(item));
        }
        return true;  // in menu mode the keys belong to the menus
    }
    if (menu && alt && e.key != host::vk::Menu) {
        if (MenuItem* item = BarItemForKey(e)) OpenByKey(BarIndex(item));
        return true;
    }
    return alt;
}

bool MenuBar::KeyUp(const host::Event& e) {
    Form& form = *app_.MainForm();
    // Read before the flag is cleared. The release of any key ends the lone Alt, not just that of
    // Alt itself.
    const bool lone = e.key == host::vk::Menu && altAlone_;
    altAlone_ = false;
    if (lone && form.Menu()) {
        if (MenuMode()) {
            Close();
        } else {
            // The form's handler may open a box or end the program, so both are checked before the
            // bar is selected. Returning true keeps the router from sending the form the same
            // release twice.
            app_.Guard([&] { form.RouteKeyUp(e.key, e.shift); });
            if (!boxes_.Open() && !app_.Terminated()) SelectBar(0);
        }
        return true;
    }
    return MenuMode();
}

// Each title is as wide as its text plus 14, and they lie side by side from x = 2. Texts 30 and 40
// wide give rectangles at 2 (width 44) and 46 (width 54). An index past the end, including a -1
// cast to size_t, gives the default rectangle.
Rect MenuBar::BarItemRect(std::size_t index) {
    Font f = SystemFont();
    int x = 0;
    const auto& items = app_.MainForm()->Menu()->Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        int w = app_.TextExtent(f, StripAccessMarks(items[i]->Caption()).text).w + 14;
        if (i == index) return {x + 2, 1, w, kMenuBarHeight - 2};
        x += w;
    }
    return {};
}

void MenuBar::PaintBar(Canvas& c) {
    Font f = SystemFont();
    c.FillRect(0, 0, app_.FrameSize().w, kMenuBarHeight, clBtnFace);
    const auto& items = app_.MainForm()->Menu()->Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        Rect r = BarItemRect(i);
        bool open = items[i] == open_;
        if (open) c.Bevel(r.x, r.y, r.w, r.h, false);
        if (!open_ && static_cast<int>(i) == barHot_) c.Bevel(r.x, r.y, r.w, r.h, true);
        const auto [text, accel] = StripAccessMarks(items[i]->Caption());
        // The text of the open title moves one pixel right and down, to go with its sunken bevel.
        int tx = r.x + 7 + (open ? 1 : 0), ty = r.y + (r.h - 13) / 2 + (open ? 1 : 0);
        c.TextOut(f, tx, ty, text, items[i]->Enabled() ? clWindowText : clGrayText);
        if (accel >= 0) {
            // The underline starts after the text before the access letter: for "E&xit" it is
            // offset by the width of "E" and as wide as "x".
            int ux = c.TextExtent(f, text.substr(0, static_cast<std::size_t>(accel))).w;
            int uw = c.TextExtent(f, text.substr(static_cast<std::size_t>(accel), 1)).w;
            c.HLine(tx + ux, ty + 12, uw, clWindowText);
        }
    }
}

Rect MenuBar::PopupRect() {
    if (!open_) return {};
    Rect item = BarItemRect(static_cast<std::size_t>(BarIndex(open_)));
    Font f = SystemFont();
    // The 6 is a margin of 3 above and below the rows, which PopupItemRect relies on. Two items
    // with a separator between them give 6 + 17 + 9 + 17 = 49.
    int w = 100, h = 6;
    for (MenuItem* sub : open_->Items()) {
        w = std::max(w, app_.TextExtent(f, StripAccessMarks(sub->Caption()).text).w + 40);
        h += sub->IsSeparator() ? kPopupSeparatorHeight : kPopupItemHeight;
    }
    return {item.x, kMenuBarHeight - 1, w, h};
}

// Rows are stacked by their own heights: after an item and a separator, the third row starts at
// p.y + 3 + 17 + 9 = p.y + 29.
Rect MenuBar::PopupItemRect(std::size_t index) {
    Rect p = PopupRect();
    int y = p.y + 3;
    const auto& items = open_->Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        int h = items[i]->IsSeparator() ? kPopupSeparatorHeight : kPopupItemHeight;
        if (i == index) return {p.x + 3, y, p.w - 6, h};
        y += h;
    }
    return {};
}

void MenuBar::PaintPopup(Canvas& c) {
    Rect p = PopupRect();
    Font f = SystemFont();
    c.FillRect(p.x, p.y, p.w, p.h, clBtnFace);
    c.Bevel(p.x, p.y, p.w, p.h, true, 1);
    c.HLine(p.x, p.y + p.h - 1, p.w, clBlack);
    c.VLine(p.x + p.w - 1, p.y, p.h, clBlack);
    const auto& items = open_->Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        Rect r = PopupItemRect(i);
        if (items[i]->IsSeparator()) {
            c.HLine(r.x + 1, r.y + 3, r.w - 2, clBtnShadow);
            c.HLine(r.x + 1, r.y + 4, r.w - 2, clBtnHighlight);
            continue;
        }
        bool hot = static_cast<int>(i) == hot_;
        if (hot) c.FillRect(r.x, r.y, r.w, r.h, clHighlight);
        const auto [text, accel] = StripAccessMarks(items[i]->Caption());
        int tx = r.x + 18, ty = r.y + 2;
        bool enabled = items[i]->Enabled();
        // A light copy one pixel off, drawn before the gray text, makes a disabled caption look
        // engraved. It is left out on the highlighted row.
        if (!enabled && !hot) c.TextOut(f, tx + 1, ty + 1, text, clBtnHighlight);
        Color col = !enabled ? clGrayText : hot ? clHighlightText : clWindowText;
        c.TextOut(f, tx, ty, text, col);
        if (accel >= 0) {
            int ux = c.TextExtent(f, text.substr(0, static_cast<std::size_t>(accel))).w;
            int uw = c.TextExtent(f, text.substr(static_cast<std::size_t>(accel), 1)).w;
            c.HLine(tx + ux, ty + 12, uw, col);
        }
    }
}

}  // namespace ui
