/*
 * Checks how CLatLonFormatterDB picks a format and a datum for a point, and how it lists, names
 * and updates them. Each test builds its own SFixture, so settings switched in one test do not
 * reach another. The datum boxes and the test points are laid out so that the winner follows from
 * box, accuracy and the low-priority list. Expected points come from calling the same datum object
 * directly, and chosen formats are compared by pointer with the fixture's grids. The last test
 * shares one database between a writing thread and three reading ones.
 */
#include <dag/LatLonFormatterDB.h>

#include <dag/GridList.h>
#include <dag/HorizontalDatumThreeTerm.h>
#include <dag/LatLonFmtGridLambertConical.h>
#include <dag/LatLonFmtGridTransMercator.h>
#include <dag/LatLonFmtGridUTM.h>
#include <pvcui/LatLonFmtGeodetic.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace dag;
using FormatterPtr = CLatLonFormatterDB::FormatterPtr;

namespace {

// A three-term datum over a box, with the given shift accuracy (its error
// distance grows with it).
std::shared_ptr<const CHorDatum> Datum(const wchar_t* code, const wchar_t* longName, const wchar_t* shortName,
                                       const wchar_t* variant, double south, double north, double west, double east,
                                       double accuracy, double da = 0.0, double dfE4 = 0.0, double dX = 0.0,
                                       double dY = 0.0, double dZ = 0.0)
{
    // The one accuracy is passed three times, once after each of the dX, dY and dZ shifts, so a
    // test ranks datums with a single number. The box is given a margin of zero metres, so its
    // edges are exactly the degrees passed in.
    return std::make_shared<CHorDatumThreeTerm>(
        code, longName, shortName, L"Test", variant, da, dfE4, dX, accuracy, dY, accuracy, dZ, accuracy,
        new CHorDatum::CExtentRect(south, north, west, east, pvc::CDistance(0.0, pvc::DistanceUnits::Metres)));
}

// The datums and grids are kept as members beside the database so that tests can compare results
// by pointer and compute expected points. The member initialisers run before the constructor body,
// so all of them exist when db is built from them.
struct SFixture {
    // The box starts at 49 north, so it holds London (51.5, -0.1) but not Paris (48.85, 2.35).
    std::shared_ptr<const CHorDatum> ogb = Datum(L"OGB", L"Ordnance Survey of GB 1936", L"OSGB36", L"", 49.0,
                                                 61.0, -10.0, 3.0, 5.0, 573.604, 0.119600236, -375.0, 111.0,
                                                 -431.0);
    // This and the next datum share their names and the first three letters of their code, EUR,
    // and differ in the fourth letter, the variant, the box and the accuracy. Paris lies in both
    // boxes. Here the accuracy is 10 against 3 for the wide one, so this one loses when both hold
    // a point.
    std::shared_ptr<const CHorDatum> eurNW = Datum(L"EURA", L"European 1950", L"ED50", L"NW", 45.0, 60.0, -10.0,
                                                   10.0, 10.0, -251.0, -0.14192702, 87.0, 98.0, 121.0);
    std::shared_ptr<const CHorDatum> eurAll = Datum(L"EURB", L"European 1950", L"ED50", L"All", 30.0, 70.0, -10.0,
                                                    40.0, 3.0, -251.0, -0.14192702, 87.0, 96.0, 120.0);
    // Covers the whole globe with the smallest accuracy value of the four, 1. Were it ranked by
    // accuracy alone it would win everywhere, so the constructor call below also names its code as
    // low priority.
    std::shared_ptr<const CHorDatum> low = Datum(L"WGC", L"World Geodetic System 1972", L"WGS72", L"", -90.0,
                                                 90.0, -180.0, 180.0, 1.0);
    std::shared_ptr<CLatLonFmtGridTransMercatorBNGRef> bngRef = std::make_shared<CLatLonFmtGridTransMercatorBNGRef>();
    std::shared_ptr<CLatLonFmtGridTransMercatorBNGNum> bngNum = std::make_shared<CLatLonFmtGridTransMercatorBNGNum>();
    std::shared_ptr<CLatLonFmtGridTransMercatorINGRef> ingRef = std::make_shared<CLatLonFmtGridTransMercatorINGRef>();
    std::unique_ptr<CLatLonFormatterDB> db;

