// How a press and a click find their object: the topmost visible, enabled picture control
// that contains the point claims it, even where it would do nothing with it; windowed
// controls lie over pictures whatever their place in the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/message_boxes.h"
#include "scene.h"

namespace {

struct ClickScene : Scene {
    std::vector<std::string> log;
    ui::Panel* water;
    ui::Image* low;
    ui::Image* high;
    ui::Image* mute;  // no handler: swallows clicks

    ClickScene() {
        water = Make<ui::Panel>(&form, "Water", 0, 0, 400, 300);
        low = Make<ui::Image>(water, "Low", 10, 10, 50, 50);
        high = Make<ui::Image>(water, "High", 30, 30, 50, 50);
        mute = Make<ui::Image>(water, "Mute", 200, 10, 20, 20);
        for (ui::Control* c : {static_cast<ui::Control*>(water), static_cast<ui::Control*>(low),
                               static_cast<ui::Control*>(high)}) {
            c->OnClick = [this, c](ui::Component*) { log.push_back(c->Name()); };
        }
        Start();
    }
};

TEST(ClickRouting, PointGoesToTheTopmostClaimerOrThePanel) {
    struct Case {
        int x, y;
        const char* expected;  // "" when nothing may run
    } cases[] = {
        {15, 15, "Low"},    // only the lower picture
        {40, 40, "High"},   // overlap: the later one lies on top
        {79, 79, "High"},   // last pixel inside
        {80, 80, "Water"},  // first pixel outside: Left + Width is not inside
        {205, 15, ""},      // a picture without a handler swallows the click
        {300, 200, "Water"},
    };
    for (const Case& c : cases) {
        ClickScene s;
        s.Click(c.x, c.y);
        std::vector<std::string> want;
        if (*c.expected) want.push_back(c.expected);
        EXPECT_EQ(s.log, want) << "at " << c.x << "," << c.y;
    }
}

TEST(ClickRouting, HiddenAndDisabledPicturesLetTheClickThrough) {
    ClickScene s;
    s.high->SetVisible(false);
    s.Click(40, 40);
    s.low->SetEnabled(false);
    s.Click(15, 15);
    s.mute->SetVisible(false);
    s.Click(205, 15);
    EXPECT_EQ(s.log, (std::vector<std::string>{"Low", "Water", "Water"}));
}

TEST(ClickRouting, WindowedControlLiesOverPicturesListedAfterIt) {
    ClickScene s;
    // A strip panel created before the picture still lies over it.
    auto* strip = s.Make<ui::Panel>(s.water, "Strip", 0, 35, 400, 4);
    s.water->RemoveChild(s.high);  // move High to the end of the list, above the strip
    s.water->AddChild(s.high);
    strip->OnClick = [&](ui::Component*) { s.log.push_back("Strip"); };
    s.Click(40, 36);
    s.Click(40, 41);
    EXPECT_EQ(s.log, (std::vector<std::string>{"Strip", "High"}));
}

TEST(ClickRouting, ReleaseOutsideTheObjectIsNoClick) {
    ClickScene s;
    s.app.HandleEvent(s.Mouse(host::Event::Type::MouseDown, 15, 15));
    s.app.HandleEvent(s.Mouse(host::Event::Type::MouseUp, 300, 200));
    EXPECT_TRUE(s.log.empty());
}

TEST(ClickRouting, DoubleClickIsOneClickButTwoPresses) {
    ClickScene s;
    std::vector<unsigned> presses;
    s.low->OnMouseDown = [&](ui::Component*, int button, unsigned shift, int x, int y) {
        presses.push_back(shift);
        EXPECT_EQ(button, 0);
        EXPECT_EQ(x, 5);
        EXPECT_EQ(y, 6);
    };
    s.DoubleClick(15, 16);
    EXPECT_EQ(s.log, (std::vector<std::string>{"Low"}));
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0] & ui::ssDouble, 0u);
    EXPECT_NE(presses[1] & ui::ssDouble, 0u);
}

TEST(ClickRouting, RightButtonPressesButNeverClicks) {
    ClickScene s;
    int presses = 0;
    s.high->OnMouseDown = [&](ui::Component*, int button, unsigned, int, int) {
        EXPECT_EQ(button, 1);
        ++presses;
    };
    s.app.HandleEvent(s.Mouse(host::Event::Type::MouseDown, 40, 40, 1, host::MouseButton::Right));
    s.app.HandleEvent(s.Mouse(host::Event::Type::MouseUp, 40, 40, 1, host::MouseButton::Right));
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(s.log.empty());
}

TEST(ClickRouting, AnOpenMessageBoxTakesAllInput) {
    ClickScene s;
    s.app.MessageBox("Hello", "Vostrel", ui::BoxIcon::None);
    s.Click(15, 15);
    EXPECT_TRUE(s.log.empty());
    s.app.PressOk();
    s.Click(15, 15);
    EXPECT_EQ(s.log, (std::vector<std::string>{"Low"}));
}

