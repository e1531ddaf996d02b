#include <ras/BsbRecordReader.h>

#include <plat/Text.h>

#include <algorithm>

namespace ras {

CBsbRecordReader::CBsbRecordReader(const void* bytes, size_t count, const std::wstring& keyword, size_t keywordLength)
    : m_bytes(bytes != nullptr ? std::string(static_cast<const char*>(bytes), count) : std::string()),
      m_keyword(keyword),
      m_keywordLength(keywordLength)
{
}

bool CBsbRecordReader::ReadLine(std::wstring& line)
{
    line.clear();
    const size_t start = m_position;
    size_t stop = start;
    while (stop < m_bytes.size() && m_bytes[stop] != '\n' && m_bytes[stop] != '\x1A')
        ++stop;
    line = plat::text::FromAnsi(std::string_view(m_bytes).substr(start, stop - start));
    if (stop < m_bytes.size()) {
        m_position = stop + 1;
        return true;
    }
    m_position = stop;
    return !line.empty();
}

bool CBsbRecordReader::FindNext()
{
    std::wstring line;
    for (;;) {
        if (!ReadLine(line))
            return false;
        if (line.empty() || line[0] == L'!')
            continue;
        if (line.size() < m_keywordLength)
            continue;
        if (line.size() > m_keywordLength && line[m_keywordLength] != L'/')
            continue;
        if (line.compare(0, m_keyword.size(), m_keyword) != 0)
            continue;
        break;
    }
    m_record = line.size() > m_keywordLength ? line.substr(m_keywordLength + 1) : std::wstring();
    for (;;) {
        const size_t remembered = m_position;
        std::wstring next;
        if (!ReadLine(next))
            return true;
        if (next.compare(0, 4, L"    ") != 0 || next.size() < 4) {
            m_position = remembered;
            return true;
        }
        m_record += L'\n';
        m_record += next.substr(4);
    }
}

bool CBsbRecordReader::FindField(std::wstring& value, const std::wstring& name) const
{
    std::wstring found;
    if (name.empty())
        found = m_record;
    else {
        const size_t match = m_record.find(name + L"=");
        if (match == std::wstring::npos)
            return false;
        // The value starts three characters after the match: every sub-field
        // name is two characters.
        const size_t first = match + 3;
        size_t end = m_record.size();   // one past the value's last character
        if (first < m_record.size()) {
            const size_t nextEquals = m_record.find(L'=', first + 1);
            if (nextEquals != std::wstring::npos)
                end = nextEquals >= 3 ? nextEquals - 3 : 0;
        }
        if (end > first)
            found = m_record.substr(first, end - first);
    }
    found.erase(std::remove(found.begin(), found.end(), L'\r'), found.end());
    value = std::move(found);
    return true;
}

} // namespace ras
