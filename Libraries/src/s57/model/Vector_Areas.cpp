/*
 * Turns the ordered edges of an area into faces, each a list of runs naming an edge, a first
 * position and a signed count (negative for backwards), so that a face refers to positions instead
 * of copying them. The runs come from a catalyst record, from a walk round one ring, or from the
 * full ring, polygon and face phases, and go through AddFace. Points made by cutting are gathered
 * by AddPoint into one extra closed edge, which FinishAddedEdge must fill before rectangles are
 * worked out. With deferred faces the runs wait in m_pendingFaces until AttachFaces makes the
 * objects. Catalyst records, dumps and archives are written from the same runs.
 */
#include <s57/model/Vector_Areas.h>

#include <s57/model/CellClass.h>
#include <s57/model/DumpItemLimit.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>


#include <mfcx/ArchiveSchema.h>
#include <plat/MfcException.h>
#include <qvx/Logger.h>
#include <vc/Ring.h>

#include <cstdlib>
#include <ostream>

namespace s57 {

PLAT_IMPLEMENT_SERIAL(CVector_Area, plat::mfc::CObject, 1)
PLAT_IMPLEMENT_SERIAL(CVector_Areas, plat::mfc::CObject, 1)

namespace {

const wchar_t* const kAreasUnit = L"Vector_Areas";
// A run's count is stored as int16_t, so 32767 is the longest run that works in both directions.
constexpr int kMaxRunCount = 32767;
// A run's first position is stored as uint16_t, so an edge may hold positions 0 to 65535 and no
// more.
constexpr int kMaxEdgePositions = 65536;

void AreasLog(const SAreaBuildSettings& settings, const std::wstring& text)
{
    if (settings.logger)
        settings.logger->Log(2, settings.description + text);
}

// Returns a reference, so the flag used when the caller gave none is static: it must outlive the
// call. It stays 0, which leaves the polygon code uncancelled.
const vc::CPolygon::CancelFlag& AreasCancel(const SAreaBuildSettings& settings)
{
    static const vc::CPolygon::CancelFlag never{0};
    return settings.cancel ? *settings.cancel : never;
}

// An entry addresses positions up to 65535.
void CheckAreaEdgeSize(const vc::CEdge& edge, const SAreaBuildSettings& settings)
{
    if (edge.PositionCount() > kMaxEdgePositions)
        throw env::CExceptionUser(settings.description + L"Edge has too many points for an area",
                                  env::FormatNamedValue(L"positions", env::IntToText(edge.PositionCount())) + L" " +
                                      env::FormatNamedValue(L"start", edge.PositionAt(0).ToText()),
                                  kAreasUnit, 120);
}

} // namespace

// Gives back the one reference held per face: the one AddFace or AttachFaces took, or the one
// counted in the archive the face was loaded from. Pending faces are plain run lists and need no
// release.
CVector_Areas::~CVector_Areas()
{
    for (CVector_Area* face : m_faces)
        if (face)
            face->Release();
}

const vc::CEdge* CVector_Areas::AddedPointsEdge() const
{
    return m_added.get();
}

// Must run before any building: BuildSimple reads front() and back() of both lists, flags are
// indexed by edge number, and the edges are dereferenced without further tests.
void CVector_Areas::CheckInputs(const std::vector<vc::CEdge*>& edges, const std::vector<uint8_t>& flags, int line)
{
    bool nullEdge = false;
    for (const auto* e : edges)
        nullEdge = nullEdge || e == nullptr;
    if (edges.empty() || flags.size() != edges.size() || nullEdge)
        throw env::CExceptionUser(L"Invalid parameter",
                                  env::FormatNamedValue(L"vVEs.size()", env::IntToText(static_cast<int>(edges.size()))) +
                                      L" " +
                                      env::FormatNamedValue(L"vVFs.size()", env::IntToText(static_cast<int>(flags.size()))),
                                  kAreasUnit, line);
}

// With a record the faces are read back from it; without one the area is taken to be simple, which
// is what GetCatalystArea means when it returns null. An entry that does not fit its edge throws
// out of here and does not lead to a rebuild.
CVector_Areas::CVector_Areas(const std::vector<vc::CEdge*>& edges, const std::vector<uint8_t>& flags,
                             const EdgeByIdMap& edgeMap, const std::shared_ptr<const SVector_AreasCatalyst>& record,
                             const SAreaBuildSettings& settings)
{
    CheckInputs(edges, flags, 240);
    if (record)
        BuildFromCatalyst(*record, edgeMap, settings);
    else
        BuildSimple(edges, flags, settings);
    // BuildSimple always adds a face, so this is reached with a record that lists no areas. Points
    // the record brought stay in the added edge, and the rebuild appends its own after them.
    if (m_faces.empty()) {
        AreasLog(settings, L"Failed to build areas using catalyst. Rebuilding from scratch");
        BuildFromEdges(edges, flags, settings);
    }
    SetBounds();
}

CVector_Areas::CVector_Areas(const std::vector<vc::CEdge*>& edges, const std::vector<uint8_t>& flags,
                             const SAreaBuildSettings& settings)
{
    CheckInputs(edges, flags, 262);
    BuildFromEdges(edges, flags, settings);
    SetBounds();
}

// Does the costly cutting without making a face object: AddFace stores runs while m_deferFaces is
// set, and m_bounds is left for AttachFaces to work out.
CVector_Areas::CVector_Areas(const std::vector<vc::CEdge*>& edges, const std::vector<uint8_t>& flags,
                             const SAreaBuildSettings& settings, SDeferFaces)
    : m_deferFaces(true)
{
    CheckInputs(edges, flags, 262);
    BuildFromEdges(edges, flags, settings);
    // The rectangles read the positions only: found here, off the owning
    // thread. The added points are all made by now.
    FinishAddedEdge();
    for (SPendingFace& face : m_pendingFaces)
        face.bounds = vc::CFace::RunsBoundingRect(face.runs);
}

// Second half of the deferred construction, to be run on the owning thread. The flag makes a
// second call, or a call on an area built directly, do nothing.
void CVector_Areas::AttachFaces()
{
    if (!m_deferFaces)
        return;
    m_deferFaces = false;
    // With the room reserved, push_back cannot fail between making a face and the list holding it.
    m_faces.reserve(m_pendingFaces.size());
    for (SPendingFace& pending : m_pendingFaces) {
        auto* face = new CVector_Area(pending.bounds);
        face->AddRef();
        m_faces.push_back(face);
        // The runs are moved out, so PendingFaceRuns and GetPendingCatalystArea have nothing to
        // work from after this.
        face->AddRuns(std::move(pending.runs));
    }
    m_pendingFaces.clear();
    SetBounds();
}

// Rectangles are worked out from edge positions, so the added edge is completed first. The union
// starts from the first face's own rectangle, not from the empty one; an area without faces keeps
// an empty rectangle.
void CVector_Areas::SetBounds()
{
    FinishAddedEdge();
    m_bounds = pvc::CGeoRect();
    for (const auto& face : m_faces)
        m_bounds = m_bounds.IsEmpty() ? face->BoundingRect() : m_bounds.Union(face->BoundingRect());
}

// Returns the point's position on the added edge. The first point becomes the node at both ends of
// that edge and later ones its interior, but they stay in m_addedPoints until FinishAddedEdge, so
// the edge's own PositionCount lags behind while points are being made.
int CVector_Areas::AddPoint(const pvc::CGeoPos& pos)
{
    if (!m_added) {
        vc::CRefPtr<CVector_Point> node(new CVector_Point(pos));
        m_added = vc::CRefPtr<CVector_Edge>(new CVector_Edge({}, node.get(), node.get()));
        m_addedPoints.push_back(pos);
        return 0;
    }
    // The closed edge repeats its node at the end, so it has one position more than there are
    // points. With 65534 points one more is accepted, giving 65536 positions; with 65535 the call
    // throws.
    if (static_cast<int>(m_addedPoints.size()) + 1 >= kMaxEdgePositions)
        throw env::CExceptionUser(L"Too many points made while cutting an area",
                                  env::FormatNamedValue(L"positions", env::IntToText(kMaxEdgePositions)), kAreasUnit,
                                  150);
    m_addedPoints.push_back(pos);
    return static_cast<int>(m_addedPoints.size()) - 1;
}

void CVector_Areas::FinishAddedEdge()
{
    // Three points make four positions: the node, two interior ones and the node again. When the
    // counts already agree nothing was added since the last call, and the list is not copied
    // again; a lone point needs no interior at all.
    if (m_added && m_added->PositionCount() != static_cast<int>(m_addedPoints.size()) + 1)
        m_added->SetInteriorPositions(std::vector<pvc::CGeoPos>(m_addedPoints.begin() + 1, m_addedPoints.end()));
}

// Every building route ends here. The narrowing casts lose nothing because edges were held to
// 65536 positions and runs to 32767 before they arrived.
void CVector_Areas::AddFace(const std::vector<SRun>& runs)
{
    if (m_deferFaces) {
        SPendingFace& face = m_pendingFaces.emplace_back();
        face.runs.reserve(runs.size());
        for (const auto& r : runs)
            face.runs.push_back({r.edge, static_cast<uint16_t>(r.first), static_cast<int16_t>(r.count)});
        return;
    }
    auto* face = new CVector_Area();
    face->AddRef();
    m_faces.push_back(face);
    for (const auto& r : runs)
        face->AddRun(*r.edge, static_cast<uint16_t>(r.first), static_cast<int16_t>(r.count));
}

namespace {

// A whole-edge run, cut into entries of at most 32767 positions.
template <class Run>
void AppendAreaEdgeRun(std::vector<Run>& runs, vc::CEdge* edge, int first, int count)
{
    // A run of 40000 from position 0 becomes {0, 32767} and {32767, 7233}; backwards from 40000 it
    // becomes {40000, -32767} and {7233, -7233}. Each piece begins at the position after the last
    // one of the piece before.
    const int step = count < 0 ? -1 : 1;
    int left = std::abs(count);
    while (left > 0) {
        const int take = std::min(left, kMaxRunCount);
        runs.push_back({edge, first, take * step});
        first += take * step;
        left -= take;
    }
}

} // namespace

// Makes one face from the first ring, using whole edges and no polygon work. A ring that does not
// close is logged but still gives a face.
void CVector_Areas::BuildSimple(const std::vector<vc::CEdge*>& edges, const std::vector<uint8_t>& flags,
                                const SAreaBuildSettings& settings)
{
    const bool firstForwards = AreaEdgeForwards(flags.front());
    const vc::CNode* start = firstForwards ? edges.front()->StartNode() : edges.front()->EndNode();
    const vc::CNode* end = AreaEdgeForwards(flags.back()) ? edges.back()->EndNode() : edges.back()->StartNode();
    if (start != end)
        AreasLog(settings, L"Invalid area for simple construction");
    std::vector<SRun> runs;
    for (size_t i = 0; i < edges.size(); ++i) {
        vc::CEdge* edge = edges[i];
        CheckAreaEdgeSize(*edge, settings);
        // Here n counts the positions between the nodes, so n + 1 takes all but the last one met.
        // The next edge begins with that node, and each node therefore appears once: an edge of 5
        // positions gives {0, 4} forwards or {4, -4} backwards.
        const int n = edge->PositionCount() - 2;
        const bool forwards = AreaEdgeForwards(flags[i]);
        if (forwards)
            AppendAreaEdgeRun(runs, edge, 0, n + 1);
        else
            AppendAreaEdgeRun(runs, edge, n + 1, -(n + 1));
        // Being back at the starting node ends the perimeter. Edges after it belong to other
        // rings, which this construction leaves out.
        if ((forwards ? edge->EndNode() : edge->StartNode()) == start) {
            if (i + 1 < edges.size())
                AreasLog(settings, L"Vector_Area using simple construction has skipped one or more holes");
            break;
        }
    }
    AddFace(runs);
}

// Reverses MakeCatalystArea. The positions go in through AddPoint in their stored order, so each
// gets the index the record's entries use for it.
void CVector_Areas::BuildFromCatalyst(const SVector_AreasCatalyst& record, const EdgeByIdMap& edgeMap,
                                      const SAreaBuildSettings& settings)
{
    for (const auto& pos : record.positions)
        AddPoint(pos);
    // Needed before the entries are checked, because the check reads the added edge's
    // PositionCount.
    FinishAddedEdge();
    for (const auto& face : record.areas) {
        std::vector<SRun> runs;
        for (const auto& ref : face) {
            vc::CEdge* edge = nullptr;
            // Id 0 stands for the added edge, which has no id in the map.
            if (ref.id == 0) {
                edge = m_added ? static_cast<vc::CEdge*>(m_added.get()) : nullptr;
            } else {
                const auto found = edgeMap.find(ref.id);
                edge = found == edgeMap.end() ? nullptr : found->second;
            }
            if (!edge)
                throw env::CExceptionUser(settings.description + L"Failed to find edge",
                                          ref.id == 0 ? L"The record names the added-points edge but has no positions"
                                                      : L"",
                                          kAreasUnit, 508);
            // A record from a damaged file may name positions the edge lacks.
            const int count = edge->PositionCount();
            if (ref.first >= count || ref.count == 0 || std::abs(int{ref.count}) > count)
                throw env::CExceptionUser(settings.description + L"Catalyst entry outside its edge",
                                          env::FormatNamedValue(L"id", std::to_wstring(ref.id)) + L" " +
                                              env::FormatNamedValue(L"first", env::IntToText(ref.first)) + L" " +
                                              env::FormatNamedValue(L"count", env::IntToText(ref.count)),
                                          kAreasUnit, 515);
            runs.push_back({edge, ref.first, ref.count});
        }
        AddFace(runs);
    }
}

// Every ring vertex carries a tag that leads back to its edge and position. The tags survive the
// cutting, which is how MakeFace turns polygon vertices back into runs; a vertex whose id is not
// in the table is a point the cutting made.
void CVector_Areas::BuildFromEdges(const std::vector<vc::CEdge*>& edges, const std::vector<uint8_t>& flags,
                                   const SAreaBuildSettings& settings)
{
    qvx::CLogger nullLogger;
    qvx::CLogger& logger = settings.logger ? *settings.logger : nullLogger;
    const auto& cancel = AreasCancel(settings);
    CTagTable tags;
    size_t positions = 0;
    // An edge gives one vertex fewer than it has positions, since the node it shares with the edge
    // before is already in the ring.
    for (const vc::CEdge* edge : edges)
        positions += static_cast<size_t>(std::max(edge->PositionCount() - 1, 0));
    tags.Reserve(positions);
    std::vector<vc::CRing> perimeters, holes;
    perimeters.reserve(10);
    holes.reserve(edges.size());
    bool firstClosed = true;
    // The polygon of a perimeter that did not cross itself holds what the
    // polygon of phase 2 starts from: it is taken over.
    vc::CPolygon firstPolygon;
    bool firstPolygonKept = false;

    // Phase 1: rings.
    // The first ring is mostly the whole area: a perimeter kept whole takes
    // the room with it, and the later rings get room for what is left.
    vc::CRing ring;
    ring.Reserve(positions);
    size_t consumed = 0;
    const vc::CNode* ringStart = nullptr;
    bool ringOpen = false;
    for (size_t i = 0; i < edges.size(); ++i) {
        vc::CEdge* edge = edges[i];
        CheckAreaEdgeSize(*edge, settings);
        const bool forwards = AreaEdgeForwards(flags[i]);
        if (!ringOpen) {
            ringStart = forwards ? edge->StartNode() : edge->EndNode();
            ringOpen = true;
        }
        const int last = edge->PositionCount() - 1;
        // The positions between the nodes straight from the edge's list.
        const std::vector<pvc::CGeoPos>& interior = edge->InteriorPositions();
        const auto at = [&](int p) {
            return p > 0 && p < last ? interior[static_cast<size_t>(p - 1)] : edge->PositionAt(p);
        };
        // Skips the node the edge is entered by and ends on the one it is left by. With 5
        // positions, forwards gives 1, 2, 3, 4 and backwards 3, 2, 1, 0.
        const auto position = [&](size_t k) { return forwards ? static_cast<int>(k) + 1 : last - 1 - static_cast<int>(k); };
        ring.AddVertices(
            static_cast<size_t>(std::max(last, 0)), [&](size_t k) { return at(position(k)); },
            [&](size_t k) { return tags.Add({edge, position(k)}); });
        consumed += static_cast<size_t>(std::max(last, 0));
        // The ring goes on through further edges until one ends at the node the ring began with.
        if ((forwards ? edge->EndNode() : edge->StartNode()) != ringStart)
            continue;
        ringOpen = false;
        // The first ring to close is the perimeter and all later ones are holes. That place is
        // used up even if the ring is then ignored for having no area.
        const bool perimeter = firstClosed;
        firstClosed = false;
        auto& target = perimeter ? perimeters : holes;
        ring.Normalise();
        if (ring.HasNoArea()) {
            if (ring.Count() == 0)
                AreasLog(settings, L"Polygon part (ring) ignored as it has no area and no points!");
            else
                AreasLog(settings, L"Polygon part (ring) ignored as it has no area (beginning at " +
                                       ring.Vertices().front().Position().ToText() + L")");
            ring.Clear();
            continue;
        }
        // Each ring is tested for crossing itself alone, before perimeters and holes are put
        // together, so the Contains test and the polygons of phase 2 work with rings that were
        // already cut.
        vc::CPolygon single;
        single.AddRing(ring);
        std::vector<vc::CPolygon::CPiece> pieces;
        if (single.SplitAtSelfIntersections(pieces, logger, cancel)) {
            // Several pieces can meet at one new crossing point. The map, kept per ring because
            // the ids belong to this polygon, gives them all the same added position instead of
            // one each.
            std::unordered_map<int32_t, int32_t> created; // polygon id -> tag
            for (const auto& piece : pieces) {
                vc::CRing part;
                for (const int32_t index : piece.vertices) {
                    const auto& v = single.Vertices()[static_cast<size_t>(index)];
                    int32_t tag = v.id;
                    if (!tags.Find(tag)) {
                        const auto known = created.find(v.id);
                        if (known != created.end()) {
                            tag = known->second;
                        } else {
                            const int position = AddPoint(v.Position());
                            // The new point gets a tag like an edge position, so phase 3 finds it
                            // in the table and does not add it again.
                            tag = tags.Add({m_added.get(), position});
                            created[v.id] = tag;
                        }
                    }
                    part.AddVertex(v.Position(), tag);
                }
                part.Normalise();
                // Parts of a perimeter are turned clockwise and parts of a hole anticlockwise,
                // whatever direction the cutting left them in.
                if (part.IsClockwise() != perimeter)
                    part.Reverse();
                target.push_back(std::move(part));
            }
        } else if (perimeter) {
            target.push_back(std::move(ring));
            // The ring was moved from, so a new one takes its place before the next edge adds
            // vertices.
            ring = vc::CRing();
            ring.Reserve(positions - consumed);
            // Unchanged unless it was cut and then given up on.
            if (single.Rings().size() == 1) {
                firstPolygon = std::move(single);
                firstPolygonKept = true;
            }
        } else {
            target.push_back(ring);
        }
        ring.Clear();
    }

    // Phase 2: polygons.
    std::vector<vc::CPolygon> polygons(perimeters.size());
    std::vector<bool> taken(holes.size(), false);
    for (size_t p = 0; p < perimeters.size(); ++p) {
        if (p == 0 && firstPolygonKept)
            polygons[p] = std::move(firstPolygon);
        else
            polygons[p].AddRing(perimeters[p]);
        // A hole goes to the first perimeter that contains it and to no other, even when a cut
        // perimeter left several parts.
        for (size_t h = 0; h < holes.size(); ++h)
            if (!taken[h] && perimeters[p].Contains(holes[h])) {
                polygons[p].AddRing(holes[h]);
                taken[h] = true;
            }
    }
    for (size_t h = 0; h < holes.size(); ++h) {
        if (taken[h])
            continue;
        const std::wstring message = L"Polygon hole ignored as it is not inside any perimeter (beginning at " +
                                     (holes[h].Count() ? holes[h].Vertices().front().Position().ToText() : L"") + L")";
        // A hole outside every perimeter is taken as a sign that filtering moved the lines too
        // far. The exception lets the caller start again with finer input; without retry the hole
        // is dropped and the rest is built.
        if (settings.retry) {
            AreasLog(settings, message + L" - will retry with less filtering");
            throw CExceptionToleranceTooLarge();
        }
        AreasLog(settings, message);
    }

    // Phase 3: faces.
    for (auto& polygon : polygons) {
        std::vector<vc::CPolygon::CPiece> pieces;
        polygon.Split(pieces, settings.lonSpacing, settings.latSpacing, logger, cancel);
        // The ids Split creates have meaning within this polygon only, so the map starts empty for
        // each one, while pieces of the same polygon share their cut points through it.
        TagMap cutPoints; // this polygon's created ids
        for (const auto& piece : pieces)
            MakeFace(polygon, piece.vertices, tags, cutPoints);
    }
}

// Turns the vertices of one piece into runs: consecutive positions of one edge are joined as long
// as they keep going the same way, and anything else starts a new run. A piece without vertices
// makes no face.
void CVector_Areas::MakeFace(const vc::CPolygon& polygon, const std::vector<int32_t>& vertices, const CTagTable& tags,
                             TagMap& cutPoints)
{
    // The added edge receives its points later, so its size is taken from m_addedPoints; its own
    // PositionCount would be too small here.
    const auto positionCount = [&](const vc::CEdge* edge) {
        return edge == m_added.get() ? static_cast<int>(m_addedPoints.size()) + 1 : edge->PositionCount();
    };
    std::vector<SRun> runs;
    bool haveRun = false;
    SRun run{nullptr, 0, 0};
    for (const int32_t index : vertices) {
        const auto& v = polygon.Vertices()[static_cast<size_t>(index)];
        STagTarget target;
        if (const STagTarget* found = tags.Find(v.id)) {
            target = *found;
        } else {
            auto cut = cutPoints.find(v.id);
            if (cut == cutPoints.end()) {
                const int position = AddPoint(v.Position());
                cut = cutPoints.emplace(v.id, STagTarget{m_added.get(), position}).first;
            }
            target = cut->second;
        }
        const int p = target.position;
        if (haveRun && run.edge == target.edge) {
            const bool added = target.edge == m_added.get();
            const int n = positionCount(target.edge);
            // A single position has no direction yet; the second one decides it. On an ordinary
            // edge the step may pass over the end, so with n = 10 going from 9 to 0 counts as
            // forwards and from 0 to 9 as backwards. With n = 2 the step from 1 to 0 meets the
            // forwards test first.
            if (run.count == 1) {
                if (p == run.first + 1 || (!added && p == 0 && run.first == n - 1)) {
                    run.count = 2;
                    continue;
                }
                if (p == run.first - 1 || (!added && p == n - 1 && run.first == 0)) {
                    run.count = -2;
                    continue;
                }
            } else if (std::abs(run.count) < kMaxRunCount) {
                // The position that would continue the run, wrapped at the ends of an ordinary
                // edge: with n = 10, a run {8, 2} expects 10, which becomes 0, and a run {1, -2}
                // expects -1, which becomes 9. A run already 32767 long is not extended, and the
                // next position starts another.
                int expected = run.first + run.count;
                if (!added)
                    expected += expected < 0 ? n : (expected >= n ? -n : 0);
                if (p == expected) {
                    run.count += run.count > 0 ? 1 : -1;
                    continue;
                }
            }
        }
        if (haveRun)
            runs.push_back(run);
        run = {target.edge, p, 1};
        haveRun = true;
    }
    if (!haveRun)
        return;
    // The vertices form a loop that may start in the middle of an edge, which leaves one stretch
    // split between the last run and the first. They are joined in the first run's place: with n =
    // 10, {7, 3} at the end and {0, 3} at the front become {7, 6}.
    bool merged = false;
    if (!runs.empty() && runs.front().edge == run.edge) {
        SRun& f = runs.front();
        const int n = positionCount(run.edge);
        const int s = run.first, a = run.count;
        if (a == 1 && f.count == 1) {
            if (f.first == s + 1 || (f.first == 0 && s == n - 1)) {
                f = {f.edge, s, 2};
                merged = true;
            } else if (f.first == s - 1 || (f.first == n - 1 && s == 0)) {
                f = {f.edge, s, -2};
                merged = true;
            }
        } else {
            // Runs of opposite directions cannot be joined. A single position takes the direction
            // of the other run, so {4, 1} followed by {3, -3} becomes {4, -4}.
            const bool forwards = a >= 2 || f.count >= 2;
            const bool backwards = a < 0 || f.count < 0;
            if (forwards != backwards) {
                const int a1 = (a == 1 && backwards) ? -1 : a;
                const int c1 = (f.count == 1 && backwards) ? -1 : f.count;
                int next = s + a1;
                next += next < 0 ? n : (next >= n ? -n : 0);
                if (next == f.first && std::abs(a1 + c1) <= kMaxRunCount) {
                    f = {f.edge, s, c1 + a1};
                    merged = true;
                }
            }
        }
    }
    if (!merged)
        runs.push_back(run);
    AddFace(runs);
}

bool CVector_Areas::IsSimple() const
{
    return m_faces.size() == 1 && IsSimple(FaceRuns{&m_faces.front()->Runs()});
}

// True when the one face runs over whole edges and counts each joining node once, so that
// BuildSimple can make it again from the edges and no record is needed.
bool CVector_Areas::IsSimple(const FaceRuns& faces)
{
    if (faces.size() != 1)
        return false;
    const auto& runs = *faces.front();
    if (runs.empty())
        return false;
    bool firstTakesFirst = false, previousTakesLast = false;
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto& r = runs[i];
        // The positions between the nodes. A run must cover them all; only the nodes at its two
        // ends may be left to a neighbour.
        const int n = r.edge->PositionCount() - 2;
        const int c = r.AbsCount(), f = r.start;
        if (c < n)
            return false;
        bool takesFirst = false, takesLast = false;
        // With 5 positions n is 3. Forwards, {0, 4} takes the first node and not the last, and {1,
        // 4} the reverse; backwards, {4, -4} takes the node it starts from and {3, -4} the one it
        // ends at.
        if (r.count < 0) {
            if (f < n)
                return false;
            takesFirst = f == n + 1;
            takesLast = c == f + 1;
        } else {
            if (f > 1)
                return false;
            takesFirst = f == 0;
            takesLast = c + f == n + 2;
        }
        // The node between two runs must belong to exactly one of them. If both or neither take
        // it, it would be doubled or missing.
        if (i > 0 && takesFirst == previousTakesLast)
            return false;
        if (i == 0)
            firstTakesFirst = takesFirst;
        previousTakesLast = takesLast;
    }
    // The same rule where the last run meets the first, which also covers a face of a single
    // closed edge.
    return firstTakesFirst != previousTakesLast;
}

