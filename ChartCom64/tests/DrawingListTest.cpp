// The drawing list: its pools and local free lists, the commit of staged
// objects into priority buckets (normal and collect mode), clearing, the
// turning of buckets into layer entries at the end of a band, and the order
// in which the layers, the callbacks and the coverage overlay are drawn.
#include "portrayal/DrawingList.h"

#include "portrayal/ChartDisplaySettings.h"

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Graphics.h>
#include <s57/store/CellDirectory.h>
#include <s57/model/Feature.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drawing_list_test {

using s57::CDrawingList;
using List = CDrawingList;

constexpr uint16_t kEnc4 = 0x104;
const plat::gdi::RectL kView{0, 0, 100, 100};

// Pools are process-wide and emptied when the last list goes: every test
// starts without a live list.
class DrawingListTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(CDrawingList::LiveDrawingLists(), 0u); }
};

// Follows the next links from the head and returns the objects in chain order, or an empty vector
// for an empty chain. The pointers are not owned, so compare them before the objects are released.
template <class T> std::vector<T*> Chain(const CDrawingList::TList<T>& list) {
  std::vector<T*> out;
  for (T* o = list.head; o; o = o->next)
    out.push_back(o);
  return out;
}

// A local free list that runs dry is filled to a thousand objects at once, first from the shared
// pool. The pool starts empty, so a makes 1,000 fills, hands out 300 and keeps 700; only the 300
// released ones are pooled. Then b takes those 300, makes 700 more and hands out one, which leaves
// the 999 that ReleaseFreeLists returns.
TEST_F(DrawingListTest, RefillsTakeAtMostAThousandFromThePoolAndMakeTheRest) {
  CDrawingList a, b;
  CDrawingList::CListSet taken;
  for (int i = 0; i < 300; ++i)
    taken.fills.Append(a.TakeFill());
  a.ReleaseListSet(taken);
  EXPECT_EQ(CDrawingList::PoolSize(List::kPoolFills), 300u);
  // b refills: all 300 plus 700 new; one is handed out.
  b.Staging().fills.Append(b.TakeFill());
  EXPECT_EQ(CDrawingList::PoolSize(List::kPoolFills), 0u);
  b.ReleaseFreeLists();
  EXPECT_EQ(CDrawingList::PoolSize(List::kPoolFills), 999u);

  // 5,000 texts use up exactly five refills, so a keeps none back and all of them reach the pool.
  // The single text taken by b then costs the pool a full thousand.
  for (int i = 0; i < 5000; ++i)
    taken.texts.Append(a.TakeText());
  a.ReleaseListSet(taken);
  EXPECT_EQ(CDrawingList::PoolSize(List::kPoolTexts), 5000u);
  b.Staging().texts.Append(b.TakeText());
  EXPECT_EQ(CDrawingList::PoolSize(List::kPoolTexts), 4000u);

  // Sounding symbols share the symbol pool; edge lines and lines are apart.
  taken.soundingSymbols.Append(a.TakeSymbol());
  taken.edgeLines.Append(a.TakeEdgeLine());
  const size_t symbols = CDrawingList::PoolSize(List::kPoolSymbols);
  a.ReleaseListSet(taken);
  EXPECT_EQ(CDrawingList::PoolSize(List::kPoolSymbols), symbols + 1);
  EXPECT_EQ(CDrawingList::PoolSize(List::kPoolEdgeLines), 1u);
  EXPECT_EQ(CDrawingList::PoolSize(List::kPoolLines), 0u);
}

TEST_F(DrawingListTest, EmptyReleasesAndTheClearOfAnUnusedListTakeNoLock) {
  CDrawingList list;
  CDrawingList::CListSet empty;
  // The counter is static and earlier tests may have raised it, so only the difference counts.
  // Reading it after the list is constructed keeps any lock taken by construction out of the
  // comparison.
  const size_t before = CDrawingList::PoolLocksTaken();
  list.ReleaseListSet(empty);
  list.ReleaseFreeLists();
  list.Clear();
  EXPECT_EQ(CDrawingList::PoolLocksTaken(), before);
  EXPECT_EQ(list.LayerCount(), 0);
  EXPECT_TRUE(CDrawingList::IsListSetEmpty(list.Staging()));
}

