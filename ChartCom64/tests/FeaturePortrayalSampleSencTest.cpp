// Feature portrayal on the NOAA sample cells as the importer's tool installs
// them into a SENC and the SDK reads them back, with the SDK's edition 4.0
// library (object names added): US5HA24M's lights and US4MD81M's lateral
// buoys either side of their SCAMIN, and the draft's TE texts of a land
// elevation, a bridge and a buoy in the mariner's units.
#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/DrawingList.h"
#include "preslib/PresentationLibrary.h"
#include "senc/Senc.h"
#include "senc/SencIterator.h"

#include <plat/Text.h>
#include <qvx/ProgressMonitor.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/model/Cell.h>
#include <s57/store/CellDirectory.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <gtest/gtest.h>

#include "SampleSencCellTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <memory>
#include <ostream>
#include <string>

namespace feature_portrayal_sample_test {

using s57::CDrawingList;

// The S-57 attribute code of OBJNAM, the object's name, by which the tests pick their features.
constexpr uint16_t kObjnam = 116;

// Installs the sample cells once for the suite and lends both tests one SENC and one presentation
// library. A test enters a cell through ForCell, picks features from the list it is handed, and
// checks them through a CDrawingList that it makes itself. Anything a test changes, such as
// settings, view and list, is local to it, so the tests do not depend on their order.
class PortrayalSenc : public testing::Test {
protected:
  static void SetUpTestSuite() {
    senc = new sencstatetest::CTestSenc("qv_portrayal_samples");
    const std::string folder = plat::text::ToUtf8(senc->Folder().AsString());
    const std::filesystem::path data = std::filesystem::path(QV_SHARED_DATA) / "s57";
    // The order matters for US4MD81M: the base cell .000 comes first, then updates .001 to .003,
    // because S-57 updates apply in sequence to the state the previous one left. A failed step is
    // reported with its file name, and the loop goes on.
    for (const char* file : {"noaa_US4MD81M/US4MD81M/US4MD81M.000", "noaa_US4MD81M/US4MD81M/US4MD81M.001",
                             "noaa_US4MD81M/US4MD81M/US4MD81M.002", "noaa_US4MD81M/US4MD81M/US4MD81M.003",
                             "noaa_US5HA24M/US5HA24M/US5HA24M.000"})
      EXPECT_TRUE(senc_iterator_test::SencToolSucceeds({"cellfile", folder, (data / file).string()})) << file;
    qvx::CProgressMonitor monitor;
    library = std::make_shared<s57::CPresentationLibrary>(8, monitor, 0, L"");
  }
  // Both statics are released here rather than at program exit. Pointers from TextFormat lead into
  // the library and must not be kept beyond this point.
  static void TearDownTestSuite() {
    delete senc;
    senc = nullptr;
    library.reset();
  }

  // Calls the function with each feature of the cell, with the cell's
  // directory entry.
  static void ForCell(const std::wstring& name, const sample_senc_test::CellFunction& f) {
    // The checks of a test sit inside the callback, so a false result has to fail the test here;
    // otherwise a cell that was not delivered could pass with nothing checked.
    EXPECT_TRUE(sample_senc_test::ForSampleCell(*senc, name, f, true)) << plat::text::ToUtf8(name);
  }

  // A view of 0.28 mm pixels at the scale over the cell's whole extent.
  static std::unique_ptr<vc::CGeoPix_MercatorWGS84> View(const s57::CCellDirectoryEntry& entry, uint32_t scale) {
    // The view is 8000 pixels of 0.28 mm, 2.24 m of display on a side. At 1:20000 that is 44.8 km
    // of ground, at 1:180000 about 403 km.
    auto view = std::make_unique<vc::CGeoPix_MercatorWGS84>();
    view->SetPixelSizeMetres(pvc::CDistance::Metres(0.00028));
    view->SetSize({8000, 8000});
    view->SetDisplayScale(scale, {-1, -1});
    const pvc::CGeoRect& r = entry.extent;
    // The extent is in units of 1e-7 degree, so 0.5e-7 both halves the sum and turns it into
    // degrees. The first operand becomes a double before the addition: two longitudes near -156.68
    // add up to about -3.13e9, which does not fit 32 bits.
    view->SetPosition(pvc::CGeoPoint((double(r.latN) + r.latS) * 0.5e-7, (double(r.lonE) + r.lonW) * 0.5e-7),
                      {-1, -1});
    return view;
  }

