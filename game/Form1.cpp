#include "game/Form1.h"

#include <initializer_list>
#include <string>

#include "platform/rtl/convert.h"
#include "platform/rtl/exception.h"
#include "sound/KitSnd.h"
#include "sound/kitslib.h"

TForm1::TForm1(ui::Application& app) : TForm1Base(app) {}

// The components go while the form is still whole, so that nothing they do on their way out
// can reach a handler of a half-destroyed form.
TForm1::~TForm1() { DestroyComponents(); }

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
