// The positions a face's entries walk, in order (the ring closes from the
// last back to the first), for the area tests.
#pragma once

#include <pvc/GeoPos.h>
#include <vc/Face.h>

#include <vector>

namespace s57test {

inline std::vector<pvc::CGeoPos> FacePositions(const vc::CFace& face)
{
    std::vector<pvc::CGeoPos> out;
    for (const auto& r : face.Runs()) {
        const int n = r.edge->PositionCount();
        for (int k = 0; k < r.AbsCount(); ++k)
            out.push_back(r.edge->PositionAt(((r.start + (r.Forwards() ? k : -k)) % n + n) % n));
    }
    return out;
}

} // namespace s57test
