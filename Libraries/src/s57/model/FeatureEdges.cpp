// Line and area features: their stored edges with flag bytes, their edge
// and point iterators and records; the area's rings.
#include <s57/model/Feature.h>
#include <plat/KeptObjects.h>

#include "../build/AreaBuildAhead.h"

#include <s57/records/DataRecord.h>
#include <s57/model/DumpItemLimit.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>

#include <iso8211/Iso8211.h>
#include <mfcx/ArchiveSchema.h>
#include <plat/MfcException.h>

#include <algorithm>
#include <optional>
#include <ostream>

namespace s57 {

PLAT_IMPLEMENT_SERIAL(CFeature_Line, CFeature, 1)
PLAT_IMPLEMENT_SERIAL(CFeature_Area, CFeature, 1)

namespace {

std::wstring EdgesPad(int indent) { return std::wstring(static_cast<size_t>(std::max(indent, 0)), L' '); }

// ORNT, USAG or MASK of one FSPT group: 0 when missing or unreadable, and
// the null value 255 is 0 too.
uint8_t EdgesFlagValue(const CDataRecord& record, const CDataRecord::CSubfieldCursor& subfield, uint32_t group)
{
    uint8_t v = 0;
    if (record.GetByte(v, subfield, group) != iso8211::kStatusValid || v == 255)
        return 0;
    return v;
}

// The FSPT subfields of one field occurrence.
struct SEdgePointerCursors {
    // All four cursors are bound to one field occurrence; the group is chosen later, with each
    // read.
    SEdgePointerCursors(const CDataRecord& record, uint32_t occurrence)
        : name(record, "FSPT", occurrence, "NAME"), ornt(record, "FSPT", occurrence, "ORNT"),
          usag(record, "FSPT", occurrence, "USAG"), mask(record, "FSPT", occurrence, "MASK")
    {
    }
    CDataRecord::CSubfieldCursor name, ornt, usag, mask;
};

const wchar_t* EdgesUsageWord(int v)
{
    // Masking with 3 keeps the index inside the four words, so a value of 5 prints as 1 does.
    static const wchar_t* const words[] = {L"NULL", L"Ext ", L"Int ", L"ExtT"};
    return words[v & 3];
}

const wchar_t* EdgesMaskWord(int v)
{
    static const wchar_t* const words[] = {L"NULL", L"Mask", L"Show", L"?   "};
    return words[v & 3];
}

const wchar_t* EdgesOrientationWord(int v, bool area)
{
    switch (v & 3) {
    case 1:
        return L"Forward";
    case 2:
        return L"Reverse";
    case 3:
        return L"?";
    default:
        // The area text is padded to the seven characters of Forward and Reverse.
        return area ? L"NULL   " : L"NULL";
    }
}

// The edges of the map by RCID, null for none.
std::function<CVector_Edge*(uint32_t)> EdgeFinderOfMap(const VectorMap<CVector_Edge>& edges)
{
    // The map is captured by reference, so the returned function must not outlive it.
    return [&edges](uint32_t rcid) {
        const auto e = edges.find(rcid);
        return e == edges.end() ? nullptr : e->second.get();
    };
}

} // namespace

void ReadFeatureEdgePointers(const CDataRecord& record, const VectorMap<CVector_Edge>& edges,
                             std::vector<CVector_Edge*>& found, std::vector<uint8_t>& flags)
{
    ReadFeatureEdgePointers(record, EdgeFinderOfMap(edges), found, flags);
}

// Walks the FSPT groups in record order and fills two parallel vectors: flags[i] belongs to
// found[i]. The edges are plain pointers without a new reference; a feature that keeps one takes
// its own in AddEdge.
void ReadFeatureEdgePointers(const CDataRecord& record, const std::function<CVector_Edge*(uint32_t)>& findEdge,
                             std::vector<CVector_Edge*>& found, std::vector<uint8_t>& flags)
{
    found.clear();
    flags.clear();
    std::optional<SEdgePointerCursors> cursors; // of occurrence cursorsAt
    uint32_t cursorsAt = 0;
    for (CFieldIterator it(record, "FSPT"); it.Next();) {
        const uint32_t occ = it.GetOccurrence(), group = it.GetGroup();
        // The cursors are replaced only when the field occurrence changes, so the groups of one
        // occurrence share a set.
        if (!cursors || cursorsAt != occ) {
            cursors.emplace(record, occ);
            cursorsAt = occ;
        }
        const uint8_t* p = nullptr;
        uint32_t n = 0;
        int kind = 0;
        CVector_Edge* edge = nullptr;
        // A NAME counts only if it is exactly five bytes long. The last four are the RCID, low
        // byte first: 01 02 00 00 gives 1 + 2 * 256 = 513.
        if (cursors->name.Get(p, n, kind, group) == iso8211::kStatusValid && n == 5) {
            edge = findEdge(uint32_t{p[1]} | uint32_t{p[2]} << 8 | uint32_t{p[3]} << 16 | uint32_t{p[4]} << 24);
        }
        // A pointer without an edge is dropped before its flags are read, which keeps both vectors
        // the same length.
        if (!edge)
            continue;
        const uint8_t ornt = EdgesFlagValue(record, cursors->ornt, group);
        const uint8_t usag = EdgesFlagValue(record, cursors->usag, group);
        const uint8_t mask = EdgesFlagValue(record, cursors->mask, group);
        found.push_back(edge);
        // ORNT sits in the lowest bits, MASK starts at bit 2 and USAG at bit 4. ORNT 2, MASK 1 and
        // USAG 3 give 2 + 4 + 48 = 54.
        flags.push_back(static_cast<uint8_t>(ornt | mask << 2 | usag << 4));
    }
}

// The text ends in a space, and is a lone space when the record has no readable name.
std::wstring AreaFeatureDescription(const CDataRecord& record)
{
    const uint8_t* name = nullptr;
    return (record.GetRecordNamePointer(name) == iso8211::kStatusValid && name) ? RecordNameToString(name) + L" "
                                                                                : std::wstring(L" ");
}

void ReadAreaRecordInputs(const CDataRecord& record, const std::function<CVector_Edge*(uint32_t)>& findEdge,
                          const EdgeIdMap& ids, SEdgeRecordInputs& inputs)
{
    ReadFeatureEdgePointers(record, findEdge, inputs.edges, inputs.flags);
    // Without edges the description and key are left untouched; BuildRings returns before it would
    // use them.
    if (inputs.edges.empty())
        return;
    inputs.description = AreaFeatureDescription(record);
    inputs.key = MakeAreaEdgeKey(std::vector<const vc::CEdge*>(inputs.edges.begin(), inputs.edges.end()),
                                 inputs.flags, ids);
}

// One blacklisted edge id in the key rules the catalyst out for the whole area. Without a
// blacklist a given catalyst is used.
bool AreaUsesCatalyst(const CCellCatalyst* catalyst, const std::set<uint32_t>* blacklist, const AreaEdgeKey& key)
{
    if (!catalyst)
        return false;
    if (blacklist)
        for (const uint32_t id : key)
            if (blacklist->count(id) != 0)
                return false;
    return true;
}

// ---------------------------------------------------------------- edges

CFeatureEdges::~CFeatureEdges()
{
    // Gives back the references that AddEdge took or that came with the edges loaded by
    // SerializeEdges.
    for (CVector_Edge* edge : m_edges)
        if (edge)
            edge->Release();
}

// The edge must not be null. Edge and flag byte are added together, because the iterators and the
// dump read both vectors with one index.
void CFeatureEdges::AddEdge(CVector_Edge* edge, uint8_t flags)
{
    edge->AddRef();
    m_edges.push_back(edge);
    m_flags.push_back(flags);
}

// The stored order is edge count, edges, flag count, flag bytes. Loading appends the edges but
// sizes the flags to the count read, so it expects a feature that has no edges yet.
void CFeatureEdges::SerializeEdges(plat::mfc::CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(m_edges.size());
        for (const CVector_Edge* edge : m_edges)
            ar.WriteObject(edge);
        ar << static_cast<int32_t>(m_flags.size());
        for (const uint8_t f : m_flags)
            ar << f;
        return;
    }
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::badIndex);
    // Element by element: a forged count ends at the end of the data.
    for (int32_t i = 0; i < count; ++i) {
        CVector_Edge* edge = nullptr;
        ar >> edge;
        // A null edge is refused here because the iterators and the dump use the stored pointers
        // without a test.
        if (!edge)
            throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::badIndex);
        m_edges.push_back(edge); // its stored count holds this reference
    }
    int32_t flags = 0;
    ar >> flags;
    // Every edge has its flag byte; anything else would be read past the
    // flags by the edge iterators.
    if (flags != count)
        throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::badIndex);
    m_flags.resize(static_cast<size_t>(count));
    ar.ReadExact(m_flags.data(), m_flags.size());
}

