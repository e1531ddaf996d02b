/*
 * Wraps libxml2 trees for loading, XPath selection and conversion of node text to numbers and
 * booleans. A document holds a shared CDomDocumentData, which owns the tree and the selection
 * namespaces; nodes and lists are built with that same record beside their raw libxml2 pointers.
 * Loading parses first and swaps the tree in only on success. Selections pass through Evaluate,
 * which throws on a bad expression, while a missing node or document gives an empty result. The
 * GetNode functions fetch the text with GetNodeText and return zero or false if it can't be
 * converted.
 */
#include <xml/Dom.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/ComError.h>
#include <plat/Text.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <limits>

namespace xml {

// Owns the parsed document.
class CDomDocumentData {
public:
    // Takes ownership of doc. Null is allowed and means that nothing has been loaded yet.
    explicit CDomDocumentData(xmlDocPtr doc) : m_doc(doc) {}
    ~CDomDocumentData()
    {
        if (m_doc)
            xmlFreeDoc(m_doc);
    }
    // A copy would free the same tree twice.
    CDomDocumentData(const CDomDocumentData&) = delete;
    CDomDocumentData& operator=(const CDomDocumentData&) = delete;
    xmlDocPtr Doc() const { return m_doc; }
    // Frees the old tree, so raw node pointers taken from it are invalid afterwards. The
    // namespaces list survives, and selection prefixes stay valid across a reload.
    void Reset(xmlDocPtr doc)
    {
        if (m_doc)
            xmlFreeDoc(m_doc);
        m_doc = doc;
    }
    // Prefix and namespace name of each selection namespace, UTF-8.
    std::vector<std::pair<std::string, std::string>> namespaces;

private:
    xmlDocPtr m_doc;
};

namespace {

const wchar_t* const kDomSource = L"Dom.cpp";
// The last two flags stop libxml2 from printing its messages; the reason is fetched through
// LastParseError instead.
const int kDomParseOptions = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR;

// The reason libxml2 gave for the last failed parse.
std::wstring LastParseError();

std::wstring FromXml(const xmlChar* text)
{
    return text ? plat::text::FromUtf8(reinterpret_cast<const char*>(text)) : std::wstring();
}

std::wstring Trim(const std::wstring& text)
{
    size_t b = 0, e = text.size();
    while (b < e && std::iswspace(static_cast<wint_t>(text[b])))
        ++b;
    while (e > b && std::iswspace(static_cast<wint_t>(text[e - 1])))
        --e;
    return text.substr(b, e - b);
}

// Leading zeros go, but not the one of a "0x" prefix: 010 is ten, never octal.
std::wstring SkipLeadingZeros(const std::wstring& text)
{
    // "007" becomes "7", "000" becomes empty, which callers read as zero, and "00x1F" becomes
    // "0x1F".
    size_t i = 0;
    while (i < text.size() && text[i] == L'0') {
        if (i + 1 < text.size() && (text[i + 1] == L'x' || text[i + 1] == L'X'))
            break;
        ++i;
    }
    return text.substr(i);
}

// Strict about range: 2147483648 is refused, not clamped as in ParseIntegerTextStatus. On failure
// value is left untouched.
bool ParseInt(const std::wstring& text, int32_t& value)
{
    if (text.empty())
        return false;
    const std::wstring rest = SkipLeadingZeros(text);
    if (rest.empty()) {
        value = 0;
        return true;
    }
    wchar_t* end = nullptr;
    // wcstoll sets errno on overflow but doesn't clear it on success, so an old ERANGE would spoil
    // a good result.
    errno = 0;
    // Base 0 lets a 0x prefix select hexadecimal: "0x1F" gives 31. With leading zeros gone, "010"
    // arrives as "10" and gives ten.
    const long long v = std::wcstoll(rest.c_str(), &end, 0);
    if (end == rest.c_str() || *end != L'\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

std::vector<xmlNodePtr> Evaluate(const std::shared_ptr<CDomDocumentData>& data, xmlNodePtr context,
                                 const std::wstring& xpath)
{
    std::vector<xmlNodePtr> nodes;
    xmlXPathContextPtr ctx = xmlXPathNewContext(data->Doc());
    if (!ctx)
        throw plat::com::CComError(plat::com::E_OUTOFMEMORY);
    // Relative expressions start at this node; one that begins with "/" still starts at the top of
    // its document.
    ctx->node = context;
    for (const auto& [prefix, uri] : data->namespaces)
        if (xmlXPathRegisterNs(ctx, reinterpret_cast<const xmlChar*>(prefix.c_str()),
                               reinterpret_cast<const xmlChar*>(uri.c_str())) != 0) {
            // The context is a plain C object, so it has to be freed by hand before the throw.
            xmlXPathFreeContext(ctx);
            throw plat::com::CComError(plat::com::E_OUTOFMEMORY);
        }
    const std::string expr = plat::text::ToUtf8(xpath);
    xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr.c_str()), ctx);
    xmlXPathFreeContext(ctx);
    // Null means that the expression couldn't be evaluated, for example because of a syntax error
    // or a prefix that was never registered.
    if (!result)
        throw plat::com::CComError(plat::com::E_FAIL,
                                   plat::com::CErrorInfo{L"Invalid XPath expression: " + xpath, L"xml", {}});
    // An expression that yields a number, string or boolean, such as count(a), gives an empty list
    // and no error.
    if (result->type == XPATH_NODESET && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            nodes.push_back(result->nodesetval->nodeTab[i]);
    }
    // Releases the result and its node array; the tree nodes collected above stay with the
    // document.
    xmlXPathFreeObject(result);
    return nodes;
}

std::wstring LastParseError()
{
    std::wstring reason;
    // libxml2 ends its messages with a line break, hence the Trim.
    if (const xmlError* err = xmlGetLastError())
        reason = Trim(plat::text::FromUtf8(err->message ? err->message : ""));
    return reason.empty() ? L"The document is not well formed." : reason;
}

// The prefixed declarations of a blank-separated list of xmlns:p='uri' (or
// "uri"); default declarations and anything else are skipped.
std::vector<std::pair<std::string, std::string>> ParseDeclarations(const std::string& text)
{
    // For xmlns:a='u1' xmlns='d' xmlns:b="u2" the result is (a, u1), (b, u2). A malformed prefixed
    // declaration ends the scan, and the pairs found before it are kept.
    std::vector<std::pair<std::string, std::string>> out;
    size_t i = 0;
    const std::string kXmlns = "xmlns:";
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (text.compare(i, kXmlns.size(), kXmlns) != 0) {
            // Skip this declaration, quoted value included.
            char quote = 0;
            while (i < text.size() && (quote || !std::isspace(static_cast<unsigned char>(text[i])))) {
                // Inside a quoted value the other quote mark is plain text, and blanks don't end
                // the declaration: xmlns='it"s a' is skipped as a whole.
                if (text[i] == '\'' || text[i] == '"')
                    quote = quote == text[i] ? 0 : (quote ? quote : text[i]);
                ++i;
            }
            continue;
        }
        i += kXmlns.size();
        const size_t equals = text.find('=', i);
        if (equals == std::string::npos || equals + 1 >= text.size())
            break;
        std::string prefix = text.substr(i, equals - i);
        const char quote = text[equals + 1];
        if (quote != '\'' && quote != '"')
            break;
        const size_t close = text.find(quote, equals + 2);
        if (close == std::string::npos)
            break;
        if (!prefix.empty())
            out.emplace_back(std::move(prefix), text.substr(equals + 2, close - equals - 2));
        i = close + 1;
    }
    return out;
}

} // namespace

