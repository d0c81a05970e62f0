#include "app/sim/session.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <utility>

#include "app/sim/bmp.h"
#include "platform/dsound/device.h"
#include "platform/host/bmp.h"
#include "platform/host/headless_host.h"
#include "platform/host/text_renderer.h"
#include "platform/rtl/exception.h"
#include "platform/ui/graphics.h"
#include "sound/KitSnd.h"

namespace sim {
namespace {

using Json = nlohmann::ordered_json;

std::string Utf8(const std::string& cp1252) { return ui::Cp1252ToUtf8(cp1252); }

std::string PictureName(const ui::Image& image) {
    const ui::Picture& p = image.GetPicture();
    return p.Empty() ? std::string() : p.source;
}

Json Sprite(const ui::Image* image) {
    return Json::array({image->Left(), image->Top(), image->Width(), image->Height(),
                        image->Visible(), PictureName(*image)});
}

template <std::size_t N>
Json Ints(const std::array<std::int32_t, N>& values) {
    Json a = Json::array();
    for (std::int32_t v : values) a.push_back(v);
    return a;
}

// Marks a sound operation stored at length: its name's number, then the index.
constexpr std::uint8_t kLongSound = 0xFF;

}  // namespace

SimSession::SimSession(const Options& options, std::ostream& out) : out_(out) {
    ds::DeviceConfig device = ds::SilentDevice();
    device.noDevice = options.noSoundDevice;
    device.refusePrimaryFormat = options.refusePrimaryFormat;
    ds::SetDeviceFactory(device);

    host_ = std::make_unique<host::HeadlessHost>(options.screen);
    text_ = std::make_unique<host::TtfTextRenderer>();
    app_ = std::make_unique<ui::Application>(*host_, *text_, host::DecodeBmp);
    // A failure here (the description, the sound device) keeps the program from starting.
    form_ = CreateForm1(*app_);
    form_->KitAudio1->Trace = [this](const char* op, int index) { RecordSound(op, index); };
    StartForm1(*form_);
}

SimSession::~SimSession() {
    // The form goes first: its audio component gives back the buffers and the device.
    form_.reset();
    app_.reset();
    text_.reset();
    host_.reset();
}

bool SimSession::Quitted() const { return app_->Terminated(); }

bool SimSession::Modal() const { return !app_->Boxes().empty(); }

SimSession::Status SimSession::Execute(std::string_view line) {
    std::optional<Command> command = ParseLine(line);
    if (!command) return Quitted() ? Status::Quit : Status::Running;
    return Run(*command);
}

SimSession::Status SimSession::Run(const Command& c) {
    if (Quitted()) return Status::Quit;
    switch (c.kind) {
        case Command::Kind::Wait:
            Wait(c.ms);
            break;
        case Command::Kind::KeyUp:
            KeyUp(c.key);
            break;
        case Command::Kind::Key:
            Key(c.key);
            break;
        case Command::Kind::Type:
            Type(c.text);
            break;
        case Command::Kind::Click:
            Click(c.x, c.y);
            break;
        case Command::Kind::RClick:
            RightClick(c.x, c.y);
            break;
        case Command::Kind::DblClick:
            DoubleClick(c.x, c.y);
            break;
        case Command::Kind::Menu:
            Menu(c.text);
            break;
        case Command::Kind::Ok:
            Ok();
            break;
        case Command::Kind::Lose:
            Lose(c.sound);
            break;
        case Command::Kind::Dump:
            out_ << Dump() << '\n' << std::flush;
            break;
        case Command::Kind::Shot:
            Shot(c.text);
            break;
    }
    return Quitted() ? Status::Quit : Status::Running;
}

void SimSession::AdvanceTo(std::uint64_t t) {
    if (ds::Device* device = form_->KitAudio1->DirectSound()) {
        for (std::uint64_t left = t > now_ ? t - now_ : 0; left > 0;) {
            auto step = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, UINT32_MAX));
            device->AdvanceMs(step);
            left -= step;
        }
    }
    host_->SetNow(t);
    now_ = t;
}

void SimSession::Wait(std::uint64_t ms) {
    const std::uint64_t until = now_ + ms;
    // One due time at a time, with the clock standing at it, so that each tick schedules the
    // next from its own time and ticks due together fire in the timers' order.
    while (!Quitted()) {
        std::optional<std::uint64_t> due = app_->NextDue();
        if (!due || *due > until) break;
        AdvanceTo(std::max(*due, now_));
        app_->RunOnce();
    }
    AdvanceTo(until);
}

void SimSession::Deliver(std::initializer_list<host::Event> events) {
    // Through the host and the loop, as the real window's input comes: the host drops text
    // while text input is off.
    for (const host::Event& e : events) host_->Post(e);
    while (host_->PendingEvents() > 0 && !Quitted()) app_->RunOnce();
}

