// Keys pressed in the window as BIOS key values, and the keys that switch
// full screen instead.
#include <gtest/gtest.h>

#include "platform/linux/window_keys.h"

namespace {

using namespace window_display;

// One key press and the 16-bit value expected for it: the high byte is the scan code of the key's
// place, the low byte the character, or 0 where the key gives none.
struct KeyCase {
    const char* name;
    // The place of the key on the keyboard, apart from what the layout types there. The AZERTY row
    // needs both: the place of Q gives 10h and the keycode a gives 61h, together 0x1061.
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    // A mask of SDL's KMOD bits, which may be combined. Caps Lock and Shift cancel out for
    // letters, so a with both is 0x1E61 again, not 0x1E41.
    uint16_t modifiers;
    bool is_key;
    // Compared only for rows where is_key is true; the 0 in the other rows is a filler.
    uint16_t bios_value;
};

TEST(WindowKeys, BiosValuesOfKeys) {
    // Modifiers change the low byte and leave the place alone in these letter rows: Ctrl+c keeps
    // 2Eh and turns 63h into 03h, while Alt+x keeps 2Dh with a low byte of 0. Alt+Enter and F11
    // have no row, as they switch full screen in the test below.
    const KeyCase cases[] = {
        {"a", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, true, 0x1E61},
        {"Shift+a", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, true, 0x1E41},
        {"Caps Lock a", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS, true, 0x1E41},
        {"Caps Lock Shift+a", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS | KMOD_RSHIFT, true, 0x1E61},
        {"Ctrl+c", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, true, 0x2E03},
        {"Alt+x", SDL_SCANCODE_X, SDLK_x, KMOD_LALT, true, 0x2D00},
        {"z", SDL_SCANCODE_Z, SDLK_z, KMOD_NONE, true, 0x2C7A},
        // A French layout: the key at the place of Q types a.
        {"AZERTY a", SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, true, 0x1061},
        {"1", SDL_SCANCODE_1, SDLK_1, KMOD_NONE, true, 0x0231},
        {"Shift+1", SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, true, 0x0221},
        {"0", SDL_SCANCODE_0, SDLK_0, KMOD_NONE, true, 0x0B30},
        {"Shift+/", SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_LSHIFT, true, 0x353F},
        {"Shift+'", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, KMOD_LSHIFT, true, 0x2822},
        {"e acute (code page 437 82h)", SDL_SCANCODE_2, 0xE9, KMOD_NONE, true, 0x0382},
        {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, true, 0x3920},
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, true, 0x1C0D},
        {"Ctrl+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, true, 0x1C0A},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, true, 0x1C0D},
        {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, true, 0x011B},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, true, 0x0E08},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, true, 0x0F09},
        {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, true, 0x0F00},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, true, 0x3B00},
        {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, true, 0x4400},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, true, 0x8600},
        {"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, true, 0x4800},
        {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, true, 0x5300},
        {"keypad 8, Num Lock", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, true, 0x4838},
        {"keypad 8", SDL_SCANCODE_KP_8, SDLK_UP, KMOD_NONE, true, 0x4800},
        {"keypad *", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, KMOD_NONE, true, 0x372A},
        // Not keys of a PC keyboard, or shift keys alone.
        {"Left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, false, 0},
        {"Right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, false, 0},
        {"Alt", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, false, 0},
        {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE, false, 0},
        {"Windows key", SDL_SCANCODE_LGUI, SDLK_LGUI, KMOD_LGUI, false, 0},
        {"volume up", SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP, KMOD_NONE, false, 0},
    };
    for (const KeyCase& c : cases) {
        // A value that no row expects, so a call that reports a key without storing its value
        // fails the comparison.
        uint16_t value = 0xDEAD;
        bool is_key = bios_key_for(c.scancode, c.keycode, c.modifiers, &value);
        EXPECT_EQ(is_key, c.is_key) << c.name;
        // When the two flags disagree, the line above has already reported it, and comparing
        // values would only add noise.
        if (is_key && c.is_key) EXPECT_EQ(value, c.bios_value) << c.name << ": " << std::hex << value;
    }
}

// The decision takes the keycode and modifiers but no scancode, so it follows the layout and not
// the key's place.
TEST(WindowKeys, AltEnterAndF11SwitchFullScreen) {
    struct Case {
        SDL_Keycode keycode;
        uint16_t modifiers;
        bool toggles;
    };
    // Either Alt works with either Enter, and F11 needs no modifier and tolerates Shift. The false
    // rows hold the near misses: Enter without Alt, Ctrl+Enter, which the table above expects as
    // 0x1C0A, the neighbouring F10, and Alt with a letter.
    const Case cases[] = {
        {SDLK_RETURN, KMOD_LALT, true},
        {SDLK_RETURN, KMOD_RALT, true},
        {SDLK_KP_ENTER, KMOD_LALT, true},
        {SDLK_F11, KMOD_NONE, true},
        {SDLK_F11, KMOD_LSHIFT, true},
        {SDLK_RETURN, KMOD_NONE, false},
        {SDLK_RETURN, KMOD_LCTRL, false},
        {SDLK_F10, KMOD_NONE, false},
        {SDLK_a, KMOD_LALT, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_full_screen_toggle(c.keycode, c.modifiers), c.toggles) << c.keycode << " " << c.modifiers;
}

}  // namespace
