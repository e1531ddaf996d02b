// A topology face as a vector chart area a view projects: a light wrapper
// made on the stack around one face for one projection call. No reference
// is taken: the caller keeps the face alive. The face's bounding rectangle
// rejects an invisible face before any iterator exists; runs far from the
// widened clip rectangle come as chords (their first and last positions).
#pragma once

#include <vc/Face.h>

#include <geo/VectorChartArea.h>

#include <memory>

namespace vc {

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
