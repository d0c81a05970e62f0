// A windowed control hides what its parent draws beneath it (the parent's face, caption and
// graphic children) and nothing else; a repaint of a changed rectangle leaves the same
// pixels as a repaint of the whole window.
#include <gtest/gtest.h>

#include <vector>

#include "scene.h"

namespace {

ui::Picture Solid(int w, int h, std::uint32_t rgb) {
    auto bmp = std::make_shared<rtl::Bitmap>();
    bmp->width = w;
    bmp->height = h;
    bmp->pixels.assign(static_cast<std::size_t>(w * h), rgb);
    ui::Picture p;
    p.bitmap = bmp;
    return p;
}

constexpr std::uint32_t kBack = 0x000080, kCover = 0x00FF00, kSprite = 0xFF0000, kInner = 0x123456;

// A panel with a caption and a sprite, partly under a windowed child that holds a sprite of
// its own, and a second windowed child that is hidden.
struct CoveredScene : Scene {
    ui::Panel* back;
    ui::Panel* cover;
    ui::Panel* hidden;
    ui::Image* sprite;
    CoveredScene() {
        back = Make<ui::Panel>(&form, "Back", 0, 0, 400, 300);
        back->SetColor(kBack);
        back->SetCaption("Vostrel II");  // 60 x 13 at (170, 143) in the fixed-width test font,
                                         // partly under the cover (a raised, 1-pixel bevel)
        back->GetFont().color = 0xFFFFFF;
        sprite = Make<ui::Image>(back, "Sprite", 40, 40, 60, 20);
        sprite->SetPicture(Solid(60, 20, kSprite));
        cover = Make<ui::Panel>(back, "Cover", 80, 30, 120, 120);
        cover->SetColor(kCover);
        Make<ui::Image>(cover, "Inner", 10, 10, 5, 5)->SetPicture(Solid(5, 5, kInner));
        hidden = Make<ui::Panel>(back, "Hidden", 0, 0, 400, 300);
        hidden->SetColor(0xFFFFFF);
        hidden->SetVisible(false);
        Start();
    }
    std::uint32_t Px(int x, int y) {
        return app.Frame().pixels[static_cast<std::size_t>(y * app.Frame().width + x)];
    }
};

TEST(Covered, WindowedChildHidesWhatItsParentDrawsBeneathIt) {
    CoveredScene s;
    s.app.PaintAll();
    struct Case {
        int x, y;
        std::uint32_t rgb;
        const char* what;
    } cases[] = {
        {40, 40, kSprite, "the sprite left of the cover"},
        {79, 59, kSprite, "the sprite's last column before the cover"},
        {81, 40, kCover, "the sprite under the cover"},
        {90, 40, kInner, "the cover's own sprite"},
        {79, 29, kBack, "the face above the cover's corner"},
        {175, 145, kCover, "the caption under the cover"},
        {200, 150, 0xFFFFFF, "the caption past the cover's corner"},
        {230, 150, kBack, "the face right of the caption"},
        {5, 5, kBack, "the face under the hidden panel"},
    };
    for (const Case& c : cases) EXPECT_EQ(s.Px(c.x, c.y), c.rgb) << c.what;
}

TEST(Covered, RepaintOfChangedRectanglesMatchesAWholeRepaint) {
    // Each step changes something across the cover's edges; the rectangles it left to
    // repaint must give what painting everything gives.
    CoveredScene s;
    s.app.PaintAll();
    struct Step {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"sprite moves under the cover", [&] { s.sprite->SetBounds(70, 45, 60, 20); }},
        {"cover moves off the caption", [&] { s.cover->SetBounds(10, 100, 120, 120); }},
        {"hidden panel is shown", [&] { s.hidden->SetVisible(true); }},
        {"and hidden again", [&] { s.hidden->SetVisible(false); }},
        {"cover is hidden", [&] { s.cover->SetVisible(false); }},
        {"caption changes", [&] { s.back->SetCaption("Game Over"); }},
    };
    for (const Step& step : steps) {
        step.change();
        s.app.Repaint();
        ui::FramePixels changed = s.app.Frame().pixels;
        s.app.PaintAll();
        EXPECT_EQ(changed, s.app.Frame().pixels) << step.what;
    }
}

}  // namespace