void CFeatureEdges::DumpEdges(std::wostream& out, int indent, uint32_t flags, bool area) const
{
    const std::wstring pad = EdgesPad(indent);
    for (size_t i = 0; i < m_edges.size(); ++i) {
        // The output is cut after DumpItemLimit edges, with dots to mark the rest.
        if (i == static_cast<size_t>(DumpItemLimit)) {
            out << pad << L"...\n";
            break;
        }
        const uint8_t f = m_flags[i];
        out << pad << L"Edge " << (i + 1) << L" Usage " << EdgesUsageWord(EdgeUsage(f)) << L", Mask "
            << EdgesMaskWord(EdgeMask(f)) << L", Orientation " << EdgesOrientationWord(EdgeOrientation(f), area)
            << L"\n";
        m_edges[i]->Dump(out, indent + 1, flags);
    }
}

// Hands out the pointers only; no reference is added for the caller.
void CFeatureEdges::CollectHeldEdges(std::vector<const plat::mfc::CObject*>& held) const
{
    for (const CVector_Edge* edge : m_edges)
        held.push_back(edge);
}

// The index starts one step outside the list, so that the first Next lands on an end of it: with
// three edges at -1 going forwards and at 3 going backwards.
CFeatureEdges::CEdgeIterator::CEdgeIterator(const CFeatureEdges& edges, bool forwards, const pvc::CGeoRect& rect)
    : m_edges(&edges), m_forwards(forwards), m_rect(rect),
      m_index(forwards ? -1 : static_cast<std::ptrdiff_t>(edges.m_edges.size()))
{
}

