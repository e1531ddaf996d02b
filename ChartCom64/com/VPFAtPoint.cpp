/*
 * Turns the results of two point queries into XML text by building a tree of elements and writing
 * it out once at the end. VPFCoveragesAtPointXml and VPFFeaturesAtPointXml share VpfRoot and
 * VpfWrite and differ in the branch between: VpfLibrary descends into VpfCoverage, VpfFeature into
 * VpfPositions and VpfAttributes. The two entry points drop entries with a null library or
 * feature, so the builders below them dereference without a check. Table rows and columns count
 * from 1, and column index 0 means the column is absent. No state is kept between calls.
 */
#include "com/VPFAtPoint.h"

#include "com/FixedText.h"
#include "com/SchemaLocation.h"

#include <plat/Text.h>
#include <pvc/GeoRect.h>
#include <qvx/XmlElement.h>
#include <vc/Edge.h>
#include <vc/Face.h>
#include <vpf/Coverage.h>
#include <vpf/Feature.h>
#include <vpf/Library.h>
#include <vpf/Table.h>
#include <vpf/TableOwner.h>
#include <vpf/TableValues.h>
#include <xml/XmlText.h>

#include <cwctype>
#include <sstream>

namespace chartcom {

namespace {

// Latitude comes first, then longitude, joined by a comma without a space; both the edge and the
// face walks write their points through here.
std::wstring VpfPosition(const pvc::CGeoPos& position)
{
    return FixedText(position.Lat(), 7) + L"," + FixedText(position.Lon(), 7);
}

// The last component of a folder path, its separators dropped.
std::wstring VpfLastComponent(const std::wstring& folder)
{
    // Trailing separators are skipped first, so "/data/dnc/h123/" gives end 13, the separator
    // before it at 9, and the four characters from 10, "h123". A path that is empty or holds only
    // separators gives an empty name.
    const size_t end = folder.find_last_not_of(L"/\\");
    if (end == std::wstring::npos)
        return std::wstring();
    const size_t start = folder.find_last_of(L"/\\", end);
    // Without an earlier separator the component starts at 0, so a bare "h123" comes back whole.
    return folder.substr(start == std::wstring::npos ? 0 : start + 1, end + 1 - (start == std::wstring::npos ? 0 : start + 1));
}

// Works on its own copy, one wchar_t at a time, so the length never changes and the caller's text
// stays as it was.
std::wstring VpfUpper(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towupper(c));
    return text;
}

qvx::CXmlElement VpfRoot(const wchar_t* name, const wchar_t* schema)
{
    qvx::CXmlElement root(name);
    // Declares the xsi prefix that the next attribute's name uses; without it the document would
    // not be namespace well-formed.
    root.AddAttribute(L"xmlns:xsi", kXmlSchemaInstance);
    root.AddAttribute(L"xsi:noNamespaceSchemaLocation", SchemaLocation(schema));
    return root;
}

std::wstring VpfWrite(const qvx::CXmlElement& root)
{
    std::wostringstream text;
    // The setting belongs to this stream, so it has to be made before the root is written to it.
    xml::WriteEmptyElements(text) = 1;
    root.Write(text);
    return text.str();
}

// Takes the coverage as non-const because fetching its tables and documents goes through GetTable
// of the owner.
qvx::CXmlElement VpfCoverage(vpf::CCoverage& coverage, const std::wstring& description)
{
    const std::wstring& folder = coverage.Folder();
    const std::wstring name = VpfLastComponent(folder);
    qvx::CXmlElement element(L"Coverage");
    element.AddChild(qvx::CXmlElement(L"Name", name));
    element.AddChild(qvx::CXmlElement(L"Description", description));
    element.AddChild(qvx::CXmlElement(L"Folder", folder));
    element.AddChild(qvx::CXmlElement(L"Doc", VPFDocumentText(coverage, name + L".doc")));
    // A coverage without an "fca" table gets no Classes element at all, while a table lacking the
    // "fclass" column gives an empty one. The table pointer stays in use while VPFDocumentText
    // fetches other tables from the same coverage.
    if (const vpf::CTable* fca = coverage.GetTable(L"fca")) {
        qvx::CXmlElement classes(L"Classes");
        const int column = fca->ColumnIndex("fclass");
        for (int32_t row = 1; column != 0 && row <= fca->RowCount(); ++row) {
            std::wstring fclass;
            // Rows with an absent or empty class name are passed over; a name found in two rows is
            // listed twice, as nothing here removes duplicates.
            if (fca->GetValue(fclass, row, column) != vpf::VR_Present || fclass.empty())
                continue;
            qvx::CXmlElement item(L"Class");
            item.AddChild(qvx::CXmlElement(L"Name", fclass));
            item.AddChild(qvx::CXmlElement(L"Doc", VPFDocumentText(coverage, fclass + L".doc")));
            classes.AddChild(item);
        }
        element.AddChild(classes);
    }
    return element;
}

// Requires a non-null entry.library. The name is the upper-cased last folder component, whereas
// coverage names keep the case of their folder.
qvx::CXmlElement VpfLibrary(const vpf::SCoveragesAtPoint::SLibrary& entry)
{
    vpf::CLibrary& library = *entry.library;
    qvx::CXmlElement element(L"Library");
    element.AddChild(qvx::CXmlElement(L"Name", VpfUpper(VpfLastComponent(library.Folder()))));
    element.AddChild(qvx::CXmlElement(L"Product", vpf::ProductName(library.ProductType())));
    const pvc::CGeoRect& extent = library.Extent();
    qvx::CXmlElement extents(L"Extents");
    extents.AddChild(qvx::CXmlElement(L"North", FixedText(extent.LatN(), 10)));
    extents.AddChild(qvx::CXmlElement(L"South", FixedText(extent.LatS(), 10)));
    extents.AddChild(qvx::CXmlElement(L"East", FixedText(extent.LonE(), 10)));
    extents.AddChild(qvx::CXmlElement(L"West", FixedText(extent.LonW(), 10)));
    element.AddChild(extents);
    element.AddChild(qvx::CXmlElement(L"Layer", qvx::CXmlElement::ToText(library.ScaleClass())));
    element.AddChild(
        qvx::CXmlElement(L"UseageScale", qvx::CXmlElement::ToText(static_cast<uint32_t>(library.UsageScale()))));
    element.AddChild(qvx::CXmlElement(L"LineageDoc", VPFDocumentText(library, L"lineage.doc")));
    // The Coverages element is added even when each entry is null and skipped, so a reader finds
    // it in every Library.
    qvx::CXmlElement coverages(L"Coverages");
    for (const vpf::SCoveragesAtPoint::SCoverage& coverage : entry.coverages)
        if (coverage.coverage)
            coverages.AddChild(VpfCoverage(*coverage.coverage, coverage.description));
    element.AddChild(coverages);
    return element;
}

// An unlisted type gives an empty text, so the Type element is still written, but without content.
const wchar_t* VpfTypeName(int type)
{
    switch (type) {
    case vpf::FT_Node: return L"Node";
    case vpf::FT_Text: return L"Text";
    case vpf::FT_Edge: return L"Edge";
    case vpf::FT_Face: return L"Face";
    default: return L"";
    }
}

void VpfEdgePositions(qvx::CXmlElement& positions, const vc::CEdge& edge)
{
    vc::CEdge::CPositionIterator walk(edge, true);
    // Next has to succeed before each Position call, including the first, so an edge without
    // positions adds nothing.
    while (walk.Next())
        positions.AddChild(qvx::CXmlElement(L"Position", VpfPosition(walk.Position())));
}

// The positions of the feature's geometry; false for a class without one.
bool VpfPositions(qvx::CXmlElement& positions, const vpf::CFeature& feature)
{
    if (const auto* face = dynamic_cast<const vpf::CFeature_Face*>(&feature)) {
        // Only the outer ring is written, so holes in an area do not appear. A face without an
        // outer ring still returns true and leads to an empty Positions element.
        if (const vc::CFace* outer = face->OuterRing()) {
            vc::CFace::CPositionIterator walk(*outer, true, pvc::CGeoRect::WholeWorld());
            while (walk.Next())
                positions.AddChild(qvx::CXmlElement(L"Position", VpfPosition(walk.Position())));
        }
        return true;
    }
    if (const auto* edge = dynamic_cast<const vpf::CFeature_Edge*>(&feature)) {
        if (edge->Edge())
            VpfEdgePositions(positions, *edge->Edge());
        return true;
    }
    if (const auto* node = dynamic_cast<const vpf::CFeature_Node*>(&feature)) {
        positions.AddChild(qvx::CXmlElement(L"Position", VpfPosition(node->Position())));
        return true;
    }
    if (const auto* text = dynamic_cast<const vpf::CFeature_Text*>(&feature)) {
        if (text->Edge())
            VpfEdgePositions(positions, *text->Edge());
        return true;
    }
    // The caller leaves out the Positions element on false, which keeps "no geometry class" apart
    // from "geometry without points".
    return false;
}

// The three-letter columns from the second to the last but one.
qvx::CXmlElement VpfAttributes(const vpf::CFeature& feature)
{
    qvx::CXmlElement attributes(L"Attributes");
    const vpf::CTable* table = feature.GetTable();
    if (!table)
        return attributes;
    // With five columns this visits 2, 3 and 4. The name length then decides: a column called
    // "hdp" is reported, one called "f_code" is not.
    for (int column = 2; column < table->ColumnCount(); ++column) {
        const std::string name = table->ColumnName(column);
        if (name.size() != 3)
            continue;
        qvx::CXmlElement attribute(L"Attribute");
        attribute.AddChild(qvx::CXmlElement(L"Name", plat::text::FromAnsi(name)));
        attribute.AddChild(qvx::CXmlElement(L"Description", table->ColumnDescription(column)));
        std::wstring value;
        // The feature's id serves as the row number in its attribute table. An absent value is
        // cleared so that the attribute is still listed, with an empty Value.
        if (table->GetValue(value, feature.Id(), column) != vpf::VR_Present)
            value.clear();
        attribute.AddChild(qvx::CXmlElement(L"Value", value));
        if (!value.empty()) {
            std::wstring meaning = value;
            // DescribeValue rewrites the text in place, so it gets a copy and the raw value
            // remains for comparison. A value "5" that stays "5" adds no further element; one
            // replaced by a text is written beside the raw value.
            feature.DescribeValue(meaning, name);
            if (meaning != value)
                attribute.AddChild(qvx::CXmlElement(L"InterprettedValue", meaning));
        }
        attributes.AddChild(attribute);
    }
    return attributes;
}

// A priority of -1 means none, and its element is left out rather than written as -1; 0 is a real
// priority and is written.
void VpfPriority(qvx::CXmlElement& element, const wchar_t* name, int priority)
{
    if (priority != -1)
        element.AddChild(qvx::CXmlElement(name, qvx::CXmlElement::ToText(static_cast<int32_t>(priority))));
}

// Requires a non-null hit.feature. The display priorities and the visible flag come from the hit,
// everything else from the feature itself.
qvx::CXmlElement VpfFeature(const vpf::CFeatureHitList::SHit& hit)
{
    const vpf::CFeature& feature = *hit.feature;
    qvx::CXmlElement element(L"Feature");
    element.AddChild(qvx::CXmlElement(L"Type", VpfTypeName(feature.GetType())));
    VpfPriority(element, L"AreaDisplayPriority", hit.AreaDisplayPriority);
    VpfPriority(element, L"LineDisplayPriority", hit.LineDisplayPriority);
    VpfPriority(element, L"PointDisplayPriority", hit.PointDisplayPriority);
    VpfPriority(element, L"TextDisplayPriority", hit.TextDisplayPriority);
    qvx::CXmlElement positions(L"Positions");
    if (VpfPositions(positions, feature))
        element.AddChild(positions);
    element.AddChild(qvx::CXmlElement(L"Visible", hit.Visible ? L"1" : L"0"));
    element.AddChild(qvx::CXmlElement(L"Coverage", feature.CoverageFolder()));
    element.AddChild(qvx::CXmlElement(L"AttributeFileName", feature.TableName()));
    element.AddChild(qvx::CXmlElement(L"AttributeID", qvx::CXmlElement::ToText(feature.Id())));
    element.AddChild(qvx::CXmlElement(L"FACC", feature.FeatureCode()));
    element.AddChild(qvx::CXmlElement(L"Narrative", feature.NarrativeText()));
    element.AddChild(VpfAttributes(feature));
    return element;
}

} // namespace

