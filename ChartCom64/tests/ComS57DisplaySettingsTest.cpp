// The S-57 display settings object as the SDK makes it (drawing objects
// make one each; clients never create it): its members' answers and
// refusals, the change test and synchronisation a drawing object runs, its
// exact copies, and its XML members over held settings that a failed
// document must leave alone.
#include "ComTestSupport.h"

#include "com/S57DisplaySettings.h"
#include "com/S57Features.h"
#include "com/S57Values.h"
#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/ChartDisplaySettingsXML.h"

#include <plat/com/ErrorInfo.h>
#include <plat/com/Variant.h>
#include <pvc/TimeZone.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace com_s57_display_settings_test {

using namespace plat::com;
using chartcom::CS57DisplaySettings;
using s57::CChartDisplaySettings;

// An ENC of usage 5, as the cell names below spell it.
constexpr uint16_t kEncBand5 = 0x0105;

template <class T, class Itf>
CComPtr<Itf> MakeHere(const GUID& iid)
{
    CComPtr<Itf> made;
    EXPECT_EQ(T::CreateNotAggregated(nullptr, iid, made.Out()), S_OK);
    return made;
}

CS57DisplaySettings& ObjectOf(const CComPtr<IS57DisplaySettings>& settings)
{
    return *static_cast<CS57DisplaySettings*>(settings.Get());
}

std::wstring LastErrorText()
{
    const std::optional<CErrorInfo> info = GetErrorInfo();
    return info ? info->description : std::wstring(L"(no error information)");
}

CComPtr<IS57CellIdentifier> Cell(const wchar_t* name)
{
    CComPtr<IS57CellIdentifier> cell =
        MakeHere<chartcom::CS57CellIdentifier, IS57CellIdentifier>(IID_IS57CellIdentifier);
    EXPECT_EQ(cell->Construct(PD_ENC, CComBSTR(name)), S_OK);
    return cell;
}

CComPtr<IS57FeatureIdentifier> Feature(const wchar_t* cell, int32_t fidn)
{
    CComPtr<IS57FeatureIdentifier> id =
        MakeHere<chartcom::CS57FeatureIdentifier, IS57FeatureIdentifier>(IID_IS57FeatureIdentifier);
    EXPECT_EQ(id->Construct(550, fidn, 1, Cell(cell).Get()), S_OK);
    return id;
}

CComPtr<IS57ObjectClass> ObjectClass(const wchar_t* acronym)
{
    CComPtr<IS57ObjectClass> made = MakeHere<chartcom::CS57ObjectClass, IS57ObjectClass>(IID_IS57ObjectClass);
    EXPECT_EQ(made->Construct(CComBSTR(acronym)), S_OK);
    return made;
}

class S57DisplaySettingsTest : public com_test_support::ComRegistryTest {
protected:
    // Settings as a drawing object makes them: filled from a record, taken.
    static CComPtr<IS57DisplaySettings> Filled(const CChartDisplaySettings& record = CChartDisplaySettings())
    {
        CComPtr<IS57DisplaySettings> made;
        EXPECT_EQ(CS57DisplaySettings::CreateFrom(record, &made), S_OK);
        return made;
    }
};

TEST_F(S57DisplaySettingsTest, DepthZonesReadAndRefuseAsTheirMembersSay)
{
    CComPtr<IS57DisplaySettings> made;
    ASSERT_EQ(CS57DisplaySettings::Create(&made), S_OK);
    int32_t zones = 0;
    VARIANT_BOOL twoColour = VARIANT_FALSE;
    ASSERT_EQ(made->get_NumDepthZones(&zones), S_OK);
    ASSERT_EQ(made->get_TwoColourShadingForDepthZones(&twoColour), S_OK);
    EXPECT_EQ(zones, 2);
    EXPECT_EQ(twoColour, VARIANT_TRUE);
    EXPECT_FALSE(ObjectOf(made).IsMarkedChanged());

    ASSERT_EQ(made->put_NumDepthZones(8), S_OK);
    ASSERT_EQ(made->put_TwoColourShadingForDepthZones(VARIANT_FALSE), S_OK);
    ASSERT_EQ(made->get_NumDepthZones(&zones), S_OK);
    EXPECT_EQ(zones, 4) << "two-colour off gives four zones, also from eight";

    ObjectOf(made).Synchronise();
    EXPECT_EQ(made->put_NumDepthZones(3), E_INVALIDARG);
    EXPECT_EQ(LastErrorText(), L"Expected 2, 4 or 8 depth zones");
    ASSERT_EQ(made->get_NumDepthZones(&zones), S_OK);
    EXPECT_EQ(zones, 4);
    EXPECT_TRUE(ObjectOf(made).IsMarkedChanged()) << "a refused zone count still marks the object";
    EXPECT_EQ(made->get_NumDepthZones(nullptr), E_POINTER);
}

