// Point and sounding vectors: built from node records, archived in the cell
// file's encoding (golden bytes, refusals, round trips) and checked against
// GDAL's reading of the sample cells.
#include <s57/cellfile/LoadedObjects.h>
#include <s57/model/Vector_Point.h>
#include <s57/model/Vector_Sounding.h>

#include <iso8211/DataDescriptiveRecord.h>
#include <mfcx/ArchiveSchema.h>
#include <plat/MfcException.h>
#include <s57/records/DataRecord.h>

#include <gdal.h>
#include <ogr_api.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "../iso8211/FuzzReplay.h"
#include "../iso8211/RecordBuilder.h"
#include <qvtest/s57/SampleCellRecords.h>
#include "VectorRecordImage.h"

namespace fs = std::filesystem;
using namespace s57;
using plat::mfc::CArchive;
using plat::mfc::CArchiveException;
using plat::mfc::CMemoryArchiveStream;
using Bytes = std::vector<uint8_t>;
using namespace s57test;

namespace {

// Values go in latitude first, then longitude, as {505, -1234} in the node tests shows. Each
// becomes four little-endian bytes, and the cast to unsigned before the shift keeps the two's
// complement pattern of negative values.
std::unique_ptr<CFileField> Sg2d(std::vector<int32_t> values) {
  Bytes bytes;
  for (int32_t v : values)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  // Without this byte the field would have no end mark; it follows the last group, not each group.
  bytes.push_back(0x1E);  // field terminator
  return std::make_unique<CBaseFile::CSG2D>(bytes.data(), bytes.size());
}

// Each group is latitude, longitude and raw depth, set as subfields 0, 1 and 2 of its repetition.
// Unlike Sg2d, this goes through SetDword, so a negative depth such as -45 travels as its unsigned
// bit pattern.
std::unique_ptr<CFileField> Sg3d(const std::vector<std::array<int32_t, 3>>& groups) {
  auto f = std::make_unique<CBaseFile::CSG3D>();
  for (uint32_t g = 0; g < groups.size(); ++g)
    for (uint32_t s = 0; s < 3; ++s) f->SetDword(g, s, static_cast<uint32_t>(groups[g][s]));
  return f;
}

// Reads back what StoreObjects writes: an int32 count, then that many references. The caller frees
// the result. A back-reference puts the same pointer in two slots, so a caller that frees slot by
// slot must skip the repeats.
std::vector<plat::mfc::CObject*> LoadObjects(Bytes bytes) {
  CMemoryArchiveStream in(std::move(bytes));
  CArchive ar(in, CArchive::load);
  int32_t n = 0;
  ar >> n;
  std::vector<plat::mfc::CObject*> objects;
  // The local vector can't serve for cleanup: it may hold one pointer twice, and it lacks the
  // object whose reading threw. The archive's own list is used instead.
  try {
    for (int32_t i = 0; i < n; ++i) objects.push_back(ar.ReadObject());
  } catch (...) {
    // What a refused stream made goes, as a cell file's failed load does.
    s57::DiscardLoadedObjects(ar.LoadedObjects());
    // Rethrown unchanged, so that a test can tell which refusal it was by the exception's type and
    // cause.
    throw;
  }
  return objects;
}

void Append(Bytes& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
}
// Copies up to the terminating null and leaves the null out. The archive stores the name's length
// ahead of the text, so the caller appends that length first.
void AppendText(Bytes& out, const char* text) {
  for (const char* p = text; *p; ++p) out.push_back(static_cast<uint8_t>(*p));
}
// Little-endian, as the archive stores an int32: INT32_MIN becomes 00 00 00 80.
void AppendInt(Bytes& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

const fs::path kData = fs::path(QV_SHARED_DATA) / "s57";

} // namespace

// Positions are integers in units of 1e-7 degree, and the last argument is the divisor that turns
// a raw coordinate into degrees. With 10, 505 is 50.5 degrees, or 505000000 units; with 10000000
// the raw value already is the unit. For 1 / 3 the result is 3333333, for 2 / 3 it is 6666667.
TEST(VectorPoint, PositionsFromCoordinates) {
  struct {
    int32_t y, x;
    uint32_t comf;
    pvc::CGeoPos pos;
    const char* why;
  } rows[] = {
      {212345678, -1567891234, 10000000, {212345678, -1567891234}, "taken as they stand"},
      {505, -1234, 10, {505000000, -1234000000}, "505 / 10 degrees"},
      {-3890000, 7700001, 100000, {-389000000, 770000100}, ""},
      {1, 1, 3, {3333333, 3333333}, "rounded"},
      {2, 2, 3, {6666667, 6666667}, "rounded half away"},
  };
  for (const auto& row : rows) EXPECT_EQ(VectorPosition(row.y, row.x, row.comf), row.pos) << row.why;
}

// Four nodes cover the combinations: position only, attribute only, both, and an attribute with an
// empty value. The first two are read with the factor 10, the others with 10000000, which leaves
// their coordinates unscaled.
TEST(VectorPoint, NodeRecords) {
  s57test::CVectorRecordImage image;
  image.Add(110, 1, Fields(Sg2d({505, -1234})));
  image.Add(120, 2, Fields(Attv({{116, "No position"}})));
  image.Add(120, 3, Fields(Sg2d({100, 200, 300, 400}), Attv({{116, "Buoy"}})));
  image.Add(120, 4, Fields(Attv({{116, ""}})));
  const auto records = image.Records();
  // Fatal, because the lines below index the records by the order in which they were added.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(CVector_Point(*records[0], 10).Position(), pvc::CGeoPos(505000000, -1234000000));
  EXPECT_TRUE(CVector_Point(*records[1], 10).Position().IsUndefined()) << "no SG2D";
  const CVector_Point third(*records[2], 10000000);
  EXPECT_EQ(third.Position(), pvc::CGeoPos(100, 200)) << "later groups ignored";
  EXPECT_EQ(third.Attributes().Pairs(), (AttributePairs{{116, L"Buoy"}}));
  const CVector_Point fourth(*records[3], 10000000);
  EXPECT_TRUE(fourth.Position().IsUndefined());
  EXPECT_EQ(fourth.Attributes().Pairs(), (AttributePairs{{116, L""}})) << "attribute without value kept";

  // An undefined position is stored as INT_MIN, INT_MIN.
  const Bytes bytes = StoreObjects({&CVector_Point::NullPoint()});
  // Guards the iterator arithmetic below. The position is the last thing a point stores, so the
  // final eight bytes are latitude and longitude, each 0x80000000 in little-endian order.
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(Bytes(bytes.end() - 8, bytes.end()), (Bytes{0, 0, 0, 0x80, 0, 0, 0, 0x80}));
}

TEST(VectorSounding, DepthsUseTheDataSetsFactor) {
  s57test::CVectorRecordImage image;
  image.Add(110, 1, Fields(Sg3d({{10, 20, 123}, {-10, 30, -45}})));
  image.Add(110, 2, Fields(Attv({{179, "1"}})));
  const auto records = image.Records();
  ASSERT_EQ(records.size(), 2u);
  struct {
    uint32_t somf;
    double first, second;
  } rows[] = {{100, 1.23, -0.45}, {10, 12.3, -4.5}, {0, 12.3, -4.5}, {1, 123, -45}};
  for (const auto& row : rows) {
    // The coordinate factor stays at 10000000 in every row, so the bounding rectangle must not
    // change while the depth factor does.
    const CVector_Sounding s(*records[0], 10000000, row.somf);
    ASSERT_EQ(s.Soundings().size(), 2u);
    EXPECT_DOUBLE_EQ(s.Soundings()[0].depth, row.first) << row.somf;
    EXPECT_DOUBLE_EQ(s.Soundings()[1].depth, row.second) << row.somf;
    EXPECT_EQ(s.BoundingRect(), pvc::CGeoRect::FromPos({10, 20}).UnionPos({-10, 30}));
  }
  // This record has an attribute but no SG3D, which gives an empty set and an empty rectangle, not
  // a failure.
  const CVector_Sounding none(*records[1], 10000000, 10);
  EXPECT_TRUE(none.Soundings().empty());
  EXPECT_TRUE(none.BoundingRect().IsEmpty());
  const Bytes bytes = StoreObjects({&none});
  EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0, 0, 0, 0})) << "count 0 stored";
}

