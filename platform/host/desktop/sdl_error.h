#pragma once
// What the desktop host throws when SDL refuses it something.
#include <SDL.h>

#include <string>

#include "platform/rtl/exception.h"

namespace host {

// Throws rtl::Exception: `what`, then SDL's own reason.
[[noreturn]] inline void FailSdl(const std::string& what) {
    throw rtl::Exception(what + ": " + SDL_GetError());
}

}  // namespace host
