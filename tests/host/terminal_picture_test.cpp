// The terminal's picture: its fit to terminal sizes, the area down-scale
// in linear light, and the bytes that paint changed cells, read back
// through a small model of a terminal that keeps the cells it is sent.
#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <string>
#include <vector>

#include "platform/linux/terminal_picture.h"
#include "platform/pc/display.h"

namespace {

using namespace terminal_display;

TEST(TerminalFit, TableOfTerminalSizes) {
    struct Case { unsigned columns, rows; PictureFit fit; };
    const Case cases[] = {
        {80, 24, {64, 24, 8, 0}},       // 64 x 48 pixels: 4:3 exactly
        {160, 50, {133, 50, 13, 0}},
        {200, 60, {160, 60, 20, 0}},
        {80, 25, {67, 25, 6, 0}},
        {40, 40, {40, 15, 0, 12}},      // narrow: the width decides
        {64, 24, {64, 24, 0, 0}},
        {400, 200, {320, 120, 40, 40}}, // never wider than the screen's 320 pixels
        {0, 0, {64, 24, 8, 0}},         // size not known: 80 x 24
        {1, 1, {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        PictureFit fit = fit_picture_to_terminal(c.columns, c.rows);
        EXPECT_EQ(fit.columns, c.fit.columns) << c.columns << "x" << c.rows;
        EXPECT_EQ(fit.rows, c.fit.rows) << c.columns << "x" << c.rows;
        EXPECT_EQ(fit.left_column, c.fit.left_column) << c.columns << "x" << c.rows;
        EXPECT_EQ(fit.top_row, c.fit.top_row) << c.columns << "x" << c.rows;
    }
}

TEST(TerminalFit, EverySizeFitsCentredAtFourToThree) {
    for (unsigned columns = 8; columns <= 330; columns += 7) {
        for (unsigned rows = 4; rows <= 130; rows += 3) {
            PictureFit fit = fit_picture_to_terminal(columns, rows);
            ASSERT_LE(fit.left_column + fit.columns, columns);
            ASSERT_LE(fit.top_row + fit.rows, rows);
            // Centred: the bars on either side differ by one cell at most.
            EXPECT_LE(columns - fit.columns - 2 * fit.left_column, 1u);
            EXPECT_LE(rows - fit.rows - 2 * fit.top_row, 1u);
            // One side touches the terminal's edge (or the 320-pixel limit).
            EXPECT_TRUE(fit.columns == columns || fit.rows == rows || fit.columns == 320);
            // Square pixels, two to a cell: width over height 4:3 to within
            // the rounding of one pixel.
            double shape = static_cast<double>(fit.columns) / (2.0 * fit.rows);
            EXPECT_NEAR(shape, 4.0 / 3.0, 4.0 / 3.0 * (1.0 / fit.columns + 1.0 / (2 * fit.rows)) + 1e-9)
                << columns << "x" << rows;
        }
    }
}

// A frame of colour indexes and a DAC, built by hand.
struct Frame {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    std::vector<uint8_t> dac = std::vector<uint8_t>(DAC_ENTRIES * 3, 0);
    void set_colour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
        dac[index * 3] = red, dac[index * 3 + 1] = green, dac[index * 3 + 2] = blue;
    }
    uint8_t& at(unsigned x, unsigned y) { return pixels[y * SCREEN_WIDTH + x]; }
};

std::vector<Rgb> scaled(Frame& frame, unsigned width, unsigned height) {
    TerminalPictureScaler scaler(width, height);
    std::vector<Rgb> target(width * height);
    scaler.scale(frame.pixels.data(), frame.dac.data(), target.data());
    return target;
}

uint8_t srgb_of_linear(double value) {
    double encoded = value <= 0.0031308 ? value * 12.92 : 1.055 * pow(value, 1 / 2.4) - 0.055;
    return static_cast<uint8_t>(lround(encoded * 255));
}

TEST(TerminalScale, DacLevelsToSrgb) {
    EXPECT_EQ(dac_level_to_8bit(0), 0);
    EXPECT_EQ(dac_level_to_8bit(63), 255);
    EXPECT_EQ(dac_level_to_8bit(32), 130);
    EXPECT_EQ(dac_level_to_8bit(1), 4);
    EXPECT_EQ(dac_level_to_8bit(48), 195);  // as the window and ecc16-pcx take it
    EXPECT_EQ(dac_level_to_8bit(64 + 63), 255);  // the DAC keeps 6 bits
}

TEST(TerminalScale, UniformFrameKeepsItsColourAtEverySize) {
    const unsigned sizes[][2] = {{64, 48}, {133, 100}, {160, 120}, {320, 240}, {1, 2}, {67, 50}};
    const uint8_t levels[][3] = {{63, 63, 63}, {0, 0, 0}, {1, 2, 3}, {40, 12, 63}, {21, 42, 7}};
    for (const auto& level : levels) {
        Frame frame;
        for (uint8_t& pixel : frame.pixels) pixel = 77;
        frame.set_colour(77, level[0], level[1], level[2]);
        const Rgb expected = {dac_level_to_8bit(level[0]), dac_level_to_8bit(level[1]),
                              dac_level_to_8bit(level[2])};
        for (const auto& size : sizes) {
            std::vector<Rgb> target = scaled(frame, size[0], size[1]);
            for (const Rgb& pixel : target) ASSERT_EQ(pixel, expected) << size[0] << "x" << size[1];
        }
    }
}

TEST(TerminalScale, EdgesAreAveragedInLinearLight) {
    // Left half black, right half white; at 133 pixels the edge at source
    // column 160 falls in the middle of target column 66.
    Frame frame;
    frame.set_colour(1, 63, 63, 63);
    for (unsigned y = 0; y < SCREEN_HEIGHT; ++y)
        for (unsigned x = 160; x < SCREEN_WIDTH; ++x) frame.at(x, y) = 1;
    std::vector<Rgb> target = scaled(frame, 133, 100);
    const uint8_t half_light = srgb_of_linear(0.5);  // 188, where an sRGB mean gives 128
    EXPECT_EQ(half_light, 188);
    for (unsigned y = 0; y < 100; ++y) {
        for (unsigned x = 0; x < 133; ++x) {
            const uint8_t expected = x < 66 ? 0 : x == 66 ? half_light : 255;
            ASSERT_EQ(target[y * 133 + x], (Rgb{expected, expected, expected})) << x << "," << y;
        }
    }
}

TEST(TerminalScale, EachTargetPixelAveragesTheAreaItCovers) {
    // At 64 x 40 each target pixel covers exactly 5 x 5 source pixels. A
    // fixture of single lit pixels and one coloured block.
    Frame frame;
    frame.set_colour(1, 63, 63, 63);
    frame.set_colour(2, 63, 0, 0);
    frame.at(0, 0) = 1;                                      // 1 of 25 in (0, 0)
    frame.at(12, 7) = 1, frame.at(13, 8) = 1;                // 2 of 25 in (2, 1)
    for (unsigned y = 100; y < 110; ++y)
        for (unsigned x = 300; x < 305; ++x) frame.at(x, y) = 2;  // all of (60, 20) and (60, 21)
    std::vector<Rgb> target = scaled(frame, 64, 40);
    const uint8_t one = srgb_of_linear(1.0 / 25), two = srgb_of_linear(2.0 / 25);
    for (unsigned y = 0; y < 40; ++y) {
        for (unsigned x = 0; x < 64; ++x) {
            Rgb expected = {0, 0, 0};
            if (x == 0 && y == 0) expected = {one, one, one};
            if (x == 2 && y == 1) expected = {two, two, two};
            if (x == 60 && (y == 20 || y == 21)) expected = {255, 0, 0};
            ASSERT_EQ(target[y * 64 + x], expected) << x << "," << y;
        }
    }
    // The 4:3 stretch: at 64 x 48 a target row covers 25/6 source rows, so
    // a lit source row 0 gives 6/25 of its light to target row 0 only.
    Frame rows;
    rows.set_colour(1, 63, 63, 63);
    for (unsigned x = 0; x < SCREEN_WIDTH; ++x) rows.at(x, 0) = 1;
    std::vector<Rgb> stretched = scaled(rows, 64, 48);
    const uint8_t share = srgb_of_linear(6.0 / 25);
    EXPECT_EQ(stretched[0], (Rgb{share, share, share}));
    EXPECT_EQ(stretched[64], (Rgb{0, 0, 0}));
}

TEST(TerminalScale, FrameAfterFrameAsIfEachWereTheFirst) {
    // One scaler takes a run of frames (rows changed, colours changed,
    // nothing changed, a flow's band of like rows); each comes out as a
    // fresh scaler makes it.
    std::mt19937 random(9);
    Frame frame;
    for (uint8_t& pixel : frame.pixels) pixel = static_cast<uint8_t>(random());
    for (uint8_t& level : frame.dac) level = static_cast<uint8_t>(random() % 64);
    const unsigned sizes[][2] = {{133, 100}, {64, 48}, {320, 240}};
    for (const auto& size : sizes) {
        TerminalPictureScaler kept(size[0], size[1]);
        std::vector<Rgb> target(size[0] * size[1]);
        for (int step = 0; step < 12; ++step) {
            if (step % 4 == 1) {
                unsigned first = random() % SCREEN_HEIGHT, count = random() % 30;
                for (unsigned y = first; y < first + count && y < SCREEN_HEIGHT; ++y)
                    for (unsigned x = 0; x < SCREEN_WIDTH; ++x) frame.at(x, y) = static_cast<uint8_t>(random());
            } else if (step % 4 == 2) {
                frame.dac[random() % frame.dac.size()] = static_cast<uint8_t>(random() % 64);
            } else if (step % 4 == 3) {
                unsigned band = random() % SCREEN_HEIGHT;
                for (unsigned y = 0; y < band; ++y)
                    for (unsigned x = 0; x < SCREEN_WIDTH; ++x) frame.at(x, y) = frame.at(x, band);
            }
            kept.scale(frame.pixels.data(), frame.dac.data(), target.data());
            ASSERT_EQ(target, scaled(frame, size[0], size[1])) << size[0] << "x" << size[1] << ", step " << step;
        }
    }
}

TEST(TerminalScale, CellsPairRowsTwoByTwo) {
    const Rgb target[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0},
                          {5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0}};
    Cell cells[4];
    pair_pixels_into_cells(target, 2, 2, cells);
    EXPECT_EQ(cells[0], (Cell{{1, 0, 0}, {3, 0, 0}}));
    EXPECT_EQ(cells[1], (Cell{{2, 0, 0}, {4, 0, 0}}));
    EXPECT_EQ(cells[2], (Cell{{5, 0, 0}, {7, 0, 0}}));
    EXPECT_EQ(cells[3], (Cell{{6, 0, 0}, {8, 0, 0}}));
}

// A terminal as far as the painter uses one: cursor position (CUP, CUF),
// 24-bit or 256-colour foreground and background, and cells of U+2580 or a space. Line
// wrap is off: a character at the last column leaves the cursor there.
class TerminalModel {
public:
    TerminalModel(unsigned columns, unsigned rows) : columns_(columns), rows_(rows), cells_(columns * rows) {}

