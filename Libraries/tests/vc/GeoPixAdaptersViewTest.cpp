// The adapters projected through the cylindrical and Mercator views: the
// closed edge of the S-58 cell that spans the 180th meridian, as a face and
// as a line, drawn into a PNG under the build folder.
#include "TopologyTestSupport.h"

#include <vc/GeoPix_Cyl.h>
#include <vc/GeoPix_Edge_Line.h>
#include <vc/GeoPix_Face_Area.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <geo/PixelPolyLines.h>
#include <geo/PixelPolygons.h>

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Pen.h>

#include <pvc/GeoPoint.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using vctest::Deg;

TEST(GeoPixAdaptersView, EdgeAndFaceAcrossThe180thMeridian)
{
    pvc::CGeoPos nodePos;
    std::vector<pvc::CGeoPos> interior = vctest::ReadAa3mspanEdge(nodePos);
    vc::CNode* node = new vc::CNode(nodePos);
    vc::CRefPtr<vc::CEdge> ring(new vc::CEdge(std::move(interior), node, node));
    vc::CRefPtr<vc::CFace> face = vctest::MakeRingFace(ring);
    vc::CRefPtr<vc::CEdge> equator = vctest::MakeEdge({Deg(0, 174), Deg(0.5, 179), Deg(-0.5, -179), Deg(0, -174)});

    for (const bool mercator : {false, true}) {
        SCOPED_TRACE(mercator ? "Mercator" : "cylindrical");
        std::unique_ptr<vc::CGeoPix_Cylindrical> view;
        if (mercator)
            view = std::make_unique<vc::CGeoPix_MercatorWGS84>();
        else
            view = std::make_unique<vc::CGeoPix_Cyl>();
        const int width = 800, height = 400;
        view->SetSize(plat::gdi::Size{width, height});
        view->SetPosition(pvc::CGeoPoint(0, 180), plat::gdi::Point{-1, -1});
        // About 16 degrees across 800 pixels.
        view->SetDisplayScale(static_cast<uint32_t>(16.0 / width * 60 * 1852 / 0.0002), plat::gdi::Point{-1, -1});

        CPixelPolygons polygons;
        geo::CPixelPolyLines outline;
        vc::CGeoPix_Face_Area area(*face);
        ASSERT_TRUE(view->ProjectVectorChartAreaWithEdges(polygons, outline, area));
        geo::CPixelPolyLines lines;
        vc::CGeoPix_Edge_Line line(*equator);
        ASSERT_TRUE(view->ProjectVectorChartLine(lines, line));

        // One piece around the view's centre, six degrees wide (300 pixels),
        // and the line from 174 E to 174 W across the whole middle.
        const plat::gdi::Rect box = polygons.BoundingRect();
        EXPECT_NEAR(box.X + box.Width / 2.0, width / 2.0, 2);
        EXPECT_NEAR(box.Width, 300, 3);
        const plat::gdi::RectF span = lines.BoundingRect();
        EXPECT_NEAR(span.X, 100, 2);
        EXPECT_NEAR(span.X + span.Width, 700, 2);

        plat::gdi::Bitmap bitmap(width, height, plat::gdi::PixelFormat::Rgb32);
        {
            plat::gdi::Graphics g(bitmap);
            g.Clear(0xFFFFFFFF);
            polygons.Fill(g, plat::gdi::SolidBrush(0xFF80B0E0));
            outline.Draw(g, plat::gdi::Pen(0xFF000000, 2.0f));
            lines.Draw(g, plat::gdi::Pen(0xFFC03030, 2.0f));
        }
        const std::filesystem::path folder = std::filesystem::path(QV_BINARY_DIR) / "vc_pictures";
        std::filesystem::create_directories(folder);
        const std::string path = (folder / (mercator ? "aa3mspan_mercator.png" : "aa3mspan_cyl.png")).string();
        EXPECT_EQ(bitmap.SavePng(path), plat::gdi::Status::Ok);
    }
}

} // namespace
