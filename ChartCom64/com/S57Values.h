// The S-57 values as the SDK hands them across the component boundary: cell
// identifiers, products with their intended usage, object classes,
// attributes and attribute values, S-52 colour tokens and client colours for
// them, cell details and depth points, with the modifiable collections of
// cell identifiers, products and usages and colour values. Each object holds
// a plain value; the texts come from the S-57 catalogue, agency and colour
// token tables when they are asked for.
//
// Objects a client passes in (a colour, a collection member) must be this
// server's, found in the live-object registry; anything else is refused with
// E_INVALIDARG.
#pragma once

#include "com/Atlx.h"
#include "com/Collections.h"
#include "com/ComValueOut.h"

#include <ChartCom64.h>

#include <plat/com/ComPtr.h>
#include <pvc/DateTime.h>
#include <pvc/Distance.h>
#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/catalogue/ProductAndUsage.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/CellIdentifier.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace chartcom {

// What a colour value gives the S-57 manager's open path: an S-52 colour
// token (-1 for none) and the client's day, twilight and night colours as
// COLORREF values (0x00BBGGRR), never exchanged here.
struct SColourValue {
    int32_t colourToken = -1;
    uint32_t dayColour = 0;
    uint32_t twilightColour = 0;
    uint32_t nightColour = 0;

    friend bool operator==(const SColourValue&, const SColourValue&) = default;
};

class CS57CellIdentifier : public atlx::CCoClassIDL<CS57CellIdentifier, IS57CellIdentifier, IID_IS57CellIdentifier,
                                                    CLSID_S57CellIdentifier> {
public:
    plat::com::HRESULT get_CellName(plat::com::BSTR* value) override;
    plat::com::HRESULT get_Product(S57Product* value) override;
    // The name upper-cased with the usage its name spells for the product;
    // a null name counts as empty.
    plat::com::HRESULT Construct(S57Product product, plat::com::BSTR cellName) override;

    const s57::CCellIdentity& Value() const { return m_value; }
    void SetValue(const s57::CCellIdentity& value) { m_value = value; }

private:
    s57::CCellIdentity m_value;
};

// Only cell identifiers of this server; GetValues gives the members'
// identifiers in collection order.
class CS57CellIdentifiers
    : public atlx::ICollectionOfOwnItems<CS57CellIdentifiers, IS57CellIdentifiers, IID_IS57CellIdentifiers,
                                         CLSID_S57CellIdentifiers, IS57CellIdentifier, CS57CellIdentifier,
                                         &CS57CellIdentifier::Value> {};

class CS57ProductAndUsage : public atlx::CCoClassIDL<CS57ProductAndUsage, IS57ProductAndUsage,
                                                     IID_IS57ProductAndUsage, CLSID_S57ProductAndUsage> {
public:
    plat::com::HRESULT get_Product(S57Product* value) override;
    // The low 8 bits of the value; the usage is kept.
    plat::com::HRESULT put_Product(S57Product value) override;
    plat::com::HRESULT get_IntendedUsage(unsigned char* value) override;
    plat::com::HRESULT put_IntendedUsage(unsigned char value) override;

    uint16_t Value() const { return m_value; }
    void SetValue(s57::SProductAndUsage value) { m_value = value.Value(); }
    void SetValue(uint16_t value) { m_value = value; }

private:
    uint16_t m_value = 0;
};

class CS57ProductAndUsages
    : public atlx::CCoCollectionClassIDL<CS57ProductAndUsages, IS57ProductAndUsages, IID_IS57ProductAndUsages,
                                         CLSID_S57ProductAndUsages, IS57ProductAndUsage> {
public:
    // Only products and usages of this server.
    plat::com::HRESULT Add(IS57ProductAndUsage* item) override;
    // Every product and usage the default display settings enable, with the
    // AML products switched on, in the settings' list order.
    plat::com::HRESULT RestoreDefault() override;

    // The members' values in collection order.
    std::vector<uint16_t> GetValues() const;
};

