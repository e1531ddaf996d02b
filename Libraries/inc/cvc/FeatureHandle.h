// A feature record of a shoreline cell, read in place, and its geometry as
// the views take it: a line, or the stroked outline of an area, one part at
// a time as a geo::CVectorChartLine; the fillable rings of an area one ring
// at a time as a geo::CVectorChartArea. Parts index the cell's shared
// position array forwards or backwards. Every field is read through a
// reader bounded to the cell block, so a damaged record throws "Overrun end
// of data" instead of reading beyond it. Handles own nothing: the directory
// holding the mapped file must outlive them.
#pragma once

#include <cvc/Directory.h>
#include <cvc/Reader.h>
#include <geo/VectorChartArea.h>
#include <geo/VectorChartLine.h>

#include <cstdint>
#include <string>

namespace cvc {

class CFeatureHandle {
public:
    class CLine;
    class CAreaOutline;
    class CArea;
    // The enumerators the projections of a line (or an area's outline) and
    // of an area's rings run; each is embedded in its line or area object.
    class CLineVertexEnumerator;
    using CAreaOutlineVertexEnumerator = CLineVertexEnumerator;
    class CAreaVertexEnumerator;

    CFeatureHandle() = default;
    CFeatureHandle(const CReader& block, uint32_t offset) : m_block(block), m_offset(offset) {}

    bool IsNull() const { return m_offset == 0; }
    uint32_t Offset() const { return m_offset; }
    uint32_t Length() const;
    uint16_t ObjectClass() const;
    uint16_t Primitive() const;
    pvc::CGeoRect Bounds() const;
    // "%05u %010u %05u": agency, feature identification number, subdivision.
    std::wstring IdAsString() const;
    // A reader over bytes of the record.
    CReader At(uint64_t offset, uint64_t length) const;

private:
    CReader m_block{nullptr, 0};
    uint32_t m_offset = 0;
};

// The positions of one part, forwards for a positive count, else backwards.
class CFeatureHandle::CLineVertexEnumerator : public geo::CVectorChartLine::CVertexEnumerator {
public:
    explicit CLineVertexEnumerator(const CCylindricalPositionReader& positions) : m_positions(positions) {}
    bool Next(pvc::CGeoPos& pos) override;
    void Start(uint32_t first, int32_t count);

private:
    const CCylindricalPositionReader& m_positions;
    int64_t m_remaining = 0;
    int64_t m_next = 0;
    int64_t m_step = 1;
};

// The positions of one ring, part after part; a part wholly outside the
// widened clip rectangle gives only its first position.
class CFeatureHandle::CAreaVertexEnumerator : public geo::CVectorChartArea::CVertexEnumerator {
public:
    explicit CAreaVertexEnumerator(const CCylindricalPositionReader& positions) : m_positions(positions) {}
    bool Next(pvc::CGeoPos& pos) override;
    // Answers the ring's total position count.
    int64_t Start(const CFeatureHandle& fh, uint64_t ringOffset, const pvc::CGeoRect& widenedClip);

private:
    const CCylindricalPositionReader& m_positions;
    const CFeatureHandle* m_fh = nullptr;
    pvc::CGeoRect m_widened;
    uint32_t m_partCount = 0;
    int64_t m_part = -1;
    uint64_t m_nextPart = 0;
    int64_t m_remaining = 0;
    int64_t m_next = 0;
    int64_t m_step = 1;
};

// The parts of a line or of an area's outline. Protocol: NextPart (the first
// call answers true), then project, then NextPart again until it answers
// false; each projection enumerates one part.
class CFeaturePartsLine : public geo::CVectorChartLine {
public:
    SVertexEnumeration* CreateVertexEnumerator(const pvc::CGeoRect& clip) override;
    bool NextPart();

protected:
    CFeaturePartsLine(const CFeatureHandle& handle, const CCylindricalPositionReader& positions)
        : m_fh(handle), m_enumerator(positions) {}

private:
    const CFeatureHandle& m_fh;
    uint32_t m_partCount = 0;
    int64_t m_part = -1;
    bool m_started = false;
    CFeatureHandle::CLineVertexEnumerator m_enumerator;
    SVertexEnumeration m_enumeration;
};

class CFeatureHandle::CLine : public CFeaturePartsLine {
public:
    // Throws "Expected a line" unless the primitive is 2.
    CLine(const CFeatureHandle& handle, const CCylindricalPositionReader& positions);
};

class CFeatureHandle::CAreaOutline : public CFeaturePartsLine {
public:
    // Throws "Expected an area" unless the primitive is 3.
    CAreaOutline(const CFeatureHandle& handle, const CCylindricalPositionReader& positions);
};

// The rings of an area. Protocol as the parts: NextRing, project, NextRing.
// Parts wholly outside the widened clip rectangle give only their first
// position, so the ring keeps its course round the view with few points.
class CFeatureHandle::CArea : public geo::CVectorChartArea {
public:
    // Throws "Expected an area" unless the primitive is 3.
    CArea(const CFeatureHandle& handle, const CCylindricalPositionReader& positions);
    SVertexEnumeration* CreateVertexEnumerator(const pvc::CGeoRect& viewExtent, const pvc::CGeoRect& clip,
                                               const pvc::CGeoRect& widenedClip) override;
    bool NextRing();

private:
    const CFeatureHandle& m_fh;
    uint32_t m_ringCount = 0;
    int64_t m_ring = -1;
    uint64_t m_ringOffset = 0;
    bool m_started = false;
    CAreaVertexEnumerator m_enumerator;
    SVertexEnumeration m_enumeration;
};

} // namespace cvc
