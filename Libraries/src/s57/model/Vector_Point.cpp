/*
 * Converts raw record coordinates to positions, and builds, stores and prints a node with
 * attributes and one position. Edges and soundings use the same conversion.
 */
#include <s57/model/Vector_Point.h>
#include <plat/KeptObjects.h>

#include <ostream>

#include <iso8211/Iso8211.h>
#include <mfcx/ArchiveSchema.h>
#include <s57/records/DataRecord.h>

#include "../records/VectorCoordinate.h"

namespace s57 {

PLAT_IMPLEMENT_SERIAL(CVector_Point, plat::mfc::CObject, 1)

pvc::CGeoPos VectorPosition(int32_t ycoo, int32_t xcoo, uint32_t comf) {
  // At this factor the raw integers already are position units, so they pass through without
  // rounding. With comf 1000000, a ycoo of 50500000 is first divided to 50.5 degrees.
  if (comf == 10000000u) return pvc::CGeoPos(ycoo, xcoo);
  return pvc::CGeoPos(pvc::LatToUnits(static_cast<double>(ycoo) / comf), pvc::LonToUnits(static_cast<double>(xcoo) / comf));
}

CVector_Point::CVector_Point(const CDataRecord& record, uint32_t comf)
    : vc::CNode(pvc::CGeoPos()), m_attributes(CAttributeBlock::FromVectorRecord(record)) {
  int32_t y = 0, x = 0;
  // The position is set only when both coordinates can be read; otherwise it keeps its default
  // value.
  if (detail::ReadVectorCoordinate(record, "SG2D", 0, "YCOO", 0, y) &&
      detail::ReadVectorCoordinate(record, "SG2D", 0, "XCOO", 0, x))
    SetPosition(VectorPosition(y, x, comf));
}

void CVector_Point::Serialize(plat::mfc::CArchive& ar) {
  mfcx::CArchiveSchemaByte schema(ar, 1, 1);
  if (ar.IsStoring()) {
    ar << RefCount();
    WriteAttributeBlock(ar, m_attributes);
    ar << Position().lat << Position().lon;
  } else {
    int32_t count = 0;
    pvc::CGeoPos position;
    ar >> count;
    ReadAttributeBlock(ar, m_attributes);
    ar >> position.lat >> position.lon;
    RestoreRefCount(count);
    SetPosition(position);
  }
}

void CVector_Point::Dump(std::wostream& out, int indent, uint32_t flags) const {
  m_attributes.Dump(out, indent, flags);
  const std::wstring pad(static_cast<size_t>(std::max(indent, 0)), L' ');
  if ((flags & 0x80) != 0) out << pad << L"ReferenceCount " << RefCount() << L"\n";
  // Either of the two bits is enough to print the position.
  if ((flags & 0x0C) != 0) vc::CNode::Dump(out, indent);
}

CVector_Point& CVector_Point::NullPoint() {
  // Created on the first call and then shared by all callers, so a change made through the
  // reference is seen by each of them.
  static CVector_Point* const point = [] {
    auto* p = new CVector_Point();
    p->AddRef();  // held for the whole run
    return plat::module::KeepReferenceForRun(p);
  }();
  return *point;
}

} // namespace s57
