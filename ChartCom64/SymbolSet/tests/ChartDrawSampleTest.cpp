// The VPF chart draw on the sample VENC with the built-in symbol set:
// pictures of the 1:100,000 view (written for looking at), scale classes
// and scales that paint nothing, the features and coverages under a buoy,
// a broken edge record that loses only its own features, and the setters'
// change tests.
#include "SymbolSet/ScopedSymbologyFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include <plat/Text.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/DeviceContext.h>
#include <pvc/Distance.h>
#include <pvc/GeoPoint.h>
#include <vc/DisplayColour.h>
#include <vc/GeoPix_MercatorWGS84.h>
#include <vpf/ChartDraw.h>
#include <vpf/Table.h>

#include "VpfTestSupport.h"

namespace chartdrawsample_test {

namespace fs = std::filesystem;
using vpf::CChartDraw;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kLand = 0xFFC9B97Au;
constexpr uint32_t kWater = 0xFF61B7E4u;

std::unique_ptr<vc::CGeoPix_MercatorWGS84> MercatorView(double lat, double lon, uint32_t scale, int width = 1024,
                                                       int height = 768, double pixelMetres = 0.0254 / 96)
{
    auto view = std::make_unique<vc::CGeoPix_MercatorWGS84>();
    view->SetSize(plat::gdi::Size{width, height});
    view->SetPixelSizeMetres(pvc::CDistance::Metres(pixelMetres));
    view->SetDisplayScale(scale, plat::gdi::Point{-1, -1});
    view->SetPosition(pvc::CGeoPoint(lat, lon), plat::gdi::Point{-1, -1});
    return view;
}

std::unique_ptr<vc::CGeoPix_MercatorWGS84> AnnapolisView(uint32_t scale = 100000)
{
    return MercatorView(38.0 + 58.0 / 60.0, -(76.0 + 29.0 / 60.0), scale);
}

fs::path PictureFolder()
{
    const char* env = std::getenv("QV_PICTURE_DIR");
    const fs::path folder = env && *env ? fs::path(env) / "vpf-chartdraw" : fs::temp_directory_path() / "qv-vpf-chartdraw";
    fs::create_directories(folder);
    return folder;
}

class VpfChartDrawSample : public ::testing::Test {
protected:
    explicit VpfChartDrawSample(bool open = true)
    {
        if (!open)
            return;
        draw.SetPresentationLibrary(symbols.PresentationLibrary());
        draw.SetVenc(std::make_shared<vpf::CVenc>(sample.Folder()));
    }

    // The pixels of the scale classes drawn in turn; a PNG of them too when
    // named.
    std::unique_ptr<plat::gdi::Bitmap> Paint(const geo::CGeoPix& view, std::initializer_list<int> classes,
                                             const std::string& png = std::string())
    {
        const plat::gdi::Size size = view.GetSize();
        auto dc = plat::gdi::DeviceContext::CreateImage(size.Width, size.Height);
        for (int c : classes)
            draw.Draw(*dc, view, c);
        if (!png.empty()) {
            auto file = plat::gdi::DeviceContext::CreatePng((PictureFolder() / png).string(), size.Width, size.Height);
            for (int c : classes)
                draw.Draw(*file, view, c);
            EXPECT_EQ(file->Close(), plat::gdi::Status::Ok);
        }
        return dc->Snapshot();
    }

    static int Count(plat::gdi::Bitmap& bitmap, uint32_t colour, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1)
    {
        if (x1 < 0)
            x1 = bitmap.Width();
        if (y1 < 0)
            y1 = bitmap.Height();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                plat::gdi::ARGB c = 0;
                bitmap.GetPixel(x, y, c);
                n += (c | 0xFF000000u) == colour;
            }
        return n;
    }

    // The position of a node feature of the table and row.
    std::optional<pvc::CGeoPos> NodeOf(const std::wstring& table, int32_t row)
    {
        for (vpf::CVencFeatureIterator walk(*draw.Venc(), pvc::CGeoRect::WholeWorld(), draw.IteratorGuide(),
                                            vpf::FeatureTypeSet(1u << vpf::FT_Node), 0, 1.0);
             walk.Next();) {
            const vpf::CFeature* f = walk.Current();
            if (plat::text::ToUpper(f->TableName()) == table && f->Id() == row)
                return static_cast<const vpf::CFeature_Node*>(f)->Position();
        }
        return std::nullopt;
    }