CDomNode CDomAttributes::GetNamedItem(const std::wstring& name) const
{
    return xml::GetNamedItem(*this, name);
}

CDomNode CDomNodeList::Item(long index) const
{
    // An index out of range gives an empty node, not an exception.
    if (index < 0 || index >= GetLength())
        return {};
    return CDomNode(m_doc, m_nodes[static_cast<size_t>(index)]);
}

CDomNodeList::iterator::iterator(const CDomNodeList* list, long index, long length)
    : m_list(list), m_index(index), m_length(length)
{
    if (m_index < m_length)
        m_current = m_list->Item(m_index);
}

CDomNodeList::iterator& CDomNodeList::iterator::operator++()
{
    ++m_index;
    // The end position loads nothing, so m_current keeps the last item there and must not be read
    // as a new one.
    if (m_index < m_length)
        m_current = m_list->Item(m_index);
    return *this;
}

CDomDocument::CDomDocument()
{
    CreateInstance();
}

CDomDocument::CDomDocument(const std::wstring& xmlText)
{
    CreateInstance();
    LoadXml(xmlText);
}

CDomDocument CDomDocument::FromXml(const std::wstring& xmlText)
{
    return CDomDocument(xmlText);
}

CDomDocument CDomDocument::FromFile(const std::wstring& path)
{
    CDomDocument doc;
    doc.Load(path);
    return doc;
}

