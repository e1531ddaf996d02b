// Benchmarks of the platform stand-ins used on hot paths.
#include <plat/Text.h>

#include <benchmark/benchmark.h>

static void BM_Utf8RoundTrip(benchmark::State& state)
{
    std::wstring text(static_cast<size_t>(state.range(0)), L'\x00e9');
    for (auto _ : state) {
        auto utf8 = plat::text::ToUtf8(text);
        benchmark::DoNotOptimize(plat::text::FromUtf8(utf8));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Utf8RoundTrip)->Arg(64)->Arg(4096);
