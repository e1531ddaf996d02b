#include <s57/model/CellLoadRequest.h>
#include <s57/build/EdgeToleranceRetry.h>

#include <env/Exception.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

TEST(EdgeToleranceLadder, TriesTenthsThenZeroAndReportsEachFailure)
{
    struct SCase {
        double start;
        int succeedOnTry; // 0: never
        std::vector<double> tried;
    };
    const double d = s57::kDefaultEdgeTolerance;
    // Each try divides the tolerance by ten, and a value below 1e-12 becomes 0, the last try. So
    // 3e-12 is followed by 0 and not 3e-13, and a start of 1e-13 goes to 0 at once.
    const SCase cases[] = {
        {d, 1, {d}},
        {d, 3, {d, d / 10, d / 100}},
        {d, 0, {d, 3e-6, 3e-7, 3e-8, 3e-9, 3e-10, 3e-11, 3e-12, 0}},
        {0, 0, {0}},
        {1e-13, 1, {0}},
        {1e-12, 0, {1e-12, 0}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", success on try " << c.succeedOnTry);
        std::vector<double> tried, failed;
        // Records the tolerance before it may throw, so the count includes the current try and a
        // succeedOnTry of 0 never matches.
        auto build = [&](double t) {
            tried.push_back(t);
            if (static_cast<int>(tried.size()) != c.succeedOnTry)
                throw s57::CExceptionToleranceTooLarge();
            return t;
        };
        if (c.succeedOnTry) {
            EXPECT_DOUBLE_EQ(s57::BuildWithEdgeToleranceLadder(c.start, build, [&](double f) { failed.push_back(f); }),
                             c.tried.back());
        } else {
            EXPECT_THROW(s57::BuildWithEdgeToleranceLadder(c.start, build, [&](double f) { failed.push_back(f); }),
                         s57::CExceptionToleranceTooLarge);
        }
        ASSERT_EQ(tried.size(), c.tried.size());
        // The margin is relative, so an expected 0 must be met exactly.
        for (size_t i = 0; i < tried.size(); ++i)
            EXPECT_NEAR(tried[i], c.tried[i], c.tried[i] * 1e-9) << "try " << i;
        // Every spoilt try is reported before the next; a spoilt last try at 0 is thrown instead.
        ASSERT_EQ(failed.size(), tried.size() - 1);
        for (size_t i = 0; i < failed.size(); ++i)
            EXPECT_EQ(failed[i], tried[i]);
    }
}

TEST(EdgeToleranceLadder, OtherFailuresEndTheLadder)
{
    int tries = 0;
    EXPECT_THROW(s57::BuildWithEdgeToleranceLadder(s57::kDefaultEdgeTolerance,
                                                   [&](double) -> int {
                                                       // The lambda names int as its return type because a
                                                       // body that only throws would otherwise deduce void.
                                                       ++tries;
                                                       throw env::CExceptionCancel();
                                                   }),
                 env::CExceptionCancel);
    EXPECT_EQ(tries, 1);
}
