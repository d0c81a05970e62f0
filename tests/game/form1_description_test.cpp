// The game's own form description, baked and embedded, read into a TForm1: every control in
// its place as the scene is designed, with its look, its handler and the sound bank.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "game/Form1.h"
#include "platform/dsound/device.h"
#include "platform/host/desktop/ttf_text_renderer.h"
#include "platform/host/headless/headless_host.h"
#include "platform/rtl/bmp.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/resources.h"
#include "platform/rtl/stream.h"
#include "platform/ui/form_classes.h"
#include "platform/ui/form_reader.h"
#include "sound/KitSnd.h"
#include "sound/form_classes.h"
#include "sound/kitslib.h"
#include "tests/support/bmp.h"

namespace {

// Reads the form into a headless application and compares the resulting tree of components with
// tables of expected values. Load fills the form and binds its controls, and Get then finds a
// component by name and checks its type. To watch the events, RecordHandlers must run before Load,
// so that the recorders stand under the handler names when the description's events are bound. The
// tests of failing reads and of the class tables start from a form that has not been loaded, and
// the picture test at the end needs no form.
constexpr int kAuto = -1;  // sized to its text or its picture: not checked here

class Form1Test : public testing::Test {
  protected:
    // Reading the form starts the audio, which throws "Failed to Create DirectSound" without a
    // device, so the silent one must be set before any Load. The members, the form included, are
    // already built when this body runs: making a TForm1 does not need the device, only reading
    // its description does.
    Form1Test() {
        ds::SetDeviceFactory(ds::SilentDevice());
        app.SetTitle("Vostrel");
    }
    // The device factory is set through free functions and outlives the fixture. Putting it back
    // here keeps a silent device from leaking into the next test of the same process.
    ~Form1Test() override { ds::ResetDeviceFactory(); }

    // Replaces every handler of the form by one that records its own name, so that the test
    // can see which handler each event was bound to.
    void RecordHandlers() {
        // These handlers take just the sender, so one loop can register them all. The key and
        // mouse handlers below have other signatures and need recorders of their own.
        static const char* notify[] = {
            "FormCreate",     "FormActivate",    "FormResize",      "New1Click",
            "Continue1Click", "Game1Click",      "OKClick",         "OK2Click",
            "Help1Click",     "About1Click",     "Quit1Click",      "TimerDodTimer",
            "TimerBoatTimer", "PanelWaterClick", "Image1Click",     "SubClick",
            "Sub2Click",      "TimerSubTimer",   "TimerWaveTimer",  "TimerPlaneTimer",
            "PlaneClick",     "ManClick",        "Image2Click",     "IslandClick",
            "PanelSkyClick",  "Panel7Click",     "HighScore1Click", "HighTextExit"};
        for (const char* name : notify) {
            // The pointer is captured by value and points at a string literal, so it stays valid
            // after the loop. An entry reads "sender:handler": a click on Button1 gives
            // "Button1:New1Click". With the sender in it, controls that share a handler, such as
            // Man and ManHelp with ManClick, remain distinct.
            form->RegisterMethod(name, ui::NotifyEvent([this, name](ui::Component* sender) {
                                     fired.push_back(sender->Name() + ":" + name);
                                 }));
        }
        for (const char* name : {"FormKeyUp", "HighTextKeyUp"}) {
            form->RegisterMethod(
                name, ui::KeyEvent([this, name](ui::Component* sender, std::uint16_t&, unsigned) {
                    fired.push_back(sender->Name() + ":" + name);
                }));
        }
        form->RegisterMethod("CloudMouseDown",
                             ui::MouseEvent([this](ui::Component* sender, int, unsigned, int, int) {
                                 fired.push_back(sender->Name() + ":CloudMouseDown");
                             }));
    }

    // The order matters: BindComponents looks the controls up by name and throws at the first one
    // missing, so the description has to be read into the form before it.
    void Load() {
        LoadForm1(*form);
        form->BindComponents();
    }

    // Finds a component by name as a T. A missing name or a wrong type records a failure and
    // returns null without ending the test, because ASSERT cannot be used in a function that
    // returns a value. A caller that must stop there asserts on the result itself.
    template <class T>
    T* Get(const std::string& name) {
        // The form answers to its own name here, since kScene gives "Form1" as the parent of the
        // templates and the stacking check asks for that parent through Get.
        ui::Component* c = name == form->Name() ? form.get() : form->FindComponent(name);
        EXPECT_NE(c, nullptr) << name;
        auto* t = dynamic_cast<T*>(c);
        EXPECT_NE(t, nullptr) << name;
        return t;
    }

