/*
 * Builds an edge from its vector record, stores and loads it through an archive, and prints it.
 * The constructor finds the two end nodes, turns either arcs or SG2D coordinates into interior
 * positions, drops duplicates, and then densifies and thins the line by line type and tolerance.
 * Interior positions leave out the nodes' own positions, so vertex counts add the ends separately.
 * Thinning can be put off: the constructor then sets thinLater, and ThinLeftPositions followed by
 * CountFinalVertices completes the work.
 */
#include <s57/model/Vector_Edge.h>

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>

#include <iso8211/Iso8211.h>
#include <mfcx/ArchiveSchema.h>
#include <plat/LocaleNumberFormat.h>
#include <qvx/Logger.h>
#include <s57/model/CellClass.h>
#include <s57/records/CellUpdateLogAndCheckSettings.h>
#include <s57/records/DataRecord.h>
#include <s57/model/DumpItemLimit.h>
#include <s57/model/EdgeSimplifier.h>
#include <s57/model/Vector_Point.h>

#include "../records/VectorCoordinate.h"

namespace s57 {

PLAT_IMPLEMENT_SERIAL(CVector_Edge, plat::mfc::CObject, 1)

CVector_Edge::CVector_Edge(std::vector<pvc::CGeoPos> interior, CVector_Point* start, CVector_Point* end)
    : vc::CEdge(std::move(interior), start, end) {}

namespace {

// Positions are whole ten-millionths of a degree, so 1800000000 is 180 degrees, which still fits
// an int32_t.
constexpr int32_t kEdgeUnits180 = 1800000000;
constexpr int32_t kEdgeUnits85 = 850000000;
constexpr int32_t kEdgeUnits60 = 600000000;
constexpr int32_t kEdgeUnitsNear180 = 1799999000;  // 179.9999 degrees
constexpr uint16_t kLinechCode = 20677;

// The RCID of one VRPT node pointer, none when its NAME does not read.
std::optional<uint32_t> EdgeNodeRcid(const iso8211::CDataRecord::CSubfieldCursor& names, uint32_t group) {
  const uint8_t* p = nullptr;
  uint32_t n = 0;
  int kind = 0;
  // A readable NAME has exactly five bytes. The first is skipped and the other four are the RCID,
  // lowest byte first: 1, 2, 0, 0 gives 1 + 2 * 256 = 513.
  if (names.Get(p, n, kind, group) != iso8211::kStatusValid || n != 5) return std::nullopt;
  return static_cast<uint32_t>(p[1]) | static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]) << 16 |
         static_cast<uint32_t>(p[4]) << 24;
}

std::wstring EdgeNumber(double value) { return plat::locale::FormatIntegerForLocale(value); }

