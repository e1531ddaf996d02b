// The last phase of the grid splitting: ring edges and cuts as a planar
// graph, one star of neighbours per vertex in counterclockwise order;
// dangling parts and needless cut chains removed, thin slivers beside cuts
// to interior points merged, and the faces inside the polygon walked.
// Stars sit in a table by vertex and are visited in vertex order; the face
// table keeps the half-edges of each face so that forgetting a face touches
// only its own. The stars' lists share one table, each star a run with room
// for the half-edges added to it.
#include <vc/Polygon.h>

#include "RectBounds.h"

#include <vc/SegmentPredicates.h>

#include <plat/Thread.h>

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace vc {

using pvc::CGeoRect;

class CPolygon::CCutGraph {
public:
    struct CStarEntry {
        int neighbour;
        bool out;
        bool in;
    };

    // Where a star's neighbours lie in the graph's one table of entries:
    // a run with room for as many as were ever added to it. Kept apart from
    // the table, so that a vertex's star costs 16 bytes.
    struct CStarRun {
        // -1 for a vertex without a star.
        int32_t vertex = -1;
        int32_t first = 0;
        int32_t size = 0;
        int32_t room = 0;
    };

    // A star's neighbours in counterclockwise order.
    class CEntries {
    public:
        CEntries(std::vector<CStarEntry>& table, CStarRun& run) : m_table(&table), m_run(&run) {}

        size_t size() const { return static_cast<size_t>(m_run->size); }
        bool empty() const { return m_run->size == 0; }
        CStarEntry& operator[](size_t i) const { return (*m_table)[static_cast<size_t>(m_run->first) + i]; }
        CStarEntry* begin() const { return m_table->data() + m_run->first; }
        CStarEntry* end() const { return begin() + m_run->size; }

        void insert(size_t at, const CStarEntry& entry) const
        {
            if (m_run->size == m_run->room)
                Move(std::max<int32_t>(4, 2 * m_run->room));
            CStarEntry* b = begin();
            std::copy_backward(b + at, b + m_run->size, b + m_run->size + 1);
            b[at] = entry;
            ++m_run->size;
        }
        void push_back(const CStarEntry& entry) const { insert(size(), entry); }
        void erase(size_t at) const
        {
            CStarEntry* b = begin();
            std::copy(b + at + 1, b + m_run->size, b + at);
            --m_run->size;
        }
        void clear() const { m_run->size = 0; }
        template <class Pred>
        void erase_if(Pred pred) const
        {
            m_run->size = static_cast<int32_t>(std::remove_if(begin(), end(), pred) - begin());
        }

        // Room for n entries at the table's end.
        void Move(int32_t n) const
        {
            const size_t to = m_table->size();
            m_table->resize(to + static_cast<size_t>(n));
            std::copy(begin(), end(), m_table->data() + to);
            m_run->first = static_cast<int32_t>(to);
            m_run->room = n;
        }

    private:
        std::vector<CStarEntry>* m_table;
        CStarRun* m_run;
    };

    // The star of a vertex, as the graph hands it out: valid until the
    // graph's stars change.
    struct CStar {
        CStar(std::vector<CStarEntry>& table, CStarRun& run) : vertex(run.vertex), entries(table, run) {}

        int vertex;
        CEntries entries;

        int Find(int neighbour) const
        {
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].neighbour == neighbour)
                    return static_cast<int>(i);
            return -1;
        }
        int FirstArrival() const
        {
            for (const CStarEntry& e : entries)
                if (e.in)
                    return e.neighbour;
            return -1;
        }
        int NextAfter(int neighbour) const
        {
            const int i = Find(neighbour);
            if (i < 0)
                return -1;
            const size_t next = static_cast<size_t>(i) + 1;
            return entries[next == entries.size() ? 0 : next].neighbour;
        }
        // A star with exactly one neighbour, that neighbour; else -1.
        int Single() const
        {
            const int a = FirstArrival();
            return a != -1 && NextAfter(a) == a ? a : -1;
        }
        void Erase(int neighbour) const
        {
            const int i = Find(neighbour);
            if (i >= 0)
                entries.erase(static_cast<size_t>(i));
        }
    };

    // The tables of a graph, kept by a thread from one graph to the next so
    // that a graph reuses memory already touched.
    struct CScratch {
        std::vector<CStarEntry> entries;
        std::vector<CStarRun> stars;
        std::vector<int32_t> room;
    };

    // Every vertex gets room for the half-edges the cuts and its ring will
    // add to its star.
    CCutGraph(const CPolygon& polygon, const std::vector<std::pair<int, int>>& cuts, CScratch& scratch)
        : m_polygon(polygon), m_entries(scratch.entries), m_stars(scratch.stars)
    {
        const size_t n = polygon.m_vertices.size();
        std::vector<int32_t>& room = scratch.room;
        room.assign(n, 0);
        for (const auto& [x, y] : cuts) {
            ++room[static_cast<size_t>(x)];
            ++room[static_cast<size_t>(y)];
        }
        for (size_t v = 0; v < n; ++v)
            if (polygon.RingSizeOf(static_cast<int>(v)) > 1) {
                room[v] += 1;
                room[static_cast<size_t>(polygon.NextInRing(static_cast<int>(v)))] += 1;
            }
        int32_t total = 0;
        m_stars.clear();
        m_stars.reserve(n);
        for (size_t v = 0; v < n; ++v) {
            m_stars.push_back(CStarRun{-1, total, 0, room[v]});
            total += room[v];
        }
        m_entries.assign(static_cast<size_t>(total), CStarEntry{});
    }

    // Kind 0: ring edge leaving, 1: ring edge arriving, 2: cut.
    void AddHalfEdge(int a, int b, int kind)
    {
        Insert(Make(a), b, kind == 0 || kind == 2, kind == 1 || kind == 2);
    }

    void Insert(const CStar& star, int neighbour, bool out, bool in)
    {
        if (star.Find(neighbour) >= 0)
            return;
        const CStarEntry entry{neighbour, out, in};
        if (star.entries.size() < 2) {
            star.entries.push_back(entry);
            return;
        }
        const size_t n = star.entries.size();
        for (size_t i = 0; i < n; ++i) {
            const int before = star.entries[i == 0 ? n - 1 : i - 1].neighbour;
            if (m_polygon.IsInsideCorner(before, star.vertex, star.entries[i].neighbour, neighbour)) {
                star.entries.insert(i, entry);
                return;
            }
        }
        // Its direction is that of an existing neighbour: left out here.
    }

    std::optional<CStar> Star(int v)
    {
        if (v < 0 || static_cast<size_t>(v) >= m_stars.size())
            return std::nullopt;
        CStarRun& run = m_stars[static_cast<size_t>(v)];
        if (run.vertex == -1)
            return std::nullopt;
        return CStar(m_entries, run);
    }

    // The star of v, made empty when it has none.
    CStar Make(int v)
    {
        CStarRun& run = m_stars[static_cast<size_t>(v)];
        if (run.vertex == -1) {
            run.vertex = v;
            ++m_count;
            m_first = std::min(m_first, v);
        }
        return CStar(m_entries, run);
    }

    // The star of a vertex known to have one.
    CStar At(int v) { return CStar(m_entries, m_stars[static_cast<size_t>(v)]); }

    void Remove(int v)
    {
        CStarRun& run = m_stars[static_cast<size_t>(v)];
        run.vertex = -1;
        run.size = 0;
        --m_count;
    }

    bool Empty() const { return m_count == 0; }
    // The lowest vertex with a star at v or above; past the table's end when none.
    int From(int v) const
    {
        const int n = static_cast<int>(m_stars.size());
        while (v < n && m_stars[static_cast<size_t>(v)].vertex == -1)
            ++v;
        return v;
    }
    int First()
    {
        m_first = From(m_first);
        return m_first;
    }
    int End() const { return static_cast<int>(m_stars.size()); }

    void EraseIfEmpty(int v)
    {
        if (const std::optional<CStar> star = Star(v); star && star->entries.empty())
            Remove(v);
    }

    void RemoveEmptyStars()
    {
        for (int v = First(); v < End(); v = From(v + 1))
            EraseIfEmpty(v);
    }

    void PruneSpurs()
    {
        int v = First();
        while (v < End()) {
            const int b = At(v).Single();
            if (b == -1) {
                v = From(v + 1);
                continue;
            }
            if (const std::optional<CStar> other = Star(b))
                other->Erase(v);
            Remove(v);
            // Only b's star changed: the search goes on from the lower of the two.
            v = From(std::min(v, b));
        }
    }

    void MergeStraightCuts()
    {
        int v = First();
        while (v < End()) {
            const CStar star = At(v);
            if (star.entries.size() != 2 || !star.entries[0].out || !star.entries[0].in || !star.entries[1].out ||
                !star.entries[1].in) {
                v = From(v + 1);
                continue;
            }
            const int t = star.entries[0].neighbour, o = star.entries[1].neighbour;
            const pvc::CGeoPos pv = m_polygon.m_vertices[static_cast<size_t>(v)].Relative();
            const pvc::CGeoPos pt = m_polygon.m_vertices[static_cast<size_t>(t)].Relative();
            const pvc::CGeoPos po = m_polygon.m_vertices[static_cast<size_t>(o)].Relative();
            const bool straight = (int64_t{pt.lat} - pv.lat) * (int64_t{po.lon} - pv.lon) ==
                                      (int64_t{po.lat} - pv.lat) * (int64_t{pt.lon} - pv.lon) &&
                                  IsWithinSegmentRange(pt, po, pv);
            if (!straight) {
                v = From(v + 1);
                continue;
            }
            Remove(v);
            for (const auto& [from, to] : {std::pair{t, o}, std::pair{o, t}}) {
                const CStar s = Make(from);
                s.Erase(v);
                Insert(s, to, true, true);
            }
            v = From(std::min({v, t, o}));
        }
    }

    // Removes the cut p-q and any chain of vertices it leaves dangling.
    void RemoveCut(int p, int q)
    {
        if (const std::optional<CStar> s = Star(p))
            s->Erase(q);
        if (const std::optional<CStar> s = Star(q))
            s->Erase(p);
        for (int start : {p, q}) {
            int v = start;
            for (;;) {
                const std::optional<CStar> s = Star(v);
                if (!s)
                    break;
                const int a = s->Single();
                if (a == -1) {
                    EraseIfEmpty(v);
                    break;
                }
                s->Erase(a);
                EraseIfEmpty(v);
                if (const std::optional<CStar> next = Star(a))
                    next->Erase(v);
                v = a;
            }
        }
    }

