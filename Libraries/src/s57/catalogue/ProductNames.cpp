/*
 * Translates product numbers to short and long names, and short names back to numbers, all from
 * one constant table searched from the top. An unlisted number gives an empty name, while an
 * unlisted name is reported by a false result.
 */
#include <s57/catalogue/ProductNames.h>

#include <plat/Text.h>

namespace s57 {
namespace {

// Short names must be stored in upper case, since ProductFromShortName raises only its input
// before comparing. Neither name may be null, because both are turned into std::wstring.
struct SProductNameRow {
    uint8_t product;
    const wchar_t* shortName;
    const wchar_t* longName;
};

// Short names are the product enumeration's names without "PD_"; the AML V3
// layers carry "AMLV3_" because CLB, LBO and SBO name the older products.
constexpr SProductNameRow kProductNameRows[] = {
    {1, L"ENC", L"Electronic Navigational Chart"},
    {2, L"IHODD", L"IHO Object Catalogue Data Dictionary"},
    {10, L"IENC", L"Inland Electronic Navigational Chart"},
    {20, L"PENC", L"Port Electronic Navigational Chart"},
    {25, L"WVS", L"World Vector Shoreline"},
    {51, L"MFF", L"Maritime Foundation and Facilities"},
    {52, L"RAL", L"Routes, Areas and Limits"},
    {53, L"LBO", L"Large Bottom Objects"},
    {54, L"CLB", L"Contour Line Bathymetry"},
    {55, L"ESB", L"Environment, Seabed and Beach"},
    {56, L"SBO", L"Small Bottom Objects"},
    {57, L"AMLV3_GEN", L"AML V3 Generic"},
    {80, L"AIO", L"Kestrow Information Overlay"},
    {100, L"TIDEWISE", L"Tidewise tidal data"},
    {101, L"AMLV3_LND", L"AML V3 Land Background Data"},
    {102, L"AMLV3_NCD", L"AML V3 Nautical Chart Background Data"},
    {103, L"AMLV3_SED", L"AML V3 Sediment"},
    {104, L"AMLV3_CLB", L"AML V3 Contour Line Bathymetry"},
    {105, L"AMLV3_MMA", L"AML V3 Marine Management Areas"},
    {106, L"AMLV3_MTD", L"AML V3 Mine Tactical Data"},
    {107, L"AMLV3_TSB", L"AML V3 Territorial Sea Boundaries"},
    {108, L"AMLV3_FAI", L"AML V3 Flight Aeronautical Information"},
    {109, L"AMLV3_CFI", L"AML V3 Civil Flight Information"},
    {110, L"AMLV3_MFI", L"AML V3 Military Flight Information"},
    {111, L"AMLV3_PEA", L"AML V3 Practice and Exercise Areas"},
    {112, L"AMLV3_QRT", L"AML V3 Q - Routes"},
    {113, L"AMLV3_SBO", L"AML V3 Small Bottom Objects"},
    {114, L"AMLV3_LBO", L"AML V3 Large Bottom Objects"},
    {115, L"AMLV3_AMP", L"AML V3 Amphibious Warfare Data"},
    {116, L"AMLV3_ICE", L"AML V3 Ice Data"},
    {117, L"AMLV3_MNI", L"AML V3 Military Nautical Information"},
    {200, L"BENC", L"Bathymetric Electronic Navigational Chart"},
};

// Returns a pointer into the constant table, valid for the whole run, or null for a number without
// a row, such as 0. Both name functions test for that null before reading the row.
const SProductNameRow* FindProductNameRow(uint8_t product)
{
    for (const SProductNameRow& row : kProductNameRows)
        if (row.product == product)
            return &row;
    return nullptr;
}

} // namespace

std::wstring ProductShortName(uint8_t product)
{
    const SProductNameRow* row = FindProductNameRow(product);
    return row ? row->shortName : L"";
}

std::wstring ProductLongName(uint8_t product)
{
    const SProductNameRow* row = FindProductNameRow(product);
    return row ? row->longName : L"";
}

// The whole name must match, in any letter case: "clb" gives 54 and "amlv3_clb" gives 104.
// AmlProductFromPsdn differs, as it takes "CLB" to mean 104.
bool ProductFromShortName(const std::wstring& shortName, uint8_t& product)
{
    const std::wstring upper = plat::text::ToUpper(shortName);
    for (const SProductNameRow& row : kProductNameRows)
        if (upper == row.shortName) {
            // Written only on a match, so after a false result the caller's variable still holds
            // its earlier value.
            product = row.product;
            return true;
        }
    return false;
}

} // namespace s57
