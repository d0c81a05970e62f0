// The submarines and their mines. Both submarines follow the same rules, but each step of
// the tick is done for the first and then for the second before the next step begins: the
// order of the random draws depends on it.
#include "game/Form1.h"
#include "sound/KitSnd.h"

namespace {

// One submarine with its flags and mine slots.
struct Submarine {
    ui::Image* sprite;
    bool& alive;
    bool& headingLeft;
    bool& climbing;
    std::array<std::int32_t, 3>& mineState;
    std::array<ui::Image*, 3> mines;
    int difficultyPerKill;
};

// A charge's top-left corner strictly inside the box (left, top) to (right, bottom).
bool CornerInside(const ui::Image& charge, int left, int top, int right, int bottom) {
    return top < charge.Top() && charge.Top() < bottom && left < charge.Left() &&
           charge.Left() < right;
}

int HomingLimit(int difficulty) {
    if (difficulty < 50) return 2;
    if (difficulty < 100) return 3;
    if (difficulty < 300) return 4;
    return 5;
}

constexpr int kWrapLeft = -50;       // past this a submarine comes back at the right
constexpr int kWrapRight = 790;      // and past this at the left
constexpr int kShallowest = 180;     // a submarine above it dives
constexpr int kDeepest = 450;        // and one below it climbs
constexpr int kMineLaunchLeft = 10;  // a mine leaves this far into its submarine
constexpr int kShipMiddle = 31;      // what the mines drift toward, from the ship's left
constexpr int kMineBurstTop = 168;   // a mine bursts above it,
constexpr int kMineHitTop = 165;     // heard only while still below this,
constexpr int kMineGoneTop = 140;    // and its slot is free again above this
constexpr int kSubmarineScore = 500;
constexpr int kBowZone = 20;    // a charge this far into the submarine from its left end
constexpr int kSternZone = 40;  // or from this far in to its right end makes it turn away

// One tick of the submarines, step by step in the game's order. Each step is done for the
// first submarine and then the second.
class SubmarineTick {
  public:
    explicit SubmarineTick(TForm1& form)
        : f_(form),
          first_{.sprite = form.Sub,
                 .alive = form.G.SubAlive,
                 .headingLeft = form.G.SubHeadingLeft,
                 .climbing = form.G.SubClimbing,
                 .mineState = form.G.SubMineState,
                 .mines = form.SubMines(),
                 .difficultyPerKill = 10},
          second_{.sprite = form.Sub2,
                  .alive = form.G.Sub2Alive,
                  .headingLeft = form.G.Sub2HeadingLeft,
                  .climbing = form.G.Sub2Climbing,
                  .mineState = form.G.Sub2MineState,
                  .mines = form.Sub2Mines(),
                  .difficultyPerKill = 5},
          subs_{&first_, &second_},
          charges_(form.Charges()) {}

    void Run() {
        Wrap();
        Sail();
        KeepToTheDepthBand();
        RiseOrSink();
        TurnAtRandom();
        FlipAtRandom();
        LaunchMines();
        // Kills later in this tick raise the limit from the next tick on.
        MoveMines(static_cast<std::uint32_t>(HomingLimit(f_.G.Difficulty)));
        BurstMines();
        StrikeByCharges();
        TurnAwayFromCharges();
    }

  private:
    void Head(Submarine& s, bool left) {
        s.headingLeft = left;
        s.sprite->AssignPicture(left ? *f_.SubLeft : *f_.SubRight);
    }

    // Before the sideways step.
    void Wrap() {
        for (Submarine* s : subs_) {
            if (s->sprite->Left() < kWrapLeft) s->sprite->SetLeft(kWrapRight);
        }
        for (Submarine* s : subs_) {
            if (s->sprite->Left() > kWrapRight) s->sprite->SetLeft(kWrapLeft);
        }
    }

    // Destroyed or not.
    void Sail() {
        for (Submarine* s : subs_) {
            s->sprite->SetLeft(s->sprite->Left() + (s->headingLeft ? -1 : 1));
        }
    }

    // The depth band overrides the vertical mode.
    void KeepToTheDepthBand() {
        for (Submarine* s : subs_) {
            if (s->sprite->Top() < kShallowest) s->climbing = false;
        }
        for (Submarine* s : subs_) {
            if (s->sprite->Top() > kDeepest) s->climbing = true;
        }
    }

    void RiseOrSink() {
        for (Submarine* s : subs_) {
            if (f_.NextRandom(5) == 0) {
                s->sprite->SetTop(s->sprite->Top() + (s->climbing ? -2 : 1));
            }
        }
    }

    // Live submarines only; the number is drawn regardless.
    void TurnAtRandom() {
        for (Submarine* s : subs_) {
            if (f_.NextRandom(200) == 0 && s->alive) Head(*s, !s->headingLeft);
        }
    }

