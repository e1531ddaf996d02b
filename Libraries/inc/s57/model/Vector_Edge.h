// The edge vectors of a built cell: a topology edge between two
// CVector_Point nodes whose interior is the record's chain of positions,
// cleaned of repeated positions, with arcs turned into points, great-circle
// and rhumb-line edges re-sampled and the chain thinned within the edge
// tolerance without crossings. Archived in the cell file as "CVector_Edge"
// (class schema 1, object schema byte 1) with its nodes as object references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include <plat/Archive.h>
#include <pvc/Distance.h>
#include <s57/model/AttributeBlock.h>
#include <s57/model/EdgeResampling.h>
#include <vc/Edge.h>

namespace qvx {
class CLogger;
}

namespace s57 {

class CDataRecord;
class CCellUpdateLogAndCheckSettings;
class CVector_Point;

// The line between two coordinates of an edge: 0 straight in latitude and
// longitude, 501 great circle, 502 rhumb line (values of "linech").
using EdgeLineKind = int32_t;
inline constexpr EdgeLineKind kEdgeStraight = 0;
inline constexpr EdgeLineKind kEdgeGeodesic = 501;
inline constexpr EdgeLineKind kEdgeLoxodrome = 502;

// The cell builder's counts over the edges it builds.
struct SEdgeStatistics {
  int32_t originalVertices = 0;
  int32_t duplicateVerticesRemoved = 0;
  int32_t edges = 0;
  int32_t finalVertices = 0;
  int32_t arcs = 0;
};

// The connected nodes edge building finds by the RCIDs of an edge's VRPT
// pointers: null for one that is missing.
using EdgeNodeFinder = std::function<CVector_Point*(uint32_t rcid)>;

class CVector_Edge : public vc::CEdge, public plat::mfc::CObject {
  PLAT_DECLARE_SERIAL(CVector_Edge)
public:
  using SArc = SEdgeArc;

  CVector_Edge() = default;
  // An edge of positions only (no record, no attributes): takes a reference
  // on each node.
  CVector_Edge(std::vector<pvc::CGeoPos> interior, CVector_Point* start, CVector_Point* end);
  // Builds the edge of an edge vector record. Nodes come from the map by
  // the RCID of the VRPT pointers (a missing one leaves that end null);
  // "linech" of the record overrides the line kind; a zero tolerance turns
  // thinning off. Messages start with the prefix and the record's name.
  // With thinLater given, an edge that thinning would log nothing for is
  // left unthinned and *thinLater set: the caller finishes it with
  // ThinLeftPositions and CountFinalVertices before anything reads its
  // positions (thinning edges one by one in record order or later on other
  // threads gives the same edges and statistics).
  CVector_Edge(const CDataRecord& record, EdgeLineKind lineKind, uint32_t comf, const pvc::CDistance& tolerance,
               const std::map<uint32_t, CVector_Point*>& nodes, qvx::CLogger& logger, SEdgeStatistics& statistics,
               const CCellUpdateLogAndCheckSettings& settings, const std::wstring& prefix, bool* thinLater = nullptr);
  // The same with the nodes the caller finds by those RCIDs.
  CVector_Edge(const CDataRecord& record, EdgeLineKind lineKind, uint32_t comf, const pvc::CDistance& tolerance,
               const EdgeNodeFinder& nodes, qvx::CLogger& logger, SEdgeStatistics& statistics,
               const CCellUpdateLogAndCheckSettings& settings, const std::wstring& prefix, bool* thinLater = nullptr);

  // Thins the positions of an edge left unthinned, in place (their storage
  // stays: the thread that made it need not be this one), and computes the
  // rectangle. Changes this edge alone: it may run on another thread.
  void ThinLeftPositions(const pvc::CDistance& tolerance);
  // Then, in record order, on the builder's thread.
  void CountFinalVertices(SEdgeStatistics& statistics) const;

  const CAttributeBlock& Attributes() const { return m_attributes; }
  // Adds attributes the cell builder derives (portrayal extensions).
  void AppendAttributes(const AttributePairs& pairs) { m_attributes.Append(pairs); }
  CVector_Point* StartPoint() const;
  CVector_Point* EndPoint() const;

  void Serialize(plat::mfc::CArchive& ar) override;
  // Flag 4 the ends and rectangle (with 0x80 the reference count), flag 8
  // the positions (at most DumpItemLimit, then "..."); a missing node is
  // written "none".
  void Dump(std::wostream& out, int indent, uint32_t flags) const;

private:
  CAttributeBlock m_attributes;
};

} // namespace s57
