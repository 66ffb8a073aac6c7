// Frames per second of the lab's chain, on 1 thread, 8 and all the
// processors (argument 0): over the BSC at p = 1e-2 and 1e-3 (the chain
// that decodes only the frames a flip reaches), over AWGN at 10 dB with
// every decoder on the same frames, over AWGN at 4 and 8 dB with soft
// maximum likelihood or Chase-2 alone, and under importance sampling; the
// two soft decoders alone, in words per second; and beside them the floor
// of soft maximum likelihood: the correlations of 16 values with all 256
// codewords and their largest, on AVX-512, written here apart from the lab.
#include <benchmark/benchmark.h>
#include <immintrin.h>
#include <sched.h>

#include "block_queue.h"
#include "bpsk_modem.h"
#include "channel.h"
#include "code_tables.h"
#include "decoders.h"
#include "simulate.h"
#include "tools/common/random_streams.h"

// GCC 12's AVX-512 headers start some results from _mm512_undefined_*().
#pragma GCC diagnostic ignored "-Wuninitialized"

namespace {

const lab::LabCode& lab_code() {
    static const lab::LabCode code([] {
        codes::LinearCode program;
        codes::named_code("program", program);
        return program;
    }());
    return code;
}

unsigned processors() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<unsigned>(CPU_COUNT(&set)) : 1;
}

// The chain at one point: `decoders` the mask measured (0: all of the channel's).
void chain(benchmark::State& state, const lab::ChannelSetup& channel, uint64_t frames, lab::Method method,
           unsigned decoders = 0) {
    const lab::LabCode& code = lab_code();
    const unsigned threads = state.range(0) == 0 ? processors() : static_cast<unsigned>(state.range(0));
    lab::Budget budget;
    budget.max_word_errors = UINT64_MAX;
    budget.max_frames = frames;
    budget.max_seconds = 1e9;
    uint64_t seed = 1;
    for (auto _ : state) {
        lab::PointPlan plan = lab::point_plan(code, channel, method, seed++, 1);
        if (decoders != 0) plan.decoders = decoders;
        lab::PointResult result = lab::run_point(code, plan, budget, threads);
        benchmark::DoNotOptimize(result.counts.decoder[0].frames_by_outcome[0]);
    }
    const double total = static_cast<double>(state.iterations() * frames);
    state.SetItemsProcessed(static_cast<int64_t>(total));
    state.counters["threads"] = threads;
    state.counters["Mbit/s"] = benchmark::Counter(total * 8 / 1e6, benchmark::Counter::kIsRate);
}

const unsigned ML_ONLY = 1u << lab::MAXIMUM_LIKELIHOOD, CHASE2_ONLY = 1u << lab::CHASE2;
const lab::Method MC = lab::Method::MONTE_CARLO, IS = lab::Method::IMPORTANCE_SAMPLING;

void Bsc1e2(benchmark::State& state) { chain(state, lab::bsc_setup(1e-2), 1u << 26, MC); }
void Bsc1e3(benchmark::State& state) { chain(state, lab::bsc_setup(1e-3), 1u << 28, MC); }
void Awgn10dB(benchmark::State& state) { chain(state, lab::awgn_setup(10.0), 1u << 22, MC); }
void MlAwgn4dB(benchmark::State& state) { chain(state, lab::awgn_setup(4.0), 1u << 22, MC, ML_ONLY); }
void MlAwgn8dB(benchmark::State& state) { chain(state, lab::awgn_setup(8.0), 1u << 22, MC, ML_ONLY); }
void Chase2Awgn4dB(benchmark::State& state) { chain(state, lab::awgn_setup(4.0), 1u << 22, MC, CHASE2_ONLY); }
void Chase2Awgn8dB(benchmark::State& state) { chain(state, lab::awgn_setup(8.0), 1u << 22, MC, CHASE2_ONLY); }
void ImportanceBsc1e5(benchmark::State& state) { chain(state, lab::bsc_setup(1e-5), 1u << 20, IS); }
void ImportanceAwgn8dB(benchmark::State& state) { chain(state, lab::awgn_setup(8.0), 1u << 18, IS); }