TEST_F(DrawingListTest, PoolsAreEmptiedWhenTheLastListGoes) {
  {
    CDrawingList a;
    auto b = std::make_unique<CDrawingList>();
    a.Staging().lines.Append(a.TakeLine());
    b->Staging().numbers.Append(b->TakeNumber());
    b.reset(); // a still lives: b's objects stay pooled
    // The refill of b made 1,000 numbers: 999 in its free list and one still staged. Its
    // destructor gives back both kinds, so staged objects need no commit first.
    EXPECT_EQ(CDrawingList::PoolSize(List::kPoolNumbers), 1000u);
  }
  EXPECT_EQ(CDrawingList::LiveDrawingLists(), 0u);
  for (int p = 0; p < List::kPoolCount; ++p)
    EXPECT_EQ(CDrawingList::PoolSize(List::EPool(p)), 0u) << p;
  CDrawingList fresh;
  fresh.Staging().lines.Append(fresh.TakeLine());
  EXPECT_EQ(CDrawingList::PoolSize(List::kPoolLines), 0u);
}

TEST_F(DrawingListTest, TextsGoNoLowerThanPriorityEightAndMarksToTheirTarget) {
  CDrawingList list;
  s57::CFeature_NoGeo f;
  struct Row { int current, target, fillBucket, symbolBucket, textBucket; };
  // Texts and numbers go by the current priority, raised to 8 where it is lower, while fills and
  // symbols go by the target passed to CommitFeature. The last row tells the two apart: with
  // current 2 and target 9 the fill lands in bucket 9, but the text in bucket 8.
  const Row rows[] = {{3, 3, 3, 3, 8}, {9, 9, 9, 9, 9}, {2, 9, 9, 9, 8}};
  for (const Row& r : rows) {
    list.Clear();
    list.SetCurrentPriority(r.current);
    list.Staging().fills.Append(list.TakeFill());
    list.Staging().symbols.Append(list.TakeSymbol());
    list.Staging().texts.Append(list.TakeText());
    list.Staging().numbers.Append(list.TakeNumber());
    list.Staging().edgeLines.Append(list.TakeEdgeLine());
    list.CommitFeature(&f, r.target);
    EXPECT_TRUE(CDrawingList::IsListSetEmpty(list.Staging()));
    EXPECT_EQ(Chain(list.Bucket(size_t(r.fillBucket)).fills).size(), 1u) << r.current << "/" << r.target;
    EXPECT_EQ(Chain(list.Bucket(size_t(r.symbolBucket)).symbols).size(), 1u);
    EXPECT_EQ(Chain(list.Bucket(size_t(r.textBucket)).texts).size(), 1u);
    EXPECT_EQ(Chain(list.Bucket(size_t(r.textBucket)).numbers).size(), 1u);
    // Edge lines go into a list of their own rather than a bucket; FinishBand places them later by
    // the priority each one carries.
    EXPECT_EQ(Chain(list.EdgeLineList()).size(), 1u);
  }
}

// Stages one mark symbol for each feature in the second commit pass.
class CMarkingList : public CDrawingList {
protected:
  void StageFeatureMarks(const s57::CFeature&) override { Staging().symbols.Append(TakeSymbol()); }
};

TEST_F(DrawingListTest, NormalCommitsKeepTheirOrderAndCollectModePutsTheLaterFirst) {
  s57::CFeature_NoGeo f1, f2;
  CDrawingList normal;
  normal.SetCurrentPriority(3);
  std::vector<CDrawingList::CFillObject*> made;
  for (s57::CFeature* f : {static_cast<s57::CFeature*>(&f1), static_cast<s57::CFeature*>(&f2)}) {
    made.push_back(normal.TakeFill());
    normal.Staging().fills.Append(made.back());
    normal.CommitFeature(f, 3);
  }
  EXPECT_EQ(Chain(normal.Bucket(3).fills), made);

  CMarkingList collect;
  collect.BeginPass(true, false, true, nullptr, nullptr);
  collect.SetCurrentPriority(3);
  made.clear();
  for (s57::CFeature* f : {static_cast<s57::CFeature*>(&f1), static_cast<s57::CFeature*>(&f2)}) {
    collect.SetMasterFeature(f);
    made.push_back(collect.TakeFill());
    made.back()->pixelArea = collect.TakePixelArea();
    collect.PixelAreasInUse().Append(made.back()->pixelArea);
    // The rectangles lie apart, x from 0 to 10 for f1 and from 50 to 60 for f2, so the union of 0
    // to 60 checked at the end needs both areas.
    made.back()->pixelArea->polygons.AddRect(f == &f1 ? 0 : 50, 0, f == &f1 ? 10 : 60, 10);
    collect.Staging().fills.Append(made.back());
    collect.Staging().symbols.Append(collect.TakeSymbol());
    collect.CommitFeature(f, 3);
  }
  EXPECT_EQ(Chain(collect.Bucket(3).fills), (std::vector{made[1], made[0]}));
  // Each feature's symbol and its mark.
  EXPECT_EQ(Chain(collect.Bucket(3).symbols).size(), 4u);
  const CDrawingList::SKeyedFeature* k = collect.FindKeyedFeature(&f1);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->state, CDrawingList::kDrawn);
  // Each kind of object sets its own priority in the record: the fill sets the area, the symbol
  // the point. No line was staged, so the line priority stays at 255.
  EXPECT_EQ(k->areaPriority, 3);
  EXPECT_EQ(k->linePriority, 255);
  EXPECT_EQ(k->pointPriority, 3);
  const auto info = collect.DrawObjectInfo().find(made[0]);
  ASSERT_NE(info, collect.DrawObjectInfo().end());
  EXPECT_EQ(info->second.feature, &f1);
  EXPECT_EQ(collect.UnionRect(), (plat::gdi::RectL{0, 0, 60, 10}));
}

