// Real raster panel outlines (the PLY records of the sample KAP files) as
// rhumb areas: located, clipped to views, overlapped, archived and drawn.
#include <geo/GeoArea_Rhumb.h>

#include <plat/Archive.h>

#include "RhumbAreaPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "GeoTestSupport.h"

namespace {

using geo::CGeoArea_Rhumb;
using pvc::CGeoPoint;

using geotest::P;

// Succeeds only when the number takes up the whole text, so an empty field, a leading space or
// "12.5x" is refused. In the last case the value has already been set to 12.5, so callers must go
// by the result.
bool ParseDouble(const std::string& text, double& value)
{
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    return r.ec == std::errc() && r.ptr == end;
}

// The panel outline of a KAP file: the "PLY/n,lat,lon" lines of its text
// header (everything before the first 0x1A byte), numbered from 1.
std::vector<CGeoPoint> ReadPanelOutline(const std::string& relativePath)
{
    std::vector<CGeoPoint> points;
    // Binary mode matters: a text stream on Windows would treat 0x1A as the end of the file and
    // alter the line ends.
    std::ifstream file(std::string(QV_SHARED_DATA).append("/").append(relativePath), std::ios::binary);
    if (!file) {
        ADD_FAILURE() << "cannot open " << relativePath;
        return points;
    }
    std::string header;
    // Unformatted reads keep spaces and line breaks, and stopping at the marker leaves the raster
    // data unread.
    for (char ch; file.get(ch) && ch != '\x1a';)
        header.push_back(ch);
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) {
        // Lines ending in CR LF keep their CR in binary mode; left in place, it would make the
        // longitude field fail to parse.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("PLY/", 0) != 0)
            continue;
        std::vector<std::string> fields;
        std::istringstream items(line.substr(4));
        for (std::string item; std::getline(items, item, ',');)
            fields.push_back(item);
        int number = 0;
        double lat = 0.0, lon = 0.0;
        // A bare "PLY/" yields no fields at all, hence the null range, for which from_chars
        // reports an error instead of reading fields[0].
        const auto n = std::from_chars(fields.empty() ? nullptr : fields[0].data(),
                                       fields.empty() ? nullptr : fields[0].data() + fields[0].size(), number);
        // The field count is tested first, so the later terms may index freely. Numbers must
        // follow the points accepted so far: if PLY/3 is bad, two points are held, and PLY/4 fails
        // as well because 3 is still expected. The range tests also refuse a parsed NaN, as it
        // compares false with any limit.
        const bool ok = fields.size() == 3 && n.ec == std::errc() && n.ptr == fields[0].data() + fields[0].size() &&
                        number == static_cast<int>(points.size()) + 1 && ParseDouble(fields[1], lat) &&
                        ParseDouble(fields[2], lon) && std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0;
        if (!ok) {
            ADD_FAILURE() << relativePath << ": bad line " << line;
            continue;
        }
        points.push_back(P(lat, lon));
    }
    return points;
}

// Within a millimetre of an edge of the area, in the Mercator plane: where
// a cut lands on a diagonal edge, rounding may leave it either side.
bool NearBoundary(const CGeoArea_Rhumb& area, const CGeoPoint& p)
{
    // With isometric latitude as the ordinate a rhumb line is straight, so plane point-to-segment
    // distance applies.
    const double y = p.Lat(pvc::LatitudeKinds::Isometric), x = p.Lon();
    const size_t n = area.arcs.size();
    for (size_t i = 0; i < n; ++i) {
        const CGeoPoint& a = area.arcs[i].vertex;
        // The modulo joins the last vertex back to the first, closing the ring.
        const CGeoPoint& b = area.arcs[(i + 1) % n].vertex;
        const double ya = a.Lat(pvc::LatitudeKinds::Isometric), xa = a.Lon();
        const double dy = b.Lat(pvc::LatitudeKinds::Isometric) - ya, dx = b.Lon() - xa;
        // Fraction along the edge of the foot of the perpendicular from p. Clamping makes a point
        // beyond either end measure to that end vertex, not to the extended line. Neighbouring
        // vertices must differ, as the squared edge length is the divisor.
        const double t = std::clamp(((y - ya) * dy + (x - xa) * dx) / (dy * dy + dx * dx), 0.0, 1.0);
        if (std::hypot(y - (ya + t * dy), x - (xa + t * dx)) < 1e-8)
            return true;
    }
    return false;
}

