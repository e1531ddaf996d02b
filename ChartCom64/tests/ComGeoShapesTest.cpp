// The geographic line, area and rectangle objects and the pixel value
// objects: the creatable ones made by their ProgIDs from the real library
// as a client makes them, the collections only the SDK makes (and the
// SDK's own operations) in process.
#include "ComTestSupport.h"
#include "com/ChartComModule.h"
#include "com/GeoArea.h"
#include "com/GeoLine.h"
#include "com/GeoPoint.h"
#include "com/GeoRect.h"
#include "com/PixelValues.h"

#include <ChartCom64.h>

#include <plat/com/Client.h>
#include <plat/com/ComPtr.h>
#include <plat/com/ErrorInfo.h>
#include <plat/Text.h>

#include <pvc/GeoPoint.h>
#include <pvc/GeoRect.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace com_geo_shapes_test {

using namespace plat::com;

// Lengths agree with the reference tools within a millimetre, bearings
// within a microdegree.
constexpr double kMetres = 1e-3;
// Over 1000 km a bearing wrong by this much moves the end sideways by about 17 mm, so bearings are
// held less tightly than lengths.
constexpr double kDegrees = 1e-6;
// Degrees of longitude per metre along the equator (a = 6378137 m).
constexpr double kEquatorDegreesPerMetre = 180.0 / (M_PI * 6378137.0);

// The distance between two nearby positions in metres, near enough to
// check millimetres.
double Apart(double lat1, double lon1, double lat2, double lon2)
{
    // Degrees are turned into metres on a flat patch, with longitude shrunk by the cosine of the
    // first latitude. 1e-8 degrees of latitude come to about 1.1 mm. Longitudes are subtracted
    // without wrapping, so two positions on either side of 180 degrees would seem far apart.
    const double north = (lat2 - lat1) * 111132.0;
    const double east = (lon2 - lon1) * 111320.0 * std::cos(lat1 * M_PI / 180.0);
    return std::hypot(north, east);
}

// The makers go through the ProgIDs, so these tests see what a client sees: interfaces and
// HRESULTs, not the classes behind them. The in-process tests at the end reach the classes
// directly.
class ComGeoShapes : public com_test_support::ComObjectsTest {
protected:
    static CComPtr<IGeoLine> MakeLine() { return Make<IGeoLine>(L"ChartCom.GeoLine", IID_IGeoLine); }
    static CComPtr<IGeoArea> MakeArea() { return Make<IGeoArea>(L"ChartCom.GeoArea", IID_IGeoArea); }
    static CComPtr<IGeoPoint> MakePoint(double lat, double lon)
    {
        // The results of the two puts are not checked here; a refused latitude or longitude would
        // show up later as a wrong position.
        CComPtr<IGeoPoint> point = Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint);
        point->put_Lat(lat);
        point->put_Lon(lon);
        return point;
    }

    // The start and end bearings are kept apart because they differ on a great circle; on a rhumb
    // line they are the same.
    struct SMeasured {
        double length = 0, start = 0, end = 0;
    };
    // The three values come from separate calls on the line as it stands, so a test has to call
    // this again after moving an end or changing the type.
    static SMeasured Measure(IGeoLine& line)
    {
        SMeasured m;
        EXPECT_EQ(line.get_LengthInMetres(&m.length), S_OK);
        EXPECT_EQ(line.get_BearingStart(&m.start), S_OK);
        EXPECT_EQ(line.get_BearingEnd(&m.end), S_OK);
        return m;
    }
    // Returned as a pair so that a test can compare both coordinates in one check, and exactly,
    // without a tolerance.
    static std::pair<double, double> LatLon(IGeoPoint& point)
    {
        double lat = 0, lon = 0;
        EXPECT_EQ(point.get_Lat(&lat), S_OK);
        EXPECT_EQ(point.get_Lon(&lon), S_OK);
        return {lat, lon};
    }
    // A null BSTR and an empty one both mean an empty string in COM. Here null gets its own text,
    // so a property expected to give an empty string fails if it hands out null.
    static std::wstring Text(HRESULT hr, const CComBSTR& text)
    {
        EXPECT_EQ(hr, S_OK);
        return static_cast<BSTR>(text) ? text.Text() : L"<null>";
    }
    static std::wstring PointsText(IGeoArea& area)
    {
        CComBSTR text;
        // The call that fills the text and the text itself are arguments of one call, and their
        // order of evaluation is not fixed. It works because Text takes the string by reference
        // and reads it after both are evaluated; passed by value, it could be copied while still
        // empty.
        return Text(area.get_PointsString(&text), text);
    }
    static std::wstring CornersText(IGeoArea& area)
    {
        CComBSTR text;
        return Text(area.get_RoundedCornersString(&text), text);
    }
    static int32_t CountOf(IGeoPoints& points)
    {
        // Starts at -1 so that a count left unwritten is not taken for an empty collection.
        int32_t count = -1;
        EXPECT_EQ(points.get_Count(&count), S_OK);
        return count;
    }
    static CComPtr<IGeoPoints> PointsOf(IGeoArea& area)
    {
        CComPtr<IGeoPoints> points;
        EXPECT_EQ(area.get_Points(&points), S_OK);
        EXPECT_TRUE(points);
        return points;
    }
};

TEST_F(ComGeoShapes, ANewLineRunsFromZeroZeroToZeroZeroAsARhumbLine)
{
    CComPtr<IGeoLine> line = MakeLine();
    ASSERT_TRUE(line);
    CComPtr<IGeoPoint> p1, p2;
    ASSERT_EQ(line->get_Point1(&p1), S_OK);
    ASSERT_EQ(line->get_Point2(&p2), S_OK);
    EXPECT_NE(p1.Get(), p2.Get()) << "two point objects of its own";
    EXPECT_EQ(LatLon(*p1.Get()), (std::pair<double, double>{0, 0}));
    EXPECT_EQ(LatLon(*p2.Get()), (std::pair<double, double>{0, 0}));
    // Starts as the other type, so that GL_Rhumb has to come from the line.
    GeoLineType type = GL_GreatCircle;
    ASSERT_EQ(line->get_LineType(&type), S_OK);
    EXPECT_EQ(type, GL_Rhumb);
    const SMeasured m = Measure(*line.Get());
    EXPECT_EQ(m.length, 0.0);
    // A line of no length has no defined bearing, so no particular value is demanded, just the
    // same one at both ends.
    EXPECT_EQ(m.start, m.end) << "no direction to turn round";
    EXPECT_EQ(line->get_LengthInMetres(nullptr), E_POINTER);
}

