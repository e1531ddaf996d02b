// A chart creator for tests that answers only the image size, the pixels
// and the linear reference.
#pragma once

#include <ras/ArcCreate.h>

#include <string>
#include <utility>

namespace rastest {

// A creator that answers only the image size, the pixels and the linear
// reference: a two-colour image of one-pixel lines, a block of "text" and a
// checkerboard.
class CMinimalChart : public ras::CArcCreate {
public:
    CMinimalChart(const std::wstring& name, std::wstring folder) : CArcCreate(name), m_folder(std::move(folder)) {}

    void GetImageSize(int32_t& w, int32_t& h) override
    {
        w = width;
        h = height;
    }
    int GetPixel(int32_t x, int32_t y, bool full) override
    {
        if (!full) {
            x *= 6;
            y *= 6;
        }
        if (x % 97 == 0 || y % 61 == 0)
            return 0;   // one-pixel lines
        if (x > 200 && x < 260 && y > 40 && y < 52)
            return ((x / 3 + y / 4) % 3 == 0) ? 0 : 1;   // text-like strokes
        if (x > 300 && y > 200)
            return (x + y) % 2;   // checkerboard
        return 1;
    }
    void GetLinearReference(int, int, pvc::CGeoPoint& position, double& rotation, double& scale) override
    {
        CArcCreate::GetLinearReference(0, 0, position, rotation, scale);
        position = reference;
        rotation = 0.0;
    }
    bool GetOutputFolder(std::wstring& folder, const std::wstring&) override
    {
        folder = m_folder;
        return true;
    }

    int32_t width = 500;
    int32_t height = 300;
    pvc::CGeoPoint reference = [] {
        pvc::CGeoPoint p;
        p.Set(50.5, -1.25);
        return p;
    }();
    std::wstring m_folder;
};

} // namespace rastest
