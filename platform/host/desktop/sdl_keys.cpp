/*
 * Turns SDL's input and window events into the platform's own Event, one at a time, keeping no
 * state between calls. TranslateSdlEvent picks the case by event type and fills the fields that
 * case needs. For a key it asks VirtualKeyFromSdl for a code and drops the event when that is 0.
 * The code comes from constant tables and a few ranges, tried in a fixed order where the first
 * match wins.
 */
#include "platform/host/desktop/sdl_keys.h"

namespace host {

namespace {

struct KeyRow {
    SDL_Keycode key;
    std::uint16_t vk;
};

// Several keycodes may share one code: left and right Shift both give 16, Return and keypad Enter
// both give 13, so the side or the pad is lost. The keypad digits here are those of Num Lock on.
constexpr KeyRow kKeys[] = {
    {SDLK_BACKSPACE, 8},     {SDLK_TAB, 9},         {SDLK_CLEAR, 12},
    {SDLK_RETURN, 13},       {SDLK_RETURN2, 13},    {SDLK_KP_ENTER, 13},
    {SDLK_LSHIFT, 16},       {SDLK_RSHIFT, 16},     {SDLK_LCTRL, 17},
    {SDLK_RCTRL, 17},        {SDLK_LALT, 18},       {SDLK_RALT, 18},
    {SDLK_PAUSE, 19},        {SDLK_CAPSLOCK, 20},   {SDLK_ESCAPE, 27},
    {SDLK_SPACE, 32},        {SDLK_PAGEUP, 33},     {SDLK_PAGEDOWN, 34},
    {SDLK_END, 35},          {SDLK_HOME, 36},       {SDLK_LEFT, 37},
    {SDLK_UP, 38},           {SDLK_RIGHT, 39},      {SDLK_DOWN, 40},
    {SDLK_SELECT, 41},       {SDLK_EXECUTE, 43},    {SDLK_PRINTSCREEN, 44},
    {SDLK_INSERT, 45},       {SDLK_DELETE, 46},     {SDLK_HELP, 47},
    {SDLK_LGUI, 91},         {SDLK_RGUI, 92},       {SDLK_APPLICATION, 93},
    {SDLK_SLEEP, 95},        {SDLK_KP_0, 96},       {SDLK_KP_1, 97},
    {SDLK_KP_2, 98},         {SDLK_KP_3, 99},       {SDLK_KP_4, 100},
    {SDLK_KP_5, 101},        {SDLK_KP_6, 102},      {SDLK_KP_7, 103},
    {SDLK_KP_8, 104},        {SDLK_KP_9, 105},      {SDLK_KP_MULTIPLY, 106},
    {SDLK_KP_PLUS, 107},     {SDLK_KP_MINUS, 109},  {SDLK_KP_PERIOD, 110},
    {SDLK_KP_DECIMAL, 110},  {SDLK_KP_DIVIDE, 111}, {SDLK_F1, 112},
    {SDLK_F2, 113},          {SDLK_F3, 114},        {SDLK_F4, 115},
    {SDLK_F5, 116},          {SDLK_F6, 117},        {SDLK_F7, 118},
    {SDLK_F8, 119},          {SDLK_F9, 120},        {SDLK_F10, 121},
    {SDLK_F11, 122},         {SDLK_F12, 123},       {SDLK_F13, 124},
    {SDLK_F14, 125},         {SDLK_F15, 126},       {SDLK_F16, 127},
    {SDLK_F17, 128},         {SDLK_F18, 129},       {SDLK_F19, 130},
    {SDLK_F20, 131},         {SDLK_F21, 132},       {SDLK_F22, 133},
    {SDLK_F23, 134},         {SDLK_F24, 135},       {SDLK_NUMLOCKCLEAR, 144},
    {SDLK_SCROLLLOCK, 145},  {SDLK_SEMICOLON, 186}, {SDLK_EQUALS, 187},
    {SDLK_PLUS, 187},        {SDLK_COMMA, 188},     {SDLK_MINUS, 189},
    {SDLK_PERIOD, 190},      {SDLK_SLASH, 191},     {SDLK_BACKQUOTE, 192},
    {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220}, {SDLK_RIGHTBRACKET, 221},
    {SDLK_QUOTE, 222},
};

// Keys by position, for layouts whose keycodes are not in the table above.
struct ScanRow {
    SDL_Scancode scancode;
    std::uint16_t vk;
};

// Searched last. On a German layout the ö key has keycode 0xF6, which is in no table, but it sits
// at SDL_SCANCODE_SEMICOLON and so gives 186.
constexpr ScanRow kScans[] = {
    {SDL_SCANCODE_SEMICOLON, 186},      {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_COMMA, 188},          {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_PERIOD, 190},         {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_GRAVE, 192},          {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_BACKSLASH, 220},      {SDL_SCANCODE_NONUSHASH, 220},
    {SDL_SCANCODE_RIGHTBRACKET, 221},   {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_NONUSBACKSLASH, 226},
};

// The keypad without Num Lock.
constexpr KeyRow kKeypadNavigation[] = {
    {SDLK_KP_0, 45}, {SDLK_KP_1, 35}, {SDLK_KP_2, 40},      {SDLK_KP_3, 34},
    {SDLK_KP_4, 37}, {SDLK_KP_5, 12}, {SDLK_KP_6, 39},      {SDLK_KP_7, 36},
    {SDLK_KP_8, 38}, {SDLK_KP_9, 33}, {SDLK_KP_PERIOD, 46},
};

// Any button but right and middle comes out as Left, so callers must first turn others away with
// KnownButton, or a side button would act as a left click.
MouseButton ButtonFromSdl(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_RIGHT:
            return MouseButton::Right;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::Middle;
        default:
            return MouseButton::Left;
    }
}

bool KnownButton(Uint8 b) {
    return b == SDL_BUTTON_LEFT || b == SDL_BUTTON_RIGHT || b == SDL_BUTTON_MIDDLE;
}

}  // namespace

