/*
 * Parses XML into Xerces documents and reads elements, attributes and text from them as wide
 * strings. ParseFile and ParseText run a given parser and return a document that the parser still
 * owns; the lookups then walk that tree and hand out pointers into it, which last only as long as
 * the document. Strings cross between wide text and UTF-16 through ToWide and ToXml. Xerces has to
 * be initialized, as a CXercesScope does, before a parser is built and until the last one is gone.
 */
#include <xml/Dom2.h>

#include <env/ContextScope.h>
#include <plat/Text.h>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <vector>

namespace xml::dom2 {

// Null becomes an empty string here because a string view built from a null pointer is undefined;
// callers pass on whatever Xerces returns without testing it.
std::wstring ToWide(const XMLCh* text)
{
    return text ? plat::text::FromUtf16(std::u16string_view(text)) : std::wstring();
}

std::u16string ToXml(const std::wstring& text)
{
    return plat::text::ToUtf16(text);
}

// Xerces counts its Initialize calls, so scopes may nest; the library is torn down by the
// Terminate that matches the first Initialize.
CXercesScope::CXercesScope()
{
    xc::XMLPlatformUtils::Initialize();
}

CXercesScope::~CXercesScope()
{
    xc::XMLPlatformUtils::Terminate();
}

namespace {

// Stops at the document type declaration, before its internal subset (and
// any entity declared there) is read.
class CNoDoctypeParser : public xc::XercesDOMParser {
public:
    // The exception leaves through parse() to the code that started it, so no document is returned
    // for such input.
    void doctypeDecl(const xc::DTDElementDecl& /*root*/, const XMLCh* const /*publicId*/,
                     const XMLCh* const /*systemId*/, const bool /*hasIntSubset*/,
                     const bool /*hasExtSubset*/) override
    {
        // Without a locator the message is the refusal text alone, with null ids and line and
        // column 0.
        const xc::Locator* where = getScanner()->getLocator();
        const XMLCh* document = where ? where->getSystemId() : nullptr;
        const std::u16string message = ToXml(ToWide(document) + CServiceParser::kDoctypeRefused);
        throw xc::SAXParseException(message.c_str(), where ? where->getPublicId() : nullptr, document,
                                    where ? where->getLineNumber() : 0, where ? where->getColumnNumber() : 0);
    }
};

} // namespace

// The parser gets plain pointers to the security manager and the error handler and does not own
// them, so both must outlive it.
CServiceParser::CServiceParser()
    : m_security(std::make_unique<xc::SecurityManager>()), m_errors(std::make_unique<xc::HandlerBase>()),
      m_parser(std::make_unique<CNoDoctypeParser>())
{
    m_security->setEntityExpansionLimit(kEntityExpansionLimit);
    m_parser->setValidationScheme(xc::XercesDOMParser::Val_Never);
    m_parser->setDoNamespaces(true);
    m_parser->setDoSchema(false);
    m_parser->setLoadSchema(false);
    m_parser->setLoadExternalDTD(false);
    // External entities are not fetched by the parser's built-in resolution; loading external DTDs
    // is a separate switch, set above.
    m_parser->setDisableDefaultEntityResolution(true);
    m_parser->setSecurityManager(m_security.get());
    // HandlerBase throws on a fatal error and ignores warnings and plain errors, so malformed XML
    // ends parse() with an exception.
    m_parser->setErrorHandler(m_errors.get());
}

CServiceParser::~CServiceParser()
{
    // The parser goes first: it holds its documents and uses the others.
    m_parser.reset();
}

xc::DOMDocument* ParseFile(xc::XercesDOMParser& parser, const std::wstring& path)
{
    const std::string name = plat::text::ToUtf8(path);
    parser.parse(name.c_str());
    xc::DOMDocument* document = parser.getDocument();
    if (!document)
        throw env::CExceptionUser(L"Can't create index", L"", L"Dom2.cpp", 53);
    return document;
}

// The name serves as the system id of the text, which is what error positions refer to.
xc::DOMDocument* ParseText(xc::XercesDOMParser& parser, const std::string& text, const std::string& name)
{
    const std::string bytes = text;
    // The final false means the source does not adopt the buffer but reads it in place, so bytes
    // must live until parse() has returned.
    const xc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), name.c_str(),
                                       false);
    // Frees the documents this parser still owns: pointers from an earlier ParseText or ParseFile
    // on the same parser are invalid after this.
    parser.resetDocumentPool();
    parser.parse(source);
    xc::DOMDocument* document = parser.getDocument();
    if (!document)
        throw env::CExceptionUser(L"Can't create index", L"", L"Dom2.cpp", 43);
    return document;
}

