// Drawing the 320x200 mode-13h screen in a text terminal, as pure pieces:
// where the picture goes among the terminal's cells, the down-scale of a
// frame to the picture's size, and the bytes that change the cells on the
// terminal from the last frame to the next.
//
// A cell shows two pixels, one above the other: U+2580 (upper half block)
// with the upper pixel as foreground and the lower as background, or a
// space in the background colour where both are alike. Cells are taken to
// be twice as tall as wide, so those pixels are square, and the picture is
// given the 4:3 shape of the VGA monitor. Colours are 24-bit SGR codes, or
// for a terminal of 256 colours indexes of its palette (terminal_colours.h).
// Nothing here writes to the terminal, asks for its size or reads the
// environment.
#pragma once
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/terminal_colours.h"

namespace terminal_display {

// The picture's place on the terminal, in cells counted from 0: it is
// `columns` pixels wide and 2 * `rows` pixels high.
struct PictureFit {
    unsigned columns, rows;
    unsigned left_column, top_row;
};

// The largest 4:3 picture that fits the terminal, centred, at most 320
// pixels wide. A size of 0 (not known) counts as 80x24.
PictureFit fit_picture_to_terminal(unsigned terminal_columns, unsigned terminal_rows);

// Down-scales a 320x200 frame of colour indexes, seen through the DAC, to
// target_width x target_height pixels: each target pixel is the average of
// the source area it covers (fractions of pixels at its edges weighed by
// how much of them it covers), taken in linear light and given back in
// sRGB. The stretch that turns 320x200 into a 4:3 shape is part of it.
// The target is at most 320 pixels wide. A scaler keeps the last frame and
// works out again only the target rows that a change since it reaches.
class TerminalPictureScaler {
public:
    TerminalPictureScaler(unsigned target_width, unsigned target_height);
    unsigned target_width() const { return target_width_; }
    unsigned target_height() const { return target_height_; }
    // pixels: 320 * 200 colour indexes; dac_rgb: 256 * 3 levels 0-63;
    // target: target_width * target_height pixels, top row first.
    void scale(const uint8_t* pixels, const uint8_t* dac_rgb, Rgb* target);

private:
    struct TargetColumn {
        unsigned first_source, sources;  // the source columns it covers
        unsigned first_weight;           // their shares, in column_weights_
    };
    struct RowTap {
        unsigned target;  // a target row that takes a share of the source row
        float weight;     // the share, in target rows
    };
    unsigned target_width_, target_height_;
    std::vector<TargetColumn> columns_;         // for each target column
    std::vector<float> column_weights_;
    std::vector<std::vector<RowTap>> row_taps_; // for each source row
    // Linear light: red, green, blue and a lane left unused.
    typedef float LinearColour __attribute__((vector_size(16)));
    std::vector<LinearColour> row_sums_;        // one source row, scaled across
    std::vector<LinearColour> target_sums_;     // the target pixels
    std::vector<bool> target_row_changed_;
    // The last frame, and the target made of it.
    std::vector<uint8_t> previous_pixels_, previous_dac_;
    std::vector<Rgb> previous_target_;
    bool has_previous_ = false;
};

// Two pixels of one cell, as the terminal shows them.
struct Cell {
    Rgb upper, lower;
    bool operator==(const Cell& other) const { return upper == other.upper && lower == other.lower; }
    bool operator!=(const Cell& other) const { return !(*this == other); }
};

// The cells of a target picture: cell (column, row) holds target pixels
// (column, 2 * row) and (column, 2 * row + 1).
void pair_pixels_into_cells(const Rgb* target, unsigned width, unsigned rows, Cell* cells);

// Turns the terminal's picture cells from what it last sent into a new
// frame: only the cells that changed, a cursor move before each run of
// them, and colour codes only where the colour in force must change.
class CellPainter {
public:
    // The terminal's cells are in an unknown state (just cleared, or
    // resized): the next frame is sent whole. With PALETTE_256 the cells'
    // colours must be colours of that palette (palette_256_colour).
    void reset(const PictureFit& fit, unsigned terminal_columns,
               TerminalColours colours = TerminalColours::TRUE_COLOUR);
    // Appends to `bytes` what turns the last frame into `cells` (fit.columns
    // * fit.rows, top row first); appends nothing when they are alike.
    void paint(const Cell* cells, std::string& bytes);

private:
    // Each writes its bytes at `out` and returns their end.
    char* move_cursor(unsigned column, unsigned row, char* out);
    char* set_colours(const Rgb* foreground, const Rgb* background, char* out);
    char* paint_cell(const Cell& cell, char* out);

    PictureFit fit_{};
    unsigned terminal_columns_ = 0;
    TerminalColours colours_ = TerminalColours::TRUE_COLOUR;
    std::vector<Cell> shown_;  // what the terminal shows, when shown_known_
    std::unique_ptr<char[]> scratch_;  // room for the bytes of a whole frame
    bool shown_known_ = false;
    Rgb foreground_{}, background_{};
    bool foreground_known_ = false, background_known_ = false;
    unsigned cursor_column_ = 0, cursor_row_ = 0;  // on the whole terminal
    bool cursor_known_ = false;
};

}  // namespace terminal_display
