// Edge vectors: nodes, cleaning, the world rectangle, line kinds, statistics
// and the archived record, on made records and on the sample cells against
// GDAL's edge primitives.
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>

#include <geo/GeoLine_Cylindrical.h>

#include <plat/MfcException.h>
#include <qvx/Logger.h>
#include <s57/records/CellUpdateLogAndCheckSettings.h>

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "../iso8211/RecordBuilder.h"
#include <qvtest/s57/SampleCellRecords.h>
#include "VectorRecordImage.h"

namespace fs = std::filesystem;
using namespace s57;
using namespace s57test;
using plat::mfc::CArchive;
using plat::mfc::CMemoryArchiveStream;
using pvc::CDistance;
using pvc::CGeoPos;
using Bytes = std::vector<uint8_t>;

namespace {

// Keeps each message as its destination bits, a colon and the text, so that one string comparison
// checks both. A message sent to destination bits 4 starts with "4:".
class CLines : public qvx::CLogger {
public:
  void OnLog(CDestinationSet destinations, const std::wstring& text) override {
    lines.push_back(std::to_wstring(destinations.Bits()) + L":" + text);
  }
  std::vector<std::wstring> lines;
};

// Degrees to units of 1e-7 degree: D(50.1, 1.2) is (501000000, 12000000). Rounding matters,
// because a product just below the whole number would lose a unit if cut off. Even 180 degrees,
// 1800000000, fits in 32 bits.
CGeoPos D(double lat, double lon) { return CGeoPos(static_cast<int32_t>(std::llround(lat * 1e7)), static_cast<int32_t>(std::llround(lon * 1e7))); }

// Low byte first, so 10 becomes 0A 00 00 00. The cast to unsigned keeps the shift well defined for
// southern and western coordinates: -2 becomes FE FF FF FF.
void PutInt(Bytes& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// VRPT groups pointing at connected nodes (RCNM 120) by RCID.
std::unique_ptr<CFileField> Vrpt(std::vector<uint32_t> rcids) {
  // Each group takes nine bytes: the record name as RCNM and four bytes of RCID, then four bytes
  // of 255 for the remaining subfields. Two nodes make 18 bytes and the field terminator 0x1E.
  Bytes b;
  for (uint32_t rcid : rcids) {
    b.push_back(120);
    PutInt(b, static_cast<int32_t>(rcid));
    for (int i = 0; i < 4; ++i) b.push_back(255);
  }
  b.push_back(0x1E);
  return std::make_unique<CBaseFile::CVRPT>(b.data(), b.size());
}

std::unique_ptr<CFileField> Sg2d(const std::vector<CGeoPos>& positions) {
  // Latitude goes before longitude, the YCOO, XCOO order of the field, with eight bytes for a
  // position.
  Bytes b;
  for (const CGeoPos& p : positions) {
    PutInt(b, p.lat);
    PutInt(b, p.lon);
  }
  b.push_back(0x1E);
  return std::make_unique<CBaseFile::CSG2D>(b.data(), b.size());
}

CCellUpdateLogAndCheckSettings Logging() {
  // Both switches are set because the tests below compare technical and edge filtering messages
  // word for word.
  CCellUpdateLogAndCheckSettings s = CCellUpdateLogAndCheckSettings::Defaults();
  s.m_logTechnical = 1;
  s.m_logEdgeFiltering = 1;
  return s;
}

// Nodes by RCID, owned by the test.
struct SNodes {
  // held owns a reference to each node and map finds the node by RCID, in the form the edge
  // constructor takes. The map's raw pointers stay valid when held grows, as the points themselves
  // do not move.
  std::vector<vc::CRefPtr<CVector_Point>> held;
  std::map<uint32_t, CVector_Point*> map;
  void Add(uint32_t rcid, const CGeoPos& p) {
    held.emplace_back(new CVector_Point(p));
    map[rcid] = held.back().get();
  }
};

std::vector<CGeoPos> AllPositions(const CVector_Edge& e) {
  // Positions run from the start node through the interior to the end node, so an edge with two
  // interior points gives four.
  std::vector<CGeoPos> out;
  for (int i = 0; i < e.PositionCount(); ++i) out.push_back(e.PositionAt(i));
  return out;
}

} // namespace

TEST(VectorEdge, NodesCleaningAndMessages) {
  SNodes nodes;
  nodes.Add(1, D(50, 1));
  nodes.Add(2, D(50, 2));
  CVectorRecordImage image;
  const CGeoPos a = D(50.1, 1.2), b = D(50.2, 1.4), c = D(50.1, 1.6);
  image.Add(130, 10, Fields(Vrpt({1, 2}), Sg2d({a, b})));
  image.Add(130, 11, Fields(Vrpt({1}), Vrpt({2}), Sg2d({a, b})));
  // No node has RCID 99, so this edge lacks its end node.
  image.Add(130, 12, Fields(Vrpt({1, 99}), Sg2d({a, b})));
  // Five positions are surplus: the start node twice, b twice more after its first appearance, and
  // the end node once. That leaves a, b and c.
  image.Add(130, 13, Fields(Vrpt({1, 2}), Sg2d({D(50, 1), D(50, 1), a, b, b, b, c, D(50, 2)})));
  image.Add(130, 14, Fields(Vrpt({1, 2}), Sg2d({a, b}), Attv({{20677, "701"}})));
  const auto records = image.Records();
  ASSERT_EQ(records.size(), 5u);
  CLines log;
  SEdgeStatistics stats;
  const auto settings = Logging();
  // log and stats are captured by reference, so each build adds to them and they have to be reset
  // between cases. A tolerance of 0 metres keeps thinning out of the counts.
  auto build = [&](size_t i) {
    return vc::CRefPtr<CVector_Edge>(
        new CVector_Edge(*records[i], 0, 10000000, CDistance::Metres(0), nodes.map, log, stats, settings, L"cell"));
  };
  const auto one = build(0), two = build(1);
  EXPECT_EQ(one->StartPoint(), nodes.map[1]);
  EXPECT_EQ(one->EndPoint(), nodes.map[2]);
  EXPECT_EQ(two->StartPoint(), nodes.map[1]) << "two VRPT fields of one group";
  EXPECT_EQ(two->EndPoint(), nodes.map[2]);
  // An edge takes a reference to each of its nodes; the third one is held by SNodes.
  EXPECT_EQ(nodes.map[1]->RefCount(), 1 + 2) << "the test's and the two edges'";
  EXPECT_EQ(AllPositions(*one), (std::vector<CGeoPos>{D(50, 1), a, b, D(50, 2)}));
  EXPECT_FALSE(one->BoundingRect().IsEmpty());

  stats = {};
  const auto missing = build(2);
  EXPECT_EQ(missing->EndNode(), nullptr);
  EXPECT_EQ(missing->InteriorPositions(), (std::vector<CGeoPos>{a, b}));
  EXPECT_EQ(stats.edges, 1) << "an edge with a missing node still counts";
  // Two interior positions and two nodes: the missing end node is counted as well.
  EXPECT_EQ(stats.originalVertices, 4);
  EXPECT_EQ(stats.finalVertices, 4);
  EXPECT_TRUE(missing->BoundingRect().IsEmpty());
  // Its archived form: the null reference for the missing node; a forged
  // interior count ends at the end of the data.
  Bytes stored = StoreObjects({missing.get()});
  // Seen from the end, the record has two interior positions (16 bytes), their count (4), another
  // 16 bytes and, before those, the end node's reference. Two zero bytes there stand for null.
  EXPECT_EQ(Bytes(stored.end() - 16 - 4 - 16 - 2, stored.end() - 16 - 4 - 16), (Bytes{0, 0})) << "null end node";
  // This is the top byte of the count, which is stored low byte first: 2 becomes 0x7F000002, far
  // more positions than the data holds.
  stored[stored.size() - 16 - 4 + 3] = 0x7F;
  CMemoryArchiveStream in(stored);
  CArchive ar(in, CArchive::load);
  try {
    int32_t n = 0;
    // StoreObjects puts the number of objects first, and it has to be read past before the object
    // itself.
    ar >> n;
    ar.ReadObject();
    ADD_FAILURE() << "forged count read";
  } catch (const plat::mfc::CArchiveException& e) {
    EXPECT_EQ(e.m_cause, plat::mfc::CArchiveException::endOfFile);
  }
  // The edge first: it releases the node, whose stored count keeps it alive.
  for (plat::mfc::CObject* o : ar.LoadedObjects()) delete o;
  std::wostringstream dump;
  missing->Dump(dump, 0, 0x04);
  EXPECT_NE(dump.str().find(L" to none\n"), std::wstring::npos) << testing::PrintToString(dump.str());

  log.lines.clear();
  stats = {};
  const auto cleaned = build(3);
  EXPECT_EQ(cleaned->InteriorPositions(), (std::vector<CGeoPos>{a, b, c}));
  EXPECT_EQ(stats.duplicateVerticesRemoved, 5);
  // The five surplus positions are gone before this count is made: a, b and c plus the two nodes.
  EXPECT_EQ(stats.originalVertices, 5);
  EXPECT_EQ(stats.finalVertices, 5);
  EXPECT_EQ(stats.edges, 1);
  ASSERT_EQ(log.lines.size(), 5u);
  EXPECT_EQ(log.lines[0], L"4:cell VE 0000000013 Duplicate position " + D(50, 1).ToText() + L" removed");
  // The third message already names the end node, although the repeats of b come earlier in the
  // chain: both ends are trimmed before the interior is searched.
  EXPECT_EQ(log.lines[2], L"4:cell VE 0000000013 Duplicate position " + D(50, 2).ToText() + L" removed");

  log.lines.clear();
  const auto unknownKind = build(4);
  // An unexpected line type is reported, and the edge keeps its points.
  EXPECT_EQ(unknownKind->InteriorPositions(), (std::vector<CGeoPos>{a, b}));
  EXPECT_EQ(log.lines, (std::vector<std::wstring>{L"4:cell VE 0000000014 Unexpected line type (linech) 701 for edge"}));
}

TEST(VectorEdge, WorldRectangleRewrite) {
  // interior is what the record holds after the node, expected what the edge must hold. In the
  // first two rows the ring spans 360 degrees: it is walked the other way round, its long sides
  // are split at 60 west and 60 east so that no step exceeds 120 degrees, and the side opposite
  // the node is drawn in to 179.9999. In the second row the latitude -89 is also limited to -85.
  struct {
    CGeoPos node;
    std::vector<CGeoPos> interior;
    std::vector<CGeoPos> expected;
    const char* why;
  } rows[] = {
      {D(-50, -180),
       {D(-50, 180), D(40, 180), D(40, -180)},
       {D(40, -180), D(40, -60), D(40, 60), D(40, 179.9999), D(-50, 179.9999), D(-50, 60), D(-50, -60)},
       "node in the south-west corner"},
      {D(86, 180),
       {D(86, -180), D(-89, -180), D(-89, 180)},
       {D(-85, 180), D(-85, 60), D(-85, -60), D(-85, -179.9999), D(86, -179.9999), D(86, -60), D(86, 60)},
       "top kept at the node, bottom to -85"},
      {D(-50, -180),
       {D(-50, 179.9999), D(40, 179.9999), D(40, -180)},
       {D(-50, 179.9999), D(40, 179.9999), D(40, -180)},
       "reaches only 179.9999 east: unchanged"},
  };
  for (const auto& row : rows) {
    SNodes nodes;
    nodes.Add(1, row.node);
    CVectorRecordImage image;
    // Node 1 is both start and end, which makes the edge closed.
    image.Add(130, 1, Fields(Vrpt({1, 1}), Sg2d(row.interior)));
    const auto records = image.Records();
    CLines log;
    SEdgeStatistics stats;
    const vc::CRefPtr<CVector_Edge> e(new CVector_Edge(*records[0], 0, 10000000, CDistance::Metres(0), nodes.map, log,
                                                       stats, Logging(), L""));
    EXPECT_EQ(e->InteriorPositions(), row.expected) << row.why;
    // The counters see the rewritten ring: seven interior positions and the node make 8 in the
    // first two rows, three and the node make 4 in the last.
    EXPECT_EQ(stats.originalVertices, static_cast<int32_t>(row.expected.size()) + 1) << "closed: the node once";
  }
}

TEST(VectorEdge, DumpListsTenPositions) {
  SNodes nodes;
  nodes.Add(1, D(50, 1));
  nodes.Add(2, D(50, 2));
  std::vector<CGeoPos> interior;
  // Ten interior points and two nodes give twelve positions, two more than the dump lists.
  for (int i = 1; i <= 10; ++i) interior.push_back(D(50.01 * 1, 1 + i * 0.01));
  CVectorRecordImage image;
  image.Add(130, 3, Fields(Vrpt({1, 2}), Sg2d(interior)));
  const auto records = image.Records();
  CLines log;
  SEdgeStatistics stats;
  const vc::CRefPtr<CVector_Edge> e(new CVector_Edge(*records[0], 0, 10000000, CDistance::Metres(0), nodes.map, log,
                                                     stats, Logging(), L""));
  std::wostringstream out;
  // The indent of 1 puts one space before the heading lines and two before the positions.
  e->Dump(out, 1, 0x80 | 0x04 | 0x08);
  std::vector<std::wstring> lines;
  std::wistringstream in(out.str());
  for (std::wstring line; std::getline(in, line);) lines.push_back(line);
  // Three heading lines, ten positions and the line with the dots.
  ASSERT_EQ(lines.size(), 3u + 10 + 1);
  EXPECT_EQ(lines[0], L" From " + D(50, 1).ToText() + L" to " + D(50, 2).ToText());
  EXPECT_EQ(lines[1], L" BoundingCylRect " + e->BoundingRect().ToText());
  EXPECT_EQ(lines[2], L" ReferenceCount 1");
  EXPECT_EQ(lines[3], L"  " + D(50, 1).ToText());
  // Position 0 is the start node, so the tenth line shows interior[8], not interior[9].
  EXPECT_EQ(lines[12], L"  " + interior[8].ToText());
  EXPECT_EQ(lines[13], L"  ...");
}

TEST(VectorEdge, SimplificationLogsOnlyAChange) {
  SNodes nodes;
  nodes.Add(1, D(50, 1));
  nodes.Add(2, D(50, 1.001));
  CVectorRecordImage image;
  std::vector<CGeoPos> straight;
  // Nine points on the parallel between the nodes, about 7 metres apart, so none of them is needed
  // for the shape at a tolerance of 2.4 metres.
  for (int i = 1; i < 10; ++i) straight.push_back(D(50, 1 + i * 0.0001));
  image.Add(130, 1, Fields(Vrpt({1, 2}), Sg2d(straight)));
  // This point lies about 111 metres north of the line between the nodes, far outside the
  // tolerance.
  image.Add(130, 2, Fields(Vrpt({1, 2}), Sg2d({D(50.001, 1.0005)})));
  const auto records = image.Records();
  CLines log;
  SEdgeStatistics stats;
  const vc::CRefPtr<CVector_Edge> thinned(new CVector_Edge(*records[0], 0, 10000000, CDistance::Metres(2.4), nodes.map,
                                                           log, stats, Logging(), L"c"));
  // One interior point stays even on a straight edge.
  EXPECT_EQ(thinned->InteriorPositions().size(), 1u);
  EXPECT_EQ(log.lines, (std::vector<std::wstring>{L"4:c VE 0000000001 Edge simplified from 9 to 1 internal points"}));
  // Both nodes are counted: 9 + 2 before thinning and 1 + 2 after.
  EXPECT_EQ(stats.originalVertices, 11);
  EXPECT_EQ(stats.finalVertices, 3);
  log.lines.clear();
  stats = {};
  const vc::CRefPtr<CVector_Edge> kept(new CVector_Edge(*records[1], 0, 10000000, CDistance::Metres(2.4), nodes.map, log,
                                                        stats, Logging(), L"c"));
  // Simplification ran here too but removed nothing, so it must stay silent.
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(stats.originalVertices, 3);
  EXPECT_EQ(stats.finalVertices, 3);
}

namespace {

// Keeps the records, nodes and edges of one cell alive together. byRcid has plain pointers into
// edges and is valid as long as they are.
struct SBuiltCell {
  std::unique_ptr<SCellRecords> records;
  SNodes nodes;
  std::vector<vc::CRefPtr<CVector_Edge>> edges;
  std::map<uint32_t, CVector_Edge*> byRcid;
  SEdgeStatistics stats;
};

std::unique_ptr<SBuiltCell> BuildEdges(const fs::path& path, double tolerance) {
  auto cell = std::make_unique<SBuiltCell>();
  cell->records = ReadCell(path);
  // Nodes are built in a pass of their own, because the edge constructor looks them up in the map
  // and would treat one that is not there yet as missing.
  for (const auto& r : cell->records->vectors)
    if (Rcnm(*r) == 120) {
      cell->nodes.held.emplace_back(new CVector_Point(*r, cell->records->comf));
      cell->nodes.map[Rcid(*r)] = cell->nodes.held.back().get();
    }
  // These messages are not examined; the tests on whole cells use the counters.
  CLines log;
  const auto settings = CCellUpdateLogAndCheckSettings::Defaults();
  for (const auto& r : cell->records->vectors)
    if (Rcnm(*r) == 130) {
      cell->edges.emplace_back(new CVector_Edge(*r, 0, cell->records->comf, CDistance::Metres(tolerance), cell->nodes.map,
                                                log, cell->stats, settings, L""));
      cell->byRcid[Rcid(*r)] = cell->edges.back().get();
    }
  return cell;
}

} // namespace

// With tolerance 0 every edge's interior is GDAL's edge primitive (the SG2D
// chain) less the repeated positions, which are counted.
TEST(VectorEdge, SampleEdgesEqualGdalsLessRepeats) {
  std::vector<fs::path> cells = {fs::path(QV_SHARED_DATA) / "s57/noaa_US4MD81M/US4MD81M/US4MD81M.000"};
  // This looks at the files directly in ENC_ROOT, not in folders below it.
  for (const auto& e : fs::directory_iterator(fs::path(QV_SHARED_DATA) / "s57/ecdis_chart1/ENC_ROOT"))
    if (e.path().extension() == ".000") cells.push_back(e.path());
  for (const fs::path& path : cells) {
    SCOPED_TRACE(path.filename().string());
    const auto cell = BuildEdges(path, 0);
    // With this option GDAL returns the vector records as layers of their own, among them the
    // "Edge" layer read below.
    GDALDatasetH ds = OpenWithGdal(path, {"RETURN_PRIMITIVES=ON"});
    ASSERT_NE(ds, nullptr);
    OGRLayerH layer = GDALDatasetGetLayerByName(ds, "Edge");
    ASSERT_NE(layer, nullptr);
    int32_t repeats = 0;
    size_t compared = 0;
    while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
      const uint32_t rcid = static_cast<uint32_t>(OGR_F_GetFieldAsInteger(f, OGR_F_GetFieldIndex(f, "RCID")));
      OGRGeometryH g = OGR_F_GetGeometryRef(f);
      std::vector<CGeoPos> theirs;
      // A feature without geometry leaves theirs empty, and the edge must then have no interior
      // positions either.
      for (int i = 0; g && i < OGR_G_GetPointCount(g); ++i) {
        const CGeoPos p(Units(OGR_G_GetY(g, i)), Units(OGR_G_GetX(g, i)));
        // The comparison is made in whole units after conversion, as the edge makes it, not on
        // GDAL's doubles.
        if (!theirs.empty() && p == theirs.back()) {
          ++repeats;
          continue;
        }
        theirs.push_back(p);
      }
      // g belongs to the feature, so the positions had to be copied before this call.
      OGR_F_Destroy(f);
      const auto it = cell->byRcid.find(rcid);
      ASSERT_NE(it, cell->byRcid.end()) << rcid;
      const CVector_Edge& edge = *it->second;
      // GDAL's primitive holds the SG2D chain without the nodes.
      while (!theirs.empty() && edge.StartNode() && theirs.front() == edge.StartNode()->Position()) {
        theirs.erase(theirs.begin());
        ++repeats;
      }
      while (!theirs.empty() && edge.EndNode() && theirs.back() == edge.EndNode()->Position()) {
        theirs.pop_back();
        ++repeats;
      }
      ASSERT_EQ(edge.InteriorPositions(), theirs) << rcid;
      ++compared;
    }
    GDALClose(ds);
    // Each GDAL edge was found by RCID above; equal numbers show that the cell has no further
    // ones.
    EXPECT_EQ(compared, cell->edges.size());
    EXPECT_EQ(cell->stats.duplicateVerticesRemoved, repeats);
    EXPECT_EQ(cell->stats.edges, static_cast<int32_t>(cell->edges.size()));
    EXPECT_EQ(cell->stats.originalVertices, cell->stats.finalVertices) << "nothing thinned with tolerance 0";
  }
}

