/*
 * Builds the position format database from datum tables or built-in lists and brings it into line
 * with the plotter's settings. The plotter is reached through a COM object that
 * CreatePlotterSettings makes anew, both for ApplyPlotterSettings and for numbering datums.
 * ApplyPlotterSettings works step by step and stops at the first call that fails, keeping what it
 * has applied so far. SyncUserDatums and SyncUserGrids compare the user's entries by their
 * definition text, and run before the matching preferences are set.
 */
#include "geotiff/BriselLatLonFormatterDB.h"

#include "geotiff/HorDatumTables.h"
#include "geotiff/PlotterSettings.h"

#include <dag/GridList.h>
#include <dag/HorizontalDatumSevenTerm.h>
#include <dag/LatLonFmtGrid.h>
#include <dag/LatLonFmtGridLambertConical.h>
#include <dag/LatLonFmtGridMercator_User.h>
#include <dag/LatLonFmtGridNavy_User.h>
#include <dag/LatLonFmtGridTransMercator_User.h>
#include <file/FileName.h>
#include <plat/com/Client.h>
#include <plat/com/ComPtr.h>
#include <pvcui/LatLonFormatterDB.h>
#include <qvx/ProfileString.h>

#include <algorithm>
#include <map>

namespace geotiff {

namespace {

using plat::com::CComPtr;
using plat::com::FAILED;
using plat::com::SUCCEEDED;
using plat::com::HRESULT;

// The geodetic format indices the plotter may choose.
constexpr int kPlotterLastFormat = 13;

// A fresh settings object of the plotter. In-process objects run once they
// are made, so nothing needs starting between creation and the query.
HRESULT CreatePlotterSettings(CComPtr<IPlotterPositionSettings>& settings)
{
    // Made as IUnknown and then queried for the settings interface. A success code with an empty
    // pointer becomes E_NOINTERFACE at both steps, so callers can test the result alone and then
    // use the pointer.
    CComPtr<plat::com::IUnknown> unknown;
    HRESULT hr = plat::com::CoCreateInstance(CLSID_PlotterPositionSettings, nullptr, kPlotterSettingsContext,
                                             plat::com::IID_IUnknown, unknown.Out());
    if (FAILED(hr))
        return hr;
    if (!unknown)
        return plat::com::E_NOINTERFACE;
    hr = unknown.QueryInterface(IID_IPlotterPositionSettings, &settings);
    if (SUCCEEDED(hr) && !settings)
        hr = plat::com::E_NOINTERFACE;
    return hr;
}

// The plotter numbers every datum made while the database lives.
class CSinBriselHorDatumIDFactory : public dag::CHorDatum::CHorDatumIDFactory {
public:
    int32_t NewID() override
    {
        // A fresh object for each number, so nothing is held between calls. A failure at either
        // step gives 0.
        CComPtr<IPlotterPositionSettings> settings;
        if (FAILED(CreatePlotterSettings(settings)))
            return 0;
        int32_t id = 0;
        if (FAILED(settings->NewDatumID(&id)))
            return 0;
        return id;
    }
};

// The one identity source of the process; it holds nothing.
CSinBriselHorDatumIDFactory g_plotterDatumIDs;

bool TableFolderExists(const std::wstring& folder)
{
    return !folder.empty() && file::CFolderName(folder).Exists();
}

// The fixed kind text of a user grid; empty for any other format.
std::wstring UserGridKind(const pvcui::CLatLonFormatter& grid)
{
    // The kind is the first item of a grid's text in SyncUserGrids, so a new class of user grid
    // needs a branch here to be recorded there.
    if (dynamic_cast<const dag::CLatLonFmtGridTransMercator_User*>(&grid))
        return dag::CLatLonFormatterDB::KindTransMercator();
    if (dynamic_cast<const dag::CLatLonFmtGridLambertConical_User*>(&grid))
        return dag::CLatLonFormatterDB::KindLambertConical();
    if (dynamic_cast<const dag::CLatLonFmtGridNavy_User*>(&grid))
        return dag::CLatLonFormatterDB::KindNavy();
    if (dynamic_cast<const dag::CLatLonFmtGridMercator_User*>(&grid))
        return dag::CLatLonFormatterDB::KindMercator();
    return std::wstring();
}

// The two string arrays of a method's out VARIANTs; the VARIANTs are
// cleared as they are read.
HRESULT CallForTwoLists(HRESULT (IPlotterPositionSettings::*method)(plat::com::VARIANT*, plat::com::VARIANT*),
                        IPlotterPositionSettings& settings, std::vector<std::wstring>& first,
                        std::vector<std::wstring>& second)
{
    plat::com::CComVariant a, b;
    const HRESULT hr = (settings.*method)(&a, &b);
    if (FAILED(hr))
        return hr;
    // The conversions' own results are not passed on: a VARIANT of another type leaves its list
    // empty while the call still counts as successful.
    VariantToStringList(a, first);
    VariantToStringList(b, second);
    return hr;
}

} // namespace

// With an existing folder the datums come from its tables and no low-priority codes are given;
// otherwise the built-in datums and their low-priority codes go together. The factory is set in
// the body, after the base class has been built.
CBriselLatLonFormatterDB::CBriselLatLonFormatterDB(const std::wstring& folder, bool extraFormat)
    : dag::CLatLonFormatterDB(pvcui::MakeGeodeticFormatters(TableFolderExists(folder), extraFormat),
                              dag::GetNationalGrids(), dag::GetUtmGrids(),
                              TableFolderExists(folder) ? LoadHorDatumTables(folder) : dag::GetBuiltInDatums(),
                              TableFolderExists(folder) ? std::vector<std::wstring>()
                                                        : dag::GetLowPriorityDatumCodes())
{
    dag::CHorDatum::SetIDFactory(&g_plotterDatumIDs);
}

CBriselLatLonFormatterDB::~CBriselLatLonFormatterDB()
{
    // Runs before the base class is torn down. The setting is static, so the null applies to the
    // process and not just to this database.
    dag::CHorDatum::SetIDFactory(nullptr);
}

void ApplyPlotterSettings(dag::CLatLonFormatterDB& database)
{
    CComPtr<IPlotterPositionSettings> settings;
    if (FAILED(CreatePlotterSettings(settings)))
        return;

    int16_t format = 0;
    if (FAILED(settings->GetLatLonFormat(&format)))
        return;
    // A format out of range is pulled to the nearer end: 20 becomes 13 and -1 becomes 0.
    database.SetCurrentFormatIndex(std::clamp<int>(format, 0, kPlotterLastFormat));

    plat::com::VARIANT_BOOL useNational = plat::com::VARIANT_FALSE;
    plat::com::VARIANT_BOOL useUniversal = plat::com::VARIANT_FALSE;
    plat::com::CComBSTR universalCode;
    // The three values are fetched before the first is applied, so a failure leaves the grid
    // choice as it was.
    if (FAILED(settings->GetUseNationalGrid(&useNational)) || FAILED(settings->GetUseUniversalGrid(&useUniversal)) ||
        FAILED(settings->GetUniversalGridCode(&universalCode)))
        return;
    // VARIANT_TRUE is -1, so the flags are compared with 0 and not with 1. The universal grid is
    // selected before its use is switched on or off.
    database.SetUseNationalGrid(useNational != 0);
    database.SelectUniversalGrid(universalCode.Text());
    database.SetUseUniversalGrid(useUniversal != 0);

    plat::com::VARIANT_BOOL showWGS84 = plat::com::VARIANT_TRUE;
    if (FAILED(settings->GetShowWGS84(&showWGS84)))
        return;
    database.SetWGS84Only(showWGS84 != 0);

    std::vector<std::wstring> userDatums;
    {
        plat::com::CComVariant ids, definitions;
        if (FAILED(settings->GetUserDatums(&ids, &definitions)))
            return;
        // The identifiers are read and dropped; the definitions alone decide what SyncUserDatums
        // does.
        std::vector<int32_t> unused;
        VariantToIntList(ids, unused);
        VariantToStringList(definitions, userDatums);
    }
    SyncUserDatums(database, userDatums);

    std::vector<std::wstring> preferredDatums, offDatums;
    // Follows SyncUserDatums, so that the preferences act on the updated list of datums.
    if (FAILED(CallForTwoLists(&IPlotterPositionSettings::GetDatumStates, *settings.Get(), preferredDatums, offDatums)))
        return;
    database.SetDatumPreferences(preferredDatums, offDatums);

    std::vector<std::wstring> unusedGrids, userGrids;
    if (FAILED(CallForTwoLists(&IPlotterPositionSettings::GetUserGrids, *settings.Get(), unusedGrids, userGrids)))
        return;
    SyncUserGrids(database, userGrids);

    std::vector<std::wstring> preferredGrids, offGrids;
    if (FAILED(CallForTwoLists(&IPlotterPositionSettings::GetGridStates, *settings.Get(), preferredGrids, offGrids)))
        return;
    database.SetNationalGridPreferences(preferredGrids, offGrids);
}

// Matches datums by text. With A and B present and B and C wanted, B is struck from the map and
// keeps its object, C is created, and A, left over, is removed.
void SyncUserDatums(dag::CLatLonFormatterDB& database, const std::vector<std::wstring>& definitions)
{
    std::vector<std::wstring> preferred, low;
    dag::HorDatumList datums;
    database.GetDatumPreferences(preferred, low, datums);

    std::map<std::wstring, dag::CLatLonFormatterDB::DatumPtr> present;
    for (const auto& datum : datums) {
        // Datums of other classes do not enter the map, so they cannot end up among the removed
        // ones.
        if (!dynamic_cast<const dag::CHorDatumSevenTerm_User*>(datum.get()))
            continue;
        qvx::CProfileString text;
        // Storing a definition only reads the datum.
        const_cast<dag::CHorDatum&>(*datum).SerializeDefinition(text, true);
        text.Flush();
        present[text.ReadValue()] = datum;
    }

    dag::HorDatumList added;
    for (const std::wstring& definition : definitions) {
        // erase gives 1 for a datum already present and at the same time takes it off the list of
        // those to remove.
        if (present.erase(definition) != 0)
            continue;
        std::shared_ptr<dag::CHorDatumSevenTerm_User> datum = database.CreateUserDatum(std::wstring());
        if (!datum)
            continue;
        qvx::CProfileString text(definition);
        datum->SerializeDefinition(text, false);
        added.push_back(datum);
    }

    dag::HorDatumList removed;
    for (const auto& entry : present)
        removed.push_back(entry.second);
    database.UpdateDatums(removed, added);
}

void SyncUserGrids(dag::CLatLonFormatterDB& database, const std::vector<std::wstring>& definitions)
{
    std::vector<dag::CLatLonFormatterDB::FormatterPtr> preferred, off, grids;
    database.GetNationalGridPreferences(preferred, off, grids);

    std::map<std::wstring, dag::CLatLonFormatterDB::FormatterPtr> present;
    for (const auto& grid : grids) {
        if (!grid || !grid->IsUserDefined())
            continue;
        qvx::CProfileString text;
        // The kind goes ahead of the formatter's own data, and the reading below takes them in the
        // same order. If the two sides differed, unchanged grids would no longer match and would
        // be made anew at each sync.
        text << UserGridKind(*grid);
        dag::PersistFormatter(*grid, text, true);
        text.Flush();
        present[text.ReadValue()] = grid;
    }

    std::vector<dag::CLatLonFormatterDB::FormatterPtr> added;
    for (const std::wstring& definition : definitions) {
        if (present.erase(definition) != 0)
            continue;
        qvx::CProfileString text(definition);
        std::wstring kind;
        text >> kind;
        // The kind picks what is created, and the rest of the text then fills it. A kind that
        // yields no grid is passed over.
        const dag::CLatLonFormatterDB::FormatterPtr grid = database.CreateUserGrid(kind, std::wstring());
        if (!grid)
            continue;
        dag::PersistFormatter(*grid, text, false);
        added.push_back(grid);
    }

    std::vector<dag::CLatLonFormatterDB::FormatterPtr> removed;
    for (const auto& entry : present)
        removed.push_back(entry.second);
    database.UpdateNationalGrids(removed, added);
}

namespace {

template <class TElement, class TConvert>
bool PlotterArrayToList(const plat::com::VARIANT& value, plat::com::VARTYPE elementType, std::vector<TElement>& list,
                        TConvert convert)
{
    // Cleared before the checks, so that a refused value leaves the list empty and not with old
    // entries.
    list.clear();
    // The VARIANT's type and the array's own must both match, since the converters cast the data
    // pointer to the element type without a further test.
    if (value.vt != (plat::com::VT_ARRAY | elementType) || !value.parray || value.parray->vt != elementType)
        return false;
    const plat::com::SAFEARRAY& array = *value.parray;
    // An empty array may come without data and gives an empty list and true; a count above 0
    // without data is refused.
    if (array.count > 0 && !array.data)
        return false;
    list.reserve(array.count);
    for (uint32_t i = 0; i < array.count; ++i)
        list.push_back(convert(array, i));
    return true;
}

} // namespace

bool VariantToStringList(const plat::com::VARIANT& value, std::vector<std::wstring>& list)
{
    // Each BSTR becomes a wstring of the list's own, so the list stays valid once the VARIANT is
    // cleared.
    return PlotterArrayToList(value, plat::com::VT_BSTR, list, [](const plat::com::SAFEARRAY& array, uint32_t i) {
        return plat::com::FromBstr(static_cast<const plat::com::BSTR*>(array.data)[i]);
    });
}

bool VariantToIntList(const plat::com::VARIANT& value, std::vector<int32_t>& list)
{
    return PlotterArrayToList(value, plat::com::VT_I4, list, [](const plat::com::SAFEARRAY& array, uint32_t i) {
        return static_cast<const int32_t*>(array.data)[i];
    });
}

} // namespace geotiff
