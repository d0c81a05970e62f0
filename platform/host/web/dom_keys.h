#pragma once
// Page keyboard events to the platform's virtual-key codes, for the browser host. Plain C++
// so that the desktop build tests it beside the SDL table.
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// The Windows virtual-key code of a page key event, from its `key` (what the layout makes of
// the key) and `code` (its position), or 0 for a key the platform does not know. The same
// codes as the desktop host gives: letters follow the layout, the digit row and the
// punctuation keys go by position, and the keypad without Num Lock (whose `key` then names a
// navigation key) acts as the navigation keys.
std::uint16_t VirtualKeyFromDom(std::string_view key, std::string_view code);

// The character a page key event types (its `key` when that is one character), or empty.
std::string CharacterFromDom(std::string_view key);

}  // namespace host
