// A topology edge as a vector chart line a view projects: a light wrapper
// made on the stack around one edge for one projection call. No reference
// is taken: the caller keeps the edge alive. The edge's bounding rectangle
// rejects an invisible edge before any iterator exists.
#pragma once

#include <vc/Edge.h>

#include <geo/VectorChartLine.h>

#include <memory>

namespace vc {

class CGeoPix_Edge_LineVertexEnumerator : public geo::CVectorChartLine::CVertexEnumerator {
public:
    bool Next(pvc::CGeoPos& pos) override;
    void Restart(const CEdge& edge, bool forwards) { m_iterator = std::make_unique<CEdge::CPositionIterator>(edge, forwards); }
    const CEdge::CPositionIterator* Iterator() const { return m_iterator.get(); }

private:
    std::unique_ptr<CEdge::CPositionIterator> m_iterator;
};

class CGeoPix_Edge_Line : public geo::CVectorChartLine {
public:
    CGeoPix_Edge_Line(const CEdge& edge, bool forwards = true);
    // Null (and no iterator made) when the edge's rectangle misses the clip
    // rectangle; each successful call starts again at the first position.
    SVertexEnumeration* CreateVertexEnumerator(const pvc::CGeoRect& clip) override;
    const CGeoPix_Edge_LineVertexEnumerator& Enumerator() const { return m_enumerator; }

private:
    const CEdge* m_edge;
    bool m_forwards;
    CGeoPix_Edge_LineVertexEnumerator m_enumerator;
    SVertexEnumeration m_result;
};

} // namespace vc
