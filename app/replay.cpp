#include "app/replay.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

namespace {

bool InRecording(sim::Command::Kind kind) {
    using Kind = sim::Command::Kind;
    switch (kind) {
        case Kind::Wait:
        case Kind::Dump:
        case Kind::KeyDown:
        case Kind::KeyUp:
        case Kind::Type:
        case Kind::MouseDown:
        case Kind::MouseUp:
        case Kind::MouseMove:
        case Kind::Resize:
        case Kind::Skip:
            return true;
        default:
            return false;
    }
}

sim::ScriptReader Open(const std::string& path) {
    try {
        return sim::ScriptReader(path, false);
    } catch (const sim::ScriptError& e) {
        throw ReplayError(e.what());
    }
}

}  // namespace

Recording::Recording(const std::string& path) : reader_(Open(path)) {
    // Every line is looked at before the window opens; none is kept.
    bool header = false;
    for (;;) {
        const sim::LineRead read = reader_.Next(line_);
        if (read == sim::LineRead::End) break;
        auto fail = [&](const std::string& why) {
            return ReplayError("'" + path + "' line " + std::to_string(reader_.Number()) + ": " +
                               why);
        };
        if (read == sim::LineRead::TooLong) throw fail("longer than any recording's line");
        if (reader_.Number() == 1) {
            std::string_view first = line_;
            if (first.ends_with('\r')) first.remove_suffix(1);
            if (first != "# vostrel recording 1") throw fail("not a vostrel recording");
            header = true;
            continue;
        }
        try {
            const std::optional<sim::Command> c = sim::ParseLine(line_);
            if (c && !InRecording(c->kind)) throw fail("a recording holds no such command");
        } catch (const sim::ScriptError& e) {
            throw fail(e.what());
        }
    }
    if (reader_.Failed()) throw ReplayError("'" + path + "': cannot be read");
    if (!header) throw ReplayError("'" + path + "' line 1: not a vostrel recording (empty)");
    reader_.Rewind();
    reader_.Next(line_);  // the header
}

Recording::Step Recording::Next() {
    Step step;
    while (!ended_) {
        // The file was read through once; one that changed since ends where it stops making
        // sense.
        std::optional<sim::Command> c;
        if (reader_.Next(line_) != sim::LineRead::Line) break;
        try {
            c = sim::ParseLine(line_);
        } catch (const sim::ScriptError&) {
            break;
        }
        if (!c) continue;
        if (c->kind == sim::Command::Kind::Wait) {
            t_ += c->ms;
            continue;
        }
        step.t = t_;
        if (c->kind == sim::Command::Kind::Skip) {
            step.kind = Step::Kind::Skip;
            step.skip = std::move(*c);
            return step;
        }
        if (std::optional<host::Event> e = sim::InputEvent(*c)) {
            step.kind = Step::Kind::Input;
            step.event = std::move(*e);
            return step;
        }
    }
    ended_ = true;
    step.kind = Step::Kind::End;
    step.t = t_;
    // The end is shown once more as the recording left it.
    step.event.type = host::Event::Type::Expose;
    return step;
}

Recording::Step& ReplayHost::Next() {
    while (!next_) {
        Recording::Step step = recording_.Next();
        if (step.kind != Recording::Step::Kind::Skip) {
            next_ = std::move(step);
        } else if (app_) {
            app_->SkipTicks(step.skip.text, step.skip.ms, step.skip.last);
        }
    }
    return *next_;
}

void ReplayHost::Attach(ui::Application& app) {
    app_ = &app;
    app.SetQuitHook([this] {
        if (!shown_ || released_) return true;
        ended_ = true;
        return false;
    });
}

std::optional<std::uint64_t> ReplayHost::WakeAt(std::optional<std::uint64_t> due) {
    if (!shown_) return due;
    if (released_) return due ? std::optional(*due + held_) : std::nullopt;
    if (ended_) return std::nullopt;
    const std::uint64_t at = start_ + Next().t;
    return due ? std::min(at, *due) : at;
}

