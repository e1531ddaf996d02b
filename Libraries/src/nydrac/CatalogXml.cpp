#include <nydrac/Catalog.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <nydrac/NydracDateTime.h>
#include <qvx/ItemsFromString.h>
#include <plat/Text.h>
#include <xml/Dom.h>
#include <xml/Dom2.h>

#include <xercesc/util/BinFileInputStream.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <exception>
#include <memory>

namespace nydrac {
namespace {

namespace dom2 = xml::dom2;

[[noreturn]] void MissingItem(const wchar_t* detail, const wchar_t* sourceFile, int line)
{
    throw env::CExceptionUser(L"Unable to read catalog", detail, sourceFile, line);
}

bool CatalogBool(const std::wstring& text) { return xml::BoolFromText(text, xml::BoolRule::Strict); }

uint32_t CatalogUnsigned(const std::wstring& text)
{
    uint32_t value = 0;
    return xml::NumberFromText(text, value, true) ? value : 0;
}

// What of a catalogue document the reader keeps while it streams: only the
// elements of the names it looks for, each below the nearest such element
// around it (an element of another name is left out, its children kept in
// its place, so a search below a kept element finds what the whole document
// would give), with the text of every element read for its text.
struct SCatalogNode {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    std::wstring text;
    std::vector<SCatalogNode> children;
};

// The names the catalogue's readers look up, and those whose text they read.
bool IsCatalogueTextName(const std::wstring& name)
{
    static const std::set<std::wstring> kNames = {
        L"Id",     L"Name",         L"Description", L"Encrypted",  L"To",       L"Edition",
        L"UpdateNo", L"IsBase",     L"Size",        L"IsWithdrawal", L"Title",  L"Suppressed",
        L"generated_from_catalog", L"Tags", L"Scale", L"Vertices"};
    return kNames.count(name) > 0;
}

bool IsCatalogueName(const std::wstring& name)
{
    static const std::set<std::wstring> kNames = {L"Catalog",  L"Provider", L"Update",   L"TagGroups", L"TagGroup",
                                                  L"TagDefs",  L"TagDef",   L"Cells",    L"Cell",      L"Coverages",
                                                  L"Coverage", L"Versions", L"Version"};
    return kNames.count(name) > 0 || IsCatalogueTextName(name);
}

// Calls found with each node of the name in root's subtree, root included,
// in document order, until it returns false.
template <class Found>
bool ForEachNodeNamed(const SCatalogNode& root, const std::wstring& name, Found&& found)
{
    if (root.name == name && !found(root))
        return false;
    for (const SCatalogNode& child : root.children)
        if (!ForEachNodeNamed(child, name, found))
            return false;
    return true;
}

const SCatalogNode* FirstNode(const SCatalogNode& root, const std::wstring& name)
{
    const SCatalogNode* first = nullptr;
    ForEachNodeNamed(root, name, [&](const SCatalogNode& node) {
        first = &node;
        return false;
    });
    return first;
}

const SCatalogNode& RequiredNode(const SCatalogNode& parent, const wchar_t* name, const wchar_t* detail,
                                 const wchar_t* sourceFile, int line)
{
    const SCatalogNode* node = FirstNode(parent, name);
    if (!node)
        MissingItem(detail, sourceFile, line);
    return *node;
}

std::wstring TextBelow(const SCatalogNode& parent, const wchar_t* name)
{
    const SCatalogNode* node = FirstNode(parent, name);
    return node ? node->text : std::wstring();
}

const std::wstring* FindAttribute(const SCatalogNode& node, const wchar_t* name)
{
    for (const auto& [key, value] : node.attributes)
        if (key == name)
            return &value;
    return nullptr;
}

std::wstring AttributeValue(const SCatalogNode& node, const wchar_t* name)
{
    const std::wstring* value = FindAttribute(node, name);
    return value ? *value : std::wstring();
}

STagDef ReadTagDef(const SCatalogNode& node)
{
    STagDef def;
    def.Name = AttributeValue(node, L"Name");
    def.Desc = AttributeValue(node, L"Desc");
    def.ID = AttributeValue(node, L"ID");
    return def;
}

STagGroup ReadTagGroup(const SCatalogNode& node)
{
    STagGroup group;
    group.Name = AttributeValue(node, L"Name");
    group.Desc = AttributeValue(node, L"Desc");
    if (const SCatalogNode* defs = FirstNode(node, L"TagDefs"))
        ForEachNodeNamed(*defs, L"TagDef", [&](const SCatalogNode& defNode) {
            STagDef def = ReadTagDef(defNode);
            group.TagDefs[def.ID] = def;
            return true;
        });
    return group;
}

CEncCellVersion ReadCellVersion(const SCatalogNode& node)
{
    constexpr const wchar_t* kSource = L"EncCellVersion";
    CEncCellVersion version;
    version.Edition = xml::ParseIntegerText(
        RequiredNode(node, L"Edition", L"Expected edition node in catalog xml", kSource, 21).text);
    version.UpdateNo = xml::ParseIntegerText(
        RequiredNode(node, L"UpdateNo", L"Expected update node in catalog xml", kSource, 26).text);
    version.IsBase = CatalogBool(RequiredNode(node, L"IsBase", L"Expected base node in catalog xml", kSource, 31).text);
    version.Size =
        xml::ParseIntegerText(RequiredNode(node, L"Size", L"Expected size node in catalog xml", kSource, 36).text);
    version.IsWithdrawal = CatalogBool(
        RequiredNode(node, L"IsWithdrawal", L"Expected withdrawal node in catalog xml", kSource, 41).text);
    return version;
}

CEncCell ReadCell(const SCatalogNode& node)
{
    constexpr const wchar_t* kSource = L"EncCell";
    CEncCell cell;
    cell.Name = RequiredNode(node, L"Name", L"Expected name node in catalog xml", kSource, 21).text;
    cell.Title = TextBelow(node, L"Title");
    cell.Suppressed = CatalogBool(TextBelow(node, L"Suppressed"));
    const SCatalogNode& coverages =
        RequiredNode(node, L"Coverages", L"Expected coverages node in catalog xml", kSource, 33);
    cell.GeneratedFromCatalog = CatalogBool(TextBelow(coverages, L"generated_from_catalog"));
    for (const std::wstring& tag : qvx::SplitString(TextBelow(node, L"Tags"), L",", 1))
        cell.Tags.insert(tag);
    cell.Scale = CatalogUnsigned(TextBelow(node, L"Scale"));
    ForEachNodeNamed(coverages, L"Coverage", [&](const SCatalogNode& coverage) {
        cell.Coverages.push_back(ItemsFromString(ReplaceLineBreaksWithBlanks(TextBelow(coverage, L"Vertices"))));
        return true;
    });
    if (const SCatalogNode* versions = FirstNode(node, L"Versions"))
        ForEachNodeNamed(*versions, L"Version", [&](const SCatalogNode& version) {
            cell.Versions.push_back(ReadCellVersion(version));
            return true;
        });
    return cell;
}

// The first Id, Name, Description and Encrypted texts below a provider.
template <class TextOf>
void ReadProviderTexts(SProvider& provider, TextOf&& textOf)
{
    provider.Id = textOf(L"Id");
    provider.Name = textOf(L"Name");
    provider.Description = textOf(L"Description");
    provider.Encrypted = CatalogBool(textOf(L"Encrypted"));
}

[[noreturn]] void CatalogueTooLarge(const std::wstring& document, const std::wstring& what)
{
    throw env::CExceptionUser(L"Catalogue too large", document + L": " + what, L"Catalog", 120);
}

// Streams a catalogue document: the cells are read one by one as each ends
// and only their model is kept; the rest of the catalogue element is kept
// in the reader's own small tree until the document ends. A document type
// ends the parse at once, as it does for every document from the service.
class CCatalogueHandler : public xc::DefaultHandler {
public:
    explicit CCatalogueHandler(std::wstring document) : m_document(std::move(document)) {}