bool CFeatureEdges::CEdgeIterator::Next()
{
    const auto size = static_cast<std::ptrdiff_t>(m_edges->m_edges.size());
    for (;;) {
        m_index += m_forwards ? 1 : -1;
        if (m_index < 0 || m_index >= size) {
            // The index is parked just outside the list, so a further Next fails again instead of
            // running on.
            m_index = m_forwards ? size : -1;
            return false;
        }
        // Edges whose bounding rectangle misses the query are passed over; an edge that is
        // returned may still lie outside it.
        if (m_edges->m_edges[static_cast<size_t>(m_index)]->BoundingRect().Intersects(m_rect))
            return true;
    }
}

CVector_Edge* CFeatureEdges::CEdgeIterator::Get() const
{
    // Before the first Next or after the end the index is -1 or the size; as a size_t both are out
    // of range, and at throws.
    return m_edges->m_edges.at(static_cast<size_t>(m_index));
}

uint8_t CFeatureEdges::CEdgeIterator::Flags() const
{
    return m_edges->m_flags.at(static_cast<size_t>(m_index));
}

// ---------------------------------------------------------------- line

CFeature_Line::CFeature_Line(const SFeatureBuildContext& context)
    : CFeature(context)
{
    // Edges already read for this record take precedence. Otherwise the record is read here,
    // through findEdge if given and else through the map. With neither inputs nor a map the line
    // stays without edges.
    if (context.edgeInputs) {
        m_edges.reserve(context.edgeInputs->edges.size());
        m_flags.reserve(context.edgeInputs->edges.size());
        for (size_t i = 0; i < context.edgeInputs->edges.size(); ++i)
            AddEdge(context.edgeInputs->edges[i], context.edgeInputs->flags[i]);
    } else if (context.edges) {
        std::vector<CVector_Edge*> edges;
        std::vector<uint8_t> flags;
        if (context.findEdge)
            ReadFeatureEdgePointers(*context.record, *context.findEdge, edges, flags);
        else
            ReadFeatureEdgePointers(*context.record, *context.edges, edges, flags);
        for (size_t i = 0; i < edges.size(); ++i)
            AddEdge(edges[i], flags[i]);
    }
    // An empty extent is replaced rather than united, so the union starts from an edge's rectangle
    // and not from the empty one.
    for (const CVector_Edge* edge : m_edges)
        m_rect = m_rect.IsEmpty() ? edge->BoundingRect() : m_rect.Union(edge->BoundingRect());
}

