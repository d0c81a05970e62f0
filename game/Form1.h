#pragma once
// TForm1: the game's one form. Its controls come from the form description; its event
// handlers are the whole of the game's logic, split over several sources by concern:
//   flow.cpp   start-up, window, new game, menus, key releases, the death timer
//   ship.cpp   the ship and its depth charges
//   subs.cpp   the submarines and their mines
//   sky.cpp    the plane, the man, the scenery and the machine gun
//   scores.cpp the high-score panel and the name entry (the table and its file: scores/)
//
// The names are the form's own, some Swedish, some numbered by the form designer:
//   Panelspel      the game screen ("spel": game), centred in the window
//   Panelknappar   the row of buttons under it ("knappar": buttons), shown between games
//   PanelWater, PanelSky, Panel2   the sea, the sky, the bar above them (Panel3 the score box,
//                  Panel4 the ships left); Panel7 the water line, a strip in the sea
//   PanelHigh, PanelHelp           the high-score and help panels (Panel5, Panel1 their buttons)
//   TimerDod       the death timer ("död": death): brings the next ship and submarines
//   Liv1..Liv3     the ships left ("liv": life)
//   Bomb1..Bomb5   the depth charges; SubBomb1..3, Sub2Bomb1..3 the two submarines' mines
//   Image1, Image2, Image3         the sea bed, the skyline on the horizon, the sky
//   Boat, Sub, Sub2, Plane, Man    the sprites; BoatLeft, SubRight, ManOrg, Explode, Bomb, ...
//                  hidden pictures the sprites take their pictures from
//   HighText, HighList             the name entry box and the table's lines
//   Game1, New1, ..., N3           the menu items (N3 is the "?" menu)
//   KitAudio1, KitSoundLib1        the sound components: the device and the bank
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "game/form1_base.h"
#include "game/random.h"
#include "game/sounds.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/ui/timer.h"
#include "scores/highscores.h"

class TKitAudio;
class TKitSoundLib;
class TKitSoundBuffer;

// The program-wide game state. Booleans are one byte, integers 32-bit signed.
struct GameState {
    std::int32_t Lives = 0;
    bool BoatAlive = false;
    bool BoatHeadingLeft = false;
    bool SubAlive = false, Sub2Alive = false;
    bool SubHeadingLeft = false, Sub2HeadingLeft = false;
    bool SubClimbing = false, Sub2Climbing = false;
    bool ManWalkingLeft = false;
    bool PlaneFlying = false;
    bool PlaneHeadingLeft = false;
    std::array<std::int32_t, 5> ChargeState{};
    std::array<std::int32_t, 3> SubMineState{};
    std::array<std::int32_t, 3> Sub2MineState{};
    std::int32_t Difficulty = 0;
    std::int32_t WindowMaximized = 0;
    RandomSource Random;  // NextRandom's state
};

// The members of every component and the handlers' declarations come from the description
// (form1_base.h); BindComponents binds the members once the description is read.
class TForm1 : public TForm1Base {
  public:
    explicit TForm1(ui::Application& app);
    ~TForm1() override;

    GameState G;
    std::uint32_t NextRandom(std::uint32_t n) { return G.Random.Next(n); }
    // A game runs from New until its last ship is lost: a ship is left.
    bool GameRunning() const { return G.Lives >= 1; }

    // The charge and mine slots by index, for the loops of the handlers.
    std::array<ui::Image*, 5> Charges() const { return {Bomb1, Bomb2, Bomb3, Bomb4, Bomb5}; }
    std::array<ui::Image*, 3> SubMines() const { return {SubBomb1, SubBomb2, SubBomb3}; }
    std::array<ui::Image*, 3> Sub2Mines() const { return {Sub2Bomb1, Sub2Bomb2, Sub2Bomb3}; }

