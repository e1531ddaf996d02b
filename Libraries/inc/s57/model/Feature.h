// The features of a built cell: one abstract reference-counted feature with
// its object class, FOID, packed attributes and slaves (the features its
// FFPT pointers name), and five kinds by geometry (none, point, line, area,
// sounding) that hold the cell's vectors. Each kind is archived in the cell
// file under its class name ("CFeature_NoGeo", "CFeature_Point",
// "CFeature_Line", "CFeature_Area", "CFeature_Sounding"; class schema 1),
// every record beginning with an object schema byte 1.
//
// A missing point, sounding vector or set of rings is one process-wide
// "none" object (never counted, never written: a null reference stands for
// it in the file and reads back as it).
#pragma once

#include <s57/model/AreaEdgeKey.h>
#include <s57/model/AttributeBlock.h>
#include <s57/records/BaseFile.h>
#include <s57/model/CellCatalyst.h>
#include <s57/model/Vector_Areas.h>

#include <plat/Archive.h>
#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>
#include <vc/Edge.h>
#include <vc/ReferenceCount.h>

#include <cstddef>
#include <climits>
#include <cstdint>
#include <functional>
#include <new>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace s57 {

class CAreaBuildJob;
struct SEdgeRecordInputs;
class CAttributeValueList;
class CDataRecord;
class CFeature;
class CVector_Edge;
class CVector_Point;
class CVector_Sounding;

enum S57FeatureGeometry : int32_t {
    FG_None = 0,
    FG_Point = 1,
    FG_Line = 2,
    FG_Area = 3,
    FG_Sounding = 4,
    FG_Unknown = 5,
};

// A long name (LNAM, the FOID's eight bytes) as one number: AGEN in bits
// 0-15, FIDN in 16-47, FIDS in 48-63, the same order as its bytes.
using LongName = uint64_t;
inline LongName MakeLongName(const SFoid& foid)
{
    return LongName{foid.agen} | LongName{foid.fidn} << 16 | LongName{foid.fids} << 48;
}
// From the eight bytes of an LNAM subfield (or a FOID field).
LongName LongNameFromBytes(const uint8_t* bytes);

// The cell builder's features by long name, several per name (plain
// pointers): found by name, and walked in the order of the names read as
// signed numbers; the features of one name in the order they were added.
// Named as the standard multimap it stands for.
class CFeatureLongNameMap {
public:
    void emplace(LongName name, CFeature* feature);
    // Room for this many features (of as many names) without growing.
    void reserve(size_t count);
    // The number of features of the name.
    size_t count(LongName name) const;
    // Appends the features of the name, in the order added.
    void Find(LongName name, std::vector<CFeature*>& found) const;
    std::vector<std::pair<LongName, CFeature*>> Ordered() const;
    void clear();

private:
    static constexpr uint32_t kNoEntry = UINT32_MAX;
    struct SEntry {
        LongName name;
        CFeature* feature;
        uint32_t next; // the name's next entry
    };
    struct SName {
        uint32_t first = kNoEntry, last = kNoEntry; // none: a free slot
    };
    // The slot of the name, or the free slot where it goes.
    size_t Slot(LongName name) const;
    // Lays the names out again in a table of this many slots.
    void Rehash(size_t slots);

    std::vector<SEntry> m_entries; // in the order added
    std::vector<SName> m_names;    // open addressing, a power of two long, at most half full
    size_t m_nameCount = 0;
};

// The cell builder's other maps: vectors by record identifier (each entry
// holds a reference), built rings by edge key (plain pointers: the features
// hold the rings).
using FeatureLongNameMap = CFeatureLongNameMap;
template <class T>
using VectorMap = std::map<uint32_t, vc::CRefPtr<T>>;
using AreaGeometryMap = std::map<AreaEdgeKey, CVector_Areas*, AreaEdgeKeyLess>;

// What the kinds of feature read from their record besides the attributes:
// OBJL, FOID and the FFPT long names (the common part), GRUP (areas) and the
// NAME of the first FSPT pointer (points, soundings). A builder that reads
// them before making the feature hands them over (see
// SFeatureBuildContext::fields).
struct SFeatureRecordFields {
    uint32_t objectCode = 0;          // 0 when OBJL does not read
    SFoid foid;                       // as the FOID field reads
    bool slaveField = false;          // an FFPT field: the feature has a slave array
    std::vector<LongName> slaveNames; // its long names that read, in order
    bool group1 = false;              // GRUP reads as 1
    bool spatialPointer = false;      // the first FSPT NAME reads, as these two
    uint8_t spatialRcnm = 0;
    uint32_t spatialRcid = 0;