void SimSession::KeyUp(std::uint16_t key) {
    if (Modal()) return;
    host::Event e;
    e.type = host::Event::Type::KeyUp;
    e.key = key;
    Deliver({e});
}

std::string UsKeyText(std::uint16_t key) {
    if (key >= 'A' && key <= 'Z') return std::string(1, static_cast<char>(key - 'A' + 'a'));
    if ((key >= '0' && key <= '9') || key == host::vk::Space)
        return std::string(1, static_cast<char>(key));
    if (key >= 96 && key <= 105) return std::string(1, static_cast<char>('0' + key - 96));
    static constexpr std::pair<std::uint16_t, char> kPunctuation[] = {
        {106, '*'}, {107, '+'},  {109, '-'}, {110, '.'},  {111, '/'}, {186, ';'},
        {187, '='}, {188, ','},  {189, '-'}, {190, '.'},  {191, '/'}, {192, '`'},
        {219, '['}, {220, '\\'}, {221, ']'}, {222, '\''},
    };
    for (const auto& [code, ch] : kPunctuation)
        if (code == key) return std::string(1, ch);
    return {};
}

void SimSession::Key(std::uint16_t key) {
    if (Modal()) return;
    host::Event down;
    down.type = host::Event::Type::KeyDown;
    down.key = key;
    host::Event text;
    text.type = host::Event::Type::TextInput;
    text.text = UsKeyText(key);
    host::Event up = down;
    up.type = host::Event::Type::KeyUp;
    // A real key press brings its text with it, right after the press.
    if (text.text.empty()) {
        Deliver({down, up});
    } else {
        Deliver({down, text, up});
    }
}

void SimSession::Type(const std::string& utf8) {
    if (Modal()) return;
    host::Event e;
    e.type = host::Event::Type::TextInput;
    e.text = utf8;
    Deliver({e});
}

std::pair<int, int> SimSession::ToWindow(int x, int y) const {
    host::Rect r = form_->Panelspel->ScreenRect();
    return {r.x + x, r.y + y};
}

void SimSession::Mouse(host::MouseButton button, int x, int y, bool doubleClick) {
    if (Modal()) return;
    const host::Rect r = form_->Panelspel->ScreenRect();
    const std::int64_t wx = std::int64_t{r.x} + x, wy = std::int64_t{r.y} + y;
    // Outside the client area no pointer can press.
    if (wx < 0 || wx >= form_->Width() || wy < form_->ClientTop() || wy >= form_->Height()) return;
    host::Event e;
    e.x = static_cast<int>(wx);
    e.y = static_cast<int>(wy);
    e.button = button;
    e.type = host::Event::Type::MouseMove;
    Deliver({e});
    for (int press = 1; press <= (doubleClick ? 2 : 1) && !Quitted(); ++press) {
        host::Event down = e, up = e;
        down.type = host::Event::Type::MouseDown;
        down.clicks = press;
        up.type = host::Event::Type::MouseUp;
        up.clicks = press;
        Deliver({down});
        if (Quitted()) return;
        Deliver({up});
    }
}

void SimSession::Click(int x, int y) { Mouse(host::MouseButton::Left, x, y, false); }
void SimSession::RightClick(int x, int y) { Mouse(host::MouseButton::Right, x, y, false); }
void SimSession::DoubleClick(int x, int y) { Mouse(host::MouseButton::Left, x, y, true); }

void SimSession::Menu(const std::string& name) {
    ui::MenuItem* item = nullptr;
    ui::MenuItem* bar = nullptr;
    if (ui::MainMenu* menu = form_->Menu()) {
        for (ui::MenuItem* top : menu->Items()) {
            if (top->Name() == name) item = bar = top;
            for (ui::MenuItem* sub : top->Items()) {
                if (sub->Name() == name && !sub->IsSeparator()) {
                    item = sub;
                    bar = top;
                }
            }
        }
    }
    if (!item) throw ScriptError("unknown menu item '" + name + "'");
    if (Modal()) return;
    app_->OpenMenu(bar);
    // The opening handler may itself have opened a box, which closes the menu.
    if (app_->OpenMenuItem() != bar) return;
    if (item == bar) {
        app_->CloseMenu();
    } else {
        app_->ChooseMenuItem(item);
    }
}

void SimSession::Ok() { app_->PressOk(); }

void SimSession::Lose(int index) {
    TKitAudio& audio = *form_->KitAudio1;
    if (index < 0 || index >= audio.BufferCount())
        throw ScriptError("sound " + std::to_string(index) + " is not in the bank");
    audio.LoseBuffer(index);
}

