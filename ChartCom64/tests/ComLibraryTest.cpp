// The Library object, the position formatter settings and the geographic
// point objects, made by their ProgIDs from the real library as a client
// makes them.
#include "ComTestSupport.h"
#include "com/ChartComModule.h"
#include "com/GeoPoint.h"

#include <ChartCom64.h>

#include <plat/com/Client.h>
#include <plat/com/ComPtr.h>
#include <plat/com/ErrorInfo.h>
#include <plat/Text.h>

#include <pvc/GeoPoint.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <string>
#include <vector>

namespace com_library_test {

using namespace plat::com;

// Tests the Library object, the formatter settings it makes available, and the points and point
// collections that use them. Construct brings up a single core that holds the settings, and
// releasing the Library that owns it takes them away, so tests that read a formatted position keep
// a constructed Library alive meanwhile. Parsing, plain decimal text and collections are exercised
// without one. The fixture's helpers create objects by ProgID and compare the thread's error
// information after a failure. The last two tests leave the fixture and call the implementation
// classes and the type library description directly.
const std::wstring kNotInitialized = L"YARV Library not initialized (have you called Construct?)";

class ComLibrary : public com_test_support::ComObjectsTest {
protected:
    // Creates the object without calling Construct, because several tests check how it behaves
    // before that. Tests that need the core construct it themselves and must keep the pointer.
    static CComPtr<ILibrary> MakeLibrary() { return Make<ILibrary>(L"ChartCom.Library", IID_ILibrary); }
    static CComPtr<IGeoPoint> MakePoint() { return Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint); }
    static CComPtr<IGeoPoints> MakePoints() { return Make<IGeoPoints>(L"ChartCom.GeoPoints", IID_IGeoPoints); }
    static CComPtr<IGeoPointFormatter> Formatter(ILibrary& library)
    {
        CComPtr<IGeoPointFormatter> formatter;
        EXPECT_EQ(library.get_GeoPointFormatter(&formatter), S_OK);
        EXPECT_TRUE(formatter);
        return formatter;
    }

    // The thread's error object, as a client reads it after a failure.
    static CErrorInfo TakeError()
    {
        // If no error information is there, an empty CErrorInfo is returned after the reported
        // failure, so the comparisons in ExpectError fail with readable output and the test does
        // not dereference an empty optional.
        std::optional<CErrorInfo> info = GetErrorInfo();
        EXPECT_TRUE(info.has_value());
        return info.value_or(CErrorInfo{});
    }
    // The failing call is written as the first argument, so it has finished before the error
    // information is read. The guid must be that of the interface whose member failed, which tells
    // two interfaces with the same message apart.
    static void ExpectError(HRESULT hr, HRESULT expected, const std::wstring& text, const std::wstring& source,
                            const GUID& iid)
    {
        EXPECT_EQ(hr, expected);
        const CErrorInfo info = TakeError();
        EXPECT_EQ(info.description, text);
        EXPECT_EQ(info.source, source);
        EXPECT_EQ(info.guid, iid);
    }

    // The point's position in the current settings; "<null>" for a null text.
    static std::wstring Formatted(double lat, double lon)
    {
        // A fresh point is made each time, so the result depends on the two coordinates and the
        // shared settings alone. The two markers keep a failing call, a successful call with a
        // null text and real text apart in the comparisons.
        CComPtr<IGeoPoint> point = MakePoint();
        point->put_Lat(lat);
        point->put_Lon(lon);
        CComBSTR text;
        const HRESULT hr = point->get_FormattedPosition(&text);
        if (FAILED(hr))
            return L"<failed>";
        return static_cast<BSTR>(text) ? text.Text() : L"<null>";
    }
};

