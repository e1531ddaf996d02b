// Label points of every area feature of the harbour cell US5HA24M and of
// the fourteen ECDIS Chart 1 cells, as the importer's tool installs them
// into a SENC and the SDK reads them back: each cell drawn whole in a view
// at its compilation scale, every label point the drawing list gives lies
// inside its area, or the list reports that it found none. Also the
// picture of US5HA24M's depth and land areas with their label points.
#include "SampleSencCellTestSupport.h"
#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/DrawObjectGeometry.h"
#include "portrayal/DrawObjectRendering.h"
#include "portrayal/DrawingList.h"
#include "senc/Senc.h"
#include "senc/SencIterator.h"

#include <plat/Text.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Graphics.h>
#include <s57/model/Cell.h>
#include <s57/store/CellDirectory.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <gtest/gtest.h>

#include "DrawObjectTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace area_label_sample_test {

using s57::CDrawingList;

// S-57 object class codes for depth areas (42) and land areas (71). The picture test compares
// ObjectCode() with them to choose what it draws.
constexpr uint32_t kDepare = 42;
constexpr uint32_t kLndare = 71;

class LabelSenc : public testing::Test {
protected:
  // The SENC is built once for the whole suite, and each test then opens it by its folder through
  // a CSenc of its own.
  static void SetUpTestSuite() {
    senc = sample_senc_test::NewSampleSenc("qv_labelpoints_samples", false);
  }
  static void TearDownTestSuite() {
    delete senc;
    // Clearing the pointer keeps the static from naming a deleted SENC if the suite is set up
    // again.
    senc = nullptr;
  }
  static sencstatetest::CTestSenc* senc;
};

sencstatetest::CTestSenc* LabelSenc::senc = nullptr;

// A Mercator view of 0.28 mm pixels at the cell's compilation scale that
// holds the cell's whole extent (at most 8000 pixels a side).
std::unique_ptr<vc::CGeoPix_MercatorWGS84> WholeCellView(const s57::CCellDirectoryEntry& entry) {
  // The view is set up twice. A provisional 1000 by 1000 window gives PointPos a scale and
  // position, so the corners can be measured before the final size is known.
  auto view = std::make_unique<vc::CGeoPix_MercatorWGS84>();
  view->SetPixelSizeMetres(pvc::CDistance::Metres(0.00028));
  view->SetSize({1000, 1000});
  // A cell that gives no compilation scale, stored as 0, is viewed at 1:50000.
  view->SetDisplayScale(entry.compilationScale ? entry.compilationScale : 50000, {-1, -1});
  const pvc::CGeoRect& r = entry.extent;
  // Extents are integers in units of 1e-7 degree, so 0.5e-7 both averages and converts: 408000000
  // and 406000000 give 40.7. The conversion to double comes before the addition, because two
  // longitudes near 1.7e9 would add up past the 32-bit range.
  const pvc::CGeoPoint middle((double(r.latN) + r.latS) * 0.5e-7, (double(r.lonE) + r.lonW) * 0.5e-7);
  view->SetPosition(middle, {-1, -1});
  plat::gdi::PointF sw, ne;
  view->PointPos(sw, pvc::CGeoPos(r.latS, r.lonW));
  view->PointPos(ne, pvc::CGeoPos(r.latN, r.lonE));
  // Rounding up and adding 4 leaves a small margin round the extent: a span of 812.3 pixels gives
  // 813 + 4 = 817. The absolute value makes the order of the corners irrelevant.
  const int w = std::min(8000, int(std::ceil(std::fabs(ne.X - sw.X))) + 4);
  const int h = std::min(8000, int(std::ceil(std::fabs(sw.Y - ne.Y))) + 4);
  view->SetSize({w, h});
  // The position is set again because the window has changed size since the middle was first
  // placed.
  view->SetPosition(middle, {-1, -1});
  return view;
}

// The rings lie end to end in m_points, with their lengths in m_counts, so a running offset finds
// each one: counts of 5 and 4 put the second ring at point 5. One ring holding the point is
// enough, and no rings gives false.
bool InsideSomeRing(const CPixelPolygons& polygons, const plat::gdi::PointF& p) {
  size_t first = 0;
  for (const int32_t n : polygons.m_counts) {
    if (s57::PointInRing(polygons.m_points.data() + first, size_t(n), p))
      return true;
    first += size_t(n);
  }
  return false;
}

