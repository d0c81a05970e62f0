/*
 * Feeds hand-made SDL input to the host's translation functions and compares the results with
 * fixed expectations. The checks build on one another: first the mapping from key code, scancode
 * and modifiers to a single key number, then the modifier bits, then whole events that carry both.
 * The helpers fill in SDL_Event structs directly, so nothing passes through SDL's queue and each
 * case stands alone. An empty optional is the expected answer for input that is to be dropped,
 * which is why results are asserted to hold a value before they are read.
 */
#include "platform/host/desktop/sdl_keys.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using host::Event;

// One press as SDL describes it and the code expected for it. The mod field takes SDL's KMOD bits
// and matters for the keypad rows, while a vk of 0 means that the key has no code.
struct KeyCase {
    SDL_Keycode key;
    SDL_Scancode scancode;
    std::uint16_t mod;
    std::uint16_t vk;
};

TEST(VirtualKeyFromSdl, MapsTheKeyboard) {
    // Character key codes overlap the expected codes, so they can't be passed straight through:
    // SDLK_AMPERSAND is 38, the code expected for Up, and SDLK_QUOTE is 39, the one for Right.
    // Left and right modifiers share one code, as do Return and keypad Enter. The two KP_0 rows
    // differ only in KMOD_NUM and expect 96 with it and 45 without.
    const KeyCase cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 0, 'A'},
        {SDLK_z, SDL_SCANCODE_Z, 0, 'Z'},
        {SDLK_q, SDL_SCANCODE_A, 0, 'Q'},  // AZERTY: letters follow the layout
        {SDLK_0, SDL_SCANCODE_0, 0, '0'},
        {SDLK_9, SDL_SCANCODE_9, 0, '9'},
        {SDLK_AMPERSAND, SDL_SCANCODE_1, 0, '1'},  // AZERTY digit row goes by position
        {SDLK_F1, SDL_SCANCODE_F1, 0, 112},
        {SDLK_F12, SDL_SCANCODE_F12, 0, 123},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 0, 37},
        {SDLK_UP, SDL_SCANCODE_UP, 0, 38},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, 39},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 0, 40},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 0, 32},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 0, 13},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, 13},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, 27},
        {SDLK_TAB, SDL_SCANCODE_TAB, 0, 9},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, 8},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 0, 46},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, 0, 45},
        {SDLK_HOME, SDL_SCANCODE_HOME, 0, 36},
        {SDLK_END, SDL_SCANCODE_END, 0, 35},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, 33},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, 34},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 16},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, 16},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0, 17},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0, 17},
        {SDLK_LALT, SDL_SCANCODE_LALT, 0, 18},
        {SDLK_RALT, SDL_SCANCODE_RALT, 0, 18},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NUM, 96},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_NUM, 105},
        {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, KMOD_NUM, 106},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0, 107},
        {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0, 109},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, 110},
        {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0, 111},
        // Without Num Lock the keypad steers like the arrow keys.
        {SDLK_KP_4, SDL_SCANCODE_KP_4, 0, 37},
        {SDLK_KP_6, SDL_SCANCODE_KP_6, 0, 39},
        {SDLK_KP_2, SDL_SCANCODE_KP_2, 0, 40},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, 0, 38},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, 0, 45},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, 46},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0, 186},
        {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 0, 187},
        {SDLK_COMMA, SDL_SCANCODE_COMMA, 0, 188},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 0, 189},
        {SDLK_PERIOD, SDL_SCANCODE_PERIOD, 0, 190},
        {SDLK_SLASH, SDL_SCANCODE_SLASH, 0, 191},
        {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0, 192},
        {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0, 219},
        {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 0, 220},
        {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 0, 221},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0, 222},
        // A keycode outside the table (German o-umlaut) falls back to the key's position.
        {0xF6, SDL_SCANCODE_SEMICOLON, 0, 186},
        {0x0444, SDL_SCANCODE_A, 0, 'A'},  // Cyrillic layout
        {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 0, 0},
    };
    // The message gives all three inputs because a scancode alone doesn't identify a row:
    // SDL_SCANCODE_A and SDL_SCANCODE_KP_0 both occur more than once.
    for (const KeyCase& c : cases)
        EXPECT_EQ(host::VirtualKeyFromSdl(c.key, c.scancode, c.mod), c.vk)
            << SDL_GetScancodeName(c.scancode) << " keycode " << c.key << " mod " << c.mod;
}

