// Program flow: start-up, the window, new game, menus, key releases and the death timer.
#include <exception>

#include "game/Form1.h"
#include "platform/ui/message_boxes.h"
#include "sound/KitSnd.h"

namespace {
constexpr std::uint16_t kKeyUnused = '1';  // no action uses the digit 1
}  // namespace

void TForm1::FormCreate(ui::Component* Sender) {
    G.WindowMaximized = 0;

    // A table that fails to load must not leave the game without its start-up state: the
    // remaining steps run anyway, and only then is the failure shown.
    std::exception_ptr loadFailure;
    try {
        LoadHighScoreTable();
    } catch (...) {
        loadFailure = std::current_exception();
    }

    G.Lives = 0;
    G.Difficulty = 0;

    G.BoatHeadingLeft = false;
    G.SubHeadingLeft = true;
    G.Sub2HeadingLeft = true;
    G.ManWalkingLeft = true;
    G.SubClimbing = true;
    G.Sub2Climbing = true;

    Sub->SetTop(400);
    Sub2->SetTop(400);

    G.BoatAlive = true;
    G.SubAlive = true;
    G.Sub2Alive = true;
    G.PlaneFlying = true;

    Boat->SetTop(-40);

    Boat->AssignPicture(*BoatRight);
    Sub->AssignPicture(*SubLeft);
    Sub2->AssignPicture(*SubLeft);
    SubHelp->AssignPicture(*SubRight);
    PlaneHelp->AssignPicture(*PlaneRight);
    ManHelp->AssignPicture(*ManOrg);
    for (ui::Image* charge : Charges()) charge->AssignPicture(*Bomb);
    for (ui::Image* mine : SubMines()) mine->AssignPicture(*SubBomb);
    for (ui::Image* mine : Sub2Mines()) mine->AssignPicture(*SubBomb);
    for (ui::Image* life : {Liv1, Liv2, Liv3}) life->AssignPicture(*BoatRight);

    if (loadFailure) std::rethrow_exception(loadFailure);
}

void TForm1::FormActivate(ui::Component* Sender) {
    if (G.WindowMaximized != 0) return;
    SetWindowState(ui::WindowState::Maximized);
    G.WindowMaximized = 1;
}

// Centred on the outer size, menu bar included, so the screen sits half a menu bar low.
void TForm1::FormResize(ui::Component* Sender) {
    Panelspel->SetLeft(Width() / 2 - Panelspel->Width() / 2);
    Panelspel->SetTop(Height() / 2 - Panelspel->Height() / 2);
}

void TForm1::FormKeyUp(ui::Component* Sender, std::uint16_t& Key, unsigned Shift) {
    TimerSub->SetEnabled(true);
    TimerWave->SetEnabled(true);
    PanelWater->SetCaption("");
    if (PanelHelp->Visible()) Key = kKeyUnused;  // no steering or dropping under the help
    if (GameRunning()) {
        Continue1->SetEnabled(true);
        TimerBoat->SetEnabled(true);
        TimerPlane->SetEnabled(true);
        Man->SetVisible(true);
        Plane->SetVisible(true);
    }
    if (!GameRunning()) return;
    BoatKeyActions(Key);
}

void TForm1::New1Click(ui::Component* Sender) {
    Panelknappar->SetVisible(false);
    Sound(GameSound::NewGameTune).Restart();
    PanelSky->SetCursor(ui::Cursor::Crosshair);
    PanelWater->SetCaption("");
    G.Difficulty = 0;
    Score->SetCaption("0");

    G.Lives = 3;
    G.PlaneFlying = false;
    G.BoatAlive = true;
    G.SubAlive = true;
    G.Sub2Alive = true;

    Boat->SetLeft(-70);
    Boat->SetTop(144);
    Sub->SetLeft(static_cast<int>(NextRandom(530)));
    Sub2->SetLeft(static_cast<int>(NextRandom(530)));
    Sub->SetTop(420);
    Sub2->SetTop(420);
    G.SubClimbing = true;
    G.Sub2Climbing = true;

    Liv1->SetVisible(true);
    Liv2->SetVisible(true);
    Liv3->SetVisible(true);
    Man->SetVisible(true);

    G.ChargeState.fill(0);
    G.SubMineState.fill(0);
    G.Sub2MineState.fill(0);
    for (ui::Image* charge : Charges()) {
        charge->SetVisible(false);
        charge->SetTop(1);
    }
    for (ui::Image* mine : SubMines()) {
        mine->SetVisible(false);
        mine->SetTop(400);
    }
    for (ui::Image* mine : Sub2Mines()) {
        mine->SetVisible(false);
        mine->SetTop(400);
    }

    TimerBoat->SetEnabled(true);
    TimerSub->SetEnabled(true);
    TimerWave->SetEnabled(true);
    TimerPlane->SetEnabled(true);
}