TEST_F(LabelSenc, EveryAreaLabelPointLiesInsideItsAreaOrIsReportedMissing) {
  s57::CSenc opened;
  opened.Open(senc->Folder(), false);
  const auto state = opened.GetState();
  s57::CCellQuery query;
  for (uint16_t band : s57::SencBandList()) query.bands.push_back({band, 0});
  // The query keeps only a pointer to this interest, so it is declared outside the iterator's
  // block and unregistered after the iterator is gone.
  s57::CSencAreaInterest interest;
  state->RegisterInterest(interest, state);
  query.interest = &interest;
  const s57::CChartDisplaySettings settings;
  std::map<std::wstring, std::pair<size_t, size_t>> found; // cell: labelled, missing
  size_t areas = 0, outside = 0;
  {
    s57::CSencSpatialIterator it(state, query);
    while (it.Next())
      for (s57::CSpatialIterator_Cells& c = it.Cells(); c.Next();) {
        const s57::CCellDirectoryEntry& entry = c.Current();
        // The list is handed a bare pointer to the view. Declaring the view first means it is
        // destroyed after the list.
        const auto view = WholeCellView(entry);
        CDrawingList list;
        list.BeginPass(false, false, false, view.get(), &settings);
        list.BeginCell(&entry, false);
        // The entry is made as soon as the cell is visited, so a cell without areas still counts
        // towards the fifteen and then fails the check for at least one label.
        auto& counts = found[entry.identifier.name];
        for (s57::CSpatialIterator_Features& features = c.Features(); features.Next();) {
          const s57::CFeature* f = features.Current();
          if (f->Geometry() != s57::FG_Area)
            continue;
          ++areas;
          plat::gdi::PointF at;
          double size = 0;
          // A reported miss is tallied rather than failed here; the totals at the end limit how
          // many there may be.
          if (!list.AreaLabelPoint(*f, at, size)) {
            ++counts.second;
            continue;
          }
          ++counts.first;
          // The cast relies on the geometry check above. The rings come from the same list and
          // view as the label point, so both are in the same pixels.
          const CDrawingList::CPixelArea* pixels =
              list.PixelAreaFor(*static_cast<const s57::CFeature_Area&>(*f).Rings());
          ASSERT_NE(pixels, nullptr);
          if (!InsideSomeRing(pixels->polygons, at)) {
            ++outside;
            // The failure is recorded without stopping, so one run names every misplaced label.
            ADD_FAILURE() << plat::text::ToUtf8(entry.identifier.name) << " class " << f->ObjectCode() << " FIDN "
                          << f->Foid().fidn << ": label " << at.X << "," << at.Y << " outside";
          }
          EXPECT_GT(size, 0.0);
        }
      }
  }
  state->UnregisterInterest(interest);
  // Fifteen is the harbour cell plus the fourteen Chart 1 cells.
  EXPECT_EQ(found.size(), 15u);
  EXPECT_EQ(outside, 0u);
  size_t labelled = 0;
  for (const auto& [name, c] : found) {
    labelled += c.first;
    EXPECT_GT(c.first, 0u) << plat::text::ToUtf8(name);
    std::printf("%s: %zu labelled, %zu without a label point\n", plat::text::ToUtf8(name).c_str(), c.first, c.second);
  }
  EXPECT_GT(areas, 400u);
  // Integer arithmetic: 401 areas give a limit of 360, so at least 361 must be labelled.
  EXPECT_GT(labelled, areas * 9 / 10);
}