class CS57ObjectClass
    : public atlx::CCoClassIDL<CS57ObjectClass, IS57ObjectClass, IID_IS57ObjectClass, CLSID_S57ObjectClass> {
public:
    // PD_IENC for a class of the inland catalogue that the ENC one lacks,
    // else PD_ENC.
    plat::com::HRESULT get_Product(S57Product* value) override;
    plat::com::HRESULT get_Acronym(plat::com::BSTR* value) override;
    plat::com::HRESULT get_Description(plat::com::BSTR* value) override;
    // Code 0 for an unknown or null acronym.
    plat::com::HRESULT Construct(plat::com::BSTR acronym) override;
    plat::com::HRESULT IsInProduct(S57Product product, plat::com::VARIANT_BOOL* result) override;

    s57::ObjectCode Value() const { return m_code; }
    void SetValue(s57::ObjectCode code) { m_code = code; }

private:
    s57::ObjectCode m_code{};
};

class CS57Attribute
    : public atlx::CCoClassNoIDL<CS57Attribute, IS57Attribute, IID_IS57Attribute, CLSID_S57Attribute> {
public:
    plat::com::HRESULT get_Product(S57Product* value) override;
    plat::com::HRESULT get_Acronym(plat::com::BSTR* value) override;
    plat::com::HRESULT get_Name(plat::com::BSTR* value) override;
    plat::com::HRESULT IsInProduct(S57Product product, plat::com::VARIANT_BOOL* result) override;

    s57::AttributeCode Value() const { return m_code; }
    void SetValue(s57::AttributeCode code) { m_code = code; }

private:
    s57::AttributeCode m_code{};
};

// An attribute code with its value text as the feature gave it.
using S57AttributeAndValue = std::pair<s57::AttributeCode, std::wstring>;

class CS57AttributeValue : public atlx::CCoClassNoIDL<CS57AttributeValue, IS57AttributeValue, IID_IS57AttributeValue,
                                                      CLSID_S57AttributeValue> {
public:
    // A new S57Attribute of the code.
    plat::com::HRESULT get_Attribute(IS57Attribute** value) override;
    plat::com::HRESULT get_Value(plat::com::BSTR* value) override;

    void SetValue(const S57AttributeAndValue& value) { m_value = value; }

private:
    S57AttributeAndValue m_value;
};

class CS57Colour : public atlx::CCoClassIDL<CS57Colour, IS57Colour, IID_IS57Colour, CLSID_S57Colour> {
public:
    // "Unknown" for an unset or unknown token.
    plat::com::HRESULT get_Name(plat::com::BSTR* value) override;
    // The token of the name, -1 for a name that is no colour token.
    plat::com::HRESULT put_Name(plat::com::BSTR value) override;
    plat::com::HRESULT Construct(plat::com::BSTR name) override { return put_Name(name); }

    int32_t Token() const { return m_token; }
    void SetValue(int32_t token) { m_token = token; }

private:
    int32_t m_token = -1;
};

class CS57ColourValue : public atlx::CCoClassIDL<CS57ColourValue, IS57ColourValue, IID_IS57ColourValue,
                                                 CLSID_S57ColourValue> {
public:
    using SData = SColourValue;

    // Holds the colour (a colour of this server) and takes its token and the
    // three colours as given; a null colour reports "S57Colour and RGB value
    // expcted" with E_INVALIDARG and changes nothing.
    plat::com::HRESULT Construct(IS57Colour* colour, uint32_t rgbDay, uint32_t rgbTwilight,
                                 uint32_t rgbNight) override;
    // The held colour object; without one a new colour of the value's token,
    // held from then on.
    plat::com::HRESULT get_Colour(IS57Colour** value) override;
    plat::com::HRESULT put_Colour(IS57Colour* value) override;
    plat::com::HRESULT get_DayRGB(uint32_t* value) override { return valueout::Number(m_value.dayColour, value); }
    plat::com::HRESULT put_DayRGB(uint32_t value) override { return Put(m_value.dayColour, value); }
    plat::com::HRESULT get_TwilightRGB(uint32_t* value) override
    {
        return valueout::Number(m_value.twilightColour, value);
    }
    plat::com::HRESULT put_TwilightRGB(uint32_t value) override { return Put(m_value.twilightColour, value); }
    plat::com::HRESULT get_NightRGB(uint32_t* value) override { return valueout::Number(m_value.nightColour, value); }
    plat::com::HRESULT put_NightRGB(uint32_t value) override { return Put(m_value.nightColour, value); }

    // The record, the token read again from the held colour, so a colour
    // renamed after it was given counts.
    SColourValue GetValue();
    // The record as given; the value holds no colour object until one is asked for.
    void SetValue(const SColourValue& value);

private:
    void Hold(IS57Colour* colour, CS57Colour* object);
    static plat::com::HRESULT Put(uint32_t& field, uint32_t value)
    {
        field = value;
        return plat::com::S_OK;
    }

    SColourValue m_value;
    plat::com::CComPtr<IS57Colour> m_colour;
    CS57Colour* m_colourObject = nullptr; // the object behind m_colour
};