// A closed edge of four vertices that is the whole world's rectangle (two
// vertices on each of its sides, from -180 to 180 degrees) becomes a ring
// of 8 positions a little inside the date line and within 85 degrees.
bool RewriteWorldRectangle(const pvc::CGeoPos& node, std::vector<pvc::CGeoPos>& interior) {
  // The node closes the ring as both its start and its end, so four vertices means three interior
  // positions.
  if (interior.size() != 3) return false;
  const std::array<pvc::CGeoPos, 4> v = {node, interior[0], interior[1], interior[2]};
  int32_t north = v[0].lat, south = v[0].lat, east = v[0].lon, west = v[0].lon;
  for (const auto& p : v) {
    north = std::max(north, p.lat);
    south = std::min(south, p.lat);
    east = std::max(east, p.lon);
    west = std::min(west, p.lon);
  }
  auto count = [&](auto test) { return std::count_if(v.begin(), v.end(), test); };
  // Two vertices on each side also means that every vertex, the node included, is a corner. A
  // diamond fails here, and so does a flat shape, where all four share one latitude.
  if (count([&](const pvc::CGeoPos& p) { return p.lat == north; }) != 2 ||
      count([&](const pvc::CGeoPos& p) { return p.lat == south; }) != 2 ||
      count([&](const pvc::CGeoPos& p) { return p.lon == east; }) != 2 ||
      count([&](const pvc::CGeoPos& p) { return p.lon == west; }) != 2)
    return false;
  if (!(south < kEdgeUnits85 && north > -kEdgeUnits85 && east == kEdgeUnits180 && west == -kEdgeUnits180)) return false;
  // The node's position is not changed here, so the two sides it lies on keep their exact values
  // and only the other sides are pulled in. With the node at 90, -180 in a rectangle from pole to
  // pole, top stays 90 and the west side -180, while bottom becomes -85 and the east side
  // 179.9999.
  const int32_t top = node.lat == north ? north : std::min(north, kEdgeUnits85);
  const int32_t bottom = node.lat == south ? south : std::max(south, -kEdgeUnits85);
  int32_t ringEast = kEdgeUnitsNear180, ringWest = -kEdgeUnitsNear180;
  if (node.lon == kEdgeUnits180)
    ringEast = kEdgeUnits180;
  else if (node.lon == -kEdgeUnits180)
    ringWest = -kEdgeUnits180;
  const std::array<pvc::CGeoPos, 8> ring = {
      pvc::CGeoPos(top, ringWest),    pvc::CGeoPos(top, -kEdgeUnits60),    pvc::CGeoPos(top, kEdgeUnits60),
      pvc::CGeoPos(top, ringEast),    pvc::CGeoPos(bottom, ringEast),      pvc::CGeoPos(bottom, kEdgeUnits60),
      pvc::CGeoPos(bottom, -kEdgeUnits60), pvc::CGeoPos(bottom, ringWest)};
  // k is the ring index of the corner where the node lies: 0 north-west, 3 north-east, 4
  // south-east, 7 south-west.
  int k = 7;
  if (node.lat == north)
    k = node.lon == kEdgeUnits180 ? 3 : 0;
  else if (node.lon == kEdgeUnits180)
    k = 4;
  interior.clear();
  // The ring is written from just after the node round to just before it, leaving the node itself
  // out. For k = 3 the order is 4, 5, 6, 7, 0, 1, 2, which makes seven interior positions.
  for (int i = k + 1; i < 8; ++i) interior.push_back(ring[i]);
  for (int i = 0; i < k; ++i) interior.push_back(ring[i]);
  return true;
}

} // namespace

CVector_Edge::CVector_Edge(const CDataRecord& record, EdgeLineKind lineKind, uint32_t comf,
                           const pvc::CDistance& tolerance, const std::map<uint32_t, CVector_Point*>& nodes,
                           qvx::CLogger& logger, SEdgeStatistics& statistics,
                           const CCellUpdateLogAndCheckSettings& settings, const std::wstring& prefix, bool* thinLater)
    : CVector_Edge(
          record, lineKind, comf, tolerance,
          [&nodes](uint32_t rcid) -> CVector_Point* {
            // The map is captured by reference and is used only while the constructor runs. An
            // RCID that is not in it gives a null node.
            const auto it = nodes.find(rcid);
            return it == nodes.end() ? nullptr : it->second;
          },
          logger, statistics, settings, prefix, thinLater) {}