    SFixture()
    {
        // The flag beside each national grid says whether it takes part in the automatic choice,
        // so bngNum is left out until a test prefers it by name. The last argument lists the codes
        // of low priority, here WGC.
        db = std::make_unique<CLatLonFormatterDB>(
            pvcui::GeodeticFormatEntries(false),
            std::vector<std::pair<FormatterPtr, bool>>{{bngRef, true}, {bngNum, false}, {ingRef, true}},
            GetUtmGrids(true), HorDatumList{ogb, eurNW, eurAll, low}, std::vector<std::wstring>{L"WGC"});
    }
};

const pvc::CGeoPoint kLondon(51.5, -0.1);
const pvc::CGeoPoint kParis(48.85, 2.35);
const pvc::CGeoPoint kAthens(37.98, 23.73);
// Far outside the OGB and EUR boxes, so of the fixture's datums only the global WGC one holds it.
const pvc::CGeoPoint kSydney(-33.9, 151.2);

} // namespace

TEST(LatLonFormatterDB, ConversionsByCode)
{
    SFixture f;
    pvc::CGeoPoint out(1.0, 1.0);
    // "WGE" copies without looking at any datum.
    EXPECT_TRUE(f.db->ConvertFromWGS84(out, kSydney, L"WGE"));
    EXPECT_EQ(out, kSydney);
    EXPECT_TRUE(f.db->Wgs84ToDatum(out, kSydney, L"WGE"));
    // No datum of the code holds the point: false, point untouched.
    pvc::CGeoPoint untouched(1.0, 1.0);
    EXPECT_FALSE(f.db->ConvertFromWGS84(untouched, kSydney, L"OGB"));
    // The point starts at 1, 1 so that a write on the failure path would show up here.
    EXPECT_EQ(untouched.Lat(), 1.0);
    // A sub-area code picks only its sub-area.
    ASSERT_TRUE(f.db->ConvertFromWGS84(out, kParis, L"EURA"));
    // Exact equality is right here, since both sides come from the same datum object given the
    // same input.
    EXPECT_EQ(out, f.eurNW->FromWGS84(kParis));
    // The plain code: equal priorities, the smaller error distance wins.
    ASSERT_TRUE(f.db->ConvertFromWGS84(out, kParis, L"EUR"));
    // Both EUR boxes hold Paris. The accuracy of 3 beats 10, so EURB supplies the shift although
    // its box is the larger.
    EXPECT_EQ(out, f.eurAll->FromWGS84(kParis));
    // ...unless a preference says otherwise: raising EUR raises both, so the
    // error distance still decides; Athens lies only in the wide one.
    ASSERT_TRUE(f.db->ConvertFromWGS84(out, kAthens, L"EUR"));
    EXPECT_EQ(out, f.eurAll->FromWGS84(kAthens));
    // Athens at 37.98 north is south of the EURA box, which begins at 45, and a four-letter code
    // does not fall back to the other EUR datum.
    EXPECT_FALSE(f.db->ConvertFromWGS84(untouched, kAthens, L"EURA"));

    const pvc::CGeoPoint local = f.ogb->FromWGS84(kLondon);
    pvc::CGeoPoint back;
    ASSERT_TRUE(f.db->ConvertToWGS84(back, local, L"OGB"));
    // A shift out and back is not expected to restore the exact bits, so the result is compared
    // within half a metre and not for equality.
    EXPECT_FALSE(back.IsFurtherThan(kLondon, pvc::CDistance(0.5, pvc::DistanceUnits::Metres)));
    ASSERT_TRUE(f.db->DatumToWgs84(back, local, L"OGB"));
}

