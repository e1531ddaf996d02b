/*
 * Compares two sets of display settings to tell whether they differ.
 */
#include <vpf/DisplaySettings.h>

namespace vpf {

bool CDisplaySettings::operator==(const CDisplaySettings& other) const
{
    // Contours within 1 mm count as equal, so 10 m and 10.0004 m match; the flags and the zoom
    // factor must match exactly.
    const pvc::CDistance tolerance = pvc::CDistance::Metres(0.001);
    return m_simplifiedSymbols == other.m_simplifiedSymbols && m_shallowPattern == other.m_shallowPattern &&
           m_twoColourShading == other.m_twoColourShading &&
           pvc::CDistance::Compare(m_safetyContour, other.m_safetyContour, tolerance) == 0 &&
           pvc::CDistance::Compare(m_shallowContour, other.m_shallowContour, tolerance) == 0 &&
           pvc::CDistance::Compare(m_deepContour, other.m_deepContour, tolerance) == 0 &&
           m_zoomFactor == other.m_zoomFactor;
}

} // namespace vpf