CVector_Edge::CVector_Edge(const CDataRecord& record, EdgeLineKind lineKind, uint32_t comf,
                           const pvc::CDistance& tolerance, const EdgeNodeFinder& nodes, qvx::CLogger& logger,
                           SEdgeStatistics& statistics, const CCellUpdateLogAndCheckSettings& settings,
                           const std::wstring& prefix, bool* thinLater)
    : m_attributes(CAttributeBlock::FromVectorRecord(record)) {
  const uint8_t* name = nullptr;
  if (record.GetRecordNamePointer(name) != iso8211::kStatusValid) name = nullptr;
  // Nodes: one VRPT field of two groups, or two fields of one group each.
  std::optional<uint32_t> startNode, endNode;
  uint32_t vrptFields = 0;
  if (record.GetFieldCount(vrptFields, "VRPT") != iso8211::kStatusValid) vrptFields = 0;
  if (vrptFields > 0) {
    // With two or more VRPT fields, the end node comes from the first group of the second field,
    // and further fields are not read.
    const iso8211::CDataRecord::CSubfieldCursor first(record, "VRPT", 0, "NAME");
    startNode = EdgeNodeRcid(first, 0);
    endNode = vrptFields == 1 ? EdgeNodeRcid(first, 1)
                              : EdgeNodeRcid(iso8211::CDataRecord::CSubfieldCursor(record, "VRPT", 1, "NAME"), 0);
  }
  CVector_Point* const start = startNode ? nodes(*startNode) : nullptr;
  CVector_Point* const end = endNode ? nodes(*endNode) : nullptr;
  // Cleared before anything else can return, so the caller reads true only when the thinning
  // really was left to it.
  if (thinLater) *thinLater = false;
  // The edge takes one reference for each end, so a closed edge counts its single node twice. The
  // setter below adds none itself.
  if (start) start->AddRef();
  if (end) end->AddRef();
  SetNodesWithoutReference(start, end);
  const bool bothNodes = start != nullptr && end != nullptr;

  // The prefix of this edge's messages, made when the first one is logged.
  std::optional<std::wstring> messagePrefixText;
  const auto messagePrefix = [&]() -> const std::wstring& {
    if (!messagePrefixText) {
      messagePrefixText = prefix;
      if (name != nullptr) {
        const std::wstring recordName = RecordNameToString(name);
        if (!messagePrefixText->empty() && !recordName.empty()) *messagePrefixText += L" ";
        *messagePrefixText += recordName;
      }
    }
    return *messagePrefixText;
  };

  int32_t linech = 0;
  // A line type among the edge's own attributes overrides the one passed in. Values other than the
  // three known kinds are kept, so that the messages below can show them.
  if (m_attributes.GetInt(kLinechCode, linech)) lineKind = linech;

  std::vector<pvc::CGeoPos> interior;
  CFieldIterator arcc(record, "ARCC");
  // Any ARCC group makes this an edge of arcs, and SG2D is then not read. Arcs are neither thinned
  // nor counted in the vertex statistics.
  if (arcc.GetTotalGroupCount() > 0) {
    std::vector<SArc> arcs;
    CFieldIterator ar2d(record, "AR2D");
    detail::CCoordinateColumns<6> columns(record, "AR2D", {"STYC", "STXC", "CTYC", "CTXC", "ENYC", "ENXC"});
    while (ar2d.Next()) {
      std::array<int32_t, 6> c{};
      if (columns.Read(ar2d, c))
        arcs.push_back(
            {VectorPosition(c[0], c[1], comf), VectorPosition(c[2], c[3], comf), VectorPosition(c[4], c[5], comf)});
    }
    if (bothNodes)
      for (size_t i = 0; i < arcs.size(); ++i) {
        // The first arc starts at the edge's start node, which is no interior position. The start
        // of each later arc is a joint inside the edge and has to be added.
        if (i > 0) interior.push_back(arcs[i].start);
        if (lineKind == kEdgeGeodesic)
          InterpolateArc_GreatCircle(interior, arcs[i]);
        else if (lineKind == kEdgeLoxodrome)
          InterpolateArc_Rhumb(interior, arcs[i]);
        else {
          // An unknown line type is logged for each arc and then drawn like a straight one.
          if (lineKind != kEdgeStraight)
            logger.Log(2, messagePrefix() + L" Unexpected line type (linech) " + EdgeNumber(lineKind) + L" for arc");
          InterpolateArc_Cylindrical(interior, arcs[i]);
        }
      }
    ++statistics.arcs;
  } else {
    CFieldIterator sg2d(record, "SG2D");
    interior.reserve(sg2d.GetTotalGroupCount());
    detail::CCoordinateColumns<2> columns(record, "SG2D", {"YCOO", "XCOO"});
    while (sg2d.Next()) {
      std::array<int32_t, 2> yx{};
      if (columns.Read(sg2d, yx)) interior.push_back(VectorPosition(yx[0], yx[1], comf));
    }
    // The count goes up whether or not the message is logged. Callers must run this before they
    // erase, because p refers to an element of interior.
    auto removed = [&](const pvc::CGeoPos& p) {
      ++statistics.duplicateVerticesRemoved;
      if (settings.m_logTechnical)
        logger.Log(2, messagePrefix() + L" Duplicate position " + p.ToText() + L" removed");
    };
    // A loop, because the node's position may be repeated several times: with the node at A, the
    // interior A, A, B becomes B and two removals are counted.
    while (!interior.empty() && start && interior.front() == start->Position()) {
      removed(interior.front());
      interior.erase(interior.begin());
    }
    while (!interior.empty() && end && interior.back() == end->Position()) {
      removed(interior.back());
      interior.pop_back();
    }
    // Each round erases the first of one equal pair and searches again from the front, so A, A, A,
    // B needs two rounds to become A, B.
    for (;;) {
      const auto pair = std::adjacent_find(interior.begin(), interior.end());
      if (pair == interior.end()) break;
      removed(*pair);
      interior.erase(pair);
    }
    // This has to follow the removal of duplicates, since the rewrite expects exactly three
    // interior positions, and precede densifying, which would add more. Positions are compared, so
    // two different nodes at one place also close the edge.
    if (bothNodes && start->Position() == end->Position()) RewriteWorldRectangle(start->Position(), interior);
    if (lineKind == kEdgeGeodesic || lineKind == kEdgeLoxodrome) {
      if (bothNodes) {
        if (lineKind == kEdgeGeodesic)
          DensifyEdge_GreatCircle(start->Position(), interior, end->Position(), tolerance);
        else
          DensifyEdge_Rhumb(start->Position(), interior, end->Position(), tolerance);
      }
    } else if (lineKind != kEdgeStraight) {
      logger.Log(2, messagePrefix() + L" Unexpected line type (linech) " + EdgeNumber(lineKind) + L" for edge");
    }
    // A closed edge has one end vertex, not two: three interior positions make 4 vertices when
    // closed and 5 when open. The count is taken after densifying, so originalVertices includes
    // the positions added there.
    const int32_t ends = start == end ? 1 : 2;
    const int32_t before = static_cast<int32_t>(interior.size()) + ends;
    // Thinning is left to the caller only when edge filtering is not logged, as ThinLeftPositions
    // writes no message. finalVertices is not raised on this path; CountFinalVertices adds it
    // later.
    if (tolerance.GetMetres() != 0 && bothNodes && thinLater && !settings.m_logEdgeFiltering) {
      statistics.originalVertices += before;
      ++statistics.edges;
      *thinLater = true;
      SetInteriorPositions(std::move(interior));
      return;
    }
    if (tolerance.GetMetres() != 0 && bothNodes) {
      CEdgeSimplifier simplifier(start->Position(), interior, end->Position());
      std::vector<pvc::CGeoPos> thinned = simplifier.ThinnedInterior(tolerance);
      // An equal number of positions is taken to mean that nothing was thinned.
      if (thinned.size() != interior.size()) {
        if (settings.m_logEdgeFiltering)
          logger.Log(2, messagePrefix() + L" Edge simplified from " + EdgeNumber(static_cast<double>(interior.size())) +
                            L" to " + EdgeNumber(static_cast<double>(thinned.size())) + L" internal points");
        interior = std::move(thinned);
      }
    }
    statistics.originalVertices += before;
    statistics.finalVertices += static_cast<int32_t>(interior.size()) + ends;
    ++statistics.edges;
  }
  SetInteriorPositions(std::move(interior));
  // The result is not used here. The call waits until the final positions are set and is made only
  // when both nodes exist.
  if (bothNodes) BoundingRect();
}

