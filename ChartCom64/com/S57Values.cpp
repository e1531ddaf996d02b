/*
 * Implements the small objects that carry S-57 data across the COM interface: cell identifiers,
 * product and usage pairs, object classes, attributes, colours, cell details and depth points.
 * Behind the interfaces lie plain C++ values, which the getters convert to COM types. Add on the
 * collections here takes only items of the server's own classes, so that GetValues can read the
 * plain values back. Objects that contain others make them on request; a colour value also keeps
 * the colour it made or was given, because a client may rename that colour in place.
 */
#include "com/S57Values.h"

#include "com/S57Draw.h"

#include "com/ComValueOut.h"
#include "com/GeoPoint.h"
#include "com/GeoRect.h"
#include "com/RasValues.h"
#include "com/ReportComError.h"

#include "portrayal/ChartDisplaySettings.h"
#include "senc/ColourTokenTable.h"
#include "senc/CompilationScaleRule.h"

#include <plat/com/Variant.h>
#include <s57/catalogue/AgencyTable.h>

namespace chartcom {

using namespace plat::com;

namespace {

constexpr wchar_t kColourValueExpected[] = L"S57Colour and RGB value expcted";

// A 32-bit unsigned field as the interface's long: the same bits.
HRESULT S57LongOut(uint32_t field, int32_t* value) { return valueout::Number(static_cast<int32_t>(field), value); }

// PD_IENC for a code in the inland catalogue and not in the ENC one, else PD_ENC.
template <class InProduct>
S57Product S57ProductOf(InProduct inProduct)
{
    // A code in both catalogues gives PD_ENC, and so does a code in neither. PD_ENC is therefore
    // no proof that the ENC catalogue has the code; IsInProduct answers that question.
    return inProduct(PD_IENC) && !inProduct(PD_ENC) ? PD_IENC : PD_ENC;
}

// A new object of class T made by the SDK, given to setup before the caller
// gets it; E_INVALIDARG for a null out pointer.
template <class T, class Itf, class Setup>
HRESULT S57MakeObject(const GUID& iid, Itf** made, Setup setup)
{
    return valueout::NewObject<T>(iid, made, E_INVALIDARG, setup);
}

} // namespace

// --- S57CellIdentifier

HRESULT CS57CellIdentifier::get_CellName(BSTR* value) { return valueout::Text(m_value.name, value); }

HRESULT CS57CellIdentifier::get_Product(S57Product* value)
{
    return valueout::Number(static_cast<S57Product>(m_value.Product()), value);
}

HRESULT CS57CellIdentifier::Construct(S57Product product, BSTR cellName)
{
    // The cast keeps the low eight bits of the product, so 257 would arrive as 1. The whole
    // identity is replaced, and S_OK says nothing about whether the name is that of a real cell.
    m_value = s57::CCellIdentity::FromName(FromBstr(cellName), static_cast<uint8_t>(product));
    return S_OK;
}

// --- S57ProductAndUsage

HRESULT CS57ProductAndUsage::get_Product(S57Product* value)
{
    // The product is the high byte of the pair and the usage the low one: 0x0105 is product 1 with
    // usage 5.
    return valueout::Number(static_cast<S57Product>(m_value >> 8), value);
}

HRESULT CS57ProductAndUsage::put_Product(S57Product value)
{
    // The product is masked to a byte before the shift and the usage byte is kept. Putting product
    // 2 into 0x0105 gives 0x0205, and putting 0x102 gives the same, since the bits above the
    // eighth are dropped.
    m_value = static_cast<uint16_t>((uint32_t(value) & 0xFF) << 8 | (m_value & 0xFF));
    return S_OK;
}

HRESULT CS57ProductAndUsage::get_IntendedUsage(unsigned char* value)
{
    return valueout::Number(static_cast<unsigned char>(m_value & 0xFF), value);
}

HRESULT CS57ProductAndUsage::put_IntendedUsage(unsigned char value)
{
    // The mask keeps the product byte: usage 3 put into 0x0205 gives 0x0203. The argument is
    // itself a byte, so it cannot spill into the product.
    m_value = static_cast<uint16_t>((m_value & 0xFF00) | value);
    return S_OK;
}

// --- S57ProductAndUsages

HRESULT CS57ProductAndUsages::Add(IS57ProductAndUsage* item)
{
    // GetValues passes over an item that does not resolve to this class, so such an item is
    // refused here, where the client still gets an error for it.
    if (!atlx::Resolve<CS57ProductAndUsage>(item))
        return E_INVALIDARG;
    return ICollectionModify::Add(item);
}

HRESULT CS57ProductAndUsages::RestoreDefault()
{
    // Cleared first so that earlier entries do not stand beside the defaults. Should the filling
    // fail, the client gets its error code, and the earlier entries are gone by then.
    Clear();
    return FillFrom<CS57ProductAndUsage, IID_IS57ProductAndUsage>(DefaultChartDrawSettings().GetEnabledUsages());
}

// The packed pairs come back in the order of the list, with duplicates kept.
std::vector<uint16_t> CS57ProductAndUsages::GetValues() const
{
    std::vector<uint16_t> values;
    for (IS57ProductAndUsage* item : m_items)
        if (const CS57ProductAndUsage* object = atlx::Resolve<CS57ProductAndUsage>(item))
            values.push_back(object->Value());
    return values;
}

// --- S57ObjectClass

HRESULT CS57ObjectClass::get_Product(S57Product* value)
{
    // The product is worked out from the code on each call and not stored, so it follows whatever
    // code the object holds at the time.
    return valueout::Number(
        S57ProductOf([this](S57Product product) { return s57::IsObjectClassInProduct(m_code, unsigned(product)); }),
        value);
}

HRESULT CS57ObjectClass::get_Acronym(BSTR* value) { return valueout::Text(s57::CObjectClass::GetAcronym(m_code), value); }

HRESULT CS57ObjectClass::get_Description(BSTR* value)
{
    return valueout::Text(s57::CObjectClass::GetDescription(m_code), value);
}

HRESULT CS57ObjectClass::Construct(BSTR acronym)
{
    // The code that FromAcronym returns is not examined, so S_OK does not tell the client that the
    // acronym is known.
    m_code = s57::CObjectClass::FromAcronym(FromBstr(acronym));
    return S_OK;
}

HRESULT CS57ObjectClass::IsInProduct(S57Product product, VARIANT_BOOL* result)
{
    return valueout::Flag(s57::IsObjectClassInProduct(m_code, unsigned(product)), result);
}

// --- S57Attribute

HRESULT CS57Attribute::get_Product(S57Product* value)
{
    return valueout::Number(
        S57ProductOf([this](S57Product product) { return s57::CAttribute::IsInProduct(m_code, unsigned(product)); }),
        value);
}

// A code the catalogue does not know (a producer's own attribute, such as
// 1118 in NOAA survey files) is told apart by its code: "#1118" as its
// acronym, "Unknown attribute 1118" as its name, as the feature pages label
// it; its value stays as the feature gave it.
HRESULT CS57Attribute::get_Acronym(BSTR* value)
{
    if (!s57::CAttribute::IsKnown(m_code))
        return valueout::Text(L"#" + std::to_wstring(uint32_t(m_code)), value);
    return valueout::Text(s57::CAttribute::GetAcronym(m_code), value);
}

HRESULT CS57Attribute::get_Name(BSTR* value)
{
    if (!s57::CAttribute::IsKnown(m_code))
        return valueout::Text(L"Unknown attribute " + std::to_wstring(uint32_t(m_code)), value);
    return valueout::Text(s57::CAttribute::GetName(m_code), value);
}

HRESULT CS57Attribute::IsInProduct(S57Product product, VARIANT_BOOL* result)
{
    return valueout::Flag(s57::CAttribute::IsInProduct(m_code, unsigned(product)), result);
}

// --- S57AttributeValue

HRESULT CS57AttributeValue::get_Attribute(IS57Attribute** value)
{
    // Each get makes a new object with a copy of the code, so two gets give two objects and
    // nothing done to them reaches this attribute value.
    return S57MakeObject<CS57Attribute>(IID_IS57Attribute, value,
                                        [this](CS57Attribute& attribute) { attribute.SetValue(m_value.first); });
}

HRESULT CS57AttributeValue::get_Value(BSTR* value) { return valueout::Text(m_value.second, value); }

// --- S57Colour

HRESULT CS57Colour::get_Name(BSTR* value) { return valueout::Text(s57::ColourTokenName(m_token), value); }

HRESULT CS57Colour::put_Name(BSTR value)
{
    // Only the token is kept, not the text. What get_Name returns is looked up from the token
    // again and need not be spelt as the client wrote it.
    m_token = s57::ColourTokenFromName(FromBstr(value));
    return S_OK;
}

// --- S57ColourValue

void CS57ColourValue::Hold(IS57Colour* colour, CS57Colour* object)
{
    // The smart pointer keeps the colour alive for the raw one, which is the same object seen as
    // its class; the two are set together. Callers must have resolved the object already, since it
    // is used here without a test.
    m_colour = colour;
    m_colourObject = object;
    m_value.colourToken = object->Token();
}

// Nothing is stored until the colour has passed both tests, so a refused call leaves the earlier
// colour and its three RGB values in place. A null colour also gets an error text, an unresolved
// one the bare code.
HRESULT CS57ColourValue::Construct(IS57Colour* colour, uint32_t rgbDay, uint32_t rgbTwilight, uint32_t rgbNight)
{
    if (!colour)
        return ReportComError(CLSID_S57ColourValue, std::wstring(kColourValueExpected), IID_IS57ColourValue,
                              E_INVALIDARG);
    CS57Colour* object = atlx::Resolve<CS57Colour>(colour);
    if (!object)
        return E_INVALIDARG;
    Hold(colour, object);
    m_value.dayColour = rgbDay;
    m_value.twilightColour = rgbTwilight;
    m_value.nightColour = rgbNight;
    return S_OK;
}

HRESULT CS57ColourValue::get_Colour(IS57Colour** value)
{
    if (!value)
        return E_INVALIDARG;
    // No colour object exists after SetValue, which stores just a token, so one is made from that
    // token on the first get. From then on it is held, and a new name that the client gives it
    // changes what GetValue returns.
    if (!m_colour) {
        IS57Colour* made = nullptr;
        const HRESULT hr = S57MakeObject<CS57Colour>(IID_IS57Colour, &made,
                                                     [this](CS57Colour& colour) { colour.SetValue(m_value.colourToken); });
        if (FAILED(hr)) {
            *value = nullptr;
            return hr;
        }
        m_colour.Attach(made);
        m_colourObject = static_cast<CS57Colour*>(made);
    }
    *value = m_colour.Get();
    // The client gets a reference of its own beside the one m_colour keeps.
    m_colour->AddRef();
    return S_OK;
}

HRESULT CS57ColourValue::put_Colour(IS57Colour* value)
{
    CS57Colour* object = atlx::Resolve<CS57Colour>(value);
    if (!object)
        return E_INVALIDARG;
    Hold(value, object);
    return S_OK;
}

// The token is read from the held colour on each call, because the client may have renamed that
// object since Construct or put_Colour. Without a held colour the stored token stands. The three
// RGB values are as last stored.
SColourValue CS57ColourValue::GetValue()
{
    if (m_colourObject)
        m_value.colourToken = m_colourObject->Token();
    return m_value;
}

void CS57ColourValue::SetValue(const SColourValue& value)
{
    // The held colour has to go: GetValue would otherwise overwrite the new token with that of the
    // old object. A client that still holds the old colour can go on using it, but renaming it no
    // longer affects this value.
    m_colour.Reset();
    m_colourObject = nullptr;
    m_value = value;
}

// --- S57ColourValues

HRESULT CS57ColourValues::Add(IS57ColourValue* item)
{
    if (!atlx::Resolve<CS57ColourValue>(item))
        return E_INVALIDARG;
    return ICollectionModify::Add(item);
}

// Each member is asked through GetValue, so colours renamed inside a member count as well. The
// initialisation data relies on this when it reads its colour list again before an open.
std::vector<SColourValue> CS57ColourValues::GetValues() const
{
    std::vector<SColourValue> values;
    for (IS57ColourValue* item : m_items)
        if (CS57ColourValue* object = atlx::Resolve<CS57ColourValue>(item))
            values.push_back(object->GetValue());
    return values;
}

// --- S57CellInfo

void CS57CellInfo::Fill(const s57::CCellDirectoryEntry& entry)
{
    // The details are gathered in a local record and moved in at the end. An exception on the way
    // leaves the earlier details whole, and no field of an earlier entry survives into the new
    // ones.
    SS57CellDetails details;
    details.identifier = entry.identifier;
    details.intendedUsage = entry.identifier.Usage();
    details.compilationScale = entry.compilationScale;
    std::wstring text;
    // Both lookups write to the same text, which is copied only when a lookup reports success. An
    // agency without a country entry thus keeps the default country and does not get the
    // authority's name there.
    if (s57::GetAgencyAuthority(entry.agency, text))
        details.agency = text;
    if (s57::GetAgencyCountry(entry.agency, text))
        details.country = text;
    s57::VerticalDatumText(entry.verticalDatum, details.verticalDatum);
    s57::VerticalDatumText(entry.soundingDatum, details.soundingDatum);
    details.extent = entry.extent;
    details.issueDate = entry.issueDate;
    // A cell without a change date counts as last changed on its issue date.
    details.lastChanged = entry.lastChangeDate.IsNull() ? entry.issueDate : entry.lastChangeDate;
    details.edition = entry.edition;
    details.latestUpdate = entry.updateNumber;
    const s57::CCompilationScaleRule rule;
    // The three display limits depend on the compilation scale alone and are worked out once here;
    // the getters just hand them out.
    details.leastDetailedScaleAll = rule.LeastDetailedScaleAll(entry.compilationScale);
    details.leastDetailedScaleGroupOne = rule.LeastDetailedScaleGroupOne(entry.compilationScale);
    details.leastDetailedScaleCoverage = rule.LeastDetailedScaleCoverage(entry.compilationScale);
    details.longFileName = entry.longName;
    m_details = std::move(details);
}

HRESULT CS57CellInfo::get_CellIdentifier(IS57CellIdentifier** value)
{
    return S57MakeObject<CS57CellIdentifier>(
        IID_IS57CellIdentifier, value, [this](CS57CellIdentifier& cell) { cell.SetValue(m_details.identifier); });
}

HRESULT CS57CellInfo::get_IntendedUsage(int32_t* value) { return valueout::Number(m_details.intendedUsage, value); }
// A scale above 2147483647 would come out negative, because the bits pass unchanged: 4294967295
// reads as -1.
HRESULT CS57CellInfo::get_CompilationScale(int32_t* value) { return S57LongOut(m_details.compilationScale, value); }
HRESULT CS57CellInfo::get_Agency(BSTR* value) { return valueout::Text(m_details.agency, value); }
HRESULT CS57CellInfo::get_Country(BSTR* value) { return valueout::Text(m_details.country, value); }
HRESULT CS57CellInfo::get_VerticalDatum(BSTR* value) { return valueout::Text(m_details.verticalDatum, value); }
HRESULT CS57CellInfo::get_SoundingDatum(BSTR* value) { return valueout::Text(m_details.soundingDatum, value); }

HRESULT CS57CellInfo::get_Extent(IGeoRect** value)
{
    // Tested here so that a null pointer gives E_INVALIDARG, as with the other getters, before the
    // rectangle is created.
    if (!value)
        return E_INVALIDARG;
    return CGeoRect::CreateFromRect(m_details.extent, value);
}

// An OLE date is a double that counts days, with the time of day as the fraction: a value ending
// in .5 is noon.
HRESULT CS57CellInfo::get_IssueDate(double* value) { return valueout::Number(OleDateOrMinimum(m_details.issueDate), value); }

HRESULT CS57CellInfo::get_LastChanged(double* value)
{
    return valueout::Number(OleDateOrMinimum(m_details.lastChanged), value);
}

HRESULT CS57CellInfo::get_Edition(int32_t* value) { return valueout::Number(m_details.edition, value); }
HRESULT CS57CellInfo::get_LatestUpdate(int32_t* value) { return valueout::Number(m_details.latestUpdate, value); }

HRESULT CS57CellInfo::get_LeastDetailedDisplayScaleToShow_All(int32_t* value)
{
    // Goes out through the signed conversion, as the compilation scale does, because the interface
    // has no unsigned long here.
    return S57LongOut(m_details.leastDetailedScaleAll, value);
}

HRESULT CS57CellInfo::get_LeastDetailedDisplayScaleToShow_GroupOne(int32_t* value)
{
    return S57LongOut(m_details.leastDetailedScaleGroupOne, value);
}

HRESULT CS57CellInfo::get_LeastDetailedDisplayScaleToShow_Coverage(int32_t* value)
{
    return S57LongOut(m_details.leastDetailedScaleCoverage, value);
}

HRESULT CS57CellInfo::get_LongFileName(BSTR* value) { return valueout::Text(m_details.longFileName, value); }

// --- S57DepthPoint

HRESULT CS57DepthPoint::get_GeoPoint(IGeoPoint** value)
{
    if (!value)
        return E_INVALIDARG;
    // Latitude goes before longitude. The point is created from copies of both, so moving it does
    // not move this depth point.
    return CGeoPoint::Create(m_value.position.Lat(), m_value.position.Lon(), value);
}

// The client gets the depth in metres, whatever unit it may be displayed in elsewhere.
HRESULT CS57DepthPoint::get_Depth(double* value) { return valueout::Number(m_value.depth.GetMetres(), value); }

} // namespace chartcom
