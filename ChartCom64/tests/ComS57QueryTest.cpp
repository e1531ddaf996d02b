// S57FeatureQuery and S57ObjectClassCollection made by their ProgIDs from the
// real library as a client makes them, over a SENC holding the harbour cell
// US5HA24M as the importer's tool installs it. The features found are
// compared with GDAL's reading of the same cell file (fixtures/
// US5HA24M_QUERY_REFERENCE.txt, written by us5ha24m_query_reference.py with
// ogrinfo -oo LNAM_REFS=ON): every feature record, the lights and the
// features that hold them as slaves, the point features in an area.
#include "ComTestSupport.h"
#include "com/S57Manager.h"
#include "com/S57Query.h"

#include <ChartCom64.h>

#include <plat/com/ComPtr.h>
#include <plat/com/ErrorInfo.h>
#include <plat/com/Variant.h>
#include <plat/Text.h>
#include <qvx/Logger.h>
#include <s57/store/SencFolderName.h>

#include "senc/Senc.h"

#include "SencIteratorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace com_s57_query_test {

using namespace plat::com;

using FoidSet = std::set<s57::SFoid>;

// The GDAL reference of the harbour cell.
struct SQueryReference {
    std::map<s57::SFoid, std::string> features; // FOID -> layer
    FoidSet lights;
    // The record listed here also counts among the features; the query is expected to leave it
    // out, so a test takes this set away before it compares.
    FoidSet noCoverage;
    // A master gets an entry with its first light, so a set found here is never empty and its
    // first element can be taken directly.
    std::map<s57::SFoid, FoidSet> masters; // master (FFPT_RIND 2) -> its lights
    std::map<s57::SFoid, std::string> masterLayers;
    std::map<s57::SFoid, FoidSet> holders; // any pointer, followed on -> lights
    // Filled from the AREA line; without one all four bounds stay 0.
    double north = 0, south = 0, east = 0, west = 0;
    FoidSet points;
    FoidSet reach; // points outside the area whose light's range reaches it
};

// Reads agency, FIDN and FIDS in that order, separated by blanks, and narrows them to the widths
// SFoid holds. A field that cannot be read comes out as 0 and nothing is reported here, so callers
// must stop at the end of a line themselves.
s57::SFoid ReadFoid(std::istream& in)
{
    unsigned agen = 0, fidn = 0, fids = 0;
    in >> agen >> fidn >> fids;
    return s57::SFoid{uint16_t(agen), uint32_t(fidn), uint16_t(fids)};
}

// Each line starts with its kind, which decides what fields follow; a line of another kind is
// passed over. A missing fixture fails the expectation but still returns an empty reference, which
// is one reason why the tests assert the expected counts before they compare sets.
SQueryReference ReadReference()
{
    std::ifstream in(std::filesystem::path(QV_TEST_SOURCE_DIR) / "fixtures/US5HA24M_QUERY_REFERENCE.txt");
    EXPECT_TRUE(in.good());
    SQueryReference reference;
    // Every line gets its own stream, so a record with too few fields cannot take numbers from the
    // next line.
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind, layer;
        fields >> kind;
        if (kind == "FEATURE") {
            fields >> layer;
            reference.features[ReadFoid(fields)] = layer;
        } else if (kind == "NOCOVERAGE") {
            reference.noCoverage.insert(ReadFoid(fields));
        } else if (kind == "HOLDER") {
            fields >> layer;
            const s57::SFoid holder = ReadFoid(fields);
            // Skipping the blanks first brings the stream to its end when no further FOID follows.
            // Without that, trailing blanks would start one more read and add 0/0/0 to the set.
            while (fields >> std::ws && !fields.eof())
                reference.holders[holder].insert(ReadFoid(fields));
        } else if (kind == "REACH") {
            // The layer is read just to step over it, since the FOID comes after it.
            fields >> layer;
            reference.reach.insert(ReadFoid(fields));
        } else if (kind == "LIGHT") {
            reference.lights.insert(ReadFoid(fields));
        } else if (kind == "MASTER") {
            fields >> layer;
            const s57::SFoid master = ReadFoid(fields);
            // Stored by FOID, so that a test can pick a master by its layer; masters and
            // masterLayers share their keys as long as the line names at least one light.
            reference.masterLayers[master] = layer;
            while (fields >> std::ws && !fields.eof())
                reference.masters[master].insert(ReadFoid(fields));
        } else if (kind == "AREA") {
            fields >> reference.north >> reference.south >> reference.east >> reference.west;
        } else if (kind == "POINT") {
            fields >> layer;
            reference.points.insert(ReadFoid(fields));
        }
    }
    return reference;
}