    host::HeadlessHost host{{1024, 768}};
    host::TtfTextRenderer text;
    ui::Application app{host, text, host::DecodeBmp};
    std::unique_ptr<TForm1> form = std::make_unique<TForm1>(app);
    std::vector<std::string> fired;
};

// One control as designed. The position counts from the parent's corner: OK2 at 84, 6 lies inside
// Panel5, which itself lies at 7, 205 in PanelHigh. Any of the four numbers may be kAuto and is
// then skipped; the parent and the visibility are compared for every row.
struct Placed {
    const char* name;
    const char* parent;
    int left, top, width, height;
    bool visible;
};

// Every control, grouped by parent, each group bottom to top.
const Placed kScene[] = {
    {"SubLeft", "Form1", kAuto, kAuto, 66, 26, false},
    {"SubRight", "Form1", kAuto, kAuto, 66, 26, false},
    {"Explode", "Form1", kAuto, kAuto, 20, 20, false},
    {"PlaneLeft", "Form1", kAuto, kAuto, 20, 10, false},
    {"ManOrg", "Form1", kAuto, kAuto, 13, 8, false},
    {"PlaneRight", "Form1", kAuto, kAuto, 20, 10, false},
    {"Bomb", "Form1", kAuto, kAuto, 6, 6, false},
    {"SubBomb", "Form1", kAuto, kAuto, 6, 6, false},
    {"BoatRight", "Form1", kAuto, kAuto, 62, 23, false},
    {"BoatLeft", "Form1", kAuto, kAuto, 62, 23, false},
    {"Panelspel", "Form1", 0, 10, 800, 559, true},

    {"PanelWater", "Panelspel", 0, 48, 800, 465, true},
    {"Panel2", "Panelspel", 0, 0, 800, 41, true},
    {"PanelSky", "Panelspel", 0, 40, 800, 166, true},
    {"PanelHigh", "Panelspel", 256, 120, 265, 249, false},
    {"PanelHelp", "Panelspel", 256, 120, 265, 249, false},
    {"Panelknappar", "Panelspel", 234, 514, 329, 41, true},

    {"Bomb1", "PanelWater", 48, 216, 6, 6, false},
    {"Bomb2", "PanelWater", 56, 224, 6, 6, false},
    {"Bomb3", "PanelWater", 64, 232, 6, 6, false},
    {"Bomb4", "PanelWater", 72, 240, 9, 9, false},
    {"Bomb5", "PanelWater", 80, 248, 6, 6, false},
    {"Sub", "PanelWater", 437, 303, 66, 26, true},
    {"SubBomb1", "PanelWater", 88, 256, 6, 6, false},
    {"SubBomb2", "PanelWater", 96, 264, 6, 6, false},
    {"SubBomb3", "PanelWater", 112, 264, 6, 9, false},
    {"Sub2", "PanelWater", 437, 263, 66, 26, true},
    {"Sub2Bomb1", "PanelWater", 104, 272, 6, 6, false},
    {"Sub2Bomb2", "PanelWater", 112, 280, 6, 6, false},
    {"Sub2Bomb3", "PanelWater", 120, 272, 6, 9, false},
    {"Image1", "PanelWater", 24, 400, 753, 65, true},
    {"Panel7", "PanelWater", 0, 157, 800, 4, true},

    {"Label3", "Panel2", 8, 8, kAuto, kAuto, true},
    {"Label14", "Panel2", 8, 24, kAuto, kAuto, true},
    {"Panel3", "Panel2", 214, 5, 180, 29, true},
    {"Panel4", "Panel2", 406, 5, 235, 29, true},
    {"Score", "Panel3", 64, 3, kAuto, kAuto, true},
    {"Label1", "Panel3", 8, 4, kAuto, kAuto, true},
    {"Liv1", "Panel4", 9, 3, kAuto, kAuto, false},
    {"Liv2", "Panel4", 88, 2, kAuto, kAuto, false},
    {"Liv3", "Panel4", 167, 3, kAuto, kAuto, false},

    {"Image3", "PanelSky", 0, 1, 800, 72, true},
    {"Cloud", "PanelSky", 48, 25, 50, 10, true},
    {"Image2", "PanelSky", 0, 40, 800, 33, true},
    {"Island", "PanelSky", 298, 114, 95, 13, true},
    {"Wave", "PanelSky", 288, 73, 6, 6, true},
    {"Plane", "PanelSky", 16, 32, 25, 17, false},
    {"Man", "PanelSky", 312, 120, 5, 5, false},
    {"Boat", "PanelSky", 18, 144, 62, 23, true},

    {"Label2", "PanelHigh", 63, 16, 138, 16, true},
    {"HighList", "PanelHigh", 24, 40, 209, 134, true},
    {"HighText", "PanelHigh", 24, 179, 209, 21, true},
    {"Panel5", "PanelHigh", 7, 205, 250, 36, true},
    {"OK2", "Panel5", 84, 6, 75, 25, true},
    {"Save", "Panel5", 82, 6, 77, 25, false},

    {"Label4", "PanelHelp", 8, 9, kAuto, kAuto, true},
    {"Label5", "PanelHelp", 8, 32, kAuto, kAuto, true},
    {"Label6", "PanelHelp", 8, 48, kAuto, kAuto, true},
    {"Label7", "PanelHelp", 8, 64, kAuto, kAuto, true},
    {"Label8", "PanelHelp", 8, 128, kAuto, kAuto, true},
    {"Label9", "PanelHelp", 8, 81, kAuto, kAuto, true},
    {"PlaneHelp", "PanelHelp", 112, 160, kAuto, kAuto, true},
    {"SubHelp", "PanelHelp", 16, 144, kAuto, kAuto, true},
    {"Label10", "PanelHelp", 24, 174, kAuto, kAuto, true},
    {"Label12", "PanelHelp", 97, 174, kAuto, kAuto, true},
    {"ManHelp", "PanelHelp", 178, 166, 6, 5, true},
    {"Label13", "PanelHelp", 163, 174, kAuto, kAuto, true},
    {"Panel1", "PanelHelp", 7, 205, 250, 36, true},
    {"OK", "Panel1", 88, 6, 75, 25, true},

    {"Button1", "Panelknappar", 8, 8, 75, 25, true},
    {"Button2", "Panelknappar", 88, 8, 75, 25, true},
    {"Button3", "Panelknappar", 168, 8, 75, 25, true},
    {"Button4", "Panelknappar", 246, 8, 75, 25, true},
};

// Works in two passes: the first checks each row of kScene and collects the names by parent, the
// second compares each collected list with the parent's real children. Moving a row within its
// group therefore changes what the test expects.
TEST_F(Form1Test, PlacesEveryControlInItsParentInStackingOrder) {
    Load();
    std::map<std::string, std::vector<std::string>> stacks;
    for (const Placed& p : kScene) {
        SCOPED_TRACE(p.name);
        auto* c = Get<ui::Control>(p.name);
        // Ends the whole test at the first control that is missing, as the lines below go through
        // the pointer.
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->Parent(), nullptr);
        EXPECT_EQ(c->Parent()->Name(), p.parent);
        if (p.left != kAuto) {
            EXPECT_EQ(c->Left(), p.left);
        }
        if (p.top != kAuto) {
            EXPECT_EQ(c->Top(), p.top);
        }
        if (p.width != kAuto) {
            EXPECT_EQ(c->Width(), p.width);
        }
        if (p.height != kAuto) {
            EXPECT_EQ(c->Height(), p.height);
        }
        EXPECT_EQ(c->Visible(), p.visible);
        // Rows are appended in table order, so the list for Panel5 becomes OK2, Save, from the
        // bottom to the top. The map sorts the parents by name, which has no effect on the order
        // inside a list.
        stacks[p.parent].push_back(p.name);
    }
    // The lists are compared whole, so a child that the table lacks fails as surely as one in the
    // wrong place. A parent that no row names, such as Panel7, is not visited.
    for (const auto& [parent, expected] : stacks) {
        std::vector<std::string> actual;
        for (const ui::Control* c : Get<ui::WinControl>(parent)->Children()) {
            actual.push_back(c->Name());
        }
        EXPECT_EQ(actual, expected) << parent;
    }
}

