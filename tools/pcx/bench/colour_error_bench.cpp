// How close ecc16-pcx's 256 colours come to the truecolour picture, beside
// ImageMagick's "-colors 256" on the same resized picture, both as the
// VGA's 6-bit DAC shows them (dac_level_to_8bit of the level of each component).
// Three pictures rendered here: a photograph-like landscape at dusk, and
// the deep-sky field and the title picture that the build ships. Prints
// PSNR and mean CIEDE2000 for each, the PSNR of the colours as the file
// holds them, and the time each quantiser takes.
// Run by hand: build/tools/pcx/bench/colour_error_bench (needs `convert`).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../pictures/canvas.h"
#include "convert.h"
#include "stb_image.h"
#include "stb_image_write.h"
#include "stb_perlin.h"

namespace {

using namespace ecc16pcx;
using ecc16pictures::Canvas;
using ecc16pictures::Colour;
using ecc16pictures::mix;

// A lake at dusk below layered hills, rendered at 1280x960: smooth skies,
// fine texture and many close colours, as in a photograph.
void render_landscape(Canvas& canvas) {
    const int width = canvas.width(), height = canvas.height();
    // The horizon lies at row 556.8 of 960. Rows above it are sky and hills, and the rest is water
    // that samples the same sky_at.
    const float horizon = 0.58f * height;
    const Colour zenith{0.05f, 0.12f, 0.45f}, glow{1.0f, 0.45f, 0.12f}, sun{1.0f, 0.85f, 0.5f};
    auto sky_at = [&](float x, float y) {
        // t runs from 0 at the top to 1 at the horizon. The power 2.2 holds the upper sky near the
        // zenith colour: halfway down, the glow's weight is only about 0.22. The water's ripple
        // can push y a few rows past the horizon, so t is capped at 1 for that weight.
        const float t = y / horizon;
        Colour sky = mix(zenith, glow, std::pow(std::fmin(t, 1.0f), 2.2f));
        // Both offsets are divided by the height, not by width and height in turn, so the glow
        // stays round in a 4:3 picture. Two Gaussians follow, a narrow bright one and a wide faint
        // one.
        const float dx = (x - 0.62f * width) / height, dy = (y - 0.50f * height) / height;
        sky = sky + sun * (0.8f * std::exp(-(dx * dx + dy * dy) / 0.004f) + 0.25f * std::exp(-(dx * dx + dy * dy) / 0.05f));
        // Noise stretched five times as far across as down gives flat bands of cloud. Its negative
        // half is dropped, which leaves clear gaps, and the factor t thins the clouds towards the
        // top.
        const float cloud = stb_perlin_fbm_noise3(x / 300.0f, y / 60.0f, 0.3f, 2.0f, 0.5f, 6);
        return mix(sky, Colour{0.9f, 0.35f, 0.3f} * (0.4f + 0.6f * t), std::fmax(0.0f, cloud) * 0.6f * t);
    };
    // The order is from far to near: each ridge paints over those before it, and its crest sits
    // lower. With noise at 0 the crests lie at 0.43, 0.49 and 0.54 of the height.
    const struct { float base, amplitude, frequency; Colour colour; } ridges[] = {
        {0.47f, 0.08f, 1.5f, {0.30f, 0.18f, 0.30f}}, {0.52f, 0.06f, 2.5f, {0.14f, 0.10f, 0.18f}},
        {0.56f, 0.04f, 4.0f, {0.04f, 0.05f, 0.06f}}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Colour colour;
            if (y < horizon) {
                colour = sky_at(static_cast<float>(x), static_cast<float>(y));
                for (const auto& ridge : ridges) {
                    // The noise takes x and a constant for each ridge, so a crest's height depends
                    // on the column alone and the ridges differ in outline. For the first ridge,
                    // noise 0 gives (0.47 - 0.04) * 960 = 412.8.
                    const float top = (ridge.base - ridge.amplitude *
                                       (0.5f + stb_perlin_fbm_noise3(x * ridge.frequency / width, ridge.frequency, 5.0f, 2.0f, 0.5f, 5))) * height;
                    if (y >= top) {
                        const float texture = 0.85f + 0.3f * stb_perlin_noise3(x / 6.0f, y / 6.0f, ridge.frequency, 0, 0, 0);
                        // Haze weighs 0.25 at the crest and fades towards the horizon. The added 1
                        // keeps the divisor away from zero where a crest almost touches the
                        // horizon.
                        colour = mix(ridge.colour * texture, glow * 0.5f, 0.25f * (1.0f - (y - top) / (horizon - top + 1.0f)));
                    }
                }
            } else {
                // The water mirrors the sky, rippled and darker.
                const float depth = (y - horizon) / (height - horizon);
                const float ripple = 6.0f * stb_perlin_noise3(x / 40.0f, y / 3.0f, 9.0f, 0, 0, 0);
                // Row 600 mirrors row 2 * 556.8 - 600 - 1 = 512.6. Only sky_at is sampled, so the
                // hills have no reflection.
                const float mirrored = std::fmax(0.0f, 2.0f * horizon - y - 1.0f);
                colour = sky_at(x + ripple * 3.0f, mirrored + ripple) * (0.65f - 0.35f * depth);
                const float reeds = stb_perlin_fbm_noise3(x / 8.0f, y / 30.0f, 2.0f, 2.0f, 0.5f, 4);
                // Reeds grow in the lowest quarter of the water. The noise they need falls from
                // 0.15 at its upper edge to -0.10 at the bottom row, so they thicken downwards.
                if (depth > 0.75f && reeds > 0.15f - (depth - 0.75f)) colour = Colour{0.03f, 0.05f, 0.02f} * (1.0f + reeds);
            }
            canvas.set(x, y, colour);
        }
    }
}

