// The processor's scaling of the window picture: whole multiples give
// exact blocks, other sizes blend at most one output line at each edge
// between two picture pixels, flat areas stay flat, and nothing is written
// outside the rectangle. Also which OpenGL renderers count as software.
#include <gtest/gtest.h>

#include <vector>

#include "platform/linux/window_scaler.h"

namespace {

using namespace window_display;

constexpr int W = SCREEN_WIDTH, H = SCREEN_HEIGHT;
constexpr uint32_t RED = 0xFFFF0000, BLUE = 0xFF0000FF, GREEN = 0xFF00FF00, GUARD = 0x12345678;

struct Scaled {
    int width, height, pitch;
    std::vector<uint32_t> pixels;  // with a guard column right of the picture
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * pitch + x]; }
};

// Rows `pitch` pixels apart; by default one more than the width, which
// leaves a guard column and rows out of the 16-byte alignment that the
// scaler's streaming stores take.
Scaled scale(const std::vector<uint32_t>& frame, int width, int height, int pitch = 0) {
    Scaled out{width, height, pitch > 0 ? pitch : width + 1, {}};
    out.pixels.assign(static_cast<size_t>(out.pitch) * height, GUARD);
    WindowPictureScaler scaler;
    scaler.scale(frame.data(), width, height, out.pixels.data(), out.pitch);
    return out;
}

// Picture columns (or rows) alternate in bands of `band` pixels of a and b.
std::vector<uint32_t> bands(bool across, int band, uint32_t a, uint32_t b) {
    std::vector<uint32_t> frame(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) frame[y * W + x] = ((across ? x : y) / band) % 2 == 0 ? a : b;
    return frame;
}

bool is_blend_of(uint32_t colour, uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16}) {
        int c = colour >> shift & 0xFF, low = a >> shift & 0xFF, high = b >> shift & 0xFF;
        if (low > high) std::swap(low, high);
        if (c < low || c > high) return false;
    }
    return (colour >> 24) == 0xFF;
}

const struct {
    int width, height;
} SIZES[] = {
    {320, 200}, {640, 400}, {1600, 1200},  // whole multiples
    {960, 720}, {1440, 1080}, {800, 600},  // 4:3 rectangles of common windows
    {333, 250}, {267, 200}, {100, 75},     // odd sizes and smaller than the picture
};

TEST(WindowPictureScaler, WholeMultiplesGiveExactBlocks) {
    std::vector<uint32_t> frame(W * H);
    for (int k = 0; k < W * H; ++k) frame[k] = 0xFF000000u | static_cast<uint32_t>(k * 2654435761u & 0xFFFFFF);
    for (auto size : {std::pair<int, int>{320, 200}, {640, 400}, {960, 600}, {1600, 1200}}) {
        Scaled out = scale(frame, size.first, size.second);
        int across = size.first / W, down = size.second / H;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                ASSERT_EQ(out.at(x, y), frame[(y / down) * W + x / across])
                    << size.first << "x" << size.second << " at " << x << "," << y;
    }
}

// The colour of the two steps at one output pixel, worked out alone: the
// two picture rows that the pixel's row samples mixed at each of the two
// picture columns its column samples, then those two mixed across; each
// mix takes weight 256ths of the second colour, rounded down, in each of
// red, green and blue.
uint32_t two_steps_at(const std::vector<uint32_t>& frame, const AxisSample& column, const AxisSample& row) {
    auto mix = [](uint32_t a, uint32_t b, uint32_t weight) {
        uint32_t mixed = 0xFF000000u;
        for (int shift : {0, 8, 16})
            mixed |= (((a >> shift & 0xFF) * (256 - weight) + (b >> shift & 0xFF) * weight) >> 8) << shift;
        return mixed;
    };
    auto down = [&](int x) { return mix(frame[row.first * W + x], frame[row.second * W + x], row.weight); };
    return mix(down(column.first), down(column.second), column.weight);
}

// Every pixel of every path: whole steps across with their own loops (1 to
// 8), into rows aligned for streaming stores or not, and beyond them,
// other widths, heights of whole steps and of blended rows, smaller than
// the picture.
TEST(WindowPictureScaler, EveryPixelIsTheTwoStepsExactly) {
    std::vector<uint32_t> frame(W * H);
    for (int k = 0; k < W * H; ++k) frame[k] = 0xFF000000u | static_cast<uint32_t>(k * 2654435761u >> 8 & 0xFFFFFF);
    const std::pair<int, int> sizes[] = {{320, 200}, {640, 480}, {960, 720}, {1280, 960}, {1600, 1200},
                                         {1920, 1440}, {2240, 1680}, {2560, 1920}, {2880, 400}, {1000, 750},
                                         {961, 721}, {333, 250}, {100, 75}};
    for (auto [width, height] : sizes) {
        std::vector<AxisSample> columns(static_cast<size_t>(width)), rows(static_cast<size_t>(height));
        sample_axis(width, W, columns.data());
        sample_axis(height, H, rows.data());
        for (int pitch : {0, (width + 3) / 4 * 4 + 4}) {
            Scaled out = scale(frame, width, height, pitch);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(out.at(x, y), two_steps_at(frame, columns[static_cast<size_t>(x)],
                                                         rows[static_cast<size_t>(y)]))
                        << width << "x" << height << " pitch " << out.pitch << " at " << x << "," << y;
                ASSERT_EQ(out.at(width, y), GUARD) << width << "x" << height << " pitch " << out.pitch;
            }
        }
    }
}

