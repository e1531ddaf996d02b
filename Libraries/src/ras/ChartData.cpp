/*
 * Opens one raster chart file and keeps in memory what its users need: palette bytes, drawing data
 * at full and overview size, updated areas, panel geometry and panel notes. The constructor passes
 * the container path to DoOpenChart, which reads and checks in a fixed order and throws at the
 * first problem, so an object that exists has passed every check. Later steps build on earlier
 * ones: the overview factor is needed to scale the update rectangles, and the panel files must
 * agree with the stub's panel list before both are walked together. The const methods then answer
 * from this loaded state.
 */
#include <ras/ChartData.h>

#include <filesystem>
#include <system_error>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/MfcException.h>
#include <plat/Text.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Pen.h>
#include <pvc/GeoRect.h>
#include <ras/ArcMultiFile.h>
#include <ras/ArcPanelHdr.h>
#include <ras/ChartHeader.h>
#include <ras/NativeFormat.h>
#include <ras/StubFilePanelData.h>
#include <vc/DisplayColour.h>

#include "SwitchFileReading.h"

namespace ras {

namespace {

constexpr const wchar_t* kChartDataSource = L"ChartData";
constexpr const wchar_t* kChartDataInconsistent = L"Internal inconsistency in the chart data";
constexpr int32_t kChartDataFrameColour = 1;

// Polynomial slots of a sub-panel.
constexpr int kNativeGeoToPixel = 0;
constexpr int kNativePixelToGeo = 1;
constexpr int kWgs84GeoToPixel = 2;
constexpr int kWgs84PixelToGeo = 3;

// The line argument is just a number stored with the error, so that failures sharing one text,
// such as the inconsistency message, can still be told apart.
[[noreturn]] void ChartDataFail(const wchar_t* problem, const std::wstring& detail, int line)
{
    throw env::CExceptionUser(problem, detail, kChartDataSource, line);
}

// Tries to open the tile file and its index in turn and throws with the name of the first one that
// cannot be opened. The chart is thus refused before any drawing data is built from half a pair.
void ChartDataRequirePair(const CChartHeader& header, int dataKind, int indexKind)
{
    for (const int kind : {dataKind, indexKind}) {
        const std::wstring name = header.InternalFileName(kind, -1);
        if (!CArcIDRec::CSwitchFile::TryOpen(name, header.m_inContainer))
            throw env::CExceptionUser(L"An internal file is missing", name, L"ChartHeader", 170);
    }
}

bool ChartDataEntryExists(const std::wstring& name)
{
    plat::fs::CFileStatus status;
    return CArcMultiFile::EntryExists(name, status);
}

std::vector<plat::gdi::Point> ChartDataPixels(const std::vector<CScnsVertex>& outline)
{
    std::vector<plat::gdi::Point> points;
    points.reserve(outline.size());
    for (const CScnsVertex& v : outline)
        points.push_back({v.x, v.y});
    return points;
}

// Unites the rectangles spanned by the outline's edges. The remainder closes the ring: with 4
// vertices the last edge runs from vertex 3 back to vertex 0. An outline without vertices returns
// the rectangle as constructed.
pvc::CGeoRect ChartDataGeoRect(const std::vector<CScnsVertex>& outline)
{
    pvc::CGeoRect rect;
    for (size_t i = 0; i < outline.size(); ++i) {
        const pvc::CGeoRect edge =
            pvc::CGeoRect::FromPoints(outline[i].point, outline[(i + 1) % outline.size()].point);
        // The first edge replaces the empty start value instead of being united with it, so the
        // start value cannot stretch the result.
        rect = rect.IsEmpty() ? edge : rect.Union(edge);
    }
    return rect;
}

// The regions a sub-panel gives to one record: native, and WGS84 as its own
// polynomials, the native ones moved by the manual shift, or the native ones.
struct SChartDataRegions {
    SGeoPolyCell nativeGeo;
    SPixelPolyCell nativePixel;
    SGeoPolyCell wgsGeo;
    SPixelPolyCell wgsPixel;
};

// Computes the four regions of one sub-panel. The geographic regions carry the geo-to-pixel
// polynomials and the pixel regions the opposite ones, each next to the rectangle of its own input
// side. The choice of WGS84 polynomials must stay in step with ChartDataShiftStateOf, which
// reports the same three cases.
SChartDataRegions ChartDataRegionsOf(const CArcSubPanel& s, const CStubFilePanelData& panel)
{
    const qvx::CPlanePolygon polygon(ChartDataPixels(s.m_outline));
    const plat::gdi::RectL bounds = polygon.GetBounds();
    SChartDataRegions r;
    r.nativeGeo.rect = ChartDataGeoRect(s.m_outline);
    r.nativeGeo.block = s.m_polynomials[kNativeGeoToPixel].GetBlock();
    r.nativePixel.left = bounds.left;
    r.nativePixel.top = bounds.top;
    r.nativePixel.right = bounds.right;
    r.nativePixel.bottom = bounds.bottom;
    r.nativePixel.block = s.m_polynomials[kNativePixelToGeo].GetBlock();
    // Starting from copies covers the case without any shift. In the other cases just the
    // polynomial block is replaced, so the WGS84 regions keep the rectangles taken from the native
    // outline.
    r.wgsGeo = r.nativeGeo;
    r.wgsPixel = r.nativePixel;
    if (s.m_hasWgs84Polynomials) {
        r.wgsGeo.block = s.m_polynomials[kWgs84GeoToPixel].GetBlock();
        r.wgsPixel.block = s.m_polynomials[kWgs84PixelToGeo].GetBlock();
    } else if (panel.m_shiftIsSet) {
        // The polynomials work in units 3600 times smaller than the shift's own, so a shift of
        // 0.001 enters them as 3.6.
        const double lon = panel.m_manualShift.Lon() * 3600.0;
        const double lat = panel.m_manualShift.Lat() * 3600.0;
        r.wgsGeo.block = r.nativeGeo.block.ShiftInput(-lon, -lat);
        r.wgsPixel.block = r.nativePixel.block.ShiftOutput(-lon, -lat);
    }
    return r;
}

// The sub-panel's own WGS84 polynomials take precedence over a manual shift: a panel that has both
// reports ChartShift, and its manual shift is not used.
WGS84ShiftState ChartDataShiftStateOf(const CArcSubPanel& s, const CStubFilePanelData& panel)
{
    if (s.m_hasWgs84Polynomials)
        return ChartShift;
    return panel.m_shiftIsSet ? ManualShiftSet : NoShift;
}

// Splits the regions into four parallel lists, one for each map. A merged panel passes one region
// for each of its sub-panels, a plain one passes a single region, and both end up with the same
// kind of record.
void ChartDataBuildMaps(CChartPanelGeometry& record, const std::vector<SChartDataRegions>& regions)
{
    std::vector<SGeoPolyCell> nativeGeo, wgsGeo;
    std::vector<SPixelPolyCell> nativePixel, wgsPixel;
    for (const SChartDataRegions& r : regions) {
        nativeGeo.push_back(r.nativeGeo);
        wgsGeo.push_back(r.wgsGeo);
        nativePixel.push_back(r.nativePixel);
        wgsPixel.push_back(r.wgsPixel);
    }
    record.nativeGeoToPixel.Build(nativeGeo);
    record.nativePixelToGeo.Build(nativePixel);
    record.wgs84GeoToPixel.Build(wgsGeo);
    record.wgs84PixelToGeo.Build(wgsPixel);
}

void ChartDataDescribe(CChartPanelGeometry& record, const CArcSubPanel& s, const CStubFilePanelData& panel)
{
    record.shiftState = ChartDataShiftStateOf(s, panel);
    record.scale = s.m_scale;
    record.datum = dag::CHorDatumID::DescriptionList().Find(s.m_datumCode, s.m_datumCharacter);
}

// Returns a reference into the panel, so the panel must outlive its use. Without a merged outline
// this reads sub-panel 0, which must therefore exist.
const std::vector<CScnsVertex>& ChartDataPanelOutline(const CArcPanelHdr& panel)
{
    return panel.MergedOutline() ? panel.MergedOutline()->vertices : panel.SubPanel(0).m_outline;
}

// An outline needs at least 3 points to enclose an area. The count is tested first because the
// outline of an empty panel cannot be read. For an unmerged panel the first sub-panel decides for
// all of its sub-panels. Counting, record building and note reading in DoOpenChart all use this
// one test, which keeps their panel numbers in line.
bool ChartDataDisplayed(const CArcPanelHdr& panel)
{
    return panel.GetSubPanelCount() > 0 && ChartDataPanelOutline(panel).size() > 2;
}

} // namespace

CChartData::CChartData(const std::wstring& chartsFolder, const std::wstring& identifier)
{
    // The parts are simply joined, so the folder must end with its separator: "charts/" and "12"
    // give "charts/12.ras".
    const std::wstring containerPath = chartsFolder + identifier + L".ras";
    env::CContextScope scope(L"Opening chart " + identifier, containerPath, kChartDataSource, 53);
    DoOpenChart(containerPath);
}

CChartData::~CChartData() = default;

// The container stays owned by the chart, so the pointer is valid no longer than the chart is.
// Null means that no notes were loaded for this number.
const CPanelNoteContainer* CChartData::PanelNotes(int32_t panelNumber) const
{
    const auto it = m_panelNotes.find(panelNumber);
    return it == m_panelNotes.end() ? nullptr : it->second.get();
}

// Parses a new palette from the stored bytes at each call, so every caller owns a separate one and
// can change it freely. The two exception types caught here become null; others pass through.
std::unique_ptr<CArcPal> CChartData::CreatePalette() const
{
    try {
        CArcIDRec::CSwitchFile file(m_paletteBytes);
        return std::make_unique<CArcPal>(file);
    } catch (const plat::mfc::CException&) {
        return nullptr;
    } catch (const env::CExceptionUser&) {
        return nullptr;
    }
}

// Reads the stored bytes again from their start, because the palette is chosen from the file data
// and not from the colours the object holds at the moment. False tells the caller that the
// selection failed.
bool CChartData::ApplyPaletteSettings(CArcPal& palette, const SDisplayParams& params) const
{
    try {
        CArcIDRec::CSwitchFile file(m_paletteBytes);
        palette.SelectPalette(file, params);
        return true;
    } catch (const plat::mfc::CException&) {
        return false;
    } catch (const env::CExceptionUser&) {
        return false;
    }
}

// Works on a copy, so the stored rectangles keep their unmagnified size. A magnification of 256
// means 1:1: at 128 a left edge of 100 becomes 128 * 100 / 256 = 50. The product is formed in 64
// bits because it can exceed 32 bits before the division.
std::vector<plat::gdi::RectL> CChartData::UpdatedAreas(bool fullSize, int32_t magnification) const
{
    std::vector<plat::gdi::RectL> rects = fullSize ? m_fullUpdateRects : m_overviewUpdateRects;
    if (magnification != 256) {
        const auto scale = [magnification](int32_t v) {
            return static_cast<int32_t>(int64_t{magnification} * v / 256);
        };
        for (plat::gdi::RectL& r : rects)
            r = {scale(r.left), scale(r.top), scale(r.right), scale(r.bottom)};
    }
    return rects;
}

// Draws in the coordinates of the magnified image. For a rectangle from 10 to 20 the line runs
// from 10.5 to 19.5, so a pen one pixel wide covers pixels 10 and 19 and stays inside the area.
void CChartData::FrameUpdatedAreas(plat::gdi::Graphics& graphics, bool fullSize, int32_t magnification) const
{
    const std::vector<plat::gdi::RectL> rects = UpdatedAreas(fullSize, magnification);
    if (rects.empty())
        return;
    const plat::gdi::Pen pen(GetDisplayColourArgb(kChartDataFrameColour), 1.0f);
    for (const plat::gdi::RectL& r : rects) {
        if (r.IsEmpty())
            continue;
        // Along the centres of the rectangle's outermost pixels.
        graphics.DrawRectangle(pen, plat::gdi::RectF {static_cast<float>(r.left) + 0.5f, static_cast<float>(r.top) + 0.5f,
                                                      static_cast<float>(r.right - r.left - 1),
                                                      static_cast<float>(r.bottom - r.top - 1)});
    }
}

void CChartData::DoOpenChart(const std::wstring& containerPath)
{
    {
        // Open with retries first, so a short conflict with a writer passes.
        CArcMultiFile container(containerPath, CMultiFile::modeRead | CMultiFile::shareDenyWrite, true);
    }
    {
        env::CContextScope scope(L"Reading catalogue information", L"De-serializing CScnsChart", kChartDataSource, 96);
        m_chart = CStubFileChartData(containerPath);
    }
    // A stub can be read from a file that holds just the catalogue data. Such a file is refused
    // here, before its tiles and panels are looked for.
    if (!m_chart.m_complete)
        ChartDataFail(L"This file is a catalog entry and cannot be opened as a chart", L"!m_chart.IsComplete()", 107);

    env::CContextScope opening(L"Opening " + containerPath, L"CChartData::DoOpenChart()", kChartDataSource, 109);
    // Keeps the text up to and including the last slash: "a/b/12.ras" gives "a/b/". Without a
    // slash the search result plus one wraps to 0 and the folder is empty.
    const std::wstring folder = containerPath.substr(0, containerPath.find_last_of(L'/') + 1);
    const CChartHeader header(folder, m_chart.m_chartNumber, true);
    // A correction date marks the chart as having updates. The update tiles may still be absent
    // from the container; their index is demanded just when the tile entry exists.
    const bool hasUpdates = !m_chart.m_latestCorrectionDate.IsNull();
    ChartDataRequirePair(header, CChartHeader::kFullTiles, CChartHeader::kFullIndex);
    ChartDataRequirePair(header, CChartHeader::kOverviewTiles, CChartHeader::kOverviewIndex);
    if (hasUpdates && ChartDataEntryExists(header.InternalFileName(CChartHeader::kUpdateTiles, -1)))
        ChartDataRequirePair(header, CChartHeader::kUpdateTiles, CChartHeader::kUpdateIndex);

    // Panel files 0..N and the consistency of their sub-panels with the stub's panels.
    std::vector<std::unique_ptr<CArcPanelHdr>> panelFiles;
    {
        env::CContextScope scope(L"Reading panel information", L"CArcPanelHdr", kChartDataSource, 197);
        // This is the highest panel file number, not a count: 0 means one file and 3 means four
        // files. The range check keeps a damaged value from starting a huge loop.
        const int32_t last = header.m_panelNumber;
        if (last < 0 || last > 99)
            ChartDataFail(kChartDataInconsistent, L"CChartHeader::m_panelNumber", 197);
        for (int32_t i = 0; i <= last; ++i)
            panelFiles.push_back(std::make_unique<CArcPanelHdr>(header.InternalFileName(CChartHeader::kPanelHeader, i),
                                                                true, m_chart.m_nativeFormat.Value()));
        // The stub should list one panel for each displayed sub-panel. If it lists fewer, the
        // sub-panels are merged and counted again: one file with 3 sub-panels against 1 stub panel
        // first counts 3, and after a successful merge counts 1. If the stub lists more, merging
        // is not tried, as it is meant to lower the count, and the chart is rejected.
        const size_t stubPanels = m_chart.GetPanelNumbers().size();
        size_t subPanels = 0;
        for (const auto& p : panelFiles)
            if (ChartDataDisplayed(*p))
                subPanels += static_cast<size_t>(p->GetSubPanelCount());
        if (stubPanels < subPanels) {
            subPanels = 0;
            for (const auto& p : panelFiles) {
                p->MergeSubPanels();
                if (ChartDataDisplayed(*p))
                    subPanels += p->MergedOutline() ? 1 : static_cast<size_t>(p->GetSubPanelCount());
            }
        }
        if (stubPanels != subPanels)
            ChartDataFail(kChartDataInconsistent, L"scnsChart.GetNumPanels() != nSubPanels", 224);
    }

    // A zero pixel size would divide by zero and a zero factor empty every overview rectangle.
    const int32_t fullPixelSize = header.m_overviewDivisor;
    // The order matters: the division in the last test is reached after the divisor has proved
    // positive. It refuses a dividend smaller than the divisor, which would give a factor of 0.
    if (fullPixelSize <= 0 || header.m_rasterDividend <= 0 || header.m_rasterDividend / fullPixelSize <= 0)
        ChartDataFail(kChartDataInconsistent, L"CChartHeader pixel sizes", 229);
    // Whole-number division: 200 and 50 give 4, so one overview pixel stands for 4 full-size
    // pixels in each direction.
    m_overviewFactor = header.m_rasterDividend / fullPixelSize;

    {
        const std::wstring paletteName = header.InternalFileName(CChartHeader::kPalette, -1);
        CArcIDRec::CSwitchFile palette(paletteName, true);
        bool complete = false;
        m_paletteBytes = ReadWholeSwitchFile(palette, complete);
        if (!complete)
            ChartDataFail(L"Failed to read palette data", paletteName, 234);
        // Parses the bytes once and drops the result. A palette that CArcPal rejects with an
        // exception stops the opening here, whereas CreatePalette would later turn the same
        // failure into null.
        CArcIDRec::CSwitchFile bytes(m_paletteBytes);
        const CArcPal check(bytes);
    }

    // Charts of these four formats are kept in memory whatever their size. Others are judged by
    // the size of the container, and a size that cannot be read counts as small. The result must
    // be set before the drawing data is built, and CChartDataCache reads it to decide whether a
    // released chart is retained.
    switch (m_chart.m_nativeFormat.Value()) {
    case CNativeFormat::ARCS:
    case CNativeFormat::BSB:
    case CNativeFormat::Seafarer:
    case CNativeFormat::NZMariner:
        m_keepInMemory = true;
        break;
    default: {
        std::error_code error;
        const auto size = std::filesystem::file_size(plat::text::ToUtf8(containerPath), error);
        m_keepInMemory = error || static_cast<int64_t>(size) <= kKeepInMemoryBytes;
    }
    }

    {
        env::CContextScope scope(L"Initialising chart drawing information", L"CArcDrawInit", kChartDataSource, 270);
        m_fullDrawInit = std::make_unique<CArcDrawInit>(header, true, hasUpdates, m_keepInMemory);
        if (hasUpdates) {
            // The overview rectangles are derived before either list is widened, so each list then
            // grows by one pixel of its own scale. With a factor of 4, a left edge of 256 becomes
            // 255 at full size and 256 / 4 - 1 = 63 in the overview. An edge at 0 stays, as it
            // would otherwise leave the image.
            m_fullDrawInit->ListUpdatedTileRects(m_fullUpdateRects);
            for (const plat::gdi::RectL& r : m_fullUpdateRects)
                m_overviewUpdateRects.push_back({r.left / m_overviewFactor, r.top / m_overviewFactor,
                                                 r.right / m_overviewFactor, r.bottom / m_overviewFactor});
            for (auto* rects : {&m_fullUpdateRects, &m_overviewUpdateRects})
                for (plat::gdi::RectL& r : *rects) {
                    if (r.left != 0)
                        --r.left;
                    if (r.top != 0)
                        --r.top;
                }
        }
        m_overviewDrawInit = std::make_unique<CArcDrawInit>(header, false, hasUpdates, m_keepInMemory);
    }
    // The header value counts in millionths of a metre: 50 gives 0.00005 m for a full-size pixel.
    m_nominalPixelSize = pvc::CDistance::Metres(fullPixelSize * 1e-6);

    {
        env::CContextScope scope(L"Initialising geographic transformations", L"CGeoPix", kChartDataSource, 321);
        m_panels.clear();
        // Advances once for each record added to m_panels, not for each file. Record k therefore
        // belongs to stub panel kFirstPanelNumber + k, and CChartDibDraw turns indexes into panel
        // numbers by the same sum. Skipping or reordering records would attach positions to the
        // wrong panel.
        int32_t k = 0;
        const auto stubPanel = [&](int line) {
            const auto panel = m_chart.PanelByNumber(kFirstPanelNumber + k);
            if (!panel)
                ChartDataFail(L"No catalog entry found", L"CStubFilePanelData", line);
            ++k;
            return panel;
        };
        for (const auto& p : panelFiles) {
            if (!ChartDataDisplayed(*p))
                continue;
            if (p->MergedOutline()) {
                const auto panel = stubPanel(379);
                CChartPanelGeometry record;
                record.outline = qvx::CPlanePolygon(ChartDataPixels(p->MergedOutline()->vertices));
                std::vector<SChartDataRegions> regions;
                // One region for each merged extent lets every part keep its own polynomials under
                // the common outline. Scale, datum and shift state exist once in the record and
                // come from sub-panel 0.
                const int merged = static_cast<int>(p->MergedOutline()->extents.size());
                for (int j = 0; j < merged; ++j)
                    regions.push_back(ChartDataRegionsOf(p->SubPanel(j), *panel));
                ChartDataBuildMaps(record, regions);
                ChartDataDescribe(record, p->SubPanel(0), *panel);
                m_panels.push_back(std::move(record));
                continue;
            }
            for (int j = 0; j < p->GetSubPanelCount(); ++j) {
                const CArcSubPanel& s = p->SubPanel(j);
                const auto panel = stubPanel(501);
                CChartPanelGeometry record;
                record.outline = qvx::CPlanePolygon(ChartDataPixels(s.m_outline));
                ChartDataBuildMaps(record, {ChartDataRegionsOf(s, *panel)});
                ChartDataDescribe(record, s, *panel);
                m_panels.push_back(std::move(record));
            }
        }
        // An inset drawn inside a larger panel belongs to the inset.
        for (size_t r = 0; r < m_panels.size(); ++r)
            for (size_t s = r + 1; s < m_panels.size(); ++s) {
                // Each panel is tested against those after it, using the centre of the later one's
                // bounds. Bounds from 100 to 300 give a centre of 200; the sum is taken in 64 bits
                // so that large coordinates cannot overflow. If the earlier outline holds that
                // point, the later outline is cut out of it.
                const plat::gdi::RectL b = m_panels[s].outline.GetBounds();
                const plat::gdi::Point centre{static_cast<int32_t>((int64_t{b.left} + b.right) / 2),
                                              static_cast<int32_t>((int64_t{b.top} + b.bottom) / 2)};
                if (m_panels[r].outline.Contains(centre))
                    m_panels[r].excluded.push_back(m_panels[s].outline);
            }
    }

    {
        env::CContextScope scope(L"Reading panel note information", L"CPanelNoteContainer", kChartDataSource, 603);
        for (const int32_t number : m_chart.GetPanelNumbers()) {
            const auto panel = m_chart.PanelByNumber(number);
            if (!panel)
                continue;
            // The stub names the file its panel came from, and that file number selects the notes.
            // Stub panels that share a file each get their own container read from the same notes
            // file, stored under their own panel number.
            const int32_t file = panel->m_panelNumber;
            if (file < 0 || static_cast<size_t>(file) >= panelFiles.size() ||
                !ChartDataDisplayed(*panelFiles[static_cast<size_t>(file)]))
                continue;
            m_panelNotes[number] =
                std::make_unique<CPanelNoteContainer>(header.InternalFileName(CChartHeader::kPanelNotes, file));
        }
    }
}

} // namespace ras
