/*
 * Checks how the ellipsoid, area and datum CSV tables are read and joined into a list of
 * horizontal datums. Free functions build lines with each value in the column the loader expects,
 * and the fixture writes them to a folder made for the test. The tests then call a loader for one
 * table or LoadHorDatumTables for the folder, while position parsing and area selection are tested
 * without files. Failures are judged by the exception's problem and detail and by the thread's
 * context trail, which outlives the exception and so has to be taken after each failure.
 */
#include "geotiff/HorDatumTables.h"

#include <dag/HorizontalDatumSevenTerm.h>
#include <env/ContextScope.h>
#include <env/Exception.h>
#include <pvc/GeoPoint.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using geotiff::CHorDatumTables;
using pvc::CGeoPoint;

// Copies character by character, which suits the ASCII texts used here; it serves the failure
// messages.
std::string DatumTablesNarrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Treats the ground as flat, with 111320 m to a degree and the east part shrunk by the cosine of
// the latitude. That is ample for differences of millimetres but not for long distances or across
// the 180 degree meridian.
double DatumTablesMetresBetween(const CGeoPoint& a, const CGeoPoint& b)
{
    const double north = (a.Lat() - b.Lat()) * 111320.0;
    const double east = (a.Lon() - b.Lon()) * 111320.0 * std::cos(a.Lat() * M_PI / 180.0);
    return std::hypot(north, east);
}

// One line of Areas.csv: name, code, region, shift and accuracy, and a
// vertex (latitude and longitude each as degrees, minutes, seconds,
// hemisphere), or no vertex when the latitude texts are empty.
std::string AreaLine(const std::string& name, const std::string& code, const std::string& region,
                     const std::string& shift, const std::string& accuracy, const std::string& lat,
                     const std::string& lon)
{
    // The filler numbers are their own column positions, counted from one. Region is thus column
    // 5, the shift (one text holding two commas) 6 to 8, accuracy 13 and the vertex 14 to 21. A
    // change in the number of commas moves everything after it.
    return name + "," + code + ",t3,ignored," + region + "," + shift + ",9,10,11,12," + accuracy + "," + lat + "," +
           lon;
}

std::string VertexLine(const std::string& lat, const std::string& lon)
{
    // An empty name and code make the line a continuation that adds a vertex to the area above.
    // The two commas keep the three shift columns, so the vertex stays in its place.
    return AreaLine("", "", "", ",,", "", lat, lon);
}

// A square area from south-west corner (whole degrees) one degree wide.
std::vector<std::string> SquareArea(const std::string& name, const std::string& code, const std::string& shift,
                                    int south, int west, const std::string& region = "Region")
{
    // The hemisphere letter carries the sign and the degrees are written without one: -3 as a
    // longitude becomes 3,0,0,W.
    const auto lat = [](int d) { return std::to_string(std::abs(d)) + ",0,0," + (d < 0 ? "S" : "N"); };
    const auto lon = [](int d) { return std::to_string(std::abs(d)) + ",0,0," + (d < 0 ? "W" : "E"); };
    // The line that names the area already holds the south-west corner; the three continuation
    // lines go on clockwise. South 50, west -3 covers 50 to 51 N and 3 to 2 W.
    return {AreaLine(name, code, region, shift, "3", lat(south), lon(west)), VertexLine(lat(south + 1), lon(west)),
            VertexLine(lat(south + 1), lon(west + 1)), VertexLine(lat(south), lon(west + 1))};
}

// One line of Datums.csv. The seven parameters are given as their texts.
std::string DatumLine(const std::string& name, const std::string& description, const std::string& ellipsoid,
                      const std::string& sevenTerms, const std::string& code, const std::string& samples = ",,,")
{
    // Fillers again show their column, counted from one: the seven terms fill columns 5 to 11, the
    // code is column 19 and the two sample positions are 23 to 26. Both sevenTerms and samples
    // must bring their own inner commas, six and three.
    return name + "," + description + ",i3," + ellipsoid + "," + sevenTerms + ",12,13,14,15,16,17,18," + code +
           ",20,21,22," + samples;
}

const char* const kDatumsHeader = "Datums\nh2\nh3\nh4\nh5\nh6\n";