// With a build's tolerance (compilation scale 80000 x 0.00003 m) the edges
// are thinned and the counters say by how much; every edge then writes and
// reads back with the same node objects, rectangle and positions, and writes
// again to the same bytes.
TEST(VectorEdge, SampleEdgesThinnedAndRoundTripped) {
  const auto cell = BuildEdges(fs::path(QV_SHARED_DATA) / "s57/noaa_US4MD81M/US4MD81M/US4MD81M.000", 2.4);
  EXPECT_LT(cell->stats.finalVertices, cell->stats.originalVertices);
  std::cout << "US4MD81M: OriginalVertices = " << cell->stats.originalVertices
            << ", DuplicateVerticesRemoved = " << cell->stats.duplicateVerticesRemoved << ", Edges = " << cell->stats.edges
            << ", FinalVertices = " << cell->stats.finalVertices << ", nArcs = " << cell->stats.arcs << "\n";

  std::vector<const plat::mfc::CObject*> objects;
  // Nodes are stored first, so the first nodeCount objects read back are nodes and the edges
  // follow in their own order. The comparison and the deletion below rely on this.
  for (const auto& p : cell->nodes.held) objects.push_back(p.get());
  for (const auto& e : cell->edges) objects.push_back(e.get());
  const Bytes bytes = StoreObjects(objects);

  std::vector<plat::mfc::CObject*> loaded;
  {
    CMemoryArchiveStream in(bytes);
    CArchive ar(in, CArchive::load);
    int32_t n = 0;
    ar >> n;
    for (int32_t i = 0; i < n; ++i) loaded.push_back(ar.ReadObject());
  }
  ASSERT_EQ(loaded.size(), objects.size());
  const size_t nodeCount = cell->nodes.held.size();
  // Maps each original node to the one read back. Comparing pointers through it shows that edges
  // sharing a node still share a single object after loading.
  std::map<const CVector_Point*, const CVector_Point*> nodeTwin;
  for (size_t i = 0; i < nodeCount; ++i)
    nodeTwin[cell->nodes.held[i].get()] = dynamic_cast<const CVector_Point*>(loaded[i]);
  for (size_t i = 0; i < cell->edges.size(); ++i) {
    const CVector_Edge& a = *cell->edges[i];
    const auto* b = dynamic_cast<const CVector_Edge*>(loaded[nodeCount + i]);
    ASSERT_NE(b, nullptr);
    // If the original edge lacks the node, looking up the null key adds a null entry, so the
    // loaded edge is expected to lack it too.
    EXPECT_EQ(b->StartPoint(), nodeTwin[a.StartPoint()]);
    EXPECT_EQ(b->EndPoint(), nodeTwin[a.EndPoint()]);
    EXPECT_EQ(b->BoundingRect(), a.BoundingRect());
    EXPECT_EQ(b->InteriorPositions(), a.InteriorPositions());
    EXPECT_EQ(b->RefCount(), a.RefCount());
    EXPECT_EQ(b->Attributes(), a.Attributes());
  }
  std::vector<const plat::mfc::CObject*> again(loaded.begin(), loaded.end());
  // The loaded objects must still be complete here, so the deletion comes afterwards.
  EXPECT_EQ(StoreObjects(again), bytes);
  // The loaded graph: edges release their nodes, so edges go first.
  for (size_t i = nodeCount; i < loaded.size(); ++i) delete loaded[i];
  for (size_t i = 0; i < nodeCount; ++i) delete loaded[i];
}