TEST(VectorSounding, DumpListsTenSoundings) {
  s57test::CVectorRecordImage image;
  std::vector<std::array<int32_t, 3>> groups;
  // Eleven groups are one more than the dump lists, which is what brings out the closing "..."
  // line. Latitude and depth both grow with the index, so a wrong order or a skipped sounding
  // would show.
  for (int i = 0; i < 11; ++i) groups.push_back({500000000 + i, 10000000, 15 + i});
  image.Add(110, 1, Fields(Sg3d(groups)));
  const auto records = image.Records();
  ASSERT_EQ(records.size(), 1u);
  const CVector_Sounding s(*records[0], 10000000, 10);
  std::wostringstream out;
  s.Dump(out, 2, 0x80 | 0x04 | 0x08);
  std::vector<std::wstring> lines;
  std::wistringstream in(out.str());
  for (std::wstring line; std::getline(in, line);) lines.push_back(line);
  // Two heading lines, ten soundings and the ellipsis. Sounding i therefore stands at lines[2 +
  // i], and lines[11] is the tenth, with raw depth 24 and factor 10, hence 2.400m.
  ASSERT_EQ(lines.size(), 2u + 10 + 1);
  // The set lives on the stack and nobody has called AddRef on it, so its count is still 0.
  EXPECT_EQ(lines[0], L"  ReferenceCount 0");
  EXPECT_EQ(lines[1], L"  BoundingCylRect " + s.BoundingRect().ToText());
  EXPECT_EQ(lines[2], L"   " + pvc::CGeoPos(500000000, 10000000).ToText() + L" 1.500m");
  EXPECT_EQ(lines[11], L"   " + pvc::CGeoPos(500000009, 10000000).ToText() + L" 2.400m");
  EXPECT_EQ(lines[12], L"   ...");
}

