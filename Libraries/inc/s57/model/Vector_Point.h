// The point vectors of a built cell: a topology node (a connected or
// isolated node record with SG2D) that edges use as their ends and point
// features as their position. Archived in the cell file as "CVector_Point"
// (class schema 1, object schema byte 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <iosfwd>

#include <plat/Archive.h>
#include <pvc/GeoPos.h>
#include <s57/model/AttributeBlock.h>
#include <vc/Node.h>
#include <vc/ReferenceCount.h>

namespace s57 {

class CDataRecord;

// Positions of S-57 coordinates: COMF 10000000 takes the integers as they
// are, any other factor divides them into degrees.
pvc::CGeoPos VectorPosition(int32_t ycoo, int32_t xcoo, uint32_t comf);

class CVector_Point : public vc::CNode, public plat::mfc::CObject {
  PLAT_DECLARE_SERIAL(CVector_Point)
public:
  CVector_Point() : vc::CNode(pvc::CGeoPos()) {}
  explicit CVector_Point(const pvc::CGeoPos& position) : vc::CNode(position) {}
  // From the first SG2D group and the ATTV field of a node record; a
  // coordinate that cannot be read leaves the position undefined.
  CVector_Point(const CDataRecord& record, uint32_t comf);

  const CAttributeBlock& Attributes() const { return m_attributes; }
  // Adds attributes the cell builder derives (portrayal extensions).
  void AppendAttributes(const AttributePairs& pairs) { m_attributes.Append(pairs); }
  void Serialize(plat::mfc::CArchive& ar) override;
  // Flag 0x80 the reference count, 4 or 8 the position.
  void Dump(std::wostream& out, int indent, uint32_t flags) const;

  // The shared point that stands for a missing vector (never counted down).
  static CVector_Point& NullPoint();

private:
  CAttributeBlock m_attributes;
};

} // namespace s57
