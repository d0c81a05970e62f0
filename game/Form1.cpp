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

namespace {

// A handler of each kind, as the form's table holds it: the compiler picks the kind from the
// handler's own parameters.
ui::Form::Method Handler(TForm1* form, void (TForm1::*handler)(ui::Component*)) {
    return ui::NotifyEvent([form, handler](ui::Component* sender) { (form->*handler)(sender); });
}
ui::Form::Method Handler(TForm1* form,
                         void (TForm1::*handler)(ui::Component*, std::uint16_t&, unsigned)) {
    return ui::KeyEvent([form, handler](ui::Component* sender, std::uint16_t& key, unsigned shift) {
        (form->*handler)(sender, key, shift);
    });
}
ui::Form::Method Handler(TForm1* form,
                         void (TForm1::*handler)(ui::Component*, int, unsigned, int, int)) {
    return ui::MouseEvent(
        [form, handler](ui::Component* sender, int button, unsigned shift, int x, int y) {
            (form->*handler)(sender, button, shift, x, y);
        });
}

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

void TForm1::RegisterMethods() {
#define VOSTREL_METHOD(name) RegisterMethod(#name, Handler(this, &TForm1::name));
    VOSTREL_FORM1_METHODS(VOSTREL_METHOD)
#undef VOSTREL_METHOD
}

void TForm1::BindComponents() {
#define VOSTREL_BIND(type, name) Bind<type>(*this, name, #name, #type);
    VOSTREL_FORM1_COMPONENTS(VOSTREL_BIND)
#undef VOSTREL_BIND
}

TKitSoundBuffer& TForm1::Sound(GameSound s) { return KitAudio1->Sound(static_cast<int>(s)); }

int TForm1::ScoreValue() const { return rtl::StrToInt(Score->Caption()); }

void TForm1::AddScore(int n) {
    // The sum wraps around as the 32-bit integer it is; it never fails.
    auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(ScoreValue()) +
                                         static_cast<std::uint32_t>(n));
    Score->SetCaption(rtl::IntToStr(sum));
}

void TForm1::ExplodeInPlace(ui::Image* sprite) {
    sprite->SetAutoSize(false);
    sprite->SetStretch(true);
    sprite->AssignPicture(*Explode);
}

void TForm1::WreckShip(std::initializer_list<GameSound> sounds) {
    Boat->SetAutoSize(false);
    Boat->SetStretch(true);
    for (GameSound s : sounds) Sound(s).Restart();
    Boat->AssignPicture(*Explode);
    G.BoatAlive = false;
    TimerDod->SetEnabled(true);
}

void TForm1::DropCharge(int top) {
    auto charges = Charges();
    for (std::size_t i = 0; i < charges.size(); ++i) {
        if (G.ChargeState[i] != 0) continue;
        ui::Image* charge = charges[i];
        Sound(GameSound::GunReport).Restart();
        charge->AssignPicture(*Bomb);
        G.ChargeState[i] = 1;
        charge->SetTop(top);
        charge->SetLeft(Boat->Left() + 30);
        charge->SetVisible(true);
        return;
    }
}
