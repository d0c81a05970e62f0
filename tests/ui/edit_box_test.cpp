// The edit box with more text than it can show: the text scrolls so that the caret stays in
// view, Home and End move the caret and, with Shift, select to the start or the end.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "scene.h"

namespace {

// A box 100 pixels wide (96 inside its frame) over text of 6-pixel characters: 15 show.
struct EditScene : Scene {
    ui::Edit* edit;

    EditScene() {
        edit = Make<ui::Edit>(&form, "Edit", 10, 100, 100, 21);
        edit->SetColor(0xFFFF00);
        edit->GetFont().color = 0xFF0000;
        Start();
        edit->SetFocus();
    }

    void Type(const std::string& text) {
        host::Event e;
        e.type = host::Event::Type::TextInput;
        e.text = text;
        app.HandleEvent(e);
    }

    // Words: a key ("Home", "End", "Right", "Left", "Back"), with "+" before it for Shift and
    // a count after it for repeats; "click N" presses N pixels into the box's inside.
    void Play(const std::string& steps) {
        std::istringstream in(steps);
        for (std::string w; in >> w;) {
            if (w == "click") {
                int x = 0;
                in >> x;
                Click(12 + x, 110);
                continue;
            }
            const bool shift = w[0] == '+';
            if (shift) w.erase(0, 1);
            const std::size_t digits = w.find_first_of("0123456789");
            const int times = digits == std::string::npos ? 1 : std::stoi(w.substr(digits));
            w = w.substr(0, digits);
            const std::uint16_t key = w == "Home"    ? host::vk::Home
                                      : w == "End"   ? host::vk::End
                                      : w == "Right" ? host::vk::Right
                                      : w == "Left"  ? host::vk::Left
                                                     : host::vk::Back;
            for (int i = 0; i < times; ++i) Press(key, shift ? host::kShift : 0);
        }
    }

    // The middle row of the box's inside as painted: r text, c caret, h selected text on its
    // highlight, . the box's own colour.
    std::string Row() {
        app.PaintAll();
        std::string row;
        for (int x = 12; x < 108; ++x) {
            const std::uint32_t p = app.Frame().pixels[110 * app.Frame().width + x];
            row += p == 0xFF0000                                ? 'r'
                   : p == 0x000000                              ? 'c'
                   : p == ui::ResolveColor(ui::clHighlightText) ? 'h'
                   : p == 0xFFFF00                              ? '.'
                                                                : '?';
        }
        return row;
    }
};

std::string Cells(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

TEST(EditBox, LongTextScrollsToKeepTheCaretInView) {
    struct Case {
        const char* steps;  // after typing 60 characters
        std::string row;
        int selStart, selLength;
    };
    const Case cases[] = {
        // Typing runs the text out of the box at the left; the caret stays at the right.
        {"", Cells('r', 95) + "c", 60, 0},
        {"Home", ".c" + Cells('r', 94), 0, 0},
        {"Home End", Cells('r', 95) + "c", 60, 0},
        // Shift selects from the caret, and the box follows the end that moves.
        {"+Home", "." + Cells('h', 95), 0, 60},
        {"Home +End", Cells('h', 95) + ".", 0, 60},
        {"Left5 +End", Cells('r', 65) + Cells('h', 30) + ".", 55, 5},
        // A caret that leaves the box takes the text a third of the box past it.
        {"Home Right16", Cells('r', 64) + "c" + Cells('r', 31), 16, 0},
        {"Home Right20", Cells('r', 88) + "c" + Cells('r', 7), 20, 0},
        {"Left16", Cells('r', 32) + "c" + Cells('r', 63), 44, 0},
        // A shorter text scrolls back no further than its end needs.
        {"Back30", Cells('r', 95) + "c", 30, 0},
        {"Back50", "." + Cells('r', 60) + "c" + Cells('.', 34), 10, 0},
        // A click lands on the character under it, wherever the text stands.
        {"click 30", Cells('r', 35) + "c" + Cells('r', 59) + ".", 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        EditScene s;
        for (int i = 0; i < 6; ++i) s.Type("0123456789");
        s.Play(c.steps);
        EXPECT_EQ(s.Row(), c.row);
        EXPECT_EQ(s.edit->SelStart(), c.selStart);
        EXPECT_EQ(s.edit->SelLength(), c.selLength);
    }
}

TEST(EditBox, FocusByKeyShowsTheEndOfALongText) {
    EditScene s;
    ui::Button* other = s.Make<ui::Button>(&s.form, "Other", 10, 10, 75, 25);
    s.edit->SetText(Cells('x', 60));
    other->SetFocus();
    s.edit->SetFocus();  // selects it all, the caret at the end
    EXPECT_EQ(s.edit->SelLength(), 60);
    EXPECT_EQ(s.Row(), Cells('h', 95) + ".");
}

}  // namespace