TEST_F(S57DisplaySettingsTest, GroupsOutsideTheirTablesAreIgnoredAndReadOff)
{
    CComPtr<IS57DisplaySettings> settings = Filled();
    ObjectOf(settings).Synchronise();
    const CChartDisplaySettings before = ObjectOf(settings).Settings();
    for (int32_t id : {0, 1, 100000, -5})
        ASSERT_EQ(settings->put_ViewingGroup(id, VARIANT_FALSE), S_OK);
    ASSERT_EQ(settings->put_TextGroup(100, VARIANT_TRUE), S_OK);
    ASSERT_EQ(settings->put_TextGroup(1, VARIANT_FALSE), S_OK);
    EXPECT_TRUE(ObjectOf(settings).Settings() == before);

    ObjectOf(settings).Synchronise();
    ASSERT_EQ(settings->SetViewingGroupRange(10000, 10000, VARIANT_FALSE), S_OK);
    EXPECT_TRUE(ObjectOf(settings).Settings() == before);
    EXPECT_TRUE(ObjectOf(settings).IsMarkedChanged()) << "an empty range still marks the object";

    struct Read {
        bool text;
        int32_t id;
        VARIANT_BOOL expected;
    };
    for (const Read& r : {Read{false, 1, VARIANT_TRUE}, Read{false, 10000, VARIANT_TRUE},
                          Read{false, 23010, VARIANT_FALSE}, Read{false, -1, VARIANT_FALSE},
                          Read{false, 100000, VARIANT_FALSE}, Read{true, 10, VARIANT_TRUE},
                          Read{true, 100, VARIANT_FALSE}, Read{true, 127, VARIANT_FALSE}}) {
        VARIANT_BOOL value = 7;
        ASSERT_EQ(r.text ? settings->get_TextGroup(r.id, &value) : settings->get_ViewingGroup(r.id, &value), S_OK);
        EXPECT_EQ(value, r.expected) << (r.text ? "text group " : "viewing group ") << r.id;
    }
    ASSERT_EQ(settings->SetViewingGroupRange(21000, 21002, VARIANT_FALSE), S_OK);
    VARIANT_BOOL value = VARIANT_TRUE;
    ASSERT_EQ(settings->get_ViewingGroup(21001, &value), S_OK);
    EXPECT_EQ(value, VARIANT_FALSE);
    ASSERT_EQ(settings->get_ViewingGroup(21002, &value), S_OK);
    EXPECT_EQ(value, VARIANT_TRUE) << "the range ends before End";
}