// An array of points and soundings as the cell file writes it: class tags on
// first use, class back-references after, an object back-reference for the
// repeated point and the null reference.
TEST(CellArchive, ObjectArrayGoldenBytes) {
  // Classes and objects share one index sequence starting at 1: the point class takes 1, a takes
  // 2, b takes 3. That is why the repeated a is written as 2 and the second point names its class
  // as 0x8000 | 1.
  auto* a = new CVector_Point(pvc::CGeoPos(1, 2));
  auto* b = new CVector_Point(pvc::CGeoPos(3, 4));
  auto* s = new CVector_Sounding();
  // The reference count is part of the stored object, so these calls decide the 1 expected in the
  // bytes below. Each is matched by a Release at the end.
  a->AddRef();
  b->AddRef();
  s->AddRef();
  const Bytes bytes = StoreObjects({a, b, a, nullptr, s});
  Bytes expected;
  AppendInt(expected, 5);
  // 0xFFFF announces a class not yet seen in this archive; then come its schema, 1, and the length
  // of its name, 13, as 16-bit words.
  Append(expected, {0xFF, 0xFF, 1, 0, 13, 0});
  AppendText(expected, "CVector_Point");
  Append(expected, {1});          // object schema
  AppendInt(expected, 1);         // reference count
  AppendInt(expected, 0);         // no attributes
  AppendInt(expected, 1);
  AppendInt(expected, 2);
  Append(expected, {0x01, 0x80});  // class index 1
  Append(expected, {1});
  AppendInt(expected, 1);
  AppendInt(expected, 0);
  AppendInt(expected, 3);
  AppendInt(expected, 4);
  Append(expected, {2, 0});       // the first point, object index 2
  Append(expected, {0, 0});       // null
  // A second class gets its own full tag with name length 16; the earlier point class can't be
  // reused for it.
  Append(expected, {0xFF, 0xFF, 1, 0, 16, 0});
  AppendText(expected, "CVector_Sounding");
  Append(expected, {1});
  AppendInt(expected, 1);
  AppendInt(expected, 0);
  for (int32_t v : {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}) AppendInt(expected, v);  // empty rectangle
  // The number of soundings, zero here, closes the object.
  AppendInt(expected, 0);
  EXPECT_EQ(bytes, expected);

  const auto loaded = LoadObjects(bytes);
  ASSERT_EQ(loaded.size(), 5u);
  EXPECT_EQ(loaded[0], loaded[2]) << "one object for the repeated reference";
  EXPECT_EQ(loaded[3], nullptr);
  auto* la = dynamic_cast<CVector_Point*>(loaded[0]);
  auto* lb = dynamic_cast<CVector_Point*>(loaded[1]);
  auto* ls = dynamic_cast<CVector_Sounding*>(loaded[4]);
  ASSERT_TRUE(la && lb && ls);
  EXPECT_EQ(la->Position(), a->Position());
  EXPECT_EQ(lb->Position(), b->Position());
  EXPECT_EQ(la->RefCount(), 1);
  // Storing the loaded objects again must give identical bytes, which also shows that the counts
  // and the sharing of the first point survived the load.
  EXPECT_EQ(StoreObjects({la, lb, la, nullptr, ls}), bytes);
  // The first point fills two slots of the array but was loaded with a count of 1, so it is
  // released once, not once per slot.
  for (auto* o : {la, lb}) o->Release();
  ls->Release();
  a->Release();
  b->Release();
  s->Release();
}

