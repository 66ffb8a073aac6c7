// The terminal's colours: the choice from what it says of itself, and the
// 256-colour palette (terminal_colours.h).
#include "platform/linux/terminal_colours.h"

#include <math.h>
#include <string.h>

#include "platform/mode13h.h"

namespace terminal_display {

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
uint8_t palette_256_index(const Rgb& colour) {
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

}  // namespace terminal_display