// The extent is stored with the edges, so loading does not work it out again. The order of the
// calls is the stored format and serves both directions.
void CFeature_Line::Serialize(plat::mfc::CArchive& ar)
{
    mfcx::CArchiveSchemaByte schema(ar, 1, 1);
    CFeature::Serialize(ar);
    SerializeEdges(ar);
    pvc::SerializeGeoRect(ar, m_rect);
}

bool CFeature_Line::IntersectsRect(const pvc::CGeoRect& rect) const
{
    return !m_rect.IsEmpty() && m_rect.Intersects(rect);
}

void CFeature_Line::Dump(std::wostream& out, int indent, uint32_t flags) const
{
    CFeature::Dump(out, indent, flags);
    const std::wstring pad = EdgesPad(indent);
    // Bit 0x04 asks for the extent and bit 0x08 for the edges; the area's dump uses the same bits.
    if ((flags & 0x04) != 0)
        out << pad << L"Line\n" << pad << L"BoundingCylRect " << m_rect.ToText() << L"\n";
    if ((flags & 0x08) != 0)
        DumpEdges(out, indent, flags, false);
}

void CFeature_Line::CollectHeldVectors(std::vector<const plat::mfc::CObject*>& held) const
{
    CollectHeldEdges(held);
}

CFeature_Line::CPointIterator::CPointIterator(const CFeature_Line& line, bool forwards, const pvc::CGeoRect& rect)
    : m_edges(line, forwards, rect), m_forwards(forwards)
{
}

// Yields the positions of the current edge, then moves on to the next edge that meets the
// rectangle. Edges A-B-C and C-D, both walked forwards, give A, B, C, D with C once.
bool CFeature_Line::CPointIterator::Next()
{
    for (;;) {
        if (m_inEdge && m_positions.Next())
            return true;
        if (!m_edges.Next()) {
            m_inEdge = false;
            return false;
        }
        // The edge's own orientation flag sets the direction here, whichever way the edge list
        // itself is walked.
        m_positions = vc::CEdge::CPositionIterator(*m_edges.Get(), m_edges.IsForward());
        m_inEdge = true;
        // The first position of a following edge is the last of the one
        // walked before it.
        if (m_walkedOne && !m_positions.Next())
            continue;
        // Stays set for the rest of the walk, so only the first edge yields its starting position.
        m_walkedOne = true;
    }
}

// ---------------------------------------------------------------- area

CFeature_Area::CFeature_Area() : m_rings(&EmptyAreas()) {}

CVector_Areas& CFeature_Area::EmptyAreas()
{
    static CVector_Areas* const areas = [] {
        auto* a = new CVector_Areas();
        a->AddRef(); // held for the whole run
        return plat::module::KeepReferenceForRun(a);
    }();
    return *areas;
}

