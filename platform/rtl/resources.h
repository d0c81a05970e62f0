#pragma once
// Resources compiled into the executable at build time: the form description, the pictures
// and the sound bank. The game reads no asset file at run time.
#include <cstdint>
#include <span>
#include <string_view>

namespace rtl {

// The bytes of the named resource (for example "Form1.dfm", "SubLeft.bmp"), or an empty span
// when the program holds no resource of that name.
std::span<const std::uint8_t> FindResource(std::string_view name);

}  // namespace rtl