    void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                      const xc::Attributes& attributes) override
    {
        if (++m_elements > CCatalog::kMaxElements)
            CatalogueTooLarge(m_document, L"more than " + std::to_wstring(CCatalog::kMaxElements) + L" elements");
        if (m_open.size() >= CCatalog::kMaxDepth)
            CatalogueTooLarge(m_document, L"elements nested more than " + std::to_wstring(CCatalog::kMaxDepth) + L" deep");
        std::wstring name = dom2::ToWide(qname);
        SOpen open;
        if (name == L"Catalog") {
            if (++m_catalogues == 1) {
                m_catalogue.name = name;
                ReadAttributes(m_catalogue, attributes);
                open.node = &m_catalogue;
                open.inCatalogue = true;
            }
        } else if (!m_open.empty() && m_open.back().inCatalogue) {
            open.inCatalogue = true;
            open.collects = m_open.back().collects;
            SOpen& around = m_open.back();
            if (around.node && IsCatalogueName(name)) {
                if (++m_kept > CCatalog::kMaxElements / 16)
                    CatalogueTooLarge(m_document, L"more than " + std::to_wstring(CCatalog::kMaxElements / 16) +
                                                      L" elements in one cell or outside the cells");
                // Only the innermost open kept node gets children, so the
                // nodes of the open path stay where they are.
                SCatalogNode& node = around.node->children.emplace_back();
                node.name = name;
                ReadAttributes(node, attributes);
                open.node = &node;
                open.collects = open.collects || IsCatalogueTextName(name);
                const bool firstCells = name == L"Cells" && !m_cellsSeen;
                m_cellsSeen = m_cellsSeen || firstCells;
                open.inCells = around.inCells || firstCells;
                open.cellDepth = around.cellDepth + (name == L"Cell" && open.inCells ? 1 : 0);
            } else {
                open.node = around.node;
                open.passThrough = true;
                open.inCells = around.inCells;
                open.cellDepth = around.cellDepth;
            }
        }
        m_open.push_back(open);
    }

    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override
    {
        const SOpen closed = m_open.back();
        m_open.pop_back();
        if (!closed.node || closed.passThrough || m_open.empty())
            return;
        SOpen& around = m_open.back();
        if (closed.collects && around.collects && around.node) {
            AppendText(*around.node, closed.node->text.data(), closed.node->text.size());
        }
        if (closed.cellDepth == 1 && around.cellDepth == 0) {
            // An outermost cell ends: it and the cells inside it are read in
            // document order, and none of it is kept.
            SCatalogNode& parent = *around.node;
            ForEachNodeNamed(parent.children.back(), L"Cell", [&](const SCatalogNode& cell) {
                ReadOneCell(cell);
                return true;
            });
            m_kept -= CountNodes(parent.children.back());
            m_heldCharacters -= CountCharacters(parent.children.back());
            parent.children.pop_back();
        }
    }

