// The datum, grid, datum code and text dump of an opened image's record.
#include "geotiff/GeoTiffFile.h"

#include <dag/HorizontalDatum.h>
#include <dag/HorizontalDatumIdentity.h>
#include <dag/LatLonFmtGridLambertConical.h>
#include <dag/LatLonFmtGridMercator_User.h>
#include <dag/LatLonFmtGridTransMercator_User.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace geotiff {

namespace {

// The flattening the file's ellipsoid is compared with.
constexpr double kGeoTiffWgs84Flattening = 0.0033528106647475126;

struct SGeoTiffDatumCode {
    int16_t epsg;
    const wchar_t* code;
};

// Searched from the top, so a number may appear only once, while a code may repeat: 6322 and 6324
// both give WGC.
constexpr SGeoTiffDatumCode kGeoTiffDatumCodes[] = {
    {0, L"UNK"},     {6201, L"ADIM"}, {6202, L"AUA"},  {6203, L"AUG"},  {6204, L"AIN"},  {6205, L"AFG"},
    {6207, L"LIS"},  {6209, L"ARFM"}, {6210, L"ARS"},  {6211, L"BAT"},  {6216, L"BER"},  {6218, L"BOO"},
    {6219, L"BUR"},  {6221, L"CAI"},  {6222, L"CAP"},  {6223, L"CGE"},  {6224, L"CHU"},  {6225, L"COA"},
    {6229, L"OEG"},  {6230, L"EURM"}, {6232, L"FAH"},  {6233, L"GAA"},  {6236, L"HTN"},  {6238, L"IDN"},
    {6239, L"INF"},  {6240, L"INHA"}, {6244, L"KAN"},  {6245, L"KEA"},  {6248, L"PRPM"}, {6250, L"LEH"},
    {6251, L"LIB"},  {6253, L"LUZA"}, {6256, L"MIK"},  {6258, L"EUT"},  {6261, L"MER"},  {6262, L"MAS"},
    {6263, L"MINB"}, {6266, L"MPO"},  {6267, L"NASC"}, {6269, L"NARC"}, {6270, L"NAHC"}, {6271, L"BWI"},
    {6272, L"GEO"},  {6277, L"OGBM"}, {6278, L"OGC"},  {6279, L"OGD"},  {6282, L"PTN"},  {6284, L"SPK"},
    {6285, L"QAT"},  {6287, L"QUO"},  {6291, L"SANM"}, {6292, L"SAP"},  {6293, L"SCK"},  {6298, L"TIL"},
    {6299, L"IRL"},  {6300, L"OSI"},  {6301, L"TOYM"}, {6305, L"VOR"},  {6308, L"STO"},  {6309, L"YAC"},
    {6311, L"ZAN"},  {6322, L"WGC"},  {6324, L"WGC"},  {6326, L"WGE"},  {32767, L"UND"},
};

std::wstring GeoTiffShortName(int16_t datum)
{
    wchar_t text[32];
    // Going through uint16_t keeps numbers above 32767 readable: a stored -1 prints as D_65535,
    // where direct widening would give D_4294967295.
    std::swprintf(text, 32, L"D_%u", static_cast<unsigned>(static_cast<uint16_t>(datum)));
    return text;
}

} // namespace

// A number missing from the table gives an empty text, which differs from the entry for 0, "UNK".
// CreateDatum relies on the empty text to fall back on the file's own datum name.
std::wstring CGeoTiffFile::GetDatumCode() const
{
    for (const SGeoTiffDatumCode& entry : kGeoTiffDatumCodes)
        if (entry.epsg == m_nDatum)
            return entry.code;
    return {};
}