TEST(LatLonFormatterDB, ChoosingFormatAndDatum)
{
    SFixture f;
    pvc::CGeoPoint out;
    std::wstring code;
    FormatterPtr format;
    // Defaults: the current geodetic format on WGS84, point unchanged.
    f.db->ChooseFormat(out, code, format, kLondon);
    EXPECT_EQ(format, f.db->CurrentFormatter());
    EXPECT_EQ(code, L"WGE");
    EXPECT_EQ(out, kLondon);

    // National grids: the British grid reference on the British datum.
    f.db->SetUseNationalGrid(true);
    // ChooseDisplay fills the same three results as ChooseFormat. The returned point is already
    // shifted to the returned datum, so it can go straight to Format without another conversion.
    f.db->ChooseDisplay(out, code, format, kLondon);
    EXPECT_EQ(format, f.bngRef);
    EXPECT_EQ(code, L"OGB");
    EXPECT_EQ(out, f.ogb->FromWGS84(kLondon));
    std::wstring text, caption;
    format->Format(text, out, true, true);
    // London falls in the British grid square TQ, so the text opens with those letters and a
    // space. The rest, which depends on the exact shift, is left unchecked.
    EXPECT_EQ(text.substr(0, 3), L"TQ ");
    EXPECT_EQ(f.db->Caption(*format, code, L"", true), L"British National Grid");

    // Both British forms switched off: no national grid applies.
    f.db->SetNationalGridPreferences({}, {L"British National Grid", L"British National Grid (Numeric)"});
    // Both names have to be switched off for this result to prove anything about the off list, and
    // the choice then falls back to the current geodetic format.
    f.db->ChooseFormat(out, code, format, kLondon);
    EXPECT_EQ(format, f.db->CurrentFormatter());
    // The preferred numeric form beats the normal reference.
    f.db->SetNationalGridPreferences({L"British National Grid (Numeric)"}, {});
    f.db->ChooseFormat(out, code, format, kLondon);
    // The numeric grid was added with its automatic flag false, so its win here shows that a
    // preference by name overrides that flag.
    EXPECT_EQ(format, f.bngNum);
    std::vector<FormatterPtr> preferred, off, all;
    f.db->GetNationalGridPreferences(preferred, off, all);
    ASSERT_EQ(preferred.size(), 1u);
    EXPECT_EQ(preferred[0], f.bngNum);
    // The second call to SetNationalGridPreferences replaced both lists, so the two names switched
    // off earlier are on again.
    EXPECT_TRUE(off.empty());
    // The full list counts the fixture's three national grids whatever their preference, including
    // the Irish one whose datum is absent.
    EXPECT_EQ(all.size(), 3u);
    f.db->SetNationalGridPreferences({}, {});
    // Of two equal grids the earlier one wins.
    f.db->ChooseFormat(out, code, format, kLondon);
    EXPECT_EQ(format, f.bngRef);

    // The Irish grid's datum is not in the database: the grid is passed over
    // even where its area holds the point.
    const pvc::CGeoPoint dublin(53.35, -6.26);
    f.db->ChooseFormat(out, code, format, dublin);
    // Only the Irish grid is ruled out. Dublin also lies inside the OGB datum box, so the test
    // leaves open which format is chosen instead.
    EXPECT_NE(format, f.ingRef);

    // Universal grid on WGS84, then on the local datum.
    f.db->SetUseNationalGrid(false);
    f.db->SetUseUniversalGrid(true);
    ASSERT_TRUE(f.db->SelectUniversalGrid(L"MGRS"));
    f.db->ChooseFormat(out, code, format, kLondon);
    EXPECT_EQ(format->Name(), L"MGRS");
    EXPECT_TRUE(format->SupportsDatum(L"WGE"));
    EXPECT_EQ(code, L"WGE");
    // Until now the universal grid stayed on WGE. Lifting the restriction lets a local datum be
    // chosen, as the next call shows for Paris.
    f.db->SetWGS84Only(false);
    f.db->ChooseFormat(out, code, format, kParis);
    // The code handed back is the plain EUR, not EURB, even though the point was shifted with the
    // EURB datum. Callers therefore see the three-letter code while the sub-area is settled inside
    // the database.
    EXPECT_EQ(code, L"EUR");
    EXPECT_TRUE(format->SupportsDatum(L"EUR"));
    EXPECT_EQ(out, f.eurAll->FromWGS84(kParis));

    // No grid: the best normal local datum, WGS84 where only the low datum
    // holds the point.
    f.db->SetUseUniversalGrid(false);
    f.db->ChooseFormat(out, code, format, kParis);
    // OGB does not hold Paris and WGC has low priority, which leaves the two EUR datums. The same
    // code as with the grid shows that the datum choice does not depend on a grid being in use.
    EXPECT_EQ(code, L"EUR");
    f.db->ChooseFormat(out, code, format, kSydney);
    // WGC does hold Sydney, but a low-priority datum does not displace WGS84, so the point comes
    // back unshifted.
    EXPECT_EQ(code, L"WGE");
    EXPECT_EQ(out, kSydney);

    EXPECT_FALSE(f.db->SelectUniversalGrid(L""));
    EXPECT_FALSE(f.db->SelectUniversalGrid(L"UTM (other)"));
    // Two failed selections must leave the earlier one in force, so the name is still the one
    // selected above.
    EXPECT_EQ(f.db->GetUniversalGridName(), L"MGRS");
}

