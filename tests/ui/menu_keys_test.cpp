// The menus from the keyboard, as desktop users know them: Alt+letter, F10 and a lone Alt,
// the arrows, Enter, Escape one level at a time, and the access letters.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "scene.h"

namespace {

struct MenuScene : Scene {
    std::vector<std::string> log;
    ui::MenuItem* game;
    ui::MenuItem* newItem;
    ui::MenuItem* continueItem;
    ui::MenuItem* help;

    ui::MenuItem* Item(const char* caption) {
        ui::MenuItem* item = form.Own(std::make_unique<ui::MenuItem>(&form));
        item->SetCaption(caption);
        item->OnClick = [this, caption](ui::Component*) { log.push_back(caption); };
        return item;
    }

    MenuScene() {
        auto* menu = form.Own(std::make_unique<ui::MainMenu>(&form));
        game = Item("&Game");
        help = Item("&Help");
        newItem = Item("&New");
        continueItem = Item("&Continue");
        continueItem->SetEnabled(false);
        game->Add(newItem);
        game->Add(continueItem);
        game->Add(Item("-"));
        game->Add(Item("&Quit"));
        help->Add(Item("&Help"));
        help->Add(Item("&About"));
        menu->Add(game);
        menu->Add(help);
        form.SetMenu(menu);
        form.OnKeyUp = [this](ui::Component*, std::uint16_t& key, unsigned) {
            log.push_back("up " + std::to_string(key));
        };
        Start();
    }

