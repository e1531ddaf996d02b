// Geometry questions about the features of a built cell (their extent and
// whether two of them meet) and the mid point that portrayal places a line's
// text at, plus the codes of the attributes the cell builder derives for
// portrayal (the catalogue's extension attributes).
#pragma once

#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace s57 {

class CFeature;
class CFeature_Area;
class CFeature_Line;
class CFeature_Point;
class CVector_Edge;

// Derived attribute codes (catalogue acronym in the comment).
inline constexpr uint16_t kAttrFloatingAid = 45102;        // floatv: node of a floating aid, empty value
inline constexpr uint16_t kAttrLeastDepth = 45103;         // mndepd: least DRVAL1 of the group-1 features under it
inline constexpr uint16_t kAttrGreatestAreaDepth = 45105;  // mxldep: greatest DRVAL1 of the depth areas under it
inline constexpr uint16_t kAttrExtendedArc = 45106;        // xarcrd: sectored light drawn with the longer arc
inline constexpr uint16_t kAttrMultipleUnsectored = 45107; // muuslt: node with more than one unsectored light
inline constexpr uint16_t kAttrMidPoint = 45108;           // midpnt: "lat,lon" in 1e-7 degree
inline constexpr uint16_t kAttrCompilationScale = 45109;   // cscale: of the coverage features
inline constexpr uint16_t kAttrOfficial = 45110;           // officl: "1" or "0"
inline constexpr uint16_t kAttrCellName = 45111;           // celnam: data set name without extension
inline constexpr uint16_t kAttrLeastDryingFreeDepth = 45113; // mnldep: least non-negative depth area DRVAL1
inline constexpr uint16_t kAttrEdgeDepths = 45114;         // depedg: the depth text of an edge
inline constexpr uint16_t kAttrUnsectoredRank = 45115;     // musltr: range rank of an unsectored light

// The extent of the feature's own geometry: a point's position (a
// rectangle of no size), the stored extent of a line, the bounds of an
// area's faces, the bounding rectangle of a sounding set; empty for a
// feature without geometry (or without its vector).
pvc::CGeoRect GetFeatureGeometryExtent(const CFeature& feature);

// Whether the geometries of two features meet: points at the same place, a
// point at an end node of one of a line's edges (the same node object), a
// point in or on a face of an area, a line's edge meeting another line's
// edge or an area's face, two faces meeting. Features without geometry and
// sounding features meet nothing.
bool FeaturesIntersect(const CFeature& a, const CFeature& b);
bool AreaIntersectsLine(const CFeature_Area& area, const CFeature_Line& line);
bool AreaContainsPoint(const CFeature_Area& area, const CFeature_Point& point);
bool LineTouchesPoint(const CFeature_Line& line, const CFeature_Point& point);

// The point half way along a chain of positions, the lengths measured flat
// with longitudes shrunk by the cosine of the reference latitude (degrees);
// a segment across the 180th meridian is taken the short way. None when the
// chain has no length (one position, or all at one place). Undefined
// positions are passed over.
std::optional<pvc::CGeoPos> ChainMidPoint(const std::vector<pvc::CGeoPos>& positions, double referenceLatitude);

// The mid point text: latitude "," longitude in 1e-7 degree.
std::wstring MidPointText(const pvc::CGeoPos& position);

// The mid point text of a line feature (its positions walked forwards, the
// reference latitude the centre of its extent) / of an edge (its positions
// forwards, the centre of its bounding rectangle); none for an empty extent
// or a chain without length. Read only: safe beside other readers.
std::optional<std::wstring> LineMidPointText(const CFeature_Line& line);
std::optional<std::wstring> EdgeMidPointText(const CVector_Edge& edge);

// Appends the mid point attribute to a line feature (its positions walked
// forwards, the reference latitude the centre of its extent) / to an edge
// (its positions forwards, the centre of its bounding rectangle). An edge
// that already holds one is left alone; a chain without length gets none.
void SetLineMidPoint(CFeature_Line& line);
void SetEdgeMidPoint(CVector_Edge& edge);

} // namespace s57
