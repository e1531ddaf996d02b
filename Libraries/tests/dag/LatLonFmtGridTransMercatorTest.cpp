/*
 * Tests the transverse Mercator projection and the British and Irish national grids built on it.
 * The projection is checked against PROJ in both directions; the national forms are then followed
 * from position to text or parts and back. Grid coordinates pass through two kinds of limit: an
 * area in degrees, tested by IsInArea, and a range in metres, tested by IsInGrid. Refusals take
 * different shapes: GridFromGeo sets both outputs to GridRefused, GeoFromGrid gives an undefined
 * point, and PartsToValue returns false. Calls take northing before easting, whereas texts and
 * reference tables put easting first.
 */
#include <dag/LatLonFmtGridTransMercator.h>

#include <pvcui/MultiWordFormat.h>
#include <qvx/ProfileString.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GridTestSupport.h"

using namespace dag;
using P = pvcui::CLatLonFormatter::PartType;

namespace {

using dagtest::Text;
// A refused conversion reaches the caller as an undefined position, which the range tests below
// rely on.
pvc::CGeoPoint GeoOf(const CLatLonFmtGrid& g, double n, double e)
{
    pvc::CGeoPoint p;
    g.GeoFromGrid(p, n, e);
    return p;
}

// The projection alone: the plain transverse Mercator grid leaves the text
// slots to its national and user forms.
class CProjectionOnly : public CLatLonFmtGridTransMercator {
public:
    using CLatLonFmtGridTransMercator::CLatLonFmtGridTransMercator;
    // These fixed answers only make the class constructible. As IsValidAt is false everywhere,
    // tests using this class must call the projection itself and not judge a position by its
    // validity.
    bool IsValidAt(const pvc::CGeoPoint&) const override { return false; }
    PartType DefaultPart() const override { return GridCoordinate4; }
    void Layout(CA&) const override {}
    bool ValueToParts(CParts&, const pvc::CGeoPoint&) const override { return false; }
    bool PartsToValue(pvc::CGeoPoint&, const CParts&) const override { return false; }
    void Format(std::wstring& text, const pvc::CGeoPoint&, bool, bool) const override { text.clear(); }
};

} // namespace

// Reference values from PROJ, on the grid's own datum (no datum shift):
//   echo "lat lon" | cs2cs -f %.4f EPSG:4277 EPSG:27700
struct SNationalGridRef {
    // Degrees on the grid's own datum, then metres with easting first, as cs2cs prints them; the
    // grid calls take the two in the other order.
    double lat, lon, easting, northing;
};
// The parts test further down uses this table too. The second entry is the true origin, where the
// northing is -100000, so not every entry can be shown as a grid reference.
const SNationalGridRef kBritish[] = {
    {51.5, -0.1, 531866.1304, 179660.9048},    {49.0, -2.0, 400000.0000, -100000.0000},
    {52.2, -4.5, 229169.4094, 258742.4306},    {57.1, -2.1, 393942.1051, 800987.2849},
    {58.6, -3.5, 312837.1998, 968937.3344},    {60.15, -1.15, 447190.7589, 1140854.6027},
    {50.07, -5.7, 135274.6829, 25506.4554},    {54.5, -1.5, 432377.5041, 511760.3642},
};
// echo "lat lon" | cs2cs -f %.4f EPSG:4300 EPSG:29903 (EPSG:4299 EPSG:29902 gives the same values)
const SNationalGridRef kIrish[] = {
    {53.35, -6.26, 315855.4790, 234718.9297}, {53.5, -8.0, 200000.0000, 250000.0000},
    {54.6, -5.93, 333759.7522, 374395.4796},  {51.9, -8.47, 167652.6932, 72071.2407},
    {55.2, -7.3, 244568.0395, 439436.1256},   {52.26, -9.7, 83940.5417, 113381.8424},
};

