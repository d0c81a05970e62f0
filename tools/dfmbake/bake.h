#pragma once
// Bakes binary files into a form description: each line of the form
//     <indent><Property> = {@<name>}
// becomes the description's raw binary block, the file's byte count and then its bytes as
// they are, on the placeholder's line:
//     <indent><Property> = {#615976:SL10...}
// so that reading it takes a copy, not a decoding, and the lines after it keep their numbers.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dfmbake {

// The bytes of the named file, or nothing when there is no file of that name.
using FileSource = std::function<std::optional<std::vector<std::uint8_t>>(const std::string&)>;

// The text with every placeholder replaced. Throws std::runtime_error naming the line for a
// placeholder whose file the source does not have. Lines keep their own line endings.
std::string Bake(std::string_view text, const FileSource& files);

}  // namespace dfmbake
