// The pure pieces of the terminal's picture: fit, down-scale, cells and the
// bytes that paint them. See terminal_picture.h.
#include "platform/linux/terminal_picture.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "platform/pc/monitor.h"

namespace terminal_display {

// Stand in for a dimension given as 0, each on its own, so a terminal that reports only its rows
// still keeps them.
enum : unsigned { DEFAULT_TERMINAL_COLUMNS = 80, DEFAULT_TERMINAL_ROWS = 24 };

// Works in cells, with columns and rows counted from 0 in the result. For 80x24 the height is the
// limit: 24 rows at 8:3 give 64 columns, so the picture is 64x24 with its left column at 8 and its
// top row at 0.
PictureFit fit_picture_to_terminal(unsigned terminal_columns, unsigned terminal_rows) {
    if (terminal_columns == 0) terminal_columns = DEFAULT_TERMINAL_COLUMNS;
    if (terminal_rows == 0) terminal_rows = DEFAULT_TERMINAL_ROWS;
    // Square pixels, two to a cell: the monitor's 4:3 is 8:3 in cells.
    const unsigned widest = std::min(terminal_columns, static_cast<unsigned>(SCREEN_WIDTH));
    // The width is capped at one column per source pixel, so the picture is not widened beyond its
    // source. The height has no such cap: 320 columns give 120 rows, which is 240 pixel rows from
    // 200 source rows, so the scaler must cope with enlarging downwards.
    const ShapeSize cells = fit_shape_in(static_cast<int>(widest), static_cast<int>(terminal_rows),
                                         2 * MONITOR_ASPECT_WIDTH, MONITOR_ASPECT_HEIGHT);
    const unsigned columns = static_cast<unsigned>(cells.width), rows = static_cast<unsigned>(cells.height);
    // Centred in the whole terminal, not in the capped width. The halves round down, so an odd
    // spare column or row falls to the right or the bottom.
    return {columns, rows, (terminal_columns - columns) / 2, (terminal_rows - rows) / 2};
}

// Linear light of each DAC level.
static const float* dac_level_linear_table() {
    // One entry for each 6-bit DAC level, filled at the first call and only read afterwards.
    // Callers must keep the index below 64.
    static float table[64];
    static bool built = false;
    if (!built) {
        for (unsigned level = 0; level < 64; ++level)
            table[level] = srgb_to_linear(dac_level_to_8bit(static_cast<uint8_t>(level)) / 255.0f);
        built = true;
    }
    return table;
}

// The 8-bit sRGB value of linear light quantised to 16 bits.
constexpr long LINEAR_STEPS = 65535;
static const uint8_t* linear_to_srgb_table() {
    // Indexed by light times 65535, so both ends, 0 and 65535, have an entry. The steps are this
    // fine because sRGB climbs steeply from black: there one step is about 0.05 of an 8-bit level,
    // whereas 256 steps would jump about 13 levels at a time.
    static uint8_t table[LINEAR_STEPS + 1];
    static bool built = false;
    if (!built) {
        for (long step = 0; step <= LINEAR_STEPS; ++step)
            table[step] = static_cast<uint8_t>(
                lroundf(255.0f * linear_to_srgb(static_cast<float>(step) / LINEAR_STEPS)));
        built = true;
    }
    return table;
}

// For each source pixel along one axis, the target pixels whose span
// covers part of it, with the part of the target's average it makes up.
static std::vector<std::vector<std::pair<unsigned, float>>> area_taps(unsigned source_size,
                                                                      unsigned target_size) {
    // The shares that one target pixel gets from its sources add up to 1, but for rounding, so a
    // flat colour keeps its brightness. With 200 rows going to 48, a target spans 4.1667 rows:
    // source row 4 gives 0.1667 / 4.1667 = 0.04 to target 0 and 0.8333 / 4.1667 = 0.2 to target 1.
    std::vector<std::vector<std::pair<unsigned, float>>> taps(source_size);
    const double target_span = static_cast<double>(source_size) / target_size;  // in source pixels
    for (unsigned source = 0; source < source_size; ++source) {
        // The target in which this source pixel starts; earlier ones end before it. When
        // enlarging, a source pixel may reach several targets, hence the loop until one starts
        // beyond its end.
        unsigned first = static_cast<unsigned>(source / target_span);
        for (unsigned target = first; target < target_size; ++target) {
            double start = target * target_span, end = (target + 1) * target_span;
            if (start >= source + 1) break;
            double covered = fmin(end, source + 1.0) - fmax(start, static_cast<double>(source));
            // A target that only touches the pixel's edge is left out, which also drops an empty
            // overlap that rounding lets through.
            if (covered > 0) taps[source].push_back({target, static_cast<float>(covered / target_span)});
        }
    }
    return taps;
}

// The target size is fixed for the scaler's life, since the taps and buffers are built for it;
// another size needs a new scaler, as fit_to_terminal makes.
TerminalPictureScaler::TerminalPictureScaler(unsigned target_width, unsigned target_height)
    : target_width_(target_width),
      target_height_(target_height),
      row_sums_(target_width),
      target_sums_(target_width * target_height),
      target_row_changed_(target_height),
      previous_pixels_(SCREEN_WIDTH * SCREEN_HEIGHT),
      previous_dac_(DAC_ENTRIES * 3),
      previous_target_(target_width * target_height) {
    // Each target column: the run of source columns it covers, with their
    // shares of its average.
    const auto column_taps = area_taps(SCREEN_WIDTH, target_width_);
    // area_taps lists targets by source, while scaling across wants sources by target, so the
    // lists are turned round. As x rises, each target's sources come out in order and without
    // gaps, and a first index and a count are enough to describe them.
    std::vector<std::vector<std::pair<unsigned, float>>> sources(target_width_);
    for (unsigned x = 0; x < SCREEN_WIDTH; ++x)
        for (const auto& tap : column_taps[x]) sources[tap.first].push_back({x, tap.second});
    for (const auto& taps : sources) {
        // The weights lie end to end in one array, so its size before this column's are added is
        // where they begin. From 320 to 64 columns, column 3 starts at source 15, with 5 sources
        // and its first weight at 15.
        columns_.push_back({taps.empty() ? 0 : taps[0].first, static_cast<unsigned>(taps.size()),
                            static_cast<unsigned>(column_weights_.size())});
        for (const auto& tap : taps) column_weights_.push_back(tap.second);
    }
    // Rows stay listed by source, because scale() goes down the source rows and adds each one to
    // the targets it touches.
    for (const auto& taps : area_taps(SCREEN_HEIGHT, target_height_)) {
        row_taps_.emplace_back();
        for (const auto& tap : taps) row_taps_.back().push_back({tap.first, tap.second});
    }
    // Called for their effect alone: the tables are built here instead of during the first frame.
    dac_level_linear_table();
    linear_to_srgb_table();
}

// Averages in linear light, first across each source row into row_sums_, then down into
// target_sums_, and encodes to sRGB at the end. The target gets the whole picture even when
// nothing changed, so the caller may overwrite it between frames, as draw() does with palette
// colours.
void TerminalPictureScaler::scale(const uint8_t* pixels, const uint8_t* dac_rgb, Rgb* target) {
    const float* level_linear = dac_level_linear_table();
    LinearColour colour_linear[DAC_ENTRIES];
    for (unsigned entry = 0; entry < DAC_ENTRIES; ++entry) {
        const uint8_t* levels = dac_rgb + 3 * entry;
        // The mask keeps the index inside the 64-entry table whatever the upper two bits hold. The
        // fourth component is only filler for the vector.
        colour_linear[entry] = LinearColour{level_linear[levels[0] & 63u], level_linear[levels[1] & 63u],
                                            level_linear[levels[2] & 63u], 0.0f};
    }

    // Only the target rows that take a share of a source row that changed
    // since the last frame are worked out again; all of them when the DAC
    // changed.
    const bool same_colours = has_previous_ && memcmp(dac_rgb, previous_dac_.data(), previous_dac_.size()) == 0;
    // On the first frame there is nothing to compare with, so same_colours is false and each row
    // is marked.
    std::fill(target_row_changed_.begin(), target_row_changed_.end(), !same_colours);
    bool any_changed = !same_colours;
    for (unsigned y = 0; same_colours && y < SCREEN_HEIGHT; ++y) {
        if (memcmp(pixels + y * SCREEN_WIDTH, &previous_pixels_[y * SCREEN_WIDTH], SCREEN_WIDTH) == 0) continue;
        for (const RowTap& tap : row_taps_[y]) target_row_changed_[tap.target] = true;
        any_changed = true;
    }
    if (any_changed) {
        const LinearColour none = {0, 0, 0, 0};
        // Only marked rows restart from zero. The sums of the others are not read again, as their
        // encoded pixels are kept in previous_target_.
        for (unsigned t = 0; t < target_height_; ++t)
            if (target_row_changed_[t])
                std::fill(&target_sums_[t * target_width_], &target_sums_[(t + 1) * target_width_], none);
        const uint8_t* scaled_row = nullptr;  // the row that row_sums_ holds
        for (unsigned y = 0; y < SCREEN_HEIGHT; ++y) {
            // An unchanged source row is still needed when it shares a target with a changed one,
            // because that target's sum is built afresh from all its sources.
            bool needed = false;
            for (const RowTap& tap : row_taps_[y]) needed |= target_row_changed_[tap.target];
            if (!needed) continue;
            const uint8_t* row = pixels + y * SCREEN_WIDTH;
            // A row like the last one scaled (a flow paints many) is scaled across once.
            if (scaled_row == nullptr || memcmp(row, scaled_row, SCREEN_WIDTH) != 0) {
                LinearColour* sums = row_sums_.data();
                for (const TargetColumn& column : columns_) {
                    const uint8_t* sources = row + column.first_source;
                    const float* weights = column_weights_.data() + column.first_weight;
                    LinearColour sum = none;
                    for (unsigned k = 0; k < column.sources; ++k) {
                        const LinearColour weight = {weights[k], weights[k], weights[k], weights[k]};
                        sum += weight * colour_linear[sources[k]];
                    }
                    *sums++ = sum;
                }
                // Stays on the last row actually scaled, even across skipped rows, since that is
                // the one whose result row_sums_ still holds.
                scaled_row = row;
            }
            // The two buffers are separate vectors, so __restrict holds and lets the compiler work
            // on several columns at once.
            const LinearColour* __restrict row_sums = row_sums_.data();
            for (const RowTap& tap : row_taps_[y]) {
                // A source row may straddle a marked and an unmarked target; adding to the
                // unmarked one would be wasted work.
                if (!target_row_changed_[tap.target]) continue;
                LinearColour* __restrict sums = &target_sums_[tap.target * target_width_];
                const LinearColour weight = {tap.weight, tap.weight, tap.weight, tap.weight};
                for (unsigned k = 0; k < target_width_; ++k) sums[k] += weight * row_sums[k];
            }
        }

        const uint8_t* to_srgb = linear_to_srgb_table();
        const LinearColour steps = {LINEAR_STEPS, LINEAR_STEPS, LINEAR_STEPS, LINEAR_STEPS};
        // Makes the cut to an integer round to nearest: 0.25 becomes 16383.75 + 0.5 = 16384.25,
        // hence step 16384.
        const LinearColour half = {0.5f, 0.5f, 0.5f, 0.5f};
        // Full white arrives as 65535.5 and is held to the last entry; without the limit, a sum a
        // little past 1 could read beyond the table.
        auto encode = [to_srgb](float step) {
            return to_srgb[step < static_cast<float>(LINEAR_STEPS) ? static_cast<long>(step) : LINEAR_STEPS];
        };
        for (unsigned t = 0; t < target_height_; ++t) {
            if (!target_row_changed_[t]) continue;
            for (unsigned k = t * target_width_; k < (t + 1) * target_width_; ++k) {
                // The sums are never below 0; rounding may take them a little past 1.
                const LinearColour scaled = target_sums_[k] * steps + half;
                previous_target_[k] = {encode(scaled[0]), encode(scaled[1]), encode(scaled[2])};
            }
        }
        // Copied only after a change; otherwise the comparisons above have shown both copies to be
        // equal already.
        memcpy(previous_pixels_.data(), pixels, previous_pixels_.size());
        memcpy(previous_dac_.data(), dac_rgb, previous_dac_.size());
        has_previous_ = true;
    }
    std::copy(previous_target_.begin(), previous_target_.end(), target);
}

// The target must hold width * 2 * rows pixels. At width 64, the cell in row 3, column 5 is number
// 197 and takes pixels 389 and 453, from pixel rows 6 and 7.
void pair_pixels_into_cells(const Rgb* target, unsigned width, unsigned rows, Cell* cells) {
    for (unsigned row = 0; row < rows; ++row)
        for (unsigned column = 0; column < width; ++column)
            cells[row * width + column] = {target[2 * row * width + column],
                                           target[(2 * row + 1) * width + column]};
}

// Writes the decimal digits of value at out; returns the end.
static char* put_decimal(unsigned value, char* out) {
    // Room for the ten digits of the largest 32-bit value. They are found last digit first and so
    // written out backwards; the do loop gives 0 its one digit.
    char digits[10];
    unsigned count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0) *out++ = digits[--count];
    return out;
}

