// The data exchange of an edit with an unsigned decimal and its range
// check. Loading writes the number; saving reads it back. A text that is no
// unsigned decimal, or a value outside the range, shows the framework's
// message (mfcx::ShowMessageBox), puts the focus back on the edit and fails
// the exchange; the value keeps what it held.
#pragma once

#include <cstdint>
#include <string>

class wxTextCtrl;

namespace mfcx {

// The texts of the two refusals.
std::wstring UIntParseMessage();
std::wstring UIntRangeMessage(uint32_t minimum, uint32_t maximum);

// Saving: false (after the message) for a text that is no unsigned decimal.
bool DDX_TextUInt(wxTextCtrl* edit, uint32_t& value, bool save);
// false (after the message) when value lies outside minimum..maximum; the
// edit, when given, gets the focus with its text selected.
bool DDV_MinMaxUInt(wxTextCtrl* edit, uint32_t value, uint32_t minimum, uint32_t maximum);

} // namespace mfcx