    // Words: "alt+X" (Alt held around X), "alt" (Alt alone), a name of a key, or a letter.
    void Play(const std::string& keys) {
        std::istringstream in(keys);
        for (std::string w; in >> w;) {
            if (w.rfind("alt+", 0) == 0) {
                const auto letter = static_cast<std::uint16_t>(w[4]);
                Key(host::Event::Type::KeyDown, host::vk::Menu, 4);
                Press(letter, 4);
                Key(host::Event::Type::KeyUp, host::vk::Menu, 0);
            } else if (w == "alt") {
                Key(host::Event::Type::KeyDown, host::vk::Menu, 4);
                Key(host::Event::Type::KeyUp, host::vk::Menu, 0);
            } else {
                Press(w == "F10"      ? 121
                      : w == "Down"   ? host::vk::Down
                      : w == "Up"     ? host::vk::Up
                      : w == "Left"   ? host::vk::Left
                      : w == "Right"  ? host::vk::Right
                      : w == "Enter"  ? host::vk::Return
                      : w == "Escape" ? host::vk::Escape
                                      : static_cast<std::uint16_t>(w[0]));
            }
        }
    }
    std::string Open() const { return app.OpenMenuItem() ? app.OpenMenuItem()->Caption() : ""; }
};

TEST(MenuKeys, DesktopKeyboardMenus) {
    struct Case {
        const char* keys;
        const char* open;  // the open menu, "" for none
        int highlighted;   // in the open menu
        int selectedBar;   // with no menu open
        std::vector<std::string> log;
    };
    const Case cases[] = {
        // Alt+letter opens with the first enabled item highlighted; Enter chooses it, and the
        // release of Enter then reaches the form, as the menu has closed.
        {"alt+G", "&Game", 0, -1, {"&Game"}},
        {"alt+G Enter", "", -1, -1, {"&Game", "&New", "up 13"}},
        // F10 and a lone Alt select the bar and open nothing; Down or Enter opens.
        {"F10", "", -1, 0, {}},
        {"alt", "", -1, 0, {"up 18"}},
        {"F10 Down", "&Game", 0, -1, {"&Game"}},
        {"F10 Enter", "&Game", 0, -1, {"&Game"}},
        {"F10 Down Enter", "", -1, -1, {"&Game", "&New", "up 13"}},
        {"alt Down Enter", "", -1, -1, {"up 18", "&Game", "&New", "up 13"}},
        // Left and Right move along the bar, wrapping; each opening runs its handler again.
        {"F10 Right", "", -1, 1, {}},
        {"F10 Left Left", "", -1, 0, {}},
        {"alt+G Right", "&Help", 0, -1, {"&Game", "&Help"}},
        {"alt+G Right Left", "&Game", 0, -1, {"&Game", "&Help", "&Game"}},
        {"F10 Right Down", "&Help", 0, -1, {"&Help"}},
        // Escape steps back one level: open menu, selected bar, no menu. The release of the
        // key that leaves the menus reaches the form, as Enter's does.
        {"alt+G Escape", "", -1, 0, {"&Game"}},
        {"alt+G Right Escape", "", -1, 1, {"&Game", "&Help"}},
        {"alt+G Escape Escape", "", -1, -1, {"&Game", "up 27"}},
        {"F10 Escape", "", -1, -1, {"up 27"}},
        // F10 or a lone Alt again leaves the menus from anywhere, either after the other.
        {"F10 F10", "", -1, -1, {"up 121"}},
        {"alt+G alt", "", -1, -1, {"&Game"}},
        {"alt alt", "", -1, -1, {"up 18"}},
        {"F10 alt", "", -1, -1, {}},
        {"alt F10", "", -1, -1, {"up 18", "up 121"}},
        {"alt+G F10", "", -1, -1, {"&Game", "up 121"}},
        {"F10 Right Down alt", "", -1, -1, {"&Help"}},
        {"alt Down Down F10", "", -1, -1, {"up 18", "&Game", "up 121"}},
        // Access letters choose; a disabled item is not chosen and the menu closes.
        {"alt+G Q", "", -1, -1, {"&Game", "&Quit", "up 81"}},
        {"alt+G C", "", -1, -1, {"&Game", "up 67"}},
        {"alt+G Down Enter", "", -1, -1, {"&Game", "up 13"}},
        {"F10 H", "&Help", 0, -1, {"&Help"}},
        {"alt+G alt+H", "&Help", 0, -1, {"&Game", "&Help"}},
        // Up and Down pass over the separator.
        {"alt+G Up", "&Game", 3, -1, {"&Game"}},
        {"alt+G Down Down Down", "&Game", 0, -1, {"&Game"}},
        // In menu mode the keys and their releases are the menu's.
        {"F10 A Space", "", -1, 0, {}},
        // Alt with a letter no menu has: the press is swallowed, the releases are not.
        {"alt+X", "", -1, -1, {"up 88", "up 18"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        MenuScene s;
        s.Play(c.keys);
        EXPECT_EQ(s.Open(), c.open);
        EXPECT_EQ(s.app.OpenMenuItem() ? s.app.HighlightedItem() : -1, c.highlighted);
        EXPECT_EQ(s.app.SelectedBarItem(), c.selectedBar);
        EXPECT_EQ(s.log, c.log);
    }
}

TEST(MenuKeys, TheFirstItemTheOpeningHandlerLeavesEnabledIsHighlighted) {
    MenuScene s;
    s.game->OnClick = [&](ui::Component*) {
        s.newItem->SetEnabled(false);
        s.continueItem->SetEnabled(true);
    };
    s.Play("alt+G");
    EXPECT_EQ(s.app.HighlightedItem(), 1);
    s.Play("Enter");
    EXPECT_EQ(s.log, (std::vector<std::string>{"&Continue", "up 13"}));
}

TEST(MenuKeys, APressLeavesTheSelectedBar) {
    MenuScene s;
    s.Play("F10");
    s.Click(200, 200);
    EXPECT_FALSE(s.app.MenuMode());
    s.Play("A");  // keys go to the form again
    EXPECT_EQ(s.log, (std::vector<std::string>{"up 65"}));
}

// The mouse over the bar while a menu is open, however it was opened: another title opens its
// menu instead, with the button held (dragged along the bar) or not; F10 and a lone Alt still
// leave the menus.
TEST(MenuMouse, AMoveOverTheOtherTitleOpensItsMenu) {
    using Type = host::Event::Type;
    struct Case {
        const char* what;
        std::vector<host::Event::Type> presses;  // on Game, before the move
        const char* keysFirst;                   // keys that open a menu instead
        int toX;
        const char* open;
        std::vector<std::string> log;
        const char* keysAfter;
        const char* openAfter;
    };
    // Game's title spans x 2..39, Help's 40..77, in the 20-pixel bar.
    const Case cases[] = {
        {"clicked open, moved over Help",
         {Type::MouseDown, Type::MouseUp},
         "",
         70,
         "&Help",
         {"&Game", "&Help"},
         "",
         "&Help"},
        {"pressed and dragged over Help",
         {Type::MouseDown},
         "",
         70,
         "&Help",
         {"&Game", "&Help"},
         "",
         "&Help"},
        {"dragged back over Game",
         {Type::MouseDown},
         "",
         70,
         "&Help",
         {"&Game", "&Help"},
         "",
         "&Help"},
        {"moved along its own title",
         {Type::MouseDown, Type::MouseUp},
         "",
         35,
         "&Game",
         {"&Game"},
         "",
         "&Game"},
        {"moved past the titles",
         {Type::MouseDown, Type::MouseUp},
         "",
         200,
         "&Game",
         {"&Game"},
         "",
         "&Game"},
        {"opened by Alt+G, moved over Help",
         {},
         "alt+G",
         70,
         "&Help",
         {"&Game", "&Help"},
         "",
         "&Help"},
        {"then F10",
         {Type::MouseDown, Type::MouseUp},
         "",
         70,
         "&Help",
         {"&Game", "&Help"},
         "F10",
         ""},
        {"then a lone Alt", {Type::MouseDown}, "", 70, "&Help", {"&Game", "&Help"}, "alt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuScene s;
        for (Type t : c.presses) s.app.HandleEvent(s.Mouse(t, 20, 10));
        s.Play(c.keysFirst);
        s.app.HandleEvent(s.Mouse(Type::MouseMove, c.toX, 10));
        EXPECT_EQ(s.Open(), c.open);
        EXPECT_EQ(s.log, c.log);
        if (std::string(c.what) == "dragged back over Game") {
            s.app.HandleEvent(s.Mouse(Type::MouseMove, 20, 10));
            EXPECT_EQ(s.Open(), "&Game");
            s.app.HandleEvent(s.Mouse(Type::MouseUp, 20, 10));
            EXPECT_EQ(s.Open(), "&Game");  // a release on a title chooses nothing
            continue;
        }
        // A release over the new title leaves its menu open.
        if (c.presses.size() == 1) s.app.HandleEvent(s.Mouse(Type::MouseUp, c.toX, 10));
        s.Play(c.keysAfter);
        EXPECT_EQ(s.Open(), c.openAfter);
        EXPECT_EQ(s.app.MenuMode(), *c.openAfter != 0);
    }
}

// Points anywhere in the range of int with a menu open reach no item and overflow nothing
// (the sanitizer build checks); a press outside the window reaches nothing at all.
TEST(MenuMouse, ExtremePointsChooseNothing) {
    using Type = host::Event::Type;
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    for (auto [x, y] : {std::pair{kMin, 10}, {kMax, 10}, {20, kMin}, {20, kMax}, {kMin, kMax}}) {
        MenuScene s;
        s.app.HandleEvent(s.Mouse(Type::MouseDown, 20, 10));
        s.app.HandleEvent(s.Mouse(Type::MouseMove, x, y));
        s.app.HandleEvent(s.Mouse(Type::MouseUp, x, y));
        EXPECT_EQ(s.Open(), "&Game");
        s.app.HandleEvent(s.Mouse(Type::MouseDown, x, y));
        EXPECT_EQ(s.Open(), "&Game");
        EXPECT_EQ(s.log, (std::vector<std::string>{"&Game"}));
    }
}

// An access key that is no letter: the character the key types counts, whatever its code.
TEST(MenuKeys, AnAccessKeyIsTheCharacterTheKeyTypes) {
    struct Case {
        const char* what;
        std::uint16_t key;
        const char* typed;  // the character the key types, as the host tells it
        unsigned shift;
        bool afterF10;
        const char* open;
    };
    const Case cases[] = {
        {"Alt+? on a US keyboard: Shift and the / key", 191, "?", host::kShift, false, "&?"},
        {"F10, then ? on a US keyboard", 191, "?", host::kShift, true, "&?"},
        {"Alt+? where ? has a key of its own", 219, "?", 0, false, "&?"},
        {"Alt+/ is not Alt+?", 191, "/", 0, false, ""},
        {"F10, then /", 191, "/", 0, true, ""},
        {"Alt+G typing a Cyrillic letter still opens Game", 'G', "\xd0\xbf", 0, false, "&Game"},
        {"Alt+G from a host that cannot tell the character", 'G', "", 0, false, "&Game"},
        {"a letter the menus' code page cannot hold is no ?", 'A', "\xd1\x84", 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuScene s;
        s.help->SetCaption("&?");
        if (c.afterF10) s.Play("F10");
        host::Event e;
        e.type = host::Event::Type::KeyDown;
        e.key = c.key;
        e.text = c.typed;
        e.shift = c.shift | (c.afterF10 ? 0 : host::kAlt);
        s.app.HandleEvent(e);
        EXPECT_EQ(s.Open(), c.open);
    }
}

}  // namespace
