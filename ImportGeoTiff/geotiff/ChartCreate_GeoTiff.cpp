/*
 * Turns the panel images into one chart, all within the constructor. A first loop gives each panel
 * its reduced tiles and pixel buffer; the base class then places, frames and georeferences the
 * panels, and Create() runs the writer, which asks back through the hooks below. Those hooks share
 * m_inputPanels and m_chartPalette: BuildPalette fills the palette from the tiles, and
 * GetSourcePixelIndex answers from the buffers. Size, outlines and scales exist only once their
 * step of the constructor has run, so its order matters.
 */
#include "geotiff/ChartCreate_GeoTiff.h"

#include "geotiff/BuildPalette.h"
#include "geotiff/CreateBufferGeoTiff.h"
#include "geotiff/GeoTiffTiles.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/ProgressMonitor.h>

#include <plat/MfcException.h>

#include <algorithm>

namespace ras {

namespace {

const wchar_t* const kChartCreateGeoTiffSource = L"ChartCreate_GeoTiff.cpp";
constexpr int kCreateRefusedLine = 120;
constexpr int kCreateReadingImageLine = 40;

// The refusal text in the constructor spells out 128 as well, so the two change together.
constexpr int32_t kChartWriterMaximumColours = 128;

// Right and bottom are exclusive: a rectangle from 0 to 100 holds column 99 but not 100, so two
// panels that merely touch never claim the same pixel.
bool ContainsPixel(const plat::gdi::RectL& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

CChartCreate_GeoTiff::CChartCreate_GeoTiff(qvx::CProgressMonitor& monitor, const std::wstring& chartName,
                                           const std::wstring& outputFolder, const std::vector<CGeoTiffPanel>& panels,
                                           int32_t maximumDpi)
    : CChartCreate_GeoTiffBase(chartName), m_outputFolder(outputFolder), m_name(chartName), m_monitor(monitor)
{
    // The images, reduced, with their buffers.
    for (const CGeoTiffPanel& panel : panels) {
        // A chart may be made of several images: a refusal names its own.
        env::CContextScope reading(L"Reading " + panel.m_path, L"", kChartCreateGeoTiffSource, kCreateReadingImageLine);
        CInputPanel input;
        input.panel = panel;
        input.tiles = std::make_shared<CGeoTiffTiles>(panel.m_path, maximumDpi);
        // The buffer is handed the palette before BuildPalette has filled it; that happens later,
        // during Create().
        input.buffer = std::make_shared<CCreateBufferGeoTiff>(input.tiles, m_chartPalette);
        m_inputPanels.push_back(std::move(input));
    }

    // Placement on the sheet, then in the chart frame.
    std::vector<SPanelPlacement*> placements;
    for (CInputPanel& input : m_inputPanels) {
        const auto tiles = input.tiles;
        const auto buffer = input.buffer;
        static_cast<SPanelPlacement&>(input) =
            PlaceOnSheet(input.panel, tiles->GetReduction(), buffer->GetContentRect());
        // These pointers into m_inputPanels hold because the vector no longer grows after the loop
        // above.
        placements.push_back(&input);
    }
    const plat::gdi::Size size = FrameChart(placements);
    m_width = size.Width;
    m_height = size.Height;

    std::vector<const SPanelPlacement*> placed(placements.begin(), placements.end());
    // Calls back into GetPanelReduction, so it needs m_inputPanels filled and cannot move into the
    // base constructor, where this class's overrides are not yet in force.
    SetUpCoordinateSystems(placed);

    if (!Create()) {
        // Our hooks never decline: the writer refused the palette or an
        // outline.
        const std::wstring reason =
            m_palette.size() > static_cast<size_t>(kChartWriterMaximumColours)
                ? env::FormatNamedValue(L"colours", std::to_wstring(m_palette.size())) + L" more than 128"
                : L"a panel outline gives no usable area";
        throw env::CExceptionUser(L"Chart writer refused the chart", reason, kChartCreateGeoTiffSource,
                                  kCreateRefusedLine);
    }
}

CChartCreate_GeoTiff::~CChartCreate_GeoTiff() = default;

void CChartCreate_GeoTiff::GetImageSize(int32_t& width, int32_t& height)
{
    width = m_width;
    height = m_height;
}

void CChartCreate_GeoTiff::GetPanelOutline(int panel, int subPanel, std::vector<plat::gdi::Point>& outline)
{
    if (panel < 0 || static_cast<size_t>(panel) >= m_inputPanels.size())
        throw plat::mfc::CInvalidArgException();
    // The scale comes from the output panel, so this works only after SetUpCoordinateSystems.
    outline = SplitOutline(m_inputPanels[static_cast<size_t>(panel)].outline, GetScale(panel, subPanel));
}

std::wstring CChartCreate_GeoTiff::GetTitle()
{
    return L"Generated from GeoTIFF";
}

void CChartCreate_GeoTiff::GetSubPanelCounts(std::vector<int32_t>& counts)
{
    counts.assign(m_inputPanels.size(), 1);
}

bool CChartCreate_GeoTiff::GetOutputFolder(std::wstring& folder, const std::wstring& /*chartName*/)
{
    folder = m_outputFolder;
    return true;
}

int32_t CChartCreate_GeoTiff::PaletteSteps() const
{
    int32_t steps = 0;
    for (const CInputPanel& input : m_inputPanels)
        steps += input.tiles->GetTilesAcross() * input.tiles->GetTilesDown();
    return steps;
}

void CChartCreate_GeoTiff::StartProgress(int steps, const std::wstring& chartName)
{
    // The palette's tiles count first and the writer's steps after them: with 16 palette tiles and
    // 100 writer steps the total is 116, and OnTileWritten(5) sets 21.
    m_monitor.Start(steps + PaletteSteps(), L"Working hard generating " + chartName + L"..");
}

bool CChartCreate_GeoTiff::OnTileWritten(int32_t tileCount)
{
    m_monitor.SetProgress(true, tileCount + PaletteSteps());
    return true;
}

void CChartCreate_GeoTiff::ProgressStep()
{
    m_monitor.Step(true);
}

int CChartCreate_GeoTiff::GetSourcePixelIndex(int32_t x, int32_t y, int32_t dx, int32_t dy)
{
    // Searched from the last panel to the first, so a later panel covers an earlier one where they
    // overlap. The offset leads from chart to image pixel: for an image that starts at chart
    // column 300 offsetX is -300, and chart column 310 reads image column 10.
    for (auto it = m_inputPanels.rbegin(); it != m_inputPanels.rend(); ++it)
        if (ContainsPixel(it->visible, x, y))
            return it->buffer->GetIndex(x + it->offsetX, y + it->offsetY, dx, dy);
    // A gap between panels lies outside every outline: it takes white.
    return m_chartPalette.GetWhiteIndex();
}

void CChartCreate_GeoTiff::BuildPalette()
{
    std::vector<std::shared_ptr<CGeoTiffTiles>> tiles;
    for (const CInputPanel& input : m_inputPanels)
        tiles.push_back(input.tiles);
    std::vector<uint32_t> fixed;
    // Qualified because the plain name would find the base's GetDayPalette, which calls this
    // method and would recurse without end.
    CArcCreate::GetDayPalette(fixed);
    ras::BuildPalette(tiles, fixed, m_chartPalette, m_monitor);
}

void CChartCreate_GeoTiff::CopyPalette(std::vector<uint32_t>& colours)
{
    m_chartPalette.GetColours(colours);
}

int32_t CChartCreate_GeoTiff::GetPanelReduction(int panel)
{
    if (panel < 0 || static_cast<size_t>(panel) >= m_inputPanels.size())
        throw plat::mfc::CInvalidArgException();
    return m_inputPanels[static_cast<size_t>(panel)].tiles->GetReduction();
}

} // namespace ras
