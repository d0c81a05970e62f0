// vostrel: the game in its real window, with its real sound.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "game/Form1.h"
#include "platform/dsound/device.h"
#include "platform/host/bmp_reader.h"
#include "platform/host/fatal.h"
#include "platform/host/sdl_audio_output.h"
#include "platform/host/sdl_host.h"
#include "platform/host/ttf_text_renderer.h"
#include "platform/rtl/exception.h"
#include "platform/ui/application.h"
#include "platform/ui/graphics.h"

namespace {

constexpr const char* kTitle = "Vostrel";

constexpr int kMaxScale = 8;

const char kUsage[] =
    "usage: vostrel [--scale N]\n"
    "  --scale N   enlarge the picture N times (1 to 8); by default the largest whole\n"
    "              factor for which the screen still holds 800 x 600 pixels of it\n"
    "  --help      show this and exit\n"
    "  --version   show the version and exit\n"
    "The high scores are kept in Vostrel.qwe in the current directory.\n";

struct Options {
    int scale = 0;  // 0: chosen from the screen
    bool exit = false;
    int status = 0;
};

// The program's own few options; anything else is named back and ends the program.
Options ParseArguments(int argc, char** argv) {
    Options o;
    auto refuse = [&](const std::string& message) {
        std::fprintf(stderr, "vostrel: %s (try --help)\n", message.c_str());
        o.exit = true;
        o.status = 2;
        return o;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            o.exit = true;
            return o;
        }
        if (arg == "--version") {
            std::printf("vostrel %s\n", VOSTREL_VERSION);
            o.exit = true;
            return o;
        }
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
        return refuse("unknown argument '" + arg + "'");
    }
    return o;
}

std::string MessageOf(const std::exception& e) {
    if (const auto* r = dynamic_cast<const rtl::Exception*>(&e))
        return ui::Cp1252ToUtf8(r->Message());
    return e.what();
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseArguments(argc, argv);
    if (options.exit) return options.status;
    std::unique_ptr<host::SdlHost> host;
    host::TtfTextRenderer text;
    std::unique_ptr<ui::Application> app;
    std::unique_ptr<TForm1> form;
    try {
        host = std::make_unique<host::SdlHost>(options.scale);
        ds::SetDeviceFactory(host::SdlAudioDevice());
        // The game's own pictures, read without SDL's surfaces: the same pixels for less work.
        app = std::make_unique<ui::Application>(*host, text, host::ReadBmp);
        form = CreateForm1(*app);
    } catch (const std::exception& e) {
        // The form or its audio could not be built: the program does not start.
        form.reset();
        host::ShowFatalError(kTitle, MessageOf(e), host != nullptr);
        return 1;
    }

    StartForm1(*form);
    app->Run();
    // The audio component gives back its buffers and the device with the form.
    form.reset();
    return 0;
}
