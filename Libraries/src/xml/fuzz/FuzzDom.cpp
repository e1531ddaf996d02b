// Fuzz entry point of the XML document wrapper: the input is loaded as XML
// text (bytes taken as Latin-1 characters, so every input is a text), then a
// few fixed queries run with and without selection namespaces, and the text
// and attributes of every node found are read.
#include <xml/Dom.h>

#include <env/Exception.h>
#include <plat/ComError.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void FuzzDomReadAll(const xml::CDomNodeList& nodes)
{
    for (const xml::CDomNode& node : nodes) {
        (void)xml::GetNodeText(node);
        (void)xml::GetNodeDouble(node);
        const xml::CDomAttributes attributes = xml::GetAttributes(node);
        (void)xml::GetNodeText(attributes.GetNamedItem(L"band"));
        (void)xml::GetNodeText(attributes.GetNamedItem(L"xsi:type"));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Keep single inputs short enough to run quickly.
    if (size > 1u << 20)
        return 0;
    const std::wstring text(data, data + size);
    try {
        xml::CDomDocument doc;
        doc.SetSelectionNamespaces(L"xmlns:gml='http://www.opengis.net/gml' xmlns:xsi='urn:x'");
        doc.LoadXml(text);
        for (const wchar_t* query : {L"//*", L"//PAMRasterBand", L"//GeodataXform/*", L"//gml:*", L"//@*",
                                     L"/*/*[2]/text()"})
            FuzzDomReadAll(xml::SelectNodes(doc, query));
        (void)xml::GetNodeText(xml::SelectSingleNode(doc.Root(), L"Metadata/MDI"));
    } catch (const env::CExceptionUser&) {
        // text that does not parse is refused
    } catch (const plat::com::CComError&) {
        // so are queries the document cannot answer
    }
    return 0;
}
