#include <file/Csv.h>

#include <file/Utf.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <winx/ErrorText.h>

#include <string>

namespace file {
namespace {

// Whether a record text ends inside an open quote.
bool EndsInsideQuotes(const std::wstring& text)
{
    bool inQuotes = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'"')
            continue;
        if (inQuotes && i + 1 < text.size() && text[i + 1] == L'"')
            ++i;
        else
            inQuotes = !inQuotes;
    }
    return inQuotes;
}

} // namespace

bool ReadCsvRecord(CCsvFile& file, std::wstring& record, wchar_t)
{
    env::CContextScope scope(L"Reading line from file", L"", L"csv", 27);
    record.clear();
    std::wstring line;
    while (file.ReadLine(line)) {
        record += line;
        if (record.empty())
            continue;
        if (EndsInsideQuotes(record)) {
            record += L'\n';
            continue;
        }
        return true;
    }
    return false;
}

void SplitCsvRecord(const std::wstring& record, wchar_t separator, std::vector<std::wstring>& fields)
{
    std::wstring field;
    bool inQuotes = false;
    bool any = false;
    for (size_t i = 0; i < record.size(); ++i) {
        const wchar_t c = record[i];
        any = true;
        if (c == L'"') {
            if (inQuotes && i + 1 < record.size() && record[i + 1] == L'"') {
                field += L'"';
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
        } else if (c == separator && !inQuotes) {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (any)
        fields.push_back(field);
}

CCsvFile::CCsvFile(const std::wstring& path, wchar_t separator) : m_separator(separator)
{
    env::CContextScope scope(L"Reading from file", path, L"csv", 206);
    OpenTextFile(m_stream, path);
    m_stream.exceptions(std::ios::badbit);
    if (!m_stream.is_open())
        throw env::CExceptionUser(L"File not opened correctly", winx::GetLastErrorText(), L"csv", 210);
}

bool CCsvFile::ReadLine(std::wstring& line)
{
    if (!std::getline(m_stream, line))
        return false;
    if (!line.empty() && line.back() == L'\r')
        line.pop_back();
    return true;
}

CCsvFile::CRecordIterator CCsvFile::begin()
{
    CRecordIterator it;
    it.m_file = this;
    it.m_index = ReadCsvRecord(*this, it.m_record, m_separator) ? 0 : -1;
    return it;
}

CCsvFile::CRecordIterator& CCsvFile::CRecordIterator::operator++()
{
    if (m_file && m_index >= 0)
        m_index = ReadCsvRecord(*m_file, m_record, m_file->GetSeparator()) ? m_index + 1 : -1;
    return *this;
}

const std::vector<std::wstring>& CCsvFile::CRecordIterator::operator*() const
{
    if (m_index != -1 && m_index != m_splitIndex) {
        m_fields.clear();
        SplitCsvRecord(m_record, m_file->GetSeparator(), m_fields);
        m_splitIndex = m_index;
    }
    return m_fields;
}

} // namespace file
