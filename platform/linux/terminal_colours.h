// The colours the terminal draws the picture with: which it takes, from
// TERM, COLORTERM and its terminfo entry (the choice here, the asking in
// terminal_terminfo.cpp), and the xterm 256-colour palette that most
// terminals take, with the nearest of its colours to any other.
#pragma once
#include <stdint.h>

namespace terminal_display {

struct Rgb {
    uint8_t red, green, blue;
    bool operator==(const Rgb& other) const {
        return red == other.red && green == other.green && blue == other.blue;
    }
    bool operator!=(const Rgb& other) const { return !(*this == other); }
};

// What the terminal can draw the picture with.
enum class TerminalColours { NONE, PALETTE_256, TRUE_COLOUR };

// From TERM and COLORTERM (nullptr when unset) and what the terminal's
// terminfo entry says: its number of colours (TERMINFO_UNKNOWN when TERM
// has no entry, TERMINFO_NO_COLOURS when the entry names none) and whether
// it declares 24-bit colour (the RGB or Tc flag, or 2^24 colours). No
// TERM, TERM=dumb, or an entry of fewer than 8 colours: NONE. 24-bit where
// COLORTERM is truecolor or 24bit, where terminfo says so, or for a
// terminal known to take it; else the 256 colours that nearly every
// terminal of colour takes.
enum : int { TERMINFO_UNKNOWN = -2, TERMINFO_NO_COLOURS = -1 };
TerminalColours terminal_colours_for(const char* term, const char* colorterm, int terminfo_colours,
                                     bool terminfo_direct_colour);

// The colour of the xterm 256-colour palette nearest to `colour` in linear
// light (least sum of squared differences of linear red, green and blue),
// among the 6x6x6 cube (indexes 16-231, levels 0, 95, 135, 175, 215, 255)
// and the grey ramp (232-255, levels 8 to 238 by 10); the 16 system colours
// are left out, as each terminal shows them its own way.
uint8_t nearest_palette_256(const Rgb& colour);
// What that palette shows for one of those indexes.
Rgb palette_256_colour(uint8_t index);
// The index of a colour of that palette (the nearest one's for any other).
uint8_t palette_256_index(const Rgb& colour);

// Asks the terminal that standard output is, through its terminfo entry,
// and lets terminal_colours_for decide.
TerminalColours terminal_colours_of_output();

}  // namespace terminal_display