// Lengths and bearings of legs against GeographicLib's tools:
//   echo "lat1 lon1 lat2 lon2" | GeodSolve -i -p 9   (azi1 azi2 s12)
//   echo "lat1 lon1 lat2 lon2" | RhumbSolve -i -p 9  (azi12 s12)
// GeodSolve's azimuths are taken into [0, 360).
TEST_F(ComGeoShapes, LinesMeasureLegsAsTheGeodesicAndRhumbToolsDo)
{
    // Great circle columns have a bearing for either end, while the rhumb columns have one for
    // both. Lengths are in metres and bearings in degrees.
    struct SLeg {
        const char* what;
        double lat1, lon1, lat2, lon2;
        double gcStart, gcEnd, gcLength;
        double rhumbBearing, rhumbLength;
    };
    // Along the parallel at 50 degrees the great circle sets out at 82.3 degrees, bends towards
    // the pole, arrives at 97.7 and saves about 4.3 km over the rhumb line, which holds 90. The
    // leg across 180 degrees has to take the short way, 50.9 degrees of longitude, not 309.1. The
    // leg to the pole expects a bearing of 0 itself: 359.9999999 would fail, as EXPECT_NEAR does
    // not wrap round.
    const SLeg legs[] = {
        {"along the equator", 0, 0, 0, 90, 90.0, 90.0, 10018754.171394622, 90.0, 10018754.171394620},
        {"along a parallel", 50, -10, 50, 10, 82.30728240349612, 97.69271759650388, 1429625.278276833, 90.0,
         1433915.072320060},
        {"long", 51.5, -0.1, 40.7, -74.0, 288.37537976332749, 231.23648494798812, 5587819.517384282,
         258.08107753880256, 5812568.388832173},
        {"nearly antipodal", 0, 0, 0.5, 179.5, 25.67187286829188, 154.32708546994161, 19936288.578965314,
         89.84146850530891, 19981673.163012270},
        {"across 180 degrees", -33.9, 151.2, 21.3, -157.9, 49.14506251456478, 42.39419974072326,
         8148645.001483805, 41.50314272673812, 8156901.887641834},
        {"ending at a pole", 60, 10, 90, 10, 0.0, 0.0, 3347892.909822211, 0.0, 3347892.909822211},
        {"across the equator", 10, -30, -20, -10, 146.57624553754152, 144.75285656768580, 3976747.636208527,
         146.54847100983892, 3977001.667821084},
    };
    for (const SLeg& leg : legs) {
        SCOPED_TRACE(leg.what);
        CComPtr<IGeoLine> line = MakeLine();
        ASSERT_EQ(line->SetPoint1(leg.lat1, leg.lon1), S_OK);
        ASSERT_EQ(line->SetPoint2(leg.lat2, leg.lon2), S_OK);
        // A new line is a rhumb line, so this measures one without setting the type.
        const SMeasured rhumb = Measure(*line.Get());
        EXPECT_NEAR(rhumb.length, leg.rhumbLength, kMetres);
        EXPECT_NEAR(rhumb.start, leg.rhumbBearing, kDegrees);
        EXPECT_NEAR(rhumb.end, leg.rhumbBearing, kDegrees) << "a rhumb line keeps its bearing";
        // The same object is measured again with its ends unmoved. The values kept from the rhumb
        // line must not survive the change of type, or the checks below would see them.
        ASSERT_EQ(line->put_LineType(GL_GreatCircle), S_OK);
        const SMeasured gc = Measure(*line.Get());
        EXPECT_NEAR(gc.length, leg.gcLength, kMetres);
        EXPECT_NEAR(gc.start, leg.gcStart, kDegrees);
        EXPECT_NEAR(gc.end, leg.gcEnd, kDegrees);
    }
}

TEST_F(ComGeoShapes, AnUnknownLineTypeMeasuresAsARhumbLine)
{
    CComPtr<IGeoLine> line = MakeLine();
    ASSERT_EQ(line->SetPoint1(50, -10), S_OK);
    ASSERT_EQ(line->SetPoint2(50, 10), S_OK);
    ASSERT_EQ(line->put_LineType(static_cast<GeoLineType>(7)), S_OK);
    GeoLineType type = GL_Rhumb;
    ASSERT_EQ(line->get_LineType(&type), S_OK);
    // Reading back the 7 shows that the stored value is left alone; treating it as a rhumb line
    // happens when the line is measured.
    EXPECT_EQ(int(type), 7) << "stored unchecked";
    // The same leg as a great circle would be 1429625 m, so the length tells clearly which way it
    // was measured.
    EXPECT_NEAR(Measure(*line.Get()).length, 1433915.072320060, kMetres);
}

