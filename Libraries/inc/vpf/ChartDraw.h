// The VPF drawing engine behind the COM draw object: it holds what a VPF
// view needs besides the view (the VENC, the presentation library, the
// iteration guide, the feature types, the display settings and palette
// values), rebuilds its drawing list on every draw, paints it, and answers
// the point queries. A failure while building is drawn on the chart as
// "Error: " and its problem text, over the features added before it, and
// never returned; a single feature that cannot be read is left out and
// reported once through the VENC's cache instead. Used by one thread at a
// time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <plat/gdi/Types.h>
#include <vpf/DisplaySettings.h>
#include <vpf/DrawingList.h>
#include <vpf/FeatureHitList.h>
#include <vpf/IteratorGuide.h>
#include <vpf/PresentationLibrary.h>
#include <vpf/Venc.h>

namespace geo {
class CGeoPix;
}
namespace plat::gdi {
class DeviceContext;
}

namespace vpf {

// The display palette of the VPF drawing: holds no colours (they come from
// the symbols and the display colour table) and changes nothing.
class CPalette {
public:
    virtual ~CPalette() = default;
};

// Adds the feature to the list; when its attributes or shape cannot be
// read, what it would add from there on is left out (items it placed
// before stay) and it is reported once through the cache (its coverage
// folder, table and row, and the reason), so one damaged record never
// empties the rest of a chart. False when the feature failed.
bool AddFeatureOrReport(CDrawingList& list, CFeature& feature, CCache& cache);

class CChartDraw {
public:
    // The margin around a query's pixel rectangle that the traversal
    // searches, so that symbols and labels reaching over the pixel count.
    static constexpr int32_t kSearchMargin = 128;
    static constexpr int kAllFeatureTypes = 15;

    // Takes the drawing list.
    explicit CChartDraw(std::unique_ptr<CDrawingList> drawingList);
    virtual ~CChartDraw();
    CChartDraw(const CChartDraw&) = delete;
    CChartDraw& operator=(const CChartDraw&) = delete;

    // False, the drawing list untouched, for the library already held.
    bool SetPresentationLibrary(std::shared_ptr<CPresentationLibrary> library);
    // A VENC rebuilds the guide from it, keeping the previous guide's flags.
    void SetVenc(std::shared_ptr<CVenc> venc, const CUsePolicy& policy = CUsePolicy());
    void SetIteratorGuide(const CIteratorGuide& guide) { m_guide = guide; }
    // Bit n draws VPF feature type n (FeatureType).
    void SetFeatureTypes(int mask) { m_featureTypes = mask; }
    int& FeatureTypes() { return m_featureTypes; }
    // False when equal to the settings held (CDisplaySettings equality).
    bool SetDisplaySettings(const CDisplaySettings& settings);
    // False for the same type with both values within 1e-6.
    bool SetDisplayPalette(int type, double saturation, double luminance);
    // The caller's sequence keeps these: every draw rebuilds its list.
    void Prepare() {}
    void Invalidate() {}

    // The libraries of the scale class (-1 any) onto the context.
    void Draw(plat::gdi::DeviceContext& dc, const geo::CGeoPix& view, int scaleClass);
    // The features drawn around the pixel rectangle, topmost first; a
    // failure is recorded in the list, never thrown.
    void FeaturesAtPoint(CFeatureHitList& hits, const plat::gdi::RectL& pixelRect, const geo::CGeoPix& view);
    // The coverages the traversal visits around the pixel rectangle; a
    // failure of the traversal propagates.
    void CoveragesAtPoint(SCoveragesAtPoint& result, const plat::gdi::RectL& pixelRect, const geo::CGeoPix& view);

    const std::shared_ptr<CPresentationLibrary>& PresentationLibrary() const { return m_library; }
    const std::shared_ptr<CVenc>& Venc() const { return m_venc; }
    const CIteratorGuide& IteratorGuide() const { return m_guide; }
    CIteratorGuide& IteratorGuide() { return m_guide; }
    const CDisplaySettings& DisplaySettings() const { return m_settings; }
    const CDrawingList* DrawingList() const { return m_drawingList.get(); }
    // The problem text the last draw showed; empty when it showed none.
    const std::wstring& LastError() const { return m_lastError; }
    // The em size in points of the error text for the view: 3 mm on the
    // device (0 for a view without a pixel size).
    static float ErrorEmSize(const geo::CGeoPix& view);

private:
    bool Ready() const { return m_venc && m_library && m_drawingList; }
    // The geographic extent searched around the pixel rectangle.
    static pvc::CGeoRect SearchExtent(const plat::gdi::RectL& pixelRect, const geo::CGeoPix& view);
    void Build(const geo::CGeoPix& view, int scaleClass);

    int m_paletteType = 0;
    double m_saturation = 1.0;
    double m_luminance = 1.0;
    std::unique_ptr<CPalette> m_palette;
    std::shared_ptr<CPresentationLibrary> m_library;
    std::unique_ptr<CDrawingList> m_drawingList;
    std::shared_ptr<CVenc> m_venc;
    int m_featureTypes = kAllFeatureTypes;
    CIteratorGuide m_guide;
    CDisplaySettings m_settings;
    std::wstring m_lastError;
};

} // namespace vpf