TEST_F(Form1Test, GivesTheWindowItsDesign) {
    Load();
    EXPECT_EQ(form->Name(), "Form1");
    EXPECT_EQ(form->Caption(), "Vostrel II");
    EXPECT_EQ(form->Width(), 792);
    // Taking off ClientTop leaves the height below it, so the expected 573 does not depend on how
    // much room the window needs above its client area.
    EXPECT_EQ(form->Height() - form->ClientTop(), 573);
    // Compares pointers: the form's menu has to be the Menu1 component itself, not another menu
    // with equal contents.
    EXPECT_EQ(form->Menu(), Get<ui::MainMenu>("Menu1"));
    EXPECT_EQ(form->GetColor(), ui::clBlack);
    EXPECT_TRUE(form->KeyPreview());
    EXPECT_EQ(form->GetFont().name, "Times New Roman");
    EXPECT_EQ(form->GetFont().pixelHeight, 11);
    EXPECT_EQ(form->Icon().Width(), 32);
    EXPECT_EQ(form->Icon().Height(), 32);
    // Only the templates take the window's font.
    EXPECT_EQ(Get<ui::Image>("SubLeft")->GetFont().name, "Times New Roman");
    EXPECT_EQ(Get<ui::Panel>("Panelspel")->GetFont().name, "Arial");
}

// The expected settings of one image. The table is a selection: Bomb1 and Bomb4 are in it, for
// example, while Bomb2, Bomb3 and Bomb5 are not, so a new image needs a row only if its settings
// are to be checked.
struct Look {
    const char* name;
    bool autoSize, stretch, transparent;
    const char* picture;  // the resource it was designed with, or nullptr for none
};

