#include <s57/model/SpatialNodeGrid.h>

#include <algorithm>
#include <bit>

namespace s57 {
namespace {

constexpr int64_t kNodeGridFullCircle = 3600000000;

int32_t NodeGridWrapLon(int64_t lon)
{
    if (lon > 1800000000)
        lon -= kNodeGridFullCircle;
    else if (lon < -1800000000)
        lon += kNodeGridFullCircle;
    return static_cast<int32_t>(lon);
}

// The bits of e at even (from 0) or odd (from 1) positions, compacted.
int NodeGridCompactBits(int e, int from)
{
    int out = 0;
    for (int k = 0; (e >> (2 * k + from)) != 0; ++k)
        out |= ((e >> (2 * k + from)) & 1) << k;
    return out;
}

} // namespace

CSpatialNodeGrid::CSpatialNodeGrid(const pvc::CGeoRect& rect, int columns, int rows)
    : m_rect(rect), m_columns(columns), m_rows(rows)
{
    int64_t width = int64_t{rect.lonE} - rect.lonW;
    if (rect.lonE < rect.lonW)
        width += kNodeGridFullCircle;
    m_width = static_cast<uint32_t>(width);
    m_height = rect.latN - rect.latS;
    m_centreLon = rect.Centre().lon;
}

int CSpatialNodeGrid::Spread(int value)
{
    int out = 0;
    for (int k = 0; (value >> k) != 0; ++k)
        out |= ((value >> k) & 1) << (2 * k);
    return out;
}

bool CSpatialNodeGrid::LonInSpan(int32_t lon, const pvc::CGeoRect& span)
{
    return span.lonW <= span.lonE ? (span.lonW <= lon && lon <= span.lonE) : (lon >= span.lonW || lon <= span.lonE);
}

pvc::CGeoRect CSpatialNodeGrid::NodeRect(int node) const
{
    const int level = std::bit_width(static_cast<unsigned>(node)) - 1;
    const int e = node - (1 << level);
    int x = NodeGridCompactBits(e, 0), y = NodeGridCompactBits(e, 1);
    if (level % 2 == 0)
        std::swap(x, y);
    const int64_t columns = int64_t{1} << ((level + 1) / 2), rows = int64_t{1} << (level / 2);
    const int64_t w = m_rect.lonW, s = m_rect.latS;
    const int64_t west = w + x * int64_t{m_width} / columns;
    const int64_t east = w + (x + 1) * int64_t{m_width} / columns - (x + 1 < columns ? 1 : 0);
    const int64_t south = s + y * int64_t{m_height} / rows;
    const int64_t north = s + (y + 1) * int64_t{m_height} / rows - (y + 1 < rows ? 1 : 0);
    return pvc::CGeoRect(static_cast<int32_t>(north), static_cast<int32_t>(south), NodeGridWrapLon(east),
                         NodeGridWrapLon(west));
}

std::pair<int, int> CSpatialNodeGrid::GridCell(int32_t lat, int32_t lon) const
{
    int64_t l = lon;
    const int64_t c = m_centreLon;
    const bool crosses = m_rect.lonE < m_rect.lonW;
    if (!crosses && c < 0) {
        if (l > c + 1800000000)
            l -= kNodeGridFullCircle;
    } else if ((c < 0 && l < c + 1800000000) || (c >= 0 && l < c - 1800000000)) {
        l += kNodeGridFullCircle;
    }
    const int64_t column = (l - m_rect.lonW) * m_columns / std::max<int64_t>(m_width, 1);
    const int64_t row = (int64_t{lat} - m_rect.latS) * m_rows / std::max<int64_t>(m_height, 1);
    return {static_cast<int>(std::clamp<int64_t>(column, 0, m_columns - 1)),
            static_cast<int>(std::clamp<int64_t>(row, 0, m_rows - 1))};
}

int CSpatialNodeGrid::StartNode(const pvc::CGeoRect& query) const
{
    const bool eastIn = LonInSpan(m_rect.lonE, query);
    const bool westIn = LonInSpan(m_rect.lonW, query);
    if (eastIn && westIn)
        return 1;
    auto [westColumn, northRow] = GridCell(query.latN, query.lonW);
    auto [eastColumn, southRow] = GridCell(query.latS, query.lonE);
    if (eastIn)
        eastColumn = m_columns - 1;
    else if (westIn)
        westColumn = 0;
    const int first = FirstDeepestNode();
    int a = first + Spread(westColumn) + 2 * Spread(northRow);
    int b = first + Spread(eastColumn) + 2 * Spread(southRow);
    while (a != b) {
        a /= 2;
        b /= 2;
    }
    return a;
}

} // namespace s57