TEST_F(DrawingListTest, AMarkOnlyCommitKeepsTheKeyedRecordOfTheMarks) {
  // A feature whose first pass stages nothing: its record is made in the
  // mark pass and stays "marks only".
  CMarkingList list;
  list.BeginPass(true, true, false, nullptr, nullptr);
  s57::CFeature_NoGeo f;
  list.SetCurrentPriority(5);
  list.CommitFeature(&f, 5);
  const CDrawingList::SKeyedFeature* k = list.FindKeyedFeature(&f);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->state, CDrawingList::kMarksOnly);
  // The mark is a symbol committed at priority 5, yet it does not set the point priority. In the
  // test above, the symbol staged before the commit did set it, to 3.
  EXPECT_EQ(k->pointPriority, 255);
}

// A surface over a bitmap whose colours are the colour numbers themselves.
class CTestSurface : public s57::CLayerSurface {
public:
  CTestSurface() : m_bitmap(100, 100, plat::gdi::PixelFormat::Argb32), m_graphics(m_bitmap) {}
  plat::gdi::Graphics& Graphics() override { return m_graphics; }
  // The alpha goes into the top byte and the colour number stays as it is below: number 33 with
  // alpha 255 gives 0xFF000021. The alpha is cast before the shift because a uint8_t would
  // otherwise be promoted to a signed int. Colour numbers have to fit in 24 bits to leave the
  // alpha intact.
  plat::gdi::ARGB Colour(int32_t colour, uint8_t alpha) const override {
    return plat::gdi::ARGB(alpha) << 24 | plat::gdi::ARGB(colour);
  }

private:
  // Must stay declared before m_graphics: members are constructed in this order, and the graphics
  // object is made over the bitmap.
  plat::gdi::Bitmap m_bitmap;
  plat::gdi::Graphics m_graphics;
};

// Records what is drawn: "P/n" for an entry, "overlay" for the coverage
// overlay.
class CRecordingList : public CDrawingList {
public:
  std::vector<std::string> drawn;

protected:
  // Only the list set is passed in, so its entry is found by comparing addresses over the whole
  // entry array. A set that belongs to no entry records nothing. The base is not called, so no
  // pixels are drawn. Product and usage are written in decimal: 0x104 becomes 260.
  void RenderListSet(s57::CLayerSurface&, CListSet& set) override {
    for (size_t i = 0; i < kLayerEntryCount; ++i)
      if (&LayerEntry(i).lists == &set) {
        drawn.push_back(std::to_string(LayerEntry(i).productAndUsage) + "/" + std::to_string(LayerEntry(i).priority));
        return;
      }
  }
  void FillOverscalePattern(s57::CLayerSurface&, const plat::gdi::RectF&) override { drawn.push_back("overlay"); }
};

// A fill at the priority, committed.
void AddFill(CDrawingList& list, int priority) {
  list.SetCurrentPriority(priority);
  list.Staging().fills.Append(list.TakeFill());
  list.CommitFeature(nullptr, priority);
}

// Coverage that makes the overlay draw.
void MarkOverscaled(CDrawingList& list) {
  CPixelPolygons p;
  p.AddRect(0, 0, 10, 10);
  list.Coverage().records[{0, 5000}].AddPolygons(p);
  list.Coverage().firstOverscale.AddPolygons(p);
}

