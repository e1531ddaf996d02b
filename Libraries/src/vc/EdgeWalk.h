// Segment walks over edge runs, shared by the edge and face units.
#pragma once

#include <vc/Edge.h>

namespace vc::detail {

// Calls f(previous, current) for each segment the walk yields; stops and
// answers true at the first call that answers true.
template <class F>
bool WalkSegments(CEdge::CPositionWalk walk, F&& f)
{
    pvc::CGeoPos previous;
    if (!walk.Next(previous))
        return false;
    return walk.Until([&](const pvc::CGeoPos& current) {
        if (f(previous, current))
            return true;
        previous = current;
        return false;
    });
}

} // namespace vc::detail
