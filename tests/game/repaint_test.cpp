// The real game's repaints: after every tick of a played game, what the changed rectangles
// repaint into the frame equals a repaint of the whole window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/sim/session.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ScratchDir;

// Plays to virtual time `until`, a tick at a time, checking each frame; false at the first
// frame that differs, with where it differs in *where.
bool TicksRepaintWhatChanged(sim::SimSession& s, std::uint64_t until, std::string* where) {
    while (s.Now() < until) {
        std::uint64_t next = std::min(s.App().NextDue().value_or(until), until);
        s.Wait(next - s.Now());
        s.App().Repaint();
        ui::FramePixels changed = s.App().Frame().pixels;
        s.App().PaintAll();
        const ui::FramePixels& whole = s.App().Frame().pixels;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            if (changed[i] != whole[i]) {
                const int w = s.App().Frame().width;
                *where = "t=" + std::to_string(s.Now()) + " at (" +
                         std::to_string(static_cast<int>(i) % w) + ", " +
                         std::to_string(static_cast<int>(i) / w) + ")";
                return false;
            }
        }
    }
    return true;
}

TEST(GameRepaint, EveryTickRepaintsWhatItChanged) {
    ScratchDir dir;
    std::ostringstream out;
    sim::SimSession s(sim::Options{}, out);
    // As the real window follows changes, not as the scripted game does.
    s.App().KeepChangedRects(true);
    s.App().PaintAll();
    std::string where;
    // Attract mode, the help panel over it, a game with steering, drops from the keyboard and
    // the mouse and shots at the sky, the menu and the high-score panel, and the game's end.
    const std::vector<std::pair<std::string, std::uint64_t>> script = {
        {"wait 0", 3000},        {"menu Help1", 4000},       {"click 400 300", 4500},
        {"menu New1", 6000},     {"keyup 32", 7000},         {"keyup 39", 8500},
        {"click 300 350", 9000}, {"click 400 120", 10000},   {"keyup 37", 12000},
        {"menu Game1", 12500},   {"menu HighScore1", 14000}, {"click 400 300", 15000},
        {"keyup 40", 60000},
    };
    for (const auto& [line, until] : script) {
        s.Execute(line);
        s.App().Repaint();
        ui::FramePixels changed = s.App().Frame().pixels;
        s.App().PaintAll();
        ASSERT_EQ(changed, s.App().Frame().pixels) << "after " << line;
        ASSERT_TRUE(TicksRepaintWhatChanged(s, until, &where)) << where;
    }
}

}  // namespace