const Look kPictures[] = {
    {"SubLeft", true, false, true, "SubLeft"},     {"SubRight", true, false, true, "SubRight"},
    {"Explode", true, false, true, "Explode"},     {"PlaneLeft", true, false, true, "PlaneLeft"},
    {"ManOrg", false, true, true, "ManOrg"},       {"PlaneRight", true, false, true, "PlaneRight"},
    {"Bomb", true, false, true, "Bomb"},           {"SubBomb", true, false, true, "SubBomb"},
    {"BoatRight", true, false, true, "BoatRight"}, {"BoatLeft", true, false, true, "BoatLeft"},
    {"Bomb1", true, false, true, nullptr},         {"Bomb4", true, false, true, nullptr},
    {"Sub", true, false, true, nullptr},           {"Sub2", true, false, true, nullptr},
    {"SubBomb3", true, false, true, nullptr},      {"Sub2Bomb1", true, false, true, nullptr},
    {"Image1", false, true, true, "Image1"},       {"Image3", false, true, false, "Image3"},
    {"Cloud", true, true, true, "Cloud"},          {"Image2", false, true, true, "Image2"},
    {"Island", true, false, true, "Island"},       {"Wave", false, false, true, "Wave"},
    {"Plane", true, false, true, nullptr},         {"Man", false, true, true, "ManOrg"},
    {"Boat", true, false, true, "Boat"},           {"Liv1", true, false, true, nullptr},
    {"Liv3", true, false, true, nullptr},          {"PlaneHelp", true, false, true, nullptr},
    {"SubHelp", true, false, true, nullptr},       {"ManHelp", false, true, true, nullptr},
};

TEST_F(Form1Test, GivesThePicturesTheirSettingsAndTheirDesignedPictures) {
    Load();
    for (const Look& l : kPictures) {
        SCOPED_TRACE(l.name);
        auto* image = Get<ui::Image>(l.name);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->AutoSize(), l.autoSize);
        EXPECT_EQ(image->Stretch(), l.stretch);
        EXPECT_EQ(image->Transparent(), l.transparent);
        // A null name in the row means that the image must still be empty after the form is read,
        // as with Plane and Bomb1. For the others the picture must be present and must report the
        // form as its source.
        EXPECT_EQ(image->GetPicture().Empty(), l.picture == nullptr);
        if (l.picture) {
            EXPECT_EQ(image->GetPicture().source, "form");
        }
    }
    // The sea floor and the horizon are drawn stretched from their 600 x 50 art.
    EXPECT_EQ(Get<ui::Image>("Image1")->GetPicture().Width(), 600);
    EXPECT_EQ(Get<ui::Image>("Image2")->GetPicture().Height(), 50);
    EXPECT_EQ(Get<ui::Image>("Man")->GetPicture().Width(), 5);
}

