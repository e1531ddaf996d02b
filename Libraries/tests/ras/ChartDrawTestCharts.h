// The chart the drawing tests draw: 1100 x 760 pixels (9 x 6 tiles, the last
// column 76 and the last row 120 pixels of image) of sea and land colour
// fields, one-pixel black lines every 100 pixels, a block of text-like
// strokes, a red field, and a WGS84 inset panel; the chart picture ends in a
// dark-grey margin of 6 pixels, and the writer pads the tiles with black.
// Also: hand-made update tiles and the chart's colours through its palettes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <dag/HorizontalDatumIdentity.h>
#include <pvc/DateTime.h>
#include <ras/StubFileChartData.h>

#include <qvtest/ras/MinimalChart.h>

namespace rastest {

class CDrawTestChart : public CMinimalChart {
public:
    enum Colour : int { Black, White, Grey, Red, Sea, Land, Green, ColourCount };
    static constexpr int32_t kWidth = 1100;
    static constexpr int32_t kHeight = 760;
    static constexpr int32_t kPictureWidth = 1094;   // then the dark-grey margin
    static constexpr int32_t kPictureHeight = 754;
    // The inset panel (panel 257), in full-size pixels.
    static constexpr int32_t kInsetLeft = 700, kInsetTop = 450, kInsetRight = 1000, kInsetBottom = 700;

    CDrawTestChart(const std::wstring& name, std::wstring folder) : CMinimalChart(name, std::move(folder))
    {
        width = kWidth;
        height = kHeight;
    }

    // Windows colour values 0x00BBGGRR.
    static std::vector<uint32_t> DayColours()
    {
        return {0x000000, 0xFFFFFF, 0x282828, 0x1E1EDC, 0xF0D2AA, 0x8CDCFA, 0x96DC96};
    }
    static std::vector<uint32_t> NightColours()
    {
        std::vector<uint32_t> c = DayColours();
        for (size_t i = 1; i < c.size(); ++i)
            if (i != Grey)
                c[i] = (c[i] >> 2) & 0x3F3F3F;
        return c;
    }
    static uint32_t Rgb(uint32_t colour) { return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF); }

    void GetDayPalette(std::vector<uint32_t>& c) override { c = DayColours(); }
    void GetDuskPalette(std::vector<uint32_t>& c) override { c = NightColours(); }
    void GetNightPalette(std::vector<uint32_t>& c) override { c = NightColours(); }
    int GetPixel(int32_t x, int32_t y, bool full) override
    {
        if (!full) {
            x *= 6;
            y *= 6;
        }
        return Pixel(x, y);
    }
    static int Pixel(int32_t x, int32_t y)
    {
        if (x >= kPictureWidth || y >= kPictureHeight)
            return Grey;
        if (x >= kInsetLeft && x < kInsetRight && y >= kInsetTop && y < kInsetBottom) {
            if (x == kInsetLeft || x == kInsetRight - 1 || y == kInsetTop || y == kInsetBottom - 1 || y == 575)
                return Black;
            return Green;
        }
        if (x % 100 == 50 || y % 100 == 50)
            return Black;
        if (x >= 120 && x < 420 && y >= 60 && y < 76)
            return (x / 3 + y / 4) % 3 == 0 ? Black : White;
        if (x >= 600 && x < 680 && y >= 100 && y < 260)
            return Red;
        return x < 500 ? Sea : Land;
    }

    void GetSubPanelCounts(std::vector<int32_t>& counts) override { counts = {1, 1}; }
    void GetPanelOutline(int panel, int subPanel, std::vector<plat::gdi::Point>& o) override
    {
        if (panel == 0)
            return CArcCreate::GetPanelOutline(panel, subPanel, o);
        o = {{kInsetLeft, kInsetTop}, {kInsetRight, kInsetTop}, {kInsetRight, kInsetBottom}, {kInsetLeft, kInsetBottom}};
    }
    dag::CHorDatumID GetHorizontalDatum(int panel, int subPanel) override
    {
        return panel == 1 ? dag::FindHorDatumIdentity(L"WGE") : CArcCreate::GetHorizontalDatum(panel, subPanel);
    }
    std::wstring GetTitle() override { return L"Drawing test chart"; }
};

// Takes the image size the writer records out of a chart's stub data, as an
// ARCS chart has none: the drawing then measures the image by its margin.
inline void ForgetRecordedImageSize(const std::wstring& container)
{
    ras::CStubFileChartData stub(container);
    stub.m_reservedBytes.fill(0);
    stub.StoreToContainer(container);
}

// The code of a tile of one colour in the writer's coding (a colour byte is
// one pixel, colour + colour count a run whose count byte follows).
inline std::vector<uint8_t> SolidTileCode(uint8_t colour, uint8_t colourCount)
{
    std::vector<uint8_t> code;
    for (int i = 0; i < 129; ++i) { // 129 runs of 127 and one pixel
        code.push_back(static_cast<uint8_t>(colour + colourCount));
        code.push_back(257 - 127);
    }
    code.push_back(colour);
    return code;
}

// Solid tiles of one colour each at (column, row): their records one after
// the other in data, an 8-byte index entry each (column, row, 16-bit
// length, 32-bit offset) in index; no checksums.
inline void SolidTileRecords(const std::vector<std::pair<int, int>>& tiles, uint8_t colour, uint8_t colourCount,
                             std::vector<uint8_t>& data, std::vector<uint8_t>& index)
{
    for (const auto& [column, row] : tiles) {
        const std::vector<uint8_t> code = SolidTileCode(colour, colourCount);
        const auto offset = static_cast<uint32_t>(data.size());
        const auto length = static_cast<uint16_t>(code.size());
        index.insert(index.end(), {static_cast<uint8_t>(column), static_cast<uint8_t>(row),
                                   static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                                   static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8),
                                   static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 24)});
        data.insert(data.end(), code.begin(), code.end());
    }
}

// Update tiles of one colour each at (column, row) of the full-size raster,
// written beside the chart's base tiles, and a correction date in the stub.
inline void AddUpdateTiles(const std::wstring& folder, const std::wstring& chart,
                           const std::vector<std::pair<int, int>>& tiles, uint8_t colour, uint8_t colourCount)
{
    std::vector<uint8_t> data;
    std::vector<uint8_t> index;
    SolidTileRecords(tiles, colour, colourCount, data, index);
    PutContainerEntry(folder + chart + L".upr", data);
    PutContainerEntry(folder + chart + L".upi", index);
    const std::wstring container = folder + chart + L".ras";
    ras::CStubFileChartData stub(container);
    stub.m_latestCorrectionDate = pvc::CDateTime::FromUtcFields(2024, 5, 17);
    stub.StoreToContainer(container);
}

} // namespace rastest
