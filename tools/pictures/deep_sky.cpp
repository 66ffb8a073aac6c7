// The deep-sky field behind hubble.pcx: glowing gas laced with dust, a
// young cluster at its heart, a face-on spiral, an elliptical, an edge-on
// disc, faint distant galaxies, and stars of every colour and brightness
// with soft haloes and, for the brightest, four diffraction spikes. Light
// adds up in linear units and is tone-mapped once at the end. A fixed
// seed: the same picture on every build. No physics beyond the look.
#include <algorithm>
#include <cmath>

#include "canvas.h"
#include "stb_perlin.h"

namespace ecc16pictures {
namespace {

constexpr float PI = 3.14159265358979f;
// Feeds the one generator that all the random shapes draw from; another value moves every star,
// knot and distant galaxy but leaves the gas as it is.
constexpr uint64_t SKY_SEED = 0xECC16u;

// Each octave doubles the frequency and halves the strength of the one before. The sum swings to
// both sides of zero, so callers that need an amount add an offset and clip it. A different z cuts
// another slice of the noise, which gives patterns that do not follow each other.
float fbm(float x, float y, float z, int octaves) { return stb_perlin_fbm_noise3(x, y, z, 2.0f, 0.5f, octaves); }
// Besides limiting brightness, this keeps negative values out of the fractional powers below,
// where std::pow would return NaN.
float unit(float value) { return std::clamp(value, 0.0f, 1.0f); }
// Takes the distance already squared, which spares a square root. It is 1 at the centre, 0.61 at
// one sigma and 0.0003 at four, and is not normalised, so a wider sigma adds more light in total.
float gaussian(float distance_squared, float sigma) { return std::exp(-distance_squared / (2.0f * sigma * sigma)); }

// Gas and dust over the whole field; returns, for each pixel, how much of
// the light from behind the dust comes through.
std::vector<float> render_gas(Canvas& canvas) {
    const int width = canvas.width(), height = canvas.height();
    // Both axes are divided by the height, so the clouds keep their shape on a canvas of any
    // proportions; at 4:3, nx runs from 0 to 1.33.
    const float scale = 1.0f / static_cast<float>(height);
    const Colour hydrogen{0.95f, 0.10f, 0.16f}, oxygen{0.08f, 0.55f, 0.62f}, rim{1.0f, 0.55f, 0.55f},
        reflection{0.12f, 0.20f, 0.65f}, night{0.0025f, 0.0032f, 0.0065f};
    // One value a pixel, row by row; draw_stars indexes it the same way and relies on the canvas
    // size being unchanged.
    std::vector<float> transmission(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float nx = x * scale, ny = y * scale;
            // Bends the coordinates by noise before any shape is measured, so that the round
            // bodies below get ragged edges. The offsets and the other z in wy make the two shifts
            // differ; with equal ones everything would slide along a diagonal.
            const float wx = nx + 0.22f * fbm(nx * 2.0f, ny * 2.0f, 1.3f, 4);
            const float wy = ny + 0.22f * fbm(nx * 2.0f + 5.2f, ny * 2.0f + 1.3f, 2.7f, 4);
            // Where the cloud is: a large body left of centre, a wisp to the upper right.
            const float body = gaussian((wx - 0.55f) * (wx - 0.55f) + (wy - 0.55f) * (wy - 0.55f), 0.26f);
            const float wisp = 0.45f * gaussian((wx - 1.12f) * (wx - 1.12f) + (wy - 0.22f) * (wy - 0.22f), 0.14f);
            const float cloud = body + wisp;
            // The same centre, 0.58 and 0.52 of the height, is used for the star cluster in
            // draw_stars; move both together.
            const float core = gaussian((wx - 0.58f) * (wx - 0.58f) + (wy - 0.52f) * (wy - 0.52f), 0.12f);

            const float density = unit(0.5f + 0.7f * fbm(wx * 3.0f, wy * 3.0f, 0.5f, 6));
            const float ionised = unit(0.5f + 0.8f * fbm(wx * 4.0f + 3.1f, wy * 4.0f, 7.7f, 5));
            // 1 - |noise| peaks where the noise crosses zero, which happens along thin curves. The
            // eighth power narrows them to filaments: a noise of 0.1 leaves 0.43, one of 0.5 only
            // 0.004.
            const float ridge = std::pow(1.0f - std::fabs(stb_perlin_noise3(wx * 5.0f, wy * 5.0f, 3.3f, 0, 0, 0)), 8.0f);
            // The second factor ties the dust to the cloud, yet lets up to 0.15 of it drift over
            // empty sky.
            const float dust = unit(1.6f * fbm(wx * 3.5f + 9.0f, wy * 3.5f + 9.0f, 4.4f, 6) - 0.05f) *
                               unit(cloud * 1.6f + 0.15f);
            // Absorption is exponential: full dust lets exp(-3.5) = 0.03 of the light through, no
            // dust all of it.
            const float through = std::exp(-3.5f * dust);

            Colour light = night * (0.8f + 0.4f * density);
            // The power deepens the contrast: a density of 0.5 counts for only 0.22, so the red
            // gathers in the thick parts.
            light = light + hydrogen * (1.1f * cloud * std::pow(density, 2.2f));
            light = light + oxygen * (1.4f * core * std::pow(ionised, 2.5f));
            light = light + rim * (0.35f * cloud * ridge * density);
            light = light + reflection * (0.10f * cloud * (1.0f - density));
            // Dust dims the gas by less than it dims a star behind it: even full dust leaves 0.35
            // + 0.65 * 0.03 = 0.37 of the glow. This overwrites the pixel, so anything drawn
            // earlier would be lost.
            canvas.set(x, y, light * (0.35f + 0.65f * through));
            transmission[static_cast<size_t>(y) * width + x] = through;
        }
    }
    return transmission;
}

// Colours of stars from hot to cool, with how common each is.
struct StarClass {
    Colour colour;
    float share;
};
// The shares add up to 1, and the order matters: the first three make up 0.5, the part that young
// stars pick from.
const StarClass STAR_CLASSES[] = {
    {{0.55f, 0.68f, 1.00f}, 0.10f}, {{0.78f, 0.86f, 1.00f}, 0.20f}, {{1.00f, 0.97f, 0.92f}, 0.20f},
    {{1.00f, 0.88f, 0.70f}, 0.20f}, {{1.00f, 0.72f, 0.46f}, 0.20f}, {{1.00f, 0.56f, 0.36f}, 0.10f},
};

Colour star_colour(Random& random, bool young) {
    // Walks the shares until the pick falls inside one. 0.35 passes 0.10 and 0.20, and the 0.05
    // left lies in the third class. Halving the pick for young stars keeps them out of the cooler
    // classes.
    float pick = random.uniform() * (young ? 0.5f : 1.0f);
    for (const StarClass& star_class : STAR_CLASSES) {
        if (pick < star_class.share) return star_class.colour;
        pick -= star_class.share;
    }
    // Reached only if rounding leaves a small remainder after the last share.
    return STAR_CLASSES[0].colour;
}

void draw_star(Canvas& canvas, float cx, float cy, float peak, Colour colour) {
    // The core widens slowly with brightness, from about 1 pixel for the faintest stars to 3 for a
    // peak of 150.
    const float sigma = 1.0f + 0.4f * std::log1p(peak);
    // A halo that fades to nothing at its reach, where it would fall below
    // what the screen can show.
    const float halo = 0.012f * peak, halo_radius = 3.0f + 0.6f * std::sqrt(peak);
    // Far out the halo falls as the cube of the distance, so it sinks to about 0.003 at this
    // radius. A peak of 100 has halo 1.2 and radius 9, which gives 9 * cbrt(400), or about 66
    // pixels.
    const float halo_reach = halo_radius * std::cbrt(halo / 0.003f);
    auto halo_at = [&](float r2) { return halo / std::pow(1.0f + r2 / (halo_radius * halo_radius), 1.5f); };
    // Subtracting the value at the reach brings the halo down to zero there; otherwise the edge of
    // the square drawn below would show around bright stars.
    const float halo_floor = halo_at(halo_reach * halo_reach);
    // Faint stars have a halo smaller than their core, so the core's four sigmas then set the
    // size.
    const int reach = static_cast<int>(std::ceil(std::max(4.0f * sigma, halo_reach)));
    for (int y = static_cast<int>(cy) - reach; y <= static_cast<int>(cy) + reach; ++y) {
        for (int x = static_cast<int>(cx) - reach; x <= static_cast<int>(cx) + reach; ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy, r2 = dx * dx + dy * dy;
            const float light = peak * gaussian(r2, sigma) + std::max(0.0f, halo_at(r2) - halo_floor);
            canvas.add(x, y, colour * light);
        }
    }
    if (peak < 25.0f) return;
    // Four spikes, as the struts holding a telescope's secondary mirror make.
    const float spike_length = 3.0f * std::sqrt(peak), tilt = 0.32f;
    for (int arm = 0; arm < 4; ++arm) {
        const float angle = tilt + arm * PI / 2.0f, ux = std::cos(angle), uy = std::sin(angle);
        // Steps of half a pixel in both directions leave no gaps in a slanted arm. Several samples
        // fall into one pixel and add up, so changing a step also changes how bright the spikes
        // are.
        for (float along = 1.0f; along < 4.0f * spike_length; along += 0.5f) {
            const float light = 0.004f * peak * std::exp(-along / spike_length);
            for (float across = -2.0f; across <= 2.0f; across += 0.5f) {
                const float x = cx + ux * along - uy * across, y = cy + uy * along + ux * across;
                // Rounds down, not towards zero: a cast alone would turn -0.5 into 0 and draw
                // light from beyond the edge into the first column or row.
                canvas.add(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)),
                           colour * (light * gaussian(across * across, 0.6f)));
            }
        }
    }
}

