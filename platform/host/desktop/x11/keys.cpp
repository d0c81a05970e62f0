#include "platform/host/desktop/x11/keys.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include "platform/host/desktop/x11/window_of.h"
#include "platform/rtl/code_page.h"

namespace host {

void WatchXKeyPresses() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && SDL_strcmp(driver, "x11") == 0) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

std::optional<std::string> XKeyPressText(const SDL_Event& e) {
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    XEvent x = e.syswm.msg->msg.x11.event;
    if (x.type != KeyPress) return std::nullopt;
    // Alt and Ctrl choose no other character: Shift, Caps Lock and AltGr do.
    x.xkey.state &= ~(ControlMask | Mod1Mask);
    KeySym sym = NoSymbol;
    char bytes[8];
    XLookupString(&x.xkey, bytes, sizeof bytes, &sym, nullptr);
    // Latin-1 keysyms are their own code points; the others carry theirs above 0x1000000.
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF))
        return rtl::CodePointToUtf8(sym);
    if (sym >= 0x1000100 && sym <= 0x110FFFF) return rtl::CodePointToUtf8(sym - 0x1000000);
    return std::string();
}

}  // namespace host