// Both nodes are used without a null test, so this may be called only on an edge with two nodes,
// which the constructor guarantees when it sets thinLater. The rectangle is asked for after the
// positions have been reduced.
void CVector_Edge::ThinLeftPositions(const pvc::CDistance& tolerance) {
  CEdgeSimplifier simplifier(StartNode()->Position(), InteriorPositions(), EndNode()->Position());
  KeepInteriorPositions(simplifier.KeptInterior(tolerance));
  BoundingRect();
}

// Adds the same sum the constructor adds when it thins the edge itself. Called before
// ThinLeftPositions, it would count the unthinned positions.
void CVector_Edge::CountFinalVertices(SEdgeStatistics& statistics) const {
  statistics.finalVertices += static_cast<int32_t>(InteriorPositions().size()) + (StartNode() == EndNode() ? 1 : 2);
}

CVector_Point* CVector_Edge::StartPoint() const { return AsCellClass<CVector_Point>(StartNode()); }
CVector_Point* CVector_Edge::EndPoint() const { return AsCellClass<CVector_Point>(EndNode()); }

// Both branches must handle the same values in the same order, because the data carries no field
// names. The interior count is written signed and read unsigned at the same width.
void CVector_Edge::Serialize(plat::mfc::CArchive& ar) {
  mfcx::CArchiveSchemaByte schema(ar, 1, 1);
  if (ar.IsStoring()) {
    ar << RefCount();
    WriteAttributeBlock(ar, m_attributes);
    ar.WriteObject(StartPoint());
    ar.WriteObject(EndPoint());
    pvc::WriteGeoRect(ar, BoundingRect());
    const std::vector<pvc::CGeoPos>& interior = InteriorPositions();
    ar << static_cast<int32_t>(interior.size());
    for (const pvc::CGeoPos& p : interior) ar << p.lat << p.lon;
  } else {
    int32_t count = 0;
    ar >> count;
    ReadAttributeBlock(ar, m_attributes);
    CVector_Point* start = nullptr;
    CVector_Point* end = nullptr;
    ar >> start >> end;
    // The nodes' counts come from their own records.
    SetNodesWithoutReference(start, end);
    pvc::CGeoRect rect;
    pvc::ReadGeoRect(ar, rect);
    uint32_t n = 0;
    ar >> n;
    // A forged count ends at the end of the data, not in a large allocation.
    std::vector<pvc::CGeoPos> interior;
    interior.reserve(std::min<uint32_t>(n, 4096));
    for (uint32_t i = 0; i < n; ++i) {
      pvc::CGeoPos p;
      ar >> p.lat >> p.lon;
      interior.push_back(p);
    }
    SetInteriorPositions(std::move(interior));
    // The rectangle and the reference count are read earlier, in stored order, but put back only
    // after the nodes and positions are set.
    SetStoredBoundingRect(rect);
    RestoreRefCount(count);
  }
}

