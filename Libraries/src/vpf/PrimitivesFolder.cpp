/*
 * Builds nodes, edges and faces on demand from the primitive tables of one folder. AssembleFace
 * goes from a face row to its rings, BuildRing walks the edge table round each ring, and GetEdge
 * and GetNode turn single rows into geometry. Built nodes and edges are kept by id in m_nodes and
 * m_edges, so neighbouring faces share them, while a failed build is not remembered and is tried
 * again on the next call. Bad or absent data shows as a null pointer, an empty ring or no face.
 */
#include <vpf/PrimitivesFolder.h>

#include <algorithm>
#include <limits>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <vpf/Coverage.h>

namespace vpf {

namespace {

const wchar_t* const kFolderUnit = L"PrimitivesFolder";
constexpr int kFolderLineNode = 40;
constexpr int kFolderLineEdge = 60;
constexpr int kFolderLineRing = 100;
constexpr int kFolderLineFace = 200;
// A ring entry counts positions in 16 bits and starts at a 16-bit index.
constexpr int kFolderMaxRunCount = 32767;
constexpr int kFolderMaxRunStart = 65535;

struct SFolderStep {
    vc::CEdge* edge;
    bool forwards;
};

// The entries of the steps, an edge of more than 32767 positions split into
// entries that each start on the last position of the one before. False
// when an entry would have to start beyond index 65535.
bool FolderAddSteps(vc::CFace& ring, const std::vector<SFolderStep>& steps)
{
    std::vector<vc::CFace::CEdgeRun> runs;
    for (const SFolderStep& step : steps) {
        const int positions = step.edge->PositionCount();
        if (step.forwards) {
            for (int start = 0;;) {
                if (start > kFolderMaxRunStart)
                    return false;
                // An edge of 40000 positions gives two entries: start 0 with count 32767, then
                // start 32766 with count 7234. Position 32766 is in both, so the line has no gap
                // at the split.
                const int count = std::min(kFolderMaxRunCount, positions - start);
                runs.push_back({step.edge, static_cast<uint16_t>(start), static_cast<int16_t>(count)});
                if (start + count >= positions)
                    break;
                start += count - 1;
            }
        } else {
            for (int start = positions - 1;;) {
                if (start > kFolderMaxRunStart)
                    return false;
                const int count = std::min(kFolderMaxRunCount, start + 1);
                // A negative count marks a run read downwards from its start. The same 40000
                // positions give start 39999 with -32767, then start 7233 with -7234, which ends
                // on position 0.
                runs.push_back({step.edge, static_cast<uint16_t>(start), static_cast<int16_t>(-count)});
                if (start - count < 0)
                    break;
                start -= count - 1;
            }
        }
    }
    ring.AddRuns(std::move(runs));
    return true;
}

} // namespace

CPrimitivesFolder::CPrimitivesFolder(int32_t tileId, const std::wstring& folder, CCoverage* coverage,
                                     std::shared_ptr<CCache> cache)
    : CTableOwner(folder, std::move(cache)), m_coverage(coverage), m_tileId(tileId)
{
}

CPrimitivesFolder::CPrimitivesFolder(CCoverage* coverage, std::shared_ptr<CCache> cache)
    : CPrimitivesFolder(-1, coverage->Folder(), coverage, std::move(cache))
{
}

CPrimitivesFolder::CPrimitivesFolder(int32_t tileId, const std::wstring& folder, std::shared_ptr<CCache> cache)
    : CPrimitivesFolder(tileId, folder, nullptr, std::move(cache))
{
}

CPrimitivesFolder::~CPrimitivesFolder()
{
    // Edges hold their nodes: release them first.
    m_edges.clear();
    m_nodes.clear();
}

// Looks the table up once and keeps the answer in the caller's two members. A null answer is kept
// as well, so it is not looked up again, and code that uses the table must test for null.
CTable* CPrimitivesFolder::Opened(CTable*& table, bool& opened, const wchar_t* name)
{
    if (!opened) {
        table = GetTable(name);
        opened = true;
    }
    return table;
}

CTable* CPrimitivesFolder::Edges()
{
    return Opened(m_edg, m_edgOpened, L"edg");
}

CTable* CPrimitivesFolder::EdgeRects()
{
    return Opened(m_ebr, m_ebrOpened, L"ebr");
}

// An integer or the id of a triplet id; 0 when it cannot be read (no row
// or primitive has id 0).
int32_t CPrimitivesFolder::ReadId(CTable* table, int32_t row, const char* column)
{
    const int c = table ? table->ColumnIndex(column) : 0;
    STripletId id;
    if (c == 0 || table->GetValue(id, row, c) != VR_Present || !id.valid)
        return 0;
    return id.id;
}

vc::CNode* CPrimitivesFolder::GetNode(int32_t id)
{
    env::CContextScope scope(L"Building a vector node", env::FormatNamedValue(L"id", std::to_wstring(id)),
                             kFolderUnit, kFolderLineNode);
    const auto found = m_nodes.find(id);
    if (found != m_nodes.end())
        return found->second.get();
    CTable* cnd = GetTable(L"cnd");
    if (!cnd)
        return nullptr;
    pvc::CGeoPos position;
    const int column = cnd->ColumnIndex("coordinate");
    if (column == 0 || cnd->GetValue(position, id, column) != VR_Present)
        return nullptr;
    vc::CRefPtr<vc::CNode> node(new vc::CNode(position));
    return m_nodes.emplace(id, std::move(node)).first->second.get();
}

// Null means either that the edge lies outside the filter or that it cannot be built. The map is
// asked first, so an edge built earlier comes back even when it misses the filter; only a first
// build without force is filtered.
vc::CEdge* CPrimitivesFolder::GetEdge(int32_t id, const pvc::CGeoRect& filter, bool force)
{
    env::CContextScope scope(L"Building a vector edge", env::FormatNamedValue(L"id", std::to_wstring(id)),
                             kFolderUnit, kFolderLineEdge);
    const auto found = m_edges.find(id);
    if (found != m_edges.end())
        return found->second.get();
    pvc::CGeoRect rect;
    if (CTable* ebr = EdgeRects()) {
        pvc::CGeoRect stored;
        if (ebr->GetBoundingRect(stored, id) == VR_Present) {
            rect = stored;
            if (!force && !rect.Intersects(filter))
                return nullptr;
        }
    }
    CTable* edg = Edges();
    if (!edg)
        return nullptr;
    const int startColumn = edg->ColumnIndex("start_node");
    const int endColumn = edg->ColumnIndex("end_node");
    const int coordinatesColumn = edg->ColumnIndex("coordinates");
    int32_t startId = 0, endId = 0;
    if (startColumn == 0 || endColumn == 0 || coordinatesColumn == 0 ||
        edg->GetValue(startId, id, startColumn) != VR_Present || edg->GetValue(endId, id, endColumn) != VR_Present)
        return nullptr;
    vc::CNode* start = GetNode(startId);
    vc::CNode* end = GetNode(endId);
    if (!start || !end)
        return nullptr;
    SCoordinateString line;
    if (edg->GetValue(line, id, coordinatesColumn) != VR_Present)
        return nullptr;
    const pvc::CGeoPos& s = start->Position();
    const pvc::CGeoPos& e = end->Position();
    // The comparison is exact: a coordinate string that does not begin and end on its nodes is
    // rejected. The edge can then take its two ends from the nodes and needs only the inner
    // positions.
    if (line.first.lat != s.lat || line.first.lon != s.lon || line.last.lat != e.lat || line.last.lon != e.lon)
        return nullptr;
    vc::CRefPtr<vc::CEdge> edge(new vc::CEdge(std::move(line.inner), start, end, rect));
    return m_edges.emplace(id, std::move(edge)).first->second.get();
}

// Adds the whole ring of face a starting at edge b, or nothing. Steps are gathered first and
// handed over only once the walk has closed, so an empty ring tells the caller that it failed.
void CPrimitivesFolder::BuildRing(vc::CFace& ring, int32_t a, int32_t b, bool inner, const pvc::CGeoRect& filter)
{
    env::CContextScope scope(L"Building a face", env::FormatNamedValue(L"face", std::to_wstring(a)), kFolderUnit,
                             kFolderLineRing);
    CTable* edg = Edges();
    EdgeRects();
    if (!edg)
        return;
    std::vector<SFolderStep> steps;
    bool right = ReadId(edg, b, "right_face") == a;
    vc::CEdge* edge = GetEdge(b, filter, true);
    if (!edge)
        return;
    steps.push_back({edge, inner != right});
    const int32_t startNode = ReadId(edg, b, "start_node");
    const int32_t endNode = ReadId(edg, b, "end_node");
    // A face on the right of an edge is walked from start node to end node along right_edge links,
    // a face on the left the other way along left_edge links. first is where the walk set out,
    // current is where it stands.
    const int32_t first = right ? startNode : endNode;
    int32_t current = right ? endNode : startNode;
    // A damaged table can send the walk round for ever: no ring has more
    // steps than the table has edges, and one more for a dangling start edge.
    const int64_t bound = int64_t(edg->RowCount()) + 1;
    int32_t m = b;
    for (int64_t step = 0;; ++step) {
        if (step >= bound)
            return;
        m = ReadId(edg, m, right ? "right_edge" : "left_edge");
        // Being back at edge b closes the ring only if the walk also stands on its first node. If
        // b runs from node 5 to a dead end at 6 with the face on both sides, its link returns b
        // with current 6 and first 5, and an outer ring goes on to walk it back to 5.
        if (m == b) {
            if (first == current)
                break;
            if (inner)
                return;
        }
        if (m <= 0 || m > edg->RowCount())
            return;
        const int32_t left = ReadId(edg, m, "left_face");
        const int32_t rightFace = ReadId(edg, m, "right_face");
        const int32_t s = ReadId(edg, m, "start_node");
        const int32_t e = ReadId(edg, m, "end_node");
        if (left == a && rightFace == a) {
            if (s == current) {
                if (e == current)
                    return;
                right = true;
            } else if (e == current) {
                right = false;
            } else {
                return;
            }
        } else if (left == a) {
            right = false;
        } else if (rightFace == a) {
            right = true;
        } else {
            return;
        }
        current = right ? e : s;
        // The filter is overridden because a ring needs all its edges, including those that lie
        // outside it.
        vc::CEdge* next = GetEdge(m, filter, true);
        if (!next)
            return;
        steps.push_back({next, inner != right});
    }
    // Inner rings are stored against the walk: the steps were recorded with the opposite direction
    // and their order is turned here, so A then B forwards becomes B backwards, then A backwards.
    if (inner)
        std::reverse(steps.begin(), steps.end());
    // An edge too long for 16-bit entries fails the ring (nothing added).
    (void)FolderAddSteps(ring, steps);
}

// A failed outer ring means no face at all, while a failed inner ring is left out and counted in
// droppedInner.
std::optional<CPrimitivesFolder::SFace> CPrimitivesFolder::AssembleFace(int32_t n, const pvc::CGeoRect& filter)
{
    env::CContextScope scope(L"Ading faces", env::FormatNamedValue(L"face", std::to_wstring(n)), kFolderUnit,
                             kFolderLineFace);
    // In VPF face 1 is the universe face, everything outside the other faces, so there is no area
    // to assemble.
    if (n == 1)
        return std::nullopt;
    SFace face;
    if (CTable* fbr = Opened(m_fbr, m_fbrOpened, L"fbr")) {
        pvc::CGeoRect rect;
        if (fbr->GetBoundingRect(rect, n) == VR_Present) {
            if (!rect.Intersects(filter))
                return std::nullopt;
            face.rect = rect;
        }
    }
    CTable* rng = Opened(m_rng, m_rngOpened, L"rng");
    if (!rng)
        return std::nullopt;
    const int32_t ringPtr = ReadId(GetTable(L"fac"), n, "ring_ptr");
    if (ringPtr <= 0 || ringPtr > rng->RowCount())
        return std::nullopt;
    const int32_t startEdge = ReadId(rng, ringPtr, "start_edge");
    if (startEdge == 0)
        return std::nullopt;
    face.outer = vc::CRefPtr<vc::CFace>(new vc::CFace(face.rect));
    BuildRing(*face.outer, n, startEdge, false, filter);
    if (face.outer->Runs().empty())
        return std::nullopt;
    // The rings of a face lie in consecutive rows, the outer one first. With ring_ptr 12 and rows
    // 13 and 14 naming the face, the loop stops at row 15 if that names another.
    for (int32_t r = ringPtr + 1; r <= rng->RowCount(); ++r) {
        if (ReadId(rng, r, "face_id") != n)
            break;
        const int32_t start = ReadId(rng, r, "start_edge");
        if (start == 0)
            break;
        vc::CRefPtr<vc::CFace> ring(new vc::CFace(face.rect));
        BuildRing(*ring, n, start, true, filter);
        if (!ring->Runs().empty())
            face.inner.push_back(std::move(ring));
        else
            ++face.droppedInner;
    }
    return face;
}

} // namespace vpf
