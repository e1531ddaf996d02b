/*
 * Packs a feature's identifier into key items and formats it as readable text.
 */
#include "senc/FeatureReferenceText.h"

#include <s57/records/DataRecord.h>

namespace s57 {

uint64_t PackedFoid(const SFoid& foid) {
  // Widened before shifting, so no bits are lost: AGEN 1, FIDN 2, FIDS 3 give 0x0001000000020003.
  return uint64_t(foid.agen) << 48 | uint64_t(foid.fidn) << 16 | uint64_t(foid.fids);
}

void AppendFeatureIdentifier(qvx::CProfileString& text, const SFeatureIdentifier& id) {
  text.AppendString(id.cell.name);
  text.AppendUnsigned(id.cell.productAndUsage);
  text.AppendUnsigned64(PackedFoid(id.foid));
}

std::wstring FeatureReferenceText(const SFeatureIdentifier& id) {
  return id.cell.name + L" " + FoidToString(id.foid.agen, id.foid.fidn, id.foid.fids);
}

} // namespace s57