    void characters(const XMLCh* const chars, const XMLSize_t length) override
    {
        if (m_open.empty() || !m_open.back().collects || !m_open.back().node)
            return;
        const std::wstring text = plat::text::FromUtf16(std::u16string_view(chars, length));
        AppendText(*m_open.back().node, text.data(), text.size());
    }

    // A document type is refused before its internal subset is read.
    void startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const) override
    {
        const std::u16string message = dom2::ToXml(m_document + dom2::CServiceParser::kDoctypeRefused);
        throw xc::SAXParseException(message.c_str(), m_locator ? m_locator->getPublicId() : nullptr,
                                    m_locator ? m_locator->getSystemId() : nullptr,
                                    m_locator ? m_locator->getLineNumber() : 0,
                                    m_locator ? m_locator->getColumnNumber() : 0);
    }

    void setDocumentLocator(const xc::Locator* const locator) override { m_locator = locator; }
    // A malformed document is named with where it breaks.
    void fatalError(const xc::SAXParseException& e) override
    {
        const std::u16string message =
            dom2::ToXml(m_document + L", line " + std::to_wstring(e.getLineNumber()) + L", column " +
                        std::to_wstring(e.getColumnNumber()) + L": " + dom2::ToWide(e.getMessage()));
        throw xc::SAXParseException(message.c_str(), e.getPublicId(), e.getSystemId(), e.getLineNumber(),
                                    e.getColumnNumber());
    }
    void error(const xc::SAXParseException&) override {}
    void warning(const xc::SAXParseException&) override {}

