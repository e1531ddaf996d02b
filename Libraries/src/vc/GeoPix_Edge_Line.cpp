#include <vc/GeoPix_Edge_Line.h>

namespace vc {

bool CGeoPix_Edge_LineVertexEnumerator::Next(pvc::CGeoPos& pos)
{
    if (!m_iterator || !m_iterator->Next())
        return false;
    pos = m_iterator->Position();
    return true;
}

CGeoPix_Edge_Line::CGeoPix_Edge_Line(const CEdge& edge, bool forwards) : m_edge(&edge), m_forwards(forwards)
{
    m_result.pEnumerator = &m_enumerator;
}

geo::CVectorChartLine::SVertexEnumeration* CGeoPix_Edge_Line::CreateVertexEnumerator(const pvc::CGeoRect& clip)
{
    if (!m_edge->BoundingRect().Intersects(clip))
        return nullptr;
    m_enumerator.Restart(*m_edge, m_forwards);
    m_result.nMaxPositions = m_enumerator.Iterator()->InitialCount();
    return &m_result;
}

} // namespace vc
