#include "app/sim/session.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <utility>

#include "app/sim/bmp.h"
#include "app/sim/dump.h"
#include "app/sim/journal.h"
#include "platform/dsound/device.h"
#include "platform/host/desktop/ttf_text_renderer.h"
#include "platform/host/headless/headless_host.h"
#include "platform/rtl/bmp.h"
#include "platform/rtl/exception.h"
#include "platform/ui/graphics.h"
#include "platform/ui/message_boxes.h"
#include "sound/KitSnd.h"

namespace sim {
namespace {

// Marks a sound operation stored at length: its name's number, then the index.
constexpr std::uint8_t kLongSound = 0xFF;

}  // namespace

SimSession::SimSession(const Options& options, std::ostream& out) : out_(out) {
    ds::DeviceConfig device =
        options.soundCapture ? ds::CapturingDevice(options.soundCapture) : ds::SilentDevice();
    device.noDevice = options.noSoundDevice;
    device.refusePrimaryFormat = options.refusePrimaryFormat;
    ds::SetDeviceFactory(device);

    host_ = std::make_unique<host::HeadlessHost>(options.screen);
    text_ = std::make_unique<host::TtfTextRenderer>();
    app_ = std::make_unique<ui::Application>(*host_, *text_, rtl::ReadBmp);
    // Painted only for screenshots: a whole repaint at each is cheaper than following every
    // sprite step between them.
    app_->KeepChangedRects(false);
    // A failure here (the description, the sound device) keeps the program from starting.
    form_ = CreateForm1(*app_);
    form_->KitAudio1->Trace = [this](const char* op, int index) { RecordSound(op, index); };
    StartForm1(*form_);
}

SimSession::~SimSession() {
    // The form goes first: its audio component gives back the buffers and the device.
    form_.reset();
    // The application was built on the renderer and the host, so it has to go before them.
    app_.reset();
    text_.reset();
    host_.reset();
}

bool SimSession::Quitted() const { return app_->Terminated(); }

// The key, text, mouse and menu commands ask this and do nothing while a box is open; wait, ok,
// lose, dump and shot run all the same.
bool SimSession::Modal() const { return !app_->Boxes().empty(); }

SimSession::Status SimSession::Execute(std::string_view line) {
    std::optional<Command> command;
    try {
        command = ParseLine(line);
    } catch (const ScriptError&) {
        // After the quit the rest of the script is only looked through for its dumps.
        if (Quitted()) return Status::Quit;
        throw;
    }
    if (!command) return Quitted() ? Status::Quit : Status::Running;
    return Run(*command);
}

SimSession::Status SimSession::Run(const Command& c) {
    if (Quitted()) {
        // The program has quit: nothing moves any more, and a dump shows the state at the
        // quit, at its time.
        if (c.kind == Command::Kind::Dump) out_ << Dump() << '\n' << std::flush;
        return Status::Quit;
    }
    switch (c.kind) {
        case Command::Kind::Wait:
            Wait(c.ms);
            break;
        case Command::Kind::KeyUp:
            KeyUp(c.key, c.shift);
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
            // Into one buffer kept between dumps, then to the stream in one write.
            line_.clear();
            AppendDump(line_);
            line_ += '\n';
            out_.write(line_.data(), static_cast<std::streamsize>(line_.size())).flush();
            break;
        case Command::Kind::Shot:
            Shot(c.text);
            break;
        case Command::Kind::KeyDown:
        case Command::Kind::MouseDown:
        case Command::Kind::MouseUp:
        case Command::Kind::MouseMove:
            Deliver({*InputEvent(c)});
            break;
        case Command::Kind::Resize:
            Resize(c.x, c.y);
            break;
        case Command::Kind::Skip:
            app_->SkipTicks(c.text, c.ms, c.last);
            break;
    }
    return Quitted() ? Status::Quit : Status::Running;
}

void SimSession::AdvanceTo(std::uint64_t t) {
    // Without a device only the clock moves. The device is advanced by the difference from now_,
    // so now_ may change only after this, or the step would be lost.
    if (ds::Device* device = form_->KitAudio1->DirectSound()) {
        for (std::uint64_t left = t > now_ ? t - now_ : 0; left > 0;) {
            // AdvanceMs is given at most 32 bits at a time: a gap of 5000000000 ms goes as
            // 4294967295 and then 705032705.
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
    std::optional<std::uint64_t> due = app_->NextDue();
    while (!Quitted() && due && *due <= until) {
        AdvanceTo(std::max(*due, now_));
        // The loop's step, or with no event waiting (input is delivered whole) just its ticks.
        if (host_->PendingEvents() > 0) {
            app_->RunOnce();
            due = app_->NextDue();
        } else {
            due = app_->RunTimersUntil(now_);
        }
    }
    // A tick that quit the program stops the clock at its time.
    if (!Quitted()) AdvanceTo(until);
}

void SimSession::Deliver(std::initializer_list<host::Event> events) {
    // Through the host and the loop, as the real window's input comes: the host drops text
    // while text input is off.
    for (const host::Event& e : events) host_->Post(e);
    while (host_->PendingEvents() > 0 && !Quitted()) app_->RunOnce();
}

void SimSession::KeyUp(std::uint16_t key) { KeyUp(key, 0); }

void SimSession::KeyUp(std::uint16_t key, unsigned shift) {
    // A box takes no key release: holding this one back is what the window does too.
    if (Modal()) return;
    host::Event e;
    e.type = host::Event::Type::KeyUp;
    e.key = key;
    e.shift = shift;
    Deliver({e});
}

void SimSession::KeyDown(std::uint16_t key, unsigned shift) {
    Command c;
    c.kind = Command::Kind::KeyDown;
    c.key = key;
    c.shift = shift;
    Run(c);
}

void SimSession::MouseDown(int x, int y, host::MouseButton button, int clicks) {
    Command c;
    c.kind = Command::Kind::MouseDown;
    c.x = x;
    c.y = y;
    c.right = button == host::MouseButton::Right;
    c.clicks = clicks;
    Run(c);
}

void SimSession::MouseUp(int x, int y, host::MouseButton button) {
    Command c;
    c.kind = Command::Kind::MouseUp;
    c.x = x;
    c.y = y;
    c.right = button == host::MouseButton::Right;
    Run(c);
}

void SimSession::MouseMove(int x, int y) {
    Command c;
    c.kind = Command::Kind::MouseMove;
    c.x = x;
    c.y = y;
    Run(c);
}

void SimSession::Resize(int w, int h) {
    host_->ResizeWindow({w, h});
    while (host_->PendingEvents() > 0 && !Quitted()) app_->RunOnce();
}

void SimSession::Key(std::uint16_t key) {
    if (Modal()) return;
    host::Event down;
    down.type = host::Event::Type::KeyDown;
    down.key = key;
    down.text = UsKeyText(key);
    host::Event text;
    text.type = host::Event::Type::TextInput;
    text.text = UsKeyText(key);
    host::Event up = down;
    up.type = host::Event::Type::KeyUp;
    up.text.clear();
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

void SimSession::Mouse(host::MouseButton button, int x, int y, bool doubleClick) {
    if (Modal()) return;
    const ui::Rect r = form_->Panelspel->ScreenRect();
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

// Finds the item by name together with the bar item it hangs under, because the bar has to be
// opened before an item below it can be chosen. For a bar item both pointers are the same.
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
    // Tested before the box check, so a name that the form's menu lacks is an error even while a
    // box is open.
    if (!item) throw ScriptError("unknown menu item '" + name + "'");
    if (Modal()) return;
    app_->OpenMenu(bar);
    // The opening handler may itself have opened a box, which closes the menu.
    if (app_->OpenMenuItem() != bar) return;
    // Naming a bar item only opens and closes its menu; nothing is chosen.
    if (item == bar) {
        app_->CloseMenu();
    } else {
        app_->ChooseMenuItem(item);
    }
}

// Goes straight to the application, as input sent the usual way is dropped while a box is open.
void SimSession::Ok() { app_->PressOk(); }

void SimSession::Lose(int index) {
    TKitAudio& audio = *form_->KitAudio1;
    // The parser lets any signed 32-bit number through, so the bank's real size is checked here:
    // valid sounds run from 0 to BufferCount() - 1.
    if (index < 0 || index >= audio.BufferCount())
        throw ScriptError("sound " + std::to_string(index) + " is not in the bank");
    audio.LoseBuffer(index);
}

void SimSession::AppendDump(std::string& line) {
    dumpSounds_.clear();
    for (std::size_t i = 0; i < sounds_.size();) {
        if (!dumpSounds_.empty()) dumpSounds_ += ',';
        const std::uint8_t b = sounds_[i++];
        if (b != kLongSound) {
            // A dump lists a hundred or so of these: each written out once.
            if (shortSoundText_.empty()) shortSoundText_.resize(kLongSound);
            std::string& text = shortSoundText_[b];
            if (text.empty()) text = SoundJson(soundOps_[b >> 6], b & 63);
            dumpSounds_ += text;
            continue;
        }
        std::int32_t index;
        std::memcpy(&index, &sounds_[i + 1], sizeof index);
        dumpSounds_ += SoundJson(soundOps_[sounds_[i]], index);
        i += 1 + sizeof index;
    }
    sim::AppendDump(line, now_, *form_, *app_, dumpSounds_);
    sounds_.clear();
}

std::string SimSession::Dump() {
    std::string line;
    AppendDump(line);
    return line;
}

nlohmann::ordered_json SimSession::DumpJson() { return nlohmann::ordered_json::parse(Dump()); }

// Called by the audio component's trace hook for each operation; packs it into one byte where it
// fits, otherwise into six. Names are numbered in order of first appearance.
void SimSession::RecordSound(const char* op, int index) {
    if (!keepSounds_) return;
    std::size_t id = 0;
    while (id < soundOps_.size() && soundOps_[id] != op) ++id;
    if (id == soundOps_.size()) soundOps_.emplace_back(op);
    // These limits keep a short entry at 190 or below (2 << 6 | 62), so it can never be mistaken
    // for the marker 255. A fourth name, a negative index or one from 63 up takes the long form.
    if (id < 3 && index >= 0 && index < 63) {
        sounds_.push_back(static_cast<std::uint8_t>(id << 6 | static_cast<unsigned>(index)));
        return;
    }
    const auto value = static_cast<std::int32_t>(index);
    const std::size_t at = sounds_.size();
    // The marker, the name's number and four bytes of index.
    sounds_.resize(at + 2 + sizeof value);
    sounds_[at] = kLongSound;
    sounds_[at + 1] = static_cast<std::uint8_t>(id);
    std::memcpy(&sounds_[at + 2], &value, sizeof value);
}

void SimSession::Shot(const std::string& path) {
    // The frame holds the last shot; nothing needs painting again when nothing changed since.
    // What changed is painted a band at a time just before the band's rows are packed, while
    // they are still in the cache.
    const std::vector<ui::Rect> changed = app_->TakeChanged();
    WriteBmp24(path, app_->Frame(), [&](int top, int bottom) {
        const ui::Rect band{0, top, app_->Frame().width, bottom - top};
        for (const ui::Rect& r : changed) {
            const ui::Rect part = ui::Intersect(r, band);
            if (part.w > 0 && part.h > 0) app_->PaintArea(part);
        }
    });
}

}  // namespace sim
