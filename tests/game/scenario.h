#pragma once
// The fixture of the game's scenario tests: the whole game, headless and in process, in a
// directory of its own (the high-score file lives in the current directory).
//
// The timers keep a fixed rhythm from t = 0: TimerSub every 50 ms, TimerWave every 100 ms,
// and, for a game started at t = 0, TimerBoat every 40 ms and TimerPlane every 50 ms. At a
// multiple of 200 ms they all fire together, TimerBoat first; the helpers below use that to
// reach a moment after which exactly one chosen timer fires, so that a test can set sprites
// up directly and predict the random draws of that one tick.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/sim/session.h"
#include "game/Form1.h"
#include "tests/support/temp_dir.h"

namespace scenario {

using Json = nlohmann::ordered_json;
using SoundOp = std::pair<std::string, int>;

// The game screen's offsets of the panels that sprites live in.
constexpr int kSkyTop = 40;
constexpr int kWaterTop = 48;

class Scenario : public testing::Test {
  protected:
    void SetUp() override {
        scratch_ = std::make_unique<testing_support::ScratchDir>();
        dir_ = scratch_->Path();
        Start();
    }

    void TearDown() override {
        session_.reset();
        scratch_.reset();
    }

    // Builds the game afresh (after writing a high-score file, or with other options).
    void Start(const sim::Options& options = {}) {
        session_.reset();
        out_.str("");
        session_ = std::make_unique<sim::SimSession>(options, out_);
    }

    sim::SimSession& S() { return *session_; }
    TForm1& F() { return session_->Form(); }
    GameState& G() { return session_->Form().G; }
    std::uint64_t Now() const { return session_->Now(); }
    Json Dump() { return session_->DumpJson(); }

    // The sound operations since the last call (or dump).
    std::vector<SoundOp> Sounds() {
        std::vector<SoundOp> ops;
        const Json dump = Dump();  // a range over Dump()["sounds"] would outlive the dump
        for (const Json& op : dump["sounds"]) ops.emplace_back(op[0], op[1]);
        return ops;
    }
    static int Count(const std::vector<SoundOp>& ops, const SoundOp& op) {
        int n = 0;
        for (const SoundOp& o : ops) n += o == op;
        return n;
    }

    void NewGame() { S().Menu("New1"); }

    // Advances to the next multiple of period ms after now.
    void WaitToMultipleOf(std::uint64_t period) { S().Wait(period - Now() % period); }

    // Steps 1 ms at a time until done() holds; false when it still does not after limit ms.
    bool WaitUntil(const std::function<bool()>& done, std::uint64_t limit) {
        for (std::uint64_t i = 0; i < limit; ++i) {
            if (done()) return true;
            S().Wait(1);
        }
        return done();
    }

    // A copy of the random source as it stands, to foresee the next draws.
    RandomSource Foresee() { return G().Random; }

    // The first random state whose next draws please `wanted` (given a copy to draw from), so
    // that a test can make a rare draw come up on the tick it watches.
    static std::uint32_t StateWhere(const std::function<bool(RandomSource&)>& wanted) {
        for (std::uint32_t s = 1; s < 100'000'000u; ++s) {
            RandomSource r;
            r.state = s;
            if (wanted(r)) return s;
        }
        ADD_FAILURE() << "no such random state";
        return 0;
    }

    // Destroys the ship with a mine put into its box, then takes the mine away again. The
    // ship is moved to mid-screen first: near the edges it may wrap away from the mine.
    void SinkShipWithMine() {
        F().Boat->SetLeft(400);
        ui::Image* mine = F().SubBomb1;
        mine->SetLeft(F().Boat->Left() + 20);
        mine->SetTop(F().Boat->Top() + 10);
        ASSERT_TRUE(WaitUntil([&] { return !G().BoatAlive; }, 40));
        mine->SetTop(400);
        G().SubMineState[0] = 0;
    }

    std::unique_ptr<testing_support::ScratchDir> scratch_;
    std::filesystem::path dir_;
    std::ostringstream out_;
    std::unique_ptr<sim::SimSession> session_;
};

}  // namespace scenario