CVector_Areas::FaceRuns CVector_Areas::PendingFaceRuns() const
{
    FaceRuns faces;
    for (const SPendingFace& face : m_pendingFaces)
        faces.push_back(&face.runs);
    return faces;
}

// Null means the area is simple and can be rebuilt without a record.
std::shared_ptr<SVector_AreasCatalyst> CVector_Areas::GetCatalystArea(const EdgeIdMap& ids) const
{
    return IsSimple() ? nullptr : MakeCatalystArea(ids);
}

// The same answer for deferred faces; to be asked before AttachFaces, which empties the pending
// list.
std::shared_ptr<SVector_AreasCatalyst> CVector_Areas::GetPendingCatalystArea(const EdgeIdMap& ids) const
{
    const FaceRuns faces = PendingFaceRuns();
    return IsSimple(faces) ? nullptr : MakeCatalystArea(faces, ids);
}

std::shared_ptr<SVector_AreasCatalyst> CVector_Areas::MakeCatalystArea(const EdgeIdMap& ids) const
{
    FaceRuns faces;
    for (const CVector_Area* face : m_faces)
        faces.push_back(&face->Runs());
    return MakeCatalystArea(faces, ids);
}

// Writes each run as an edge id, a first position and a count. An edge missing from ids is written
// as id 0, which BuildFromCatalyst reads as the added edge.
std::shared_ptr<SVector_AreasCatalyst> CVector_Areas::MakeCatalystArea(const FaceRuns& faces, const EdgeIdMap& ids)
{
    auto record = CCellCatalyst::NewArea();
    bool positionsTaken = false;
    for (const auto* runs : faces) {
        std::vector<SVector_AreasCatalyst::SEdgeRef> refs;
        for (const auto& r : *runs) {
            const auto found = ids.find(r.edge);
            const uint32_t id = found == ids.end() ? 0u : found->second;
            // The positions are copied once, from the first such edge, since a record has room for
            // one list. They come from the run's edge and not from m_added, which is not set for
            // an area loaded from an archive. The last position is left out because it repeats the
            // first.
            if (id == 0 && !positionsTaken) {
                for (int k = 0; k + 1 < r.edge->PositionCount(); ++k)
                    record->positions.push_back(r.edge->PositionAt(k));
                positionsTaken = true;
            }
            refs.push_back({id, r.start, r.count});
        }
        record->areas.push_back(std::move(refs));
    }
    return record;
}