TEST_F(ComGeoShapes, LinesShareTheirEndPointsAndNoticeMovesBeyondFiveMillimetres)
{
    CComPtr<IGeoLine> line = MakeLine();
    ASSERT_EQ(line->put_LineType(GL_GreatCircle), S_OK);
    CComPtr<IGeoPoint> end = MakePoint(0, 90);
    ASSERT_EQ(line->put_Point2(end.Get()), S_OK);
    CComPtr<IGeoPoint> held;
    ASSERT_EQ(line->get_Point2(&held), S_OK);
    EXPECT_EQ(held.Get(), end.Get()) << "the given object itself";
    // Kept as the exact double returned, because the next check asks for that very value again.
    const double before = Measure(*line.Get()).length;
    EXPECT_NEAR(before, 10018754.171394622, kMetres);

    // Along the equator the geodesic is the equator: a metre east is a metre longer.
    end->put_Lon(90 + 0.003 * kEquatorDegreesPerMetre);
    // Compared exactly: the line hands out the length it already has. A new calculation would give
    // one about 3 mm longer and fail.
    EXPECT_EQ(Measure(*line.Get()).length, before) << "3 mm is within the tolerance";
    end->put_Lon(90 + 1.0 * kEquatorDegreesPerMetre);
    // One metre is beyond the tolerance, so the line measures again although nobody told it that
    // its point had moved.
    EXPECT_NEAR(Measure(*line.Get()).length, before + 1.0, kMetres);

    // SetPoint1 puts a new object in place and leaves the old one as it was.
    CComPtr<IGeoPoint> oldStart;
    // The old start is held here, so it stays alive after being replaced and can be checked for
    // changes.
    ASSERT_EQ(line->get_Point1(&oldStart), S_OK);
    // A client that shares the old start with other lines is not affected by this; moving the
    // shared point itself takes put_Lat and put_Lon on it.
    ASSERT_EQ(line->SetPoint1(10, 20), S_OK);
    CComPtr<IGeoPoint> newStart;
    ASSERT_EQ(line->get_Point1(&newStart), S_OK);
    EXPECT_NE(newStart.Get(), oldStart.Get());
    EXPECT_EQ(LatLon(*oldStart.Get()), (std::pair<double, double>{0, 0}));
    EXPECT_EQ(LatLon(*newStart.Get()), (std::pair<double, double>{10, 20}));

    // Null points change nothing.
    EXPECT_EQ(line->put_Point1(nullptr), E_INVALIDARG);
    EXPECT_EQ(line->put_Point2(nullptr), E_INVALIDARG);
    CComPtr<IGeoPoint> still;
    ASSERT_EQ(line->get_Point1(&still), S_OK);
    EXPECT_EQ(still.Get(), newStart.Get());

    // An end without a position has no length rather than a made-up one.
    end->put_Lat(std::nan(""));
    // A missing position has to count as a move. Its distance from the last one is NaN, which is
    // not greater than any tolerance, so a plain comparison would leave the old length in place.
    EXPECT_TRUE(std::isnan(Measure(*line.Get()).length));
}