    // All of it, the common part alone, GRUP alone, the first FSPT NAME alone.
    static SFeatureRecordFields Read(const CDataRecord& record);
    static SFeatureRecordFields ReadCommon(const CDataRecord& record);
    static bool ReadGroup1(const CDataRecord& record);
    static bool ReadSpatialPointer(const CDataRecord& record, uint8_t& rcnm, uint32_t& rcid);
};

// What the feature constructors read: the feature record and the maps the
// builder has filled so far. Only the maps a kind uses need be set; the
// area inputs (edge identifiers, shared rings, catalysts, blacklist,
// settings) are read by area features alone.
struct SFeatureBuildContext {
    const CDataRecord* record = nullptr;
    const FeatureLongNameMap* features = nullptr;
    const VectorMap<CVector_Point>* isolatedNodes = nullptr;
    const VectorMap<CVector_Point>* connectedNodes = nullptr;
    const VectorMap<CVector_Sounding>* soundings = nullptr;
    const VectorMap<CVector_Edge>* edges = nullptr;
    // Lines, areas: the edges the map holds, found by RCID without walking
    // the map (the builder's table of them), or none: the map is searched.
    const std::function<CVector_Edge*(uint32_t)>* findEdge = nullptr;
    // Areas.
    const EdgeIdMap* edgeIds = nullptr;
    const EdgeByIdMap* edgesById = nullptr;
    AreaGeometryMap* areaGeometry = nullptr;
    const CCellCatalyst* catalyst = nullptr;      // the catalyst in use, or none
    const std::set<uint32_t>* edgeBlacklist = nullptr;
    CCellCatalyst* newCatalyst = nullptr;         // collects the faces built, or none
    SAreaBuildSettings areaSettings;              // description: set per feature
    CAreaBuildJob* areaJob = nullptr;             // full construction built ahead for this record, or none
    // Areas with edge inputs: made without their rings, which TakeRings
    // builds or takes later with the same context.
    bool ringsLater = false;
    // An attribute block to take (a feature made without a record), or
    // none: the feature decodes the record's own.
    CAttributeBlock* attributes = nullptr;
    const SEdgeRecordInputs* edgeInputs = nullptr; // lines, areas: the record's edges (and key) read ahead, or none
    // The record's fields already read, or none: the feature reads the record.
    const SFeatureRecordFields* fields = nullptr;
};

class CFeature : public plat::mfc::CObject, public vc::CReferenceCount<CFeature> {
    PLAT_DECLARE_DYNAMIC(CFeature)
public:
    CFeature() = default;
    explicit CFeature(const SFoid& foid) : m_foid(foid) {}
    // The common part of every kind: attributes (ATTF, NATF), OBJL, FOID and
    // the slaves that the FFPT long names find in the map. The attributes and
    // fields, when given, are taken from there instead of the record.
    explicit CFeature(const SFeatureBuildContext& context);
    ~CFeature() override;

    void Serialize(plat::mfc::CArchive& ar) override;

    virtual S57FeatureGeometry Geometry() const = 0;
    virtual bool IsGroup1() const { return false; }
    // The area flag: set only on areas of the skin of the earth (group 1).
    bool IsArea() const { return IsGroup1(); }
    // An M_COVR area whose CATCOV reads as 1 / as anything else.
    virtual bool IsCoverage() const { return false; }
    virtual bool IsNoCoverage() const { return false; }
    virtual bool IntersectsRect(const pvc::CGeoRect&) const { return false; }
    // Flags: 0x01 class and attributes (and slaves), 0x02/0x20 value checks,
    // 0x04 geometry summary, 0x08 geometry detail, 0x80 reference count.
    virtual void Dump(std::wostream& out, int indent, uint32_t flags) const;

    uint32_t ObjectCode() const { return m_objectCode; }
    const SFoid& Foid() const { return m_foid; }
    const CAttributeBlock& Attributes() const { return m_attributes; }