    vpftest::CSampleVenc sample;
    vpf::CScopedSymbologyFolder symbols;
    CChartDraw draw{std::make_unique<vpf::CDrawingList>()};
};

TEST_F(VpfChartDrawSample, DrawsTheAnnapolisViewByScaleClass)
{
    const auto view = AnnapolisView();
    auto day = Paint(*view, {3}, "annapolis_100000.png");
    const int total = 1024 * 768;
    EXPECT_GT(Count(*day, kLand), total / 5);
    EXPECT_GT(Count(*day, kWater), total / 10);
    EXPECT_LT(Count(*day, kWhite), total / 10);
    EXPECT_TRUE(draw.LastError().empty());
    // Red, green and yellow flares of the buoys.
    EXPECT_GT(Count(*day, 0xFFF15469u), 50);
    EXPECT_GT(Count(*day, 0xFF68E456u), 20);
    EXPECT_GT(Count(*day, 0xFFF4DA48u), 20);

    // Scale class 2 has no library; 1:250,001 is beyond the library's use.
    EXPECT_EQ(Count(*Paint(*view, {2}), kWhite), total);
    EXPECT_EQ(Count(*Paint(*AnnapolisView(250001), {3}), kWhite), total);
    EXPECT_TRUE(draw.DrawingList()->Empty());

    // Simplified symbols and a deep contour of 10 m change the picture.
    vpf::CDisplaySettings simplified;
    simplified.SetSimplifiedSymbols(true);
    ASSERT_TRUE(draw.SetDisplaySettings(simplified));
    auto simple = Paint(*view, {0, 1, 2, 3, 4, 5}, "annapolis_100000_simplified.png");
    EXPECT_GT(Count(*simple, kLand), total / 5);
    vpf::CDisplaySettings deep;
    deep.SetDeepContourMetres(pvc::CDistance::Metres(10));
    ASSERT_TRUE(draw.SetDisplaySettings(deep));
    auto deep10 = Paint(*view, {3}, "annapolis_100000_deep10.png");
    EXPECT_NE(Count(*deep10, 0xFFC9EDFFu), Count(*day, 0xFFC9EDFFu));
}

TEST_F(VpfChartDrawSample, FeatureTypesSelectWhatIsDrawn)
{
    const auto view = AnnapolisView();
    draw.SetFeatureTypes(0);
    EXPECT_EQ(Count(*Paint(*view, {3}), kWhite), 1024 * 768);
    draw.SetFeatureTypes(1 << vpf::FT_Face);
    Paint(*view, {3});
    const vpf::CDrawingList& list = *draw.DrawingList();
    EXPECT_GT(list.AreaCount(), 0u);
    EXPECT_EQ(list.SoundingCount() + list.TextCount(), 0u);
}