// The direct problem against GeographicLib's tools:
//   echo "50.5 -1.25 -30 1000000" | GeodSolve -p 9   (lat2 lon2 azi2)
//   echo "50.5 -1.25 -30 1000000" | RhumbSolve -p 9  (lat2 lon2)
TEST_F(ComGeoShapes, LinesMadeFromABearingAndALengthEndWhereTheToolsSay)
{
    // The start, the bearing of -30 and the length of 1000 km are the same for both rows; what
    // differs is the type and the end it leads to.
    struct SCase {
        GeoLineType type;
        double lat2, lon2, endBearing;
    };
    // GeodSolve gives its azimuths from -180 to 180, so the end bearing of -36.88 is written as
    // 360 minus it. The rhumb line arrives as it left, at -30, which is 330.
    const SCase cases[] = {
        {GL_GreatCircle, 58.01488725192475, -9.70518456526713, 360.0 - 36.88168845972698},
        {GL_Rhumb, 58.28018208056161, -8.97620266492265, 330.0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(int(c.type));
        CComPtr<IGeoLine> line = MakeLine();
        CComPtr<IGeoPoint> start = MakePoint(50.5, -1.25);
        ASSERT_EQ(line->CreateFromBearingAndLength(c.type, start.Get(), -30, 1000000), S_OK);
        CComPtr<IGeoPoint> p1, p2;
        ASSERT_EQ(line->get_Point1(&p1), S_OK);
        ASSERT_EQ(line->get_Point2(&p2), S_OK);
        EXPECT_EQ(p1.Get(), start.Get()) << "the start is shared, not copied";
        const auto [lat2, lon2] = LatLon(*p2.Get());
        // The ends are compared by their distance in metres, since the same error in degrees of
        // longitude means less ground the further the point is from the equator.
        EXPECT_LT(Apart(c.lat2, c.lon2, lat2, lon2), kMetres);
        // Starts at a value that is neither type, so that both rows need a real answer.
        GeoLineType type = static_cast<GeoLineType>(-1);
        ASSERT_EQ(line->get_LineType(&type), S_OK);
        EXPECT_EQ(type, c.type);
        // Recomputed from the two ends, they agree with what was given.
        const SMeasured m = Measure(*line.Get());
        EXPECT_NEAR(m.length, 1000000, kMetres);
        EXPECT_NEAR(m.start, 330, kDegrees) << "the bearing taken into [0, 360)";
        EXPECT_NEAR(m.end, c.endBearing, kDegrees);
    }

    CComPtr<IGeoLine> line = MakeLine();
    CComPtr<IGeoPoint> start = MakePoint(50.5, -1.25);
    // The start point held before the refused calls; the check below looks for this very object,
    // not merely for an equal position.
    CComPtr<IGeoPoint> before;
    ASSERT_EQ(line->get_Point1(&before), S_OK);
    // An unknown type is refused here, while put_LineType stores it unchecked: making a line has
    // to know which problem to solve.
    EXPECT_EQ(line->CreateFromBearingAndLength(static_cast<GeoLineType>(2), start.Get(), 30, 1000), E_INVALIDARG);
    EXPECT_EQ(line->CreateFromBearingAndLength(GL_Rhumb, nullptr, 30, 1000), E_INVALIDARG);
    // A rhumb line cannot pass the pole.
    EXPECT_EQ(line->CreateFromBearingAndLength(GL_Rhumb, start.Get(), 0, 5000000), E_INVALIDARG);
    CComPtr<IGeoPoint> after;
    ASSERT_EQ(line->get_Point1(&after), S_OK);
    EXPECT_EQ(after.Get(), before.Get()) << "a refused call changes nothing";
    // Both ends are still at 0, 0, so none of the refused calls got as far as placing a point.
    EXPECT_EQ(Measure(*line.Get()).length, 0.0);
}

TEST_F(ComGeoShapes, ANewAreaIsAnEmptyRhumbArea)
{
    CComPtr<IGeoArea> area = MakeArea();
    ASSERT_TRUE(area);
    EXPECT_EQ(CountOf(*PointsOf(*area.Get()).Get()), 0);
    GeoLineType type = GL_GreatCircle;
    ASSERT_EQ(area->get_LineType(&type), S_OK);
    EXPECT_EQ(type, GL_Rhumb);
    EXPECT_EQ(PointsText(*area.Get()), L"");
    EXPECT_EQ(CornersText(*area.Get()), L"");
    // The first collection is held while the second is fetched. If it were released first, a newly
    // made one could turn up at the same address and pass for it.
    CComPtr<IGeoPoints> again = PointsOf(*area.Get());
    EXPECT_EQ(again.Get(), PointsOf(*area.Get()).Get()) << "the same collection each time";
}

TEST_F(ComGeoShapes, AreasReadTheirVerticesFromText)
{
    struct SCase {
        const wchar_t* text;
        int32_t count;
        const wchar_t* readBack;
    };
    // White space, including single line ends, separates the vertices, and text without both a
    // latitude and a longitude is dropped. So a lone 50.5 disappears, and "50.5, -1.25" falls into
    // two useless halves. A doubled comma counts as one, and a longitude that is no number reads
    // as 0. A latitude of 100 goes over the pole: 180 - 100 = 80 on the opposite meridian, 10 -
    // 180 = -170.
    const SCase cases[] = {
        {L"50.5,-1.25 50.6,-1.3", 2, L"50.5000000,-1.2500000 50.6000000,-1.3000000"},
        {L"50.5,-1.25 50.5 50.6,-1.3", 2, L"50.5000000,-1.2500000 50.6000000,-1.3000000"},
        {L"50.5, -1.25 50.6,-1.3", 1, L"50.6000000,-1.3000000"},
        {L"  50.5,-1.25\r\n50.6,,-1.3\r10,x\n", 3, L"50.5000000,-1.2500000 50.6000000,-1.3000000 10.0000000,0.0000000"},
        {L"100,10", 1, L"80.0000000,-170.0000000"},
        {L"", 0, L""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(plat::text::ToUtf8(c.text));
        CComPtr<IGeoArea> area = MakeArea();
        ASSERT_EQ(area->put_PointsString(CComBSTR(c.text)), S_OK);
        EXPECT_EQ(CountOf(*PointsOf(*area.Get()).Get()), c.count);
        // The text comes back in a fixed form with seven decimals and single spaces, so it matches
        // the input by position and not letter by letter.
        EXPECT_EQ(PointsText(*area.Get()), c.readBack);
    }
}

TEST_F(ComGeoShapes, AnAreaTextWithAnImpossiblePositionLeavesTheArea)
{
    CComPtr<IGeoArea> area = MakeArea();
    ASSERT_EQ(area->put_PointsString(CComBSTR(L"50.5,-1.25 50.6,-1.3")), S_OK);
    // Held to tell afterwards whether the area still has the same collection or one that merely
    // looks the same.
    CComPtr<IGeoPoints> taken = PointsOf(*area.Get());

    // The position in the middle is the bad one: neither the vertex before it nor the one after
    // may reach the area. A longitude of 1000 is refused, while a latitude of 100 is folded over
    // the pole.
    EXPECT_EQ(area->put_PointsString(CComBSTR(L"1,2 0,1000 3,4")), E_INVALIDARG);
    const std::optional<CErrorInfo> info = GetErrorInfo();
    // ASSERT, because the lines after it read through the optional.
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->description, L"Invalid position 0,1000");
    EXPECT_EQ(info->source, L"ChartCom.GeoArea.3");
    EXPECT_EQ(info->guid, IID_IGeoArea);
    EXPECT_EQ(PointsOf(*area.Get()).Get(), taken.Get());
    EXPECT_EQ(PointsText(*area.Get()), L"50.5000000,-1.2500000 50.6000000,-1.3000000");

    // A successful text puts a new collection in place; the one taken keeps its points.
    ASSERT_EQ(area->put_PointsString(CComBSTR(L"1,2")), S_OK);
    // A client that took the collection earlier no longer sees the area's vertices after a new
    // text and has to fetch it again.
    EXPECT_NE(PointsOf(*area.Get()).Get(), taken.Get());
    EXPECT_EQ(CountOf(*taken.Get()), 2);
    EXPECT_EQ(CountOf(*PointsOf(*area.Get()).Get()), 1);
}

TEST_F(ComGeoShapes, AreasAdoptTheClientsCollectionAndLeaveOutPointsWithoutPosition)
{
    CComPtr<IGeoArea> area = MakeArea();
    CComPtr<IGeoPoints> points = Make<IGeoPoints>(L"ChartCom.GeoPoints", IID_IGeoPoints);
    // The collection is put while still empty and filled afterwards, so the vertices below can
    // reach the area only if it holds this object and not a copy.
    ASSERT_EQ(area->put_Points(points.Get()), S_OK);
    EXPECT_EQ(PointsOf(*area.Get()).Get(), points.Get());
    ASSERT_EQ(points->AddLatLon(50.5, -1.25), S_OK);
    // A new point has no position until it is given one, unlike the end points of a new line,
    // which are at 0, 0.
    CComPtr<IGeoPoint> nowhere = Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint);
    ASSERT_EQ(points->Add(nowhere.Get()), S_OK);
    ASSERT_EQ(points->AddLatLon(-10, 170), S_OK);
    // The collection holds three points and the text shows two: the one without a position stays
    // in the collection and is passed over when the area is read.
    EXPECT_EQ(PointsText(*area.Get()), L"50.5000000,-1.2500000 -10.0000000,170.0000000");
    EXPECT_EQ(area->put_Points(nullptr), E_INVALIDARG);
    EXPECT_EQ(PointsOf(*area.Get()).Get(), points.Get());

    // Stored unchecked, as on a line.
    ASSERT_EQ(area->put_LineType(static_cast<GeoLineType>(9)), S_OK);
    GeoLineType type = GL_Rhumb;
    ASSERT_EQ(area->get_LineType(&type), S_OK);
    EXPECT_EQ(int(type), 9);
}

