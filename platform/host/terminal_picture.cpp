// The pure pieces of the terminal's picture: fit, down-scale, cells and the
// bytes that paint them. See terminal_picture.h.
#include "platform/host/terminal_picture.h"

#include "platform/host/display.h"

#include <math.h>
#include <string.h>

#include <algorithm>

// Turns a mode 13h frame into the fewest escape sequences that bring a terminal up to date. A
// terminal size becomes a fit in cells, each cell standing for two pixels, one above the other.
// PictureScaler averages the frame down in linear light, pair_pixels_into_cells joins pixel rows
// two by two, and CellPainter writes the cells that differ from those it painted last. The painter
// keeps its idea of the terminal's cells, colours and cursor from one paint to the next, so reset
// has to come before the first paint and whenever the fit changes.
enum : unsigned { DEFAULT_TERMINAL_COLUMNS = 80, DEFAULT_TERMINAL_ROWS = 24 };

// Takes the full height first and falls back to the full width when that is too wide; both
// divisions round to nearest. 80x24 gives 64 columns by 24 rows with 8 columns free on the left;
// 80x50 would need 133 columns, so it becomes 80 by 30 with 10 rows free above. A size of 0 counts
// as unknown and takes the default.
PictureFit fit_picture_to_terminal(unsigned terminal_columns, unsigned terminal_rows) {
    if (terminal_columns == 0) terminal_columns = DEFAULT_TERMINAL_COLUMNS;
    if (terminal_rows == 0) terminal_rows = DEFAULT_TERMINAL_ROWS;
    // Square pixels, two to a cell: a 4:3 picture of `rows` cells is
    // 8 * rows / 3 pixels wide.
    const unsigned widest = terminal_columns < SCREEN_WIDTH ? terminal_columns : SCREEN_WIDTH;
    unsigned rows = terminal_rows;
    unsigned columns = (8 * rows + 1) / 3;
    if (columns > widest) {
        columns = widest;
        rows = (3 * columns + 4) / 8;
    }
    // A single column rounds to (3 + 4) / 8 = 0 rows, and the scaler divides by the target size.
    if (rows == 0) rows = 1;
    if (columns == 0) columns = 1;
    return {columns, rows, (terminal_columns - columns) / 2, (terminal_rows - rows) / 2};
}

// Stretches 0-63 to 0-255, rounding to nearest: 63 gives 255 and 32 gives 130. Bits above the low
// six are ignored.
uint8_t dac_level_to_srgb(uint8_t level) {
    return static_cast<uint8_t>(((level & 63u) * 255u + 31u) / 63u);
}

static float srgb_to_linear(float value) {
    return value <= 0.04045f ? value / 12.92f : powf((value + 0.055f) / 1.055f, 2.4f);
}

static float linear_to_srgb(float value) {
    return value <= 0.0031308f ? value * 12.92f : 1.055f * powf(value, 1 / 2.4f) - 0.055f;
}

// Linear light of each DAC level.
static const float* dac_level_linear_table() {
    static float table[64];
    static bool built = false;
    if (!built) {
        for (unsigned level = 0; level < 64; ++level)
            table[level] = srgb_to_linear(dac_level_to_srgb(static_cast<uint8_t>(level)) / 255.0f);
        built = true;
    }
    return table;
}

// The 8-bit sRGB value of linear light quantised to 16 bits.
constexpr long LINEAR_STEPS = 65535;
// 65536 steps are fine enough for the steepest part of the curve, near black, where one step moves
// the result by about 0.05, so no 8-bit value is skipped.
static const uint8_t* linear_to_srgb_table() {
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
    // The weights that reach one target add up to 1. From 320 to 133 the span is about 2.406:
    // source 2 gives 0.406 / 2.406 = 0.169 to target 0 and 0.594 / 2.406 = 0.247 to target 1, and
    // sources 0 and 1 add 0.416 each to target 0.
    std::vector<std::vector<std::pair<unsigned, float>>> taps(source_size);
    const double target_span = static_cast<double>(source_size) / target_size;  // in source pixels
    for (unsigned source = 0; source < source_size; ++source) {
        unsigned first = static_cast<unsigned>(source / target_span);
        for (unsigned target = first; target < target_size; ++target) {
            double start = target * target_span, end = (target + 1) * target_span;
            if (start >= source + 1) break;
            double covered = fmin(end, source + 1.0) - fmax(start, static_cast<double>(source));
            if (covered > 0) taps[source].push_back({target, static_cast<float>(covered / target_span)});
        }
    }
    return taps;
}