// Replaces the earlier set; null clears it. XPath 1.0 takes a name without a prefix as being in no
// namespace, so elements under a default namespace can be selected by name only through a prefix
// declared here.
void CDomDocument::SetSelectionNamespaces(const wchar_t* declarations)
{
    if (!m_data)
        throw plat::com::CComError(plat::com::E_POINTER);
    m_data->namespaces = ParseDeclarations(plat::text::ToUtf8(declarations ? declarations : L""));
}

CDomDocument::operator bool() const
{
    // False until a load has succeeded, because CreateInstance makes a record without a tree.
    return m_data && m_data->Doc();
}

void CDomDocument::CreateInstance()
{
    env::CContextScope scope(L"Creating XML component", L"Loading XML document support", kDomSource, 20);
    // Checks that the libxml2 library in use fits the headers this was compiled with.
    LIBXML_TEST_VERSION
    m_data = std::make_shared<CDomDocumentData>(nullptr);
}

void CDomDocument::LoadXml(const std::wstring& xmlText)
{
    // The trace shows the last 20 characters of the text, the exception below the first 40, so
    // both ends can be recognised.
    const std::wstring tail = xmlText.size() > 20 ? xmlText.substr(xmlText.size() - 20) : xmlText;
    env::CContextScope scope(L"Loading from memory", tail, kDomSource, 172);
    if (!m_data)
        throw plat::com::CComError(plat::com::E_POINTER);
    const std::string utf8 = plat::text::ToUtf8(xmlText);
    // The parser takes the length as an int.
    if (utf8.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        throw env::CExceptionUser(L"Failed to load XML", L"The document is too large. " + xmlText.substr(0, 40),
                                  kDomSource, 177);
    // Nothing outside the text: no network, no DTD loading, no entity
    // substitution from outside.
    xmlResetLastError();
    // The text is UTF-8 by now, whatever its XML declaration says; naming the encoding overrides
    // the declared one.
    xmlDocPtr doc =
        xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), "memory.xml", "UTF-8", kDomParseOptions);
    if (!doc)
        throw env::CExceptionUser(L"Failed to load XML", LastParseError() + L" " + xmlText.substr(0, 40), kDomSource,
                                  177);
    // Reached only after a good parse, so a failed load leaves the earlier document in place.
    m_data->Reset(doc);
}

void CDomDocument::Load(const std::wstring& path)
{
    env::CContextScope scope(L"Loading " + path, L"", kDomSource, 150);
    if (!m_data)
        throw plat::com::CComError(plat::com::E_POINTER);
    // Clears an older error, so that LastParseError can't report the reason of an earlier failure.
    xmlResetLastError();
    // The same options as for text: the nesting limit kept, no huge
    // documents, nothing fetched from outside.
    xmlDocPtr doc = xmlReadFile(plat::text::ToUtf8(path).c_str(), nullptr, kDomParseOptions);
    if (!doc)
        throw env::CExceptionUser(L"Failed to load XML", LastParseError() + L" " + path, kDomSource, 157);
    m_data->Reset(doc);
}