TEST_F(DrawingListTest, AnEmptyPassDrawsNothingNotEvenTheOverlay) {
  CRecordingList list;
  CTestSurface surface;
  list.BeginPass(false, false, false, nullptr, nullptr);
  EXPECT_FALSE(list.FinishBand(kEnc4, 0, kView, true));
  MarkOverscaled(list);
  list.DrawLayers(surface);
  EXPECT_EQ(list.LayerCount(), 0);
  EXPECT_TRUE(list.drawn.empty());
}

TEST_F(DrawingListTest, TheOverlayLiesBetweenPrioritiesThreeAndFourOfTheFirstBand) {
  CRecordingList list;
  CTestSurface surface;
  list.BeginPass(false, false, false, nullptr, nullptr);
  AddFill(list, 2);
  AddFill(list, 6);
  list.FinishBand(0x105, 0, kView, false);
  AddFill(list, 1);
  list.FinishBand(0x104, 0, kView, false);
  MarkOverscaled(list);
  list.DrawLayers(surface);
  // Entries are drawn from last to first. The bands add them as 261/6, 261/2 and 260/1, highest
  // priority first, so the band finished last lies at the bottom. The overlay waits for the first
  // band, 0x105 or 261, and goes in before its first priority above 3.
  EXPECT_EQ(list.drawn, (std::vector<std::string>{"260/1", "261/2", "overlay", "261/6"}));

  // A first band with priorities 0 to 3 only: the overlay comes last.
  CRecordingList low;
  low.BeginPass(false, false, false, nullptr, nullptr);
  AddFill(low, 3);
  low.FinishBand(0x105, 0, kView, false);
  AddFill(low, 7);
  low.FinishBand(0x104, 0, kView, false);
  MarkOverscaled(low);
  low.DrawLayers(surface);
  // The 7 of the second band is drawn before the 3 of the first, because the order of the bands
  // outranks the priority.
  EXPECT_EQ(low.drawn, (std::vector<std::string>{"260/7", "261/3", "overlay"}));
}

TEST_F(DrawingListTest, LayersBeyondTheLastEntryMergeIntoIt) {
  CRecordingList list;
  list.BeginPass(false, false, false, nullptr, nullptr);
  for (int band = 0; band < 200; ++band) {
    for (int p = 0; p < 10; ++p)
      AddFill(list, p);
    list.FinishBand(uint16_t(0x100 + band % 6 + 1), uint8_t(band), kView, false);
  }
  EXPECT_EQ(list.LayerCount(), 140);
  // Entries 0 to 138 hold one fill each; the last holds the other 1,861 and
  // the tag of the latest priority put into it.
  EXPECT_EQ(Chain(list.LayerEntry(0).lists.fills).size(), 1u);
  EXPECT_EQ(Chain(list.LayerEntry(138).lists.fills).size(), 1u);
  EXPECT_EQ(Chain(list.LayerEntry(139).lists.fills).size(), 2000u - 139u);
  EXPECT_EQ(list.LayerEntry(139).priority, 0);
  EXPECT_EQ(list.LayerEntry(139).bandFlag, 199);
  CTestSurface surface;
  list.DrawLayers(surface);
  ASSERT_EQ(list.drawn.size(), 140u);
  // The merged entry has the highest index and is therefore drawn first, under its latest tag: 199
  // % 6 is 1, which gives 0x102 and the string 258/0.
  EXPECT_EQ(list.drawn.front(), std::to_string(0x100 + 199 % 6 + 1) + "/0");
}

class CCountingCallback : public CDrawingList::CDrawCallback {
public:
  int calls = 0;
  bool wasEmpty = false;
  uint16_t productAndUsage = 0;
  uint8_t priority = 0, bandFlag = 0;
  void DrawLayer(s57::CLayerSurface& surface) override {
    ++calls;
    wasEmpty = IsLayerEmpty();
    productAndUsage = ProductAndUsage();
    priority = DisplayPriority();
    bandFlag = BandFlag();
    // The base method does the drawing; without this call the layer would reach the callback but
    // not be rendered.
    CDrawCallback::DrawLayer(surface);
  }
};