class HorDatumTables : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        folder = std::filesystem::temp_directory_path() /
                 ("qv_datum_tables_" + std::to_string(::getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        // Ellipsoids.csv has one header line and Areas.csv none. A test that needs other tables
        // writes the file again, which replaces it whole.
        Write("Ellipsoids.csv", {"Name,Text,a,1/f,Text", "WGS 84,w,6378137,298.257223563,x",
                                 "Airy 1830,a,6377563.396,299.3249646,x", "Clarke 1880,c,6378249.145,293.465,x",
                                 "International 1924,i,6378388,297,x"});
        Write("Areas.csv", SquareArea("Great Britain", "OGB1", "375,-111,431", 50, -3));
        // The trail belongs to the thread and may hold entries from an earlier test; emptying it
        // keeps them out of this test's checks.
        env::TakeContextTrail(env::ThreadContextTrail());
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void Write(const std::string& name, const std::vector<std::string>& lines, const std::string& head = "")
    {
        std::ofstream out(folder / name, std::ios::binary);
        out << head;
        // Table lines end in CR LF while the header passed in head has bare LF, so the loader
        // meets both endings in one file.
        for (const std::string& line : lines)
            out << line << "\r\n";
    }
    void WriteDatums(const std::vector<std::string>& lines) { Write("Datums.csv", lines, kDatumsHeader); }
    void WriteAreas(const std::vector<std::vector<std::string>>& areas)
    {
        std::vector<std::string> lines;
        for (const auto& area : areas)
            lines.insert(lines.end(), area.begin(), area.end());
        Write("Areas.csv", lines);
    }

    std::wstring Folder() const
    {
        // The trailing slash is needed: Path appends the file name directly, and the trail is
        // expected to show the folder with it.
        const std::string text = folder.string() + "/";
        return std::wstring(text.begin(), text.end());
    }
    std::wstring Path(const std::string& name) const { return Folder() + std::wstring(name.begin(), name.end()); }

    // The problem and detail of the failing load, with its trail.
    struct SFailure {
        std::wstring problem;
        std::wstring detail;
        env::CContextTrail trail;
    };
    // Taking the trail in the handler also empties it, so a test can call this repeatedly and see
    // just the latest failure. A load that succeeds returns the marker "<loaded>", which then
    // shows up in the failed comparison; other exception types pass through to the test.
    SFailure LoadFailure()
    {
        SFailure failure;
        try {
            geotiff::LoadHorDatumTables(Folder());
            failure.problem = L"<loaded>";
        } catch (const env::CExceptionUser& e) {
            failure.problem = e.GetProblem();
            failure.detail = e.GetDetail();
            failure.trail = env::TakeContextTrail(env::ThreadContextTrail());
        }
        return failure;
    }

    std::filesystem::path folder;
};

bool TrailHas(const env::CContextTrail& trail, const std::wstring& description, const std::wstring& value)
{
    for (const auto& entry : trail) {
        // Description and value must match in the same entry; a match spread over two entries does
        // not count.
        if (entry.description == description && entry.value == value)
            return true;
    }
    return false;
}

TEST(HorDatumTablePositions, AreaVertices)
{
    struct Row {
        // Degrees, minutes, seconds and hemisphere of the latitude, then the same four for the
        // longitude.
        std::vector<std::wstring> texts;   // eight texts
        double lat, lon;
    };
    // N/S is accepted at latitude 0 and E/W at longitude 0 or 180, and both take the negative
    // sign, so 180 E/W is -180. In the last row 0x10 and 10m are no numbers here and count as 0,
    // while " 6 " and 1e1 are read as 6 and 10.
    const Row rows[] = {
        {{L"51", L"30", L"0", L"n", L"1", L"15", L"30", L"w"}, 51.5, -(1.0 + 15.0 / 60.0 + 30.0 / 3600.0)},
        {{L"0", L"0", L"0", L"N/S", L"10", L"0", L"0", L"e"}, 0.0, 10.0},
        {{L"12", L"0", L"0", L"S", L"180", L"0", L"0", L"E/W"}, -12.0, -180.0},
        {{L"", L"30", L"", L"N", L"x", L"0", L"0.5", L"E"}, 0.5, 0.5 / 3600.0},   // empty or no number: 0
        {{L"0x10", L" 6 ", L"1e1", L"S", L"10m", L"0", L"0", L"W"}, -(6.0 / 60.0 + 10.0 / 3600.0), 0.0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& t = rows[i].texts;
        const CGeoPoint p = geotiff::ParseAreaVertex(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]);
        ASSERT_TRUE(p.IsDefined()) << i;
        EXPECT_NEAR(p.Lat(), rows[i].lat, 1e-12) << i;
        EXPECT_NEAR(p.Lon(), rows[i].lon, 1e-12) << i;
    }
    // E/W and N/S give minus zero at zero.
    const CGeoPoint zero = geotiff::ParseAreaVertex(L"0", L"0", L"0", L"n/s", L"0", L"0", L"0", L"e/w");
    // The sign bit has to be asked for, since minus zero compares equal to zero.
    EXPECT_TRUE(std::signbit(zero.Lat()));
    EXPECT_TRUE(std::signbit(zero.Lon()));

    struct Bad {
        std::vector<std::wstring> texts;
        std::wstring detail;
    };
    // The detail is the offending hemisphere in upper case. In the last row both letters are good
    // and the position itself is out of range by one second, so the detail is empty.
    const Bad bad[] = {
        {{L"10", L"0", L"0", L"N/S", L"0", L"0", L"0", L"E"}, L"N/S"},
        {{L"0", L"0", L"0", L"N", L"179", L"0", L"0", L"E/W"}, L"E/W"},
        {{L"0", L"0", L"0", L"north", L"0", L"0", L"0", L"X"}, L"NORTH"},   // the latitude first
        {{L"0", L"0", L"0", L"N", L"0", L"0", L"0", L""}, L""},
        {{L"90", L"0", L"1", L"N", L"0", L"0", L"0", L"E"}, L""},   // beyond the pole
    };
    for (const Bad& b : bad) {
        const auto& t = b.texts;
        try {
            geotiff::ParseAreaVertex(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]);
            ADD_FAILURE() << DatumTablesNarrow(t[3] + L" " + t[7]);
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Invalid geographical position");
            EXPECT_EQ(e.GetDetail(), b.detail);
        }
    }
}