std::uint16_t VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode, std::uint16_t mod) {
    // SDL numbers the positions 1 to 9 in a row and puts 0 after 9, so 0 needs its own test.
    // SDL_SCANCODE_3 gives '1' + 2, which is 51.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<std::uint16_t>('1' + (scancode - SDL_SCANCODE_1));
    if (scancode == SDL_SCANCODE_0) return '0';
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<std::uint16_t>('A' + (key - SDLK_a));
    // Must come before kKeys, which lists the same keypad keys: keypad 7 gives 36 here with Num
    // Lock off, and 103 from kKeys with it on. The keypad's operators are not in the small table
    // and go on to kKeys either way.
    if (!(mod & KMOD_NUM))
        for (const KeyRow& row : kKeypadNavigation)
            if (row.key == key) return row.vk;
    for (const KeyRow& row : kKeys)
        if (row.key == key) return row.vk;
    // Reached when the keycode is neither a Latin letter nor in kKeys, as on a Cyrillic layout;
    // the key then counts as the US letter at its position.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<std::uint16_t>('A' + (scancode - SDL_SCANCODE_A));
    for (const ScanRow& row : kScans)
        if (row.scancode == scancode) return row.vk;
    return 0;
}

// Each of the three KMOD masks covers the left and the right key, so either one sets the bit. Num
// Lock and Caps Lock leave no trace in the result.
unsigned ShiftStateFromSdl(std::uint16_t mod) {
    unsigned shift = 0;
    if (mod & KMOD_SHIFT) shift |= kShift;
    if (mod & KMOD_CTRL) shift |= kCtrl;
    if (mod & KMOD_ALT) shift |= kAlt;
    return shift;
}

std::optional<Event> TranslateSdlEvent(const SDL_Event& e) {
    Event out;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (!KnownButton(e.button.button)) return std::nullopt;
            out.type =
                e.type == SDL_MOUSEBUTTONDOWN ? Event::Type::MouseDown : Event::Type::MouseUp;
            out.x = e.button.x;
            out.y = e.button.y;
            out.button = ButtonFromSdl(e.button.button);
            // A release gets 1 whatever its count. The test for more than 0 is needed because 0 %
            // 2 is also 0, which would make a count of 0 a double click.
            out.clicks =
                e.type == SDL_MOUSEBUTTONDOWN && e.button.clicks > 0 && e.button.clicks % 2 == 0
                    ? 2
                    : 1;
            // SDL's mouse events hold no modifiers, unlike its key events, so the state is the one
            // at the time of translation.
            out.shift = ShiftStateFromSdl(static_cast<std::uint16_t>(SDL_GetModState()));
            return out;
        case SDL_MOUSEMOTION:
            out.type = Event::Type::MouseMove;
            out.x = e.motion.x;
            out.y = e.motion.y;
            out.shift = ShiftStateFromSdl(static_cast<std::uint16_t>(SDL_GetModState()));
            return out;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            out.type = e.type == SDL_KEYDOWN ? Event::Type::KeyDown : Event::Type::KeyUp;
            out.key = VirtualKeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod);
            if (out.key == 0) return std::nullopt;
            out.shift = ShiftStateFromSdl(e.key.keysym.mod);
            // Text is limited to printable ASCII: Backspace is 8, Delete is 0x7F, and arrow keys
            // have far larger keycodes. Ctrl is not tested, so Ctrl+A brings "a" together with
            // kCtrl. Code and text can differ: the French key that types & gives key 49 and text
            // "&".
            if (e.type == SDL_KEYDOWN && !(e.key.keysym.mod & (KMOD_SHIFT | KMOD_CAPS)) &&
                e.key.keysym.sym >= 0x20 && e.key.keysym.sym < 0x7F)
                out.text = static_cast<char>(e.key.keysym.sym);
            return out;
        case SDL_TEXTINPUT:
            out.type = Event::Type::TextInput;
            out.text = e.text.text;
            if (out.text.empty()) return std::nullopt;
            return out;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                    out.type = Event::Type::Expose;
                    return out;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Every change of size, by the user, the window manager or a maximize.
                    out.type = Event::Type::Resize;
                    // For a resize, x and y hold the new width and height, not a position.
                    out.x = e.window.data1;
                    out.y = e.window.data2;
                    return out;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    out.type = Event::Type::Activate;
                    return out;
                default:
                    return std::nullopt;
            }
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The texture's content may be gone; a full repaint uploads it again.
            out.type = Event::Type::Expose;
            return out;
        case SDL_QUIT:
            out.type = Event::Type::Quit;
            return out;
        default:
            return std::nullopt;
    }
}

}  // namespace host
