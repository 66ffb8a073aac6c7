// Keys pressed in the window as the PC's BIOS reports them (interrupt 16h,
// function 00h): scan code of the key's place on a PC/AT keyboard in the
// high byte, its character in the low byte (0 for keys without one). Keys
// that a PC keyboard lacks, and the shift keys alone, are no key press.
// The character follows the window system's layout for letters and
// digits and US shifting for the rest; the program never uses the value.
#pragma once
#include <SDL.h>
#include <stdint.h>

namespace window_display {

// Whether the press is a key for the program, and its BIOS value.
bool bios_key_for(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t modifiers, uint16_t* key);

// Alt+Enter and F11 switch between window and full screen; they are not
// keys for the program.
bool is_full_screen_toggle(SDL_Keycode keycode, uint16_t modifiers);

}  // namespace window_display
