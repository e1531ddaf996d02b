/*
 * Holds a font description, using a default for a null pointer and cutting the face name to 31
 * characters.
 */
#include <mfcx/FontDescription.h>

namespace mfcx {

LogFont CFontDescription::DefaultDescription()
{
    LogFont f;
    f.height = -13;
    f.weight = 400;
    f.faceName = L"Microsoft Sans Serif";
    return f;
}

CFontDescription::CFontDescription(const LogFont* font, uint32_t extra)
    : m_font(font ? *font : DefaultDescription()), m_extra(extra)
{
    if (m_font.faceName.size() > 31)
        m_font.faceName.resize(31);
}

} // namespace mfcx