TEST(HorDatumTablePositions, SamplePositions)
{
    // A sample is degrees, decimal minutes and a hemisphere letter in either case, with runs of
    // spaces allowed: 51 30.5 N is 51 + 30.5 / 60, about 51.5083.
    const CGeoPoint p = geotiff::ParseSamplePosition(L"51   30.5 N", L" 1 15  w ");
    EXPECT_NEAR(p.Lat(), 51.0 + 30.5 / 60.0, 1e-12);
    EXPECT_NEAR(p.Lon(), -1.25, 1e-12);
    const CGeoPoint south = geotiff::ParseSamplePosition(L"12 0 s", L"0 30 E");
    EXPECT_NEAR(south.Lat(), -12.0, 1e-12);
    EXPECT_NEAR(south.Lon(), 0.5, 1e-12);

    // An empty longitude here means that the latitude is the faulty text; the loop then passes a
    // good longitude and expects the latitude as the detail. The rows cover too few or too many
    // parts, a spelled-out hemisphere and a letter of the wrong axis.
    const std::pair<std::wstring, std::wstring> bad[] = {
        {L"51 N", L""}, {L"51 30 0 N", L""}, {L"51 30 NORTH", L""}, {L"51 30 E", L""}, {L"", L""},
        {L"51 30 N", L"1 15 N"}, {L"51 30 N", L"1 15"},
    };
    for (const auto& [lat, lon] : bad) {
        try {
            geotiff::ParseSamplePosition(lat, lon.empty() ? L"1 0 E" : lon);
            ADD_FAILURE() << DatumTablesNarrow(lat + L"|" + lon);
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Invalid geographical position");
            EXPECT_EQ(e.GetDetail(), lon.empty() ? lat : lon);
        }
    }
}

// A square of one degree whose south-west corner lies on the Greenwich meridian. Giving areas
// different southern edges keeps them apart, so a sample position can fall into just one of them.
CHorDatumTables::SArea Area(const std::wstring& code, double dX, double dY, double dZ, double south)
{
    CHorDatumTables::SArea area;
    area.name = L"Area " + code;
    area.code = code;
    area.dX = dX;
    area.dY = dY;
    area.dZ = dZ;
    for (const auto& [lat, lon] : {std::pair{south, 0.0}, {south + 1, 0.0}, {south + 1, 1.0}, {south, 1.0}})
        area.vertices.emplace_back(lat, lon);
    return area;
}

// Lists the codes in map order: by key, and for equal keys in the order of insertion.
std::vector<std::wstring> Codes(const CHorDatumTables::AreaMap& areas)
{
    std::vector<std::wstring> codes;
    for (const auto& entry : areas)
        codes.push_back(entry.second.code);
    return codes;
}

