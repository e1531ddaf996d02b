// Area faces of every area feature of sample cells, built from the cells'
// own edges with full construction and compared with the polygons GDAL
// assembles for the same features.
#include <s57/model/Vector_Areas.h>
#include <s57/model/Vector_Point.h>

#include <iso8211/Iso8211.h>

#include "FacePositions.h"
#include <qvtest/s57/RecordingLogger.h>
#include <qvtest/s57/SampleCellRecords.h>

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Pen.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

namespace fs = std::filesystem;
using namespace s57test;

namespace {

// Skips p[0], the record type, and reads the record number from the four bytes after it, lowest
// first: 130, 0x2A, 0x01, 0, 0 gives 298. The caller has to supply all five bytes. The top byte is
// widened to unsigned first so that the shift by 24 cannot run into the sign bit of an int.
uint32_t CellNameRcid(const uint8_t* p) { return p[1] | p[2] << 8 | p[3] << 16 | uint32_t{p[4]} << 24; }

// Accepts a subfield stored either as a text digit or as a binary byte, so '2' (50 - 48) and the
// byte 2 both give 2. On failure value is left alone, which is why callers set it to 0 beforehand.
bool CellGroupByte(const s57::CFieldIterator& it, const char* subfield, uint8_t& value)
{
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    int kind = 0;
    if (it.GetSubfieldData(p, n, kind, subfield) != iso8211::kStatusValid || n < 1)
        return false;
    value = kind == iso8211::kKindText ? static_cast<uint8_t>(p[0] - '0') : p[0];
    return true;
}

// Assembles a signed coordinate from four bytes, lowest first; FF FF FF FF gives -1. A wrong
// status or length is recorded as a test failure.
int32_t CellGroupInt(const s57::CFieldIterator& it, const char* subfield)
{
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    int kind = 0;
    EXPECT_EQ(it.GetSubfieldData(p, n, kind, subfield), iso8211::kStatusValid);
    EXPECT_EQ(n, 4u);
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24);
}

// The cell's topology: nodes and edges by RCID.
struct CellTopology {
    // Both maps hold references, which keeps the raw edge pointers taken from them in the test
    // valid for as long as the topology lives.
    std::map<uint32_t, vc::CRefPtr<vc::CNode>> nodes;
    std::map<uint32_t, vc::CRefPtr<vc::CEdge>> edges;
};

// Goes over the vector records twice: an edge looks its end nodes up by RCID, so every node must
// be in the map before the first edge is made, whatever the order of the records.
CellTopology ReadTopology(const SCellRecords& cell)
{
    CellTopology t;
    for (const auto& v : cell.vectors) {
        const uint8_t rcnm = Rcnm(*v);
        if (rcnm != 110 && rcnm != 120)
            continue;
        // A node takes the first SG2D position; a record without that field gets no entry.
        s57::CFieldIterator it(*v, "SG2D");
        if (it.Next())
            t.nodes[Rcid(*v)] = new vc::CNode(s57::VectorPosition(CellGroupInt(it, "YCOO"), CellGroupInt(it, "XCOO"),
                                                                  cell.comf));
    }
    for (const auto& v : cell.vectors) {
        if (Rcnm(*v) != 130)
            continue;
        // Positions between the end nodes, in stored order. The list may stay empty, for a
        // straight edge, because the ends come from the VRPT pointers instead.
        std::vector<pvc::CGeoPos> interior;
        for (s57::CFieldIterator it(*v, "SG2D"); it.Next();)
            interior.push_back(s57::VectorPosition(CellGroupInt(it, "YCOO"), CellGroupInt(it, "XCOO"), cell.comf));
        vc::CNode* ends[2] = {nullptr, nullptr};
        for (s57::CFieldIterator it(*v, "VRPT"); it.Next();) {
            // TOPI picks the slot: 1 fills ends[0], the beginning, and 2 fills ends[1], the end.
            // Other values are passed over, which also keeps the index inside the array.
            const uint8_t* name = nullptr;
            uint32_t n = 0;
            int kind = 0;
            uint8_t topi = 0;
            if (it.GetSubfieldData(name, n, kind, "NAME") != iso8211::kStatusValid || n != 5 ||
                !CellGroupByte(it, "TOPI", topi) || topi < 1 || topi > 2)
                continue;
            const auto node = t.nodes.find(CellNameRcid(name));
            if (node != t.nodes.end())
                ends[topi - 1] = node->second.get();
        }
        // An edge lacking either end is left out of the map; a feature that refers to it then
        // stops the test at the edge lookup.
        if (ends[0] && ends[1])
            t.edges[Rcid(*v)] = new vc::CEdge(std::move(interior), ends[0], ends[1]);
    }
    return t;
}

