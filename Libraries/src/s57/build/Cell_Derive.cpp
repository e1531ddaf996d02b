// The last step of building a cell: the values portrayal needs that S-57
// does not carry directly, appended as extension attributes to features,
// nodes and edges (depths under obstructions, both sides of depth and land
// edges, mid points, lights that share a node, floating aids, the coverage
// features' cell facts).
#include <s57/model/Cell.h>

#include <s57/model/FeatureGeometry.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Areas.h>
#include <s57/model/Vector_Point.h>

#include <plat/Thread.h>

#include <pvc/Distance.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace s57 {

namespace {

// Object classes and attributes the derivation reads.
enum : uint32_t {
    kDeriveCanals = 23,
    kDeriveCauseway = 26,
    kDeriveDam = 38,
    kDeriveDepthArea = 42,
    kDeriveDepthContour = 43,
    kDeriveDockArea = 45,
    kDeriveDredgedArea = 46,
    kDeriveGate = 61,
    kDeriveLake = 69,
    kDeriveLandArea = 71,
    kDeriveLights = 75,
    kDeriveLightFloat = 76,
    kDeriveLightVessel = 77,
    kDeriveLockBasin = 79,
    kDeriveMooring = 84,
    kDeriveObstruction = 86,
    kDeriveRiver = 114,
    kDeriveShorelineConstruction = 122,
    kDeriveRock = 153,
    kDeriveUnsurveyed = 154,
    kDeriveWreck = 159,
    kDeriveCoverage = 302,
};
enum : uint16_t {
    kDeriveCatlit = 37,
    kDeriveCatmor = 40,
    kDeriveDrval1 = 87,
    kDeriveSectr1 = 136,
    kDeriveSectr2 = 137,
    kDeriveValdco = 174,
    kDeriveValnmr = 178,
    kDeriveWatlev = 187,
};

// Depths not yet known.
const double kDeriveUnsetMetres = pvc::CDistance::Metres(1000000.0).GetMetres();

bool IsDeriveUnset(const pvc::CDistance& d) { return d.GetMetres() == kDeriveUnsetMetres; }

// The attributes are found on the area workers first and appended after,
// each object's in the order of a walk that appends as it goes. Every
// append has its step in that walk (the edge texts share one, taken in
// address order): when appends fail, the first of the walk is thrown, as the
// walk would have thrown it.
constexpr size_t kDeriveNoStep = std::numeric_limits<size_t>::max();

// What went wrong first with one object: the step and what was thrown.
struct SDeriveFailure {
    size_t step = kDeriveNoStep;
    const CVector_Edge* edge = nullptr; // of an edge text
    std::exception_ptr failure;

    void Set(size_t at, const CVector_Edge* text = nullptr)
    {
        step = at;
        edge = text;
        failure = std::current_exception();
    }
    bool Before(const SDeriveFailure& other) const
    {
        return step != other.step ? step < other.step : std::less<const CVector_Edge*>()(edge, other.edge);
    }
};

// What the walk learns of one edge.
struct SDerivedEdge {
    CVector_Edge* edge = nullptr;
    pvc::CDistance contour = pvc::CDistance::Metres(kDeriveUnsetMetres);
    pvc::CDistance sideA = pvc::CDistance::Metres(kDeriveUnsetMetres);
    pvc::CDistance sideB = pvc::CDistance::Metres(kDeriveUnsetMetres);
    uint8_t land = 0;
    uint8_t shorelineConstruction = 0;
    uint8_t water = 0;
    size_t midPointStep = kDeriveNoStep; // asked by a contour or the first depth area
};

// The edges the walk meets (never null), in the order met, found by address.
class CDerivedEdges {
public:
    // Empty, with no room: sized by assigning a table made for its walk.
    CDerivedEdges() = default;
    explicit CDerivedEdges(size_t expected)
    {
        m_edges.reserve(expected);
        Grow(expected * 2);
    }
    SDerivedEdge& operator[](CVector_Edge* edge)
    {
        for (size_t at = Slot(edge);; at = (at + 1) & m_mask) {
            SSlot& slot = m_slots[at];
            if (slot.edge == edge)
                return m_edges[slot.index];
            if (!slot.edge) {
                slot = {edge, m_edges.size()};
                m_edges.emplace_back().edge = edge;
                if (m_edges.size() * 2 > m_slots.size())
                    Grow(m_slots.size() * 2);
                return m_edges.back();
            }
        }
    }
    const std::vector<SDerivedEdge>& Edges() const { return m_edges; }
    // Frees the table (allocating nothing); the table is not used after.
    void Release()
    {
        std::vector<SSlot>().swap(m_slots);
        std::vector<SDerivedEdge>().swap(m_edges);
    }

private:
    // An open table of the edges' places, at most half full.
    struct SSlot {
        const CVector_Edge* edge = nullptr;
        size_t index = 0;
    };
    size_t Slot(const CVector_Edge* edge) const
    {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(edge) >> 4) * 0x9E3779B97F4A7C15ull >> m_shift);
    }
    void Grow(size_t wanted)
    {
        size_t size = 64;
        unsigned bits = 6;
        while (size < wanted) {
            size *= 2;
            ++bits;
        }
        m_slots.assign(size, SSlot{});
        m_mask = size - 1;
        m_shift = 64 - bits;
        for (size_t i = 0; i < m_edges.size(); ++i) {
            size_t at = Slot(m_edges[i].edge);
            while (m_slots[at].edge)
                at = (at + 1) & m_mask;
            m_slots[at] = {m_edges[i].edge, i};
        }
    }

    std::vector<SSlot> m_slots;
    size_t m_mask = 0;
    unsigned m_shift = 0;
    std::vector<SDerivedEdge> m_edges;
};

