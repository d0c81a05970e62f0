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

}  // namespace

void TForm1::TimerSubTimer(ui::Component* Sender) {
    Submarine first{.sprite = Sub,
                    .alive = G.SubAlive,
                    .headingLeft = G.SubHeadingLeft,
                    .climbing = G.SubClimbing,
                    .mineState = G.SubMineState,
                    .mines = SubMines(),
                    .difficultyPerKill = 10};
    Submarine second{.sprite = Sub2,
                     .alive = G.Sub2Alive,
                     .headingLeft = G.Sub2HeadingLeft,
                     .climbing = G.Sub2Climbing,
                     .mineState = G.Sub2MineState,
                     .mines = Sub2Mines(),
                     .difficultyPerKill = 5};
    const std::array<Submarine*, 2> subs = {&first, &second};
    auto charges = Charges();

    auto heading = [this](Submarine& s, bool left) {
        s.headingLeft = left;
        s.sprite->AssignPicture(left ? *SubLeft : *SubRight);
    };

    // Wrap, before the sideways step.
    if (Sub->Left() < -50) Sub->SetLeft(790);
    if (Sub2->Left() < -50) Sub2->SetLeft(790);
    if (Sub->Left() > 790) Sub->SetLeft(-50);
    if (Sub2->Left() > 790) Sub2->SetLeft(-50);

    // Sideways, destroyed or not.
    for (Submarine* s : subs) {
        s->sprite->SetLeft(s->sprite->Left() + (s->headingLeft ? -1 : 1));
    }

    // The depth band overrides the vertical mode.
    for (Submarine* s : subs) {
        if (s->sprite->Top() < 180) s->climbing = false;
    }
    for (Submarine* s : subs) {
        if (s->sprite->Top() > 450) s->climbing = true;
    }

    for (Submarine* s : subs) {
        if (NextRandom(5) == 0) s->sprite->SetTop(s->sprite->Top() + (s->climbing ? -2 : 1));
    }

    // Random turn, live submarines only; the number is drawn regardless.
    for (Submarine* s : subs) {
        if (NextRandom(200) == 0 && s->alive) heading(*s, !s->headingLeft);
    }

    // Random mode flip, alive or not.
    for (Submarine* s : subs) {
        if (NextRandom(100) == 0) s->climbing = !s->climbing;
    }

    // Launch: the number is drawn on every tick, a mine goes up only during a game.
    for (Submarine* s : subs) {
        if (NextRandom(100) != 1 || !GameRunning() || !s->alive) continue;
        for (std::size_t slot = 0; slot < 3; ++slot) {
            if (s->mineState[slot] != 0) continue;
            ui::Image* mine = s->mines[slot];
            Sound(GameSound::MineLaunch).Restart();
            mine->AssignPicture(*SubBomb);
            s->mineState[slot] = 1;
            mine->SetTop(s->sprite->Top());
            mine->SetLeft(s->sprite->Left() + 10);
            mine->SetVisible(true);
            break;
        }
    }

    // Kills later in this tick raise the limit from the next tick on.
    const auto limit = static_cast<std::uint32_t>(HomingLimit(G.Difficulty));

    // Mines rise and drift toward the ship's middle, slot by slot, alternating submarines.
    const int target = Boat->Left() + 31;
    for (std::size_t slot = 0; slot < 3; ++slot) {
        for (Submarine* s : subs) {
            if (s->mineState[slot] < 1) continue;
            ui::Image* mine = s->mines[slot];
            mine->SetTop(mine->Top() - 2);
            if (slot < 2) {
                const int step = static_cast<int>(NextRandom(limit));
                mine->SetLeft(target < mine->Left() ? mine->Left() - step : mine->Left() + step);
            } else {
                mine->SetLeft(mine->Left() > target ? mine->Left() - 1 : mine->Left() + 1);
            }
        }
    }

    // Burst near the surface, then release the slot; both whatever the state.
    for (std::size_t slot = 0; slot < 3; ++slot) {
        for (Submarine* s : subs) {
            ui::Image* mine = s->mines[slot];
            if (mine->Top() < 168) {
                s->mineState[slot] = 2;
                mine->AssignPicture(*Explode);
                if (mine->Top() > 165) Sound(GameSound::Hit).Restart();
            }
        }
    }
    for (std::size_t slot = 0; slot < 3; ++slot) {
        for (Submarine* s : subs) {
            if (s->mines[slot]->Top() < 140) s->mineState[slot] = 0;
        }
    }

    // Struck by a charge: positions only, free charges too.
    for (Submarine* s : subs) {
        ui::Image& sub = *s->sprite;
        bool struck = false;
        for (ui::Image* charge : charges) {
            if (CornerInside(*charge, sub.Left(), sub.Top(), sub.Left() + sub.Width(),
                             sub.Top() + sub.Height())) {
                struck = true;
                break;
            }
        }
        if (!struck) continue;
        if (s->alive) {
            for (std::int32_t& state : G.ChargeState) {
                if (state == 1) state = 2;
            }
            Sound(GameSound::DepthCharge).Restart();
            Sound(GameSound::SubmarineBlast).Restart();
            for (ui::Image* charge : charges) {
                if (charge->Top() > sub.Top()) charge->AssignPicture(*Explode);
            }
            AddScore(500);
            G.Difficulty += s->difficultyPerKill;
        }
        s->alive = false;
        ExplodeInPlace(&sub);
        TimerDod->SetEnabled(true);
    }

    // Turn away from a charge near either end and dive. The zones reach D px above the
    // submarine and D px beyond its ends.
    auto chargeInZone = [&](int left, int top, int right, int bottom) {
        for (ui::Image* charge : charges) {
            if (CornerInside(*charge, left, top, right, bottom)) return true;
        }
        return false;
    };
    for (Submarine* s : subs) {
        const ui::Image& sub = *s->sprite;
        const int d = G.Difficulty;
        if (chargeInZone(sub.Left() - d, sub.Top() - d, sub.Left() + 20,
                         sub.Top() + sub.Height()) &&
            s->alive) {
            heading(*s, false);
            s->climbing = false;
        }
    }
    for (Submarine* s : subs) {
        const ui::Image& sub = *s->sprite;
        const int d = G.Difficulty;
        if (chargeInZone(sub.Left() + 40, sub.Top() - d, sub.Left() + sub.Width() + d,
                         sub.Top() + sub.Height()) &&
            s->alive) {
            s->headingLeft = true;
            s->climbing = false;
            s->sprite->AssignPicture(*SubLeft);
        }
    }
}