private:
    const CPolygon& m_polygon;
    // Every star's entries, each star's in a run of its own.
    std::vector<CStarEntry>& m_entries;
    // By vertex; vertex -1 marks a vertex without a star.
    std::vector<CStarRun>& m_stars;
    size_t m_count = 0;
    // No vertex below it has a star.
    int m_first = INT32_MAX;
};

class CPolygon::CFaceTable {
public:
    using HalfEdge = std::pair<int, int>;

    struct CFace {
        double area = 0;
        CGeoRect bounds;
        bool valid = false;
        // Its half-edges in the list of every face's (some perhaps given a
        // later face since).
        size_t firstEdge = 0;
        size_t endEdge = 0;
    };

    // A half-edge of the table: its end and its face (-1 when erased).
    struct CSlot {
        int32_t to;
        int32_t face;
    };

    // The tables of a face table, kept by a thread from one to the next.
    struct CScratch {
        std::vector<int32_t> runFirst;
        std::vector<int32_t> runUsed;
        std::vector<CSlot> slots;
        std::vector<uint64_t> edges;
    };

    // No half-edge is added to the graph while the table is used.
    CFaceTable(const CPolygon& polygon, CCutGraph& graph, CScratch& scratch)
        : m_polygon(polygon), m_faceOf(graph, scratch), m_edges(scratch.edges)
    {
        m_edges.clear();
    }

