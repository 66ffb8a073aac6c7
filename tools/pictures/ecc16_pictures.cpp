// ecc16-pictures: renders the demonstration's two pictures as truecolour
// PNG files, the same bytes on every build: "deep-sky" (the field of stars,
// galaxies and gas shown damaged and corrected) and "title" (the picture
// that flows in at the end). ecc16-pcx turns them into hubble.pcx and
// splash.pcx. Only PNG output; the pictures have no options.
#include <cstdio>
#include <string>

#include "canvas.h"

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
