// The resources of the reader tests' program: pictures in the tiny host's two-byte form.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/rtl/resources.h"

namespace rtl {

std::span<const std::uint8_t> FindResource(std::string_view name) {
    static const std::uint8_t small[] = {3, 2};
    static const std::uint8_t icon[] = {32, 32};
    static const std::uint8_t broken[] = {1};
    if (name == "Small.bmp") return small;
    if (name == "Icon.bmp") return icon;
    if (name == "Broken.bmp") return broken;
    return {};
}

}  // namespace rtl