TEST(LatLonFormatterDB, FormatterForDatum)
{
    SFixture f;
    // FormatterForDatum takes a point already on the named datum, which is why London is shifted
    // to OGB first. With no grid switched on the answer is the current format.
    EXPECT_EQ(f.db->FormatterForDatum(f.ogb->FromWGS84(kLondon), L"OGB"), f.db->CurrentFormatter());
    f.db->SetUseNationalGrid(true);
    EXPECT_EQ(f.db->FormatterForDatum(f.ogb->FromWGS84(kLondon), L"OGB"), f.bngRef);
    // The national grid setting is still on, but the British grid belongs to OGB. A position given
    // on EURA cannot be shown in it, so the current format is returned.
    EXPECT_EQ(f.db->FormatterForDatum(kLondon, L"EURA"), f.db->CurrentFormatter());
    f.db->SetUseUniversalGrid(true);
    ASSERT_TRUE(f.db->SelectUniversalGrid(L"UTM"));
    const FormatterPtr utm = f.db->FormatterForDatum(kParis, L"EURA");
    EXPECT_EQ(utm->Name(), L"UTM");
    // The grid is asked about the plain code EUR although the position was given on EURA, so grids
    // declare datums by the three-letter code.
    EXPECT_TRUE(utm->SupportsDatum(L"EUR"));
    std::wstring text, caption;
    f.db->FormatPosition(text, caption, kParis, L"EURA", L"", true, true);
    // Paris at 2.35 east lies in the UTM zone from 0 to 6 degrees east, whose central meridian is
    // 3 east, in keeping with the E003 prefix.
    EXPECT_EQ(text.substr(0, 5), L"E003 ");
    // The caption keeps the sub-area, because the position was given on EURA and not on the plain
    // code.
    EXPECT_EQ(caption, L"European 1950 (NW)");
}