    // After the parse: the catalogue's items, checked in the order the
    // model needs them, then the first cell that failed to read.
    void Finish(int32_t& version, SProvider& provider, pvc::CDateTime& update,
                std::map<std::wstring, STagGroup>& tagGroups, std::set<CEncCell>& cells)
    {
        constexpr const wchar_t* kSource = L"Catalog";
        if (m_catalogues == 0)
            MissingItem(L"Expected Catalog node in catalog xml", kSource, 76);
        if (m_catalogues > 1) {
            env::CContextScope scope(L"Reading XML node", env::FormatNamedValue(L"name", L"Catalog"), L"Dom2.cpp", 101);
            throw env::CExceptionUser(L"Couldn't understand XML", L"Expected only one element", L"Dom2.cpp", 109);
        }
        const std::wstring* versionText = FindAttribute(m_catalogue, L"Version");
        if (!versionText)
            MissingItem(L"Expected version in catalog xml", kSource, 80);
        version = xml::ParseIntegerText(*versionText);
        const SCatalogNode& providerNode =
            RequiredNode(m_catalogue, L"Provider", L"Expected provider node in catalog xml", kSource, 85);
        ReadProviderTexts(provider, [&](const wchar_t* name) { return TextBelow(providerNode, name); });
        const SCatalogNode& updateNode =
            RequiredNode(m_catalogue, L"Update", L"Expected update node in catalog xml", kSource, 90);
        const std::wstring to = TextBelow(updateNode, L"To");
        update = to.empty() ? pvc::CDateTime() : ParseDateTime(to);
        if (const SCatalogNode* groups = FirstNode(m_catalogue, L"TagGroups"))
            ForEachNodeNamed(*groups, L"TagGroup", [&](const SCatalogNode& node) {
                STagGroup group = ReadTagGroup(node);
                tagGroups[group.Name] = group;
                return true;
            });
        if (!m_cellsSeen)
            MissingItem(L"Expected cells node in catalog xml", kSource, 107);
        if (m_cellFailure)
            std::rethrow_exception(m_cellFailure);
        cells = std::move(m_readCells);
    }

private:
    struct SOpen {
        SCatalogNode* node = nullptr; // the kept node this element's children go below
        bool passThrough = false;     // an element of another name, not kept itself
        bool inCatalogue = false;
        bool collects = false; // its text is read (or an element around it is)
        bool inCells = false;
        int cellDepth = 0;
    };

    void ReadAttributes(SCatalogNode& node, const xc::Attributes& attributes)
    {
        for (XMLSize_t i = 0; i < attributes.getLength(); ++i) {
            auto& [name, value] = node.attributes.emplace_back(dom2::ToWide(attributes.getQName(i)),
                                                              dom2::ToWide(attributes.getValue(i)));
            Hold(name.size() + value.size());
        }
    }

    static size_t CountNodes(const SCatalogNode& node)
    {
        size_t count = 1;
        for (const SCatalogNode& child : node.children)
            count += CountNodes(child);
        return count;
    }

    // The characters of a node and its subtree's texts and attributes.
    static size_t CountCharacters(const SCatalogNode& node)
    {
        size_t count = node.text.size();
        for (const auto& [name, value] : node.attributes)
            count += name.size() + value.size();
        for (const SCatalogNode& child : node.children)
            count += CountCharacters(child);
        return count;
    }

    // Counts characters about to be kept in the tree, which holds the
    // catalogue element outside the cells and the cell being read: each
    // text is bounded on its own, and all of them together too, so many
    // texts just under the bound cannot hold a document's worth.
    void Hold(size_t characters)
    {
        if (characters > CCatalog::kMaxHeldText - m_heldCharacters)
            CatalogueTooLarge(m_document, L"more than " + std::to_wstring(CCatalog::kMaxHeldText) +
                                              L" characters of text in one cell and outside the cells");
        m_heldCharacters += characters;
    }

    void AppendText(SCatalogNode& node, const wchar_t* text, size_t length)
    {
        if (length > CCatalog::kMaxTextLength - node.text.size())
            CatalogueTooLarge(m_document, L"the text of " + node.name + L" is longer than " +
                                              std::to_wstring(CCatalog::kMaxTextLength) + L" characters");
        Hold(length);
        node.text.append(text, length);
    }