// Works out all weights once, so that scale only multiplies and adds. target_width must not exceed
// SCREEN_WIDTH, or a column could need more than the two weights kept for it. Rows have a list
// instead, because the height may exceed 200: 120 rows of cells are 240 pixels, and one source row
// can then touch three of them.
PictureScaler::PictureScaler(unsigned target_width, unsigned target_height)
    : target_width_(target_width),
      target_height_(target_height),
      columns_(SCREEN_WIDTH),
      row_sums_((target_width_ + 1) * 3),
      target_sums_(target_width_ * target_height_ * 3) {
    // No wider than the screen, so each source pixel falls in one target
    // pixel or across the edge of two.
    const auto column_taps = area_taps(SCREEN_WIDTH, target_width_);
    for (unsigned x = 0; x < SCREEN_WIDTH; ++x) {
        columns_[x].first_target = column_taps[x][0].first;
        columns_[x].first_weight = column_taps[x][0].second;
        columns_[x].second_weight = column_taps[x].size() > 1 ? column_taps[x][1].second : 0.0f;
    }
    for (const auto& taps : area_taps(SCREEN_HEIGHT, target_height_)) {
        row_taps_.emplace_back();
        for (const auto& tap : taps) row_taps_.back().push_back({tap.first, tap.second});
    }
    // Called for their side effect: the tables are built here rather than during the first frame.
    dac_level_linear_table();
    linear_to_srgb_table();
}

// Scales across into row_sums_, then spreads that row down over target_sums_. The averages are of
// light, not of sRGB values: half black and half white gives 188, not 128. target needs room for
// target_width_ * target_height_ colours.
void PictureScaler::scale(const uint8_t* pixels, const uint8_t* dac_rgb, Rgb* target) {
    const float* level_linear = dac_level_linear_table();
    float colour_linear[DAC_ENTRIES * 3];
    for (unsigned k = 0; k < DAC_ENTRIES * 3; ++k) colour_linear[k] = level_linear[dac_rgb[k] & 63u];

    const unsigned row_floats = target_width_ * 3;
    std::fill(target_sums_.begin(), target_sums_.end(), 0.0f);
    for (unsigned y = 0; y < SCREEN_HEIGHT; ++y) {
        const uint8_t* row = pixels + y * SCREEN_WIDTH;
        // A row like the one above it (a flow paints many) is scaled across once.
        if (y == 0 || memcmp(row, row - SCREEN_WIDTH, SCREEN_WIDTH) != 0) {
            // Cleared only when the row differs, as a repeated row reuses these sums. Row 0 always
            // comes here, so nothing carries over from the previous frame and no row before the
            // first is compared.
            std::fill(row_sums_.begin(), row_sums_.end(), 0.0f);
            float* sums = row_sums_.data();
            for (unsigned x = 0; x < SCREEN_WIDTH; ++x) {
                const float* colour = colour_linear + row[x] * 3;
                const SourceColumn& column = columns_[x];
                float* sum = sums + column.first_target * 3;
                sum[0] += column.first_weight * colour[0];
                sum[1] += column.first_weight * colour[1];
                sum[2] += column.first_weight * colour[2];
                // Added without a test: a column inside one target pixel has a second weight of 0.
                // For the last target pixel this writes to the spare pixel at the end of
                // row_sums_, which the loop over row_floats leaves out.
                sum[3] += column.second_weight * colour[0];
                sum[4] += column.second_weight * colour[1];
                sum[5] += column.second_weight * colour[2];
            }
        }
        for (const RowTap& tap : row_taps_[y]) {
            float* sums = &target_sums_[tap.target * row_floats];
            const float* row_sums = row_sums_.data();
            for (unsigned k = 0; k < row_floats; ++k) sums[k] += tap.weight * row_sums[k];
        }
    }

    const uint8_t* to_srgb = linear_to_srgb_table();
    auto encode = [to_srgb](float linear) {
        // Rounds to the nearest step; the clamp keeps the index in the table when rounding in the
        // float sums takes white slightly above 1.
        long step = static_cast<long>(linear * LINEAR_STEPS + 0.5f);
        return to_srgb[step < 0 ? 0 : step > LINEAR_STEPS ? LINEAR_STEPS : step];
    };
    const unsigned target_pixels = target_width_ * target_height_;
    for (unsigned k = 0; k < target_pixels; ++k) {
        const float* sum = &target_sums_[k * 3];
        target[k] = {encode(sum[0]), encode(sum[1]), encode(sum[2])};
    }
}