void draw_stars(Canvas& canvas, const std::vector<float>& transmission, Random& random) {
    const int width = canvas.width(), height = canvas.height();
    auto place = [&](float x, float y, float peak, bool young, bool behind_dust) {
        // Cluster stars can fall outside the canvas. They must leave before the transmission is
        // indexed, and as they draw no colour, they also take one number fewer from the generator.
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        if (behind_dust) peak *= transmission[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
        draw_star(canvas, x, y, peak, star_colour(random, young));
    };
    constexpr int FIELD_STARS = 5200, CLUSTER_STARS = 260;
    for (int k = 0; k < FIELD_STARS; ++k) {
        const float x = random.uniform(0.0f, static_cast<float>(width));
        const float y = random.uniform(0.0f, static_cast<float>(height));
        // A power law: many faint stars and few bright ones. A draw of 0.5 gives 0.086; the
        // smallest allowed, 0.0001, gives about 1000, which the next line cuts to 150. The lower
        // limit also keeps a draw of 0 from becoming infinite.
        const float peak = 0.04f * std::pow(std::max(random.uniform(), 1e-4f), -1.1f);
        place(x, y, std::min(peak, 150.0f), false, random.uniform() < 0.7f);
    }
    // The young cluster whose light makes the gas glow.
    const float cluster_x = 0.58f * height, cluster_y = 0.52f * height;
    for (int k = 0; k < CLUSTER_STARS; ++k) {
        // This radius with an even angle scatters the stars in a normal distribution around the
        // centre, with a spread of 0.07 of the height. The limit keeps the logarithm finite and
        // the radius within 0.37 of the height.
        const float radius = 0.07f * height * std::sqrt(-2.0f * std::log(std::max(random.uniform(), 1e-6f)));
        const float angle = random.uniform(0.0f, 2.0f * PI);
        const float peak = 0.08f * std::pow(std::max(random.uniform(), 1e-3f), -1.0f);
        place(cluster_x + radius * std::cos(angle), cluster_y + radius * std::sin(angle), std::min(peak, 60.0f),
              true, false);
    }
}

// A galaxy's light at (x, y) from its centre, in its own plane: tilted by
// its position angle and flattened by its inclination.
struct GalaxyFrame {
    float cx, cy, angle, flattening;
    // Turns the offset back by the angle, then stretches v, so that a circle in the galaxy's plane
    // shows as an ellipse on the canvas. At a flattening of 0.62, 62 pixels along the short axis
    // count as 100. The flattening must not be 0.
    void plane(float x, float y, float& u, float& v) const {
        const float dx = x - cx, dy = y - cy, c = std::cos(angle), s = std::sin(angle);
        u = dx * c + dy * s;
        v = (-dx * s + dy * c) / flattening;
    }
};

void draw_spiral(Canvas& canvas, Random& random) {
    const GalaxyFrame frame{1010.0f, 225.0f, 0.55f, 0.62f};
    const float disc_scale = 52.0f, pitch_factor = 2.3f, reach = 7.0f * disc_scale;
    const Colour young_blue{0.55f, 0.70f, 1.0f}, old_gold{1.0f, 0.80f, 0.52f};
    for (int y = static_cast<int>(frame.cy - reach); y <= static_cast<int>(frame.cy + reach); ++y) {
        for (int x = static_cast<int>(frame.cx - reach); x <= static_cast<int>(frame.cx + reach); ++x) {
            float u, v;
            frame.plane(x + 0.5f, y + 0.5f, u, v);
            // The small addition keeps the logarithm below finite at the very centre.
            const float r = std::sqrt(u * u + v * v) + 1e-3f, theta = std::atan2(v, u);
            // Arms follow theta = 2.3 * ln(r / 52), a logarithmic spiral. The factor 2 gives two
            // crests a turn, half a turn apart, and hides the jump of atan2 from pi to -pi, since
            // it shifts the phase by two whole periods.
            const float phase = 2.0f * (theta - pitch_factor * std::log(r / disc_scale));
            const float arm = std::pow(0.5f + 0.5f * std::cos(phase), 3.0f) * unit((r - 10.0f) / 25.0f);
            // The added 0.9 sets the dust lane beside the arm, and the higher power makes it
            // narrower. The ramp keeps lanes out of the bulge: none within 14 pixels, full
            // strength from 44.
            const float lane = std::pow(0.5f + 0.5f * std::cos(phase + 0.9f), 10.0f) * unit((r - 14.0f) / 30.0f);
            const float clumps = unit(0.55f + 0.9f * stb_perlin_noise3(u / 9.0f, v / 9.0f, 11.0f, 0, 0, 0));
            const float disc = std::exp(-r / disc_scale);
            const float bulge = 1.4f * std::exp(-r / 9.0f) + 0.45f * std::exp(-r / 26.0f);
            Colour light = old_gold * bulge + young_blue * (disc * (0.25f + 1.5f * arm * clumps));
            // Darkens only the spiral's own light before it is added; what already lies on the
            // canvas shines through.
            light = light * (1.0f - 0.7f * lane);
            canvas.add(x, y, light * 1.1f);
        }
    }
    // Pink knots of star birth along the arms.
    const Colour knot{1.0f, 0.35f, 0.55f};
    for (int k = 0; k < 70; ++k) {
        const float r = random.uniform(18.0f, 4.0f * disc_scale);
        // The crest of the arm from the phase above, solved for theta; odd knots go half a turn
        // round to the other arm.
        const float theta = pitch_factor * std::log(r / disc_scale) + PI * static_cast<float>(k % 2) +
                            random.uniform(-0.25f, 0.25f);
        // The way back from GalaxyFrame::plane: flatten v first, then turn by the angle. The two
        // must stay inverse or the knots leave the arms.
        const float u = r * std::cos(theta), v = r * std::sin(theta) * frame.flattening;
        const float c = std::cos(frame.angle), s = std::sin(frame.angle);
        const float x = frame.cx + u * c - v * s, y = frame.cy + u * s + v * c;
        const float brightness = random.uniform(0.08f, 0.3f);
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                canvas.add(static_cast<int>(x) + dx, static_cast<int>(y) + dy,
                           knot * (brightness * gaussian(static_cast<float>(dx * dx + dy * dy), 1.4f)));
    }
}

void draw_elliptical(Canvas& canvas, float cx, float cy, float effective_radius, float flattening, float angle,
                     float brightness) {
    const GalaxyFrame frame{cx, cy, angle, flattening};
    const Colour warm{1.0f, 0.80f, 0.58f};
    const float reach = 8.0f * effective_radius;
    for (int y = static_cast<int>(cy - reach); y <= static_cast<int>(cy + reach); ++y) {
        for (int x = static_cast<int>(cx - reach); x <= static_cast<int>(cx + reach); ++x) {
            float u, v;
            frame.plane(x + 0.5f, y + 0.5f, u, v);
            const float r = std::sqrt(u * u + v * v);
            // The de Vaucouleurs profile of elliptical galaxies.
            const float light = brightness * std::exp(-7.67f * (std::pow(r / effective_radius, 0.25f) - 1.0f));
            canvas.add(x, y, warm * std::min(light, 60.0f));
        }
    }
}

void draw_edge_on(Canvas& canvas) {
    const GalaxyFrame frame{1120.0f, 735.0f, 2.45f, 1.0f};
    const Colour disc_colour{0.85f, 0.85f, 1.0f}, bulge_colour{1.0f, 0.82f, 0.6f};
    // The loops repeat the frame's centre as whole numbers; change them together. At 170 pixels
    // the disc has faded to exp(-170 / 26) = 0.0014.
    for (int y = 735 - 170; y <= 735 + 170; ++y) {
        for (int x = 1120 - 170; x <= 1120 + 170; ++x) {
            float u, v;
            frame.plane(x + 0.5f, y + 0.5f, u, v);
            const float disc = std::exp(-std::fabs(u) / 26.0f) * std::exp(-std::fabs(v) / 5.5f);
            const float bulge = std::exp(-std::sqrt(u * u + 2.2f * v * v) / 9.0f);
            // The dust lies 1.2 pixels off the midplane and takes up to 85% of the light. It keeps
            // its full depth to 18 pixels along the disc and is gone at 108.
            const float lane = 1.0f - 0.85f * gaussian((v - 1.2f) * (v - 1.2f), 1.6f) * unit(1.2f - std::fabs(u) / 90.0f);
            canvas.add(x, y, (disc_colour * (1.6f * disc) + bulge_colour * (1.8f * bulge)) * lane);
        }
    }
}

void draw_distant_galaxies(Canvas& canvas, Random& random) {
    for (int k = 0; k < 45; ++k) {
        const float cx = random.uniform(0.0f, static_cast<float>(canvas.width()));
        const float cy = random.uniform(0.0f, static_cast<float>(canvas.height()));
        // Braces evaluate their values from left to right, so the angle is always drawn before the
        // flattening; the order of function arguments would not be fixed. Half a turn covers every
        // tilt of an ellipse.
        const GalaxyFrame frame{cx, cy, random.uniform(0.0f, PI), random.uniform(0.25f, 1.0f)};
        const float size = random.uniform(1.5f, 4.5f), brightness = random.uniform(0.08f, 0.4f);
        const Colour colour = mix(Colour{1.0f, 0.85f, 0.65f}, Colour{1.0f, 0.62f, 0.45f}, random.uniform());
        const int reach = static_cast<int>(8.0f * size);
        for (int y = static_cast<int>(cy) - reach; y <= static_cast<int>(cy) + reach; ++y)
            for (int x = static_cast<int>(cx) - reach; x <= static_cast<int>(cx) + reach; ++x) {
                float u, v;
                frame.plane(x + 0.5f, y + 0.5f, u, v);
                canvas.add(x, y, colour * (brightness * std::exp(-std::sqrt(u * u + v * v) / size)));
            }
    }
}

// Soft saturation: light beyond the screen's white rolls off instead of
// clipping, so bright cores stay round and keep a trace of their colour.
void tone_map(Canvas& canvas) {
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const Colour c = canvas.at(x, y);
            // 0.1 becomes 0.095, 1 becomes 0.63 and 5 becomes 0.993. A second pass would dull the
            // picture, taking 1 on to 0.47.
            canvas.set(x, y, {1.0f - std::exp(-c.r), 1.0f - std::exp(-c.g), 1.0f - std::exp(-c.b)});
        }
}

}  // namespace

// The order is binding. The gas sets pixels outright and so comes first, the stars need its
// transmission, and the tone mapping must see the full sum. The galaxies sit at fixed pixels while
// the gas scales with the height, so another canvas size shifts them against each other.
void render_deep_sky(Canvas& canvas) {
    // Passed by reference through all the steps, so one more or one fewer draw in any of them
    // changes everything random that follows.
    Random random(SKY_SEED);
    const std::vector<float> transmission = render_gas(canvas);
    draw_distant_galaxies(canvas, random);
    draw_elliptical(canvas, 245.0f, 770.0f, 32.0f, 0.72f, -0.45f, 0.22f);
    draw_elliptical(canvas, 335.0f, 830.0f, 10.0f, 0.85f, 0.3f, 0.15f);
    draw_spiral(canvas, random);
    draw_edge_on(canvas);
    draw_stars(canvas, transmission, random);
    tone_map(canvas);
}

}  // namespace ecc16pictures