TEST_F(Form1Test, GivesPanelsAndTextsTheirLook) {
    Load();
    auto* water = Get<ui::Panel>("PanelWater");
    EXPECT_EQ(water->Caption(), "Vostrel II");
    EXPECT_EQ(water->GetColor(), ui::clNavy);
    EXPECT_EQ(water->BevelOuter(), ui::BevelCut::None);
    EXPECT_EQ(water->GetFont().name, "Times New Roman");
    EXPECT_EQ(water->GetFont().pixelHeight, 27);
    EXPECT_TRUE(water->GetFont().bold);
    EXPECT_TRUE(water->GetFont().italic);
    EXPECT_EQ(water->GetFont().color, ui::clWhite);

    EXPECT_EQ(Get<ui::Panel>("Panel2")->GetAlign(), ui::Align::Top);
    EXPECT_EQ(Get<ui::Panel>("Panel2")->GetColor(), ui::clBlack);
    EXPECT_EQ(Get<ui::Panel>("PanelSky")->GetColor(), ui::clBlue);
    EXPECT_EQ(Get<ui::Panel>("PanelSky")->Caption(), "");
    EXPECT_EQ(Get<ui::Panel>("Panel7")->GetColor(), ui::clBlue);
    EXPECT_EQ(Get<ui::Panel>("Panelknappar")->GetColor(), ui::clBlack);
    for (const char* name : {"PanelHigh", "PanelHelp", "Panel3", "Panel4"}) {
        EXPECT_EQ(Get<ui::Panel>(name)->GetColor(), ui::clBtnFace) << name;
        EXPECT_EQ(Get<ui::Panel>(name)->BevelOuter(), ui::BevelCut::Raised) << name;
    }
    EXPECT_EQ(Get<ui::Panel>("Panel3")->BevelInner(), ui::BevelCut::Raised);
    EXPECT_EQ(Get<ui::Panel>("PanelHigh")->BevelInner(), ui::BevelCut::None);
    EXPECT_EQ(Get<ui::Panel>("Panel5")->BevelOuter(), ui::BevelCut::Lowered);
    EXPECT_EQ(Get<ui::Panel>("Panel1")->BevelOuter(), ui::BevelCut::Lowered);

    for (const char* name : {"PanelWater", "PanelSky", "Panel7"}) {
        EXPECT_EQ(Get<ui::Control>(name)->GetCursor(), ui::Cursor::Crosshair) << name;
    }
    EXPECT_EQ(Get<ui::Control>("Panel2")->GetCursor(), ui::Cursor::Default);

    struct Text {
        const char* name;
        const char* caption;
        const char* font;
        int height;
        bool bold;
    };
    const Text texts[] = {
        {"Score", "0", "MS Sans Serif", 19, true},
        {"Label1", "Score:", "MS Sans Serif", 16, true},
        {"Label2", "HighScore - Vostrel II", "Arial", 11, true},
        {"Label4", "Help - Vostrel II", "Arial", 11, true},
        {"Label5", "Use:", "MS Sans Serif", 11, true},
        {"Label6", "LEFT and RIGHT ARROW - steer the ship", "Arial", 11, false},
        {"Label7", "SPACE or DOWN ARROW- activates depth-charges", "Arial", 11, false},
        {"Label8", "The Enemies:", "MS Sans Serif", 11, true},
        {"Label9", "MOUSE -  activates machine-gun / depth-charges", "Arial", 11, false},
        {"Label10", "500 Points", "Arial", 11, false},
        {"Label12", "250 Points", "Arial", 11, false},
        {"Label13", "10 Points", "Arial", 11, false},
        {"Button1", "New Game", "Arial", 11, false},
        {"Button2", "HighScore", "Arial", 11, false},
        {"Button3", "Help", "Arial", 11, false},
        {"Button4", "QUIT", "Arial", 11, true},
        {"OK", "OK", "Arial", 11, false},
        {"OK2", "OK", "Arial", 11, false},
        {"Save", "Save", "Arial", 11, false},
        {"HighList", "", "MS Sans Serif", 11, true},
        {"HighText", "", "MS Sans Serif", 11, false},
    };
    // Italic is not a column of the table, because none of these controls has it; the loop checks
    // that for each row.
    for (const Text& t : texts) {
        SCOPED_TRACE(t.name);
        auto* c = Get<ui::Control>(t.name);
        EXPECT_EQ(c->Caption(), t.caption);
        EXPECT_EQ(c->GetFont().name, t.font);
        EXPECT_EQ(c->GetFont().pixelHeight, t.height);
        EXPECT_EQ(c->GetFont().bold, t.bold);
        EXPECT_FALSE(c->GetFont().italic);
    }
    for (const char* name : {"Label3", "Label14"}) {
        auto* label = Get<ui::Label>(name);
        EXPECT_EQ(label->GetFont().name, "Arial") << name;
        EXPECT_EQ(label->GetFont().color, ui::clWhite) << name;
        EXPECT_FALSE(label->Caption().empty()) << name;
        EXPECT_GT(label->Width(), 0) << name;
    }
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix: any other caption gives npos. The rest of the caption is left open.
    EXPECT_EQ(Get<ui::Label>("Label3")->Caption().rfind("Vostrel 2.1", 0), 0u);
    // Sized to its text, and clear of the score box beside it.
    EXPECT_LT(Get<ui::Label>("Label3")->Left() + Get<ui::Label>("Label3")->Width(), 214);
    // 214 is the Left of Panel3 in kScene. A label that starts at 8 must therefore be less than
    // 206 pixels wide.
    EXPECT_LT(Get<ui::Label>("Label14")->Left() + Get<ui::Label>("Label14")->Width(), 214);

    auto* list = Get<ui::ListBox>("HighList");
    // Ten empty strings, not an empty list: the rows exist before any score is filled in. At 13
    // pixels each they take 130 of the 134 pixels that kScene gives the list.
    EXPECT_EQ(list->Items(), std::vector<std::string>(10));
    EXPECT_EQ(list->ItemHeight(), 13);
    EXPECT_FALSE(list->Enabled());
    EXPECT_TRUE(Get<ui::Edit>("HighText")->Enabled());
    EXPECT_EQ(Get<ui::Edit>("HighText")->Text(), "");
}

TEST_F(Form1Test, EveryCaptionFitsItsControlWithTheStandInFonts) {
    // A label ends at least as far inside its parent's right edge as it starts from the left
    // (8 px at most asked); a button's or a panel's caption keeps clear of its edges.
    Load();
    // Set once the loop has measured Label7. Without it the test would also pass if the filter
    // below skipped every component and nothing was measured.
    bool helpLine = false;
    for (ui::Component* c : form->Components()) {
        auto* control = dynamic_cast<ui::Control*>(c);
        // The cast gives null for timers, menu items and other components that are not controls,
        // and the test for null must come first because the other two conditions use the pointer.
        // A control without a caption or a parent has nothing to measure against.
        if (!control || control->Caption().empty() || !control->Parent()) continue;
        SCOPED_TRACE(c->Name() + " '" + control->Caption() + "'");
        const ui::Size text = app.TextExtent(control->GetFont(), control->Caption());
        if (dynamic_cast<ui::Label*>(control)) {
            const ui::Control& parent = *control->Parent();
            // The margin asked on the right is the label's own Left, capped at 8. Label7 starts at
            // 8 in PanelHelp, which is 265 wide, so its text may take up to 249 pixels. Score
            // starts at 64 in the 180 pixels of Panel3; with the cap it may take 108, where a full
            // mirror of its Left would allow just 52.
            EXPECT_GE(parent.Width() - (control->Left() + text.w), std::min(control->Left(), 8));
            EXPECT_LE(control->Top() + text.h, parent.Height());
        } else {
            // Leaves 8 pixels across and 4 down in total. For a button of 75 x 25 the caption may
            // thus measure up to 67 x 21.
            EXPECT_LE(text.w + 8, control->Width());
            EXPECT_LE(text.h + 4, control->Height());
        }
        helpLine |= c->Name() == "Label7";
    }
    EXPECT_TRUE(helpLine);
}