// Tells whether an area with this object code keeps its edges of usage 3. The ranges include both
// ends, so {4, 9} adds six codes; the set is filled on the first call and only read afterwards.
bool CFeature_Area::KeepsDataLimitEdges(uint32_t code)
{
    static const std::set<uint32_t> codes = [] {
        std::set<uint32_t> s;
        const std::pair<uint32_t, uint32_t> ranges[] = {
            {4, 9},   {11, 11},   {14, 19},   {21, 21},   {27, 27},   {34, 34},   {39, 39},   {42, 42},
            {46, 46}, {55, 55},   {57, 57},   {65, 66},   {68, 68},   {71, 71},   {76, 77},   {80, 80},
            {82, 84}, {86, 90},   {93, 93},   {95, 95},   {98, 98},   {112, 112}, {120, 120}, {122, 122},
            {133, 133}, {150, 150}, {154, 154}, {159, 159}, {163, 163}, {302, 302}};
        for (const auto& [from, to] : ranges)
            for (uint32_t c = from; c <= to; ++c)
                s.insert(c);
        return s;
    }();
    return codes.count(code) != 0;
}

CFeature_Area::CFeature_Area(const SFeatureBuildContext& context)
    : CFeature(context), m_rings(&EmptyAreas())
{
    const CDataRecord& record = *context.record;
    m_group1 = context.fields ? context.fields->group1 : SFeatureRecordFields::ReadGroup1(record);
    // Without an edge map the area keeps its group 1 flag, but has no edges and the shared empty
    // rings.
    if (!context.edges)
        return;
    SEdgeRecordInputs read;
    const SEdgeRecordInputs* inputs = context.edgeInputs;
    if (!inputs) {
        // Without an id map an empty one is passed on, so the key is still made.
        static const EdgeIdMap kNoIds;
        const EdgeIdMap& ids = context.edgeIds ? *context.edgeIds : kNoIds;
        if (context.findEdge)
            ReadAreaRecordInputs(record, *context.findEdge, ids, read);
        else
            ReadAreaRecordInputs(record, EdgeFinderOfMap(*context.edges), ids, read);
        inputs = &read;
    }
    const std::vector<CVector_Edge*>& working = inputs->edges;
    const std::vector<uint8_t>& flags = inputs->flags;
    const bool keepLimit = KeepsDataLimitEdges(ObjectCode());
    m_edges.reserve(working.size());
    m_flags.reserve(working.size());
    // Edges of usage 3 are left out of the stored list unless the object code keeps them. The
    // rings are not affected: BuildRings works from the full inputs, not from m_edges.
    for (size_t i = 0; i < working.size(); ++i)
        if (EdgeUsage(flags[i]) != 3 || keepLimit)
            AddEdge(working[i], flags[i]);
    // Building can be put off only when the inputs belong to the context. Inputs read here live in
    // a local that is gone when the constructor returns, so their rings are built at once.
    if (!context.ringsLater || !context.edgeInputs)
        BuildRings(context, *inputs);
}

// Completes an area whose constructor left the rings for later. The context must still carry the
// edge inputs. Call it once per area, as BuildRings replaces m_rings without releasing rings
// already held.
void CFeature_Area::TakeRings(const SFeatureBuildContext& context)
{
    BuildRings(context, *context.edgeInputs);
}

