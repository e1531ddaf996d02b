// Which features of the fourteen Chart 1 cells still draw the question mark
// symbol QUESMRK1, and why. Each discrete feature is drawn alone through the
// drawing list with the SDK's edition 4.0 library, every viewing and text
// group on, in a view holding the whole cell at its compilation scale. A
// feature draws QUESMRK1 for one of three reasons: its look-up asks for it
// (the library's catch-all entries), a procedure chose it (an unknown
// category or a danger without depth), or an instruction named a symbol
// the library lacks (the instruction draws QUESMRK1 in its place and the
// feature's other instructions are drawn as well).
#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/DrawingList.h"
#include "preslib/PresLibSymbol.h"
#include "preslib/PresentationLibrary.h"
#include "preslib/Symbology.h"

#include <plat/Text.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Graphics.h>
#include <qvx/ProgressMonitor.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/model/Feature.h>
#include <s57/store/CellDirectory.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <gtest/gtest.h>

#include "SampleSencCellTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace question_mark_sample_test {

using s57::CDrawingList;

std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }

// Keeps the names of the symbols the lists it draws hold and counts the
// QUESMRK1 among them.
class CCountingList : public CDrawingList {
public:
  std::vector<std::string> names;
  int questionMarks = 0;
  int symbols = 0;
  int texts = 0;

protected:
  void RenderListSet(s57::CLayerSurface&, CListSet& set) override {
    for (const auto* o = set.symbols.head; o; o = o->next, ++symbols)
      Count(o->symbol);
    for (const auto* o = set.soundingSymbols.head; o; o = o->next)
      Count(o->symbol);
    for (const auto* o = set.texts.head; o; o = o->next)
      ++texts;
  }

private:
  void Count(const s57::CPresLibSymbol* symbol) {
    names.push_back(symbol ? Narrow(symbol->Name()) : "none");
    questionMarks += names.back() == "QUESMRK1";
  }
};

class CNullSurface : public s57::CLayerSurface {
public:
  CNullSurface() : m_bitmap(4, 4, plat::gdi::PixelFormat::Argb32), m_graphics(m_bitmap) {}
  plat::gdi::Graphics& Graphics() override { return m_graphics; }
  plat::gdi::ARGB Colour(int32_t, uint8_t alpha) const override { return plat::gdi::ARGB(alpha) << 24; }

private:
  plat::gdi::Bitmap m_bitmap;
  plat::gdi::Graphics m_graphics;
};

class QuestionMarkSenc : public testing::Test {
protected:
  static void SetUpTestSuite() {
    senc = sample_senc_test::NewSampleSenc("qv_question_mark_samples", false);
    qvx::CProgressMonitor monitor;
    library = std::make_shared<s57::CPresentationLibrary>(8, monitor, 0, L"");
  }
  static void TearDownTestSuite() {
    delete senc;
    senc = nullptr;
    library.reset();
  }

  // "CELL CLASS reason" for every feature of the cell that draws QUESMRK1,
  // the reason being the look-up's instruction text.
  std::multiset<std::string> QuestionMarks(const std::wstring& cell, bool simplified) {
    std::multiset<std::string> found;
    s57::CChartDisplaySettings settings;
    settings.SimplifiedSymbols = simplified;
    settings.SymbolisedAreaBoundaries = !simplified;
    settings.DateMode = s57::CChartDisplaySettings::kIgnoreDates;
    settings.SetViewingGroupRange(1, 99999, true);
    settings.SetTextGroupRange(1, 99, true);
    const bool seen = sample_senc_test::ForSampleCell(
        *senc, cell,
        [&](const s57::CCellDirectoryEntry& entry, const std::vector<const s57::CFeature*>& features) {
          const pvc::CGeoRect& r = entry.extent;
          vc::CGeoPix_MercatorWGS84 view;
          view.SetSize({6000, 6000});
          view.SetPixelSizeMetres(pvc::CDistance::Metres(0.0254 / 96.0));
          view.SetDisplayScale(std::max<uint32_t>(entry.compilationScale, 1000), {-1, -1});
          view.SetPosition(pvc::CGeoPoint((double(r.latN) + r.latS) * 0.5e-7, (double(r.lonE) + r.lonW) * 0.5e-7),
                           {-1, -1});
          const plat::gdi::RectL all{0, 0, 6000, 6000};
          CNullSurface surface;
          int totalSymbols = 0;
          for (const s57::CFeature* feature : features) {
            CCountingList list;
            list.SetPresentationLibraries({library, nullptr});
            list.BeginPass(false, false, false, &view, &settings);
            list.BeginCell(&entry, false);
            list.AddFeature(*feature);
            list.FinishBand(entry.identifier.productAndUsage, 0, all, true);
            list.DrawLayers(surface);
            totalSymbols += list.symbols;

            if (list.questionMarks == 0)
              continue;
            const s57::CSymbology* symbology = library->FindSymbology(
                *feature, feature->Geometry() == s57::FG_Area ? !settings.SymbolisedAreaBoundaries : simplified);
            found.insert(Narrow(cell) + " " +
                         Narrow(s57::CObjectClass::GetAcronym(s57::ObjectCode(feature->ObjectCode()))) + " " +
                         (symbology ? Narrow(symbology->GetInstructionText()) : "no look-up"));
          }
          // The view holds the cell: its point features draw their symbols.
          EXPECT_TRUE(features.empty() || totalSymbols > 0 || cell == L"AA5C1WOO") << Narrow(cell);
        },
        false);
    EXPECT_TRUE(seen) << Narrow(cell);
    return found;
  }