// The numbers start again at 0 inside each parent, which is why several rows have 0. They are
// independent of the stacking order: PanelWater lies lowest in Panelspel but has tab order 2, and
// in PanelHigh the edit field comes before the list although it is stacked above it.
TEST_F(Form1Test, GivesTheWindowedControlsTheirTabOrder) {
    Load();
    const std::pair<const char*, int> orders[] = {
        {"Panelspel", 0}, {"PanelWater", 2},   {"Panel2", 0},  {"PanelSky", 1}, {"PanelHigh", 3},
        {"PanelHelp", 4}, {"Panelknappar", 5}, {"Panel7", 0},  {"Panel3", 0},   {"Panel4", 1},
        {"HighList", 1},  {"HighText", 0},     {"Panel5", 2},  {"OK2", 0},      {"Save", 1},
        {"Panel1", 0},    {"OK", 0},           {"Button1", 0}, {"Button2", 1},  {"Button3", 2},
        {"Button4", 3}};
    for (const auto& [name, order] : orders) {
        EXPECT_EQ(Get<ui::WinControl>(name)->TabOrder(), order) << name;
    }
}

TEST_F(Form1Test, BindsEveryEventToItsHandler) {
    RecordHandlers();
    Load();
    const std::pair<const char*, const char*> clicks[] = {{"PanelWater", "PanelWaterClick"},
                                                          {"Image1", "Image1Click"},
                                                          {"Sub", "SubClick"},
                                                          {"Sub2", "Sub2Click"},
                                                          {"Panel7", "Panel7Click"},
                                                          {"PanelSky", "PanelSkyClick"},
                                                          {"Image2", "Image2Click"},
                                                          {"Island", "IslandClick"},
                                                          {"Plane", "PlaneClick"},
                                                          {"Man", "ManClick"},
                                                          {"ManHelp", "ManClick"},
                                                          {"ManOrg", "ManClick"},
                                                          {"Button1", "New1Click"},
                                                          {"Button2", "HighScore1Click"},
                                                          {"Button3", "Help1Click"},
                                                          {"Button4", "Quit1Click"},
                                                          {"OK", "OKClick"},
                                                          {"OK2", "OK2Click"}};
    // Grows in step with the calls below and is compared with the recorded list once, at the end.
    // A wrong handler, a missing call, an extra one or a changed order each makes the two lists
    // differ, so every new call needs its entry at the same point.
    std::vector<std::string> expected;
    for (const auto& [name, handler] : clicks) {
        auto* c = Get<ui::Control>(name);
        // Ends the test if the event is unbound, so that an empty handler is never called. The
        // handlers are called directly, without passing through the host's input, which also
        // reaches controls that are not visible, such as Plane and Man.
        ASSERT_TRUE(c->OnClick) << name;
        c->OnClick(c);
        expected.push_back(std::string(name) + ":" + handler);
    }
    const std::pair<const char*, const char*> menu[] = {
        {"Game1", "Game1Click"},           {"New1", "New1Click"},   {"Continue1", "Continue1Click"},
        {"HighScore1", "HighScore1Click"}, {"Quit1", "Quit1Click"}, {"Help1", "Help1Click"},
        {"About1", "About1Click"}};
    for (const auto& [name, handler] : menu) {
        auto* item = Get<ui::MenuItem>(name);
        ASSERT_TRUE(item->OnClick) << name;
        item->OnClick(item);
        expected.push_back(std::string(name) + ":" + handler);
    }
    const std::pair<const char*, const char*> timers[] = {{"TimerBoat", "TimerBoatTimer"},
                                                          {"TimerSub", "TimerSubTimer"},
                                                          {"TimerDod", "TimerDodTimer"},
                                                          {"TimerWave", "TimerWaveTimer"},
                                                          {"TimerPlane", "TimerPlaneTimer"}};
    for (const auto& [name, handler] : timers) {
        auto* timer = Get<ui::Timer>(name);
        ASSERT_TRUE(timer->OnTimer) << name;
        timer->OnTimer(timer);
        expected.push_back(std::string(name) + ":" + handler);
    }
    auto* cloud = Get<ui::Image>("Cloud");
    ASSERT_TRUE(cloud->OnMouseDown);
    cloud->OnMouseDown(cloud, 0, 0, 1, 1);
    expected.push_back("Cloud:CloudMouseDown");
    auto* edit = Get<ui::Edit>("HighText");
    // The key events take the key by reference, so a variable is needed rather than a plain
    // number. The recorders do not change it, and the same one serves the edit field and the form.
    std::uint16_t key = 13;
    edit->OnExit(edit);
    edit->OnKeyUp(edit, key, 0);
    expected.push_back("HighText:HighTextExit");
    expected.push_back("HighText:HighTextKeyUp");
    // The form's events were bound while it was read, and the recorders run only when called here.
    // Had the reading itself fired one of them, its entry would stand at the front of the list and
    // the comparison would fail.
    form->OnCreate(form.get());
    form->OnActivate(form.get());
    form->OnResize(form.get());
    form->OnKeyUp(form.get(), key, 0);
    expected.insert(expected.end(), {"Form1:FormCreate", "Form1:FormActivate", "Form1:FormResize",
                                     "Form1:FormKeyUp"});
    EXPECT_EQ(fired, expected);

    // What takes no click: the press is swallowed where it lands.
    for (const char* name : {"Save", "Image3", "Wave", "Boat", "Bomb1", "SubBomb1", "Liv1",
                             "Label3", "Panel2", "N3", "SubLeft"}) {
        ui::Component* c = form->FindComponent(name);
        if (auto* control = dynamic_cast<ui::Control*>(c)) {
            EXPECT_FALSE(control->OnClick) << name;
        } else {
            // N3, the heading of the second menu, is the one name in this list that is not a
            // control.
            EXPECT_FALSE(dynamic_cast<ui::MenuItem*>(c)->OnClick) << name;
        }
    }
}

