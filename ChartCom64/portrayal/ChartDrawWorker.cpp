/*
 * Carries out one chart draw: it makes the palette if there is none, collects the features band by
 * band into the drawing list, fills the clip with the no-data pattern where the settings ask for
 * it, draws the list's layers over that and clears the list. The setters prepare the state the
 * draw uses, and the presentation library has to be there first, since the palette and the pattern
 * both come from it. The overload for a device context wraps it in a graphics object and runs the
 * other one.
 */
#include "portrayal/ChartDrawWorker.h"

#include "portrayal/CellSelection.h"
#include "portrayal/DrawObjectRendering.h"
#include "preslib/PaletteDB.h"
#include "preslib/PresLibSymbol.h"
#include "preslib/PresentationLibrary.h"
#include "preslib/SymbolDB.h"
#include "senc/Senc.h"
#include "senc/SencIterator.h"

#include <gdix/DrawSurface.h>
#include <geo/GeoPix.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Font.h>
#include <plat/gdi/Graphics.h>
#include <s57/store/CellDirectory.h>

#include <cmath>
#include <utility>

namespace s57 {

namespace {

// Viewing group of the no-data fill outside the cells.
constexpr int32_t kWorkerNoDataGroup = 11050;
// Products of ENC cells.
constexpr uint8_t kWorkerEncProduct = 1;
// Room for the features of the cells whose coverage is tested.
constexpr size_t kWorkerBufferReserve = 10000;
// The palette is rebuilt for factors this far apart.
constexpr double kWorkerPaletteTolerance = 1e-6;

// 2.5 becomes 3 and -2.5 becomes -3, so a phase is rounded alike in both directions.
int32_t WorkerRoundHalfAway(float v) { return int32_t(std::lround(v)); }

} // namespace

// A factor that is NaN never matches, not even itself, so such a scheme counts as changed each
// time.
bool SColourScheme::SameAs(const SColourScheme& other, double tolerance) const {
  return palette == other.palette && std::fabs(saturation - other.saturation) < tolerance &&
         std::fabs(luminance - other.luminance) < tolerance;
}

// --- Palette ----------------------------------------------------------------

void CChartPalette::Build(const SColourScheme& scheme, const CPresentationLibrary& library) {
  // The two early returns differ: without built tables the former palette stays, while a palette
  // type out of range is met after the reset and leaves no colours at all.
  const CPaletteDB& palettes = library.Palettes();
  if (!palettes.IsBuilt())
    return;
  m_palette.reset();
  if (scheme.palette < 0 || scheme.palette >= CPaletteDB::kPaletteCount)
    return;
  // The factors are applied to a copy, so the library's own table stays as it is for other
  // schemes.
  SPalette table = palettes.AdjustedCopy(scheme.palette, scheme.saturation, scheme.luminance);
  // TRNSP's entry is bound to red unless the table binds it already.
  plat::gdi::PaletteEntry& transparent = table.entries[size_t(kBoundRedEntry)];
  // An entry that carries PC_NOCOLLAPSE is replaced by pure red without flags; one without that
  // flag keeps its colour.
  if (transparent.flags & plat::gdi::PC_NOCOLLAPSE)
    transparent = {255, 0, 0, 0};
  // Has to follow the test of the red entry, because this loop sets the very flag that test reads.
  // The bounds are held to 0 and 256 whatever range the table gives.
  for (int32_t k = std::max(table.firstUsable, 0); k < std::min(table.end, kEntryCount); ++k)
    table.entries[size_t(k)].flags = plat::gdi::PC_NOCOLLAPSE;
  m_palette.emplace(table.MakeLogicalPalette());
  // Both tables are read back from the finished palette. Red 255, green 128, blue 0 becomes
  // 0xFF8000 in the surface's table and 0x0080FF as a COLORREF.
  for (size_t k = 0; k < size_t(kEntryCount); ++k) {
    const plat::gdi::PaletteEntry e = m_palette->Entry(k);
    m_rgbQuads[k] = (uint32_t(e.red) << 16) | (uint32_t(e.green) << 8) | uint32_t(e.blue);
    m_colourRefs[k] = uint32_t(e.red) | (uint32_t(e.green) << 8) | (uint32_t(e.blue) << 16);
  }
}

// --- Worker -----------------------------------------------------------------

CChartDrawWorker::CChartDrawWorker(std::unique_ptr<CDrawingList> list) : m_list(std::move(list)) {}

CChartDrawWorker::~CChartDrawWorker() = default;

void CChartDrawWorker::SetPresentationLibraries(const SPresentationLibraryPair& libraries) {
  if (libraries.base == m_libraries.base && libraries.second == m_libraries.second)
    return;
  // Only the base library supplies colours, so a change of the second one keeps the palette. The
  // scheme is kept in either case, and the next GetPalette or Draw builds from it.
  if (libraries.base != m_libraries.base)
    m_palette.Reset();
  m_libraries = libraries;
  if (m_list)
    m_list->SetPresentationLibraries(libraries);
}

void CChartDrawWorker::SetSenc(std::shared_ptr<CSenc> senc, int32_t resolution) {
  m_senc = std::move(senc);
  m_resolution = resolution;
}

CChartPalette* CChartDrawWorker::GetPalette(const SColourScheme& scheme) {
  // Compared before the new scheme is stored. The scheme is remembered even without a library, so
  // a palette built later has the right colours.
  const bool changed = !scheme.SameAs(m_scheme, kWorkerPaletteTolerance);
  if (changed)
    m_scheme = scheme;
  const std::shared_ptr<const CPresentationLibrary>& library = m_libraries.base;
  if (!library)
    return &m_palette;
  // A palette left without colours does not count as up to date, so the build is tried again on
  // each call, and each try is counted.
  if (!changed && m_palette.HasPalette())
    return &m_palette;
  m_palette.Build(m_scheme, *library);
  ++m_paletteBuilds;
  return &m_palette;
}

void CChartDrawWorker::SetListRectangle(const std::array<int32_t, 4>& rect) {
  if (m_list)
    m_list->SetRectangle(rect[0], rect[1], rect[2], rect[3]);
}

void CChartDrawWorker::ShiftPatterns(const plat::gdi::PointF& offset, int32_t resolution) {
  if (m_list && m_libraries.base)
    m_list->SetPatternOrigins(offset, resolution);
}

void CChartDrawWorker::CollectFeatures(const geo::CGeoPix& geoPix, const CCellScaleClassifier& classifier,
                                       CSpatialIterator_Usages& bands, const plat::gdi::RectL& view) {
  // The list is given the address of the worker's settings, so they must not be changed during the
  // pass.
  m_list->BeginPass(false, false, false, &geoPix, &m_settings);
  m_list->SetSelectedFeatures(m_highlighted);
  const bool declutter = m_settings.DeclutterOverlappingCells;
  // Clearing the buffer keeps its room, so after the first draw this seldom has to allocate again.
  if (declutter)
    m_buffer.reserve(kWorkerBufferReserve);
  m_bandsRead = 0;
  m_cellsBuffered = 0;
  while (bands.Next()) {
    ++m_bandsRead;
    const uint16_t band = bands.Current();
    // The high byte of the band is the product: 0x0105 gives 1 and is buffered when decluttering
    // is on. Cells of other products go straight into the list.
    const bool buffered = declutter && uint8_t(band >> 8) == kWorkerEncProduct;
    m_list->BeginCell(nullptr, false);
    for (CSpatialIterator_Cells& cells = bands.Cells(); cells.Next();) {
      const CCellDirectoryEntry& cell = cells.Current();
      m_list->BeginCell(&cell, classifier.RateCell(&cell) == 1);
      CSpatialIterator_Features& features = cells.Features();
      if (!buffered) {
        while (features.Next())
          if (const CFeature* feature = features.Current())
            m_list->AddFeature(*feature);
        continue;
      }
      m_buffer.clear();
      while (features.Next())
        if (CFeature* feature = features.Current())
          m_buffer.push_back(feature);
      ++m_cellsBuffered;
      // The test comes before the cell's features are added, so that on an overlap only the cells
      // before it are finished as a group. The result of this interim finish is not used; only the
      // one at the end of the band can stop the loop.
      if (m_list->TestCoverageOverlap(m_buffer))
        m_list->FinishBand(band, uint8_t(bands.BandFlag() ? 1 : 0), view, false);
      for (const CFeature* feature : m_buffer)
        m_list->AddFeature(*feature);
    }
    // A true result means the bands that follow are not read at all, so BandsRead can be smaller
    // than the number of bands offered.
    if (m_list->FinishBand(band, uint8_t(bands.BandFlag() ? 1 : 0), view, true))
      break;
  }
  // The pointers come from the iterator's features and must not be kept beyond the pass.
  m_buffer.clear();
}

void CChartDrawWorker::FillNoDataPattern(CDrawSurface& surface, const plat::gdi::RectL& clip, int32_t resolution) {
  // Cleared first, so that each early return below reports that no pattern was drawn.
  m_lastNoDataPattern = false;
  if (m_settings.ImprovementsLevel != 0 || !m_settings.ViewingGroups.test(size_t(kWorkerNoDataGroup)))
    return;
  const CPresLibSymbol* pattern = FindPattern(SymbolArea::NODATA03, m_libraries.base->AreaSymbols());
  if (!pattern)
    return;
  const plat::gdi::Point corners[4] = {
      {clip.left, clip.top}, {clip.right, clip.top}, {clip.right, clip.bottom}, {clip.left, clip.bottom}};
  // The phases are indexed by area symbol. When the list has none for this symbol, the pattern
  // starts at phase 0, 0.
  const auto& phases = m_list->PatternOrigins();
  const size_t index = size_t(SymbolArea::NODATA03);
  plat::gdi::Point phase{0, 0};
  if (phases.size() > index)
    phase = {WorkerRoundHalfAway(phases[index].X), WorkerRoundHalfAway(phases[index].Y)};
  // The middle of the clip: 0 to 800 across and 0 to 600 down give 400, 300.
  const plat::gdi::Point origin{(clip.left + clip.right) / 2, (clip.top + clip.bottom) / 2};
  m_lastPatternResolution = resolution;
  m_lastNoDataPattern = pattern->FillPolygon(surface, corners, 4, float(resolution), phase, origin);
}

void CChartDrawWorker::Draw(plat::gdi::DeviceContext& dc, const plat::gdi::RectL& clip, const plat::gdi::RectL& view,
                            const geo::CGeoPix& geoPix, const CCellScaleClassifier& classifier,
                            CSpatialIterator_Usages& bands) {
  // Tested here as well as in the other overload, so that no graphics object is made for a draw
  // that cannot happen.
  if (!m_list || !m_libraries.base)
    return;
  plat::gdi::Graphics graphics(dc);
  Draw(graphics, clip, view, geoPix, classifier, bands);
  // Pushes any batched output to the device context before the graphics object goes.
  graphics.Flush();
}

void CChartDrawWorker::Draw(plat::gdi::Graphics& graphics, const plat::gdi::RectL& clip,
                            const plat::gdi::RectL& view, const geo::CGeoPix& geoPix,
                            const CCellScaleClassifier& classifier, CSpatialIterator_Usages& bands) {
  if (!m_list || !m_libraries.base)
    return;
  // Covers a draw before which GetPalette could not build, for instance because the library came
  // later.
  if (!m_palette.HasPalette()) {
    m_palette.Build(m_scheme, *m_libraries.base);
    ++m_paletteBuilds;
  }
  // Without colours nothing could be drawn in the palette's colours.
  if (!m_palette.HasPalette())
    return;
  const double pixelMetres = geoPix.PixelSizeMetres().GetMetres();
  // An inch is 0.0254 metres, so a pixel of 0.00025 metres gives 101.6 dpi, which is cut to 101
  // for the pattern. A pixel size of 0 gives 0 and avoids the division.
  const double dpi = pixelMetres > 0.0 ? 0.0254 / pixelMetres : 0.0;
  CollectFeatures(geoPix, classifier, bands, view);

  // Failures stay in the graphics' last status and do not stop the draw.
  graphics.SetSmoothingMode(plat::gdi::SmoothingMode::AntiAlias);
  graphics.SetTextRenderingHint(plat::gdi::TextRenderingHint::ClearTypeGridFit);
  graphics.SetPageUnit(plat::gdi::Unit::Pixel);
  // The edges become a position and a size: left 10 and right 110 give a width of 100.
  // Intersecting keeps any clip the caller has already set on the graphics.
  graphics.SetClip(plat::gdi::Rect{clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top},
                   plat::gdi::CombineMode::Intersect);
  CDrawSurface surface(&graphics, m_palette.GetRgbQuadTable(), m_scheme.palette, m_settings.Opacity);
  // Filled before the layers are drawn, so the pattern lies beneath the chart and shows only where
  // nothing covers it.
  FillNoDataPattern(surface, clip, int32_t(dpi));
  CDrawSurfaceLayer layer(surface);
  m_list->DrawLayers(layer);
  // CChartDraw::AfterDraw asks this list for the overscale scale and the coverage flag after the
  // draw, so clearing must leave those two results in place.
  m_list->Clear();
}

} // namespace s57
