// vostrel-sim: the game, headless, played from a script on a virtual clock.
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/sim/options.h"
#include "app/sim/script.h"
#include "app/sim/session.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/system.h"
#include "platform/ui/graphics.h"

namespace {

constexpr int kMalformed = 2;
constexpr int kCannotStart = 3;

const char kUsage[] =
    "usage: vostrel-sim [--screen WxH] [--no-sound-device] [--refuse-primary-format] [SCRIPT]\n";

int Fatal(const std::string& message) {
    nlohmann::json line = {{"fatal", message}};
    std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n'
              << std::flush;
    return kCannotStart;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    sim::Options options;
    try {
        options = sim::ParseCommandLine(args);
    } catch (const sim::ScriptError& e) {
        std::cerr << "vostrel-sim: " << e.what() << '\n' << kUsage;
        return kMalformed;
    }

    std::ifstream file;
    if (options.script && *options.script != "-") {
        file.open(*options.script, std::ios::binary);
        if (!file) {
            std::cerr << "vostrel-sim: cannot open script '" << *options.script << "'\n";
            return kMalformed;
        }
    }
    std::istream& script = file.is_open() ? static_cast<std::istream&>(file) : std::cin;

    // The high-score file of a scripted run is the run's own: the same bytes are written and
    // renamed into place, only not waited for on the disk, which costs more than the play.
    rtl::sys::SetDurable(false);

    std::unique_ptr<sim::SimSession> session;
    try {
        session = std::make_unique<sim::SimSession>(options, std::cout);
    } catch (const rtl::Exception& e) {
        return Fatal(ui::Cp1252ToUtf8(e.Message()));
    } catch (const std::exception& e) {
        return Fatal(e.what());
    }

    std::string line;
    for (long number = 1; std::getline(script, line); ++number) {
        try {
            if (session->Execute(line) == sim::SimSession::Status::Quit) break;
        } catch (const sim::ScriptError& e) {
            std::cout << std::flush;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::cerr << "vostrel-sim: line " << number << ": " << line << ": " << e.what() << '\n';
            return kMalformed;
        }
    }
    std::cout << std::flush;
    session.reset();
    return 0;
}