TEST_F(Form1Test, CreatesTheTimersInTheirFiringOrderWithTheirSettings) {
    Load();
    struct T {
        const char* name;
        unsigned interval;
        bool enabled;
    };
    // The rows stand in the expected order of creation, so they must not be sorted by name or
    // interval.
    const T timers[] = {{"TimerBoat", 40, false},
                        {"TimerSub", 50, true},
                        {"TimerDod", 3000, true},
                        {"TimerWave", 100, true},
                        {"TimerPlane", 50, false}};
    // Lies below an order of 0, so the first timer passes. From then on each order must be
    // strictly greater than the one before it, and two equal orders fail as well.
    int lastOrder = -1;
    for (const T& t : timers) {
        auto* timer = Get<ui::Timer>(t.name);
        EXPECT_EQ(timer->Interval(), t.interval) << t.name;
        EXPECT_EQ(timer->Enabled(), t.enabled) << t.name;
        EXPECT_GT(timer->Order(), lastOrder) << t.name;
        lastOrder = timer->Order();
    }
}

TEST_F(Form1Test, BuildsTheMenu) {
    Load();
    // Puts name and caption into one string, so that one comparison of lists covers names,
    // captions and order, and a failure shows which item differs. The captions are compared raw,
    // with the "&" that marks the access key and the "-" of a separator.
    auto caption = [](const ui::MenuItem* i) { return i->Name() + "=" + i->Caption(); };
    const auto& bar = form->Menu()->Items();
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(caption(bar[0]), "Game1=&Game");
    EXPECT_EQ(caption(bar[1]), "N3=&?");
    std::vector<std::string> game, help;
    for (const ui::MenuItem* i : bar[0]->Items()) game.push_back(caption(i));
    for (const ui::MenuItem* i : bar[1]->Items()) help.push_back(caption(i));
    // The parentheses around the vector are needed: the preprocessor does not group by braces and
    // would split the macro's arguments at the commas of the list.
    EXPECT_EQ(game, (std::vector<std::string>{"New1=&New", "Continue1=&Continue", "N2=-",
                                              "HighScore1=HighScore", "N1=-", "Quit1=&Quit"}));
    EXPECT_EQ(help, (std::vector<std::string>{"Help1=&Help", "N4=-", "About1=&About"}));
    EXPECT_FALSE(Get<ui::MenuItem>("Continue1")->Enabled());
    for (const char* name : {"Game1", "New1", "HighScore1", "Quit1", "N3", "Help1", "About1"}) {
        EXPECT_TRUE(Get<ui::MenuItem>(name)->Enabled()) << name;
    }
}