TEST(CellArchive, WideIndicesUseTheEscape) {
  std::vector<CVector_Point*> points;
  std::vector<const plat::mfc::CObject*> objects;
  // The class takes index 1 and point i takes i + 2, so the last point, i = 0x7FFE, gets 0x8000.
  // That no longer fits a 16-bit object tag, whose top bit marks a class.
  for (int i = 0; i < 0x7FFF; ++i) {
    points.push_back(new CVector_Point(pvc::CGeoPos(i, i)));
    points.back()->AddRef();
    objects.push_back(points.back());
  }
  objects.push_back(points.back());  // object index 0x7FFF + 1
  const Bytes bytes = StoreObjects(objects);
  // The last reference: 0x7FFF, then the 32-bit index with bit 31 clear.
  EXPECT_EQ(Bytes(bytes.end() - 6, bytes.end()), (Bytes{0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00}));
  const auto loaded = LoadObjects(bytes);
  ASSERT_EQ(loaded.size(), objects.size());
  EXPECT_EQ(loaded.back(), loaded[loaded.size() - 2]);
  // Stops one short of the end: the last slot repeats the pointer before it, and releasing it
  // again would touch a freed object.
  for (size_t i = 0; i + 1 < loaded.size(); ++i) static_cast<CVector_Point*>(loaded[i])->Release();
  for (auto* p : points) p->Release();
}

TEST(CellArchive, RefusedClassesAndSchemas) {
  auto* p = new CVector_Point(pvc::CGeoPos(1, 2));
  p->AddRef();
  const Bytes good = StoreObjects({p});
  p->Release();
  // Turns the outcome of a load into text that can be compared: "none" for success, the cause
  // number for an archive exception, and "schema: " plus the problem for a schema exception. It
  // deletes slot by slot, so it suits only streams without repeated references.
  auto cause = [](Bytes bytes) {
    try {
      for (auto* o : LoadObjects(std::move(bytes))) delete o;
    } catch (const mfcx::CArchiveSchemaException& e) {
      return std::wstring(L"schema: ") + e.GetProblem();
    } catch (const CArchiveException& e) {
      return std::to_wstring(e.m_cause);
    }
    return std::wstring(L"none");
  };
  // Offsets in the good stream: count at 0, new-class tag at 4, class schema at 6, name length at
  // 8, name from 10, and the object's own schema at 4 + 6 + 13 = 23. Each variant changes one
  // byte, so a refusal can be put down to that byte alone.
  Bytes unknownName = good;
  unknownName[10] = 'X';  // "CXector_Point"
  Bytes classSchema = good;
  classSchema[6] = 2;
  Bytes objectSchema0 = good, objectSchema2 = good;
  objectSchema0[4 + 6 + 13] = 0;
  objectSchema2[4 + 6 + 13] = 2;
  EXPECT_EQ(cause(good), L"none");
  EXPECT_EQ(cause(unknownName), std::to_wstring(CArchiveException::badClass));
  EXPECT_EQ(cause(classSchema), std::to_wstring(CArchiveException::badSchema));
  EXPECT_EQ(cause(objectSchema0), L"schema: The archive is corrupted or uses an unknown earlier schema");
  EXPECT_EQ(cause(objectSchema2),
            L"schema: The archive is corrupted or uses a schema from a more recent version of this software.");
  // A forged sounding count ends at the end of the data.
  auto* s = new CVector_Sounding();
  s->AddRef();
  Bytes forged = StoreObjects({s});
  s->Release();
  // The last byte is the high byte of the little-endian sounding count, so 0 becomes 0x7F000000,
  // over two thousand million soundings with no data behind them.
  forged[forged.size() - 1] = 0x7F;
  EXPECT_EQ(cause(forged), std::to_wstring(CArchiveException::endOfFile));
}

