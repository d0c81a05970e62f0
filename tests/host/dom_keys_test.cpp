/*
 * Runs each key through both the browser translation and the SDL translation and holds the two to
 * the same expected code, so that a game sees no difference between the hosts. A second test
 * covers the text a key press brings, which the browser host derives from the reported key name
 * alone.
 */
#include "platform/host/web/dom_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/host/desktop/sdl_keys.h"

namespace {

// One key as the page reports it and as SDL reports it: both hosts must give the game the
// same code.
struct KeyCase {
    // The browser's key value, which follows the layout and the modifiers, whereas code names the
    // physical key whatever the layout.
    const char* key;
    const char* code;
    SDL_Keycode sdlKey;
    SDL_Scancode scancode;
    // Used for the SDL call only. The browser needs no modifiers, because Num Lock already shows
    // in the key value: Numpad4 arrives as "4" or as "ArrowLeft".
    std::uint16_t mod;
    std::uint16_t vk;
};

TEST(VirtualKeyFromDom, GivesTheDesktopHostsCodes) {
    // Shifted letters reach the two sides differently, "Z" from the page but SDLK_z from SDL, and
    // both must give 'Z'. Function keys count up from 112, so F24 is 112 + 23 = 135.
    const KeyCase cases[] = {
        {"a", "KeyA", SDLK_a, SDL_SCANCODE_A, 0, 'A'},
        {"Z", "KeyZ", SDLK_z, SDL_SCANCODE_Z, KMOD_SHIFT, 'Z'},
        {"q", "KeyA", SDLK_q, SDL_SCANCODE_A, 0, 'Q'},  // AZERTY: letters follow the layout
        {"&", "Digit1", SDLK_AMPERSAND, SDL_SCANCODE_1, 0, '1'},  // the digit row by position
        {"0", "Digit0", SDLK_0, SDL_SCANCODE_0, 0, '0'},
        {" ", "Space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, 32},
        {"ArrowLeft", "ArrowLeft", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, 37},
        {"ArrowUp", "ArrowUp", SDLK_UP, SDL_SCANCODE_UP, 0, 38},
        {"ArrowRight", "ArrowRight", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, 39},
        {"ArrowDown", "ArrowDown", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, 40},
        {"Enter", "Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, 13},
        {"Enter", "NumpadEnter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, 13},
        {"Escape", "Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, 27},
        {"Tab", "Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, 9},
        {"Backspace", "Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, 8},
        {"Delete", "Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, 46},
        {"Home", "Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, 36},
        {"End", "End", SDLK_END, SDL_SCANCODE_END, 0, 35},
        {"Alt", "AltLeft", SDLK_LALT, SDL_SCANCODE_LALT, 0, 18},
        {"Shift", "ShiftRight", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0, 16},
        {"Control", "ControlLeft", SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0, 17},
        {"F1", "F1", SDLK_F1, SDL_SCANCODE_F1, 0, 112},
        {"F10", "F10", SDLK_F10, SDL_SCANCODE_F10, 0, 121},
        {"F24", "F24", SDLK_F24, SDL_SCANCODE_F24, 0, 135},
        {"4", "Numpad4", SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NUM, 100},
        {"ArrowLeft", "Numpad4", SDLK_KP_4, SDL_SCANCODE_KP_4, 0, 37},  // Num Lock off
        {"Insert", "Numpad0", SDLK_KP_0, SDL_SCANCODE_KP_0, 0, 45},
        {"+", "NumpadAdd", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_NUM, 107},
        {";", "Semicolon", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0, 186},
        {"-", "Minus", SDLK_MINUS, SDL_SCANCODE_MINUS, 0, 189},
        {"'", "Quote", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0, 222},
        {"\\", "Backslash", SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 0, 220},
        {"<", "IntlBackslash", SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH, 0, 226},
        {"Unidentified", "", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const KeyCase& c = cases[i];
        SCOPED_TRACE(i);
        // Each side is compared with the expected code and not with the other side, so a mistake
        // common to both still fails.
        EXPECT_EQ(host::VirtualKeyFromDom(c.key, c.code), c.vk) << c.key << " " << c.code;
        EXPECT_EQ(host::VirtualKeyFromSdl(c.sdlKey, c.scancode, c.mod), c.vk);
    }
}

// Length is counted in characters, not bytes: e-acute takes two bytes and the euro sign three, yet
// both are returned whole. Longer values such as "Enter" and "Dead" are key names and give no
// text.
TEST(CharacterFromDom, IsTheKeyWhenItIsOneCharacter) {
    EXPECT_EQ(host::CharacterFromDom("?"), "?");
    EXPECT_EQ(host::CharacterFromDom("\xc3\xa9"), "\xc3\xa9");          // e-acute
    EXPECT_EQ(host::CharacterFromDom("\xe2\x82\xac"), "\xe2\x82\xac");  // euro
    EXPECT_EQ(host::CharacterFromDom("Enter"), "");
    EXPECT_EQ(host::CharacterFromDom("Dead"), "");
    EXPECT_EQ(host::CharacterFromDom(""), "");
}

}  // namespace
