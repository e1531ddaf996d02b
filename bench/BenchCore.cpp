// Benchmarks of the core paths every unit runs through: marking steps with
// context scopes on the success path, and checksumming chart files.
#include <env/ContextScope.h>
#include <qvx/Crc32.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

static void BM_ContextScopeSuccessPath(benchmark::State& state)
{
    const std::wstring value = L"/charts/US5HA24M.000";
    for (auto _ : state) {
        env::CContextScope scope(L"Reading cell", value, L"Bench.cpp", 1);
        benchmark::DoNotOptimize(&scope);
    }
}
BENCHMARK(BM_ContextScopeSuccessPath);

static void BM_Crc32(benchmark::State& state)
{
    std::vector<unsigned char> block(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>(i * 31);
    for (auto _ : state)
        benchmark::DoNotOptimize(qvx::UpdateCrc32(0, block.data(), block.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(4096)->Arg(1 << 20);