// Every isolated and connected node of two cells against GDAL's primitives.
TEST(VectorPoint, SampleNodesMatchGdal) {
  for (const char* name : {"noaa_US5HA24M/US5HA24M/US5HA24M.000", "ecdis_chart1/ENC_ROOT/AA5C1HIO.000"}) {
    SCOPED_TRACE(name);
    const auto cell = ReadCell(kData / name);
    // Keyed by record name and id together, since an isolated and a connected node may carry the
    // same id.
    std::map<std::pair<int, uint32_t>, pvc::CGeoPos> ours;
    std::set<uint32_t> soundingNodes;
    for (const auto& r : cell->vectors) {
      const uint8_t rcnm = Rcnm(*r);
      // Isolated nodes count only if they have an SG2D, because those with SG3D are sounding sets.
      // Connected nodes are all taken.
      if ((rcnm == 110 && HasField(*r, "SG2D")) || rcnm == 120)
        ours[{rcnm, Rcid(*r)}] = CVector_Point(*r, cell->comf).Position();
      if (rcnm == 110 && HasField(*r, "SG3D")) soundingNodes.insert(Rcid(*r));
    }
    GDALDatasetH ds = OpenWithGdal(kData / name, {"RETURN_PRIMITIVES=ON"});
    ASSERT_NE(ds, nullptr);
    size_t compared = 0;
    for (const auto& [layerName, rcnm] : {std::pair<const char*, int>{"IsolatedNode", 110}, {"ConnectedNode", 120}}) {
      OGRLayerH layer = GDALDatasetGetLayerByName(ds, layerName);
      ASSERT_NE(layer, nullptr);
      OGR_L_ResetReading(layer);
      while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
        const uint32_t rcid = static_cast<uint32_t>(OGR_F_GetFieldAsInteger(f, OGR_F_GetFieldIndex(f, "RCID")));
        OGRGeometryH g = OGR_F_GetGeometryRef(f);
        // wkbFlatten drops the Z flag, so a point with a height still matches. Sounding nodes are
        // left out here because they were never put into ours.
        if (g != nullptr && wkbFlatten(OGR_G_GetGeometryType(g)) == wkbPoint &&
            !(rcnm == 110 && soundingNodes.count(rcid))) {
          const auto it = ours.find({rcnm, rcid});
          // Not fatal on purpose: an ASSERT would return from the test and leave the feature and
          // the data set open.
          EXPECT_NE(it, ours.end()) << rcnm << " " << rcid;
          if (it != ours.end()) {
            // One unit, 1e-7 degree, is allowed for rounding, since GDAL hands out degrees as
            // doubles.
            EXPECT_NEAR(it->second.lat, Units(OGR_G_GetY(g, 0)), 1) << rcid;
            EXPECT_NEAR(it->second.lon, Units(OGR_G_GetX(g, 0)), 1) << rcid;
            ++compared;
          }
        }
        // The geometry belongs to the feature, so this must come after its last use.
        OGR_F_Destroy(f);
      }
    }
    GDALClose(ds);
    // The loop checks that GDAL's nodes are found in ours; the equal count checks the other
    // direction.
    EXPECT_EQ(compared, ours.size()) << "every node of ours has GDAL's twin";
  }
}