// Identifiers of a collection in its order, with their cells.
std::vector<s57::CFeatureIdentity> Identities(IS57FeatureIdentifiers& ids)
{
    std::vector<s57::CFeatureIdentity> found;
    // Starts at -1 so that a call that fails without writing a count leaves the loop below with
    // nothing to do.
    int32_t count = -1;
    EXPECT_EQ(ids.get_Count(&count), S_OK);
    // Item counts from 1, so the last valid index is the count itself.
    for (int32_t i = 1; i <= count; ++i) {
        CComPtr<IS57FeatureIdentifier> id;
        EXPECT_EQ(ids.get_Item(CComVariant(i), &id), S_OK);
        CComPtr<IS57CellIdentifier> cell;
        EXPECT_EQ(id->get_CellIdentifier(&cell), S_OK);
        BSTR name = nullptr;
        EXPECT_EQ(cell->get_CellName(&name), S_OK);
        S57Product product{};
        EXPECT_EQ(cell->get_Product(&product), S_OK);
        int16_t agency = 0, fids = 0;
        int32_t fidn = 0;
        // The interface hands out signed integers where SFoid holds unsigned ones. The casts below
        // bring the value back: a FIDS of 40000 arrives as -25536 and becomes 40000 again as
        // uint16_t.
        id->get_Agency(&agency);
        id->get_FIDN(&fidn);
        id->get_FIDS(&fids);
        found.push_back(s57::CFeatureIdentity{s57::CCellIdentity::FromName(FromBstr(name), uint8_t(product)),
                                              s57::SFoid{uint16_t(agency), uint32_t(fidn), uint16_t(fids)}});
        // The caller owns the BSTR that get_CellName returns; it is freed only here, after
        // FromBstr has read it.
        SysFreeString(name);
    }
    return found;
}

// The set difference all less taken. Elements of taken that are not in all are ignored, so
// Minus(both, pair) equals both exactly when neither of the pair is in it.
FoidSet Minus(const FoidSet& all, const FoidSet& taken)
{
    FoidSet left;
    // set_difference needs both inputs sorted by the same order, which two FoidSets give. It
    // writes in ascending order, so inserting at the end is the right hint.
    std::set_difference(all.begin(), all.end(), taken.begin(), taken.end(), std::inserter(left, left.end()));
    return left;
}

// What one set has that the other lacks, for failure messages.
std::string FoidDifference(const FoidSet& found, const FoidSet& expected)
{
    std::ostringstream text;
    const auto list = [&](const char* what, const FoidSet& items) {
        text << what << " " << items.size() << ":";
        for (const s57::SFoid& f : items)
            text << " " << f.agen << "/" << f.fidn << "/" << f.fids;
        text << "\n";
    };
    // Both directions are listed: found {A, B} against expected {B, C} prints A as unexpected and
    // C as missing.
    list("unexpected", Minus(found, expected));
    list("missing", Minus(expected, found));
    return text.str();
}