TEST(LatLonFmtGridTransMercator, BritishAndIrishAgreeWithProj)
{
    const CLatLonFmtGridTransMercatorBNGNum bng;
    for (const SNationalGridRef& r : kBritish) {
        double n = 0, e = 0;
        bng.GridFromGeo(n, e, pvc::CGeoPoint(r.lat, r.lon));
        EXPECT_NEAR(e, r.easting, 0.002) << r.lat << " " << r.lon;
        EXPECT_NEAR(n, r.northing, 0.002) << r.lat << " " << r.lon;
        // Starting the inverse from PROJ's metres checks it independently of the forward result.
        // The tolerance of 1e-8 degrees is about a millimetre on the ground.
        const pvc::CGeoPoint back = GeoOf(bng, r.northing, r.easting);
        EXPECT_NEAR(back.Lat(), r.lat, 1e-8);
        EXPECT_NEAR(back.Lon(), r.lon, 1e-8);
    }
    // The grid's semi-minor axis is 2 mm shorter than the EPSG ellipsoid's.
    const CLatLonFmtGridTransMercatorINGNum ing;
    for (const SNationalGridRef& r : kIrish) {
        double n = 0, e = 0;
        ing.GridFromGeo(n, e, pvc::CGeoPoint(r.lat, r.lon));
        EXPECT_NEAR(e, r.easting, 0.005) << r.lat << " " << r.lon;
        EXPECT_NEAR(n, r.northing, 0.005) << r.lat << " " << r.lon;
        const pvc::CGeoPoint back = GeoOf(ing, r.northing, r.easting);
        EXPECT_NEAR(back.Lat(), r.lat, 1e-8);
        EXPECT_NEAR(back.Lon(), r.lon, 1e-8);
    }
}

TEST(LatLonFmtGridTransMercator, TrueOriginAndRefusals)
{
    const CProjectionOnly tm(L"t", L"OGB", 6377563.396, 6356256.91, 0.9996012717, 49.0, -2.0, -100000.0,
                                         400000.0);
    double n = 0, e = 0;
    tm.GridFromGeo(n, e, pvc::CGeoPoint(49.0, -2.0));
    // At the true origin both differences are zero, so the false northing and easting must come
    // out exactly, with no rounding tolerance.
    EXPECT_EQ(n, -100000.0);
    EXPECT_EQ(e, 400000.0);
    const pvc::CGeoPoint o = GeoOf(tm, -100000.0, 400000.0);
    EXPECT_NEAR(o.Lat(), 49.0, 1e-12);
    EXPECT_NEAR(o.Lon(), -2.0, 1e-12);
    // More than 60 degrees from the central meridian.
    tm.GridFromGeo(n, e, pvc::CGeoPoint(49.0, 59.0));
    // 59 E is 61 degrees from the central meridian at 2 W, just over the limit. Both outputs
    // receive the refusal value, so a caller may test either one.
    EXPECT_EQ(n, GridRefused);
    EXPECT_EQ(e, GridRefused);
    tm.GridFromGeo(n, e, pvc::CGeoPoint());
    EXPECT_EQ(n, GridRefused);
    // Across the 180th meridian, close to a central meridian at 179 E.
    const CProjectionOnly far(L"f", L"WGE", 6378137.0, 6356752.314245179, 1.0, 0.0, 179.0, 0.0, 0.0);
    // The raw difference -179 - 179 = -358 must be wrapped to +2 degrees, or the point would be
    // refused as too far away. Two degrees of equator are about 222639 m; the tolerance of 200 m
    // covers the 45 m or so that the projection adds at that distance.
    far.GridFromGeo(n, e, pvc::CGeoPoint(0.0, -179.0));
    EXPECT_NEAR(e, 2.0 * 111319.49, 200.0);
    // The northing limit of 11000000 is inclusive. The easting limit applies to the magnitude, so
    // -21000001 is refused as well.
    EXPECT_TRUE(GeoOf(tm, 11000000.0, 0.0).IsDefined());
    EXPECT_TRUE(GeoOf(tm, 11000001.0, 0.0).IsUndefined());
    EXPECT_TRUE(GeoOf(tm, 0.0, -21000001.0).IsUndefined());
}

TEST(LatLonFmtGridTransMercator, IrishRefusalIsNotAGridPoint)
{
    // (0, 0) is the south-west corner of the Irish grid; a refused point must
    // not look like it.
    const CLatLonFmtGridTransMercatorINGNum ing;
    double n = 0, e = 0;
    // This point is on the central meridian, so the 60 degree limit of the plain projection cannot
    // be what refuses it: the Irish grid applies its own, narrower area.
    ing.GridFromGeo(n, e, pvc::CGeoPoint(45.0, -8.0));
    EXPECT_EQ(n, GridRefused);
    EXPECT_EQ(e, GridRefused);
    // The refusal value must also fail the range test, so that code checking only IsInGrid after a
    // conversion still rejects the point.
    EXPECT_FALSE(ing.IsInGrid(n, e));
    // Only 6 degrees east of the central meridian, yet refused.
    ing.GridFromGeo(n, e, pvc::CGeoPoint(53.0, -2.0));
    EXPECT_EQ(e, GridRefused);
}