TEST_F(VpfChartDrawSample, TheBuoyAndTheAreasUnderIt)
{
    // BUOYBCNP.PFT row 1: Fl R, 36.850655 N 75.824089 W, tile GJNG.
    const std::optional<pvc::CGeoPos> buoy = NodeOf(L"BUOYBCNP.PFT", 1);
    ASSERT_TRUE(buoy);
    EXPECT_NEAR(buoy->Lat(), 36.850655, 1e-5);
    EXPECT_NEAR(buoy->Lon(), -75.824089, 1e-5);
    const auto view = MercatorView(buoy->Lat(), buoy->Lon(), 50000);
    plat::gdi::PointF pixel;
    ASSERT_TRUE(view->PointPos(pixel, *buoy));
    const int x = plat::gdi::RoundHalfAway(pixel.X), y = plat::gdi::RoundHalfAway(pixel.Y);

    vpf::CFeatureHitList hits;
    draw.FeaturesAtPoint(hits, {x, y, x + 1, y + 1}, *view);
    EXPECT_FALSE(hits.HasFailure());
    vpf::CFeatureHitList::CIterator it(hits);
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(plat::text::ToUpper(it.Feature()->TableName()), L"BUOYBCNP.PFT");
    EXPECT_EQ(it.Feature()->Id(), 1);
    EXPECT_EQ(it.LineDisplayPriority(), -1);
    EXPECT_EQ(it.AreaDisplayPriority(), -1);
    EXPECT_EQ(it.TextDisplayPriority(), -1);
    // The buoy row's priority 50 (symbol, flare and label) in a library of
    // scale class 3, held to the top bucket.
    EXPECT_EQ(it.PointDisplayPriority(), 69);
    EXPECT_TRUE(it.Visible());
    std::set<const vpf::CFeature*> seen{it.Feature()};
    int areas = 0;
    while (it.Next()) {
        EXPECT_TRUE(seen.insert(it.Feature()).second) << "listed twice";
        if (it.AreaDisplayPriority() >= 0)
            ++areas;
    }
    EXPECT_GE(areas, 1);

    vpf::SCoveragesAtPoint coverages;
    draw.CoveragesAtPoint(coverages, {x, y, x + 1, y + 1}, *view);
    ASSERT_EQ(coverages.libraries.size(), 1u);
    EXPECT_EQ(coverages.libraries[0].library->Name(), L"coa17d");
    std::vector<std::wstring> names;
    for (const auto& c : coverages.libraries[0].coverages) {
        names.push_back(c.coverage->Name());
        EXPECT_FALSE(c.description.empty());
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"cul", L"ecr", L"hyd", L"iwy", L"lcr", L"nav", L"obs", L"por"}));
    EXPECT_EQ(coverages.libraries[0].coverages[0].description, L"Cultural Landmarks");

    // A pixel outside the view searches the margin around the top-left
    // corner; the hit rectangle stays around the pixel: nothing is found.
    draw.FeaturesAtPoint(hits, {5000, 5000, 5001, 5001}, *view);
    EXPECT_TRUE(hits.Hits().empty());
    EXPECT_FALSE(hits.HasFailure());
}

// A copy whose ECR/GJNG/EDG has an in-view edge claiming more coordinates
// than the file holds.
class VpfChartDrawBrokenEdge : public VpfChartDrawSample {
protected:
    VpfChartDrawBrokenEdge() : VpfChartDrawSample(false)
    {
        const fs::path edg = sample.Databases() / "DNC17/COA17D/ECR/GJNG/EDG";
        std::string bytes = vpftest::ReadBytes(edg);
        const auto view = AnnapolisView();
        {
            vpf::CTable table(plat::text::FromUtf8(edg.string()), nullptr);
            const int column = table.ColumnIndex("coordinates");
            for (int32_t row = 1; row <= table.RowCount() && !broken; ++row) {
                vpf::SCoordinateString line;
                plat::gdi::PointF first, last;
                if (table.GetValue(line, row, column) != vpf::VR_Present || !view->PointPos(first, line.first) ||
                    !view->PointPos(last, line.last) || line.inner.size() < 4)
                    continue;
                broken = row;
                onEdge = first;
                const int64_t at = table.LocateField(row, column) - table.Start();
                const std::string count = vpftest::Int32(0x7FFFFFF0);
                bytes.replace(static_cast<size_t>(at), 4, count);
            }
        }
        vpftest::WriteBytes(edg, bytes);
        draw.SetPresentationLibrary(symbols.PresentationLibrary());
        draw.SetVenc(std::make_shared<vpf::CVenc>(sample.Folder()));
    }

    int32_t broken = 0;
    plat::gdi::PointF onEdge;
};