::testing::AssertionResult SameFoids(const FoidSet& found, const FoidSet& expected)
{
    // The text of differences is built only when the sets differ. Returning an AssertionResult
    // lets EXPECT_TRUE print it, and the calling test can still add a message of its own.
    if (found == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << FoidDifference(found, expected);
}

// The two SENC folders are made once and shared by all tests of the suite, so a test must not
// change their files. The library and the manager are new for each test, which lets a test close
// its SENC without touching the others.
class ComS57Query : public com_test_support::ComObjectsTest {
protected:
    static void SetUpTestSuite()
    {
        senc = new sencstatetest::CTestSenc("qv_com_s57query");
        const std::filesystem::path cell =
            std::filesystem::path(QV_SHARED_DATA) / "s57/noaa_US5HA24M/US5HA24M/US5HA24M.000";
        // The import has to be finished before the folder is copied below, because the broken SENC
        // is made from its result.
        EXPECT_TRUE(senc_iterator_test::SencToolSucceeds(
            {"cellfile", plat::text::ToUtf8(senc->Folder().AsString()), cell.string()}));
        // A copy whose harbour cell file is cut in half.
        broken = new sencstatetest::CTestSenc("qv_com_s57query_broken");
        // Without overwrite_existing the copy would throw at the first file that the target folder
        // already has.
        std::filesystem::copy(senc->Path(), broken->Path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        // The store itself is asked where the cell's current file lies, so the test does not
        // repeat the naming rules of the folder.
        const std::filesystem::path current = plat::text::ToUtf8(
            s57::GetSencCurrentFileName(broken->Folder(), s57::CCellIdentity(L"US5HA24M", 0x0105)).AsString());
        EXPECT_TRUE(std::filesystem::exists(current));
        // The file keeps its name and place and loses its second half, so what the broken SENC
        // tests is a failed read and not an absent cell.
        std::filesystem::resize_file(current, std::filesystem::file_size(current) / 2);
    }
    static void TearDownTestSuite()
    {
        delete senc;
        delete broken;
        senc = broken = nullptr;
    }
    // The library comes first because OpenSenc takes it as an argument. A failed ASSERT here makes
    // GoogleTest skip the test body, so the tests can rely on an open manager.
    void SetUp() override
    {
        ComObjectsTest::SetUp();
        m_library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
        ASSERT_EQ(m_library->Construct(), S_OK);
        m_manager = Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager);
        ASSERT_EQ(m_manager->OpenSenc(m_library.Get(), CComBSTR(senc->Folder().AsString())), S_OK);
    }
    void TearDown() override
    {
        // Released in the reverse order of SetUp, and before the base class takes down what it set
        // up.
        m_manager.Reset();
        m_library.Reset();
        ComObjectsTest::TearDown();
    }

    static CComPtr<IS57CellIdentifier> CellId(const wchar_t* name)
    {
        CComPtr<IS57CellIdentifier> cell =
            Make<IS57CellIdentifier>(L"ChartCom.S57CellIdentifier", IID_IS57CellIdentifier);
        EXPECT_EQ(cell->Construct(::PD_ENC, CComBSTR(name)), S_OK);
        return cell;
    }
    // Returns a query on which Construct has not been called, for the tests that check that state
    // or call Construct themselves.
    static CComPtr<IS57FeatureQuery> NewQuery()
    {
        return Make<IS57FeatureQuery>(L"ChartCom.S57FeatureQuery", IID_IS57FeatureQuery);
    }
    CComPtr<IS57FeatureQuery> HarbourQuery(const wchar_t* cell = L"US5HA24M")
    {
        CComPtr<IS57FeatureQuery> query = NewQuery();
        // The identifier is a temporary whose pointer is released at the end of this statement, so
        // the query has to keep what it needs of it beyond the call. The filter setters are called
        // with temporaries in the same way.
        EXPECT_EQ(query->Construct(m_manager.Get(), CellId(cell).Get()), S_OK);
        return query;
    }
    // An empty list gives an empty collection, which the tests use to switch the class filter off.
    static CComPtr<IS57ObjectClassCollection> Classes(const std::vector<const wchar_t*>& acronyms)
    {
        CComPtr<IS57ObjectClassCollection> classes =
            Make<IS57ObjectClassCollection>(L"ChartCom.S57ObjectClassCollection", IID_IS57ObjectClassCollection);
        for (const wchar_t* acronym : acronyms) {
            CComPtr<IS57ObjectClass> objectClass = Make<IS57ObjectClass>(L"ChartCom.S57ObjectClass", IID_IS57ObjectClass);
            EXPECT_EQ(objectClass->Construct(CComBSTR(acronym)), S_OK);
            EXPECT_EQ(classes->Add(objectClass.Get()), S_OK);
        }
        return classes;
    }
    static CComPtr<IS57FeatureIdentifier> Identifier(const s57::SFoid& foid, const wchar_t* cell = L"US5HA24M")
    {
        CComPtr<IS57FeatureIdentifier> id =
            Make<IS57FeatureIdentifier>(L"ChartCom.S57FeatureIdentifier", IID_IS57FeatureIdentifier);
        // The reverse of the casts in Identities: the unsigned parts of the FOID go through the
        // signed parameters with their bits unchanged.
        EXPECT_EQ(id->Construct(int16_t(foid.agen), int32_t(foid.fidn), int16_t(foid.fids), CellId(cell).Get()), S_OK);
        return id;
    }
    // The cell is a parameter so that a test can pair a harbour FOID with a foreign cell name.
    static CComPtr<IS57FeatureIdentifiers> Ids(const wchar_t* cell, const FoidSet& foids)
    {
        CComPtr<IS57FeatureIdentifiers> ids =
            Make<IS57FeatureIdentifiers>(L"ChartCom.S57FeatureIdentifiers", IID_IS57FeatureIdentifiers);
        for (const s57::SFoid& foid : foids)
            EXPECT_EQ(ids->Add(Identifier(foid, cell).Get()), S_OK);
        return ids;
    }
    // The FOIDs found, each checked to name the harbour cell.
    static FoidSet Found(IS57FeatureQuery& query)
    {
        CComPtr<IS57FeatureIdentifiers> results;
        EXPECT_EQ(query.get_Results(&results), S_OK);
        FoidSet foids;
        // With no collection to read, the set stays empty instead of a null pointer being
        // followed.
        if (!results)
            return foids;
        for (const s57::CFeatureIdentity& id : Identities(*results.Get())) {
            EXPECT_EQ(id.cell, s57::CCellIdentity(L"US5HA24M", 0x0105));
            // The set drops order and repeats, so tests that compare through Found say nothing
            // about either; the first test checks both on the vector from Identities.
            foids.insert(id.foid);
        }
        return foids;
    }
    // The refused call is made as the argument, so the error information read below is what that
    // call left behind. Another COM call in between could replace it.
    static void ExpectQueryError(HRESULT hr, const std::wstring& text)
    {
        EXPECT_EQ(hr, E_FAIL);
        const std::optional<CErrorInfo> info = GetErrorInfo();
        // Stops here when there is no error information, since the lines below read the optional's
        // value.
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->description, text);
        EXPECT_EQ(info->source, L"ChartCom.S57FeatureQuery.3");
        EXPECT_TRUE(SameGuid(info->guid, IID_IS57FeatureQuery));
    }

    // Plain pointers, so that the folders are made and removed in the suite's set-up and tear-down
    // and not when the program's static objects are built.
    static sencstatetest::CTestSenc* senc;
    static sencstatetest::CTestSenc* broken;
    CComPtr<ILibrary> m_library;
    CComPtr<IS57Manager> m_manager;
};