    // Takes bytes; fails the test on anything it does not know.
    void take(const std::string& bytes) {
        for (size_t k = 0; k < bytes.size();) {
            if (bytes[k] == '\x1b') {
                ASSERT_LT(k + 1, bytes.size());
                ASSERT_EQ(bytes[k + 1], '[');
                size_t end = k + 2;
                while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
                ASSERT_LT(end, bytes.size());
                control(bytes.substr(k + 2, end - k - 2), bytes[end]);
                ++controls_;
                k = end + 1;
            } else if (bytes.compare(k, 3, "\xE2\x96\x80") == 0) {
                put(Cell{foreground_, background_});
                k += 3;
            } else {
                ASSERT_EQ(bytes[k], ' ') << "at byte " << k;
                put(Cell{background_, background_});
                k += 1;
            }
        }
    }
    const Cell& at(unsigned column, unsigned row) const { return cells_[row * columns_ + column]; }
    unsigned controls() const { return controls_; }
    unsigned palette_codes() const { return palette_codes_; }
    unsigned characters() const { return characters_; }
    void clear_counts() { controls_ = characters_ = 0; }

private:
    static std::vector<unsigned> numbers(const std::string& parameters) {
        std::vector<unsigned> values;
        size_t start = 0;
        while (start <= parameters.size()) {
            size_t end = parameters.find(';', start);
            if (end == std::string::npos) end = parameters.size();
            values.push_back(end > start ? std::stoul(parameters.substr(start, end - start)) : 0);
            start = end + 1;
        }
        return values;
    }
    void control(const std::string& parameters, char final_byte) {
        std::vector<unsigned> values = numbers(parameters);
        if (final_byte == 'H') {
            ASSERT_EQ(values.size(), 2u);
            row_ = values[0] - 1, column_ = values[1] - 1;
            ASSERT_LT(row_, rows_);
            ASSERT_LT(column_, columns_);
        } else if (final_byte == 'C') {
            column_ += values[0] == 0 ? 1 : values[0];
            ASSERT_LT(column_, columns_);
        } else if (final_byte == 'm') {
            for (size_t k = 0; k < values.size();) {
                ASSERT_TRUE(values[k] == 38 || values[k] == 48) << parameters;
                ASSERT_LE(k + 3, values.size());
                if (values[k + 1] == 5) {
                    ASSERT_GE(values[k + 2], 16u) << "a system colour";
                    ASSERT_LE(values[k + 2], 255u);
                    ++palette_codes_;
                    (values[k] == 38 ? foreground_ : background_) =
                        palette_256_colour(static_cast<uint8_t>(values[k + 2]));
                    k += 3;
                    continue;
                }
                ASSERT_LE(k + 5, values.size());
                ASSERT_EQ(values[k + 1], 2u);
                Rgb colour = {static_cast<uint8_t>(values[k + 2]), static_cast<uint8_t>(values[k + 3]),
                              static_cast<uint8_t>(values[k + 4])};
                (values[k] == 38 ? foreground_ : background_) = colour;
                k += 5;
            }
        } else {
            FAIL() << "unexpected control " << parameters << final_byte;
        }
    }
    void put(const Cell& cell) {
        ASSERT_LT(row_, rows_);
        cells_[row_ * columns_ + column_] = cell;
        if (column_ + 1 < columns_) ++column_;
        ++characters_;
    }
    unsigned columns_, rows_;
    std::vector<Cell> cells_;
    unsigned column_ = 0, row_ = 0;
    Rgb foreground_{}, background_{};
    unsigned controls_ = 0, characters_ = 0, palette_codes_ = 0;
};

// A painter and the terminal it paints on, with the fit of the terminal.
struct PaintedTerminal {
    PaintedTerminal(unsigned columns, unsigned rows, TerminalColours colours = TerminalColours::TRUE_COLOUR)
        : fit(fit_picture_to_terminal(columns, rows)), terminal(columns, rows),
          cells(fit.columns * fit.rows) {
        painter.reset(fit, columns, colours);
    }
    std::string paint() {
        std::string bytes;
        painter.paint(cells.data(), bytes);
        terminal.take(bytes);
        return bytes;
    }
    void expect_shown() {
        for (unsigned row = 0; row < fit.rows; ++row)
            for (unsigned column = 0; column < fit.columns; ++column)
                ASSERT_EQ(terminal.at(fit.left_column + column, fit.top_row + row),
                          cells[row * fit.columns + column]) << column << "," << row;
    }
    PictureFit fit;
    TerminalModel terminal;
    CellPainter painter;
    std::vector<Cell> cells;
};

Rgb random_colour(std::mt19937& random, unsigned palette_size) {
    unsigned k = random() % palette_size;
    return {static_cast<uint8_t>(k * 37), static_cast<uint8_t>(k * 91), static_cast<uint8_t>(255 - k * 13)};
}

TEST(TerminalPaint, FramesArriveOnTheTerminalExactly) {
    // Whole frames, then frames that change scattered cells, runs and
    // single cells, at sizes where the picture touches the last column.
    const unsigned sizes[][2] = {{80, 24}, {64, 24}, {160, 50}, {40, 40}};
    for (const auto& size : sizes) {
        std::mt19937 random(size[0] * 1000 + size[1]);
        PaintedTerminal painted(size[0], size[1]);
        for (Cell& cell : painted.cells) cell = {random_colour(random, 7), random_colour(random, 7)};
        painted.paint();
        painted.expect_shown();
        for (int frame = 0; frame < 40; ++frame) {
            unsigned changes = random() % 60;
            for (unsigned k = 0; k < changes; ++k) {
                Cell& cell = painted.cells[random() % painted.cells.size()];
                cell.upper = random_colour(random, 5);
                cell.lower = random() % 3 == 0 ? cell.upper : random_colour(random, 5);
            }
            painted.paint();
            painted.expect_shown();
        }
    }
}

TEST(TerminalPaint, SameFrameSendsNothingAndOneChangeOneCell) {
    PaintedTerminal painted(160, 50);
    std::mt19937 random(5);
    for (Cell& cell : painted.cells) cell = {random_colour(random, 200), random_colour(random, 200)};
    const std::string whole = painted.paint();
    EXPECT_EQ(painted.terminal.characters(), painted.cells.size());
    EXPECT_EQ(painted.paint(), "");

    // One pixel changes: one cursor move, one colour code, one cell.
    painted.terminal.clear_counts();
    painted.cells[20 * painted.fit.columns + 70].lower = {1, 2, 3};
    const std::string one = painted.paint();
    EXPECT_EQ(painted.terminal.characters(), 1u);
    EXPECT_LE(painted.terminal.controls(), 2u);
    EXPECT_LE(one.size(), 10u + 36u + 3u);  // the longest move, colour code and cell
    painted.expect_shown();
    EXPECT_EQ(painted.paint(), "");
}

TEST(TerminalPaint, ColourCodesOnlyWhereTheColourChanges) {
    PaintedTerminal painted(80, 24);
    // One colour pair everywhere: one colour code for the whole picture,
    // and a move to the start of each row.
    for (Cell& cell : painted.cells) cell = {{10, 20, 30}, {40, 50, 60}};
    painted.paint();
    EXPECT_EQ(painted.terminal.controls(), 1u + painted.fit.rows);
    painted.expect_shown();

    // A run of changed cells in one row: one move, and the cells follow.
    painted.terminal.clear_counts();
    for (unsigned column = 10; column < 30; ++column) painted.cells[5 * painted.fit.columns + column].upper = {99, 0, 0};
    painted.paint();
    EXPECT_EQ(painted.terminal.characters(), 20u);
    EXPECT_EQ(painted.terminal.controls(), 2u);
    painted.expect_shown();

    // Cells whose two pixels are alike are spaces in the background colour.
    painted.terminal.clear_counts();
    for (Cell& cell : painted.cells) cell = {{7, 7, 7}, {7, 7, 7}};
    const std::string uniform = painted.paint();
    EXPECT_EQ(uniform.find("\xE2\x96\x80"), std::string::npos);
    EXPECT_EQ(painted.terminal.controls(), 1u + painted.fit.rows);
    painted.expect_shown();
}

TEST(TerminalPaint, ResetSendsTheWholeFrameAgain) {
    PaintedTerminal painted(80, 24);
    for (Cell& cell : painted.cells) cell = {{1, 1, 1}, {2, 2, 2}};
    const std::string first = painted.paint();
    painted.painter.reset(painted.fit, 80);
    EXPECT_EQ(painted.paint(), first);
}

}  // namespace

