/*
 * Decodes little-endian integers and rectangles from a byte range that the reader does not own.
 * Sequential reads all pass through Take, which checks the space left before it moves the
 * position, so a failed read throws and leaves the reader where it was. Sub opens a new reader on
 * a range counted from the start of the data, whatever the current position.
 */
#include <cvc/Reader.h>

#include <env/Exception.h>

#include <string>

namespace cvc {

namespace {

constexpr const wchar_t* kReaderSkipUnit = L"Reader";
constexpr const wchar_t* kReaderTypedUnit = L"Libraries/src/cvc/Reader";
constexpr int kReaderOverrunLine = 31;

[[noreturn]] void ThrowReaderOverrun(int64_t offset, uint32_t length, bool typed)
{
    const std::wstring detail = env::FormatNamedValue(L"m_p - m_pStart", std::to_wstring(offset)) + L" " +
                                env::FormatNamedValue(L"m_length", std::to_wstring(length));
    throw env::CExceptionUser(L"Overrun end of data", detail, typed ? kReaderTypedUnit : kReaderSkipUnit,
                              kReaderOverrunLine);
}

} // namespace

const uint8_t* CReader::Take(uint32_t size, bool typed)
{
    // Comparing the bytes left avoids forming a pointer beyond the end of the data.
    if (static_cast<size_t>(m_pEnd - m_p) < size)
        ThrowReaderOverrun(m_p - m_pStart, m_length, typed);
    const uint8_t* p = m_p;
    m_p += size;
    return p;
}

uint8_t CReader::ReadUInt8()
{
    return *Take(1, true);
}

uint16_t CReader::ReadUInt16()
{
    const uint8_t* p = Take(2, true);
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t CReader::ReadUInt32()
{
    const uint8_t* p = Take(4, true);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int32_t CReader::ReadInt32()
{
    return static_cast<int32_t>(ReadUInt32());
}

uint64_t CReader::ReadUInt64()
{
    const uint8_t* p = Take(8, true);
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

void CReader::Skip(uint32_t count)
{
    Take(count, false);
}

pvc::CGeoRect CReader::ReadRect()
{
    // Four separate reads could fail half way, so the position is put back to make the rectangle
    // all or nothing.
    const uint8_t* before = m_p;
    try {
        const int32_t n = ReadInt32();
        const int32_t s = ReadInt32();
        const int32_t e = ReadInt32();
        const int32_t w = ReadInt32();
        return pvc::CGeoRect::FromScaledInts(n, s, e, w, 10'000'000);
    } catch (...) {
        m_p = before;
        throw;
    }
}

CReader CReader::Sub(uint64_t offset, uint64_t length) const
{
    // Testing offset first keeps the subtraction from wrapping. With 100 bytes, offset 90 and
    // length 20 fail because only 10 remain.
    if (offset > m_length || length > m_length - offset)
        ThrowReaderOverrun(static_cast<int64_t>(offset > m_length ? m_length : offset), m_length, false);
    return CReader(m_pStart + offset, static_cast<uint32_t>(length));
}

} // namespace cvc
