// Keys pressed in the window as BIOS key values. The place of a key gives
// its scan code (set 1, as the BIOS reports it with function 00h: grey
// keys like the keypad's, F11 and F12 as an enhanced BIOS gives them); the
// character comes from the layout's key code, with Shift, Caps Lock, Ctrl
// and Alt applied as the BIOS applies them. Left out: Ctrl and Alt with
// keys other than letters, and the dead keys and compose sequences of
// national layouts.
#include "platform/linux/window_keys.h"

#include "platform/pc/cp437.h"

namespace window_display {

namespace {

enum KeyKind : uint8_t {
    NOT_A_KEY,
    PRINTABLE,    // the character from the key code
    FIXED,        // the character of the table, Shift ignored
    NO_CHARACTER, // character 0
    KEYPAD,       // a digit or '.' with Num Lock, else character 0
};

struct PcKey {
    uint8_t scan;
    KeyKind kind;
    char character;
};

// By SDL scan code, which numbers the keys by their place (USB usage).
PcKey pc_key(SDL_Scancode scancode) {
    static const uint8_t LETTER_SCANS[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                             0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                             0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return {LETTER_SCANS[scancode - SDL_SCANCODE_A], PRINTABLE, 0};
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
        return {static_cast<uint8_t>(0x02 + (scancode - SDL_SCANCODE_1)), PRINTABLE, 0};
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
        return {static_cast<uint8_t>(0x3B + (scancode - SDL_SCANCODE_F1)), NO_CHARACTER, 0};
    switch (scancode) {
    case SDL_SCANCODE_RETURN: return {0x1C, FIXED, '\r'};
    case SDL_SCANCODE_KP_ENTER: return {0x1C, FIXED, '\r'};
    case SDL_SCANCODE_ESCAPE: return {0x01, FIXED, 0x1B};
    case SDL_SCANCODE_BACKSPACE: return {0x0E, FIXED, 0x08};
    case SDL_SCANCODE_TAB: return {0x0F, FIXED, '\t'};
    case SDL_SCANCODE_SPACE: return {0x39, FIXED, ' '};
    case SDL_SCANCODE_MINUS: return {0x0C, PRINTABLE, 0};
    case SDL_SCANCODE_EQUALS: return {0x0D, PRINTABLE, 0};
    case SDL_SCANCODE_LEFTBRACKET: return {0x1A, PRINTABLE, 0};
    case SDL_SCANCODE_RIGHTBRACKET: return {0x1B, PRINTABLE, 0};
    case SDL_SCANCODE_BACKSLASH: return {0x2B, PRINTABLE, 0};
    case SDL_SCANCODE_NONUSHASH: return {0x2B, PRINTABLE, 0};
    case SDL_SCANCODE_SEMICOLON: return {0x27, PRINTABLE, 0};
    case SDL_SCANCODE_APOSTROPHE: return {0x28, PRINTABLE, 0};
    case SDL_SCANCODE_GRAVE: return {0x29, PRINTABLE, 0};
    case SDL_SCANCODE_COMMA: return {0x33, PRINTABLE, 0};
    case SDL_SCANCODE_PERIOD: return {0x34, PRINTABLE, 0};
    case SDL_SCANCODE_SLASH: return {0x35, PRINTABLE, 0};
    case SDL_SCANCODE_NONUSBACKSLASH: return {0x56, PRINTABLE, 0};
    case SDL_SCANCODE_F11: return {0x85, NO_CHARACTER, 0};
    case SDL_SCANCODE_F12: return {0x86, NO_CHARACTER, 0};
    case SDL_SCANCODE_INSERT: return {0x52, NO_CHARACTER, 0};
    case SDL_SCANCODE_HOME: return {0x47, NO_CHARACTER, 0};
    case SDL_SCANCODE_PAGEUP: return {0x49, NO_CHARACTER, 0};
    case SDL_SCANCODE_DELETE: return {0x53, NO_CHARACTER, 0};
    case SDL_SCANCODE_END: return {0x4F, NO_CHARACTER, 0};
    case SDL_SCANCODE_PAGEDOWN: return {0x51, NO_CHARACTER, 0};
    case SDL_SCANCODE_RIGHT: return {0x4D, NO_CHARACTER, 0};
    case SDL_SCANCODE_LEFT: return {0x4B, NO_CHARACTER, 0};
    case SDL_SCANCODE_DOWN: return {0x50, NO_CHARACTER, 0};
    case SDL_SCANCODE_UP: return {0x48, NO_CHARACTER, 0};
    case SDL_SCANCODE_KP_DIVIDE: return {0x35, FIXED, '/'};
    case SDL_SCANCODE_KP_MULTIPLY: return {0x37, FIXED, '*'};
    case SDL_SCANCODE_KP_MINUS: return {0x4A, FIXED, '-'};
    case SDL_SCANCODE_KP_PLUS: return {0x4E, FIXED, '+'};
    case SDL_SCANCODE_KP_7: return {0x47, KEYPAD, '7'};
    case SDL_SCANCODE_KP_8: return {0x48, KEYPAD, '8'};
    case SDL_SCANCODE_KP_9: return {0x49, KEYPAD, '9'};
    case SDL_SCANCODE_KP_4: return {0x4B, KEYPAD, '4'};
    case SDL_SCANCODE_KP_5: return {0x4C, KEYPAD, '5'};
    case SDL_SCANCODE_KP_6: return {0x4D, KEYPAD, '6'};
    case SDL_SCANCODE_KP_1: return {0x4F, KEYPAD, '1'};
    case SDL_SCANCODE_KP_2: return {0x50, KEYPAD, '2'};
    case SDL_SCANCODE_KP_3: return {0x51, KEYPAD, '3'};
    case SDL_SCANCODE_KP_0: return {0x52, KEYPAD, '0'};
    case SDL_SCANCODE_KP_PERIOD: return {0x53, KEYPAD, '.'};
    default: return {0, NOT_A_KEY, 0};
    }
}

// What Shift makes of a character on a US keyboard.
char us_shifted(char character) {
    if (character >= 'a' && character <= 'z') return static_cast<char>(character - 'a' + 'A');
    static const char PLAIN[] = "1234567890-=[]\\;',./`";
    static const char SHIFTED[] = "!@#$%^&*()_+{}|:\"<>?~";
    for (int k = 0; PLAIN[k] != 0; ++k)
        if (PLAIN[k] == character) return SHIFTED[k];
    return character;
}

// The character of a key code, as a byte of code page 437 (0 for none).
uint8_t character_of(SDL_Keycode keycode) {
    if (keycode >= 0x20 && keycode <= 0x7E) return static_cast<uint8_t>(keycode);
    if (keycode >= 0x80 && !(keycode & SDLK_SCANCODE_MASK)) {
        int byte = unicode_to_cp437(static_cast<uint32_t>(keycode));
        return byte < 0 ? 0 : static_cast<uint8_t>(byte);
    }
    return 0;
}

}  // namespace

bool bios_key_for(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t modifiers, uint16_t* key) {
    PcKey pc = pc_key(scancode);
    if (pc.kind == NOT_A_KEY) return false;
    bool shift = (modifiers & KMOD_SHIFT) != 0;
    bool ctrl = (modifiers & KMOD_CTRL) != 0;
    bool alt = (modifiers & KMOD_ALT) != 0;
    uint8_t character = static_cast<uint8_t>(pc.character);
    switch (pc.kind) {
    case PRINTABLE: {
        character = character_of(keycode);
        bool letter = character >= 'a' && character <= 'z';
        bool upper = letter && (shift != ((modifiers & KMOD_CAPS) != 0));
        if (letter && alt) character = 0;
        else if (letter && ctrl) character = static_cast<uint8_t>(character & 0x1F);
        else if (upper || (!letter && shift && character < 0x80))
            character = static_cast<uint8_t>(us_shifted(static_cast<char>(character)));
        break;
    }
    case FIXED:
        if (pc.scan == 0x1C && ctrl) character = '\n';
        else if (pc.scan == 0x0F && shift) character = 0;
        break;
    case KEYPAD:
        if ((modifiers & KMOD_NUM) == 0) character = 0;
        break;
    default:
        break;
    }
    *key = static_cast<uint16_t>(pc.scan << 8 | character);
    return true;
}

bool is_full_screen_toggle(SDL_Keycode keycode, uint16_t modifiers) {
    if (keycode == SDLK_F11) return true;
    return (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) != 0;
}

}  // namespace window_display