    bool FindAttribute(uint16_t code, std::wstring& value) const { return m_attributes.Find(code, value); }
    bool GetAttributeInt(uint16_t code, int32_t& value) const { return m_attributes.GetInt(code, value); }
    bool GetAttributeDouble(uint16_t code, double& value) const { return m_attributes.GetDouble(code, value); }
    bool GetAttributeList(uint16_t code, CAttributeValueList& list) const;
    bool HasAttribute(uint16_t code) const { return m_attributes.Has(code); }
    // The value read as an unsigned 32-bit number, stored as its bit pattern.
    bool GetAttributeUnsigned(uint16_t code, int32_t& value) const { return m_attributes.GetUnsigned(code, value); }
    void AppendAttributes(const AttributePairs& pairs) { m_attributes.Append(pairs); }

    // Walks the attributes in stored order: Next first, then Code and Value
    // while Next is true. Borrows the feature.
    class CAttributeIterator {
    public:
        explicit CAttributeIterator(const CFeature& feature) : m_block(&feature.m_attributes) {}
        bool Next();
        // Throw plat::mfc::CInvalidArgException outside the attributes.
        int32_t Code() const;
        std::wstring Value() const;

    private:
        const CAttributeBlock* m_block;
        std::ptrdiff_t m_index = -1;
    };

    // Whether the feature has a slave array (possibly holding only its
    // terminator) and the slaves before the terminator.
    bool HasSlaveArray() const { return !m_slaves.empty(); }
    size_t SlaveCount() const { return m_slaves.empty() ? 0 : m_slaves.size() - 1; }
    CFeature* Slave(size_t i) const { return m_slaves.at(i); }

    class CSlaveIterator {
    public:
        explicit CSlaveIterator(const CFeature& feature) : m_feature(&feature) {}
        bool Next();
        CFeature* Current() const { return m_current; }
        CFeature* Get() const { return m_current; }

    private:
        const CFeature* m_feature;
        size_t m_next = 0;
        CFeature* m_current = nullptr;
    };

    // Two words the portrayal caches per feature (slots 0 and 1); 0 when the
    // feature is made, never archived.
    uint32_t GetSymbologyCache(int slot) const { return m_symbologyCache[slot & 1]; }
    void SetSymbologyCache(int slot, uint32_t value) const { m_symbologyCache[slot & 1] = value; }

    // "None ", "Point", "Line ", "Area ", "Sounding ".
    static const wchar_t* GeometryWord(S57FeatureGeometry geometry);

    // For the cell: the features and vectors this feature holds one
    // reference on each (slaves, then its vectors).
    void CollectHeld(std::vector<const plat::mfc::CObject*>& held) const;
    // Sets the reference count (the cell fixes the counts of what it loaded).
    void SetRefCountForLoad(int32_t count) { RestoreRefCount(count); }

    // Replaces the slaves (each entry takes a reference; a terminator is
    // appended, so an empty list leaves only the terminator).
    void SetSlaves(const std::vector<CFeature*>& slaves);

protected:
    virtual void CollectHeldVectors(std::vector<const plat::mfc::CObject*>&) const {}

private:
    uint32_t m_objectCode = 0;
    std::vector<CFeature*> m_slaves; // with a null terminator; empty: no array
    SFoid m_foid;
    CAttributeBlock m_attributes;
    mutable uint32_t m_symbologyCache[2] = {0, 0};
};

class CFeature_NoGeo : public CFeature {
    PLAT_DECLARE_SERIAL(CFeature_NoGeo)
public:
    CFeature_NoGeo() = default;
    explicit CFeature_NoGeo(const SFoid& foid) : CFeature(foid) {}
    explicit CFeature_NoGeo(const SFeatureBuildContext& context);
    S57FeatureGeometry Geometry() const override { return FG_None; }
};

class CFeature_Point : public CFeature {
    PLAT_DECLARE_SERIAL(CFeature_Point)
public:
    CFeature_Point();
    // Takes a reference on the point (none: the shared null point).
    CFeature_Point(const SFoid& foid, CVector_Point* point);
    // The first FSPT pointer: 'n' (110) an isolated node, 'x' (120) a
    // connected node.
    explicit CFeature_Point(const SFeatureBuildContext& context);
    ~CFeature_Point() override;