CDomNode CDomDocument::Root() const
{
    if (!*this)
        return {};
    return CDomNode(m_data, xmlDocGetRootElement(m_data->Doc()));
}

CDomAttributes GetAttributes(const CDomNode& node)
{
    // Only the element layout of libxml2 has the properties list that GetNamedItem walks; other
    // node kinds must not be read that way.
    if (!node || node.Raw()->type != XML_ELEMENT_NODE)
        return {};
    return CDomAttributes(node);
}

CDomNode GetNamedItem(const CDomAttributes& attributes, const std::wstring& name)
{
    if (!attributes)
        return {};
    // Compares names without their prefix: xml:lang is found as "lang", not as "xml:lang".
    // Namespace declarations are not attributes in libxml2 and are never found here.
    const std::string n = plat::text::ToUtf8(name);
    for (xmlAttrPtr a = attributes.Element().Raw()->properties; a; a = a->next)
        if (a->name && n == reinterpret_cast<const char*>(a->name))
            return CDomNode(attributes.Element().Document(), reinterpret_cast<xmlNodePtr>(a));
    return {};
}

CDomNode SelectSingleNode(const CDomDocument& doc, const std::wstring& xpath)
{
    if (!doc)
        return {};
    // The document node is the context, so the relative path "a/b" starts with the root element a.
    const auto nodes = Evaluate(doc.Data(), reinterpret_cast<xmlNodePtr>(doc.Data()->Doc()), xpath);
    return nodes.empty() ? CDomNode() : CDomNode(doc.Data(), nodes.front());
}

CDomNode SelectSingleNode(const CDomNode& node, const std::wstring& xpath)
{
    if (!node)
        return {};
    const auto nodes = Evaluate(node.Document(), node.Raw(), xpath);
    return nodes.empty() ? CDomNode() : CDomNode(node.Document(), nodes.front());
}

CDomNodeList SelectNodes(const CDomDocument& doc, const std::wstring& xpath)
{
    if (!doc)
        return {};
    return CDomNodeList(doc.Data(), Evaluate(doc.Data(), reinterpret_cast<xmlNodePtr>(doc.Data()->Doc()), xpath));
}

CDomNodeList SelectNodes(const CDomNode& node, const std::wstring& xpath)
{
    if (!node)
        return {};
    return CDomNodeList(node.Document(), Evaluate(node.Document(), node.Raw(), xpath));
}

std::wstring GetNodeText(const CDomNode& node)
{
    if (!node)
        return {};
    // For an element this joins the text of all its descendants. The buffer is a fresh copy that
    // the caller must release with xmlFree.
    xmlChar* content = xmlNodeGetContent(node.Raw());
    std::wstring text = FromXml(content);
    xmlFree(content);
    return text;
}

// The words true and false count in any letter case under both rules. Lenient also takes the
// single letters t and f. Other text is true only if it reads as the number 1, so "01" is true and
// "2" is false.
bool BoolFromText(const std::wstring& raw, BoolRule rule)
{
    const std::wstring text = Trim(raw);
    if (text.empty())
        return false;
    if (rule == BoolRule::Lenient && text.size() == 1) {
        const wchar_t c = text[0];
        if (c == L'1' || c == L't' || c == L'T')
            return true;
        if (c == L'0' || c == L'f' || c == L'F')
            return false;
    }
    std::wstring lower = text;
    for (auto& c : lower)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    if (lower == L"true")
        return true;
    if (lower == L"false")
        return false;
    if (rule == BoolRule::Strict)
        return ParseIntegerText(raw) == 1;
    int32_t v = 0;
    return ParseInt(text, v) && v == 1;
}

bool GetNodeBool(const CDomNode& node)
{
    return node ? BoolFromText(GetNodeText(node), BoolRule::Lenient) : false;
}

int32_t GetNodeBoolInt(const CDomNode& node)
{
    return GetNodeBool(node) ? 1 : 0;
}