// Shift is 1, Ctrl is 2 and Alt is 4, and held modifiers add up: left Shift, right Ctrl and left
// Alt give 1 + 2 + 4 = 7. Num Lock and Caps Lock must leave the result at 0, or code comparing it
// with an exact value would fail while a lock is on.
TEST(ShiftStateFromSdl, SetsOneBitPerModifierWhicheverSide) {
    const std::pair<std::uint16_t, unsigned> cases[] = {
        {KMOD_NONE, 0},
        {KMOD_LSHIFT, 1},
        {KMOD_RSHIFT, 1},
        {KMOD_LCTRL, 2},
        {KMOD_RCTRL, 2},
        {KMOD_LALT, 4},
        {KMOD_RALT, 4},
        {KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT, 7},
        {KMOD_NUM | KMOD_CAPS, 0},
    };
    for (const auto& [mod, bits] : cases) EXPECT_EQ(host::ShiftStateFromSdl(mod), bits) << mod;
}

// Builds a keyboard event. A nonzero repeat marks a press that comes from the key being held down.
SDL_Event Key(Uint32 type, SDL_Keycode key, SDL_Scancode scancode, Uint16 mod, Uint8 repeat) {
    SDL_Event e{};
    e.type = type;
    // The state follows from the type, so a case can't describe a release that claims to be
    // pressed.
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

// A held key yields further KeyDown events equal in type and key to the first, and no releases in
// between. A key without a code, such as volume up, yields no event at all rather than one with
// key 0.
TEST(TranslateSdlEvent, KeyRepeatsArePressesOnlyAndReleasesCarryTheModifiers) {
    auto down = host::TranslateSdlEvent(Key(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE, 0, 0));
    auto repeat = host::TranslateSdlEvent(Key(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE, 0, 1));
    auto up = host::TranslateSdlEvent(
        Key(SDL_KEYUP, SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LSHIFT | KMOD_LCTRL, 0));
    // Stops the test if any result is empty, since the lines below dereference all three.
    ASSERT_TRUE(down && repeat && up);
    EXPECT_EQ(down->type, Event::Type::KeyDown);
    EXPECT_EQ(down->key, 32);
    EXPECT_EQ(repeat->type, Event::Type::KeyDown);
    EXPECT_EQ(repeat->key, 32);
    EXPECT_EQ(up->type, Event::Type::KeyUp);
    EXPECT_EQ(up->key, 37);
    // Left Shift gives 1 and left Ctrl gives 2, together 3, in the same bits that
    // ShiftStateFromSdl returns.
    EXPECT_EQ(up->shift, 3u);
    EXPECT_FALSE(
        host::TranslateSdlEvent(Key(SDL_KEYUP, SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 0, 0)));
}

// SDL's key code is the character the key types unshifted; shifted, only X can tell.
TEST(TranslateSdlEvent, KeyDownsBringTheirUnshiftedCharacter) {
    // An empty text means that the character can't be told from the key code or that there is
    // none. Shift and Caps Lock both empty it, since the code stays that of the plain key: SDLK_g
    // with KMOD_CAPS must not come out as "g". Alt leaves it alone, and F10 types nothing.
    const struct {
        SDL_Keycode key;
        SDL_Scancode scancode;
        std::uint16_t mod;
        const char* text;
    } cases[] = {
        {SDLK_SLASH, SDL_SCANCODE_SLASH, 0, "/"},
        {SDLK_SLASH, SDL_SCANCODE_SLASH, KMOD_LALT, "/"},
        {SDLK_SLASH, SDL_SCANCODE_SLASH, KMOD_RSHIFT, ""},
        {SDLK_g, SDL_SCANCODE_G, KMOD_CAPS, ""},
        {SDLK_g, SDL_SCANCODE_G, 0, "g"},
        {SDLK_F10, SDL_SCANCODE_F10, 0, ""},
    };
    for (const auto& c : cases) {
        auto down = host::TranslateSdlEvent(Key(SDL_KEYDOWN, c.key, c.scancode, c.mod, 0));
        ASSERT_TRUE(down);
        EXPECT_EQ(down->text, c.text) << c.key;
    }
    // The same key without modifiers gives "/" when pressed, so the empty text here comes from its
    // being a release.
    auto up = host::TranslateSdlEvent(Key(SDL_KEYUP, SDLK_SLASH, SDL_SCANCODE_SLASH, 0, 0));
    EXPECT_EQ(up->text, "");
}

// Builds a mouse button event. The clicks argument is SDL's count for the current run of quick
// presses, which keeps rising past 2.
SDL_Event Button(Uint32 type, Uint8 button, Uint8 clicks, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    return e;
}

TEST(TranslateSdlEvent, EverySecondPressOfARunIsADoubleClick) {
    // Odd counts become 1 and even counts become 2, so four quick presses read as single, double,
    // single, double. Passing SDL's count on would give 3 and 4, and capping it at 2 would make
    // the third press a second double click.
    const std::pair<Uint8, int> cases[] = {{1, 1}, {2, 2}, {3, 1}, {4, 2}};
    for (const auto& [sdlClicks, clicks] : cases) {
        auto e = host::TranslateSdlEvent(
            Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, sdlClicks, 120, 340));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->type, Event::Type::MouseDown);
        EXPECT_EQ(e->clicks, clicks) << int(sdlClicks);
        EXPECT_EQ(e->x, 120);
        EXPECT_EQ(e->y, 340);
    }
}

