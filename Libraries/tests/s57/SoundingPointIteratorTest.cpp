// The soundings of a sounding vector that lie in a rectangle: inclusive on
// every side, across the 180th meridian, in stored order.
#include <s57/model/Vector_Sounding.h>

#include <plat/MfcException.h>
#include <s57/records/BaseFile.h>
#include <s57/records/DataRecord.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "VectorRecordImage.h"

namespace sounding_point_iterator_test {

using pvc::CGeoPos;
using pvc::CGeoRect;
using s57::CVector_Sounding;

constexpr int32_t kDeg = 10000000;  // 1e-7 degree units per degree

// A sounding vector of the positions (latitude, longitude in 1e-7 degree),
// the depth of the i-th being i + 1 metres.
struct SSoundingVector {
  explicit SSoundingVector(const std::vector<CGeoPos>& positions) {
    auto sg3d = std::make_unique<s57::CBaseFile::CSG3D>();
    for (uint32_t g = 0; g < positions.size(); ++g) {
      sg3d->SetDword(g, 0, static_cast<uint32_t>(positions[g].lat));
      sg3d->SetDword(g, 1, static_cast<uint32_t>(positions[g].lon));
      sg3d->SetDword(g, 2, (g + 1) * 10);
    }
    image.Add(110, 1, s57test::Fields(std::move(sg3d)));
    records = image.Records();
    soundings = std::make_unique<CVector_Sounding>(*records.at(0), kDeg, 10);
  }
  s57test::CVectorRecordImage image;
  std::vector<std::unique_ptr<s57::CDataRecord>> records;
  std::unique_ptr<CVector_Sounding> soundings;
};

std::vector<double> DepthsIn(const CVector_Sounding& soundings, const CGeoRect& rect) {
  std::vector<double> depths;
  CVector_Sounding::CPointIterator it(soundings, rect);
  while (it.Next()) depths.push_back(it.Current().depth);
  EXPECT_FALSE(it.Next()) << "stays at the end";
  return depths;
}

TEST(SoundingPointIterator, SoundingsInTheRectangleInStoredOrder) {
  // 1 and 2 on the west and east edges, 3 inside, 4 just north, 5 on the
  // south-east corner, 6 just west.
  const SSoundingVector v({{21 * kDeg, -158 * kDeg},
                           {21 * kDeg, -157 * kDeg},
                           {21 * kDeg + 5, -157 * kDeg - 5},
                           {22 * kDeg + 1, -157 * kDeg - 5},
                           {20 * kDeg, -157 * kDeg},
                           {21 * kDeg, -158 * kDeg - 1}});
  const CGeoRect rect(22 * kDeg, 20 * kDeg, -157 * kDeg, -158 * kDeg);
  EXPECT_EQ(DepthsIn(*v.soundings, rect), (std::vector<double>{1, 2, 3, 5}));
  // Nothing in the rectangle: the first Next is false.
  EXPECT_EQ(DepthsIn(*v.soundings, CGeoRect(10 * kDeg, 9 * kDeg, 10 * kDeg, 9 * kDeg)), std::vector<double>{});
  EXPECT_EQ(DepthsIn(*v.soundings, CGeoRect()), std::vector<double>{}) << "an empty rectangle holds nothing";
  EXPECT_EQ(DepthsIn(CVector_Sounding::EmptySounding(), rect), std::vector<double>{});
}

TEST(SoundingPointIterator, RectangleAcrossTheDateLine) {
  const SSoundingVector v({{-17 * kDeg, 179 * kDeg},        // east of the west edge
                           {-17 * kDeg, 178 * kDeg},        // on the west edge
                           {-17 * kDeg, 180 * kDeg},        // on the meridian
                           {-17 * kDeg, -180 * kDeg},       // the same meridian from the other side
                           {-17 * kDeg, -179 * kDeg},       // on the east edge
                           {-17 * kDeg, -178 * kDeg},       // east of the east edge
                           {-17 * kDeg, 0},                 // the other side of the world
                           {-15 * kDeg, 179 * kDeg},        // on the north edge
                           {-19 * kDeg - 1, 179 * kDeg}});  // just south
  // North -15, south -19, from 178 E across the meridian to 179 W.
  const CGeoRect rect(-15 * kDeg, -19 * kDeg, -179 * kDeg, 178 * kDeg);
  ASSERT_TRUE(rect.CrossesDateLine());
  EXPECT_EQ(DepthsIn(*v.soundings, rect), (std::vector<double>{1, 2, 3, 4, 5, 8}));
}

TEST(SoundingPointIterator, CurrentOutsideTheWalkIsRefused) {
  const SSoundingVector v({{0, 0}});
  CVector_Sounding::CPointIterator it(*v.soundings, CGeoRect(kDeg, -kDeg, kDeg, -kDeg));
  EXPECT_THROW(it.Current(), plat::mfc::CInvalidArgException);
  ASSERT_TRUE(it.Next());
  EXPECT_EQ(it.Current().position, CGeoPos(0, 0));
  EXPECT_FALSE(it.Next());
  EXPECT_THROW(it.Current(), plat::mfc::CInvalidArgException);
}

} // namespace sounding_point_iterator_test
