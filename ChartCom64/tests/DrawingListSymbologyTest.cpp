// The drawing list draws pattern fills and complex line styles through the
// presentation library's symbols, and shifts the pattern phases with them.
#include "portrayal/DrawObjectRendering.h"
#include "portrayal/DrawingList.h"

#include "PresLibSymbolsTestSupport.h"
#include "SymbolCanvasTestSupport.h"

#include "preslib/PatternPhases.h"
#include "preslib/PresLibSymbol.h"
#include "preslib/SymbolDB.h"

#include <geo/PixelPolygons.h>

#include <gtest/gtest.h>

namespace {

// The list's own drawing of one set, reachable from the test.
class CRenderingList : public s57::CDrawingList {
public:
  using CDrawingList::RenderListSet;
};

} // namespace

TEST(DrawingListSymbology, PatternFillsAndLineStylesAreDrawnByTheirSymbols) {
  const s57::CPresentationLibrary& draft = s57test::DraftPresentationLibrary();
  const s57::CPresLibSymbol* diamond = s57::FindPattern(s57::SymbolArea::DIAMOND1, draft.AreaSymbols());
  const s57::CPresLibSymbol* anchorage = s57::FindLineStyle(s57::SymbolLine::ACHARE51, draft.LineSymbols());
  ASSERT_NE(diamond, nullptr);
  ASSERT_NE(anchorage, nullptr);

  s57test::SCanvas canvas(200, 200, &s57test::DraftDayColours());
  s57::CDrawSurfaceLayer layer(*canvas.surface);
  CRenderingList list;
  CRenderingList::CListSet set;

  // A pattern over the square 20-120, nothing beyond it.
  CRenderingList::CPixelArea area;
  area.polygons.m_points = {{20, 20}, {120, 20}, {120, 120}, {20, 120}};
  area.polygons.m_counts = {4};
  CRenderingList::CFillObject fill;
  fill.kind = 1;
  fill.pattern = diamond;
  fill.pixelArea = &area;
  fill.scale = 96;
  set.fills.Append(&fill);

  // An anchorage limit along y = 160.
  CRenderingList::CLineObject line;
  line.complex = 1;
  line.lineStyle = anchorage;
  line.scale = 96;
  line.points = {{10, 160}, {190, 160}};
  line.runs = {2};
  set.lines.Append(&line);

  list.RenderListSet(layer, set);
  const int inArea = canvas.Count([](int x, int y) { return x >= 20 && x < 120 && y >= 20 && y < 120; });
  const int outside = canvas.Count([](int x, int y) { return y < 140 && (x < 18 || x >= 122 || y < 18 || y >= 122); });
  const int alongLine = canvas.Count([](int, int y) { return y >= 140; });
  EXPECT_GT(inArea, 200) << "the diamonds fill the area";
  EXPECT_EQ(outside, 0) << "and stay inside it";
  // The style's anchor symbols reach well above and below its dashes, which
  // a plain line of the last pen would not.
  const int offTheDashes = canvas.Count([](int, int y) { return y >= 140 && (y < 157 || y > 163); });
  EXPECT_GT(alongLine, 100);
  EXPECT_GT(offTheDashes, 20);
}

TEST(DrawingListSymbology, PatternOriginsMoveWithinEachTile) {
  const s57::CPresentationLibrary& draft = s57test::DraftPresentationLibrary();
  std::vector<s57::PatternPhase> phases;
  const plat::gdi::PointF offset{7, 3};
  s57::ShiftPatternPhases(phases, offset, 96.0f, draft.AreaSymbols());
  const size_t n = static_cast<size_t>(s57::SymbolArea::DIAMOND1);
  ASSERT_GT(phases.size(), n);
  const s57::CPresLibSymbol* diamond = s57::FindPattern(s57::SymbolArea::DIAMOND1, draft.AreaSymbols());
  ASSERT_NE(diamond, nullptr);
  EXPECT_TRUE(phases[n].X != 0 || phases[n].Y != 0) << "the phase moved";
  EXPECT_GE(phases[n].X, 0.0f);
  EXPECT_LT(phases[n].X, float(diamond->TileWidth()));
  EXPECT_GE(phases[n].Y, 0.0f);
  EXPECT_LT(phases[n].Y, float(diamond->TileHeight()));
}
