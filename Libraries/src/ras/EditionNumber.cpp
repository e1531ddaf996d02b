/*
 * Parses, prints, orders and archives edition numbers made of a major and a minor part. A part
 * that can't be read becomes zero instead of raising an error.
 */
#include <ras/EditionNumber.h>

#include <mfcx/ArchiveSchema.h>
#include <plat/Archive.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>

namespace ras {

namespace {

uint16_t ParseEditionPart(const std::wstring& text)
{
    size_t start = 0;
    // Base 0 below would read a leading zero as octal, so zeros are dropped and 010 gives ten. A
    // zero before x stays, so 0x1F still gives 31.
    while (start < text.size() && text[start] == L'0') {
        if (start + 1 < text.size() && (text[start + 1] == L'x' || text[start + 1] == L'X'))
            break;
        ++start;
    }
    const std::wstring rest = text.substr(start);
    if (rest.empty())
        return 0;
    wchar_t* end = nullptr;
    errno = 0;
    const unsigned long value = std::wcstoul(rest.c_str(), &end, 0);
    // Trailing characters or a value past 16 bits give 0, not a partial or wrapped number.
    if (errno != 0 || end != rest.c_str() + rest.size() || value >= 65536)
        return 0;
    return static_cast<uint16_t>(value);
}

} // namespace

void CEditionNumber::Parse(const std::wstring& text)
{
    m_major = 0;
    m_minor = 0;
    if (text.empty())
        return;
    // The first dot splits, so 1.2.3 leaves "2.3" as the minor part, which reads as 0.
    const size_t dot = text.find(L'.');
    if (dot == std::wstring::npos)
        m_major = ParseEditionPart(text);
    else if (dot == 0)
        m_minor = ParseEditionPart(text.substr(1));
    else if (dot + 1 == text.size())
        m_major = ParseEditionPart(text.substr(0, dot));
    else {
        m_major = ParseEditionPart(text.substr(0, dot));
        m_minor = ParseEditionPart(text.substr(dot + 1));
    }
}

std::wstring CEditionNumber::ToText() const
{
    if (!HasMinor())
        return {};
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%u.%02u", static_cast<unsigned>(m_major), static_cast<unsigned>(m_minor));
    return buffer;
}

bool operator<(const CEditionNumber& a, const CEditionNumber& b)
{
    if (a.m_major != b.m_major)
        return a.m_major < b.m_major;
    // An edition without a minor part ranks level with minor 0.
    const uint16_t minorA = a.HasMinor() ? a.m_minor : 0;
    const uint16_t minorB = b.HasMinor() ? b.m_minor : 0;
    return minorA < minorB;
}

void CEditionNumber::Serialize(plat::mfc::CArchive& ar)
{
    mfcx::CArchiveSchema schema(ar, 1, 1);
    if (ar.IsStoring())
        ar << m_major << m_minor;
    else
        ar >> m_major >> m_minor;
}

} // namespace ras