sencstatetest::CTestSenc* ComS57Query::senc = nullptr;
sencstatetest::CTestSenc* ComS57Query::broken = nullptr;

TEST_F(ComS57Query, WithoutFiltersEveryFeatureOfTheCellInFoidOrderAndANewCollectionEachTime)
{
    const SQueryReference gdal = ReadReference();
    ASSERT_EQ(gdal.features.size(), 646u);
    CComPtr<IS57FeatureQuery> query = HarbourQuery();
    CComPtr<IS57FeatureIdentifiers> first, second;
    ASSERT_EQ(query->get_Results(&first), S_OK);
    ASSERT_EQ(query->get_Results(&second), S_OK);
    // Both collections are still held here, so different addresses do prove two objects.
    EXPECT_NE(first.Get(), second.Get());
    const std::vector<s57::CFeatureIdentity> ids = Identities(*first.Get());
    EXPECT_EQ(ids, Identities(*second.Get()));
    // The predicate holds for a neighbouring pair that does not rise, so reaching the end means
    // strict order. It finds repeats too: in 1, 2, 2 the pair 2, 2 is reported.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end(),
                                 [](const s57::CFeatureIdentity& a, const s57::CFeatureIdentity& b) { return !(a < b); }),
              ids.end())
        << "strictly ascending";
    FoidSet foids;
    for (const s57::CFeatureIdentity& id : ids)
        foids.insert(id.foid);
    FoidSet expected;
    for (const auto& [foid, layer] : gdal.features)
        expected.insert(foid);
    // Exactly one record is allowed to be absent, so of the 646 records the query has to give 645.
    ASSERT_EQ(gdal.noCoverage.size(), 1u);
    EXPECT_TRUE(SameFoids(foids, Minus(expected, gdal.noCoverage)))
        << "every feature record GDAL reads but the no-coverage area, which the spatial iteration never gives";
}

