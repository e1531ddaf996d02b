// What the tests of the portrayal on the sample SENC share: the features of
// one named cell of a SENC as the SDK opens it.
#pragma once

#include "senc/Senc.h"
#include "senc/SencIterator.h"

#include <plat/Text.h>
#include <s57/store/CellDirectory.h>

#include "SencIteratorTestSupport.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sample_senc_test {

using CellFunction =
    std::function<void(const s57::CCellDirectoryEntry&, const std::vector<const s57::CFeature*>&)>;

// A SENC in a test folder of its own, filled as the demo fills its SENC: the
// Chart 1 exchange set imported, with the test sets also the IHO test sets
// (AA500010 fails there, as in the demo), then the harbour cell and, with
// the bay, US4MD81M with its three updates as cell files.
inline sencstatetest::CTestSenc* NewSampleSenc(const char* name, bool withBay, bool withTestSets = false) {
  auto* senc = new sencstatetest::CTestSenc(name);
  const std::string folder = plat::text::ToUtf8(senc->Folder().AsString());
  const std::filesystem::path data = std::filesystem::path(QV_SHARED_DATA) / "s57";
  EXPECT_TRUE(senc_iterator_test::SencToolSucceeds({"import", folder, (data / "ecdis_chart1").string()}));
  if (withTestSets) {
    std::string output;
    EXPECT_EQ(senc_iterator_test::RunSencTool({"import", folder, (data / "iho_s58").string()}, output), 1) << output;
  }
  std::vector<std::string> files;
  if (withBay)
    files = {"noaa_US4MD81M/US4MD81M/US4MD81M.000", "noaa_US4MD81M/US4MD81M/US4MD81M.001",
             "noaa_US4MD81M/US4MD81M/US4MD81M.002", "noaa_US4MD81M/US4MD81M/US4MD81M.003"};
  files.push_back("noaa_US5HA24M/US5HA24M/US5HA24M.000");
  for (const std::string& file : files)
    EXPECT_TRUE(senc_iterator_test::SencToolSucceeds({"cellfile", folder, (data / file).string()})) << file;
  return senc;
}

// Calls the function once with the named cell's directory entry and its
// features: every feature of the cell (related ones included) with
// allFeatures, else the discrete features the SENC's spatial iterator
// gives. False when the SENC has no such cell. With everyEntry, once for
// each directory entry of that name the iterator meets.
inline bool ForSampleCell(sencstatetest::CTestSenc& senc, const std::wstring& name, const CellFunction& f,
                          bool allFeatures, bool everyEntry = false) {
  s57::CSenc opened;
  opened.Open(senc.Folder(), false);
  const auto state = opened.GetState();
  s57::CCellQuery query;
  for (uint16_t band : s57::SencBandList())
    query.bands.push_back({band, 0});
  s57::CSencAreaInterest interest;
  state->RegisterInterest(interest, state);
  query.interest = &interest;
  bool seen = false;
  {
    s57::CSencSpatialIterator it(state, query);
    while (it.Next())
      for (s57::CSpatialIterator_Cells& c = it.Cells(); c.Next();) {
        if (c.Current().identifier.name != name || (seen && !everyEntry))
          continue;
        seen = true;
        std::vector<const s57::CFeature*> features;
        if (allFeatures) {
          s57::CSencFeatureIterator all(state, c.Current().identifier, s57::CellVersion_Current);
          while (all.Next())
            features.push_back(all.Current());
        } else {
          for (s57::CSpatialIterator_Features& spatial = c.Features(); spatial.Next();)
            features.push_back(spatial.Current());
        }
        f(c.Current(), features);
      }
  }
  state->UnregisterInterest(interest);
  return seen;
}

} // namespace sample_senc_test
