/*
 * Turns rows of feature tables into readable text, looking attribute values up in description
 * tables and writing them to a stream. A feature holds just a table name and a row id, so
 * attribute values are read from the coverage's table on demand, while the feature code is read
 * once at construction. Each Dump override first writes the shared attribute block through
 * DumpAttributes, ends that line itself, and then adds geometry if asked and available. Column
 * indexes and row numbers start at 1, and a column index of 0 means the column was not found.
 */
#include <vpf/Feature.h>

#include <string_view>

#include <plat/Text.h>
#include <vpf/Coverage.h>
#include <vpf/Table.h>
#include <vpf/TableOwner.h>

namespace vpf {

namespace {

void FeatureWriteText(std::ostream& out, std::wstring_view text)
{
    // The stream takes narrow characters, so wide text has to be converted before it is written.
    out << plat::text::ToAnsi(text);
}

void FeatureIndent(std::ostream& out, int indent)
{
    // A zero or negative indent writes nothing.
    for (int i = 0; i < indent; ++i)
        out << ' ';
}

// Compares without regard to case. The length test comes first, so texts of different length are
// rejected without building two lowered copies.
bool FeatureSameText(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && plat::text::ToLower(a) == plat::text::ToLower(b);
}

// The text of a column of a row, empty when it cannot be read.
std::wstring FeatureCellText(const CTable* table, int32_t row, const char* column)
{
    std::wstring text;
    const int c = table ? table->ColumnIndex(column) : 0;
    // A failed read may leave something in the string, so it is cleared to keep the promise of an
    // empty result.
    if (c == 0 || table->GetValue(text, row, c) != VR_Present)
        text.clear();
    return text;
}

} // namespace

// The owner is needed only here, to read f_code from the row numbered id. With a null owner, a
// missing table or an unreadable cell the feature code stays empty, and construction still
// succeeds.
CFeature::CFeature(const std::wstring& tableName, int32_t id, CCoverage* coverage, CTableOwner* owner)
    : m_tableName(tableName), m_id(id), m_coverage(coverage)
{
    if (owner)
        m_featureCode = FeatureCellText(owner->GetTable(tableName), id, "f_code");
}

CFeature::~CFeature() = default;

// Looks the table up on each call and gives null when there is no coverage. A non-null result
// therefore proves that m_coverage is set, which NarrativeText and DescribeValue rely on when they
// use it unchecked.
CTable* CFeature::GetTable() const
{
    return m_coverage ? m_coverage->GetTable(m_tableName) : nullptr;
}

std::wstring CFeature::CoverageFolder() const
{
    return m_coverage ? m_coverage->Folder() : std::wstring();
}

// Joins the "text" column of all rows of the narrative table, with a space before each row. Rows
// "A" and "B" give " A B", so a non-empty result starts with a space. An unreadable row still adds
// its space.
std::wstring CFeature::NarrativeText() const
{
    const CTable* table = GetTable();
    if (!table || table->NarrativeTable().empty())
        return std::wstring();
    const CTable* narrative = m_coverage->GetTable(table->NarrativeTable());
    if (!narrative)
        return std::wstring();
    const int column = narrative->ColumnIndex("text");
    std::wstring joined;
    for (int32_t row = 1; row <= narrative->RowCount(); ++row) {
        std::wstring text;
        if (column == 0 || narrative->GetValue(text, row, column) != VR_Present)
            text.clear();
        joined += L' ';
        joined += text;
    }
    return joined;
}

// Returns true only when a description row matches. On false, text holds the raw value if there is
// no description table, and is otherwise left untouched, so callers need their own fallback.
bool CFeature::DescribeValue(std::wstring& text, const std::string& column) const
{
    const CTable* table = GetTable();
    const int c = table ? table->ColumnIndex(column) : 0;
    if (c == 0)
        return false;
    std::wstring value;
    if (table->GetValue(value, m_id, c) != VR_Present)
        return false;
    const std::wstring vdtName = table->Column(c).ValueDescriptionTable();
    const CTable* vdt = vdtName.empty() ? nullptr : m_coverage->GetTable(vdtName);
    if (!vdt) {
        text = value;
        return false;
    }
    const int tableColumn = vdt->ColumnIndex("table");
    const int attributeColumn = vdt->ColumnIndex("attribute");
    const int valueColumn = vdt->ColumnIndex("value");
    const int descriptionColumn = vdt->ColumnIndex("description");
    // The description column is not required here: without it a matching row still returns true,
    // with empty text.
    if (tableColumn == 0 || attributeColumn == 0 || valueColumn == 0)
        return false;
    const std::wstring attribute = plat::text::FromAnsi(column);
    // The first row that agrees on table, attribute and value wins. Values are compared as text,
    // so "1" does not match "01".
    for (int32_t row = 1; row <= vdt->RowCount(); ++row) {
        std::wstring cell;
        if (vdt->GetValue(cell, row, tableColumn) != VR_Present || !FeatureSameText(cell, m_tableName))
            continue;
        if (vdt->GetValue(cell, row, attributeColumn) != VR_Present || !FeatureSameText(cell, attribute))
            continue;
        if (vdt->GetValue(cell, row, valueColumn) != VR_Present || !FeatureSameText(cell, value))
            continue;
        std::wstring description;
        if (descriptionColumn == 0 || vdt->GetValue(description, row, descriptionColumn) != VR_Present)
            description.clear();
        text = description;
        return true;
    }
    return false;
}

// Writes a heading and then one line per attribute. Each attribute starts with its own newline and
// none follows the last, so the caller must end the line. Without a table only the heading
// appears.
void CFeature::DumpAttributes(std::ostream& out, int indent, const char* typeName) const
{
    FeatureIndent(out, indent);
    out << typeName << ' ';
    FeatureWriteText(out, m_tableName);
    out << ':' << m_id << ' ';
    FeatureWriteText(out, m_featureCode);
    const CTable* table = GetTable();
    if (!table)
        return;
    // The first column is the row id and the last the primitive key (or
    // the tile id): neither is an attribute of the feature.
    for (int c = 2; c < table->ColumnCount(); ++c) {
        const std::string name = table->ColumnName(c);
        // Only columns with three-character names are printed, which also keeps f_code out of the
        // list, as it is already in the heading.
        if (name.size() != 3)
            continue;
        std::wstring value;
        if (table->GetValue(value, m_id, c) != VR_Present)
            value.clear();
        std::wstring meaning;
        // Without a description the raw value is shown twice: a value of 2 in column "abc" prints
        // as "abc = 2     (... = 2)".
        if (!DescribeValue(meaning, name))
            meaning = value;
        out << '\n';
        FeatureIndent(out, indent + 2);
        out << name << " = ";
        FeatureWriteText(out, value);
        out << "     (";
        FeatureWriteText(out, table->ColumnDescription(c));
        out << " = ";
        FeatureWriteText(out, meaning);
        out << ')';
    }
}

void CFeature::DumpPosition(std::ostream& out, int indent, const pvc::CGeoPos& position)
{
    FeatureIndent(out, indent);
    FeatureWriteText(out, position.ToText());
    out << '\n';
}

void CFeature::DumpEdgePositions(std::ostream& out, int indent, const vc::CEdge& edge)
{
    for (int i = 0; i < edge.PositionCount(); ++i)
        DumpPosition(out, indent, edge.PositionAt(i));
}

// The geometry flag is ignored because the base class has no geometry to write.
void CFeature::Dump(std::ostream& out, int indent, bool) const
{
    DumpAttributes(out, indent, "Feature");
    out << '\n';
}

CFeature_Node::CFeature_Node(const std::wstring& tableName, int32_t id, CCoverage* coverage, CTableOwner* owner,
                             const pvc::CGeoPos& position)
    : CFeature(tableName, id, coverage, owner), m_position(position)
{
}

void CFeature_Node::Dump(std::ostream& out, int indent, bool withGeometry) const
{
    DumpAttributes(out, indent, "Node");
    out << '\n';
    if (withGeometry)
        DumpPosition(out, indent + 1, m_position);
}

CFeature_Text::CFeature_Text(const std::wstring& tableName, int32_t id, CCoverage* coverage, CTableOwner* owner,
                             vc::CEdge* edge, const std::wstring& text)
    : CFeature(tableName, id, coverage, owner), m_edge(edge), m_text(text)
{
}

// The text line is written even when geometry is not wanted; only the edge positions depend on the
// flag and on a non-null edge.
void CFeature_Text::Dump(std::ostream& out, int indent, bool withGeometry) const
{
    DumpAttributes(out, indent, "Text");
    out << '\n';
    FeatureIndent(out, indent + 1);
    out << "Text: ";
    FeatureWriteText(out, m_text);
    out << '\n';
    if (withGeometry && m_edge)
        DumpEdgePositions(out, indent + 1, *m_edge);
}

CFeature_Edge::CFeature_Edge(const std::wstring& tableName, int32_t id, CCoverage* coverage, CTableOwner* owner,
                             vc::CEdge* edge)
    : CFeature(tableName, id, coverage, owner), m_edge(edge)
{
}

void CFeature_Edge::Dump(std::ostream& out, int indent, bool withGeometry) const
{
    DumpAttributes(out, indent, "Edge");
    out << '\n';
    if (withGeometry && m_edge)
        DumpEdgePositions(out, indent + 1, *m_edge);
}

CFeature_Face::CFeature_Face(const std::wstring& tableName, int32_t id, CCoverage* coverage, CTableOwner* owner,
                             const pvc::CGeoRect& rect, vc::CFace* outer, std::vector<vc::CRefPtr<vc::CFace>> inner)
    : CFeature(tableName, id, coverage, owner), m_rect(rect), m_outer(outer), m_inner(std::move(inner))
{
}

void CFeature_Face::Dump(std::ostream& out, int indent, bool withGeometry) const
{
    DumpAttributes(out, indent, "Face");
    out << '\n';
    if (!withGeometry || !m_outer)
        return;
    // The outline is written run by run, in the order the face stores them. Each run covers part
    // of an edge, and its length and direction are passed separately to the walk. The edge is
    // dereferenced unchecked, so every run must have one.
    for (const vc::CFace::CEdgeRun& run : m_outer->Runs()) {
        vc::CEdge::CPositionWalk walk(*run.edge, run.start, run.AbsCount(), run.Forwards());
        pvc::CGeoPos position;
        // Next fills position and returns false once the run is used up, so an empty run prints
        // nothing.
        while (walk.Next(position))
            DumpPosition(out, indent + 1, position);
    }
}

} // namespace vpf