// target must hold 2 * rows pixel rows: cell row 3 takes pixel rows 6 and 7.
void pair_pixels_into_cells(const Rgb* target, unsigned width, unsigned rows, Cell* cells) {
    for (unsigned row = 0; row < rows; ++row)
        for (unsigned column = 0; column < width; ++column)
            cells[row * width + column] = {target[2 * row * width + column],
                                           target[(2 * row + 1) * width + column]};
}

// Writes the decimal digits of value at out; returns the end.
static char* put_decimal(unsigned value, char* out) {
    // Ten digits hold the largest 32-bit value. They come out lowest first and are copied in
    // reverse; the do loop makes 0 one digit.
    char digits[10];
    unsigned count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0) *out++ = digits[--count];
    return out;
}

// The digits of each colour component, 0-255, and how many there are.
struct ComponentDigits {
    char digits[3];
    uint8_t count;
};
static const ComponentDigits* component_digits_table() {
    static ComponentDigits table[256];
    static bool built = false;
    if (!built) {
        for (unsigned value = 0; value < 256; ++value) {
            char* end = put_decimal(value, table[value].digits);
            table[value].count = static_cast<uint8_t>(end - table[value].digits);
        }
        built = true;
    }
    return table;
}

static char* put_component(uint8_t value, char* out) {
    const ComponentDigits& digits = component_digits_table()[value];
    // Up to two bytes past the returned end are overwritten by what follows, so out needs room for
    // three digits even when the value has one.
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

// Forgets everything known about the terminal, so the next paint sends every cell, with a full
// cursor position and full colours.
void CellPainter::reset(const PictureFit& fit, unsigned terminal_columns) {
    fit_ = fit;
    terminal_columns_ = terminal_columns;
    shown_.assign(fit.columns * fit.rows, Cell{});
    shown_known_ = false;
    // Room for the worst case of every cell, which is why the put functions check no bounds.
    scratch_.reset(new char[shown_.size() * MOST_BYTES_A_CELL]);
    foreground_known_ = background_known_ = false;
    cursor_known_ = false;
}

char* CellPainter::move_cursor(unsigned column, unsigned row, char* out) {
    // Nothing is sent when the cursor is already there, as after painting the cell to the left.
    // Further right in the same row a relative move is shorter: column 10 to 13 is "ESC [ 3 C",
    // and 10 to 11 leaves out the count, which defaults to 1. Otherwise the position is absolute
    // and counts from 1.
    if (cursor_known_ && row == cursor_row_ && column == cursor_column_) return out;
    *out++ = '\x1b';
    *out++ = '[';
    if (cursor_known_ && row == cursor_row_ && column > cursor_column_) {
        if (column - cursor_column_ > 1) out = put_decimal(column - cursor_column_, out);
        *out++ = 'C';
    } else {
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

// A null colour means that the cell does not show it. Colours already in force are dropped too,
// and only those sent are remembered.
char* CellPainter::set_colours(const Rgb* foreground, const Rgb* background, char* out) {
    if (foreground && foreground_known_ && *foreground == foreground_) foreground = nullptr;
    if (background && background_known_ && *background == background_) background = nullptr;
    if (!foreground && !background) return out;
    *out++ = '\x1b';
    *out++ = '[';
    if (foreground) {
        out = put_rgb(*foreground, put_text("38;2;", 5, out));
        foreground_ = *foreground;
        foreground_known_ = true;
    }
    if (foreground && background) *out++ = ';';
    if (background) {
        out = put_rgb(*background, put_text("48;2;", 5, out));
        background_ = *background;
        background_known_ = true;
    }
    *out++ = 'm';
    return out;
}

char* CellPainter::paint_cell(const Cell& cell, char* out) {
    if (cell.upper != cell.lower) {
        out = set_colours(&cell.upper, &cell.lower, out);
        return put_text(UPPER_HALF_BLOCK, 3, out);
    }
    // A space shows only the background, so the foreground stays as it was and may still match a
    // later cell.
    out = set_colours(nullptr, &cell.lower, out);
    *out++ = ' ';
    return out;
}

void CellPainter::paint(const Cell* cells, std::string& bytes) {
    char* const first = scratch_.get();
    char* out = first;
    for (unsigned row = 0; row < fit_.rows; ++row) {
        for (unsigned column = 0; column < fit_.columns; ++column) {
            const unsigned index = row * fit_.columns + column;
            // shown_known_ stays false through the whole first pass, so even a cell equal to the
            // empty Cell from reset is painted.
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
    // Appends, so what the caller already put in bytes goes out ahead of the picture.
    bytes.append(first, static_cast<size_t>(out - first));
    shown_known_ = true;
}
