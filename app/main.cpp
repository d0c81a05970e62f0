// vostrel: the game in its real window, with its real sound.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/error_box.h"
#include "app/recorder.h"
#include "app/replay.h"
#include "game/Form1.h"
#include "platform/dsound/device.h"
#include "platform/host/sdl_audio_output.h"
#include "platform/host/sdl_host.h"
#include "platform/host/ttf_text_renderer.h"
#include "platform/host/whole_scale.h"
#include "platform/host/x11_wm.h"
#include "platform/rtl/bmp.h"
#include "platform/rtl/exception.h"
#include "platform/ui/application.h"
#include "platform/ui/graphics.h"

namespace {

constexpr const char* kTitle = "Vostrel";

constexpr int kMaxScale = 8;

const char kUsage[] =
    "Usage: vostrel [OPTION]...\n"
    "Sink the submarines with depth charges: an arcade game in one window.\n"
    "\n"
    "  --scale N    enlarge the picture N times (1 to 8; refused, naming the largest that\n"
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

// The program's own few options, in the GNU way: "--" ends them, and the game takes no other
// arguments. Anything else is named back and ends the program.
Options ParseArguments(int argc, char** argv) {
    Options o;
    auto refuse = [&](const std::string& message) {
        std::fprintf(stderr, "vostrel: %s (try --help)\n", message.c_str());
        o.exit = true;
        o.status = 2;
        return o;
    };
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!options) return refuse("unexpected argument '" + arg + "'");
        if (arg == "--") {
            options = false;
            continue;
        }
        if (arg == "--help") return Print(kUsage);
        if (arg == "--version") return Print(kVersion);
        if (arg == "--scale" || arg.rfind("--scale=", 0) == 0) {
            std::string value;
            if (arg == "--scale") {
                if (i + 1 == argc) return refuse("--scale needs a number from 1 to 8");
                value = argv[++i];
            } else {
                value = arg.substr(std::strlen("--scale="));
            }
            if (value.empty() || value.size() > 1 || value[0] < '1' || value[0] > '0' + kMaxScale)
                return refuse("--scale needs a number from 1 to 8, not '" + value + "'");
            o.scale = value[0] - '0';
            continue;
        }
        if (arg == "--record" || arg == "--replay") {
            if (i + 1 == argc) return refuse(arg + " needs a file");
            (arg == "--record" ? o.record : o.replay) = argv[++i];
            continue;
        }
        return refuse("unknown argument '" + arg + "'");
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

std::string MessageOf(const std::exception& e) { return ui::Cp1252ToUtf8(rtl::MessageOf(e)); }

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

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseArguments(argc, argv);
    if (options.exit) return options.status;
    // Both files are looked at before the window opens.
    std::vector<RecordedInput> replay;
    if (!options.replay.empty()) {
        try {
            replay = ReadRecording(options.replay);
        } catch (const ReplayError& e) {
            std::fprintf(stderr, "vostrel: %s\n", e.what());
            return 2;
        }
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
            const host::Rect area = host->WorkArea();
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
        if (!options.replay.empty())
            replayHost = std::make_unique<ReplayHost>(*host, std::move(replay),
                                                      RecordedScreen(options.replay));
        app = std::make_unique<ui::Application>(
            replayHost ? static_cast<host::Host&>(*replayHost) : *host, text, rtl::ReadBmp);
        form = CreateForm1(*app);
        if (recorder) recorder->Attach(*form);
    } catch (const std::exception& e) {
        // The form or its audio could not be built: the program does not start.
        form.reset();
        ShowStartupError(kTitle, MessageOf(e), host.get(), text);
        return 1;
    }

    StartForm1(*form);
    if (recorder) recorder->Begin(*app);
    app->Run();
    if (recorder) recorder->End();
    // The audio component gives back its buffers and the device with the form.
    form.reset();
    return 0;
}