int32_t GetNodeInt(const CDomNode& node)
{
    int32_t v = 0;
    if (!node || !ParseInt(GetNodeText(node), v))
        return 0;
    return v;
}

// Reads a 32-bit value with an optional sign; a negative number wraps modulo 2^32, so "-1" gives
// 4294967295.
bool NumberFromText(const std::wstring& raw, uint32_t& value, bool skipLeadingWhiteSpace)
{
    size_t first = 0;
    while (skipLeadingWhiteSpace && first < raw.size() && std::iswspace(static_cast<wint_t>(raw[first])))
        ++first;
    const std::wstring text = raw.substr(first);
    const bool negative = !text.empty() && text[0] == L'-';
    const bool signed_ = negative || (!text.empty() && text[0] == L'+');
    // Zeros after a sign go as well, so no text is ever read as octal.
    const std::wstring rest = SkipLeadingZeros(signed_ ? text.substr(1) : text);
    // Nothing but zeros, or no text at all, counts as zero: "" and "-0" succeed, while a sign
    // alone fails.
    if (rest.empty()) {
        value = 0;
        return !signed_ || text.size() > 1;
    }
    // Digits (or the 0x prefix) must follow at once: no second sign, no blank.
    if (!std::iswxdigit(static_cast<wint_t>(rest[0])))
        return false;
    wchar_t* end = nullptr;
    errno = 0;
    const unsigned long long v = std::wcstoull(rest.c_str(), &end, 0);
    if (end == rest.c_str() || *end != L'\0' || errno == ERANGE || v > UINT32_MAX)
        return false;
    value = negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(v)) : static_cast<uint32_t>(v);
    return true;
}

uint32_t GetNodeNumber(const CDomNode& node)
{
    uint32_t v = 0;
    if (!node || !NumberFromText(GetNodeText(node), v))
        return 0;
    return v;
}

double GetNodeDouble(const CDomNode& node)
{
    return node ? ParseNumberText(GetNodeText(node)) : 0.0;
}

double ParseNumberText(const std::wstring& text)
{
    double value = 0.0;
    return TryParseNumberText(text, value) ? value : 0.0;
}

// Leaves value untouched on failure, which lets a caller tell a real zero from bad text;
// ParseNumberText returns 0.0 for both.
bool TryParseNumberText(const std::wstring& text, double& value)
{
    if (text.empty())
        return false;
    const std::wstring rest = SkipLeadingZeros(text);
    // The zero before a decimal point goes too: "0.5" is parsed as ".5", with the same result.
    if (rest.empty()) {
        value = 0.0;
        return true;
    }
    wchar_t* end = nullptr;
    const double v = std::wcstod(rest.c_str(), &end);
    // wcstod accepts "inf" and "nan" and returns infinity on overflow; the finite test refuses
    // them.
    if (end == rest.c_str() || *end != L'\0' || !std::isfinite(v) || std::fabs(v) > DBL_MAX)
        return false;
    value = v;
    return true;
}

int32_t ParseIntegerText(const std::wstring& text)
{
    int32_t value = 0;
    ParseIntegerTextStatus(text, 0, value);
    return value;
}

// Returns 0 for success, 1 for text that isn't wholly a number and 2 for empty text; value is 0 in
// both failures. The base matters for "0x10": base 0 reads 16, base 10 stops at the x and returns
// 1.
int ParseIntegerTextStatus(const std::wstring& text, int base, int32_t& value)
{
    value = 0;
    if (text.empty())
        return 2;
    const std::wstring rest = SkipLeadingZeros(text);
    if (rest.empty())
        return 0;
    wchar_t* end = nullptr;
    errno = 0;
    const long long v = std::wcstoll(rest.c_str(), &end, base);
    if (end == rest.c_str() || *end != L'\0')
        return 1;
    // Out-of-range numbers are clamped and still count as success: "3000000000" gives 2147483647.
    // wcstoll itself stops at the 64-bit limits, so longer numbers end up at the same bounds.
    value = static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    return 0;
}

} // namespace xml