    void Serialize(plat::mfc::CArchive& ar) override;
    S57FeatureGeometry Geometry() const override { return FG_Point; }
    bool IntersectsRect(const pvc::CGeoRect& rect) const override;
    void Dump(std::wostream& out, int indent, uint32_t flags) const override;

    // Never null; the shared null point when there is none.
    CVector_Point* Point() const { return m_point; }
    bool HasPoint() const;
    pvc::CGeoPos Position() const;

    // The point feature with a zero FOID and no point.
    static CFeature_Point& NullFeature();

protected:
    void CollectHeldVectors(std::vector<const plat::mfc::CObject*>& held) const override;

private:
    CVector_Point* m_point;
};

class CFeature_Sounding : public CFeature {
    PLAT_DECLARE_SERIAL(CFeature_Sounding)
public:
    CFeature_Sounding();
    // The sounding vector of the first FSPT pointer.
    explicit CFeature_Sounding(const SFeatureBuildContext& context);
    ~CFeature_Sounding() override;

    void Serialize(plat::mfc::CArchive& ar) override;
    S57FeatureGeometry Geometry() const override { return FG_Sounding; }
    bool IntersectsRect(const pvc::CGeoRect& rect) const override;
    void Dump(std::wostream& out, int indent, uint32_t flags) const override;

    // Never null; the shared empty sounding when there is none.
    CVector_Sounding* Soundings() const { return m_soundings; }
    bool HasSoundings() const;

protected:
    void CollectHeldVectors(std::vector<const plat::mfc::CObject*>& held) const override;

private:
    CVector_Sounding* m_soundings;
};

// Edge flag byte of line and area features: bits 0-1 ORNT (1 forwards, 2
// reverse), 2-3 MASK (1 mask, 2 show), 4-5 USAG (1 exterior, 2 interior, 3
// exterior truncated by the data limit).
inline int EdgeOrientation(uint8_t flags) { return flags & 3; }
inline int EdgeMask(uint8_t flags) { return (flags >> 2) & 3; }
inline int EdgeUsage(uint8_t flags) { return (flags >> 4) & 3; }

// The stored edges of a line or area feature with one flag byte each.
class CFeatureEdges {
public:
    const std::vector<CVector_Edge*>& Edges() const { return m_edges; }
    const std::vector<uint8_t>& Flags() const { return m_flags; }
    size_t EdgeCount() const { return m_edges.size(); }

    // Steps through the stored edges whose rectangle meets the rectangle,
    // forwards or backwards.
    class CEdgeIterator {
    public:
        CEdgeIterator(const CFeatureEdges& edges, bool forwards, const pvc::CGeoRect& rect);
        bool Next();
        CVector_Edge* Get() const;
        uint8_t Flags() const;
        int Usage() const { return EdgeUsage(Flags()); }
        int Mask() const { return EdgeMask(Flags()); }
        // Orientation 1 walked forwards, or any other walked backwards.
        bool IsForward() const { return (EdgeOrientation(Flags()) == 1) == m_forwards; }

    private:
        const CFeatureEdges* m_edges;
        bool m_forwards;
        pvc::CGeoRect m_rect;
        std::ptrdiff_t m_index;
    };

protected:
    CFeatureEdges() = default;
    ~CFeatureEdges();
    CFeatureEdges(const CFeatureEdges&) = delete;
    CFeatureEdges& operator=(const CFeatureEdges&) = delete;

    // Takes a reference on the edge.
    void AddEdge(CVector_Edge* edge, uint8_t flags);
    // Edge count, edges, flag count, flags. Loading refuses null edges and a
    // flag count other than the edge count (CArchiveException badIndex);
    // counts are read element by element.
    void SerializeEdges(plat::mfc::CArchive& ar);
    void DumpEdges(std::wostream& out, int indent, uint32_t flags, bool area) const;
    void CollectHeldEdges(std::vector<const plat::mfc::CObject*>& held) const;

    std::vector<CVector_Edge*> m_edges;
    std::vector<uint8_t> m_flags;
};

