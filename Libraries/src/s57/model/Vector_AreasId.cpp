/*
 * Builds an identifier key for an area from its boundary edges, so that the same rings give the
 * same key wherever each ring starts and whichever way round it runs. The edges are cut into rings
 * at the points where the walk returns to a ring's first node, each ring is put into canonical
 * order, and the rings are joined into one flat list without separators.
 */
#include <s57/model/AreaEdgeKey.h>

#include <env/Exception.h>

#include <algorithm>

namespace s57 {
namespace {

const wchar_t* const kAreasIdUnit = L"Vector_AreasId";

// Smallest identifier first (its first occurrence), then the direction in
// which the second identifier is the smaller neighbour.
void CanonicalRingIds(std::vector<uint32_t>& ids)
{
    if (ids.empty())
        return;
    std::rotate(ids.begin(), std::min_element(ids.begin(), ids.end()), ids.end());
    // With two identifiers the rotation alone settles the order. For 7, 3, 9, 5 the rotation gives
    // 3, 9, 5, 7, and as 7 is less than 9 the tail is reversed to 3, 7, 5, 9.
    if (ids.size() >= 3 && ids.back() < ids[1])
        std::reverse(ids.begin() + 1, ids.end());
}

} // namespace

AreaEdgeKey MakeAreaEdgeKey(const std::vector<const vc::CEdge*>& edges, const std::vector<uint8_t>& flags,
                            const EdgeIdMap& ids)
{
    if (flags.size() != edges.size())
        throw env::CExceptionUser(L"Invalid parameter",
                                  env::FormatNamedValue(L"vVEs.size()", env::IntToText(static_cast<int>(edges.size()))) +
                                      L" " +
                                      env::FormatNamedValue(L"vVFs.size()", env::IntToText(static_cast<int>(flags.size()))),
                                  kAreasIdUnit, 40);
    std::vector<std::vector<uint32_t>> rings(1);
    const vc::CNode* ringStart = nullptr;
    for (size_t i = 0; i < edges.size(); ++i) {
        const vc::CEdge* edge = edges[i];
        const auto found = edge ? ids.find(edge) : ids.end();
        if (found == ids.end())
            throw env::CExceptionUser(L"Failed to find edge in map", L"", kAreasIdUnit, 64);
        const bool forwards = AreaEdgeForwards(flags[i]);
        if (rings.back().empty())
            ringStart = forwards ? edge->StartNode() : edge->EndNode();
        rings.back().push_back(found->second);
        if ((forwards ? edge->EndNode() : edge->StartNode()) == ringStart)
            rings.emplace_back();
    }
    if (rings.size() > 1 && rings.back().empty())
        rings.pop_back();
    for (auto& ring : rings)
        CanonicalRingIds(ring);
    // The first ring keeps its place and only the others are sorted. None of those is empty, since
    // an empty last ring was popped above, so a[0] exists.
    std::stable_sort(rings.begin() + 1, rings.end(),
                     [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) { return a[0] < b[0]; });
    AreaEdgeKey key = std::move(rings.front());
    for (size_t r = 1; r < rings.size(); ++r)
        key.insert(key.end(), rings[r].begin(), rings[r].end());
    return key;
}

} // namespace s57