// The soundings of US4MD81M's SOUNDG features against GDAL's split soundings.
TEST(VectorSounding, SampleSoundingsMatchGdal) {
  const fs::path path = kData / "noaa_US4MD81M/US4MD81M/US4MD81M.000";
  const auto cell = ReadCell(path);
  std::map<std::pair<int32_t, int32_t>, double> ours;
  for (const auto& r : cell->vectors)
    if (Rcnm(*r) == 110 && HasField(*r, "SG3D")) {
      const CVector_Sounding set(*r, cell->comf, cell->somf);
      // Soundings at the same position share one entry, and the last one read wins.
      for (const auto& s : set.Soundings()) ours[{s.position.lat, s.position.lon}] = s.depth;
    }
  // Splitting yields one point feature per sounding, and the second option puts its depth into the
  // DEPTH field read below.
  GDALDatasetH ds = OpenWithGdal(path, {"SPLIT_MULTIPOINT=ON", "ADD_SOUNDG_DEPTH=ON"});
  ASSERT_NE(ds, nullptr);
  OGRLayerH layer = GDALDatasetGetLayerByName(ds, "SOUNDG");
  ASSERT_NE(layer, nullptr);
  size_t compared = 0;
  while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
    OGRGeometryH g = OGR_F_GetGeometryRef(f);
    // The lookup is exact, so the degrees must round to the very same integers as our own
    // positions; no tolerance applies here as it does for the nodes.
    const auto it = ours.find({Units(OGR_G_GetY(g, 0)), Units(OGR_G_GetX(g, 0))});
    EXPECT_NE(it, ours.end());
    if (it != ours.end()) {
      EXPECT_NEAR(it->second, OGR_F_GetFieldAsDouble(f, OGR_F_GetFieldIndex(f, "DEPTH")), 1e-9);
      ++compared;
    }
    OGR_F_Destroy(f);
  }
  GDALClose(ds);
  // Keeps the test from passing on an empty layer, where the loop would compare nothing.
  EXPECT_GT(compared, 1000u);
}

// Every point and sounding set of the cells written and read back.
TEST(CellArchive, SampleVectorsRoundTrip) {
  for (const char* name : {"noaa_US5HA24M/US5HA24M/US5HA24M.000", "ecdis_chart1/ENC_ROOT/AA5C1HIO.000",
                           "noaa_US4MD81M/US4MD81M/US4MD81M.000"}) {
    SCOPED_TRACE(name);
    const auto cell = ReadCell(kData / name);
    // These smart pointers own the objects, while the plain array only borrows them. They must
    // stay alive until the last comparison, and the counts they hold are the ones stored in the
    // stream.
    std::vector<vc::CRefPtr<CVector_Point>> points;
    std::vector<vc::CRefPtr<CVector_Sounding>> soundings;
    std::vector<const plat::mfc::CObject*> objects;
    for (const auto& r : cell->vectors) {
      const uint8_t rcnm = Rcnm(*r);
      // Tested before the general case, because a sounding set is also a record of kind 110 and
      // would otherwise be built as a point.
      if (rcnm == 110 && HasField(*r, "SG3D")) {
        soundings.emplace_back(new CVector_Sounding(*r, cell->comf, cell->somf));
        objects.push_back(soundings.back().get());
      } else if (rcnm == 110 || rcnm == 120) {
        points.emplace_back(new CVector_Point(*r, cell->comf));
        objects.push_back(points.back().get());
      }
    }
    const Bytes bytes = StoreObjects(objects);
    const auto loaded = LoadObjects(bytes);
    ASSERT_EQ(loaded.size(), objects.size());
    std::vector<const plat::mfc::CObject*> again;
    for (size_t i = 0; i < loaded.size(); ++i) {
      // The type of the original decides which comparison runs, and the loaded object must then
      // cast to that same type.
      if (const auto* p = dynamic_cast<const CVector_Point*>(objects[i])) {
        const auto* q = dynamic_cast<const CVector_Point*>(loaded[i]);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->Position(), p->Position());
        EXPECT_EQ(q->Attributes(), p->Attributes());
        EXPECT_EQ(q->RefCount(), p->RefCount());
      } else {
        const auto* s = dynamic_cast<const CVector_Sounding*>(objects[i]);
        const auto* t = dynamic_cast<const CVector_Sounding*>(loaded[i]);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Soundings(), s->Soundings());
        EXPECT_EQ(t->BoundingRect(), s->BoundingRect());
        EXPECT_EQ(t->Attributes(), s->Attributes());
      }
      again.push_back(loaded[i]);
    }
    EXPECT_EQ(StoreObjects(again), bytes);
    // Each record gave one object of its own, so no pointer appears twice and deleting slot by
    // slot is sound.
    for (auto* o : loaded) delete o;
  }
}