TEST(HorDatumTablePositions, SelectAreas)
{
    // The key is the first three letters, so the four ADI areas share one. BBB has exactly the
    // datum's shift but another key and must not be selected.
    CHorDatumTables::AreaMap areas;
    for (const auto& area : {Area(L"ADI1", 10.0, 20.0, 30.0, 0.0), Area(L"ADI2", 10.05, 20.0, 30.0, 10.0),
                             Area(L"ADI3", 10.1, 20.1, 30.1, 20.0), Area(L"ADI4", 10.0, 20.0, 30.0, 30.0),
                             Area(L"BBB", 10.0, 20.0, 30.0, 0.0)})
        areas.emplace(area.code.substr(0, 3), area);

    CHorDatumTables::SDatum datum;
    datum.code = L"ADI";
    datum.dX = 10.0;
    datum.dY = 20.0;
    datum.dZ = 30.0;
    // ADI2 lies 0.0025 m^2 from the best; ADI3 0.03 m^2.
    const std::vector<std::wstring> all{L"ADI1", L"ADI2", L"ADI4"};
    // The comparison is the sum of the squared differences of the three terms. ADI2 differs by
    // 0.05 in one term (0.0025) and is taken; ADI3 differs by 0.1 in three (0.03) and is not.
    EXPECT_EQ(Codes(CHorDatumTables::SelectAreas(areas, datum)), all);
    datum.code = L"ADIB";   // a variant letter looks up under the base code
    EXPECT_EQ(Codes(CHorDatumTables::SelectAreas(areas, datum)), all);
    // The first sample picks its one area; one in none of them keeps all.
    datum.firstSample = CGeoPoint(10.5, 0.5);
    EXPECT_EQ(Codes(CHorDatumTables::SelectAreas(areas, datum)), (std::vector<std::wstring>{L"ADI2"}));
    datum.firstSample = CGeoPoint(25.5, 0.5);   // inside ADI3, which is not taken
    EXPECT_EQ(Codes(CHorDatumTables::SelectAreas(areas, datum)), all);
    datum.firstSample.SetUndefined();
    // Every candidate 0.1 m off in each term: none.
    datum.dX = 10.1 + 0.1;
    datum.dY = 20.1 + 0.1;
    datum.dZ = 30.1 + 0.1;
    EXPECT_TRUE(CHorDatumTables::SelectAreas(areas, datum).empty());
    datum.dX = 9.9;
    datum.dY = 19.9;
    datum.dZ = 29.9;
    EXPECT_TRUE(CHorDatumTables::SelectAreas(areas, datum).empty());
    // No distance from a NaN shift can compare as near enough, so the result is empty instead of
    // an arbitrary area.
    datum.dX = std::nan("");
    EXPECT_TRUE(CHorDatumTables::SelectAreas(areas, datum).empty());
    datum.code = L"XYZ";
    datum.dX = 10.0;
    EXPECT_TRUE(CHorDatumTables::SelectAreas(areas, datum).empty());
}

TEST_F(HorDatumTables, ReadsTheThreeTables)
{
    WriteAreas({{AreaLine("Orphan", "", "", ",,", "", "1,0,0,N", "1,0,0,E")},   // belongs to no area
                SquareArea("Ethiopia", "ADI1", "-166,-15,204", 5, 38),
                SquareArea("Sudan", "ADI2", "-161,-14,205", 12, 30),
                SquareArea("Mali", "ADI3", "-123,-20,220", 15, -5),
                {AreaLine("Everywhere", "WGC", "world", "0,0,4.5", "0.1", "", "")}});
    // The three Adindan lines share a code and a description stem and differ after " - ". Each
    // shift equals that of one ADI area, which is how every line finds its own area. The spaces
    // around Mali's numbers must be trimmed.
    WriteDatums({DatumLine("Adindan", "Adindan - Ethiopia", "Clarke 1880", "-166,-15,204,,,,", "ADI"),
                 "# a comment line",
                 DatumLine("Adindan", "Adindan - Sudan", "Clarke 1880", "-161,-14,205,,,,", "ADI"),
                 ",an empty name is a comment too",
                 DatumLine("Adindan", "Adindan - Mali", "Clarke 1880", " -123 , -20 , 220 ,0,0,0,0", "ADI"),
                 DatumLine("WGS 72", "", "WGS 84", "0,0,4.5,0,0,0.554,0.2263", "WGC")});

    const CHorDatumTables::AreaMap areas = CHorDatumTables::LoadAreas(Path("Areas.csv"));
    // The orphan line is gone: it came before any named area, so there was nothing for its vertex
    // to join.
    ASSERT_EQ(Codes(areas), (std::vector<std::wstring>{L"ADI1", L"ADI2", L"ADI3", L"WGC"}));
    const CHorDatumTables::SArea& ethiopia = areas.begin()->second;
    EXPECT_EQ(ethiopia.name, L"Ethiopia");
    EXPECT_EQ(ethiopia.text3, L"t3");
    EXPECT_EQ(ethiopia.vertices.size(), 4u);
    EXPECT_EQ(ethiopia.dX, -166.0);
    EXPECT_EQ(ethiopia.accuracy, 3.0);
    EXPECT_FALSE(ethiopia.world);
    EXPECT_TRUE(std::prev(areas.end())->second.world);

    const CHorDatumTables::DatumMap datums = CHorDatumTables::LoadDatums(Path("Datums.csv"));
    ASSERT_EQ(datums.size(), 4u);
    std::vector<std::wstring> variants;
    // Lines with one code keep their file order, which the list of variants below relies on.
    for (auto [it, end] = datums.equal_range(L"ADI"); it != end; ++it) {
        EXPECT_EQ(it->second.name, L"Adindan");
        EXPECT_EQ(it->second.description, L"Adindan");
        EXPECT_EQ(it->second.ellipsoid, L"Clarke 1880");
        variants.push_back(it->second.variant);
    }
    EXPECT_EQ(variants, (std::vector<std::wstring>{L"Ethiopia", L"Sudan", L"Mali"}));
    const CHorDatumTables::SDatum& wgs72 = datums.find(L"WGC")->second;
    EXPECT_EQ(wgs72.description, L"WGS 72");   // an empty description takes the name
    EXPECT_EQ(wgs72.rZ, 0.554);
    EXPECT_EQ(wgs72.scale, 0.2263);

    const dag::HorDatumList list = geotiff::LoadHorDatumTables(Folder());
    ASSERT_EQ(list.size(), 4u);
    const std::wstring regions[] = {L"Region", L"Region", L"Region", L"world"};
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i]->GetRegion(), regions[i]);
    EXPECT_EQ(list[0]->GetCode(), L"ADI");
    EXPECT_EQ(list[0]->GetName(1, false), L"Adindan");
    EXPECT_EQ(list[0]->GetVariant(), L"");   // a three-letter code has no variant
    // The ellipsoid and the shift as given; each term's accuracy makes the
    // area's accuracy together.
    const auto* mali = dynamic_cast<const dag::CHorDatumThreeTerm*>(list[2].get());
    ASSERT_NE(mali, nullptr);
    // Mali's rotations and scale are given as zeros, which still makes a three-term datum. WGC has
    // a rotation of 0.554 and a scale of 0.2263 and becomes a seven-term one.
    EXPECT_EQ(dynamic_cast<const dag::CHorDatumSevenTerm*>(list[2].get()), nullptr);
    EXPECT_NEAR(mali->GetSemiMajorAxis(), 6378249.145, 1e-9);
    EXPECT_NEAR(1.0 / mali->GetFlattening(), 293.465, 1e-5);
    EXPECT_EQ(mali->GetShift().x, -123.0);
    EXPECT_NEAR(mali->ErrorDistanceMetres().GetMetres(), 3.0, 1e-12);
    EXPECT_TRUE(mali->IsInExtent(CGeoPoint(15.5, -4.5), true));
    EXPECT_FALSE(mali->IsInExtent(CGeoPoint(5.5, 38.5), true));   // Ethiopia's area
    const auto* world = dynamic_cast<const dag::CHorDatumSevenTerm*>(list[3].get());
    ASSERT_NE(world, nullptr);
    // The region "world" gives this area its extent, as it has no vertices; without that region an
    // area lacking vertices is an error.
    EXPECT_NE(dynamic_cast<const dag::CHorDatum::CExtentWholeWorld*>(world->GetExtent()), nullptr);
}

