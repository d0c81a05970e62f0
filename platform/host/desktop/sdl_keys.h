#pragma once
// SDL input to the platform's events. Only the SDL host and its tests include this.
#include <SDL.h>

#include <cstdint>
#include <optional>

#include "platform/ui/host.h"

namespace host {

// The Windows virtual-key code of a key, or 0 for a key the platform does not know. Letters
// follow the keyboard layout (the key's keycode); the digit row, and keys whose keycode is
// not a known one, go by their position (the scancode). Without Num
// Lock the keypad acts as the navigation keys.
std::uint16_t VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode, std::uint16_t mod);

// The event's shift bits (kShift, kCtrl, kAlt) from SDL's modifier state.
unsigned ShiftStateFromSdl(std::uint16_t mod);

// The platform event for an SDL event, or nothing for one the platform ignores (unknown keys,
// extra mouse buttons, wheel, IME editing, ...). Key repeats are key downs; a key down
// without Shift or Caps Lock brings the character its key types (SDL's key code), one with
// them none: SDL does not know the shifted one. Of a run of
// presses, SDL counts every one; the platform reports every second one as a double click, so an
// even count becomes clicks 2 and an odd one clicks 1. Mouse events take their shift bits
// from SDL's current modifier state.
std::optional<Event> TranslateSdlEvent(const SDL_Event& e);

}  // namespace host
