/*
 * Loads a panel header with its sub-panels and can join adjoining sub-panels into a single
 * outline. The base class reads the identifier record first, and the bytes after it are then
 * parsed one sub-panel at a time. Merging works on a copy of the first outline and adds each
 * further sub-panel along a shared edge; it takes effect only if all of them fit. Once merged, the
 * vertex queries answer from the joined outline, while the other queries still go to the
 * individual sub-panels.
 */
#include <ras/ArcPanelHdr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/MfcException.h>
#include <pvc/Distance.h>
#include <ras/HcrfFields.h>

namespace ras {

namespace {

constexpr const wchar_t* kArcPanelHdrSource = L"Arc2PanelHdr";

// Pixel coordinates span the whole int32_t range: differences are taken in 64 bits.
int64_t PanelPixelSpan(int32_t a, int32_t b)
{
    return std::abs(static_cast<int64_t>(a) - static_cast<int64_t>(b));
}

int64_t PanelPixelDistance(const CScnsVertex& a, const CScnsVertex& b)
{
    // The two spans are added, so the limit of 2 used for matching corners allows one pixel off in
    // both directions or two in one.
    return PanelPixelSpan(a.x, b.x) + PanelPixelSpan(a.y, b.y);
}

// Exactly one of the two coordinates stays (within a pixel) along the edge.
bool PanelEdgeIsAxial(const CScnsVertex& a, const CScnsVertex& b)
{
    // From (0, 0) to (1, 500) is axial. From (0, 0) to (1, 1) is not, because both spans are
    // within a pixel and the edge has no clear direction.
    return (PanelPixelSpan(a.x, b.x) <= 1) != (PanelPixelSpan(a.y, b.y) <= 1);
}

// Partial derivatives of the second result of a polynomial pair.
void PanelSecondResultDerivatives(const SPolyCoefBlock& block, double x, double y, double& dx, double& dy)
{
    const double u = x - block.x0;
    const double v = y - block.y0;
    // The coefficients follow the term order of CArcPolyCoef::Evaluate: 1, u, v, u², uv, v², u³,
    // u²v, uv², v³, v⁴, v⁵. The constant and the output offset drop out of the derivatives, so a
    // change of order there must be made here too.
    const double* k = block.row[1];
    dx = k[1] + 2 * k[3] * u + k[4] * v + 3 * k[6] * u * u + 2 * k[7] * u * v + k[8] * v * v;
    dy = k[2] + k[4] * u + 2 * k[5] * v + k[7] * u * u + 2 * k[8] * u * v + 3 * k[9] * v * v +
         4 * k[10] * v * v * v + 5 * k[11] * v * v * v * v;
}

// Sub-panels may share an outline only if everything that gives its coordinates their meaning is
// equal. A non-zero extra parameter in s rules the merge out.
bool PanelSameSubPanelKind(const CArcSubPanel& s, const CArcSubPanel& r)
{
    if (s.m_extraParameter != 0.0 || s.m_hasWgs84Polynomials != r.m_hasWgs84Polynomials ||
        s.m_datumIsWgs84 != r.m_datumIsWgs84 || s.m_firstUnits != r.m_firstUnits ||
        s.m_secondUnits != r.m_secondUnits || s.m_firstVerticalDatum != r.m_firstVerticalDatum ||
        s.m_secondVerticalDatum != r.m_secondVerticalDatum || s.m_datumCode != r.m_datumCode ||
        s.m_projectionName != r.m_projectionName || s.m_scale != r.m_scale || s.m_ellipsoid != r.m_ellipsoid ||
        s.m_name != r.m_name || s.m_firstAngleGiven != r.m_firstAngleGiven ||
        s.m_secondAngleGiven != r.m_secondAngleGiven)
        return false;
    // The angle values are compared only where they were given, which the earlier test has shown
    // to be the same on both sides.
    if (s.m_firstAngleGiven && s.m_firstAngle != r.m_firstAngle)
        return false;
    if (s.m_secondAngleGiven && s.m_secondAngle != r.m_secondAngle)
        return false;
    return true;
}

// Joins the outline of s to w along a common edge. Returns false if they don't fit; w is changed
// only after the matching and edge checks have passed.
bool PanelMergeOne(std::vector<CScnsVertex>& w, const CArcSubPanel& s, const CArcSubPanel& reference)
{
    if (!PanelSameSubPanelKind(s, reference))
        return false;
    const std::vector<CScnsVertex>& v = s.m_outline;
    const int m = static_cast<int>(v.size());
    const int n = static_cast<int>(w.size());
    if (m < 3 || n < 3)
        return false;
    // Both outlines are closed rings, so indexes wrap in either direction: with m = 4, index -1 is
    // vertex 3 and index 5 is vertex 1.
    const auto sv = [&](int i) -> const CScnsVertex& { return v[static_cast<size_t>(((i % m) + m) % m)]; };
    const auto wv = [&](int j) -> const CScnsVertex& { return w[static_cast<size_t>(((j % n) + n) % n)]; };

    int si = -1;
    int wj = -1;
    for (int i = 0; i < m && si < 0; ++i) {
        for (int j = 0; j < n; ++j) {
            // Looks for a corner the two have in common in pixels, then requires that it is also
            // the same place on the ground.
            if (PanelPixelDistance(sv(i), wv(j)) > 2)
                continue;
            double dx = 0.0;
            double dy = 0.0;
            PanelSecondResultDerivatives(s.m_polynomials[1].GetBlock(), sv(i).x, sv(i).y, dx, dy);
            // Ground distance of ten pixels at this corner, taking 60 units of the polynomial's
            // result as a nautical mile. A gradient of 0.6 gives 0.1 miles; a gradient of 0.06
            // gives 0.01, so the floor of 1/60 mile applies.
            const double tenPixels = std::sqrt(dx * dx + dy * dy) / 60.0 * 10.0;
            const pvc::CDistance tolerance(std::max(1.0 / 60.0, tenPixels), pvc::DistanceUnits::NauticalMiles);
            // Pixels that agree while positions don't mean that the sub-panels are not neighbours
            // on the ground, so the search is given up.
            if (sv(i).point.IsFurtherThan(wv(j).point, tolerance))
                return false;
            // Two rings with the same sense of rotation run along a shared edge in opposite
            // directions, hence i + 1 against j - 1. If this edge doesn't match, the search
            // continues with other corners.
            if (PanelPixelDistance(sv(i + 1), wv(j - 1)) <= 2) {
                si = i;
                wj = j;
                break;
            }
        }
    }
    if (si < 0)
        return false;
    if (!PanelEdgeIsAxial(sv(si), sv(si + 1)))
        return false;

    int start = 0;
    int copy = 0;
    int insert = 0;
    int j = wj;
    // The edge before the shared one is common too, so corner wj lies between two shared edges and
    // vanishes from the joined outline. Of s, m - 3 vertices remain; one overwrites that corner,
    // so there is room to make for m - 4.
    if (PanelPixelDistance(sv(si - 1), wv(wj + 1)) <= 2) {
        if (!PanelEdgeIsAxial(sv(si - 1), sv(si)))
            return false;
        start = si + 2;
        copy = m - 3;
        insert = m - 4;
    } else if (PanelPixelDistance(sv(si + 2), wv(wj - 2)) <= 2) {
        if (!PanelEdgeIsAxial(sv(si + 1), sv(si + 2)))
            return false;
        j = ((wj - 1) % n + n) % n;
        start = si + 3;
        copy = m - 3;
        insert = m - 4;
    } else {
        // One shared edge: the m - 2 other vertices of s go between wj - 1 and wj. Two
        // four-cornered outlines give 4 + 2 = 6 vertices.
        start = si + 2;
        copy = m - 2;
        insert = m - 2;
    }

    if (insert >= 0) {
        w.insert(w.begin() + j, static_cast<size_t>(insert), CScnsVertex());
    } else {
        // Reached for a triangle that shares two edges: m - 4 is -1, so the vanished corner is
        // removed and nothing is copied.
        for (int k = 0; k < -insert && !w.empty(); ++k) {
            const size_t at = static_cast<size_t>(j) % w.size();
            w.erase(w.begin() + static_cast<std::ptrdiff_t>(at));
            if (at < static_cast<size_t>(j))
                --j;
        }
    }
    const int size = static_cast<int>(w.size());
    if (size == 0)
        return false;
    // For the cases with a vanished corner, copy is one more than insert, and the last step lands
    // on the old vertex behind the inserted room.
    for (int k = 0; k < copy; ++k)
        w[static_cast<size_t>((j + k) % size)] = sv(start + k);
    return true;
}

CArcPanelHdr::CSubPanelExtent PanelExtentOf(const std::vector<CScnsVertex>& outline)
{
    // An empty outline gives the default extent. Rows come from y and columns from x.
    CArcPanelHdr::CSubPanelExtent e;
    if (outline.empty())
        return e;
    e.minLat = e.maxLat = outline[0].point.Lat();
    e.minLon = e.maxLon = outline[0].point.Lon();
    e.minRow = e.maxRow = outline[0].y;
    e.minColumn = e.maxColumn = outline[0].x;
    for (const CScnsVertex& v : outline) {
        e.minLat = std::min(e.minLat, v.point.Lat());
        e.maxLat = std::max(e.maxLat, v.point.Lat());
        e.minLon = std::min(e.minLon, v.point.Lon());
        e.maxLon = std::max(e.maxLon, v.point.Lon());
        e.minRow = std::min(e.minRow, v.y);
        e.maxRow = std::max(e.maxRow, v.y);
        e.minColumn = std::min(e.minColumn, v.x);
        e.maxColumn = std::max(e.maxColumn, v.x);
    }
    return e;
}

} // namespace

CArcPanelHdr::CArcPanelHdr(const std::wstring& path, bool inContainer, int32_t sourceKind)
    : CArcIDRec(path, inContainer)
{
    env::CContextScope scope(L"Reading Panel Header record", L"HCRF 4.5.2", kArcPanelHdrSource, 150);
    std::vector<uint8_t> rest;
    {
        // The base constructor has already closed its own source, so the data is opened again and
        // read from m_endPosition. The buffer is then cut to the bytes that really arrived.
        CSwitchFile file(path, inContainer);
        const uint64_t length = file.GetLength();
        if (length > m_endPosition) {
            rest.resize(static_cast<size_t>(length - m_endPosition));
            file.Seek(m_endPosition);
            rest.resize(file.Read(rest.data(), rest.size()));
        }
    }
    // There is a first sub-panel even when the record ends at once, so SubPanel(0) works for such
    // a file too.
    m_subPanels.push_back(std::make_unique<CArcSubPanel>());
    m_countInUse = 1;
    if (hcrf::IsEOR(reinterpret_cast<const char*>(rest.data()), rest.size()))
        return;
    // The same position goes through all the Parse calls, which lets each sub-panel start where
    // the previous one stopped.
    size_t position = 0;
    if (!m_subPanels[0]->Parse(rest.data(), rest.size(), position, sourceKind))
        throw env::CExceptionUser(L"Unexpected record format", m_subPanels[0]->GetMessage(), kArcPanelHdrSource, 166);
    // The number of sub-panels is stated in the first one, so it must be parsed before the loop
    // can run.
    m_countInUse = m_subPanels[0]->m_subPanelCount;
    for (int i = 1; i < m_countInUse; ++i) {
        m_subPanels.push_back(std::make_unique<CArcSubPanel>());
        if (!m_subPanels.back()->Parse(rest.data(), rest.size(), position, sourceKind))
            throw env::CExceptionUser(L"Unexpected record format", m_subPanels.back()->GetMessage(),
                                      kArcPanelHdrSource, 172);
    }
}

bool CArcPanelHdr::MergeSubPanels()
{
    if (m_countInUse <= 1)
        return false;
    std::vector<CScnsVertex> merged = m_subPanels[0]->m_outline;
    // Each sub-panel must touch the outline built so far, so their order matters: one that adjoins
    // just a later sub-panel makes the merge fail. Nothing in the object has changed at that
    // point.
    for (int i = 1; i < m_countInUse; ++i)
        if (!PanelMergeOne(merged, *m_subPanels[static_cast<size_t>(i)], *m_subPanels[0]))
            return false;
    auto outline = std::make_unique<CMergedOutline>();
    // The extents keep the area of each original sub-panel. They are collected before the count
    // drops to 1, and a second call then returns false at the top.
    for (int i = 0; i < m_countInUse; ++i)
        outline->extents.push_back(PanelExtentOf(m_subPanels[static_cast<size_t>(i)]->m_outline));
    outline->vertices = std::move(merged);
    m_merged = std::move(outline);
    m_countInUse = 1;
    return true;
}

const CArcSubPanel& CArcPanelHdr::SubPanel(int i) const
{
    // The limit is the number of stored sub-panels, not m_countInUse, so the originals can still
    // be reached after a merge.
    if (i < 0 || static_cast<size_t>(i) >= m_subPanels.size())
        throw plat::mfc::CInvalidArgException();
    return *m_subPanels[static_cast<size_t>(i)];
}

bool CArcPanelHdr::UsesWgs84(int i) const
{
    const CArcSubPanel& s = SubPanel(i);
    return s.m_hasWgs84Polynomials || s.m_datumIsWgs84;
}

int CArcPanelHdr::VertexCount(int i) const
{
    // With a merged outline, i is neither used nor checked.
    if (m_merged)
        return static_cast<int>(m_merged->vertices.size());
    return static_cast<int>(SubPanel(i).m_outline.size());
}

int CArcPanelHdr::Scale(int i) const
{
    return SubPanel(i).m_scale;
}

CScnsVertex CArcPanelHdr::Vertex(int v, int i) const
{
    const std::vector<CScnsVertex>& outline = m_merged ? m_merged->vertices : SubPanel(i).m_outline;
    if (v < 0 || static_cast<size_t>(v) >= outline.size())
        throw plat::mfc::CInvalidArgException();
    return outline[static_cast<size_t>(v)];
}

} // namespace ras
