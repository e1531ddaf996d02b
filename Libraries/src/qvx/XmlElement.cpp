#include <qvx/XmlElement.h>

#include <pvc/DateTime.h>
#include <pvc/GeoPoint.h>
#include <pvc/GeoPos.h>
#include <pvc/TimeZone.h>
#include <xml/XmlText.h>

#include <cwchar>
#include <sstream>

namespace qvx {
namespace {

std::wstring Printf(const wchar_t* format, auto... args)
{
    wchar_t buffer[512];
    const int n = std::swprintf(buffer, 512, format, args...);
    return n < 0 ? std::wstring() : std::wstring(buffer, static_cast<size_t>(n));
}

constexpr int kNewlineMode = 2;

} // namespace

CXmlElement& CXmlElement::AddAttribute(const std::wstring& name, const std::wstring& value)
{
    m_attributes.emplace_back(name, value);
    return *this;
}

CXmlElement& CXmlElement::AddComment(const std::wstring& comment)
{
    m_comments.push_back(comment);
    return *this;
}

CXmlElement& CXmlElement::SetText(const std::wstring& text)
{
    m_text = text;
    return *this;
}

CXmlElement& CXmlElement::SetVerbatim(const std::wstring& text)
{
    m_verbatim = text;
    return *this;
}

CXmlElement& CXmlElement::AddChild(const CXmlElement& child)
{
    m_children.push_back(child);
    return *this;
}

void SetXmlLineEndMode(std::wostream& stream, int mode)
{
    xml::NewlineMode(stream) = mode;
}

int GetXmlLineEndMode(std::wostream& stream)
{
    return static_cast<int>(xml::NewlineMode(stream));
}

void WriteXmlAttribute(std::wostream& stream, const std::wstring& name, const std::wstring& value)
{
    stream << L' ' << name << L"=\"" << xml::Escape(value, true, GetXmlLineEndMode(stream)) << L'"';
}

void WriteXmlText(std::wostream& stream, const std::wstring& text)
{
    stream << xml::Escape(text, false, GetXmlLineEndMode(stream));
}

void CXmlElement::Write(std::wostream& stream) const
{
    if (!m_verbatim.empty()) {
        stream << m_verbatim;
        return;
    }
    if (m_attributes.empty() && m_text.empty() && m_children.empty() && xml::WriteEmptyElements(stream) == 0)
        return;
    // Each slot is read afresh: reaching another slot of the stream may move
    // them all, which would leave a reference to one dangling.
    const long n = xml::IndentLevel(stream);
    const int mode = GetXmlLineEndMode(stream);
    const std::wstring blanks(static_cast<size_t>(n), L' ');
    stream << blanks << L'<' << m_name;
    for (const auto& [name, value] : m_attributes)
        WriteXmlAttribute(stream, name, value);
    if (m_children.empty() && m_text.empty()) {
        stream << L" />\n";
        return;
    }
    stream << L'>';
    bool atLineStart = false;
    if (!m_comments.empty()) {
        stream << L'\n';
        stream.flush();
        for (const auto& c : m_comments)
            xml::WriteComment(stream, c);
        atLineStart = true;
    }
    // Where line feeds stay line feeds (modes other than 0 and 2), a text
    // that ends in one starts on a line of its own and leaves the next line
    // to the children or the end tag.
    const bool endsInLineFeed = mode != 0 && mode != 2 && !m_text.empty() && m_text.back() == L'\n';
    if (endsInLineFeed) {
        if (!atLineStart)
            stream << L'\n';
        atLineStart = true;
    } else {
        if (atLineStart)
            stream << blanks;
        atLineStart = false;
    }
    WriteXmlText(stream, m_text);
    if (!m_children.empty()) {
        if (!atLineStart)
            stream << L'\n';
        xml::IndentLevel(stream) = n + 2;
        for (const auto& child : m_children)
            child.Write(stream);
        xml::IndentLevel(stream) = n;
        stream << blanks;
    } else if (atLineStart) {
        stream << blanks;
    }
    stream << L"</" << m_name << L">\n";
}

std::wostream& operator<<(std::wostream& stream, const CXmlElement& element)
{
    element.Write(stream);
    return stream;
}

std::wstring CXmlElement::ToXml() const
{
    std::wostringstream stream;
    xml::NewlineMode(stream) = kNewlineMode;
    Write(stream);
    return stream.str();
}

std::wstring CXmlElement::RemoveTrailingZeros(const std::wstring& number)
{
    const size_t point = number.find(L'.');
    if (point == std::wstring::npos)
        return number;
    size_t end = number.size();
    while (end > point + 1 && number[end - 1] == L'0')
        --end;
    if (end == point + 1)
        end = point;
    return number.substr(0, end);
}

std::wstring CXmlElement::ToText(int32_t value) { return Printf(L"%d", value); }
std::wstring CXmlElement::ToText(uint32_t value) { return Printf(L"%u", value); }
std::wstring CXmlElement::ToText(uint64_t value) { return Printf(L"%llu", static_cast<unsigned long long>(value)); }
std::wstring CXmlElement::ToText(bool value) { return value ? L"true" : L"false"; }

std::wstring CXmlElement::ToText(float value, int decimals)
{
    return ToText(static_cast<double>(value), decimals);
}

std::wstring CXmlElement::ToText(double value, int decimals)
{
    return RemoveTrailingZeros(Printf(L"%.*f", decimals, value));
}

std::wstring CXmlElement::ToText(const pvc::CGeoPos& value, int decimals)
{
    return Printf(L"%.*f,%.*f", decimals, value.Lat(), decimals, value.Lon());
}

std::wstring CXmlElement::ToText(const pvc::CGeoPoint& value, int decimals)
{
    return Printf(L"%.*f,%.*f", decimals, value.Lat(), decimals, value.Lon());
}

std::wstring CXmlElement::ToText(const pvc::CDateTime& value, bool extended)
{
    if (value.IsNull())
        return {};
    return pvc::CDateTime::ToIsoText(value, pvc::CTimeZone::Utc(),
                                     extended ? pvc::CDateTime::IsoFieldsExtended() : pvc::CDateTime::IsoFieldsDefault());
}

} // namespace qvx
