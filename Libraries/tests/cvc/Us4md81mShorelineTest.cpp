// The shoreline drawing on real data: the land, lake and river features of
// the NOAA cell US4MD81M (exported with ogr2ogr, see
// scripts/gen_us4md81m_shoreline) written as a shoreline file of product 25
// at levels 4 to 6, opened from disk and drawn through a Mercator view to
// PNG pictures under <build>/cvc_pictures.
#include <qvtest/cvc/Us4md81mShoreline.h>

#include <cvc/WvsDrawingList.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/DeviceContext.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using cvctest::SShorelineCell;
using cvctest::SShorelineFeature;
using cvctest::SShorelineSet;
using pvc::CGeoPos;

const std::vector<SShorelineFeature>& Features()
{
    static const std::vector<SShorelineFeature> features =
        cvctest::Us4md81mFeatures(std::string(QV_TEST_SOURCE_DIR) + "/fixtures/us4md81m_shoreline.txt.gz");
    return features;
}

std::filesystem::path PictureFolder()
{
    const std::filesystem::path folder = std::filesystem::path(QV_BINARY_DIR) / "cvc_pictures";
    std::filesystem::create_directories(folder);
    return folder;
}

std::shared_ptr<const cvc::CDirectory> Us4md81mDirectory()
{
    static const std::shared_ptr<const cvc::CDirectory> directory = [] {
        const std::vector<uint8_t> bytes = cvctest::WriteShoreline(cvctest::Us4md81mSets(Features()));
        // Test programs run in parallel: each writes its own copy and puts
        // it in place by renaming, never over a file another has mapped.
        const std::filesystem::path path = PictureFolder() / "us4md81m_shoreline.cvcf";
        const std::filesystem::path own = path.string() + "." + std::to_string(getpid());
        std::ofstream(own, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::filesystem::rename(own, path);
        return std::make_shared<const cvc::CDirectory>(path.wstring());
    }();
    return directory;
}

struct SDrawn {
    std::unique_ptr<plat::gdi::Bitmap> bitmap;
    std::unique_ptr<vc::CGeoPix_MercatorWGS84> view;
    uint32_t At(double lat, double lon) const
    {
        plat::gdi::PointF p{};
        view->PointPos(p, CGeoPos(int32_t(lat * 1e7), int32_t(lon * 1e7)));
        plat::gdi::ARGB c = 0;
        bitmap->GetPixel(int(p.X), int(p.Y), c);
        return c | 0xFF000000u;
    }
    // Pixels whose every channel is below the limit.
    size_t CountDarkerThan(uint32_t limit) const
    {
        size_t n = 0;
        for (int y = 0; y < bitmap->Height(); ++y)
            for (int x = 0; x < bitmap->Width(); ++x) {
                plat::gdi::ARGB c = 0;
                bitmap->GetPixel(x, y, c);
                n += (c & 0xFF) < limit && ((c >> 8) & 0xFF) < limit && ((c >> 16) & 0xFF) < limit;
            }
        return n;
    }
};

SDrawn DrawUs4md81m(cvc::CWvsChartDraw& draw, uint32_t scale, double lat, double lon, const std::string& name)
{
    constexpr int kW = 1400, kH = 1000;
    SDrawn out;
    out.view = std::make_unique<vc::CGeoPix_MercatorWGS84>();
    out.view->SetSize(plat::gdi::Size{kW, kH});
    out.view->SetPixelSizeMetres(pvc::CDistance::Metres(0.00028));
    out.view->SetDisplayScale(scale, plat::gdi::Point{-1, -1});
    out.view->SetPosition(pvc::CGeoPoint(lat, lon), plat::gdi::Point{-1, -1});
    auto dc = plat::gdi::DeviceContext::CreateImage(kW, kH);
    draw.Update();
    draw.Draw(*dc, plat::gdi::RectL{0, 0, kW, kH}, *out.view);
    out.bitmap = dc->Snapshot();
    EXPECT_EQ(out.bitmap->SavePng((PictureFolder() / (name + ".png")).string()), plat::gdi::Status::Ok);
    return out;
}

// Points inside features, from GDAL over the cell (ST_PointOnSurface):
//   ogrinfo -ro -dialect sqlite -sql "select ST_AsText(ST_PointOnSurface(geometry))
//           from LNDARE where RCID=5089" US4MD81M.000        -> -76.078752 38.821798
//   ... from LAKARE where RCID=5085                           -> -76.186366 38.975394
//   ... from DEPARE (DRVAL1 3.6, the largest near the view)   -> -76.226067 38.879185
constexpr double kLandLat = 38.821798, kLandLon = -76.078752;
constexpr double kLakeLat = 38.975394, kLakeLon = -76.186366;
constexpr double kWaterLat = 38.879185, kWaterLon = -76.226067;

TEST(Us4md81mShorelineTest, FileOfThreeLevelsOpensAndQueries)
{
    const auto dir = Us4md81mDirectory();
    EXPECT_EQ(dir->Keys(), (std::vector<uint32_t>{25 | (4u << 16), 25 | (5u << 16), 25 | (6u << 16)}));
    size_t found[3] = {};
    cvc::CDirectory::CIterator it(*dir, pvc::CGeoRect::WholeWorld());
    for (size_t set = 0; it.NextCellSet(); ++set)
        while (it.NextCell())
            while (it.NextFeature())
                ++found[set];
    const size_t all = Features().size();
    EXPECT_EQ(all, 476u) << "162 LNDARE and 49 LAKARE areas, 263 RIVERS lines and 2 RIVERS areas";
    EXPECT_EQ(found[0], all);
    EXPECT_EQ(found[1], all);
    EXPECT_EQ(found[2], all);
}

TEST(Us4md81mShorelineTest, PicturesAtTwoScalesBothDefaultsAndNight)
{
    cvc::CWvsChartDraw draw;
    draw.SetDirectory(Us4md81mDirectory());

    const SDrawn near = DrawUs4md81m(draw, 100000, 38.88, -76.2, "us4md81m_shoreline_100k");
    const auto& list = draw.DrawingList();
    EXPECT_GT(list.m_landAreas.size(), 20u);
    EXPECT_GT(list.m_lakeAreas.size(), 2u);
    EXPECT_GT(list.m_rivers.size(), 10u);
    EXPECT_EQ(near.At(kLandLat, kLandLon), 0xFFF3D198u) << "land";
    EXPECT_EQ(near.At(kLakeLat, kLakeLon), 0xFFADDCFFu) << "lake";
    EXPECT_EQ(near.At(kWaterLat, kWaterLon), 0xFFFFFFFFu) << "water: the background is not drawn";
    EXPECT_GT(near.CountDarkerThan(0x90), 5000u) << "outlines";

    const SDrawn far = DrawUs4md81m(draw, 1000000, 38.9, -76.4, "us4md81m_shoreline_1m");
    EXPECT_EQ(far.At(kLandLat, kLandLon), 0xFFF3D198u);
    EXPECT_EQ(far.At(kWaterLat, kWaterLon), 0xFFFFFFFFu);
    const size_t farLand = draw.DrawingList().m_landAreas.size();
    EXPECT_GT(farLand, 50u) << "level 5 over the whole cell";

    CWvsDisplaySettingsData value;
    value.InitValueObjectDefaults();
    draw.SetSettings(value);
    const SDrawn green = DrawUs4md81m(draw, 100000, 38.88, -76.2, "us4md81m_shoreline_100k_value_defaults");
    EXPECT_EQ(green.At(kLandLat, kLandLon), 0xFFC4FFC4u);
    EXPECT_EQ(green.At(kLakeLat, kLakeLon), 0xFFC4C4FFu);

    // The night palette darkens every colour to a twentieth of its
    // luminance; the luminance factor 8 gives 0.4 so that the picture can
    // be looked at. A dark sea is painted as the background.
    CWvsDisplaySettingsData sea;
    sea.backgroundColour = 0xFF0A1428;
    draw.SetSettings(sea);
    const CDisplayPaletteData night{4, 1.0, 8.0};
    ASSERT_TRUE(draw.SetDisplayPalette(night));
    const SDrawn dark = DrawUs4md81m(draw, 100000, 38.88, -76.2, "us4md81m_shoreline_100k_night");
    EXPECT_EQ(dark.At(kLandLat, kLandLon), night.Apply(0xFFF3D198) | 0xFF000000u);
    EXPECT_EQ(dark.At(kLakeLat, kLakeLon), night.Apply(0xFFADDCFF) | 0xFF000000u);
    EXPECT_EQ(dark.At(kWaterLat, kWaterLon), night.Apply(0xFF0A1428) | 0xFF000000u);
    EXPECT_LT(night.Apply(0xFFF3D198) & 0xFF, 0x98u) << "darker than by day";
}

} // namespace