// One in-view edge claims more coordinates than the file holds: the draw
// leaves out only the features standing on it (its line, the faces whose
// rings pass along it), reports it once through the VENC's cache with its
// table and row, and draws everything else without an error text; the
// features at the edge's pixel are found without a failure.
TEST_F(VpfChartDrawBrokenEdge, ABrokenEdgeLosesOnlyItsFeaturesAndIsReported)
{
    ASSERT_GT(broken, 0);
    vpftest::CProblemCapture problems(*draw.Venc()->Cache());
    const auto view = AnnapolisView();
    ASSERT_NO_THROW(Paint(*view, {3}, "annapolis_broken_edge.png"));
    EXPECT_EQ(draw.LastError(), L"");
    const vpf::CDrawingList& damaged = *draw.DrawingList();

    vpftest::CSampleVenc soundSample;
    CChartDraw sound{std::make_unique<vpf::CDrawingList>()};
    sound.SetPresentationLibrary(symbols.PresentationLibrary());
    sound.SetVenc(std::make_shared<vpf::CVenc>(soundSample.Folder()));
    auto dc = plat::gdi::DeviceContext::CreateImage(1024, 768);
    sound.Draw(*dc, *view, 3);
    const vpf::CDrawingList& whole = *sound.DrawingList();
    EXPECT_EQ(damaged.PointCount(), whole.PointCount());
    EXPECT_EQ(damaged.SoundingCount(), whole.SoundingCount());
    EXPECT_EQ(damaged.TextCount(), whole.TextCount());
    EXPECT_LT(damaged.AreaCount() + damaged.LineCount(), whole.AreaCount() + whole.LineCount());
    EXPECT_GE(damaged.AreaCount() + damaged.LineCount() + 4, whole.AreaCount() + whole.LineCount());
    // Drawn twice (the picture and its file), reported once.
    ASSERT_FALSE(problems.lines.empty());
    EXPECT_EQ(problems.Count(L"EDG row " + std::to_wstring(broken) + L" cannot be read"), 1u)
        << plat::text::ToUtf8(problems.lines.front());
    EXPECT_EQ(problems.Count(L"Number of elements overruns end of data"), problems.lines.size());

    vpf::CFeatureHitList hits;
    const int x = plat::gdi::RoundHalfAway(onEdge.X), y = plat::gdi::RoundHalfAway(onEdge.Y);
    ASSERT_NO_THROW(draw.FeaturesAtPoint(hits, {x, y, x + 1, y + 1}, *view));
    EXPECT_FALSE(hits.HasFailure());
    EXPECT_TRUE(env::ThreadContextTrail().empty());
}

class VpfChartDrawSetters : public VpfChartDrawSample {
protected:
    VpfChartDrawSetters() : VpfChartDrawSample(false) {}
};

TEST_F(VpfChartDrawSetters, ChangesAreTestedAndNothingDrawsUntilReady)
{
    // Without a VENC nothing is painted, not even an error text.
    const auto view = AnnapolisView();
    draw.SetPresentationLibrary(symbols.PresentationLibrary());
    EXPECT_EQ(Count(*Paint(*view, {3}), kWhite), 1024 * 768);
    EXPECT_TRUE(draw.LastError().empty());
    vpf::CFeatureHitList hits;
    draw.FeaturesAtPoint(hits, {10, 10, 11, 11}, *view);
    EXPECT_TRUE(hits.Hits().empty());
    EXPECT_FALSE(hits.HasFailure());

    // The library held: false, the drawing list untouched.
    EXPECT_FALSE(draw.SetPresentationLibrary(symbols.PresentationLibrary()));
    EXPECT_EQ(draw.DrawingList()->PresentationLibrary(), symbols.PresentationLibrary().get());

    vpf::CDisplaySettings settings;
    settings.SetSafetyContourMetres(pvc::CDistance::Metres(10.0005));
    EXPECT_FALSE(draw.SetDisplaySettings(settings));
    settings.SetSafetyContourMetres(pvc::CDistance::Metres(10.002));
    EXPECT_TRUE(draw.SetDisplaySettings(settings));

    EXPECT_FALSE(draw.SetDisplayPalette(0, 1.0, 1.0 + 1e-7));
    EXPECT_TRUE(draw.SetDisplayPalette(0, 1.0, 1.0 + 1e-5));
    EXPECT_TRUE(draw.SetDisplayPalette(2, 1.0, 1.0 + 1e-5));

    // The error text's em for a pixel of 0.0003 m is 10 points, at (30, 10).
    const auto coarse = MercatorView(38.9, -76.5, 100000, 100, 100, 0.0003);
    EXPECT_FLOAT_EQ(CChartDraw::ErrorEmSize(*coarse), 10.0f);
}

} // namespace chartdrawsample_test
