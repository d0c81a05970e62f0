// The named properties of the platform's classes as descriptions set them.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/graphics.h"
#include "tests/ui/form_reader_fixture.h"

namespace reader_test {
namespace {

// One row of the table below. The className and properties are pasted into a description as text,
// so each property line must bring its own line break: the closing "end" is appended straight
// after the last one. The check then gets the component that was read.
struct PropertyCase {
    const char* className;
    const char* properties;  // lines inside the object, which sits in a panel P
    std::function<void(ui::Component&)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PropertyCase. Without it a failing row would be shown as raw bytes instead of the class and its
// properties.
void PrintTo(const PropertyCase& c, std::ostream* os) { *os << c.className << " " << c.properties; }

class Properties : public ReaderTest, public testing::WithParamInterface<PropertyCase> {};

TEST_P(Properties, SetWhatTheyName) {
    const PropertyCase& c = GetParam();
    // The object under test is named X and sits in a blue panel, which gives the ParentColor row a
    // colour to inherit and the alTop row a parent to stretch across.
    std::string text =
        std::string("object F: TTestForm\n  object P: TPanel\n    Color = clBlue\n") +
        "    object X: " + c.className + "\n" + c.properties + "    end\n  end\nend\n";
    Read(text);
    c.check(*form->FindComponent("X"));
}

// Turns a check on a concrete class into one on ui::Component, so that rows for different classes
// fit one table. T cannot be deduced from a lambda, so callers name it, as in As<ui::Image>.
template <class T>
std::function<void(ui::Component&)> As(std::function<void(T&)> check) {
    return [check](ui::Component& c) {
        // The cast also tests that the reader made the class the description names. On a mismatch
        // ASSERT_NE leaves this lambda, so check never sees a null pointer.
        auto* t = dynamic_cast<T*>(&c);
        ASSERT_NE(t, nullptr);
        check(*t);
    };
}

// GoogleTest runs the test once per row and numbers the instances from 0, so a row put in the
// middle changes the numbers, and with them the test names, of the rows after it.
INSTANTIATE_TEST_SUITE_P(
    Table, Properties,
    testing::Values(
        PropertyCase{"TImage",
                     "Left = -5\nTop = 7\nWidth = 9\nHeight = 9\nAutoSize = True\n"
                     "Visible = False\nEnabled = False\nCursor = crCross\n",
                     As<ui::Image>([](ui::Image& i) {
                         EXPECT_EQ(i.Left(), -5);
                         EXPECT_EQ(i.Top(), 7);
                         // No picture yet: AutoSize leaves the designed box alone.
                         EXPECT_EQ(i.Width(), 9);
                         EXPECT_EQ(i.Height(), 9);
                         EXPECT_TRUE(i.AutoSize());
                         EXPECT_FALSE(i.Visible());
                         EXPECT_FALSE(i.Enabled());
                         EXPECT_EQ(i.GetCursor(), ui::Cursor::Crosshair);
                     })},
        PropertyCase{"TImage",
                     "Width = 66\nHeight = 26\nAutoSize = True\n"
                     "Picture.Resource = 'Small.bmp'\nTransparent = True\n",
                     As<ui::Image>([](ui::Image& i) {
                         // The described box is 66 x 26, but with AutoSize on the picture's own 3
                         // x 2 wins, even though the AutoSize line comes before the picture.
                         EXPECT_EQ(i.Width(), 3);
                         EXPECT_EQ(i.Height(), 2);
                         EXPECT_EQ(i.GetPicture().source, "form");
                         EXPECT_EQ(i.GetPicture().Width(), 3);
                         EXPECT_TRUE(i.Transparent());
                     })},
        PropertyCase{"TImage",
                     "Width = 753\nHeight = 65\nPicture.Resource = 'Small.bmp'\nStretch = True\n",
                     As<ui::Image>([](ui::Image& i) {
                         // The same 3-pixel-wide picture without AutoSize: the box stays as
                         // described and Stretch does not alter it.
                         EXPECT_EQ(i.Width(), 753);
                         EXPECT_EQ(i.Height(), 65);
                         EXPECT_TRUE(i.Stretch());
                         EXPECT_FALSE(i.AutoSize());
                     })},
        PropertyCase{"TLabel",
                     "Left = 8\nCaption = 'Score:'\nFont.Color = clWhite\nFont.Height = -16\n"
                     "Font.Name = 'MS Sans Serif'\nFont.Style = [fsBold]\nFont.Charset = "
                     "DEFAULT_CHARSET\nParentFont = False\n",
                     As<ui::Label>([](ui::Label& l) {
                         EXPECT_EQ(l.Caption(), "Score:");
                         EXPECT_FALSE(l.ParentFont());
                         EXPECT_EQ(l.GetFont().name, "MS Sans Serif");
                         // The description gives Font.Height as -16; the sign is dropped and 16 is
                         // kept as the pixel height.
                         EXPECT_EQ(l.GetFont().pixelHeight, 16);
                         EXPECT_TRUE(l.GetFont().bold);
                         EXPECT_FALSE(l.GetFont().italic);
                         EXPECT_EQ(l.GetFont().color, ui::clWhite);
                         // Sized to its text in cells of 6 pixels.
                         EXPECT_EQ(l.Width(), 36);
                         EXPECT_EQ(l.Height(), 18);
                     })},
        PropertyCase{"TLabel",
                     "Width = 138\nHeight = 16\nAutoSize = False\nCaption = 'HighScore'\n"
                     "Transparent = True\nAlignment = taLeftJustify\n",
                     As<ui::Label>([](ui::Label& l) {
                         // With AutoSize off the described width stands. Sized to its text, as in
                         // the row before, the nine letters at 6 pixels would give 54.
                         EXPECT_EQ(l.Width(), 138);
                         EXPECT_EQ(l.Height(), 16);
                     })},
        PropertyCase{"TLabel", "Font.Size = 14\nFont.Style = [fsBold, fsItalic, fsUnderline]\n",
                     As<ui::Label>([](ui::Label& l) {
                         // Points become pixels at 96 to the inch: 14 * 96 / 72 = 18.67, rounded
                         // to 19. Cutting off the fraction would give 18.
                         EXPECT_EQ(l.GetFont().pixelHeight, 19);
                         EXPECT_TRUE(l.GetFont().bold);
                         EXPECT_TRUE(l.GetFont().italic);
                         EXPECT_TRUE(l.GetFont().underline);
                     })},
        PropertyCase{"TPanel",
                     "Caption = 'Vostrel II'\nColor = clNavy\nBevelOuter = bvNone\n"
                     "BevelInner = bvRaised\nBevelWidth = 2\nTabOrder = 2\nTabStop = True\n"
                     "Alignment = taCenter\n",
                     As<ui::Panel>([](ui::Panel& p) {
                         EXPECT_EQ(p.Caption(), "Vostrel II");
                         EXPECT_EQ(p.GetColor(), ui::clNavy);
                         EXPECT_EQ(p.BevelOuter(), ui::BevelCut::None);
                         EXPECT_EQ(p.BevelInner(), ui::BevelCut::Raised);
                         EXPECT_EQ(p.TabOrder(), 2);
                         EXPECT_TRUE(p.TabStop());
                     })},
        PropertyCase{"TPanel", "Left = 5\nTop = 6\nWidth = 20\nHeight = 41\nAlign = alTop\n",
                     As<ui::Panel>([](ui::Panel& p) {
                         EXPECT_EQ(p.GetAlign(), ui::Align::Top);
                         // Aligning to the top overrides the described Left = 5, Top = 6 and Width
                         // = 20; of the four numbers just Height = 41 survives.
                         EXPECT_EQ(p.Left(), 0);
                         EXPECT_EQ(p.Top(), 0);
                         // Compared with the parent rather than a number, because the description
                         // gives P no width.
                         EXPECT_EQ(p.Width(), p.Parent()->Width());
                         EXPECT_EQ(p.Height(), 41);
                     })},
        PropertyCase{"TPanel", "Color = $00FF0000\nCursor = crDefault\nBevelOuter = bvLowered\n",
                     As<ui::Panel>([](ui::Panel& p) {
                         EXPECT_EQ(p.GetColor(), 0x0000FFu);  // written blue-green-red
                         EXPECT_EQ(p.GetCursor(), ui::Cursor::Default);
                         EXPECT_EQ(p.BevelOuter(), ui::BevelCut::Lowered);
                     })},
        PropertyCase{"TImage", "ParentColor = True\n",
                     As<ui::Image>([](ui::Image& i) { EXPECT_EQ(i.GetColor(), ui::clBlue); })},
        PropertyCase{"TListBox",
                     "Enabled = False\nItemHeight = 13\nItems.Strings = (\n'' 'b'\n'c')\n",
                     As<ui::ListBox>([](ui::ListBox& l) {
                         // Strings in the list are separated by a blank or a line break alike, and
                         // the empty one is kept as an item of its own.
                         EXPECT_EQ(l.Items(), (std::vector<std::string>{"", "b", "c"}));
                         EXPECT_EQ(l.ItemHeight(), 13);
                         EXPECT_FALSE(l.Enabled());
                     })},
        PropertyCase{"TEdit", "Text = 'Name?'\nAutoSelect = True\nTabOrder = 0\n",
                     As<ui::Edit>([](ui::Edit& e) { EXPECT_EQ(e.Text(), "Name?"); })},
        PropertyCase{"TButton", "Caption = 'OK'\nTabOrder = 1\nWidth = 77\n",
                     As<ui::Button>([](ui::Button& b) {
                         EXPECT_EQ(b.Caption(), "OK");
                         EXPECT_EQ(b.TabOrder(), 1);
                         EXPECT_EQ(b.Width(), 77);
                     })},
        PropertyCase{"TTimer", "Enabled = False\nInterval = 40\n", As<ui::Timer>([](ui::Timer& t) {
                         EXPECT_FALSE(t.Enabled());
                         EXPECT_EQ(t.Interval(), 40u);
                     })}));

// The property must be a single line with a blank after its name, since the test cuts the name off
// there and expects the error on a fixed line.
struct BadValueCase {
    const char* className;
    const char* property;  // one line
};

void PrintTo(const BadValueCase& c, std::ostream* os) { *os << c.className << " " << c.property; }

class BadValues : public ReaderTest, public testing::WithParamInterface<BadValueCase> {};

TEST_P(BadValues, AreRefusedAsInvalid) {
    std::string text = std::string("object F: TTestForm\n  object X: ") + GetParam().className +
                       "\n    " + GetParam().property + "\n  end\nend\n";
    // The expected message holds the full dotted name: "Font.Style = [fsStrikeOut]" is cut at the
    // first blank to "Font.Style".
    std::string name(GetParam().property);
    name = name.substr(0, name.find(' '));
    EXPECT_EQ(ReadError(text), "Error reading X." + name + " (line 3): Invalid property value");
}

// The position rows sit just outside the signed 16-bit range: 32768 and -32769 are each one too
// far. Other rows give a value of the wrong kind, such as a number for Visible or a bare name for
// Caption. Some values are good for one class and refused for another: a label takes taLeftJustify
// and a panel taCenter, but not the other way round.
INSTANTIATE_TEST_SUITE_P(
    Table, BadValues,
    testing::Values(
        BadValueCase{"TPanel", "Left = 3000000000"}, BadValueCase{"TPanel", "Width = -1"},
        BadValueCase{"TPanel", "Left = 32768"}, BadValueCase{"TImage", "Top = -32769"},
        BadValueCase{"TPanel", "Height = 40000"}, BadValueCase{"TListBox", "ItemHeight = 32768"},
        BadValueCase{"TPanel", "Visible = Yes"}, BadValueCase{"TPanel", "Visible = 1"},
        BadValueCase{"TPanel", "Color = clPink"}, BadValueCase{"TPanel", "Color = $01000000"},
        BadValueCase{"TPanel", "Cursor = crHandPoint"},
        BadValueCase{"TPanel", "BevelOuter = bvSpace"}, BadValueCase{"TPanel", "BevelWidth = 0"},
        BadValueCase{"TPanel", "Align = alClient"},
        BadValueCase{"TPanel", "Alignment = taLeftJustify"},
        BadValueCase{"TPanel", "Font.Style = [fsStrikeOut]"},
        BadValueCase{"TPanel", "Font.Height = 0"}, BadValueCase{"TPanel", "Font.Name = ''"},
        BadValueCase{"TLabel", "Alignment = taCenter"}, BadValueCase{"TLabel", "Caption = clNavy"},
        BadValueCase{"TTimer", "Interval = -1"}, BadValueCase{"TListBox", "Items.Strings = 'a'"},
        BadValueCase{"TListBox", "ItemHeight = 0"},
        BadValueCase{"TImage", "Picture.Resource = Small"}, BadValueCase{"TEdit", "Text = 5"}));

TEST(ParseColor, ReadsNamesAndTheNumbersTheClassLibraryWrites) {
    struct Case {
        ui::PropValue value;
        bool ok;
        ui::Color color;
    };
    auto ident = [](const char* t) {
        ui::PropValue v;
        v.kind = ui::PropValue::Kind::Ident;
        v.text = t;
        return v;
    };
    auto number = [](std::int64_t n) {
        ui::PropValue v;
        v.kind = ui::PropValue::Kind::Integer;
        v.integer = n;
        return v;
    };
    // Numbers carry blue in the highest of the three colour bytes, so 0x00102030 is read as
    // 0x302010. A top byte of FF marks a system colour, here the button face; as a signed 32-bit
    // number 0xFF00000F is 4278190095 - 4294967296 = -16777201. The last row needs 33 bits and
    // would turn into black if it were cut to 32 instead of refused.
    const Case cases[] = {
        {ident("clBlack"), true, 0x000000},
        {ident("clNavy"), true, 0x000080},
        {ident("clblue"), true, 0x0000FF},
        {ident("clWhite"), true, 0xFFFFFF},
        {ident("clBtnFace"), true, ui::clBtnFace},
        {ident("clPink"), false, 0},
        {number(0x00800000), true, 0x000080},
        {number(0x000000FF), true, 0xFF0000},
        {number(0x00102030), true, 0x302010},
        {number(0xFF00000F), true, ui::clBtnFace},
        {number(-16777201), true, ui::clBtnFace},  // the same, as a signed 32-bit number
        {number(0x02000000), false, 0},
        {number(0x100000000), false, 0},
    };
    for (const Case& c : cases) {
        // Starts as a colour that no row expects, so a parser that reports success without writing
        // its result is caught.
        ui::Color out = 0x123456;
        EXPECT_EQ(ui::ParseColor(c.value, out), c.ok) << c.value.text << c.value.integer;
        // After a refusal the content of out is left open; just the return value counts.
        if (c.ok) {
            EXPECT_EQ(out, c.color) << c.value.text << c.value.integer;
        }
    }
}

TEST_F(ReaderTest, ControlsWithoutAFontOfTheirOwnTakeTheirParentsFont) {
    Read(R"(object F: TTestForm
  Font.Name = 'Times New Roman'
  object P: TPanel
    Font.Height = -11
    Font.Name = 'Arial'
    ParentFont = False
    object Plain: TLabel
    end
    object Bold: TLabel
      Font.Name = 'Arial'
      Font.Style = [fsBold]
    end
  end
  object Template: TImage
  end
end
)");
    // Plain names no font and gets that of P, its direct parent, not the form's Times New Roman.
    EXPECT_EQ(Get<ui::Label>("Plain")->GetFont().name, "Arial");
    EXPECT_TRUE(Get<ui::Label>("Plain")->ParentFont());
    EXPECT_TRUE(Get<ui::Label>("Bold")->GetFont().bold);
    // The description never sets ParentFont for Bold; giving it font properties of its own is
    // enough to turn it off.
    EXPECT_FALSE(Get<ui::Label>("Bold")->ParentFont());
    // Template lies directly on the form, outside P, so the panel's Arial must not reach it.
    EXPECT_EQ(Get<ui::Image>("Template")->GetFont().name, "Times New Roman");
}

TEST_F(ReaderTest, SetsTheFormsOwnProperties) {
    // Menu names an object that is created further down, so the reference has to hold although
    // Menu1 does not exist yet when its line is reached. PixelsPerInch and TextHeight have no
    // expectation of their own below.
    Read(R"(object Form1: TTestForm
  BorderIcons = []
  BorderStyle = bsNone
  Caption = 'Vostrel II'
  ClientHeight = 573
  ClientWidth = 792
  Color = clBlack
  Icon.Resource = 'Icon.bmp'
  KeyPreview = True
  Menu = Menu1
  WindowState = wsNormal
  OnActivate = DoClick
  OnResize = DoClick
  PixelsPerInch = 96
  TextHeight = 13
  object Menu1: TMainMenu
    object Game1: TMenuItem
      Caption = '&Game'
      OnClick = DoClick
      object Continue1: TMenuItem
        Caption = '&Continue'
        Enabled = False
      end
    end
  end
end
)");
    EXPECT_EQ(form->Caption(), "Vostrel II");
    EXPECT_EQ(form->Width(), 792);
    // The menu bar lies above the client area the description gives.
    EXPECT_EQ(form->Height(), 573 + ui::kMenuBarHeight);
    EXPECT_EQ(form->GetColor(), ui::clBlack);
    EXPECT_EQ(form->Icon().Width(), 32);
    EXPECT_EQ(form->Icon().source, "form");
    EXPECT_TRUE(form->KeyPreview());
    EXPECT_EQ(form->GetWindowState(), ui::WindowState::Normal);
    // OnActivate, OnResize and the menu item's OnClick all name the same handler, DoClick; here it
    // matters just that they are bound.
    EXPECT_TRUE(form->OnActivate);
    EXPECT_TRUE(form->OnResize);
    auto* game = Get<ui::MenuItem>("Game1");
    EXPECT_EQ(game->Caption(), "&Game");
    // Runs the bound handler for real; the log entry carries the name of the item that was
    // clicked.
    game->Click();
    EXPECT_EQ(log.back(), "click Game1");
    EXPECT_FALSE(Get<ui::MenuItem>("Continue1")->Enabled());
}

TEST_F(ReaderTest, RefusesWindowStylesThePlatformCannotShow) {
    // The counterpart of the test above, where bsNone and an empty BorderIcons set are accepted.
    // The error names the form itself, F, as the owner of the property.
    EXPECT_EQ(ReadError("object F: TTestForm\n  BorderStyle = bsSizeable\nend\n"),
              "Error reading F.BorderStyle (line 2): Invalid property value");
    EXPECT_EQ(ReadError("object F: TTestForm\n  BorderIcons = [biClose]\nend\n"),
              "Error reading F.BorderIcons (line 2): Invalid property value");
}

TEST_F(ReaderTest, KeepsTimersInTheOrderTheDescriptionCreatesThem) {
    Read(
        "object F: TTestForm\n  object T1: TTimer\n  end\n  object T2: TTimer\n  end\n"
        "  object T3: TTimer\n  end\nend\n");
    // Compares neighbours rather than exact numbers, so the order values may start anywhere and
    // have gaps as long as they rise.
    EXPECT_LT(Get<ui::Timer>("T1")->Order(), Get<ui::Timer>("T2")->Order());
    EXPECT_LT(Get<ui::Timer>("T2")->Order(), Get<ui::Timer>("T3")->Order());
}

}  // namespace
}  // namespace reader_test