// A null point is refused, so the collection never answers an index with
// S_OK and no point, and copies and areas see only points.
TEST_F(ComGeoShapes, PointCollectionsRefuseANullPoint)
{
    CComPtr<IGeoPoints> points = Make<IGeoPoints>(L"ChartCom.GeoPoints", IID_IGeoPoints);
    ASSERT_EQ(points->AddLatLon(20.87, -156.68), S_OK);
    EXPECT_EQ(points->Add(nullptr), E_INVALIDARG);
    const std::optional<CErrorInfo> info = GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->source, L"ChartCom.GeoPoints.3");
    // The refused point has not been counted, so the valid indexes are still just 1.
    EXPECT_EQ(CountOf(*points.Get()), 1);
    CComPtr<IGeoPoints> copy;
    ASSERT_EQ(points->Copy(&copy), S_OK);
    EXPECT_EQ(CountOf(*copy.Get()), 1);
    // Indexes count from 1, so 2 is the place the null point would have had.
    CComVariant second(int32_t{2});
    CComPtr<IGeoPoint> item;
    EXPECT_EQ(points->get_Item(second, &item), E_FAIL) << "there is no second point";
    EXPECT_FALSE(item);
}

TEST_F(ComGeoShapes, RoundedCornersReadAsIntegersInTheirOwnBase)
{
    // 0x10 is read as hexadecimal, 16, but a leading zero does not mean octal: 010 is 10. Text
    // that is not wholly an integer gives 0, so 1.5 does not become 1. 99999999999 is beyond the
    // 32-bit limit of 2147483647 and gives 0 too. A corner that cannot be read keeps its place in
    // the list, so those after it do not move up.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"0x10 010 abc", L"16 10 0"},
        {L"  3   -2 0 007 ", L"3 -2 0 7"},
        {L"1.5 99999999999 -010", L"0 0 -10"},
        {L"", L""},
    };
    CComPtr<IGeoArea> area = MakeArea();
    // One area serves for all rows, so every text has to replace the corners of the one before.
    // The empty text last has to clear them.
    for (const auto& [text, readBack] : cases) {
        SCOPED_TRACE(plat::text::ToUtf8(text));
        ASSERT_EQ(area->put_RoundedCornersString(CComBSTR(text)), S_OK);
        EXPECT_EQ(CornersText(*area.Get()), readBack);
    }
}

TEST_F(ComGeoShapes, RectanglesAndPixelValuesStoreWhatTheyAreGiven)
{
    CComPtr<IGeoRect> rect = Make<IGeoRect>(L"ChartCom.GeoRect", IID_IGeoRect);
    // Starts at -1, since the expected default of 0 would otherwise be there without any call.
    double latN = -1, latS = -1, lonE = -1, lonW = -1;
    ASSERT_EQ(rect->get_LatN(&latN), S_OK);
    ASSERT_EQ(rect->get_LatS(&latS), S_OK);
    ASSERT_EQ(rect->get_LonE(&lonE), S_OK);
    ASSERT_EQ(rect->get_LonW(&lonW), S_OK);
    EXPECT_EQ((std::vector<double>{latN, latS, lonE, lonW}), (std::vector<double>{0, 0, 0, 0}));
    // None of this is corrected: the north is beyond the pole and below the south, and the east is
    // below -180. An area's text would fold such a latitude, so users of a rectangle have to bring
    // the values into range themselves.
    ASSERT_EQ(rect->put_LatN(100), S_OK);
    ASSERT_EQ(rect->put_LatS(120), S_OK);
    ASSERT_EQ(rect->put_LonE(-190), S_OK);
    ASSERT_EQ(rect->put_LonW(5), S_OK);
    rect->get_LatN(&latN);
    rect->get_LatS(&latS);
    rect->get_LonE(&lonE);
    rect->get_LonW(&lonW);
    EXPECT_EQ((std::vector<double>{latN, latS, lonE, lonW}), (std::vector<double>{100, 120, -190, 5}));

    CComPtr<IPixelPoint> point = Make<IPixelPoint>(L"ChartCom.PixelPoint", IID_IPixelPoint);
    float x = -1, y = -1;
    ASSERT_EQ(point->get_X(&x), S_OK);
    ASSERT_EQ(point->get_Y(&y), S_OK);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    // Both values are exact in binary, so they can be compared without a tolerance.
    ASSERT_EQ(point->put_X(12.375f), S_OK);
    ASSERT_EQ(point->put_Y(-0.5f), S_OK);
    point->get_X(&x);
    point->get_Y(&y);
    EXPECT_EQ(x, 12.375f) << "a fractional pixel";
    EXPECT_EQ(y, -0.5f);
    EXPECT_EQ(point->get_X(nullptr), E_POINTER);

    CComPtr<IPixelRect> pixels = Make<IPixelRect>(L"ChartCom.PixelRect", IID_IPixelRect);
    int32_t left = -1, top = -1, width = -1, height = -1;
    pixels->get_Left(&left);
    pixels->get_Top(&top);
    pixels->get_Width(&width);
    pixels->get_Height(&height);
    EXPECT_EQ((std::vector<int32_t>{left, top, width, height}), (std::vector<int32_t>{0, 0, 0, 0}));
    ASSERT_EQ(pixels->put_Left(-3), S_OK);
    ASSERT_EQ(pixels->put_Top(7), S_OK);
    // A negative width is stored as it is; code that uses the rectangle cannot take it as
    // positive.
    ASSERT_EQ(pixels->put_Width(-5), S_OK);
    ASSERT_EQ(pixels->put_Height(40), S_OK);
    pixels->get_Left(&left);
    pixels->get_Top(&top);
    pixels->get_Width(&width);
    pixels->get_Height(&height);
    EXPECT_EQ((std::vector<int32_t>{left, top, width, height}), (std::vector<int32_t>{-3, 7, -5, 40}));

    CComPtr<IPixelSize> size = Make<IPixelSize>(L"ChartCom.PixelSize", IID_IPixelSize);
    // The variables still hold -5 and 40 from the rectangle, so the zeros have to be written by
    // the size object.
    size->get_Width(&width);
    size->get_Height(&height);
    EXPECT_EQ((std::vector<int32_t>{width, height}), (std::vector<int32_t>{0, 0}));
    ASSERT_EQ(size->put_Width(-5), S_OK);
    ASSERT_EQ(size->put_Height(600), S_OK);
    size->get_Width(&width);
    size->get_Height(&height);
    EXPECT_EQ((std::vector<int32_t>{width, height}), (std::vector<int32_t>{-5, 600}));
}