// The digits of each colour component, 0-255, and how many there are,
// worked out by the compiler.
struct ComponentDigits {
    char digits[3];
    uint8_t count;
};
struct ComponentDigitsTable {
    ComponentDigits of[256];
};
static constexpr ComponentDigitsTable component_digits_table() {
    ComponentDigitsTable table{};
    for (unsigned value = 0; value < 256; ++value) {
        ComponentDigits& digits = table.of[value];
        digits.count = static_cast<uint8_t>(value >= 100 ? 3 : value >= 10 ? 2 : 1);
        // Fills from the last digit to the first: 207 has a count of 3 and stores 7, then 0, then
        // 2. Places beyond the count stay zero.
        for (unsigned k = digits.count, rest = value; k-- > 0; rest /= 10) digits.digits[k] = static_cast<char>('0' + rest % 10);
    }
    return table;
}
static constexpr ComponentDigitsTable COMPONENT_DIGITS = component_digits_table();

static inline char* put_component(uint8_t value, char* out) {
    const ComponentDigits& digits = COMPONENT_DIGITS.of[value];
    // A fixed size spares a length-dependent copy. The bytes past the count are overwritten by
    // whatever is put next, but out must have room for 3 even when the value has one digit.
    memcpy(out, digits.digits, 3);  // the room of the longest, then only what counts
    return out + digits.count;
}