// US5HA24M's depth and land areas filled through the drawing list in flat
// colours by the depth areas' shallow limits, each label point marked with
// a red cross; written when QV_PORTRAYAL_PICTURES names a folder.
TEST_F(LabelSenc, HarbourDepthAndLandAreasWithTheirLabelPoints) {
  s57::CSenc opened;
  opened.Open(senc->Folder(), false);
  const auto state = opened.GetState();
  s57::CCellQuery query;
  for (uint16_t band : s57::SencBandList()) query.bands.push_back({band, 0});
  const s57::CChartDisplaySettings settings;
  // Colour numbers of the picture's own table.
  const std::map<int32_t, uint32_t> colours = {{1, 0x98C8A0}, {2, 0x70B0E8}, {3, 0xA8D0F0}, {4, 0xD0E6F8},
                                               {5, 0xF0F8FE}, {6, 0xD8C890}, {7, 0xFF0000}, {8, 0x808080}};
  const int size = 1200;
  draw_object_test::CBitmapLayerSurface surface(size, size, colours);
  size_t filled = 0, marked = 0;
  s57::CSencSpatialIterator it(state, query);
  while (it.Next())
    for (s57::CSpatialIterator_Cells& c = it.Cells(); c.Next();) {
      const s57::CCellDirectoryEntry& entry = c.Current();
      if (entry.identifier.name != L"US5HA24M")
        continue;
      // The areas' bounds fitted into the picture, as the demo fits them.
      pvc::CGeoRect all;
      // Areas are collected first because the scale depends on their joint bounds, which must be
      // known before anything is drawn.
      std::vector<const s57::CFeature*> areas;
      for (s57::CSpatialIterator_Features& f = c.Features(); f.Next();) {
        const s57::CFeature* feature = f.Current();
        if (feature->Geometry() != s57::FG_Area ||
            (feature->ObjectCode() != kDepare && feature->ObjectCode() != kLndare))
          continue;
        areas.push_back(feature);
        const pvc::CGeoRect b = static_cast<const s57::CFeature_Area*>(feature)->Rings()->Bounds();
        // The first area's bounds are taken as they are, since there is nothing yet to unite them
        // with.
        all = all.IsEmpty() ? b : all.Union(b);
      }
      vc::CGeoPix_MercatorWGS84 view;
      view.SetSize({size, size});
      view.SetPixelSizeMetres(pvc::CDistance::Metres(0.00028));
      const pvc::CGeoPoint middle((double(all.latN) + all.latS) * 0.5e-7, (double(all.lonE) + all.lonW) * 0.5e-7);
      double scale = 50000;
      // The first round measures the areas at 1:50000 and the second applies the corrected scale
      // to the view. A longer side of 2352 pixels gives 2352 / 1176 = 2, hence 1:100000.
      // Subtracting 24 leaves about 12 pixels free at each edge.
      for (int pass = 0; pass < 2; ++pass) {
        view.SetDisplayScale(uint32_t(std::lround(scale)), {size / 2, size / 2});
        view.SetPosition(middle, {size / 2, size / 2});
        plat::gdi::PointF sw, ne;
        view.PointPos(sw, pvc::CGeoPos(all.latS, all.lonW));
        view.PointPos(ne, pvc::CGeoPos(all.latN, all.lonE));
        scale *= std::max(std::fabs(ne.X - sw.X), std::fabs(ne.Y - sw.Y)) / (size - 24);
      }
      CDrawingList list;
      list.BeginPass(false, false, false, &view, &settings);
      list.BeginCell(&entry, false);
      std::vector<plat::gdi::PointF> labels;
      for (const s57::CFeature* feature : areas) {
        int32_t colour = 6;
        if (feature->ObjectCode() == kDepare) {
          double depth = 0;
          feature->GetAttributeDouble(87, depth); // DRVAL1
          // A limit equal to a step falls in the deeper class: -1 gives colour 1, 0 gives 2, 5
          // gives 3 and 20 gives 5. Land keeps colour 6.
          colour = depth < 0 ? 1 : depth < 5 ? 2 : depth < 10 ? 3 : depth < 20 ? 4 : 5;
        }
        list.SetCurrentPriority(1);
        list.AddAreaColourFill(*feature, colour, 0);
        list.CommitFeature(feature, 1);
        ++filled;
        plat::gdi::PointF at;
        double area = 0;
        if (list.AreaLabelPoint(*feature, at, area))
          labels.push_back(at);
      }
      for (const auto& p : labels) {
        // Crosses get priority 9 against the fills' 1 and are added after all of them, so that no
        // neighbouring area's fill hides a mark.
        list.SetCurrentPriority(9);
        list.AddPolyline({{p.X - 4, p.Y}, {p.X + 4, p.Y}}, 0, 1, 7);
        list.AddPolyline({{p.X, p.Y - 4}, {p.X, p.Y + 4}}, 0, 1, 7);
        // A cross belongs to no feature, so it is committed with a null one.
        list.CommitFeature(nullptr, 9);
        ++marked;
      }
      list.FinishBand(entry.identifier.productAndUsage, 0, view.ViewportRect(), true);
      list.DrawLayers(surface);
      // A label point shows its cross in red.
      ASSERT_FALSE(labels.empty());
      // Two pixels right of the centre is still on the horizontal arm, which reaches 4. The colour
      // limits leave room for blending with the fill instead of demanding pure red.
      const plat::gdi::ARGB mark = surface.Pixel(int(labels[0].X + 2), int(labels[0].Y));
      EXPECT_GT(plat::gdi::RedOf(mark), 180);
      EXPECT_LT(plat::gdi::GreenOf(mark), 120);
    }
  // This also fails when the cell was never met, because the count then stays 0.
  EXPECT_GT(filled, 100u);
  // Stricter than the other test: here every filled area must have a label point.
  EXPECT_EQ(marked, filled);
  // Without the variable no file is written, but the checks above have still run.
  if (const char* folder = std::getenv("QV_PORTRAYAL_PICTURES")) {
    const std::string path = (std::filesystem::path(folder) / "US5HA24M_label_points.png").string();
    EXPECT_EQ(surface.bitmap.SavePng(path), plat::gdi::Status::Ok) << path;
  }
}

} // namespace area_label_sample_test
