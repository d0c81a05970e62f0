#include "app/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/sim/script.h"
#include "sound/KitSnd.h"

std::unique_ptr<Recorder> Recorder::Create(const std::string& path, std::string& error) {
    // The first line goes before the window opens: a file that cannot take it is refused.
    std::unique_ptr<RecordingFile> file =
        RecordingFile::Open(path, "# vostrel recording 1\n", error);
    if (!file) return nullptr;
    return std::unique_ptr<Recorder>(new Recorder(std::move(file)));
}

Recorder::~Recorder() = default;

void Recorder::Attach(TForm1& form) {
    form_ = &form;
    form.KitAudio1->Trace = [this](const char* op, int index) {
        sounds_.push_back(nlohmann::ordered_json::array({op, index}));
    };
}

void Recorder::Begin(ui::Application& app) {
    app_ = &app;
    std::string error;
    if (!file_->Commit(error)) {
        std::fprintf(stderr, "vostrel: the recording stopped: %s\n", error.c_str());
        fd_ = -1;  // the game plays on unrecorded
    }
    Write("#! args: --screen " + std::to_string(form_->Width()) + "x" +
          std::to_string(form_->Height()) + "\n");
    app.SetInputObserver([this](const host::Event& e) { Input(e); });
}

std::uint64_t Recorder::Time() const {
    const std::uint64_t now = app_->Now();
    return now > app_->StartedAt() ? now - app_->StartedAt() : 0;
}

void Recorder::WaitUntil(std::uint64_t t) {
    if (t > written_) Write("wait " + std::to_string(t - written_) + "\n");
    written_ = std::max(t, written_);
}

void Recorder::Input(const host::Event& e) {
    using Type = host::Event::Type;
    auto point = [&] { return std::to_string(e.x) + " " + std::to_string(e.y); };
    auto button = [&] { return e.button == host::MouseButton::Left ? " left" : " right"; };
    auto mods = [&] { return e.shift ? " " + sim::FormatShift(e.shift) : std::string(); };
    std::string line;
    switch (e.type) {
        case Type::KeyDown:
            line = "keydown " + std::to_string(e.key) + mods();
            break;
        case Type::KeyUp:
            line = "keyup " + std::to_string(e.key) + mods();
            break;
        case Type::TextInput:
            // Text typed with Alt held reaches nothing.
            if (!(e.shift & host::kAlt) && !e.text.empty()) line = "type " + e.text;
            break;
        case Type::MouseDown:
            // The middle button has no command; the game does nothing with it.
            if (e.button == host::MouseButton::Middle) break;
            line = "mousedown " + point() + button() + (e.clicks >= 2 ? " 2" : "");
            break;
        case Type::MouseUp:
            if (e.button == host::MouseButton::Middle) break;
            line = "mouseup " + point() + button();
            break;
        case Type::MouseMove:
            // Only an open menu follows the pointer.
            if (app_->OpenMenuItem()) line = "mousemove " + point();
            break;
        case Type::Resize:
            line = "resize " + std::to_string(e.x) + " " + std::to_string(e.y);
            break;
        default:
            break;
    }
    if (line.empty()) return;
    WaitUntil(Time());
    Write(line + "\n");
}

void Recorder::End() {
    if (ended_ || !app_) return;
    ended_ = true;
    // Every tick due before the next one has fired: the script waits to just before it.
    std::uint64_t end = Time();
    if (const std::optional<std::uint64_t> next = app_->NextDue())
        end = std::min(end, *next - 1 > app_->StartedAt() ? *next - 1 - app_->StartedAt() : 0);
    end = std::max(end, written_);
    WaitUntil(end);
    Write("dump\n# end: " + sim::DumpLine(sim::DumpState(end, *form_, *app_, std::move(sounds_))) +
          "\n");
    sounds_ = nlohmann::ordered_json::array();
    app_->SetInputObserver(nullptr);
    form_->KitAudio1->Trace = nullptr;
}

void Recorder::Write(const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a full disk ends the recording, not the game
        done += static_cast<std::size_t>(n);
    }
}