// Every FFPT pointer makes a slave, whatever its relationship indicator: the
// 18 beacons and buoys that hold the 18 lights as slaves (FFPT_RIND 2) and
// the aggregation "Lahaina Boat Basin Range", whose peer pointers (FFPT_RIND
// 3) lead to two of those beacons.
TEST_F(ComS57Query, TheLightsFilterFindsTheLightsAndEveryFeatureThatPointsToOne)
{
    const SQueryReference gdal = ReadReference();
    ASSERT_EQ(gdal.lights.size(), 18u);
    std::map<std::string, int> masterLayers;
    for (const auto& [master, layer] : gdal.masterLayers)
        ++masterLayers[layer];
    // The counts add up to 18, as many masters as there are lights.
    ASSERT_EQ(masterLayers, (std::map<std::string, int>{{"BCNLAT", 6}, {"BCNSPP", 3}, {"BOYLAT", 8}, {"BOYSAW", 1}}));
    FoidSet masters, holders;
    for (const auto& [master, lights] : gdal.masters)
        masters.insert(master);
    for (const auto& [holder, lights] : gdal.holders)
        holders.insert(holder);
    // The holders follow every pointer and include the masters, so what remains is the one feature
    // that reaches a light by another kind of pointer.
    const FoidSet aggregation = Minus(holders, masters);
    ASSERT_EQ(aggregation.size(), 1u);
    EXPECT_EQ(gdal.features.at(*aggregation.begin()), "C_AGGR");
    FoidSet withLights = gdal.lights;
    withLights.insert(holders.begin(), holders.end());
    // 18 lights, 18 masters and 1 aggregation make 37.
    ASSERT_EQ(withLights.size(), 37u);

    CComPtr<IS57FeatureQuery> query = HarbourQuery();
    // Taken before a filter is set, as the baseline from which the excluding filters are worked
    // out.
    const FoidSet all = Found(*query.Get());
    ASSERT_EQ(query->SetObjectFilter(Classes({L"LIGHTS"}).Get(), VARIANT_TRUE), S_OK);
    EXPECT_TRUE(SameFoids(Found(*query.Get()), withLights));
    // A new filter replaces the one before. With the flag false the result is the exact
    // complement: a feature that merely points to a light is left out as well.
    ASSERT_EQ(query->SetObjectFilter(Classes({L"LIGHTS"}).Get(), VARIANT_FALSE), S_OK);
    EXPECT_TRUE(SameFoids(Found(*query.Get()), Minus(all, withLights)));
    // Two classes: the one feature of each.
    ASSERT_EQ(query->SetObjectFilter(Classes({L"BOYSAW", L"C_AGGR"}).Get(), VARIANT_TRUE), S_OK);
    EXPECT_TRUE(SameFoids(Found(*query.Get()), FoidSet{s57::SFoid{550, 275512737, 4226}, *aggregation.begin()}));
    // An empty set with the including flag might be expected to find nothing; it has to lift the
    // filter instead. The next test does the same with the excluding flag.
    ASSERT_EQ(query->SetObjectFilter(Classes({}).Get(), VARIANT_TRUE), S_OK);
    EXPECT_TRUE(SameFoids(Found(*query.Get()), all)) << "an empty set passes every feature whatever the flag";
}

