/*
 * Tests the reading of form descriptions from start to end: building the tree, setting properties,
 * binding events, resolving references and running Loaded. Each test reads a short description
 * into the fixture's form, then checks the resulting components or the shared log, whose order
 * shows in which phase a step ran. A table of faulty descriptions pins the exact error messages.
 * Pictures named in that table come from the resources of the test program, not from files.
 */
#include "platform/ui/form_reader.h"

#include <gtest/gtest.h>

#include "tests/ui/form_reader_fixture.h"

namespace reader_test {
namespace {

std::vector<std::string> Names(const std::vector<ui::Component*>& components) {
    std::vector<std::string> out;
    for (const ui::Component* c : components) out.push_back(c->Name());
    return out;
}

std::vector<std::string> Names(const std::vector<ui::Control*>& controls) {
    std::vector<std::string> out;
    for (const ui::Control* c : controls) out.push_back(c->Name());
    return out;
}

TEST_F(ReaderTest, BuildsComponentsOwnedByTheRootInsideTheirParents) {
    Read(R"(object Form1: TTestForm
  Caption = 'Hello'
  object Panel1: TPanel
    Left = 10
    object Image1: TImage
    end
    object Label1: TLabel
    end
    object Panel2: TPanel
      object Button1: TButton
      end
    end
  end
  object Timer1: TTimer
  end
end
)");
    EXPECT_EQ(form->Name(), "Form1");
    EXPECT_EQ(form->Caption(), "Hello");
    // Ownership is flat and in the order of the text: Button1 lies two panels deep, yet the form
    // owns it directly, ahead of Timer1. Nesting shows up in Parent and Children instead.
    EXPECT_EQ(Names(form->Components()), (std::vector<std::string>{"Panel1", "Image1", "Label1",
                                                                   "Panel2", "Button1", "Timer1"}));
    for (ui::Component* c : form->Components()) {
        EXPECT_EQ(c->Owner(), form.get()) << c->Name();
        EXPECT_FALSE(c->State().loading) << c->Name();
    }
    EXPECT_FALSE(form->State().loading);

    auto* panel1 = Get<ui::Panel>("Panel1");
    EXPECT_EQ(panel1->Parent(), form.get());
    EXPECT_EQ(panel1->Left(), 10);
    EXPECT_EQ(Names(panel1->Children()), (std::vector<std::string>{"Image1", "Label1", "Panel2"}));
    EXPECT_EQ(Get<ui::Button>("Button1")->Parent(), Get<ui::Panel>("Panel2"));
    EXPECT_NE(Get<ui::Timer>("Timer1"), nullptr);
}

TEST_F(ReaderTest, GivesAControlItsParentBeforeAnyOtherProperty) {
    struct Probe : ui::Image {
        using ui::Image::Image;
        bool SetProperty(const std::string& name, const ui::PropValue& value,
                         ui::ReaderContext& context) override {
            // Keeps the parent as it was at the first property set. Checking Parent after the read
            // would prove nothing, as it is set by then in either order.
            if (!seen) parentAtFirst = Parent();
            seen = true;
            return ui::Image::SetProperty(name, value, context);
        }
        bool seen = false;
        ui::WinControl* parentAtFirst = nullptr;
    };
    registry.Register<Probe>("TProbe");
    Read(
        "object F: TTestForm\n  object P: TPanel\n    object X: TProbe\n      Left = 1\n"
        "    end\n  end\nend\n");
    auto* probe = Get<Probe>("X");
    EXPECT_EQ(probe->parentAtFirst, Get<ui::Panel>("P"));
}

TEST_F(ReaderTest, BindsEventsToTheFormsMethodsByName) {
    Read(R"(object F: TTestForm
  OnCreate = DoClick
  object P: TPanel
    OnClick = DoClick
    object E: TEdit
      OnExit = DoClick
      OnKeyUp = DoKey
    end
    object I: TImage
      OnMouseDown = DoMouse
    end
  end
  object T: TTimer
    OnTimer = DoClick
  end
end
)");
    // The events are fired by hand. The expected log has a single "click F", after "loaded F", so
    // reading the form did not itself fire OnCreate.
    form->OnCreate(form.get());
    Get<ui::Panel>("P")->OnClick(Get<ui::Panel>("P"));
    auto* edit = Get<ui::Edit>("E");
    edit->OnExit(edit);
    // The handler takes the key by reference, so it needs a variable, not a literal.
    std::uint16_t key = 13;
    edit->OnKeyUp(edit, key, 0);
    Get<ui::Image>("I")->OnMouseDown(Get<ui::Image>("I"), 1, 0, 4, 5);
    Get<ui::Timer>("T")->OnTimer(Get<ui::Timer>("T"));
    EXPECT_EQ(log, (Log{"loaded F", "click F", "click P", "click E", "key E 13", "mouse I 1 4,5",
                        "click T"}));
}

TEST_F(ReaderTest, HandsABinaryValueToTheDeclaredReaderAsAStreamOverExactlyItsBytes) {
    // The braces span two lines of hex, yet the reader must see one run of four bytes: 01 02 03
    // 04.
    Read(R"(object F: TTestForm
  object R: TRecorder
    Data = {
      0102
      0304}
    Inner.Data = {0A0B0C0D0E0F}
  end
end
)");
    auto* r = Get<TRecorder>("R");
    EXPECT_EQ(r->data, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(r->streamSize, 4);
    // The reader of a dotted binary property reads what it wants; the rest is left unread.
    EXPECT_EQ(r->inner.header, (std::vector<std::uint8_t>{0x0A, 0x0B, 0x0C, 0x0D}));
}

TEST_F(ReaderTest, SetsDottedPropertiesThroughSubObjects) {
    // Inner.Value goes to the InnerPart's SetProperty and not to the recorder's own Value.
    // Font.Name covers the same path on a standard control.
    Read(
        "object F: TTestForm\n  object R: TRecorder\n    Inner.Value = 42\n  end\n"
        "  object L: TLabel\n    Font.Name = 'Arial'\n  end\nend\n");
    EXPECT_EQ(Get<TRecorder>("R")->inner.value_, 42);
    EXPECT_EQ(Get<ui::Label>("L")->GetFont().name, "Arial");
}

TEST_F(ReaderTest, ResolvesReferencesOnceEverythingIsRead) {
    // Three kinds of target: Menu1 and B are named before they exist, and Form1 is the root
    // itself, which is not among its own components.
    Read(R"(object Form1: TTestForm
  Menu = Menu1
  object A: TRecorder
    Buddy = B
  end
  object Self: TRecorder
    Buddy = Form1
  end
  object B: TRecorder
    Value = 7
  end
  object Menu1: TMainMenu
  end
end
)");
    EXPECT_EQ(Get<TRecorder>("A")->buddy, Get<TRecorder>("B"));
    EXPECT_EQ(Get<TRecorder>("Self")->buddy, form.get());
    EXPECT_EQ(form->Menu(), Get<ui::MainMenu>("Menu1"));
    // The forward reference sees B whole: its Value was set before references resolve.
    EXPECT_NE(std::find(log.begin(), log.end(), "buddy A -> B (Value 7)"), log.end());
}

TEST_F(ReaderTest, RunsLoadedInCreationOrderThenOnTheRootWhileLoadingIsSetDuringTheRead) {
    Read(R"(object F: TTestForm
  object A: TRecorder
    Value = 1
  end
  object P: TPanel
    object B: TRecorder
    end
  end
  object C: TRecorder
  end
end
)");
    // The sequence is the point. The set comes before the first Loaded, with both the component
    // and the root marked as loading. B is nested in P but was created before C, so it loads
    // before C; P is a plain panel and writes nothing.
    EXPECT_EQ(log, (Log{"set A.Value loading root-loading", "loaded A", "loaded B", "loaded C",
                        "loaded F"}));
    for (ui::Component* c : form->Components()) EXPECT_FALSE(c->State().loading) << c->Name();
}

TEST_F(ReaderTest, RunsNoLoadedWhenTheReadFails) {
    EXPECT_NE(ReadError("object F: TTestForm\n  object A: TRecorder\n  end\n"
                        "  object B: TNoSuchClass\n  end\nend\n"),
              "");
    // Recorder A comes before the unknown class, yet the log is empty: neither its Loaded nor its
    // destructor has run when the error reaches the test.
    EXPECT_EQ(log, Log{});
}

TEST_F(ReaderTest, LetsAnExceptionFromLoadedGoOnUnchanged) {
    try {
        Read(
            "object F: TTestForm\n  object A: TRecorder\n  end\n"
            "  object Audio: TRecorder\n    FailOnLoad = True\n  end\n"
            "  object C: TRecorder\n  end\nend\n");
        FAIL() << "Loaded's failure was lost";
    } catch (const rtl::EReadError&) {
        FAIL() << "Loaded's failure was turned into a read error";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Failed to Create DirectSound");
    }
    // The failure stops the sequence: A has loaded, Audio was entered and threw, and neither C nor
    // the root gets its turn.
    EXPECT_EQ(log, (Log{"set Audio.FailOnLoad loading root-loading", "loaded A", "loaded Audio"}));
}

TEST_F(ReaderTest, DestroysWhatItReadLastCreatedFirst) {
    Read(
        "object F: TTestForm\n  object A: TRecorder\n  end\n  object P: TPanel\n"
        "    object B: TRecorder\n    end\n  end\n  object C: TRecorder\n  end\nend\n");
    // Drops the "loaded" lines, so what follows holds just the destructions.
    log.clear();
    form.reset();
    // Creation order was A, P, B, C. Going backwards, B goes before A although it sits inside a
    // panel; the panel itself logs nothing.
    EXPECT_EQ(log, (Log{"destroy C", "destroy B", "destroy A"}));
}

TEST_F(ReaderTest, AddsMenuItemsToTheirMenuOrItem) {
    Read(R"(object F: TTestForm
  Menu = Menu1
  object Menu1: TMainMenu
    object Game1: TMenuItem
      Caption = '&Game'
      object New1: TMenuItem
        Caption = '&New'
      end
      object N1: TMenuItem
        Caption = '-'
      end
    end
    object Help1: TMenuItem
    end
  end
end
)");
    auto* menu = Get<ui::MainMenu>("Menu1");
    // ASSERT rather than EXPECT, because the lines below index into the list and must not run if
    // it is short.
    ASSERT_EQ(menu->Items().size(), 2u);
    EXPECT_EQ(menu->Items()[0]->Name(), "Game1");
    EXPECT_EQ(menu->Items()[1]->Name(), "Help1");
    const auto& items = menu->Items()[0]->Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->Caption(), "&New");
    // The caption '-' is what makes N1 a separator.
    EXPECT_TRUE(items[1]->IsSeparator());
}

struct ReadErrorCase {
    const char* body;     // the objects and properties inside "object Form1: TTestForm"
    const char* message;  // the whole message; the root is on line 1
};

// GoogleTest finds this by argument type and prints the description text in place of the raw bytes
// of the struct.
void PrintTo(const ReadErrorCase& c, std::ostream* os) { *os << c.body; }

class ReadErrors : public ReaderTest, public testing::WithParamInterface<ReadErrorCase> {};

TEST_P(ReadErrors, NameTheComponentThePropertyAndTheLine) {
    std::string text = std::string("object Form1: TTestForm\n") + GetParam().body + "end\n";
    EXPECT_EQ(ReadError(text), GetParam().message) << GetParam().body;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadErrors,
    testing::Values(
        ReadErrorCase{"  object Thing1: TThing\n  end\n",
                      "Error reading Thing1 (line 2): Class TThing not found"},
        ReadErrorCase{"  object P: TPanel\n    Colour = clRed\n  end\n",
                      "Error reading P.Colour (line 3): Property Colour does not exist"},
        ReadErrorCase{"  object P: TPanel\n    Font.Weight = 700\n  end\n",
                      "Error reading P.Font.Weight (line 3): Property Font.Weight does not exist"},
        ReadErrorCase{"  object P: TPanel\n    Left = 'far'\n  end\n",
                      "Error reading P.Left (line 3): Invalid property value"},
        ReadErrorCase{"  Caption = 5\n",
                      "Error reading Form1.Caption (line 2): Invalid property value"},
        ReadErrorCase{"  object P: TPanel\n    Left = {00}\n  end\n",
                      "Error reading P.Left (line 3): Invalid property value"},
        ReadErrorCase{"  object R: TRecorder\n    Data = 5\n  end\n",
                      "Error reading R.Data (line 3): Invalid property value"},
        ReadErrorCase{"  object P: TPanel\n    OnClick = NoSuch\n  end\n",
                      "Error reading P.OnClick (line 3): Method NoSuch not found"},
        ReadErrorCase{"  object P: TPanel\n    OnClick = DoKey\n  end\n",
                      "Error reading P.OnClick (line 3): Method DoKey does not fit this event"},
        ReadErrorCase{"  object R: TRecorder\n    Inner.Data = {0102}\n  end\n",
                      "Error reading R.Inner.Data (line 3): Stream read error"},
        ReadErrorCase{"  Menu = Menu9\n  object Menu1: TMainMenu\n  end\n",
                      "Error reading Form1.Menu (line 2): Component Menu9 not found"},
        ReadErrorCase{"  Menu = P\n  object P: TPanel\n  end\n",
                      "Error reading Form1.Menu (line 2): Invalid property value"},
        ReadErrorCase{"  object P: TPanel\n  end\n  object p: TPanel\n  end\n",
                      "Error reading p (line 4): A component named p already exists"},
        ReadErrorCase{"  object Form1: TPanel\n  end\n",
                      "Error reading Form1 (line 2): A component named Form1 already exists"},
        ReadErrorCase{"  object I: TImage\n    object J: TImage\n    end\n  end\n",
                      "Error reading J (line 3): Control J must lie inside a windowed control"},
        ReadErrorCase{"  object M: TMenuItem\n  end\n",
                      "Error reading M (line 2): Menu item M must lie inside a menu"},
        ReadErrorCase{"  object I: TImage\n    Picture.Resource = 'Nope.bmp'\n  end\n",
                      "Error reading I.Picture.Resource (line 3): Resource Nope.bmp not found"},
        ReadErrorCase{"  object I: TImage\n    Picture.Resource = 'Broken.bmp'\n  end\n",
                      "Error reading I.Picture.Resource (line 3): Bitmap image is not valid"},
        ReadErrorCase{"  object P: TPanel\n    Left = 1\n    Top\n  end\n",
                      "Error reading form (line 5): Expected '=' but found 'end'"}));

TEST_F(ReaderTest, RefusesADescriptionOfAnotherFormClass) {
    EXPECT_EQ(ReadError("object Form2: TForm2\nend\n"),
              "Error reading Form2 (line 1): Class TForm2 does not match the form's class "
              "TTestForm");
}

TEST_F(ReaderTest, MatchesClassAndPropertyNamesWithoutRegardToCase) {
    // Covers the root's class, a registered class, two property names and the value "false", each
    // in a case other than the usual one.
    Read(
        "object F: ttestform\n  object P: tpanel\n    LEFT = 3\n    visible = false\n  end\nend\n");
    EXPECT_EQ(Get<ui::Panel>("P")->Left(), 3);
    EXPECT_FALSE(Get<ui::Panel>("P")->Visible());
}

}  // namespace
}  // namespace reader_test