    // The face of e when it is walked (or was) and closes; else null.
    const CFace* Trace(CCutGraph& graph, const HalfEdge& e)
    {
        if (const int* known = m_faceOf.Find(e))
            return ValidFace(*known);
        const auto [p, q] = e;
        if (p == -1 || q == -1 || p == q)
            return nullptr;
        // A cut between two ring vertices, like a ring edge, is never merged.
        if (m_polygon.RingSizeOf(p) > 1 && m_polygon.RingSizeOf(q) > 1)
            return nullptr;
        const int f = static_cast<int>(m_faces.size());
        m_faces.push_back(CFace{});
        m_faces.back().firstEdge = m_faces.back().endEdge = m_edges.size();
        std::vector<int32_t>& list = m_list;
        list.clear();
        int i = 0, j = 0;
        HalfEdge h = e;
        for (;;) {
            // A walk that meets a half-edge again without closing on e
            // would go round that cycle for ever; the half-edges of this
            // walk are exactly those already given face f.
            const auto [at, added] = m_faceOf.Add(h, f);
            if (!added) {
                if (*at == f)
                    return nullptr;
                *at = f;
            }
            m_edges.push_back(Key(h));
            m_faces[static_cast<size_t>(f)].endEdge = m_edges.size();
            list.push_back(h.first);
            const std::optional<CCutGraph::CStar> star = graph.Star(h.second);
            const int next = star ? star->NextAfter(h.first) : -1;
            if (next == -1)
                return nullptr;
            i += h.first == p;
            j += h.first == q;
            h = HalfEdge(h.second, next);
            if (h == e) {
                if (i != 1 || j != 1)
                    return nullptr;
                CFace& face = m_faces[static_cast<size_t>(f)];
                face.area = m_polygon.SignedAreaOf(list);
                for (int32_t v : list)
                    face.bounds = BoundsUnionPos(face.bounds, m_polygon.m_vertices[static_cast<size_t>(v)].Position());
                face.valid = true;
                return &face;
            }
        }
    }

