// The names of the conditional symbology procedures that CS instructions
// call, and their numbers: a procedure's number is its position in the name
// table. The instruction parser turns a name into its number through the
// name index that the SDK's load builds.
#pragma once

#include <array>
#include <map>
#include <string>

namespace s57 {

inline constexpr int kConditionalProcedureCount = 23;

// The name table, in number order.
const std::array<const wchar_t*, kConditionalProcedureCount>& ConditionalProcedureNames();

// The name of procedure 0 to 22; empty for any other number.
std::wstring ConditionalProcedureName(int number);

// The number of a name by exact, case-sensitive match; a name that is not in
// the table gives kConditionalProcedureCount (23).
int ConditionalProcedureNumber(const std::wstring& name);

// The index from each name to its number, built by reading the names one by
// one in number order.
using ConditionalProcedureIndex = std::map<std::wstring, int>;
ConditionalProcedureIndex BuildConditionalProcedureIndex();

} // namespace s57