TEST_F(Form1Test, CarriesTheSoundBankIntoTheLibraryAndStartsTheAudio) {
    Load();
    auto* audio = Get<TKitAudio>("KitAudio1");
    auto* library = Get<TKitSoundLib>("KitSoundLib1");
    // The player is created first, so its start-up runs after the library has its sounds.
    const auto& components = form->Components();
    EXPECT_LT(std::find(components.begin(), components.end(), audio),
              std::find(components.begin(), components.end(), library));
    EXPECT_EQ(audio->SoundLibrary(), library);
    EXPECT_EQ(library->Count(), 13);
    // One buffer for each of the 13 sounds shows that the player's start-up has run, and that it
    // found the library already filled.
    EXPECT_EQ(audio->BufferCount(), 13);
    EXPECT_FALSE(library->HasFileName());

    std::ifstream file(VOSTREL_SOUNDBANK_PATH, std::ios::binary);
    // The extra parentheses keep this from being parsed as the declaration of a function, and the
    // empty braces stand for the end-of-stream iterator.
    std::vector<std::uint8_t> bank((std::istreambuf_iterator<char>(file)), {});
    // A stream that fails to open does not throw but reads as empty. The size check stops the test
    // there, before the comparison of contents.
    ASSERT_EQ(bank.size(), 615976u);
    rtl::MemoryStream written;
    // Writes the library's sounds back out. Equality with the file then shows that the whole bank
    // survived the way through the description, byte for byte.
    library->Sounds().WriteData(written);
    EXPECT_EQ(written.Bytes(), bank);
}

TEST_F(Form1Test, StopsWithTheAudioStartUpsOwnMessageWhenThereIsNoSoundDevice) {
    // Undoes what the fixture's constructor set. The destructor then resets the factory a second
    // time.
    ds::ResetDeviceFactory();
    try {
        LoadForm1(*form);
        FAIL() << "the form was read without a sound device";
    } catch (const rtl::EReadError& e) {
        FAIL() << "turned into a read error: " << e.Message();
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Failed to Create DirectSound");
    }
}

TEST_F(Form1Test, NamesTheLibraryAndItsPropertyWhenTheBankIsShort) {
    ui::ClassRegistry registry;
    RegisterForm1Classes(registry);
    const char* text =
        "object Form1: TForm1\n"
        "  object KitSoundLib1: TKitSoundLib\n"
        "    Sounds.Sounds = {\n"
        "      534C31300D000000}\n"
        "  end\n"
        "end\n";
    try {
        ui::ReadForm(*form, text, registry);
        FAIL();
    } catch (const rtl::EReadError& e) {
        EXPECT_EQ(e.Message(),
                  "Error reading KitSoundLib1.Sounds.Sounds (line 3): Stream read error");
    }
}

// Makes one component through the registry and checks its name and its type. A name that is not
// registered ends just this helper, not the test, so the remaining rows are still checked. The
// component is held here and destroyed on return, while its owner lives on.
template <class T>
void ExpectMadeUnderItsName(const ui::ClassRegistry& registry, const char* name,
                            ui::Component* owner) {
    const ui::ClassRegistry::Factory* make = registry.Find(name);
    ASSERT_NE(make, nullptr) << name;
    std::unique_ptr<ui::Component> made = (*make)(owner);
    EXPECT_STREQ(made->ClassName(), name);
    EXPECT_NE(dynamic_cast<T*>(made.get()), nullptr) << name;
}

// A class's name stands in its table and in its own ClassName: they must agree.
TEST_F(Form1Test, MakesEveryClassOfTheTablesOfTheTypeAndNameTheTableGivesIt) {
    ui::ClassRegistry registry;
    RegisterForm1Classes(registry);
// Both tables expand this macro once for each row: #name turns the class name into the string to
// look up, and type becomes the template argument. A class added to either table is thus checked
// without a change here.
#define VOSTREL_ROW(name, type) ExpectMadeUnderItsName<type>(registry, #name, form.get());
    VOSTREL_UI_FORM_CLASSES(VOSTREL_ROW)
    VOSTREL_SOUND_FORM_CLASSES(VOSTREL_ROW)
#undef VOSTREL_ROW
}

// The game decodes its pictures with the plain reader: every picture it holds must give the
// pixels and depth that SDL's decoder gives.
TEST(Form1Pictures, ThePlainReaderGivesWhatSdlDecodes) {
    for (const char* name : {"SubLeft", "SubRight", "Explode", "PlaneLeft", "PlaneRight", "ManOrg",
                             "Bomb", "SubBomb", "BoatRight", "BoatLeft", "Boat", "Image1", "Image2",
                             "Image3", "Cloud", "Island", "Wave", "Icon"}) {
        const std::span<const std::uint8_t> bytes = rtl::FindResource(std::string(name) + ".bmp");
        // An empty span means that no such resource is embedded. Stopping here keeps both decoders
        // from being given nothing to read.
        ASSERT_FALSE(bytes.empty()) << name;
        const rtl::Bitmap sdl = host::DecodeBmp(bytes), plain = rtl::ReadBmp(bytes);
        EXPECT_EQ(plain.width, sdl.width) << name;
        EXPECT_EQ(plain.height, sdl.height) << name;
        EXPECT_EQ(plain.bitsPerPixel, sdl.bitsPerPixel) << name;
        // Compared as a single truth value, so a failure gives the picture's name without printing
        // its pixels.
        EXPECT_TRUE(plain.pixels == sdl.pixels) << name;
    }
}

}  // namespace
