// The few Xerces-C DOM operations the chart update service's readers use:
// parsing a file or a text into a document, finding the one element of a
// name, finding or walking the elements of a name below a node, and reading
// attribute values and element text. Also the one parser set-up for every
// document that comes from the service, and the exceptions the readers turn
// Xerces-C's own into.
#pragma once

#include <env/Exception.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>

#include <memory>
#include <string>
#include <vector>

namespace xml::dom2 {

namespace xc = XERCES_CPP_NAMESPACE;

// Xerces-C's process-wide initialisation, counted: Initialize on
// construction, Terminate on destruction, in pairs.
class CXercesScope {
public:
    CXercesScope();
    ~CXercesScope();
    CXercesScope(const CXercesScope&) = delete;
    CXercesScope& operator=(const CXercesScope&) = delete;
};

// A DOM parser for a document from outside: never validating, namespaces on,
// no external DTD loaded, no external entity resolved (neither by the parser
// nor by a resolver), entity expansion bounded by a security manager, and
// fatal errors thrown as SAX parse exceptions (warnings and recoverable
// errors ignored). The service's documents need no document type, and an
// internal subset is where entities that expand beyond any memory are
// declared: a DOCTYPE ends the parse at once with a SAX parse exception
// naming the document (kDoctypeRefused). Made inside a CXercesScope.
class CServiceParser {
public:
    CServiceParser();
    ~CServiceParser();
    CServiceParser(const CServiceParser&) = delete;
    CServiceParser& operator=(const CServiceParser&) = delete;

    xc::XercesDOMParser& Get() { return *m_parser; }

    // Internal entities may expand to at most this many entity references
    // per document.
    static constexpr XMLSize_t kEntityExpansionLimit = 10000;
    // What the refusal of a document type says, after the document's name.
    static constexpr const wchar_t* kDoctypeRefused = L": a document type declaration is not accepted";

private:
    std::unique_ptr<xc::SecurityManager> m_security;
    std::unique_ptr<xc::HandlerBase> m_errors;
    std::unique_ptr<xc::XercesDOMParser> m_parser;
};

// The parser's document for the file; "Can't create index" (Dom2.cpp, 53)
// when it yields none. The parser's own exceptions pass through.
xc::DOMDocument* ParseFile(xc::XercesDOMParser& parser, const std::wstring& path);
// The same for a text of bytes (kept unchanged during the parse; the
// parser's earlier documents are released first); line 43. The name is the
// document's in what the parser's errors say.
xc::DOMDocument* ParseText(xc::XercesDOMParser& parser, const std::string& text,
                           const std::string& name = "Xerces_Dom_Item");

// The document's one element of the name, or null when it has none; two or
// more throw env::CExceptionUser "Couldn't understand XML" / "Expected only
// one element" (Dom2.cpp, 109) inside the context "Reading XML node".
xc::DOMElement* GetSingleElement(xc::DOMDocument* document, const std::wstring& name);

// The first element of the name in document order within root's subtree,
// root included; null when there is none.
xc::DOMElement* FindFirstElement(xc::DOMDocument* document, xc::DOMNode* root, const std::wstring& name);

std::u16string ToXml(const std::wstring& text);

// Accepts the nodes whose name equals the filter's, case-sensitively.
class CNodeNameFilter : public xc::DOMNodeFilter {
public:
    explicit CNodeNameFilter(std::wstring name) : m_name(std::move(name)), m_xmlName(ToXml(m_name)) {}
    FilterAction acceptNode(const xc::DOMNode* node) const override;

private:
    std::wstring m_name;
    std::u16string m_xmlName;
};

// The elements of one name within root's subtree in document order, root
// included when it has the name.
class CElementsByName {
public:
    CElementsByName(xc::DOMDocument* document, xc::DOMNode* root, const std::wstring& name);

    class iterator {
    public:
        iterator() = default;
        xc::DOMElement* operator*() const { return m_current; }
        iterator& operator++();
        bool operator==(const iterator& other) const { return m_current == other.m_current; }
        bool operator!=(const iterator& other) const { return m_current != other.m_current; }

    private:
        friend class CElementsByName;
        // The elements found, taken when the walk begins.
        std::shared_ptr<const std::vector<xc::DOMElement*>> m_found;
        size_t m_at = 0;
        xc::DOMElement* m_current = nullptr;
    };

    iterator begin() const;
    iterator end() const { return {}; }

private:
    xc::DOMDocument* m_document;
    xc::DOMNode* m_root;
    std::u16string m_name;
};

// A node's attributes (not owned).
class CAttributes {
public:
    explicit CAttributes(const xc::DOMNode* node) : m_map(node ? node->getAttributes() : nullptr) {}
    // The attribute of the name, or null.
    const xc::DOMAttr* Find(const std::wstring& name) const;

private:
    const xc::DOMNamedNodeMap* m_map;
};

// The attribute's value; empty for none.
std::wstring GetValue(const xc::DOMAttr* attribute);
// The node's text content (all text below it); empty for none.
std::wstring GetText(const xc::DOMNode* node);

// Xerces-C texts and ours.
std::wstring ToWide(const XMLCh* text);
std::u16string ToXml(const std::wstring& text);

} // namespace xml::dom2

namespace xml {

// Xerces-C's exceptions as the readers throw them on: each keeps its
// message as the detail, with the reader's source file and line.
class CExceptionXercesBase : public env::CExceptionBase {
public:
    CExceptionXercesBase(std::wstring detail, std::wstring sourceFile, int line)
        : m_detail(std::move(detail)), m_sourceFile(std::move(sourceFile)), m_line(line)
    {
    }
    std::wstring GetDetail() const override { return m_detail; }
    std::wstring GetSourceFile() const override { return m_sourceFile; }
    int GetSourceLine() const override { return m_line; }

private:
    std::wstring m_detail;
    std::wstring m_sourceFile;
    int m_line;
};

class CExceptionXerces : public CExceptionXercesBase {
public:
    using CExceptionXercesBase::CExceptionXercesBase;
    std::wstring GetProblem() const override { return L"Problem with XML"; }
};

class CExceptionXercesDOM : public CExceptionXercesBase {
public:
    using CExceptionXercesBase::CExceptionXercesBase;
    std::wstring GetProblem() const override { return L"XML problem"; }
};

class CExceptionXercesOOM : public CExceptionXercesBase {
public:
    using CExceptionXercesBase::CExceptionXercesBase;
    std::wstring GetProblem() const override { return L"XML out of memory"; }
};

class CExceptionXercesSAX : public CExceptionXercesBase {
public:
    using CExceptionXercesBase::CExceptionXercesBase;
    std::wstring GetProblem() const override { return L"XML parse error"; }
};

// Runs the work and throws Xerces-C's exceptions on as the classes above,
// with the given source file and line.
template <class Work>
auto ConvertXercesExceptions(const std::wstring& sourceFile, int line, Work&& work) -> decltype(work())
{
    namespace xc = XERCES_CPP_NAMESPACE;
    try {
        return work();
    } catch (const xc::OutOfMemoryException&) {
        throw CExceptionXercesOOM(L"OutOfMemory", sourceFile, line);
    } catch (const xc::XMLException& e) {
        throw CExceptionXerces(dom2::ToWide(e.getMessage()), sourceFile, line);
    } catch (const xc::DOMException& e) {
        throw CExceptionXercesDOM(dom2::ToWide(e.getMessage()), sourceFile, line);
    } catch (const xc::SAXException& e) {
        throw CExceptionXercesSAX(dom2::ToWide(e.getMessage()), sourceFile, line);
    }
}

} // namespace xml
