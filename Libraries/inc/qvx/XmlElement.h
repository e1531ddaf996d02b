// A small in-memory tree of XML elements that is built and then written as
// text: attributes, comments, text and child elements, written with two
// blanks of indentation per level and every text escaped so that it stays
// on the line of its tags. The SDK's XML answers and settings files are
// produced this way.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace pvc {
struct CGeoPos;
class CGeoPoint;
class CDateTime;
} // namespace pvc

namespace qvx {

class CXmlElement {
public:
    explicit CXmlElement(std::wstring name) : m_name(std::move(name)) {}
    CXmlElement(std::wstring name, std::wstring text) : m_text(std::move(text)), m_name(std::move(name)) {}

    CXmlElement& AddAttribute(const std::wstring& name, const std::wstring& value);
    CXmlElement& AddComment(const std::wstring& comment);
    CXmlElement& SetText(const std::wstring& text);
    CXmlElement& SetVerbatim(const std::wstring& text);
    CXmlElement& AddChild(const CXmlElement& child);

    const std::wstring& GetName() const { return m_name; }
    const std::vector<CXmlElement>& GetChildren() const { return m_children; }

    // The element as XML text (no declaration).
    std::wstring ToXml() const;
    void Write(std::wostream& stream) const;

    static std::wstring ToText(const std::wstring& value) { return value; }
    static std::wstring ToText(const wchar_t* value) { return value ? value : L""; }
    static std::wstring ToText(int32_t value);
    static std::wstring ToText(uint32_t value);
    static std::wstring ToText(uint64_t value);
    static std::wstring ToText(bool value);
    static std::wstring ToText(float value, int decimals);
    static std::wstring ToText(double value, int decimals);
    static std::wstring ToText(const pvc::CGeoPos& value, int decimals);
    static std::wstring ToText(const pvc::CGeoPoint& value, int decimals);
    // ISO 8601 in UTC, extended (2019-03-01T12:30:05Z) or basic
    // (20190301T123005Z); empty for a null date-time.
    static std::wstring ToText(const pvc::CDateTime& value, bool extended);

    // "12.50" -> "12.5", "12.00" -> "12", "1200" unchanged.
    static std::wstring RemoveTrailingZeros(const std::wstring& number);

private:
    std::wstring m_text;
    std::vector<std::pair<std::wstring, std::wstring>> m_attributes;
    std::vector<std::wstring> m_comments;
    std::vector<CXmlElement> m_children;
    std::wstring m_name;
    std::wstring m_verbatim;
};

std::wostream& operator<<(std::wostream& stream, const CXmlElement& element);

// The stream's line-end mode for escaping (xml::Escape's modes; a stream that
// never had one reads 0, which escapes as 2).
void SetXmlLineEndMode(std::wostream& stream, int mode);
int GetXmlLineEndMode(std::wostream& stream);

// The pieces the element writer prints, escaped in the stream's line-end
// mode: a blank, name="value" (quotes escaped); a text (quotes kept).
void WriteXmlAttribute(std::wostream& stream, const std::wstring& name, const std::wstring& value);
void WriteXmlText(std::wostream& stream, const std::wstring& text);

} // namespace qvx
