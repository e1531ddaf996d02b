// An area of vector chart data (a face of the topology, a shoreline feature)
// as a view sees it: one ring of positions, started for the view's extent
// and clip rectangles; the view joins the last position back to the first.
#pragma once

#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>

#include <cstdint>

namespace geo {

class CVectorChartArea {
public:
    class CVertexEnumerator {
    public:
        // The next position and true, or false at the end.
        virtual bool Next(pvc::CGeoPos& pos) = 0;
        virtual ~CVertexEnumerator() = default;
    };

    // Owned by the area; valid until its next CreateVertexEnumerator or its
    // destruction. The bound only sizes reservations. bCoversView: the
    // area's bounding rectangle contains the whole view extent, the only
    // case in which the view can lie inside the area with no edge in sight.
    struct SVertexEnumeration {
        CVertexEnumerator* pEnumerator = nullptr;
        int32_t nMaxPositions = 0;
        bool bCoversView = false;
    };

    // A fresh enumeration, or null when the area's bounding rectangle does
    // not meet the clip rectangle. Edges wholly outside the widened clip
    // rectangle may be thinned out.
    virtual SVertexEnumeration* CreateVertexEnumerator(const pvc::CGeoRect& viewExtent, const pvc::CGeoRect& clip,
                                                       const pvc::CGeoRect& widenedClip) = 0;
    virtual ~CVectorChartArea() = default;
};

} // namespace geo
