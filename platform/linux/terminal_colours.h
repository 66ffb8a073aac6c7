// The colours the terminal draws the picture with: which it takes, from
// TERM, COLORTERM and its terminfo entry (the choice here, the asking in
// terminal_terminfo.cpp), and the xterm 256-colour palette that most
// terminals take, with the choice of its colours for a picture. Pure
// rules, but for terminal_colours_of_output.
#pragma once
#include <stdint.h>

#include <vector>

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

// The xterm palette of 256 colours, as a terminal that takes no 24-bit
// colour shows the picture: its 6x6x6 cube (indexes 16-231, levels 0, 95,
// 135, 175, 215, 255) and its grey ramp (232-255, levels 8 to 238 by 10).
// The 16 system colours are left out, as each terminal shows them its own
// way.
//
// The colour of each pixel of a picture is chosen perceptually and
// dithered in linear light (PaletteDither), a tile of 4x4 pixels (4 cells
// wide, 2 high) at a time:
// - a pixel wants its colour plus the error carried from the pixels before
//   it in the tile (the light they wanted less the light they got, in
//   linear light), and takes, among the 16 palette colours nearest to it
//   in OKLab, the one nearest to it as OKLab measures differences near the
//   tile's mean colour (its Jacobian there): the eye blends a tile's
//   pixels, and a difference counts as it changes their blend. In the
//   dark, where the nearest colours alone are greys, this is what keeps a
//   hue, with a few tinted pixels among black ones.
// - The error runs along a Hilbert curve through the tile and stops at its
//   edge. Each half of a tile (2x4) is a run of the curve, as is each
//   quarter but one (2x2), so those blocks too show their colours'
//   average closely; and a tile's colours depend on its own pixels alone:
//   a still picture stays still from frame to frame, and a change reaches
//   only the tiles it touches.

// What the palette shows for an index of the cube or the ramp.
Rgb palette_256_colour(uint8_t index);
// The index of a colour of the palette; any other colour is searched.
uint8_t palette_256_index(const Rgb& colour);
// The colour of the cube and the ramp nearest to `colour` in OKLab.
uint8_t nearest_palette_256(const Rgb& colour);

class PaletteDither {
public:
    enum : unsigned { TILE_SIZE = 4 };
    // picture: width * height pixels, top row first; indexes gets the
    // palette index of each. A tile like the last picture's is not worked
    // out again.
    void choose(const Rgb* picture, unsigned width, unsigned height, uint8_t* indexes);

    struct Tables;

private:
    enum : unsigned {
        COLOURS = 240,         // the cube and the ramp
        CANDIDATES = 16,       // the colours a pixel chooses among
        CANDIDATE_LEVELS = 16, // the steps of sRGB a component is looked up by
    };
    void choose_tile(const Rgb* picture, unsigned width, unsigned left, unsigned top, unsigned right,
                     unsigned bottom, const Tables& tables);
    void find_candidates(unsigned key, uint8_t* candidates);

    std::vector<Rgb> last_picture_;
    std::vector<uint8_t> last_indexes_;
    unsigned last_width_ = 0, last_height_ = 0;
    // For each colour of CANDIDATE_LEVELS steps of sRGB in each component,
    // the palette colours nearest to it in OKLab, found at its first use
    // (0: not yet).
    std::vector<uint8_t> candidates_ =
        std::vector<uint8_t>(CANDIDATE_LEVELS * CANDIDATE_LEVELS * CANDIDATE_LEVELS * CANDIDATES);
    // The palette colours through the tile's measure, worked out at their
    // first use in a tile: seen_tile_ counts the tile they were for.
    float seen_[256][3];
    uint32_t seen_tile_[256] = {};
    uint32_t tiles_seen_ = 0;
};

// Asks the terminal that standard output is, through its terminfo entry,
// and lets terminal_colours_for decide.
TerminalColours terminal_colours_of_output();

}  // namespace terminal_display