Json SimSession::DumpJson() {
    TForm1& f = *form_;
    const GameState& g = f.G;
    Json j;
    j["t"] = now_;
    j["Lives"] = g.Lives;
    j["Difficulty"] = g.Difficulty;
    j["WindowMaximized"] = g.WindowMaximized;
    j["BoatAlive"] = g.BoatAlive;
    j["BoatHeadingLeft"] = g.BoatHeadingLeft;
    j["SubAlive"] = g.SubAlive;
    j["Sub2Alive"] = g.Sub2Alive;
    j["SubHeadingLeft"] = g.SubHeadingLeft;
    j["Sub2HeadingLeft"] = g.Sub2HeadingLeft;
    j["SubClimbing"] = g.SubClimbing;
    j["Sub2Climbing"] = g.Sub2Climbing;
    j["ManWalkingLeft"] = g.ManWalkingLeft;
    j["PlaneFlying"] = g.PlaneFlying;
    j["PlaneHeadingLeft"] = g.PlaneHeadingLeft;
    j["ChargeState"] = Ints(g.ChargeState);
    j["SubMineState"] = Ints(g.SubMineState);
    j["Sub2MineState"] = Ints(g.Sub2MineState);
    Json scores = Json::array();
    for (std::size_t i = 1; i <= 10; ++i) scores.push_back(f.Table().HighScores[i]);
    j["HighScores"] = scores;
    j["RandomState"] = g.Random.state;
    j["Score"] = Utf8(f.Score->Caption());
    j["WaterCaption"] = Utf8(f.PanelWater->Caption());

    Json sprites;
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
    for (const auto& [name, image] : named) sprites[name] = Sprite(image);
    j["sprites"] = sprites;

    Json timers;
    const std::pair<const char*, ui::Timer*> clocks[] = {{"TimerBoat", f.TimerBoat},
                                                         {"TimerSub", f.TimerSub},
                                                         {"TimerDod", f.TimerDod},
                                                         {"TimerWave", f.TimerWave},
                                                         {"TimerPlane", f.TimerPlane}};
    for (const auto& [name, timer] : clocks) timers[name] = timer->Enabled();
    j["timers"] = timers;

    Json shown;
    shown["PanelHigh"] = f.PanelHigh->Visible();
    shown["PanelHelp"] = f.PanelHelp->Visible();
    shown["Panelknappar"] = f.Panelknappar->Visible();
    shown["Save"] = f.Save->Visible();
    j["shown"] = shown;

    Json list = Json::array();
    for (const std::string& line : f.HighList->Items()) list.push_back(Utf8(line));
    j["HighList"] = list;
    j["HighText"] = Utf8(f.HighText->Text());
    j["HighTextEnabled"] = f.HighText->Enabled();
    if (ui::WinControl* focus = f.ActiveControl()) {
        j["Focus"] = focus->Name();
    } else {
        j["Focus"] = nullptr;
    }
    j["KeyPreview"] = f.KeyPreview();
    j["Continue1"] = f.Continue1->Enabled();
    j["SkyCursor"] = f.PanelSky->GetCursor() == ui::Cursor::Crosshair ? "crosshair" : "arrow";
    j["Panelspel"] = Json::array({f.Panelspel->Left(), f.Panelspel->Top()});

    Json sounds = Json::array();
    for (std::size_t i = 0; i < sounds_.size();) {
        const std::uint8_t b = sounds_[i++];
        if (b != kLongSound) {
            sounds.push_back(Json::array({soundOps_[b >> 6], b & 63}));
            continue;
        }
        std::int32_t index;
        std::memcpy(&index, &sounds_[i + 1], sizeof index);
        sounds.push_back(Json::array({soundOps_[sounds_[i]], index}));
        i += 1 + sizeof index;
    }
    sounds_.clear();
    j["sounds"] = sounds;

    Json boxes = Json::array();
    for (const ui::MessageBoxState& box : app_->Boxes()) {
        if (!box.okPressed) boxes.push_back(Utf8(box.text));
    }
    j["boxes"] = boxes;
    return j;
}

void SimSession::RecordSound(const char* op, int index) {
    std::size_t id = 0;
    while (id < soundOps_.size() && soundOps_[id] != op) ++id;
    if (id == soundOps_.size()) soundOps_.emplace_back(op);
    if (id < 3 && index >= 0 && index < 63) {
        sounds_.push_back(static_cast<std::uint8_t>(id << 6 | static_cast<unsigned>(index)));
        return;
    }
    const auto value = static_cast<std::int32_t>(index);
    const std::size_t at = sounds_.size();
    sounds_.resize(at + 2 + sizeof value);
    sounds_[at] = kLongSound;
    sounds_[at + 1] = static_cast<std::uint8_t>(id);
    std::memcpy(&sounds_[at + 2], &value, sizeof value);
}

void SimSession::Shot(const std::string& path) {
    app_->PaintAll();
    WriteBmp24(path, app_->Frame());
}

}  // namespace sim