TEST_F(HorDatumTables, ItemsLinesAndSamples)
{
    // In the first line the terms test the number rules: spaces are trimmed, 12.5m and an empty
    // item give 0, and NAN is kept as NaN. The hyphen in ABC-D is dropped, so the datum is filed
    // under ABCD.
    WriteDatums({DatumLine("Numbers", "D", "WGS 84", " 12.5 ,12.5m,,NAN,0,0,0", "ABC-D", "Land Locked,,50 0 N,1 0 E"),
                 DatumLine("Samples", "S", "WGS 84", "1,2,3,0,0,0,0", "XYZ", "50 0 N,1 0 E,50 30 N,1 0 W"),
                 DatumLine("Land", "L", "WGS 84", "1,2,3,0,0,0,0", "LLL", "50 0 N,1 0 E,land locked,")});
    const CHorDatumTables::DatumMap datums = CHorDatumTables::LoadDatums(Path("Datums.csv"));
    ASSERT_EQ(datums.count(L"ABCD"), 1u);
    const CHorDatumTables::SDatum& numbers = datums.find(L"ABCD")->second;
    EXPECT_EQ(numbers.dX, 12.5);
    EXPECT_EQ(numbers.dY, 0.0);
    EXPECT_EQ(numbers.dZ, 0.0);
    EXPECT_TRUE(std::isnan(numbers.rX));
    EXPECT_FALSE(numbers.firstSample.IsDefined());   // "Land Locked" first
    const CHorDatumTables::SDatum& samples = datums.find(L"XYZ")->second;
    ASSERT_TRUE(samples.firstSample.IsDefined() && samples.secondSample.IsDefined());
    EXPECT_NEAR(samples.secondSample.Lat(), 50.5, 1e-12);
    EXPECT_NEAR(samples.secondSample.Lon(), -1.0, 1e-12);
    // The first position of this line is good, yet it is not kept: "Land Locked" in either place,
    // in either case, leaves the first sample undefined.
    EXPECT_FALSE(datums.find(L"LLL")->second.firstSample.IsDefined());   // "Land Locked" second

    // Header only, or comments only: no datum and no error.
    for (const std::vector<std::string>& lines : {std::vector<std::string>{}, {"!x,1", "#y", ",z"}}) {
        WriteDatums(lines);
        EXPECT_TRUE(geotiff::LoadHorDatumTables(Folder()).empty());
    }
}

