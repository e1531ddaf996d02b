// Walking every feature of the sample DNC library COA17D: every coverage,
// both tiles, all four feature types, each feature's code and the positions
// of its geometry; beside it, in the same process, GDAL's OGDI driver
// reading every feature of every layer of the same library with its
// geometry (gltp:/vrf/...). Counters: ours_ms, gdal_ms, gdal_over_ours and
// the feature counts of both. The library is read in place, only read.
#include <filesystem>
#include <memory>
#include <string>

#include <plat/Text.h>
#include <vpf/Coverage.h>
#include <vpf/Feature.h>
#include <vpf/Library.h>

#include "BenchVpfOgdiPeer.h"

namespace {

const std::filesystem::path& BenchVpfFeatureDatabase()
{
    static const std::filesystem::path path = std::filesystem::path(QV_SHARED_DATA) / "vpf/dnc17/DNC17";
    return path;
}

struct SBenchVpfFeatureWalk {
    uint64_t features = 0;
    uint64_t positions = 0;
};

SBenchVpfFeatureWalk BenchVpfWalkFeatures()
{
    SBenchVpfFeatureWalk walk;
    auto cache = std::make_shared<vpf::CCache>(20);
    vc::CRefPtr<vpf::CLibrary> library(new vpf::CLibrary(plat::text::FromUtf8(BenchVpfFeatureDatabase().string()),
                                                         L"coa17d", pvc::CGeoRect::WholeWorld(), cache));
    vpf::CLibrary::CCoverageIterator coverages(library.get());
    while (coverages.Next()) {
        vpf::CCoverage::CFolderIterator folders(coverages.Coverage(), pvc::CGeoRect::WholeWorld());
        while (folders.Next()) {
            vpf::CPrimitivesFolder::CFeatureIterator features(folders.Current(), pvc::CGeoRect::WholeWorld(),
                                                              vpf::FeatureTypeSet().set());
            while (features.Next()) {
                const vpf::CFeature* feature = features.Current();
                ++walk.features;
                switch (feature->GetType()) {
                case vpf::FT_Node: walk.positions += 1; break;
                case vpf::FT_Text:
                    walk.positions += static_cast<const vpf::CFeature_Text*>(feature)->Edge()->PositionCount();
                    break;
                case vpf::FT_Edge:
                    walk.positions += static_cast<const vpf::CFeature_Edge*>(feature)->Edge()->PositionCount();
                    break;
                default:
                    for (const auto& run : static_cast<const vpf::CFeature_Face*>(feature)->OuterRing()->Runs())
                        walk.positions += static_cast<uint64_t>(run.AbsCount());
                    break;
                }
            }
        }
    }
    return walk;
}

void BM_VpfFeaturesBesideOgdi(benchmark::State& state)
{
    SBenchVpfFeatureWalk ours;
    const uint64_t gdal = BenchVpfBesideOgdi(
        state,
        [&] {
            ours = BenchVpfWalkFeatures();
            return ours.positions;
        },
        [] {
            return BenchVpfOgdiRead((BenchVpfFeatureDatabase() / "COA17D").string(), [](OGRFeatureH f) {
                if (OGRGeometryH g = OGR_F_GetGeometryRef(f))
                    benchmark::DoNotOptimize(OGR_G_GetPointCount(g));
                return uint64_t{1};
            });
        });
    state.counters["our_features"] = benchmark::Counter(double(ours.features));
    state.counters["gdal_features"] = benchmark::Counter(double(gdal));
}

} // namespace

BENCHMARK(BM_VpfFeaturesBesideOgdi)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
