// ecc16-pictures: renders the demonstration's two pictures as truecolour
// PNG files, the same bytes on every build: "deep-sky" (the field of stars,
// galaxies and gas shown damaged and corrected) and "title" (the picture
// that flows in at the end). ecc16-pcx turns them into hubble.pcx and
// splash.pcx. It also draws the program's icon at a given size ("icon
// SIZE"). Only PNG output; the pictures have no options.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "canvas.h"
#include "platform/pc/monitor.h"

int main(int argc, char** argv) {
    // 4:3, the shape of the screen, so the converter fills it whole.
    constexpr int RENDER_WIDTH = 4 * SCREEN_WIDTH,
                  RENDER_HEIGHT = RENDER_WIDTH * MONITOR_ASPECT_HEIGHT / MONITOR_ASPECT_WIDTH;
    const std::string which = argc >= 3 ? argv[1] : "";
    if (which == "icon" && argc == 4) {
        char* end = nullptr;
        const long size = std::strtol(argv[2], &end, 10);
        if (*end == '\0' && size >= 16 && size <= 1024) {
            if (ecc16pictures::write_icon_png(static_cast<int>(size), argv[3])) return 0;
            std::fprintf(stderr, "ecc16-pictures: cannot write %s\n", argv[3]);
            return 1;
        }
    }
    if ((which != "deep-sky" && which != "title") || argc != 3) {
        std::fputs("Usage: ecc16-pictures deep-sky|title OUTPUT.png\n"
                   "       ecc16-pictures icon SIZE OUTPUT.png   (SIZE from 16 to 1024)\n", stderr);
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
