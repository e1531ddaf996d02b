/*
 * Turns date mode numbers into names and back, packs light colour abbreviations into integers, and
 * builds the value lists and the 7-bit spreading table. The three tables returned by reference are
 * function-local statics: the first call builds each one, and the language runs that
 * initialisation once even with several threads. Later calls return the same constant object, so
 * callers may keep the reference.
 */
#include "preslib/StaticTables.h"

#include <geo/SpatialIndex2.h>

namespace s57 {

namespace static_tables {

struct SDateModeName {
  int32_t mode;
  const wchar_t* name;
};
// The first entry doubles as the fallback for an unknown number or name in both look-ups, so it
// has to stay first.
constexpr SDateModeName kDateModes[] = {
    {UseSystemDate, L"UseSystemDate"},
    {UseSetDate, L"UseSetDate"},
    {IgnoreDates, L"IgnoreDates"},
};

bool IsUpperAscii(wchar_t c) { return c >= L'A' && c <= L'Z'; }
bool IsLowerAscii(wchar_t c) { return c >= L'a' && c <= L'z'; }

SProcedureValueLists::SRestrictions MakeRestrictions()
{
  SProcedureValueLists::SRestrictions lists;
  lists.entry = ParseAttributeList(L"7,8,14");
  lists.anchoring = ParseAttributeList(L"1,2");
  lists.fishing = ParseAttributeList(L"3,4,5,6,24");
  lists.otherRestriction = ParseAttributeList(L"13,16,17,23,25,26,27");
  lists.information = ParseAttributeList(L"9,10,11,12,15,18,19,20,21,22");
  lists.entryOther = ParseAttributeList(L"1,2,3,4,5,6,13,16,17,23,24,25,26,27");
  lists.anchoringOther = ParseAttributeList(L"3,4,5,6,13,16,17,23,24,25,26,27");
  return lists;
}

SProcedureValueLists MakeValueLists()
{
  SProcedureValueLists lists;
  lists.lights.floodAndSpotlight = ParseAttributeList(L"8,11");
  lists.lights.directionalAndMoire = ParseAttributeList(L"1,16");
  lists.lights.visibility = ParseAttributeList(L"7,8,3");
  lists.lights.colours = ParseAttributeList(L"1,6,11");
  // The cast assigns the base part alone; the three lists that belong to the restricted area
  // itself are filled next.
  static_cast<SProcedureValueLists::SRestrictions&>(lists.restrictedArea) = MakeRestrictions();
  lists.restrictedArea.fishingOther = ParseAttributeList(L"13,16,17,23,24,25,26,27");
  lists.restrictedArea.restrictedCatrea = ParseAttributeList(L"1,8,9,12,14,18,19,21,24,25,26");
  lists.restrictedArea.cautionCatrea = ParseAttributeList(L"4,5,6,7,10,20,22,23");
  lists.restrictionSymbol = MakeRestrictions();
  lists.soundings.sweptTechniques = ParseAttributeList(L"4,6");
  lists.soundings.lowAccuracyQualities = ParseAttributeList(L"3,4,5,8,9");
  return lists;
}

} // namespace static_tables

std::wstring DateModeName(int32_t mode)
{
  for (const auto& entry : static_tables::kDateModes)
    if (entry.mode == mode) return entry.name;
  return static_tables::kDateModes[0].name;
}

int32_t DateModeFromName(const std::wstring& name)
{
  for (const auto& entry : static_tables::kDateModes)
    if (name == entry.name) return entry.mode;
  return static_tables::kDateModes[0].mode;
}

int32_t LightColourCode(const std::wstring& text)
{
  if (text.empty() || text.size() > 2 || !static_tables::IsUpperAscii(text[0])) return 0;
  // For "Bu", 0x42 goes to the high half and 0x75 is added below it, which gives 0x00420075.
  const int32_t first = static_cast<int32_t>(text[0]) << 16;
  if (text.size() == 1) return first;
  if (!static_tables::IsLowerAscii(text[1])) return 0;
  return first + static_cast<int32_t>(text[1]);
}

const SLightColourCodes& LightColourCodes()
{
  static const SLightColourCodes codes{LightColourCode(L"W"),  LightColourCode(L"R"), LightColourCode(L"G"),
                                       LightColourCode(L"Bu"), LightColourCode(L"Y"), LightColourCode(L"Vi")};
  return codes;
}

const SProcedureValueLists& ProcedureValueLists()
{
  static const SProcedureValueLists lists = static_tables::MakeValueLists();
  return lists;
}

const std::array<uint16_t, 256>& SpreadBits7Table()
{
  static const std::array<uint16_t, 256> table = [] {
    const auto& spread = geo::SpreadBitsTable();
    std::array<uint16_t, 256> t{};
    // Entry 131 takes spread[3], which is 5: bits 0 and 1 land at bits 0 and 2. Seven bits reach
    // bit 12 at most, so the value fits 16 bits.
    for (size_t i = 0; i < t.size(); ++i) t[i] = spread[i & 0x7F];
    return t;
  }();
  return table;
}

} // namespace s57