  // Finds the TE instruction of the feature's symbology whose format string equals the given one
  // exactly, blanks included. The result is null if the feature has no symbology or no such text;
  // the callers assert on it before use.
  static const s57::CSymbology::CDrawInfoTE* TextFormat(const s57::CFeature& feature, const std::wstring& format) {
    const s57::CSymbology* entry = library->FindSymbology(feature, true);
    if (!entry)
      return nullptr;
    for (const auto& instruction : entry->GetInstructions())
      if (instruction->GetKind() == s57::CSymbology::Kind_TE) {
        // The cast is unchecked and relies on the kind tested just above.
        const auto& te = static_cast<const s57::CSymbology::CDrawInfoTE&>(*instruction);
        if (te.text.text == format)
          return &te;
      }
    return nullptr;
  }

  // Returns the first feature with both the class and the exact name, or null. The class is needed
  // because objects of different classes may share a name.
  static const s57::CFeature* Named(const std::vector<const s57::CFeature*>& features, const std::wstring& name,
                                    uint32_t objectClass) {
    for (const s57::CFeature* f : features) {
      std::wstring text;
      // The order of the conditions counts: text is compared only after FindAttribute has reported
      // the attribute as present.
      if (f->ObjectCode() == objectClass && f->FindAttribute(kObjnam, text) && text == name)
        return f;
    }
    return nullptr;
  }

  // Portrays the features of the class at the scale in collect mode: how
  // many passed the gates (drawn, or without objects of their own but no
  // record of a gate) and how many were recorded below their SCAMIN.
  struct SCounts {
    size_t drawn = 0, belowScamin = 0, outOfSeason = 0;
    // EXPECT_EQ compares whole SCounts with this operator and prints them on failure with the one
    // below.
    friend bool operator==(const SCounts&, const SCounts&) = default;
    friend std::ostream& operator<<(std::ostream& out, const SCounts& c) {
      return out << c.drawn << " drawn, " << c.belowScamin << " below SCAMIN, " << c.outOfSeason << " out of season";
    }
  };
  static SCounts Portray(const s57::CCellDirectoryEntry& entry,
                                           const std::vector<const s57::CFeature*>& features, uint32_t objectClass,
                                           uint32_t scale, int month = 6) {
    s57::CChartDisplaySettings settings;
    // US4MD81M's seasonal buoys are out from December to March.
    settings.DateMode = s57::CChartDisplaySettings::kUseSetDate;
    // Noon UTC on the 15th of the month. The default, June, lies outside the buoys' winter gap, so
    // a count by scale is not mixed with a count by season.
    settings.Date = pvc::CDateTime::FromUtcFields(2026, month, 15, 12);
    const auto view = View(entry, scale);
    // The list is given plain pointers to the view and the settings. Both are declared before it
    // and so outlive it.
    CDrawingList list;
    list.SetPresentationLibraries({library, nullptr});
    list.BeginPass(true, false, false, view.get(), &settings);
    list.BeginCell(&entry, false);
    // A set, so a feature that occurs twice in the cell's list is counted once. Features of other
    // classes are added to the pass too, but not counted.
    std::set<const s57::CFeature*> ofClass;
    for (const s57::CFeature* f : features) {
      list.AddFeature(*f);
      if (f->ObjectCode() == objectClass)
        ofClass.insert(f);
    }
    SCounts counts;
    for (const s57::CFeature* f : ofClass) {
      const CDrawingList::SKeyedFeature* record = list.FindKeyedFeature(f);
      if (record && record->state == CDrawingList::kBelowScamin)
        ++counts.belowScamin;
      else if (!record || record->state == CDrawingList::kDrawn)
        ++counts.drawn;
      else if (record->state == CDrawingList::kNoLookup && list.DateValidity(*f) == 2)
        ++counts.outOfSeason;
      else
        ADD_FAILURE() << "FIDN " << f->Foid().fidn << " state " << record->state;
    }
    return counts;
  }

