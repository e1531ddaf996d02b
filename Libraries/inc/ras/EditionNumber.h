// The edition of a chart as its notices-to-mariners edition text gives it
// ("19.50": edition 19, update 50), with its text form, order and archive
// form. Stub data keeps it for BSB charts so an import can tell a newer
// edition from the one installed.
#pragma once

#include <cstdint>
#include <string>

namespace plat::mfc { class CArchive; }

namespace ras {

class CEditionNumber {
public:
    static constexpr uint16_t kNoMinor = 0xFFFF;

    // Major 0 without a minor part.
    CEditionNumber() = default;
    // Major n (its low 16 bits) without a minor part.
    explicit CEditionNumber(uint32_t n) : m_major(static_cast<uint16_t>(n)) {}
    CEditionNumber(uint16_t major, uint16_t minor) : m_major(major), m_minor(minor) {}

    // Replaces the value from a text "major.minor". Each part skips leading
    // zeros (a "0" before "x" stays, so "0x10" is hexadecimal) and counts
    // only when the whole part is a number below 65536, else it is 0. A text
    // read always has a minor part: "12" is 12.00, "1.2.3" is 1.00.
    void Parse(const std::wstring& text);
    // Empty without a minor part; else "major.minor" with the minor in at
    // least two digits (3.05, 3.12, 3.123).
    std::wstring ToText() const;
    bool HasMinor() const { return m_minor != kNoMinor; }

    uint16_t GetMajor() const { return m_major; }
    uint16_t GetMinor() const { return m_minor; }

    // Equal when both parts are equal as stored (3 without a minor part is
    // not 3.00); ordered by major, then minor with a missing minor as 0.
    friend bool operator==(const CEditionNumber& a, const CEditionNumber& b)
    {
        return a.m_major == b.m_major && a.m_minor == b.m_minor;
    }
    friend bool operator<(const CEditionNumber& a, const CEditionNumber& b);

    // A 32-bit schema (1), then major and minor as 16-bit values.
    void Serialize(plat::mfc::CArchive& ar);

private:
    uint16_t m_major = 0;
    uint16_t m_minor = kNoMinor;
};

} // namespace ras
