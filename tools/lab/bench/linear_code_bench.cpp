// Frames per second of any small linear code on one thread: over the BSC
// at p = 1e-3 with clean-frame skipping, each named code and the code of
// 24 bits and one row (ffffff, the largest syndrome table) through its
// bounded and its complete syndrome decoder; soft maximum likelihood and
// Chase-2 alone on fixed BPSK words at 0, 2 and 4 dB, in words per second;
// and the time to build a code's tables and its exact figures.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bpsk_modem.h"
#include "channel.h"
#include "linear_code_lab.h"
#include "tools/common/random_streams.h"

namespace {

const codes::LinearCodeTables& tables_of(const std::string& name) {
    static std::map<std::string, std::unique_ptr<codes::LinearCodeTables>> built;
    std::unique_ptr<codes::LinearCodeTables>& tables = built[name];
    if (!tables) {
        codes::LinearCode code;
        codes::code_from_text(name, 0, code);
        tables.reset(new codes::LinearCodeTables(code));
    }
    return *tables;
}

void bsc(benchmark::State& state, const std::string& name, lab::HardDecoder decoder) {
    const codes::LinearCodeTables& tables = tables_of(name);
    const uint64_t frames = 1ull << 28;
    uint64_t seed = 1;
    for (auto _ : state) benchmark::DoNotOptimize(lab::simulate_bsc(tables, decoder, 1e-3, frames, seed++));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames));
}

// Received words of BPSK at `ebn0_db`, random codewords sent.
void soft(benchmark::State& state, const std::string& name, double ebn0_db, bool chase2) {
    const codes::LinearCodeTables& tables = tables_of(name);
    const lab::SoftMaximumLikelihood ml(tables);
    enum : unsigned { WORDS = 4096 };
    static float values[WORDS][codes::MOST_LENGTH];
    static uint32_t hard[WORDS];
    random_streams::RandomBits random(1, 2, 3, 4);
    for (unsigned k = 0; k < WORDS; ++k)
        hard[k] = lab::send_bpsk(tables.codewords()[random.below(static_cast<uint32_t>(tables.codewords().size()))],
                                 tables.length(), lab::noise_sigma(ebn0_db, tables.rate()), lab::normal_noise(), random,
                                 values[k]);
    unsigned k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(chase2 ? lab::decode_chase2(tables, hard[k], values[k]) : ml.decode(hard[k], values[k]));
        k = (k + 1) % WORDS;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void build(benchmark::State& state, const std::string& name) {
    codes::LinearCode code;
    codes::code_from_text(name, 0, code);
    for (auto _ : state) {
        const codes::LinearCodeTables tables(code);
        benchmark::DoNotOptimize(lab::enumerate_linear_exact(tables).listed_syndromes);
    }
}

const int REGISTERED = [] {
    std::vector<std::string> names;
    for (unsigned i = 0; i < codes::NAMED_CODE_COUNT; ++i) names.push_back(codes::NAMED_CODES[i].name);
    names.push_back("ffffff");
    for (const std::string& name : names) {
        benchmark::RegisterBenchmark(("LinearTablesAndExact/" + name).c_str(), build, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("LinearBsc1e3Bounded/" + name).c_str(), bsc, name, lab::HardDecoder::BOUNDED)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("LinearBsc1e3Complete/" + name).c_str(), bsc, name, lab::HardDecoder::COMPLETE)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (const char* name : {"golay-24-12", "program", "hamming-7-4"})
        for (double ebn0_db : {0.0, 2.0, 4.0}) {
            const std::string point = std::string(name) + "/" + std::to_string(static_cast<int>(ebn0_db)) + "dB";
            benchmark::RegisterBenchmark(("LinearDecodeMl/" + point).c_str(), soft, name, ebn0_db, false);
            benchmark::RegisterBenchmark(("LinearDecodeChase2/" + point).c_str(), soft, name, ebn0_db, true);
        }
    return 0;
}();

}  // namespace