    // The face e is given now, if any.
    const CFace* Find(const HalfEdge& e) const
    {
        const int* f = m_faceOf.Find(e);
        return f ? &m_faces[static_cast<size_t>(*f)] : nullptr;
    }

    // Every half-edge still given e's face loses it.
    void Forget(const HalfEdge& e)
    {
        const int* known = m_faceOf.Find(e);
        if (!known)
            return;
        const int f = *known;
        const CFace& face = m_faces[static_cast<size_t>(f)];
        for (size_t k = face.firstEdge; k < face.endEdge; ++k) {
            const HalfEdge x = Unkey(m_edges[k]);
            if (const int* g = m_faceOf.Find(x); g && *g == f)
                m_faceOf.Erase(x);
        }
    }

private:
    static uint64_t Key(const HalfEdge& e)
    {
        return (uint64_t{static_cast<uint32_t>(e.first)} << 32) | static_cast<uint32_t>(e.second);
    }
    static HalfEdge Unkey(uint64_t key)
    {
        return HalfEdge(static_cast<int32_t>(key >> 32), static_cast<int32_t>(key & 0xFFFFFFFFu));
    }

    const CFace* ValidFace(int f) const
    {
        const CFace& face = m_faces[static_cast<size_t>(f)];
        return face.valid ? &face : nullptr;
    }

    const CPolygon& m_polygon;
    // Half-edges to faces. The half-edges from a vertex sit in a run of
    // their own, as many places as its star holds when the table is made,
    // since the graph only loses half-edges meanwhile: a look-up reads a
    // few neighbouring places instead of hashing. A walk may start on a
    // half-edge that is not in the graph; one that finds its run full goes
    // to a map. An erased half-edge keeps its place for a later face.
    class CFaceOf {
    public:
        CFaceOf(CCutGraph& graph, CScratch& scratch)
            : m_first(scratch.runFirst), m_used(scratch.runUsed), m_slots(scratch.slots)
        {
            const int n = graph.End();
            m_first.resize(static_cast<size_t>(n) + 1);
            m_used.assign(static_cast<size_t>(n), 0);
            int32_t total = 0;
            for (int v = 0; v < n; ++v) {
                m_first[static_cast<size_t>(v)] = total;
                if (const std::optional<CCutGraph::CStar> star = graph.Star(v))
                    total += static_cast<int32_t>(star->entries.size());
            }
            m_first[static_cast<size_t>(n)] = total;
            m_slots.resize(static_cast<size_t>(total));
        }