// Looks for the rings in order of cost: shared ones from the geometry map, then the catalyst if
// the key may use it, then a job built ahead, and last a fresh build. Areas with equal keys share
// one rings object through the map.
void CFeature_Area::BuildRings(const SFeatureBuildContext& context, const SEdgeRecordInputs& inputs)
{
    const std::vector<CVector_Edge*>& working = inputs.edges;
    const std::vector<uint8_t>& flags = inputs.flags;
    if (working.empty())
        return;
    SAreaBuildSettings settings = context.areaSettings;
    settings.description = inputs.description;
    const AreaEdgeKey& key = inputs.key;
    CVector_Areas* rings = nullptr;
    CAreaBuildJob* builtAhead = nullptr;
    // Where the key is or goes: the map does not change until it goes in.
    AreaGeometryMap::iterator place;
    if (context.areaGeometry) {
        // One search serves twice: it finds either the entry for the key or the place where
        // emplace_hint will insert it. Nothing may change the map in between.
        place = context.areaGeometry->lower_bound(key);
        if (place != context.areaGeometry->end() && !context.areaGeometry->key_comp()(key, place->first))
            rings = place->second;
    }
    if (!rings) {
        const auto edges = [&working] { return std::vector<vc::CEdge*>(working.begin(), working.end()); };
        if (AreaUsesCatalyst(context.catalyst, context.edgeBlacklist, key)) {
            static const EdgeByIdMap kNoEdges;
            rings = new CVector_Areas(edges(), flags, context.edgesById ? *context.edgesById : kNoEdges,
                                      context.catalyst->Find(key), settings);
        } else {
            // The job can return null, in which case the rings are built here from the same edges,
            // flags and settings.
            if (context.areaJob)
                rings = context.areaJob->Take(working, flags, settings);
            if (rings)
                builtAhead = context.areaJob;
            else
                rings = new CVector_Areas(edges(), flags, settings);
        }
        if (context.areaGeometry)
            context.areaGeometry->emplace_hint(place, key, rings);
        // Reached only for rings that were not already in the geometry map. A job that supplied
        // the rings is asked for its catalyst area first; failing that, it is derived from the
        // rings.
        if (context.newCatalyst && context.edgeIds) {
            std::shared_ptr<SVector_AreasCatalyst> area;
            if (!builtAhead || !builtAhead->TakeCatalystArea(*context.edgeIds, area))
                area = rings->GetCatalystArea(*context.edgeIds);
            context.newCatalyst->Add(key, std::move(area));
        }
    }
    // This reference is the area's own, and the destructor gives it back.
    rings->AddRef();
    m_rings = rings;
}

CFeature_Area::~CFeature_Area()
{
    // The shared empty rings are left alone, since the area took no reference to them.
    if (HasRings())
        m_rings->Release();
}

bool CFeature_Area::HasRings() const
{
    return m_rings != &EmptyAreas();
}

void CFeature_Area::Serialize(plat::mfc::CArchive& ar)
{
    mfcx::CArchiveSchemaByte schema(ar, 1, 1);
    CFeature::Serialize(ar);
    SerializeEdges(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(HasRings() ? m_rings : nullptr);
        ar << static_cast<uint8_t>(m_group1 ? 1 : 0);
        return;
    }
    CVector_Areas* rings = nullptr;
    ar >> rings;
    // Taken over without AddRef, as the edges are in SerializeEdges.
    if (rings)
        m_rings = rings;
    uint8_t group = 0;
    ar >> group;
    m_group1 = group != 0;
}

bool CFeature_Area::IntersectsRect(const pvc::CGeoRect& rect) const
{
    // Only the bounds of the rings are compared, so true means a possible hit, not a proven one.
    return !m_rings->Bounds().IsEmpty() && m_rings->Bounds().Intersects(rect);
}

void CFeature_Area::Dump(std::wostream& out, int indent, uint32_t flags) const
{
    CFeature::Dump(out, indent, flags);
    const std::wstring pad = EdgesPad(indent);
    if ((flags & 0x04) != 0)
        out << pad << L"Area\n" << pad << L"BoundingCylRect " << m_rings->Bounds().ToText() << L"\n";
    if ((flags & 0x08) != 0) {
        DumpEdges(out, indent, flags, true);
        m_rings->Dump(out, indent, flags);
    }
}

void CFeature_Area::CollectHeldVectors(std::vector<const plat::mfc::CObject*>& held) const
{
    CollectHeldEdges(held);
    // The shared empty rings are not reported, as the area does not hold them.
    if (HasRings())
        held.push_back(m_rings);
}

} // namespace s57