TEST_F(HorDatumTables, KindsOfDatum)
{
    // Lines that share a code have their descriptions split at " - " into a common name and a
    // variant, as with West and Central. EURB stands alone, so its description stays whole.
    WriteDatums({DatumLine("OSGB36", "OSGB 1936", "Airy 1830", "375,-111,431,,,,", "OGB"),
                 DatumLine("ED50", "European 1950 - West", "International 1924", "-87,-98,-121,,,,", "EURA"),
                 DatumLine("ED50", "European 1950 - Central", "International 1924", "-87,-98,-121,,,,", "EURA"),
                 DatumLine("ED50", "European 1950 (East)", "International 1924", "-87,-96,-120,,,,", "EURB"),
                 DatumLine("Rotated", "R", "Airy 1830", "375,-111,431,NAN,0,0,0", "ROT")});
    // Areas coded with a digit after the three letters serve the datums of
    // those letters, whatever their variant letter.
    WriteAreas({SquareArea("Great Britain", "OGB1", "375,-111,431", 50, -3),
                SquareArea("Europe one", "EUR1", "-87,-98,-121", 45, 5),
                SquareArea("Europe two", "EUR2", "-87,-96,-120", 40, 20, "Second"),
                SquareArea("Rotated", "ROT", "375,-111,431", 50, -3)});
    const dag::HorDatumList list = geotiff::LoadHorDatumTables(Folder());
    ASSERT_EQ(list.size(), 5u);
    // Code order: EURA (file order), EURB, OGB, ROT.
    const wchar_t letters[] = {L'A', L'A', L'B', 0, 0};
    // The variant is the tail of the description where lines share a code, otherwise the fourth
    // letter, otherwise empty.
    const std::wstring variants[] = {L"West", L"Central", L"B", L"", L""};
    const std::wstring longNames[] = {L"European 1950", L"European 1950", L"European 1950 (East)", L"OSGB 1936", L"R"};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->GetSubAreaLetter(), letters[i]) << i;
        EXPECT_EQ(list[i]->GetVariant(), variants[i]) << i;
        EXPECT_EQ(list[i]->GetName(1, false), longNames[i]) << i;
    }
    EXPECT_EQ(list[0]->GetCode(), L"EUR");
    EXPECT_TRUE(list[0]->IsInExtent(CGeoPoint(45.5, 5.5), true));
    EXPECT_FALSE(list[0]->IsInExtent(CGeoPoint(40.5, 20.5), true));
    // The region is copied from the matched area, so "Second" confirms that EUR2 was chosen.
    EXPECT_EQ(list[2]->GetRegion(), L"Second");
    EXPECT_TRUE(list[2]->IsInExtent(CGeoPoint(40.5, 20.5), true));
    EXPECT_EQ(dynamic_cast<const dag::CHorDatumSevenTerm*>(list[3].get()), nullptr);   // empty items 8 to 11
    // A NaN rotation counts as given, whereas empty items count as zero; the two otherwise similar
    // Airy datums therefore end up as different types.
    EXPECT_NE(dynamic_cast<const dag::CHorDatumSevenTerm*>(list[4].get()), nullptr);   // a NaN rotation
}

// The OSGB 1936 catalogue parameters give the built-in datum's conversion;
// those of EPSG:1314 (rotations 0.150", 0.247", 0.842", scale -20.489 ppm)
// stay within the 8 mm the built-in datum keeps to them.
TEST_F(HorDatumTables, SevenTermsAsTheBuiltInOSGB36)
{
    // Rotations are in arc seconds and the scale in parts per million. The codes OGB and OGBE
    // share the base OGB, so both lines use the one area below.
    WriteDatums({DatumLine("OSGB36", "Catalogue", "Airy 1830", "446.448,-125.157,542.06,0.1502,0.247,0.8421,-20.4894",
                           "OGB"),
                 DatumLine("OSGB36", "EPSG", "Airy 1830", "446.448,-125.157,542.06,0.150,0.247,0.842,-20.489",
                           "OGBE")});
    // The area has no vertices and is accepted because of its region, here with a capital: "world"
    // is matched without regard to case.
    WriteAreas({{AreaLine("UK", "OGB1", "World", "446.448,-125.157,542.06", "10", "", "")}});
    const dag::HorDatumList list = geotiff::LoadHorDatumTables(Folder());
    ASSERT_EQ(list.size(), 2u);
    const dag::CHorDatumSevenTerm& builtIn = *dag::NHorDatumSevenTerm::FindByClassName(L"COGB");
    for (const auto& [lat, lon] : {std::pair{52.0, -1.0}, {57.0, -4.0}, {50.5, -4.0}, {60.5, -1.0}}) {
        const CGeoPoint local(lat, lon);
        const CGeoPoint expected = builtIn.ToWGS84(local);
        const CGeoPoint catalogue = list[0]->ToWGS84(local);
        // 1e-9 of a degree is about 0.1 mm on the ground.
        EXPECT_NEAR(catalogue.Lat(), expected.Lat(), 1e-9);
        EXPECT_NEAR(catalogue.Lon(), expected.Lon(), 1e-9);
        EXPECT_LT(DatumTablesMetresBetween(list[1]->ToWGS84(local), expected), 0.008);
        // A difference above zero shows that the rounded EPSG figures from the table are really
        // used, not the built-in parameters.
        EXPECT_GT(DatumTablesMetresBetween(list[1]->ToWGS84(local), expected), 0.0);
    }
}