        const int* Find(const HalfEdge& e) const
        {
            const int* face = Place(e);
            return face && *face >= 0 ? face : nullptr;
        }

        // The half-edge's face, and whether it was added (with the face given).
        std::pair<int*, bool> Add(const HalfEdge& e, int face)
        {
            int* place = Place(e);
            if (place) {
                const bool added = *place < 0;
                if (added)
                    *place = face;
                return {place, added};
            }
            const size_t a = static_cast<size_t>(e.first);
            if (m_first[a] + m_used[a] < m_first[a + 1]) {
                CSlot& slot = m_slots[static_cast<size_t>(m_first[a] + m_used[a]++)];
                slot = CSlot{e.second, face};
                return {&slot.face, true};
            }
            return {&m_more.emplace(Key(e), face).first->second, true};
        }

        void Erase(const HalfEdge& e)
        {
            if (int* face = Place(e))
                *face = -1;
        }

    private:
        // The half-edge's place, erased or not; null when it has none.
        int* Place(const HalfEdge& e) const
        {
            if (e.first < 0 || static_cast<size_t>(e.first) >= m_used.size())
                return nullptr;
            const size_t a = static_cast<size_t>(e.first);
            const int32_t first = m_first[a], end = first + m_used[a];
            for (int32_t k = first; k < end; ++k)
                if (m_slots[static_cast<size_t>(k)].to == e.second)
                    return &m_slots[static_cast<size_t>(k)].face;
            if (end < m_first[a + 1] || m_more.empty())
                return nullptr;
            const auto found = m_more.find(Key(e));
            return found == m_more.end() ? nullptr : &found->second;
        }

        std::vector<int32_t>& m_first;
        std::vector<int32_t>& m_used;
        std::vector<CSlot>& m_slots;
        mutable std::unordered_map<uint64_t, int> m_more;
    };

    CFaceOf m_faceOf;
    std::vector<CFace> m_faces;
    std::vector<uint64_t>& m_edges;
    // The walk's vertices, kept from walk to walk.
    std::vector<int32_t> m_list;
};

struct CPolygon::CCutScratch {
    CCutGraph::CScratch graph;
    CFaceTable::CScratch faces;
};

CPolygon::CCutScratch& CPolygon::CutScratchOfThread()
{
    return plat::thread::ThreadOwned<CCutScratch>();
}

const bool CPolygon::s_cutScratchPrimed = (plat::thread::AddThreadPrimer([] { CutScratchOfThread(); }), true);

