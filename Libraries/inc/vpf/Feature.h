// A VPF feature: one row of a feature table of a coverage (a point, text,
// line or area feature table) standing on one primitive of a primitives
// folder. The four kinds carry the primitive's geometry: a node its
// position, a text its shape line and string, an edge the folder's edge, a
// face its rectangle, outer ring and holes. Features are counted objects:
// the feature iterator's batch holds them until its next step, and whoever
// takes a reference (drawing lists, hit lists, COM objects) keeps them, and
// through them their coverage, alive.
#pragma once

#include <bitset>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>
#include <vc/Edge.h>
#include <vc/Face.h>
#include <vc/ReferenceCount.h>

namespace vpf {

class CAttributeRow;
class CCoverage;
class CTable;
class CTableOwner;

// The feature types, numbered as the COM feature type.
enum FeatureType : int {
    FT_Node = 0,
    FT_Text = 1,
    FT_Edge = 2,
    FT_Face = 3,
};
inline constexpr int kFeatureTypeCount = 4;
// A selection of feature types: bit t selects type t.
using FeatureTypeSet = std::bitset<kFeatureTypeCount>;

class CFeature : public vc::CReferenceCount<CFeature> {
public:
    // A feature of row id of the table of that name. The feature code is
    // read from the table's "f_code" column in owner (the coverage, or the
    // folder read on its own); coverage is held and may be null.
    CFeature(const std::wstring& tableName, int32_t id, CCoverage* coverage, CTableOwner* owner);
    ~CFeature() override;

    virtual int GetType() const = 0;
    // The feature's header line, its attributes of three-letter columns
    // with their meanings, then its kind's own lines, optionally with the
    // positions of its geometry; Windows-1252 text.
    virtual void Dump(std::ostream& out, int indent, bool withGeometry) const;

    const std::wstring& TableName() const { return m_tableName; }
    int32_t Id() const { return m_id; }
    // "f_code" of the row; empty when the table, the column or the value is missing.
    const std::wstring& FeatureCode() const { return m_featureCode; }
    CCoverage* Coverage() const { return m_coverage.get(); }

    // The feature table through the coverage, or null.
    CTable* GetTable() const;
    // The feature's row of its table, as the attribute tests read it.
    CAttributeRow AttributeRow() const;
    // Whether the feature's value of the column is null, by the column's
    // type (CAttributeRow::IsAttributeNull); null without a table.
    bool IsAttributeNull(const std::string& field) const;
    // The coverage's folder (ending with '/'); empty without a coverage.
    std::wstring CoverageFolder() const;
    // A blank followed by the "text" of each row of the narrative table that
    // the feature table's header names; empty when it names none or the
    // table does not open.
    std::wstring NarrativeText() const;
    // The meaning of the feature's value of the column from the value
    // description table the column names. False, text unchanged, when the
    // column is missing, the value is absent, or no row matches; false with
    // the value itself in text when the column names no table or it does
    // not open; true with the description when found.
    bool DescribeValue(std::wstring& text, const std::string& column) const;

protected:
    // Writes the header and the attribute lines (no line end after them).
    void DumpAttributes(std::ostream& out, int indent, const char* typeName) const;
    static void DumpPosition(std::ostream& out, int indent, const pvc::CGeoPos& position);
    static void DumpEdgePositions(std::ostream& out, int indent, const vc::CEdge& edge);

private:
    std::wstring m_tableName;
    int32_t m_id;
    std::wstring m_featureCode;
    vc::CRefPtr<CCoverage> m_coverage;
};

class CFeature_Node : public CFeature {
public:
    CFeature_Node(const std::wstring& tableName, int32_t id, CCoverage* coverage, CTableOwner* owner,
                  const pvc::CGeoPos& position);
    int GetType() const override { return FT_Node; }
    void Dump(std::ostream& out, int indent, bool withGeometry) const override;

    const pvc::CGeoPos& Position() const { return m_position; }

private:
    pvc::CGeoPos m_position;
};

class CFeature_Text : public CFeature {
public:
    CFeature_Text(const std::wstring& tableName, int32_t id, CCoverage* coverage, CTableOwner* owner,
                  vc::CEdge* edge, const std::wstring& text);
    int GetType() const override { return FT_Text; }
    void Dump(std::ostream& out, int indent, bool withGeometry) const override;

    // The shape line: its own nodes and positions, not the folder's.
    vc::CEdge* Edge() const { return m_edge.get(); }
    const std::wstring& Text() const { return m_text; }

private:
    vc::CRefPtr<vc::CEdge> m_edge;
    std::wstring m_text;
};

class CFeature_Edge : public CFeature {
public:
    CFeature_Edge(const std::wstring& tableName, int32_t id, CCoverage* coverage, CTableOwner* owner,
                  vc::CEdge* edge);
    int GetType() const override { return FT_Edge; }
    void Dump(std::ostream& out, int indent, bool withGeometry) const override;

    vc::CEdge* Edge() const { return m_edge.get(); }

private:
    vc::CRefPtr<vc::CEdge> m_edge;
};

class CFeature_Face : public CFeature {
public:
    CFeature_Face(const std::wstring& tableName, int32_t id, CCoverage* coverage, CTableOwner* owner,
                  const pvc::CGeoRect& rect, vc::CFace* outer, std::vector<vc::CRefPtr<vc::CFace>> inner);
    int GetType() const override { return FT_Face; }
    void Dump(std::ostream& out, int indent, bool withGeometry) const override;

    const pvc::CGeoRect& BoundingRect() const { return m_rect; }
    vc::CFace* OuterRing() const { return m_outer.get(); }
    // The holes, which drawing and hit-testing treat as excluded faces.
    const std::vector<vc::CRefPtr<vc::CFace>>& InnerRings() const { return m_inner; }

private:
    pvc::CGeoRect m_rect;
    vc::CRefPtr<vc::CFace> m_outer;
    std::vector<vc::CRefPtr<vc::CFace>> m_inner;
};

} // namespace vpf
