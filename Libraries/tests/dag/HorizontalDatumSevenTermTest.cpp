/*
 * Checks the seven-term datums: their catalogue rows, their extents, their conversions against
 * reference positions, and how settings combine them with the three-term datums. Each family is
 * first reduced to a main and a low-priority selection, and the Compose functions then merge both
 * families into one list of datums and one list of codes. Tests that read settings run on a
 * fixture that points the registry at a temporary folder. The process-wide lists are chosen on
 * first use and then stay, so they must first be asked for under default settings.
 */
#include <dag/HorizontalDatumSevenTerm.h>

#include <qvx/AppRegistry.h>
#include <qvx/ProfilePrivate.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "GridTestSupport.h"

namespace {

namespace N3 = dag::NHorDatumThreeTerm;
namespace N7 = dag::NHorDatumSevenTerm;
using dag::CHorDatum;
using dag::EDatumSource;
using pvc::CGeoPoint;

using dagtest::MetresBetween;
// Each wide character is cut to one char, so this suits plain ASCII names only.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Datums are recognised by address, which works because the lists point at the static catalogue
// objects and not at copies. A datum found in neither catalogue shows up as "?" and fails the
// comparison.
std::vector<std::wstring> Names(const dag::HorDatumList& datums)
{
    std::vector<std::wstring> names;
    for (const auto& datum : datums) {
        std::wstring name = L"?";
        for (size_t i = 0; i < N3::Count(); ++i)
            if (&N3::Datum(i) == datum.get())
                name = N3::ClassName(i);
        for (size_t i = 0; i < N7::Count(); ++i)
            if (&N7::Datum(i) == datum.get())
                name = N7::ClassName(i);
        names.push_back(name);
    }
    return names;
}

// A private registry in a temporary folder and the application's profile
// name, so the settings of one test never reach another or the user's.
class DatumSettingsTest : public testing::Test {
protected:
    DatumSettingsTest()
    {
        // mkdtemp replaces the X's in the string itself, so the pattern must be a writable local.
        // It returns null on failure, and m_folder then stays empty.
        std::string pattern = (std::filesystem::temp_directory_path() / "dag-registry-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_folder = pattern;
        // Both registry folders are set before the application key and before a test reads any
        // setting, so the first access already goes to the temporary folder.
        setenv("QV_REGISTRY_USER_DIR", (m_folder + "/user").c_str(), 1);
        setenv("QV_REGISTRY_MACHINE_DIR", (m_folder + "/machine").c_str(), 1);
        qvx::SetApplicationRegistryKey(L"Quarvane", L"DatumTest");
    }
    ~DatumSettingsTest() override
    {
        qvx::SetApplicationRegistryKey(L"");
        unsetenv("QV_REGISTRY_USER_DIR");
        unsetenv("QV_REGISTRY_MACHINE_DIR");
        // The error_code overload reports a failed removal through its argument instead of
        // throwing, which would end the program if it happened in a destructor.
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }

    static void Set(const wchar_t* name, const std::wstring& value)
    {
        qvx::CProfilePrivate settings(L"Datums");
        settings.SetString(name, value);
    }

    // Reads the raw text under the key, so a test sees what was really written and not what a
    // selection made of it.
    static std::wstring Stored(const wchar_t* name)
    {
        return qvx::GetApplicationProfileString(L"Datums", name);
    }

    // Stays empty until the folder exists; the destructor removes only a folder that was made.
    std::string m_folder;
};

TEST(HorizontalDatumSevenTerm, CatalogueRows)
{
    // Stops the test on a wrong count, because the loop below indexes four rows.
    ASSERT_EQ(N7::Count(), 4u);
    struct Expect {
        const wchar_t *className, *code, *shortName, *longName, *region;
        double a, dX, dY, dZ, error, scale, rXSeconds, rYSeconds, rZSeconds;
    };
    const Expect rows[] = {
        {L"CBBOHM", L"BBM", L"BBOHM", L"Bessel-Bohm", L"", 6377397.155, 419.375, 99.352, 591.349, std::sqrt(12.0),
         0.00000099496, 0.850458, 1.817245, -7.862245},
        {L"CEUR", L"EUR", L"ED50", L"European 1950", L"Europe", 6378388.0, -102, -102, -129, std::sqrt(98.0), 0.0000025,
         0.38, -0.18, 0.41},
        {L"COGB", L"OGB", L"OSGB36", L"Ordnance Survey of GB 1936", L"UK", 6377563.396, 446.448, -125.157, 542.06,
         std::sqrt(425.0), -0.0000204894, 0.1502, 0.247, 0.8421},
        {L"CWGS72", L"WGC", L"WGS72", L"World Geodetic System 1972", L"Whole World", 6378135.0, 0, 0, 4.5,
         std::sqrt(0.03), 0.0000002263, 0, 0, 0.554},
    };
    for (size_t i = 0; i < 4; ++i) {
        const Expect& r = rows[i];
        EXPECT_STREQ(N7::ClassName(i), r.className);
        const dag::CHorDatumSevenTerm& d = N7::Datum(i);
        // Compares addresses: the search must return the catalogue's own object, which Names and
        // the shared lists depend on.
        EXPECT_EQ(N7::FindByClassName(r.className), &d);
        EXPECT_EQ(d.GetCode(), r.code);
        // The missing sub-area letter is 0 here, not the blank that datum identities use.
        EXPECT_EQ(d.GetSubAreaLetter(), 0);
        EXPECT_EQ(d.GetName(0, true), r.shortName);
        EXPECT_EQ(d.GetName(1, true), r.longName);
        EXPECT_EQ(d.GetRegion(), r.region);
        EXPECT_NEAR(d.GetSemiMajorAxis(), r.a, 1e-6);
        EXPECT_EQ(d.GetShift().x, r.dX);
        EXPECT_EQ(d.GetShift().y, r.dY);
        EXPECT_EQ(d.GetShift().z, r.dZ);
        // The expected errors are written as square roots: sqrt(98) is about 9.9 m for ED50 and
        // sqrt(425) about 20.6 m for OSGB36.
        EXPECT_NEAR(d.ErrorDistanceMetres().GetMetres(), r.error, 1e-12);
        double scale, rx, ry, rz;
        d.GetScaleAndRotation(scale, rx, ry, rz);
        EXPECT_EQ(scale, r.scale);
        // The rotations come back in degrees while the table holds seconds of arc: 0.8421 seconds
        // are about 0.00023392 degrees. Dividing and multiplying by 3600 can change the last bits,
        // hence the tolerant comparison here and the exact one for the scale.
        EXPECT_DOUBLE_EQ(rx * 3600.0, r.rXSeconds);
        EXPECT_DOUBLE_EQ(ry * 3600.0, r.rYSeconds);
        EXPECT_DOUBLE_EQ(rz * 3600.0, r.rZSeconds);
        EXPECT_EQ(d.GetKind(), 0);
        EXPECT_FALSE(d.IsIdentifiedByDefinition());
    }
    // A cast to the wrong extent type gives a null pointer and fails. The two whole-world datums
    // share the general extent, while ED50 and OSGB36 have their own, which divide Western Europe
    // between them.
    EXPECT_TRUE(dynamic_cast<const CHorDatum::CExtentWholeWorld*>(N7::Datum(0).GetExtent()));
    EXPECT_TRUE(dynamic_cast<const N7::CExtentEUR*>(N7::Datum(1).GetExtent()));
    EXPECT_TRUE(dynamic_cast<const N7::CExtentOGB*>(N7::Datum(2).GetExtent()));
    EXPECT_TRUE(dynamic_cast<const CHorDatum::CExtentWholeWorld*>(N7::Datum(3).GetExtent()));
    // The switch, the short name and the code of Bessel-Bohm all differ.
    EXPECT_NE(std::wstring(dag::DatumSettings::SevenTermBBOHM).find(L"BBOLM"), std::wstring::npos);
}

TEST(HorizontalDatumSevenTerm, ExtentsDivideBritainFromTheContinent)
{
    const N7::CExtentEUR eur;
    const N7::CExtentOGB ogb;
    const double lon = 1.0;
    // The dividing line passes through latitude 52 at longitude 3 and falls towards the west. At
    // longitude 1 it lies at 52 - 2 * 0.66046, about 50.6791, so 51 north 2 east (line at 51.34)
    // is continental and 51 north 1 west (line at 49.36) is British.
    const double onLine = 52.0 + 0.6604568216863835 * (lon - 3.0);
    struct Case {
        double lat, lon;
        bool inEUR, inOGB;
        const char* why;
    };
    const Case cases[] = {
        {51.0, 2.0, true, false, "south-east of the line"},
        {51.0, -1.0, false, true, "north-west of the line"},
        {onLine, lon, true, true, "on the line: both"},
        {61.0, 0.0, true, true, "EUR's exclusion needs a latitude below 61"},
        {49.0, -5.0, true, true, "EUR's exclusion needs a latitude above 49"},
        {55.0, -5.0, false, true, "Scotland"},
        {55.0, -12.0, false, false, "west of Ireland: EUR excludes it, OGB ends at -10"},
        {45.0, 10.0, true, false, "Alps"},
        {82.0, 45.0, true, false, "EUR corner"},
        {29.99, 10.0, false, false, "south of EUR"},
        {48.99, 0.0, true, false, "south of OGB"},
        {61.0, 3.0, true, true, "OGB corner"},
        {52.0, 2.0, false, true, "latitude 52 belongs to Britain: EUR needs below 52"},
        {51.0, -0.3, false, true, "the longitude must be above -0.3"},
    };
    // Both extents are asked about the same point, so an overlap or a gap between them shows up in
    // one row.
    for (const Case& c : cases) {
        const CGeoPoint p(c.lat, c.lon);
        EXPECT_EQ(eur.ContainsWGS84(p), c.inEUR) << c.why;
        EXPECT_EQ(ogb.ContainsWGS84(p), c.inOGB) << c.why;
    }
    struct LocalCase {
        double lat, lon;
        bool inEUR, inOGB;
    };
    // The local boxes reach about a tenth of a degree further than the WGS84 ones: latitude 29.9
    // is inside but 29.85 is not, and OGB takes 61.1 but not 61.15. EUR holds 55 north 10.15 west,
    // so the line towards Britain does not cut that point off here, as it does for WGS84 positions
    // at that latitude.
    const LocalCase local[] = {
        {29.9, -15.1, true, false}, {82.1, 45.1, true, false}, {29.85, 0.0, false, false},
        {48.9, -10.1, true, true},  {61.1, 3.1, true, true},   {61.15, 0.0, true, false},
        {55.0, 3.15, true, false},  {55.0, -10.15, true, false},
    };
    for (const LocalCase& c : local) {
        const CGeoPoint p(c.lat, c.lon);
        EXPECT_EQ(eur.ContainsLocal(p), c.inEUR) << c.lat << " " << c.lon;
        EXPECT_EQ(ogb.ContainsLocal(p), c.inOGB) << c.lat << " " << c.lon;
    }
    CGeoPoint nanPoint;
    // Ordered comparisons with NaN are false, so a test that only rejected values outside the
    // limits would let this point through. The extents must require each coordinate to be inside.
    nanPoint.Set(52.0, std::nan(""));
    EXPECT_FALSE(eur.ContainsWGS84(nanPoint));
    EXPECT_FALSE(ogb.ContainsWGS84(nanPoint));
    EXPECT_FALSE(eur.ContainsLocal(nanPoint));
    EXPECT_FALSE(ogb.ContainsLocal(CGeoPoint()));
}

// Reference values computed once with PROJ 9.1.1 (Debian proj-bin) from the
// parameters of EPSG:1314 (OSGB36 to WGS 84 (6), position vector):
//   echo "<lat> <lon> 0" | cs2cs -r -s -f %.10f +proj=longlat +ellps=airy
//     +towgs84=446.448,-125.157,542.06,0.15,0.247,0.842,-20.489 +to +proj=longlat +datum=WGS84
// for OSGB36 to WGS84, and the same with -I for WGS84 to OSGB36.
TEST(HorizontalDatumSevenTerm, OSGB36AgreesWithEPSG1314)
{
    struct Row {
        double lat, lon;
        double toLat, toLon;
        double fromLat, fromLon;
    };
    // Each row gives an input, its WGS84 position when read as OSGB36, and its OSGB36 position
    // when read as WGS84. In the first row the shift is about 49 m in latitude and 105 m in
    // longitude, so a conversion that did nothing would miss by some 115 m.
    const Row rows[] = {
        {52, -1, 52.0004395745, -1.0015262258, 51.9995603470, -0.9984736031},
        {57, -4, 56.9998060704, -4.0013643508, 57.0001939358, -3.9986354480},
        {50.5, -4, 50.5005727937, -4.0011312497, 50.4994271210, -3.9988686292},
        {60.5, -1, 60.4994285875, -1.0019724055, 60.5005714522, -0.9980272546},
    };
    // The catalogue rounds two rotations one digit further than EPSG
    // (0.1502" and 0.8421" against 0.15" and 0.842": up to 3 mm at the
    // earth's radius), and its inverse is first-order (2.5 mm): 8 mm.
    constexpr double kTolerance = 0.008;
    const dag::CHorDatumSevenTerm& osgb = *N7::FindByClassName(L"COGB");
    for (const Row& r : rows) {
        const CGeoPoint input(r.lat, r.lon);
        EXPECT_LT(MetresBetween(osgb.ToWGS84(input), CGeoPoint(r.toLat, r.toLon)), kTolerance) << r.lat << " " << r.lon;
        EXPECT_LT(MetresBetween(osgb.FromWGS84(input), CGeoPoint(r.fromLat, r.fromLon)), kTolerance)
            << r.lat << " " << r.lon;
        // This bound is tighter than kTolerance, because the rounding of the catalogue's rotations
        // cancels when the same datum converts both ways; only the error of the first-order
        // inverse remains.
        EXPECT_LT(MetresBetween(osgb.ToWGS84(osgb.FromWGS84(input)), input), 0.004) << r.lat << " " << r.lon;
        EXPECT_TRUE(osgb.IsInExtent(input, false));
    }
    // The three-term mean of OSGB 1936 and the seven terms agree within the
    // three-term datum's published accuracy.
    const dag::CHorDatumThreeTerm& mean = *N3::FindByClassName(L"COGB_M");
    for (const Row& r : rows) {
        const CGeoPoint input(r.lat, r.lon);
        EXPECT_LT(MetresBetween(osgb.ToWGS84(input), mean.ToWGS84(input)), mean.ErrorDistanceMetres().GetMetres());
    }
}

TEST(HorizontalDatumSevenTerm, SevenTermSelection)
{
    struct Case {
        bool bbohm, eur, ogb;
        std::vector<std::wstring> main, lowPriority;
    };
    // EUR and OGB go to the main list when switched on, BBM to the low-priority one. WGC has no
    // switch and closes the low-priority list in all four cases.
    const Case cases[] = {
        {false, false, false, {}, {L"WGC"}},
        {true, false, false, {}, {L"BBM", L"WGC"}},
        {false, true, true, {L"EUR", L"OGB"}, {L"WGC"}},
        {true, false, true, {L"OGB"}, {L"BBM", L"WGC"}},
    };
    for (const Case& c : cases) {
        const N7::CSelection s = N7::SelectDatums(c.bbohm, c.eur, c.ogb);
        std::vector<std::wstring> main, low;
        for (const CHorDatum* d : s.main)
            main.push_back(d->GetCode());
        for (const CHorDatum* d : s.lowPriority)
            low.push_back(d->GetCode());
        EXPECT_EQ(main, c.main);
        EXPECT_EQ(low, c.lowPriority);
    }

    // With source 2211 and the ED50 switch, the seven-term ED50 follows the
    // ten remaining three-term rows and precedes ETRS89 and WGS72.
    const dag::HorDatumList list = dag::ComposeBuiltInDatums(N3::SelectDatums(EDatumSource::STANAG2211, true, true, false),
                                                             N7::SelectDatums(false, true, false));
    const std::vector<std::wstring> names = Names(list);
    // The order is three-term main, seven-term main, three-term low priority, seven-term low
    // priority: 10 + 1 + 1 + 1 = 13. The assertion guards the indexing below.
    ASSERT_EQ(names.size(), 13u);
    EXPECT_EQ(names[10], L"CEUR");
    EXPECT_EQ(names[11], L"CEUT");
    EXPECT_EQ(names[12], L"CWGS72");

    // No source: only what the seven-term switches bring.
    const N3::CSelection none = N3::SelectDatums(EDatumSource::None, true, false, false);
    EXPECT_EQ(Names(dag::ComposeBuiltInDatums(none, N7::SelectDatums(true, false, false))),
              (std::vector<std::wstring>{L"CBBOHM", L"CWGS72"}));
    EXPECT_EQ(dag::ComposeLowPriorityDatumCodes(none, N7::SelectDatums(true, false, false)),
              (std::vector<std::wstring>{L"BBM", L"WGC"}));
    EXPECT_EQ(dag::ComposeLowPriorityDatumCodes(none, N7::SelectDatums(false, false, false)),
              std::vector<std::wstring>{L"WGC"});
}

TEST_F(DatumSettingsTest, DefaultsAreWrittenBack)
{
    // Both readers run before the stored texts are checked, since reading is also what writes
    // missing settings back with their defaults.
    const N3::CSelection three = N3::ReadSettingsAndSelect();
    const N7::CSelection seven = N7::ReadSettingsAndSelect();
    EXPECT_EQ(three.main.size(), 68u);
    EXPECT_EQ(Stored(L"Source"), L"DMA8350.2");
    EXPECT_EQ(Stored(L"STANAG4294Ed1 allows Voirol"), L"1");
    // The stored hint lists the names and, in brackets, the numbers that the source setting
    // accepts; the quotes are part of the text.
    EXPECT_EQ(Stored(L"FYI: Allowed sources are"), L"\"DMA8350.2 (1), STANAG4294Ed1 (2), STANAG2211Ed5 (3),  None  (0)\"");
    EXPECT_EQ(Stored(L"Use seven term EUR datum"), L"0");
    EXPECT_EQ(Stored(L"Use seven term OGB datum"), L"0");
    EXPECT_EQ(Stored(L"Use seven term BBOLM datum"), L"0");

    const std::vector<std::wstring> names = Names(dag::ComposeBuiltInDatums(three, seven));
    // With the defaults no seven-term datum enters the main part: 68 three-term rows, then EUT and
    // WGS72 as low priority, make 70.
    ASSERT_EQ(names.size(), 70u);
    EXPECT_EQ(names.front(), L"CARF_M");
    EXPECT_EQ(names[67], L"CZAN");
    EXPECT_EQ(names[68], L"CEUT");
    EXPECT_EQ(names[69], L"CWGS72");
    EXPECT_EQ(dag::ComposeLowPriorityDatumCodes(three, seven), (std::vector<std::wstring>{L"EUT", L"WGC"}));
}

TEST_F(DatumSettingsTest, TheSettingsChooseTheDatums)
{
    // Blanks around the name and its letter case do not matter when the source is read.
    Set(L"Source", L" stanag4294ed1 ");
    Set(L"STANAG4294Ed1 allows Voirol", L"0");
    Set(L"Use seven term OGB datum", L"1");
    Set(L"Use seven term BBOLM datum", L"1");
    const N3::CSelection three = N3::ReadSettingsAndSelect();
    const N7::CSelection seven = N7::ReadSettingsAndSelect();
    EXPECT_EQ(three.main.size(), 46u);
    EXPECT_EQ(three.lowPriority.size(), 1u);
    // The text stays as the user wrote it.
    EXPECT_EQ(Stored(L"Source"), L" stanag4294ed1 ");
    EXPECT_EQ(Stored(L"STANAG4294Ed1 allows Voirol"), L"0");
    EXPECT_EQ(Stored(L"Use seven term OGB datum"), L"1");
    EXPECT_EQ(Stored(L"Use seven term EUR datum"), L"0");
    // The three-term codes come first, then the seven-term ones in catalogue order.
    EXPECT_EQ(dag::ComposeLowPriorityDatumCodes(three, seven), (std::vector<std::wstring>{L"EUT", L"BBM", L"WGC"}));
    ASSERT_EQ(seven.main.size(), 1u);
    EXPECT_EQ(seven.main[0]->GetCode(), L"OGB");

    // An unknown source offers no three-term datum, is left as it was, and
    // the switches are still written; a switch that is neither 0 nor 1
    // takes its default.
    Set(L"Source", L"4");
    Set(L"Use seven term EUR datum", L"7");
    // Only the three-term reader is called here, yet the stored 7 becomes 0 below: this reader
    // handles the ED50 switch too, because it decides which three-term rows remain.
    const N3::CSelection none = N3::ReadSettingsAndSelect();
    EXPECT_TRUE(none.main.empty());
    EXPECT_TRUE(none.lowPriority.empty());
    EXPECT_EQ(Stored(L"Source"), L"4");
    EXPECT_EQ(Stored(L"Use seven term EUR datum"), L"0");
    Set(L"Source", L"None");
    EXPECT_TRUE(N3::ReadSettingsAndSelect().main.empty());
    // A source may be given by its number. The OGB switch is still 1 from the start of this test,
    // which affects the count.
    Set(L"Source", L"3");
    EXPECT_EQ(N3::ReadSettingsAndSelect().main.size(), 17u);   // 2211 with the OGB switch
}

TEST_F(DatumSettingsTest, TheProcessChoosesOnceOnEveryThread)
{
    // All threads start together on the first use: each must see the whole
    // lists, never a part of them.
    constexpr int kThreads = 8;
    // Both vectors have their full size before the threads start, so each thread writes only its
    // own element and needs no lock.
    std::vector<dag::HorDatumList> seen(kThreads);
    std::vector<std::vector<std::wstring>> codes(kThreads);
    {
        std::vector<std::thread> threads;
        // The index is captured by value, because the loop goes on changing it while the threads
        // run.
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                seen[i] = dag::GetBuiltInDatums();
                codes[i] = dag::GetLowPriorityDatumCodes();
            });
        // Joining inside the block makes the threads' results visible to this one before they are
        // compared.
        for (std::thread& t : threads)
            t.join();
    }
    for (int i = 0; i < kThreads; ++i) {
        // 70 is the default composition: the fixture's fresh folder holds no settings when the
        // first thread asks.
        ASSERT_EQ(seen[i].size(), 70u) << i;
        EXPECT_EQ(codes[i], (std::vector<std::wstring>{L"EUT", L"WGC"}));
        // The pointers themselves must match: all threads get the same datum objects, not equal
        // lists built separately.
        for (size_t k = 0; k < seen[i].size(); ++k)
            EXPECT_EQ(seen[i][k].get(), seen[0][k].get());
    }

