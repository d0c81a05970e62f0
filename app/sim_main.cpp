// vostrel-sim: the game, headless, played from a script on a virtual clock.
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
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

// The number of the last line of the script that dumps, 0 for none, reading it through and
// back to its start: the sound operations after that line are never reported.
long LastDumpLine(std::istream& script) {
    long last = 0;
    std::string line;
    for (long number = 1; sim::ReadLine(script, line) == sim::LineRead::Line; ++number) {
        if (line.find("dump") == std::string::npos) continue;
        try {
            const std::optional<sim::Command> c = sim::ParseLine(line);
            if (c && c->kind == sim::Command::Kind::Dump) last = number;
        } catch (const sim::ScriptError&) {
            // The run ends there; what would come after it does not matter.
        }
    }
    script.clear();
    script.seekg(0);
    return last;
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
        // A folder would read as an empty script and a device as an endless one.
        struct stat info {};
        if (stat(options.script->c_str(), &info) == 0 && !S_ISREG(info.st_mode) &&
            !S_ISFIFO(info.st_mode)) {
            std::cerr << "vostrel-sim: script '" << *options.script
                      << "' is not a regular file or a pipe\n";
            return kMalformed;
        }
        file.open(*options.script, std::ios::binary);
        if (!file) {
            std::cerr << "vostrel-sim: cannot open script '" << *options.script << "'\n";
            return kMalformed;
        }
    }
    std::istream& script = file.is_open() ? static_cast<std::istream&>(file) : std::cin;

    // A write past a file-size limit then fails as a full disk does: the save reports it and
    // the name entry stays open, as in the window.
    std::signal(SIGXFSZ, SIG_IGN);

    // The high-score file of a scripted run is the run's own: the same bytes are written and
    // renamed into place, only not waited for on the disk, which costs more than the play.
    rtl::sys::SetDurable(false);

    // A script file can be read ahead (one from standard input is run as it comes): after its
    // last dump, the sound operations need not be kept.
    long lastDump = -1;
    std::error_code unreadable;
    if (file.is_open() && std::filesystem::is_regular_file(*options.script, unreadable)) {
        lastDump = LastDumpLine(file);
        if (!file) {
            std::cerr << "vostrel-sim: cannot read script '" << *options.script << "'\n";
            return kMalformed;
        }
        // The script's own options (a recording's screen) come first: the command line's win.
        std::vector<std::string> withHeader = sim::HeaderArguments(file);
        if (!withHeader.empty()) {
            withHeader.insert(withHeader.end(), args.begin(), args.end());
            try {
                options = sim::ParseCommandLine(withHeader);
            } catch (const sim::ScriptError& e) {
                std::cerr << "vostrel-sim: script '" << *options.script
                          << "': #! args: " << e.what() << '\n';
                return kMalformed;
            }
        }
    }

    std::unique_ptr<sim::SimSession> session;
    try {
        session = std::make_unique<sim::SimSession>(options, std::cout);
    } catch (const std::exception& e) {
        return Fatal(ui::Cp1252ToUtf8(rtl::MessageOf(e)));
    }

    if (lastDump == 0) session->KeepSounds(false);

    std::string line;
    for (long number = 1;; ++number) {
        const sim::LineRead read = sim::ReadLine(script, line);
        if (read == sim::LineRead::End) break;
        if (read == sim::LineRead::TooLong) {
            std::cout << std::flush;
            std::cerr << "vostrel-sim: line " << number << ": longer than " << sim::kMaxLineBytes
                      << " bytes\n";
            return kMalformed;
        }
        try {
            if (session->Execute(line) == sim::SimSession::Status::Quit) break;
            if (number == lastDump) session->KeepSounds(false);
        } catch (const sim::ScriptError& e) {
            std::cout << std::flush;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::cerr << "vostrel-sim: line " << number << ": " << line << ": " << e.what() << '\n';
            return kMalformed;
        } catch (const std::bad_alloc&) {
            // What the game itself could hold, a dump of it may not: the run cannot go on.
            std::cout << std::flush;
            return Fatal(rtl::kOutOfMemoryText);
        }
    }
    std::cout << std::flush;
    session.reset();
    return 0;
}
