// ecc16-pictures: renders the demonstration's two pictures as truecolour
// PNG files, the same bytes on every build: "deep-sky" (the field of stars,
// galaxies and gas shown damaged and corrected) and "title" (the picture
// that flows in at the end). ecc16-pcx turns them into hubble.pcx and
// splash.pcx. Only PNG output; the pictures have no options.
#include <cmath>
#include <cstdio>
#include <string>

#include "canvas.h"
#include "stb_image_write.h"

namespace ecc16pictures {

bool write_png(const Canvas& canvas, const std::string& path) {
    const std::vector<float>& rgb = canvas.linear_rgb();
    std::vector<unsigned char> encoded(rgb.size());
    for (size_t k = 0; k < rgb.size(); ++k) {
        float linear = rgb[k] < 0.0f ? 0.0f : rgb[k] > 1.0f ? 1.0f : rgb[k];
        float srgb = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
        encoded[k] = static_cast<unsigned char>(std::lround(srgb * 255.0f));
    }
    return stbi_write_png(path.c_str(), canvas.width(), canvas.height(), 3, encoded.data(), canvas.width() * 3) != 0;
}

}  // namespace ecc16pictures

int main(int argc, char** argv) {
    // 4:3, the shape of the screen, so the converter fills it whole.
    constexpr int RENDER_WIDTH = 1280, RENDER_HEIGHT = 960;
    const std::string which = argc == 3 ? argv[1] : "";
    if (which != "deep-sky" && which != "title") {
        std::fputs("Usage: ecc16-pictures deep-sky|title OUTPUT.png\n", stderr);
        return 2;
    }
    ecc16pictures::Canvas canvas(RENDER_WIDTH, RENDER_HEIGHT);
    if (which == "deep-sky")
        ecc16pictures::render_deep_sky(canvas);
    else
        ecc16pictures::render_title(canvas);
    if (!ecc16pictures::write_png(canvas, argv[2])) {
        std::fprintf(stderr, "ecc16-pictures: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
