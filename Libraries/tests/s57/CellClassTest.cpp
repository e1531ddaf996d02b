// AsCellClass: the cell's point class through the node base, by its exact
// type, through a class derived from it, and nothing for another node class.
#include <s57/model/CellClass.h>
#include <s57/model/Vector_Point.h>

#include <vc/Node.h>

#include <gtest/gtest.h>

namespace {

class CMarkedPoint : public s57::CVector_Point {};

TEST(CellClass, ExactDerivedOtherAndNull)
{
    s57::CVector_Point point;
    CMarkedPoint marked;
    vc::CNode plain;
    vc::CNode* const nodes[] = {&point, &marked, &plain, nullptr};
    const s57::CVector_Point* const expected[] = {&point, &marked, nullptr, nullptr};
    for (size_t i = 0; i < std::size(nodes); ++i) {
        EXPECT_EQ(s57::AsCellClass<s57::CVector_Point>(nodes[i]), expected[i]) << i;
        const vc::CNode* constNode = nodes[i];
        EXPECT_EQ(s57::AsCellClass<const s57::CVector_Point>(constNode), expected[i]) << i;
    }
}

} // namespace