  static sencstatetest::CTestSenc* senc;
  static std::shared_ptr<s57::CPresentationLibrary> library;
};

sencstatetest::CTestSenc* QuestionMarkSenc::senc = nullptr;
std::shared_ptr<s57::CPresentationLibrary> QuestionMarkSenc::library;

// Of the Chart 1 cells and the harbour cell, with simplified and with
// paper-chart symbols, the NEWOBJ point of AA5C1AB2 whose SYMINS asks for
// SY(QUESMRK1) ("No symbol exists in the symbol library") draws it, and
// with simplified symbols the inconspicuous wind motor of AA5C1CDE, whose
// look-up misspells WIMCON01: no other look-up, procedure or missing symbol
// of the draft library leaves one.
TEST_F(QuestionMarkSenc, OnlyTheFeaturesThatAskForItDrawTheQuestionMark) {
  const std::string newobj = "AA5C1AB2 NEWOBJ TX(OBJNAM,3,1,2,'15110',1,2,CHGRD,45);CS(SYMINS02)";
  const std::string windMotor = "AA5C1CDE LNDMRK SY(WIMCOM01);TX(OBJNAM,3,1,2,'15110',1,2,CHGRD,45)";
  for (const bool simplified : {true, false}) {
    std::multiset<std::string> wanted{newobj};
    if (simplified)
      wanted.insert(windMotor);
    std::multiset<std::string> found;
    for (const wchar_t* cell : {L"AA4C1XMS", L"AA5C1AB1", L"AA5C1AB2", L"AA5C1CDE", L"AA5C1FOO", L"AA5C1HIO",
                                L"AA5C1JKL", L"AA5C1MNS", L"AA5C1MOO", L"AA5C1NOO", L"AA5C1PRS", L"AA5C1QO1",
                                L"AA5C1QO2", L"AA5C1WOO", L"US5HA24M"})
      found.merge(QuestionMarks(cell, simplified));
    EXPECT_EQ(found, wanted) << (simplified ? "simplified" : "paper chart");
  }
}

// The features of one cell with the given FIDS drawn alone: per variant
// (simplified or paper-chart symbols) the names of the symbols and the
// count of texts.
struct SDrawnAlone {
  std::vector<std::string> symbols;
  int texts = 0;
};
std::map<bool, SDrawnAlone> DrawAlone(sencstatetest::CTestSenc& senc, const wchar_t* cell,
                                      const std::shared_ptr<s57::CPresentationLibrary>& library,
                                      const std::function<bool(const s57::CFeature&)>& wanted) {
  std::map<bool, SDrawnAlone> drawn;
  sample_senc_test::ForSampleCell(
      senc, cell,
      [&](const s57::CCellDirectoryEntry& entry, const std::vector<const s57::CFeature*>& features) {
        for (const s57::CFeature* feature : features) {
          if (!wanted(*feature) || feature->Geometry() != s57::FG_Point)
            continue;
          for (const bool simplified : {true, false}) {
            s57::CChartDisplaySettings settings;
            settings.DateMode = s57::CChartDisplaySettings::kIgnoreDates;
            settings.SimplifiedSymbols = simplified;
            settings.SetViewingGroupRange(1, 99999, true);
            settings.SetTextGroupRange(1, 99, true);
            vc::CGeoPix_MercatorWGS84 view;
            view.SetSize({1000, 1000});
            view.SetPixelSizeMetres(pvc::CDistance::Metres(0.0254 / 96.0));
            view.SetDisplayScale(10000, {-1, -1});
            const pvc::CGeoPos& at = static_cast<const s57::CFeature_Point&>(*feature).Position();
            view.SetPosition(pvc::CGeoPoint(at.Lat(), at.Lon()), {-1, -1});
            CCountingList list;
            list.SetPresentationLibraries({library, nullptr});
            list.BeginPass(false, false, false, &view, &settings);
            list.BeginCell(&entry, false);
            list.AddFeature(*feature);
            list.FinishBand(entry.identifier.productAndUsage, 0, {0, 0, 1000, 1000}, true);
            CNullSurface surface;
            list.DrawLayers(surface);
            SDrawnAlone& d = drawn[simplified];
            d.symbols.insert(d.symbols.end(), list.names.begin(), list.names.end());
            d.texts += list.texts;
          }
        }
      },
      false);
  return drawn;
}