// sRGB 8-bit to CIE L*a*b* (D65).
struct Lab {
    double l, a, b;
};
// Undoes the sRGB curve, takes linear RGB to XYZ relative to the white point, then to L*a*b*.
// White has y = 1 and so L = 116 - 16 = 100; black has f = 16 / 116 and so L = 0.
Lab lab_of(const uint8_t* rgb) {
    double linear[3];
    for (int c = 0; c < 3; ++c) {
        const double v = rgb[c] / 255.0;
        linear[c] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    const double x = (0.4124 * linear[0] + 0.3576 * linear[1] + 0.1805 * linear[2]) / 0.95047;
    const double y = 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2];
    const double z = (0.0193 * linear[0] + 0.1192 * linear[1] + 0.9505 * linear[2]) / 1.08883;
    // The two branches meet at the threshold 216 / 24389: the cube root is 6 / 29, and the
    // straight line gives (8 + 16) / 116, the same value.
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

constexpr double PI = 3.14159265358979323846;
double degrees(double radians) { return radians * 180.0 / PI; }
double radians(double degrees) { return degrees * PI / 180.0; }

// The CIEDE2000 colour difference (Sharma, Wu and Dalal's formulation).
double ciede2000(const Lab& one, const Lab& two) {
    const double c1 = std::hypot(one.a, one.b), c2 = std::hypot(two.a, two.b), c_mean = (c1 + c2) / 2.0;
    // Stretches the a axis for colours near grey: g is 0.5 at zero chroma and tends to 0 for vivid
    // colours. Chroma and hue must be taken again from the stretched a1 and a2, while b stays as
    // it was.
    const double g = 0.5 * (1.0 - std::sqrt(std::pow(c_mean, 7) / (std::pow(c_mean, 7) + std::pow(25.0, 7))));
    const double a1 = (1.0 + g) * one.a, a2 = (1.0 + g) * two.a;
    const double cp1 = std::hypot(a1, one.b), cp2 = std::hypot(a2, two.b);
    // Hue in degrees from 0 up to 360. Grey has no hue and gets 0, which the mean hue below relies
    // on.
    auto hue = [](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        const double h = degrees(std::atan2(b, a));
        return h < 0 ? h + 360.0 : h;
    };
    const double h1 = hue(one.b, a1), h2 = hue(two.b, a2);
    const double delta_l = two.l - one.l, delta_c = cp2 - cp1;
    double delta_h = 0;
    // A hue difference counts only if both colours have chroma. It is taken the short way round
    // the circle: from 350 to 10 the raw difference is -340, which becomes 20.
    if (cp1 * cp2 != 0) {
        delta_h = h2 - h1;
        if (delta_h > 180) delta_h -= 360;
        if (delta_h < -180) delta_h += 360;
    }
    // The geometric mean of the two chromas turns the angle into a distance, so the same turn of
    // hue counts for less near grey.
    const double delta_big_h = 2.0 * std::sqrt(cp1 * cp2) * std::sin(radians(delta_h / 2.0));
    const double l_mean = (one.l + two.l) / 2.0, cp_mean = (cp1 + cp2) / 2.0;
    // If either colour is grey its hue is 0, so the plain sum is the other's hue and must not be
    // halved. Otherwise the mean lies on the shorter arc: 10 and 300 are 290 apart with a sum of
    // 310, which gives (310 + 360) / 2 = 335 instead of 155.
    double h_mean = h1 + h2;
    if (cp1 * cp2 != 0) {
        if (std::fabs(h1 - h2) <= 180) h_mean = (h1 + h2) / 2.0;
        else h_mean = (h1 + h2 < 360) ? (h1 + h2 + 360) / 2.0 : (h1 + h2 - 360) / 2.0;
    }
    const double t = 1 - 0.17 * std::cos(radians(h_mean - 30)) + 0.24 * std::cos(radians(2 * h_mean)) +
                     0.32 * std::cos(radians(3 * h_mean + 6)) - 0.20 * std::cos(radians(4 * h_mean - 63));
    // Peaks at hue 275, in the blues, and fades quickly on both sides. Through rt it couples the
    // chroma and hue differences there; elsewhere the last term of the sum is almost nothing.
    const double delta_theta = 30 * std::exp(-std::pow((h_mean - 275) / 25, 2));
    const double rc = 2 * std::sqrt(std::pow(cp_mean, 7) / (std::pow(cp_mean, 7) + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(l_mean - 50, 2) / std::sqrt(20 + std::pow(l_mean - 50, 2));
    const double sc = 1 + 0.045 * cp_mean, sh = 1 + 0.015 * cp_mean * t;
    const double rt = -std::sin(radians(2 * delta_theta)) * rc;
    return std::sqrt(std::pow(delta_l / sl, 2) + std::pow(delta_c / sc, 2) + std::pow(delta_big_h / sh, 2) +
                     rt * (delta_c / sc) * (delta_big_h / sh));
}

// What the DAC shows for an 8-bit component, back on the 8-bit scale.
uint8_t as_shown(uint8_t component) { return dac_level_to_8bit(dac_level_from_8bit(component)); }

struct Figures {
    double psnr_db, mean_ciede2000;
};

// reference: 8-bit RGBA; shown: 8-bit RGB as the DAC shows it.
Figures compare(const std::vector<uint8_t>& reference, const std::vector<uint8_t>& shown) {
    double squared = 0, delta_e = 0;
    for (int k = 0; k < SCREEN_PIXELS; ++k) {
        for (int c = 0; c < 3; ++c) {
            // The reference has four bytes to a pixel and the other picture three, hence the two
            // strides; alpha is ignored. The bytes are promoted to int before the subtraction, so
            // a negative difference does not wrap.
            const double d = reference[4 * k + c] - shown[3 * k + c];
            squared += d * d;
        }
        delta_e += ciede2000(lab_of(&reference[4 * k]), lab_of(&shown[3 * k]));
    }
    // The mean is over components, not pixels. If every component is off by 4, mse is 16 and the
    // PSNR about 36.1 dB.
    const double mse = squared / (SCREEN_PIXELS * 3.0);
    return {10.0 * std::log10(255.0 * 255.0 / mse), delta_e / SCREEN_PIXELS};
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Returns the palette's 8-bit colours, three bytes to a pixel, not yet reduced to DAC levels; main
// does that. The clock stops before the indices are expanded, so milliseconds covers quantise
// alone.
std::vector<uint8_t> ours_in_file(const std::vector<uint8_t>& screen_rgba, bool dither, double& milliseconds) {
    const auto start = std::chrono::steady_clock::now();
    const IndexedPicture indexed = quantise(screen_rgba, dither, false);
    milliseconds = milliseconds_since(start);
    std::vector<uint8_t> shown(SCREEN_PIXELS * 3);
    for (int k = 0; k < SCREEN_PIXELS; ++k)
        for (int c = 0; c < 3; ++c) shown[3 * k + c] = indexed.palette[3 * indexed.pixels[k] + c];
    return shown;
}

std::vector<uint8_t> imagemagick_in_file(const std::string& reference_png, const std::string& extra,
                                          double& milliseconds) {
    const std::string output = reference_png + ".im.png";
    // The extra options stand before -colors because ImageMagick applies a setting such as -dither
    // only to the operators after it. The PNG8: prefix asks for a palette file.
    const std::string command = "convert '" + reference_png + "' " + extra + " -colors 256 'PNG8:" + output + "'";
    const auto start = std::chrono::steady_clock::now();
    // system returns once the command has ended, so the time also holds the reading and writing of
    // the PNG files.
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
    milliseconds = milliseconds_since(start);
    int width = 0, height = 0, channels = 0;
    // Asking for 3 channels makes stb_image expand the palette to RGB. The pixels are then in
    // memory, so the file can go before the checks, whichever way they turn out.
    unsigned char* decoded = stbi_load(output.c_str(), &width, &height, &channels, 3);
    unlink(output.c_str());
    if (!decoded || width != SCREEN_WIDTH || height != SCREEN_HEIGHT) {
        std::fprintf(stderr, "cannot read ImageMagick's result\n");
        std::exit(1);
    }
    std::vector<uint8_t> shown(decoded, decoded + SCREEN_PIXELS * 3);
    stbi_image_free(decoded);
    return shown;
}

}  // namespace

int main() {
    // An array, not a pointer to a literal, because mkdtemp writes the folder's real name over the
    // X's.
    char folder_template[] = "/tmp/ecc16-colour-bench-XXXXXX";
    const std::string folder = mkdtemp(folder_template);
    const struct {
        const char* name;
        void (*render)(Canvas&);
    } pictures[] = {{"landscape", render_landscape},
                    {"deep-sky field", ecc16pictures::render_deep_sky},
                    {"title picture", ecc16pictures::render_title}};
    std::printf("%-15s %-37s %8s %10s %13s %8s\n", "picture", "quantiser", "PSNR dB", "mean dE00",
                "file PSNR dB", "time ms");
    for (const auto& picture : pictures) {
        Canvas canvas(1280, 960);
        picture.render(canvas);
        const std::string rendered = folder + "/rendered.png";
        if (!ecc16pictures::write_png(canvas, rendered)) return 1;
        // The picture goes through the converter's own decoding and resizing first. Both
        // quantisers then start from the same screen-sized pixels, and the figures measure the
        // loss of colours, not of scaling.
        const LinearPicture decoded = decode_picture(read_input(rendered), rendered, Placement::FIT);
        const std::vector<uint8_t> reference = to_srgb_rgba(resize_to_screen(decoded, Placement::FIT));
        const std::string reference_png = folder + "/reference.png";
        stbi_write_png(reference_png.c_str(), SCREEN_WIDTH, SCREEN_HEIGHT, 4, reference.data(), SCREEN_WIDTH * 4);

        // The dither flag steers only our quantiser; ImageMagick's runs are steered by their
        // option string, where an empty one leaves its default dithering on.
        const struct {
            const char* label;
            bool ours, dither;
            const char* imagemagick_options;
        } runs[] = {{"ecc16-pcx (dithered, default)", true, true, ""},
                    {"ImageMagick -colors 256", false, true, ""},
                    {"ecc16-pcx --no-dither", true, false, ""},
                    {"ImageMagick -dither None -colors 256", false, false, "-dither None"}};
        for (const auto& run : runs) {
            double milliseconds = 0;
            const std::vector<uint8_t> in_file = run.ours ? ours_in_file(reference, run.dither, milliseconds)
                                                          : imagemagick_in_file(reference_png, run.imagemagick_options, milliseconds);
            // A copy, since in_file is still needed unreduced for the file PSNR.
            std::vector<uint8_t> shown = in_file;
            for (uint8_t& component : shown) component = as_shown(component);
            const Figures figures = compare(reference, shown), file_figures = compare(reference, in_file);
            std::printf("%-15s %-37s %8.2f %10.3f %13.2f %8.1f\n", picture.name, run.label, figures.psnr_db,
                        figures.mean_ciede2000, file_figures.psnr_db, milliseconds);
        }
        unlink(rendered.c_str());
        unlink(reference_png.c_str());
    }
    // rmdir removes only an empty folder, so it depends on the unlinks above and on
    // imagemagick_in_file deleting its own output.
    rmdir(folder.c_str());
    std::puts("PSNR and dE00 as the 6-bit DAC shows the colours (PSNR: higher is closer; dE00: lower is\n"
              "closer); file PSNR of the 8-bit colours in the file, before the DAC drops two bits.\n"
              "ImageMagick's time includes starting its process.");
    return 0;
}