// What one feature gets, by its steps: a line its mid point, a coverage
// feature the cell's facts, an obstruction, rock or wreck the depths under
// it.
struct SDerivedFeature {
    CFeature* feature = nullptr;
    size_t midPointStep = kDeriveNoStep;
    size_t coverageStep = kDeriveNoStep;
    size_t underlyingStep = kDeriveNoStep;
    // No find reads its attributes (it is no light, coverage feature, depth
    // or dredged area, nor of group 1, known once the features are put
    // together): its appends may follow its own find.
    bool appendsAfterFind = false;
};

// What a line or area tells its edges in the walk.
enum class EDeriveEdgeRule : uint8_t { None, Water, Land, ShorelineConstruction, Contour, DepthArea };

// A line or area whose edges the walk reads: its place among the features,
// its rule and the depth it gives (contours, depth areas).
struct SDeriveEdgeWalk {
    const CFeatureEdges* edges = nullptr;
    size_t ordinal = 0;
    EDeriveEdgeRule rule = EDeriveEdgeRule::None;
    bool area = false;
    pvc::CDistance depth = pvc::CDistance::Metres(0.0);
};

// The walk is split over shards of the edges by address: each reads the
// walked features in order and learns of its own edges only, so that every
// edge learns what one walk would teach it. (Another mix of the address
// than the table's, whose slots would else crowd.)
constexpr unsigned kDeriveShardBits = 5;
constexpr size_t kDeriveShards = size_t{1} << kDeriveShardBits;

// One of 2^bits parts of the objects, by their address mixed by mix.
size_t DeriveAddressPart(const void* object, unsigned bits, uint64_t mix)
{
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(object) >> 4) * mix >> (64 - bits));
}

size_t DeriveShard(const CVector_Edge* edge)
{
    return DeriveAddressPart(edge, kDeriveShardBits, 0xC2B2AE3D27D4EB4Full);
}

// A set of features by address: an open table, at most half full, that any
// thread may read once it is filled.
class CDeriveFeatureTable {
public:
    explicit CDeriveFeatureTable(size_t expected)
    {
        while (m_slots.size() < 2 * expected) {
            m_slots.resize(m_slots.size() * 2);
            ++m_bits;
        }
    }
    // False when the feature is in already.
    bool Insert(const CFeature* feature)
    {
        size_t at = Slot(feature);
        for (; m_slots[at]; at = (at + 1) & (m_slots.size() - 1))
            if (m_slots[at] == feature)
                return false;
        m_slots[at] = feature;
        return true;
    }
    bool Has(const CFeature* feature) const
    {
        for (size_t at = Slot(feature); m_slots[at]; at = (at + 1) & (m_slots.size() - 1))
            if (m_slots[at] == feature)
                return true;
        return false;
    }

private:
    size_t Slot(const CFeature* feature) const { return DeriveAddressPart(feature, m_bits, 0x9E3779B97F4A7C15ull); }

    std::vector<const CFeature*> m_slots = std::vector<const CFeature*>(64, nullptr);
    unsigned m_bits = 6;
};

// Whether no feature is met twice.
bool DeriveFeaturesApart(const std::vector<SDerivedFeature>& features)
{
    CDeriveFeatureTable met(features.size());
    for (const SDerivedFeature& derived : features)
        if (!met.Insert(derived.feature))
            return false;
    return true;
}

// An edge of a walked line or area that one shard of the walk reads: the
// walk's entry (within its part of the features) and the edge's place
// among the feature's edges.
struct SDeriveShardEdge {
    uint32_t walk = 0;
    uint32_t index = 0;
};

// What the workers find for one feature: its mid point, the depths under it.
struct SDerivedFeaturePairs {
    AttributePairs midPoint;
    AttributePairs underlying;
    SDeriveFailure failure;
};

// The first failure of the walk among those of every object.
class CDeriveFirstFailure {
public:
    void Offer(const SDeriveFailure& failure)
    {
        if (!failure.failure)
            return;
        const std::lock_guard<std::mutex> lock(m_lock);
        if (!m_first.failure || failure.Before(m_first))
            m_first = failure;
    }
    void Rethrow() const
    {
        if (m_first.failure)
            std::rethrow_exception(m_first.failure);
    }

private:
    std::mutex m_lock;
    SDeriveFailure m_first;
};

// A line's or area's edges and an area's faces, whose bounding rectangles
// are worked out once asked and kept: they are asked once before the
// workers read them, split by address so that each is asked on one thread
// only, the edges (those of the features and those of the faces' runs, by
// their vc::CEdge address) before the faces, whose rectangles read the
// edges'. One that stays empty would be worked out again at every question:
// then everything runs on the calling thread.
constexpr unsigned kDeriveSettleBits = 3;
constexpr size_t kDeriveSettleParts = size_t{1} << kDeriveSettleBits;

size_t DeriveSettlePart(const void* object)
{
    return DeriveAddressPart(object, kDeriveSettleBits, 0x9E3779B97F4A7C15ull);
}

// The edges and faces some features ask to be settled, listed by the part
// of their address as the features are sorted out, so that each part's
// task reads only its own.
struct SDeriveSettleLists {
    std::array<std::vector<const vc::CEdge*>, kDeriveSettleParts> edges;
    std::array<std::vector<const vc::CFace*>, kDeriveSettleParts> faces;

