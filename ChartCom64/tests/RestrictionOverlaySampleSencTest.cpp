// The restriction, shoreline, symbol instruction, topmark and source data
// procedures on the sample cells as the importer's tool installs them into
// a SENC and the SDK reads them back: ECDIS Chart 1's restricted areas,
// NEWOBJ symbol instructions and topmarks, the shoreline constructions of
// US5HA24M and AA5C1FOO and US4MD81M's quality areas.
#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/ConditionalProcedures.h"
#include "portrayal/DrawingList.h"
#include "portrayal/OverlayProcedures.h"
#include "portrayal/RestrictionProcedures.h"
#include "preslib/PresLibSymbol.h"
#include "preslib/PresentationLibrary.h"
#include "preslib/Symbology.h"
#include "senc/ColourTokenTable.h"

#include <plat/Text.h>
#include <qvx/ProgressMonitor.h>
#include <s57/model/Feature.h>
#include <s57/model/FeatureGeometry.h>
#include <s57/model/Vector_Edge.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <gtest/gtest.h>

#include "SampleSencCellTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace restriction_overlay_sample_test {

using s57::CDrawingList;

constexpr uint16_t kResare = 112, kNewobj = 163, kTopmar = 144, kSlcons = 122, kMqual = 308;
constexpr uint16_t kRestrn = 131, kCatrea = 56, kSymins = 192, kTopshp = 171, kQuapos = 402, kSorind = 148,
                   kCatzoc = 72;

std::string Narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }

// Gives "-" for a missing attribute, which keeps it apart from one that is present but empty.
std::string Attribute(const s57::CFeature& f, uint16_t code) {
  std::wstring value;
  return f.FindAttribute(code, value) ? Narrow(value) : std::string("-");
}

// A Mercator view at 96 dpi over the whole extent.
std::unique_ptr<vc::CGeoPix_MercatorWGS84> ViewOver(const pvc::CGeoRect& r) {
  // A pixel is 0.0254 / 96, about 0.000265 m, so 1000 pixels at 1:2000000 span roughly 529 km. The
  // extent is in units of 1e-7 degree and the factor 0.5e-7 both halves and scales: latitudes
  // 100000000 and 0 centre on 5 degrees. Converting to double before adding keeps the sum of two
  // large longitudes out of integer range limits.
  auto view = std::make_unique<vc::CGeoPix_MercatorWGS84>();
  view->SetPixelSizeMetres(pvc::CDistance::Metres(0.0254 / 96.0));
  view->SetSize({1000, 1000});
  view->SetDisplayScale(2000000, {-1, -1});
  view->SetPosition(pvc::CGeoPoint((double(r.latN) + r.latS) * 0.5e-7, (double(r.lonE) + r.lonW) * 0.5e-7), {-1, -1});
  return view;
}

