#include <s57/catalogue/AttributeValueList.h>

namespace s57 {

namespace {

// Whether a value of the list is below 32 and set in the mask.
bool SmallValueInMask(const CAttributeValueList& list, uint32_t mask) {
  for (uint16_t v : list.Values())
    if (v < 32 && (mask >> v & 1u) != 0) return true;
  return false;
}

} // namespace

bool ValueListIntersects(const CAttributeValueList& a, const CAttributeValueList& b) {
  if (a.AllSmall() && b.AllSmall()) return (a.Mask() & b.Mask()) != 0;
  if (a.AllSmall()) return SmallValueInMask(b, a.Mask());
  if (b.AllSmall()) return SmallValueInMask(a, b.Mask());
  for (uint16_t x : a.Values())
    for (uint16_t y : b.Values())
      if (x == y) return true;
  return false;
}

void ValueListAssign(CAttributeValueList& target, const CAttributeValueList& source) {
  if (&target != &source) target = source;
}

} // namespace s57
