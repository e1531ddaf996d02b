// The cell builder's features by long name: found by name in the order
// added, and walked in the order of the names read as signed numbers (a
// negative FIDS first), past the growth of its table, also with room made
// ahead (before any name, or for more once some are in).
#include <s57/model/Feature.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

TEST(FeatureLongNameMap, FindsInOrderAddedAndWalksBySignedName)
{
    // 300 names (the table grows several times), every seventh added twice,
    // with FIDS 0x8000 and above (negative as a signed number) on every third;
    // room for 400 made at the name given, if any.
    for (const uint32_t reserveAt : {UINT32_MAX, 0u, 100u}) {
        SCOPED_TRACE(reserveAt);
        std::vector<std::unique_ptr<s57::CFeature_NoGeo>> made;
        std::vector<std::pair<s57::LongName, s57::CFeature*>> added;
        s57::FeatureLongNameMap map;
        for (uint32_t i = 0; i < 300; ++i) {
            if (i == reserveAt)
                map.reserve(400);
            const s57::SFoid foid{550, 1000 - i, static_cast<uint16_t>(i % 3 == 0 ? 0x8000 + i : i)};
            const s57::LongName name = s57::MakeLongName(foid);
            for (int copy = 0; copy < (i % 7 == 0 ? 2 : 1); ++copy) {
                made.push_back(std::make_unique<s57::CFeature_NoGeo>(foid));
                map.emplace(name, made.back().get());
                added.emplace_back(name, made.back().get());
            }
        }
        for (const auto& [name, feature] : added) {
            std::vector<s57::CFeature*> expected;
            for (const auto& [other, f] : added)
                if (other == name)
                    expected.push_back(f);
            std::vector<s57::CFeature*> found;
            map.Find(name, found);
            EXPECT_EQ(found, expected);
            EXPECT_EQ(map.count(name), expected.size());
        }
        EXPECT_EQ(map.count(s57::MakeLongName({550, 5000, 1})), 0u);

        const auto ordered = map.Ordered();
        ASSERT_EQ(ordered.size(), added.size());
        for (size_t i = 1; i < ordered.size(); ++i) {
            const auto a = static_cast<int64_t>(ordered[i - 1].first), b = static_cast<int64_t>(ordered[i].first);
            ASSERT_LE(a, b) << i;
            if (a == b) { // the order added
                const auto first = std::find(added.begin(), added.end(), ordered[i - 1]);
                const auto second = std::find(added.begin(), added.end(), ordered[i]);
                EXPECT_LT(first, second) << i;
            }
        }
        EXPECT_LT(static_cast<int64_t>(ordered.front().first), 0);
        map.clear();
        EXPECT_EQ(map.count(added.front().first), 0u);
        EXPECT_TRUE(map.Ordered().empty());
    }
}
