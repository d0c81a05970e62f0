// Pictures: AutoSize boxes grow to the right and downwards, the in-place explosion keeps the
// box, and drawing leaves out the bottom-left pixel's colour and clips to the parent.
#include <gtest/gtest.h>

#include "scene.h"

namespace {

ui::Picture Solid(int w, int h, std::uint32_t rgb, std::uint32_t bottomLeft) {
    auto bmp = std::make_shared<rtl::Bitmap>();
    bmp->width = w;
    bmp->height = h;
    bmp->pixels.assign(static_cast<std::size_t>(w * h), rgb);
    bmp->pixels[static_cast<std::size_t>((h - 1) * w)] = bottomLeft;
    ui::Picture p;
    p.bitmap = bmp;
    p.source = "form";
    return p;
}

struct PictureScene : Scene {
    ui::Panel* panel;
    ui::Image* explodeTemplate;
    ui::Image* sprite;
    PictureScene() {
        panel = Make<ui::Panel>(&form, "Panel", 0, 0, 400, 300);
        panel->SetColor(0x000080);
        explodeTemplate = Make<ui::Image>(&form, "Explode", 0, 0, 20, 20);
        explodeTemplate->SetVisible(false);
        explodeTemplate->SetPicture(Solid(20, 20, 0xFFFF00, 0xFFFFFF));
        sprite = Make<ui::Image>(panel, "Sprite", 100, 50, 62, 23);
    }
};

TEST(Pictures, AutoSizeTakesThePictureSizeFromTheTopLeftCorner) {
    PictureScene s;
    s.sprite->SetAutoSize(true);
    s.sprite->AssignPicture(*s.explodeTemplate);
    EXPECT_EQ(s.sprite->Left(), 100);
    EXPECT_EQ(s.sprite->Top(), 50);
    EXPECT_EQ(s.sprite->Width(), 20);
    EXPECT_EQ(s.sprite->Height(), 20);
    EXPECT_EQ(s.sprite->GetPicture().source, "Explode");
}

TEST(Pictures, InPlaceExplosionKeepsTheBoxForGood) {
    PictureScene s;
    s.sprite->SetAutoSize(true);
    s.sprite->SetPicture(Solid(62, 23, 0x808080, 0xFFFFFF));
    s.sprite->SetAutoSize(false);
    s.sprite->SetStretch(true);
    s.sprite->AssignPicture(*s.explodeTemplate);
    EXPECT_EQ(s.sprite->Width(), 62);
    EXPECT_EQ(s.sprite->Height(), 23);
    s.sprite->SetPicture(Solid(6, 6, 0x0000FF, 0xFFFFFF));  // later pictures fill it too
    EXPECT_EQ(s.sprite->Width(), 62);
}

TEST(Pictures, DrawingLeavesOutTheTransparentColourAndStretches) {
    PictureScene s;
    s.Start();
    s.sprite->SetTransparent(true);
    s.sprite->SetStretch(true);
    // 2x2 picture: red, with a white bottom-left pixel that is left out.
    auto bmp = std::make_shared<rtl::Bitmap>();
    bmp->width = 2;
    bmp->height = 2;
    bmp->pixels = {0xFF0000, 0xFF0000, 0xFFFFFF, 0xFF0000};
    ui::Picture p;
    p.bitmap = bmp;
    s.sprite->SetBounds(100, 50, 20, 10);
    s.sprite->SetPicture(p);
    s.app.PaintAll();
    auto px = [&](int x, int y) {
        return s.app.Frame().pixels[static_cast<std::size_t>(y * 400 + x)];
    };
    EXPECT_EQ(px(100, 50), 0xFF0000u);
    EXPECT_EQ(px(119, 50), 0xFF0000u);
    EXPECT_EQ(px(100, 59), 0x000080u);  // transparent quarter shows the panel
    EXPECT_EQ(px(119, 59), 0xFF0000u);
    EXPECT_EQ(px(120, 50), 0x000080u);
}

// A stretched picture is scaled once and kept for its box: a new picture in the box is drawn,
// not the kept one; the colour left out is still the picture's own bottom-left pixel, whatever
// the scaled copy's corner holds; and a box too large to keep stretches the same way.
TEST(Pictures, StretchedPicturesAreKeptScaledAndDrawnTheSame) {
    PictureScene s;
    s.Start();
    auto px = [&](int x, int y) {
        return s.app.Frame().pixels[static_cast<std::size_t>(y * 400 + x)];
    };
    s.sprite->SetStretch(true);
    s.sprite->SetBounds(100, 50, 20, 10);
    const ui::Picture red = Solid(4, 4, 0xFF0000, 0xFF0000);
    s.sprite->SetPicture(red);
    s.app.PaintAll();
    EXPECT_EQ(px(110, 55), 0xFF0000u);
    s.sprite->SetPicture(Solid(4, 4, 0x00FF00, 0x00FF00));
    s.app.PaintAll();
    EXPECT_EQ(px(110, 55), 0x00FF00u);

    // One column, red over white: squeezed to one row it is all red, and red is drawn.
    auto tall = std::make_shared<rtl::Bitmap>();
    tall->width = 1;
    tall->height = 2;
    tall->pixels = {0xFF0000, 0xFFFFFF};
    ui::Picture p;
    p.bitmap = tall;
    s.sprite->SetTransparent(true);
    s.sprite->SetBounds(100, 50, 4, 1);
    s.sprite->SetPicture(p);
    s.app.PaintAll();
    EXPECT_EQ(px(100, 50), 0xFF0000u);
    EXPECT_EQ(px(103, 50), 0xFF0000u);

    // 2 x 2 quadrants over 600 x 500, more than is kept: each quadrant where the stretch puts it.
    auto quads = std::make_shared<rtl::Bitmap>();
    quads->width = 2;
    quads->height = 2;
    quads->pixels = {0x111111, 0x222222, 0xFFFFFF, 0x444444};
    p.bitmap = quads;
    s.sprite->SetBounds(-100, -100, 600, 500);
    s.sprite->SetPicture(p);
    s.app.PaintAll();
    EXPECT_EQ(px(199, 149), 0x111111u);
    EXPECT_EQ(px(200, 149), 0x222222u);
    EXPECT_EQ(px(199, 150), 0x000080u);  // the transparent quadrant shows the panel
    EXPECT_EQ(px(200, 150), 0x444444u);
}

TEST(Pictures, UnstretchedPictureIsClippedToItsBoxAndTheBoxToItsParent) {
    PictureScene s;
    s.Start();
    auto* small = s.Make<ui::Panel>(s.panel, "Small", 0, 0, 110, 55);
    small->SetColor(0x00FF00);
    auto* img = s.Make<ui::Image>(small, "Img", 100, 50, 6, 3);  // picture is 6x6
    img->SetPicture(Solid(6, 6, 0x0000FF, 0x0000FF));
    s.app.PaintAll();
    auto px = [&](int x, int y) {
        return s.app.Frame().pixels[static_cast<std::size_t>(y * 400 + x)];
    };
    EXPECT_EQ(px(105, 52), 0x0000FFu);
    EXPECT_EQ(px(105, 53), 0x00FF00u);  // below the 3-row box
    EXPECT_EQ(px(106, 52), 0x00FF00u);  // right of the 6-column picture
    EXPECT_EQ(px(110, 52), 0x000080u);  // outside the parent: the parent's parent shows
}

TEST(Pictures, PanelPaintsCaptionUnderItsPictures) {
    PictureScene s;
    s.Start();
    s.panel->SetCaption("Vostrel II");
    s.panel->GetFont().color = 0xFFFFFF;
    s.app.PaintAll();
    // The fixed-width test font fills a 60 x 13 box at the centre of the panel.
    auto px = [&](int x, int y) {
        return s.app.Frame().pixels[static_cast<std::size_t>(y * 400 + x)];
    };
    EXPECT_EQ(px(200, 150), 0xFFFFFFu);
    s.Make<ui::Image>(s.panel, "Over", 190, 140, 20, 20)
        ->SetPicture(Solid(20, 20, 0x123456, 0x123456));
    s.app.PaintAll();
    EXPECT_EQ(px(200, 150), 0x123456u);
}

}  // namespace
