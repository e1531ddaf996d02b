// Texts that name a feature of a SENC: the key items of its identifier (the
// feature pages build temporary file keys from them) and the reference the
// pages show as their context.
#pragma once

#include "senc/SencIteratorLookup.h"

#include <qvx/ProfileString.h>

#include <cstdint>
#include <string>

namespace s57 {

// The FOID in 64 bits: AGEN in bits 48 to 63, FIDN in bits 16 to 47, FIDS in
// bits 0 to 15.
uint64_t PackedFoid(const SFoid& foid);

// Appends three items: the cell name, the 16-bit product-and-usage value and
// the packed FOID. Equal identifiers give equal texts, different ones
// different texts.
void AppendFeatureIdentifier(qvx::CProfileString& text, const SFeatureIdentifier& id);

// The cell name, a blank and the FOID as "%u %010lu %05u".
std::wstring FeatureReferenceText(const SFeatureIdentifier& id);

} // namespace s57