// A node whose SG2D holds only YCOO (the field ends after four bytes) has
// an undefined position, stored as INT_MIN, INT_MIN.
TEST(VectorPoint, NodeWithOnlyYcoo) {
  using namespace iso8211test;
  SLeader l;
  const iso8211test::Bytes ddrBytes =
      BuildRecord(l, {{"0000", B("0000;&   \x1f" "0001VRID\x1e")},
                      {"0001", Description("0500;&   ", "id", "", "(b12)")},
                      {"VRID", Description("1600;&   ", "vrid", "RCNM!RCID!RVER!RUIN", "(b11,b14,b12,b11)")},
                      {"SG2D", Description("2500;&   ", "sg2d", "*YCOO!XCOO", "(2b24)")}});
  SLeader dl;
  dl.id = 'D';
  // The SG2D bytes F9 01 00 00 are 505, followed at once by the terminator where XCOO would begin.
  const iso8211test::Bytes data = BuildRecord(
      dl, {{"0001", {1, 0, 0x1e}}, {"VRID", {110, 3, 0, 0, 0, 1, 0, 1, 0x1e}}, {"SG2D", {0xF9, 0x01, 0, 0, 0x1e}}});
  iso8211::CDataDescriptiveRecord ddr(ddrBytes.data(), ddrBytes.size());
  ASSERT_TRUE(ddr.CreateDataDescriptions());
  const CDataRecord record(data.data(), data.size(), ddr);
  // With the factor 10 the latitude alone would scale to 505000000, but a half-read pair must
  // leave both coordinates undefined.
  CVector_Point* point = new CVector_Point(record, 10);
  point->AddRef();
  EXPECT_TRUE(point->Position().IsUndefined());
  const Bytes bytes = StoreObjects({point});
  EXPECT_EQ(Bytes(bytes.end() - 8, bytes.end()), (Bytes{0, 0, 0, 0x80, 0, 0, 0, 0x80}));
  point->Release();
}

extern "C" int QvFuzzCellArchiveVectors(const uint8_t* data, size_t size);

// Seeds: an attribute block and an array of real points and soundings of a
// sample cell, as the fuzz entry point reads them; then seeded mutations.
TEST(CellArchive, FuzzSeedsAndMutantsReadWithoutFault) {
  const auto cell = ReadCell(kData / "ecdis_chart1/ENC_ROOT/AA5C1HIO.000");
  std::vector<Bytes> seeds;
  // Two starting points in the cell give two different seeds. Each takes up to twelve objects, and
  // records of other kinds are passed over without counting.
  for (size_t start : {size_t(0), size_t(40)}) {
    CMemoryArchiveStream out;
    CArchive ar(out, CArchive::store);
    CAttributeBlock block;
    block.Assign({{116, L"Seed \u00C5"}, {75, L"1,3"}});
    WriteAttributeBlock(ar, block);
    // Owns the objects until the seed's bytes have been taken; the list of pairs below only points
    // at them.
    std::vector<std::unique_ptr<plat::mfc::CObject>> held;
    uint8_t count = 0;
    std::vector<std::pair<uint8_t, plat::mfc::CObject*>> objects;
    for (size_t i = start; i < cell->vectors.size() && objects.size() < 12; ++i) {
      const auto& r = cell->vectors[i];
      if (Rcnm(*r) == 110 && HasField(*r, "SG3D")) {
        held.emplace_back(new CVector_Sounding(*r, cell->comf, cell->somf));
        objects.emplace_back(1, held.back().get());
      } else if (Rcnm(*r) == 110 || Rcnm(*r) == 120) {
        held.emplace_back(new CVector_Point(*r, cell->comf));
        objects.emplace_back(0, held.back().get());
      }
    }
    count = static_cast<uint8_t>(objects.size());
    // One byte here, unlike the int32 of StoreObjects; twelve objects at most always fit.
    ar << count;
    for (const auto& [kind, o] : objects) {
      // The kind goes ahead of each object: 0 for a point, 1 for a sounding set.
      ar << kind;
      ar.WriteObject(o);
    }
    // Closing flushes the archive into the stream, so it has to happen before the bytes are
    // fetched.
    ar.Close();
    seeds.push_back(out.Bytes());
  }
  qvfuzz::WriteSeedFolder("FuzzCellArchiveVectors", seeds);
  // Each of the two seeds runs once as it is and 1500 times mutated, which makes 2 * 1501 = 3002
  // runs.
  EXPECT_EQ(qvfuzz::Replay(&QvFuzzCellArchiveVectors, seeds, 1500), 2u * 1501u);
}
