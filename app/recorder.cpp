#include "app/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/sim/journal.h"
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
        if (!sounds_.empty()) sounds_ += ',';
        sounds_ += sim::SoundJson(op, index);
    };
}

void Recorder::Begin(ui::Application& app) {
    app_ = &app;
    std::string error;
    if (!file_->Commit(error)) {
        std::fprintf(stderr, "vostrel: the recording stopped: %s\n", error.c_str());
        fd_ = -1;  // the game plays on unrecorded
        stopped_ = true;
    }
    // The file begins with its first line already: a failed write later cuts back to here
    // at the earliest.
    if (const off_t begun = fd_ >= 0 ? lseek(fd_, 0, SEEK_CUR) : -1; begun > 0)
        kept_ = static_cast<std::uint64_t>(begun);
    Write("#! args: --screen " + std::to_string(form_->Width()) + "x" +
          std::to_string(form_->Height()) + "\n");
    app.SetInputObserver([this](const host::Event& e) { Input(e); });
    // Before the tick that skips them fires, and so before the script's clock reaches them.
    app.SetSkipObserver([this](const std::string& timer, std::uint64_t first, std::uint64_t last) {
        Write(sim::SkipLine(timer, first, last) + "\n");
    });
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
    const std::string line = sim::InputLine(e, app_->OpenMenuItem() != nullptr);
    if (line.empty()) return;
    WaitUntil(Time());
    Write(line + "\n");
}

void Recorder::End() {
    if (ended_ || !app_) return;
    ended_ = true;
    // The state is the one at the quit: a quit of the game's own (a menu, a button, Alt+F4)
    // falls at its input's time; the window closed, every tick due before the next one has
    // fired, and the script waits to just before it.
    const std::uint64_t started = app_->StartedAt();
    const std::uint64_t quit = app_->Terminated() ? app_->QuitAt() : app_->Now();
    std::uint64_t end = quit > started ? quit - started : 0;
    if (const std::optional<std::uint64_t> next = app_->NextDue())
        end = std::min(end, *next - 1 > started ? *next - 1 - started : 0);
    end = std::max(end, written_);
    WaitUntil(end);
    std::string lines = "dump\n# end: ";
    sim::AppendDump(lines, end, *form_, *app_, sounds_);
    Write(lines + "\n");
    sounds_.clear();
    app_->SetInputObserver(nullptr);
    app_->SetSkipObserver(nullptr);
    form_->KitAudio1->Trace = nullptr;
}

void Recorder::Write(const std::string& lines) {
    if (stopped_) return;
    std::size_t done = 0;
    int error = 0;
    while (done < lines.size()) {
        const ssize_t n = write(fd_, lines.data() + done, lines.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (!error) {
        kept_ += lines.size();
        return;
    }
    // What was written is the session up to its last whole line; a line cut in two would
    // make the whole recording unreadable, and one written after it would be glued to it.
    if (done > 0) {
        const std::size_t whole = lines.rfind('\n', done - 1);
        if (whole != std::string::npos) kept_ += whole + 1;
    }
    while (ftruncate(fd_, static_cast<off_t>(kept_)) != 0 && errno == EINTR) {
    }
    stopped_ = true;
    std::fprintf(stderr, "vostrel: the recording stopped: %s\n", std::strerror(error));
}