// Twice the area in square degrees of rings of positions, longitudes taken
// relative to the first vertex so that a ring across 180 degrees is whole.
double CellRingAreaTwice(const std::vector<pvc::CGeoPos>& ring)
{
    if (ring.empty())
        return 0;
    // Brings a longitude difference into -180 to 180 degrees. With a first vertex at 179.9 and p
    // at -179.9, d is -3598000000, and adding a full turn makes it 2000000, or 0.2 degree. The
    // difference needs 64 bits, as it can exceed what int32_t holds.
    const auto lon = [&](const pvc::CGeoPos& p) {
        int64_t d = int64_t{p.lon} - ring[0].lon;
        if (d > 1800000000)
            d -= 3600000000;
        if (d < -1800000000)
            d += 3600000000;
        return double(d) * 1e-7;
    };
    // Shoelace sum, closing the ring by the modulo, so the first vertex must not be repeated at
    // the end. The sign gives the direction: the one degree square (0,0), (1,0), (1,1), (0,1) in
    // longitude, latitude sums to +2, and to -2 when walked the other way.
    double sum = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const auto& a = ring[i];
        const auto& b = ring[(i + 1) % ring.size()];
        sum += lon(a) * (b.lat * 1e-7) - lon(b) * (a.lat * 1e-7);
    }
    return sum;
}

// GDAL's polygon area per feature RCID, in square degrees (outer minus holes).
std::map<uint32_t, double> GdalAreas(const fs::path& path)
{
    std::map<uint32_t, double> areas;
    GDALDatasetH ds = OpenWithGdal(path, {});
    EXPECT_NE(ds, nullptr);
    // When the dataset does not open, the loop is skipped and the map comes back empty.
    for (int l = 0; ds && l < GDALDatasetGetLayerCount(ds); ++l) {
        OGRLayerH layer = GDALDatasetGetLayer(ds, l);
        OGR_L_ResetReading(layer);
        while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
            // The geometry belongs to the feature, so everything needed from it is read before
            // OGR_F_Destroy below.
            OGRGeometryH g = OGR_F_GetGeometryRef(f);
            const int rcidField = OGR_F_GetFieldIndex(f, "RCID");
            // wkbFlatten drops the Z and M variants of the type, so a polygon with heights counts
            // too. Layers without an RCID field give index -1 and are passed over.
            if (g && rcidField >= 0 && wkbFlatten(OGR_G_GetGeometryType(g)) == wkbPolygon) {
                double total = 0;
                for (int r = 0; r < OGR_G_GetGeometryCount(g); ++r) {
                    OGRGeometryH ring = OGR_G_GetGeometryRef(g, r);
                    std::vector<pvc::CGeoPos> pts;
                    // Stops one short of the point count because GDAL repeats the first point at
                    // the end of a ring.
                    for (int i = 0; i + 1 < OGR_G_GetPointCount(ring); ++i)
                        pts.emplace_back(Units(OGR_G_GetY(ring, i)), Units(OGR_G_GetX(ring, i)));
                    // The absolute value makes the result independent of the winding; the ring's
                    // index alone decides the sign. An outer ring of 2 with a hole of 0.5 gives
                    // 1.5.
                    const double a = std::fabs(CellRingAreaTwice(pts)) / 2;
                    total += r == 0 ? a : -a;
                }
                areas[static_cast<uint32_t>(OGR_F_GetFieldAsInteger64(f, rcidField))] = total;
            }
            OGR_F_Destroy(f);
        }
    }
    if (ds)
        GDALClose(ds);
    return areas;
}