TEST(TranslateSdlEvent, MouseButtonsAndMotion) {
    const std::pair<Uint8, host::MouseButton> buttons[] = {
        {SDL_BUTTON_LEFT, host::MouseButton::Left},
        {SDL_BUTTON_RIGHT, host::MouseButton::Right},
        {SDL_BUTTON_MIDDLE, host::MouseButton::Middle},
    };
    for (const auto& [sdl, button] : buttons) {
        auto up = host::TranslateSdlEvent(Button(SDL_MOUSEBUTTONUP, sdl, 2, 5, 6));
        ASSERT_TRUE(up);
        EXPECT_EQ(up->type, Event::Type::MouseUp);
        EXPECT_EQ(up->button, button);
        EXPECT_EQ(up->x, 5);
        EXPECT_EQ(up->y, 6);
    }
    // Buttons other than left, right and middle have no counterpart in the table above, and a
    // press of one is dropped.
    EXPECT_FALSE(host::TranslateSdlEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 0, 0)));

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 700;
    motion.motion.y = 12;
    auto move = host::TranslateSdlEvent(motion);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->type, Event::Type::MouseMove);
    EXPECT_EQ(move->x, 700);
    EXPECT_EQ(move->y, 12);
}

TEST(TranslateSdlEvent, TextInputIsUtf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The two bytes encode a single character and must come out unchanged, neither decoded nor
    // split into two events.
    std::strcpy(e.text.text, "\xC3\xA5");  // a-ring
    auto text = host::TranslateSdlEvent(e);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->type, Event::Type::TextInput);
    EXPECT_EQ(text->text, "\xC3\xA5");
}

TEST(TranslateSdlEvent, WindowEventsAndQuit) {
    // The second value is the expected event type, or nullopt where the window event is to be
    // dropped. A restored window is reported like an uncovered one, as Expose.
    const std::pair<Uint8, std::optional<Event::Type>> cases[] = {
        {SDL_WINDOWEVENT_EXPOSED, Event::Type::Expose},
        {SDL_WINDOWEVENT_RESTORED, Event::Type::Expose},
        {SDL_WINDOWEVENT_SIZE_CHANGED, Event::Type::Resize},
        {SDL_WINDOWEVENT_FOCUS_GAINED, Event::Type::Activate},
        {SDL_WINDOWEVENT_FOCUS_LOST, std::nullopt},
        {SDL_WINDOWEVENT_MOVED, std::nullopt},
    };
    for (const auto& [sdl, type] : cases) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = sdl;
        // For a size change SDL puts the new width and height in data1 and data2, and the Resize
        // event hands them on as x and y. They are set for the other rows too, where nothing
        // checks them.
        e.window.data1 = 900;
        e.window.data2 = 650;
        auto out = host::TranslateSdlEvent(e);
        // Beyond this line both optionals are filled or both are empty, so reading *type under the
        // check of out is valid.
        ASSERT_EQ(out.has_value(), type.has_value()) << int(sdl);
        if (out) {
            EXPECT_EQ(out->type, *type) << int(sdl);
        }
        if (out && out->type == Event::Type::Resize) {
            EXPECT_EQ(out->x, 900);
            EXPECT_EQ(out->y, 650);
        }
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    auto out = host::TranslateSdlEvent(quit);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->type, Event::Type::Quit);

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    EXPECT_FALSE(host::TranslateSdlEvent(wheel));
}

}  // namespace