std::wstring VPFDocumentText(vpf::CTableOwner& owner, const std::wstring& table)
{
    const vpf::CTable* document = owner.GetTable(table);
    // A missing table is folded into column 0, so the one test below covers both a missing table
    // and a missing "text" column, and document is non-null past it.
    const int column = document ? document->ColumnIndex("text") : 0;
    if (column == 0)
        return std::wstring();
    std::wstring text;
    for (int32_t row = 1; row <= document->RowCount(); ++row) {
        std::wstring line;
        // Absent and empty rows add no blank line: rows "NOTE", "" and "END" end up as "NOTE", CR
        // LF, "END".
        if (document->GetValue(line, row, column) == vpf::VR_Present && !line.empty())
            text += line + L"\r\n";
    }
    const size_t last = text.find_last_not_of(L"\r\n");
    // When nothing but line ends was collected, or nothing at all, the search fails and the whole
    // text is erased from 0.
    text.erase(last == std::wstring::npos ? 0 : last + 1);
    return text;
}

// Libraries are written in the order the query found them; with none, the root stays without
// children.
std::wstring VPFCoveragesAtPointXml(const vpf::SCoveragesAtPoint& found)
{
    qvx::CXmlElement root = VpfRoot(L"Libraries", L"VPFCoveragesAtPoint.xsd");
    for (const vpf::SCoveragesAtPoint::SLibrary& entry : found.libraries)
        if (entry.library)
            root.AddChild(VpfLibrary(entry));
    return VpfWrite(root);
}

// Hits keep their order and are not merged, so a feature present in two hits is written twice.
std::wstring VPFFeaturesAtPointXml(const vpf::CFeatureHitList& hits)
{
    qvx::CXmlElement root = VpfRoot(L"Features", L"VPFFeaturesAtPoint.xsd");
    for (const vpf::CFeatureHitList::SHit& hit : hits.Hits())
        if (hit.feature)
            root.AddChild(VpfFeature(hit));
    return VpfWrite(root);
}

} // namespace chartcom
