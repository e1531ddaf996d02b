// The edge vectors of a built cell: a topology edge between two
// CVector_Point nodes whose interior is the record's chain of positions,
// cleaned of repeated positions, with arcs turned into points, great-circle
// and rhumb-line edges re-sampled and the chain thinned within the edge
// tolerance without crossings. Archived in the cell file as "CVector_Edge"
// (class schema 1, object schema byte 1) with its nodes as object references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <iosfwd>
#include <map>
#include <optional>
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

// What an edge takes from its record alone, before the nodes are known:
// its attributes (ATTV), the RCIDs of its VRPT node pointers (none for a
// pointer that does not read) and its coordinates, arcs (ARCC, AR2D) or
// positions (SG2D). Decoding needs nothing else, so it may run on any
// thread, ahead of building the edge.
struct SEdgeRecordData {
  CAttributeBlock attributes;
  std::optional<uint32_t> startNode, endNode;
  bool hasArcs = false;
  std::vector<SEdgeArc> arcs;
  std::vector<pvc::CGeoPos> interior;
  // Known to hold no position equal to the one before it (Read finds out,
  // on the thread that decodes, so that building the edge need not read
  // every position again).
  bool noRepeatedPositions = false;

  static SEdgeRecordData Read(const CDataRecord& record, uint32_t comf);
};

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
  // The same from the record's data decoded ahead (SEdgeRecordData::Read
  // of this record); the record gives only the name of the messages.
  CVector_Edge(const CDataRecord& record, SEdgeRecordData decoded, EdgeLineKind lineKind,
               const pvc::CDistance& tolerance, const std::map<uint32_t, CVector_Point*>& nodes, qvx::CLogger& logger,
               SEdgeStatistics& statistics, const CCellUpdateLogAndCheckSettings& settings, const std::wstring& prefix,
               bool* thinLater = nullptr);
  // The same with the nodes the caller found by those RCIDs (null when
  // missing).
  CVector_Edge(const CDataRecord& record, SEdgeRecordData&& decoded, CVector_Point* start, CVector_Point* end,
               EdgeLineKind lineKind, const pvc::CDistance& tolerance, qvx::CLogger& logger,
               SEdgeStatistics& statistics, const CCellUpdateLogAndCheckSettings& settings, const std::wstring& prefix,
               bool* thinLater = nullptr);

  // An edge of a record's decoded data before its nodes are known: takes
  // the attributes and positions, the rest stays for FinishFromRecord.
  // Touches nothing shared, so a record decoder may make it ahead.
  explicit CVector_Edge(SEdgeRecordData& decoded);
  // Builds such an edge as the constructor from the record's decoded data
  // does, from the data it left and the nodes the caller found; once, on
  // the thread of the build. The record's name (none: null) goes in its
  // messages.
  void FinishFromRecord(const uint8_t* name, const SEdgeRecordData& decoded, CVector_Point* start,
                        CVector_Point* end, EdgeLineKind lineKind, const pvc::CDistance& tolerance,
                        qvx::CLogger& logger, SEdgeStatistics& statistics,
                        const CCellUpdateLogAndCheckSettings& settings, const std::wstring& prefix,
                        bool* thinLater = nullptr);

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
