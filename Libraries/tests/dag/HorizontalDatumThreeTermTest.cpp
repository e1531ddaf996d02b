/*
 * Checks the built-in table of three-term datums: row values, two special extents, conversions
 * against PROJ, the choice of rows by source and switches, and the match between rows and
 * identities. Rows are fetched by class name through Row or by index through Datum; NameOf goes
 * the other way, from a datum's address to its class name. Identifiers and selection lists follow
 * table order, so adding, removing or moving a row changes the expected results of several tests.
 * The seven-term table comes in because its numbering continues after this one.
 */
#include <dag/HorizontalDatumSevenTerm.h>
#include <dag/HorizontalDatumIdentity.h>
#include <dag/HorizontalDatumThreeTerm.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

#include "GridTestSupport.h"

namespace {

namespace N3 = dag::NHorDatumThreeTerm;
using dag::CHorDatum;
using dag::EDatumSource;
using pvc::CGeoPoint;

using dagtest::MetresBetween;
// Throws on an unknown class name, so a misspelt row fails its test with an exception instead of a
// null dereference. The reference is to the table's own object and needs no cleanup.
const dag::CHorDatumThreeTerm& Row(const wchar_t* className)
{
    const dag::CHorDatumThreeTerm* datum = N3::FindByClassName(className);
    if (!datum)
        throw std::runtime_error("no such row");
    return *datum;
}

// Compares addresses, not values, because two rows can share code and sub-area. It takes base
// pointers and searches both tables, so a datum from either can be named. A copy of a row, or
// null, gives a question mark.
std::wstring NameOf(const CHorDatum* datum)
{
    for (size_t i = 0; i < N3::Count(); ++i)
        if (&N3::Datum(i) == datum)
            return N3::ClassName(i);
    for (size_t i = 0; i < dag::NHorDatumSevenTerm::Count(); ++i)
        if (&dag::NHorDatumSevenTerm::Datum(i) == datum)
            return dag::NHorDatumSevenTerm::ClassName(i);
    return L"?";
}

// Keeps the order of the input, which the tests on front, second and last entries rely on.
std::vector<std::wstring> NamesOf(const std::vector<const CHorDatum*>& datums)
{
    std::vector<std::wstring> names;
    for (const CHorDatum* datum : datums)
        names.push_back(NameOf(datum));
    return names;
}

TEST(HorizontalDatumThreeTerm, CatalogueRows)
{
    // Ends the test if the size differs, since index 76 below would lie outside a shorter table.
    ASSERT_EQ(N3::Count(), 77u);
    EXPECT_STREQ(N3::ClassName(0), L"CARF_M");
    EXPECT_STREQ(N3::ClassName(76), L"CZAN");
    EXPECT_EQ(N3::FindByClassName(L"CNOPE"), nullptr);

    // Values as the catalogue publishes them: code, sub-area, texts, the
    // local semi-major axis (6378137 - da), shift, accuracy, bounds.
    struct Expect {
        const wchar_t* className;
        const wchar_t* code;
        wchar_t letter;
        const wchar_t *shortName, *longName, *region, *variant;
        // The axis a is the derived local value in metres, dfE4 is the flattening difference in
        // ten-thousandths, and error is the combined accuracy in metres.
        double a, dfE4, dX, dY, dZ, error;
        double s, n, w, e;
    };
    // The error cells spell out the squared axis accuracies: CARF_M has 20, 33 and 20 m, which
    // gives sqrt(1889), about 43.5 m. CEUT has 0.05 m on each axis, about 0.087 m in all. A letter
    // of 0 goes with an empty variant.
    const Expect rows[] = {
        {L"CARF_M", L"ARF", L'M', L"ARC1950", L"ARC 1950", L"Central Africa", L"Mean", 6378249.145, -0.54750714, -143,
         -90, -294, std::sqrt(400.0 + 1089.0 + 400.0), -31, 7, 11, 37},
        {L"CNAS_C", L"NAS", L'C', L"NAD27", L"North American 1927", L"North America (CONUS)", L"CONUS", 6378206.4,
         -0.37264639, -8, 160, 176, std::sqrt(25.0 + 25.0 + 36.0), 25, 49, -125, -66},
        {L"COGB_M", L"OGB", L'M', L"OSGB36", L"Ordnance Survey of GB 1936", L"Great Britain", L"Mean", 6377563.396,
         0.11960023, 375, -111, 431, std::sqrt(100.0 + 100.0 + 225.0), 49.9, 61, -8.5, 3},
        {L"CSAN_M", L"SAN", L'M', L"S.America69", L"South American 1969", L"South America", L"Mean", 6378160.0,
         0.00081204, -57, 1, -41, std::sqrt(225.0 + 36.0 + 81.0), -57, 12.5, -82, -34},
        {L"CAUA", L"AUA", 0, L"Australia1966", L"Australian Geodetic 1966", L"Australia, Tasmania", L"", 6378160.0,
         -0.00081204, -133, -48, 148, std::sqrt(27.0), -45, -10, 112, 155},
        {L"CEUT", L"EUT", 0, L"ETRS89", L"European 1989 (ETRS89)", L"Europe", L"", 6378137.0, -0.000000165, 0, 0, 0,
         std::sqrt(3 * 0.0025), 35.9, 82, -10.5, 31.7},
        {L"CNAR_C_8350", L"NAR", L'C', L"NAD83", L"North American 1983", L"North America (CONUS)", L"CONUS",
         6378137.0, -0.00000016, 0, 0, 0, std::sqrt(12.0), 24, 49, -135, -65},
        {L"CTIL_8350", L"TIL", 0, L"Timbalai48", L"Timbalai 1948 (Everest)", L"Brunei, East Malaysia (Sarawak and Sabah)",
         L"", 6377298.556, 0.28361368, -679, 669, -48, std::sqrt(344.0), 1, 8, 109, 119},
        {L"CZAN", L"ZAN", 0, L"Zanderij", L"Zanderij (Suriname)", L"Suriname", L"", 6378388.0, -0.14192702, -265, 120,
         -358, std::sqrt(114.0), 1.5, 6.5, -58, -53.5},
    };
    for (const Expect& r : rows) {
        const dag::CHorDatumThreeTerm& d = Row(r.className);
        EXPECT_EQ(d.GetCode(), r.code) << r.className;
        EXPECT_EQ(d.GetSubAreaLetter(), r.letter) << r.className;
        EXPECT_EQ(d.GetName(0, false), r.shortName) << r.className;
        EXPECT_EQ(d.GetName(1, false), r.longName) << r.className;
        EXPECT_EQ(d.GetRegion(), r.region) << r.className;
        EXPECT_EQ(d.GetVariant(), r.variant) << r.className;
        // The axis results from a subtraction, for CARF_M 6378137 + 112.145, so it gets a small
        // tolerance. The shifts below are compared exactly as entered.
        EXPECT_NEAR(d.GetSemiMajorAxis(), r.a, 1e-6) << r.className;
        double da = 0, df = 0;
        EXPECT_TRUE(d.EllipsoidDifference(da, df));
        EXPECT_NEAR(df, r.dfE4, 1e-12) << r.className;
        EXPECT_EQ(d.GetShift().x, r.dX) << r.className;
        EXPECT_EQ(d.GetShift().y, r.dY) << r.className;
        EXPECT_EQ(d.GetShift().z, r.dZ) << r.className;
        EXPECT_NEAR(d.ErrorDistanceMetres().GetMetres(), r.error, 1e-12) << r.className;
        const auto* rect = dynamic_cast<const CHorDatum::CExtentRect*>(d.GetExtent());
        // These rows must all have a rectangle; the check ends the test before the pointer is
        // used.
        ASSERT_NE(rect, nullptr) << r.className;
        double s, n, w, e;
        // Reads the bounds without the margin, so the table above can hold the published whole or
        // half degrees.
        rect->GetBounds(s, n, w, e);
        EXPECT_EQ(s, r.s) << r.className;
        EXPECT_EQ(n, r.n) << r.className;
        EXPECT_EQ(w, r.w) << r.className;
        EXPECT_EQ(e, r.e) << r.className;
    }
    // These two rows use extent classes of their own, because part of the bounding area has to be
    // left out. NestedExtents tests their shape.
    EXPECT_NE(dynamic_cast<const N3::CExtentEUR_A*>(Row(L"CEUR_A").GetExtent()), nullptr);
    EXPECT_NE(dynamic_cast<const N3::CExtentNAR_4294*>(Row(L"CNAR_4294").GetExtent()), nullptr);

    // Five codes have two rows, which differ in their numbers.
    const std::pair<const wchar_t*, const wchar_t*> pairs[] = {{L"CARS_4294", L"CARS_8350"},
                                                               {L"CNAH_C_4294", L"CNAH_C"},
                                                               {L"CNAS_LN_4294", L"CNAS_L"},
                                                               {L"CTIL_4294", L"CTIL_8350"},
                                                               {L"CTOY_M_4294", L"CTOY_M_8350"}};
    // Code and sub-area are the same within a pair, so they cannot tell the two rows apart; the
    // class name can.
    for (const auto& [first, second] : pairs) {
        EXPECT_EQ(Row(first).GetCode(), Row(second).GetCode());
        EXPECT_EQ(Row(first).GetSubAreaLetter(), Row(second).GetSubAreaLetter());
        const dag::SVector3 a = Row(first).GetShift(), b = Row(second).GetShift();
        // One differing component is enough, since sources may agree on the other two.
        EXPECT_TRUE(a.x != b.x || a.y != b.y || a.z != b.z) << first;
    }
    EXPECT_NE(Row(L"CNAS_L").GetRegion(), Row(L"CNAS_LN_4294").GetRegion());

    // Built when the module loaded, numbered in table order, the seven-term
    // datums after them.
    for (size_t i = 1; i < N3::Count(); ++i)
        EXPECT_EQ(N3::Datum(i).GetID(), N3::Datum(0).GetID() + static_cast<int32_t>(i));
    // With the first row at 100, the three-term rows take 100 to 176 and the seven-term datums
    // start at 177. An added row moves them all up by one.
    EXPECT_EQ(dag::NHorDatumSevenTerm::Datum(0).GetID(), N3::Datum(0).GetID() + 77);
    // 100 is where the counter starts, so this fails if any other datum takes a number before the
    // table is built.
    EXPECT_EQ(N3::Datum(0).GetID(), 100);
}

// Each extent is a large area with a piece cut out. The exact test for WGS84 points knows the cut,
// and the local test has bounds of its own. For CExtentEUR_A neither contains the other: latitude
// 57.65 passes the exact test but not the local one, while 41.9, -5.6 passes the local one
// although the exact corner is 42, -5.5.
TEST(HorizontalDatumThreeTerm, NestedExtents)
{
    const N3::CExtentEUR_A eurA;
    const N3::CExtentNAR_4294 nar;
    // The dividing line runs through latitude 52, longitude 3. At longitude 1 it is at 52 - 2 *
    // 0.66046, about 50.679, and a point on the line itself still counts as inside.
    const double onLine = 52.0 + 0.6604568216863835 * (1.0 - 3.0);
    struct Case {
        const CHorDatum::CExtent* extent;
        bool wgs84;   // which test
        double lat, lon;
        bool inside;
        const char* why;
    };
    // At longitude 2 the line is at about 51.34, so 51.0 lies south-east of it and is accepted. At
    // longitude -1 it is at about 49.36, so 51.0 is cut out, yet 49.9 is kept because the cut
    // begins above that latitude. For the second extent 35, -140 is refused, and going north to 45
    // or east to -120 is each enough to get back inside.
    const Case cases[] = {
        {&eurA, true, 51.0, 2.0, true, "south-east of the dividing line"},
        {&eurA, true, 51.0, -1.0, false, "Great Britain"},
        {&eurA, true, 49.9, -1.0, true, "the exclusion needs a latitude above 49.9"},
        {&eurA, true, onLine, 1.0, true, "on the line"},
        {&eurA, true, 52.0, 2.0, false, "the exclusion keeps latitudes below 52"},
        {&eurA, true, 51.0, -0.3, false, "the longitude must be above -0.3"},
        {&eurA, true, 55.0, 10.0, true, "Denmark"},
        {&eurA, true, 57.65, 10.0, true, "north of the local bound"},
        {&eurA, false, 57.65, 10.0, false, "the local north bound is 57.6"},
        {&eurA, true, 42.0, -5.5, true, "corner"},
        {&eurA, false, 41.9, -5.6, true, "grown corner"},
        {&eurA, true, 41.95, 0.0, false, "south of the rectangle"},
        {&nar, true, 35.0, -140.0, false, "Pacific south-west"},
        {&nar, true, 45.0, -140.0, true, "north of 40"},
        {&nar, true, 35.0, -120.0, true, "east of -130"},
        {&nar, true, 84.0, -100.0, true, "on the north bound"},
        {&nar, true, 5.0, -50.0, true, "on the south-east corner"},
        {&nar, true, 84.05, -100.0, false, "north of the bound"},
        {&nar, false, 84.05, -100.0, true, "the local test is coarser"},
        {&nar, false, 4.9, -49.9, true, "grown corner"},
        {&nar, false, 4.8, -100.0, false, "south of the grown bound"},
    };
    for (const Case& c : cases) {
        const CGeoPoint p(c.lat, c.lon);
        // The flag picks the test: true asks ContainsWGS84, false asks ContainsLocal.
        EXPECT_EQ(c.wgs84 ? c.extent->ContainsWGS84(p) : c.extent->ContainsLocal(p), c.inside) << c.why;
    }
    // The casts give both list items one type; a braced list of two different derived pointers
    // would not compile here.
    for (const CHorDatum::CExtent* extent : {static_cast<const CHorDatum::CExtent*>(&eurA),
                                             static_cast<const CHorDatum::CExtent*>(&nar)}) {
        // One point has a NaN latitude, the other is default constructed. Neither may pass,
        // whichever test gets it.
        CGeoPoint nanPoint;
        nanPoint.Set(std::nan(""), 0.0);
        EXPECT_FALSE(extent->ContainsWGS84(nanPoint));
        EXPECT_FALSE(extent->ContainsLocal(CGeoPoint()));
    }
}

// Reference values computed once with PROJ 9.1.1 (Debian proj-bin), from
// the parameters of the EPSG transformation named in each row:
//   echo "<lat> <lon> 0" | cs2cs -r -s -f %.10f <source> +to +proj=longlat +datum=WGS84
// gives the WGS84 position of a local one; the same with -I gives the local
// position of a WGS84 one. <source> is
//   CNAS_C      EPSG:1173  +proj=longlat +ellps=clrk66 +towgs84=-8,160,176
//   CEUR_M      EPSG:1133  +proj=longlat +ellps=intl +towgs84=-87,-98,-121
//   COGB_M      EPSG:1195  +proj=longlat +ellps=airy +towgs84=375,-111,431
//   CTOY_M_8350 EPSG:1230  +proj=longlat +ellps=bessel +towgs84=-148,507,685
//   CARF_M      EPSG:1113  +proj=longlat +a=6378249.145 +rf=293.465 +towgs84=-143,-90,-294
//   CCAP        EPSG:1128  +proj=longlat +a=6378249.145 +rf=293.465 +towgs84=-136,-108,-292
// The last two take the Clarke 1880 of the catalogue (1/f = 293.465); EPSG
// pairs these shifts with its Clarke 1880 (Arc), 1/f = 293.4663077, which
// moves positions by a further 5 to 9 cm.
struct SProjRow {
    // One input serves both directions, so the two results are not inverses of each other: each is
    // a separate reference for its own conversion.
    const wchar_t* className;
    double lat, lon;          // input of both directions
    double toLat, toLon;      // the input taken as local, in WGS84
    double fromLat, fromLon;  // the input taken as WGS84, in the local datum
};

// In the first row, taking 40, -100 as local moves it west by 0.00042 degrees, about 36 m; taking
// it as WGS84 moves it east by nearly the same amount. Ten decimals resolve about 0.01 mm, far
// finer than the tolerance used below.
const SProjRow kThreeTermReference[] = {
    {L"CNAS_C", 40, -100, 40.0000094828, -100.0004176222, 39.9999905157, -99.9995823935},
    {L"CNAS_C", 30, -90, 30.0002411233, -90.0000829141, 29.9997588710, -89.9999170891},
    {L"CNAS_C", 47.5, -122.3, 47.4998055815, -122.3012245026, 47.5001944049, -122.2987755335},
    {L"CEUR_M", 48, 10, 47.9991406988, 9.9989091927, 48.0008592725, 10.0010908064},
    {L"CEUR_M", 40, -3, 39.9988285744, -3.0011993369, 40.0011714065, -2.9988006490},
    {L"CEUR_M", 60, 25, 59.9996804026, 24.9990672092, 60.0003195789, 25.0009327673},
    {L"COGB_M", 52, -1, 52.0003981386, -1.0015206992, 51.9996018008, -0.9984791575},
    {L"COGB_M", 57, -4, 56.9998746766, -4.0013915902, 57.0001253214, -3.9986082415},
    {L"CTOY_M_8350", 35, 139, 35.0033231702, 138.9968719843, 34.9966763553, 139.0031281740},
    {L"CTOY_M_8350", 43, 141, 43.0024415598, 140.9963100520, 42.9975579938, 141.0036901885},
    {L"CARF_M", -15, 28, -15.0013855894, 27.9998853476, -14.9986142967, 28.0001146486},
    {L"CARF_M", -20, 30, -20.0009926174, 29.9999384377, -19.9990073058, 30.0000615603},
    {L"CCAP", -30, 25, -30.0003165378, 24.9995812345, -29.9996834421, 25.0004187530},
    {L"CCAP", -34, 18.5, -34.0000869079, 18.4993584951, -33.9999130843, 18.5006414876},
};

// Each row is checked in both directions against an independent program, which a round trip cannot
// replace: an error with the same size and opposite sign in the two directions would cancel there.
TEST(HorizontalDatumThreeTerm, ConversionsAgreeWithPROJ)
{
    // Both sides are exact geocentric shifts; what separates them is the
    // rounded WGS84 semi-minor axis of the conversions (0.15 mm) and the
    // rounding of the flattening differences. 2 mm is far below any
    // datum's accuracy and far above those.
    constexpr double kTolerance = 0.002;
    for (const SProjRow& r : kThreeTermReference) {
        const dag::CHorDatumThreeTerm& datum = Row(r.className);
        const CGeoPoint input(r.lat, r.lon);
        // The message narrows the wide class name character by character, which works because the
        // names are plain ASCII.
        EXPECT_LT(MetresBetween(datum.ToWGS84(input), CGeoPoint(r.toLat, r.toLon)), kTolerance)
            << std::string(r.className, r.className + std::wcslen(r.className)) << " " << r.lat << " " << r.lon;
        EXPECT_LT(MetresBetween(datum.FromWGS84(input), CGeoPoint(r.fromLat, r.fromLon)), kTolerance)
            << std::string(r.className, r.className + std::wcslen(r.className)) << " " << r.lat << " " << r.lon;
        // The input has to lie in the row's extent under both readings, so the reference points
        // are ones the datum is meant for.
        EXPECT_TRUE(datum.IsInExtent(input, true)) << r.className;
        EXPECT_TRUE(datum.IsInExtent(input, false)) << r.className;
    }
}

// A source is recognised by its full name, ignoring case and surrounding blanks or tabs, or by the
// digits 1, 2 and 3. The whole text has to match: a missing ".2" or a trailing x gives None. So
// does 02, which shows that digits are compared as text and not parsed as a number.
TEST(HorizontalDatumThreeTerm, SourcesAreClassified)
{
    struct Case {
        const wchar_t* text;
        EDatumSource source;
    };
    const Case cases[] = {
        {L"DMA8350.2", EDatumSource::DMA8350},     {L"dma8350.2", EDatumSource::DMA8350},
        {L"1", EDatumSource::DMA8350},             {L" stanag4294ed1 ", EDatumSource::STANAG4294},
        {L"2", EDatumSource::STANAG4294},          {L"\tSTANAG2211Ed5", EDatumSource::STANAG2211},
        {L"3", EDatumSource::STANAG2211},          {L"02", EDatumSource::None},
        {L"4", EDatumSource::None},                {L"0", EDatumSource::None},
        {L"None", EDatumSource::None},             {L"", EDatumSource::None},
        {L"DMA8350", EDatumSource::None},          {L"STANAG4294Ed1x", EDatumSource::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dag::ClassifyDatumSource(c.text), c.source) << c.text;
}

// The second and third switches take rows out when true, the first takes one out when false. The
// effects add up: STANAG4294 offers 48 rows, less 1 without the first switch, less 5 for the
// second and less 1 for the third, which leaves 41. For DMA8350 the first switch changes nothing
// in the case tried, and the others remove 14 and 3.
TEST(HorizontalDatumThreeTerm, RowsOfferedBySourceAndSwitches)
{
    struct Case {
        EDatumSource source;
        bool voirol, eur, ogb;
        size_t main, lowPriority;
    };
    const Case cases[] = {
        {EDatumSource::DMA8350, true, false, false, 68, 1},    {EDatumSource::DMA8350, true, false, true, 65, 1},
        {EDatumSource::DMA8350, true, true, false, 54, 1},     {EDatumSource::DMA8350, true, true, true, 51, 1},
        {EDatumSource::DMA8350, false, false, false, 68, 1},   {EDatumSource::STANAG4294, true, false, false, 48, 1},
        {EDatumSource::STANAG4294, false, false, false, 47, 1}, {EDatumSource::STANAG4294, true, false, true, 47, 1},
        {EDatumSource::STANAG4294, false, false, true, 46, 1}, {EDatumSource::STANAG4294, true, true, false, 43, 1},
        {EDatumSource::STANAG4294, false, true, false, 42, 1}, {EDatumSource::STANAG4294, true, true, true, 42, 1},
        {EDatumSource::STANAG4294, false, true, true, 41, 1},  {EDatumSource::STANAG2211, true, false, false, 18, 1},
        {EDatumSource::STANAG2211, true, false, true, 17, 1},  {EDatumSource::STANAG2211, true, true, false, 10, 1},
        {EDatumSource::STANAG2211, true, true, true, 9, 1},    {EDatumSource::None, true, true, true, 0, 0},
    };
    for (const Case& c : cases) {
        const N3::CSelection s = N3::SelectDatums(c.source, c.voirol, c.eur, c.ogb);
        EXPECT_EQ(s.main.size(), c.main) << int(c.source) << c.voirol << c.eur << c.ogb;
        EXPECT_EQ(s.lowPriority.size(), c.lowPriority) << int(c.source) << c.voirol << c.eur << c.ogb;
        // CEUT is kept apart from the main list. With source None both lists are empty, so the
        // guard avoids reading a first element that does not exist.
        if (!s.lowPriority.empty()) {
            EXPECT_EQ(NameOf(s.lowPriority[0]), L"CEUT");
        }
    }

    // Never both rows of a pair; the main list keeps table order.
    for (const EDatumSource source : {EDatumSource::DMA8350, EDatumSource::STANAG4294, EDatumSource::STANAG2211}) {
        const N3::CSelection s = N3::SelectDatums(source, true, false, false);
        // The key joins code and sub-area, and insert reports false on a repeat. A row without a
        // letter adds a null character, which the string keeps, so such keys stay comparable.
        std::set<std::wstring> keys;
        for (const CHorDatum* d : s.main)
            EXPECT_TRUE(keys.insert(d->GetCode() + d->GetSubAreaLetter()).second) << NameOf(d);
    }
    // With the first switch off CVOR is gone, while CZAN, the last row of the table, remains.
    const std::vector<std::wstring> stanag = NamesOf(N3::SelectDatums(EDatumSource::STANAG4294, false, false, false).main);
    EXPECT_EQ(std::count(stanag.begin(), stanag.end(), L"CVOR"), 0);
    EXPECT_EQ(std::count(stanag.begin(), stanag.end(), L"CZAN"), 1);
    EXPECT_EQ(stanag.front(), L"CARF_M");
    // The second entry shows which row of a pair the source picks: CARS_4294 here, CARS_8350 in
    // the DMA8350 list below.
    EXPECT_EQ(stanag[1], L"CARS_4294");

    const std::vector<std::wstring> dma = NamesOf(N3::SelectDatums(EDatumSource::DMA8350, true, false, false).main);
    EXPECT_EQ(dma.front(), L"CARF_M");
    EXPECT_EQ(dma[1], L"CARS_8350");
    EXPECT_EQ(dma.back(), L"CZAN");

    // The ED50 switch with source 2211 removes exactly these eight rows.
    const std::vector<std::wstring> all2211 = NamesOf(N3::SelectDatums(EDatumSource::STANAG2211, true, false, false).main);
    const std::vector<std::wstring> eur2211 = NamesOf(N3::SelectDatums(EDatumSource::STANAG2211, true, true, false).main);
    std::vector<std::wstring> removed;
    // Walks the full list in order, so the removed names come out in table order, with K before H,
    // and the comparison checks that order too. The eight names account for the drop from 18 to 10
    // in the counts above.
    for (const std::wstring& name : all2211)
        if (std::find(eur2211.begin(), eur2211.end(), name) == eur2211.end())
            removed.push_back(name);
    EXPECT_EQ(removed, (std::vector<std::wstring>{L"CEUR_B", L"CEUR_E", L"CEUR_F", L"CEUR_K", L"CEUR_H", L"CEUR_I",
                                                  L"CEUR_J", L"CEUR_M"}));
}

// Ties the two tables together: a row added with a code or sub-area that has no identity fails
// here.
TEST(HorizontalDatumThreeTerm, EveryCatalogueCodeHasAnIdentity)
{
    // Charts name these datums by code: each row's code and sub-area must
    // resolve to the built-in identity of the same code.
    for (size_t i = 0; i < N3::Count(); ++i) {
        const dag::CHorDatumThreeTerm& d = N3::Datum(i);
        // Rows mark a missing sub-area with 0 but identities use a blank, so the letter has to be
        // translated before the lookup and for the comparison after it.
        const wchar_t letter = d.GetSubAreaLetter() ? d.GetSubAreaLetter() : L' ';
        const dag::CHorDatumID id = dag::FindHorDatumIdentity(d.GetCode(), letter);
        // The index has to fall in 2 to 241. Code and letter are compared as well, so a lookup
        // that settled on some other entry in that range would still be caught.
        EXPECT_GE(id.GetIndex(), 2) << std::string(N3::ClassName(i), N3::ClassName(i) + std::wcslen(N3::ClassName(i)));
        EXPECT_LT(id.GetIndex(), 242);
        EXPECT_EQ(id.Code(), d.GetCode());
        EXPECT_EQ(id.SubAreaLetter(), letter);
    }
}

} // namespace