    void AddEdge(const vc::CEdge* edge)
    {
        if (edge)
            edges[DeriveSettlePart(edge)].push_back(edge);
    }
    // A line's or area's edges, and an area's faces and their runs' edges.
    void Add(const CFeatureEdges& shape, const CVector_Areas* rings)
    {
        for (const CVector_Edge* edge : shape.Edges())
            AddEdge(edge);
        if (!rings)
            return;
        for (const CVector_Area* face : rings->Faces()) {
            for (const vc::CFace::CEdgeRun& run : face->Runs())
                AddEdge(run.edge);
            const vc::CFace* asked = face;
            faces[DeriveSettlePart(asked)].push_back(asked);
        }
    }
};

// False when an edge of this part keeps an empty rectangle.
bool DeriveSettleEdges(const SDeriveSettleLists& lists, size_t part)
{
    bool settled = true;
    for (const vc::CEdge* edge : lists.edges[part])
        if (edge->BoundingRect().IsEmpty())
            settled = false;
    return settled;
}

// False when a face of this part keeps an empty rectangle.
bool DeriveSettleFaces(const SDeriveSettleLists& lists, size_t part)
{
    bool settled = true;
    for (const vc::CFace* face : lists.faces[part])
        if (face->BoundingRect().IsEmpty())
            settled = false;
    return settled;
}

// The 16-bit units of a text in a block.
size_t DeriveUnitLength(const std::wstring& text)
{
    size_t units = text.size();
    for (const wchar_t c : text)
        if (static_cast<uint32_t>(c) > 0xFFFF)
            ++units;
    return units;
}

// Whether appending the first pairs and then the second to the block
// certainly succeeds, so that one append of both gives the same block: the
// block is laid out as appending lays it out (every value after the one
// before, nothing between or after, so reading it back and writing it again
// gives the same units) and the result stays addressable.
bool DeriveAppendsFit(const CAttributeBlock& block, const AttributePairs& first, const AttributePairs& second)
{
    const std::vector<uint16_t>& units = block.Units();
    size_t total = 1;
    if (!units.empty()) {
        const size_t count = units[0];
        size_t at = 1 + 2 * count;
        if (at > units.size())
            return false;
        for (size_t i = 0; i < count; ++i) {
            if (units[2 + 2 * i] != at)
                return false;
            while (at < units.size() && units[at] != 0)
                ++at;
            if (at == units.size())
                return false;
            ++at;
        }
        if (at != units.size())
            return false;
        total = units.size();
    }
    size_t count = block.Count(), last = 0;
    for (const AttributePairs* pairs : {&first, &second})
        for (const auto& pair : *pairs) {
            last = DeriveUnitLength(pair.second);
            total += 2 + last + 1;
            ++count;
        }
    // As appending checks: the count and where the last value starts.
    return count <= 0xFFFF && total - last - 1 <= 0xFFFF;
}

// Appends one step's pairs unless an earlier step of the object failed.
template <class Object>
void DeriveAppend(Object& object, const AttributePairs& pairs, size_t step, SDeriveFailure& failure,
                  const CVector_Edge* text = nullptr)
{
    if (pairs.empty() || step >= failure.step)
        return;
    try {
        object.AppendAttributes(pairs);
    } catch (...) {
        failure.Set(step, text);
    }
}

// Fixed notation with a given number of decimals, "." whatever the locale.
std::string DeriveFixed(double value, int decimals)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

std::wstring DeriveWide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::wstring DeriveMetresText(const pvc::CDistance& d) { return DeriveWide(DeriveFixed(d.GetMetres(), 2)); }

// The edge's depth text: contour, side A, side B (each "<value>V" or "v"
// when unknown), "W" for a land edge that no shoreline construction uses
// (else "D"), "X", then "p" water, "l" land, "s" shoreline construction.
std::string EdgeDepthText(const SDerivedEdge& e)
{
    std::string text;
    const auto value = [&text](const pvc::CDistance& d, char known, char unknown) {
        if (IsDeriveUnset(d))
            text += unknown;
        else
            text += DeriveFixed(d.GetMetres(), 1) + known;
    };
    value(e.contour, 'V', 'v');
    value(e.sideA, 'A', 'a');
    value(e.sideB, 'B', 'b');
    text += (e.land && !e.shorelineConstruction) ? 'W' : 'D';
    text += 'X';
    if (e.water)
        text += 'p';
    if (e.land)
        text += 'l';
    if (e.shorelineConstruction)
        text += 's';
    return text;
}

// WATLEV that reads as an integer limits the causeway rows to 1, 2 and 6.
bool CollectsByWaterLevel(const CFeature& feature)
{
    int32_t watlev = 0;
    if (!feature.GetAttributeInt(kDeriveWatlev, watlev))
        return true;
    return watlev == 1 || watlev == 2 || watlev == 6;
}

// A light's sector limits, when both read as numbers.
bool LightSector(const CFeature& light, double& s1, double& s2)
{
    return light.GetAttributeDouble(kDeriveSectr1, s1) && light.GetAttributeDouble(kDeriveSectr2, s2);
}

// Whether this light's sector (m, n) overlaps the other's (k, l) once both
// are made to run clockwise without a wrap and brought within half a turn of
// each other; *otherWider when the other is at least as wide.
bool SectorsOverlap(double m, double n, double k, double l, bool& otherWider)
{
    if (m > n)
        n += 360;
    if (k > l)
        l += 360;
    const double x = (k + l) / 2, y = (m + n) / 2;
    if (x >= y + 180) {
        k -= 360;
        l -= 360;
    } else if (y >= x + 180) {
        m -= 360;
        n -= 360;
    }
    otherWider = l - k >= n - m;
    return (k > m && n > k) || (l > m && n > l) || (m > k && l > m) || (n > k && l > n) || (k == m && l == n);
}

