// Draws densified rhumb outlines on a Mercator picture (x longitude,
// y isometric latitude) and writes it as PNG under the build folder, so
// that a person can look at what the tests computed.
#pragma once

#include <geo/GeoArea_Rhumb.h>

#include <plat/gdi/Brush.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Pen.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class CRhumbAreaPicture {
public:
    // The picture shows the rectangle lonW..lonE, latS..latN.
    CRhumbAreaPicture(int width, int height, double latN, double latS, double lonE, double lonW)
        : m_dc(plat::gdi::DeviceContext::CreateImage(width, height)), m_lonW(lonW), m_lonE(lonE)
    {
        m_psiN = geo::IsometricLatOf(latN);
        m_psiS = geo::IsometricLatOf(latS);
        m_graphics = std::make_unique<plat::gdi::Graphics>(*m_dc);
        m_graphics->SetSmoothingMode(plat::gdi::SmoothingMode::AntiAlias);
        m_graphics->Clear(0xFFFFFFFF);
    }

    plat::gdi::PointF ToPixel(const pvc::CGeoPoint& p) const
    {
        double lon = p.Lon();
        if (m_lonE < m_lonW && lon < m_lonW)
            lon += 360.0;   // a picture across the 180th meridian
        const double east = m_lonE < m_lonW ? m_lonE + 360.0 : m_lonE;
        const double x = (lon - m_lonW) / (east - m_lonW) * m_dc->Width();
        const double y = (m_psiN - p.Lat(pvc::LatitudeKinds::Isometric)) / (m_psiN - m_psiS) * m_dc->Height();
        return {static_cast<float>(x), static_cast<float>(y)};
    }

    // A closed ring of points.
    void Ring(const std::vector<pvc::CGeoPoint>& points, plat::gdi::ARGB colour, float width = 2.0f)
    {
        std::vector<plat::gdi::PointF> px;
        for (const auto& p : points)
            px.push_back(ToPixel(p));
        if (px.size() > 1)
            m_graphics->DrawPolygon(plat::gdi::Pen(colour, width), px.data(), static_cast<int>(px.size()));
    }

    void Area(const geo::CGeoArea_Rhumb& area, double resolution, plat::gdi::ARGB colour, float width = 2.0f)
    {
        std::vector<pvc::CGeoPoint> points;
        area.OutlinePoints(points, pvc::CDistance::Metres(resolution));
        Ring(points, colour, width);
    }

    void Dot(const pvc::CGeoPoint& p, plat::gdi::ARGB colour)
    {
        const plat::gdi::PointF c = ToPixel(p);
        m_graphics->FillEllipse(plat::gdi::SolidBrush(colour), {c.X - 3.0f, c.Y - 3.0f, 6.0f, 6.0f});
    }

    // The colour at a pixel after drawing so far.
    plat::gdi::ARGB PixelAt(const plat::gdi::PointF& p)
    {
        m_graphics.reset();
        std::unique_ptr<plat::gdi::Bitmap> snap = m_dc->Snapshot();
        m_graphics = std::make_unique<plat::gdi::Graphics>(*m_dc);
        m_graphics->SetSmoothingMode(plat::gdi::SmoothingMode::AntiAlias);
        plat::gdi::ARGB colour = 0;
        snap->GetPixel(std::clamp(static_cast<int>(p.X), 0, m_dc->Width() - 1),
                       std::clamp(static_cast<int>(p.Y), 0, m_dc->Height() - 1), colour);
        return colour;
    }

    // Writes the picture as PNG; true when it was written.
    bool Save(const std::string& fileName)
    {
        m_graphics.reset();
        std::unique_ptr<plat::gdi::Bitmap> snap = m_dc->Snapshot();
        const std::string path = std::string(QV_BINARY_DIR).append("/").append(fileName);
        auto png = plat::gdi::DeviceContext::CreatePng(path, m_dc->Width(), m_dc->Height());
        {
            plat::gdi::Graphics g(*png);
            g.DrawImage(*snap, 0, 0, m_dc->Width(), m_dc->Height());
        }
        return png->Close() == plat::gdi::Status::Ok;
    }

private:
    std::unique_ptr<plat::gdi::DeviceContext> m_dc;
    std::unique_ptr<plat::gdi::Graphics> m_graphics;
    double m_psiN = 0.0, m_psiS = 0.0;
    double m_lonW, m_lonE;
};