    // Alive or not.
    void FlipAtRandom() {
        for (Submarine* s : subs_) {
            if (f_.NextRandom(100) == 0) s->climbing = !s->climbing;
        }
    }

    // The number is drawn on every tick, a mine goes up only during a game.
    void LaunchMines() {
        for (Submarine* s : subs_) {
            if (f_.NextRandom(100) != 1 || !f_.GameRunning() || !s->alive) continue;
            for (std::size_t slot = 0; slot < s->mines.size(); ++slot) {
                if (s->mineState[slot] != 0) continue;
                ui::Image* mine = s->mines[slot];
                f_.Sound(GameSound::MineLaunch).Restart();
                mine->AssignPicture(*f_.SubBomb);
                s->mineState[slot] = 1;
                mine->SetTop(s->sprite->Top());
                mine->SetLeft(s->sprite->Left() + kMineLaunchLeft);
                mine->SetVisible(true);
                break;
            }
        }
    }

    // Mines rise and drift toward the ship's middle, slot by slot, alternating submarines;
    // the last slot's mine drifts a pixel a tick, the others up to the limit.
    void MoveMines(std::uint32_t limit) {
        const int target = f_.Boat->Left() + kShipMiddle;
        for (std::size_t slot = 0; slot < 3; ++slot) {
            for (Submarine* s : subs_) {
                if (s->mineState[slot] < 1) continue;
                ui::Image* mine = s->mines[slot];
                mine->SetTop(mine->Top() - 2);
                if (slot < 2) {
                    const int step = static_cast<int>(f_.NextRandom(limit));
                    mine->SetLeft(target < mine->Left() ? mine->Left() - step
                                                        : mine->Left() + step);
                } else {
                    mine->SetLeft(mine->Left() > target ? mine->Left() - 1 : mine->Left() + 1);
                }
            }
        }
    }

    // Near the surface, then the slot is released; both whatever the state.
    void BurstMines() {
        for (std::size_t slot = 0; slot < 3; ++slot) {
            for (Submarine* s : subs_) {
                ui::Image* mine = s->mines[slot];
                if (mine->Top() < kMineBurstTop) {
                    s->mineState[slot] = 2;
                    mine->AssignPicture(*f_.Explode);
                    if (mine->Top() > kMineHitTop) f_.Sound(GameSound::Hit).Restart();
                }
            }
        }
        for (std::size_t slot = 0; slot < 3; ++slot) {
            for (Submarine* s : subs_) {
                if (s->mines[slot]->Top() < kMineGoneTop) s->mineState[slot] = 0;
            }
        }
    }

    bool ChargeInside(int left, int top, int right, int bottom) const {
        for (ui::Image* charge : charges_) {
            if (CornerInside(*charge, left, top, right, bottom)) return true;
        }
        return false;
    }

    // Positions only, free charges too.
    void StrikeByCharges() {
        for (Submarine* s : subs_) {
            ui::Image& sub = *s->sprite;
            if (!ChargeInside(sub.Left(), sub.Top(), sub.Left() + sub.Width(),
                              sub.Top() + sub.Height())) {
                continue;
            }
            if (s->alive) {
                for (std::int32_t& state : f_.G.ChargeState) {
                    if (state == 1) state = 2;
                }
                f_.Sound(GameSound::DepthCharge).Restart();
                f_.Sound(GameSound::SubmarineBlast).Restart();
                for (ui::Image* charge : charges_) {
                    if (charge->Top() > sub.Top()) charge->AssignPicture(*f_.Explode);
                }
                f_.AddScore(kSubmarineScore);
                f_.G.Difficulty += s->difficultyPerKill;
            }
            s->alive = false;
            f_.ExplodeInPlace(&sub);
            f_.TimerDod->SetEnabled(true);
        }
    }

    // A charge near either end makes a live submarine turn away and dive. The zones reach as
    // many pixels above the submarine and beyond its ends as the difficulty.
    void TurnAwayFromCharges() {
        const int d = f_.G.Difficulty;
        for (Submarine* s : subs_) {
            const ui::Image& sub = *s->sprite;
            if (ChargeInside(sub.Left() - d, sub.Top() - d, sub.Left() + kBowZone,
                             sub.Top() + sub.Height()) &&
                s->alive) {
                Head(*s, false);
                s->climbing = false;
            }
        }
        for (Submarine* s : subs_) {
            const ui::Image& sub = *s->sprite;
            if (ChargeInside(sub.Left() + kSternZone, sub.Top() - d, sub.Left() + sub.Width() + d,
                             sub.Top() + sub.Height()) &&
                s->alive) {
                Head(*s, true);
                s->climbing = false;
            }
        }
    }

    TForm1& f_;
    Submarine first_, second_;
    std::array<Submarine*, 2> subs_;
    std::array<ui::Image*, 5> charges_;
};

}  // namespace

void TForm1::TimerSubTimer(ui::Component* Sender) { SubmarineTick(*this).Run(); }