// Flag 0x04 prints the nodes and the rectangle, 0x08 the positions. The reference count needs both
// 0x80 and 0x04.
void CVector_Edge::Dump(std::wostream& out, int indent, uint32_t flags) const {
  m_attributes.Dump(out, indent, flags);
  std::wstring pad(static_cast<size_t>(std::max(indent, 0)), L' ');
  auto nodeText = [](const vc::CNode* node) { return node ? node->Position().ToText() : std::wstring(L"none"); };
  if ((flags & 0x04) != 0) {
    out << pad << L"From " << nodeText(StartNode()) << L" to " << nodeText(EndNode()) << L"\n";
    out << pad << L"BoundingCylRect " << BoundingRect().ToText() << L"\n";
    if ((flags & 0x80) != 0) out << pad << L"ReferenceCount " << RefCount() << L"\n";
  }
  if ((flags & 0x08) != 0) {
    pad += L' ';
    const int count = PositionCount();
    for (int i = 0; i < count; ++i) {
      // A longer list stops after DumpItemLimit positions, and its end node is then not printed.
      if (i == DumpItemLimit) {
        out << pad << L"...\n";
        break;
      }
      // The first and last positions come from the nodes, so that a missing node prints as none.
      const vc::CNode* node = i == 0 ? StartNode() : i == count - 1 ? EndNode() : nullptr;
      out << pad << ((i == 0 || i == count - 1) ? nodeText(node) : PositionAt(i).ToText()) << L"\n";
    }
  }
}

} // namespace s57
