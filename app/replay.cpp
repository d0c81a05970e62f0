#include "app/replay.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "app/sim/script.h"

std::vector<RecordedInput> ReadRecording(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        throw ReplayError("'" + path + "': " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw ReplayError("'" + path + "' is not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ReplayError("cannot open '" + path + "'");
    std::vector<RecordedInput> inputs;
    std::uint64_t t = 0;
    bool header = false;
    std::string line;
    for (long number = 1;; ++number) {
        const sim::LineRead read = sim::ReadLine(in, line);
        if (read == sim::LineRead::End) break;
        auto fail = [&](const std::string& why) {
            return ReplayError("'" + path + "' line " + std::to_string(number) + ": " + why);
        };
        if (read == sim::LineRead::TooLong) throw fail("longer than any recording's line");
        if (number == 1) {
            if (line != "# vostrel recording 1") throw fail("not a vostrel recording");
            header = true;
            continue;
        }
        std::optional<sim::Command> c;
        try {
            c = sim::ParseLine(line);
        } catch (const sim::ScriptError& e) {
            throw fail(e.what());
        }
        if (!c) continue;
        using Kind = sim::Command::Kind;
        RecordedInput input;
        host::Event& e = input.event;
        e.x = c->x;
        e.y = c->y;
        e.key = c->key;
        e.shift = c->shift;
        e.button = c->right ? host::MouseButton::Right : host::MouseButton::Left;
        e.clicks = c->clicks;
        switch (c->kind) {
            case Kind::Wait:
                t += c->ms;
                continue;
            case Kind::Dump:
                continue;
            case Kind::KeyDown:
                e.type = host::Event::Type::KeyDown;
                e.text = sim::UsKeyText(c->key);
                break;
            case Kind::KeyUp:
                e.type = host::Event::Type::KeyUp;
                break;
            case Kind::Type:
                e.type = host::Event::Type::TextInput;
                e.text = c->text;
                break;
            case Kind::MouseDown:
                e.type = host::Event::Type::MouseDown;
                break;
            case Kind::MouseUp:
                e.type = host::Event::Type::MouseUp;
                break;
            case Kind::MouseMove:
                e.type = host::Event::Type::MouseMove;
                break;
            case Kind::Resize:
                e.type = host::Event::Type::Resize;
                break;
            default:
                throw fail("a recording holds no such command");
        }
        input.t = t;
        inputs.push_back(std::move(input));
    }
    if (!header) throw ReplayError("'" + path + "' line 1: not a vostrel recording (empty)");
    RecordedInput end;
    end.t = t;
    end.event.type = host::Event::Type::Expose;
    inputs.push_back(std::move(end));
    return inputs;
}

std::optional<host::Size> RecordedScreen(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // The header and its arguments come first.
    for (int n = 0; n < 8 && std::getline(in, line) && line.rfind('#', 0) == 0; ++n) {
        const std::string key = "#! args: --screen ";
        if (line.rfind(key, 0) != 0) continue;
        int w = 0, h = 0;
        char x = 0;
        std::istringstream size(line.substr(key.size()));
        if (size >> w >> x >> h && x == 'x' && w > 0 && h > 0) return host::Size{w, h};
    }
    return std::nullopt;
}

host::Size ReplayHost::Maximize() {
    const host::Size real = real_.Maximize();
    return screen_ && !released_ ? *screen_ : real;
}

std::uint64_t ReplayHost::NowMs() {
    if (!shown_) return real_.NowMs();
    return released_ ? real_.NowMs() - held_ : clock_;
}

std::uint64_t ReplayHost::NowUs() {
    if (!shown_) return real_.NowUs();
    if (released_) return real_.NowUs() - held_ * 1000;
    // The end is shown at once: the loop holds back no frame for a tick that will not come.
    if (shown_ && next_ == inputs_.size()) return (clock_ + 1000) * 1000;
    return clock_ * 1000;
}

void ReplayHost::ShowWindow(const std::string& title, const host::Size& size,
                            const host::Bitmap* icon) {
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
    if (next_ == inputs_.size()) {
        // The end stands still until the player does something.
        for (;;) {
            std::optional<host::Event> e = real_.WaitEvent(std::nullopt);
            if (!e) continue;
            if (TakesOver(*e)) {
                released_ = true;
                held_ = real_.NowMs() - clock_;
                // The game leaves the recorded layout for the window's own size first.
                if (const std::optional<host::Size> own = real_.FormSizeOfWindow()) {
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
    const std::uint64_t at = start_ + inputs_[next_].t;
    // Ticks due at the input's own time fire before it, as the recording's wait has them.
    const bool inputFirst = !deadlineMs || at < *deadlineMs;
    const std::uint64_t until = inputFirst ? at : *deadlineMs;
    // Even when the replay runs late, what the player did meanwhile is read and dropped.
    for (;;) {
        std::optional<host::Event> e = real_.WaitEvent(std::max(until, real_.NowMs()));
        if (!e) break;
        if (PassesThrough(*e)) return e;
    }
    clock_ = std::max(clock_, until);
    if (!inputFirst) return std::nullopt;
    // A recorded size is the form's only: the real window keeps its own, and shows the form
    // whole inside it.
    return inputs_[next_++].event;
}