TEST_F(HorDatumTables, ExtentMargins)
{
    // Without samples the area is grown by 10 nautical miles for the local
    // test: 10 / 60 x 1.01 degrees to the north.
    WriteAreas({SquareArea("Square", "SQR1", "1,2,3", 50, 0), SquareArea("Square", "SQS1", "1,2,3", 50, 0)});
    // 50 N 0 E to 51 N 2 E: 180297.845718 m (RhumbSolve -i -p 6 of
    // GeographicLib 2.1, echo "50 0 51 2"); the geodesic is 180292.395 m.
    WriteDatums({DatumLine("No samples", "N", "WGS 84", "1,2,3,0,0,0,0", "SQR"),
                 DatumLine("Samples", "S", "WGS 84", "1,2,3,0,0,0,0", "SQS", "50 0 N,0 0 E,51 0 N,2 0 E")});
    const dag::HorDatumList list = geotiff::LoadHorDatumTables(Folder());
    ASSERT_EQ(list.size(), 2u);
    const auto* plain = dynamic_cast<const dag::CHorDatumShifted*>(list[0].get());
    const auto* sampled = dynamic_cast<const dag::CHorDatumShifted*>(list[1].get());
    ASSERT_TRUE(plain && sampled);

    // The margin is turned from nautical miles into degrees at 60 to the degree and widened by 1
    // percent: 10 miles give about 0.1683 degrees.
    const double tenMiles = 10.0 / 60.0 * 1.01;
    // With samples the margin is twice the rhumb line between them: 360595.69 m is 194.706
    // nautical miles, or 3.2776 degrees with the 1 percent. The geodesic would come out about
    // 0.0001 degrees smaller, so the 4e-5 steps in the rows below can tell the two apart.
    const double twiceRhumb = 2.0 * 180297.845718 / 1852.0 / 60.0 * 1.01;
    struct Row {
        const dag::CHorDatumShifted* datum;
        double lat;
        bool local;
    };
    const Row rows[] = {
        {plain, 51.0 + tenMiles - 1e-4, true},     {plain, 51.0 + tenMiles + 1e-4, false},
        {sampled, 51.0 + twiceRhumb - 4e-5, true}, {sampled, 51.0 + twiceRhumb + 4e-5, false},
        {plain, 50.5, true},
    };
    for (const Row& row : rows) {
        const CGeoPoint point(row.lat, 0.5);
        EXPECT_EQ(row.datum->GetExtent()->ContainsLocal(point), row.local) << row.lat;
        // The margin applies to local positions alone. In WGS 84 the area ends at its own edge, so
        // of these rows just the one at 50.5 is inside.
        EXPECT_EQ(row.datum->GetExtent()->ContainsWGS84(point), row.lat < 51.0) << row.lat;
    }
    // An undefined position is in neither extent, however wide the margin.
    EXPECT_FALSE(plain->GetExtent()->ContainsLocal(CGeoPoint()));
    EXPECT_FALSE(plain->GetExtent()->ContainsWGS84(CGeoPoint()));
    EXPECT_TRUE(plain->GetExtent()->ContainsWGS84(CGeoPoint(51.0, 1.0)));   // a vertex
}

