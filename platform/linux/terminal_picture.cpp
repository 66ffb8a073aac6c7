// The pure pieces of the terminal's picture: fit, down-scale, cells and the
// bytes that paint them. See terminal_picture.h.
#include "platform/linux/terminal_picture.h"

#include "platform/mode13h.h"

#include <math.h>
#include <string.h>

#include <algorithm>

namespace terminal_display {

enum : unsigned { DEFAULT_TERMINAL_COLUMNS = 80, DEFAULT_TERMINAL_ROWS = 24 };

PictureFit fit_picture_to_terminal(unsigned terminal_columns, unsigned terminal_rows) {
    if (terminal_columns == 0) terminal_columns = DEFAULT_TERMINAL_COLUMNS;
    if (terminal_rows == 0) terminal_rows = DEFAULT_TERMINAL_ROWS;
    // Square pixels, two to a cell: the monitor's 4:3 is 8:3 in cells.
    const unsigned widest = std::min(terminal_columns, static_cast<unsigned>(SCREEN_WIDTH));
    const ShapeSize cells = fit_shape_in(static_cast<int>(widest), static_cast<int>(terminal_rows),
                                         2 * MONITOR_ASPECT_WIDTH, MONITOR_ASPECT_HEIGHT);
    const unsigned columns = static_cast<unsigned>(cells.width), rows = static_cast<unsigned>(cells.height);
    return {columns, rows, (terminal_columns - columns) / 2, (terminal_rows - rows) / 2};
}

// Linear light of each DAC level.
static const float* dac_level_linear_table() {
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

PictureScaler::PictureScaler(unsigned target_width, unsigned target_height)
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
    std::vector<std::vector<std::pair<unsigned, float>>> sources(target_width_);
    for (unsigned x = 0; x < SCREEN_WIDTH; ++x)
        for (const auto& tap : column_taps[x]) sources[tap.first].push_back({x, tap.second});
    for (const auto& taps : sources) {
        columns_.push_back({taps.empty() ? 0 : taps[0].first, static_cast<unsigned>(taps.size()),
                            static_cast<unsigned>(column_weights_.size())});
        for (const auto& tap : taps) column_weights_.push_back(tap.second);
    }
    for (const auto& taps : area_taps(SCREEN_HEIGHT, target_height_)) {
        row_taps_.emplace_back();
        for (const auto& tap : taps) row_taps_.back().push_back({tap.first, tap.second});
    }
    dac_level_linear_table();
    linear_to_srgb_table();
}

void PictureScaler::scale(const uint8_t* pixels, const uint8_t* dac_rgb, Rgb* target) {
    const float* level_linear = dac_level_linear_table();
    LinearColour colour_linear[DAC_ENTRIES];
    for (unsigned entry = 0; entry < DAC_ENTRIES; ++entry) {
        const uint8_t* levels = dac_rgb + 3 * entry;
        colour_linear[entry] = LinearColour{level_linear[levels[0] & 63u], level_linear[levels[1] & 63u],
                                            level_linear[levels[2] & 63u], 0.0f};
    }

    // Only the target rows that take a share of a source row that changed
    // since the last frame are worked out again; all of them when the DAC
    // changed.
    const bool same_colours = has_previous_ && memcmp(dac_rgb, previous_dac_.data(), previous_dac_.size()) == 0;
    std::fill(target_row_changed_.begin(), target_row_changed_.end(), !same_colours);
    bool any_changed = !same_colours;
    for (unsigned y = 0; same_colours && y < SCREEN_HEIGHT; ++y) {
        if (memcmp(pixels + y * SCREEN_WIDTH, &previous_pixels_[y * SCREEN_WIDTH], SCREEN_WIDTH) == 0) continue;
        for (const RowTap& tap : row_taps_[y]) target_row_changed_[tap.target] = true;
        any_changed = true;
    }
    if (any_changed) {
        const LinearColour none = {0, 0, 0, 0};
        for (unsigned t = 0; t < target_height_; ++t)
            if (target_row_changed_[t])
                std::fill(&target_sums_[t * target_width_], &target_sums_[(t + 1) * target_width_], none);
        const uint8_t* scaled_row = nullptr;  // the row that row_sums_ holds
        for (unsigned y = 0; y < SCREEN_HEIGHT; ++y) {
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
                scaled_row = row;
            }
            const LinearColour* __restrict row_sums = row_sums_.data();
            for (const RowTap& tap : row_taps_[y]) {
                if (!target_row_changed_[tap.target]) continue;
                LinearColour* __restrict sums = &target_sums_[tap.target * target_width_];
                const LinearColour weight = {tap.weight, tap.weight, tap.weight, tap.weight};
                for (unsigned k = 0; k < target_width_; ++k) sums[k] += weight * row_sums[k];
            }
        }

        const uint8_t* to_srgb = linear_to_srgb_table();
        const LinearColour steps = {LINEAR_STEPS, LINEAR_STEPS, LINEAR_STEPS, LINEAR_STEPS};
        const LinearColour half = {0.5f, 0.5f, 0.5f, 0.5f};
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
        memcpy(previous_pixels_.data(), pixels, previous_pixels_.size());
        memcpy(previous_dac_.data(), dac_rgb, previous_dac_.size());
        has_previous_ = true;
    }
    std::copy(previous_target_.begin(), previous_target_.end(), target);
}