TEST_F(ComGeoShapes, PixelCollectionsAreNotCreatable)
{
    for (const wchar_t* progId : {L"ChartCom.PixelPoints", L"ChartCom.PolyLines", L"ChartCom.PolyAreas"}) {
        GUID clsid{};
        // The ProgID itself is unknown, so a client fails at the lookup and never gets a CLSID to
        // create from.
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), CO_E_CLASSSTRING) << plat::text::ToUtf8(progId);
    }
    CComPtr<IUnknown> made;
    // Knowing the CLSID does not help a client either: no class is registered for it.
    EXPECT_EQ(CoCreateInstance(CLSID_PixelPoints, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, made.Out()),
              REGDB_E_CLASSNOTREG);
}

// In process: what the SDK's own objects use.

TEST(ComGeoLine, PuttingTheStoredLineTypeDoesNotRecompute)
{
    CComPtr<IGeoLine> line;
    ASSERT_EQ(chartcom::CGeoLine::CreateNotAggregated(nullptr, IID_IGeoLine, reinterpret_cast<void**>(line.Out())),
              S_OK);
    // Resolve leads from the interface to the object behind it, which gives access to the counter
    // and the Build functions that the interface does not offer.
    auto* object = atlx::Resolve<chartcom::CGeoLine>(line.Get());
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(line->SetPoint2(0, 90), S_OK);
    // How often SetPoint2 recomputes is left open, just that it does so at least once. The counts
    // below are therefore relative to this one.
    const int afterSet = object->Recomputations();
    EXPECT_GE(afterSet, 1);
    double length = 0;
    ASSERT_EQ(line->get_LengthInMetres(&length), S_OK);
    // The values were computed when the point was set, so reading the length finds them ready.
    EXPECT_EQ(object->Recomputations(), afterSet) << "nothing moved since";
    ASSERT_EQ(line->put_LineType(GL_Rhumb), S_OK);
    ASSERT_EQ(line->get_LengthInMetres(&length), S_OK);
    EXPECT_EQ(object->Recomputations(), afterSet) << "the stored line type";
    ASSERT_EQ(line->put_LineType(GL_GreatCircle), S_OK);
    // The new type recomputes at once, before anything is read; the bearing read after it adds
    // nothing to the count.
    EXPECT_EQ(object->Recomputations(), afterSet + 1);
    ASSERT_EQ(line->get_BearingEnd(&length), S_OK);
    EXPECT_EQ(object->Recomputations(), afterSet + 1);

    const geo::CGeoLine_GreatCircle gc = object->BuildGreatCircle();
    EXPECT_EQ(gc.Point1(), pvc::CGeoPoint(0, 0));
    EXPECT_EQ(gc.Point2(), pvc::CGeoPoint(0, 90));
    EXPECT_EQ(object->BuildGreatCircleLine().Point2(), gc.Point2());
    // The line is a great circle by now and still builds a rhumb line: the Build functions take
    // the two ends and leave the stored type out of it.
    EXPECT_EQ(object->BuildRhumbLine().Point2(), pvc::CGeoPoint(0, 90));
    CComPtr<IGeoPoint> end;
    ASSERT_EQ(line->get_Point2(&end), S_OK);
    EXPECT_EQ(atlx::Resolve<chartcom::CGeoPoint>(end.Get())->ToGeoPoint(), pvc::CGeoPoint(0, 90));

    // Points of another implementation cannot be read: refused.
    CComPtr<IGeoLine> other;
    // A second line serves as a live COM object that is not a point. The cast gets it past the
    // compiler, so the line has to find out for itself that it cannot read a position from it.
    ASSERT_EQ(chartcom::CGeoLine::CreateNotAggregated(nullptr, IID_IGeoLine, reinterpret_cast<void**>(other.Out())),
              S_OK);
    EXPECT_EQ(line->put_Point1(reinterpret_cast<IGeoPoint*>(other.Get())), E_INVALIDARG);
}

TEST(ComGeoArea, BuildsAreasFromItsVerticesAndTakesOutlines)
{
    CComPtr<IGeoArea> area;
    ASSERT_EQ(chartcom::CGeoArea::CreateNotAggregated(nullptr, IID_IGeoArea, reinterpret_cast<void**>(area.Out())),
              S_OK);
    auto* object = atlx::Resolve<chartcom::CGeoArea>(area.Get());
    ASSERT_NE(object, nullptr);
    // A block from 49 to 50 degrees north and 0 to 2 degrees east. 49.5, 1 is its middle; 51, 1
    // lies north of it and 49.5, 3 east of it.
    ASSERT_EQ(area->put_PointsString(CComBSTR(L"50,0 50,2 49,2 49,0")), S_OK);
    ASSERT_EQ(area->put_RoundedCornersString(CComBSTR(L"1 7")), S_OK);
    const geo::CGeoArea_Parametric gc = object->BuildGreatCircleArea();
    EXPECT_FALSE(gc.IsEmpty());
    EXPECT_TRUE(gc.Contains(pvc::CGeoPoint(49.5, 1)));
    EXPECT_FALSE(gc.Contains(pvc::CGeoPoint(51, 1)));
    const geo::CGeoArea_Rhumb rhumb = object->BuildRhumbArea();
    EXPECT_TRUE(rhumb.Contains(pvc::CGeoPoint(49.5, 1)));
    EXPECT_FALSE(rhumb.Contains(pvc::CGeoPoint(49.5, 3)));

    // A vertex without a position is left out; the corners follow their vertices.
    CComPtr<IGeoPoints> points;
    ASSERT_EQ(area->get_Points(&points), S_OK);
    CComPtr<IGeoPoint> nowhere;
    // A NaN latitude makes a point without a position. It is added straight to the collection,
    // which accepts it; the area has to leave it out when building.
    ASSERT_EQ(chartcom::CGeoPoint::Create(std::nan(""), 0, &nowhere), S_OK);
    ASSERT_EQ(points->Add(nowhere.Get()), S_OK);
    EXPECT_TRUE(object->BuildGreatCircleArea().Contains(pvc::CGeoPoint(49.5, 1)));

    // An outline's edges become the vertices of a rhumb area.
    ASSERT_EQ(area->put_LineType(GL_GreatCircle), S_OK);
    // The type was just set to great circle, so that the change back to a rhumb area below is seen
    // to come from this call.
    ASSERT_EQ(object->SetFromOutline(gc.Arcs()), S_OK);
    GeoLineType type = GL_GreatCircle;
    ASSERT_EQ(area->get_LineType(&type), S_OK);
    EXPECT_EQ(type, GL_Rhumb);
    // The expected vertices are taken from the outline itself and not from the text above, so they
    // can be compared exactly whatever order or rounding the area was built with. The point
    // without a position must be gone as well.
    std::vector<pvc::CGeoPoint> expected;
    for (const auto& arc : gc.Arcs())
        expected.push_back(arc.vertex);
    EXPECT_EQ(object->GetPositions(), expected);
    CComPtr<IGeoPoints> same;
    ASSERT_EQ(area->get_Points(&same), S_OK);
    // Unlike put_PointsString, which puts a new collection in place, this replaces the contents,
    // so a client holding the collection sees the new vertices.
    EXPECT_EQ(same.Get(), points.Get()) << "filled into the area's own collection";
}