TEST(LatLonFormatterDB, NamesAndLists)
{
    SFixture f;
    EXPECT_EQ(f.db->GetDatumText(L"EUR", true, true), L"European 1950");
    // With a four-letter code the variant is added in brackets. The last argument picks the long
    // name when true and the short one when false.
    EXPECT_EQ(f.db->GetDatumText(L"EURA", true, false), L"ED50(NW)");
    EXPECT_EQ(f.db->GetDatumText(L"WGE", true, true), L"World Geodetic System 1984 (WGS84)");
    EXPECT_EQ(f.db->GetDatumText(L"WGE", true, false), L"WGS84");
    // With the second argument true, UNDX is given a readable text. With it false the code itself
    // comes back, as the next line shows.
    EXPECT_EQ(f.db->GetDatumText(L"UNDX", true, false), L"Not named");
    EXPECT_EQ(f.db->GetDatumText(L"UNDX", false, false), L"UNDX");
    // A code that no datum carries is returned as it stands, so the caller has some text to show.
    EXPECT_EQ(f.db->GetDatumText(L"QQQ", false, false), L"QQQ");
    // The national grid's name stands without a datum, while a geodetic format on the same code is
    // described by the datum's long name.
    EXPECT_EQ(f.db->DatumText(*f.bngRef, L"OGB", true, true), L"British National Grid");
    EXPECT_EQ(f.db->DatumText(*f.db->CurrentFormatter(), L"OGB", true, true), L"Ordnance Survey of GB 1936");

    std::vector<std::wstring> codes, shorts, longs;
    f.db->ListDatums(codes, shorts, longs);
    // Four datums give three distinct codes, since EURA and EURB merge into EUR, and WGE is added
    // in front as the fourth row.
    ASSERT_EQ(codes.size(), 4u);
    EXPECT_EQ(codes[0], L"WGE");
    EXPECT_EQ(shorts[0], L"WGS84");
    EXPECT_EQ(longs[0], L"World Geodetic System 1984 (WGS84)");
    EXPECT_EQ(codes[2], L"EUR");
    EXPECT_EQ(shorts[2], L"ED50");
    // Passing a format narrows the list to the datums it supports. For the British reference that
    // leaves OGB, and WGE is listed first here as well.
    f.db->ListDatums(codes, shorts, longs, f.bngRef.get(), pvc::CGeoPoint(), true);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[1], L"OGB");
    f.db->ListDatums(codes, shorts, longs, nullptr, kAthens, true);
    // The Athens filter drops OGB, keeps EUR because EURB holds the point, and keeps the global
    // WGC. Low priority affects the choice of a datum but not its place in this list.
    EXPECT_EQ(codes, (std::vector<std::wstring>{L"WGE", L"EUR", L"WGC"}));

    // Everything: each format with each datum it supports, one row per text.
    std::vector<FormatterPtr> formats;
    std::vector<std::wstring> rowCodes, texts;
    f.db->ListFormatters(formats, rowCodes, texts);
    // The three vectors are parallel: row i is a format, the datum code to use with it and the
    // text to show. The loops below rely on that.
    ASSERT_EQ(formats.size(), texts.size());
    size_t bngRows = 0, utmEurRows = 0;
    for (size_t i = 0; i < formats.size(); ++i) {
        if (formats[i] == f.bngRef) {
            ++bngRows;
            EXPECT_EQ(texts[i], L"British National Grid");
        }
        if (texts[i] == L"UTM (ED50)")
            ++utmEurRows;
    }
    EXPECT_EQ(bngRows, 1u);
    EXPECT_EQ(utmEurRows, 1u);   // EURA and EURB give one text
    // The suffix is eight characters long with its leading space and brackets. Rows for the
    // low-priority datum come at the end.
    EXPECT_EQ(texts.back().substr(texts.back().size() - 8), L" (WGS72)");

    // With a current format and a datum filter: the current format in every
    // datum it supports (by the datum's short name), others by name alone.
    const FormatterPtr current = f.db->CurrentFormatter();
    f.db->ListFormats(formats, rowCodes, texts, current.get(), L"OGB", pvc::CGeoPoint(), true);
    bool sawCurrentInEur = false, sawUtmByName = false;
    for (size_t i = 0; i < formats.size(); ++i) {
        if (formats[i] == current && rowCodes[i] == L"EUR")
            sawCurrentInEur = texts[i] == L"ED50";
        if (texts[i] == L"UTM")
            sawUtmByName = true;
        if (formats[i] == current && rowCodes[i] == L"OGB") {
            // The row that matches both the current format and the filter datum carries the
            // format's name as well as the datum's.
            EXPECT_EQ(texts[i], current->Name() + L" (OSGB36)");
        }
    }
    EXPECT_TRUE(sawCurrentInEur);
    EXPECT_FALSE(sawUtmByName);   // no UTM grid supports the British datum
}

