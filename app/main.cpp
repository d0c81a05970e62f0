// vostrel: the game in its real window, with its real sound.
#include <getopt.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/error_box.h"
#include "app/recorder.h"
#include "app/replay.h"
#include "game/Form1.h"
#include "platform/dsound/device.h"
#include "platform/host/desktop/sdl_audio_output.h"
#include "platform/host/desktop/sdl_host.h"
#include "platform/host/desktop/ttf_text_renderer.h"
#include "platform/host/desktop/x11/wm.h"
#include "platform/host/whole_scale.h"
#include "platform/rtl/bmp.h"
#include "platform/rtl/exception.h"
#include "platform/ui/application.h"
#include "platform/ui/graphics.h"

namespace {

constexpr const char* kTitle = "Vostrel";

constexpr int kMaxScale = 8;
const std::string kScaleRange = "1 to " + std::to_string(kMaxScale);

const std::string kUsage =
    "Usage: vostrel [OPTION]...\n"
    "Sink the submarines with depth charges: an arcade game in one window.\n"
    "\n"
    "  --scale N    enlarge the picture N times (" +
    kScaleRange +
    "; refused, naming the largest that\n"
    "               fits, when the screen cannot hold it); by default the largest whole\n"
    "               factor for which the screen still holds 800 x 600 pixels of it\n"
    "  --record FILE  write the session into FILE as it is played, as a vostrel-sim\n"
    "               script that plays it again\n"
    "  --replay FILE  play the recording FILE in the window, at its own speed; at its end\n"
    "               the game waits for the player's first key or click, then goes on\n"
    "  --help       display this help and exit\n"
    "  --version    output version information and exit\n"
    "\n"
    "The high scores are kept in the current directory: the table is read as\n"
    "Vostrel.qwe (in any letter case), and a first save writes vostrel.qwe.\n"
    "The desktop menu starts the game through vostrel-launcher, which runs it in\n"
    "${XDG_DATA_HOME:-~/.local/share}/vostrel, so that the scores are kept there.\n"
    "The game needs a sound device; SDL_AUDIODRIVER=dummy plays it silently without one.\n";

const char kVersion[] = "vostrel " VOSTREL_VERSION
                        "\n"
                        "Copyright (C) 2026 The Vostrel II authors\n"
                        "License MIT: <https://opensource.org/licenses/MIT>.\n"
                        "This is free software: you are free to change and redistribute it.\n"
                        "There is NO WARRANTY, to the extent permitted by law.\n";

struct Options {
    int scale = 0;  // 0: chosen from the screen
    std::string record, replay;
    bool exit = false;
    int status = 0;
};

// --help and --version succeed only if what they print arrived: a full disk or a closed pipe
// is an error, as for any command.
Options Print(const char* text) {
    Options o;
    o.exit = true;
    if (std::fputs(text, stdout) == EOF || std::fflush(stdout) == EOF) {
        std::fprintf(stderr, "vostrel: write error: %s\n", std::strerror(errno));
        o.status = 1;
    }
    return o;
}

// The program's own few options, as getopt_long reads them: `--scale N` or `--scale=N`, "--"
// ends them, and the game takes no other arguments. Anything else is named back and ends the
// program.
Options ParseArguments(int argc, char** argv) {
    Options o;
    auto refuse = [&](const std::string& message) {
        std::fprintf(stderr, "vostrel: %s (try --help)\n", message.c_str());
        o.exit = true;
        o.status = 2;
        return o;
    };
    enum { kOptScale = 1, kOptRecord, kOptReplay, kOptHelp, kOptVersion };
    static const option kOptions[] = {{"scale", required_argument, nullptr, kOptScale},
                                      {"record", required_argument, nullptr, kOptRecord},
                                      {"replay", required_argument, nullptr, kOptReplay},
                                      {"help", no_argument, nullptr, kOptHelp},
                                      {"version", no_argument, nullptr, kOptVersion},
                                      {nullptr, 0, nullptr, 0}};
    // '+': the first word that is no option ends them; ':': a missing value is told apart.
    opterr = 0;
    optind = 1;
    for (;;) {
        const int c = getopt_long(argc, argv, "+:", kOptions, nullptr);
        if (c == -1) break;
        switch (c) {
            case kOptHelp:
                return Print(kUsage.c_str());
            case kOptVersion:
                return Print(kVersion);
            case kOptScale: {
                const std::string value = optarg;
                if (value.size() != 1 || value[0] < '1' || value[0] > '0' + kMaxScale)
                    return refuse("--scale needs a number from " + kScaleRange + ", not '" + value +
                                  "'");
                o.scale = value[0] - '0';
                break;
            }
            case kOptRecord:
            case kOptReplay:
                if (!*optarg)
                    return refuse("--" + std::string(kOptions[c - 1].name) + " needs a file");
                (c == kOptRecord ? o.record : o.replay) = optarg;
                break;
            case ':':
                if (optopt == kOptScale)
                    return refuse("--scale needs a number from " + kScaleRange);
                return refuse("--" + std::string(kOptions[optopt - 1].name) + " needs a file");
            default:
                if (optopt > 0 && optopt < 128)
                    return refuse(std::string("unknown argument '-") + static_cast<char>(optopt) +
                                  "'");
                return refuse("unknown argument '" + std::string(argv[optind - 1]) + "'");
        }
    }
    if (optind < argc) {
        const bool ended = std::strcmp(argv[optind - 1], "--") == 0 && optind > 1;
        return refuse(std::string(ended ? "unexpected" : "unknown") + " argument '" + argv[optind] +
                      "'");
    }
    return o;
}

// The recording being written, for an end that does not come back through the loop.
Recorder* recording = nullptr;

// The display went away under the game: it ends as SIGTERM ends it, without the window.
void LostDisplay(const char* what) {
    if (recording) recording->End();
    std::fprintf(stderr, "vostrel: the connection to the display %s was lost\n", what);
    std::fflush(stderr);
}

// A closed terminal ends the game as SIGTERM does (which SDL turns into a quit, and which the
// box of a failed start takes too).
void HangUp(int) { kill(getpid(), SIGTERM); }

void TakeSignals() {
    // A write past a file-size limit (ulimit -f, a service's LimitFSIZE) then fails as a full
    // disk does, and the name entry stays open, instead of the signal ending the game at a save.
    std::signal(SIGXFSZ, SIG_IGN);
    // Started with hang-ups ignored (nohup), the game keeps them ignored.
    if (std::signal(SIGHUP, SIG_IGN) != SIG_IGN) std::signal(SIGHUP, HangUp);
}

// The recording at path, read through: 0, or the exit status when it cannot be replayed.
int OpenReplay(const std::string& path, std::optional<Recording>& replay) {
    try {
        replay.emplace(path);
    } catch (const ReplayError& e) {
        std::fprintf(stderr, "vostrel: %s\n", e.what());
        return 2;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "vostrel: cannot replay '%s': %s\n", path.c_str(),
                     rtl::kOutOfMemoryText);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseArguments(argc, argv);
    if (options.exit) return options.status;
    // Both files are looked at before the window opens.
    std::optional<Recording> replay;
    if (!options.replay.empty()) {
        if (const int status = OpenReplay(options.replay, replay)) return status;
    }
    std::unique_ptr<Recorder> recorder;
    if (!options.record.empty()) {
        std::string error;
        recorder = Recorder::Create(options.record, error);
        if (!recorder) {
            std::fprintf(stderr, "vostrel: cannot record into '%s': %s\n", options.record.c_str(),
                         error.c_str());
            return 1;
        }
    }
    TakeSignals();
    recording = recorder.get();
    host::OnLostXDisplay(LostDisplay);
    std::unique_ptr<host::SdlHost> host;
    std::unique_ptr<ReplayHost> replayHost;
    host::TtfTextRenderer text;
    std::unique_ptr<ui::Application> app;
    std::unique_ptr<TForm1> form;
    try {
        host = std::make_unique<host::SdlHost>(options.scale);
        if (options.scale > 0) {
            // A picture larger than the screen would cut off the game screen and its buttons.
            const ui::Rect area = host->WorkArea();
            const int largest = host::WholeScaleFor({area.w, area.h});
            if (options.scale > largest) {
                std::fprintf(stderr,
                             "vostrel: --scale %d does not fit the screen (%d x %d free for the "
                             "window); the largest scale that fits is %d\n",
                             options.scale, area.w, area.h, largest);
                return 2;
            }
        }
        ds::SetDeviceFactory(host::SdlAudioDevice());
        // The game's own pictures, read without SDL's surfaces: the same pixels for less work.
        if (replay) {
            // Laid out at the recorded size; a later size is held to what this screen or the
            // recording's could give the window (the form's pixels at scale 1).
            const std::optional<ui::Size> recorded = RecordedScreen(options.replay);
            const ui::Rect area = host->WorkArea();
            const ui::Size most{std::max(area.w, recorded ? recorded->w : 0),
                                std::max(area.h, recorded ? recorded->h : 0)};
            replayHost = std::make_unique<ReplayHost>(*host, std::move(*replay), most, recorded);
        }
        app = std::make_unique<ui::Application>(
            replayHost ? static_cast<host::Host&>(*replayHost) : *host, text, rtl::ReadBmp);
        form = CreateForm1(*app);
        if (recorder) recorder->Attach(*form);
    } catch (const std::exception& e) {
        // The form or its audio could not be built: the program does not start.
        form.reset();
        ShowStartupError(kTitle, rtl::Utf8MessageOf(e), host.get(), text);
        return 1;
    }

    if (replayHost) replayHost->Attach(*app);
    StartForm1(*form);
    if (recorder) recorder->Begin(*app);
    try {
        app->Run();
    } catch (const std::bad_alloc&) {
        // Outside any handler (a handler's shows in the error box): the game cannot go on.
        if (recorder) recorder->End();
        form.reset();
        std::fprintf(stderr, "vostrel: %s\n", rtl::kOutOfMemoryText);
        return 1;
    }
    if (recorder) recorder->End();
    // The audio component gives back its buffers and the device with the form.
    form.reset();
    return 0;
}