void pair_pixels_into_cells(const Rgb* target, unsigned width, unsigned rows, Cell* cells) {
    for (unsigned row = 0; row < rows; ++row)
        for (unsigned column = 0; column < width; ++column)
            cells[row * width + column] = {target[2 * row * width + column],
                                           target[(2 * row + 1) * width + column]};
}

// Writes the decimal digits of value at out; returns the end.
static char* put_decimal(unsigned value, char* out) {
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

TerminalColours terminal_colours_for(const char* term, const char* colorterm, int terminfo_colours,
                                     bool terminfo_direct_colour) {
    if (term == nullptr || term[0] == '\0' || strcmp(term, "dumb") == 0) return TerminalColours::NONE;
    if (terminfo_colours == TERMINFO_NO_COLOURS || (terminfo_colours >= 0 && terminfo_colours < 8))
        return TerminalColours::NONE;
    if (colorterm != nullptr && (strcmp(colorterm, "truecolor") == 0 || strcmp(colorterm, "24bit") == 0))
        return TerminalColours::TRUE_COLOUR;
    if (terminfo_direct_colour || terminfo_colours >= (1 << 24)) return TerminalColours::TRUE_COLOUR;
    // Terminals that take 24-bit colour whatever their terminfo entry says
    // (where they do not set COLORTERM, over SSH for example).
    static const char* const TRUE_COLOUR_TERMINALS[] = {"xterm-kitty", "alacritty", "foot", "wezterm",
                                                         "contour", "xterm-ghostty"};
    for (const char* known : TRUE_COLOUR_TERMINALS)
        if (strncmp(term, known, strlen(known)) == 0) return TerminalColours::TRUE_COLOUR;
    return TerminalColours::PALETTE_256;
}

namespace {

const uint8_t CUBE_LEVELS[6] = {0, 95, 135, 175, 215, 255};
enum : unsigned { CUBE_FIRST = 16, GREY_FIRST = 232, GREYS = 24 };
constexpr uint8_t grey_level(unsigned step) { return static_cast<uint8_t>(8 + 10 * step); }

// Linear light of each 8-bit sRGB value, and the cube level nearest to it.
struct PaletteTables {
    float linear[256];
    uint8_t nearest_cube_level[256];
    float grey_linear[GREYS];
    PaletteTables() {
        for (unsigned value = 0; value < 256; ++value) linear[value] = srgb_to_linear(value / 255.0f);
        for (unsigned value = 0; value < 256; ++value) {
            unsigned best = 0;
            for (unsigned level = 1; level < 6; ++level)
                if (fabsf(linear[CUBE_LEVELS[level]] - linear[value]) < fabsf(linear[CUBE_LEVELS[best]] - linear[value]))
                    best = level;
            nearest_cube_level[value] = static_cast<uint8_t>(best);
        }
        for (unsigned step = 0; step < GREYS; ++step) grey_linear[step] = linear[grey_level(step)];
    }
};

const PaletteTables& palette_tables() {
    static const PaletteTables tables;
    return tables;
}

float squared(float value) { return value * value; }

}  // namespace

// The cube is a product of levels, so its nearest colour is the nearest
// level of each component; the distance to a grey g is 3 (g - mean)^2 plus
// what does not depend on g, so the nearest grey is the one nearest to the
// mean of the linear components.
uint8_t nearest_palette_256(const Rgb& colour) {
    const PaletteTables& tables = palette_tables();
    const float red = tables.linear[colour.red], green = tables.linear[colour.green], blue = tables.linear[colour.blue];
    const unsigned r = tables.nearest_cube_level[colour.red], g = tables.nearest_cube_level[colour.green],
                   b = tables.nearest_cube_level[colour.blue];
    const float cube_distance = squared(red - tables.linear[CUBE_LEVELS[r]]) +
                                squared(green - tables.linear[CUBE_LEVELS[g]]) +
                                squared(blue - tables.linear[CUBE_LEVELS[b]]);
    const float mean = (red + green + blue) / 3;
    unsigned grey = 0;
    for (unsigned step = 1; step < GREYS; ++step)
        if (fabsf(tables.grey_linear[step] - mean) < fabsf(tables.grey_linear[grey] - mean)) grey = step;
    const float grey_distance = squared(red - tables.grey_linear[grey]) + squared(green - tables.grey_linear[grey]) +
                                squared(blue - tables.grey_linear[grey]);
    if (grey_distance < cube_distance) return static_cast<uint8_t>(GREY_FIRST + grey);
    return static_cast<uint8_t>(CUBE_FIRST + 36 * r + 6 * g + b);
}

// A colour of the palette gives its index at once; any other is searched.
static uint8_t palette_256_index(const Rgb& colour) {
    static const struct CubeSteps {
        uint8_t of_value[256];
        CubeSteps() {
            memset(of_value, 0xFF, sizeof of_value);
            for (uint8_t level = 0; level < 6; ++level) of_value[CUBE_LEVELS[level]] = level;
        }
    } cube;
    const uint8_t r = cube.of_value[colour.red], g = cube.of_value[colour.green], b = cube.of_value[colour.blue];
    if (r != 0xFF && g != 0xFF && b != 0xFF) return static_cast<uint8_t>(CUBE_FIRST + 36 * r + 6 * g + b);
    if (colour.red == colour.green && colour.green == colour.blue && colour.red >= grey_level(0) &&
        colour.red <= grey_level(GREYS - 1) && (colour.red - grey_level(0)) % 10 == 0)
        return static_cast<uint8_t>(GREY_FIRST + (colour.red - grey_level(0)) / 10);
    return nearest_palette_256(colour);
}

Rgb palette_256_colour(uint8_t index) {
    if (index >= GREY_FIRST) {
        const uint8_t level = grey_level(index - GREY_FIRST);
        return {level, level, level};
    }
    const unsigned cube = index >= CUBE_FIRST ? index - CUBE_FIRST : 0;
    return {CUBE_LEVELS[cube / 36], CUBE_LEVELS[cube / 6 % 6], CUBE_LEVELS[cube % 6]};
}

void CellPainter::reset(const PictureFit& fit, unsigned terminal_columns, TerminalColours colours) {
    fit_ = fit;
    terminal_columns_ = terminal_columns;
    colours_ = colours;
    shown_.assign(fit.columns * fit.rows, Cell{});
    shown_known_ = false;
    scratch_.reset(new char[shown_.size() * MOST_BYTES_A_CELL]);
    foreground_known_ = background_known_ = false;
    cursor_known_ = false;
}

char* CellPainter::move_cursor(unsigned column, unsigned row, char* out) {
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

char* CellPainter::set_colours(const Rgb* foreground, const Rgb* background, char* out) {
    if (foreground && foreground_known_ && *foreground == foreground_) foreground = nullptr;
    if (background && background_known_ && *background == background_) background = nullptr;
    if (!foreground && !background) return out;
    *out++ = '\x1b';
    *out++ = '[';
    const bool palette = colours_ == TerminalColours::PALETTE_256;
    if (foreground) {
        out = palette ? put_decimal(palette_256_index(*foreground), put_text("38;5;", 5, out))
                      : put_rgb(*foreground, put_text("38;2;", 5, out));
        foreground_ = *foreground;
        foreground_known_ = true;
    }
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
    if (cell.upper != cell.lower) {
        out = set_colours(&cell.upper, &cell.lower, out);
        return put_text(UPPER_HALF_BLOCK, 3, out);
    }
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
    shown_known_ = true;
}

}  // namespace terminal_display
