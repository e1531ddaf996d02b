// The worker that carries out the S-57 part of one chart draw: it owns the
// drawing list of the screen, a copy of the display settings, the display
// palette made from the base presentation library's colour tables and the
// highlighted features. For each draw it lets the drawing list collect the
// features of the view band by band, stops once the view is covered, then
// draws the layers onto the client's device context through an S-52
// drawing surface and clears the list again.
//
// The palette is only its two tables of 256 colours (the surface's colour
// table and COLORREFs); the logical palette it holds stands for the GDI
// palette handle and has no effect on drawing.
#pragma once

#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/DrawingList.h"

#include <plat/gdi/Palette.h>
#include <plat/gdi/Types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace geo {
class CGeoPix;
}
namespace plat::gdi {
class DeviceContext;
class Graphics;
} // namespace plat::gdi

namespace s57 {

class CCellQuery;
class CCellScaleClassifier;
class CPresentationLibrary;
class CSenc;
class CSpatialIterator_Usages;

// Which colour table to draw with and how to adjust it: the palette type
// (0 to 5, as the display palette's PalType gives it: 0 day bright, 3
// dusk, 4 night), the saturation and the luminance factor.
struct SColourScheme {
  int32_t palette = 0;
  double saturation = 1.0;
  double luminance = 1.0;

  // The same palette type, both factors less than the tolerance apart.
  bool SameAs(const SColourScheme& other, double tolerance) const;
};

// The colours of one draw: the colour table of the scheme with entry 20
// bound to red, as the drawing surface's table (0x00RRGGBB words, the
// RGB-quad order read as 32-bit values) and as COLORREFs (red in the low
// byte). Both tables are there only while the palette is.
class CChartPalette {
public:
  static constexpr int32_t kEntryCount = 256;
  static constexpr int32_t kBoundRedEntry = 20;

  // Rebuilds from the library's colour table of the scheme's palette type;
  // nothing when the library has no colour tables. A palette type the
  // library has no table for leaves the palette without colours.
  void Build(const SColourScheme& scheme, const CPresentationLibrary& library);
  // Drops the palette and its tables.
  void Reset() { m_palette.reset(); }

  bool HasPalette() const { return m_palette.has_value(); }
  const uint32_t* GetColourRefTable() const { return m_palette ? m_colourRefs.data() : nullptr; }
  const uint32_t* GetRgbQuadTable() const { return m_palette ? m_rgbQuads.data() : nullptr; }
  const CChartPalette* GetIfValid() const { return m_palette ? this : nullptr; }
  const plat::gdi::LogicalPalette* GetLogicalPalette() const { return m_palette ? &*m_palette : nullptr; }

private:
  std::optional<plat::gdi::LogicalPalette> m_palette;
  std::array<uint32_t, kEntryCount> m_rgbQuads{};
  std::array<uint32_t, kEntryCount> m_colourRefs{};
};

class CChartDrawWorker {
public:
  // Takes ownership of the list.
  explicit CChartDrawWorker(std::unique_ptr<CDrawingList> list);
  virtual ~CChartDrawWorker();
  CChartDrawWorker(const CChartDrawWorker&) = delete;
  CChartDrawWorker& operator=(const CChartDrawWorker&) = delete;

  // The presentation libraries the list draws with; the palette comes from
  // the base one. A change of the base library drops the palette, which is
  // built again from the new one.
  void SetPresentationLibraries(const SPresentationLibraryPair& libraries);
  void SetPresentationLibrary(const std::shared_ptr<const CPresentationLibrary>& library) {
    SetPresentationLibraries({library, nullptr});
  }
  const std::shared_ptr<const CPresentationLibrary>& GetPresentationLibrary() const { return m_libraries.base; }

  // The SENC and device resolution of the draws to come.
  void SetSenc(std::shared_ptr<CSenc> senc, int32_t resolution);
  const std::shared_ptr<CSenc>& GetSenc() const { return m_senc; }
  int32_t GetResolution() const { return m_resolution; }

