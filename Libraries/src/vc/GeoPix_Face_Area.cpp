#include <vc/GeoPix_Face_Area.h>

namespace vc {

bool CGeoPix_Face_AreaVertexEnumerator::Next(pvc::CGeoPos& pos)
{
    if (!m_iterator || !m_iterator->Next())
        return false;
    pos = m_iterator->Position();
    return true;
}

CGeoPix_Face_Area::CGeoPix_Face_Area(const CFace& face) : m_face(&face)
{
    m_result.pEnumerator = &m_enumerator;
}

geo::CVectorChartArea::SVertexEnumeration* CGeoPix_Face_Area::CreateVertexEnumerator(const pvc::CGeoRect& viewExtent,
                                                                                     const pvc::CGeoRect& clip,
                                                                                     const pvc::CGeoRect& widenedClip)
{
    const pvc::CGeoRect& rect = m_face->BoundingRect();
    if (!rect.Intersects(clip))
        return nullptr;
    m_result.bCoversView = rect.ContainsRect(viewExtent);
    m_result.nMaxPositions = m_enumerator.Restart(*m_face, widenedClip).PositionCount();
    return &m_result;
}

} // namespace vc