TEST_F(S57DisplaySettingsTest, EnumerationsAndFactorsTakeAndRefuseTheirValues)
{
    CComPtr<IS57DisplaySettings> settings = Filled();

    ASSERT_EQ(settings->put_ImprovementsLevel(S57DisplayImprovements_Level1), S_OK);
    S57DisplayImprovements level = S57DisplayImprovements_Nothing;
    ASSERT_EQ(settings->get_ImprovementsLevel(&level), S_OK);
    EXPECT_EQ(level, S57DisplayImprovements_Max);
    ObjectOf(settings).Synchronise();
    ASSERT_EQ(settings->put_ImprovementsLevel(S57DisplayImprovements_Max), S_OK);
    EXPECT_FALSE(ObjectOf(settings).IsMarkedChanged()) << "an unchanged switch leaves the mark";

    ASSERT_EQ(settings->put_DateMode(static_cast<S57DateMode>(7)), S_OK);
    S57DateMode mode = S57DateMode_IgnoreDates;
    ASSERT_EQ(settings->get_DateMode(&mode), S_OK);
    EXPECT_EQ(mode, S57DateMode_UseSystemDate);

    EXPECT_EQ(settings->put_DepthDisplayUnits(static_cast<S57DepthDisplayUnits>(3)), E_INVALIDARG);
    EXPECT_EQ(LastErrorText(), L"Expected a value of DDU_MetresECDIS, DDU_Metres or DDU_Feet");
    ASSERT_EQ(settings->put_DepthDisplayUnits(DDU_Feet), S_OK);
    EXPECT_EQ(ObjectOf(settings).Settings().DepthDisplayUnits, 7);
    ASSERT_EQ(settings->MergeXML(CComBSTR(L"<S57DisplaySettings Schema=\"1\"><General><DepthDisplayUnits>Kilometres"
                                          L"</DepthDisplayUnits></General></S57DisplaySettings>")),
              S_OK);
    S57DepthDisplayUnits units = DDU_Metres;
    EXPECT_EQ(settings->get_DepthDisplayUnits(&units), E_FAIL);
    const std::optional<CErrorInfo> info = GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, L"Unexpected value");
    EXPECT_TRUE(SameGuid(info->guid, IID_NULL)) << "reported without an interface";

    for (int32_t factor : {0, 11, -1}) {
        EXPECT_EQ(settings->put_CompilationScaleZoomFactor(factor), E_INVALIDARG) << factor;
        EXPECT_EQ(LastErrorText(), L"Expecting a CompilationScaleZoomFactor value of 1..10");
    }
    for (int32_t factor : {1, 10}) {
        ASSERT_EQ(settings->put_CompilationScaleZoomFactor(factor), S_OK);
        int32_t read = 0;
        ASSERT_EQ(settings->get_CompilationScaleZoomFactor(&read), S_OK);
        EXPECT_EQ(read, factor);
    }

    ASSERT_EQ(settings->put_Date(42936.4375), S_OK); // 2017-07-20 10:30 UTC
    EXPECT_EQ(ObjectOf(settings).Settings().Date, pvc::CDateTime::FromUtcFields(2017, 7, 20, 10, 30));
    double date = 0.0;
    ASSERT_EQ(settings->get_Date(&date), S_OK);
    EXPECT_NEAR(date, 42936.4375, 1e-9);
}

TEST_F(S57DisplaySettingsTest, ScaminOverridesAreSetAndRemovedByObjectClass)
{
    CComPtr<IS57DisplaySettings> settings = Filled();
    CComPtr<IS57ObjectClass> lights = ObjectClass(L"LIGHTS");
    ASSERT_EQ(settings->SetScaminForObjectClass(lights.Get(), 22000), S_OK);
    int32_t scamin = 0;
    ASSERT_EQ(settings->ScaminForObjectClass(lights.Get(), &scamin), S_OK);
    EXPECT_EQ(scamin, 22000);
    ASSERT_EQ(settings->SetScaminForObjectClass(lights.Get(), 0), S_OK);
    ASSERT_EQ(settings->ScaminForObjectClass(lights.Get(), &scamin), S_OK);
    EXPECT_EQ(scamin, 0);
    EXPECT_TRUE(ObjectOf(settings).Settings().Scamin.empty());

    CComPtr<IS57ObjectClass> unknown = ObjectClass(L"NOSUCH");
    for (IS57ObjectClass* bad : {unknown.Get(), static_cast<IS57ObjectClass*>(nullptr)}) {
        EXPECT_EQ(settings->SetScaminForObjectClass(bad, 5), E_INVALIDARG);
        EXPECT_EQ(LastErrorText(), L"Expected a valid ObjectClass");
        EXPECT_EQ(settings->ScaminForObjectClass(bad, &scamin), E_INVALIDARG);
    }
}

