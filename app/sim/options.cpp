/*
 * Turns the argument words into an Options in one pass from left to right, so a later --screen
 * replaces an earlier one. A faulty word throws at once and the caller gets no partly filled
 * result. The script is only named here, not opened.
 */
#include "app/sim/options.h"

#include <charconv>

#include "app/sim/script.h"

namespace sim {
namespace {

// The whole word must be the number: "12a", "+5", "0" and an empty word are refused. `out` may
// have been written even when the result is false.
bool ParsePositive(std::string_view s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size() && out > 0;
}

ui::Size ParseScreen(const std::string& text) {
    std::size_t x = text.find('x');
    ui::Size size;
    if (x == std::string::npos || !ParsePositive(std::string_view(text).substr(0, x), size.w) ||
        !ParsePositive(std::string_view(text).substr(x + 1), size.h))
        throw ScriptError("--screen takes WIDTHxHEIGHT, got '" + text + "'");
    return size;
}

}  // namespace

Options ParseCommandLine(std::span<const std::string> args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--screen") {
            if (i + 1 == args.size()) throw ScriptError("--screen takes WIDTHxHEIGHT");
            options.screen = ParseScreen(args[++i]);
        } else if (arg.starts_with("--screen=")) {
            options.screen = ParseScreen(arg.substr(9));
        } else if (arg == "--no-sound-device") {
            options.noSoundDevice = true;
        } else if (arg == "--refuse-primary-format") {
            options.refusePrimaryFormat = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" and an empty argument are not options and fall through to be the script's
            // name.
            throw ScriptError("unknown option '" + arg + "'");
        } else if (options.script) {
            throw ScriptError("only one script may be named");
        } else {
            options.script = arg;
        }
    }
    return options;
}

}  // namespace sim
