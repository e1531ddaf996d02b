// Segment walks over edge runs, shared by the edge and face units.
#pragma once

#include <vc/Edge.h>

namespace vc::detail {

// Calls f(previous, current) for each segment the iterator yields; stops and
// answers true at the first call that answers true.
template <class F>
bool WalkSegments(CEdge::CPositionIterator it, F&& f)
{
    if (!it.Next())
        return false;
    pvc::CGeoPos previous = it.Position();
    while (it.Next()) {
        const pvc::CGeoPos current = it.Position();
        if (f(previous, current))
            return true;
        previous = current;
    }
    return false;
}

} // namespace vc::detail