// The version the build stamps into the library, as "a,b,c,d".
std::wstring BuiltVersion()
{
    void* lib = dlopen(QV_CHARTCOM_PATH, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(lib, nullptr);
    using TextFn = const char* (*)();
    // The text is copied into a std::string before dlclose, since the returned pointer leads into
    // the library's own memory, which may be unmapped afterwards.
    const std::string line = reinterpret_cast<TextFn>(dlsym(lib, "ChartComVersionLine"))();
    dlclose(lib);
    // "ChartCom64 3.0.0.0 (Quarvane)"
    const size_t from = line.find(' ') + 1;
    std::string version = line.substr(from, line.find(' ', from) - from);
    for (char& c : version)
        if (c == '.')
            c = ',';
    return plat::text::FromUtf8(version);
}

TEST_F(ComLibrary, ConstructsOnceAndOneCoreAtATime)
{
    CComPtr<ILibrary> first = MakeLibrary();
    ASSERT_TRUE(first);
    VARIANT_BOOL busy = VARIANT_TRUE;
    // Before Construct the members fail with the shared text, and the error names the Library as
    // its source. The same two calls are repeated after Construct, where they succeed.
    ExpectError(first->DoIdle(&busy), E_FAIL, kNotInitialized, L"ChartCom.Library.3", IID_ILibrary);
    CComBSTR version;
    ExpectError(first->get_Version(&version), E_FAIL, kNotInitialized, L"ChartCom.Library.3", IID_ILibrary);

    ASSERT_EQ(first->Construct(), S_OK);
    // Repeating Construct on the object that already holds the core gives E_ACCESSDENIED. A
    // different Library object trying the same gets E_INVALIDARG and another text, so a client can
    // tell the two cases apart.
    ExpectError(first->Construct(), E_ACCESSDENIED, L"Library has already been initialized", L"ChartCom.Library.3",
                IID_ILibrary);
    EXPECT_EQ(first->DoIdle(&busy), S_OK);
    EXPECT_EQ(busy, VARIANT_FALSE) << "no idle interest waits";
    ASSERT_EQ(first->get_Version(&version), S_OK);
    const std::wstring versionText = version.Text();
    EXPECT_EQ(versionText, BuiltVersion());
    // Three commas mean four parts. This checks the form of the version independently of the
    // helper that computes the expected value.
    EXPECT_EQ(std::count(versionText.begin(), versionText.end(), L','), 3);

    // A second Library while the first holds the core.
    CComPtr<ILibrary> second = MakeLibrary();
    ExpectError(second->Construct(), E_INVALIDARG,
                L"There was a problem...\nOnly allowed a single instance of the YARV Library class\n\n"
                L"Context: \nInitializing the Yarv library ",
                L"ChartCom.Library.3", IID_ILibrary);
    // Its release leaves the first one's formatter settings in place.
    second.Reset();
    // This would give "<failed>" if releasing the refused Library had torn down the core that
    // belongs to the first one.
    EXPECT_EQ(Formatted(50.5, -1.25), L"50.500000°N 1.250000°W");

    // Once the first is gone a new one constructs.
    first.Reset();
    CComPtr<ILibrary> third = MakeLibrary();
    EXPECT_EQ(third->Construct(), S_OK);
}

TEST_F(ComLibrary, WithoutALibraryCoreTheFormatterSettingsAreNotThere)
{
    CComPtr<ILibrary> library = MakeLibrary();
    // Handed out before Construct, but not usable.
    CComPtr<IGeoPointFormatter> before = Formatter(*library.Get());
    ASSERT_TRUE(before);
    LatLonFormat format = D_MM_SS_S;
    ExpectError(before->get_Format(&format), E_FAIL, kNotInitialized, L"ChartCom.GeoPointFormatter.3", IID_IGeoPointFormatter);
    VARIANT_BOOL flag = VARIANT_FALSE;
    ExpectError(before->put_UseNationalGrid(VARIANT_TRUE), E_FAIL, kNotInitialized, L"ChartCom.GeoPointFormatter.3", IID_IGeoPointFormatter);
    ExpectError(before->get_UseUniversalGrid(&flag), E_FAIL, kNotInitialized, L"ChartCom.GeoPointFormatter.3", IID_IGeoPointFormatter);
    UniversalGridType grid = Grid_UTM;
    ExpectError(before->put_UniversalGrid(Grid_MGRS), E_FAIL, kNotInitialized, L"ChartCom.GeoPointFormatter.3", IID_IGeoPointFormatter);
    ExpectError(before->get_UniversalGrid(&grid), E_FAIL, kNotInitialized, L"ChartCom.GeoPointFormatter.3", IID_IGeoPointFormatter);
    CComPtr<IGeoPoint> point = MakePoint();
    point->put_Lat(10);
    point->put_Lon(20);
    CComBSTR text;
    // The point finds the settings by itself, without being given a formatter or a Library, so it
    // fails for the same reason but reports its own class and interface.
    ExpectError(point->get_FormattedPosition(&text), E_FAIL, kNotInitialized, L"ChartCom.GeoPoint.3",
                IID_IGeoPoint);

    // Changed settings go with the core; the next core starts afresh.
    ASSERT_EQ(library->Construct(), S_OK);
    // The formatter obtained before Construct works now without being fetched again, so it looks
    // up the current core's settings and does not hold a copy from the time it was made.
    EXPECT_EQ(before->put_Format(D_MM_MMM), S_OK);
    EXPECT_EQ(before->put_UseNationalGrid(VARIANT_TRUE), S_OK);
    // Releasing the Library ends the core even though a formatter it handed out is still held: a
    // formatter does not keep the core alive.
    library.Reset();
    ExpectError(before->get_Format(&format), E_FAIL, kNotInitialized, L"ChartCom.GeoPointFormatter.3", IID_IGeoPointFormatter);
    ExpectError(point->get_FormattedPosition(&text), E_FAIL, kNotInitialized, L"ChartCom.GeoPoint.3",
                IID_IGeoPoint);
    library = MakeLibrary();
    ASSERT_EQ(library->Construct(), S_OK);
    // The old formatter now serves the new core. It was set to D_MM_MMM and national grid on
    // before, and reads D_DDDDDD and off here, so nothing carried over.
    EXPECT_EQ(before->get_Format(&format), S_OK);
    EXPECT_EQ(format, D_DDDDDD);
    EXPECT_EQ(before->get_UseNationalGrid(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
}

TEST_F(ComLibrary, FormatterSettingsAreSharedAndMapToTheDatabasesFormats)
{
    CComPtr<ILibrary> library = MakeLibrary();
    ASSERT_EQ(library->Construct(), S_OK);
    CComPtr<IGeoPointFormatter> one = Formatter(*library.Get());
    CComPtr<IGeoPointFormatter> other = Formatter(*library.Get());
    EXPECT_NE(one.Get(), other.Get()) << "a new object on each call";

    // Each output starts at a value other than the expected default, so a getter that returned
    // S_OK without writing would be caught.
    LatLonFormat format = D_MM_SS_S;
    UniversalGridType grid = Grid_MGRS;
    VARIANT_BOOL universal = VARIANT_TRUE, national = VARIANT_TRUE;
    ASSERT_EQ(one->get_Format(&format), S_OK);
    ASSERT_EQ(one->get_UniversalGrid(&grid), S_OK);
    ASSERT_EQ(one->get_UseUniversalGrid(&universal), S_OK);
    ASSERT_EQ(one->get_UseNationalGrid(&national), S_OK);
    EXPECT_EQ(format, D_DDDDDD);
    EXPECT_EQ(grid, Grid_UTM);
    EXPECT_EQ(universal, VARIANT_FALSE);
    EXPECT_EQ(national, VARIANT_FALSE);

    // Each value, written through one object, read through the other, and
    // the text it gives; values outside the enum select degrees to 6 places.
    struct SCase {
        // Held as a plain integer so that the table can carry 7 and -1, which are not values of
        // the enum.
        int32_t put;
        LatLonFormat read;
        const wchar_t* text;
    };
    // The position is 50.5, -1.25 in each row. Half a degree is 30 minutes and a quarter is 15, so
    // the minute formats show 50°30' and 1°15', and the sign turns into the letter W. The last two
    // rows must read back as D_DDDDDD, not as the number that was put.
    const SCase cases[] = {
        {0, D_MM_SS_S, L"50°30'00.0\"N 1°15'00.0\"W"},
        {1, D_MM_SS_SS, L"50°30'00.00\"N 1°15'00.00\"W"},
        {2, D_MM_MMM, L"50°30.000'N 1°15.000'W"},
        {3, D_MM_MMMM, L"50°30.0000'N 1°15.0000'W"},
        {4, D_DDDDD, L"50.50000°N 1.25000°W"},
        {5, D_DDDDDD, L"50.500000°N 1.250000°W"},
        {7, D_DDDDDD, L"50.500000°N 1.250000°W"},
        {-1, D_DDDDDD, L"50.500000°N 1.250000°W"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.put);
        ASSERT_EQ(one->put_Format(static_cast<LatLonFormat>(c.put)), S_OK);
        ASSERT_EQ(other->get_Format(&format), S_OK);
        EXPECT_EQ(format, c.read);
        // Formatted uses a new point that has seen neither formatter object, so this is a third
        // route to the same shared setting.
        EXPECT_EQ(Formatted(50.5, -1.25), c.text);
    }

    // Any value but MGRS selects UTM.
    ASSERT_EQ(one->put_UniversalGrid(Grid_MGRS), S_OK);
    ASSERT_EQ(other->get_UniversalGrid(&grid), S_OK);
    EXPECT_EQ(grid, Grid_MGRS);
    ASSERT_EQ(one->put_UniversalGrid(static_cast<UniversalGridType>(1)), S_OK);
    ASSERT_EQ(other->get_UniversalGrid(&grid), S_OK);
    EXPECT_EQ(grid, Grid_UTM);

    // Any non-zero value is true.
    ASSERT_EQ(one->put_UseUniversalGrid(1), S_OK);
    ASSERT_EQ(other->get_UseUniversalGrid(&universal), S_OK);
    EXPECT_EQ(universal, VARIANT_TRUE);
    ASSERT_EQ(one->put_UseNationalGrid(VARIANT_TRUE), S_OK);
    ASSERT_EQ(other->get_UseNationalGrid(&national), S_OK);
    EXPECT_EQ(national, VARIANT_TRUE);
}

TEST_F(ComLibrary, PositionsShowInTheGridThatCoversThem)
{
    CComPtr<ILibrary> library = MakeLibrary();
    ASSERT_EQ(library->Construct(), S_OK);
    CComPtr<IGeoPointFormatter> formatter = Formatter(*library.Get());
    ASSERT_EQ(formatter->put_UseUniversalGrid(VARIANT_TRUE), S_OK);
    // Longitude 3 is the central meridian of zone 31, where UTM places the false easting of
    // 500000; hence E003 for the zone and 0500000 for the easting.
    EXPECT_EQ(Formatted(50.0, 3.0), L"E003 N 0500000 5538630") << "UTM in its central-meridian form";
    ASSERT_EQ(formatter->put_UniversalGrid(Grid_MGRS), S_OK);
    // The same position with whole 100 km squares replaced by letters: 500000 leaves 00000 and
    // 5538630 leaves 38630, the square being ER.
    EXPECT_EQ(Formatted(50.0, 3.0), L"31 U ER 00000 38630");
    // Beyond the grid's latitudes: the current format.
    EXPECT_EQ(Formatted(85.0, 3.0), L"85.000000°N 3.000000°E");

    // With both grids on, a national grid where one covers the position
    // (London), else the universal grid (Paris).
    ASSERT_EQ(formatter->put_UniversalGrid(Grid_UTM), S_OK);
    ASSERT_EQ(formatter->put_UseNationalGrid(VARIANT_TRUE), S_OK);
    const std::wstring london = Formatted(51.5, -0.1);
    // Just the letters of the 100 km square are compared. They show that the national grid was
    // chosen over the universal one, without fixing the digits.
    EXPECT_EQ(london.substr(0, 3), L"TQ ") << plat::text::ToUtf8(london);
    // 2.35 lies in the zone from 0 to 6 degrees, whose central meridian is 3, so the universal
    // grid's text begins with E003.
    EXPECT_EQ(Formatted(48.85, 2.35).substr(0, 6), L"E003 N");
    // With the national grid still on but covering nothing at this position, and the universal
    // grid off, the text falls back to the current degree format.
    ASSERT_EQ(formatter->put_UseUniversalGrid(VARIANT_FALSE), S_OK);
    EXPECT_EQ(Formatted(48.85, 2.35), L"48.850000°N 2.350000°E");
    // An undefined position has no text.
    EXPECT_EQ(Formatted(0.0, 1000.0), L"<null>");
    EXPECT_EQ(Formatted(std::nan(""), 0.0), L"<null>");
}

TEST_F(ComLibrary, PointsReadAndWriteTheirPlainDecimalText)
{
    CComPtr<IGeoPoint> point = MakePoint();
    // Zero is a real position, so starting there makes sure the NaN values are written by the
    // getters. A new point's LatLonString also succeeds, with a null text and not an error.
    double lat = 0, lon = 0;
    ASSERT_EQ(point->get_Lat(&lat), S_OK);
    ASSERT_EQ(point->get_Lon(&lon), S_OK);
    EXPECT_TRUE(std::isnan(lat) && std::isnan(lon)) << "a new point holds no position";
    CComBSTR text;
    ASSERT_EQ(point->get_LatLonString(&text), S_OK);
    EXPECT_EQ(static_cast<BSTR>(text), nullptr);

    // (latitude, longitude) put -> LatLonString; Lat and Lon stay as given.
    point->put_Lat(100);
    point->put_Lon(10);
    ASSERT_EQ(point->get_LatLonString(&text), S_OK);
    EXPECT_EQ(text.Text(), L"80.0000000,-170.0000000");
    point->get_Lat(&lat);
    EXPECT_EQ(lat, 100.0);
    point->put_Lat(50.1234567);
    point->put_Lon(-1.2345678);
    ASSERT_EQ(point->get_LatLonString(&text), S_OK);
    EXPECT_EQ(text.Text(), L"50.1234567,-1.2345678");

    struct SCase {
        const wchar_t* text;
        HRESULT result;
        double lat;
        double lon;
    };
    // The reader is lenient about number forms and strict about their count. Repeated commas count
    // as one separator, "007.5" is 7.5, "0x10" is 16, and words read as 0; but one or three values
    // are refused. Unlike put_Lat, this setter stores the normalised position, so "100,10" reads
    // back as 80 and -170. A coordinate of 1000 cannot be normalised and is refused.
    const SCase cases[] = {
        {L"50.5, -1.25", S_OK, 50.5, -1.25},
        {L"abc,def", S_OK, 0.0, 0.0},
        {L" 007.5 ,,, 0x10 ", S_OK, 7.5, 16.0},
        {L"50.5\r\n,\n-1.25", S_OK, 50.5, -1.25},
        {L"100,10", S_OK, 80.0, -170.0},
        {L"50.5", E_INVALIDARG, 0, 0},
        {L"1,2,3", E_INVALIDARG, 0, 0},
        {L"0,1000", E_INVALIDARG, 0, 0},
        {L"1000,0", E_INVALIDARG, 0, 0},
        {L"", E_INVALIDARG, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(plat::text::ToUtf8(c.text));
        // 11 and 22 occur in no row. After a refusal both must still be there, which shows that
        // the text is checked as a whole before either coordinate is stored.
        point->put_Lat(11);
        point->put_Lon(22);
        EXPECT_EQ(point->put_LatLonString(CComBSTR(c.text)), c.result);
        point->get_Lat(&lat);
        point->get_Lon(&lon);
        if (c.result == S_OK) {
            EXPECT_DOUBLE_EQ(lat, c.lat);
            EXPECT_DOUBLE_EQ(lon, c.lon);
        } else {
            EXPECT_EQ(lat, 11.0) << "unchanged";
            EXPECT_EQ(lon, 22.0);
        }
    }
    // A position that cannot exist names the text, line breaks as blanks.
    ExpectError(point->put_LatLonString(CComBSTR(L"0,\r\n1000")), E_INVALIDARG, L"Invalid position 0, 1000",
                L"ChartCom.GeoPoint.3", IID_IGeoPoint);
}

TEST_F(ComLibrary, PointsReadTypedLatitudesAndLongitudes)
{
    CComPtr<IGeoPoint> point = MakePoint();
    struct SCase {
        const wchar_t* text;
        bool read;
        double lat;
        double lon;
    };
    // Expected values are worked out from the parts: 50°30'15" is 50 + 30.25 / 60 and 1°15'30" is
    // 1 + 15.5 / 60. Both coordinates must use the same notation, so decimal minutes beside
    // minutes and seconds are refused. So are trailing text, longitude before latitude, and angles
    // past 90 or 180, which are not wrapped over the pole as in LatLonString.
    const SCase cases[] = {
        {L"50°30'N 1°15'W", true, 50.5, -1.25},
        {L"  50°30.5'S, 001°15.5'E  ", true, -(50 + 30.5 / 60), 1 + 15.5 / 60},
        {L"50°30'15\"N 1°15'30\"W", true, 50 + 30.25 / 60, -(1 + 15.5 / 60)},
        {L"50°30.5'N 1°15'30\"W", false, 0, 0},
        {L"Lat. 12°N Long. 45°W", true, 12.0, -45.0},
        {L"50.5 -1.25", true, 50.5, -1.25},
        {L"50 30 N 1 15 W", true, 50.5, -1.25},
        {L"50°30'N 1°15'W extra", false, 0, 0},
        {L"91°N 1°W", false, 0, 0},
        {L"10°N 181°E", false, 0, 0},
        {L"10°E 10°N", false, 0, 0},
        {L"", false, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(plat::text::ToUtf8(c.text));
        point->put_Lat(11);
        point->put_Lon(22);
        const HRESULT hr = point->ParseLatLon(CComBSTR(c.text));
        double lat = 0, lon = 0;
        point->get_Lat(&lat);
        point->get_Lon(&lon);
        if (c.read) {
            EXPECT_EQ(hr, S_OK);
            // The minutes are divided by 60, so exact equality is not expected. 1e-9 degrees is
            // about a tenth of a millimetre on the ground.
            EXPECT_NEAR(lat, c.lat, 1e-9);
            EXPECT_NEAR(lon, c.lon, 1e-9);
        } else {
            EXPECT_EQ(hr, E_INVALIDARG);
            EXPECT_EQ(lat, 11.0);
            EXPECT_EQ(lon, 22.0);
        }
    }
}

// References from GeographicLib's GeoConvert (Debian geographiclib-tools):
// UTM with `echo "<zone><n|s> <easting + 0.5> <northing + 0.5>" | GeoConvert -p 9`
// (the centre of the metre the reference names), MGRS with
// `echo "<reference without blanks>" | GeoConvert -p 9`; and the MGRS
// reference of that position, `echo "<lat> <lon>" | GeoConvert -m -p 0`.
struct SGridReference {
    const wchar_t* text;
    // Used as trace text, so a failing row prints the command that reproduces its reference. The
    // test itself does not run it.
    const char* command;
    double lat;
    double lon;
    // Filled for the MGRS rows alone. The UTM loop does not read it, which is why those rows leave
    // it null.
    const wchar_t* shown = nullptr;
};

// The letter and number name the zone's central meridian: zone = (meridian + 180) / 6 rounded
// down, plus 1. E003 gives 30.5 and so zone 31, W177 gives zone 1, and E153 gives zone 56. The
// rows also show that lower case is accepted and that text after the northing is ignored, in
// contrast to ParseLatLon, which refuses it.
const SGridReference kUtmReferences[] = {
    {L"E003 N 500000 0", "echo \"31n 500000.5 0.5\" | GeoConvert -p 9", 0.00000452365685, 3.00000449337377},
    {L"W177 N 400000 5000000", "echo \"1n 400000.5 5000000.5\" | GeoConvert -p 9", 45.14639744673971,
     -178.27202670180895},
    {L"E177 S 600000 4000000", "echo \"60s 600000.5 4000000.5\" | GeoConvert -p 9", -54.13836872826337,
     178.53070874115937},
    {L"E177 N 300000 7000000", "echo \"60n 300000.5 7000000.5\" | GeoConvert -p 9", 63.07400135609312,
     173.03965726003426},
    {L"W003 S 500000 9000000", "echo \"30s 500000.5 9000000.5\" | GeoConvert -p 9", -9.04655794123509,
     -2.99999545040522},
    {L"e153 s 320000 6250000", "echo \"56s 320000.5 6250000.5\" | GeoConvert -p 9", -33.87498932273029,
     151.05384234297125},
    {L"W057 N 450000 9300000 and more", "echo \"21n 450000.5 9300000.5\" | GeoConvert -p 9", 83.73239203096949,
     -61.10560598327346},
};

// In the 60 H row the centre of the named metre lies at -40.0000039, just south of the -40 degrees
// where band H begins, so the point shows band G. Single-digit zones are read with or without a
// leading zero and shown with one.
const SGridReference kMgrsReferences[] = {
    {L"31 U DQ 00000 00000", "echo \"31UDQ0000000000\" | GeoConvert -p 9",
     48.74498868823655, 1.63972743173819, L"31UDQ0000000000"},
    {L"31 U ER 00000 38630", "echo \"31UER0000038630\" | GeoConvert -p 9",
     49.99999817539886, 3.00000697670414, L"31UER0000038630"},
    {L"1 C EM 00000 74220", "echo \"01CEM0000074220\" | GeoConvert -p 9",
     -79.50000418452538, -176.99997542295210, L"01CEM0000074220"},
    {L"33 X VJ 03186 85748", "echo \"33XVJ0318685748\" | GeoConvert -p 9",
     79.99999780354271, 9.99997804046639, L"33XVJ0318685748"},
    {L"60 H WA 85360 71763", "echo \"60HWA8536071763\" | GeoConvert -p 9",
     -40.00000391811456, 178.00000050416577, L"60GWA8536071763"},
    {L"56 h lh 33568 47473", "echo \"56HLH3356847473\" | GeoConvert -p 9",
     -33.89999845953066, 151.19999526331100, L"56HLH3356847473"},
    {L"01 N AA 77164 11067", "echo \"01NAA7716411067\" | GeoConvert -p 9",
     0.10000204672238, -179.89999816223201, L"01NAA7716411067"},
    {L"21 X VP 64424 17856", "echo \"21XVP6442417856\" | GeoConvert -p 9",
     83.90000038681163, -59.99998498119150, L"21XVP6442417856"},
};

TEST_F(ComLibrary, PointsReadGridReferencesAsGeoConvertDoes)
{
    CComPtr<ILibrary> library = MakeLibrary();
    ASSERT_EQ(library->Construct(), S_OK);
    CComPtr<IGeoPointFormatter> formatter = Formatter(*library.Get());
    // Parsing does not depend on these settings. They are needed because the MGRS loop also
    // compares the formatted position, which must come out as an MGRS reference.
    ASSERT_EQ(formatter->put_UseUniversalGrid(VARIANT_TRUE), S_OK);
    ASSERT_EQ(formatter->put_UniversalGrid(Grid_MGRS), S_OK);
    CComPtr<IGeoPoint> point = MakePoint();
    // The allowed distance is 2 cm, while the corner of a one-metre square is about 0.7 m from its
    // centre. A parser that returned the south-west corner instead of the centre would therefore
    // fail here.
    auto expectAt = [&](const SGridReference& r) {
        double lat = 0, lon = 0;
        point->get_Lat(&lat);
        point->get_Lon(&lon);
        EXPECT_FALSE(pvc::CGeoPoint(lat, lon).IsFurtherThan(pvc::CGeoPoint(r.lat, r.lon),
                                                            pvc::CDistance(0.02, pvc::DistanceUnits::Metres)))
            << lat << " " << lon;
    };
    for (const SGridReference& r : kUtmReferences) {
        SCOPED_TRACE(r.command);
        ASSERT_EQ(point->ParseUTM(CComBSTR(r.text)), S_OK);
        expectAt(r);
    }
    for (const SGridReference& r : kMgrsReferences) {
        SCOPED_TRACE(r.command);
        ASSERT_EQ(point->ParseMGRS(CComBSTR(r.text)), S_OK);
        expectAt(r);
        // The point shows the reference GeoConvert gives it (the centre of
        // a metre on a band's southern limit lies in the band below).
        CComBSTR text;
        ASSERT_EQ(point->get_FormattedPosition(&text), S_OK);
        std::wstring shown = text.Text();
        // The formatter groups the reference with blanks while GeoConvert writes it in one piece,
        // so the blanks go before the two are compared.
        std::erase(shown, L' ');
        EXPECT_EQ(shown, r.shown);
    }
}

TEST_F(ComLibrary, GridReferencesThatDoNotFollowTheLayoutAreRefused)
{
    // No Library is constructed here: the grid parsers work without the core, and a refusal comes
    // from the text itself.
    CComPtr<IGeoPoint> point = MakePoint();
    const wchar_t* utm[] = {
        L"31 U 500000 0",            // a zone number, not a central meridian
        L"E003  N 500000 0",         // two blanks
        L"E003 N 500000",            // ends before the northing
        L"E003 N",                   // ends before the easting
        L"E003 X 500000 0",          // no hemisphere
        L"E N 500000 0",             // no meridian
        L"E003 N 500000 x",          // no digits
        L"E003 N 500000 9999999999", // more digits than any grid has
        L"E999 N 500000 0",          // no zone of the earth
        L"E003 N 500000 9400000",    // beyond 84 degrees north
        L"E177 S 600000 1000000",    // beyond 80 degrees south
        L"",
    };
    const wchar_t* mgrs[] = {
        L"31U DQ 00000 00000",  // zone and band need a blank between them
        L"31 U DQ 00000  00000", // two blanks
        L"61 U DQ 00000 00000", // zone 61
        L"0 U DQ 00000 00000",  // zone 0
        L"31 I DQ 00000 00000", // no band I
        L"31 U DI 00000 00000", // no row I
        L"31 U DW 00000 00000", // no row W
        L"31 U JQ 00000 00000", // a column of another zone
        L"31 U DQ 00000",       // ends before the northing
        L"31 U D",              // ends inside the square
    };
    // Relies on the loops putting latitude 11 before each parse. A parser that stored a partial
    // result before finding the error would change it.
    auto expectRefused = [&](HRESULT hr) {
        EXPECT_EQ(hr, E_INVALIDARG);
        double lat = 0;
        point->get_Lat(&lat);
        EXPECT_EQ(lat, 11.0) << "unchanged";
    };
    for (const wchar_t* text : utm) {
        SCOPED_TRACE(plat::text::ToUtf8(text));
        point->put_Lat(11);
        expectRefused(point->ParseUTM(CComBSTR(text)));
    }
    for (const wchar_t* text : mgrs) {
        SCOPED_TRACE(plat::text::ToUtf8(text));
        point->put_Lat(11);
        expectRefused(point->ParseMGRS(CComBSTR(text)));
    }
}

TEST_F(ComLibrary, PointCollectionsHoldThePointObjectsThemselves)
{
    CComPtr<IGeoPoints> points = MakePoints();
    CComPtr<IGeoPoint> added = MakePoint();
    added->put_Lat(1);
    added->put_Lon(2);
    ASSERT_EQ(points->Add(added.Get()), S_OK);
    // Stored after normalisation, as 80 and -170. The next call gives coordinates that cannot be
    // normalised, yet it succeeds and takes up a place in the collection, so callers must expect
    // items without a position.
    ASSERT_EQ(points->AddLatLon(100, 10), S_OK);
    ASSERT_EQ(points->AddLatLon(0, 1000), S_OK) << "an undefined position is appended";
    int32_t count = 0;
    ASSERT_EQ(points->get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);

    // Item(1) is the very object added; a change through it shows.
    CComPtr<IGeoPoint> first;
    ASSERT_EQ(points->get_Item(CComVariant(int32_t(1)), &first), S_OK);
    EXPECT_EQ(first.Get(), added.Get());
    // Changing the original after it was added shows that the collection keeps a reference and not
    // a copy. The copy made further down must therefore hold 5 and not 1.
    added->put_Lat(5);
    double lat = 0, lon = 0;
    first->get_Lat(&lat);
    EXPECT_EQ(lat, 5.0);
    // An index held as text; AddLatLon stores the normalised position.
    CComPtr<IGeoPoint> second;
    // Item converts its index: the text "2" and the double 3.0 select the second and third point
    // just as an integer would.
    ASSERT_EQ(points->get_Item(CComVariant(std::wstring_view(L"2")), &second), S_OK);
    second->get_Lat(&lat);
    second->get_Lon(&lon);
    EXPECT_EQ(lat, 80.0);
    EXPECT_EQ(lon, -170.0);
    CComPtr<IGeoPoint> third;
    ASSERT_EQ(points->get_Item(CComVariant(3.0), &third), S_OK);
    third->get_Lat(&lat);
    EXPECT_TRUE(std::isnan(lat));
    CComPtr<IGeoPoint> none;
    // The two ends of the range give different codes: an index below 1 is E_INVALIDARG, one past
    // the last item E_FAIL. A text that is no number counts as a bad argument.
    EXPECT_EQ(points->get_Item(CComVariant(int32_t(0)), &none), E_INVALIDARG);
    EXPECT_EQ(points->get_Item(CComVariant(int32_t(4)), &none), E_FAIL);
    EXPECT_EQ(points->get_Item(CComVariant(std::wstring_view(L"two")), &none), E_INVALIDARG);

    // Copy and Clone hold new objects with the same values.
    CComPtr<IGeoPoints> copy;
    ASSERT_EQ(points->Copy(&copy), S_OK);
    EXPECT_EQ(points->Copy(nullptr), E_INVALIDARG);
    CComPtr<IGeoPoint> copied;
    ASSERT_EQ(copy->get_Item(CComVariant(int32_t(1)), &copied), S_OK);
    // The copy is deep: its first item is another object with the same latitude. If the points
    // were shared, later changes to a point would show in both collections.
    EXPECT_NE(copied.Get(), added.Get());
    copied->get_Lat(&lat);
    EXPECT_EQ(lat, 5.0);
    CComPtr<ICloneable> cloneable;
    ASSERT_EQ(points.QueryInterface(IID_ICloneable, &cloneable), S_OK);
    CComVariant clone;
    ASSERT_EQ(cloneable->Clone(&clone), S_OK);
    // Clone returns a plain IUnknown in a VARIANT, so the caller has to query for the interface it
    // wants. The variant keeps its own reference and drops it when it goes out of scope.
    ASSERT_EQ(clone.vt, VT_UNKNOWN);
    CComPtr<IGeoPoints> cloned;
    ASSERT_EQ(clone.punkVal->QueryInterface(IID_IGeoPoints, cloned.Out()), S_OK);
    ASSERT_EQ(cloned->get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);
    CComPtr<IGeoPoint> clonedFirst;
    ASSERT_EQ(cloned->get_Item(CComVariant(int32_t(1)), &clonedFirst), S_OK);
    EXPECT_NE(clonedFirst.Get(), added.Get());

    // Remove counts from 0.
    EXPECT_EQ(points->Remove(3), E_INVALIDARG);
    EXPECT_EQ(points->Remove(-1), E_INVALIDARG);
    ASSERT_EQ(points->Remove(0), S_OK);
    ASSERT_EQ(points->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    CComPtr<IGeoPoint> now;
    ASSERT_EQ(points->get_Item(CComVariant(int32_t(1)), &now), S_OK);
    // After the removal the former second point has moved up to index 1, and it is still the same
    // object.
    EXPECT_EQ(now.Get(), second.Get());
    ASSERT_EQ(copy->get_Count(&count), S_OK);
    EXPECT_EQ(count, 3) << "the copy is independent";
    ASSERT_EQ(points->Clear(), S_OK);
    ASSERT_EQ(points->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
}

TEST_F(ComLibrary, PointsCopyAndCloneIntoNewObjects)
{
    CComPtr<IGeoPoint> point = MakePoint();
    point->put_Lat(-33.9);
    point->put_Lon(151.2);
    CComPtr<IGeoPoint> copy;
    ASSERT_EQ(point->Copy(&copy), S_OK);
    EXPECT_EQ(point->Copy(nullptr), E_INVALIDARG);
    EXPECT_NE(copy.Get(), point.Get());
    CComPtr<ICloneable> cloneable;
    ASSERT_EQ(point.QueryInterface(IID_ICloneable, &cloneable), S_OK);
    CComVariant clone;
    ASSERT_EQ(cloneable->Clone(&clone), S_OK);
    ASSERT_EQ(clone.vt, VT_UNKNOWN);
    CComPtr<IGeoPoint> cloned;
    ASSERT_EQ(clone.punkVal->QueryInterface(IID_IGeoPoint, cloned.Out()), S_OK);
    EXPECT_NE(cloned.Get(), point.Get());
    // Copy and Clone are two routes to the same result, so both objects go through the same
    // checks. The comparison is exact because the values are copied and not converted.
    for (IGeoPoint* made : {copy.Get(), cloned.Get()}) {
        double lat = 0, lon = 0;
        made->get_Lat(&lat);
        made->get_Lon(&lon);
        EXPECT_EQ(lat, -33.9);
        EXPECT_EQ(lon, 151.2);
    }
    // Changing the original leaves the copies.
    point->put_Lat(0);
    double lat = 0;
    copy->get_Lat(&lat);
    EXPECT_EQ(lat, -33.9);
}

// What the SDK's own objects read and fill through a point collection.
TEST(ComGeoPoints, HandOverPositionsToAndFromTheSdk)
{
    CComPtr<IGeoPoints> points;
    // The default-constructed position in the middle is undefined. It has to keep its place in the
    // list, so that positions after it do not shift.
    const std::vector<pvc::CGeoPoint> positions{pvc::CGeoPoint(50.5, -1.25), pvc::CGeoPoint(), pvc::CGeoPoint(-10, 170)};
    ASSERT_EQ(chartcom::CGeoPoints::CreateFromPositions(positions, &points), S_OK);
    int32_t count = 0;
    ASSERT_EQ(points->get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);
    // Resolve leads from the interface pointer to the implementing class, whose GetPositions and
    // SetPositions are used below. The test does not release this raw pointer; points keeps the
    // object alive while it is used.
    chartcom::CGeoPoints* collection = atlx::Resolve<chartcom::CGeoPoints>(points.Get());
    ASSERT_NE(collection, nullptr);
    const std::vector<pvc::CGeoPoint> read = collection->GetPositions();
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], positions[0]);
    EXPECT_FALSE(read[1].IsDefined()) << "an undefined position stays undefined";
    EXPECT_EQ(read[2], positions[2]);

    // A changed member and an appended one show.
    CComPtr<IGeoPoint> first;
    ASSERT_EQ(points->get_Item(CComVariant(int32_t(1)), &first), S_OK);
    // GetPositions reads the member objects when it is called, so a change made through first
    // shows up. It returns the normalised position: 100 and 10 become 80 and -170, although the
    // point itself keeps the values that were put.
    first->put_Lat(100);
    first->put_Lon(10);
    ASSERT_EQ(points->AddLatLon(1, 2), S_OK);
    const std::vector<pvc::CGeoPoint> changed = collection->GetPositions();
    ASSERT_EQ(changed.size(), 4u);
    EXPECT_EQ(changed[0], pvc::CGeoPoint(80, -170));
    EXPECT_EQ(changed[3], pvc::CGeoPoint(1, 2));

    // SetPositions replaces the content and does not append: four points become one. The old first
    // point survives because the test still holds a reference, and it keeps its latitude of 100.
    ASSERT_EQ(collection->SetPositions({pvc::CGeoPoint(3, 4)}), S_OK);
    ASSERT_EQ(points->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);
    double lat = 0;
    first->get_Lat(&lat);
    EXPECT_EQ(lat, 100.0) << "a point taken out before the refill is its own object";
    // A null output gives E_POINTER from this internal factory, whereas the collection's Copy
    // answers E_INVALIDARG for the same mistake.
    EXPECT_EQ(chartcom::CGeoPoints::CreateFromPositions(positions, nullptr), E_POINTER);
}

// The members a late-bound client finds, with the dispids of the interfaces.
TEST(ComTypeLibrary, DescribesTheLibraryFormatterAndPointInterfaces)
{
    const CTypeLibrary& lib = chartcom::TypeLibrary();
    // Returns names and dispids in the order of the description, so the comparisons below also fix
    // that order. An unknown interface is reported once and gives an empty list, without
    // dereferencing the null pointer.
    auto members = [&](const GUID& iid) {
        std::vector<std::pair<std::wstring, int32_t>> list;
        const CTypeLibInterface* itf = lib.FindInterface(iid);
        EXPECT_NE(itf, nullptr);
        if (itf)
            for (const CTypeLibMember& m : itf->members)
                list.emplace_back(m.name, m.dispid);
        return list;
    };
    using List = std::vector<std::pair<std::wstring, int32_t>>;
    // Clients may store dispids, so renumbering a member would break them; new members need new
    // numbers. In the IGeoPoints list two values have a fixed meaning in Automation: 0 marks Item
    // as the default member, and -4 marks _NewEnum as the source for For Each loops.
    EXPECT_EQ(members(IID_ILibrary),
              (List{{L"Construct", 1}, {L"DoIdle", 4}, {L"Version", 9}, {L"GeoPointFormatter", 10}, {L"Address", 11}}));
    EXPECT_EQ(members(IID_IGeoPoints), (List{{L"Item", 0}, {L"Count", 1}, {L"_NewEnum", -4}, {L"Add", 2},
                                            {L"Remove", 3}, {L"Clear", 4}, {L"AddLatLon", 5}, {L"Copy", 6},
                                            {L"Address", 7}}));
    // For the larger interfaces the member count, and here also the last entry, stand in for a
    // full list. Adding a member means updating these numbers.
    const List point = members(IID_IGeoPoint);
    ASSERT_EQ(point.size(), 12u);
    EXPECT_EQ(point.back(), (std::pair<std::wstring, int32_t>{L"ParseMGRS", 9}));
    EXPECT_EQ(members(IID_IGeoPointFormatter).size(), 9u);
    std::vector<std::pair<std::wstring, int32_t>> grids;
    for (const CTypeLibEnum& e : lib.enums)
        if (std::wstring(e.name) == L"UniversalGridType")
            for (const CTypeLibEnumValue& v : e.values)
                grids.emplace_back(v.name, v.value);
    // The values are not consecutive: 1 is not part of the enum, which is why the formatter test
    // above can use it as a value that falls back to UTM.
    EXPECT_EQ(grids, (List{{L"Grid_UTM", 0}, {L"Grid_MGRS", 2}}));
}

} // namespace com_library_test
