// Small builders for topology tests: edges and faces from degree values,
// and the closed edge of the S-58 test cell that spans the 180th meridian,
// read from the cell's field dump.
#pragma once

#include <vc/Edge.h>
#include <vc/Face.h>

#include <pvc/GeoPos.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vctest {

inline pvc::CGeoPos Deg(double lat, double lon) { return {pvc::LatToUnits(lat), pvc::LonToUnits(lon)}; }

// Equal lengths and each position within one unit (truncated double results).
inline void ExpectNear(const std::vector<pvc::CGeoPos>& actual, const std::vector<pvc::CGeoPos>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].lat, expected[i].lat, 1) << "point " << i;
        EXPECT_NEAR(actual[i].lon, expected[i].lon, 1) << "point " << i;
    }
}

// An edge through the positions (first and last become nodes; equal first
// and last positions share one node).
inline vc::CRefPtr<vc::CEdge> MakeEdge(const std::vector<pvc::CGeoPos>& all)
{
    vc::CNode* start = new vc::CNode(all.front());
    vc::CNode* end = all.size() > 1 && all.back() != all.front() ? new vc::CNode(all.back()) : start;
    std::vector<pvc::CGeoPos> interior;
    if (all.size() > 2)
        interior.assign(all.begin() + 1, all.end() - 1);
    return vc::CRefPtr<vc::CEdge>(new vc::CEdge(std::move(interior), start, end));
}

// A face of whole closed edges, each run forwards without its repeated end node.
inline vc::CRefPtr<vc::CFace> MakeRingFace(const vc::CRefPtr<vc::CEdge>& closed)
{
    vc::CRefPtr<vc::CFace> face(new vc::CFace());
    face->AddRun(*closed, 0, static_cast<int16_t>(closed->PositionCount() - 1));
    return face;
}

// The edge of record VRID 130 of AA3MSPAN.000, with its node VRID 120, as
// the cell's field dump lists them (coordinate factor 1e7, so the values are
// already in units of 1e-7 degree).
std::vector<pvc::CGeoPos> ReadAa3mspanEdge(pvc::CGeoPos& node);

} // namespace vctest