    // A later change of the settings has no effect in this process.
    Set(L"Source", L"None");
    Set(L"Use seven term EUR datum", L"1");
    const dag::HorDatumList again = dag::GetBuiltInDatums();
    ASSERT_EQ(again.size(), 70u);
    for (size_t k = 0; k < again.size(); ++k)
        EXPECT_EQ(again[k].get(), seen[0][k].get());

    // The main list starts with one datum to show that GetDatums replaces the contents: 68 are
    // expected, not 69. The changed source and ED50 switch do not show either, so both families
    // keep their first choice.
    dag::HorDatumList main{seen[0][0]}, low;
    N3::GetDatums(main, low);
    EXPECT_EQ(main.size(), 68u);
    ASSERT_EQ(low.size(), 1u);
    EXPECT_EQ(low[0]->GetCode(), L"EUT");
    N7::GetDatums(main, low);
    // The seven-term call empties the 68 entries left by the three-term one, since its own main
    // selection is empty by default.
    EXPECT_TRUE(main.empty());
    ASSERT_EQ(low.size(), 1u);
    EXPECT_EQ(Narrow(low[0]->GetName(1, false)), "World Geodetic System 1972");

    // The lists share the static datums without owning them.
    const CHorDatum* first = seen[0][0].get();
    seen.clear();
    main.clear();
    low.clear();
    EXPECT_EQ(first, &N3::Datum(0));
    // Reading the code after the lists were cleared shows that the object still exists, so letting
    // go of a list's pointers does not destroy a datum.
    EXPECT_EQ(N3::Datum(0).GetCode(), L"ARF");
}

} // namespace
