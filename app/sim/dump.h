#pragma once
// The dump: the state of the game as one JSON object, in the order vostrel-sim prints it.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

class TForm1;

namespace ui {
class Application;
}

namespace sim {

// Appends the state at virtual time `now` to `line` as one line of compact JSON (no newline),
// characters that are not UTF-8 replaced; `sounds` are the sound operations since the last
// dump, already written as SoundJson wrote them and separated by commas. Written field by
// field: a dump every few seconds of a long run costs a few tens of thousands of
// instructions, a document about ten times that.
void AppendDump(std::string& line, std::uint64_t now, TForm1& form, const ui::Application& app,
                std::string_view sounds);

// One sound operation as the dump lists it: [OP,INDEX].
std::string SoundJson(std::string_view op, std::int32_t index);

// The same state as a document; `sounds` is the array of the sound operations, each [OP, INDEX].
nlohmann::ordered_json DumpState(std::uint64_t now, TForm1& form, const ui::Application& app,
                                 nlohmann::ordered_json sounds);

// One line of compact JSON, characters that are not UTF-8 replaced.
std::string DumpLine(const nlohmann::ordered_json& state);

}  // namespace sim
