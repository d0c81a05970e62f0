// The ship and its depth charges; the mines against the ship.
#include "game/Form1.h"
#include "sound/KitSnd.h"

namespace {

constexpr int kKeyboardDropTop = 157;  // the water line
constexpr int kMouseDropTop = 77;      // under the sky panel, out of sight

// The mine's box against the ship's, each in its own panel's numbers. The first mine of
// each submarine has no margin on the left, the others 5 px.
bool MineTouchesShip(const ui::Image& mine, const ui::Image& boat, int leftMargin) {
    return mine.Top() > boat.Top() + 5 && mine.Top() < boat.Top() + boat.Height() &&
           mine.Left() > boat.Left() + leftMargin && mine.Left() < boat.Left() + boat.Width();
}

}  // namespace

void TForm1::TimerBoatTimer(ui::Component* Sender) {
    // Ambience.
    const auto ambience = NextRandom(200);
    if (ambience == 1) Sound(GameSound::Ducks).Restart();
    if (ambience == 2) Sound(GameSound::Surf).Restart();
    if (ambience == 3) Sound(GameSound::SonarPing).Restart();

    // Sail and wrap; a wreck drifts on too.
    Boat->SetLeft(G.BoatHeadingLeft ? Boat->Left() - 2 : Boat->Left() + 2);
    if (Boat->Left() < -50) Boat->SetLeft(790);
    if (Boat->Left() > 790) Boat->SetLeft(-50);

    // Bob while afloat, sink slowly when destroyed.
    if (NextRandom(20) == 0 && G.BoatAlive) Boat->SetTop(Boat->Top() == 144 ? 145 : 144);
    if (NextRandom(5) == 1 && !G.BoatAlive) Boat->SetTop(Boat->Top() + 1);

    auto charges = Charges();
    for (std::size_t i = 0; i < charges.size(); ++i) {
        if (G.ChargeState[i] >= 1) charges[i]->SetTop(charges[i]->Top() + 4);
    }
    // Detonation and freeing look at the depth alone, not at the state.
    for (std::size_t i = 0; i < charges.size(); ++i) {
        if (charges[i]->Top() > 440) {
            if (charges[i]->Top() < 443) Sound(GameSound::DepthCharge).Restart();
            charges[i]->AssignPicture(*Explode);
            G.ChargeState[i] = 2;
        }
    }
    for (std::size_t i = 0; i < charges.size(); ++i) {
        if (charges[i]->Top() > 470) {
            G.ChargeState[i] = 0;
            charges[i]->SetTop(1);
        }
    }

    // The mines against the ship: boxes only, whatever the mines' states or visibility.
    const std::array<ui::Image*, 6> mines = {SubBomb1,  SubBomb2,  SubBomb3,
                                             Sub2Bomb1, Sub2Bomb2, Sub2Bomb3};
    bool touched = false;
    for (std::size_t i = 0; i < mines.size() && !touched; ++i) {
        touched = MineTouchesShip(*mines[i], *Boat, i % 3 == 0 ? 0 : 5);
    }
    if (!touched || !G.BoatAlive) return;

    WreckShip({GameSound::BigExplosion, GameSound::Hit});
    for (ui::Image* mine : mines) {
        if (mine->Top() < Boat->Top() + Boat->Height()) mine->AssignPicture(*Explode);
    }
}

void TForm1::BoatKeyActions(std::uint16_t Key) {
    if (!G.BoatAlive) return;
    switch (Key) {
        case host::vk::Left:
            Boat->AssignPicture(*BoatLeft);
            G.BoatHeadingLeft = true;
            break;
        case host::vk::Right:
            Boat->AssignPicture(*BoatRight);
            G.BoatHeadingLeft = false;
            break;
        case host::vk::Space:
        case host::vk::Down:
            DropCharge(kKeyboardDropTop);
            break;
        default:
            break;
    }
}

// A mouse drop needs only a running game: it also falls from a wreck.
void TForm1::PanelWaterClick(ui::Component* Sender) {
    if (!GameRunning()) return;
    DropCharge(kMouseDropTop);
}

void TForm1::Image1Click(ui::Component* Sender) { PanelWaterClick(Sender); }
void TForm1::SubClick(ui::Component* Sender) { PanelWaterClick(Sender); }
void TForm1::Sub2Click(ui::Component* Sender) { PanelWaterClick(Sender); }