// The lights at one node (two or more), in the order met.
void DeriveLightGroup(CVector_Point& node, const std::vector<CFeature*>& lights)
{
    struct SUnsectored {
        CFeature* light;
        double range; // metres
    };
    std::vector<SUnsectored> unsectored;
    for (CFeature* light : lights) {
        double s1 = 0, s2 = 0;
        if (LightSector(*light, s1, s2))
            continue;
        double nm = 0;
        double range = light->GetAttributeDouble(kDeriveValnmr, nm) ? nm * pvc::MetresPerNauticalMile
                                                                     : 9 * pvc::MetresPerNauticalMile;
        int32_t catlit = 0;
        if (light->GetAttributeInt(kDeriveCatlit, catlit) && catlit == 17)
            range -= 1; // an emergency light ranks after an ordinary one of its range
        unsectored.push_back({light, range});
    }
    if (unsectored.size() > 1) {
        node.AppendAttributes({{kAttrMultipleUnsectored, L""}});
        std::stable_sort(unsectored.begin(), unsectored.end(),
                         [](const SUnsectored& a, const SUnsectored& b) { return a.range < b.range; });
        int rank = static_cast<int>(unsectored.size());
        for (const SUnsectored& u : unsectored)
            u.light->AppendAttributes({{kAttrUnsectoredRank, std::to_wstring(rank--)}});
    }

    for (CFeature* light : lights) {
        double m = 0, n = 0;
        if (!LightSector(*light, m, n))
            continue;
        for (const CFeature* other : lights) {
            double k = 0, l = 0;
            if (other == light || !LightSector(*other, k, l))
                continue;
            bool otherWider = false;
            if (SectorsOverlap(m, n, k, l, otherWider) && otherWider) {
                light->AppendAttributes({{kAttrExtendedArc, L""}});
                break;
            }
        }
    }
}

// The depths of the group-1, depth and dredged areas under an obstruction,
// rock or wreck, found through the index; read only.
template <class InGroup1>
AttributePairs DeriveUnderlyingPairs(const CFeatureSpatialIndex& index, const CFeature& feature,
                                     const InGroup1& inGroup1)
{
    double least = kDeriveUnsetMetres, leastNonDrying = kDeriveUnsetMetres;
    const double noGreatest = -kDeriveUnsetMetres;
    double greatest = noGreatest;

    const pvc::CGeoRect extent = GetFeatureGeometryExtent(feature);
    for (CFeatureSpatialIndex::CFeatureIterator it(index, extent, 3); it.Next();) {
        const CFeature* under = it.Current();
        const S57FeatureGeometry kind = under->Geometry();
        if (under == &feature || kind == FG_None || kind == FG_Sounding)
            continue;
        const uint32_t objl = under->ObjectCode();
        const bool isGroup1 = objl != kDeriveUnsurveyed && inGroup1(under);
        const bool isDepthArea = objl == kDeriveDepthArea || objl == kDeriveDredgedArea;
        double d = 0;
        if ((!isGroup1 && !isDepthArea) || !under->GetAttributeDouble(kDeriveDrval1, d))
            continue;
        if (!FeaturesIntersect(feature, *under))
            continue;
        if (isGroup1 && least > d)
            least = d;
        if (isDepthArea) {
            if (d >= 0 && d < leastNonDrying)
                leastNonDrying = d;
            if (d > greatest)
                greatest = d;
        }
    }

    AttributePairs pairs;
    if (least != kDeriveUnsetMetres)
        pairs.emplace_back(kAttrLeastDepth, DeriveMetresText(pvc::CDistance::Metres(least)));
    if (leastNonDrying != kDeriveUnsetMetres)
        pairs.emplace_back(kAttrLeastDryingFreeDepth, DeriveMetresText(pvc::CDistance::Metres(leastNonDrying)));
    if (greatest != noGreatest)
        pairs.emplace_back(kAttrGreatestAreaDepth, DeriveMetresText(pvc::CDistance::Metres(greatest)));
    return pairs;
}

// Fewer objects than this are derived on the calling thread alone: starting
// workers would cost more than they save.
constexpr size_t kDeriveMinWorkerItems = 128;
// The features are sorted out in parts of this many: small enough that a
// part rich in areas, many times slower than one of points, does not end
// the fork alone.
constexpr size_t kDeriveSortPart = 256;
// In the fork, a task finds for this many features, or appends to this many.
constexpr size_t kDeriveFindsPerTask = 4;
constexpr size_t kDeriveAppendsPerTask = 32;


// What sorting out one part of the features (in the order of
// CFeatureIterator) gave: what each feature gets, the features whose edges
// the walk reads, the rectangles to settle, the floating aids and lights.
struct SDerivePart {
    std::vector<SDerivedFeature> features;
    std::vector<SDeriveEdgeWalk> edgeWalk;
    // Each shard's edges of the walk's entries, in the walk's order.
    std::array<std::vector<SDeriveShardEdge>, kDeriveShards> shardEdges;
    SDeriveSettleLists settle;
    std::vector<CVector_Point*> floatingNodes;
    std::vector<std::pair<CVector_Point*, CFeature*>> lights;
    bool coverage = false;
    std::exception_ptr failure;
};

// The steps of feature k (in the order of CFeatureIterator) are k * 2^32 and
// a place: its mid point 0, the mid points of the edges its walk asks for
// from 1, its coverage facts and the depths under it last.
static_assert(sizeof(size_t) >= 8 && sizeof(uintptr_t) >= 8, "steps and address mixes take 64 bits");
constexpr size_t kDeriveCoveragePlace = 0xFFFFFFFE, kDeriveUnderlyingPlace = 0xFFFFFFFF;
size_t DeriveFeatureStep(size_t k, size_t place)
{
    return (k << 32) | place;
}