    // --- helpers shared by the handlers ---
    TKitSoundBuffer& Sound(GameSound s);
    void AddScore(int n);
    int ScoreValue() const;
    // The in-place explosion: AutoSize off, Stretch on, then the Explode picture.
    void ExplodeInPlace(ui::Image* sprite);
    // The ship is wrecked where it is: it catches fire as the sounds of what hit it start, sinks
    // slowly from the next tick on, and the death timer brings the next ship.
    void WreckShip(std::initializer_list<GameSound> sounds);
    void DropCharge(int top);

    // --- event handlers (flow.cpp) ---
    void FormCreate(ui::Component* Sender) override;
    void FormActivate(ui::Component* Sender) override;
    void FormResize(ui::Component* Sender) override;
    void FormKeyUp(ui::Component* Sender, std::uint16_t& Key, unsigned Shift) override;
    void New1Click(ui::Component* Sender) override;
    void Continue1Click(ui::Component* Sender) override;
    void Game1Click(ui::Component* Sender) override;
    void OKClick(ui::Component* Sender) override;
    void OK2Click(ui::Component* Sender) override;
    void Help1Click(ui::Component* Sender) override;
    void About1Click(ui::Component* Sender) override;
    void Quit1Click(ui::Component* Sender) override;
    void TimerDodTimer(ui::Component* Sender) override;

    // --- ship.cpp ---
    void TimerBoatTimer(ui::Component* Sender) override;
    void BoatKeyActions(std::uint16_t Key);  // the action steps of FormKeyUp
    void PanelWaterClick(ui::Component* Sender) override;
    void Image1Click(ui::Component* Sender) override;
    void SubClick(ui::Component* Sender) override;
    void Sub2Click(ui::Component* Sender) override;

    // --- subs.cpp ---
    void TimerSubTimer(ui::Component* Sender) override;

    // --- sky.cpp ---
    void TimerWaveTimer(ui::Component* Sender) override;
    void TimerPlaneTimer(ui::Component* Sender) override;
    void PlaneClick(ui::Component* Sender) override;
    void ManClick(ui::Component* Sender) override;
    void Image2Click(ui::Component* Sender) override;
    void IslandClick(ui::Component* Sender) override;
    void CloudMouseDown(ui::Component* Sender, int Button, unsigned Shift, int X, int Y) override;
    void PanelSkyClick(ui::Component* Sender) override;
    void Panel7Click(ui::Component* Sender) override;

    // --- scores.cpp ---
    // Loads the high-score table into Table() and HighList (start-up). A bad value line
    // throws rtl::EConvertError after HighList shows what was loaded (ten empty lines).
    void LoadHighScoreTable();
    void HighScore1Click(ui::Component* Sender) override;
    void HighTextKeyUp(ui::Component* Sender, std::uint16_t& Key, unsigned Shift) override;
    void HighTextExit(ui::Component* Sender) override;

    HighScoreTable& Table() { return table_; }

  private:
    // The last ship is lost (TimerDodTimer); opens the name entry for a high enough score.
    void GameOver();
    void OpenNameEntry();
    HighScoreTable table_;
    NameEntry entry_;  // the name entry's memory between attempts (scores.cpp)
};

namespace ui {
class ClassRegistry;
}

// Registers the classes the form description names: the platform's own and the two sound
// components (game/startup.cpp).
void RegisterForm1Classes(ui::ClassRegistry& registry);
// Builds the form's components from the description "Form1.dfm" in the program's resources.
// A fault in the description (the sound library's stream included) throws rtl::EReadError
// naming the component, the property and the line; a failure of the audio start-up comes as
// the audio component raised it. BindComponents is left to the caller.
void LoadForm1(TForm1& form);

// Program start, the same for the game and for vostrel-sim. CreateForm1 titles the application
// "Vostrel", creates Form1 from its description and binds its controls; what it throws keeps
// the program from starting. StartForm1 runs FormCreate (a failure goes to the error box and
// the window still opens), then shows and activates the window, the timers counting from now.
std::unique_ptr<TForm1> CreateForm1(ui::Application& app);
void StartForm1(TForm1& form);