// 0 threads: all the processors this process may use.
BENCHMARK(Bsc1e2)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Bsc1e3)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Awgn10dB)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MlAwgn4dB)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MlAwgn8dB)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Chase2Awgn4dB)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Chase2Awgn8dB)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ImportanceBsc1e5)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ImportanceAwgn8dB)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// One soft decoder on fixed received words of BPSK at 4 dB.
void soft_decoder(benchmark::State& state, unsigned index) {
    const lab::LabCode& code = lab_code();
    enum : unsigned { WORDS = 4096 };
    static float soft[WORDS][lab::WORD_BITS];
    static uint32_t hard[WORDS];
    random_streams::RandomBits random(1, 2, 3, 4);
    for (unsigned k = 0; k < WORDS; ++k)
        hard[k] = lab::send_bpsk(code.tables.codeword[k % 256], lab::WORD_BITS, lab::noise_sigma(4.0, 0.5),
                                 lab::normal_noise(), random, soft[k]);
    const lab::WordDecoder& decoder = code.decoders[index];
    unsigned k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decoder.decode({hard[k], soft[k]}));
        k = (k + 1) % WORDS;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
void DecodeMl(benchmark::State& state) { soft_decoder(state, lab::MAXIMUM_LIKELIHOOD); }
void DecodeChase2(benchmark::State& state) { soft_decoder(state, lab::CHASE2); }
BENCHMARK(DecodeMl);
BENCHMARK(DecodeChase2);

// The floor: for each of the 16 values of the data byte's high nibble, the
// 16 codewords of every low nibble in one register, their correlation the
// sum of four 16-entry tables of signed sums (data low and high nibble,
// parity low and high), the parity's looked up by a permute; then the
// largest of the 256. No byte is chosen and no tie told apart: the least
// any decoder of largest correlation does.
struct FloorTables {
    alignas(64) int32_t low_parity[16][16], high_parity[16][16], sign_of_bit[4][16];
};

__attribute__((target("avx512f"))) float largest_correlation(const FloorTables& floor, const float* soft) {
    __m512 table[4];
    for (unsigned t = 0; t < 4; ++t) {
        __m512 signed_value[4];
        for (unsigned i = 0; i < 4; ++i)
            signed_value[i] = _mm512_castsi512_ps(_mm512_xor_si512(_mm512_castps_si512(_mm512_set1_ps(soft[4 * t + i])),
                                                                   _mm512_load_si512(floor.sign_of_bit[i])));
        table[t] = _mm512_add_ps(_mm512_add_ps(signed_value[0], signed_value[1]),
                                 _mm512_add_ps(signed_value[2], signed_value[3]));
    }
    alignas(64) float high_data[16];
    _mm512_store_ps(high_data, table[1]);
    __m512 c[16];
    for (unsigned v = 0; v < 16; ++v)
        c[v] = _mm512_add_ps(_mm512_add_ps(table[0], _mm512_set1_ps(high_data[v])),
                             _mm512_add_ps(_mm512_permutexvar_ps(_mm512_load_si512(floor.low_parity[v]), table[2]),
                                           _mm512_permutexvar_ps(_mm512_load_si512(floor.high_parity[v]), table[3])));
    for (unsigned width = 8; width >= 1; width /= 2)
        for (unsigned v = 0; v < width; ++v) c[v] = _mm512_max_ps(c[v], c[v + width]);
    return _mm512_reduce_max_ps(c[0]);
}

void CorrelationFloor(benchmark::State& state) {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx512f")) {
        state.SkipWithError("no AVX-512 on this processor");
        return;
    }
    const lab::LabCode& code = lab_code();
    static FloorTables floor;
    for (unsigned v = 0; v < 16; ++v)
        for (unsigned a = 0; a < 16; ++a) {
            const unsigned parity = code.tables.codeword[16 * v + a] >> 8;
            floor.low_parity[v][a] = static_cast<int32_t>(parity & 15);
            floor.high_parity[v][a] = static_cast<int32_t>(parity >> 4);
            for (unsigned i = 0; i < 4; ++i) floor.sign_of_bit[i][a] = (a >> i & 1) ? INT32_MIN : 0;
        }
    enum : unsigned { WORDS = 4096 };
    static float soft[WORDS][lab::WORD_BITS];
    random_streams::RandomBits random(1, 2, 3, 4);
    for (unsigned k = 0; k < WORDS; ++k)
        lab::send_bpsk(code.tables.codeword[k % 256], lab::WORD_BITS, lab::noise_sigma(4.0, 0.5), lab::normal_noise(),
                       random, soft[k]);
    unsigned k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(largest_correlation(floor, soft[k]));
        k = (k + 1) % WORDS;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(CorrelationFloor);

}  // namespace
