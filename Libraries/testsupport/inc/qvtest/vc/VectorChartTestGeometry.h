// Small vector chart lines and areas over lists of positions, for feeding
// the views in tests, and a reader of the WKT polygons and line strings
// that GDAL's ogr2ogr writes into CSV files.
#pragma once

#include <geo/VectorChartArea.h>
#include <geo/VectorChartLine.h>
#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vctest {

// Wraps plain position lists as chart lines and areas that a view can enumerate, and reads such
// lists from WKT rows in a CSV file. Each line or area owns its positions, their bounding
// rectangle and a single enumerator, and hands out a pointer to its own enumeration member. So a
// new CreateVertexEnumerator call rewinds the one before, and the result lives no longer than the
// object.
inline pvc::CGeoRect BoundsOf(const std::vector<pvc::CGeoPos>& positions)
{
    // An empty list returns the default rectangle unchanged.
    pvc::CGeoRect r;
    for (const pvc::CGeoPos& p : positions)
        r = r.UnionPos(p);
    return r;
}

// A rewindable cursor that refers to the caller's list without copying it, so the list must
// outlive the cursor.
class CPositionsEnumerator {
public:
    explicit CPositionsEnumerator(const std::vector<pvc::CGeoPos>& positions) : m_positions(positions) {}
    void Restart() { m_next = 0; }
    bool Next(pvc::CGeoPos& pos)
    {
        if (m_next >= m_positions.size())
            return false;
        pos = m_positions[m_next++];
        return true;
    }

private:
    const std::vector<pvc::CGeoPos>& m_positions;
    size_t m_next = 0;
};

class CPositionsLine : public geo::CVectorChartLine {
public:
    explicit CPositionsLine(std::vector<pvc::CGeoPos> positions)
        : m_positions(std::move(positions)), m_rect(BoundsOf(m_positions)), m_enumerator(*this) {}

    SVertexEnumeration* CreateVertexEnumerator(const pvc::CGeoRect& clip) override
    {
        // The clip only decides between everything and nothing: when it meets the bounds, the full
        // list is enumerated, uncut.
        if (!m_rect.Intersects(clip))
            return nullptr;
        m_enumerator.positions.Restart();
        m_enumeration = SVertexEnumeration{&m_enumerator, static_cast<int32_t>(m_positions.size())};
        return &m_enumeration;
    }

private:
    struct CEnumerator : CVertexEnumerator {
        explicit CEnumerator(CPositionsLine& line) : positions(line.m_positions) {}
        bool Next(pvc::CGeoPos& pos) override { return positions.Next(pos); }
        CPositionsEnumerator positions;
    };
    // The order of these members matters: the rectangle and the enumerator are initialised from
    // m_positions, which must be constructed before them.
    std::vector<pvc::CGeoPos> m_positions;
    pvc::CGeoRect m_rect;
    CEnumerator m_enumerator;
    SVertexEnumeration m_enumeration;
};

class CPositionsArea : public geo::CVectorChartArea {
public:
    explicit CPositionsArea(std::vector<pvc::CGeoPos> ring)
        : m_positions(std::move(ring)), m_rect(BoundsOf(m_positions)), m_enumerator(*this) {}

    SVertexEnumeration* CreateVertexEnumerator(const pvc::CGeoRect& viewExtent, const pvc::CGeoRect& clip,
                                               const pvc::CGeoRect&) override
    {
        if (!m_rect.Intersects(clip))
            return nullptr;
        m_enumerator.positions.Restart();
        // The last value tells whether the bounds contain the whole view. It is judged on the
        // rectangle, not on the ring itself.
        m_enumeration = SVertexEnumeration{&m_enumerator, static_cast<int32_t>(m_positions.size()),
                                           m_rect.ContainsRect(viewExtent)};
        return &m_enumeration;
    }

private:
    struct CEnumerator : CVertexEnumerator {
        explicit CEnumerator(CPositionsArea& area) : positions(area.m_positions) {}
        bool Next(pvc::CGeoPos& pos) override { return positions.Next(pos); }
        CPositionsEnumerator positions;
    };
    // Must stay ahead of the rectangle and the enumerator, which are initialised from it.
    std::vector<pvc::CGeoPos> m_positions;
    pvc::CGeoRect m_rect;
    CEnumerator m_enumerator;
    SVertexEnumeration m_enumeration;
};

// One feature of an ogr2ogr CSV export: the outer ring of a POLYGON or the
// points of a LINESTRING (longitude first in WKT), and the text of the
// first attribute column after the geometry.
struct SWktFeature {
    std::vector<pvc::CGeoPos> positions;
    std::string attribute;
};

// A file that cannot be opened gives an empty list, not an error.
inline std::vector<SWktFeature> ReadWktCsv(const std::string& path)
{
    std::vector<SWktFeature> features;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);   // header
    while (std::getline(in, line)) {
        // A polygon's coordinates start after "((", a line string's after its single "(".
        const size_t open = line.find("((") != std::string::npos ? line.find("((") + 2 : line.find('(') + 1;
        // The first closing bracket ends the outer ring, so any holes after it are ignored.
        const size_t close = line.find(')', open);
        if (open == std::string::npos || close == std::string::npos)
            continue;
        SWktFeature f;
        std::stringstream coords(line.substr(open, close - open));
        std::string pair;
        while (std::getline(coords, pair, ',')) {
            std::stringstream xy(pair);
            double lon = 0, lat = 0;
            xy >> lon >> lat;
            // WKT gives longitude first while the position takes latitude first, hence the swap.
            f.positions.emplace_back(pvc::LatToUnits(lat), pvc::LonToUnits(lon));
        }
        // Expects the geometry column in quotes. In "LINESTRING (1 2,3 4)",DEPARE,7 the search
        // finds the closing quote, two more characters skip it and the comma, and the text up to
        // the next comma is DEPARE. The size check keeps substr from throwing on a row that ends
        // at the quote.
        const size_t quote = line.find('"', close);
        if (quote != std::string::npos && quote + 2 <= line.size()) {
            const std::string rest = line.substr(quote + 2);
            f.attribute = rest.substr(0, rest.find(','));
        }
        features.push_back(std::move(f));
    }
    return features;
}

} // namespace vctest
