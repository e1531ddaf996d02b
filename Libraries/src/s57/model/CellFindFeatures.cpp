/*
 * Looks up a cell's features by identifier, keeping recent results in a list with the latest
 * first, so that a repeated lookup need not scan the features again.
 */
#include <s57/model/Cell.h>

#include <algorithm>

namespace s57 {

std::vector<CFeature*> CCell::FindFeatures(const SFoid& foid)
{
    for (auto it = m_recentLookups.begin(); it != m_recentLookups.end(); ++it) {
        if (it->empty() || !(it->front()->Foid() == foid))
            continue;
        // Moved out before the erase, which destroys the element and invalidates the iterator; the
        // function returns before the loop could use it.
        std::vector<CFeature*> found = std::move(*it);
        m_recentLookups.erase(it);
        m_recentLookups.push_front(found);
        return found;
    }
    std::vector<CFeature*> found;
    CFeatureIterator features(*this, false);
    while (features.Next())
        if (features.Current()->Foid() == foid)
            found.push_back(features.Current());
    if (m_recentLookups.size() >= kRecentLookups)
        m_recentLookups.pop_back();
    m_recentLookups.push_front(found);
    return found;
}

CFeature* CCell::FindFeature(const SFoid& foid)
{
    const std::vector<CFeature*> found = FindFeatures(foid);
    return found.empty() ? nullptr : found.front();
}

} // namespace s57