class RestrictionSenc : public testing::Test {
protected:
  // Installing the cells and loading the library happen once, and every test of the suite reads
  // the same SENC.
  static void SetUpTestSuite() {
    senc = sample_senc_test::NewSampleSenc("qv_restriction_samples", true);
    qvx::CProgressMonitor monitor;
    library = std::make_shared<s57::CPresentationLibrary>(8, monitor, 0, L"");
  }
  // The suite owns the SENC through a raw pointer, so it is deleted here and cleared.
  static void TearDownTestSuite() {
    delete senc;
    senc = nullptr;
    library.reset();
  }
  // A false result fails the test with the cell's name but doesn't end it, so the counts checked
  // afterwards are reported too. The everyEntry flag is passed on and is set only for US4MD81M.
  static void ForCell(const std::wstring& name, const sample_senc_test::CellFunction& f, bool everyEntry = false) {
    EXPECT_TRUE(sample_senc_test::ForSampleCell(*senc, name, f, true, everyEntry)) << Narrow(name);
  }
  // The names of the Chart 1 cells in the SENC.
  static std::vector<std::wstring> Chart1Cells() {
    // Each base file ending in .000 gives its stem as a cell name. The directory order is
    // unspecified, so callers can't rely on the order of the names.
    std::vector<std::wstring> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(QV_SHARED_DATA) / "s57/ecdis_chart1/ENC_ROOT"))
      if (entry.path().extension() == ".000")
        names.push_back(entry.path().stem().wstring());
    return names;
  }

  // A list drawing one feature's procedure in a view over the cell.
  struct SRun {
    // The view is built from the cell's extent, so a run belongs to one cell and is made anew for
    // each.
    explicit SRun(const s57::CCellDirectoryEntry& entry) : view(ViewOver(entry.extent)) {
      list.SetPresentationLibraries({library, nullptr});
      list.SetFontSizeValue(1.0);
      list.BeginPass(false, false, false, view.get(), &settings);
      list.BeginCell(&entry, false);
    }
    // Clears the list first, so that Symbols and the staged lines afterwards show this one feature
    // only. The number picks the procedure, while the text and geometry only describe the entry
    // handed to it; geometry is 1 for points, 2 for lines and 3 for areas.
    void Run(int32_t number, const s57::CFeature& f, const wchar_t* text, int32_t geometry) {
      list.Clear();
      list.BeginPass(false, false, false, view.get(), &settings);
      list.SetCurrentViewingGroup(1);
      const auto symbology =
          s57::CPresentationLibrary::MakeSymbology(geometry, false, 3, false, 0, 1, {}, text, library.get());
      s57::FindConditionalProcedure(number)(list, f, *symbology);
    }
    std::vector<std::string> Symbols() {
      std::vector<std::string> names;
      for (const CDrawingList::CSymbolObject* o = list.Staging().symbols.head; o; o = o->next)
        names.push_back(o->symbol ? Narrow(o->symbol->Name()) : "?");
      return names;
    }
    // The list is declared last and so destroyed first, before the settings and the view it was
    // given by address.
    s57::CChartDisplaySettings settings;
    std::unique_ptr<vc::CGeoPix_MercatorWGS84> view;
    CDrawingList list;
  };

  static sencstatetest::CTestSenc* senc;
  static std::shared_ptr<s57::CPresentationLibrary> library;
};

sencstatetest::CTestSenc* RestrictionSenc::senc = nullptr;
std::shared_ptr<s57::CPresentationLibrary> RestrictionSenc::library;

TEST_F(RestrictionSenc, TheRestrictedAreasOfChart1PanelN) {
  std::map<std::string, std::string> got;
  ForCell(L"AA5C1NOO", [&](const s57::CCellDirectoryEntry& entry, const std::vector<const s57::CFeature*>& features) {
    SRun run(entry);
    for (const s57::CFeature* f : features) {
      if (f->ObjectCode() != kResare || f->Geometry() != s57::FG_Area)
        continue;
      run.Run(10, *f, L"CS(RESARE04)", 3);
      const std::string key = "RESTRN " + Attribute(*f, kRestrn) + " CATREA " + Attribute(*f, kCatrea);
      std::string drawn;
      for (const std::string& s : run.Symbols())
        drawn += s + " ";
      // An area is staged as several edge lines with the same style. The set folds them into one
      // name each, so the result doesn't depend on how many edges the boundary has.
      std::set<std::string> boundaries;
      for (const CDrawingList::CLineObject* o = run.list.Staging().edgeLines.head; o; o = o->next)
        boundaries.insert(o->lineStyle ? Narrow(o->lineStyle->Name()) : "plain");
      for (const std::string& b : boundaries)
        drawn += "LC(" + b + ") ";
      std::printf("%s: %s\n", key.c_str(), drawn.c_str());
      // Emplace refuses a key that is already there, so two areas with the same attribute pair
      // fail here and can't hide one another.
      EXPECT_TRUE(got.emplace(key, drawn).second) << key << " twice";
    }
  });
  const std::map<std::string, std::string> expected = {
      {"RESTRN 1 CATREA -", "ACHRES51 LC(ACHRES51) "},
      {"RESTRN 7 CATREA -", "ENTRES51 LC(ENTRES51) "},
      {"RESTRN 3 CATREA -", "FSHRES51 LC(FSHRES51) "},
      {"RESTRN 1 CATREA 4", "ACHRES71 LC(ACHRES51) "},
      {"RESTRN 1,4 CATREA -", "ACHRES61 LC(ACHRES51) "},
      {"RESTRN - CATREA 28", "RSRDEF51 LC(CTYARE51) "},
      {"RESTRN - CATREA 27", "RSRDEF51 LC(CTYARE51) "},
  };
  // Comparing whole maps catches a missing or additional area as well as a wrong symbol. RESTRN 1
  // with CATREA 4 shows the category changing the symbol to ACHRES71 while the boundary stays
  // ACHRES51.
  EXPECT_EQ(got, expected);
}