// A picture of the faces of some areas (each face filled, its outline in
// grey), to look at: build/s57_pictures/<name>.png.
void DrawCellFaces(const std::string& name, const std::vector<const s57::CVector_Areas*>& areas)
{
    using namespace plat::gdi;
    pvc::CGeoRect all;
    for (const auto* a : areas)
        all = all.IsEmpty() ? a->Bounds() : all.Union(a->Bounds());
    ASSERT_FALSE(all.IsEmpty());
    const int size = 1600, margin = 10;
    const double w = double(all.lonE) - all.lonW, h = double(all.latN) - all.latS;
    // One scale serves both axes, so a degree is equally long in either direction. For a width of
    // 16000000 units and a smaller height it is 1580 / 16000000, which puts 1000000 units at 98.75
    // pixels. The floor of 1.0 avoids dividing by zero when the bounds have no extent.
    const double scale = (size - 2 * margin) / std::max({w, h, 1.0});
    Bitmap bitmap(size, size, PixelFormat::Rgb32);
    {
        // The inner block ends the life of g before the bitmap is saved.
        Graphics g(bitmap);
        g.SetSmoothingMode(SmoothingMode::AntiAlias);
        g.Clear(0xFFFFFFFF);
        const ARGB colours[] = {0xC04080E0, 0xC0E0A040, 0xC060C060, 0xC0C060C0};
        // Runs on across areas, so successive faces differ in colour even when each area has a
        // single face. The fills are partly transparent, which lets overlapping faces show.
        size_t k = 0;
        for (const auto* a : areas)
            for (const auto& face : a->Faces()) {
                std::vector<PointF> points;
                // Pixel rows grow downwards, so latitude is subtracted from the bottom: the
                // southern bound lands on row 1590, and north is up.
                for (const auto& p : s57test::FacePositions(*face))
                    points.push_back(PointF{float(margin + (p.lon - double(all.lonW)) * scale),
                                            float(size - margin - (p.lat - double(all.latS)) * scale)});
                g.FillPolygon(SolidBrush(colours[k++ % 4]), points.data(), static_cast<int>(points.size()));
                g.DrawPolygon(Pen(0xFF606060, 1.0f), points.data(), static_cast<int>(points.size()));
            }
    }
    const fs::path folder = fs::path(QV_BINARY_DIR) / "s57_pictures";
    fs::create_directories(folder);
    EXPECT_EQ(bitmap.SavePng((folder / (name + ".png")).string()), Status::Ok);
}

} // namespace

