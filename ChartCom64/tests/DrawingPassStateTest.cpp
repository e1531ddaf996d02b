// The pass state of a drawing list: resolutions from the view's pixel size
// and the settings' factors, the cell factor of the display improvements,
// the library of a cell's product, the display date and the view centre.
#include "portrayal/DrawingList.h"

#include "portrayal/ChartDisplaySettings.h"

#include <s57/store/CellDirectory.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <gtest/gtest.h>

namespace drawing_pass_state_test {

using s57::CChartDisplaySettings;
using s57::CDrawingList;

// A pixel of 0.28 mm means 0.0254 / 0.00028 = 90.71 pixels per inch, which is where the
// resolutions of 90 in these tests come from.
std::unique_ptr<vc::CGeoPix_MercatorWGS84> View(uint32_t scale, int width = 800, int height = 600) {
  auto view = std::make_unique<vc::CGeoPix_MercatorWGS84>();
  const plat::gdi::Point centre{width / 2, height / 2};
  view->SetSize(plat::gdi::Size{width, height});
  view->SetPixelSizeMetres(pvc::CDistance::Metres(0.00028));
  view->SetDisplayScale(scale, centre);
  view->SetPosition(pvc::CGeoPoint(50.0, -4.0), centre);
  return view;
}

s57::CCellDirectoryEntry Cell(uint16_t productAndUsage, uint32_t scale) {
  s57::CCellDirectoryEntry e;
  e.identifier = s57::SCellIdentifier(L"GB4X0000", productAndUsage);
  e.compilationScale = scale;
  return e;
}

TEST(DrawingPassState, ResolutionsComeFromThePixelSizeAndTheFactors) {
  CChartDisplaySettings settings;
  const auto view = View(400000, 801, 600);
  ASSERT_EQ(view->DisplayScale(), 400000u);
  CDrawingList list;
  list.BeginPass(false, false, false, view.get(), &settings);
  EXPECT_EQ(list.Pass().symbolResolution, 90);
  EXPECT_EQ(list.Pass().textResolution, 90);
  EXPECT_EQ(list.Pass().cellNumberResolution, 90);
  EXPECT_EQ(list.Pass().scale, 400000u);
  // Half of 801 is rounded up; plain integer division, as in View, would give 400.
  EXPECT_EQ(list.Pass().centreX, 401);
  EXPECT_EQ(list.Pass().centreY, 300);
  EXPECT_EQ(list.Pass().viewingGroup, 10000);
  EXPECT_EQ(list.Pass().scamin, -1);

  settings.FontScaleFactor = 1.5f;
  list.BeginPass(false, false, false, view.get(), &settings);
  EXPECT_EQ(list.Pass().symbolResolution, 90);
  // This matches the already truncated 90 times 1.5; the unrounded 90.71 would give 136. The font
  // factor leaves the symbols alone.
  EXPECT_EQ(list.Pass().textResolution, 135);

  settings.SymbolSizeFactor = 2.0f;
  list.BeginPass(false, false, false, view.get(), &settings);
  // Here the factor acts before the truncation: 90.71 times 2 is 181.43 and becomes 181, not twice
  // 90.
  EXPECT_EQ(list.Pass().symbolResolution, 181);
}

TEST(DrawingPassState, DisplayImprovementsScaleTheCellResolutions) {
  CChartDisplaySettings settings;
  settings.SetImprovementsLevel(1);
  struct Row { uint32_t viewScale, cellScale; int32_t symbols; bool shown; double inch; };
  // The factor e is the cell scale over the view scale, held between 0.1 and 1: 50000 / 400000 is
  // 0.125, and 90 times 0.125 is 11.25, cut to 11. Cell scales 0 and 1 take 0.9 instead of a
  // ratio. Symbols and small texts are hidden at 0.125 and shown at 0.5. The inch is the cell
  // scale times 0.0254, so 50000 gives 1270.
  const Row rows[] = {
      {400000, 50000, 11, false, 1270.0}, // e = 0.125
      {100000, 50000, 45, true, 1270.0},  // e = 0.5
      {100000, 0, 81, true, 0.0},         // e = 0.9
      {100000, 1, 81, true, 0.0254},
      {10000, 50000, 90, true, 1270.0},   // limited to 1
      {1000000, 10000, 9, false, 254.0},  // limited to 0.1
  };
  CDrawingList list;
  for (const Row& r : rows) {
    const auto view = View(r.viewScale);
    list.BeginPass(false, false, false, view.get(), &settings);
    const s57::CCellDirectoryEntry cell = Cell(0x104, r.cellScale);
    list.BeginCell(&cell, false);
    EXPECT_EQ(list.Pass().cellSymbolResolution, r.symbols) << r.viewScale << " " << r.cellScale;
    EXPECT_EQ(list.Pass().cellTextResolution, r.symbols);
    EXPECT_EQ(list.Pass().symbolsShown, r.shown);
    EXPECT_EQ(list.Pass().smallTextsShown, r.shown);
    EXPECT_DOUBLE_EQ(list.Pass().cellChartInch, r.inch);
    // The next band starts without a cell: the pass resolutions again.
    list.BeginCell(nullptr, false);
    EXPECT_EQ(list.Pass().cellSymbolResolution, 90);
    EXPECT_TRUE(list.Pass().symbolsShown);
  }

  settings.SetImprovementsLevel(0);
  const auto view = View(400000);
  list.BeginPass(false, false, false, view.get(), &settings);
  const s57::CCellDirectoryEntry cell = Cell(0x104, 50000);
  list.BeginCell(&cell, false);
  // The same scales gave 11 in the first row above; at level 0 the ratio is not applied.
  EXPECT_EQ(list.Pass().cellSymbolResolution, 90);
  EXPECT_EQ(list.Pass().cellChartInch, 0.0);
}

TEST(DrawingPassState, AmlProductsUseTheSecondLibraryWhenThePairHasOne) {
  // The libraries are compared by identity only.
  const auto owner = std::make_shared<int>(0);
  // The aliasing constructor shares ownership of the int while storing another address, so no
  // library is ever built or deleted. These pointers must not be dereferenced; they only have to
  // differ from each other.
  const std::shared_ptr<const s57::CPresentationLibrary> base(owner, reinterpret_cast<const s57::CPresentationLibrary*>(owner.get()));
  const std::shared_ptr<const s57::CPresentationLibrary> second(owner, reinterpret_cast<const s57::CPresentationLibrary*>(owner.get() + 1));
  CDrawingList list;
  list.BeginPass(false, false, false, nullptr, nullptr);
  struct Row { uint8_t product; bool second; };
  // The neighbours probe the edges: 57 takes the second library and 58 does not, 101 and 117 do,
  // 100 and 118 do not.
  const Row rows[] = {{52, true}, {110, true}, {57, true}, {101, true}, {117, true}, {1, false}, {58, false}, {100, false}, {118, false}};
  for (const Row& r : rows) {
    const s57::CCellDirectoryEntry cell = Cell(uint16_t(r.product << 8 | 1), 50000);
    list.SetPresentationLibraries({base, second});
    list.BeginCell(&cell, false);
    EXPECT_EQ(list.PresentationLibrary(), r.second ? second : base) << int(r.product);
    EXPECT_EQ(list.GetPresentationLibrary(), base);
    // The pair is replaced while the cell is still current, and the answer changes without another
    // BeginCell. Lacking a second library, even product 52 falls back to the base.
    list.SetPresentationLibraries({base, nullptr});
    EXPECT_EQ(list.PresentationLibrary(), base);
  }
  list.SetPresentationLibraries({base, second});
  list.BeginCell(nullptr, false);
  EXPECT_EQ(list.PresentationLibrary(), base);
}

TEST(DrawingPassState, TheDisplayDateIsNoonUtcOfTheDay) {
  CChartDisplaySettings settings;
  settings.DateMode = CChartDisplaySettings::kUseSystemDate;
  const pvc::CDateTime lateEvening = pvc::CDateTime::FromUtcFields(2026, 3, 15, 23, 30);
  const pvc::CDateTime noon = pvc::CDateTime::FromUtcFields(2026, 3, 15, 12);
  // The time of day is replaced, not rounded: 23:30 goes back to noon of the same day, and 0:10
  // further down goes forward to it. The current time is passed in, so the result does not depend
  // on the clock.
  EXPECT_DOUBLE_EQ(CDrawingList::DisplayDateFor(settings, lateEvening).Value(), noon.Value());
  settings.DateMode = CChartDisplaySettings::kIgnoreDates;
  EXPECT_DOUBLE_EQ(CDrawingList::DisplayDateFor(settings, lateEvening).Value(), noon.Value());
  settings.DateMode = CChartDisplaySettings::kUseSetDate;
  settings.Date = pvc::CDateTime::FromUtcFields(2020, 1, 2, 0, 10);
  EXPECT_DOUBLE_EQ(CDrawingList::DisplayDateFor(settings, lateEvening).Value(),
                   pvc::CDateTime::FromUtcFields(2020, 1, 2, 12).Value());
}

TEST(DrawingPassState, ABeginPassStartsAfreshAndKeepsTheHooks) {
  CDrawingList list;
  CDrawingList::CDrawCallback callback;
  list.SetLayerCallback(0x104, 3, &callback);
  list.SetRectangle(1, 2, 3, 4);
  list.BeginPass(false, false, false, nullptr, nullptr);
  list.RaiseNoCoverageFlag();
  list.Staging().fills.Append(list.TakeFill());
  list.CommitFeature(nullptr, 2);
  list.FinishBand(0x104, 0, plat::gdi::RectL{0, 0, 10, 10}, true);
  EXPECT_EQ(list.LayerCount(), 2); // priority 3 kept for the callback
  // A new pass drops the layers and the coverage flag, while the callback and the rectangle, set
  // before the first pass, outlast both.
  list.BeginPass(false, false, false, nullptr, nullptr);
  EXPECT_EQ(list.LayerCount(), 0);
  EXPECT_FALSE(list.GetNoCoverageFlag());
  EXPECT_EQ(list.FindLayerCallback(0x104, 3), &callback);
  EXPECT_EQ(list.Rectangle(), (std::array<int32_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(CDrawingList().Rectangle(), (std::array<int32_t, 4>{}));
}

} // namespace drawing_pass_state_test
