// Reading features: attribute look-ups and the attribute iterator on small
// features, and the lights, associations and edges of the harbour cell
// US5HA24M, made from its records, against GDAL's reading of the same file
// (fixtures/US5HA24M_*.txt, which name their ogrinfo commands).
#include <s57/model/Feature.h>

#include <plat/MfcException.h>
#include <s57/catalogue/AttributeValueList.h>
#include <s57/catalogue/Catalogue.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HarbourGdalChecks.h"
#include <qvtest/s57/SampleCellFeatures.h>

namespace feature_access_test {

using s57::CFeature;
using s57::CFeature_NoGeo;

constexpr uint16_t kColour = 75, kObjnam = 116, kSigper = 142, kValnmr = 178;

vc::CRefPtr<CFeature> FeatureWith(const s57::AttributePairs& pairs) {
  vc::CRefPtr<CFeature> f = new CFeature_NoGeo(s57::SFoid{550, 1, 1});
  f->AppendAttributes(pairs);
  return f;
}

TEST(FeatureAccess, FeatureWithoutAttributes) {
  const auto f = FeatureWith({});
  std::wstring text = L"left over";
  EXPECT_FALSE(f->FindAttribute(kObjnam, text));
  EXPECT_EQ(text, L"");
  EXPECT_FALSE(f->HasAttribute(kObjnam));
  int32_t i = 7;
  double d = 7;
  EXPECT_FALSE(f->GetAttributeInt(kValnmr, i));
  EXPECT_FALSE(f->GetAttributeUnsigned(kValnmr, i));
  EXPECT_FALSE(f->GetAttributeDouble(kValnmr, d));
  EXPECT_EQ(i, 7);
  EXPECT_EQ(d, 7);
  s57::CAttributeValueList list(L"1,2");
  EXPECT_FALSE(f->GetAttributeList(kColour, list));
  CFeature::CAttributeIterator it(*f);
  EXPECT_FALSE(it.Next());
  EXPECT_FALSE(it.Next());
  EXPECT_THROW(it.Code(), plat::mfc::CInvalidArgException);
}

TEST(FeatureAccess, LookUpsAndIterationOnAFeature) {
  const auto f = FeatureWith({{kValnmr, L"4294967295"},
                              {kSigper, L"12  "},
                              {kObjnam, L"First"},
                              {kColour, L"1,3"},
                              {kObjnam, L"Second"}});
  int32_t i = 0;
  EXPECT_TRUE(f->GetAttributeUnsigned(kValnmr, i));
  EXPECT_EQ(i, -1);
  EXPECT_TRUE(f->GetAttributeInt(kSigper, i));
  EXPECT_EQ(i, 12);
  std::wstring name;
  EXPECT_TRUE(f->FindAttribute(kObjnam, name));
  EXPECT_EQ(name, L"First") << "a code present twice yields its first value";
  EXPECT_TRUE(f->HasAttribute(kColour));
  s57::CAttributeValueList colours;
  EXPECT_TRUE(f->GetAttributeList(kColour, colours));
  EXPECT_EQ(colours.Values(), (std::vector<uint16_t>{1, 3}));

  // The iterator yields every entry in stored order, the repeated code too.
  std::vector<std::pair<int32_t, std::wstring>> walked;
  CFeature::CAttributeIterator it(*f);
  while (it.Next()) walked.emplace_back(it.Code(), it.Value());
  EXPECT_EQ(walked, (std::vector<std::pair<int32_t, std::wstring>>{
                        {kValnmr, L"4294967295"}, {kSigper, L"12  "}, {kObjnam, L"First"}, {kColour, L"1,3"},
                        {kObjnam, L"Second"}}));
  EXPECT_FALSE(it.Next()) << "stays at the end";
  EXPECT_THROW(it.Value(), plat::mfc::CInvalidArgException);
}

// ---------------------------------------------------------------- the harbour cell against GDAL

using s57test::OgrList;
using s57test::ReadOgrListing;

const std::filesystem::path kFixtures = std::filesystem::path(QV_TEST_SOURCE_DIR) / "fixtures";

const std::filesystem::path kHarbourCell =
    std::filesystem::path(QV_SHARED_DATA) / "s57/noaa_US5HA24M/US5HA24M/US5HA24M.000";

// The feature made from the record GDAL lists under the same RCID.
s57test::FeatureForOgr ByRecord(const s57test::SCellFeatures& cell) {
  return [&cell](const s57test::OgrFields& gdal) -> const CFeature* {
    return cell.ByRcid(static_cast<uint32_t>(std::stoul(gdal.at("RCID"))));
  };
}

TEST(FeatureAccess, HarbourLightsReadAsGdalReadsThem) {
  const auto cell = s57test::MakeCellFeatures(kHarbourCell);
  int ours = 0;
  for (const auto& f : cell->features) ours += f->ObjectCode() == 75;
  EXPECT_EQ(ours, 18);
  s57test::ExpectHarbourLightsAsGdal(kFixtures, ByRecord(*cell));
}

TEST(FeatureAccess, HarbourAssociationsHaveGdalsSlavesInOrder) {
  const auto cell = s57test::MakeCellFeatures(kHarbourCell);
  s57test::ExpectHarbourAssociationsAsGdal(kFixtures, ByRecord(*cell));
}

// Every line and area of the harbour cell: each stored edge's direction as
// the iteration sees it and its MASK, against GDAL's linkages. Areas keep
// only some data-limit edges, so an area is compared when it kept them all.
TEST(FeatureAccess, HarbourEdgeDirectionsAndMasksMatchGdal) {
  const auto cell = s57test::MakeCellFeatures(kHarbourCell);
  const auto features = ReadOgrListing(kFixtures / "US5HA24M_EDGES.txt");
  ASSERT_GT(features.size(), 400u);
  int lines = 0, areas = 0, shown = 0;
  for (const s57test::OgrFields& gdal : features) {
    SCOPED_TRACE("RCID " + gdal.at("RCID"));
    const CFeature* f = cell->ByRcid(static_cast<uint32_t>(std::stoul(gdal.at("RCID"))));
    ASSERT_NE(f, nullptr);
    const std::vector<std::string> ornt = OgrList(gdal.at("ORNT")), mask = OgrList(gdal.at("MASK"));
    ASSERT_EQ(ornt.size(), mask.size());
    // (forward when walked forwards, mask) per stored edge in stored order.
    std::vector<std::pair<bool, int>> expected, forwards, backwards;
    for (size_t i = 0; i < ornt.size(); ++i) expected.emplace_back(ornt[i] == "1", mask[i] == "255" ? 0 : std::stoi(mask[i]));
    for (const auto& [forward, m] : expected) shown += m == 2;
    auto walk = [&](auto& it, std::vector<std::pair<bool, int>>& out) {
      while (it.Next()) out.emplace_back(it.IsForward(), it.Mask());
    };
    if (const auto* line = dynamic_cast<const s57::CFeature_Line*>(f)) {
      ++lines;
      s57::CFeature_Line::CEdgeIterator fw(*line, true, pvc::CGeoRect::WholeWorld());
      s57::CFeature_Line::CEdgeIterator bw(*line, false, pvc::CGeoRect::WholeWorld());
      walk(fw, forwards);
      walk(bw, backwards);
    } else if (const auto* area = dynamic_cast<const s57::CFeature_Area*>(f)) {
      if (area->EdgeCount() != ornt.size()) continue;
      ++areas;
      s57::CFeature_Area::CEdgeIterator fw(*area, true, pvc::CGeoRect::WholeWorld());
      s57::CFeature_Area::CEdgeIterator bw(*area, false, pvc::CGeoRect::WholeWorld());
      walk(fw, forwards);
      walk(bw, backwards);
    } else {
      ADD_FAILURE() << "neither a line nor an area";
      continue;
    }
    EXPECT_EQ(forwards, expected);
    // Backwards: the edges in reverse, each forward exactly when it was not.
    std::vector<std::pair<bool, int>> reversed(expected.rbegin(), expected.rend());
    for (auto& [forward, m] : reversed) forward = !forward;
    EXPECT_EQ(backwards, reversed);
  }
  EXPECT_GT(lines, 100);
  EXPECT_GT(areas, 100);
  EXPECT_GT(shown, 100) << "edges with MASK 2 (show) are among those compared";
}

} // namespace feature_access_test
