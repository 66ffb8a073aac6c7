// The terminal's colours: the choice from what it says of itself, the
// 256-colour palette, and the dithered choice of its colours for a picture
// (terminal_colours.h).
#include "platform/linux/terminal_colours.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <iterator>

#include "platform/linux/oklab.h"
#include "platform/pc/monitor.h"

namespace terminal_display {

// The tests run from refusal to the richest choice, so a COLORTERM of truecolor cannot bring
// colour to a dumb terminal or to one whose terminfo entry gives fewer than 8 colours. A negative
// count other than TERMINFO_NO_COLOURS refuses nothing, and whatever no test settles, even a count
// of 8, gets the 256-colour palette.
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
    // A match on the beginning is enough, so variants with a suffix count too: foot-extra is taken
    // as foot.
    for (const char* known : TRUE_COLOUR_TERMINALS)
        if (strncmp(term, known, strlen(known)) == 0) return TerminalColours::TRUE_COLOUR;
    return TerminalColours::PALETTE_256;
}

namespace {

using colour_space::Oklab;

const uint8_t CUBE_LEVELS[6] = {0, 95, 135, 175, 215, 255};
// The cube's 6 * 6 * 6 = 216 colours fill 16 to 231 and the 24 greys fill 232 to 255. The
// functions that pick an index for a colour never give one below CUBE_FIRST.
enum : unsigned { CUBE_FIRST = 16, GREY_FIRST = 232, GREYS = 24, PALETTE_END = 256 };
constexpr uint8_t grey_level(unsigned step) { return static_cast<uint8_t>(8 + 10 * step); }

// Linear light in steps, to look up its step of sRGB.
enum : unsigned { LINEAR_STEPS = 4095 };

}  // namespace

// Linear light of each 8-bit sRGB value, and each palette colour in linear
// light and in OKLab.
struct PaletteDither::Tables {
    // Filled first, as the palette loop of the constructor reads it. The two palette arrays are
    // filled only from CUBE_FIRST up.
    float linear[256];
    uint8_t level_of_linear[LINEAR_STEPS + 1];  // the step of sRGB of linear light
    float palette_linear[PALETTE_END][3];
    Oklab palette_oklab[PALETTE_END];
    Tables() {
        for (unsigned value = 0; value < 256; ++value) linear[value] = srgb_to_linear(value / 255.0f);
        for (unsigned step = 0; step <= LINEAR_STEPS; ++step)
            level_of_linear[step] = static_cast<uint8_t>(
                lroundf((CANDIDATE_LEVELS - 1) * linear_to_srgb(static_cast<float>(step) / LINEAR_STEPS)));
        for (unsigned index = CUBE_FIRST; index < PALETTE_END; ++index) {
            const Rgb colour = palette_256_colour(static_cast<uint8_t>(index));
            float* light = palette_linear[index];
            light[0] = linear[colour.red], light[1] = linear[colour.green], light[2] = linear[colour.blue];
            palette_oklab[index] = colour_space::oklab_of_linear_srgb(light[0], light[1], light[2]);
        }
    }
};

namespace {

using Tables = PaletteDither::Tables;

// Built at the first call and shared from then on, so the conversions and the palette are worked
// out once.
const Tables& tables() {
    static const Tables built;
    return built;
}

// The Hilbert curve through a tile: the column and row of each step.
const uint8_t TILE_CURVE[16][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {1, 2},
                                   {2, 2}, {2, 3}, {3, 3}, {3, 2}, {3, 1}, {2, 1}, {2, 0}, {3, 0}};
static_assert(PaletteDither::TILE_SIZE * PaletteDither::TILE_SIZE == sizeof TILE_CURVE / sizeof TILE_CURVE[0],
              "the curve visits each pixel of a tile once");

}  // namespace

// The cube index is a number in base 6 with red as its highest digit: 196 gives 180, digits 5, 0,
// 0, so red 255, green 0, blue 0. An index below CUBE_FIRST gives black.
Rgb palette_256_colour(uint8_t index) {
    if (index >= GREY_FIRST) {
        const uint8_t level = grey_level(index - GREY_FIRST);
        return {level, level, level};
    }
    const unsigned cube = index >= CUBE_FIRST ? index - CUBE_FIRST : 0;
    return {CUBE_LEVELS[cube / 36], CUBE_LEVELS[cube / 6 % 6], CUBE_LEVELS[cube % 6]};
}