    void ReadOneCell(const SCatalogNode& node)
    {
        if (m_cellFailure)
            return;
        try {
            m_readCells.insert(ReadCell(node)); // a later cell of the same name is dropped
        } catch (const env::CExceptionUser&) {
            // Told once the document has been read whole, after what the
            // catalogue element itself lacks.
            m_cellFailure = std::current_exception();
            return;
        }
        if (m_readCells.size() > CCatalog::kMaxCells)
            CatalogueTooLarge(m_document, L"more than " + std::to_wstring(CCatalog::kMaxCells) + L" cells");
    }

    std::wstring m_document;
    const xc::Locator* m_locator = nullptr;
    uint64_t m_elements = 0;
    size_t m_kept = 0;
    size_t m_heldCharacters = 0; // of the texts and attributes in the tree
    int m_catalogues = 0;
    SCatalogNode m_catalogue;
    bool m_cellsSeen = false; // the first Cells element of the catalogue, whose cells are read
    std::vector<SOpen> m_open;
    std::set<CEncCell> m_readCells;
    std::exception_ptr m_cellFailure;
};

// The parse, set up as for every document from the service: not
// validating, namespaces on, nothing outside loaded or resolved, entity
// expansion bounded.
void StreamCatalogue(const xc::InputSource& source, CCatalogueHandler& handler)
{
    // Made first so that it outlasts the reader, which keeps a pointer to it.
    xc::SecurityManager security;
    security.setEntityExpansionLimit(dom2::CServiceParser::kEntityExpansionLimit);
    const std::unique_ptr<xc::SAX2XMLReader> reader(xc::XMLReaderFactory::createXMLReader());
    reader->setFeature(xc::XMLUni::fgSAX2CoreValidation, false);
    reader->setFeature(xc::XMLUni::fgSAX2CoreNameSpaces, true);
    reader->setFeature(xc::XMLUni::fgXercesSchema, false);
    reader->setFeature(xc::XMLUni::fgXercesLoadSchema, false);
    reader->setFeature(xc::XMLUni::fgXercesLoadExternalDTD, false);
    reader->setFeature(xc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
    reader->setProperty(xc::XMLUni::fgXercesSecurityManager, &security);
    reader->setContentHandler(&handler);
    reader->setErrorHandler(&handler);
    reader->setLexicalHandler(&handler);
    reader->parse(source);
}

// A catalogue file read under the name the user knows it by.
class CCatalogueFileSource : public xc::InputSource {
public:
    CCatalogueFileSource(const std::wstring& path, const std::wstring& name)
        : m_path(dom2::ToXml(path)), m_name(dom2::ToXml(name))
    {
        setSystemId(m_name.c_str());
    }
    xc::BinInputStream* makeStream() const override
    {
        auto stream = std::make_unique<xc::BinFileInputStream>(m_path.c_str());
        return stream->getIsOpen() ? stream.release() : nullptr;
    }

private:
    std::u16string m_path;
    std::u16string m_name;
};

} // namespace

void SProvider::Read(xc::DOMDocument* document, xc::DOMElement* element)
{
    ReadProviderTexts(*this, [&](const wchar_t* name) {
        return dom2::GetText(dom2::FindFirstElement(document, element, name));
    });
}

void CCatalog::Stream(const xc::InputSource& source, const std::wstring& document)
{
    Clear();
    CCatalogueHandler handler(document);
    xml::ConvertXercesExceptions(L"Catalog", 69, [&] { StreamCatalogue(source, handler); });
    handler.Finish(m_version, m_provider, m_update, m_tagGroups, m_cells);
}

void CCatalog::Read(const std::wstring& path, const std::wstring& shownName)
{
    Clear();
    env::CContextScope scope(L"Trying to read catalog " + path, L"", L"Catalog", 58);
    const dom2::CXercesScope xerces;
    const CCatalogueFileSource source(path, shownName.empty() ? path : shownName);
    Stream(source, shownName.empty() ? path : shownName);
}

void CCatalog::ReadText(const std::string& xml)
{
    Clear();
    env::CContextScope scope(L"Trying to read catalog", L"", L"Catalog", 58);
    const dom2::CXercesScope xerces;
    const xc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "catalogue", false);
    Stream(source, L"catalogue");
}

} // namespace nydrac
