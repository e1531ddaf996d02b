// What the tests of the portrayal on the sample SENC share: the features of
// one named cell of a SENC as the SDK opens it.
#pragma once

#include "senc/Senc.h"
#include "senc/SencIterator.h"

#include <s57/store/CellDirectory.h>

#include "SencIteratorTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace sample_senc_test {

using CellFunction =
    std::function<void(const s57::CCellDirectoryEntry&, const std::vector<const s57::CFeature*>&)>;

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