// Compares with every colour of the cube and the grey ramp. On a tie the lowest index stays, as
// only a strictly smaller distance replaces it.
uint8_t nearest_palette_256(const Rgb& colour) {
    const Tables& t = tables();
    const Oklab wanted =
        colour_space::oklab_of_linear_srgb(t.linear[colour.red], t.linear[colour.green], t.linear[colour.blue]);
    unsigned best = CUBE_FIRST;
    for (unsigned index = CUBE_FIRST + 1; index < PALETTE_END; ++index)
        if (colour_space::oklab_distance_squared(wanted, t.palette_oklab[index]) <
            colour_space::oklab_distance_squared(wanted, t.palette_oklab[best]))
            best = index;
    return static_cast<uint8_t>(best);
}

// Exact palette colours are found by arithmetic, and only the others pay for the full search. Red
// 95, green 135, blue 175 are levels 1, 2, 3 and give 16 + 36 + 12 + 3 = 67.
uint8_t palette_256_index(const Rgb& colour) {
    static const struct CubeSteps {
        uint8_t of_value[256];
        CubeSteps() {
            // 0xFF marks a value that is not a cube level; real entries go from 0 to 5.
            memset(of_value, 0xFF, sizeof of_value);
            for (uint8_t level = 0; level < 6; ++level) of_value[CUBE_LEVELS[level]] = level;
        }
    } cube;
    const uint8_t r = cube.of_value[colour.red], g = cube.of_value[colour.green], b = cube.of_value[colour.blue];
    if (r != 0xFF && g != 0xFF && b != 0xFF) return static_cast<uint8_t>(CUBE_FIRST + 36 * r + 6 * g + b);
    // The upper bound matters: a grey of 248 also lies on a step of 10, but would give 232 + 24 =
    // 256, which wraps to 0 in a byte. A grey of 128 gives 232 + 12 = 244.
    if (colour.red == colour.green && colour.green == colour.blue && colour.red >= grey_level(0) &&
        colour.red <= grey_level(GREYS - 1) && (colour.red - grey_level(0)) % 10 == 0)
        return static_cast<uint8_t>(GREY_FIRST + (colour.red - grey_level(0)) / 10);
    return nearest_palette_256(colour);
}

// Works tile by tile and chooses again only where the picture differs from the last one. This is
// sound because choose_tile carries no error across a tile's edge, so a change in one tile leaves
// the indexes of the others valid.
void PaletteDither::choose(const Rgb* picture, unsigned width, unsigned height, uint8_t* indexes) {
    const Tables& t = tables();
    const bool same_size = width == last_width_ && height == last_height_;
    last_picture_.resize(width * height);
    last_indexes_.resize(width * height);
    for (unsigned top = 0; top < height; top += TILE_SIZE) {
        for (unsigned left = 0; left < width; left += TILE_SIZE) {
            const unsigned right = left + TILE_SIZE < width ? left + TILE_SIZE : width;
            const unsigned bottom = top + TILE_SIZE < height ? top + TILE_SIZE : height;
            // With another size the kept rows no longer line up with the new ones, so each tile is
            // chosen afresh and the kept picture is not compared.
            bool unchanged = same_size;
            for (unsigned y = top; unchanged && y < bottom; ++y)
                unchanged = memcmp(&picture[y * width + left], &last_picture_[y * width + left],
                                   (right - left) * sizeof(Rgb)) == 0;
            if (!unchanged) choose_tile(picture, width, left, top, right, bottom, t);
            for (unsigned y = top; y < bottom; ++y)
                for (unsigned x = left; x < right; ++x) indexes[y * width + x] = last_indexes_[y * width + x];
        }
    }
    last_width_ = width;
    last_height_ = height;
}

// The palette colours nearest in OKLab to a colour of CANDIDATE_LEVELS
// steps of sRGB in each component.
void PaletteDither::find_candidates(unsigned key, uint8_t* candidates) {
    const Tables& t = tables();
    const unsigned steps_of_component[3] = {CANDIDATE_LEVELS * CANDIDATE_LEVELS, CANDIDATE_LEVELS, 1};
    float light[3];
    for (unsigned c = 0; c < 3; ++c) {
        // Takes the key apart as choose_tile builds it: a number in base CANDIDATE_LEVELS, red the
        // highest digit and blue the lowest.
        const unsigned level = key / steps_of_component[c] % CANDIDATE_LEVELS;
        light[c] = srgb_to_linear(static_cast<float>(level) / (CANDIDATE_LEVELS - 1));
    }
    const Oklab wanted = colour_space::oklab_of_linear_srgb(light[0], light[1], light[2]);
    struct Near {
        float distance;
        uint8_t index;
    } near[COLOURS];
    for (unsigned k = 0; k < COLOURS; ++k)
        near[k] = {colour_space::oklab_distance_squared(wanted, t.palette_oklab[CUBE_FIRST + k]),
                   static_cast<uint8_t>(CUBE_FIRST + k)};
    // Only the first CANDIDATES places need sorting, and they end up nearest first. Each index is
    // at least CUBE_FIRST, so a filled entry never begins with 0, which choose_tile relies on.
    std::partial_sort(near, near + CANDIDATES, near + COLOURS,
                      [](const Near& one, const Near& other) { return one.distance < other.distance; });
    for (unsigned k = 0; k < CANDIDATES; ++k) candidates[k] = near[k].index;
}