bool CPolygon::ExtractPieces(std::vector<CPiece>& pieces, const std::vector<std::pair<int, int>>& cuts,
                             const CancelFlag& cancel) const
{
    // The tables stay with the thread for the next polygon, unless they
    // grew very large.
    CCutScratch& scratch = CutScratchOfThread();
    CCutGraph::CScratch& graphScratch = scratch.graph;
    CFaceTable::CScratch& faceScratch = scratch.faces;
    struct CScratchTrim {
        CCutGraph::CScratch& graphScratch;
        CFaceTable::CScratch& faceScratch;
        ~CScratchTrim()
        {
            constexpr size_t keep = size_t{1} << 20;
            if (graphScratch.entries.capacity() > keep || graphScratch.stars.capacity() > keep)
                graphScratch = CCutGraph::CScratch();
            if (faceScratch.slots.capacity() > keep || faceScratch.runFirst.capacity() > keep ||
                faceScratch.edges.capacity() > keep)
                faceScratch = CFaceTable::CScratch();
        }
    } trim{graphScratch, faceScratch};
    CCutGraph graph(*this, cuts, graphScratch);
    for (const auto& [x, y] : cuts) {
        graph.AddHalfEdge(x, y, 2);
        graph.AddHalfEdge(y, x, 2);
    }
    for (size_t v = 0; v < m_vertices.size(); ++v) {
        if (RingSizeOf(static_cast<int>(v)) <= 1)
            continue;
        const int w = NextInRing(static_cast<int>(v));
        graph.AddHalfEdge(static_cast<int>(v), w, 0);
        graph.AddHalfEdge(w, static_cast<int>(v), 1);
    }
    graph.RemoveEmptyStars();
    graph.PruneSpurs();
    graph.MergeStraightCuts();

    // Slivers: a cut to an interior point whose smaller neighbouring face is
    // thin and adds nothing to the extent of the two goes.
    CFaceTable faces(*this, graph, faceScratch);
    bool removed = true;
    while (removed) {
        removed = false;
        for (int s = graph.First(); s < graph.End(); s = graph.From(s + 1)) {
            const CCutGraph::CStar star = *graph.Star(s);
            if (star.entries.empty())
                continue;
            const int t = star.FirstArrival();
            const CFaceTable::HalfEdge e1(s, t), e2(t, s);
            const CFaceTable::CFace* f2 = faces.Trace(graph, e1) ? faces.Trace(graph, e2) : nullptr;
            if (f2) {
                // The walk of e2 may have given e1 to its own face.
                const CFaceTable::CFace* f1 = faces.Find(e1);
                const double a1 = f1 ? f1->area : 0, a2 = f2->area;
                const double d = DistanceSquared(s, t);
                const CGeoRect b1 = f1 ? f1->bounds : CGeoRect(), b2 = f2->bounds, u = b1.Union(b2);
                if (0.01 * d > std::min(a1, a2) &&
                    1.1 * std::max(b1.WidthUnits(), b2.WidthUnits()) > double(u.WidthUnits()) &&
                    1.1 * std::max(b1.HeightUnits(), b2.HeightUnits()) > double(u.HeightUnits())) {
                    graph.RemoveCut(s, t);
                    faces.Forget(e1);
                    faces.Forget(e2);
                    removed = true;
                    break;
                }
            }
            if (cancel.load(std::memory_order_relaxed) != 0)
                return false;
        }
    }

    // Faces: each walk takes the next neighbour counterclockwise after the
    // one it came from, so faces inside the polygon run clockwise.
    size_t entryCount = 0;
    for (int v = graph.First(); v < graph.End(); v = graph.From(v + 1))
        entryCount += graph.Star(v)->entries.size();
    while (!graph.Empty()) {
        const int b = graph.First();
        const int a = graph.Star(b)->FirstArrival();
        std::vector<int32_t> list;
        bool closed = false;
        int c = a, d = b;
        while (list.size() <= entryCount) {
            const std::optional<CCutGraph::CStar> star = graph.Star(d);
            if (!star)
                break;
            list.push_back(d);
            const int f = star->NextAfter(c);
            if (f == -1)
                break;
            if (f == b && d == a) {
                closed = true;
                break;
            }
            c = d;
            d = f;
        }
        const bool piece = closed && SignedAreaOf(list) > 0;
        const size_t n = list.size();
        for (size_t k = 0; k < n; ++k) {
            const int u = list[k];
            const std::optional<CCutGraph::CStar> star = graph.Star(u);
            if (!star)
                continue;
            const int pred = list[k == 0 ? n - 1 : k - 1], succ = list[k + 1 == n ? 0 : k + 1];
            for (CCutGraph::CStarEntry& entry : star->entries) {
                if (entry.neighbour == pred)
                    entry.in = false;
                if (entry.neighbour == succ)
                    entry.out = false;
            }
            star->entries.erase_if([](const CCutGraph::CStarEntry& x) { return !x.in && !x.out; });
            graph.EraseIfEmpty(u);
        }
        // A walk that consumed nothing of its first star would start there
        // again for ever: that star goes.
        if (!graph.Empty() && graph.First() == b && (list.empty() || !closed))
            graph.Remove(b);
        if (piece)
            pieces.push_back(CPiece{this, std::move(list)});
    }
    return true;
}

} // namespace vc
