// Two helpers of the cell object: the redundant-point test that thins the
// coverage outlines, and the removal of vectors no feature references.
#pragma once

#include <pvc/GeoPos.h>
#include <qvx/Logger.h>

#include <cstdio>
#include <string>
#include <vector>

namespace s57 {

// Whether b can be left out between a and c within the tolerance t (1e-7
// degree): b must lie within a..c along the major axis; spans beyond 45
// degrees keep it; three points on one parallel or meridian drop it; spans
// beyond 5 degrees keep it; otherwise b goes when its distance from the
// chord a-c is below t.
bool IsRedundantPoint(const pvc::CGeoPos& a, const pvc::CGeoPos& b, const pvc::CGeoPos& c, double t);

// Removes from a builder's map of vectors (record identifier -> counted
// pointer) every vector the map alone holds (reference count 1), logging
// "<prefix>, Vector <kind> <RCID %010lu>, which is not referenced by any
// feature, found and removed." for each (no ", " after an empty prefix).
template <class Map>
void PruneUnreferencedVectors(Map& vectors, const std::wstring& kind, const std::wstring& prefix,
                              qvx::CLogger* logger)
{
    std::vector<typename Map::key_type> unused;
    for (const auto& [rcid, vector] : vectors) {
        if (!vector || vector->RefCount() != 1)
            continue;
        if (logger) {
            wchar_t id[16];
            std::swprintf(id, 16, L"%010lu", static_cast<unsigned long>(rcid));
            logger->Log(2, (prefix.empty() ? std::wstring() : prefix + L", ") + L"Vector " + kind + L" " + id +
                               L", which is not referenced by any feature, found and removed.");
        }
        unused.push_back(rcid);
    }
    for (const auto& key : unused)
        vectors.erase(key);
}

} // namespace s57
