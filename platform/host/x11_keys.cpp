/*
 * Finds the text of a key press from the raw X event, which SDL passes on once WatchXKeyPresses
 * has enabled it. XKeyPressText looks up the keysym without Ctrl and Alt and encodes it as UTF-8.
 */
#include "platform/host/x11_keys.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
#include <X11/Xutil.h>
#endif

namespace host {

#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
namespace {

// Encodes one code point: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC. Above 0x10FFFF the
// result is empty.
std::string Utf8(unsigned long c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

void WatchXKeyPresses() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL leaves these system events off by default.
    if (driver && SDL_strcmp(driver, "x11") == 0) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// Nothing means the event is no X key press; an empty string means a key press that gives no
// character handled here, such as an arrow key.
std::optional<std::string> XKeyPressText(const SDL_Event& e) {
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    // A copy, so that clearing modifiers leaves SDL's event as it was.
    XEvent x = e.syswm.msg->msg.x11.event;
    if (x.type != KeyPress) return std::nullopt;
    // Alt and Ctrl choose no other character: Shift, Caps Lock and AltGr do.
    x.xkey.state &= ~(ControlMask | Mod1Mask);
    KeySym sym = NoSymbol;
    char bytes[8];
    XLookupString(&x.xkey, bytes, sizeof bytes, &sym, nullptr);
    // Latin-1 keysyms are their own code points; the others carry theirs above 0x1000000.
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) return Utf8(sym);
    if (sym >= 0x1000100 && sym <= 0x110FFFF) return Utf8(sym - 0x1000000);
    return std::string();
}

#else

void WatchXKeyPresses() {}

std::optional<std::string> XKeyPressText(const SDL_Event&) { return std::nullopt; }

#endif

}  // namespace host