TEST_F(S57DisplaySettingsTest, XmlPutReplacesEverySettingMergeKeepsWhatTheDocumentLacksAndAFailureChangesNothing)
{
    CChartDisplaySettings record;
    record.Date = pvc::CDateTime::FromUtcFields(2017, 7, 20, 10, 30, 0);
    CComPtr<IS57DisplaySettings> settings = Filled(record);
    ASSERT_EQ(settings->put_SafetyContourMetres(12.0), S_OK);
    ASSERT_EQ(settings->SetScaminForObjectClass(ObjectClass(L"LIGHTS").Get(), 22000), S_OK);
    ASSERT_EQ(settings->put_CellFilterInclusive(VARIANT_TRUE), S_OK);
    ASSERT_EQ(settings->put_FeatureFilterInclusive(VARIANT_TRUE), S_OK);
    ObjectOf(settings).Synchronise();
    const CChartDisplaySettings held = ObjectOf(settings).Settings();

    // Failures: nothing changes, the error's full text is reported.
    for (const wchar_t* bad : {L"<S57DisplaySettings Schema=\"2\"/>", L"<S57DisplaySettings",
                               L"<S57DisplaySettings Schema=\"1\"><DepthZones><NumberOfDepthZones>3"
                               L"</NumberOfDepthZones></DepthZones></S57DisplaySettings>"}) {
        EXPECT_EQ(settings->put_XML(CComBSTR(bad)), E_FAIL);
        EXPECT_FALSE(GetErrorInfo()->description.empty());
        EXPECT_EQ(settings->MergeXML(CComBSTR(bad)), E_FAIL);
        EXPECT_TRUE(ObjectOf(settings).Settings() == held) << plat::text::ToUtf8(bad);
    }
    EXPECT_EQ(settings->put_XML(CComBSTR(L"<S57DisplaySettings Schema=\"1.0\"/>")), E_FAIL);
    const std::wstring reported = LastErrorText();
    EXPECT_NE(reported.find(L"Bad Chart Display Settings XML schema"), std::wstring::npos) << plat::text::ToUtf8(reported);
    EXPECT_NE(reported.find(L"schema.Text()(1.0)"), std::wstring::npos) << plat::text::ToUtf8(reported);

    // A document without depth zones: the merge keeps the contour and what
    // no document carries, the replacement takes the defaults.
    const CComBSTR general(L"<S57DisplaySettings Schema=\"1\"><General><IgnoreScamin>true</IgnoreScamin></General>"
                           L"</S57DisplaySettings>");
    ObjectOf(settings).Synchronise();
    ASSERT_EQ(settings->MergeXML(general), S_OK);
    EXPECT_TRUE(ObjectOf(settings).IsMarkedChanged());
    CChartDisplaySettings merged = held;
    merged.IgnoreScamin = true;
    EXPECT_TRUE(ObjectOf(settings).Settings() == merged);

    ASSERT_EQ(settings->put_XML(general), S_OK);
    const CChartDisplaySettings& replaced = ObjectOf(settings).Settings();
    EXPECT_TRUE(replaced.IgnoreScamin);
    EXPECT_EQ(replaced.SafetyContourMetres.GetMetres(), 30.0);
    EXPECT_TRUE(replaced.Scamin.empty());
    EXPECT_FALSE(replaced.CellFilterInclusive);
    EXPECT_FALSE(replaced.FeatureFilterInclusive);

    // The text written reads back to the same settings.
    ASSERT_EQ(settings->put_XML(CComBSTR(s57::ChartDisplaySettingsToXml(record))), S_OK);
    CComBSTR text;
    ASSERT_EQ(settings->get_XML(&text), S_OK);
    EXPECT_EQ(std::wstring(text.Text()), s57::ChartDisplaySettingsToXml(record));
    EXPECT_TRUE(ObjectOf(settings).Settings() == record);
    EXPECT_EQ(settings->get_XML(nullptr), E_POINTER);
}

struct SChangeCase {
    const char* name;
    std::function<void(IS57DisplaySettings&)> change;
    bool changed;
    std::function<void(const CChartDisplaySettings&)> record;
};

