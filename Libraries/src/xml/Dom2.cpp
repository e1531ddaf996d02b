#include <xml/Dom2.h>

#include <env/ContextScope.h>
#include <plat/Text.h>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace xml::dom2 {

std::wstring ToWide(const XMLCh* text)
{
    return text ? plat::text::FromUtf16(std::u16string_view(text)) : std::wstring();
}

std::u16string ToXml(const std::wstring& text)
{
    return plat::text::ToUtf16(text);
}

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
    void doctypeDecl(const xc::DTDElementDecl& /*root*/, const XMLCh* const /*publicId*/,
                     const XMLCh* const /*systemId*/, const bool /*hasIntSubset*/,
                     const bool /*hasExtSubset*/) override
    {
        const xc::Locator* where = getScanner()->getLocator();
        const XMLCh* document = where ? where->getSystemId() : nullptr;
        const std::u16string message = ToXml(ToWide(document) + CServiceParser::kDoctypeRefused);
        throw xc::SAXParseException(message.c_str(), where ? where->getPublicId() : nullptr, document,
                                    where ? where->getLineNumber() : 0, where ? where->getColumnNumber() : 0);
    }
};

} // namespace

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
    m_parser->setDisableDefaultEntityResolution(true);
    m_parser->setSecurityManager(m_security.get());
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

xc::DOMDocument* ParseText(xc::XercesDOMParser& parser, const std::string& text, const std::string& name)
{
    const std::string bytes = text;
    const xc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), name.c_str(),
                                       false);
    parser.resetDocumentPool();
    parser.parse(source);
    xc::DOMDocument* document = parser.getDocument();
    if (!document)
        throw env::CExceptionUser(L"Can't create index", L"", L"Dom2.cpp", 43);
    return document;
}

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

std::shared_ptr<xc::DOMNodeIterator> ElementIterator(xc::DOMDocument* document, xc::DOMNode* root,
                                                     xc::DOMNodeFilter* filter)
{
    if (!document || !root)
        return {};
    return std::shared_ptr<xc::DOMNodeIterator>(
        document->createNodeIterator(root, xc::DOMNodeFilter::SHOW_ELEMENT, filter, false),
        [](xc::DOMNodeIterator* it) {
            if (it)
                it->release();
        });
}

} // namespace

xc::DOMElement* FindFirstElement(xc::DOMDocument* document, xc::DOMNode* root, const std::wstring& name)
{
    CNodeNameFilter filter(name);
    const auto nodes = ElementIterator(document, root, &filter);
    return nodes ? static_cast<xc::DOMElement*>(nodes->nextNode()) : nullptr;
}

xc::DOMNodeFilter::FilterAction CNodeNameFilter::acceptNode(const xc::DOMNode* node) const
{
    return node && ToWide(node->getNodeName()) == m_name ? FILTER_ACCEPT : FILTER_REJECT;
}

CElementsByName::CElementsByName(xc::DOMDocument* document, xc::DOMNode* root, const std::wstring& name)
    : m_document(document), m_root(root), m_filter(std::make_unique<CNodeNameFilter>(name))
{
}

CElementsByName::iterator CElementsByName::begin() const
{
    iterator it;
    it.m_nodes = ElementIterator(m_document, m_root, m_filter.get());
    if (it.m_nodes)
        it.m_current = static_cast<xc::DOMElement*>(it.m_nodes->nextNode());
    if (!it.m_current)
        it.m_nodes.reset();
    return it;
}

CElementsByName::iterator& CElementsByName::iterator::operator++()
{
    m_current = m_nodes ? static_cast<xc::DOMElement*>(m_nodes->nextNode()) : nullptr;
    if (!m_current)
        m_nodes.reset();
    return *this;
}

const xc::DOMAttr* CAttributes::Find(const std::wstring& name) const
{
    if (!m_map)
        return nullptr;
    const std::u16string key = ToXml(name);
    return static_cast<const xc::DOMAttr*>(m_map->getNamedItem(key.c_str()));
}

std::wstring GetValue(const xc::DOMAttr* attribute)
{
    return attribute ? ToWide(attribute->getValue()) : std::wstring();
}

std::wstring GetText(const xc::DOMNode* node)
{
    return node ? ToWide(node->getTextContent()) : std::wstring();
}

} // namespace xml::dom2
