/*
 * Turns a numeric chart format into display names by looking it up in one fixed table, and saves
 * or loads that number through an archive.
 */
#include <ras/NativeFormat.h>

#include <iterator>

namespace ras {

namespace {

struct SNativeFormatName {
    const wchar_t* longName;
    const wchar_t* shortName;
};

// Rows are found by position, so a row's place is the stored value: 2 is BSB. Inserting or
// reordering rows would rename the values in existing archives.
constexpr SNativeFormatName kNativeFormatNames[] = {
    {L"Unknown", L"Unknown"},
    {L"ADMIRALTY Raster Chart Service", L"ARCS"},
    {L"Maptech BSB", L"BSB"},
    {L"Compressed Raster Product", L"CRP"},
    {L"Grid Raster Product", L"GRP"},
    {L"Arc Standard Raster Product", L"ASRP"},
    {L"GeoTIFF", L"GeoTIFF"},
    {L"TIFF and ESRI worldfile", L"TIFF/TFW"},
    {L"TIFF and TAB", L"TIFF/TAB"},
    {L"Seafarer Chart Service", L"Seafarer"},
    {L"Tagged Image Format", L"TIFF"},
    {L"NZMariner Chart Service", L"NZMariner"},
    {L"Japanese", L"Japanese"},
};

const SNativeFormatName& NativeFormatRow(int32_t value)
{
    constexpr int32_t count = static_cast<int32_t>(std::size(kNativeFormatNames));
    // A negative value, or one past the last row (13 or more), reads as row 0, Unknown.
    return kNativeFormatNames[value >= 0 && value < count ? value : 0];
}

} // namespace

std::wstring CNativeFormat::GetName() const
{
    return NativeFormatRow(m_value).shortName;
}

std::wstring CNativeFormat::GetLongName() const
{
    return NativeFormatRow(m_value).longName;
}

void CNativeFormat::Serialize(plat::mfc::CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_value;
    else
        ar >> m_value;
}

} // namespace ras
