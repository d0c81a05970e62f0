#include "app/sim/dump.h"

#include <array>

#include "platform/ui/graphics.h"

namespace sim {
namespace {

std::string Utf8(const std::string& cp1252) { return ui::Cp1252ToUtf8(cp1252); }

std::string PictureName(const ui::Image& image) {
    const ui::Picture& p = image.GetPicture();
    return p.Empty() ? std::string() : p.source;
}

template <std::size_t N>
void Ints(DumpWriter& w, const std::array<std::int32_t, N>& values) {
    w.Open('[');
    for (std::int32_t v : values) w.Value(v);
    w.Close(']');
}

}  // namespace

std::string DumpState(TForm1& f, ui::Application& app, std::uint64_t t,
                      std::string_view soundsJson) {
    const GameState& g = f.G;
    DumpWriter w;
    w.Open('{');
    w.Key("t");
    w.Value(t);
    w.Key("Lives");
    w.Value(g.Lives);
    w.Key("Difficulty");
    w.Value(g.Difficulty);
    w.Key("WindowMaximized");
    w.Value(g.WindowMaximized);
    const std::pair<const char*, bool> flags[] = {
        {"BoatAlive", g.BoatAlive},
        {"BoatHeadingLeft", g.BoatHeadingLeft},
        {"SubAlive", g.SubAlive},
        {"Sub2Alive", g.Sub2Alive},
        {"SubHeadingLeft", g.SubHeadingLeft},
        {"Sub2HeadingLeft", g.Sub2HeadingLeft},
        {"SubClimbing", g.SubClimbing},
        {"Sub2Climbing", g.Sub2Climbing},
        {"ManWalkingLeft", g.ManWalkingLeft},
        {"PlaneFlying", g.PlaneFlying},
        {"PlaneHeadingLeft", g.PlaneHeadingLeft},
    };
    for (const auto& [name, v] : flags) {
        w.Key(name);
        w.Value(v);
    }
    w.Key("ChargeState");
    Ints(w, g.ChargeState);
    w.Key("SubMineState");
    Ints(w, g.SubMineState);
    w.Key("Sub2MineState");
    Ints(w, g.Sub2MineState);
    w.Key("HighScores");
    w.Open('[');
    for (std::size_t i = 1; i <= 10; ++i) w.Value(f.Table().HighScores[i]);
    w.Close(']');
    w.Key("RandomState");
    w.Value(g.Random.state);
    w.Key("Score");
    w.Value(Utf8(f.Score->Caption()));
    w.Key("WaterCaption");
    w.Value(Utf8(f.PanelWater->Caption()));

    const std::pair<const char*, ui::Image*> named[] = {
        {"Boat", f.Boat},           {"Sub", f.Sub},
        {"Sub2", f.Sub2},           {"Bomb1", f.Bomb1},
        {"Bomb2", f.Bomb2},         {"Bomb3", f.Bomb3},
        {"Bomb4", f.Bomb4},         {"Bomb5", f.Bomb5},
        {"SubBomb1", f.SubBomb1},   {"SubBomb2", f.SubBomb2},
        {"SubBomb3", f.SubBomb3},   {"Sub2Bomb1", f.Sub2Bomb1},
        {"Sub2Bomb2", f.Sub2Bomb2}, {"Sub2Bomb3", f.Sub2Bomb3},
        {"Plane", f.Plane},         {"Man", f.Man},
        {"Cloud", f.Cloud},         {"Wave", f.Wave},
        {"Liv1", f.Liv1},           {"Liv2", f.Liv2},
        {"Liv3", f.Liv3},
    };
    w.Key("sprites");
    w.Open('{');
    for (const auto& [name, image] : named) {
        w.Key(name);
        w.Array(image->Left(), image->Top(), image->Width(), image->Height(), image->Visible(),
                PictureName(*image));
    }
    w.Close('}');

    const std::pair<const char*, ui::Timer*> clocks[] = {{"TimerBoat", f.TimerBoat},
                                                         {"TimerSub", f.TimerSub},
                                                         {"TimerDod", f.TimerDod},
                                                         {"TimerWave", f.TimerWave},
                                                         {"TimerPlane", f.TimerPlane}};
    w.Key("timers");
    w.Open('{');
    for (const auto& [name, timer] : clocks) {
        w.Key(name);
        w.Value(timer->Enabled());
    }
    w.Close('}');

    const std::pair<const char*, bool> shown[] = {{"PanelHigh", f.PanelHigh->Visible()},
                                                  {"PanelHelp", f.PanelHelp->Visible()},
                                                  {"Panelknappar", f.Panelknappar->Visible()},
                                                  {"Save", f.Save->Visible()}};
    w.Key("shown");
    w.Open('{');
    for (const auto& [name, v] : shown) {
        w.Key(name);
        w.Value(v);
    }
    w.Close('}');

    w.Key("HighList");
    w.Open('[');
    for (const std::string& line : f.HighList->Items()) w.Value(Utf8(line));
    w.Close(']');
    w.Key("HighText");
    w.Value(Utf8(f.HighText->Text()));
    w.Key("HighTextEnabled");
    w.Value(f.HighText->Enabled());
    w.Key("Focus");
    if (ui::WinControl* focus = f.ActiveControl()) {
        w.Value(focus->Name());
    } else {
        w.Value(nullptr);
    }
    w.Key("KeyPreview");
    w.Value(f.KeyPreview());
    w.Key("Continue1");
    w.Value(f.Continue1->Enabled());
    w.Key("SkyCursor");
    w.Value(f.PanelSky->GetCursor() == ui::Cursor::Crosshair ? "crosshair" : "arrow");
    w.Key("Panelspel");
    w.Array(f.Panelspel->Left(), f.Panelspel->Top());

    w.Key("sounds");
    w.Written(soundsJson);

    w.Key("boxes");
    w.Open('[');
    for (const ui::MessageBoxState& box : app.Boxes()) {
        w.Value(Utf8(box.text));
    }
    w.Close(']');
    w.Close('}');
    return w.Take();
}

}  // namespace sim
