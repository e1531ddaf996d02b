// The SDK's tables of vocabulary and values that its later parts read: the
// date modes of the S-57 display settings, the light colour codes of the
// light descriptions, the value lists of the conditional symbology
// procedures and the 7-bit bit spreading table. Built once (the SDK's load
// makes them, before any client call) and only read afterwards, without
// locks.
//
// Values other units already hold are read there, never copied here: the
// nautical-mile widths (pvc::LonUnitsPerNauticalMile), the CRC-32 table
// (qvx::CalculateCrc32), the WGS84 series (pvc::EllipsoidWGS84), the small
// circle factor and the 1/6000 nautical-mile tolerance
// (geo::CGeoArea_Parametric) and the 8-bit bit spreading table
// (geo::SpreadBitsTable).
#pragma once

#include <s57/catalogue/AttributeValueList.h>

#include <array>
#include <cstdint>
#include <string>

namespace s57 {

// How the S-57 display settings choose the date that features are shown at.
enum DateMode : int32_t {
  UseSystemDate = 0,
  UseSetDate = 1,
  IgnoreDates = 2,
};

// The name of a date mode as the settings' XML form writes it; a value that
// is no mode gives the first name, "UseSystemDate".
std::wstring DateModeName(int32_t mode);
// The mode of a name (exact, case-sensitive); an unknown name gives 0.
int32_t DateModeFromName(const std::wstring& name);

// A light colour abbreviation ("W", "R", "G", "Bu", "Y", "Vi") packed into one
// code: an upper-case ASCII letter in the high 16 bits and an optional
// lower-case ASCII letter in the low 16 bits; any other text packs to 0.
int32_t LightColourCode(const std::wstring& text);
// The codes of the six abbreviations.
struct SLightColourCodes {
  int32_t white, red, green, blue, yellow, violet;
};
const SLightColourCodes& LightColourCodes();

// The value lists the conditional procedures compare list attributes with.
// Each procedure has its own objects, even where two hold the same values.
struct SProcedureValueLists {
  // LIGHTS06.
  struct SLights {
    CAttributeValueList floodAndSpotlight;   // CATLIT 8, 11
    CAttributeValueList directionalAndMoire; // CATLIT 1, 16
    CAttributeValueList visibility;          // LITVIS 7, 8, 3
    CAttributeValueList colours;             // COLOUR 1, 6, 11
  } lights;
  // The restriction lists (RESTRN) of RESARE04 and of RESTRN01.
  struct SRestrictions {
    CAttributeValueList entry;            // 7, 8, 14
    CAttributeValueList anchoring;        // 1, 2
    CAttributeValueList fishing;          // 3, 4, 5, 6, 24
    CAttributeValueList otherRestriction; // 13, 16, 17, 23, 25, 26, 27
    CAttributeValueList information;      // 9, 10, 11, 12, 15, 18 to 22
    CAttributeValueList entryOther;       // 1 to 6, 13, 16, 17, 23 to 27
    CAttributeValueList anchoringOther;   // 3 to 6, 13, 16, 17, 23 to 27
  };
  struct SRestrictedArea : SRestrictions {
    CAttributeValueList fishingOther;     // 13, 16, 17, 23 to 27
    CAttributeValueList restrictedCatrea; // CATREA 1, 8, 9, 12, 14, 18, 19, 21, 24, 25, 26
    CAttributeValueList cautionCatrea;    // CATREA 4, 5, 6, 7, 10, 20, 22, 23
  } restrictedArea;                       // RESARE04
  SRestrictions restrictionSymbol;        // RESTRN01
  // The sounding symbol and sounding number procedures.
  struct SSoundings {
    CAttributeValueList sweptTechniques;       // TECSOU 4, 6
    CAttributeValueList lowAccuracyQualities;  // QUASOU 3, 4, 5, 8, 9
  } soundings;
};
const SProcedureValueLists& ProcedureValueLists();

// Entry i has bits 0 to 6 of i at bits 0, 2, ..., 12; bit 7 is dropped, so
// entries 128 to 255 repeat entries 0 to 127. Made from the 8-bit table.
const std::array<uint16_t, 256>& SpreadBits7Table();

} // namespace s57
