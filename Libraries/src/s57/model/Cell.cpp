#include <s57/model/Cell.h>

#include <algorithm>
#include <functional>
#include <initializer_list>

namespace s57 {

PLAT_IMPLEMENT_SERIAL(CCell, plat::mfc::CObject, 1)

CCell::CCell() = default;

CCell::~CCell()
{
    ReleaseFeatures();
    m_catalyst.reset();
}

namespace {

// Lets go of one reference on each feature of the arrays and empties them.
// The features go in address order: the heap then merges each freed block
// with neighbours it has just freed, which costs far less than the arrays'
// own scattered order. Sorted in place: the arrays are emptied, and a
// destructor had better not allocate.
void ReleaseFeatureArrays(std::initializer_list<CCell::FeatureArray*> arrays)
{
    for (CCell::FeatureArray* features : arrays) {
        std::sort(features->begin(), features->end(), std::less<CFeature*>());
        for (CFeature* feature : *features)
            if (feature)
                feature->Release();
        features->clear();
    }
}

} // namespace

void CCell::ReleaseFeatures()
{
    // The index reads the discrete array: unbind it before the array goes.
    m_index.SetFeatures(nullptr);
    m_recentLookups.clear();
    ReleaseFeatureArrays({&m_discreteFeatures, &m_slaveFeatures});
}

void CCell::ReleaseFeatureList(FeatureArray& features)
{
    ReleaseFeatureArrays({&features});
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
