#pragma once
// The character a key press types, which SDL's key events do not carry: asked of X's own key
// event, which SDL hands over just before the key event it makes of it.
#include <SDL.h>

#include <optional>
#include <string>

namespace host {

// Asks SDL for X's own events beside its own, where the display is X.
void WatchXKeyPresses();

// For the X key press in an SDL system event: the text (UTF-8) it types with its shift state
// and keyboard layout, Alt and Ctrl aside; empty for a key that types nothing. Nothing for
// any other event.
std::optional<std::string> XKeyPressText(const SDL_Event& e);

}  // namespace host
