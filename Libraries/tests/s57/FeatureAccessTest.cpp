// Reading features: attribute look-ups and the attribute iterator on small
// features, and the lights and associations of the harbour cell US5HA24M
// against GDAL's reading of the same file (fixtures/US5HA24M_*.txt, which
// name their ogrinfo commands).
#include <s57/Feature.h>

#include <plat/MfcException.h>
#include <s57/AttributeValueList.h>
#include <s57/Catalogue.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SampleCellFeatures.h"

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

// One feature of an ogrinfo listing: its fields by name, as printed.
using OgrFields = std::map<std::string, std::string>;

std::vector<OgrFields> ReadOgrListing(const char* name) {
  std::ifstream in(std::filesystem::path(QV_TEST_SOURCE_DIR) / "fixtures" / name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<OgrFields> features;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("OGRFeature(", 0) == 0) {
      features.emplace_back();
      continue;
    }
    // "  NAME (Type) = value"
    const size_t open = line.find(" ("), equals = line.find(") = ");
    if (line.rfind("  ", 0) != 0 || open == std::string::npos || equals == std::string::npos || features.empty())
      continue;
    features.back()[line.substr(2, open - 2)] = line.substr(equals + 4);
  }
  return features;
}

// The values of a printed list "(n:a,b,c)".
std::vector<std::string> OgrList(const std::string& text) {
  std::vector<std::string> items;
  const size_t colon = text.find(':');
  if (colon == std::string::npos || text.size() < colon + 2) return items;
  std::stringstream rest(text.substr(colon + 1, text.size() - colon - 2));
  for (std::string item; std::getline(rest, item, ',');) items.push_back(item);
  return items;
}

// The record fields GDAL adds to every feature; all other fields are the
// feature's attributes.
bool IsOgrRecordField(const std::string& name) {
  static const std::set<std::string> kRecordFields = {"RCID", "PRIM", "GRUP",      "OBJL",     "RVER", "AGEN",
                                                      "FIDN", "FIDS", "LNAM",      "LNAM_REFS", "FFPT_RIND"};
  return kRecordFields.count(name) != 0;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string LongNameText(const s57::SFoid& foid) {
  char text[17];
  std::snprintf(text, sizeof text, "%04X%08X%04X", foid.agen, foid.fidn, foid.fids);
  return text;
}

const std::filesystem::path kHarbourCell =
    std::filesystem::path(QV_SHARED_DATA) / "s57/noaa_US5HA24M/US5HA24M/US5HA24M.000";

TEST(FeatureAccess, HarbourLightsReadAsGdalReadsThem) {
  const auto cell = s57test::MakeCellFeatures(kHarbourCell);
  const auto lights = ReadOgrListing("US5HA24M_LIGHTS.txt");
  ASSERT_EQ(lights.size(), 18u);
  int ours = 0;
  for (const auto& f : cell->features) ours += f->ObjectCode() == 75;
  EXPECT_EQ(ours, 18);
  for (const OgrFields& gdal : lights) {
    SCOPED_TRACE("RCID " + gdal.at("RCID"));
    const CFeature* f = cell->ByRcid(static_cast<uint32_t>(std::stoul(gdal.at("RCID"))));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->ObjectCode(), 75u);

    // VALNMR and SIGPER as reals, COLOUR as a list.
    for (const auto& [acronym, code] : {std::pair{"VALNMR", kValnmr}, std::pair{"SIGPER", kSigper}}) {
      double value = -1;
      const bool read = f->GetAttributeDouble(code, value);
      if (gdal.count(acronym) != 0) {
        EXPECT_TRUE(read) << acronym;
        EXPECT_EQ(value, std::stod(gdal.at(acronym))) << acronym;
      } else {
        EXPECT_FALSE(read) << acronym;
        EXPECT_EQ(value, -1) << acronym;
      }
    }
    s57::CAttributeValueList colours;
    ASSERT_EQ(f->GetAttributeList(kColour, colours), gdal.count("COLOUR") != 0);
    std::vector<std::string> ourColours;
    for (uint16_t v : colours.Values()) ourColours.push_back(std::to_string(v));
    if (gdal.count("COLOUR") != 0) {
      EXPECT_EQ(ourColours, OgrList(gdal.at("COLOUR")));
    }

    // The iterator yields exactly the attributes GDAL shows, texts as GDAL
    // prints them.
    std::map<std::string, std::wstring> walked;
    for (CFeature::CAttributeIterator it(*f); it.Next();)
      walked[Narrow(s57::CAttribute::GetAcronym(s57::AttributeCode(it.Code())))] = it.Value();
    std::set<std::string> gdalNames, ourNames;
    for (const auto& [name, value] : gdal)
      if (!IsOgrRecordField(name)) gdalNames.insert(name);
    for (const auto& [name, value] : walked) ourNames.insert(name);
    EXPECT_EQ(ourNames, gdalNames);
    for (const char* text : {"SIGSEQ", "SIGGRP", "SORIND", "SORDAT"})
      if (gdal.count(text) != 0 && walked.count(text) != 0) {
        EXPECT_EQ(Narrow(walked.at(text)), gdal.at(text)) << text;
      }
  }
}

TEST(FeatureAccess, HarbourAssociationsHaveGdalsSlavesInOrder) {
  const auto cell = s57test::MakeCellFeatures(kHarbourCell);
  const auto associations = ReadOgrListing("US5HA24M_C_ASSO.txt");
  ASSERT_EQ(associations.size(), 7u);
  for (const OgrFields& gdal : associations) {
    SCOPED_TRACE("RCID " + gdal.at("RCID"));
    const CFeature* f = cell->ByRcid(static_cast<uint32_t>(std::stoul(gdal.at("RCID"))));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(LongNameText(f->Foid()), gdal.at("LNAM"));
    std::vector<std::string> slaves;
    for (CFeature::CSlaveIterator it(*f); it.Next();) slaves.push_back(LongNameText(it.Current()->Foid()));
    EXPECT_EQ(slaves, OgrList(gdal.at("LNAM_REFS")));
  }
}

// Every line and area of the harbour cell: each stored edge's direction as
// the iteration sees it and its MASK, against GDAL's linkages. Areas keep
// only some data-limit edges, so an area is compared when it kept them all.
TEST(FeatureAccess, HarbourEdgeDirectionsAndMasksMatchGdal) {
  const auto cell = s57test::MakeCellFeatures(kHarbourCell);
  const auto features = ReadOgrListing("US5HA24M_EDGES.txt");
  ASSERT_GT(features.size(), 400u);
  int lines = 0, areas = 0, shown = 0;
  for (const OgrFields& gdal : features) {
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