TEST(LatLonFormatterDB, UpdatingDatumsAndPreferences)
{
    SFixture f;
    const auto wgs = Datum(L"WGE", L"x", L"x", L"", -90, 90, -180, 180, 1.0);
    // The first list is removed and the second added. A datum coded WGE named in both leaves the
    // count at the fixture's four.
    f.db->UpdateDatums({wgs}, {wgs});
    EXPECT_EQ(f.db->Datums().size(), 4u);
    // Removing the last datum of a code removes its texts.
    f.db->UpdateDatums({f.ogb}, {});
    // With its only datum gone the code has no long name left, so the lookup falls back to the
    // code itself.
    EXPECT_EQ(f.db->GetDatumText(L"OGB", false, true), L"OGB");
    EXPECT_FALSE(f.db->RemoveDatum(f.ogb));
    // One of two EUR datums gone: the plain texts stay.
    EXPECT_TRUE(f.db->RemoveDatum(f.eurNW));
    // EURB still supplies the plain texts for EUR, while EURA now names nothing and comes back as
    // its own code.
    EXPECT_EQ(f.db->GetDatumText(L"EUR", false, false), L"ED50");
    EXPECT_EQ(f.db->GetDatumText(L"EURA", false, false), L"EURA");

    f.db->SetDatumPreferences({L"EUR", L"ZZZ"}, {L"WGC", L"EUR"});
    std::vector<std::wstring> preferred, low;
    HorDatumList all;
    f.db->GetDatumPreferences(preferred, low, all);
    EXPECT_TRUE(preferred.empty());   // EUR ended in both lists at 0; ZZZ names no datum
    // Sorted before comparing, so the test does not depend on the order in which the low list is
    // returned.
    std::sort(low.begin(), low.end());
    EXPECT_EQ(low, (std::vector<std::wstring>{L"EUR", L"WGC"}));
    // OGB and EURA were removed above, which leaves EURB and WGC.
    EXPECT_EQ(all.size(), 2u);

    f.db->RemoveNationalGrid(f.bngRef);
    EXPECT_EQ(f.db->FindNationalGrid(L"British National Grid"), nullptr);
    // The numeric form, added with automatic choice off, is never chosen,
    // though it is now the only grid that holds London.
    f.db->SetUseNationalGrid(true);
    pvc::CGeoPoint out;
    std::wstring code;
    FormatterPtr format;
    f.db->ChooseFormat(out, code, format, kLondon);
    EXPECT_EQ(format, f.db->CurrentFormatter());
    f.db->SetUseNationalGrid(false);
    EXPECT_EQ(f.db->FindNationalGrid(L"Irish National Grid"), f.ingRef);
    // As with datums, the first list is taken out and the second put in, so one call swaps the
    // Irish grid for the British one.
    f.db->UpdateNationalGrids({f.ingRef}, {f.bngRef});
    EXPECT_EQ(f.db->FindNationalGrid(L"British National Grid"), f.bngRef);
    EXPECT_EQ(f.db->FindNationalGrid(L"Irish National Grid"), nullptr);
}

