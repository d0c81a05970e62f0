// The window sizes the desktop and the browser derive from a screen or a work area.
#include "platform/host/whole_scale.h"

#include <gtest/gtest.h>

namespace {

struct RestoreCase {
    ui::Size area;
    int scale;
    ui::Size restored;
};

TEST(WholeScale, RestoredWindowHoldsTheLeastFormAtTheLargestScaleTheAreaHolds) {
    const RestoreCase cases[] = {
        {{1920, 1080}, 1, {800, 600}},
        {{2560, 1440}, 2, {1600, 1200}},
        {{2560, 1414}, 2, {1600, 1200}},
        {{3840, 2160}, 3, {2400, 1800}},
        // The area is short for the maximized window's scale: the next one down.
        {{1600, 1170}, 2, {800, 600}},
        {{2400, 1790}, 3, {1600, 1200}},
        // Not even the least form fits: as much of it as the area holds.
        {{1024, 560}, 1, {800, 560}},
        {{640, 480}, 1, {640, 480}},
    };
    for (const RestoreCase& c : cases) {
        const ui::Size got = host::RestoredWindowIn(c.area, c.scale);
        EXPECT_EQ(got.w, c.restored.w) << c.area.w << "x" << c.area.h << " at " << c.scale;
        EXPECT_EQ(got.h, c.restored.h) << c.area.w << "x" << c.area.h << " at " << c.scale;
    }
}

TEST(WholeScale, FormScaledDownIntoASmallWindowKeepsTheWholeGameAndTheWindowsShape) {
    struct Case {
        ui::Size window, form;
    } cases[] = {
        {{1024, 560}, {1097, 600}},                             // a netbook with a 40-pixel panel
        {{800, 574}, {836, 600}},                               // icewm's taskbar at 800 x 600
        {{640, 480}, {800, 600}},   {{400, 600}, {800, 1200}},  // narrow: heightened
        {{1, 1}, {800, 800}},                                   // square: the shape kept
    };
    for (const Case& c : cases) {
        const ui::Size got = host::FormScaledDownInto(c.window);
        EXPECT_EQ(got.w, c.form.w) << c.window.w << "x" << c.window.h;
        EXPECT_EQ(got.h, c.form.h) << c.window.w << "x" << c.window.h;
        EXPECT_GE(got.w, host::kLeastForm.w);
        EXPECT_GE(got.h, host::kLeastForm.h);
    }
}

}  // namespace
