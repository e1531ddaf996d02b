/*
 * Turns grid formatter definitions into text and back, for profiles and archives. PersistFormatter
 * finds the grid family by dynamic_cast, and the family's Persist both writes and reads, so the
 * field order must match in both directions.
 */
#include <dag/LatLonFmtGrid.h>

#include <dag/LatLonFmtGridNavy_User.h>
#include <dag/LatLonFmtGridUTM.h>
#include <qvx/ProfileString.h>

#include <cmath>

namespace dag {

// Truncation goes towards zero, so -2147483648.9 still fits and becomes -2147483648. The negated
// test also refuses NaN, and out is left untouched on failure.
bool TruncateToInt32(double v, int32_t& out)
{
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool FloorToInt32(double v, int32_t& out)
{
    return TruncateToInt32(std::floor(v), out);
}

void CLatLonFmtGrid::Persist(qvx::CProfileString&, bool) {}

void CLatLonFmtGrid::SerializeSettings(plat::mfc::CArchive& ar, bool storing)
{
    detail::SerializeDefinition(*this, ar, storing);
}

bool PersistFormatter(pvcui::CLatLonFormatter& format, qvx::CProfileString& profile, bool write)
{
    if (auto* grid = dynamic_cast<CLatLonFmtGrid*>(&format)) {
        grid->Persist(profile, write);
        return true;
    }
    if (auto* utm = dynamic_cast<CLatLonFmtGridUTM*>(&format)) {
        utm->Persist(profile, write);
        return true;
    }
    if (auto* navy = dynamic_cast<CLatLonFmtGridNavy_User*>(&format)) {
        navy->Persist(profile, write);
        return true;
    }
    return false;
}

// A formatter of none of the three families gives an empty text.
std::wstring DefinitionText(pvcui::CLatLonFormatter& format)
{
    qvx::CProfileString profile;
    if (!PersistFormatter(format, profile, true))
        return {};
    profile.Flush();
    return profile.ReadValue();
}

// False means that the family is unknown; it says nothing about the text itself.
bool ReadDefinitionText(pvcui::CLatLonFormatter& format, const std::wstring& text)
{
    qvx::CProfileString profile(text);
    return PersistFormatter(format, profile, false);
}

namespace detail {

void SerializeDefinition(pvcui::CLatLonFormatter& format, plat::mfc::CArchive& ar, bool storing)
{
    if (storing) {
        ar << DefinitionText(format);
    } else {
        std::wstring text;
        ar >> text;
        ReadDefinitionText(format, text);
    }
}

} // namespace detail

} // namespace dag