// The FSPT pointers of a line or area record: the edges the map has, in
// order, with their flag bytes (ORNT | MASK << 2 | USAG << 4; 255 and
// unreadable values count 0). Pointers to unknown edges are skipped.
void ReadFeatureEdgePointers(const CDataRecord& record, const VectorMap<CVector_Edge>& edges,
                             std::vector<CVector_Edge*>& found, std::vector<uint8_t>& flags);
// The text that names an area feature in area building's messages: its
// record name and a blank.
std::wstring AreaFeatureDescription(const CDataRecord& record);
// Whether an area with this edge key is built from the catalyst in use
// (none: never): not when the blacklist holds one of its edges.
bool AreaUsesCatalyst(const CCellCatalyst* catalyst, const std::set<uint32_t>* blacklist, const AreaEdgeKey& key);

class CFeature_Line : public CFeature, public CFeatureEdges {
    PLAT_DECLARE_SERIAL(CFeature_Line)
public:
    CFeature_Line() = default;
    explicit CFeature_Line(const SFeatureBuildContext& context);

    void Serialize(plat::mfc::CArchive& ar) override;
    S57FeatureGeometry Geometry() const override { return FG_Line; }
    bool IntersectsRect(const pvc::CGeoRect& rect) const override;
    void Dump(std::wostream& out, int indent, uint32_t flags) const override;

    const pvc::CGeoRect& BoundingRect() const { return m_rect; }

    class CEdgeIterator : public CFeatureEdges::CEdgeIterator {
    public:
        CEdgeIterator(const CFeature_Line& line, bool forwards, const pvc::CGeoRect& rect)
            : CFeatureEdges::CEdgeIterator(line, forwards, rect)
        {
        }
    };

    // The positions of the edges that meet the rectangle, each edge in its
    // own direction; where one walked edge follows another, the later one's
    // first position is skipped.
    class CPointIterator {
    public:
        CPointIterator(const CFeature_Line& line, bool forwards, const pvc::CGeoRect& rect);
        bool Next();
        pvc::CGeoPos Current() const { return m_positions.Position(); }

    private:
        CEdgeIterator m_edges;
        bool m_forwards;
        bool m_inEdge = false;
        bool m_walkedOne = false;
        vc::CEdge::CPositionIterator m_positions;
    };

protected:
    void CollectHeldVectors(std::vector<const plat::mfc::CObject*>& held) const override;

private:
    pvc::CGeoRect m_rect;
};

class CFeature_Area : public CFeature, public CFeatureEdges {
    PLAT_DECLARE_SERIAL(CFeature_Area)
public:
    CFeature_Area();
    // Stored edges: all FSPT edges, except that data-limit edges (USAG 3)
    // are kept only by the classes that draw them. Rings: from all FSPT
    // edges, shared through the context's map of built rings by edge key,
    // replayed from the catalyst when one is in use.
    explicit CFeature_Area(const SFeatureBuildContext& context);
    ~CFeature_Area() override;
    // The rings of one made with ringsLater, from the context it was made
    // with (its record aside): what the constructor would have done then.
    void TakeRings(const SFeatureBuildContext& context);

    void Serialize(plat::mfc::CArchive& ar) override;
    S57FeatureGeometry Geometry() const override { return FG_Area; }
    bool IsGroup1() const override { return m_group1; }
    bool IsCoverage() const override;
    bool IsNoCoverage() const override;
    bool IntersectsRect(const pvc::CGeoRect& rect) const override;
    void Dump(std::wostream& out, int indent, uint32_t flags) const override;

    // Never null; the shared empty rings when there are none.
    CVector_Areas* Rings() const { return m_rings; }
    bool HasRings() const;

    class CEdgeIterator : public CFeatureEdges::CEdgeIterator {
    public:
        CEdgeIterator(const CFeature_Area& area, bool forwards, const pvc::CGeoRect& rect)
            : CFeatureEdges::CEdgeIterator(area, forwards, rect)
        {
        }
    };

    // Whether an area of the object class keeps its data-limit edges.
    static bool KeepsDataLimitEdges(uint32_t objectCode);
    static CVector_Areas& EmptyAreas();

protected:
    void CollectHeldVectors(std::vector<const plat::mfc::CObject*>& held) const override;

private:
    void BuildRings(const SFeatureBuildContext& context, const SEdgeRecordInputs& inputs);

    CVector_Areas* m_rings;
    bool m_group1 = false;
};

} // namespace s57