TEST_F(RestrictionSenc, SymbolInstructionsOfTheChart1Cells) {
  size_t newobj = 0, withSymins = 0, invalid = 0;
  std::map<int32_t, size_t> kinds;
  std::vector<std::string> invalidCells;
  for (const std::wstring& cell : Chart1Cells())
    ForCell(cell, [&](const s57::CCellDirectoryEntry& entry, const std::vector<const s57::CFeature*>& features) {
      SRun run(entry);
      for (const s57::CFeature* f : features) {
        if (f->ObjectCode() != kNewobj)
          continue;
        ++newobj;
        std::wstring text;
        if (!f->FindAttribute(kSymins, text))
          continue;
        // Features without SYMINS have already been skipped, so the fallback check below covers
        // only those that carry a text.
        ++withSymins;
        s57::CSymbology::Instructions instructions;
        // A failed parse still leaves the instructions read before the error in the vector, and
        // these are counted and checked like the others.
        const bool valid = s57::CSymbology::ParseInstructions(text, instructions, library.get(), false);
        for (const auto& i : instructions)
          ++kinds[i->GetKind()];
        if (!valid)
          std::printf("not valid: %s\n", Narrow(text).c_str());
        if (!valid) {
          ++invalid;
          invalidCells.push_back(Narrow(cell));
          // The invalid texts of the samples share a quoted "MARINERS"; any other text that stops
          // parsing fails here.
          EXPECT_NE(text.find(L"\"MARINERS\""), std::wstring::npos) << Narrow(text);
        }
        // Every instruction that parsed names a symbol the library has.
        for (const auto& i : instructions)
          if (i->GetKind() == s57::CSymbology::Kind_SY) {
            // The cast is valid because the kind was tested just before.
            const auto& sy = static_cast<const s57::CSymbology::CDrawInfoSY&>(*i);
            EXPECT_TRUE(sy.symbol.hasValue) << Narrow(text);
          }
        run.Run(14, *f, L"CS(SYMINS02)", f->Geometry() == s57::FG_Area ? 3 : f->Geometry() == s57::FG_Line ? 2 : 1);
        // The fallback: NEWOBJ01 as a symbol, or as the line style of a line.
        bool fallback = false;
        // The fallback shows differently by geometry, so the symbols, the edge lines and the plain
        // lines are all searched. A CHMGD edge line counts as well, which relies on no valid
        // sample text staging one.
        for (const std::string& s : run.Symbols())
          fallback |= s == "NEWOBJ01";
        for (const CDrawingList::CLineObject* o = run.list.Staging().edgeLines.head; o; o = o->next)
          fallback |= (o->lineStyle && o->lineStyle->Name() == L"NEWOBJ01") ||
                      o->colour1 == s57::ColourTokenFromName(L"CHMGD");
        for (const CDrawingList::CLineObject* o = run.list.Staging().lines.head; o; o = o->next)
          fallback |= (o->lineStyle && o->lineStyle->Name() == L"NEWOBJ01");
        // Checks both directions: an invalid text must bring the fallback, and a valid one must
        // not.
        EXPECT_EQ(fallback, !valid) << Narrow(text);
      }
    });
  using S = s57::CSymbology;
  // Looking up a kind with [] adds it with 0 when it never occurred. That is how Kind_TE gets into
  // the map, and the comparison below expects it there with 0, so dropping TE from this output
  // would break the test.
  std::printf("%zu NEWOBJ, %zu with SYMINS (%zu not valid): TX %zu, LS %zu, SY %zu, AC %zu, LC %zu, AP %zu, TE %zu\n",
              newobj, withSymins, invalid, kinds[S::Kind_TX], kinds[S::Kind_LS], kinds[S::Kind_SY], kinds[S::Kind_AC],
              kinds[S::Kind_LC], kinds[S::Kind_AP], kinds[S::Kind_TE]);
  // Five of the 386 features have no SYMINS, which leaves 381.
  EXPECT_EQ(newobj, 386u);
  EXPECT_EQ(withSymins, 381u);
  EXPECT_EQ(invalid, 4u);
  // The two LS and two LC of the four that do not parse are not read.
  const std::map<int32_t, size_t> parsed = {{S::Kind_TX, 179}, {S::Kind_LS, 116}, {S::Kind_SY, 95},
                                             {S::Kind_AC, 27},  {S::Kind_LC, 15},  {S::Kind_AP, 2},
                                             {S::Kind_TE, 0}};
  EXPECT_EQ(kinds, parsed);
  // Four equal entries mean that every invalid text comes from this one cell, so the order in
  // which the cells were visited doesn't matter.
  EXPECT_EQ(invalidCells, std::vector<std::string>(4, "AA5C1AB1"));
}