// Works in two stages per cell. The first builds each area from its edges, checks its size and
// records it in the catalyst; the second rebuilds every one of them from the catalyst's XML and
// compares it with what the first stage kept in built.
TEST(VectorAreasCell, EveryAreaFeatureCoversGdalsPolygon)
{
    const fs::path root = fs::path(QV_SHARED_DATA) / "s57";
    std::vector<fs::path> cells = {root / "noaa_US5HA24M/US5HA24M/US5HA24M.000",
                                   root / "noaa_US4MD81M/US4MD81M/US4MD81M.000",
                                   root / "iho_s58/AA3MSPAN/ENC_ROOT/AA3MSPAN.000"};
    for (const auto& e : fs::directory_iterator(root / "ecdis_chart1/ENC_ROOT"))
        if (e.path().extension() == ".000")
            cells.push_back(e.path());
    // Three named cells and fourteen from the chart folder. The fixed count keeps the test from
    // passing over fewer cells when sample data is absent.
    ASSERT_EQ(cells.size(), 17u);
    for (const auto& path : cells) {
        ASSERT_TRUE(fs::exists(path)) << path;
        SCOPED_TRACE(path.filename().string());
        const auto cell = ReadCell(path);
        const CellTopology topology = ReadTopology(*cell);
        const auto gdal = GdalAreas(path);
        int areaFeatures = 0, holed = 0, holedFeatures = 0;
        s57::CCellCatalyst catalyst(1, 0, 0.0);
        // Two directions of one mapping: ids turns edges into numbers for keys and stored areas,
        // byId turns stored numbers back into edges on replay.
        s57::EdgeIdMap ids;
        s57::EdgeByIdMap byId;
        for (const auto& [rcid, edge] : topology.edges) {
            ids[edge.get()] = rcid;
            byId[rcid] = edge.get();
        }
        struct Built {
            std::vector<vc::CEdge*> edges;
            std::vector<uint8_t> flags;
            vc::CRefPtr<s57::CVector_Areas> areas;
        };
        std::vector<Built> built;
        std::vector<const s57::CVector_Areas*> holedDepths;
        for (const auto& f : cell->features) {
            uint8_t prim = 0;
            f->GetByte(prim, "FRID", 0, "PRIM", 0);
            if (prim != 3)
                continue;
            std::vector<vc::CEdge*> edges;
            std::vector<uint8_t> flags;
            for (s57::CFieldIterator it(*f, "FSPT"); it.Next();) {
                const uint8_t* name = nullptr;
                uint32_t n = 0;
                int kind = 0;
                uint8_t ornt = 0, usag = 0, mask = 0;
                ASSERT_EQ(it.GetSubfieldData(name, n, kind, "NAME"), iso8211::kStatusValid);
                CellGroupByte(it, "ORNT", ornt);
                CellGroupByte(it, "USAG", usag);
                CellGroupByte(it, "MASK", mask);
                const auto edge = topology.edges.find(CellNameRcid(name));
                ASSERT_NE(edge, topology.edges.end());
                edges.push_back(edge->second.get());
                // Packs two bits each: ORNT in bits 0-1, MASK in 2-3, USAG in 4-5. ORNT 1, MASK
                // 255 and USAG 2 give 1 + 12 + 32 = 45; the masking cuts 255 down to 3 so that it
                // cannot spill into the USAG bits.
                flags.push_back(static_cast<uint8_t>((ornt & 3) | (mask & 3) << 2 | (usag & 3) << 4));
                holed += usag == 2;
            }
            if (edges.empty())
                continue;
            const uint32_t rcid = Rcid(*f, "FRID");
            CRecordingLogger log;
            s57::SAreaBuildSettings settings;
            settings.lonSpacing = settings.latSpacing = 1000000;
            settings.logger = &log;
            vc::CRefPtr<s57::CVector_Areas> areas(new s57::CVector_Areas(edges, flags, settings));
            ASSERT_FALSE(areas->Faces().empty()) << rcid;
            // Faces carry no holes of their own, so their plain sum must equal GDAL's outer ring
            // minus holes. Faces that overlapped or filled a hole would make it too large.
            double total = 0;
            for (const auto& face : areas->Faces())
                total += std::fabs(CellRingAreaTwice(s57test::FacePositions(*face))) / 2;
            const auto expected = gdal.find(rcid);
            ASSERT_NE(expected, gdal.end()) << rcid;
            // Points made by cutting are rounded to 1e-7 degree: each moves
            // the boundary by at most that much along a segment of the cell
            // (well below 0.05 degree long), so 5e-9 square degrees apiece.
            const int added = areas->AddedPointsEdge() ? areas->AddedPointsEdge()->PositionCount() - 1 : 0;
            // The first term is relative with an absolute floor for tiny areas, the second grows
            // with the cut points: 0.01 square degrees with 3 added points allows 1.01e-9 +
            // 1.5e-8.
            EXPECT_NEAR(total, expected->second, 1e-9 * (1 + expected->second) + 5e-9 * added) << rcid;
            holedFeatures += areas->Faces().size() > 1 || added > 0;
            std::vector<const vc::CEdge*> keyEdges(edges.begin(), edges.end());
            catalyst.Add(s57::MakeAreaEdgeKey(keyEdges, flags, ids), areas->GetCatalystArea(ids));
            // The reference kept here also keeps alive the areas that holedDepths points to until
            // the pictures are drawn.
            built.push_back({edges, flags, areas});
            uint16_t objl = 0;
            f->GetUInt16(objl, "FRID", 0, "OBJL", 0);
            // Depth areas with at least one edge whose USAG bits, read back from the packed flags,
            // are 2, an interior boundary.
            if (objl == 42 && std::find_if(flags.begin(), flags.end(), [](uint8_t x) { return (x >> 4 & 3) == 2; }) !=
                                  flags.end())
                holedDepths.push_back(areas.get());
            ++areaFeatures;
        }
        EXPECT_GT(areaFeatures, 0);
        if (path.filename() == "US4MD81M.000") {
            EXPECT_EQ(holedDepths.size(), 47u);
        }
        if (path.filename() == "US5HA24M.000") {
            EXPECT_EQ(holedDepths.size(), 9u);
        }
        if (!holedDepths.empty())
            DrawCellFaces(path.stem().string() + "_holed_DEPARE", holedDepths);

        // Replay through the written catalyst: stored areas get the entries of
        // full construction, the others by simple construction the same ring.
        const std::string xml = catalyst.BuildXml();
        // Read back from the text and not taken from catalyst itself, so that writing and parsing
        // are both exercised.
        const s57::CCellCatalyst loaded(xml.data(), xml.size());
        // Features with equal keys share the faces of the first of them.
        int replayed = 0;
        std::map<s57::AreaEdgeKey, size_t, s57::AreaEdgeKeyLess> firstWithKey;
        for (size_t i = 0; i < built.size(); ++i) {
            std::vector<const vc::CEdge*> keyEdges(built[i].edges.begin(), built[i].edges.end());
            const s57::AreaEdgeKey key = s57::MakeAreaEdgeKey(keyEdges, built[i].flags, ids);
            // emplace leaves an existing entry in place and returns it. If areas 3 and 7 have
            // equal keys, i = 7 gets index 3 and is compared with built[3].
            const auto& b = built[firstWithKey.emplace(key, i).first->second];
            // Null when the catalyst holds no area for this key; the same pointer then selects the
            // construction and the kind of comparison below.
            const auto record = loaded.Find(key);
            replayed += record != nullptr;
            CRecordingLogger log;
            s57::SAreaBuildSettings settings;
            settings.logger = &log;
            vc::CRefPtr<s57::CVector_Areas> again(new s57::CVector_Areas(b.edges, b.flags, byId, record, settings));
            EXPECT_TRUE(log.lines.empty());
            ASSERT_EQ(again->Faces().size(), b.areas->Faces().size());
            for (size_t f = 0; f < b.areas->Faces().size(); ++f) {
                auto want = s57test::FacePositions(*b.areas->Faces()[f]);
                const auto got = s57test::FacePositions(*again->Faces()[f]);
                if (record) {
                    // Runs must match in start, count and edge. Both areas come from the same
                    // topology, so edge pointers can be compared directly, except for the edge of
                    // added points: each area has its own, and the two are matched by their role.
                    const auto& x = b.areas->Faces()[f]->Runs();
                    const auto& y = again->Faces()[f]->Runs();
                    ASSERT_EQ(x.size(), y.size());
                    for (size_t i = 0; i < x.size(); ++i)
                        EXPECT_TRUE(x[i].start == y[i].start && x[i].count == y[i].count &&
                                    (x[i].edge == y[i].edge ||
                                     (x[i].edge == b.areas->AddedPointsEdge() && y[i].edge == again->AddedPointsEdge())));
                } else {
                    // Simple construction walks every position of the edges;
                    // full construction may have cleaned away collinear ones.
                    auto all = got;
                    // The two rings may begin at different vertices, so the rebuilt one is turned
                    // to start where the expected one does.
                    const auto start = std::find(all.begin(), all.end(), want.front());
                    ASSERT_NE(start, all.end());
                    std::rotate(all.begin(), start, all.end());
                    // Counts how far want is met in order within all. For want A, C, D and all A,
                    // B, C, D, k goes 1, 1, 2, 3, so extra positions are tolerated but missing or
                    // reordered ones are not.
                    size_t k = 0;
                    for (const auto& p : all)
                        k += k < want.size() && p == want[k];
                    EXPECT_EQ(k, want.size());
                    // Compared with sign, so the direction must agree as well; dropping collinear
                    // positions does not change the area.
                    EXPECT_NEAR(CellRingAreaTwice(all), CellRingAreaTwice(want), 1e-12);
                    continue;
                }
                // Reached only for areas found in the catalyst, which must reproduce every
                // position exactly, cut points included.
                EXPECT_EQ(got, want);
            }
        }
        std::cerr << path.filename() << ": " << areaFeatures << " areas, " << holed << " hole edges, " << holedFeatures
                  << " split or cut, " << replayed << " from the catalyst\n";
    }
}
