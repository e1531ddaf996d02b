/*
 * Reads feature records in place from a cell's data block and hands out their vertices one at a
 * time. Field reads go through At, which turns an offset within the record into a bounds-checked
 * reader. Lines and area outlines walk the part table at offset 48, while areas walk the ring
 * table that follows it. The caller first steps with NextPart or NextRing, then asks
 * CreateVertexEnumerator for the current part or ring, where nullptr means it has nothing to
 * enumerate.
 */
#include <cvc/FeatureHandle.h>

#include <env/Exception.h>

#include <algorithm>
#include <cstdio>

namespace cvc {

namespace {

constexpr const wchar_t* kFeatureHandleUnit = L"FeatureHandle";
constexpr int kFeatureLineLine = 120;
constexpr int kFeatureAreaLine = 131;
constexpr uint64_t kFeaturePartSize = 28;

// Rejects a null handle too, because Primitive() gives 0 for one and the callers ask for 2 or 3.
void RequirePrimitive(const CFeatureHandle& fh, uint16_t primitive, const wchar_t* problem, int line)
{
    if (fh.Primitive() != primitive)
        throw env::CExceptionUser(problem, env::FormatNamedValue(L"m_fh.IdAsString()", fh.IdAsString()),
                                  kFeatureHandleUnit, line);
}

int32_t ClampedBound(int64_t n)
{
    return static_cast<int32_t>(std::clamp<int64_t>(n, 0, INT32_MAX));
}

} // namespace

CReader CFeatureHandle::At(uint64_t offset, uint64_t length) const
{
    // Adding in 64 bits keeps an offset near the 32-bit limit from wrapping to a valid position
    // before Sub checks it.
    return m_block.Sub(uint64_t{m_offset} + offset, length);
}

uint32_t CFeatureHandle::Length() const
{
    return IsNull() ? 0 : At(0, 4).ReadUInt32();
}

uint16_t CFeatureHandle::ObjectClass() const
{
    return IsNull() ? 0 : At(16, 2).ReadUInt16();
}

uint16_t CFeatureHandle::Primitive() const
{
    return IsNull() ? 0 : At(18, 2).ReadUInt16();
}

pvc::CGeoRect CFeatureHandle::Bounds() const
{
    return IsNull() ? pvc::CGeoRect() : At(28, 16).ReadRect();
}

std::wstring CFeatureHandle::IdAsString() const
{
    uint64_t id = 0;
    if (!IsNull())
        id = At(8, 8).ReadUInt64();
    wchar_t text[48];
    // The id packs three numbers, printed from the low end: 16 bits, 32 bits, 16 bits. For
    // 0x0001000000020003 the text is "00003 0000000002 00001". A null handle prints as zeros.
    std::swprintf(text, 48, L"%05u %010u %05u", unsigned(id & 0xFFFF), unsigned(id >> 16 & 0xFFFFFFFFu),
                  unsigned(id >> 48));
    return text;
}

// ---------------------------------------------------------------------------
// Lines and outlines

void CFeatureHandle::CLineVertexEnumerator::Start(uint32_t first, int32_t count)
{
    // A negative count walks the positions backwards: first 10 with count -3 yields 10, 9, 8.
    // Widening before the negation keeps INT32_MIN valid.
    m_remaining = count < 0 ? -int64_t{count} : count;
    m_next = first;
    m_step = count > 0 ? 1 : -1;
}

bool CFeatureHandle::CLineVertexEnumerator::Next(pvc::CGeoPos& pos)
{
    if (m_remaining <= 0 || m_next < 0 || m_next > 0xFFFFFFFFLL)
        return false;
    pos = m_positions.Read(static_cast<uint32_t>(m_next));
    m_next += m_step;
    --m_remaining;
    return true;
}

geo::CVectorChartLine::SVertexEnumeration* CFeaturePartsLine::CreateVertexEnumerator(const pvc::CGeoRect& clip)
{
    if (!m_started) {
        if (!m_fh.Bounds().Intersects(clip))
            return nullptr;
        m_started = true;
        m_part = 0;
        m_partCount = m_fh.At(44, 4).ReadUInt32();
    }
    if (m_part < 0 || m_part >= int64_t{m_partCount})
        return nullptr;
    CReader part = m_fh.At(48 + kFeaturePartSize * uint64_t(m_part), kFeaturePartSize);
    if (!part.ReadRect().Intersects(clip))
        return nullptr;
    part.Skip(4);
    const uint32_t first = part.ReadUInt32();
    const int32_t count = part.ReadInt32();
    m_enumerator.Start(first, count);
    // The result points at members of this object, so the next successful call overwrites it.
    m_enumeration = SVertexEnumeration{&m_enumerator, ClampedBound(count < 0 ? -int64_t{count} : count)};
    return &m_enumeration;
}

bool CFeaturePartsLine::NextPart()
{
    ++m_part;
    // The first part must be accepted without looking at m_partCount, which CreateVertexEnumerator
    // reads only once it is asked for that part.
    if (m_part == 0)
        return true;
    return m_part < int64_t{m_partCount};
}

CFeatureHandle::CLine::CLine(const CFeatureHandle& handle, const CCylindricalPositionReader& positions)
    : CFeaturePartsLine(handle, positions)
{
    RequirePrimitive(handle, 2, L"Expected a line", kFeatureLineLine);
}

CFeatureHandle::CAreaOutline::CAreaOutline(const CFeatureHandle& handle, const CCylindricalPositionReader& positions)
    : CFeaturePartsLine(handle, positions)
{
    RequirePrimitive(handle, 3, L"Expected an area", kFeatureAreaLine);
}

// ---------------------------------------------------------------------------
// Areas

CFeatureHandle::CArea::CArea(const CFeatureHandle& handle, const CCylindricalPositionReader& positions)
    : m_fh(handle), m_enumerator(positions)
{
    RequirePrimitive(handle, 3, L"Expected an area", kFeatureAreaLine);
}

int64_t CFeatureHandle::CAreaVertexEnumerator::Start(const CFeatureHandle& fh, uint64_t ringOffset,
                                                  const pvc::CGeoRect& widenedClip)
{
    m_fh = &fh;
    m_widened = widenedClip;
    m_partCount = fh.At(ringOffset + 16, 4).ReadUInt32();
    m_part = -1;
    m_remaining = 0;
    m_nextPart = ringOffset + 20;
    // The parts lie in the cell block: checked once here, then read freely.
    CReader parts = fh.At(m_nextPart, kFeaturePartSize * m_partCount);
    int64_t total = 0;
    for (uint32_t i = 0; i < m_partCount; ++i) {
        parts.Skip(24);
        const int32_t count = parts.ReadInt32();
        total += count < 0 ? -int64_t{count} : count;
    }
    return total;
}

bool CFeatureHandle::CAreaVertexEnumerator::Next(pvc::CGeoPos& pos)
{
    // This has to loop, since a part with a zero count can leave m_remaining at 0 and the next
    // part must then be tried.
    while (m_remaining <= 0) {
        if (m_fh == nullptr || ++m_part >= int64_t{m_partCount})
            return false;
        CReader part = m_fh->At(m_nextPart, kFeaturePartSize);
        const pvc::CGeoRect rect = part.ReadRect();
        part.Skip(4);
        const uint32_t first = part.ReadUInt32();
        const int32_t count = part.ReadInt32();
        m_next = first;
        m_step = count >= 0 ? 1 : -1;
        // A part outside the widened clip is cut down to its first vertex. The ring stays joined
        // up, yet 500 vertices out of range cost a single read.
        m_remaining = rect.Intersects(m_widened) ? (count < 0 ? -int64_t{count} : count) : 1;
        m_nextPart += kFeaturePartSize;
    }
    if (m_next < 0 || m_next > 0xFFFFFFFFLL)
        return false;
    pos = m_positions.Read(static_cast<uint32_t>(m_next));
    m_next += m_step;
    --m_remaining;
    return true;
}

geo::CVectorChartArea::SVertexEnumeration* CFeatureHandle::CArea::CreateVertexEnumerator(
    const pvc::CGeoRect& viewExtent, const pvc::CGeoRect& clip, const pvc::CGeoRect& widenedClip)
{
    if (!m_started) {
        if (!m_fh.Bounds().Intersects(clip))
            return nullptr;
        m_started = true;
        // The ring table starts right after the p outline parts: with p = 2 the ring count is at
        // 48 + 56 = 104 and the first ring at 108.
        const uint64_t p = m_fh.At(44, 4).ReadUInt32();
        m_ring = 0;
        m_ringCount = m_fh.At(48 + kFeaturePartSize * p, 4).ReadUInt32();
        m_ringOffset = 52 + kFeaturePartSize * p;
    }
    if (m_ring < 0 || m_ring >= int64_t{m_ringCount})
        return nullptr;
    const pvc::CGeoRect ringRect = m_fh.At(m_ringOffset, 16).ReadRect();
    if (!ringRect.Intersects(clip))
        return nullptr;
    const int64_t total = m_enumerator.Start(m_fh, m_ringOffset, widenedClip);
    m_enumeration = SVertexEnumeration{&m_enumerator, ClampedBound(total), ringRect.ContainsRect(viewExtent)};
    return &m_enumeration;
}

bool CFeatureHandle::CArea::NextRing()
{
    ++m_ring;
    if (m_ring == 0)
        return true;
    if (m_started) {
        // Rings vary in size, so the offset steps over the one being left: a 20-byte head plus 28
        // bytes a part, or 104 bytes for three parts.
        const uint64_t k = m_fh.At(m_ringOffset + 16, 4).ReadUInt32();
        m_ringOffset += 20 + kFeaturePartSize * k;
    }
    return m_ring < int64_t{m_ringCount};
}

} // namespace cvc
