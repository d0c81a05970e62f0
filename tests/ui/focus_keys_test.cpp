// Focus and key routing: with key preview the form sees each release first and the focused
// control sees the key as the form left it; hiding or disabling what holds the focus leaves
// nothing focused and runs its exit handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene.h"

namespace {

// A bar with two buttons and an edit box beside it on the form. All handlers write to one log, so
// a test can check their order across controls.
struct KeyScene : Scene {
    std::vector<std::string> log;
    ui::Panel* bar;
    ui::Button* first;
    ui::Button* second;
    ui::Edit* edit;

    KeyScene() {
        bar = Make<ui::Panel>(&form, "Bar", 0, 0, 400, 40);
        // Made before First although it comes later in tab order, so a walk in order of creation
        // would show up as a wrong result.
        second = Make<ui::Button>(bar, "Second", 100, 5, 75, 25);
        first = Make<ui::Button>(bar, "First", 10, 5, 75, 25);
        edit = Make<ui::Edit>(&form, "Edit", 10, 100, 100, 21);
        // Tab orders count within one parent: the buttons are 0 and 1 in the bar, the bar and the
        // edit box 0 and 1 on the form.
        first->SetTabOrder(0);
        second->SetTabOrder(1);
        bar->SetTabOrder(0);
        edit->SetTabOrder(1);
        form.OnKeyUp = [this](ui::Component*, std::uint16_t& key, unsigned) {
            log.push_back("form " + std::to_string(key));
            // The key is passed by reference, so a control that gets it after the form sees 49 in
            // place of 37.
            if (key == 37) key = 49;
        };
        for (ui::WinControl* c :
             {static_cast<ui::WinControl*>(first), static_cast<ui::WinControl*>(second),
              static_cast<ui::WinControl*>(edit)}) {
            // c is captured by value because the loop variable is gone by the time the handler
            // runs.
            c->OnKeyUp = [this, c](ui::Component*, std::uint16_t& key, unsigned) {
                log.push_back(c->Name() + " " + std::to_string(key));
            };
            c->OnExit = [this, c](ui::Component*) { log.push_back("exit " + c->Name()); };
            c->OnClick = [this, c](ui::Component*) { log.push_back("click " + c->Name()); };
        }
        Start();
    }
    // Sends the release alone, with no press before it.
    void Release(std::uint16_t key) { Key(host::Event::Type::KeyUp, key); }
};

TEST(KeyRouting, PreviewSeesEveryReleaseFirstAndMayChangeTheKey) {
    KeyScene s;
    s.form.SetKeyPreview(true);
    s.Release(37);  // nothing focused: the form alone
    s.first->SetFocus();
    s.Release(37);
    // The form gets 37 both times, as its change lasts for one event only; First then logs the
    // changed key.
    EXPECT_EQ(s.log, (std::vector<std::string>{"form 37", "form 37", "First 49"}));
}

TEST(KeyRouting, WithoutPreviewTheFormHearsOnlyWhenNothingHasTheFocus) {
    KeyScene s;
    s.form.SetKeyPreview(false);
    s.Release(32);
    s.edit->SetFocus();
    s.Release(32);
    EXPECT_EQ(s.log, (std::vector<std::string>{"form 32", "Edit 32"}));
}

TEST(KeyRouting, TabWalksTheTabOrderAndWraps) {
    KeyScene s;
    std::vector<std::string> order;
    // Three controls take the focus, so the fourth Tab shows the wrap.
    for (int i = 0; i < 4; ++i) {
        s.Key(host::Event::Type::KeyDown, host::vk::Tab);
        order.push_back(s.form.ActiveControl()->Name());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"First", "Second", "Edit", "First"}));
}

TEST(KeyRouting, FocusedButtonIsPressedBySpaceOnReleaseAndByEnter) {
    KeyScene s;
    s.second->SetFocus();
    s.Key(host::Event::Type::KeyDown, host::vk::Space);
    EXPECT_TRUE(s.log.empty());
    s.Release(host::vk::Space);
    s.Key(host::Event::Type::KeyDown, host::vk::Return);
    // Space clicks on its release, before the key-up handler logs it; Enter clicks on the press,
    // so no release is needed for the last entry.
    EXPECT_EQ(s.log, (std::vector<std::string>{"click Second", "Second 32", "click Second"}));
}

TEST(KeyRouting, ArrowsOnAFocusedButtonMoveAmongItsNeighboursAndWrap) {
    struct Case {
        std::uint16_t key;
        const char* from;
        const char* to;
    };
    // Right and Down go forward in tab order, Left and Up back; the edit box elsewhere on the
    // form is not a neighbour; a disabled button is passed over.
    const Case cases[] = {
        {host::vk::Right, "First", "Second"}, {host::vk::Down, "First", "Second"},
        {host::vk::Right, "Second", "First"}, {host::vk::Left, "First", "Second"},
        {host::vk::Up, "Second", "First"},    {host::vk::Down, "Third", "First"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.key));
        KeyScene s;
        ui::Button* third = s.Make<ui::Button>(s.bar, "Third", 200, 5, 75, 25);
        ui::Button* off = s.Make<ui::Button>(s.bar, "Off", 300, 5, 75, 25);
        third->SetTabOrder(2);
        // Last in tab order, so Down from Third must pass over it before wrapping to First.
        off->SetTabOrder(3);
        off->SetEnabled(false);
        // With Third hidden only First and Second are left to move between, so Left from First
        // wraps to Second. The case that starts from Third keeps it visible.
        if (std::string(c.from) != "Third") third->SetVisible(false);
        static_cast<ui::WinControl*>(s.form.FindComponent(c.from))->SetFocus();
        s.Press(c.key);
        ASSERT_NE(s.form.ActiveControl(), nullptr);
        EXPECT_EQ(s.form.ActiveControl()->Name(), c.to);
    }
}