namespace {

// An edge record with ARCC/AR2D (and SG2D beside them), in a data
// descriptive record of its own: the base-file template describes no arcs.
struct SArcEdgeImage {
  // The bytes are declared before the records made from them, and ddr before record. Members are
  // destroyed in reverse order, so each outlives what was built on it.
  iso8211test::Bytes ddrBytes, data;
  std::unique_ptr<iso8211::CDataDescriptiveRecord> ddr;
  std::unique_ptr<CDataRecord> record;

  SArcEdgeImage(const std::vector<SEdgeArc>& arcs, const std::vector<CGeoPos>& sg2d, int linech) {
    using namespace iso8211test;
    SLeader l;
    ddrBytes = BuildRecord(l, {{"0000", B("0000;&   \x1f" "0001VRID\x1e")},
                               {"0001", Description("0500;&   ", "id", "", "(b12)")},
                               {"VRID", Description("1600;&   ", "vrid", "RCNM!RCID!RVER!RUIN", "(b11,b14,b12,b11)")},
                               {"ATTV", Description("2600;&   ", "attv", "*ATTL!ATVL", "(b12,A)")},
                               {"VRPT", Description("2600;&   ", "vrpt", "*NAME!ORNT!USAG!TOPI!MASK", "(B(40),4b11)")},
                               {"SG2D", Description("2500;&   ", "sg2d", "*YCOO!XCOO", "(2b24)")},
                               {"ARCC", Description("1600;&   ", "arcc", "ATYP!SURF!ORDR!RESO!FPMF", "(3b11,2b14)")},
                               {"AR2D", Description("2500;&   ", "ar2d", "*STYC!STXC!CTYC!CTXC!ENYC!ENXC", "(6b24)")}});
    auto put = [](Bytes& b, int32_t v) {
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    };
    // RCNM 130, RCID 7 in four bytes, RVER 1 in two and RUIN 1, then the terminator. The RCID
    // returns in the messages as 0000000007.
    Bytes vrid = {130, 7, 0, 0, 0, 1, 0, 1, 0x1e};
    Bytes vrpt;
    for (uint8_t rcid : {1, 2}) {
      vrpt.push_back(120);
      put(vrpt, rcid);
      for (int i = 0; i < 4; ++i) vrpt.push_back(255);
    }
    vrpt.push_back(0x1e);
    Bytes points;
    for (const CGeoPos& p : sg2d) {
      put(points, p.lat);
      put(points, p.lon);
    }
    points.push_back(0x1e);
    // Three one-byte values and two four-byte zeros follow the (3b11,2b14) format, 11 bytes before
    // the terminator.
    Bytes arcc = {1, 1, 2};
    put(arcc, 0);
    put(arcc, 0);
    arcc.push_back(0x1e);
    Bytes ar2d;
    // Start, centre and end of each arc, latitude first, make six integers or 24 bytes. The field
    // repeats this group, so two arcs take 48 bytes and the terminator.
    for (const SEdgeArc& a : arcs)
      for (const CGeoPos& p : {a.start, a.centre, a.end}) {
        put(ar2d, p.lat);
        put(ar2d, p.lon);
      }
    ar2d.push_back(0x1e);
    std::vector<std::pair<std::string, Bytes>> fields = {{"0001", {1, 0, 0x1e}}, {"VRID", vrid}};
    // A linech of 0 leaves the attribute field out altogether. For 701 the field has seven bytes:
    // two for the code, three digits, and the two terminators.
    if (linech != 0) {
      const std::string value = std::to_string(linech);
      Bytes attv;
      put(attv, 20677);  // ATTL in two bytes: the first two of the four
      attv.resize(2);
      for (char ch : value) attv.push_back(static_cast<uint8_t>(ch));
      attv.push_back(0x1f);
      attv.push_back(0x1e);
      fields.emplace_back("ATTV", attv);
    }
    fields.emplace_back("VRPT", vrpt);
    if (!sg2d.empty()) fields.emplace_back("SG2D", points);
    fields.emplace_back("ARCC", arcc);
    fields.emplace_back("AR2D", ar2d);
    SLeader dl;
    dl.id = 'D';
    data = BuildRecord(dl, fields);
    ddr = std::make_unique<iso8211::CDataDescriptiveRecord>(ddrBytes.data(), ddrBytes.size());
    // The descriptions have to exist before the data record is made, as that one takes ddr to
    // interpret its fields.
    EXPECT_TRUE(ddr->CreateDataDescriptions());
    record = std::make_unique<CDataRecord>(data.data(), data.size(), *ddr);
  }
};

} // namespace

