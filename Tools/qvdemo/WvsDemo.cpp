// The shoreline drawn beneath the charts: a shoreline file made from the
// land, lake and river features of a sample cell, opened through its
// read-only mapping and drawn at two display scales, each picking its own
// resolution level, by day and by night.
#include "WvsDemo.h"

#include <qvtest/cvc/Us4md81mShoreline.h>

#include <cvc/SpatialIndex.h>
#include <cvc/WvsDrawingList.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/DeviceContext.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace qvdemo {
namespace {

// Brings the draw object up to date, draws one view and reports the buffers in its drawing list.
// The list belongs to draw and is read only after Draw, so the counts describe this picture.
void WvsDemoPicture(cvc::CWvsChartDraw& draw, uint32_t scale, double lat, double lon, const fs::path& png)
{
    constexpr int kW = 1400, kH = 1000;
    vc::CGeoPix_MercatorWGS84 view;
    view.SetSize(plat::gdi::Size{kW, kH});
    // At 0.28 mm per pixel, 1:100,000 gives 28 m of ground per pixel and about 39 km across the
    // 1400 pixels; 1:1,000,000 gives ten times that.
    view.SetPixelSizeMetres(pvc::CDistance::Metres(0.00028));
    view.SetDisplayScale(scale, plat::gdi::Point{-1, -1});
    view.SetPosition(pvc::CGeoPoint(lat, lon), plat::gdi::Point{-1, -1});
    auto dc = plat::gdi::DeviceContext::CreatePng(png.string(), kW, kH);
    draw.Update();
    draw.Draw(*dc, plat::gdi::RectL{0, 0, kW, kH}, view);
    const bool saved = dc->Close() == plat::gdi::Status::Ok;
    const cvc::CWvsDrawingList& list = draw.DrawingList();
    std::printf("1:%u: %zu land and %zu lake polygon buffers, %zu outline and %zu river buffers, %s %s\n", scale,
                list.m_landAreas.size(), list.m_lakeAreas.size(), list.m_landOutlines.size() + list.m_lakeOutlines.size(),
                list.m_rivers.size(), saved ? "to" : "NOT written to", png.string().c_str());
}

} // namespace

// Builds the shoreline in memory, writes it to disk and opens that file as a directory, which one
// draw object then uses for all three pictures. An exception at any step ends the demonstration
// with a printed reason, and does not reach the caller if it is of a type caught below.
void WvsDemo(const fs::path& fixture, const fs::path& out)
{
    std::printf("\n== World vector shoreline\n");
    try {
        const auto features = cvctest::Us4md81mFeatures(fixture.string());
        const std::vector<uint8_t> bytes = cvctest::WriteShoreline(cvctest::Us4md81mSets(features));
        const fs::path file = out / "us4md81m_shoreline.cvcf";
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before the directory opens it on the next line; a named stream could
        // still hold buffered bytes then.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const auto directory = std::make_shared<const cvc::CDirectory>(file.wstring());
        std::printf("%s: %zu bytes, %zu features of US4MD81M at levels", file.string().c_str(), bytes.size(),
                    features.size());
        // The level is the upper 16 bits of a key: 0x00020005 would print 2. Keys that differ in
        // their lower bits alone print the same level again.
        for (uint32_t key : directory->Keys())
            std::printf(" %u", key >> 16);
        std::printf("\n");

        cvc::CWvsChartDraw draw;
        draw.SetDirectory(directory);
        WvsDemoPicture(draw, 100000, 38.88, -76.2, out / "wvs_us4md81m_100k.png");
        WvsDemoPicture(draw, 1000000, 38.9, -76.4, out / "wvs_us4md81m_1m.png");
        // Palette and settings are changed only after both day pictures. The picture below repeats
        // the first one's scale and centre, so the two can be compared directly.
        draw.SetDisplayPalette(CDisplayPaletteData{4, 1.0, 8.0});
        CWvsDisplaySettingsData night;
        night.backgroundColour = 0xFF0A1428;
        draw.SetSettings(night);
        WvsDemoPicture(draw, 100000, 38.88, -76.2, out / "wvs_us4md81m_100k_night.png");
    } catch (const env::CExceptionBase& e) {
        std::printf("no shoreline: %s\n", plat::text::ToUtf8(env::FormatException(e)).c_str());
    } catch (const std::exception& e) {
        std::printf("no shoreline: %s\n", e.what());
    }
}

} // namespace qvdemo
