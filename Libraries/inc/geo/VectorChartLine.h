// A line of vector chart data (an edge of the topology, a shoreline feature)
// as a view sees it: an enumeration of positions, started for a clip
// rectangle. Views project it without knowing where the positions are kept.
#pragma once

#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>

#include <cstdint>

namespace geo {

class CVectorChartLine {
public:
    class CVertexEnumerator {
    public:
        // The next position and true, or false at the end.
        virtual bool Next(pvc::CGeoPos& pos) = 0;
        virtual ~CVertexEnumerator() = default;
    };

    // Owned by the line; valid until its next CreateVertexEnumerator or its
    // destruction. The bound only sizes reservations.
    struct SVertexEnumeration {
        CVertexEnumerator* pEnumerator = nullptr;
        int32_t nMaxPositions = 0;
    };

    // A fresh enumeration, or null when the line's bounding rectangle does
    // not meet the clip rectangle.
    virtual SVertexEnumeration* CreateVertexEnumerator(const pvc::CGeoRect& clip) = 0;
    virtual ~CVectorChartLine() = default;
};

} // namespace geo