static char* put_text(const char* text, size_t length, char* out) {
    memcpy(out, text, length);
    return out + length;
}

static char* put_rgb(const Rgb& colour, char* out) {
    out = put_component(colour.red, out);
    *out++ = ';';
    out = put_component(colour.green, out);
    *out++ = ';';
    return put_component(colour.blue, out);
}

static const char UPPER_HALF_BLOCK[] = "\xE2\x96\x80";  // U+2580 in UTF-8
// The most one cell takes: a cursor move "ESC [ row ; column H" (up to 5
// digits each), both colours "ESC [ 38;2;r;g;b;48;2;r;g;b m" and U+2580.
enum : size_t { MOST_BYTES_A_CELL = 14 + 36 + 3 };

// Forgets what the terminal shows, its colours and its cursor, so the next paint sends each cell
// in full. Needed whenever something else has written to the screen, such as the clearing in
// fit_to_terminal.
void CellPainter::reset(const PictureFit& fit, unsigned terminal_columns, TerminalColours colours) {
    fit_ = fit;
    terminal_columns_ = terminal_columns;
    colours_ = colours;
    shown_.assign(fit.columns * fit.rows, Cell{});
    shown_known_ = false;
    // Sized for the worst frame, which is why the writing functions check no bounds: 64x24 cells
    // take 1536 * 53 = 81408 bytes. Any longer sequence for a cell must raise MOST_BYTES_A_CELL
    // too.
    scratch_.reset(new char[shown_.size() * MOST_BYTES_A_CELL]);
    foreground_known_ = background_known_ = false;
    cursor_known_ = false;
}

