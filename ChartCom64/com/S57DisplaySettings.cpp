/*
 * Serves one display settings record to COM callers and keeps beside it three collection objects
 * that clients edit in place. A put writes the record at once and sets m_changed, but a collection
 * edited through its own interface reaches the record only when Synchronise copies it. A drawing
 * object therefore calls HasChanged, then Synchronise, then reads Settings(). FillFrom goes the
 * other way, from a record into the collections, and is what CreateFrom and Copy build on. The XML
 * calls work on whole records and assign the result in one step.
 */
#include "com/S57DisplaySettings.h"

#include "com/ComValueOut.h"
#include "com/DisplaySettingsSupport.h"
#include "com/ReportComError.h"

#include "portrayal/ChartDisplaySettingsXML.h"

#include <plat/com/Variant.h>
#include <pvc/TimeZone.h>

#include <set>
#include <vector>

namespace chartcom {

using namespace plat::com;

namespace {

// The unit name and the numbers below are passed to GuardedComMethod by the three XML methods.
// They are fixed constants, so moving a method within the file does not alter what is passed.
constexpr wchar_t kS57DisplaySettingsUnit[] = L"S57DisplaySettings.cpp";
constexpr int kLineGetXml = 694;
constexpr int kLinePutXml = 719;
constexpr int kLineMergeXml = 744;

constexpr wchar_t kExpectedDepthZones[] = L"Expected 2, 4 or 8 depth zones";
constexpr wchar_t kUnexpectedValue[] = L"Unexpected value";
constexpr wchar_t kExpectedDepthUnits[] = L"Expected a value of DDU_MetresECDIS, DDU_Metres or DDU_Feet";
constexpr wchar_t kExpectedObjectClass[] = L"Expected a valid ObjectClass";
constexpr wchar_t kExpectedZoomFactor[] = L"Expecting a CompilationScaleZoomFactor value of 1..10";
constexpr wchar_t kCopyNotExact[] = L"Failed to copy display settings exactly (contact Quarvane)";

// Values of the record's own DepthDisplayUnits field. The COM enumeration is separate, so the two
// accessors translate in both directions and have to list the same units.
constexpr int32_t kUnitMetres = 5;
constexpr int32_t kUnitFeet = 7;

using SettingsRecord = s57::CChartDisplaySettings;

// Any non-zero value counts as true, so a client that passes 1 instead of VARIANT_TRUE (-1) still
// switches the setting on.
bool FlagOf(VARIANT_BOOL value) { return value != VARIANT_FALSE; }

// The object-class code an S57ObjectClass of this server holds; 0 for none.
uint32_t ObjectClassCodeOf(IS57ObjectClass* objectClass)
{
    // Zero doubles as the "no class" answer, so the callers refuse an object whose own value is 0
    // just as they refuse a null one.
    const CS57ObjectClass* object = atlx::Resolve<CS57ObjectClass>(objectClass);
    return object ? static_cast<uint32_t>(object->Value()) : 0;
}

// Makes one collection and returns it in two forms: a counted interface pointer and a plain
// pointer to the class behind it. The plain pointer owns nothing and is valid only as long as the
// counted one holds the same object, so the two have to be replaced together.
template <class Collection, class Itf>
HRESULT MakeCollection(const GUID& iid, CComPtr<Itf>& held, Collection*& object)
{
    CComPtr<Itf> made;
    const HRESULT hr = Collection::CreateNotAggregated(nullptr, iid, made.Out());
    if (FAILED(hr))
        return hr;
    // The cast is valid because Collection itself created the object just above. Nothing is
    // written to either output when creation fails.
    object = static_cast<Collection*>(made.Get());
    held = made;
    return S_OK;
}

} // namespace

// Stops at the first collection that cannot be made. HasChanged, Synchronise and FillFrom use the
// plain collection pointers without a null test, so the object is usable only after this has
// succeeded.
HRESULT CS57DisplaySettings::FinalConstruct()
{
    HRESULT hr = MakeCollection(IID_IS57ProductAndUsages, m_usages, m_usagesObject);
    if (SUCCEEDED(hr))
        hr = MakeCollection(IID_IS57CellIdentifiers, m_cellFilter, m_cellFilterObject);
    if (SUCCEEDED(hr))
        hr = MakeCollection(IID_IS57FeatureIdentifiers, m_featureFilter, m_featureFilterObject);
    return hr;
}

HRESULT CS57DisplaySettings::ReportError(const wchar_t* text, HRESULT hr) const
{
    return ReportComError(CLSID_S57DisplaySettings, std::wstring(text), IID_IS57DisplaySettings, hr);
}

// --- depth zones and switches

HRESULT CS57DisplaySettings::get_TwoColourShadingForDepthZones(VARIANT_BOOL* value)
{
    // Four and eight zones both read as false; get_NumDepthZones tells them apart.
    return valueout::Flag(m_settings.NumDepthZones == SettingsRecord::kTwoDepthZones, value);
}

HRESULT CS57DisplaySettings::put_TwoColourShadingForDepthZones(VARIANT_BOOL value)
{
    // Switching the two-colour form off means four zones. With eight zones set, reading the flag
    // (false) and writing it back therefore leaves four.
    m_settings.SetNumDepthZones(FlagOf(value) ? SettingsRecord::kTwoDepthZones : SettingsRecord::kFourDepthZones);
    m_changed = true;
    return S_OK;
}

HRESULT CS57DisplaySettings::get_NumDepthZones(int32_t* value)
{
    if (!value)
        return E_POINTER;
    // The record holds its own constants, not the counts, so each is translated. A value outside
    // the three fails and leaves the caller's variable as it was.
    switch (m_settings.NumDepthZones) {
    case SettingsRecord::kFourDepthZones: *value = 4; return S_OK;
    case SettingsRecord::kTwoDepthZones: *value = 2; return S_OK;
    case SettingsRecord::kEightDepthZones: *value = 8; return S_OK;
    default: return E_FAIL;
    }
}

HRESULT CS57DisplaySettings::put_NumDepthZones(int32_t value)
{
    // The mark is set before the count is checked, so a refused count also makes the next
    // HasChanged return true, although the zones in the record stay as they were.
    m_changed = true;
    switch (value) {
    case 2: m_settings.SetNumDepthZones(SettingsRecord::kTwoDepthZones); return S_OK;
    case 4: m_settings.SetNumDepthZones(SettingsRecord::kFourDepthZones); return S_OK;
    case 8: m_settings.SetNumDepthZones(SettingsRecord::kEightDepthZones); return S_OK;
    default: return ReportError(kExpectedDepthZones, E_INVALIDARG);
    }
}

// --- date

HRESULT CS57DisplaySettings::get_Date(double* value)
{
    // The 0.0 given for a null date is also the OLE value of midnight on 30 December 1899, so a
    // caller cannot tell the two apart from the number alone.
    if (!value)
        return E_POINTER;
    *value = m_settings.Date.IsNull() ? 0.0
                                      : m_settings.Date.ToOleDate(pvc::CTimeZone::Utc(), pvc::DaylightModes::Automatic);
    return S_OK;
}

HRESULT CS57DisplaySettings::put_Date(double value)
{
    // Uses the same zone and daylight mode as get_Date. Both directions have to agree, or a date
    // would shift when it is read and written back.
    m_settings.Date = pvc::CDateTime::FromOleDate(value, pvc::CTimeZone::Utc(), pvc::DaylightModes::Automatic);
    m_changed = true;
    return S_OK;
}

HRESULT CS57DisplaySettings::get_DateMode(S57DateMode* value)
{
    // A stored mode other than the two named here reads as the system date, so an unknown number
    // in the record never reaches the client as an enumeration value.
    const int32_t mode = m_settings.DateMode;
    return valueout::Number(mode == S57DateMode_UseSetDate || mode == S57DateMode_IgnoreDates
                                ? static_cast<S57DateMode>(mode)
                                : S57DateMode_UseSystemDate,
                            value);
}

HRESULT CS57DisplaySettings::put_DateMode(S57DateMode value)
{
    // The same rule as in the getter: an unknown mode is stored as UseSystemDate and is not
    // refused.
    m_settings.DateMode =
        value == S57DateMode_UseSetDate || value == S57DateMode_IgnoreDates ? value : S57DateMode_UseSystemDate;
    m_changed = true;
    return S_OK;
}

HRESULT CS57DisplaySettings::get_DepthDisplayUnits(S57DepthDisplayUnits* value)
{
    if (!value)
        return E_POINTER;
    switch (m_settings.DepthDisplayUnits) {
    case kUnitMetres: *value = DDU_Metres; return S_OK;
    case kUnitFeet: *value = DDU_Feet; return S_OK;
    case SettingsRecord::kEcdisUnits: *value = DDU_MetresECDIS; return S_OK;
    // Reported directly, not through ReportError, because this report carries IID_NULL where
    // ReportError gives the interface of this class.
    default: return ReportComError(CLSID_S57DisplaySettings, std::wstring(kUnexpectedValue), IID_NULL, E_FAIL);
    }
}

HRESULT CS57DisplaySettings::put_DepthDisplayUnits(S57DepthDisplayUnits value)
{
    // A refused unit returns from inside the switch, before the mark is set, so neither the record
    // nor the mark changes.
    switch (value) {
    case DDU_Metres: m_settings.DepthDisplayUnits = kUnitMetres; break;
    case DDU_Feet: m_settings.DepthDisplayUnits = kUnitFeet; break;
    case DDU_MetresECDIS: m_settings.DepthDisplayUnits = SettingsRecord::kEcdisUnits; break;
    default: return ReportError(kExpectedDepthUnits, E_INVALIDARG);
    }
    m_changed = true;
    return S_OK;
}

// --- groups

HRESULT CS57DisplaySettings::get_ViewingGroup(int32_t id, VARIANT_BOOL* value)
{
    // The range is tested before the cast: a negative id turned into size_t would become a huge
    // index.
    const bool inTable = id >= 0 && id < SettingsRecord::kViewingGroupCount;
    return valueout::Flag(inTable && m_settings.ViewingGroups.test(static_cast<size_t>(id)), value);
}

HRESULT CS57DisplaySettings::put_ViewingGroup(int32_t id, VARIANT_BOOL value)
{
    m_settings.SetViewingGroup(id, FlagOf(value));
    m_changed = true;
    return S_OK;
}

HRESULT CS57DisplaySettings::get_NumViewingGroups(int32_t* value)
{
    return valueout::Number(SettingsRecord::kViewingGroupCount, value);
}

HRESULT CS57DisplaySettings::get_TextGroup(int32_t id, VARIANT_BOOL* value)
{
    // Tested before the cast for the same reason as in get_ViewingGroup.
    const bool inTable = id >= 0 && id < SettingsRecord::kTextGroupCount;
    return valueout::Flag(inTable && m_settings.TextGroups.test(static_cast<size_t>(id)), value);
}

HRESULT CS57DisplaySettings::put_TextGroup(int32_t id, VARIANT_BOOL value)
{
    m_settings.SetTextGroup(id, FlagOf(value));
    m_changed = true;
    return S_OK;
}

HRESULT CS57DisplaySettings::get_NumTextGroups(int32_t* value) { return valueout::Number(SettingsRecord::kTextGroupCount, value); }

HRESULT CS57DisplaySettings::SetViewingGroupRange(int32_t start, int32_t end, VARIANT_BOOL show)
{
    m_settings.SetViewingGroupRange(start, end, FlagOf(show));
    m_changed = true;
    return S_OK;
}

// --- collections

HRESULT CS57DisplaySettings::get_Usages(IS57ProductAndUsages** value) { return HandOutHeld(m_usages, value); }

// HoldGiven gets both forms of the collection so that they change together. The client's own
// object is held, so what the client adds to it later is noticed by the comparisons in HasChanged.
// A refused collection leaves the mark alone.
HRESULT CS57DisplaySettings::put_Usages(IS57ProductAndUsages* value)
{
    const HRESULT hr = HoldGiven(value, m_usages, m_usagesObject);
    if (SUCCEEDED(hr))
        m_changed = true;
    return hr;
}

// The client receives the held collection itself and can edit it without passing through any put
// of this class. That is why m_changed alone cannot answer HasChanged.
HRESULT CS57DisplaySettings::get_CellFilter(IS57CellIdentifiers** value) { return HandOutHeld(m_cellFilter, value); }

HRESULT CS57DisplaySettings::put_CellFilter(IS57CellIdentifiers* value)
{
    const HRESULT hr = HoldGiven(value, m_cellFilter, m_cellFilterObject);
    if (SUCCEEDED(hr))
        m_changed = true;
    return hr;
}

HRESULT CS57DisplaySettings::get_FeatureFilter(IS57FeatureIdentifiers** value)
{
    return HandOutHeld(m_featureFilter, value);
}

HRESULT CS57DisplaySettings::put_FeatureFilter(IS57FeatureIdentifiers* value)
{
    const HRESULT hr = HoldGiven(value, m_featureFilter, m_featureFilterObject);
    if (SUCCEEDED(hr))
        m_changed = true;
    return hr;
}

// --- SCAMIN, zoom factor, font scale, improvements

HRESULT CS57DisplaySettings::SetScaminForObjectClass(IS57ObjectClass* objectClass, int32_t scamin)
{
    const uint32_t code = ObjectClassCodeOf(objectClass);
    if (code == 0)
        return ReportError(kExpectedObjectClass, E_INVALIDARG);
    // Stored under the class code, not the object, so the caller may change or release the class
    // object afterwards.
    m_settings.SetScamin(code, scamin);
    m_changed = true;
    return S_OK;
}

HRESULT CS57DisplaySettings::ScaminForObjectClass(IS57ObjectClass* objectClass, int32_t* scamin)
{
    if (!scamin)
        return E_POINTER;
    const uint32_t code = ObjectClassCodeOf(objectClass);
    if (code == 0)
        return ReportError(kExpectedObjectClass, E_INVALIDARG);
    // A class without an entry reads as 0 and is not an error.
    const auto found = m_settings.Scamin.find(code);
    *scamin = found == m_settings.Scamin.end() ? 0 : found->second;
    return S_OK;
}

HRESULT CS57DisplaySettings::get_CompilationScaleZoomFactor(int32_t* value)
{
    return valueout::Number(m_settings.CompilationScaleZoomFactor, value);
}

HRESULT CS57DisplaySettings::put_CompilationScaleZoomFactor(int32_t value)
{
    // Both ends are allowed. A refused factor leaves the record and the mark untouched.
    if (value < 1 || value > 10)
        return ReportError(kExpectedZoomFactor, E_INVALIDARG);
    m_settings.CompilationScaleZoomFactor = value;
    m_changed = true;
    return S_OK;
}

HRESULT CS57DisplaySettings::get_FontScaleFactor(double* value)
{
    return valueout::Number(static_cast<double>(m_settings.FontScaleFactor), value);
}

HRESULT CS57DisplaySettings::put_FontScaleFactor(double value)
{
    // The record keeps a float, so the value is narrowed before it is compared. Putting 1.1 stores
    // about 1.10000002; putting 1.1 again narrows to the same float, finds it equal and does not
    // mark the object. Comparing the double itself would mark it each time.
    const float narrowed = static_cast<float>(value);
    // A NaN on either side differs.
    if (!(narrowed == m_settings.FontScaleFactor)) {
        m_settings.FontScaleFactor = narrowed;
        m_changed = true;
    }
    return S_OK;
}

HRESULT CS57DisplaySettings::get_ImprovementsLevel(S57DisplayImprovements* value)
{
    // The record holds a number, the client sees two levels: 0 is Nothing and any other stored
    // value reads as Max.
    return valueout::Number(m_settings.ImprovementsLevel != 0 ? S57DisplayImprovements_Max
                                                              : S57DisplayImprovements_Nothing,
                            value);
}

HRESULT CS57DisplaySettings::put_ImprovementsLevel(S57DisplayImprovements value)
{
    // SetImprovementsLevel decides what is really stored, so the level is compared before and
    // after the call. A put that leaves the stored level as it was does not mark the object.
    const uint8_t before = m_settings.ImprovementsLevel;
    m_settings.SetImprovementsLevel(value);
    if (m_settings.ImprovementsLevel != before)
        m_changed = true;
    return S_OK;
}

// --- XML

HRESULT CS57DisplaySettings::get_XML(BSTR* text)
{
    if (!text)
        return E_POINTER;
    return GuardedComMethod(CLSID_S57DisplaySettings, IID_IS57DisplaySettings, kS57DisplaySettingsUnit, kLineGetXml,
                            ComErrorText::Full, E_FAIL, [&] {
                                const SettingsRecord snapshot(m_settings);
                                *text = ToBstr(s57::ChartDisplaySettingsToXml(snapshot));
                                return S_OK;
                            });
}

HRESULT CS57DisplaySettings::put_XML(BSTR text)
{
    return GuardedComMethod(CLSID_S57DisplaySettings, IID_IS57DisplaySettings, kS57DisplaySettingsUnit, kLinePutXml,
                            ComErrorText::Full, E_FAIL, [&] {
                                // The text is turned into a complete record before the assignment,
                                // and the mark follows the assignment. If reading the text throws,
                                // neither has changed.
                                m_settings = s57::ChartDisplaySettingsFromXml(FromBstr(text));
                                m_changed = true;
                                return S_OK;
                            });
}

HRESULT CS57DisplaySettings::MergeXML(BSTR text)
{
    return GuardedComMethod(CLSID_S57DisplaySettings, IID_IS57DisplaySettings, kS57DisplaySettingsUnit,
                            kLineMergeXml, ComErrorText::Full, E_FAIL, [&] {
                                // The current record goes in as the base and the result replaces
                                // it whole, so settings the document leaves out keep their values.
                                m_settings = s57::ChartDisplaySettingsFromXml(m_settings, FromBstr(text));
                                m_changed = true;
                                return S_OK;
                            });
}

// --- change test, synchronisation, copies

bool CS57DisplaySettings::HasChanged() const
{
    // The mark is tested first because the comparisons below copy all three collections.
    if (m_changed)
        return true;
    const std::vector<s57::CCellIdentity> cells = m_cellFilterObject->GetValues();
    // Compared as sets, so order and repeats do not count: a collection holding A, B, A matches a
    // record filter of A and B.
    if (std::set<s57::CCellIdentity>(cells.begin(), cells.end()) != m_settings.CellFilter)
        return true;
    // The usages are compared as the two lists come, without the detour through a set that the
    // cell and feature filters take.
    if (m_usagesObject->GetValues() != m_settings.GetEnabledUsages())
        return true;
    const std::vector<s57::CFeatureIdentity> features = m_featureFilterObject->GetValues();
    return s57::FeatureIdentitySet(features.begin(), features.end()) != m_settings.GetFeatureFilter();
}

void CS57DisplaySettings::Synchronise()
{
    // Clears the mark even if the caller still needs it; Copy sets it again for that reason.
    m_changed = false;
    const std::vector<s57::CCellIdentity> cells = m_cellFilterObject->GetValues();
    m_settings.SetCellFilter(s57::CellIdentifierSet(cells.begin(), cells.end()));
    std::vector<SettingsRecord::SUsage> usages;
    // Each entry of the collection becomes an enabled usage. The collection has no way to say
    // "listed but disabled", so disabled entries are not carried over.
    for (uint16_t value : m_usagesObject->GetValues())
        usages.push_back({s57::SProductAndUsage::FromValue(value), true});
    m_settings.SetUsages(usages);
    const std::vector<s57::CFeatureIdentity> features = m_featureFilterObject->GetValues();
    m_settings.SetFeatureFilter(s57::FeatureIdentitySet(features.begin(), features.end()));
}

HRESULT CS57DisplaySettings::FillFrom(const SettingsRecord& record)
{
    // The record is replaced before the collections are refilled, so after a failure the object
    // may hold a new record beside old collections. CreateFrom deals with this by dropping the new
    // object.
    m_settings = record;
    m_changed = false;
    HRESULT hr = m_cellFilterObject->FillFrom<CS57CellIdentifier, IID_IS57CellIdentifier>(record.CellFilter);
    // Only the enabled usages become collection members, the same list HasChanged compares with,
    // so a freshly filled object does not count as changed.
    if (SUCCEEDED(hr))
        hr = m_usagesObject->FillFrom<CS57ProductAndUsage, IID_IS57ProductAndUsage>(record.GetEnabledUsages());
    if (SUCCEEDED(hr))
        hr = m_featureFilterObject->FillFrom<CS57FeatureIdentifier, IID_IS57FeatureIdentifier>(
            record.GetFeatureFilter());
    return hr;
}

HRESULT CS57DisplaySettings::Create(IS57DisplaySettings** made)
{
    if (!made)
        return E_POINTER;
    *made = nullptr;
    return CreateNotAggregated(nullptr, IID_IS57DisplaySettings, reinterpret_cast<void**>(made));
}

// The output must not be null. It is written only when everything succeeded; on failure the
// half-filled object is released by the local pointer.
HRESULT CS57DisplaySettings::CreateFrom(const SettingsRecord& record, IS57DisplaySettings** made)
{
    CComPtr<IS57DisplaySettings> created;
    HRESULT hr = Create(&created);
    // The cast is valid because Create always makes an object of this class.
    if (SUCCEEDED(hr))
        hr = static_cast<CS57DisplaySettings*>(created.Get())->FillFrom(record);
    if (FAILED(hr))
        return hr;
    *made = created.Detach();
    return S_OK;
}

HRESULT CS57DisplaySettings::Copy(IS57DisplaySettings** copy)
{
    if (!copy)
        return E_INVALIDARG;
    if (m_changed) {
        // A drawing object that holds this object must still take the
        // settings at its next drawing.
        Synchronise();
        m_changed = true;
    }
    // The first function fills the new object from the record, the second checks it with the
    // record's own equality. A field added to the record has to take part in both copying and
    // comparing for the check to cover it.
    return ExactCopy<CS57DisplaySettings>(
        copy, CLSID_S57DisplaySettings, IID_IS57DisplaySettings, kCopyNotExact,
        [&](CS57DisplaySettings& made) { return made.FillFrom(m_settings); },
        [&](const CS57DisplaySettings& made) { return made.m_settings == m_settings; });
}

} // namespace chartcom