TEST_F(RestrictionSenc, TheTopmarksOfChart1PanelQ) {
  size_t topmarks = 0, floating = 0, defaults = 0;
  ForCell(L"AA5C1QO2", [&](const s57::CCellDirectoryEntry& entry, const std::vector<const s57::CFeature*>& features) {
    SRun run(entry);
    for (const s57::CFeature* f : features) {
      if (f->ObjectCode() != kTopmar)
        continue;
      ++topmarks;
      // Whether the topmark floats depends on the structure at its point and not on its own
      // attributes, so it is asked with the feature in hand.
      const bool isFloating = CDrawingList::IsFloatingStructureAtPoint(*f);
      floating += isFloating;
      run.Run(15, *f, L"CS(TOPMAR01)", 1);
      int32_t topshp = 0;
      // A failed ASSERT returns from the lambda only; the checks after ForCell still run, with
      // counts that are then too low.
      ASSERT_TRUE(f->GetAttributeInt(kTopshp, topshp)) << f->Foid().fidn;
      // The expected symbol comes from the same table function that the procedure can use, so this
      // checks the choice of floating or fixed and the reading of TOPSHP, not the table's
      // contents.
      const std::string want = Narrow(s57::BuiltInSymbolName(s57::TopmarkSymbol(topshp, isFloating)));
      defaults += want.starts_with("TMARDEF");
      EXPECT_EQ(run.Symbols(), (std::vector<std::string>{want})) << topshp;
    }
  });
  std::printf("%zu topmarks, %zu floating, %zu default symbols\n", topmarks, floating, defaults);
  EXPECT_EQ(topmarks, 37u);
  // Together with the next check this makes sure that the cell holds both floating and fixed
  // topmarks, so neither choice goes untested.
  EXPECT_GT(floating, 0u);
  EXPECT_LT(floating, topmarks);
}

