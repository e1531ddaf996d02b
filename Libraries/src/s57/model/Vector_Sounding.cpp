/*
 * Holds a group of soundings read from one vector record, each a position with a depth, together
 * with the rectangle around them. The rectangle grows as the record is read, and is stored and
 * loaded along with the soundings, not worked out again.
 */
#include <s57/model/Vector_Sounding.h>
#include <plat/KeptObjects.h>

#include <algorithm>
#include <ostream>

#include <mfcx/ArchiveSchema.h>
#include <pvc/Distance.h>
#include <pvc/DistanceFormat.h>
#include <s57/records/DataRecord.h>
#include <s57/model/DumpItemLimit.h>
#include <s57/model/Vector_Point.h>

#include "../records/VectorCoordinate.h"

namespace s57 {

PLAT_IMPLEMENT_SERIAL(CVector_Sounding, plat::mfc::CObject, 1)

CVector_Sounding::CVector_Sounding(const CDataRecord& record, uint32_t comf, uint32_t somf)
    : m_attributes(CAttributeBlock::FromVectorRecord(record)) {
  // Depths are VE3D divided by the data set's 3-D multiplication factor.
  const double factor = somf == 0 ? 10.0 : static_cast<double>(somf);
  CFieldIterator it(record, "SG3D");
  m_soundings.reserve(it.GetTotalGroupCount());
  detail::CCoordinateColumns<3> columns(record, "SG3D", {"YCOO", "XCOO", "VE3D"});
  while (it.Next()) {
    std::array<int32_t, 3> yxz{};
    // A group that lacks any of its three values is dropped whole, so it reaches neither the list
    // nor the rectangle.
    if (!columns.Read(it, yxz)) continue;
    const int32_t y = yxz[0], x = yxz[1], z = yxz[2];
    // The factor is a double, so the division keeps the fraction: a VE3D of 123 with a factor of
    // 10 gives a depth of 12.3. A somf of zero also divides by 10.
    SSounding s{VectorPosition(y, x, comf), z / factor};
    m_rect = m_rect.UnionPos(s.position);
    m_soundings.push_back(s);
  }
}

void CVector_Sounding::Serialize(plat::mfc::CArchive& ar) {
  mfcx::CArchiveSchemaByte schema(ar, 1, 1);
  if (ar.IsStoring()) {
    ar << RefCount();
    WriteAttributeBlock(ar, m_attributes);
    pvc::WriteGeoRect(ar, m_rect);
    ar << static_cast<int32_t>(m_soundings.size());
    for (const SSounding& s : m_soundings) ar << s.position.lat << s.position.lon << s.depth;
  } else {
    int32_t count = 0;
    ar >> count;
    ReadAttributeBlock(ar, m_attributes);
    pvc::ReadGeoRect(ar, m_rect);
    uint32_t n = 0;
    ar >> n;
    // The count is not trusted for allocation: a forged one ends at the end
    // of the data.
    m_soundings.clear();
    // At most 4096 places are reserved, and the list grows beyond that only as soundings are
    // really read.
    m_soundings.reserve(std::min<uint32_t>(n, 4096));
    for (uint32_t i = 0; i < n; ++i) {
      SSounding s;
      ar >> s.position.lat >> s.position.lon >> s.depth;
      m_soundings.push_back(s);
    }
    RestoreRefCount(count);
  }
}

void CVector_Sounding::Dump(std::wostream& out, int indent, uint32_t flags) const {
  m_attributes.Dump(out, indent, flags);
  std::wstring pad(static_cast<size_t>(std::max(indent, 0)), L' ');
  if ((flags & 0x80) != 0) out << pad << L"ReferenceCount " << RefCount() << L"\n";
  if ((flags & 0x04) != 0) out << pad << L"BoundingCylRect " << m_rect.ToText() << L"\n";
  if ((flags & 0x08) != 0) {
    pad += L' ';
    const pvc::CDistance::CFmtHighPrecision format;
    int written = 0;
    for (const SSounding& s : m_soundings) {
      // Undefined positions and those outside the world rectangle are passed over and do not count
      // towards the limit.
      if (s.position.IsUndefined() || !pvc::CGeoRect::WholeWorld().Contains(s.position)) continue;
      // Tested before writing, so the dots appear only when at least one more printable sounding
      // follows.
      if (written == DumpItemLimit) {
        out << pad << L"...\n";
        break;
      }
      std::wstring depth;
      format.Format(depth, pvc::CDistance::Metres(s.depth), pvc::DistanceUnits::Metres);
      out << pad << s.position.ToText() << L" " << depth << L"\n";
      ++written;
    }
  }
}

CVector_Sounding& CVector_Sounding::EmptySounding() {
  static CVector_Sounding* const sounding = [] {
    auto* s = new CVector_Sounding();
    s->AddRef();  // held for the whole run
    return plat::module::KeepReferenceForRun(s);
  }();
  return *sounding;
}

} // namespace s57