// Picks a short way to the cell: nothing if the cursor is there, a step right within the row, else
// an absolute move. From column 11 to 14 in row 5, "ESC [ 3 C" takes 4 bytes where "ESC [ 6 ; 15
// H" takes 7.
char* CellPainter::move_cursor(unsigned column, unsigned row, char* out) {
    if (cursor_known_ && row == cursor_row_ && column == cursor_column_) return out;
    *out++ = '\x1b';
    *out++ = '[';
    if (cursor_known_ && row == cursor_row_ && column > cursor_column_) {
        // A move right without a number means one column, so the 1 is left out.
        if (column - cursor_column_ > 1) out = put_decimal(column - cursor_column_, out);
        *out++ = 'C';
    } else {
        // The terminal counts rows and columns from 1, the painter from 0.
        out = put_decimal(row + 1, out);
        *out++ = ';';
        out = put_decimal(column + 1, out);
        *out++ = 'H';
    }
    cursor_column_ = column;
    cursor_row_ = row;
    cursor_known_ = true;
    return out;
}

// A null pointer means that colour does not matter for the cell. A colour already in force is made
// null too, so only changes are sent, and none at all yields no sequence. What is in force is
// remembered from one paint to the next.
char* CellPainter::set_colours(const Rgb* foreground, const Rgb* background, char* out) {
    if (foreground && foreground_known_ && *foreground == foreground_) foreground = nullptr;
    if (background && background_known_ && *background == background_) background = nullptr;
    if (!foreground && !background) return out;
    *out++ = '\x1b';
    *out++ = '[';
    const bool palette = colours_ == TerminalColours::PALETTE_256;
    if (foreground) {
        // The colour is expected to be one of the palette's own, as draw() has made it, so its
        // index is found without a search; the index then follows the prefix that put_text wrote.
        out = palette ? put_decimal(palette_256_index(*foreground), put_text("38;5;", 5, out))
                      : put_rgb(*foreground, put_text("38;2;", 5, out));
        foreground_ = *foreground;
        foreground_known_ = true;
    }
    // One sequence carries both colours; the separator belongs only between two, not after one
    // alone.
    if (foreground && background) *out++ = ';';
    if (background) {
        out = palette ? put_decimal(palette_256_index(*background), put_text("48;5;", 5, out))
                      : put_rgb(*background, put_text("48;2;", 5, out));
        background_ = *background;
        background_known_ = true;
    }
    *out++ = 'm';
    return out;
}

