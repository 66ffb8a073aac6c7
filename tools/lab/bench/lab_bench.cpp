// Frames per second of the lab's chain, on 1 thread, 8 and all the
// processors (argument 0): over the BSC at p = 1e-2 and 1e-3 (the chain
// that decodes only the frames a flip reaches), over AWGN at 10 dB with
// every decoder on the same frames, over AWGN at 4 and 8 dB with soft
// maximum likelihood or Chase-2 alone, and under importance sampling; and
// the two soft decoders alone, in words per second.
#include <benchmark/benchmark.h>
#include <sched.h>

#include "channel.h"
#include "code_tables.h"
#include "decoders.h"
#include "simulate.h"

namespace {

const lab::LabCode& lab_code() {
    static lab::CodeTables tables = [] {
        lab::CodeTables built;
        lab::build_code_tables(built);
        return built;
    }();
    static const lab::LabCode code(tables);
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
        lab::PointPlan plan = lab::point_plan(channel, method, seed++, 1);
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
    lab::RandomBits random(1, 2, 3, 4);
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

}  // namespace