TEST_F(DrawingListTest, ACallbackKeepsAnEmptyLayerAndIsCalledForIt) {
  CRecordingList list;
  CCountingCallback callback;
  list.SetLayerCallback(kEnc4, 4, &callback);
  EXPECT_EQ(list.FindLayerCallback(kEnc4, 4), &callback);
  EXPECT_EQ(list.FindLayerCallback(kEnc4, 5), nullptr);
  EXPECT_EQ(list.FindLayerCallback(0x105, 4), nullptr);
  list.BeginPass(false, false, false, nullptr, nullptr);
  // Nothing was committed, but the callback at priority 4 holds its empty layer in place. Empty
  // priorities without a callback give no entry.
  list.FinishBand(kEnc4, 7, kView, true);
  ASSERT_EQ(list.LayerCount(), 1);
  CTestSurface surface;
  list.DrawLayers(surface);
  EXPECT_EQ(callback.calls, 1);
  EXPECT_TRUE(callback.wasEmpty);
  EXPECT_EQ(callback.productAndUsage, kEnc4);
  EXPECT_EQ(callback.priority, 4);
  EXPECT_EQ(callback.bandFlag, 7);
  // The base draw of the callback draws the entry.
  EXPECT_EQ(list.drawn, (std::vector<std::string>{"260/4"}));
}

TEST_F(DrawingListTest, EdgeLinesAreSettledIntoTheirPriorityAndTurnedOnce) {
  CRecordingList list;
  list.BeginPass(false, false, false, nullptr, nullptr);
  CDrawingList::CLineObject* kept = list.TakeEdgeLine();
  kept->colour1 = 33;
  // The line's own priority decides its layer, not the 3 given to CommitFeature below. The second
  // line has the same priority but no colour, and is left out when the band is finished.
  kept->priority = 6;
  kept->wantedDirection = 1;
  kept->currentDirection = 0;
  kept->points = {{0, 0}, {5, 5}, {9, 0}};
  CDrawingList::CLineObject* dropped = list.TakeEdgeLine();
  dropped->colour1 = CDrawingList::kNoColour;
  dropped->priority = 6;
  list.Staging().edgeLines.Append(kept);
  list.Staging().edgeLines.Append(dropped);
  list.CommitFeature(nullptr, 3);
  list.FinishBand(kEnc4, 0, kView, true);
  ASSERT_EQ(list.LayerCount(), 1);
  EXPECT_EQ(list.LayerEntry(0).priority, 6);
  EXPECT_EQ(Chain(list.LayerEntry(0).lists.edgeLines), (std::vector{kept}));
  CTestSurface surface;
  const std::vector<plat::gdi::PointF> reversed = {{9, 0}, {5, 5}, {0, 0}};
  list.DrawLayers(surface);
  // The points are turned although RenderListSet is overridden and merely records, so the turn
  // does not depend on the drawing of the set. Once currentDirection equals the wanted 1, a second
  // DrawLayers leaves the points as they are.
  EXPECT_EQ(kept->points, reversed);
  list.DrawLayers(surface);
  EXPECT_EQ(kept->points, reversed);
  EXPECT_EQ(kept->currentDirection, 1);
}

TEST_F(DrawingListTest, ABandWhoseCoverageContainsTheViewEndsTheBands) {
  s57::CCellDirectoryEntry cell;
  cell.identifier = s57::SCellIdentifier(L"GB4X0000", kEnc4);
  cell.compilationScale = 22000;
  CPixelPolygons half, rest;
  // The view runs from 0 to 100. This part ends at x = 50 and leaves the right side open; together
  // with the other, from 50 to 110, it contains the whole view.
  half.AddRect(-10, -10, 50, 110);
  rest.AddRect(50, -10, 110, 110);

  CDrawingList list;
  list.BeginPass(false, false, false, nullptr, nullptr);
  list.BeginCell(nullptr, false);
  list.BeginCell(&cell, false);
  list.AddCoveragePixels(half, cell.compilationScale, true);
  AddFill(list, 3);
  EXPECT_FALSE(list.FinishBand(kEnc4, 0, kView, true));
  EXPECT_EQ(list.Coverage().bandNumber, 0);
  EXPECT_TRUE(list.Coverage().drawnCoverage.IsEmpty());

  list.BeginCell(nullptr, false);
  list.BeginCell(&cell, false);
  list.AddCoveragePixels(rest, cell.compilationScale, true);
  AddFill(list, 3);
  // Not final: no coverage test, the band number moves on.
  EXPECT_FALSE(list.FinishBand(kEnc4, 0, kView, false));
  EXPECT_EQ(list.Coverage().bandNumber, 1);
  AddFill(list, 3);
  // This band adds no coverage of its own. The result comes from the two halves added during the
  // earlier bands, so coverage has to survive a FinishBand that returns false.
  EXPECT_TRUE(list.FinishBand(kEnc4, 0, kView, true));
  EXPECT_EQ(list.Coverage().bandNumber, 0);
  EXPECT_EQ(list.Coverage().largestScale, 22000u);
}

} // namespace drawing_list_test