// Searches the whole document by qualified name, prefix included. No match gives null, while two
// or more throw, so callers must test the result.
xc::DOMElement* GetSingleElement(xc::DOMDocument* document, const std::wstring& name)
{
    env::CContextScope scope(L"Reading XML node", env::FormatNamedValue(L"name", name), L"Dom2.cpp", 101);
    const std::u16string tag = ToXml(name);
    xc::DOMNodeList* elements = document->getElementsByTagName(tag.c_str());
    const XMLSize_t count = elements ? elements->getLength() : 0;
    if (count == 0)
        return nullptr;
    if (count > 1)
        throw env::CExceptionUser(L"Couldn't understand XML", L"Expected only one element", L"Dom2.cpp", 109);
    return static_cast<xc::DOMElement*>(elements->item(0));
}

namespace {

// The type test matters because other nodes have names too: a processing instruction's name is its
// target, which may be the same word.
bool IsElementNamed(const xc::DOMNode* node, const std::u16string& name)
{
    const XMLCh* text = node->getNodeName();
    return node->getNodeType() == xc::DOMNode::ELEMENT_NODE && text && std::u16string_view(text) == name;
}

// Calls found with each element of the name in root's subtree, root
// included, in document order, until it returns false. A plain walk over
// first children and next siblings: catalogues of many cells are searched
// thousands of times, and the DOM's node iterators (and its way up to a
// parent) cost far more per node.
template <class Found>
void ForEachElementNamed(xc::DOMNode* root, const std::u16string& name, Found&& found)
{
    if (!root)
        return;
    if (IsElementNamed(root, name) && !found(static_cast<xc::DOMElement*>(root)))
        return;
    std::vector<xc::DOMNode*> pending; // the next sibling of each open level
    xc::DOMNode* node = root->getFirstChild();
    // With b (holding c) and then d under the root, the walk takes b, pushes d, takes c, runs out
    // of siblings and pops d. A last child with children pushes null, which is popped and passed
    // over. The root's own siblings are never pushed, so the walk stays in its subtree.
    while (node || !pending.empty()) {
        if (!node) {
            node = pending.back();
            pending.pop_back();
            continue;
        }
        if (IsElementNamed(node, name) && !found(static_cast<xc::DOMElement*>(node)))
            return;
        if (xc::DOMNode* child = node->getFirstChild()) {
            pending.push_back(node->getNextSibling());
            node = child;
        } else {
            node = node->getNextSibling();
        }
    }
}

} // namespace

// The search covers root's subtree only; document is just tested for null. Root itself is returned
// if it has the name.
xc::DOMElement* FindFirstElement(xc::DOMDocument* document, xc::DOMNode* root, const std::wstring& name)
{
    xc::DOMElement* first = nullptr;
    if (document)
        ForEachElementNamed(root, ToXml(name), [&](xc::DOMElement* element) {
            first = element;
            return false;
        });
    return first;
}

// For a node iterator, rejecting a node still lets its children be visited; a tree walker would
// drop the whole subtree.
xc::DOMNodeFilter::FilterAction CNodeNameFilter::acceptNode(const xc::DOMNode* node) const
{
    return node && IsElementNamed(node, m_xmlName) ? FILTER_ACCEPT : FILTER_REJECT;
}

CElementsByName::CElementsByName(xc::DOMDocument* document, xc::DOMNode* root, const std::wstring& name)
    : m_document(document), m_root(root), m_name(ToXml(name))
{
}

// The whole search runs here and its result is kept as a list, so later steps do not walk the
// tree, and elements added meanwhile are not seen. Each call searches anew.
CElementsByName::iterator CElementsByName::begin() const
{
    iterator it;
    if (!m_document)
        return it;
    auto found = std::make_shared<std::vector<xc::DOMElement*>>();
    ForEachElementNamed(m_root, m_name, [&](xc::DOMElement* element) {
        found->push_back(element);
        return true;
    });
    if (found->empty())
        return it;
    it.m_found = std::move(found);
    it.m_current = it.m_found->front();
    return it;
}

CElementsByName::iterator& CElementsByName::iterator::operator++()
{
    // The list is tested before the index moves, so stepping a finished iterator again changes
    // nothing.
    if (m_found && ++m_at < m_found->size()) {
        m_current = (*m_found)[m_at];
    } else {
        m_current = nullptr;
        m_found.reset();
    }
    return *this;
}

// The name is matched as written in the XML, prefix included; a missing map or attribute gives
// null.
const xc::DOMAttr* CAttributes::Find(const std::wstring& name) const
{
    if (!m_map)
        return nullptr;
    const std::u16string key = ToXml(name);
    return static_cast<const xc::DOMAttr*>(m_map->getNamedItem(key.c_str()));
}

// A missing attribute and an empty one both give an empty string; Find tells them apart.
std::wstring GetValue(const xc::DOMAttr* attribute)
{
    return attribute ? ToWide(attribute->getValue()) : std::wstring();
}

// For an element this joins the text of all its descendants, leaving out comments and processing
// instructions.
std::wstring GetText(const xc::DOMNode* node)
{
    return node ? ToWide(node->getTextContent()) : std::wstring();
}

} // namespace xml::dom2
