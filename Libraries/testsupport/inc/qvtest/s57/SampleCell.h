// A sample cell's features put into a cell as the builder leaves it,
// without the builder: the features no other lists are discrete, the rest
// slaves; then every holder but the cell and the features themselves lets
// go, as at the end of a build. The index covers the features' extent; the
// cell's other values are the caller's to set.
#pragma once

#include <s57/model/Cell.h>
#include <s57/model/FeatureSpatialIndex.h>

#include <qvtest/s57/SampleCellFeatures.h>

#include <filesystem>
#include <memory>

namespace s57test {

inline std::unique_ptr<s57::CCell> AssembleSampleCell(const std::filesystem::path& path)
{
    auto cell = std::make_unique<s57::CCell>();
    std::unique_ptr<SCellFeatures> features = MakeCellFeatures(path);
    pvc::CGeoRect extent;
    for (const auto& f : features->features) {
        f->AddRef();
        (features->slaves.count(f.get()) ? cell->SlaveFeatures() : cell->DiscreteFeatures()).push_back(f.get());
        if (!f->IsNoCoverage())
            extent = extent.Union(s57::CFeatureSpatialIndex::GetFeatureExtent(*f));
    }
    features.reset();
    cell->SpatialIndex().Build(cell->DiscreteFeatures(), extent);
    return cell;
}

} // namespace s57test
