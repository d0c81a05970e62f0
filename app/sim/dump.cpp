#include "app/sim/dump.h"

#include <utility>

#include "game/Form1.h"
#include "platform/ui/application.h"
#include "platform/ui/graphics.h"
#include "platform/ui/message_boxes.h"

namespace sim {

namespace {

using Json = nlohmann::ordered_json;

std::string Utf8(const std::string& cp1252) { return ui::Cp1252ToUtf8(cp1252); }

std::string PictureName(const ui::Image& image) {
    const ui::Picture& p = image.GetPicture();
    return p.Empty() ? std::string() : p.source;
}

}  // namespace

Json DumpState(std::uint64_t now, TForm1& f, const ui::Application& app, Json sounds) {
    const GameState& g = f.G;
    Json d;
    d["t"] = now;
    d["Lives"] = g.Lives;
    d["Difficulty"] = g.Difficulty;
    d["WindowMaximized"] = g.WindowMaximized;
    d["BoatAlive"] = g.BoatAlive;
    d["BoatHeadingLeft"] = g.BoatHeadingLeft;
    d["SubAlive"] = g.SubAlive;
    d["Sub2Alive"] = g.Sub2Alive;
    d["SubHeadingLeft"] = g.SubHeadingLeft;
    d["Sub2HeadingLeft"] = g.Sub2HeadingLeft;
    d["SubClimbing"] = g.SubClimbing;
    d["Sub2Climbing"] = g.Sub2Climbing;
    d["ManWalkingLeft"] = g.ManWalkingLeft;
    d["PlaneFlying"] = g.PlaneFlying;
    d["PlaneHeadingLeft"] = g.PlaneHeadingLeft;
    d["ChargeState"] = g.ChargeState;
    d["SubMineState"] = g.SubMineState;
    d["Sub2MineState"] = g.Sub2MineState;
    Json& high = d["HighScores"] = Json::array();
    for (std::size_t i = 1; i <= 10; ++i) high.push_back(f.Table().HighScores[i]);
    d["RandomState"] = g.Random.state;
    d["Score"] = Utf8(f.Score->Caption());
    d["WaterCaption"] = Utf8(f.PanelWater->Caption());

    // The sprites in the dump's order, each by its member's name.
    Json& sprites = d["sprites"] = Json::object();
    auto sprite = [&](const char* name, const ui::Image& image) {
        sprites[name] = {image.Left(),   image.Top(),     image.Width(),
                         image.Height(), image.Visible(), PictureName(image)};
    };
#define VOSTREL_SPRITE(name) sprite(#name, *f.name)
    VOSTREL_SPRITE(Boat);
    VOSTREL_SPRITE(Sub);
    VOSTREL_SPRITE(Sub2);
    VOSTREL_SPRITE(Bomb1);
    VOSTREL_SPRITE(Bomb2);
    VOSTREL_SPRITE(Bomb3);
    VOSTREL_SPRITE(Bomb4);
    VOSTREL_SPRITE(Bomb5);
    VOSTREL_SPRITE(SubBomb1);
    VOSTREL_SPRITE(SubBomb2);
    VOSTREL_SPRITE(SubBomb3);
    VOSTREL_SPRITE(Sub2Bomb1);
    VOSTREL_SPRITE(Sub2Bomb2);
    VOSTREL_SPRITE(Sub2Bomb3);
    VOSTREL_SPRITE(Plane);
    VOSTREL_SPRITE(Man);
    VOSTREL_SPRITE(Cloud);
    VOSTREL_SPRITE(Wave);
    VOSTREL_SPRITE(Liv1);
    VOSTREL_SPRITE(Liv2);
    VOSTREL_SPRITE(Liv3);
#undef VOSTREL_SPRITE

    d["timers"] = {{"TimerBoat", f.TimerBoat->Enabled()},
                   {"TimerSub", f.TimerSub->Enabled()},
                   {"TimerDod", f.TimerDod->Enabled()},
                   {"TimerWave", f.TimerWave->Enabled()},
                   {"TimerPlane", f.TimerPlane->Enabled()}};
    d["shown"] = {{"PanelHigh", f.PanelHigh->Visible()},
                  {"PanelHelp", f.PanelHelp->Visible()},
                  {"Panelknappar", f.Panelknappar->Visible()},
                  {"Save", f.Save->Visible()}};

    Json& list = d["HighList"] = Json::array();
    for (const std::string& line : f.HighList->Items()) list.push_back(Utf8(line));
    d["HighText"] = Utf8(f.HighText->Text());
    d["HighTextEnabled"] = f.HighText->Enabled();
    const ui::WinControl* focus = f.ActiveControl();
    d["Focus"] = focus ? Json(focus->Name()) : Json(nullptr);
    d["KeyPreview"] = f.KeyPreview();
    d["Continue1"] = f.Continue1->Enabled();
    d["SkyCursor"] = f.PanelSky->GetCursor() == ui::Cursor::Crosshair ? "crosshair" : "arrow";
    d["Panelspel"] = {f.Panelspel->Left(), f.Panelspel->Top()};
    d["sounds"] = std::move(sounds);
    Json& boxes = d["boxes"] = Json::array();
    for (const ui::MessageBoxState& box : app.Boxes()) boxes.push_back(Utf8(box.text));
    return d;
}

std::string DumpLine(const Json& state) {
    return state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace sim