// The rule by which the walk reads a line's or an area's edges, by its
// object class (depth: a contour's VALDCO, 0 when absent; a depth or dredged
// area's DRVAL1, -1 when absent).
EDeriveEdgeRule DeriveEdgeRuleOf(const CFeature& feature, uint32_t objl, bool area, pvc::CDistance& depth)
{
    switch (objl) {
    case kDeriveCanals:
    case kDeriveRiver:
        return EDeriveEdgeRule::Water;
    case kDeriveDockArea:
    case kDeriveLake:
    case kDeriveLockBasin:
        return area ? EDeriveEdgeRule::Water : EDeriveEdgeRule::None;
    case kDeriveCauseway:
        return CollectsByWaterLevel(feature) ? EDeriveEdgeRule::ShorelineConstruction : EDeriveEdgeRule::None;
    case kDeriveShorelineConstruction:
        return !area || CollectsByWaterLevel(feature) ? EDeriveEdgeRule::ShorelineConstruction
                                                      : EDeriveEdgeRule::None;
    case kDeriveDam:
    case kDeriveGate:
        return EDeriveEdgeRule::ShorelineConstruction;
    case kDeriveDepthContour: {
        if (area)
            return EDeriveEdgeRule::None;
        double valdco = 0;
        depth = pvc::CDistance::Metres(feature.GetAttributeDouble(kDeriveValdco, valdco) ? valdco : 0.0);
        return EDeriveEdgeRule::Contour;
    }
    case kDeriveDepthArea:
    case kDeriveDredgedArea: {
        if (!area)
            return EDeriveEdgeRule::None;
        double drval1 = 0;
        depth = pvc::CDistance::Metres(feature.GetAttributeDouble(kDeriveDrval1, drval1) ? drval1 : -1.0);
        return EDeriveEdgeRule::DepthArea;
    }
    case kDeriveLandArea:
    case kDeriveUnsurveyed:
        return EDeriveEdgeRule::Land;
    default:
        return EDeriveEdgeRule::None;
    }
}

// A walk the part asks for, with each of its edges listed in the edge's
// shard.
void AddDeriveWalk(SDerivePart& out, const SDeriveEdgeWalk& walk)
{
    const auto at = static_cast<uint32_t>(out.edgeWalk.size());
    out.edgeWalk.push_back(walk);
    const std::vector<CVector_Edge*>& stored = walk.edges->Edges();
    for (size_t i = 0; i < stored.size(); ++i)
        if (stored[i])
            out.shardEdges[DeriveShard(stored[i])].push_back({at, static_cast<uint32_t>(i)});
}

// What the feature of that ordinal gets: a point may be a floating aid's or
// a light's node; a line or area has its rectangles settled and its edges
// walked by its class's rule, a line its mid point found, a coverage area
// the coverage facts; an obstruction, rock or wreck the depths under it.
void SortOutDerivedFeature(CFeature& feature, size_t ordinal, SDerivePart& out)
{
    SDerivedFeature derived;
    derived.feature = &feature;
    const uint32_t objl = feature.ObjectCode();
    switch (feature.Geometry()) {
    case FG_Point: {
        auto& point = static_cast<CFeature_Point&>(feature);
        int32_t catmor = 0;
        if (!point.HasPoint())
            break;
        if ((objl >= 14 && objl <= 19) || objl == kDeriveLightFloat || objl == kDeriveLightVessel ||
            (objl == kDeriveMooring && feature.GetAttributeInt(kDeriveCatmor, catmor) && catmor == 7))
            out.floatingNodes.push_back(point.Point());
        else if (objl == kDeriveLights)
            out.lights.emplace_back(point.Point(), &feature);
        break;
    }
    case FG_Line: {
        const auto& line = static_cast<const CFeature_Line&>(feature);
        out.settle.Add(line, nullptr);
        derived.midPointStep = DeriveFeatureStep(ordinal, 0);
        SDeriveEdgeWalk walk{&line, ordinal};
        walk.rule = DeriveEdgeRuleOf(line, objl, false, walk.depth);
        if (walk.rule != EDeriveEdgeRule::None)
            AddDeriveWalk(out, walk);
        break;
    }
    case FG_Area: {
        const auto& area = static_cast<const CFeature_Area&>(feature);
        out.settle.Add(area, area.Rings());
        if (objl == kDeriveCoverage) {
            out.coverage = true;
            derived.coverageStep = DeriveFeatureStep(ordinal, kDeriveCoveragePlace);
            break;
        }
        SDeriveEdgeWalk walk{&area, ordinal};
        walk.area = true;
        walk.rule = DeriveEdgeRuleOf(area, objl, true, walk.depth);
        if (walk.rule != EDeriveEdgeRule::None)
            AddDeriveWalk(out, walk);
        break;
    }
    default:
        return; // no geometry, soundings
    }
    if (objl == kDeriveObstruction || objl == kDeriveRock || objl == kDeriveWreck)
        derived.underlyingStep = DeriveFeatureStep(ordinal, kDeriveUnderlyingPlace);
    derived.appendsAfterFind = objl != kDeriveLights && objl != kDeriveCoverage && objl != kDeriveDepthArea &&
                               objl != kDeriveDredgedArea;
    if (derived.midPointStep != kDeriveNoStep || derived.coverageStep != kDeriveNoStep ||
        derived.underlyingStep != kDeriveNoStep)
        out.features.push_back(derived);
}

