// The VPF display settings: the symbol flavour, the depth switches and
// contours that the symbol set's attribute tests read as parameters
// (CAttributeTest::Parameter), and the zoom factor the VENC traversal applies
// to library scales. A value, copied and compared as a whole.
#pragma once

#include <pvc/Distance.h>

namespace vpf {

class CDisplaySettings {
public:
    CDisplaySettings() = default;

    bool SimplifiedSymbols() const { return m_simplifiedSymbols; }
    // Par_ISDM.
    bool ShallowPattern() const { return m_shallowPattern; }
    // Par_IDSM.
    bool TwoColourShadingForDepthZones() const { return m_twoColourShading; }
    // Par_SSDC.
    const pvc::CDistance& SafetyContourMetres() const { return m_safetyContour; }
    // Par_MSSC.
    const pvc::CDistance& ShallowContourMetres() const { return m_shallowContour; }
    // Par_MSDC.
    const pvc::CDistance& DeepContourMetres() const { return m_deepContour; }
    double CompilationScaleZoomFactor() const { return m_zoomFactor; }

    void SetSimplifiedSymbols(bool on) { m_simplifiedSymbols = on; }
    void SetShallowPattern(bool on) { m_shallowPattern = on; }
    void SetTwoColourShadingForDepthZones(bool on) { m_twoColourShading = on; }
    void SetSafetyContourMetres(const pvc::CDistance& d) { m_safetyContour = d; }
    void SetShallowContourMetres(const pvc::CDistance& d) { m_shallowContour = d; }
    void SetDeepContourMetres(const pvc::CDistance& d) { m_deepContour = d; }
    void SetCompilationScaleZoomFactor(double factor) { m_zoomFactor = factor; }

    // The flags exactly, each contour within 0.001 m (CDistance::Compare),
    // the zoom factor exactly.
    bool operator==(const CDisplaySettings& other) const;
    bool operator!=(const CDisplaySettings& other) const { return !(*this == other); }

private:
    bool m_simplifiedSymbols = false;
    bool m_shallowPattern = false;
    bool m_twoColourShading = false;
    pvc::CDistance m_safetyContour = pvc::CDistance::Metres(10.0);
    pvc::CDistance m_shallowContour = pvc::CDistance::Metres(5.0);
    pvc::CDistance m_deepContour = pvc::CDistance::Metres(30.0);
    double m_zoomFactor = 1.0;
};

} // namespace vpf

// The name the COM display settings object knows the record by.
using VpfDisplaySettingsData = vpf::CDisplaySettings;