class CS57ColourValues
    : public atlx::CCoCollectionClassIDL<CS57ColourValues, IS57ColourValues, IID_IS57ColourValues,
                                         CLSID_S57ColourValues, IS57ColourValue> {
public:
    // Only colour values of this server.
    plat::com::HRESULT Add(IS57ColourValue* item) override;

    // Each member's record (CS57ColourValue::GetValue) in collection order.
    std::vector<SColourValue> GetValues() const;
};

// The cell details the manager hands out: a snapshot of one directory entry.
struct SS57CellDetails {
    s57::CCellIdentity identifier;
    int32_t intendedUsage = 0;
    uint32_t compilationScale = 0;
    std::wstring agency = L"Unknown";
    std::wstring country = L"Unknown";
    std::wstring verticalDatum;
    std::wstring soundingDatum;
    pvc::CGeoRect extent;
    pvc::CDateTime issueDate;
    pvc::CDateTime lastChanged;
    int32_t edition = 0;
    int32_t latestUpdate = 0;
    uint32_t leastDetailedScaleAll = 0;
    uint32_t leastDetailedScaleGroupOne = 0;
    uint32_t leastDetailedScaleCoverage = 0;
    std::wstring longFileName;
};

class CS57CellInfo : public atlx::CCoClassNoIDL<CS57CellInfo, IS57CellInfo, IID_IS57CellInfo, CLSID_S57CellInfo> {
public:
    // A new S57CellIdentifier of the cell.
    plat::com::HRESULT get_CellIdentifier(IS57CellIdentifier** value) override;
    plat::com::HRESULT get_IntendedUsage(int32_t* value) override;
    plat::com::HRESULT get_CompilationScale(int32_t* value) override;
    plat::com::HRESULT get_Agency(plat::com::BSTR* value) override;
    plat::com::HRESULT get_Country(plat::com::BSTR* value) override;
    plat::com::HRESULT get_VerticalDatum(plat::com::BSTR* value) override;
    plat::com::HRESULT get_SoundingDatum(plat::com::BSTR* value) override;
    // A new GeoRect of the extent in degrees.
    plat::com::HRESULT get_Extent(IGeoRect** value) override;
    // OLE dates in UTC.
    plat::com::HRESULT get_IssueDate(double* value) override;
    plat::com::HRESULT get_LastChanged(double* value) override;
    plat::com::HRESULT get_Edition(int32_t* value) override;
    plat::com::HRESULT get_LatestUpdate(int32_t* value) override;
    plat::com::HRESULT get_LeastDetailedDisplayScaleToShow_All(int32_t* value) override;
    plat::com::HRESULT get_LeastDetailedDisplayScaleToShow_GroupOne(int32_t* value) override;
    plat::com::HRESULT get_LeastDetailedDisplayScaleToShow_Coverage(int32_t* value) override;
    plat::com::HRESULT get_LongFileName(plat::com::BSTR* value) override;

    // The details of a directory entry: agency and country texts of its
    // producer ("Unknown" for an unknown agency), its datum texts, the last
    // change (the issue date when the entry has none) and the least detailed
    // display scales by the default compilation scale rule.
    void Fill(const s57::CCellDirectoryEntry& entry);
    const SS57CellDetails& Details() const { return m_details; }
    void SetValue(const s57::CCellDirectoryEntry& entry) { Fill(entry); }

private:
    SS57CellDetails m_details;
};

// A sounding: its position and depth.
struct SS57DepthPoint {
    pvc::CGeoPos position;
    pvc::CDistance depth;
};

class CS57DepthPoint
    : public atlx::CCoClassNoIDL<CS57DepthPoint, IS57DepthPoint, IID_IS57DepthPoint, CLSID_S57DepthPoint> {
public:
    using SDepthPoint = SS57DepthPoint;

    // A new GeoPoint of the position in degrees.
    plat::com::HRESULT get_GeoPoint(IGeoPoint** value) override;
    // Metres.
    plat::com::HRESULT get_Depth(double* value) override;

    void SetValue(const SS57DepthPoint& value) { m_value = value; }

private:
    SS57DepthPoint m_value;
};

} // namespace chartcom
