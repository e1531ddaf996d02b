// Reading XML: a document parsed from text, XPath queries, node lists and
// the texts of nodes and attributes read as text, integer, floating-point or
// boolean values. Missing nodes are never errors: a null node reads as empty
// text, 0 or false, and every operation accepts one.
//
// Parsing never reaches outside the text: no network, no external entities,
// no DTD loading.
#pragma once

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace xml {

class CDomDocumentData;

// A node of a document (element, attribute, text ...), or null. Keeps its
// document alive.
class CDomNode {
public:
    CDomNode() = default;
    CDomNode(std::shared_ptr<CDomDocumentData> doc, _xmlNode* node) : m_doc(std::move(doc)), m_node(node) {}
    explicit operator bool() const { return m_node != nullptr; }
    _xmlNode* Raw() const { return m_node; }
    const std::shared_ptr<CDomDocumentData>& Document() const { return m_doc; }

private:
    std::shared_ptr<CDomDocumentData> m_doc;
    _xmlNode* m_node = nullptr;
};

// The attributes of an element, or null.
class CDomAttributes {
public:
    CDomAttributes() = default;
    explicit CDomAttributes(CDomNode element) : m_element(std::move(element)) {}
    explicit operator bool() const { return static_cast<bool>(m_element); }
    const CDomNode& Element() const { return m_element; }
    // The attribute of that name, or a null node.
    CDomNode GetNamedItem(const std::wstring& name) const;

private:
    CDomNode m_element;
};

// The nodes an XPath query selected, or null.
class CDomNodeList {
public:
    CDomNodeList() = default;
    CDomNodeList(std::shared_ptr<CDomDocumentData> doc, std::vector<_xmlNode*> nodes)
        : m_doc(std::move(doc)), m_nodes(std::move(nodes)), m_valid(true) {}
    explicit operator bool() const { return m_valid; }
    long GetLength() const { return static_cast<long>(m_nodes.size()); }
    long size() const { return GetLength(); }
    CDomNode Item(long index) const;

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CDomNode;
        using difference_type = std::ptrdiff_t;
        using pointer = const CDomNode*;
        using reference = const CDomNode&;

        // Past the last node the iterator equals end() and still holds
        // the last node.
        iterator(const CDomNodeList* list, long index, long length);
        reference operator*() const { return m_current; }
        pointer operator->() const { return &m_current; }
        iterator& operator++();
        bool operator==(const iterator& o) const { return m_index == o.m_index; }
        bool operator!=(const iterator& o) const { return m_index != o.m_index; }

    private:
        const CDomNodeList* m_list;
        long m_index;
        long m_length;
        CDomNode m_current;
    };
    iterator begin() const { return iterator(this, 0, GetLength()); }
    iterator end() const { return iterator(this, GetLength(), GetLength()); }

private:
    std::shared_ptr<CDomDocumentData> m_doc;
    std::vector<_xmlNode*> m_nodes;
    bool m_valid = false;
};

class CDomDocument {
public:
    // A fresh, empty document, ready for LoadXml or Load.
    CDomDocument();
    // Loads the XML text (FromXml).
    explicit CDomDocument(const std::wstring& xmlText);
    static CDomDocument FromXml(const std::wstring& xmlText);
    // Loads the file.
    static CDomDocument FromFile(const std::wstring& path);

    void CreateInstance();
    // Throws env::CExceptionUser "Failed to load XML" with the parser's
    // reason and the start of the text.
    void LoadXml(const std::wstring& xmlText);
    // Throws env::CExceptionUser "Failed to load XML" with the parser's
    // reason and the path.
    void Load(const std::wstring& path);
    // Blank-separated declarations xmlns:prefix='uri' whose prefixes later
    // XPath queries may use, whether given before or after the load. A
    // default namespace declaration leaves unprefixed names unqualified.
    void SetSelectionNamespaces(const wchar_t* declarations);

    CDomNode Root() const;
    const std::shared_ptr<CDomDocumentData>& Data() const { return m_data; }
    explicit operator bool() const;

private:
    std::shared_ptr<CDomDocumentData> m_data;
};

CDomAttributes GetAttributes(const CDomNode& node);
CDomNode GetNamedItem(const CDomAttributes& attributes, const std::wstring& name);
// XPath from the document or from a node; a bad expression throws
// plat::com::CComError.
CDomNode SelectSingleNode(const CDomDocument& doc, const std::wstring& xpath);
CDomNode SelectSingleNode(const CDomNode& node, const std::wstring& xpath);
CDomNodeList SelectNodes(const CDomDocument& doc, const std::wstring& xpath);
CDomNodeList SelectNodes(const CDomNode& node, const std::wstring& xpath);

std::wstring GetNodeText(const CDomNode& node);
bool GetNodeBool(const CDomNode& node);
int32_t GetNodeBoolInt(const CDomNode& node);
int32_t GetNodeInt(const CDomNode& node);
// The text as an unsigned 32-bit number: leading zeros dropped (but not the
// one of a "0x" prefix), then decimal or hexadecimal after "0x", and the whole
// text must be the number; a minus sign gives the two's complement. Empty text
// and zeros only give 0 and true; anything else that is not a number false.
// With skipLeadingWhiteSpace, white space before the text is dropped first
// (the catalogue readers' form of the rule).
bool NumberFromText(const std::wstring& text, uint32_t& value, bool skipLeadingWhiteSpace = false);
// Boolean texts: "true" and "false" in any case once trimmed; any other text
// is true when it is the integer 1. Lenient (GetNodeBool's rule) also takes
// a lone "t"/"T" as true and "f"/"F" as false and reads the integer from the
// trimmed text; Strict reads the integer from the text as it stands
// (ParseIntegerText), so " 1 " and "t" are false.
enum class BoolRule { Lenient, Strict };
bool BoolFromText(const std::wstring& text, BoolRule rule);
// The node's text read by NumberFromText; 0 when missing or not a number.
uint32_t GetNodeNumber(const CDomNode& node);
double GetNodeDouble(const CDomNode& node);

// The number-text rule of the readers above, on a text: empty text gives 0;
// leading zeros go (but not the one of a "0x" prefix); the rest converts in
// base 0 or as a double, leading white space accepted, and must be used
// whole; anything else, an infinity or NaN gives 0. The integer form clamps
// to the 32-bit range.
double ParseNumberText(const std::wstring& text);
// The same as a test: false for empty text or no number (the rule's 0).
bool TryParseNumberText(const std::wstring& text, double& value);
int32_t ParseIntegerText(const std::wstring& text);
// The integer form in the given base (0: decimal, or hexadecimal after
// "0x"), with the reason when there is no number: 0 a number (zeros only
// give 0), 1 characters that are not part of the number, 2 empty text.
// The value is 0 unless the status is 0.
int ParseIntegerTextStatus(const std::wstring& text, int base, int32_t& value);

} // namespace xml
