/*
 * Builds test polygons from plain lists of positions and draws split results as PNG pictures for a
 * person to look at. DrawPieces() takes its pieces and outlines as indices into the polygon's
 * vertices and places them by their relative coordinates, so an area across the 180th meridian
 * stays in one part.
 */
#include "PolygonTestSupport.h"

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Pen.h>

#include <algorithm>
#include <filesystem>

namespace vctest {

// Ids tell ring and place: the third point of ring 2 gets 2000003. The + 1 keeps the very first id
// from being 0, which would ask for a fresh one.
void AddArea(vc::CPolygon& polygon, const std::vector<std::vector<pvc::CGeoPos>>& rings)
{
    for (size_t r = 0; r < rings.size(); ++r) {
        for (size_t k = 0; k < rings[r].size(); ++k)
            polygon.AddVertex(rings[r][k], static_cast<int32_t>(r * 1000000 + k + 1));
        polygon.CloseRing();
    }
}


// Answers the path of the picture, or an empty string if saving failed.
std::string DrawPieces(const std::string& name, const vc::CPolygon& polygon,
                       const std::vector<std::vector<int32_t>>& outlines,
                       const std::vector<vc::CPolygon::CPiece>& pieces)
{
    using namespace plat::gdi;
    double minLat = 1e18, maxLat = -1e18, minLon = 1e18, maxLon = -1e18;
    for (const vc::CPolygon::CVertex& v : polygon.Vertices()) {
        minLat = std::min(minLat, double(v.relLat));
        maxLat = std::max(maxLat, double(v.relLat));
        minLon = std::min(minLon, double(v.relLon));
        maxLon = std::max(maxLon, double(v.relLon));
    }
    const int size = 1000, margin = 20;
    // The wider extent sets one scale for both axes, which keeps the shape; the 1.0 prevents a
    // division by zero when all vertices coincide.
    const double scale = (size - 2 * margin) / std::max({maxLat - minLat, maxLon - minLon, 1.0});
    const auto at = [&](int32_t v) {
        const vc::CPolygon::CVertex& x = polygon.Vertices()[static_cast<size_t>(v)];
        // Pixel rows grow downwards, so latitude is subtracted to put north at the top.
        return PointF{float(margin + (x.relLon - minLon) * scale), float(size - margin - (x.relLat - minLat) * scale)};
    };
    Bitmap bitmap(size, size, PixelFormat::Rgb32);
    {
        // The inner block ends the Graphics before the bitmap is saved.
        Graphics g(bitmap);
        g.SetSmoothingMode(SmoothingMode::AntiAlias);
        g.Clear(0xFFFFFFFF);
        const ARGB colours[] = {0xC04080E0, 0xC0E0A040, 0xC060C060, 0xC0C060C0};
        size_t k = 0;
        for (const vc::CPolygon::CPiece& piece : pieces) {
            std::vector<PointF> points;
            for (int32_t v : piece.vertices)
                points.push_back(at(v));
            g.FillPolygon(SolidBrush(colours[k++ % 4]), points.data(), static_cast<int>(points.size()));
            g.DrawPolygon(Pen(0xFF808080, 1.0f), points.data(), static_cast<int>(points.size()));
        }
        // Drawn last, so that the black outlines lie over the pieces' grey edges.
        for (const std::vector<int32_t>& outline : outlines) {
            std::vector<PointF> points;
            for (int32_t v : outline)
                points.push_back(at(v));
            g.DrawPolygon(Pen(0xFF000000, 1.5f), points.data(), static_cast<int>(points.size()));
        }
    }
    const std::filesystem::path folder = std::filesystem::path(QV_BINARY_DIR) / "vc_pictures";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / (name + ".png")).string();
    return bitmap.SavePng(path) == Status::Ok ? path : std::string();
}

} // namespace vctest
