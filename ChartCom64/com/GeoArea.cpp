/*
 * Holds an area as a shared point collection, a line type and a list of corner numbers, and turns
 * them into geometry on demand. Clients set the vertices as a collection or a string and the
 * corners as a string; no geometry is computed at that time. Each build reads the positions
 * afresh, leaves out the undefined ones and renumbers the corners to match, so a change made
 * through the shared collection shows in the next build. In the other direction, an outline is
 * written back as plain vertices joined by rhumb lines.
 */
#include "com/GeoArea.h"

#include "com/GeoPoint.h"
#include "com/ReportComError.h"

#include <env/Exception.h>
#include <qvx/ItemsFromString.h>

#include <cerrno>
#include <climits>
#include <cwchar>

namespace chartcom {

using namespace plat::com;

namespace {

constexpr const wchar_t* kGeoAreaUnit = L"GeoArea.cpp";
constexpr int kLinePointsString = 150;

// A corner token as an integer: leading zeros skipped (not the zero of a
// "0x" prefix), then read with the base its prefix gives, so that no token
// reads as octal; a token that is not wholly a 32-bit integer counts as 0.
int32_t CornerFromToken(const std::wstring& token)
{
    // The sign is set aside first so that the zeros behind it can be skipped: "-007" becomes "-7",
    // and "010" becomes "10" and reads as ten, not eight. In "0x1F" the loop stops at the zero
    // before the x, giving 31. "000" is used up entirely and returns 0 below.
    size_t i = 0;
    std::wstring digits;
    if (i < token.size() && (token[i] == L'-' || token[i] == L'+'))
        digits += token[i++];
    while (i < token.size() && token[i] == L'0' &&
           !(i + 1 < token.size() && (token[i + 1] == L'x' || token[i + 1] == L'X')))
        ++i;
    if (i == token.size())
        return 0;
    digits += token.substr(i);
    wchar_t* end = nullptr;
    // wcstol sets errno only on overflow, so an ERANGE left by an earlier call would otherwise
    // turn a good number into 0.
    errno = 0;
    const long value = std::wcstol(digits.c_str(), &end, 0);
    // The 32-bit limits are tested besides ERANGE because long has 64 bits on some platforms,
    // where 3000000000 is read without an error. For "5a" the end pointer stops at the a, so the
    // token counts as 0 rather than 5.
    if (end == digits.c_str() || *end != L'\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return 0;
    return static_cast<int32_t>(value);
}

// The defined positions and the corners that name them, renumbered.
struct SDefinedVertices {
    std::vector<pvc::CGeoPoint> points;
    std::vector<int32_t> corners;
};

SDefinedVertices DefinedVertices(const std::vector<pvc::CGeoPoint>& positions, const std::vector<int32_t>& corners)
{
    SDefinedVertices vertices;
    // Maps an old vertex index to its new one, with -1 for a vertex that is left out. With
    // positions A, undefined, C and corners 0 1 2, the map is 0, -1, 1; the points become A, C and
    // the corners 0 1.
    std::vector<int32_t> renumbered(positions.size(), -1);
    for (size_t i = 0; i < positions.size(); ++i) {
        if (positions[i].IsDefined()) {
            renumbered[i] = static_cast<int32_t>(vertices.points.size());
            vertices.points.push_back(positions[i]);
        }
    }
    for (const int32_t corner : corners) {
        // A corner that is negative, past the last vertex or on an undefined vertex is dropped
        // silently. Order and repeated corners are kept.
        if (corner >= 0 && size_t(corner) < positions.size() && renumbered[size_t(corner)] >= 0)
            vertices.corners.push_back(renumbered[size_t(corner)]);
    }
    return vertices;
}

} // namespace

CGeoArea::~CGeoArea()
{
    if (m_points)
        m_points->Release();
}

HRESULT CGeoArea::FinalConstruct()
{
    // The reference received here belongs to the area, which gives it up in the destructor or when
    // another collection takes its place.
    return CGeoPoints::CreateNotAggregated(nullptr, IID_IGeoPoints, reinterpret_cast<void**>(&m_points));
}

HRESULT CGeoArea::get_Points(IGeoPoints** points)
{
    if (!points)
        return E_POINTER;
    *points = m_points;
    // This reference is the client's own, so the collection outlives the area if the client still
    // holds it.
    if (m_points)
        m_points->AddRef();
    return S_OK;
}

HRESULT CGeoArea::put_Points(IGeoPoints* points)
{
    // The vertices are read through the collection's implementation, so
    // only a collection of this server will do.
    if (!points || !atlx::Resolve<CGeoPoints>(points))
        return E_INVALIDARG;
    // Taken before the old reference is released: if the client puts back the collection already
    // held, releasing first could destroy it.
    points->AddRef();
    if (m_points)
        m_points->Release();
    m_points = points;
    return S_OK;
}

HRESULT CGeoArea::get_LineType(GeoLineType* type)
{
    if (!type)
        return E_POINTER;
    *type = m_lineType;
    return S_OK;
}

HRESULT CGeoArea::put_LineType(GeoLineType type)
{
    m_lineType = type;
    return S_OK;
}

std::vector<pvc::CGeoPoint> CGeoArea::GetPositions() const
{
    const CGeoPoints* points = atlx::Resolve<CGeoPoints>(m_points);
    return points ? points->GetPositions() : std::vector<pvc::CGeoPoint>();
}

HRESULT CGeoArea::get_PointsString(BSTR* text)
{
    if (!text)
        return E_POINTER;
    std::wstring value;
    for (const pvc::CGeoPoint& position : GetPositions()) {
        if (!position.IsDefined())
            continue; // a vertex without a position has no text
        if (!value.empty())
            value += L' ';
        value += LatLonText(position);
    }
    *text = ToBstr(value);
    return S_OK;
}

HRESULT CGeoArea::put_PointsString(BSTR text)
{
    const std::wstring input = LineBreaksToBlanks(FromBstr(text));
    return GuardedComMethod(CLSID_GeoArea, IID_IGeoArea, kGeoAreaUnit, kLinePointsString, ComErrorText::Problem,
                            E_INVALIDARG, [&]() -> HRESULT {
                                // Positions gather in a local list and m_points is replaced only
                                // at the end, so a bad token or a failed creation leaves the old
                                // vertices in place.
                                std::vector<pvc::CGeoPoint> positions;
                                for (const std::wstring& token : qvx::SplitString(input, L" ", 1)) {
                                    for (const pvc::CGeoPoint& read : GeoPointsFromString(token)) {
                                        const pvc::CGeoPoint position = PositionOf(read.Lat(), read.Lon());
                                        if (!position.IsDefined())
                                            throw env::CExceptionUser(L"Invalid position " + token, L"",
                                                                      kGeoAreaUnit, kLinePointsString);
                                        positions.push_back(position);
                                    }
                                }
                                // A new collection: one a client took from Points keeps its points.
                                IGeoPoints* made = nullptr;
                                const HRESULT hr = CGeoPoints::CreateFromPositions(positions, &made);
                                if (FAILED(hr))
                                    return hr;
                                if (m_points)
                                    m_points->Release();
                                m_points = made;
                                return S_OK;
                            });
}

HRESULT CGeoArea::get_RoundedCornersString(BSTR* text)
{
    if (!text)
        return E_POINTER;
    std::wstring value;
    for (const int32_t corner : m_roundedCorners) {
        if (!value.empty())
            value += L' ';
        value += std::to_wstring(corner);
    }
    *text = ToBstr(value);
    return S_OK;
}

HRESULT CGeoArea::put_RoundedCornersString(BSTR text)
{
    std::vector<int32_t> corners;
    // An unreadable token still adds an entry, so "1 x 3" is stored as 1, 0, 3 and reads back as
    // "1 0 3". Numbers are not checked against the vertices until a build, so corners may be set
    // before the points.
    for (const std::wstring& token : qvx::SplitString(FromBstr(text), L" ", 1))
        corners.push_back(CornerFromToken(token));
    m_roundedCorners = std::move(corners);
    return S_OK;
}

geo::CGeoArea_Parametric CGeoArea::BuildGreatCircleArea() const
{
    const SDefinedVertices vertices = DefinedVertices(GetPositions(), m_roundedCorners);
    return geo::CGeoArea_Parametric::FromPoints(vertices.points, vertices.corners);
}

geo::CGeoArea_Rhumb CGeoArea::BuildRhumbArea() const
{
    const SDefinedVertices vertices = DefinedVertices(GetPositions(), m_roundedCorners);
    return geo::CGeoArea_Rhumb::FromPoints(vertices.points, vertices.corners);
}

HRESULT CGeoArea::SetFromOutline(const std::vector<geo::CGeoArea_Parametric::CArcPoint>& outline)
{
    std::vector<pvc::CGeoPoint> vertices;
    vertices.reserve(outline.size());
    for (const geo::CGeoArea_Parametric::CArcPoint& edge : outline)
        vertices.push_back(edge.vertex);
    CGeoPoints* points = atlx::Resolve<CGeoPoints>(m_points);
    if (!points)
        return E_FAIL;
    // Changes the held collection in place, so clients who took it from get_Points see the new
    // vertices, unlike after put_PointsString.
    const HRESULT hr = points->SetPositions(vertices);
    m_lineType = GL_Rhumb;
    return hr;
}

} // namespace chartcom
