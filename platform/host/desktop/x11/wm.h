#pragma once
// What the window manager around a window on X does, asked of X directly where SDL does not tell.
// In a build without X, each finds no X window (stand_ins.cpp).
#include <optional>

#include "platform/ui/geometry.h"

struct SDL_Window;

namespace host {

// False only when the window is on X and no window manager that takes maximize requests
// (an EWMH one) runs there; true when it cannot tell.
bool CanBeMaximizedByWindowManager(SDL_Window* window);

// Where a maximized window belongs on X: the monitor under the pointer (else the primary one,
// else the first), less what the window manager reserves there for its panels and docks (the
// current desktop's _NET_WORKAREA). Nothing when the window is not on X; before there is a
// window, asked on a connection of its own when SDL shows windows on X.
std::optional<ui::Rect> WorkAreaOnX(SDL_Window* window);

// Whether the window's _NET_WM_STATE says maximized both ways. A window manager that takes a
// window asked to open maximized keeps that state in it (and may size the window a little
// later); one that will not maximize it takes the state away as it maps the window.
bool MaximizedOnX(SDL_Window* window);

// Moves and sizes the window in one request and waits until X has done it; SDL learns the
// new place and size from X's notice at its next pump. False (nothing done) when the window is
// not on X. SDL's own move and resize each wait in a loop of round trips for a manager.
bool MoveAndSizeOnX(SDL_Window* window, const ui::Rect& to);

// Gives the window, not yet mapped, a size and leaves its place to the window manager, as for
// any new window (SDL asks for a place of its own). False (nothing done) when not on X.
bool SizeForManagerToPlaceOnX(SDL_Window* window, const ui::Size& size);

// Raises the window and asks the window manager to activate it, with the time of the last
// input to the window (else the server's time now), so that a manager that refuses stale or
// timeless requests takes it. False (nothing done) when the window is not on X.
bool ActivateOnX(SDL_Window* window);

// Once a connection to the X display breaks, Xlib calls this (and then ends the program);
// `what` names the display. Set before the first connection is opened.
void OnLostXDisplay(void (*lost)(const char* what));

}  // namespace host