// The floating aids' nodes and the lights sharing a node, in the order met.
void DeriveNodesOfParts(const std::vector<SDerivePart>& parts)
{
    std::set<CVector_Point*> floatingNodes;
    std::multimap<CVector_Point*, CFeature*> lights;
    for (const SDerivePart& part : parts) {
        floatingNodes.insert(part.floatingNodes.begin(), part.floatingNodes.end());
        for (const auto& light : part.lights)
            lights.emplace(light);
    }
    for (CVector_Point* node : floatingNodes)
        node->AppendAttributes({{kAttrFloatingAid, L""}});
    std::vector<CFeature*> atNode;
    for (auto group = lights.begin(); group != lights.end();) {
        const auto end = lights.upper_bound(group->first);
        atNode.clear();
        for (auto it = group; it != end; ++it)
            atNode.push_back(it->second);
        if (atNode.size() > 1)
            DeriveLightGroup(*group->first, atNode);
        group = end;
    }
}

// A feature's finds: a line's mid point and the depths under the feature,
// as it asks for them; a failure is kept with the step it happened at.
template <class InGroup1>
void FindForDerivedFeature(const SDerivedFeature& derived, SDerivedFeaturePairs& pairs,
                           const CFeatureSpatialIndex& index, const InGroup1& inGroup1)
{
    size_t at = derived.midPointStep;
    try {
        if (at != kDeriveNoStep)
            if (auto text = LineMidPointText(static_cast<const CFeature_Line&>(*derived.feature)))
                pairs.midPoint = {{kAttrMidPoint, std::move(*text)}};
        at = derived.underlyingStep;
        if (at != kDeriveNoStep)
            pairs.underlying = DeriveUnderlyingPairs(index, *derived.feature, inGroup1);
    } catch (...) {
        pairs.failure.Set(at);
    }
}

// An edge's mid point (when it asks for one and has none) and depth texts,
// appended in one append when both fit, else one after the other (the
// depths at textStep); what fails, with its step.
SDeriveFailure DeriveEdgeTexts(const SDerivedEdge& record, size_t textStep)
{
    SDeriveFailure failure;
    size_t at = record.midPointStep;
    try {
        AttributePairs midPoint;
        if (at != kDeriveNoStep && !record.edge->Attributes().Has(kAttrMidPoint))
            if (auto text = EdgeMidPointText(*record.edge))
                midPoint = {{kAttrMidPoint, std::move(*text)}};
        AttributePairs depths{{kAttrEdgeDepths, DeriveWide(EdgeDepthText(record))}};
        if (!midPoint.empty() && DeriveAppendsFit(record.edge->Attributes(), midPoint, depths)) {
            // One append for both: the same block as two.
            midPoint.push_back(std::move(depths.front()));
            DeriveAppend(*record.edge, midPoint, at, failure);
            at = textStep;
        } else {
            DeriveAppend(*record.edge, midPoint, at, failure);
            at = textStep;
            DeriveAppend(*record.edge, depths, at, failure, record.edge);
        }
    } catch (...) {
        failure.Set(at, at == textStep ? record.edge : nullptr);
    }
    return failure;
}

// What the walk learns of the walked feature's i-th edge by the feature's
// rule: as the features' edge iterators, only edges with a place on earth,
// of areas not the data limits (a shoreline construction marks its edges
// but those limits).
void WalkDerivedEdge(CDerivedEdges& edges, const SDeriveEdgeWalk& walked, size_t i)
{
    const std::vector<uint8_t>& flags = walked.edges->Flags();
    CVector_Edge* const edge = walked.edges->Edges()[i];
    const size_t k = walked.ordinal, place = 1 + i;
    if (walked.rule == EDeriveEdgeRule::ShorelineConstruction) {
        if (EdgeUsage(i < flags.size() ? flags[i] : uint8_t{0}) != 3)
            edges[edge].shorelineConstruction = 1;
        return;
    }
    if (!edge->BoundingRect().Intersects(pvc::CGeoRect::WholeWorld()))
        return;
    if (walked.area && EdgeUsage(flags.at(i)) == 3)
        return;
    SDerivedEdge& record = edges[edge];
    switch (walked.rule) {
    case EDeriveEdgeRule::Water:
        record.water = 1;
        break;
    case EDeriveEdgeRule::Land:
        record.land = 1;
        break;
    case EDeriveEdgeRule::Contour:
        record.contour = walked.depth;
        if (record.midPointStep == kDeriveNoStep)
            record.midPointStep = DeriveFeatureStep(k, place);
        break;
    case EDeriveEdgeRule::DepthArea:
        if (IsDeriveUnset(record.sideA)) {
            record.sideA = walked.depth;
            if (record.midPointStep == kDeriveNoStep)
                record.midPointStep = DeriveFeatureStep(k, place);
        } else if (IsDeriveUnset(record.sideB)) {
            record.sideB = walked.depth;
        }
        break;
    default:
        break;
    }
}
} // namespace