char* CellPainter::paint_cell(const Cell& cell, char* out) {
    // The block's upper half shows the foreground and the rest of the cell the background, which
    // gives two pixels.
    if (cell.upper != cell.lower) {
        out = set_colours(&cell.upper, &cell.lower, out);
        return put_text(UPPER_HALF_BLOCK, 3, out);
    }
    // Equal halves need only a space on the background. The foreground is left as it was, so a
    // later cell may still find it in force.
    out = set_colours(nullptr, &cell.lower, out);
    *out++ = ' ';
    return out;
}

// Appends the bytes but does not send them, and records the cells as shown at once. The caller
// must therefore send what it gets, or later frames would skip cells the terminal never received.
void CellPainter::paint(const Cell* cells, std::string& bytes) {
    char* const first = scratch_.get();
    char* out = first;
    for (unsigned row = 0; row < fit_.rows; ++row) {
        for (unsigned column = 0; column < fit_.columns; ++column) {
            const unsigned index = row * fit_.columns + column;
            // Skipped cells leave the cursor behind; move_cursor makes up the gap at the next
            // changed one.
            if (shown_known_ && shown_[index] == cells[index]) continue;
            const unsigned terminal_column = fit_.left_column + column;
            out = move_cursor(terminal_column, fit_.top_row + row, out);
            out = paint_cell(cells[index], out);
            shown_[index] = cells[index];
            // At the last column the cursor stays or wraps, as the terminal does.
            if (terminal_column + 1 < terminal_columns_) ++cursor_column_;
            else cursor_known_ = false;
        }
    }
    bytes.append(first, static_cast<size_t>(out - first));
    // Set only after the full pass, when each entry of shown_ has been written since the reset.
    shown_known_ = true;
}

}  // namespace terminal_display
