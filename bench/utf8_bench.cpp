// The one UTF-8 check every function call's texts pass, and its repair, on
// a 1 MB value (about the longest a TCP line carries), beside two floors on
// the same bytes: one pass (memchr for a byte that is not there) and a copy.
// The repair copies well-formed runs whole, so it costs little more than
// the check.
#include "model/utf8_text.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kBytes = 1 << 20;

// Mostly ASCII with a two-, three- and four-byte character in every 100 bytes.
std::string wellFormed()
{
    std::string chunk(91, 'a');
    chunk += "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA5";
    std::string out;
    while (out.size() + chunk.size() <= kBytes)
        out += chunk;
    return out;
}

std::string illFormed()
{
    std::string text = wellFormed();
    for (std::size_t i = 500; i < text.size(); i += 1000)
        text[i] = '\xFF';
    return text;
}

void BM_FloorPass1MB(benchmark::State& state)
{
    const std::string text = wellFormed();
    for (auto _ : state)
        benchmark::DoNotOptimize(std::memchr(text.data(), '\x01', text.size()));
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_FloorPass1MB)->Unit(benchmark::kMicrosecond);

void BM_FloorCopy1MB(benchmark::State& state)
{
    const std::string text = wellFormed();
    for (auto _ : state) {
        std::string copy = text;
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_FloorCopy1MB)->Unit(benchmark::kMicrosecond);

void BM_CheckWellFormed1MB(benchmark::State& state)
{
    const std::string text = wellFormed();
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::isValidUtf8(text));
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_CheckWellFormed1MB)->Unit(benchmark::kMicrosecond);

void BM_RepairIllFormed1MB(benchmark::State& state)
{
    const std::string text = illFormed();
    for (auto _ : state) {
        std::string repaired = kvn::validUtf8(text);
        benchmark::DoNotOptimize(repaired.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_RepairIllFormed1MB)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
