// vostrel-sim: the game, headless, played from a script on a virtual clock.
#include <csignal>
#include <iostream>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/sim/journal.h"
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

// Runs the script's lines, read to its end even after the program quit (a dump there shows
// the state at the quit): 0, or the exit status of a malformed line or a fatal failure.
int RunLines(sim::SimSession& session, sim::ScriptReader& script, long lastDump) {
    std::string line;
    for (;;) {
        const sim::LineRead read = script.Next(line);
        if (read == sim::LineRead::End) break;
        const long number = script.Number();
        if (read == sim::LineRead::TooLong) {
            std::cout << std::flush;
            std::cerr << "vostrel-sim: line " << number << ": longer than " << sim::kMaxLineBytes
                      << " bytes\n";
            return kMalformed;
        }
        try {
            session.Execute(line);
            if (number == lastDump) session.KeepSounds(false);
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
    return 0;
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

    std::optional<sim::ScriptReader> file;
    if (options.script && *options.script != "-") {
        try {
            file.emplace(*options.script, true);
        } catch (const sim::ScriptError& e) {
            std::cerr << "vostrel-sim: script " << e.what() << '\n';
            return kMalformed;
        }
    } else {
        file.emplace();
    }
    sim::ScriptReader& script = *file;

    // A write past a file-size limit then fails as a full disk does: the save reports it and
    // the name entry stays open, as in the window.
    std::signal(SIGXFSZ, SIG_IGN);

    // The high-score file of a scripted run is the run's own: the same bytes are written and
    // renamed into place, only not waited for on the disk, which costs more than the play.
    rtl::sys::SetDurable(false);

    // A script file can be read ahead (one from standard input or a pipe is run as it comes):
    // after its last dump, the sound operations need not be kept.
    long lastDump = -1;
    if (script.Rewindable()) {
        lastDump = LastDumpLine(script.Stream());
        if (script.Failed()) {
            std::cerr << "vostrel-sim: cannot read script '" << *options.script << "'\n";
            return kMalformed;
        }
        // The script's own options (a recording's screen) come first: the command line's win.
        std::vector<std::string> withHeader = sim::HeaderArguments(script.Stream());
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
        return Fatal(rtl::Utf8MessageOf(e));
    }

    if (lastDump == 0) session->KeepSounds(false);

    if (const int status = RunLines(*session, script, lastDump)) return status;
    std::cout << std::flush;
    session.reset();
    return 0;
}
