// Topology edges and faces as the vector chart lines and areas a view
// projects: light wrappers made on the stack around one edge or face for
// one projection call. No reference is taken: the caller keeps the edge or
// face alive. The bounding rectangle rejects what cannot be seen before any
// iterator exists; a face's runs far from the widened clip rectangle come
// as chords (their first and last positions).
#pragma once

#include <vc/Edge.h>
#include <vc/Face.h>

#include <geo/VectorChartArea.h>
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

class CGeoPix_Face_AreaVertexEnumerator : public geo::CVectorChartArea::CVertexEnumerator {
public:
    bool Next(pvc::CGeoPos& pos) override;
    CFace::CPositionIterator& Restart(const CFace& face, const pvc::CGeoRect& rect)
    {
        m_iterator = std::make_unique<CFace::CPositionIterator>(face, true, rect);
        return *m_iterator;
    }
    const CFace::CPositionIterator* Iterator() const { return m_iterator.get(); }

private:
    std::unique_ptr<CFace::CPositionIterator> m_iterator;
};

class CGeoPix_Face_Area : public geo::CVectorChartArea {
public:
    explicit CGeoPix_Face_Area(const CFace& face);
    // Null when the face's rectangle misses the clip rectangle. The covers
    // flag: the face's rectangle contains the view extent. The count is the
    // sum of the absolute run counts.
    SVertexEnumeration* CreateVertexEnumerator(const pvc::CGeoRect& viewExtent, const pvc::CGeoRect& clip,
                                               const pvc::CGeoRect& widenedClip) override;
    const CGeoPix_Face_AreaVertexEnumerator& Enumerator() const { return m_enumerator; }

private:
    const CFace* m_face;
    CGeoPix_Face_AreaVertexEnumerator m_enumerator;
    SVertexEnumeration m_result;
};

} // namespace vc
