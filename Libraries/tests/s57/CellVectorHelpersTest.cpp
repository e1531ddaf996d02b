/*
 * Exercises two helpers for a cell's vectors: the test for whether the middle of three points may
 * be dropped from a line, and the pruning of map entries that nothing else holds. The first runs
 * from a table of point triples. The second works on one map whose state carries through the whole
 * test, so its steps depend on their order.
 */
#include <s57/model/CellVectorHelpers.h>

#include <s57/model/Vector_Point.h>

#include <qvtest/s57/RecordingLogger.h>

#include <gtest/gtest.h>

#include <map>

TEST(CellVectorHelpers, RedundantPoints)
{
    struct Row {
        pvc::CGeoPos a, b, c;
        double t;
        bool redundant;
        const char* why;
    };
    // Positions are latitude, then longitude. The tolerance bound is strict: with |ac| 1000, 1000
    // * 5.01 = 5010 exceeds the half area 5000, while 1000 * 5 only equals it. A small area is not
    // enough: b must also lie between a and c along the major axis, and a chord that spans too far
    // keeps its point even with a tolerance of 1e9.
    const Row rows[] = {
        {{0, 0}, {0, 500}, {0, 1000}, 0, true, "one parallel"},
        {{0, 0}, {500, 0}, {1000, 0}, 0, true, "one meridian"},
        {{0, 0}, {0, 1500}, {0, 1000}, 100, false, "beyond c along the major axis"},
        {{0, 0}, {-1, 500}, {0, 1000}, 0, false, "off the chord, no tolerance"},
        // 10 from the chord: the doubled area is 10000, compared as its half
        // with |ac| t, so the point goes once t exceeds 5.
        {{0, 0}, {10, 500}, {0, 1000}, 5.01, true, "10 from the chord, tolerance 5.01"},
        {{0, 0}, {10, 500}, {0, 1000}, 5, false, "10 from the chord, tolerance 5"},
        {{0, 0}, {600, 10}, {1000, 0}, 20, true, "latitude major, close to the chord"},
        {{0, 0}, {600, 10}, {1000, 0}, 5, false, "latitude major, beyond the tolerance"},
        {{0, 0}, {30000000, 1}, {60000000, 0}, 1e9, false, "beyond 5 degrees"},
        {{0, 0}, {0, 300000000}, {0, 600000000}, 0, false, "one parallel beyond 45 degrees"},
        {{0, 0}, {0, 300000000}, {0, 400000000}, 0, true, "one parallel within 45 degrees"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(s57::IsRedundantPoint(r.a, r.b, r.c, r.t), r.redundant) << r.why;
}

TEST(CellVectorHelpers, UnreferencedVectorsRemovedAndLogged)
{
    // The map is ordered by record number, so 7 is logged before 42 although it was added last.
    std::map<uint32_t, vc::CRefPtr<s57::CVector_Point>> nodes;
    nodes[42] = new s57::CVector_Point(pvc::CGeoPos(1, 2));
    nodes[43] = new s57::CVector_Point(pvc::CGeoPos(3, 4));
    nodes[7] = new s57::CVector_Point(pvc::CGeoPos(5, 6));
    // This second counted reference, besides the map's own, is what saves 43 from every prune
    // below.
    vc::CRefPtr<s57::CVector_Point> used = nodes[43].get(); // held by a feature
    s57test::CRecordingLogger log;
    s57::PruneUnreferencedVectors(nodes, L"VI", L"US5HA24M.000", &log);
    EXPECT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes.count(43), 1u);
    // Destination 2 of the logger: bit 4.
    EXPECT_EQ(log.lines,
              (std::vector<std::wstring>{
                  L"4:US5HA24M.000, Vector VI 0000000007, which is not referenced by any feature, found and removed.",
                  L"4:US5HA24M.000, Vector VI 0000000042, which is not referenced by any feature, found and removed."}));
    nodes[9] = new s57::CVector_Point(pvc::CGeoPos(1, 2));
    // A null logger is accepted: 9 is removed without a line.
    s57::PruneUnreferencedVectors(nodes, L"VC", L"", nullptr);
    EXPECT_EQ(nodes.size(), 1u);
    // Only the held vector is left, so a repeated prune removes nothing.
    s57::PruneUnreferencedVectors(nodes, L"VC", L"", &log);
    EXPECT_EQ(nodes.size(), 1u);
    nodes[5] = new s57::CVector_Point(pvc::CGeoPos(1, 2));
    // An empty file name drops both the name and the comma after it from the message.
    s57::PruneUnreferencedVectors(nodes, L"VC", L"", &log);
    EXPECT_EQ(log.lines.back(), L"4:Vector VC 0000000005, which is not referenced by any feature, found and removed.");
}