TEST(LatLonFmtGridTransMercator, TextsOfTheFourForms)
{
    const CLatLonFmtGridTransMercatorBNGNum bngNum;
    const CLatLonFmtGridTransMercatorBNGRef bngRef;
    const CLatLonFmtGridTransMercatorINGNum ingNum;
    const CLatLonFmtGridTransMercatorINGRef ingRef;
    const CLatLonFmtGridTransMercatorINGRefOSI osiRef;
    const CLatLonFmtGridTransMercatorINGNumOSI osiNum;
    // Positions at the centre of the metre cells named in the texts.
    const pvc::CGeoPoint london = GeoOf(bngNum, 180000.5, 530000.5);
    // Texts show whole metres cut off, not rounded. A point on a cell's edge could come back from
    // the two conversions a hair low and print the metre below; the half metre keeps both points
    // clear of that.
    const pvc::CGeoPoint dublin = GeoOf(ingNum, 234671.5, 315904.5);
    // The lat flag shows the northing and the lon flag the easting. British numeric texts pad to
    // seven digits and Irish ones to six. In a reference the letters replace the hundreds of
    // kilometres: easting 315904 and northing 234671 become IO 15904 34671.
    struct {
        const pvcui::CLatLonFormatter& f;
        const pvc::CGeoPoint& p;
        bool lat, lon;
        const wchar_t* text;
    } rows[] = {
        {bngNum, london, true, true, L"0530000 0180000"}, {bngNum, london, true, false, L"0180000"},
        {bngNum, london, false, true, L"0530000"},        {bngRef, london, true, true, L"TQ 30000 80000"},
        {bngRef, london, true, false, L"TQ 80000"},       {bngRef, london, false, false, L"TQ"},
        {ingRef, dublin, true, true, L"IO 15904 34671"},  {ingNum, dublin, true, true, L"315904 234671"},
        {osiRef, dublin, true, true, L"IO 15904 34671"},  {osiNum, dublin, true, true, L"315904 234671"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Text(r.f, r.p, r.lat, r.lon), r.text);
    // A point the grid cannot show gives no text.
    EXPECT_EQ(Text(bngRef, pvc::CGeoPoint(40.0, 0.0)), L"");
    // Arguments are column, then row, counted from the south-west corner of a five by five block
    // lettered from the north-west without I. Dublin's easting 315904 gives column 3 and its
    // northing 234671 row 2, hence the O in its reference.
    EXPECT_EQ(GridSquareLetter(0, 0), L'V');
    EXPECT_EQ(GridSquareLetter(0, 4), L'A');
    EXPECT_EQ(GridSquareLetter(3, 2), L'O');
}

TEST(LatLonFmtGridTransMercator, PartsRoundTripAndLimits)
{
    const CLatLonFmtGridTransMercatorBNGRef bngRef;
    const CLatLonFmtGridTransMercatorBNGNum bngNum;
    const CLatLonFmtGridTransMercatorINGRef ingRef;
    const CLatLonFmtGridTransMercatorINGNum ingNum;
    for (const SNationalGridRef& r : kBritish) {
        const pvc::CGeoPoint p(r.lat, r.lon);
        pvcui::CLatLonFormatter::CParts parts;
        // Some reference points lie where the grid gives no reference, such as the true origin
        // with its negative northing; they have no parts to convert back.
        if (!bngRef.ValueToParts(parts, p))
            continue;
        pvc::CGeoPoint back;
        ASSERT_TRUE(bngRef.PartsToValue(back, parts));
        double n0 = 0, e0 = 0, n1 = 0, e1 = 0;
        bngRef.GridFromGeo(n0, e0, p);
        bngRef.GridFromGeo(n1, e1, back);
        EXPECT_EQ(std::trunc(n0), std::trunc(n1));
        // Parts name a whole metre cell, and PartsToValue returns its centre. The round trip
        // therefore keeps the metre but not the fraction, which becomes 0.5.
        EXPECT_NEAR(n1 - std::trunc(n1), 0.5, 0.01);
        EXPECT_EQ(std::trunc(e0), std::trunc(e1));
    }
    pvcui::CLatLonFormatter::CParts parts;
    pvc::CGeoPoint p;
    parts.Set(P::GridCoordinate3, 400000);
    parts.Set(P::GridCoordinate4, 1300000);
    // The half metre is added before the range test: 1300000 becomes 1300000.5 and falls outside,
    // although 1300000.0 itself counts as inside the grid.
    EXPECT_FALSE(bngNum.PartsToValue(p, parts));
    EXPECT_FALSE(bngNum.IsInGrid(1300000.5, 400000.5));
    // 1299999 passes the grid range; the position found (61.6 N) then lies
    // north of the area, but the point is written.
    parts.Set(P::GridCoordinate4, 1299999);
    EXPECT_TRUE(bngNum.IsInGrid(1299999.5, 400000.5));
    // Callers must go by the return value here: p has been overwritten and is defined even though
    // the conversion failed.
    EXPECT_FALSE(bngNum.PartsToValue(p, parts));
    EXPECT_NEAR(p.Lat(), 61.6, 0.1);

    pvcui::CLatLonFormatter::CParts irish;
    // The Irish numeric form keeps easting and northing in parts 1 and 2, where the British one
    // uses 3 and 4. Each limit is tried alone, with the other coordinate at a value that is
    // accepted.
    irish.Set(P::GridCoordinate1, 200000);
    irish.Set(P::GridCoordinate2, 500000);
    EXPECT_FALSE(ingNum.PartsToValue(p, irish));
    irish.Set(P::GridCoordinate2, 250000);
    irish.Set(P::GridCoordinate1, 400000);
    EXPECT_FALSE(ingNum.PartsToValue(p, irish));
    irish.Set(P::GridCoordinate1, 200000);
    ASSERT_TRUE(ingNum.PartsToValue(p, irish));
    // 200000, 250000 is the Irish true origin at 53.5 N. The tolerance of 1e-4 degrees, about 11
    // m, easily covers the half metre added to reach the cell's centre.
    EXPECT_NEAR(p.Lat(), 53.5, 1e-4);

    // Parts never set (an unread text) and absurd values are refused, not
    // computed with.
    pvcui::CLatLonFormatter::CParts empty;
    EXPECT_FALSE(ingRef.PartsToValue(p, empty));
    pvcui::CLatLonFormatter::CParts wild;
    // These values sit at the ends of a 32-bit int, where scaling or adding in int would overflow,
    // so they have to be rejected before any arithmetic.
    wild.Set(P::GridSquare2, 2147483647);
    wild.Set(P::GridReferenceDigits1, -2147483647);
    wild.Set(P::GridReferenceDigits2, 2147483647);
    EXPECT_FALSE(bngRef.PartsToValue(p, wild));
}

TEST(LatLonFmtGridTransMercator, AreaTests)
{
    const CLatLonFmtGridTransMercatorBNGRef bng;
    // Inside the box 49..61 N, 10 W..3 E but south of the cut-off line.
    EXPECT_FALSE(CLatLonFmtGridTransMercatorOSGB::IsInArea(pvc::CGeoPoint(50.5, 1.0)));
    // The validity test has to respect the slanted cut-off as well as the latitude and longitude
    // box.
    EXPECT_FALSE(bng.IsValidAt(pvc::CGeoPoint(50.5, 1.0)));
    EXPECT_TRUE(bng.IsValidAt(pvc::CGeoPoint(51.5, -0.1)));
    EXPECT_FALSE(bng.IsValidAt(pvc::CGeoPoint(53.35, -6.26)));   // Dublin: west of the cut line
    // A grid point on a polygon edge counts as inside.
    EXPECT_TRUE(bng.IsInGrid(0.0, 400000.0));
    // Arguments are northing, then easting. This is a corner of the range, and one metre further
    // north is already outside.
    EXPECT_TRUE(bng.IsInGrid(1300000.0, 800000.0));
    EXPECT_FALSE(bng.IsInGrid(1300001.0, 800000.0));

    const CLatLonFmtGridTransMercatorINGRef ing;
    EXPECT_TRUE(ing.IsValidAt(pvc::CGeoPoint(53.35, -6.26)));
    EXPECT_FALSE(ing.IsValidAt(pvc::CGeoPoint(54.5, -4.8)));    // east of 5 W
    EXPECT_FALSE(ing.IsInGrid(100000.0, 399000.0));             // east of the polygon's cut
    // A point on the southern edge, at northing 0, is inside, in line with the British edges
    // above.
    EXPECT_TRUE(ing.IsInGrid(0.0, 218548.0));

    EXPECT_TRUE(bng.SupportsDatum(L"OGB"));
    // Datum identifiers are compared with regard to case.
    EXPECT_FALSE(bng.SupportsDatum(L"ogb"));
    const CLatLonFmtGridTransMercatorINGRefOSI osi;
    EXPECT_TRUE(osi.SupportsDatum(L"OSI"));
    // The two Irish families share coordinates in the text test but not a datum: each accepts its
    // own identifier, so a position on the other datum is not taken as if it were on this one.
    EXPECT_FALSE(osi.SupportsDatum(L"IRL"));
    EXPECT_TRUE(ing.SupportsDatum(L"IRL"));
}

TEST(LatLonFmtGridTransMercator, NamesLayoutsAndDefaultParts)
{
    const CLatLonFmtGridTransMercatorBNGNum bngNum;
    const CLatLonFmtGridTransMercatorBNGRef bngRef;
    const CLatLonFmtGridTransMercatorINGNum ingNum;
    const CLatLonFmtGridTransMercatorINGRef ingRef;
    EXPECT_EQ(bngNum.Name(), L"British National Grid (Numeric)");
    EXPECT_EQ(bngRef.Name(), L"British National Grid");
    EXPECT_EQ(ingNum.Name(), L"Irish National Grid (Numeric)");
    EXPECT_EQ(ingRef.Name(), L"Irish National Grid");
    EXPECT_EQ(CLatLonFmtGridTransMercatorINGNumOSI().Name(), L"Ord Svy of Ireland Grid (Numeric)");
    EXPECT_EQ(CLatLonFmtGridTransMercatorINGRefOSI().Name(), L"Ord Svy of Ireland Grid");
    // Plain numbers are used on purpose in these checks: renumbering the part types would still
    // compile, but would fail here.
    EXPECT_EQ(bngNum.DefaultPart(), 210);
    EXPECT_EQ(bngRef.DefaultPart(), 206);
    EXPECT_EQ(ingNum.DefaultPart(), 208);
    EXPECT_EQ(ingRef.DefaultPart(), 206);
    EXPECT_TRUE(bngRef.IsNationalGrid());

    pvcui::CLatLonFormatter::CA words;
    ingRef.Layout(words);
    // The words follow the text "IO 15904 34671": a fixed I, one square letter, space, easting
    // digits, space, northing digits. The default part, 206, is the last of them.
    ASSERT_EQ(words.size(), 6u);
    EXPECT_EQ(words[0].PartType, 217);
    EXPECT_EQ(words[0].Text, L"I");
    EXPECT_EQ(words[1].PartType, 202);
    EXPECT_EQ(words[3].PartType, 205);
    EXPECT_EQ(words[5].PartType, 206);
    pvcui::CLatLonFormatter::CA b;
    bngRef.Layout(b);
    // One word fewer than the Irish layout, because both British square letters, as in TQ, form a
    // single part.
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[0].PartType, 203);
    EXPECT_EQ(b[1].Text, L" ");
}