TEST(WindowPictureScaler, AnEdgeBlendsAtMostOneLineAndFlatAreasStayFlat) {
    for (auto size : SIZES) {
        for (bool across : {true, false}) {
            int length = across ? size.width : size.height, picture_length = across ? W : H;
            // Bands wide enough to show at least one whole line each.
            int band = 1;
            while (length * band < 2 * picture_length) ++band;
            Scaled out = scale(bands(across, band, RED, BLUE), size.width, size.height);
            std::vector<uint32_t> line;
            for (int k = 0; k < length; ++k) line.push_back(across ? out.at(k, out.height / 2) : out.at(out.width / 2, k));
            int blended_run = 0;
            for (int k = 0; k < length; ++k) {
                uint32_t colour = line[k];
                ASSERT_TRUE(is_blend_of(colour, RED, BLUE)) << size.width << "x" << size.height << " at " << k;
                blended_run = colour == RED || colour == BLUE ? 0 : blended_run + 1;
                ASSERT_LE(blended_run, 1) << size.width << "x" << size.height << (across ? " across" : " down")
                                          << " at " << k;
            }
            // The other axis is flat: every line along it is the same.
            for (int k = 0; k < length; ++k)
                for (int j = 0; j < (across ? out.height : out.width); j += 7)
                    ASSERT_EQ(across ? out.at(k, j) : out.at(j, k), line[k]);
        }
    }
}

TEST(WindowPictureScaler, AFlatPictureStaysFlatAndNothingIsWrittenOutside) {
    std::vector<uint32_t> frame(W * H, GREEN);
    for (auto size : SIZES) {
        Scaled out = scale(frame, size.width, size.height);
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) ASSERT_EQ(out.at(x, y), GREEN) << x << "," << y;
            ASSERT_EQ(out.at(out.width, y), GUARD) << "row " << y;
        }
    }
}

TEST(WindowPictureScaler, TheSameScalerFollowsNewSizesAndFrames) {
    std::vector<uint32_t> red(W * H, RED), blue(W * H, BLUE);
    WindowPictureScaler scaler;
    std::vector<uint32_t> out(1000 * 800, GUARD);
    scaler.scale(red.data(), 960, 720, out.data(), 1000);
    scaler.scale(blue.data(), 960, 720, out.data(), 1000);
    EXPECT_EQ(out[719 * 1000 + 959], BLUE);
    scaler.scale(red.data(), 400, 300, out.data(), 1000);
    EXPECT_EQ(out[299 * 1000 + 399], RED);
    EXPECT_EQ(out[300 * 1000 + 399], BLUE);  // below the new size: untouched
}

TEST(WindowPictureScaler, ChangedRowsAloneAreWrittenAgainAndTheResultIsTheSame) {
    std::vector<uint32_t> before = bands(false, 3, RED, BLUE), after = before;
    for (int x = 0; x < W; ++x) after[50 * W + x] = after[199 * W + x] = GREEN;
    std::vector<uint8_t> changed(H, 0);
    changed[50] = changed[199] = 1;
    for (auto size : SIZES) {
        Scaled expected = scale(after, size.width, size.height);
        Scaled out = expected;
        WindowPictureScaler scaler;
        scaler.scale(before.data(), size.width, size.height, out.pixels.data(), out.pitch);
        // Rows well above where picture row 50 shows must not be written.
        int untouched = 49 * size.height / H - 1;
        for (int y = 0; y < untouched; ++y)
            for (int x = 0; x < size.width; ++x) out.pixels[static_cast<size_t>(y) * out.pitch + x] = GUARD;
        RowSpan written = scaler.scale(after.data(), size.width, size.height, out.pixels.data(), out.pitch,
                                       changed.data());
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                ASSERT_EQ(out.at(x, y), y < untouched ? GUARD : expected.at(x, y))
                    << size.width << "x" << size.height << " at " << x << "," << y;
        EXPECT_EQ(written.last, size.height - 1);
        EXPECT_GE(written.first, untouched) << size.width << "x" << size.height;
        // Smaller than the picture, row 50 may show nowhere.
        if (size.height >= static_cast<int>(H))
            EXPECT_LE(written.first, 51 * size.height / H) << size.width << "x" << size.height;
    }
}

TEST(SampleAxis, SamplesStayInsideThePictureAndMoveForward) {
    for (int length : {1, 2, 199, 200, 201, 250, 320, 333, 720, 960, 2160}) {
        for (int picture_length : {200, 320}) {
            std::vector<AxisSample> samples(static_cast<size_t>(length));
            sample_axis(length, picture_length, samples.data());
            for (int i = 0; i < length; ++i) {
                const AxisSample& s = samples[static_cast<size_t>(i)];
                ASSERT_LT(s.second, picture_length);
                ASSERT_LE(s.first, s.second);
                ASSERT_LE(s.second - s.first, 1);
                ASSERT_LT(s.weight, 256);
                if (i > 0) ASSERT_GE(s.first, samples[static_cast<size_t>(i - 1)].first);
            }
            if (length >= picture_length) {
                EXPECT_EQ(samples.front().first, 0);
                EXPECT_EQ(samples.back().second, picture_length - 1);
            }
        }
    }
}

TEST(SoftwareRasteriser, KnownByItsRendererName) {
    const struct {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {nullptr, true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"virgl", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_software_rasteriser(c.name), c.software) << (c.name ? c.name : "none");
}

}  // namespace
