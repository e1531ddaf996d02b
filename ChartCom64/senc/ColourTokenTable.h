// The colour token table of the SDK: the S-52 colour token names of the
// presentation library and the colour numbers that symbology instructions,
// palettes and draw objects use. Numbers 20 ("TRNSP") to 89 ("MARWH") are
// the S-52 tokens, 90 to 100 the SDK's own (extra depth-zone shades and
// the overlay colours); a loaded presentation library adds its further
// tokens from 101 upward. A colour number is also the entry number in every
// palette.
//
// One table for the process, filled with the 81 built-in pairs on first use.
// Look-ups and additions may come from any thread.
#pragma once

#include <string>

namespace s57 {

// The number of a token, matched exactly (case-sensitive); -1 when unknown.
int ColourTokenFromName(const std::wstring& name);

// The name of the first token in name order with that number; "Unknown"
// when none has it.
std::wstring ColourTokenName(int number);

// Adds a token. A name already present answers whether it already has this
// number; a number already taken by another name answers false; nothing
// changes in either case. Otherwise the pair is added and the answer is true.
bool SetColourTokenName(int number, const std::wstring& name);

} // namespace s57
