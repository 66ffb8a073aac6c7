// Frames per second of the lab's whole chain (random data byte, encoder,
// channel, both decoders, bare byte, counts) on one thread and on all the
// processors, over the gap-sampled binary symmetric channel at p = 1e-2
// and 1e-3 and over AWGN with BPSK at 10 dB, with the decoded data rate.
#include <benchmark/benchmark.h>
#include <sched.h>

#include "code_tables.h"
#include "simulate.h"

namespace {

lab::CodeTables tables;

unsigned processors() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<unsigned>(CPU_COUNT(&set)) : 1;
}

void chain(benchmark::State& state, const lab::ChannelSetup& channel, uint64_t frames) {
    static bool built = (lab::build_code_tables(tables), true);
    (void)built;
    const unsigned threads = state.range(0) == 0 ? processors() : static_cast<unsigned>(state.range(0));
    lab::Budget budget;
    budget.max_word_errors = UINT64_MAX;
    budget.max_frames = frames;
    budget.max_seconds = 1e9;
    uint64_t seed = 1;
    for (auto _ : state) {
        lab::PointResult result = lab::run_point(tables, channel, seed++, 1, budget, threads);
        benchmark::DoNotOptimize(result.counts.program.word_errors);
    }
    const double total = static_cast<double>(state.iterations() * frames);
    state.SetItemsProcessed(static_cast<int64_t>(total));
    state.counters["threads"] = threads;
    state.counters["Mbit/s"] = benchmark::Counter(total * 8 / 1e6, benchmark::Counter::kIsRate);
}

void Bsc1e2(benchmark::State& state) { chain(state, lab::bsc_setup(1e-2), 1u << 26); }
void Bsc1e3(benchmark::State& state) { chain(state, lab::bsc_setup(1e-3), 1u << 26); }
void Awgn10dB(benchmark::State& state) { chain(state, lab::awgn_setup(10.0), 1u << 23); }

// 0 threads: all the processors this process may use.
BENCHMARK(Bsc1e2)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Bsc1e3)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Awgn10dB)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