void TForm1::Continue1Click(ui::Component* Sender) {
    PanelWater->SetCaption("");
    TimerBoat->SetEnabled(true);
    TimerSub->SetEnabled(true);
    TimerWave->SetEnabled(true);
    TimerPlane->SetEnabled(true);
}

// Each goes through the form's key-up event, as a key release would.
void TForm1::Game1Click(ui::Component* Sender) {
    std::uint16_t key = kKeyUnused;
    if (OnKeyUp) OnKeyUp(Sender, key, 0);
}

void TForm1::OKClick(ui::Component* Sender) {
    PanelHelp->SetVisible(false);
    std::uint16_t key = host::vk::Return;
    if (OnKeyUp) OnKeyUp(Sender, key, 0);
}

void TForm1::OK2Click(ui::Component* Sender) {
    PanelHigh->SetVisible(false);
    std::uint16_t key = host::vk::Return;
    if (OnKeyUp) OnKeyUp(Sender, key, 0);
}

// The game goes on under the help panel.
void TForm1::Help1Click(ui::Component* Sender) {
    PanelHelp->SetVisible(true);
    OK->SetFocus();
}

void TForm1::About1Click(ui::Component* Sender) {
    App().MessageBox("Vostrel V2.0", App().Title(), ui::BoxIcon::None);
}

void TForm1::Quit1Click(ui::Component* Sender) { Close(); }

void TForm1::TimerDodTimer(ui::Component* Sender) {
    if (!G.BoatAlive) {
        G.BoatHeadingLeft = false;
        G.BoatAlive = true;
        Boat->AssignPicture(*BoatRight);
        Boat->SetLeft(-70);
        Boat->SetTop(144);
        G.Lives = G.Lives - 1;
        if (G.Lives == 2) {
            Liv3->SetVisible(false);
        } else if (G.Lives == 1) {
            Liv2->SetVisible(false);
        } else {
            GameOver();
        }
    }
    if (!G.SubAlive) {
        G.SubHeadingLeft = true;
        G.SubClimbing = true;
        G.SubAlive = true;
        Sub->AssignPicture(*SubLeft);
        Sub->SetTop(470);
        Sub->SetLeft(static_cast<int>(NextRandom(800)) + 10);
    }
    if (!G.Sub2Alive) {
        G.Sub2HeadingLeft = true;
        G.Sub2Climbing = true;
        G.Sub2Alive = true;
        Sub2->AssignPicture(*SubLeft);
        Sub2->SetTop(470);
        Sub2->SetLeft(static_cast<int>(NextRandom(800)) + 10);
    }
    TimerDod->SetEnabled(false);
}

// The last ship is lost. Submarines, mines and the plane's flag are left as they are.
void TForm1::GameOver() {
    Liv1->SetVisible(false);
    G.ChargeState.fill(0);
    for (ui::Image* charge : Charges()) {
        charge->SetVisible(false);
        charge->SetTop(1);
    }
    Boat->SetTop(-40);
    TimerBoat->SetEnabled(false);
    TimerPlane->SetEnabled(false);
    Plane->SetLeft(-50);
    Man->SetVisible(false);
    PanelSky->SetCursor(ui::Cursor::Arrow);
    Panelknappar->SetVisible(true);
    PanelWater->SetCaption("Game Over");
    Continue1->SetEnabled(false);
    SetKeyPreview(false);
    if (ScoreValue() > Table().HighScores[10]) OpenNameEntry();
}

// Typing replaces "Name?": the edit box selects its whole text when it takes the focus.
void TForm1::OpenNameEntry() {
    HighText->SetEnabled(true);
    PanelHigh->SetVisible(true);
    Save->SetVisible(true);
    HighText->SetText("Name?");
    HighText->SetFocus();
}
