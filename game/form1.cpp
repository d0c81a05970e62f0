/*
 * Ties the form object to its description and holds the small helpers shared by the ship,
 * submarine and sky code. The constructor registers the handlers by name, so they are in place
 * before a description is read. BindComponents must follow the load, because it looks up
 * components that already exist; until then the helpers have no valid pointers to work through.
 * The helpers keep the state in G and the sprites in step, while the running score lives in a
 * label's caption.
 */
#include "game/Form1.h"

#include <initializer_list>
#include <string>

#include "platform/rtl/convert.h"
#include "platform/rtl/exception.h"
#include "sound/KitSnd.h"
#include "sound/kitslib.h"

TForm1::TForm1(ui::Application& app) : ui::Form(app) { RegisterMethods(); }

// The components go while the form is still whole, so that nothing they do on their way out
// can reach a handler of a half-destroyed form.
TForm1::~TForm1() { DestroyComponents(); }

// The string, not the C++ name, is what a handler is registered under, so renaming a method leaves
// its registered name unchanged.
void TForm1::RegisterMethods() {
    // The wrapper keeps its own copy of the member pointer, so it outlives this call, but it holds
    // the form by plain pointer and must not run after the form is gone.
    auto notify = [this](const char* name, void (TForm1::*handler)(ui::Component*)) {
        RegisterMethod(name, ui::NotifyEvent([this, handler](ui::Component* sender) {
                           (this->*handler)(sender);
                       }));
    };
    // The key code stays a reference all the way through, so a handler can replace it for whoever
    // raised the event, as FormKeyUp does while the help is open.
    auto key = [this](const char* name,
                      void (TForm1::*handler)(ui::Component*, std::uint16_t&, unsigned)) {
        RegisterMethod(name, ui::KeyEvent([this, handler](ui::Component* sender, std::uint16_t& k,
                                                          unsigned shift) {
                           (this->*handler)(sender, k, shift);
                       }));
    };

    notify("FormCreate", &TForm1::FormCreate);
    notify("FormActivate", &TForm1::FormActivate);
    notify("FormResize", &TForm1::FormResize);
    key("FormKeyUp", &TForm1::FormKeyUp);
    notify("New1Click", &TForm1::New1Click);
    notify("Continue1Click", &TForm1::Continue1Click);
    notify("Game1Click", &TForm1::Game1Click);
    notify("OKClick", &TForm1::OKClick);
    notify("OK2Click", &TForm1::OK2Click);
    notify("Help1Click", &TForm1::Help1Click);
    notify("About1Click", &TForm1::About1Click);
    notify("Quit1Click", &TForm1::Quit1Click);
    notify("TimerDodTimer", &TForm1::TimerDodTimer);

    notify("TimerBoatTimer", &TForm1::TimerBoatTimer);
    notify("PanelWaterClick", &TForm1::PanelWaterClick);
    notify("Image1Click", &TForm1::Image1Click);
    notify("SubClick", &TForm1::SubClick);
    notify("Sub2Click", &TForm1::Sub2Click);

    notify("TimerSubTimer", &TForm1::TimerSubTimer);

    notify("TimerWaveTimer", &TForm1::TimerWaveTimer);
    notify("TimerPlaneTimer", &TForm1::TimerPlaneTimer);
    notify("PlaneClick", &TForm1::PlaneClick);
    notify("ManClick", &TForm1::ManClick);
    notify("Image2Click", &TForm1::Image2Click);
    notify("IslandClick", &TForm1::IslandClick);
    // Button and coordinates fit neither helper above, so this handler gets a wrapper of its own.
    RegisterMethod("CloudMouseDown",
                   ui::MouseEvent([this](ui::Component* sender, int button, unsigned shift, int x,
                                         int y) { CloudMouseDown(sender, button, shift, x, y); }));
    notify("PanelSkyClick", &TForm1::PanelSkyClick);
    notify("Panel7Click", &TForm1::Panel7Click);

    notify("HighScore1Click", &TForm1::HighScore1Click);
    key("HighTextKeyUp", &TForm1::HighTextKeyUp);
    notify("HighTextExit", &TForm1::HighTextExit);
}