// Builds the datum from the file's ellipsoid and shift values, taking the descriptive texts from
// the known identity when there is one. Returns an empty pointer when the file names no datum.
std::shared_ptr<const dag::CHorDatum> CGeoTiffFile::CreateDatum() const
{
    if (m_nDatum == 0)
        return {};
    const bool noShift = std::all_of(m_adToWGS84.begin(), m_adToWGS84.end(), [](double v) { return v == 0.0; });
    // Axes within a millimetre and no shift count as WGS84 whatever the datum number. The GRS 1980
    // ellipsoid passes too, since its minor axis of 6356752.314140 differs by only about 0.0001 m.
    if (std::fabs(m_dA - 6378137.0) < 0.001 && std::fabs(m_dB - 6356752.314245179) < 0.001 && noShift)
        return std::make_shared<dag::CHorDatumWGS84>();

    std::wstring code = GetDatumCode(), longName, shortName, region, variant;
    const dag::CHorDatumID identity = code.empty() ? dag::CHorDatumID() : dag::FindHorDatumIdentity(code, L' ');
    // A code whose identity equals that of UND is handled like a missing one: the long name comes
    // from the file, the short one from the number, and region and variant stay empty.
    if (!code.empty() && !(identity == dag::FindHorDatumIdentity(L"UND", L' '))) {
        longName = identity.LongDescription();
        shortName = identity.ShortDescription();
        region = identity.Region();
        variant = identity.Variant();
    } else {
        code = L"UND";
        longName = m_strDatumName;
        shortName = GeoTiffShortName(m_nDatum);
    }
    // Both differences are WGS84 minus the file's ellipsoid, the flattening one scaled by 10,000.
    // For Airy 1830 (6377563.396 and 6356256.909) they are 573.604 and about 0.1196.
    const double da = 6378137.0 - m_dA;
    // A zero major axis would divide by zero, so the difference is then set to 0.
    const double dfE4 = m_dA != 0.0 ? (kGeoTiffWgs84Flattening - (m_dA - m_dB) / m_dA) * 1e4 : 0.0;
    const auto& t = m_adToWGS84;
    // One non-zero rotation or scale is enough to need the seven-term form. The scale is turned
    // from parts per million into a plain factor and the rotations from arc-seconds into degrees:
    // 3.6 arc-seconds become 0.001.
    if (t[3] != 0.0 || t[4] != 0.0 || t[5] != 0.0 || t[6] != 0.0)
        return std::make_shared<dag::CHorDatumSevenTerm>(code, longName, shortName, region, variant, da, dfE4, t[0],
                                                         1.0, t[1], 1.0, t[2], 1.0, t[6] / 1e6, t[3] / 3600.0,
                                                         t[4] / 3600.0, t[5] / 3600.0,
                                                         new dag::CHorDatum::CExtentWholeWorld);
    return std::make_shared<dag::CHorDatumThreeTerm>(code, longName, shortName, region, variant, da, dfE4, t[0], 0.0,
                                                     t[1], 0.0, t[2], 0.0, new dag::CHorDatum::CExtentWholeWorld);
}

// Makes a user grid from the file's projection values, with a fixed name in angle brackets and no
// datum id derived from the file.
std::shared_ptr<dag::CLatLonFmtGrid> CGeoTiffFile::CreateGrid() const
{
    // A projection outside this range, or a zero axis or scale factor, yields no grid; the
    // enumeration's order therefore matters here.
    if (m_ect < ProjectionMercator || m_ect > ProjectionLambertConical || m_dA == 0.0 || m_dB == 0.0 || m_dF0 == 0.0)
        return {};
    switch (m_ect) {
    case ProjectionMercator:
        // Takes no latitude of origin, unlike the other two grids.
        return std::make_shared<dag::CLatLonFmtGridMercator_User>(L"<Mercator from file>", L"", m_dA, m_dB, m_dF0,
                                                                  m_dTrueOriginLon, m_dTrueOriginNorthing,
                                                                  m_dTrueOriginEasting);
    case ProjectionTransverseMercator:
        return std::make_shared<dag::CLatLonFmtGridTransMercator_User>(
            L"<Transverse Mercator from file>", L"", m_dA, m_dB, m_dF0, m_dTrueOriginLat, m_dTrueOriginLon,
            m_dTrueOriginNorthing, m_dTrueOriginEasting);
    // Reached only by values that passed the range check above, so an unsupported projection does
    // not end up as Lambert.
    default:
        return std::make_shared<dag::CLatLonFmtGridLambertConical_User>(
            L"<Lambert Conical from file>", L"", m_dA, m_dB, m_dF0, m_dTrueOriginLat, m_dTrueOriginLon,
            m_dTrueOriginNorthing, m_dTrueOriginEasting);
    }
}

// Numbers use the stream's current format: at the default precision of six digits, an axis of
// 6378137 shows as 6.37814e+06. A caller who needs exact values must set the precision first.
void CGeoTiffFile::Dump(std::ostream& out) const
{
    out << "  m_bIsGeoTiff " << m_bIsGeoTiff << "\n  m_nSizeX " << m_nSizeX << "\n  m_nSizeY " << m_nSizeY
        << "\n  m_nDPI " << m_nDPI << "\n  m_nMapScale " << m_nMapScale << "\n  m_eModel " << m_eModel
        << "\n  m_nBitsPerPixel " << m_nBitsPerPixel << "\n  m_bPixelIsArea " << m_bPixelIsArea << "\n  m_ect "
        << m_ect << "\n  m_nDatum " << m_nDatum << "\n  m_dA " << m_dA << "\n  m_dB " << m_dB << "\n  m_dF0 "
        << m_dF0 << "\n  m_dTrueOriginLat " << m_dTrueOriginLat << "\n  m_dTrueOriginLon " << m_dTrueOriginLon
        << "\n  m_dTrueOriginNorthing " << m_dTrueOriginNorthing << "\n  m_dTrueOriginEasting "
        << m_dTrueOriginEasting << "\n  OriginX " << m_transform.OriginX << "\n  OriginY " << m_transform.OriginY
        << "\n  ScaleX " << m_transform.ScaleX << "\n  ScaleY " << m_transform.ScaleY << "\n  RotX "
        << m_transform.RotX << "\n  RotY " << m_transform.RotY;
    out << '\n' << std::flush;
    out << '\n' << std::flush;
}

} // namespace geotiff