namespace {

// Which colours the terminal is drawn with, from TERM, COLORTERM and its
// terminfo entry.
TEST(TerminalColoursRule, TableOfTerminals) {
    struct Case {
        const char* term;
        const char* colorterm;
        int terminfo_colours;
        bool terminfo_direct;
        TerminalColours colours;
    };
    const TerminalColours NONE = TerminalColours::NONE, PALETTE = TerminalColours::PALETTE_256,
                          TRUE_COLOUR = TerminalColours::TRUE_COLOUR;
    const Case cases[] = {
        {nullptr, nullptr, TERMINFO_UNKNOWN, false, NONE},
        {"", "truecolor", TERMINFO_UNKNOWN, false, NONE},
        {"dumb", "truecolor", TERMINFO_NO_COLOURS, false, NONE},   // dumb whatever COLORTERM says
        {"vt100", nullptr, TERMINFO_NO_COLOURS, false, NONE},      // an entry without colour
        {"xterm-mono", "24bit", 2, false, NONE},
        {"screen", nullptr, 8, false, PALETTE},                    // tmux's own terminal
        {"tmux-256color", nullptr, 256, false, PALETTE},
        {"xterm-256color", "truecolor", 256, false, TRUE_COLOUR},
        {"xterm-256color", "24bit", 256, false, TRUE_COLOUR},
        {"xterm-256color", "yes", 256, false, PALETTE},            // not a value of the convention
        {"xterm-direct", nullptr, 1 << 24, true, TRUE_COLOUR},
        {"tmux-256color", nullptr, 256, true, TRUE_COLOUR},        // an entry with the RGB flag
        {"xterm-kitty", nullptr, TERMINFO_UNKNOWN, false, TRUE_COLOUR},  // known, no entry here
        {"alacritty", nullptr, 256, false, TRUE_COLOUR},
        {"linux", nullptr, 8, false, PALETTE},
        {"something-new", nullptr, TERMINFO_UNKNOWN, false, PALETTE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(terminal_colours_for(c.term, c.colorterm, c.terminfo_colours, c.terminfo_direct), c.colours)
            << (c.term ? c.term : "(unset)") << " COLORTERM=" << (c.colorterm ? c.colorterm : "(unset)");
}

TEST(TerminalPaint, PaletteCodesForATerminalOf256Colours) {
    PaintedTerminal painted(80, 24, TerminalColours::PALETTE_256);
    std::mt19937 random(5);
    for (Cell& cell : painted.cells)
        cell = {palette_256_colour(static_cast<uint8_t>(16 + random() % 240)),
                palette_256_colour(static_cast<uint8_t>(16 + random() % 240))};
    painted.paint();
    painted.expect_shown();
    EXPECT_GT(painted.terminal.palette_codes(), 0u);
    painted.cells[5].upper = palette_256_colour(200);
    painted.paint();
    painted.expect_shown();
}

}  // namespace