TEST_F(S57DisplaySettingsTest, TheChangeTestAndTheSynchronisationFollowTheMarkAndTheCollections)
{
    CChartDisplaySettings start;
    start.FeatureFilter[s57::CCellIdentity(L"GB5X01SW", kEncBand5)].insert(s57::SFoid{550, 7, 1});
    const std::vector<uint16_t> enabled = start.GetEnabledUsages();
    ASSERT_GE(enabled.size(), 2u);
    ASSERT_GT(start.Usages.size(), enabled.size()) << "the defaults hold disabled usages";
    // What a synchronisation of the unchanged collections gives: only the
    // enabled usages are left.
    CChartDisplaySettings synchronised = start;
    std::vector<CChartDisplaySettings::SUsage> enabledOnly;
    for (uint16_t value : enabled)
        enabledOnly.push_back({s57::SProductAndUsage::FromValue(value), true});
    synchronised.SetUsages(enabledOnly);

    const SChangeCase cases[] = {
        {"nothing", [](IS57DisplaySettings&) {}, false,
         [&](const CChartDisplaySettings& r) { EXPECT_TRUE(r == synchronised); }},
        {"mark set", [](IS57DisplaySettings& s) { ASSERT_EQ(s.put_IgnoreScamin(VARIANT_TRUE), S_OK); }, true,
         [&](const CChartDisplaySettings& r) {
             EXPECT_TRUE(r.IgnoreScamin);
             EXPECT_EQ(r.GetEnabledUsages(), enabled);
         }},
        {"a cell added to the held CellFilter",
         [](IS57DisplaySettings& s) {
             CComPtr<IS57CellIdentifiers> cells;
             ASSERT_EQ(s.get_CellFilter(&cells), S_OK);
             ASSERT_EQ(cells->Add(Cell(L"US5HA24M").Get()), S_OK);
             ASSERT_EQ(cells->Add(Cell(L"US5HA24M").Get()), S_OK);
         },
         true,
         [](const CChartDisplaySettings& r) {
             ASSERT_EQ(r.CellFilter.size(), 1u) << "duplicates merge";
             EXPECT_EQ(r.CellFilter.begin()->name, L"US5HA24M");
         }},
        {"usages reordered",
         [](IS57DisplaySettings& s) {
             CComPtr<IS57ProductAndUsages> usages;
             ASSERT_EQ(s.get_Usages(&usages), S_OK);
             CComPtr<IS57ProductAndUsage> first;
             CComVariant one(int32_t(1));
             ASSERT_EQ(usages->get_Item(one, &first), S_OK);
             ASSERT_EQ(usages->Remove(0), S_OK);
             ASSERT_EQ(usages->Add(first.Get()), S_OK);
         },
         true,
         [&](const CChartDisplaySettings& r) {
             std::vector<uint16_t> reordered(enabled.begin() + 1, enabled.end());
             reordered.push_back(enabled.front());
             EXPECT_EQ(r.GetEnabledUsages(), reordered);
             EXPECT_EQ(r.Usages.size(), enabled.size()) << "entries that were disabled are gone";
         }},
        {"a duplicate of the filtered feature",
         [](IS57DisplaySettings& s) {
             CComPtr<IS57FeatureIdentifiers> features;
             ASSERT_EQ(s.get_FeatureFilter(&features), S_OK);
             ASSERT_EQ(features->Add(Feature(L"GB5X01SW", 7).Get()), S_OK);
         },
         false, [&](const CChartDisplaySettings& r) { EXPECT_EQ(r.GetFeatureFilter(), start.GetFeatureFilter()); }},
        {"an equal feature filter in another collection object",
         [](IS57DisplaySettings& s) {
             CComPtr<IS57FeatureIdentifiers> other =
                 MakeHere<chartcom::CS57FeatureIdentifiers, IS57FeatureIdentifiers>(IID_IS57FeatureIdentifiers);
             ASSERT_EQ(other->Add(Feature(L"GB5X01SW", 7).Get()), S_OK);
             ASSERT_EQ(s.put_FeatureFilter(other.Get()), S_OK);
         },
         true, [&](const CChartDisplaySettings& r) { EXPECT_EQ(r.GetFeatureFilter(), start.GetFeatureFilter()); }},
        {"another feature",
         [](IS57DisplaySettings& s) {
             CComPtr<IS57FeatureIdentifiers> features;
             ASSERT_EQ(s.get_FeatureFilter(&features), S_OK);
             ASSERT_EQ(features->Add(Feature(L"GB5X01SW", 8).Get()), S_OK);
         },
         true, [](const CChartDisplaySettings& r) { EXPECT_EQ(r.GetFeatureFilter().size(), 2u); }},
    };
    for (const SChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IS57DisplaySettings> settings = Filled(start);
        ASSERT_FALSE(ObjectOf(settings).HasChanged()) << "filled from the record";
        c.change(*settings.Get());
        EXPECT_EQ(ObjectOf(settings).HasChanged(), c.changed);
        ObjectOf(settings).Synchronise();
        EXPECT_FALSE(ObjectOf(settings).HasChanged());
        c.record(ObjectOf(settings).Settings());
    }
}