void CCell::DeriveFeatureAttributes(const FeatureSet& group1, const std::wstring& baseName, bool nameFlag)
{
    // Every rule appends: a second run would double every attribute.
    assert(!m_attributesDerived && "derived attributes are made once per build");
    if (m_attributesDerived)
        return;
    m_attributesDerived = true;

    // First what each feature gets, the features whose edges the walk
    // reads, the floating aids and lights, and the lines and areas whose
    // rectangles are settled: read in parts of the features (in the order
    // of CFeatureIterator) on the workers, each part on its own, then put
    // together in order. A part stops at its first failure; the first
    // failing part's failure is the walk's first. Beside the parts, one
    // task lays the group-1 features out by address, for the workers' many
    // questions later.
    CDeriveFeatureTable group1Table(group1.size());
    const auto inGroup1 = [&group1Table](const CFeature* feature) { return group1Table.Has(feature); };
    std::vector<CFeature*> inOrder;
    inOrder.reserve(m_slaveFeatures.size() + m_discreteFeatures.size());
    for (CFeatureIterator it(*this, false); it.Next();)
        inOrder.push_back(it.Current());
    const size_t partCount = (inOrder.size() + kDeriveSortPart - 1) / kDeriveSortPart;
    std::vector<SDerivePart> parts(partCount);
    const auto sortPart = [&](size_t part) {
        SDerivePart& out = parts[part];
        try {
            const size_t end = std::min(inOrder.size(), (part + 1) * kDeriveSortPart);
            for (size_t ordinal = part * kDeriveSortPart; ordinal < end; ++ordinal)
                SortOutDerivedFeature(*inOrder[ordinal], ordinal, out);
        } catch (...) {
            out.failure = std::current_exception();
        }
    };
    plat::thread::RunOnWorkers(1 + partCount, inOrder.size() >= kDeriveMinWorkerItems, [&](size_t task) {
        if (task > 0) {
            sortPart(task - 1);
            return;
        }
        for (const CFeature* feature : group1)
            group1Table.Insert(feature);
    });
    std::vector<SDerivedFeature> features;
    AttributePairs coverage;
    size_t featureCount = 0, walkCount = 0;
    for (const SDerivePart& part : parts) {
        featureCount += part.features.size();
        walkCount += part.edgeWalk.size();
    }
    features.reserve(featureCount);
    for (SDerivePart& part : parts) {
        if (part.failure)
            std::rethrow_exception(part.failure);
        if (part.coverage && coverage.empty())
            coverage = {{kAttrCompilationScale, std::to_wstring(static_cast<uint32_t>(m_compilationScale))},
                        {kAttrOfficial, nameFlag ? L"1" : L"0"},
                        {kAttrCellName, baseName}};
        features.insert(features.end(), part.features.begin(), part.features.end());
    }
    const size_t textStep = DeriveFeatureStep(inOrder.size(), 0);

    // The walk over the edges, shard by shard: what each learns, in the
    // features' order (each shard reads only its own edges, listed as the
    // features were sorted out).
    std::vector<CDerivedEdges> shards;
    shards.reserve(kDeriveShards);
    for (size_t i = 0; i < kDeriveShards; ++i)
        shards.emplace_back();
    CDeriveFirstFailure failures;
    const auto walkShard = [&](size_t shard) {
        CDerivedEdges& edges = shards[shard];
        size_t k = 0, place = 1;
        try {
            // Room for every entry of the shard at once (an edge is met once
            // or twice): the table never grows while walking.
            size_t entries = 0;
            for (const SDerivePart& part : parts)
                entries += part.shardEdges[shard].size();
            edges = CDerivedEdges(entries);
            for (const SDerivePart& part : parts) {
                for (const SDeriveShardEdge& entry : part.shardEdges[shard]) {
                    const SDeriveEdgeWalk& walked = part.edgeWalk[entry.walk];
                    k = walked.ordinal;
                    place = 1 + entry.index;
                    WalkDerivedEdge(edges, walked, entry.index);
                }
            }
            return true;
        } catch (...) {
            SDeriveFailure failure;
            failure.Set(DeriveFeatureStep(k, place));
            failures.Offer(failure);
        }
        return false;
    };

    // Then, in one fork: the walk; the depths under the features that ask
    // for them, the longest and least even of the finds, one feature to a
    // task; once a shard of the walk is done, its edges' mid points and
    // depth texts, appended at once (only its own task reads an edge's
    // attributes); then the features' mid points, short and even, a few to
    // a task, so that the threads end the finds close together. The finds
    // read only the geometry, the index and the attributes of lights,
    // coverage features, depth and dredged areas and group-1 features: a
    // feature of none of these has its appends right after its own find;
    // once every feature's finding is done, the floating aids' and the
    // lights' appends to their nodes and lights in one task, and the other
    // features' appends, each feature's in its order. A task that waits only waits for tasks handed
    // out before it, which wait for nothing it holds: the indices are handed
    // out in order. A feature met twice by the walk (not in a built cell)
    // keeps its appends on this thread.
    std::vector<SDerivedFeaturePairs> found(features.size());
    const bool featuresApart = DeriveFeaturesApart(features);

    const auto findForFeature = [&](size_t i) { FindForDerivedFeature(features[i], found[i], m_index, inGroup1); };
    const auto deriveEdge = [&](const SDerivedEdge& record) { failures.Offer(DeriveEdgeTexts(record, textStep)); };
    // The floating aids' nodes and the lights sharing a node, in the order
    // met; what fails is thrown after the failures of the walk.
    std::exception_ptr nodeFailure;
    const auto deriveNodes = [&] {
        try {
            DeriveNodesOfParts(parts);
        } catch (...) {
            nodeFailure = std::current_exception();
        }
    };
    const auto appendToFeature = [&](size_t i) {
        const SDerivedFeature& derived = features[i];
        SDerivedFeaturePairs& pairs = found[i];
        DeriveAppend(*derived.feature, pairs.midPoint, derived.midPointStep, pairs.failure);
        DeriveAppend(*derived.feature, coverage, derived.coverageStep, pairs.failure);
        DeriveAppend(*derived.feature, pairs.underlying, derived.underlyingStep, pairs.failure);
        failures.Offer(pairs.failure);
        pairs = SDerivedFeaturePairs(); // freed on the thread that made them
    };

    // The features by what their tasks do: the depths under them (and a
    // line's mid point), a mid point alone, appends once every find is done.
    // The mid point finds and the appends go a few to a task: thousands of
    // tasks of a microsecond would mostly meet at the counter that hands
    // them out.
    std::vector<size_t> underlyingFinds, midPointFinds, appendsAfterAll;
    for (size_t i = 0; i < features.size(); ++i) {
        SDerivedFeature& derived = features[i];
        if (derived.appendsAfterFind && inGroup1(derived.feature))
            derived.appendsAfterFind = false;
        if (derived.underlyingStep != kDeriveNoStep)
            underlyingFinds.push_back(i);
        else if (derived.midPointStep != kDeriveNoStep)
            midPointFinds.push_back(i);
        const bool hasFind = derived.underlyingStep != kDeriveNoStep || derived.midPointStep != kDeriveNoStep;
        if (featuresApart && !(hasFind && derived.appendsAfterFind))
            appendsAfterAll.push_back(i);
    }
    const auto findAndAppend = [&](size_t i) {
        findForFeature(i);
        if (featuresApart && features[i].appendsAfterFind)
            appendToFeature(i);
    };
    const size_t midPointTasks = (midPointFinds.size() + kDeriveFindsPerTask - 1) / kDeriveFindsPerTask;
    const size_t findTasks = underlyingFinds.size() + midPointTasks;
    const size_t appendTasks = (appendsAfterAll.size() + kDeriveAppendsPerTask - 1) / kDeriveAppendsPerTask;
    const size_t firstWalk = 2 * kDeriveSettleParts, firstUnderlying = firstWalk + kDeriveShards;
    const size_t firstShare = firstUnderlying + underlyingFinds.size(), firstMidPoint = firstShare + kDeriveShards;
    const size_t nodesAt = firstMidPoint + midPointTasks, firstAppend = nodesAt + 1;
    const auto inTask = [](size_t task, size_t perTask, size_t count, const auto& each) {
        const size_t end = std::min(count, (task + 1) * perTask);
        for (size_t i = task * perTask; i < end; ++i)
            each(i);
    };
    std::atomic<size_t> edgesSettled{0}, facesSettled{0};
    std::atomic<bool> unsettled{false};
    std::vector<std::atomic<uint8_t>> walkedShards(kDeriveShards); // 1 done, 2 failed
    std::atomic<size_t> findsDone{0};
    const auto waitFor = [](std::atomic<size_t>& done, size_t count) {
        for (size_t seen = done.load(); seen < count; seen = done.load())
            done.wait(seen);
    };
    const auto doneOne = [](std::atomic<size_t>& done, size_t count) {
        if (done.fetch_add(1) + 1 == count)
            done.notify_all();
    };
    // The work of index i; with settling, every task after the rectangles
    // waits for them and does nothing when one stays empty.
    const auto work = [&](size_t i, bool settling) {
        if (i < kDeriveSettleParts) {
            if (settling)
                for (const SDerivePart& part : parts)
                    if (!DeriveSettleEdges(part.settle, i))
                        unsettled.store(true);
            doneOne(edgesSettled, kDeriveSettleParts);
            return;
        }
        if (i < firstWalk) {
            waitFor(edgesSettled, kDeriveSettleParts);
            if (settling && !unsettled.load())
                for (const SDerivePart& part : parts)
                    if (!DeriveSettleFaces(part.settle, i - kDeriveSettleParts))
                        unsettled.store(true);
            doneOne(facesSettled, kDeriveSettleParts);
            return;
        }
        if (settling) {
            waitFor(facesSettled, kDeriveSettleParts);
            if (unsettled.load())
                return;
        }
        if (i < firstUnderlying) {
            const size_t shard = i - firstWalk;
            walkedShards[shard].store(walkShard(shard) ? 1 : 2);
            walkedShards[shard].notify_all();
            // Only this walk reads the shard's lists, and the rectangles are
            // settled: lists go here, beside the other tasks, not after them.
            for (SDerivePart& part : parts) {
                std::vector<SDeriveShardEdge>().swap(part.shardEdges[shard]);
                if (shard < kDeriveSettleParts)
                    std::vector<const vc::CEdge*>().swap(part.settle.edges[shard]);
                else if (shard < 2 * kDeriveSettleParts)
                    std::vector<const vc::CFace*>().swap(part.settle.faces[shard - kDeriveSettleParts]);
            }
        } else if (i < firstShare) {
            findAndAppend(underlyingFinds[i - firstUnderlying]);
            doneOne(findsDone, findTasks);
        } else if (i < firstMidPoint) {
            const size_t shard = i - firstShare;
            walkedShards[shard].wait(0);
            if (walkedShards[shard].load() == 1)
                for (const SDerivedEdge& record : shards[shard].Edges())
                    deriveEdge(record);
            shards[shard].Release(); // freed on the thread that made it
        } else if (i < nodesAt) {
            inTask(i - firstMidPoint, kDeriveFindsPerTask, midPointFinds.size(),
                   [&](size_t k) { findAndAppend(midPointFinds[k]); });
            doneOne(findsDone, findTasks);
        } else if (i == nodesAt) {
            waitFor(findsDone, findTasks);
            deriveNodes();
        } else {
            waitFor(findsDone, findTasks);
            inTask(i - firstAppend, kDeriveAppendsPerTask, appendsAfterAll.size(),
                   [&](size_t k) { appendToFeature(appendsAfterAll[k]); });
        }
    };
    plat::thread::RunOnWorkers(firstAppend + appendTasks, features.size() + walkCount >= kDeriveMinWorkerItems,
                     [&](size_t i) { work(i, true); });
    if (unsettled.load())
        for (size_t i = firstWalk; i < firstAppend + appendTasks; ++i)
            work(i, false);
    if (!featuresApart)
        for (size_t i = 0; i < features.size(); ++i)
            appendToFeature(i);
    failures.Rethrow();
    if (nodeFailure)
        std::rethrow_exception(nodeFailure);
}

} // namespace s57