// Points anywhere in the range of int (a forged or replayed event): no arithmetic on them
// overflows (the sanitizer build checks), a point past the window stays outside every
// control, and one just outside it still reaches a control that reaches out there.
TEST(ClickRouting, ExtremePointsReachNothingAndOverflowNothing) {
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    using Type = host::Event::Type;
    ClickScene s;
    auto* edge = s.Make<ui::Image>(s.water, "Edge", -50, 100, 60, 20);
    edge->OnClick = [&](ui::Component*) { s.log.push_back("Edge"); };
    std::vector<std::pair<int, int>> presses;
    s.low->OnMouseDown = [&](ui::Component*, int, unsigned, int x, int y) {
        presses.push_back({x, y});
    };
    const std::pair<int, int> points[] = {{kMin, kMin}, {kMax, kMax}, {kMin, kMax},
                                          {kMax, 15},   {15, kMin},   {-1, -1}};
    for (auto [x, y] : points) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        for (host::MouseButton b : {host::MouseButton::Left, host::MouseButton::Right}) {
            s.app.HandleEvent(s.Mouse(Type::MouseDown, x, y, 1, b));
            s.app.HandleEvent(s.Mouse(Type::MouseMove, x, y, 1, b));
            s.app.HandleEvent(s.Mouse(Type::MouseUp, x, y, 1, b));
            // Pressed inside, released out there.
            s.app.HandleEvent(s.Mouse(Type::MouseDown, 15, 15, 2, b));
            s.app.HandleEvent(s.Mouse(Type::MouseUp, x, y, 2, b));
            s.app.HandleEvent(s.Mouse(Type::MouseDown, 5, 105, 1, b));
            s.app.HandleEvent(s.Mouse(Type::MouseUp, x, y, 1, b));
        }
        s.app.MessageBox("Hello", "Vostrel", ui::BoxIcon::None);
        s.Click(x, y);
        s.app.HandleEvent(s.Mouse(Type::MouseMove, x, y));
        s.app.PressOk();
    }
    EXPECT_TRUE(s.log.empty());
    EXPECT_EQ(presses.size(), std::size(points) * 2);
    // Just outside the window, over the part of a picture that reaches out there: a click.
    s.app.HandleEvent(s.Mouse(Type::MouseDown, 5, 105));
    s.app.HandleEvent(s.Mouse(Type::MouseUp, -20, 105));
    EXPECT_EQ(s.log, (std::vector<std::string>{"Edge"}));
}

TEST(ErrorBox, FullStopIsAddedWhenTheLastCharacterSortsAboveIt) {
    struct Case {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Play Failed", "Play Failed."},
        {"'' is not a valid integer value", "'' is not a valid integer value."},
        {"Already ended.", "Already ended."},
        {"code (5)", "code (5)"},  // ')' sorts below '.'
        {"a-", "a-"},
        {"a/", "a/."},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::Application::ErrorBoxText(c.message), c.shown);
}

TEST(ErrorBox, AnEscapedExceptionShowsTheBoxAndTheLoopGoesOn) {
    ClickScene s;
    s.low->OnClick = [](ui::Component*) { throw std::runtime_error("Play Failed"); };
    s.Click(15, 15);
    ASSERT_EQ(s.app.Boxes().size(), 1u);
    EXPECT_EQ(s.app.Boxes()[0].text, "Play Failed.");
    EXPECT_EQ(s.app.Boxes()[0].icon, ui::BoxIcon::Error);
}

// The longest run of the text's colour in each row inside the box, top row first: the box is
// found by its navy caption bar.
std::vector<int> InkRunsInTheBox(ui::Application& app) {
    app.PaintAll();
    const ui::Framebuffer& f = app.Frame();
    auto at = [&](int x, int y) { return f.pixels[static_cast<std::size_t>(y) * f.width + x]; };
    int top = -1, left = -1, right = -1;
    for (int y = 0; y < f.height && top < 0; ++y)
        for (int x = 0; x < f.width; ++x)
            if (at(x, y) == 0x000080) {
                if (left < 0) left = x, top = y;
                right = x;
            }
    std::vector<int> runs;
    for (int y = top + 20; y < f.height && at(left, y) != 0x000000; ++y) {
        int longest = 0, run = 0;
        for (int x = left; x <= right; ++x) {
            run = at(x, y) == 0x000000 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest > 0) runs.push_back(longest);
    }
    return runs;
}

TEST(ErrorBox, AnLfBreaksTheMessageIntoLines) {
    ClickScene s;
    // FixedText draws each character as a solid cell 6 pixels wide.
    s.app.MessageBox("one\ntwo-three\r\nfour", "Vostrel", ui::BoxIcon::None);
    std::vector<int> runs = InkRunsInTheBox(s.app);
    runs.erase(std::remove(runs.begin(), runs.end(), 1), runs.end());  // the OK button's sides
    runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
    runs.resize(3);  // the OK button follows
    EXPECT_EQ(runs, (std::vector<int>{3 * 6, 9 * 6, 4 * 6})) << testing::PrintToString(runs);
}

}  // namespace