TEST_F(HorDatumTables, Failures)
{
    struct Row {
        std::vector<std::string> datums;
        std::wstring problem;
        std::wstring detail;
    };
    const std::string wgs = "1,2,3,0,0,0,0";
    // Lower-case wge gets the general refusal, so the form of a code is checked before WGE is
    // recognised. "D - V" differs from its area by 0.2 in one term, 0.04 in squared distance,
    // which is over the limit; as the one line with its code it keeps its description unsplit,
    // hence the empty variant at the end of the detail.
    const Row rows[] = {
        {{DatumLine("N", "Desc", "WGS 84", wgs, "ABC-")}, L"Invalid datum code: ABC-", L"Desc"},
        {{DatumLine("N", "Desc", "WGS 84", wgs, "AB-CD")}, L"Wrong length for datum code: AB-CD", L"Desc"},
        {{DatumLine("N", "", "WGS 84", wgs, "abc")}, L"Invalid datum code: abc", L""},
        {{DatumLine("N", "D", "WGS 84", wgs, "WGE")}, L"Invalid datum code: WGE does not need converting", L"D"},
        {{DatumLine("N", "D", "WGS 84", wgs, "wge")}, L"Invalid datum code: wge", L"D"},
        {{DatumLine("N", "D", "WGS 84", wgs, "")}, L"No datum code ", L"D"},
        {{DatumLine("Alpha", "Same - 1", "WGS 84", wgs, "ABC"), DatumLine("Beta", "Same - 2", "WGS 84", wgs, "ABC")},
         L"Datums with the same code must have a common stem to their names", L"ABC"},
        {{DatumLine("N", "North", "WGS 84", wgs, "ABC"), DatumLine("N", "South", "WGS 84", wgs, "ABC")},
         L"Datums with the same code must have a common stem to their descriptions", L"ABC"},
        {{DatumLine("N", "D", "Bessel", wgs, "ABC")}, L"No ellipsoid found", L"Bessel"},
        {{DatumLine("N", "D - V", "WGS 84", "1,2,3.2,0,0,0,0", "ABC")}, L"No area found", L"ABC, N, D - V, "},
        {{DatumLine("N", "D", "Sphere", wgs, "ABC")}, L"Invalid ellipsoid", L"Sphere"},
        {{DatumLine("N", "D", "WGS 84", wgs, "EMP")}, L"No area vertices for found", L"EMP, N"},
        {{DatumLine("N", "D", "WGS 84", wgs, "ABC", "51 N,0 0 E,51 0 N,0 0 E")}, L"Invalid geographical position",
         L"51 N"},
    };
    // Sphere has no flattening, yet the rows that use WGS 84 fail for their own reasons: an
    // ellipsoid's figures are judged when a datum uses it, not when the table is read.
    Write("Ellipsoids.csv", {"Name", "WGS 84,w,6378137,298.257223563,x", "Sphere,s,6371000,,x"});
    WriteAreas({SquareArea("A", "ABC1", "1,2,3", 50, 0), {AreaLine("Empty", "EMP", "", "1,2,3", "1", "", "")}});
    for (const Row& row : rows) {
        // Just the datum table changes from row to row; the other two stay as written above.
        WriteDatums(row.datums);
        const SFailure failure = LoadFailure();
        EXPECT_EQ(failure.problem, row.problem);
        EXPECT_EQ(failure.detail, row.detail) << DatumTablesNarrow(row.problem);
    }

    Write("Ellipsoids.csv", {"Name", "WGS 84,a,1,2,b", "Airy,a,1,2,b", "WGS 84,again,1,2,b"});
    const SFailure duplicate = LoadFailure();
    EXPECT_EQ(duplicate.problem, L"Duplicate ellipsoid");
    EXPECT_EQ(duplicate.detail, L"WGS 84");
    EXPECT_TRUE(TrailHas(duplicate.trail, L"Loading ellipsoid at line 4", L"WGS 84"));
    Write("Ellipsoids.csv", {"Name", "WGS 84,w,6378137,298.257223563,x"});
    std::filesystem::remove(folder / "Areas.csv");
    // A directory in the file's place can exist and yet not be read as a table; it has to be
    // reported like an absent file.
    std::filesystem::create_directory(folder / "Areas.csv");
    const SFailure missing = LoadFailure();
    EXPECT_EQ(missing.problem, L"File not found");
    EXPECT_TRUE(TrailHas(missing.trail, L"Loading areas", Path("Areas.csv")));
}

TEST_F(HorDatumTables, TheTrailNamesTheLine)
{
    // No Datums.csv has been written yet in this test, so the bad vertex must be reported before
    // that file is needed.
    Write("Areas.csv", {AreaLine("Bad", "BAD1", "", "1,2,3", "1", "51,0,0,X", "0,0,0,E")});
    EXPECT_EQ(LoadFailure().detail, L"X");

    WriteAreas({SquareArea("A", "ABC1", "1,2,3", 50, 0)});
    WriteDatums({DatumLine("Good", "G", "WGS 84", "1,2,3,0,0,0,0", "ABC"), "# moves the next line down",
                 DatumLine("Bad", "B", "WGS 84", "1,2,3,0,0,0,0", "abc")});
    const SFailure failure = LoadFailure();
    EXPECT_EQ(failure.problem, L"Invalid datum code: abc");
    EXPECT_TRUE(TrailHas(failure.trail, L"Loading datum at line 9", L"Bad"));
    EXPECT_TRUE(TrailHas(failure.trail, L"Loading datums", Path("Datums.csv")));
    EXPECT_TRUE(TrailHas(failure.trail, L"Loading HO Horizontal Datum information", Folder()));
    ASSERT_FALSE(failure.trail.empty());
    EXPECT_EQ(failure.trail.front().description, L"Loading datum at line 9");   // innermost first

    WriteDatums({DatumLine("Good", "G - 1", "WGS 84", "1,2,3,0,0,0,0", "ABC"),
                 DatumLine("Good", "G - 2", "WGS 84", "9,9,9,0,0,0,0", "ABC")});
    const SFailure noArea = LoadFailure();
    EXPECT_EQ(noArea.problem, L"No area found");
    // The detail gives code, name, description stem and variant. Two lines share the code here, so
    // "G - 2" is split into G and 2.
    EXPECT_EQ(noArea.detail, L"ABC, Good, G, 2");
    EXPECT_TRUE(TrailHas(noArea.trail, L"Adding datum ABC", L"G, 2"));
}

} // namespace