// Bit 0x04 prints the rectangle and the end points of each run, 0x80 adds the reference count but
// only together with 0x04, and 0x08 prints the runs with their positions.
void CVector_Area::Dump(std::wostream& out, int indent, uint32_t flags) const
{
    const std::wstring pad(static_cast<size_t>(std::max(indent, 0)), L' ');
    if ((flags & 0x04) != 0) {
        out << pad << L"BoundingCylRect " << BoundingRect().ToText() << L"\n";
        if ((flags & 0x80) != 0)
            out << pad << L"ReferenceCount " << RefCount() << L"\n";
    }
    if ((flags & 0x08) == 0)
        return;
    const auto& runs = Runs();
    for (size_t i = 0; i < runs.size(); ++i) {
        if (static_cast<int>(i) == DumpItemLimit) {
            out << pad << L"...\n";
            break;
        }
        const auto& r = runs[i];
        out << pad << L"Edge " << (i + 1) << L", Direction " << (r.count < 0 ? L"Backwards" : L"Forwards") << L"\n";
        if (const auto* cellEdge = dynamic_cast<const CVector_Edge*>(r.edge))
            cellEdge->Attributes().Dump(out, indent + 1, flags);
        const int n = r.edge->PositionCount();
        // Wraps in both directions, as runs may pass over the end of an edge. The second modulo is
        // for negative values: with n = 5, start 1 and three steps back, -2 becomes 3.
        const auto at = [&](int k) { return r.edge->PositionAt(((r.start + (r.count < 0 ? -k : k)) % n + n) % n); };
        if ((flags & 0x04) != 0 && r.AbsCount() > 0)
            out << pad << L' ' << L"From " << at(0).ToText() << L" to " << at(r.AbsCount() - 1).ToText() << L"\n";
        for (int k = 0; k < r.AbsCount(); ++k) {
            if (k == DumpItemLimit) {
                out << pad << L"  ...\n";
                break;
            }
            out << pad << L"  " << at(k).ToText() << L"\n";
        }
    }
}

