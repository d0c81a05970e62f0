#pragma once
// The runner's command line: vostrel-sim [--screen WxH] [--no-sound-device]
// [--refuse-primary-format] [SCRIPT]
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"

namespace sim {

struct Options {
    // The outer size the window takes when it is maximized.
    ui::Size screen{1024, 768};
    // The sound device is missing: opening it fails and the game cannot start.
    bool noSoundDevice = false;
    // The device refuses the 44100 Hz 16-bit stereo primary format and keeps its own.
    bool refusePrimaryFormat = false;
    // In process only: the device mixes into this list (44100 Hz 16-bit stereo, interleaved)
    // instead of hearing nothing.
    std::shared_ptr<std::vector<std::int16_t>> soundCapture;
    // The script file; standard input when none.
    std::optional<std::string> script;
};

// Parses the arguments after the program name. Throws sim::ScriptError for an unknown option,
// a screen size that is not two positive integers joined by 'x', or more than one script.
Options ParseCommandLine(std::span<const std::string> args);

}  // namespace sim