TEST_F(ComS57Query, TheFeatureFilterOfABeaconsLightTakesOrLeavesTheLightAndItsBeacon)
{
    const SQueryReference gdal = ReadReference();
    s57::SFoid beacon{}, light{};
    for (const auto& [master, lights] : gdal.masters)
        if (gdal.masterLayers.at(master) == "BCNLAT") {
            beacon = master;
            // The first light will do, as the check below makes sure that a single feature points
            // to it. If no BCNLAT were found, both FOIDs would stay zero and that check would
            // fail.
            light = *lights.begin();
            break;
        }
    int holders = 0;
    for (const auto& [holder, lights] : gdal.holders)
        holders += int(lights.count(light));
    // With a second holder, such as the aggregation, the filter would find three features and the
    // pair would be the wrong expectation.
    ASSERT_EQ(holders, 1) << "only its beacon points to the light";
    const FoidSet pair{beacon, light};

    CComPtr<IS57FeatureQuery> query = HarbourQuery();
    const FoidSet all = Found(*query.Get());
    // Excluding the light alone must also take away its beacon, because the beacon is matched
    // through its slave.
    ASSERT_EQ(query->SetFeatureFilter(Ids(L"US5HA24M", {light}).Get(), VARIANT_FALSE), S_OK);
    EXPECT_TRUE(SameFoids(Found(*query.Get()), Minus(all, pair)));
    ASSERT_EQ(query->SetFeatureFilter(Ids(L"US5HA24M", {light}).Get(), VARIANT_TRUE), S_OK);
    EXPECT_TRUE(SameFoids(Found(*query.Get()), pair));
    // Identifiers of another cell filter by their FOIDs alone; the results
    // name the query's cell (Found checks it).
    ASSERT_EQ(query->SetFeatureFilter(Ids(L"GB5X01NE", {light}).Get(), VARIANT_TRUE), S_OK);
    EXPECT_TRUE(SameFoids(Found(*query.Get()), pair));
    // Both filters at once: what the class filter finds, less the pair.
    ASSERT_EQ(query->SetFeatureFilter(Ids(L"US5HA24M", {light}).Get(), VARIANT_FALSE), S_OK);
    ASSERT_EQ(query->SetObjectFilter(Classes({L"LIGHTS"}).Get(), VARIANT_TRUE), S_OK);
    const FoidSet both = Found(*query.Get());
    // The class filter finds 37 features and the feature filter takes 2 of them away, which leaves
    // 35.
    EXPECT_EQ(both.size(), 35u);
    EXPECT_TRUE(SameFoids(Minus(both, pair), both));
    // The two filters are held apart, so each has to be lifted by its own empty collection before
    // all features come back.
    ASSERT_EQ(query->SetObjectFilter(Classes({}).Get(), VARIANT_FALSE), S_OK);
    ASSERT_EQ(query->SetFeatureFilter(Ids(L"US5HA24M", {}).Get(), VARIANT_FALSE), S_OK);
    EXPECT_TRUE(SameFoids(Found(*query.Get()), all)) << "an empty collection is no feature filter";
}

// The area is met as the SENC's spatial iteration meets it: by a feature's
// geometry, by the range of a sectored or directional light and through a
// slave. So besides the point features GDAL finds in the area come three
// sectored lights outside it whose range reaches into it, with their
// beacons.
TEST_F(ComS57Query, AnAreaKeepsThePointFeaturesInItAndTheLightsWhoseRangeReachesIt)
{
    const SQueryReference gdal = ReadReference();
    ASSERT_EQ(gdal.points.size(), 29u);
    // Three lights and their three beacons, so 29 + 6 = 35 point features are expected.
    ASSERT_EQ(gdal.reach.size(), 6u);
    FoidSet expected = gdal.points;
    expected.insert(gdal.reach.begin(), gdal.reach.end());
    CComPtr<IS57FeatureQuery> query = HarbourQuery();
    CComPtr<IGeoRect> rect = Make<IGeoRect>(L"ChartCom.GeoRect", IID_IGeoRect);
    rect->put_LatN(gdal.north);
    rect->put_LatS(gdal.south);
    rect->put_LonE(gdal.east);
    rect->put_LonW(gdal.west);
    ASSERT_EQ(query->SetAreaFilter(rect.Get()), S_OK);
    const FoidSet found = Found(*query.Get());
    FoidSet points;
    size_t others = 0;
    // The reference lists point features alone, so the geometry of each feature found is asked of
    // the manager. Points are compared exactly; for lines and areas it is enough that there are
    // some.
    for (const s57::SFoid& foid : found) {
        CComPtr<IS57FeatureIdentifier> id = Identifier(foid);
        S57FeatureGeometry geometry = ::FG_Unknown;
        ASSERT_EQ(m_manager->Geometry(id.Get(), &geometry), S_OK);
        if (geometry == ::FG_Point)
            points.insert(foid);
        else
            ++others;
    }
    EXPECT_TRUE(SameFoids(points, expected));
    EXPECT_GT(others, 0u) << "the lines and areas that reach into the area";
    // Compared with a new query that has no filter, to show that the area does leave features out.
    EXPECT_LT(found.size(), Found(*HarbourQuery().Get()).size());

    // North below south is taken as given, not turned round: what meets the
    // reversed band is what spans it from south of it to north of it.
    rect->put_LatN(gdal.south);
    rect->put_LatS(gdal.north);
    ASSERT_EQ(query->SetAreaFilter(rect.Get()), S_OK);
    // Resolve leads from the interface to the object that implements it, so the stored bounds can
    // be read directly. They must still be reversed, which shows that the setter did not swap
    // them.
    const chartcom::SS57QueryFilter* filter = atlx::Resolve<chartcom::CS57FeatureQuery>(query.Get())->Filter();
    ASSERT_NE(filter, nullptr);
    EXPECT_LT(filter->area.latN, filter->area.latS);
    const FoidSet spanning = Found(*query.Get());
    EXPECT_LT(spanning.size(), found.size());
    // Nothing new may appear, so together with the smaller size this makes the spanning features a
    // true subset. With a band from 10 to 20, a line from 5 to 25 spans it, while a point at 15
    // does not.
    EXPECT_TRUE(SameFoids(Minus(spanning, found), FoidSet{}));
    for (const s57::SFoid& foid : gdal.points)
        EXPECT_EQ(spanning.count(foid), 0u) << foid.fidn << " lies inside the band";
}