TEST_F(S57DisplaySettingsTest, CollectionsAreHandedOutThemselvesAndOnlyThisServersAreTaken)
{
    CComPtr<IS57DisplaySettings> settings = Filled();
    CComPtr<IS57ProductAndUsages> first, second;
    ASSERT_EQ(settings->get_Usages(&first), S_OK);
    ASSERT_EQ(settings->get_Usages(&second), S_OK);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(settings->put_Usages(nullptr), E_INVALIDARG);
    EXPECT_EQ(settings->put_CellFilter(nullptr), E_INVALIDARG);
    EXPECT_EQ(settings->put_FeatureFilter(nullptr), E_INVALIDARG);
    CComPtr<IS57ProductAndUsages> kept;
    ASSERT_EQ(settings->get_Usages(&kept), S_OK);
    EXPECT_EQ(kept.Get(), first.Get());
    EXPECT_EQ(settings->get_Usages(nullptr), E_POINTER);
}

TEST_F(S57DisplaySettingsTest, CopiesShareNoCollectionKeepTheMarkAndMustBeExact)
{
    CChartDisplaySettings record;
    record.CellFilter.insert(s57::CCellIdentity(L"US5HA24M", kEncBand5));
    record.FeatureFilter[s57::CCellIdentity(L"GB5X01SW", kEncBand5)].insert(s57::SFoid{550, 7, 1});
    record.SetScamin(75, 22000);
    CComPtr<IS57DisplaySettings> settings = Filled(record);
    ASSERT_EQ(settings->put_SafetyDepthMetres(8.5), S_OK);

    CComPtr<IS57DisplaySettings> copy;
    ASSERT_EQ(settings->Copy(&copy), S_OK);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), settings.Get());
    EXPECT_TRUE(ObjectOf(copy).Settings() == ObjectOf(settings).Settings());
    EXPECT_TRUE(ObjectOf(settings).IsMarkedChanged()) << "the original keeps its mark for its drawing objects";
    EXPECT_FALSE(ObjectOf(copy).HasChanged()) << "the copy's collections hold its record";
    CComPtr<IS57CellIdentifiers> mine, theirs;
    ASSERT_EQ(settings->get_CellFilter(&mine), S_OK);
    ASSERT_EQ(copy->get_CellFilter(&theirs), S_OK);
    EXPECT_NE(mine.Get(), theirs.Get());
    ASSERT_EQ(theirs->Clear(), S_OK);
    EXPECT_TRUE(ObjectOf(copy).HasChanged());
    EXPECT_EQ(static_cast<chartcom::CS57CellIdentifiers*>(mine.Get())->GetValues().size(), 1u);

    CComPtr<ICloneable> cloneable;
    ASSERT_EQ(settings.QueryInterface(IID_ICloneable, cloneable.Out()), S_OK);
    CComVariant clone;
    ASSERT_EQ(cloneable->Clone(&clone), S_OK);
    ASSERT_EQ(clone.vt, VT_UNKNOWN);
    CComPtr<IS57DisplaySettings> cloned;
    ASSERT_EQ(clone.punkVal->QueryInterface(IID_IS57DisplaySettings, cloned.Out()), S_OK);
    EXPECT_TRUE(ObjectOf(cloned).Settings() == ObjectOf(settings).Settings());

    ASSERT_EQ(settings->put_FontScaleFactor(std::numeric_limits<double>::quiet_NaN()), S_OK);
    copy.Reset();
    IS57DisplaySettings* failed = settings.Get(); // any value: the answer sets it
    EXPECT_EQ(settings->Copy(&failed), E_FAIL);
    EXPECT_EQ(failed, nullptr) << "a copy that is not exact is released";
    EXPECT_EQ(LastErrorText(), L"Failed to copy display settings exactly (contact Quarvane)");
    CComVariant none;
    EXPECT_EQ(cloneable->Clone(&none), E_FAIL);
    EXPECT_EQ(settings->Copy(nullptr), E_INVALIDARG);
}

} // namespace com_s57_display_settings_test
