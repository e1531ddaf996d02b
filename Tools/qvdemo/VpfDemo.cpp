/*
 * Draws one VENC several times with a single chart draw object, changing its display settings
 * between pictures, then asks the same object what lies at one pixel. Settings stay in force until
 * they are replaced, so the order of the calls decides how each picture looks. The final query
 * builds its own view with the values of the last picture, so that its pixel matches the image.
 */
#include "VpfDemo.h"

#include <cstdio>
#include <memory>
#include <string>

#include <SymbolSet/ScopedSymbologyFolder.h>
#include <plat/Text.h>
#include <plat/gdi/DeviceContext.h>
#include <pvc/Distance.h>
#include <pvc/GeoPoint.h>
#include <vc/GeoPix_MercatorWGS84.h>
#include <vpf/ChartDraw.h>

namespace qvdemo {

namespace fs = std::filesystem;

namespace {

std::string VpfDemoU8(const std::wstring& text)
{
    return plat::text::ToUtf8(text);
}

// Draws all scale classes into one device context, so later classes go over earlier ones. The
// drawing list is read after each pass and its counts are summed for the printed line.
void VpfDemoPicture(vpf::CChartDraw& draw, double lat, double lon, uint32_t scale, const fs::path& png)
{
    constexpr int kW = 1024, kH = 768;
    vc::CGeoPix_MercatorWGS84 view;
    view.SetSize(plat::gdi::Size{kW, kH});
    // One inch over 96 pixels gives about 0.265 mm per pixel; at 1:100,000 a pixel covers about 26
    // m of ground and the 1024 pixels about 27 km.
    view.SetPixelSizeMetres(pvc::CDistance::Metres(0.0254 / 96));
    view.SetDisplayScale(scale, plat::gdi::Point{-1, -1});
    view.SetPosition(pvc::CGeoPoint(lat, lon), plat::gdi::Point{-1, -1});
    auto dc = plat::gdi::DeviceContext::CreatePng(png.string(), kW, kH);
    size_t items = 0;
    for (int scaleClass = 0; scaleClass <= 5; ++scaleClass) {
        draw.Draw(*dc, view, scaleClass);
        const vpf::CDrawingList& list = *draw.DrawingList();
        items += list.AreaCount() + list.LineCount() + list.PointCount() + list.TextCount() + list.SoundingCount();
    }
    // Close comes after the last pass, and its status decides whether the line reports the PNG as
    // written.
    const bool saved = dc->Close() == plat::gdi::Status::Ok;
    std::printf("1:%u at %.4f %.4f: %zu items %s %s\n", scale, lat, lon, items, saved ? "to" : "NOT written to",
                png.string().c_str());
}

} // namespace

void VpfDrawDemo(const fs::path& out)
{
    std::printf("\n== VPF chart drawing with the built-in symbol set\n");
    const std::wstring folder = plat::text::FromUtf8((out / "venc").string()) + L"/";
    if (!vpf::CVenc::IsVencFolder(folder)) {
        std::printf("%s is not a VENC\n", (out / "venc").string().c_str());
        return;
    }
    // Declared before draw and so destroyed after it: the symbology folder outlasts the object
    // that draws from it.
    const vpf::CScopedSymbologyFolder symbols;
    vpf::CChartDraw draw(std::make_unique<vpf::CDrawingList>());
    draw.SetPresentationLibrary(symbols.PresentationLibrary());
    draw.SetVenc(std::make_shared<vpf::CVenc>(folder));
    // The minus sign covers degrees and minutes together: 76 degrees 29 minutes west is -76.4833,
    // whereas -76 + 29/60 would give -75.5167.
    const double lat = 38.0 + 58.0 / 60.0, lon = -(76.0 + 29.0 / 60.0);
    VpfDemoPicture(draw, lat, lon, 100000, out / "vpf_annapolis_100000.png");
    vpf::CDisplaySettings settings;
    settings.SetSimplifiedSymbols(true);
    draw.SetDisplaySettings(settings);
    VpfDemoPicture(draw, lat, lon, 100000, out / "vpf_annapolis_100000_simplified.png");
    // Switched back off so that this picture differs from the first in the deep contour alone.
    settings.SetSimplifiedSymbols(false);
    settings.SetDeepContourMetres(pvc::CDistance::Metres(10));
    draw.SetDisplaySettings(settings);
    VpfDemoPicture(draw, lat, lon, 100000, out / "vpf_annapolis_100000_deep10.png");
    draw.SetDisplaySettings(vpf::CDisplaySettings());
    // Cape Henry, where BUOYBCNP.PFT row 1 (Fl R) lies.
    VpfDemoPicture(draw, 36.850655, -75.824089, 50000, out / "vpf_cape_henry_50000.png");

    vc::CGeoPix_MercatorWGS84 view;
    view.SetSize(plat::gdi::Size{1024, 768});
    view.SetPixelSizeMetres(pvc::CDistance::Metres(0.0254 / 96));
    view.SetDisplayScale(50000, plat::gdi::Point{-1, -1});
    view.SetPosition(pvc::CGeoPoint(36.850655, -75.824089), plat::gdi::Point{-1, -1});
    plat::gdi::PointF centre;
    view.Point(centre, pvc::CGeoPoint(36.850655, -75.824089), geo::CGeoPix::PointTestNone);
    const int x = plat::gdi::RoundHalfAway(centre.X), y = plat::gdi::RoundHalfAway(centre.Y);
    vpf::CFeatureHitList hits;
    // The rectangle is one pixel wide and high, its right and bottom edges being one past the
    // pixel.
    draw.FeaturesAtPoint(hits, {x, y, x + 1, y + 1}, view);
    for (vpf::CFeatureHitList::CIterator it(hits); it.Next();)
        std::printf("at (%d, %d): %s row %d %s (point %d, area %d)\n", x, y,
                    VpfDemoU8(it.Feature()->TableName()).c_str(), it.Feature()->Id(),
                    VpfDemoU8(it.Feature()->FeatureCode()).c_str(), it.PointDisplayPriority(),
                    it.AreaDisplayPriority());
}

} // namespace qvdemo