TEST_F(RestrictionSenc, ShorelineConstructionsLineByConditionOrLowAccuracy) {
  for (const auto& [cell, count] : std::vector<std::pair<std::wstring, size_t>>{{L"US5HA24M", 22}, {L"AA5C1FOO", 16}}) {
    size_t constructions = 0, lowAccuracy = 0, lines = 0;
    // Zero means that no pen has been measured yet. The first plain line of the cell sets the
    // value, and it starts again for the next cell.
    double penPerWidth = 0;
    ForCell(cell, [&](const s57::CCellDirectoryEntry& entry, const std::vector<const s57::CFeature*>& features) {
      SRun run(entry);
      for (const s57::CFeature* f : features) {
        if (f->ObjectCode() != kSlcons)
          continue;
        ++constructions;
        run.Run(12, *f, L"CS(SLCONS04)", f->Geometry() == s57::FG_Area ? 3 : 2);
        // Computed from the feature's attributes, independently of what the procedure staged.
        const s57::SShorelineLine line = s57::ShorelineLine(s57::ShorelineCondition(*f));
        for (const CDrawingList::CLineObject* o = run.list.Staging().edgeLines.head; o; o = o->next) {
          ++lines;
          // A named style marks an edge of low accuracy, which is drawn as LOWACC21 whatever the
          // condition says. One construction can mix such edges with plain ones, so the choice is
          // checked edge by edge.
          if (o->lineStyle) {
            ++lowAccuracy;
            EXPECT_EQ(o->lineStyle->Name(), L"LOWACC21");
          } else {
            EXPECT_EQ(o->colour1, s57::ColourTokenFromName(L"CSTLN"));
            // One pixel scale for every width.
            const double perWidth = o->penWidth1 / line.width;
            if (penPerWidth == 0)
              penPerWidth = perWidth;
            EXPECT_NEAR(perWidth, penPerWidth, 1e-3) << f->Foid().fidn;
            // Style 1 is the dashed one, so a gap must be present for it and absent for style 0.
            EXPECT_EQ(o->gap > 0, line.style == 1) << f->Foid().fidn;
          }
        }
      }
    });
    std::printf("%s: %zu shoreline constructions, %zu edge lines, %zu of low accuracy\n", Narrow(cell).c_str(),
                constructions, lines, lowAccuracy);
    EXPECT_EQ(constructions, count) << Narrow(cell);
    // Without any edge line the checks in the loop would pass without having tested anything.
    EXPECT_GT(lines, 0u) << Narrow(cell);
  }
}

TEST_F(RestrictionSenc, SourceDataDiagramsOfUS4MD81M) {
  std::map<std::string, size_t> labels;
  size_t areas = 0;
  ForCell(L"US4MD81M", [&](const s57::CCellDirectoryEntry& entry, const std::vector<const s57::CFeature*>& features) {
    SRun run(entry);
    for (const s57::CFeature* f : features) {
      if (f->ObjectCode() != kMqual)
        continue;
      ++areas;
      // The procedure handles an M_QUAL only with a US source, so the samples must meet that
      // before the results mean anything.
      EXPECT_TRUE(Attribute(*f, kSorind).starts_with("US,US")) << Attribute(*f, kSorind);
      run.Run(21, *f, L"CS(sdd___01)", 3);
      std::vector<std::wstring> texts;
      for (const CDrawingList::CTextObject* o = run.list.Staging().texts.head; o; o = o->next)
        texts.push_back(o->text);
      const std::string want = Narrow(s57::SourceDataLabel(*f));
      EXPECT_FALSE(want.empty()) << Attribute(*f, kCatzoc);
      ++labels[want];
      // An area may end up without a staged text, so none or one is accepted, and a text that is
      // there must equal the label.
      EXPECT_LE(texts.size(), 1u);
      if (!texts.empty()) {
        EXPECT_EQ(Narrow(texts.front()), want);
      }
      for (const CDrawingList::CLineObject* o = run.list.Staging().edgeLines.head; o; o = o->next)
        EXPECT_EQ(o->colour1, s57::ColourTokenFromName(L"CHRED"));
    }
  }, true);
  // The label counts below add up to the same number: 19 + 4 + 45 + 7 + 16 = 91.
  EXPECT_EQ(areas, 91u);
  EXPECT_EQ(labels, (std::map<std::string, size_t>{{"A1", 19}, {"A2", 4}, {"B", 45}, {"C", 7}, {"U", 16}}));
  std::printf("%zu M_QUAL areas:", areas);
  for (const auto& [label, n] : labels)
    std::printf(" %s %zu", label.c_str(), n);
  std::printf("\n");
  // As the base file holds them (ogrinfo -ro -q US4MD81M.000 M_QUAL).
  for (const auto& [label, n] : labels)
    EXPECT_GT(n, 0u) << label;
}

} // namespace restriction_overlay_sample_test
