#include <s57/Cell.h>

#include "AreaBuildAhead.h"
#include "TeardownFrees.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace s57 {

PLAT_IMPLEMENT_SERIAL(CCell, plat::mfc::CObject, 1)

CCell::CCell() = default;

namespace {

// The features of a cell whose teardown leaves the lists of other threads'
// heaps to the area workers (see TeardownFrees.h): below, the workers'
// start costs more than they save.
constexpr size_t kTeardownFreesMinFeatures = 1024;

} // namespace

CCell::~CCell()
{
    // The catalyst holds none of the cell's objects: a large cell lets it
    // go beside them.
    std::shared_ptr<CCellCatalyst> catalyst = std::move(m_catalyst);
    ReleaseFeatures([&catalyst] { catalyst.reset(); });
}

void CCell::ReleaseFeatures(const std::function<void()>& alongside)
{
    // The index reads the discrete array: unbind it before the array goes.
    m_index.SetFeatures(nullptr);
    std::optional<CTeardownFrees> frees;
    if (m_discreteFeatures.size() + m_slaveFeatures.size() >= kTeardownFreesMinFeatures && AreaBuildThreadCount() > 1) {
        try {
            frees.emplace(alongside);
        } catch (...) {
            // Then everything goes here.
        }
    }
    // The features go in address order: the heap then merges each freed
    // block with neighbours it has just freed, which costs far less than
    // the arrays' own scattered order. Sorted in place: both arrays are
    // emptied below, and a destructor had better not allocate.
    for (FeatureArray* features : {&m_discreteFeatures, &m_slaveFeatures}) {
        std::sort(features->begin(), features->end(), std::less<CFeature*>());
        for (CFeature* feature : *features)
            if (feature)
                feature->Release();
    }
    m_discreteFeatures.clear();
    m_slaveFeatures.clear();
    m_recentLookups.clear();
    if (frees)
        frees->FreeAll();
    else
        alongside();
}

CFeature* CCell::NewFeatureNoGeo(const SFeatureBuildContext& context)
{
    return new CFeature_NoGeo(context);
}

CFeature* CCell::NewFeaturePoint(const SFeatureBuildContext& context)
{
    return new CFeature_Point(context);
}

CFeature* CCell::NewFeatureLine(const SFeatureBuildContext& context)
{
    return new CFeature_Line(context);
}

CFeature* CCell::NewFeatureArea(const SFeatureBuildContext& context)
{
    return new CFeature_Area(context);
}

CFeature* CCell::NewFeatureSounding(const SFeatureBuildContext& context)
{
    return new CFeature_Sounding(context);
}

CCell::CFeatureIterator::CFeatureIterator(const CCell& cell, bool discreteOnly)
    : m_cell(&cell), m_discreteOnly(discreteOnly)
{
}

bool CCell::CFeatureIterator::Next()
{
    ++m_index;
    if (!m_discreteOnly) {
        if (static_cast<size_t>(m_index) < m_cell->m_slaveFeatures.size()) {
            m_current = m_cell->m_slaveFeatures[static_cast<size_t>(m_index)];
            return true;
        }
        m_discreteOnly = true;
        m_index = 0;
    }
    if (static_cast<size_t>(m_index) < m_cell->m_discreteFeatures.size()) {
        m_current = m_cell->m_discreteFeatures[static_cast<size_t>(m_index)];
        return true;
    }
    m_current = nullptr;
    m_index = static_cast<std::ptrdiff_t>(m_cell->m_discreteFeatures.size());
    return false;
}

CCell::CFeatureSpatialIterator::CFeatureSpatialIterator(const CCell& cell, const pvc::CGeoRect& query, int kind)
    : CFeatureSpatialIndex::CFeatureIterator(cell.m_index, query, kind)
{
}

CCell::CFeatureSpatialIterator::CFeatureSpatialIterator(std::shared_ptr<const CCell> cell, const pvc::CGeoRect& query,
                                                        int kind)
    : CFeatureSpatialIndex::CFeatureIterator(cell->m_index, query, kind), m_hold(std::move(cell))
{
}

CCell::CFeatureSpatialIterator::~CFeatureSpatialIterator() = default;

} // namespace s57
