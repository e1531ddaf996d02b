#include "com/GeoPointFormatter.h"

#include "com/ChartComApp.h"
#include "com/LibraryImpl.h"
#include "com/ReportComError.h"

#include <dag/LatLonFormatterDB.h>

#include <iterator>

namespace chartcom {

using namespace plat::com;

namespace {

// Database format numbers by LatLonFormat value.
constexpr int kFormatNumbers[] = {0, 2, 1, 5, 3, 6};
constexpr int kDefaultFormatNumber = 6;

HRESULT NoDatabase()
{
    return ReportComError(CLSID_GeoPointFormatter, std::wstring(kLibraryNotInitialized), IID_IGeoPointFormatter,
                          E_FAIL);
}

dag::CLatLonFormatterDB* Database()
{
    return CChartComApp::Instance().FormatterDatabase().get();
}

// Runs work on the database, or reports that there is none.
template <class Work>
HRESULT WithDatabase(Work&& work)
{
    dag::CLatLonFormatterDB* database = Database();
    if (!database)
        return NoDatabase();
    return work(*database);
}

// Stores what read takes from the database.
template <class T, class Read>
HRESULT ReadSetting(T* value, Read&& read)
{
    if (!value)
        return E_POINTER;
    return WithDatabase([&](const dag::CLatLonFormatterDB& database) {
        *value = read(database);
        return S_OK;
    });
}

} // namespace

int FormatNumberOf(LatLonFormat format)
{
    const int32_t value = static_cast<int32_t>(format);
    if (value < 0 || value >= int32_t(std::size(kFormatNumbers)))
        return kDefaultFormatNumber;
    return kFormatNumbers[value];
}

LatLonFormat LatLonFormatOf(int formatNumber)
{
    for (size_t i = 0; i < std::size(kFormatNumbers); ++i)
        if (kFormatNumbers[i] == formatNumber)
            return static_cast<LatLonFormat>(i);
    return D_DDDDDD;
}

std::optional<std::wstring> FormatPosition(const pvc::CGeoPoint& position)
{
    const dag::CLatLonFormatterDB* database = Database();
    if (!database)
        return std::nullopt;
    pvc::CGeoPoint shown;
    std::wstring datumCode;
    dag::CLatLonFormatterDB::FormatterPtr formatter;
    database->ChooseFormat(shown, datumCode, formatter, position);
    std::wstring text;
    if (!formatter)
        return text;
    formatter->Format(text, shown, true, true);
    if (!formatter->IsNationalGrid() && datumCode != L"WGE")
        text += L" (" + database->DatumText(*formatter, datumCode, false, false) + L")";
    return text;
}

HRESULT CGeoPointFormatter::get_UseUniversalGrid(VARIANT_BOOL* value)
{
    return ReadSetting(value, [](const dag::CLatLonFormatterDB& database) {
        return database.GetUseUniversalGrid() ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

HRESULT CGeoPointFormatter::put_UseUniversalGrid(VARIANT_BOOL value)
{
    return WithDatabase([&](dag::CLatLonFormatterDB& database) {
        database.SetUseUniversalGrid(value != VARIANT_FALSE);
        return S_OK;
    });
}

HRESULT CGeoPointFormatter::get_UseNationalGrid(VARIANT_BOOL* value)
{
    return ReadSetting(value, [](const dag::CLatLonFormatterDB& database) {
        return database.GetUseNationalGrid() ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

HRESULT CGeoPointFormatter::put_UseNationalGrid(VARIANT_BOOL value)
{
    return WithDatabase([&](dag::CLatLonFormatterDB& database) {
        database.SetUseNationalGrid(value != VARIANT_FALSE);
        return S_OK;
    });
}

HRESULT CGeoPointFormatter::get_Format(LatLonFormat* value)
{
    return ReadSetting(value, [](const dag::CLatLonFormatterDB& database) {
        return LatLonFormatOf(database.GetCurrentFormatIndex());
    });
}

HRESULT CGeoPointFormatter::put_Format(LatLonFormat value)
{
    return WithDatabase([&](dag::CLatLonFormatterDB& database) {
        database.SetCurrentFormatIndex(FormatNumberOf(value));
        return S_OK;
    });
}

HRESULT CGeoPointFormatter::get_UniversalGrid(UniversalGridType* value)
{
    return ReadSetting(value, [](const dag::CLatLonFormatterDB& database) {
        return database.GetUniversalGridName() == L"MGRS" ? Grid_MGRS : Grid_UTM;
    });
}

HRESULT CGeoPointFormatter::put_UniversalGrid(UniversalGridType value)
{
    return WithDatabase([&](dag::CLatLonFormatterDB& database) {
        return database.SelectUniversalGrid(value == Grid_MGRS ? L"MGRS" : L"UTM") ? S_OK : E_INVALIDARG;
    });
}

} // namespace chartcom