TEST(ComGeoRect, CreatesFromAChartRectangle)
{
    CComPtr<IGeoRect> rect;
    // The angles are given as north, south, east and west, the order in which they are read back
    // below.
    ASSERT_EQ(chartcom::CGeoRect::CreateFromRect(pvc::CGeoRect::FromAngles(50.25, 40.5, -1.75, -10), &rect), S_OK);
    double latN = 0, latS = 0, lonE = 0, lonW = 0;
    rect->get_LatN(&latN);
    rect->get_LatS(&latS);
    rect->get_LonE(&lonE);
    rect->get_LonW(&lonW);
    // 1e-7 degrees is about a centimetre on the ground, which leaves room for the rounding of a
    // chart position.
    EXPECT_NEAR(latN, 50.25, 1e-7);
    EXPECT_NEAR(latS, 40.5, 1e-7);
    EXPECT_NEAR(lonE, -1.75, 1e-7);
    EXPECT_NEAR(lonW, -10, 1e-7);
    EXPECT_EQ(chartcom::CGeoRect::CreateFromRect(pvc::CGeoRect(), nullptr), E_POINTER);
}

float XOf(IPixelPoint& point)
{
    float x = 0;
    EXPECT_EQ(point.get_X(&x), S_OK);
    return x;
}

TEST(ComPixelPoints, HandOutANewPointForEveryItemAndStep)
{
    CComPtr<IPixelPoints> points;
    ASSERT_EQ(chartcom::CPixelPoints::CreateFromPoints({{1.5f, 2.5f}, {3.25f, 4}}, &points), S_OK);
    int32_t count = 0;
    ASSERT_EQ(points->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    CComPtr<IPixelPoint> a, b;
    // The first item is 1, and it is fetched twice to show that a second request gives another
    // object with the same value.
    ASSERT_EQ(points->get_Item(CComVariant(int32_t(1)), &a), S_OK);
    ASSERT_EQ(points->get_Item(CComVariant(int32_t(1)), &b), S_OK);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(XOf(*a.Get()), 1.5f);
    EXPECT_EQ(XOf(*b.Get()), 1.5f);
    // The change stays in this one object: neither the other copy nor the value kept in the
    // collection follows it.
    ASSERT_EQ(a->put_X(99), S_OK);
    EXPECT_EQ(XOf(*b.Get()), 1.5f);
    CComPtr<IPixelPoint> c;
    ASSERT_EQ(points->get_Item(CComVariant(int32_t(1)), &c), S_OK);
    EXPECT_EQ(XOf(*c.Get()), 1.5f) << "the collection keeps its value";

    CComPtr<IPixelPoint> bad;
    // Indexes below 1 and beyond the end fail differently: 0 is an invalid argument, 3 of 2 is
    // E_FAIL.
    EXPECT_EQ(points->get_Item(CComVariant(int32_t(0)), &bad), E_INVALIDARG);
    EXPECT_EQ(points->get_Item(CComVariant(int32_t(3)), &bad), E_FAIL);
    EXPECT_EQ(points->get_Item(CComVariant(int32_t(1)), nullptr), E_POINTER);
    CComPtr<IPixelPoint> second;
    // A number given as text works as an index too, which suits script clients that pass strings.
    ASSERT_EQ(points->get_Item(CComVariant(std::wstring_view(L"2")), &second), S_OK);
    EXPECT_EQ(XOf(*second.Get()), 3.25f);

    CComPtr<IUnknown> unknown;
    ASSERT_EQ(points->get__NewEnum(&unknown), S_OK);
    CComPtr<IEnumVARIANT> steps;
    ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(steps.Out())), S_OK);
    std::vector<float> xs;
    VARIANT item;
    VariantInit(&item);
    // The fetched count may be null because one item is asked for at a time. At the end Next
    // answers something other than S_OK, which ends the loop.
    while (steps->Next(1, &item, nullptr) == S_OK) {
        CComPtr<IPixelPoint> stepped;
        ASSERT_EQ(item.pdispVal->QueryInterface(IID_IPixelPoint, reinterpret_cast<void**>(stepped.Out())), S_OK);
        xs.push_back(XOf(*stepped.Get()));
        // The first item is still held, so its address cannot be reused and a different pointer
        // means a different object.
        EXPECT_NE(stepped.Get(), a.Get());
        // Releases the reference held by the VARIANT before Next fills it again, as Next
        // overwrites it without clearing. The point lives on in the CComPtr.
        VariantClear(&item);
    }
    EXPECT_EQ(xs, (std::vector<float>{1.5f, 3.25f}));
}