std::optional<ui::Size> RecordedScreen(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // The header and its arguments come first.
    for (int n = 0; n < 8 && std::getline(in, line) && line.rfind('#', 0) == 0; ++n) {
        const std::string key = "#! args: --screen ";
        if (line.rfind(key, 0) != 0) continue;
        int w = 0, h = 0;
        char x = 0;
        std::istringstream size(line.substr(key.size()));
        if (size >> w >> x >> h && x == 'x' && w > 0 && h > 0) return ui::Size{w, h};
    }
    return std::nullopt;
}

ui::Size ReplayHost::Maximize() {
    const ui::Size real = real_.Maximize();
    return screen_ && !released_ ? *screen_ : real;
}

std::uint64_t ReplayHost::NowMs() {
    if (!shown_) return real_.NowMs();
    return released_ ? real_.NowMs() - held_ : clock_;
}

std::uint64_t ReplayHost::NowUs() {
    if (!shown_) return real_.NowUs();
    if (released_) return real_.NowUs() - held_ * 1000;
    // The end is shown at once: the loop holds a frame back for a tick due within 4 ms, and
    // none will come. Read 5 ms early, every tick still due is further off than that.
    if (ended_) return clock_ > 5 ? (clock_ - 5) * 1000 : 0;
    return clock_ * 1000;
}

void ReplayHost::ShowWindow(const std::string& title, const ui::Size& size,
                            const rtl::Bitmap* icon) {
    real_.ShowWindow(title, size, icon);
    title_ = title;
    if (shown_) return;
    // The recording's time 0 is the moment the timers start, right after the window shows.
    shown_ = true;
    start_ = clock_ = real_.NowMs();
}

std::optional<host::Event> ReplayHost::WaitEvent(std::optional<std::uint64_t> deadlineMs) {
    if (!shown_) return real_.WaitEvent(deadlineMs);
    if (released_) {
        if (takeover_) return std::exchange(takeover_, std::nullopt);
        return real_.WaitEvent(deadlineMs ? std::optional(*deadlineMs + held_) : deadlineMs);
    }
    if (ended_) {
        // The end stands still until the player does something.
        for (;;) {
            std::optional<host::Event> e = real_.WaitEvent(std::nullopt);
            if (!e && !hostWaits_) return std::nullopt;
            if (!e) continue;
            if (TakesOver(*e)) {
                released_ = true;
                held_ = real_.NowMs() - clock_;
                // The game leaves the recorded layout for the window's own size first.
                if (const std::optional<ui::Size> own = real_.FormSizeOfWindow()) {
                    takeover_ = std::move(*e);
                    host::Event resize;
                    resize.type = host::Event::Type::Resize;
                    resize.x = own->w;
                    resize.y = own->h;
                    return resize;
                }
            }
            if (released_ || PassesThrough(*e)) return e;
        }
    }
    const std::uint64_t at = start_ + Next().t;
    // Ticks due at the input's own time fire before it, as the recording's wait has them.
    const bool inputFirst = !deadlineMs || at < *deadlineMs;
    const std::uint64_t until = inputFirst ? at : *deadlineMs;
    // Even when the replay runs late, what the player did meanwhile is read and dropped.
    for (;;) {
        std::optional<host::Event> e = real_.WaitEvent(std::max(until, real_.NowMs()));
        if (!e) break;
        if (PassesThrough(*e)) return e;
    }
    if (!hostWaits_) {
        // Called before its time: the clock goes on to now, below every due tick.
        const std::uint64_t now = real_.NowMs();
        if (now < until) {
            clock_ = std::max(clock_, now);
            return std::nullopt;
        }
    }
    clock_ = std::max(clock_, until);
    if (!inputFirst) return std::nullopt;
    host::Event e = std::move(next_->event);
    const bool end = next_->kind == Recording::Step::Kind::End;
    next_.reset();
    if (end) {
        ended_ = true;
        return e;
    }
    if (e.type == host::Event::Type::Resize) {
        // A recorded size is the form's only: the real window keeps its own, and shows the
        // form whole inside it. No bigger than a screen could make the window.
        e.x = std::clamp(e.x, 1, std::max(1, most_.w));
        e.y = std::clamp(e.y, 1, std::max(1, most_.h));
    }
    return e;
}