TEST(LatLonFormatterDB, UserGridsByKind)
{
    SFixture f;
    std::vector<std::wstring> kinds, names;
    f.db->ListUserGridKinds(kinds, names);
    // These strings are the keys that CreateUserGrid accepts, so their spelling matters, including
    // the leading word class. The display names come back in the same order.
    EXPECT_EQ(kinds, (std::vector<std::wstring>{L"class dag::CLatLonFmtGridLambertConical_User",
                                                L"class dag::CLatLonFmtGridMercator_User",
                                                L"class dag::CLatLonFmtGridNavy_User",
                                                L"class dag::CLatLonFmtGridTransMercator_User"}));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Lambert Conical", L"Mercator Grid", L"Navy Grid",
                                                L"Transverse Mercator"}));
    // UTM is a format class too, but not one of the listed user kinds, so creation by that key
    // gives null.
    EXPECT_EQ(f.db->CreateUserGrid(L"class dag::CLatLonFmtGridUTM", L"x"), nullptr);

    // Each kind recreated from its stored text formats as the original does.
    const std::wstring definitions[] = {
        L"1,L,WGE,1,6378137,6356752.314245179,0.9999,51,-1,200000,400000,50,52,-3,1",
        L"1,M,WGE,1,6378137,6356752.314245179,0.9996,0,-1,0,500000,50,52,-3,1",
        L"N,WGE,1,6378137,6356752.314245179,51.5,-0.1,5,3",
        L"1,T,WGE,1,6378137,6356752.314245179,0.9996,51,-1,100000,400000,50,52,-3,1",
    };
    // The definitions are matched to the kinds by position, so a change in the order of
    // ListUserGridKinds needs the same change in that array.
    for (size_t i = 0; i < kinds.size(); ++i) {
        const FormatterPtr grid = f.db->CreateUserGrid(kinds[i], L"mine");
        ASSERT_NE(grid, nullptr);
        EXPECT_TRUE(grid->IsUserDefined());
        ASSERT_TRUE(ReadDefinitionText(*grid, definitions[i]));
        const FormatterPtr again = f.db->CreateUserGrid(kinds[i], L"other");
        // The text written by DefinitionText is read into a second grid of the same kind, which
        // tests writing and reading together.
        ASSERT_TRUE(ReadDefinitionText(*again, DefinitionText(*grid)));
        EXPECT_EQ(again->Name(), grid->Name());
        std::wstring a, b;
        grid->Format(a, kLondon, true, true);
        again->Format(b, kLondon, true, true);
        // Checked before the comparison, because two empty texts would be equal and hide a grid
        // that cannot format London.
        EXPECT_FALSE(a.empty()) << i;
        EXPECT_EQ(a, b) << i;
    }
    // A user grid takes part in the automatic choice.
    const FormatterPtr grid = f.db->CreateUserGrid(CLatLonFormatterDB::KindTransMercator(), L"mine");
    ASSERT_TRUE(ReadDefinitionText(*grid, definitions[3]));
    // The British reference is removed so that it cannot compete with the user grid for London.
    f.db->UpdateNationalGrids({f.bngRef}, {grid});
    f.db->SetUseNationalGrid(true);
    pvc::CGeoPoint out;
    std::wstring code;
    FormatterPtr format;
    f.db->ChooseFormat(out, code, format, kLondon);
    EXPECT_EQ(format, grid);
    // The datum is taken from the definition, which names WGE, so no local datum is applied even
    // though OGB holds London.
    EXPECT_EQ(code, L"WGE");

    const auto datum = f.db->CreateUserDatum(L"Mine");
    ASSERT_NE(datum, nullptr);
    EXPECT_NE(f.db->CreateUserDatum(L""), nullptr);
}

TEST(LatLonFormatterDB, SharedBetweenThreads)
{
    SFixture f;
    f.db->SetUseNationalGrid(true);
    std::vector<std::thread> threads;
    // Three threads add to this count at once, so it has to be atomic.
    std::atomic<int> british{0};
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop goes on changing it. Everything
        // else is captured by reference, which holds because the threads are joined before those
        // locals go out of scope.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                if (t == 0) {
                    // EURA is removed and added again within one call. London's expected grid
                    // rests on OGB, so this traffic must not alter what the readers get.
                    f.db->UpdateDatums({f.eurNW}, {f.eurNW});
                    continue;
                }
                pvc::CGeoPoint out;
                std::wstring code;
                FormatterPtr format;
                f.db->ChooseFormat(out, code, format, kLondon);
                if (format == f.bngRef)
                    ++british;
                std::vector<FormatterPtr> formats;
                std::vector<std::wstring> codes, texts;
                f.db->ListFormatters(formats, codes, texts);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    // Three reading threads make 50 choices each, so 150 means that no choice went wrong while the
    // datums were changing. The count is complete only after the joins.
    EXPECT_EQ(british.load(), 150);
    // Each update put back what it took out, so the fixture's four datums remain.
    EXPECT_EQ(f.db->Datums().size(), 4u);
}