  static sencstatetest::CTestSenc* senc;
  static std::shared_ptr<s57::CPresentationLibrary> library;
};

sencstatetest::CTestSenc* PortrayalSenc::senc = nullptr;
std::shared_ptr<s57::CPresentationLibrary> PortrayalSenc::library;

TEST_F(PortrayalSenc, LightsAndLateralBuoysEitherSideOfTheirScamin) {
  const uint32_t lights = s57::CObjectClass::FromAcronym(L"LIGHTS");
  const uint32_t boylat = s57::CObjectClass::FromAcronym(L"BOYLAT");
  ForCell(L"US5HA24M", [&](const s57::CCellDirectoryEntry& entry, const std::vector<const s57::CFeature*>& features) {
    // One step of the scale denominator moves all 18 lights from drawn to below SCAMIN, so the
    // limit itself, 1:29999, still draws.
    EXPECT_EQ(Portray(entry, features, lights, 29999), (SCounts{18, 0, 0}));
    EXPECT_EQ(Portray(entry, features, lights, 30000), (SCounts{0, 18, 0}));
  });
  ForCell(L"US4MD81M", [&](const s57::CCellDirectoryEntry& entry, const std::vector<const s57::CFeature*>& features) {
    EXPECT_EQ(Portray(entry, features, boylat, 179999), (SCounts{71, 0, 0}));
    EXPECT_EQ(Portray(entry, features, boylat, 180000), (SCounts{0, 71, 0}));
    // PERSTA 15 March or 1 April to PEREND 1 December: four buoys are out
    // in mid-December.
    EXPECT_EQ(Portray(entry, features, boylat, 179999, 12), (SCounts{67, 0, 4}));
    // Drawn ones have their symbols committed.
    s57::CChartDisplaySettings settings;
    // Dates are ignored, so the seasonal buoys count whatever the day. The pass is not in collect
    // mode, and the symbols are read from the buckets.
    settings.DateMode = s57::CChartDisplaySettings::kIgnoreDates;
    const auto view = View(entry, 179999);
    CDrawingList list;
    list.SetPresentationLibraries({library, nullptr});
    list.BeginPass(false, false, false, view.get(), &settings);
    list.BeginCell(&entry, false);
    for (const s57::CFeature* f : features)
      if (f->ObjectCode() == boylat)
        list.AddFeature(*f);
    size_t symbols = 0;
    for (size_t p = 0; p < CDrawingList::kPriorityCount; ++p)
      symbols += list.Bucket(p).symbols.size();
    // Only lateral buoys were added, so the symbols summed over the priorities are theirs. It is a
    // lower bound, as one buoy may have several symbols.
    EXPECT_GE(symbols, 71u);
  });
}

TEST_F(PortrayalSenc, DraftTextsInTheMarinersUnits) {
  struct SUnits {
    int32_t depth;
    const wchar_t* elevation;
    const wchar_t* clearance;
  };
  // Units 12 and 5 leave heights in metres, 7 turns them into feet. The elevation of 305.4 m
  // becomes 305 with no decimals, and 305.4 / 0.3048 = 1001.97 becomes 1002. The clearance is
  // expected as a whole foot even under its one-decimal format: 55.4 / 0.3048 is 181.76, shown as
  // 182.0.
  const SUnits units[] = {{12, L"305 m", L"clr 55.4"}, {5, L"305 m", L"clr 55.4"}, {7, L"1002 ft", L"clr 182.0"}};
  ForCell(L"US5HA24M", [&](const s57::CCellDirectoryEntry& entry, const std::vector<const s57::CFeature*>& features) {
    const s57::CFeature* elevation = Named(features, L"Puu Hipa", s57::CObjectClass::FromAcronym(L"LNDELV"));
    ASSERT_NE(elevation, nullptr);
    // The instruction is looked up by its metre format, and the same one serves for feet:
    // FormatText is expected to replace the "m" by "ft".
    const auto* te = TextFormat(*elevation, L"%3.0lf m");
    ASSERT_NE(te, nullptr);
    s57::CChartDisplaySettings settings;
    settings.SetTextGroup(28, true);
    const auto view = View(entry, 20000);
    CDrawingList list;
    for (const SUnits& u : units) {
      settings.DepthDisplayUnits = u.depth;
      // The unit is set before the pass begins, and each unit gets a pass of its own.
      list.BeginPass(false, false, false, view.get(), &settings);
      list.BeginCell(&entry, false);
      std::wstring text;
      EXPECT_TRUE(list.FormatText(text, *te, *elevation));
      EXPECT_EQ(text, u.elevation) << u.depth;
    }

    // The buoy's name is a text of group 21, drawn once the group is on.
    const s57::CFeature* buoy = nullptr;
    // Unlike Named, this search takes no class and runs to the end, so the last feature of that
    // name is kept.
    for (const s57::CFeature* f : features) {
      std::wstring name;
      if (f->FindAttribute(kObjnam, name) && name == L"Lahaina Boat Basin Lighted Buoy 6")
        buoy = f;
    }
    ASSERT_NE(buoy, nullptr);
    const auto* name = TextFormat(*buoy, L"by %s");
    ASSERT_NE(name, nullptr);
    std::wstring text;
    EXPECT_TRUE(list.FormatText(text, *name, *buoy));
    EXPECT_EQ(text, L"by Lahaina Boat Basin Lighted Buoy 6");
    // FormatText was handed its instruction directly; AddFeature below has to find the buoy's
    // symbology itself, so the list needs the library from here on.
    list.SetPresentationLibraries({library, nullptr});
    for (const bool on : {false, true}) {
      settings.SetTextGroup(21, on);
      list.BeginPass(false, false, false, view.get(), &settings);
      list.BeginCell(&entry, false);
      list.AddFeature(*buoy);
      std::vector<std::wstring> texts;
      for (size_t p = 0; p < CDrawingList::kPriorityCount; ++p)
        for (const auto* t = list.Bucket(p).texts.head; t; t = t->next)
          texts.push_back(t->text);
      // The exact count also rules out the name being committed twice, in one priority or in two.
      EXPECT_EQ(std::count(texts.begin(), texts.end(), L"by Lahaina Boat Basin Lighted Buoy 6"), on ? 1 : 0);
    }
  });
  ForCell(L"US4MD81M", [&](const s57::CCellDirectoryEntry& entry, const std::vector<const s57::CFeature*>& features) {
    const s57::CFeature* bridge = Named(features, L"Chesapeake Channel", s57::CObjectClass::FromAcronym(L"BRIDGE"));
    ASSERT_NE(bridge, nullptr);
    // This format holds no unit letter, so only the number changes with the units.
    const auto* te = TextFormat(*bridge, L"clr %4.1lf");
    ASSERT_NE(te, nullptr);
    s57::CChartDisplaySettings settings;
    const auto view = View(entry, 80000);
    CDrawingList list;
    for (const SUnits& u : units) {
      settings.DepthDisplayUnits = u.depth;
      list.BeginPass(false, false, false, view.get(), &settings);
      std::wstring text;
      EXPECT_TRUE(list.FormatText(text, *te, *bridge));
      EXPECT_EQ(text, u.clearance) << u.depth;
    }
  });
}

} // namespace feature_portrayal_sample_test