// Expected results for one sample file, kept apart from what the parser and the area compute.
struct SPanel {
    const char* file;
    size_t plyLines;
    size_t vertices;     // the closing point, when repeated, is dropped
    pvc::CGeoRect rect;  // from the PLY values
};

// Rectangles are given north, south, east, west. The other tests pick panels by position, the New
// Zealand one as Panels[2], so the order must stay.
const SPanel Panels[] = {
    {"bsb/noaa_19347_Auau-Channel/19347_2.KAP", 4, 4,
     pvc::CGeoRect::FromAngles(20.7448722225, 20.7384833336, -156.8774472226, -156.8888472223)},
    {"bsb/noaa_19351_Molokai-Lanai-Channel/19351_2.KAP", 4, 4,
     pvc::CGeoRect::FromAngles(20.7884916666, 20.7822416666, -156.9880499999, -156.994580556)},
    {"bsb/linz_NZ61401/NZ61401.KAP", 23, 22,
     pvc::CGeoRect::FromAngles(-40.706659138336, -41.275020892455, 173.916699875507, 172.749985142957)},
};

TEST(RhumbAreaPanels, OutlinesBuildClockwiseAreas)
{
    for (const SPanel& panel : Panels) {
        const std::vector<CGeoPoint> ply = ReadPanelOutline(panel.file);
        // An unreadable file gives an empty outline, so this ends the test before the area is
        // examined.
        ASSERT_EQ(ply.size(), panel.plyLines) << panel.file;
        const CGeoArea_Rhumb area(ply);
        ASSERT_EQ(area.arcs.size(), panel.vertices) << panel.file;
        EXPECT_EQ(area.rect, panel.rect) << panel.file;
        // The cut is the meridian opposite the reference longitude, kept within -180 to 180: 173
        // gives -7 and -157 gives 23. It therefore lies far from these small outlines and splits
        // no edge.
        EXPECT_TRUE(area.IsClockwise(area.refLon >= 0 ? area.refLon - 180 : area.refLon + 180)) << panel.file;
        const CGeoArea_Rhumb turned = CGeoArea_Rhumb::FromPointsClockwise(ply);
        // Turning a ring round puts its last point first, so for the four-point panels an
        // unchanged first vertex shows that the order was kept.
        EXPECT_EQ(turned.arcs.front().vertex, ply.front()) << panel.file << ": already clockwise";
        // Locate answers 0 outside, 1 inside, 2 on an edge and 3 on a vertex.
        for (const auto& v : area.arcs)
            EXPECT_EQ(area.Locate(v.vertex), 3) << panel.file;
        for (size_t i = 0; i < area.arcs.size(); ++i) {
            const CGeoPoint& a = area.arcs[i].vertex;
            const CGeoPoint& b = area.arcs[(i + 1) % area.arcs.size()].vertex;
            // Edges along a parallel or a meridian hold their midpoint exactly.
            if (a.Lat() == b.Lat()) {
                // Plain averaging of the longitudes works because no panel crosses the 180
                // meridian.
                EXPECT_EQ(area.Locate(P(a.Lat(), (a.Lon() + b.Lon()) / 2)), 2) << panel.file << " edge " << i;
            }
            if (a.Lon() == b.Lon()) {
                EXPECT_EQ(area.Locate(P((a.Lat() + b.Lat()) / 2, a.Lon())), 2) << panel.file << " edge " << i;
            }
            // Half a metre either side of the midpoint: inside to the right.
            const CGeoPoint mid = geo::CGeoLine_Rhumb(a, b).Midpoint(a, b);
            const double course = geo::CGeoLine_Rhumb_Impl::RhumbBearing(a, b).Degrees();
            // On a northern edge running east the course is 90, so a turn of 90 steps south into
            // the panel and -90 steps north out of it.
            auto beside = [&](double turn) {
                return geo::CGeoLine_Rhumb(mid, pvc::CBrg(course + turn), pvc::CDistance::Metres(0.5)).Point2();
            };
            EXPECT_EQ(area.Locate(beside(90)), 1) << panel.file << " edge " << i;
            EXPECT_EQ(area.Locate(beside(-90)), 0) << panel.file << " edge " << i;
        }
    }
}