namespace {

// A missing component and one of the wrong class fail with different messages. The cast also
// accepts a class derived from T; className serves the message only.
template <class T>
void Bind(const TForm1& form, T*& slot, const char* name, const char* className) {
    ui::Component* found = form.FindComponent(name);
    if (!found) throw rtl::Exception(std::string("Form1 has no component ") + name);
    slot = dynamic_cast<T*>(found);
    if (!slot) {
        throw rtl::Exception(std::string("Component ") + name + " of Form1 is a " +
                             found->ClassName() + ", not a " + className);
    }
}

}  // namespace

// Stops with an exception at the first name that fails, leaving the pointers after it unbound. The
// game code uses these pointers without null checks, so it may run only after a complete pass.
void TForm1::BindComponents() {
// Member and component must be spelled alike, since one word gives both: (ui::Image, Sub) becomes
// Bind<ui::Image>(*this, Sub, "Sub", "ui::Image").
#define VOSTREL_BIND(type, name) Bind<type>(*this, name, #name, #type)
    VOSTREL_BIND(ui::Image, SubLeft);
    VOSTREL_BIND(ui::Image, SubRight);
    VOSTREL_BIND(ui::Image, Explode);
    VOSTREL_BIND(ui::Image, PlaneLeft);
    VOSTREL_BIND(ui::Image, ManOrg);
    VOSTREL_BIND(ui::Image, PlaneRight);
    VOSTREL_BIND(ui::Image, Bomb);
    VOSTREL_BIND(ui::Image, SubBomb);
    VOSTREL_BIND(ui::Image, BoatRight);
    VOSTREL_BIND(ui::Image, BoatLeft);

    VOSTREL_BIND(ui::Panel, Panelspel);
    VOSTREL_BIND(ui::Panel, PanelWater);
    VOSTREL_BIND(ui::Panel, Panel2);
    VOSTREL_BIND(ui::Panel, PanelSky);
    VOSTREL_BIND(ui::Panel, PanelHigh);
    VOSTREL_BIND(ui::Panel, PanelHelp);
    VOSTREL_BIND(ui::Panel, Panelknappar);
    VOSTREL_BIND(ui::Panel, Panel7);
    VOSTREL_BIND(ui::Panel, Panel3);
    VOSTREL_BIND(ui::Panel, Panel4);
    VOSTREL_BIND(ui::Panel, Panel5);
    VOSTREL_BIND(ui::Panel, Panel1);

    VOSTREL_BIND(ui::Image, Bomb1);
    VOSTREL_BIND(ui::Image, Bomb2);
    VOSTREL_BIND(ui::Image, Bomb3);
    VOSTREL_BIND(ui::Image, Bomb4);
    VOSTREL_BIND(ui::Image, Bomb5);
    VOSTREL_BIND(ui::Image, Sub);
    VOSTREL_BIND(ui::Image, Sub2);
    VOSTREL_BIND(ui::Image, SubBomb1);
    VOSTREL_BIND(ui::Image, SubBomb2);
    VOSTREL_BIND(ui::Image, SubBomb3);
    VOSTREL_BIND(ui::Image, Sub2Bomb1);
    VOSTREL_BIND(ui::Image, Sub2Bomb2);
    VOSTREL_BIND(ui::Image, Sub2Bomb3);
    VOSTREL_BIND(ui::Image, Image1);
    VOSTREL_BIND(ui::Image, Image2);
    VOSTREL_BIND(ui::Image, Image3);
    VOSTREL_BIND(ui::Image, Cloud);
    VOSTREL_BIND(ui::Image, Island);
    VOSTREL_BIND(ui::Image, Wave);
    VOSTREL_BIND(ui::Image, Plane);
    VOSTREL_BIND(ui::Image, Man);
    VOSTREL_BIND(ui::Image, Boat);
    VOSTREL_BIND(ui::Image, Liv1);
    VOSTREL_BIND(ui::Image, Liv2);
    VOSTREL_BIND(ui::Image, Liv3);
    VOSTREL_BIND(ui::Image, PlaneHelp);
    VOSTREL_BIND(ui::Image, SubHelp);
    VOSTREL_BIND(ui::Image, ManHelp);

    VOSTREL_BIND(ui::Label, Label1);
    VOSTREL_BIND(ui::Label, Label2);
    VOSTREL_BIND(ui::Label, Label3);
    VOSTREL_BIND(ui::Label, Label14);
    VOSTREL_BIND(ui::Label, Score);
    VOSTREL_BIND(ui::ListBox, HighList);
    VOSTREL_BIND(ui::Edit, HighText);
    VOSTREL_BIND(ui::Button, OK2);
    VOSTREL_BIND(ui::Button, Save);
    VOSTREL_BIND(ui::Button, OK);
    VOSTREL_BIND(ui::Button, Button1);
    VOSTREL_BIND(ui::Button, Button2);
    VOSTREL_BIND(ui::Button, Button3);
    VOSTREL_BIND(ui::Button, Button4);

    VOSTREL_BIND(ui::Timer, TimerBoat);
    VOSTREL_BIND(ui::Timer, TimerSub);
    VOSTREL_BIND(ui::Timer, TimerDod);
    VOSTREL_BIND(ui::Timer, TimerWave);
    VOSTREL_BIND(ui::Timer, TimerPlane);

    VOSTREL_BIND(ui::MainMenu, Menu1);
    VOSTREL_BIND(ui::MenuItem, Game1);
    VOSTREL_BIND(ui::MenuItem, New1);
    VOSTREL_BIND(ui::MenuItem, Continue1);
    VOSTREL_BIND(ui::MenuItem, HighScore1);
    VOSTREL_BIND(ui::MenuItem, Quit1);
    VOSTREL_BIND(ui::MenuItem, N3);
    VOSTREL_BIND(ui::MenuItem, Help1);
    VOSTREL_BIND(ui::MenuItem, About1);

    VOSTREL_BIND(TKitAudio, KitAudio1);
    VOSTREL_BIND(TKitSoundLib, KitSoundLib1);
#undef VOSTREL_BIND
}

