#include <nydrac/Catalog.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <nydrac/NydracDateTime.h>
#include <qvx/ItemsFromString.h>
#include <xml/Dom.h>
#include <xml/Dom2.h>

namespace nydrac {
namespace {

namespace dom2 = xml::dom2;

[[noreturn]] void MissingItem(const wchar_t* detail, const wchar_t* sourceFile, int line)
{
    throw env::CExceptionUser(L"Unable to read catalog", detail, sourceFile, line);
}

xc::DOMElement* Required(xc::DOMDocument* document, xc::DOMNode* parent, const wchar_t* name, const wchar_t* detail,
                         const wchar_t* sourceFile, int line)
{
    xc::DOMElement* element = dom2::FindFirstElement(document, parent, name);
    if (!element)
        MissingItem(detail, sourceFile, line);
    return element;
}

std::wstring TextBelow(xc::DOMDocument* document, xc::DOMNode* parent, const wchar_t* name)
{
    return dom2::GetText(dom2::FindFirstElement(document, parent, name));
}

bool CatalogBool(const std::wstring& text) { return xml::BoolFromText(text, xml::BoolRule::Strict); }

uint32_t CatalogUnsigned(const std::wstring& text)
{
    uint32_t value = 0;
    return xml::NumberFromText(text, value, true) ? value : 0;
}

} // namespace

void SProvider::Read(xc::DOMDocument* document, xc::DOMElement* element)
{
    Id = TextBelow(document, element, L"Id");
    Name = TextBelow(document, element, L"Name");
    Description = TextBelow(document, element, L"Description");
    Encrypted = CatalogBool(TextBelow(document, element, L"Encrypted"));
}

void STagDef::Read(xc::DOMElement* element)
{
    const dom2::CAttributes attributes(element);
    Name = dom2::GetValue(attributes.Find(L"Name"));
    Desc = dom2::GetValue(attributes.Find(L"Desc"));
    ID = dom2::GetValue(attributes.Find(L"ID"));
}

void STagGroup::Read(xc::DOMDocument* document, xc::DOMElement* element)
{
    const dom2::CAttributes attributes(element);
    Name = dom2::GetValue(attributes.Find(L"Name"));
    Desc = dom2::GetValue(attributes.Find(L"Desc"));
    if (xc::DOMElement* defs = dom2::FindFirstElement(document, element, L"TagDefs")) {
        for (xc::DOMElement* defElement : dom2::CElementsByName(document, defs, L"TagDef")) {
            STagDef def;
            def.Read(defElement);
            TagDefs[def.ID] = def;
        }
    }
}

void CEncCellVersion::Read(xc::DOMDocument* document, xc::DOMElement* element)
{
    constexpr const wchar_t* kSource = L"EncCellVersion";
    Edition = xml::ParseIntegerText(dom2::GetText(
        Required(document, element, L"Edition", L"Expected edition node in catalog xml", kSource, 21)));
    UpdateNo = xml::ParseIntegerText(dom2::GetText(
        Required(document, element, L"UpdateNo", L"Expected update node in catalog xml", kSource, 26)));
    IsBase = CatalogBool(
        dom2::GetText(Required(document, element, L"IsBase", L"Expected base node in catalog xml", kSource, 31)));
    Size = xml::ParseIntegerText(
        dom2::GetText(Required(document, element, L"Size", L"Expected size node in catalog xml", kSource, 36)));
    IsWithdrawal = CatalogBool(dom2::GetText(
        Required(document, element, L"IsWithdrawal", L"Expected withdrawal node in catalog xml", kSource, 41)));
}

void CEncCell::Read(xc::DOMDocument* document, xc::DOMElement* element)
{
    constexpr const wchar_t* kSource = L"EncCell";
    Name = dom2::GetText(Required(document, element, L"Name", L"Expected name node in catalog xml", kSource, 21));
    Title = TextBelow(document, element, L"Title");
    Suppressed = CatalogBool(TextBelow(document, element, L"Suppressed"));
    xc::DOMElement* coverages =
        Required(document, element, L"Coverages", L"Expected coverages node in catalog xml", kSource, 33);
    GeneratedFromCatalog = CatalogBool(TextBelow(document, coverages, L"generated_from_catalog"));
    Tags.clear();
    for (const std::wstring& tag : qvx::SplitString(TextBelow(document, element, L"Tags"), L",", 1))
        Tags.insert(tag);
    Scale = CatalogUnsigned(TextBelow(document, element, L"Scale"));
    Coverages.clear();
    for (xc::DOMElement* coverage : dom2::CElementsByName(document, coverages, L"Coverage"))
        Coverages.push_back(ItemsFromString(ReplaceLineBreaksWithBlanks(TextBelow(document, coverage, L"Vertices"))));
    Versions.clear();
    if (xc::DOMElement* versions = dom2::FindFirstElement(document, element, L"Versions")) {
        for (xc::DOMElement* versionElement : dom2::CElementsByName(document, versions, L"Version")) {
            CEncCellVersion version;
            version.Read(document, versionElement);
            Versions.push_back(version);
        }
    }
}

void CCatalog::ReadDocument(xc::DOMDocument* document)
{
    constexpr const wchar_t* kSource = L"Catalog";
    xc::DOMElement* catalog = dom2::GetSingleElement(document, L"Catalog");
    if (!catalog)
        MissingItem(L"Expected Catalog node in catalog xml", kSource, 76);
    const xc::DOMAttr* version = dom2::CAttributes(catalog).Find(L"Version");
    if (!version)
        MissingItem(L"Expected version in catalog xml", kSource, 80);
    m_version = xml::ParseIntegerText(dom2::GetValue(version));
    m_provider.Read(document,
                    Required(document, catalog, L"Provider", L"Expected provider node in catalog xml", kSource, 85));
    xc::DOMElement* update =
        Required(document, catalog, L"Update", L"Expected update node in catalog xml", kSource, 90);
    const std::wstring to = TextBelow(document, update, L"To");
    m_update = to.empty() ? pvc::CDateTime() : ParseDateTime(to);
    if (xc::DOMElement* groups = dom2::FindFirstElement(document, catalog, L"TagGroups")) {
        for (xc::DOMElement* groupElement : dom2::CElementsByName(document, groups, L"TagGroup")) {
            STagGroup group;
            group.Read(document, groupElement);
            m_tagGroups[group.Name] = group;
        }
    }
    xc::DOMElement* cells = Required(document, catalog, L"Cells", L"Expected cells node in catalog xml", kSource, 107);
    for (xc::DOMElement* cellElement : dom2::CElementsByName(document, cells, L"Cell")) {
        CEncCell cell;
        cell.Read(document, cellElement);
        m_cells.insert(std::move(cell)); // a later cell of the same name is dropped
    }
}

void CCatalog::Read(const std::wstring& path)
{
    Clear();
    env::CContextScope scope(L"Trying to read catalog " + path, L"", L"Catalog", 58);
    const dom2::CXercesScope xerces;
    xml::ConvertXercesExceptions(L"Catalog", 69, [&] {
        dom2::CServiceParser parser;
        ReadDocument(dom2::ParseFile(parser.Get(), path));
    });
}

void CCatalog::ReadText(const std::string& xml)
{
    Clear();
    env::CContextScope scope(L"Trying to read catalog", L"", L"Catalog", 58);
    const dom2::CXercesScope xerces;
    xml::ConvertXercesExceptions(L"Catalog", 69, [&] {
        dom2::CServiceParser parser;
        ReadDocument(dom2::ParseText(parser.Get(), xml, "catalogue"));
    });
}

} // namespace nydrac
