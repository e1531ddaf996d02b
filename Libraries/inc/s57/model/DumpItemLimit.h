// How many items the text dumps of records and cell objects list before they
// write "...".
#pragma once

namespace s57 {

inline constexpr int DumpItemLimit = 10;

} // namespace s57
