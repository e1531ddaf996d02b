// Pictures of what the views draw, for looking at and for a tolerant
// comparison with kept reference images: a change that moves lines or
// areas shows as differing pixels. Each picture is written under the build
// folder; QV_UPDATE_PICTURES=1 also writes it over its reference in the
// source tree (look at it before committing).
#pragma once

#include <geo/PixelPolyLines.h>
#include <geo/PixelPolygons.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Pen.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace vctest {

class CViewPicture {
public:
    CViewPicture(int width, int height, plat::gdi::ARGB background = 0xFFFFFFFF)
        : m_bitmap(width, height, plat::gdi::PixelFormat::Argb32)
    {
        m_graphics = std::make_unique<plat::gdi::Graphics>(m_bitmap);
        m_graphics->SetSmoothingMode(plat::gdi::SmoothingMode::AntiAlias);
        m_graphics->Clear(background);
    }

    plat::gdi::Graphics& Graphics() { return *m_graphics; }

    void Fill(const CPixelPolygons& polygons, plat::gdi::ARGB colour)
    {
        polygons.Fill(*m_graphics, plat::gdi::SolidBrush(colour));
    }
    void Draw(const geo::CPixelPolyLines& lines, plat::gdi::ARGB colour, float width = 1.0f)
    {
        lines.Draw(*m_graphics, plat::gdi::Pen(colour, width));
    }

    // Writes the picture and compares it with its reference: the share of
    // pixels differing by more than 48 in some channel. Returns -1 when
    // there is no reference to compare with.
    double WriteAndCompare(const std::string& name)
    {
        m_graphics.reset();
        const std::filesystem::path built = std::filesystem::path(QV_BINARY_DIR) / "pictures" / "vc";
        std::filesystem::create_directories(built);
        m_bitmap.SavePng((built / (name + ".png")).string());
        const std::filesystem::path reference = std::filesystem::path(QV_TEST_SOURCE_DIR) / "pictures" / (name + ".png");
        const char* update = std::getenv("QV_UPDATE_PICTURES");
        if (update != nullptr && std::string(update) == "1")
            m_bitmap.SavePng(reference.string());
        plat::gdi::Status status = plat::gdi::Status::Ok;
        const std::unique_ptr<plat::gdi::Bitmap> kept = plat::gdi::Bitmap::FromFile(reference.string(), status);
        if (!kept || kept->Width() != m_bitmap.Width() || kept->Height() != m_bitmap.Height())
            return -1.0;
        long differing = 0;
        for (int y = 0; y < m_bitmap.Height(); ++y) {
            for (int x = 0; x < m_bitmap.Width(); ++x) {
                plat::gdi::ARGB a = 0, b = 0;
                m_bitmap.GetPixel(x, y, a);
                kept->GetPixel(x, y, b);
                for (int shift = 0; shift < 32; shift += 8) {
                    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 48) {
                        ++differing;
                        break;
                    }
                }
            }
        }
        return double(differing) / (double(m_bitmap.Width()) * m_bitmap.Height());
    }

private:
    plat::gdi::Bitmap m_bitmap;
    std::unique_ptr<plat::gdi::Graphics> m_graphics;
};

} // namespace vctest
