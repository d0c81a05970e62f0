#pragma once
// The dump: the state of the game as one JSON object, in the order vostrel-sim prints it.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

class TForm1;

namespace ui {
class Application;
}

namespace sim {

// The state at virtual time `now`; `sounds` is the array of the sound operations since the
// last dump, each [OP, INDEX].
nlohmann::ordered_json DumpState(std::uint64_t now, TForm1& form, const ui::Application& app,
                                 nlohmann::ordered_json sounds);

// One line of compact JSON, characters that are not UTF-8 replaced.
std::string DumpLine(const nlohmann::ordered_json& state);

}  // namespace sim