TEST(KeyRouting, ArrowsInAnEditBoxMoveTheCaretNotTheFocus) {
    KeyScene s;
    s.edit->SetText("ab");
    s.edit->SetFocus();
    s.Press(host::vk::Left);
    EXPECT_EQ(s.form.ActiveControl(), s.edit);
    EXPECT_EQ(s.edit->SelStart(), 0);  // the whole text was selected: Left goes to its start
}

TEST(KeyRouting, AButtonForgetsItsSpacePushWhenTheFocusLeaves) {
    KeyScene s;
    s.first->SetFocus();
    s.Key(host::Event::Type::KeyDown, host::vk::Space);
    EXPECT_TRUE(s.first->Pressed());
    s.second->SetFocus();
    EXPECT_FALSE(s.first->Pressed());
    s.first->SetFocus();
    s.Release(host::vk::Space);  // a lone release: no click
    // The release still reaches First's key-up handler, but without the push it makes no click.
    EXPECT_EQ(s.log, (std::vector<std::string>{"exit First", "exit Second", "First 32"}));
}

// The focus is on a child of the panel, not on the panel itself, so hiding has to look for the
// focused control further down.
TEST(Focus, HidingThePanelThatHoldsTheFocusLeavesNoneAndRunsExit) {
    KeyScene s;
    s.first->SetFocus();
    s.bar->SetVisible(false);
    EXPECT_EQ(s.form.ActiveControl(), nullptr);
    EXPECT_EQ(s.log, (std::vector<std::string>{"exit First"}));
    s.bar->SetVisible(true);
    EXPECT_EQ(s.form.ActiveControl(), nullptr);  // showing again gives nothing the focus
}

TEST(Focus, DisablingTheFocusedControlLeavesNone) {
    KeyScene s;
    s.edit->SetFocus();
    s.edit->SetEnabled(false);
    EXPECT_EQ(s.form.ActiveControl(), nullptr);
    EXPECT_EQ(s.log, (std::vector<std::string>{"exit Edit"}));
    s.edit->SetFocus();  // cannot take it while disabled
    EXPECT_EQ(s.form.ActiveControl(), nullptr);
}

// The exit handler runs before the focus moves, and its exception comes out of SetFocus with the
// edit box still active. This handler replaces the logging one of the scene.
TEST(Focus, AFailingExitKeepsTheFocusWhereItWas) {
    KeyScene s;
    s.edit->SetFocus();
    int tries = 0;
    s.edit->OnExit = [&](ui::Component*) {
        if (++tries == 1) throw std::runtime_error("Disk full");
    };
    EXPECT_THROW(s.first->SetFocus(), std::runtime_error);
    EXPECT_EQ(s.form.ActiveControl(), s.edit);
    s.first->SetFocus();  // a retry runs the exit again
    EXPECT_EQ(s.form.ActiveControl(), s.first);
    EXPECT_EQ(tries, 2);
}

// Disabling a focused control runs its exit handler, as the test above for disabling shows. Done
// from inside that handler it must not start a second exit, nor stop the focus from reaching
// First.
TEST(Focus, ExitHandlerThatDisablesItsOwnControlRunsOnce) {
    KeyScene s;
    s.edit->SetFocus();
    int exits = 0;
    s.edit->OnExit = [&](ui::Component*) {
        ++exits;
        s.edit->SetEnabled(false);
    };
    s.first->SetFocus();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(s.form.ActiveControl(), s.first);
}

TEST(Focus, APressGivesButtonsAndEditsTheFocusButNotPanels) {
    KeyScene s;
    s.Click(200, 200);  // bare form
    EXPECT_EQ(s.form.ActiveControl(), nullptr);
    // Inside First, which covers x from 10 and y from 5 in a bar placed at the form's origin. The
    // later press at y 105 falls in the edit box, whose top is at 100.
    s.Click(20, 10);
    EXPECT_EQ(s.form.ActiveControl(), s.first);
    s.Click(20, 105);
    EXPECT_EQ(s.form.ActiveControl(), s.edit);
}

TEST(EditBox, FocusOtherThanByMouseSelectsAllAndTypingReplacesIt) {
    KeyScene s;
    s.edit->SetText("Name?");
    s.edit->SetFocus();
    // All five characters of "Name?" are selected, so the text typed next replaces them instead of
    // being added.
    EXPECT_EQ(s.edit->SelLength(), 5);
    s.app.HandleEvent([] {
        host::Event e;
        e.type = host::Event::Type::TextInput;
        e.text = "J\xc3\xb6rg";  // UTF-8 from the host
        return e;
    }());
    EXPECT_EQ(s.edit->Text(), "J\xf6rg");  // stored in code page 1252
    // Typing leaves the caret at the end, so Back removes the g; Home and Delete then remove the
    // J, which leaves the two middle letters. The two-byte letter counts as one character once
    // stored.
    s.Press(host::vk::Back);
    s.Press(host::vk::Home);
    s.Press(host::vk::Delete);
    EXPECT_EQ(s.edit->Text(), "\xf6r");
}

}  // namespace
