/*
 * Checks that MakeAreaEdgeKey turns an area's edges into one canonical list of identifiers,
 * whichever edge a ring starts from and whichever way it is walked. AreaKeyRings builds the
 * topology and the edge-to-identifier map; the tests pick edges out of it, give each a direction
 * flag and compare the key with a list worked out by hand. The last part covers input that must be
 * refused: an edge without identifier, and fewer flags than edges.
 */
#include <s57/model/AreaEdgeKey.h>

#include <env/Exception.h>
#include <vc/ReferenceCount.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using s57::AreaEdgeKey;

namespace {

// Rings of straight edges between nodes at the given positions, each edge
// recorded with its identifier.
class AreaKeyRings {
public:
    // One closed ring through the nodes, edge i from node i to node i+1.
    void AddRing(const std::vector<pvc::CGeoPos>& corners, const std::vector<uint32_t>& ids)
    {
        std::vector<vc::CRefPtr<vc::CNode>> nodes;
        for (const auto& c : corners)
            nodes.emplace_back(new vc::CNode(c));
        m_nodes.insert(m_nodes.end(), nodes.begin(), nodes.end());
        std::vector<const vc::CEdge*> ring;
        for (size_t i = 0; i < ids.size(); ++i) {
            // The modulo joins the last edge back to the first node. With a single node it gives
            // an edge from that node to itself.
            vc::CRefPtr<vc::CEdge> e(new vc::CEdge(nodes[i].get(), nodes[(i + 1) % nodes.size()].get()));
            // The map and the ring hold bare pointers, so this counted reference is what keeps the
            // edge alive as long as the fixture.
            m_edges.push_back(e);
            m_ids[e.get()] = ids[i];
            ring.push_back(e.get());
        }
        m_rings.push_back(ring);
    }
    // Ring r from edge `start`, forwards or backwards.
    void Walk(size_t r, size_t start, bool forwards, std::vector<const vc::CEdge*>& edges,
              std::vector<uint8_t>& flags) const
    {
        const auto& ring = m_rings[r];
        for (size_t k = 0; k < ring.size(); ++k) {
            // Adding the ring size before subtracting k keeps the unsigned value from wrapping
            // below zero: start 1 of 4 backwards gives 1, 0, 3, 2.
            const size_t i = forwards ? (start + k) % ring.size() : (start + ring.size() - k) % ring.size();
            edges.push_back(ring[i]);
            flags.push_back(forwards ? 1 : 2);
        }
    }
    const s57::EdgeIdMap& Ids() const { return m_ids; }
    const std::vector<const vc::CEdge*>& Ring(size_t r) const { return m_rings[r]; }

private:
    std::vector<vc::CRefPtr<vc::CNode>> m_nodes;
    std::vector<vc::CRefPtr<vc::CEdge>> m_edges;
    std::vector<std::vector<const vc::CEdge*>> m_rings;
    s57::EdgeIdMap m_ids;
};

} // namespace

TEST(AreaEdgeKey, SameRingsGiveTheSameKey)
{
    AreaKeyRings rings;
    rings.AddRing({{0, 0}, {0, 100}, {-100, 100}, {-100, 0}}, {40, 12, 31, 17});
    rings.AddRing({{-10, 10}, {-10, 20}, {-20, 20}}, {90, 70, 80});
    rings.AddRing({{-50, 50}, {-50, 60}, {-60, 60}, {-60, 50}}, {60, 65, 61, 64});

    struct Walk {
        std::vector<std::pair<size_t, size_t>> ringStarts; // ring, starting edge
        bool forwards;
    };
    const Walk walks[] = {
        {{{0, 0}, {1, 0}, {2, 0}}, true},
        {{{0, 2}, {1, 1}, {2, 3}}, true},
        {{{0, 3}, {2, 1}, {1, 2}}, false},
        {{{0, 1}, {2, 0}, {1, 0}}, true},
    };
    // Perimeter from its smallest id towards its smaller neighbour; holes
    // likewise, in the order of their smallest ids.
    const AreaEdgeKey expected = {12, 31, 17, 40, 60, 64, 61, 65, 70, 80, 90};
    // In ring 0, id 12 lies between 40 and 31, so the key goes on with 31. Ring 2 starts at 60 and
    // so precedes ring 1, which starts at 70.
    for (const auto& w : walks) {
        std::vector<const vc::CEdge*> edges;
        std::vector<uint8_t> flags;
        for (const auto& [r, start] : w.ringStarts)
            rings.Walk(r, start, w.forwards, edges, flags);
        EXPECT_EQ(s57::MakeAreaEdgeKey(edges, flags, rings.Ids()), expected) << w.ringStarts[0].second;
    }
}

TEST(AreaEdgeKey, SmallRingsTailsAndFailures)
{
    AreaKeyRings rings;
    rings.AddRing({{0, 0}, {0, 100}}, {9, 4});
    rings.AddRing({{5, 5}}, {7}); // one closed edge
    rings.AddRing({{0, 0}, {0, 100}, {-100, 100}, {-100, 0}}, {5, 6, 3, 8});

    struct Row {
        std::vector<std::pair<size_t, size_t>> edges; // ring, edge
        AreaEdgeKey key;
    };
    // In the third row 7 stays ahead of 4, because the first ring is the perimeter and is not
    // sorted among the holes. The open list 6, 3, 8 becomes 3, 6, 8: from the smallest towards its
    // smaller neighbour, wrapping round the list.
    const Row rows[] = {
        {{{0, 0}, {0, 1}}, {4, 9}},
        {{{1, 0}}, {7}},
        {{{1, 0}, {0, 1}, {0, 0}}, {7, 4, 9}},
        // A tail that never closes keeps its list, in canonical form.
        {{{1, 0}, {2, 1}, {2, 2}, {2, 3}}, {7, 3, 6, 8}},
        {{{2, 3}, {2, 0}, {2, 1}}, {5, 6, 8}},
    };
    for (const auto& r : rows) {
        std::vector<const vc::CEdge*> edges;
        std::vector<uint8_t> flags;
        for (const auto& [ring, e] : r.edges) {
            edges.push_back(rings.Ring(ring)[e]);
            flags.push_back(1);
        }
        EXPECT_EQ(s57::MakeAreaEdgeKey(edges, flags, rings.Ids()), r.key) << r.key.front();
    }

    vc::CRefPtr<vc::CNode> n(new vc::CNode({1, 1}));
    vc::CRefPtr<vc::CEdge> stranger(new vc::CEdge(n.get(), n.get()));
    try {
        s57::MakeAreaEdgeKey({rings.Ring(1)[0], stranger.get()}, {1, 1}, rings.Ids());
        ADD_FAILURE() << "an edge without identifier must fail";
    } catch (const env::CExceptionUser& e) {
        // Problem text, file name and line number are compared as fixed values, so they have to
        // stay the same when the throwing code moves.
        EXPECT_EQ(e.GetProblem(), L"Failed to find edge in map");
        EXPECT_EQ(e.GetSourceFile(), L"Vector_AreasId");
        EXPECT_EQ(e.GetSourceLine(), 64);
    }
    EXPECT_THROW(s57::MakeAreaEdgeKey({rings.Ring(1)[0]}, {}, rings.Ids()), env::CExceptionUser);
}