// Spreads the error of each choice along the tile's curve. Costs are measured through the OKLab
// Jacobian at the tile's mean colour, which turns differences of linear light into approximate
// OKLab differences by a matrix product alone, without a full conversion for each pixel.
void PaletteDither::choose_tile(const Rgb* picture, unsigned width, unsigned left, unsigned top, unsigned right,
                                unsigned bottom, const Tables& t) {
    float mean[3] = {0, 0, 0};
    for (unsigned y = top; y < bottom; ++y)
        for (unsigned x = left; x < right; ++x) {
            const Rgb& colour = picture[y * width + x];
            mean[0] += t.linear[colour.red], mean[1] += t.linear[colour.green], mean[2] += t.linear[colour.blue];
            // Kept for the comparison in choose, which skips this tile next time if nothing in it
            // changed.
            last_picture_[y * width + x] = colour;
        }
    const float count = static_cast<float>((right - left) * (bottom - top));
    float measure[3][3];
    colour_space::oklab_jacobian_of_linear_srgb(mean[0] / count, mean[1] / count, mean[2] / count, measure);
    // The tile's number stamps the entries of seen_, which hold only for this tile's matrix; a new
    // number makes the old entries stale without clearing them. Zero is kept for "not seen".
    if (++tiles_seen_ == 0) {  // the count wrapped: forget every colour seen
        std::fill(std::begin(seen_tile_), std::end(seen_tile_), 0);
        tiles_seen_ = 1;
    }
    auto seen = [&measure](const float* light, float* out) {
        for (unsigned row = 0; row < 3; ++row)
            out[row] = measure[row][0] * light[0] + measure[row][1] * light[1] + measure[row][2] * light[2];
    };
    float carried[3] = {0, 0, 0};
    for (const uint8_t* step : TILE_CURVE) {
        const unsigned x = left + step[0], y = top + step[1];
        // A tile cut by the right or bottom edge skips the steps outside it, and the carried error
        // waits for the next pixel inside.
        if (x >= right || y >= bottom) continue;
        const Rgb& colour = picture[y * width + x];
        const float wanted[3] = {t.linear[colour.red] + carried[0], t.linear[colour.green] + carried[1],
                                 t.linear[colour.blue] + carried[2]};
        unsigned key = 0;
        for (unsigned c = 0; c < 3; ++c) {
            // Clamped only to look up the candidates, keeping the table index within 0 to
            // LINEAR_STEPS. The cost and the carried error use the unclamped value, so no error is
            // lost here.
            const float clamped = wanted[c] < 0 ? 0 : wanted[c] > 1 ? 1 : wanted[c];
            key = key * CANDIDATE_LEVELS + t.level_of_linear[static_cast<unsigned>(clamped * LINEAR_STEPS + 0.5f)];
        }
        uint8_t* candidates = &candidates_[key * CANDIDATES];
        // Filled the first time a key comes up and then reused for later tiles and pictures, as
        // the candidates depend on the key alone.
        if (candidates[0] == 0) find_candidates(key, candidates);
        float seen_wanted[3];
        seen(wanted, seen_wanted);
        unsigned index = candidates[0];
        float least = INFINITY;
        for (unsigned k = 0; k < CANDIDATES; ++k) {
            const unsigned candidate = candidates[k];
            float* seen_candidate = seen_[candidate];
            if (seen_tile_[candidate] != tiles_seen_) {
                seen(t.palette_linear[candidate], seen_candidate);
                seen_tile_[candidate] = tiles_seen_;
            }
            float cost = 0;
            for (unsigned row = 0; row < 3; ++row)
                cost += (seen_candidate[row] - seen_wanted[row]) * (seen_candidate[row] - seen_wanted[row]);
            if (cost < least) least = cost, index = candidate;
        }
        last_indexes_[y * width + x] = static_cast<uint8_t>(index);
        // The whole error goes to the next pixel on the curve: if 0.30 is wanted and the chosen
        // colour has 0.25, the next pixel aims 0.05 higher. What remains after the last pixel is
        // dropped.
        for (unsigned c = 0; c < 3; ++c) carried[c] = wanted[c] - t.palette_linear[index][c];
    }
}

}  // namespace terminal_display