// The enum value is the index itself, so MineLaunch asks for sound 0 and reordering the enum
// changes what is heard.
TKitSoundBuffer& TForm1::Sound(GameSound s) { return KitAudio1->Sound(static_cast<int>(s)); }

// The caption has to be a plain number, as there is no fallback here for other text.
int TForm1::ScoreValue() const { return rtl::StrToInt(Score->Caption()); }

// Adding 250 to 2147483600 gives -2147483446. The unsigned detour is needed because signed
// overflow is undefined in C++.
void TForm1::AddScore(int n) {
    // The sum wraps around as the 32-bit integer it is; it never fails.
    auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(ScoreValue()) +
                                         static_cast<std::uint32_t>(n));
    Score->SetCaption(rtl::IntToStr(sum));
}

// Auto-size goes off first, so the sprite keeps its box and the explosion is stretched to fit; the
// hit tests read that width and height.
void TForm1::ExplodeInPlace(ui::Image* sprite) {
    sprite->SetAutoSize(false);
    sprite->SetStretch(true);
    sprite->AssignPicture(*Explode);
}

// Takes no life itself: TimerDodTimer does that when it finds BoatAlive false, then sets it true
// again. A second call before that, as when the plane hits a wreck, therefore costs no further
// life.
void TForm1::WreckShip(std::initializer_list<GameSound> sounds) {
    Boat->SetAutoSize(false);
    Boat->SetStretch(true);
    for (GameSound s : sounds) Sound(s).Restart();
    Boat->AssignPicture(*Explode);
    G.BoatAlive = false;
    TimerDod->SetEnabled(true);
}

// Uses the first free slot; with none free, nothing happens and no shot sounds. Callers decide
// whether a drop is allowed. TimerBoatTimer moves a charge 4 px a tick and sounds the detonation
// only at 441 or 442, so top matters: 157 and 77 both land on 441, but a start at 159 would go
// from 439 to 443 in silence.
void TForm1::DropCharge(int top) {
    auto charges = Charges();
    for (std::size_t i = 0; i < charges.size(); ++i) {
        // A slot is 0 when free, 1 while falling and 2 once exploded, and returns to 0 when the
        // charge sinks past 470.
        if (G.ChargeState[i] != 0) continue;
        ui::Image* charge = charges[i];
        Sound(GameSound::GunReport).Restart();
        // The slot's last charge may have left the explosion picture on this sprite.
        charge->AssignPicture(*Bomb);
        G.ChargeState[i] = 1;
        charge->SetTop(top);
        charge->SetLeft(Boat->Left() + 30);
        charge->SetVisible(true);
        return;
    }
}