TEST_F(ComS57Query, RefusalsAndTheStatesBeforeAndAfterConstruct)
{
    CComPtr<IS57FeatureQuery> query = NewQuery();
    CComPtr<IS57FeatureIdentifiers> results;
    CComPtr<IGeoRect> rect = Make<IGeoRect>(L"ChartCom.GeoRect", IID_IGeoRect);
    // Null arguments come before the state.
    SetErrorInfo(std::nullopt);
    // The query has not been constructed yet, so E_INVALIDARG instead of E_FAIL shows that the
    // arguments are checked before the state.
    EXPECT_EQ(query->Construct(nullptr, CellId(L"US5HA24M").Get()), E_INVALIDARG);
    EXPECT_EQ(query->Construct(m_manager.Get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(query->SetAreaFilter(nullptr), E_INVALIDARG);
    EXPECT_EQ(query->SetFeatureFilter(nullptr, VARIANT_TRUE), E_INVALIDARG);
    EXPECT_EQ(query->SetObjectFilter(nullptr, VARIANT_TRUE), E_INVALIDARG);
    // The error information was emptied before these calls, so what is found here comes from one
    // of the refusals.
    EXPECT_TRUE(GetErrorInfo().has_value());
    ExpectQueryError(query->SetAreaFilter(rect.Get()), L"Query has not been initialized");
    ExpectQueryError(query->SetFeatureFilter(Ids(L"US5HA24M", {}).Get(), VARIANT_TRUE), L"Query has not been initialized");
    ExpectQueryError(query->SetObjectFilter(Classes({}).Get(), VARIANT_TRUE), L"Query has not been initialized");
    ExpectQueryError(query->get_Results(&results), L"Query has not been initialized");
    // Here the state comes before the null check of the out pointer; once the query is
    // constructed, the same call gives E_POINTER, as checked further down.
    ExpectQueryError(query->get_Results(nullptr), L"Query has not been initialized");

    // A cell the SENC does not hold: an empty, valid collection.
    ASSERT_EQ(query->Construct(m_manager.Get(), CellId(L"GB5X01NE").Get()), S_OK);
    ASSERT_EQ(query->get_Results(&results), S_OK);
    int32_t count = -1;
    EXPECT_EQ(results->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    // The second Construct changes nothing.
    ExpectQueryError(query->Construct(m_manager.Get(), CellId(L"US5HA24M").Get()), L"Query has already been initialized");
    // Emptied first, so that the collection counted below can only come from the next call.
    results.Reset();
    ASSERT_EQ(query->get_Results(&results), S_OK);
    EXPECT_EQ(results->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0) << "still the first cell";
    EXPECT_EQ(query->get_Results(nullptr), E_POINTER);

    // Objects that are not this server's are refused.
    CComPtr<IS57FeatureQuery> other = NewQuery();
    // The cast lets a live COM object of the wrong class through the compiler, so the server has
    // to notice it at run time. A refused Construct leaves the query as it was, which is why the
    // proper call below still succeeds.
    EXPECT_EQ(other->Construct(reinterpret_cast<IS57Manager*>(rect.Get()), CellId(L"US5HA24M").Get()), E_INVALIDARG);
    EXPECT_EQ(other->Construct(m_manager.Get(), reinterpret_cast<IS57CellIdentifier*>(rect.Get())), E_INVALIDARG);
    ASSERT_EQ(other->Construct(m_manager.Get(), CellId(L"US5HA24M").Get()), S_OK);
    EXPECT_EQ(other->SetAreaFilter(reinterpret_cast<IGeoRect*>(query.Get())), E_INVALIDARG);

    // Closing the SENC through the manager shows in the next Results.
    EXPECT_GT(Found(*other.Get()).size(), 0u);
    // The query was constructed while the SENC was open. Found also expects S_OK, so a closed SENC
    // has to give an empty collection and not an error.
    ASSERT_EQ(m_manager->CloseSenc(), S_OK);
    EXPECT_TRUE(SameFoids(Found(*other.Get()), FoidSet{}));
}

TEST_F(ComS57Query, ACellFileThatCannotBeReadGivesAnEmptyCollectionAndOneLogLine)
{
    // A manager of its own for the broken SENC; the fixture's manager keeps the intact one open.
    CComPtr<IS57Manager> manager = Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager);
    ASSERT_EQ(manager->OpenSenc(m_library.Get(), CComBSTR(broken->Folder().AsString())), S_OK);
    struct SLines : qvx::CLogger::CDestination {
        void Write(const std::wstring& text) override { lines.push_back(text); }
        std::vector<std::wstring> lines;
    } log;
    const std::shared_ptr<s57::CSencState> state =
        atlx::Resolve<chartcom::CS57Manager>(manager.Get())->Senc()->GetState();
    // Set before the first Results, or the line written on the first failure would be missed.
    state->GetLogger().SetDestination(s57::CSencState::kLogDestination, &log);
    CComPtr<IS57FeatureQuery> query = NewQuery();
    ASSERT_EQ(query->Construct(manager.Get(), CellId(L"US5HA24M").Get()), S_OK);
    // The second round repeats the failed read: it must give the same empty collection with S_OK,
    // yet add no line to the log.
    for (int round = 0; round < 2; ++round) {
        CComPtr<IS57FeatureIdentifiers> results;
        ASSERT_EQ(query->get_Results(&results), S_OK);
        int32_t count = -1;
        EXPECT_EQ(results->get_Count(&count), S_OK);
        EXPECT_EQ(count, 0);
    }
    EXPECT_EQ(log.lines.size(), 1u) << "the first failure only";
    // The logger holds the address of a local object, and the manager, declared earlier, outlives
    // it. The destination has to be taken out before the object goes out of scope.
    state->GetLogger().RemoveDestination(s57::CSencState::kLogDestination);
}

TEST_F(ComS57Query, TheObjectClassCollectionHandsOutItsOwnObjects)
{
    CComPtr<IS57ObjectClassCollection> classes = Classes({L"LIGHTS", L"BOYLAT", L"WRECKS"});
    int32_t count = 0;
    EXPECT_EQ(classes->get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);
    CComPtr<IS57ObjectClass> first, again;
    ASSERT_EQ(classes->get_Item(CComVariant(1), &first), S_OK);
    ASSERT_EQ(classes->get_Item(CComVariant(1), &again), S_OK);
    EXPECT_EQ(first.Get(), again.Get()) << "the stored object itself";
    BSTR acronym = nullptr;
    EXPECT_EQ(first->get_Acronym(&acronym), S_OK);
    EXPECT_EQ(FromBstr(acronym), L"LIGHTS") << "Item counts from 1";
    SysFreeString(acronym);
    CComPtr<IS57ObjectClass> none;
    // The two ends fail differently: 0 is an invalid argument, while 4, one past the count of 3,
    // gives E_FAIL.
    EXPECT_EQ(classes->get_Item(CComVariant(0), &none), E_INVALIDARG);
    EXPECT_EQ(classes->get_Item(CComVariant(4), &none), E_FAIL);

    EXPECT_EQ(classes->Remove(0), S_OK) << "Remove counts from 0";
    // After LIGHTS is removed, two classes remain at 0 and 1, so 2 is the first index past the
    // end.
    EXPECT_EQ(classes->Remove(2), E_INVALIDARG);
    EXPECT_EQ(classes->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    const s57::ObjectClassSet codes =
        atlx::Resolve<chartcom::CS57ObjectClassCollection>(classes.Get())->GetCodes();
    // The codes follow the removal: the one for LIGHTS is gone, and the set compares without
    // regard to the order of the collection.
    EXPECT_EQ(codes, (s57::ObjectClassSet{17, 159})) << "BOYLAT and WRECKS";
    EXPECT_EQ(classes->Add(nullptr), E_INVALIDARG);
    // The collection is passed off as one of its own elements, to show that Add checks the object
    // behind the pointer.
    EXPECT_EQ(classes->Add(reinterpret_cast<IS57ObjectClass*>(classes.Get())), E_INVALIDARG);
    EXPECT_EQ(classes->Clear(), S_OK);
    EXPECT_EQ(classes->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
}

} // namespace com_s57_query_test