// The draft library's simplified wind motor names "SY(WIMCOM01)", which the
// library does not define: the instruction draws QUESMRK1, the name text
// after it is drawn too, every look-up entry of the library reads whole, and
// the library reports the name once, however often it is met.
TEST_F(QuestionMarkSenc, TheSimplifiedWindMotorDrawsTheQuestionMarkAndItsName) {
  std::set<std::string> unread;
  for (size_t i = 1; i < library->GetSymbologyCount(); ++i)
    if (const s57::CSymbology* symbology = library->GetSymbology(i); symbology && !symbology->IsParsed())
      unread.insert(Narrow(symbology->GetInstructionText()));
  EXPECT_TRUE(unread.empty()) << *unread.begin();

  const uint16_t windMotorFids = 416;
  auto drawn = DrawAlone(*senc, L"AA5C1CDE", library,
                         [&](const s57::CFeature& f) { return f.Foid().fids == windMotorFids; });
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[true].symbols, std::vector<std::string>{"QUESMRK1"});
  EXPECT_EQ(drawn[false].symbols, std::vector<std::string>{"WIMCON01"});
  // This one has no name; what follows the symbol is drawn as with
  // paper-chart symbols.
  EXPECT_EQ(drawn[true].texts, drawn[false].texts);
  // Parsed again as the drawing does, the name is not reported again.
  s57::CSymbology::Instructions again;
  EXPECT_TRUE(s57::CSymbology::ParseInstructions(L"SY(WIMCOM01)", again, library.get(), true));
  EXPECT_EQ(library->GetProblems(),
            std::vector<std::wstring>{
                L"The symbol WIMCOM01 is not in the built-in library: QUESMRK1 is drawn in its place"});
}

// A library file whose BOYLAT14 (the red lateral buoy, conical) is renamed:
// US5HA24M's red lateral buoys draw QUESMRK1 with their names, as the green
// ones draw their own symbol with theirs.
TEST_F(QuestionMarkSenc, ARenamedSymbolDrawsTheQuestionMarkWithTheFeaturesTexts) {
  std::string dai;
  {
    std::ifstream in(std::filesystem::path(QV_SHARED_DATA) / "s52" / "PresLib_e4.0.0.dai", std::ios::binary);
    dai.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const size_t at = dai.find("SYMD   39BOYLAT14");
  ASSERT_NE(at, std::string::npos);
  dai.replace(at + 9, 8, "BOYLAX14");
  std::string folder = (std::filesystem::temp_directory_path() / "qv_renamed_symbol-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::filesystem::path file = std::filesystem::path(folder) / "renamed.dai";
  std::ofstream(file, std::ios::binary) << dai;
  qvx::CProgressMonitor monitor;
  auto renamed = std::make_shared<s57::CPresentationLibrary>(8, monitor, 0, file.wstring());
  ASSERT_FALSE(renamed->IsLibraryFileRefused());

  // COLOUR 3 is red, 4 green.
  auto colourIs = [](const s57::CFeature& f, const wchar_t* colour) {
    std::wstring value;
    return f.ObjectCode() == s57::CObjectClass::FromAcronym(L"BOYLAT") &&
           f.Attributes().Find(static_cast<uint16_t>(s57::CAttribute::FromAcronym(L"COLOUR")), value) &&
           value == colour;
  };
  auto red = DrawAlone(*senc, L"US5HA24M", renamed, [&](const s57::CFeature& f) { return colourIs(f, L"3"); });
  auto green = DrawAlone(*senc, L"US5HA24M", renamed, [&](const s57::CFeature& f) { return colourIs(f, L"4"); });
  ASSERT_FALSE(red[false].symbols.empty());
  ASSERT_FALSE(green[false].symbols.empty());
  // BOYLAT14 is a simplified symbol: the paper-chart buoys keep theirs.
  auto marks = [](const SDrawnAlone& d) { return std::count(d.symbols.begin(), d.symbols.end(), "QUESMRK1"); };
  EXPECT_GT(marks(red[true]), 0);
  EXPECT_EQ(marks(red[false]), 0);
  EXPECT_EQ(marks(green[true]), 0);
  // Their names are drawn all the same.
  EXPECT_GT(red[true].texts, 0);
  EXPECT_EQ(red[true].texts, red[false].texts);
  // Reported once, beside the draft's misspelt wind motor.
  const auto problems = renamed->GetProblems();
  EXPECT_EQ(std::count(problems.begin(), problems.end(),
                       L"The symbol BOYLAT14 is not in the presentation library file " + file.wstring() +
                           L": QUESMRK1 is drawn in its place"),
            1);
  EXPECT_EQ(problems.size(), 2u);
  std::filesystem::remove_all(folder);
}

} // namespace question_mark_sample_test
