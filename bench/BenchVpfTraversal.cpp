// The VENC traversal of the sample VENC (a private copy of the sample DNC
// database in "database/DNC17/"): the whole world, all four feature types,
// 1:250,000, through the default guide (8,960 features of eight coverages).
// Arg 1: a new VENC for every walk, so every table is read from disk and
// the guide is built again; arg 0: one VENC, its cache warm after the first
// walk. Counter: features.
#include <benchmark/benchmark.h>

#include "BenchSampleVenc.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <plat/Text.h>
#include <vpf/IteratorGuide.h>

namespace {

uint64_t BenchVpfTraverse(const vpf::CVenc& venc, const vpf::CIteratorGuide& guide)
{
    uint64_t features = 0;
    vpf::CVencFeatureIterator walk(venc, pvc::CGeoRect::WholeWorld(), guide, vpf::FeatureTypeSet().set(), 250000, 1.0);
    while (walk.Next()) {
        benchmark::DoNotOptimize(walk.Current());
        ++features;
    }
    return features;
}

void BM_VpfVencTraversal(benchmark::State& state)
{
    const std::wstring folder = plat::text::FromUtf8(BenchSampleVenc().string()) + L"/";
    const bool cold = state.range(0) != 0;
    auto venc = std::make_shared<vpf::CVenc>(folder);
    vpf::CIteratorGuide guide(*venc, vpf::CUsePolicy());
    uint64_t features = 0;
    for (auto _ : state) {
        if (cold) {
            venc = std::make_shared<vpf::CVenc>(folder);
            guide = vpf::CIteratorGuide(*venc, vpf::CUsePolicy());
        }
        features = BenchVpfTraverse(*venc, guide);
    }
    state.counters["features"] = benchmark::Counter(double(features));
}

} // namespace

BENCHMARK(BM_VpfVencTraversal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
