// Speed of the code's work: the start-up search and table, and the encoder,
// noise channel and decoder over one picture half (32,000 codewords).
#include <benchmark/benchmark.h>

#include <vector>

#include "CODE/code.h"

// Half of the 64,000 pixels, and small enough for the uint16_t counts that ENCODE, ADDNOISERAF and
// DECODE take.
static const uint16_t HALF_PICTURE = 32000;

// Repeatable test data: the step of 7 is odd, so the first 256 pixels of each 320-pixel row take
// every byte value once. Pixel 320 gives 2240 + 1 = 2241, stored as 193.
static std::vector<uint8_t> picture_half() {
    std::vector<uint8_t> pixels(HALF_PICTURE);
    for (unsigned k = 0; k < HALF_PICTURE; ++k) pixels[k] = static_cast<uint8_t>(k * 7 + k / 320);
    return pixels;
}

static void StartupSearchAndTable(benchmark::State& state) {
    for (auto _ : state) {
        // The search must come first: INITSYNDTABLE computes its syndromes through GETSYND, which
        // reads the MATCTRL set here.
        FINDBESTMATRIX();
        INITSYNDTABLE();
        benchmark::DoNotOptimize(TABSYND);
    }
}
BENCHMARK(StartupSearchAndTable)->Unit(benchmark::kMillisecond);

static void Encode32000(benchmark::State& state) {
    FINDBESTMATRIX();
    std::vector<uint8_t> pixels = picture_half();
    std::vector<Codeword> block(HALF_PICTURE);
    for (auto _ : state) {
        ENCODE(pixels.data(), block.data(), HALF_PICTURE);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * HALF_PICTURE);
}
BENCHMARK(Encode32000)->Unit(benchmark::kMicrosecond);

static void AddNoise32000(benchmark::State& state) {
    std::vector<Codeword> block(HALF_PICTURE, 0xD241);
    for (auto _ : state) {
        // Works in place on the previous pass's output; the first codeword goes from D241h to
        // E241h (bits 12 and 13) and back on the next pass.
        ADDNOISERAF(block.data(), HALF_PICTURE, 0, 0x5A3D, 0);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * HALF_PICTURE);
}
BENCHMARK(AddNoise32000)->Unit(benchmark::kMicrosecond);

// Decoding damaged codewords: most need a search of the syndrome table.
static void Decode32000(benchmark::State& state) {
    FINDBESTMATRIX();
    INITSYNDTABLE();
    std::vector<uint8_t> pixels = picture_half();
    std::vector<Codeword> sent(HALF_PICTURE);
    ENCODE(pixels.data(), sent.data(), HALF_PICTURE);
    ADDNOISERAF(sent.data(), HALF_PICTURE, 0, 0x5A3D, 0);
    std::vector<Codeword> block(HALF_PICTURE);
    std::vector<uint8_t> decoded(HALF_PICTURE);
    for (auto _ : state) {
        // DECODE writes corrected words back into its source, so each pass needs the damaged block
        // again, copied off the clock; otherwise later passes would mostly meet syndrome 0 and
        // skip the table search.
        state.PauseTiming();
        block = sent;
        state.ResumeTiming();
        DECODE(block.data(), decoded.data(), HALF_PICTURE);
        benchmark::DoNotOptimize(decoded.data());
    }
    state.SetItemsProcessed(state.iterations() * HALF_PICTURE);
}
BENCHMARK(Decode32000)->Unit(benchmark::kMicrosecond);