TEST(ComPolyLines, HandOutACopyOfEachPointList)
{
    CComPtr<IPolyLines> lines;
    ASSERT_EQ(chartcom::CPolyLines::Create(&lines), S_OK);
    auto* object = atlx::Resolve<chartcom::CPolyLines>(lines.Get());
    ASSERT_NE(object, nullptr);
    // Lists of different lengths, two points and three, so that the counts tell which of them an
    // item came from.
    object->Append({{0, 0}, {10.5f, 0}});
    object->Append({{1, 1}, {2, 2}, {3, 3}});
    int32_t count = 0;
    ASSERT_EQ(lines->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    CComPtr<IPixelPoints> first, again;
    ASSERT_EQ(lines->get_Item(CComVariant(int32_t(1)), &first), S_OK);
    ASSERT_EQ(lines->get_Item(CComVariant(int32_t(1)), &again), S_OK);
    // Every request makes a new point collection, so a client changing one does not change the
    // lines.
    EXPECT_NE(first.Get(), again.Get());
    CComPtr<IPixelPoint> end;
    ASSERT_EQ(first->get_Item(CComVariant(int32_t(2)), &end), S_OK);
    // The last point of the first line, which shows that the contents were copied and not just the
    // number of points.
    EXPECT_EQ(XOf(*end.Get()), 10.5f);
    CComPtr<IPixelPoints> second;
    ASSERT_EQ(lines->get_Item(CComVariant(std::wstring_view(L"2")), &second), S_OK);
    ASSERT_EQ(second->get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);
    // The same index rules as for the pixel points: 0 is invalid and a number past the end fails.
    EXPECT_EQ(lines->get_Item(CComVariant(int32_t(0)), &second), E_INVALIDARG);
    EXPECT_EQ(lines->get_Item(CComVariant(int32_t(3)), &second), E_FAIL);

    CComPtr<IPolyAreas> areas;
    ASSERT_EQ(chartcom::CPolyAreas::Create(&areas), S_OK);
    // Polygons go through the same steps, here by way of the enumerator instead of by index.
    atlx::Resolve<chartcom::CPolyAreas>(areas.Get())->Append({{5, 5}, {6, 5}, {6, 6}});
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(areas->get__NewEnum(&unknown), S_OK);
    CComPtr<IEnumVARIANT> steps;
    ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(steps.Out())), S_OK);
    VARIANT item;
    VariantInit(&item);
    ASSERT_EQ(steps->Next(1, &item, nullptr), S_OK);
    CComPtr<IPixelPoints> polygon;
    ASSERT_EQ(item.pdispVal->QueryInterface(IID_IPixelPoints, reinterpret_cast<void**>(polygon.Out())), S_OK);
    // The polygon has its own reference from QueryInterface by now, so clearing the VARIANT does
    // not take it away.
    VariantClear(&item);
    ASSERT_EQ(polygon->get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);
    // One polygon was appended, so the second step finds the end and answers S_FALSE.
    EXPECT_EQ(steps->Next(1, &item, nullptr), S_FALSE);
}

// The members a late-bound client finds, with the dispids of the interfaces.
TEST(ComTypeLibrary, DescribesTheShapeAndPixelInterfaces)
{
    const CTypeLibrary& lib = chartcom::TypeLibrary();
    using List = std::vector<std::pair<std::wstring, int32_t>>;
    // Lists names and dispids in the order of the library. Members of the same name in a row, such
    // as the get and put of one property, are listed once. The comparison looks back one entry
    // only, so a name that returned later would appear again.
    auto members = [&](const GUID& iid) {
        List list;
        const CTypeLibInterface* itf = lib.FindInterface(iid);
        EXPECT_NE(itf, nullptr);
        if (itf)
            for (const CTypeLibMember& m : itf->members)
                if (list.empty() || list.back().first != m.name)
                    list.emplace_back(m.name, m.dispid);
        return list;
    };
    // A late-bound client may keep these numbers and call by them, so a changed dispid breaks it
    // without any compile error.
    EXPECT_EQ(members(IID_IGeoLine), (List{{L"Point1", 1}, {L"Point2", 2}, {L"LineType", 3}, {L"SetPoint1", 4},
                                          {L"SetPoint2", 5}, {L"LengthInMetres", 6},
                                          {L"CreateFromBearingAndLength", 7}, {L"BearingStart", 8},
                                          {L"BearingEnd", 9}, {L"Address", 10}}));
    // There is no dispid 5 here, nor on the rectangle below. The numbers are fixed by the
    // interface and are not closed up to fill the gap.
    EXPECT_EQ(members(IID_IGeoArea), (List{{L"Points", 1}, {L"LineType", 2}, {L"PointsString", 3},
                                          {L"RoundedCornersString", 4}, {L"Address", 6}}));
    EXPECT_EQ(members(IID_IGeoRect), (List{{L"LatN", 1}, {L"LatS", 2}, {L"LonE", 3}, {L"LonW", 4}, {L"Address", 6}}));
    EXPECT_EQ(members(IID_IPixelPoint), (List{{L"X", 1}, {L"Y", 2}, {L"Address", 3}}));
    EXPECT_EQ(members(IID_IPixelRect),
              (List{{L"Left", 1}, {L"Top", 2}, {L"Width", 3}, {L"Height", 4}, {L"Address", 5}}));
    EXPECT_EQ(members(IID_IPixelSize), (List{{L"Width", 1}, {L"Height", 2}, {L"Address", 3}}));
    // Item has dispid 0, the default member, which lets a script index the collection directly.
    // _NewEnum has -4, the dispid Automation clients ask for to run a For Each loop.
    for (const GUID* iid : {&IID_IPixelPoints, &IID_IPolyLines, &IID_IPolyAreas})
        EXPECT_EQ(members(*iid), (List{{L"Item", 0}, {L"Count", 1}, {L"_NewEnum", -4}, {L"Address", 2}}));
    // The same list type holds names and values of the enumeration.
    List types;
    for (const CTypeLibEnum& e : lib.enums)
        if (std::wstring(e.name) == L"GeoLineType")
            for (const CTypeLibEnumValue& v : e.values)
                types.emplace_back(v.name, v.value);
    // The values 0 and 1 are what clients pass and store. The 2, 7 and 9 used as line types in the
    // tests above are therefore outside the enumeration.
    EXPECT_EQ(types, (List{{L"GL_GreatCircle", 0}, {L"GL_Rhumb", 1}}));
}

} // namespace com_geo_shapes_test
