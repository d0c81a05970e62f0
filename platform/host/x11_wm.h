#pragma once
// What the X server around a window can do, asked of X directly where SDL does not tell.

struct SDL_Window;

namespace host {

// False only when the window is on X and no window manager that takes maximize requests
// (an EWMH one) runs there; true when it cannot tell.
bool CanBeMaximizedByWindowManager(SDL_Window* window);

}  // namespace host
