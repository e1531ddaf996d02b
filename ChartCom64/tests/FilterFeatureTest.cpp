// The feature-identifier and object-class filters of a feature query: they
// look through slaves at any depth, an empty set lets everything through,
// and damaged slave lists that lead back to a feature end the walk.
#include "senc/FilterFeature.h"

#include <s57/model/Feature.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <qvtest/s57/SampleCellFeatures.h>

namespace filter_feature_test {

using s57::CFeature;
using s57::CFeature_NoGeo;
using s57::FeatureIdentifierSet;
using s57::ObjectClassSet;
using s57::SFoid;

SFoid Foid(uint32_t fidn) { return SFoid{550, fidn, 1}; }

// top -> middle -> bottom; alone has no slaves; loop1 <-> loop2 name each
// other (damaged data).
struct SSlaveChain {
  SSlaveChain() {
    top->SetSlaves({middle.get()});
    middle->SetSlaves({bottom.get()});
    loop1->SetSlaves({loop2.get()});
    loop2->SetSlaves({loop1.get()});
  }
  ~SSlaveChain() { loop1->SetSlaves({}); }  // break the loop so both are freed
  vc::CRefPtr<CFeature> top = new CFeature_NoGeo(Foid(1));
  vc::CRefPtr<CFeature> middle = new CFeature_NoGeo(Foid(2));
  vc::CRefPtr<CFeature> bottom = new CFeature_NoGeo(Foid(3));
  vc::CRefPtr<CFeature> alone = new CFeature_NoGeo(Foid(4));
  vc::CRefPtr<CFeature> loop1 = new CFeature_NoGeo(Foid(5));
  vc::CRefPtr<CFeature> loop2 = new CFeature_NoGeo(Foid(6));
};

TEST(FilterFeature, IdentifierFilterLooksThroughSlavesAtAnyDepth) {
  const SSlaveChain c;
  struct Row {
    const CFeature* feature;
    FeatureIdentifierSet set;
    bool contains;
    const char* why;
  };
  const Row rows[] = {
      {c.top.get(), {Foid(1)}, true, "its own identifier"},
      {c.top.get(), {Foid(2)}, true, "its slave"},
      {c.top.get(), {Foid(3)}, true, "its slave's slave"},
      {c.bottom.get(), {Foid(1)}, false, "masters do not count"},
      {c.alone.get(), {Foid(1), Foid(2), Foid(3)}, false, "without slaves only its own identifier counts"},
      {c.top.get(), {SFoid{551, 3, 1}}, false, "all three parts of the identifier must match"},
      {c.loop1.get(), {Foid(6)}, true, "a slave in a loop"},
      {c.loop1.get(), {Foid(9)}, false, "a loop ends the walk"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(s57::ContainsFeatureOrSlave(row.set, *row.feature), row.contains) << row.why;
    EXPECT_EQ(s57::PassesFeatureFilter(row.set, true, *row.feature), row.contains) << row.why;
    EXPECT_EQ(s57::PassesFeatureFilter(row.set, false, *row.feature), !row.contains) << row.why;
  }
  // An empty set lets every feature through whatever the flag.
  for (const CFeature* f : {c.top.get(), c.alone.get(), c.loop1.get()})
    for (bool include : {true, false}) {
      EXPECT_TRUE(s57::PassesFeatureFilter({}, include, *f));
      EXPECT_TRUE(s57::PassesObjectFilter({}, include, *f));
    }
}

TEST(FilterFeature, QueryFilterHoldsCopiesOfItsSetsAndAppliesBoth) {
  const SSlaveChain c;
  s57::CFilterFeature filter;
  EXPECT_TRUE(filter.Passes(*c.top)) << "a new filter lets everything through";
  FeatureIdentifierSet ids{Foid(3)};
  filter.SetFeatureFilter(ids, true);
  ids.clear();  // the filter keeps its own copy
  EXPECT_EQ(filter.FeatureIdentifiers(), (FeatureIdentifierSet{Foid(3)}));
  EXPECT_TRUE(filter.Passes(*c.top));
  EXPECT_FALSE(filter.Passes(*c.alone));
  filter.SetFeatureFilter(filter.FeatureIdentifiers(), false);  // its own set: only the flag changes
  EXPECT_EQ(filter.FeatureIdentifiers(), (FeatureIdentifierSet{Foid(3)}));
  EXPECT_FALSE(filter.Passes(*c.top));
  EXPECT_TRUE(filter.Passes(*c.alone));
  // The object filter must pass too: the small features have class 0.
  filter.SetObjectFilter({75}, true);
  EXPECT_FALSE(filter.Passes(*c.alone));
  filter.SetObjectFilter({75}, false);
  EXPECT_TRUE(filter.Passes(*c.alone));
  EXPECT_FALSE(filter.IncludeObjects());
}

// The harbour cell's associations (C_ASSO) and their slaves: a class filter
// on a slave's class finds the association, an exclusion drops it.
TEST(FilterFeature, ObjectClassFilterFindsAssociationsOfTheHarbourCell) {
  const auto cell = s57test::MakeCellFeatures(std::filesystem::path(QV_SHARED_DATA) /
                                              "s57/noaa_US5HA24M/US5HA24M/US5HA24M.000");
  int associations = 0;
  for (const auto& feature : cell->features) {
    if (feature->ObjectCode() != 401) continue;
    ++associations;
    ASSERT_GT(feature->SlaveCount(), 0u);
    for (CFeature::CSlaveIterator it(*feature); it.Next();) {
      const auto slaveClass = static_cast<int32_t>(it.Current()->ObjectCode());
      ASSERT_NE(slaveClass, 401);
      EXPECT_TRUE(s57::PassesObjectFilter({slaveClass}, true, *feature));
      EXPECT_FALSE(s57::PassesObjectFilter({slaveClass}, false, *feature));
      EXPECT_TRUE(s57::PassesFeatureFilter({it.Current()->Foid()}, true, *feature));
      EXPECT_FALSE(s57::PassesFeatureFilter({it.Current()->Foid()}, false, *feature));
      // The slave itself is not in a set of the association's class.
      EXPECT_FALSE(s57::PassesObjectFilter({401}, true, *it.Current()));
    }
    EXPECT_TRUE(s57::PassesObjectFilter({401}, true, *feature));
    EXPECT_FALSE(s57::PassesObjectFilter({9999}, true, *feature));
  }
  EXPECT_EQ(associations, 7);
}

} // namespace filter_feature_test