TEST(LatLonFmtGridTransMercator, PersistRoundTrip)
{
    CLatLonFmtGridTransMercatorINGRef source;
    qvx::CProfileString out;
    source.Persist(out, true);
    out.Flush();
    const std::wstring text = out.ReadValue();
    // The 27 characters end at the first digit of the semi-major axis, so this check covers the
    // order of the leading fields without depending on how decimals are printed.
    EXPECT_EQ(text.substr(0, 27), L"Irish National Grid,IRL,1,6");

    // Reading replaces all nine members of another grid.
    CProjectionOnly target(L"x", L"y", 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0);
    // The target was built with other values for the name, datum, axes, scale factor and origin,
    // so whatever matches the source afterwards must have come from the record.
    qvx::CProfileString in(text);
    target.Persist(in, false);
    EXPECT_EQ(target.Name(), L"Irish National Grid");
    EXPECT_EQ(target.DatumId(), L"IRL");
    // Exact comparison is intended, here and for the projected coordinates: the text must carry
    // enough digits to restore the same doubles.
    EXPECT_EQ(target.ScaleFactor(), 1.000035);
    pvc::CGeoPoint o;
    target.Origin(o);
    EXPECT_EQ(o.Lat(), 53.5);
    EXPECT_EQ(o.Lon(), -8.0);
    double n1 = 0, e1 = 0, n2 = 0, e2 = 0;
    source.GridFromGeo(n1, e1, pvc::CGeoPoint(53.35, -6.26));
    target.GridFromGeo(n2, e2, pvc::CGeoPoint(53.35, -6.26));
    EXPECT_EQ(n1, n2);
    EXPECT_EQ(e1, e2);
    // Writing the target again must give the same text, which also covers the members not compared
    // one by one above.
    EXPECT_EQ(DefinitionText(target), text);
}