  // The palette of the scheme: rebuilt when the palette type changed or a
  // factor moved by 1e-6 or more, or when it has no colours yet.
  CChartPalette* GetPalette(const SColourScheme& scheme);
  const SColourScheme& GetColourScheme() const { return m_scheme; }
  const CChartPalette& Palette() const { return m_palette; }
  // How often the palette was built, for the tests.
  size_t PaletteBuilds() const { return m_paletteBuilds; }

  void SetDisplaySettings(const CChartDisplaySettings& settings) { m_settings = settings; }
  const CChartDisplaySettings& GetDisplaySettings() const { return m_settings; }
  void SetShowPreviousCells(bool show) { m_showPreviousCells = show; }
  bool GetShowPreviousCells() const { return m_showPreviousCells; }
  void SetHighlightedFeatures(const std::set<SFeatureIdentifier>& features) { m_highlighted = features; }
  const std::set<SFeatureIdentifier>& GetHighlightedFeatures() const { return m_highlighted; }
  // Passed straight on to the drawing list (empty: nothing moves).
  void SetListRectangle(const std::array<int32_t, 4>& rect);

  // The pixel offset the client's view moved by since the last draw, at the
  // device resolution: every area pattern's phase moves with it.
  void ShiftPatterns(const plat::gdi::PointF& offset, int32_t resolution);

  // Draws the bands of the iterator onto the device context within the clip
  // rectangle, the view being the pixel rectangle of the GeoPix. Nothing
  // without a presentation library or without colours.
  void Draw(plat::gdi::DeviceContext& dc, const plat::gdi::RectL& clip, const plat::gdi::RectL& view,
            const geo::CGeoPix& geoPix, const CCellScaleClassifier& classifier, CSpatialIterator_Usages& bands);
  // The same onto a graphics object of the caller's (tests, tools that
  // draw into a bitmap); the clip is intersected with its own.
  void Draw(plat::gdi::Graphics& graphics, const plat::gdi::RectL& clip, const plat::gdi::RectL& view,
            const geo::CGeoPix& geoPix, const CCellScaleClassifier& classifier, CSpatialIterator_Usages& bands);

  // Results of the last draw: the compilation scale of the drawn data when
  // the view is at a larger scale than it (else 0), the flag that a
  // coverage area was drawn as not covered, whether ENC coverage was met.
  uint32_t GetOverscaleScale() const { return m_list->OverscaleReferenceScale(); }
  bool GetNoCoverageFlag() const { return m_list->GetNoCoverageFlag(); }
  bool GetOverlapFlag() const { return m_list->CoverageSeen(); }

  CDrawingList& GetDrawingList() { return *m_list; }
  const CDrawingList& GetDrawingList() const { return *m_list; }

  // Bands read by the last draw, for the tests.
  size_t BandsRead() const { return m_bandsRead; }
  // The device resolution the last draw gave the no-data pattern.
  int32_t LastPatternResolution() const { return m_lastPatternResolution; }
  // Whether the last draw filled its clip with the no-data pattern.
  bool LastDrewNoDataPattern() const { return m_lastNoDataPattern; }
  // Whether the last draw buffered a cell's features for the declutter
  // test.
  size_t CellsBuffered() const { return m_cellsBuffered; }

private:
  // Collects the bands into the drawing list.
  void CollectFeatures(const geo::CGeoPix& geoPix, const CCellScaleClassifier& classifier,
                       CSpatialIterator_Usages& bands, const plat::gdi::RectL& view);
  // Fills the clip with the no-data pattern when the settings ask for it.
  void FillNoDataPattern(CDrawSurface& surface, const plat::gdi::RectL& clip, int32_t resolution);

  SColourScheme m_scheme;
  CChartPalette m_palette;
  std::unique_ptr<CDrawingList> m_list;
  CChartDisplaySettings m_settings;
  SPresentationLibraryPair m_libraries;
  std::shared_ptr<CSenc> m_senc;
  int32_t m_resolution = 96;
  bool m_showPreviousCells = false;
  std::set<SFeatureIdentifier> m_highlighted;
  std::vector<CFeature*> m_buffer;
  size_t m_paletteBuilds = 0;
  size_t m_bandsRead = 0;
  size_t m_cellsBuffered = 0;
  int32_t m_lastPatternResolution = 0;
  bool m_lastNoDataPattern = false;
};

} // namespace s57