void CVector_Areas::Dump(std::wostream& out, int indent, uint32_t flags) const
{
    if ((flags & 0x08) == 0)
        return;
    const std::wstring pad(static_cast<size_t>(std::max(indent, 0)), L' ');
    for (size_t i = 0; i < m_faces.size(); ++i) {
        if (static_cast<int>(i) == DumpItemLimit) {
            out << pad << L"...\n";
            break;
        }
        out << pad << L"Face " << (i + 1) << L"\n";
        m_faces[i]->Dump(out, indent + 1, flags);
    }
}

// Loading must read the fields in exactly the order they are stored, including the zero that is
// read back and ignored.
void CVector_Area::Serialize(plat::mfc::CArchive& ar)
{
    mfcx::CArchiveSchemaByte schema(ar, 1, 1);
    if (ar.IsStoring()) {
        ar << RefCount() << int32_t{0};
        pvc::WriteGeoRect(ar, BoundingRect());
        ar << static_cast<int32_t>(Runs().size());
        for (const auto& r : Runs()) {
            // The archive can take only cell edges, so any other kind of edge stops the storing
            // with an exception.
            const auto* edge = AsCellClass<const CVector_Edge>(r.edge);
            if (!edge)
                throw env::CExceptionUser(L"An area entry names an edge that is not a cell edge", L"", kAreasUnit, 700);
            ar.WriteObject(edge);
            ar << r.start << r.count;
        }
        return;
    }
    int32_t count = 0, reserved = 0, entries = 0;
    ar >> count >> reserved;
    pvc::CGeoRect rect;
    pvc::ReadGeoRect(ar, rect);
    ar >> entries;
    if (entries < 0)
        throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::badIndex);
    // A forged count ends at the end of the data, not in a large allocation.
    for (int32_t i = 0; i < entries; ++i) {
        CVector_Edge* edge = nullptr;
        uint16_t first = 0;
        int16_t n = 0;
        ar >> edge >> first >> n;
        // An entry must address positions of a real edge: anything else would
        // be read outside the edge when the face is drawn.
        if (!edge || n == 0 || first >= edge->PositionCount() || std::abs(int{n}) > edge->PositionCount())
            throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::badIndex);
        AddRunAsStored(edge, first, n);
    }
    // The rectangle is taken from the archive and not worked out from the runs. The reference
    // count comes last, once the whole entry was read and accepted.
    SetStoredBoundingRect(rect);
    RestoreRefCount(count);
}

// Stores the faces and the bounds but not m_added: the added edge reaches the archive through the
// runs that name it, and AddedPointsEdge does not give it after loading.
void CVector_Areas::Serialize(plat::mfc::CArchive& ar)
{
    mfcx::CArchiveSchemaByte schema(ar, 1, 1);
    if (ar.IsStoring()) {
        ar << RefCount() << static_cast<int32_t>(m_faces.size());
        for (const CVector_Area* face : m_faces)
            ar.WriteObject(face);
        pvc::WriteGeoRect(ar, m_bounds);
        return;
    }
    int32_t count = 0, faces = 0;
    ar >> count >> faces;
    if (faces < 0)
        throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::badIndex);
    for (int32_t i = 0; i < faces; ++i) {
        CVector_Area* face = nullptr;
        ar >> face;
        if (!face)
            throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::badIndex);
        // No AddRef here: the face's own Serialize restored the count it was stored with, which
        // already includes this list's reference.
        m_faces.push_back(face);
    }
    pvc::ReadGeoRect(ar, m_bounds);
    RestoreRefCount(count);
}

} // namespace s57
