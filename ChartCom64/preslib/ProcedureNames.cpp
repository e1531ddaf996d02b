/*
 * Maps conditional procedure names to numbers and back, the number being the name's position in
 * one fixed array. The reverse index is built from that same array, so the two directions agree.
 */
#include "preslib/ProcedureNames.h"

#include "preslib/LoadTimeObjects.h"

namespace s57 {

const std::array<const wchar_t*, kConditionalProcedureCount>& ConditionalProcedureNames()
{
  // Reordering or inserting names renumbers the procedures: CLRLIN01 is 0 and DATCVR03 is 1.
  static constexpr std::array<const wchar_t*, kConditionalProcedureCount> names = {
      L"CLRLIN01", L"DATCVR03", L"DEPARE03", L"DEPCNT03", L"LEGLIN01", L"LIGHTS06", L"OBSTRN07", L"OWNSHP02",
      L"PASTRK01", L"QUAPOS01", L"RESARE04", L"RESTRN01", L"SLCONS04", L"SOUNDG03", L"SYMINS02", L"TOPMAR01",
      L"TOPMAR02", L"VESSEL02", L"VRMEBL02", L"WRECKS05", L"aio___01", L"sdd___01", L"dismar01",
  };
  return names;
}

std::wstring ConditionalProcedureName(int number)
{
  if (number < 0 || number >= kConditionalProcedureCount) return {};
  return ConditionalProcedureNames()[static_cast<size_t>(number)];
}

ConditionalProcedureIndex BuildConditionalProcedureIndex()
{
  ConditionalProcedureIndex index;
  for (int number = 0; number < kConditionalProcedureCount; ++number)
    index[ConditionalProcedureNames()[static_cast<size_t>(number)]] = number;
  return index;
}

int ConditionalProcedureNumber(const std::wstring& name)
{
  const ConditionalProcedureIndex& index = LoadTimeObjects().ProcedureIndex();
  const auto it = index.find(name);
  // An unknown name gives the count, one past the last valid number, which
  // ConditionalProcedureName turns into an empty string.
  return it == index.end() ? kConditionalProcedureCount : it->second;
}

} // namespace s57