// An edge with SG2D and arcs is built from the arcs alone: each arc's points
// about its centre, the next arc's start between them, no end position; arcs
// are not cleaned, re-sampled or thinned, and count once in nArcs.
TEST(VectorEdge, ArcEdgesFromRecords) {
  const geo::CGeoLine_Cylindrical straight;
  const pvc::CGeoPoint centre(50, 1);
  // Points 1000 metres from the centre, so that the arcs below are two quarter circles meeting at
  // bearing 90.
  auto at = [&](double bearing) {
    return straight.InitandCalculateEnd(centre, pvc::CBrg(bearing), CDistance::Metres(1000)).ToPos();
  };
  SNodes nodes;
  nodes.Add(1, at(0));
  nodes.Add(2, at(180));
  const std::vector<SEdgeArc> arcs = {{at(0), centre.ToPos(), at(90)}, {at(90), centre.ToPos(), at(180)}};
  // The interpolation appends just the points between an arc's ends. The joint at bearing 90 is
  // therefore added once by hand, while the outer ends at 0 and 180 are left to the nodes.
  std::vector<CGeoPos> expected;
  InterpolateArc_Cylindrical(expected, arcs[0]);
  expected.push_back(arcs[1].start);
  InterpolateArc_Cylindrical(expected, arcs[1]);

  struct {
    int linech;
    std::vector<std::wstring> log;
  } rows[] = {
      {0, {}},
      {701, {L"4:cell VE 0000000007 Unexpected line type (linech) 701 for arc",
             L"4:cell VE 0000000007 Unexpected line type (linech) 701 for arc"}},
  };
  for (const auto& row : rows) {
    // The SG2D points are decoys: used, they would change the interior, and the repeated at(20)
    // would show up as a removed duplicate.
    SArcEdgeImage image(arcs, {at(10), at(20), at(20)}, row.linech);
    CLines log;
    SEdgeStatistics stats;
    const vc::CRefPtr<CVector_Edge> e(new CVector_Edge(*image.record, 0, 10000000, CDistance::Metres(2.4), nodes.map, log,
                                                       stats, Logging(), L"cell"));
    EXPECT_EQ(e->InteriorPositions(), expected) << row.linech;
    // The counter goes up per edge, not per arc, and the edge is left out of stats.edges. The line
    // type, by contrast, is reported for each of the two arcs.
    EXPECT_EQ(stats.arcs, 1);
    EXPECT_EQ(stats.edges, 0);
    EXPECT_EQ(stats.originalVertices, 0);
    EXPECT_EQ(stats.duplicateVerticesRemoved, 0);
    EXPECT_EQ(log.lines, row.log);
  }
  // Without its nodes an arc edge stays empty but still counts.
  SNodes none;
  // The same arcs with no node to be found and no SG2D field in the record.
  SArcEdgeImage image(arcs, {}, 0);
  CLines log;
  SEdgeStatistics stats;
  const vc::CRefPtr<CVector_Edge> e(new CVector_Edge(*image.record, 0, 10000000, CDistance::Metres(2.4), none.map, log,
                                                     stats, Logging(), L""));
  EXPECT_TRUE(e->InteriorPositions().empty());
  EXPECT_EQ(stats.arcs, 1);
}