TEST(RhumbAreaPanels, LocateInTheTasmanBayPanel)
{
    const CGeoArea_Rhumb nz(ReadPanelOutline(Panels[2].file));
    // The last row needs the full digits of the PLY latitude: rounded to -41.1686 the point would
    // lie over a metre south of the edge, in the notch.
    struct Row { CGeoPoint p; int32_t expected; const char* why; } rows[] = {
        {P(-40.9, 173.3), 1, "open water in the middle"},
        {P(-41.2, 173.3), 1, "the southern lobe between 173.004 and 173.591"},
        {P(-41.2, 173.7), 0, "south-east notch below -41.1686"},
        {P(-41.2, 172.9), 0, "south-west corner outside the step at 172.987"},
        {P(-40.85, 173.91), 0, "the bite of PLY 18 to 22 in the eastern side"},
        {P(-40.75, 173.91), 1, "north of that bite"},
        {P(-40.5, 173.3), 0, "north of the panel"},
        {P(-41.168589416329, 173.65), 2, "on the parallel edge PLY 8 to 9"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(nz.Locate(row.p), row.expected) << row.why;
}

// A clipped panel locates every point as the panel does inside the view and
// nothing outside it.
TEST(RhumbAreaPanels, ClippedToViews)
{
    const CGeoArea_Rhumb nz(ReadPanelOutline(Panels[2].file));
    struct Row { pvc::CGeoRect view; int pieces; const char* why; } rows[] = {
        {pvc::CGeoRect::FromAngles(-40.9, -41.1, 173.5, 173.0), 1, "wholly inside the panel"},
        {pvc::CGeoRect::FromAngles(-41.0, -41.3, 173.8, 173.5), 1, "across the stepped south-east"},
        {pvc::CGeoRect::FromAngles(-40.8, -40.9, 174.0, 173.85), 1, "across the eastern bite"},
        {pvc::CGeoRect::FromAngles(-40.0, -42.0, 175.0, 172.0), 1, "containing the whole panel"},
        {pvc::CGeoRect::FromAngles(-41.2, -41.26, 173.75, 173.6), 0, "inside the south-east notch only"},
        {pvc::CGeoRect::FromAngles(-42.0, -43.0, 174.0, 173.0), 0, "south of the panel"},
    };
    for (const Row& row : rows) {
        CGeoArea_Rhumb o1, o2;
        // The result is the number of pieces, and a single piece goes to o1 with o2 left empty.
        ASSERT_EQ(nz.ClipToRect(o1, o2, row.view), row.pieces) << row.why;
        if (row.pieces == 0)
            continue;
        EXPECT_TRUE(o2.arcs.empty()) << row.why;
        // The margin admits a cut vertex that rounding puts just past the edge of the view.
        const pvc::CGeoRect grown = row.view.Inflated(2, 2);
        for (const auto& v : o1.arcs) {
            EXPECT_TRUE(grown.ContainsPoint(v.vertex)) << row.why;
            EXPECT_TRUE(nz.Locate(v.vertex) != 0 || NearBoundary(nz, v.vertex)) << row.why;
        }
        for (int i = 0; i <= 20; ++i) {
            for (int j = 0; j <= 20; ++j) {
                // The 441 samples stay strictly inside the view, at fractions from about 0.0006 to
                // 0.986 of each side. The odd offsets keep them off its edges and off round
                // coordinates.
                const CGeoPoint p(row.view.LatS() + (row.view.LatN() - row.view.LatS()) * (i + 0.013) / 20.3,
                                  row.view.LonW() + (row.view.LonE() - row.view.LonW()) * (j + 0.017) / 20.3);
                const int32_t inPanel = nz.Locate(p), inClip = o1.Locate(p);
                // Points on an edge are left out, since rounding of a cut edge may change the
                // answer there. Otherwise only inside against outside is compared.
                if (inPanel != 2 && inClip != 2) {
                    EXPECT_EQ(inClip != 0, inPanel != 0) << row.why << " at " << p.Lat() << " " << p.Lon();
                }
            }
        }
    }
    // The first view lies wholly in the panel: its clip is the view itself.
    CGeoArea_Rhumb o1, o2;
    nz.ClipToRect(o1, o2, rows[0].view);
    EXPECT_EQ(o1.arcs.size(), 4u);
    EXPECT_EQ(o1.rect, rows[0].view);
}

TEST(RhumbAreaPanels, OverlapAndArchive)
{
    const CGeoArea_Rhumb manele(ReadPanelOutline(Panels[0].file));
    const CGeoArea_Rhumb kaumalapau(ReadPanelOutline(Panels[1].file));
    const CGeoArea_Rhumb nz(ReadPanelOutline(Panels[2].file));
    // The two Hawaiian panels are neighbours but about 0.037 degrees of latitude apart.
    EXPECT_FALSE(manele.Overlaps(kaumalapau));
    EXPECT_FALSE(manele.Overlaps(nz));
    CGeoArea_Rhumb o1, o2;
    ASSERT_EQ(nz.ClipToRect(o1, o2, pvc::CGeoRect::FromAngles(-41.0, -41.3, 173.8, 173.5)), 1);
    // The piece lies within the panel and shares edges with it; asking both ways round checks that
    // the answer does not depend on the order.
    EXPECT_TRUE(nz.Overlaps(o1));
    EXPECT_TRUE(o1.Overlaps(nz));

    plat::mfc::CMemoryArchiveStream stream;
    {
        // Serialize both stores and loads, so it needs an area it may change; the const panel is
        // stored through a copy.
        CGeoArea_Rhumb copy = nz;
        plat::mfc::CArchive ar(stream, plat::mfc::CArchive::store);
        copy.Serialize(ar);
        ar.Close();
    }
    plat::mfc::CMemoryArchiveStream in(stream.Bytes());
    plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
    CGeoArea_Rhumb back;
    back.Serialize(ar);
    ASSERT_EQ(back.arcs.size(), nz.arcs.size());
    // Compared without tolerance: coordinates are stored as full doubles, so nothing may be lost
    // on the way.
    EXPECT_EQ(back.rect, nz.rect);
    EXPECT_EQ(back.refLon, nz.refLon);
    for (size_t i = 0; i < nz.arcs.size(); ++i)
        EXPECT_EQ(back.arcs[i].vertex, nz.arcs[i].vertex);
}

TEST(RhumbAreaPanels, Picture)
{
    const CGeoArea_Rhumb nz(ReadPanelOutline(Panels[2].file));
    // The limits leave 0.05 to 0.1 degrees around the panel, so its outline and dots stay in the
    // frame.
    CRhumbAreaPicture pic(1000, 650, -40.65, -41.33, 174.0, 172.65);
    pic.Area(nz, 10.0, 0xFF202020, 2.0f);
    const pvc::CGeoRect view = pvc::CGeoRect::FromAngles(-41.0, -41.3, 173.8, 173.5);
    pic.Area(CGeoArea_Rhumb::FromRect(view), 10.0, 0xFF8080FF, 1.0f);
    CGeoArea_Rhumb o1, o2;
    ASSERT_EQ(nz.ClipToRect(o1, o2, view), 1);
    // Drawn after the panel and the view, with a thicker line, so that the clipped piece shows on
    // top of both.
    pic.Area(o1, 10.0, 0xFFC00000, 4.0f);
    for (const auto& v : nz.arcs)
        pic.Dot(v.vertex, 0xFF00A000);
    // Index 8 is PLY 9, the end of the parallel edge from PLY 8. A pixel still 0xFFFFFFFF there
    // would mean that neither outline nor dot reached it.
    EXPECT_NE(pic.PixelAt(pic.ToPixel(nz.arcs[8].vertex)), 0xFFFFFFFFu);
    EXPECT_TRUE(pic.Save("rhumb_area_nz61401.png"));
}

} // namespace
