// The sounding vectors of a built cell: the soundings of an isolated node
// record with SG3D, with their depths and bounding rectangle, used by
// sounding features. Archived in the cell file as "CVector_Sounding" (class
// schema 1, object schema byte 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <iosfwd>
#include <vector>

#include <plat/Archive.h>
#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>
#include <s57/model/AttributeBlock.h>
#include <vc/ReferenceCount.h>

namespace s57 {

class CDataRecord;

class CVector_Sounding : public vc::CReferenceCount<CVector_Sounding>, public plat::mfc::CObject {
  PLAT_DECLARE_SERIAL(CVector_Sounding)
public:
  struct SSounding {
    pvc::CGeoPos position;
    double depth = 0;  // metres
    friend bool operator==(const SSounding& a, const SSounding& b) {
      return a.position == b.position && a.depth == b.depth;
    }
  };

  CVector_Sounding() = default;
  // Every SG3D group whose YCOO, XCOO and VE3D can be read; depth VE3D / SOMF
  // metres (SOMF 0 counts as 10).
  CVector_Sounding(const CDataRecord& record, uint32_t comf, uint32_t somf);

  const std::vector<SSounding>& Soundings() const { return m_soundings; }
  const pvc::CGeoRect& BoundingRect() const { return m_rect; }
  const CAttributeBlock& Attributes() const { return m_attributes; }
  void Serialize(plat::mfc::CArchive& ar) override;
  // Flag 0x80 the reference count, 4 the rectangle, 8 the soundings (at
  // most DumpItemLimit, then "...").
  void Dump(std::wostream& out, int indent, uint32_t flags) const;

  static CVector_Sounding& EmptySounding();

  // Walks the soundings that lie in a rectangle (inclusive on all sides,
  // across the 180th meridian too), in stored order: Next first, then
  // Current while Next is true. Borrows the vector.
  class CPointIterator {
  public:
    CPointIterator(const CVector_Sounding& soundings, const pvc::CGeoRect& rect) : m_soundings(soundings), m_rect(rect) {}
    bool Next();
    // Throws plat::mfc::CInvalidArgException before the first or after the
    // last sounding.
    const SSounding& Current() const;

  private:
    const CVector_Sounding& m_soundings;
    pvc::CGeoRect m_rect;
    std::ptrdiff_t m_index = -1;
  };

private:
  std::vector<SSounding> m_soundings;
  pvc::CGeoRect m_rect;
  CAttributeBlock m_attributes;
};

} // namespace s57
