/*
 * Turns the two strings of a page key event into a virtual-key code, and its key string into typed
 * text. VirtualKeyFromDom tries its rules in a fixed order and the first match wins: the digit row
 * by position, letters and punctuation by layout, then the position table and, last, the letter
 * positions. It holds no state, so each event is judged by itself.
 */
#include "platform/host/web/dom_keys.h"

namespace host {

namespace {

struct NameRow {
    std::string_view name;
    std::uint16_t vk;
};

// By position; the keypad's digits only while Num Lock is on (see kKeypadNavigation).
constexpr NameRow kCodes[] = {
    {"Backspace", 8},
    {"Tab", 9},
    {"NumpadClear", 12},
    {"Enter", 13},
    {"NumpadEnter", 13},
    {"ShiftLeft", 16},
    {"ShiftRight", 16},
    {"ControlLeft", 17},
    {"ControlRight", 17},
    {"AltLeft", 18},
    {"AltRight", 18},
    {"Pause", 19},
    {"CapsLock", 20},
    {"Escape", 27},
    {"Space", 32},
    {"PageUp", 33},
    {"PageDown", 34},
    {"End", 35},
    {"Home", 36},
    {"ArrowLeft", 37},
    {"ArrowUp", 38},
    {"ArrowRight", 39},
    {"ArrowDown", 40},
    {"Select", 41},
    {"PrintScreen", 44},
    {"Insert", 45},
    {"Delete", 46},
    {"Help", 47},
    {"MetaLeft", 91},
    {"MetaRight", 92},
    {"ContextMenu", 93},
    {"Sleep", 95},
    {"Numpad0", 96},
    {"Numpad1", 97},
    {"Numpad2", 98},
    {"Numpad3", 99},
    {"Numpad4", 100},
    {"Numpad5", 101},
    {"Numpad6", 102},
    {"Numpad7", 103},
    {"Numpad8", 104},
    {"Numpad9", 105},
    {"NumpadMultiply", 106},
    {"NumpadAdd", 107},
    {"NumpadSubtract", 109},
    {"NumpadDecimal", 110},
    {"NumpadDivide", 111},
    {"NumLock", 144},
    {"ScrollLock", 145},
    {"Semicolon", 186},
    {"Equal", 187},
    {"Comma", 188},
    {"Minus", 189},
    {"Period", 190},
    {"Slash", 191},
    {"Backquote", 192},
    {"BracketLeft", 219},
    {"Backslash", 220},
    {"BracketRight", 221},
    {"Quote", 222},
    {"IntlBackslash", 226},
};

// What the keypad's keys are called without Num Lock.
constexpr NameRow kKeypadNavigation[] = {
    {"Insert", 45},    {"End", 35},    {"ArrowDown", 40},  {"PageDown", 34},
    {"ArrowLeft", 37}, {"Clear", 12},  {"ArrowRight", 39}, {"Home", 36},
    {"ArrowUp", 38},   {"PageUp", 33}, {"Delete", 46},
};

// Punctuation by what the layout makes of the key, as the desktop host takes SDL's keycodes.
constexpr NameRow kPunctuation[] = {
    {";", 186}, {"=", 187}, {"+", 187}, {",", 188},  {"-", 189}, {".", 190},
    {"/", 191}, {"`", 192}, {"[", 219}, {"\\", 220}, {"]", 221}, {"'", 222},
};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::uint16_t VirtualKeyFromDom(std::string_view key, std::string_view code) {
    // The digit row goes first, by position: Shift and 1 may give the key "!", but Digit1 still
    // yields '1', which is 49.
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return static_cast<std::uint16_t>(code[5]);
    // Clearing bit 0x20 makes the letter upper case: 'a' is 0x61 and becomes 0x41, code 65,
    // whether Shift is held or not.
    if (key.size() == 1 && IsAsciiLetter(key[0])) return static_cast<std::uint16_t>(key[0] & ~0x20);
    // Keypad keys skip the punctuation table, or the "." of NumpadDecimal would become 190 instead
    // of 110. Numpad7 with the key "Home" gives 36; with the key "7" it finds no navigation row
    // and gets 103 from kCodes.
    const bool keypad = code.substr(0, 6) == "Numpad";
    if (keypad)
        for (const NameRow& row : kKeypadNavigation)
            if (row.name == key) return row.vk;
    if (!keypad)
        for (const NameRow& row : kPunctuation)
            if (row.name == key) return row.vk;
    if (code.size() == 2 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9')
        return static_cast<std::uint16_t>(112 + (code[1] - '1'));
    // F10 to F24: "F12" makes n 12 and the code 123. F25 to F29 pass the pattern but not the
    // limit, match no later rule and end as 0.
    if (code.size() == 3 && code[0] == 'F' && code[1] >= '1' && code[1] <= '2' && code[2] >= '0' &&
        code[2] <= '9') {
        const int n = (code[1] - '0') * 10 + (code[2] - '0');
        if (n <= 24) return static_cast<std::uint16_t>(111 + n);
    }
    // Also catches punctuation keys whose character is not in kPunctuation: Shift with Semicolon
    // types ":" and still gives 186.
    for (const NameRow& row : kCodes)
        if (row.name == code) return row.vk;
    // Reached when the layout types no ASCII letter here, as a Cyrillic one does: KeyA then counts
    // as 'A'.
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<std::uint16_t>(code[3]);
    return 0;
}

std::string CharacterFromDom(std::string_view key) {
    if (key.empty()) return {};
    // One code point: a lead byte and its continuation bytes, which UTF-8 counts in the lead.
    const auto lead = static_cast<unsigned char>(key[0]);
    // Named keys fail the length test: "Enter" starts with an ASCII byte, so one byte is expected,
    // but it has five. An "é" has lead byte 0xC3 and two bytes, and passes.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return key.size() == length ? std::string(key) : std::string();
}

}  // namespace host
