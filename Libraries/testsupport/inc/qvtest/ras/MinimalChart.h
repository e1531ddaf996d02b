// Chart creators made up for tests, benchmarks and the demonstration, and
// the entries of chart containers.
#pragma once

#include <ras/ArcCreate.h>
#include <ras/ArcMultiFile.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rastest {

// A chart made up for tests, benchmarks and the demonstration: an image of
// the given size whose pixels come from a function of the full-resolution
// position (the overview's pixels are scaled up by the overview reduction),
// placed by linear georeferencing at `reference` with no rotation (and at
// `scale` when above 0, else the writer's default), written into `m_folder`
// (empty: the writer's default choice), with `dayPalette` when not empty.
class CSyntheticChart : public ras::CArcCreate {
public:
    using PixelFunction = std::function<int(int32_t x, int32_t y)>;

    CSyntheticChart(const std::wstring& name, int32_t w, int32_t h, PixelFunction pixels, std::wstring folder = {})
        : CArcCreate(name), width(w), height(h), m_folder(std::move(folder)), m_pixels(std::move(pixels))
    {
    }

    void GetImageSize(int32_t& w, int32_t& h) override
    {
        w = width;
        h = height;
    }
    int GetPixel(int32_t x, int32_t y, bool full) override
    {
        if (!full) {
            x *= GetOverviewReduction();
            y *= GetOverviewReduction();
        }
        return m_pixels(x, y);
    }
    void GetDayPalette(std::vector<uint32_t>& colours) override
    {
        if (dayPalette.empty())
            CArcCreate::GetDayPalette(colours);
        else
            colours = dayPalette;
    }
    std::wstring GetTitle() override { return title; }
    void GetLinearReference(int, int, pvc::CGeoPoint& position, double& rotation, double& scale) override
    {
        CArcCreate::GetLinearReference(0, 0, position, rotation, scale);
        position = reference;
        rotation = 0.0;
        if (m_scale > 0)
            scale = m_scale;
    }
    bool GetOutputFolder(std::wstring& folder, const std::wstring& chartName) override
    {
        if (m_folder.empty())
            return CArcCreate::GetOutputFolder(folder, chartName);
        folder = m_folder;
        return true;
    }

    static pvc::CGeoPoint Position(double lat, double lon)
    {
        pvc::CGeoPoint p;
        p.Set(lat, lon);
        return p;
    }

    int32_t width;
    int32_t height;
    pvc::CGeoPoint reference = Position(50.5, -1.25);
    double m_scale = 0;
    std::wstring title;
    std::vector<uint32_t> dayPalette;
    std::wstring m_folder;

private:
    PixelFunction m_pixels;
};

// The tests' chart: a two-colour image of one-pixel lines, a block of
// "text" and a checkerboard.
class CMinimalChart : public CSyntheticChart {
public:
    CMinimalChart(const std::wstring& name, std::wstring folder)
        : CSyntheticChart(name, 500, 300, &Pixel, std::move(folder))
    {
    }

    static int Pixel(int32_t x, int32_t y)
    {
        if (x % 97 == 0 || y % 61 == 0)
            return 0;   // one-pixel lines
        if (x > 200 && x < 260 && y > 40 && y < 52)
            return ((x / 3 + y / 4) % 3 == 0) ? 0 : 1;   // text-like strokes
        if (x > 300 && y > 200)
            return (x + y) % 2;   // checkerboard
        return 1;
    }
};

// A minimal chart at a chosen place, turned by a chosen angle; with
// nativeOnly its polynomials are the chart's native ones only, so its panel
// takes a manual WGS84 shift.
class CPlacedChart : public CMinimalChart {
public:
    CPlacedChart(const std::wstring& name, const std::wstring& folder, double lat, double lon, double rotation,
                 bool nativeOnly)
        : CMinimalChart(name, folder), m_rotation(rotation), m_nativeOnly(nativeOnly)
    {
        reference.Set(lat, lon);
    }
    void GetLinearReference(int panel, int subPanel, pvc::CGeoPoint& position, double& rotation,
                            double& scale) override
    {
        CMinimalChart::GetLinearReference(panel, subPanel, position, rotation, scale);
        rotation = m_rotation;
    }
    void GetPolynomials(int panel, int subPanel, ras::CArcPolyCoef& pixelToGeo, ras::CArcPolyCoef& geoToPixel) override
    {
        if (!m_nativeOnly)
            CMinimalChart::GetPolynomials(panel, subPanel, pixelToGeo, geoToPixel);
    }
    void GetNativePolynomials(int panel, int subPanel, ras::CArcPolyCoef& pixelToGeo,
                              ras::CArcPolyCoef& geoToPixel) override
    {
        if (m_nativeOnly)
            CMinimalChart::GetPolynomials(panel, subPanel, pixelToGeo, geoToPixel);
    }

private:
    double m_rotation;
    bool m_nativeOnly;
};

// Every entry of a container by name.
inline std::map<std::wstring, std::vector<uint8_t>> ContainerEntries(const std::wstring& containerPath)
{
    ras::CArcMultiFile container(containerPath, ras::CMultiFile::modeRead | ras::CMultiFile::shareDenyWrite, false);
    ras::CMultiFile::CDirIterator it(container);
    std::map<std::wstring, std::vector<uint8_t>> entries;
    while (it.Next())
        entries[it.GetName()] = it.GetData();
    return entries;
}

// The entry a chart file name maps to, written or read whole.
inline void PutContainerEntry(const std::wstring& name, const std::vector<uint8_t>& bytes)
{
    ras::CArcMultiFile entry(name,
                             ras::CMultiFile::modeCreate | ras::CMultiFile::shareExclusive | ras::CMultiFile::modeReadWrite,
                             false);
    if (!bytes.empty())
        entry.Write(bytes.data(), bytes.size());
    entry.Close();
}

inline std::vector<uint8_t> ContainerEntryBytes(const std::wstring& name)
{
    ras::CArcMultiFile entry(name, ras::CMultiFile::modeRead | ras::CMultiFile::shareDenyWrite, false);
    std::vector<uint8_t> bytes(static_cast<size_t>(entry.GetLength()));
    entry.Read(bytes.data(), bytes.size());
    return bytes;
}

} // namespace rastest
