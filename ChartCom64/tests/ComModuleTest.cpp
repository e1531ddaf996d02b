// The SDK as a component server: registration into the classes root of a
// temporary user hive, class objects, the display palette made through the
// client API from the real library, unloading, and the type library.
#include "com/ChartComApp.h"
#include "com/ChartComModule.h"
#include "com/GdiplusSession.h"
#include "com/DisplayPalette.h"
#include "ComTestSupport.h"

#include <ChartCom64.h>

#include <plat/Registry.h>
#include <qvx/AppRegistry.h>
#include <plat/Text.h>
#include <plat/com/Client.h>
#include <plat/com/ComPtr.h>
#include <plat/com/LiveObjects.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace com_module_test {

using namespace plat::com;
using chartcom::CChartComModule;

// Every key and value below the classes root, one a line, the module's
// path shown as <MODULE>.
void Dump(const plat::reg::CKey& key, const std::wstring& path, const std::wstring& module,
          std::vector<std::wstring>& lines)
{
    // The key's own line goes in before its values, so a key that holds no values still shows. The
    // registry has several of these: each class has a Programmable key with nothing in it, and
    // without this line its loss would pass unnoticed. For the root the path is empty, so the
    // first line of a dump is the empty string.
    lines.push_back(path);
    // One buffer serves both loops. Each enumeration call fills it again, and its content means
    // something only when that call returned Success.
    std::wstring name;
    // Values are walked by index until the first answer other than Success, so the end of the list
    // and a failed read both stop the loop. The lines keep the order in which the registry
    // enumerates, and no sorting follows. A comparison with a fixed list therefore also checks
    // that order.
    for (uint32_t i = 0; key.EnumValue(i, name) == plat::reg::Error::Success; ++i) {
        std::wstring value;
        key.GetString(name, value);
        // The whole value must equal the module's path; a value that merely contains it is left
        // alone. The help folder is only the front part of that path, so it is printed as it
        // stands. The test for an empty module matters because Classes() passes none by default:
        // without it, a value that is itself empty would equal the empty module and be printed as
        // <MODULE>.
        if (!module.empty() && value == module)
            value = L"<MODULE>";
        // A key's default value has an empty name and is shown as @. For the path
        // \AppID\ChartCom.DLL and the value AppID, the line reads "\AppID\ChartCom.DLL [AppID] =
        // {9318EDC7-...}"; a default value of ChartCom gives "[@] = ChartCom" after its path.
        lines.push_back(path + L" [" + (name.empty() ? L"@" : name) + L"] = " + value);
    }
    // Subkeys come after all values of the key, and each is dumped to its full depth before the
    // next one. The output is thus a depth-first walk: key, its values, then its children. The
    // last line of a dump belongs to the deepest last key, which the registration test relies on
    // when it takes the help folder from the end.
    for (uint32_t i = 0; key.EnumKey(i, name) == plat::reg::Error::Success; ++i) {
        // Each child gets its own key object, which stays in scope through the recursion into it,
        // because that call enumerates the child through this very object.
        plat::reg::CKey sub;
        // A fatal assertion returns only from the function it stands in, and it needs a function
        // that returns void, which is why the lines go out through a reference parameter. If a
        // child can't be opened, this level stops and the callers above carry on with their next
        // subkey, so the failure is recorded and the listing is also short of lines.
        ASSERT_EQ(key.OpenSubKey(name, plat::reg::Access::Read, sub), plat::reg::Error::Success);
        // The path grows by one backslash and the child's name per level. Starting from the empty
        // root path, AppID becomes \AppID and its child ChartCom.DLL becomes \AppID\ChartCom.DLL,
        // which is why all lines but the root's own begin with a backslash.
        Dump(sub, path + L"\\" + name, module, lines);
    }
}

// One line each, for a line-by-line difference on failure.
std::string Joined(const std::vector<std::wstring>& lines)
{
    // An empty list gives an empty string. That differs from a list holding only the root's empty
    // line, which gives a single line break.
    std::string text;
    // Ending each entry with a line break turns the list into multi-line text, for which
    // GoogleTest prints a difference of the changed lines. Comparing the vectors directly would
    // print hundreds of entries on one row. The conversion to UTF-8 is needed because the result
    // is a narrow string.
    for (const std::wstring& line : lines)
        text += plat::text::ToUtf8(line) + "\n";
    return text;
}

// Fixture for the tests that need the temporary classes root, which its base class provides
// together with Open and Close for the built library. It adds what the tests here share: a textual
// listing of the classes root, and the module's path in the form in which registration is expected
// to write it.
class ComModule : public com_test_support::ComRegistryTest {
protected:
    // Gives the whole classes root as text lines by running Dump from an empty path. With a module
    // path, values equal to it are shown as <MODULE>, so the result can be compared with a fixed
    // list wherever the build lies. Without one, such values would be printed in full. It returns
    // a vector, so it can't use fatal assertions itself.
    std::vector<std::wstring> Classes(const std::wstring& module = {})
    {
        std::vector<std::wstring> lines;
        plat::reg::CKey root;
        // If the classes root can't be opened the result is an empty list and no failure is raised
        // here. An existing root, even one with nothing below it, yields at least the empty line
        // for itself, so callers can tell the two apart: a comparison with a list that starts with
        // the empty line fails when the root is missing.
        if (plat::reg::CKey::Open(plat::reg::Hive::CurrentUser, kClassesRoot, plat::reg::Access::Read, root) ==
            plat::reg::Error::Success)
            Dump(root, L"", module, lines);
        return lines;
    }
    // Resolves the path the library was built at, a constant set at compile time, to the absolute
    // form without symbolic links or dot parts. Dump compares whole strings, so the same file
    // reached by another spelling would not be replaced by <MODULE>.
    static std::wstring ModulePath()
    {
        // The call to canonical needs the file to exist and throws when it does not, so a library
        // that was not built ends the test here with an exception.
        return plat::text::FromUtf8(std::filesystem::canonical(QV_CHARTCOM_PATH).string());
    }
};

// The expected dump after registration, in the order Dump produces it and with the module's path
// replaced. It covers 35 classes. Of these, 33 have a plain and a versioned ProgID key, an AppID
// and links back from the CLSID key; VPFManager and VPFFeatureSet have none of these and carry a
// Version key of 3.0. The order ignores case: ChartCom.* stands before CLSID. The list ends at the
// HELPDIR key, whose value depends on the build folder and is checked apart. Adding a class means
// adding its lines at the right places.
const std::vector<std::wstring> kGoldenRegistration = {
    L"",
    L"\\AppID",
    L"\\AppID\\ChartCom.DLL",
    L"\\AppID\\ChartCom.DLL [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\AppID\\{9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\AppID\\{9318EDC7-FD4A-437C-B1D9-D7581A23925E} [@] = ChartCom",
    L"\\ChartCom.DisplayPalette",
    L"\\ChartCom.DisplayPalette [@] = DisplayPalette Class",
    L"\\ChartCom.DisplayPalette\\CLSID",
    L"\\ChartCom.DisplayPalette\\CLSID [@] = {cb25f5f6-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.DisplayPalette\\CurVer",
    L"\\ChartCom.DisplayPalette\\CurVer [@] = ChartCom.DisplayPalette.3",
    L"\\ChartCom.DisplayPalette.3",
    L"\\ChartCom.DisplayPalette.3 [@] = DisplayPalette Class",
    L"\\ChartCom.DisplayPalette.3\\CLSID",
    L"\\ChartCom.DisplayPalette.3\\CLSID [@] = {cb25f5f6-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.GeoArea",
    L"\\ChartCom.GeoArea [@] = GeoArea Class",
    L"\\ChartCom.GeoArea\\CLSID",
    L"\\ChartCom.GeoArea\\CLSID [@] = {cb25f5f9-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.GeoArea\\CurVer",
    L"\\ChartCom.GeoArea\\CurVer [@] = ChartCom.GeoArea.3",
    L"\\ChartCom.GeoArea.3",
    L"\\ChartCom.GeoArea.3 [@] = GeoArea Class",
    L"\\ChartCom.GeoArea.3\\CLSID",
    L"\\ChartCom.GeoArea.3\\CLSID [@] = {cb25f5f9-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.GeoLine",
    L"\\ChartCom.GeoLine [@] = GeoLine Class",
    L"\\ChartCom.GeoLine\\CLSID",
    L"\\ChartCom.GeoLine\\CLSID [@] = {cb25f5fb-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.GeoLine\\CurVer",
    L"\\ChartCom.GeoLine\\CurVer [@] = ChartCom.GeoLine.3",
    L"\\ChartCom.GeoLine.3",
    L"\\ChartCom.GeoLine.3 [@] = GeoLine Class",
    L"\\ChartCom.GeoLine.3\\CLSID",
    L"\\ChartCom.GeoLine.3\\CLSID [@] = {cb25f5fb-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.GeoPoint",
    L"\\ChartCom.GeoPoint [@] = GeoPoint Class",
    L"\\ChartCom.GeoPoint\\CLSID",
    L"\\ChartCom.GeoPoint\\CLSID [@] = {cb25f5f7-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.GeoPoint\\CurVer",
    L"\\ChartCom.GeoPoint\\CurVer [@] = ChartCom.GeoPoint.3",
    L"\\ChartCom.GeoPoint.3",
    L"\\ChartCom.GeoPoint.3 [@] = GeoPoint Class",
    L"\\ChartCom.GeoPoint.3\\CLSID",
    L"\\ChartCom.GeoPoint.3\\CLSID [@] = {cb25f5f7-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.GeoPoints",
    L"\\ChartCom.GeoPoints [@] = GeoPoints Class",
    L"\\ChartCom.GeoPoints\\CLSID",
    L"\\ChartCom.GeoPoints\\CLSID [@] = {cb25f5f8-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.GeoPoints\\CurVer",
    L"\\ChartCom.GeoPoints\\CurVer [@] = ChartCom.GeoPoints.3",
    L"\\ChartCom.GeoPoints.3",
    L"\\ChartCom.GeoPoints.3 [@] = GeoPoints Class",
    L"\\ChartCom.GeoPoints.3\\CLSID",
    L"\\ChartCom.GeoPoints.3\\CLSID [@] = {cb25f5f8-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.GeoRect",
    L"\\ChartCom.GeoRect [@] = GeoRect Class",
    L"\\ChartCom.GeoRect\\CLSID",
    L"\\ChartCom.GeoRect\\CLSID [@] = {cb25f5fa-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.GeoRect\\CurVer",
    L"\\ChartCom.GeoRect\\CurVer [@] = ChartCom.GeoRect.3",
    L"\\ChartCom.GeoRect.3",
    L"\\ChartCom.GeoRect.3 [@] = GeoRect Class",
    L"\\ChartCom.GeoRect.3\\CLSID",
    L"\\ChartCom.GeoRect.3\\CLSID [@] = {cb25f5fa-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.HTMLGenerator",
    L"\\ChartCom.HTMLGenerator [@] = HTMLGenerator Class",
    L"\\ChartCom.HTMLGenerator\\CLSID",
    L"\\ChartCom.HTMLGenerator\\CLSID [@] = {cb25f680-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.HTMLGenerator\\CurVer",
    L"\\ChartCom.HTMLGenerator\\CurVer [@] = ChartCom.HTMLGenerator.3",
    L"\\ChartCom.HTMLGenerator.3",
    L"\\ChartCom.HTMLGenerator.3 [@] = HTMLGenerator Class",
    L"\\ChartCom.HTMLGenerator.3\\CLSID",
    L"\\ChartCom.HTMLGenerator.3\\CLSID [@] = {cb25f680-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.Library",
    L"\\ChartCom.Library [@] = Library Class",
    L"\\ChartCom.Library\\CLSID",
    L"\\ChartCom.Library\\CLSID [@] = {cb25f5f5-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.Library\\CurVer",
    L"\\ChartCom.Library\\CurVer [@] = ChartCom.Library.3",
    L"\\ChartCom.Library.3",
    L"\\ChartCom.Library.3 [@] = Library Class",
    L"\\ChartCom.Library.3\\CLSID",
    L"\\ChartCom.Library.3\\CLSID [@] = {cb25f5f5-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.PixelPoint",
    L"\\ChartCom.PixelPoint [@] = PixelPoint Class",
    L"\\ChartCom.PixelPoint\\CLSID",
    L"\\ChartCom.PixelPoint\\CLSID [@] = {cb25f60a-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.PixelPoint\\CurVer",
    L"\\ChartCom.PixelPoint\\CurVer [@] = ChartCom.PixelPoint.3",
    L"\\ChartCom.PixelPoint.3",
    L"\\ChartCom.PixelPoint.3 [@] = PixelPoint Class",
    L"\\ChartCom.PixelPoint.3\\CLSID",
    L"\\ChartCom.PixelPoint.3\\CLSID [@] = {cb25f60a-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.PixelRect",
    L"\\ChartCom.PixelRect [@] = PixelRect Class",
    L"\\ChartCom.PixelRect\\CLSID",
    L"\\ChartCom.PixelRect\\CLSID [@] = {cb25f60c-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.PixelRect\\CurVer",
    L"\\ChartCom.PixelRect\\CurVer [@] = ChartCom.PixelRect.3",
    L"\\ChartCom.PixelRect.3",
    L"\\ChartCom.PixelRect.3 [@] = PixelRect Class",
    L"\\ChartCom.PixelRect.3\\CLSID",
    L"\\ChartCom.PixelRect.3\\CLSID [@] = {cb25f60c-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.PixelSize",
    L"\\ChartCom.PixelSize [@] = PixelSize Class",
    L"\\ChartCom.PixelSize\\CLSID",
    L"\\ChartCom.PixelSize\\CLSID [@] = {cb25f60b-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.PixelSize\\CurVer",
    L"\\ChartCom.PixelSize\\CurVer [@] = ChartCom.PixelSize.3",
    L"\\ChartCom.PixelSize.3",
    L"\\ChartCom.PixelSize.3 [@] = PixelSize Class",
    L"\\ChartCom.PixelSize.3\\CLSID",
    L"\\ChartCom.PixelSize.3\\CLSID [@] = {cb25f60b-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.RasCatalogueObserver",
    L"\\ChartCom.RasCatalogueObserver [@] = RasCatalogueObserver Class",
    L"\\ChartCom.RasCatalogueObserver\\CLSID",
    L"\\ChartCom.RasCatalogueObserver\\CLSID [@] = {cb25f659-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.RasCatalogueObserver\\CurVer",
    L"\\ChartCom.RasCatalogueObserver\\CurVer [@] = ChartCom.RasCatalogueObserver.3",
    L"\\ChartCom.RasCatalogueObserver.3",
    L"\\ChartCom.RasCatalogueObserver.3 [@] = RasCatalogueObserver Class",
    L"\\ChartCom.RasCatalogueObserver.3\\CLSID",
    L"\\ChartCom.RasCatalogueObserver.3\\CLSID [@] = {cb25f659-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.RasChartPanelIdentifier",
    L"\\ChartCom.RasChartPanelIdentifier [@] = RasChartPanelIdentifier Class",
    L"\\ChartCom.RasChartPanelIdentifier\\CLSID",
    L"\\ChartCom.RasChartPanelIdentifier\\CLSID [@] = {cb25f67a-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.RasChartPanelIdentifier\\CurVer",
    L"\\ChartCom.RasChartPanelIdentifier\\CurVer [@] = ChartCom.RasChartPanelIdentifier.3",
    L"\\ChartCom.RasChartPanelIdentifier.3",
    L"\\ChartCom.RasChartPanelIdentifier.3 [@] = RasChartPanelIdentifier Class",
    L"\\ChartCom.RasChartPanelIdentifier.3\\CLSID",
    L"\\ChartCom.RasChartPanelIdentifier.3\\CLSID [@] = {cb25f67a-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.RasDraw",
    L"\\ChartCom.RasDraw [@] = RasDraw Class",
    L"\\ChartCom.RasDraw\\CLSID",
    L"\\ChartCom.RasDraw\\CLSID [@] = {cb25f67b-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.RasDraw\\CurVer",
    L"\\ChartCom.RasDraw\\CurVer [@] = ChartCom.RasDraw.3",
    L"\\ChartCom.RasDraw.3",
    L"\\ChartCom.RasDraw.3 [@] = RasDraw Class",
    L"\\ChartCom.RasDraw.3\\CLSID",
    L"\\ChartCom.RasDraw.3\\CLSID [@] = {cb25f67b-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.RasManager",
    L"\\ChartCom.RasManager [@] = RasManager Class",
    L"\\ChartCom.RasManager\\CLSID",
    L"\\ChartCom.RasManager\\CLSID [@] = {cb25f657-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.RasManager\\CurVer",
    L"\\ChartCom.RasManager\\CurVer [@] = ChartCom.RasManager.3",
    L"\\ChartCom.RasManager.3",
    L"\\ChartCom.RasManager.3 [@] = RasManager Class",
    L"\\ChartCom.RasManager.3\\CLSID",
    L"\\ChartCom.RasManager.3\\CLSID [@] = {cb25f657-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.RouteCheck",
    L"\\ChartCom.RouteCheck [@] = RouteCheck Class",
    L"\\ChartCom.RouteCheck\\CLSID",
    L"\\ChartCom.RouteCheck\\CLSID [@] = {cb25f691-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.RouteCheck\\CurVer",
    L"\\ChartCom.RouteCheck\\CurVer [@] = ChartCom.RouteCheck.3",
    L"\\ChartCom.RouteCheck.3",
    L"\\ChartCom.RouteCheck.3 [@] = RouteCheck Class",
    L"\\ChartCom.RouteCheck.3\\CLSID",
    L"\\ChartCom.RouteCheck.3\\CLSID [@] = {cb25f691-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57CatalogueObserver",
    L"\\ChartCom.S57CatalogueObserver [@] = S57CatalogueObserver Class",
    L"\\ChartCom.S57CatalogueObserver\\CLSID",
    L"\\ChartCom.S57CatalogueObserver\\CLSID [@] = {cb25f5fd-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57CatalogueObserver\\CurVer",
    L"\\ChartCom.S57CatalogueObserver\\CurVer [@] = ChartCom.S57CatalogueObserver.3",
    L"\\ChartCom.S57CatalogueObserver.3",
    L"\\ChartCom.S57CatalogueObserver.3 [@] = S57CatalogueObserver Class",
    L"\\ChartCom.S57CatalogueObserver.3\\CLSID",
    L"\\ChartCom.S57CatalogueObserver.3\\CLSID [@] = {cb25f5fd-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57CellIdentifier",
    L"\\ChartCom.S57CellIdentifier [@] = S57CellIdentifier Class",
    L"\\ChartCom.S57CellIdentifier\\CLSID",
    L"\\ChartCom.S57CellIdentifier\\CLSID [@] = {cb25f5fe-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57CellIdentifier\\CurVer",
    L"\\ChartCom.S57CellIdentifier\\CurVer [@] = ChartCom.S57CellIdentifier.3",
    L"\\ChartCom.S57CellIdentifier.3",
    L"\\ChartCom.S57CellIdentifier.3 [@] = S57CellIdentifier Class",
    L"\\ChartCom.S57CellIdentifier.3\\CLSID",
    L"\\ChartCom.S57CellIdentifier.3\\CLSID [@] = {cb25f5fe-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57CellIdentifiers",
    L"\\ChartCom.S57CellIdentifiers [@] = S57CellIdentifiers Class",
    L"\\ChartCom.S57CellIdentifiers\\CLSID",
    L"\\ChartCom.S57CellIdentifiers\\CLSID [@] = {cb25f5ff-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57CellIdentifiers\\CurVer",
    L"\\ChartCom.S57CellIdentifiers\\CurVer [@] = ChartCom.S57CellIdentifiers.3",
    L"\\ChartCom.S57CellIdentifiers.3",
    L"\\ChartCom.S57CellIdentifiers.3 [@] = S57CellIdentifiers Class",
    L"\\ChartCom.S57CellIdentifiers.3\\CLSID",
    L"\\ChartCom.S57CellIdentifiers.3\\CLSID [@] = {cb25f5ff-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57Colour",
    L"\\ChartCom.S57Colour [@] = S57Colour Class",
    L"\\ChartCom.S57Colour\\CLSID",
    L"\\ChartCom.S57Colour\\CLSID [@] = {cb25f60d-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57Colour\\CurVer",
    L"\\ChartCom.S57Colour\\CurVer [@] = ChartCom.S57Colour.3",
    L"\\ChartCom.S57Colour.3",
    L"\\ChartCom.S57Colour.3 [@] = S57Colour Class",
    L"\\ChartCom.S57Colour.3\\CLSID",
    L"\\ChartCom.S57Colour.3\\CLSID [@] = {cb25f60d-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57ColourValue",
    L"\\ChartCom.S57ColourValue [@] = S57ColourValue Class",
    L"\\ChartCom.S57ColourValue\\CLSID",
    L"\\ChartCom.S57ColourValue\\CLSID [@] = {cb25f610-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57ColourValue\\CurVer",
    L"\\ChartCom.S57ColourValue\\CurVer [@] = ChartCom.S57ColourValue.3",
    L"\\ChartCom.S57ColourValue.3",
    L"\\ChartCom.S57ColourValue.3 [@] = S57ColourValue Class",
    L"\\ChartCom.S57ColourValue.3\\CLSID",
    L"\\ChartCom.S57ColourValue.3\\CLSID [@] = {cb25f610-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57ColourValues",
    L"\\ChartCom.S57ColourValues [@] = S57ColourValues Class",
    L"\\ChartCom.S57ColourValues\\CLSID",
    L"\\ChartCom.S57ColourValues\\CLSID [@] = {cb25f60e-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57ColourValues\\CurVer",
    L"\\ChartCom.S57ColourValues\\CurVer [@] = ChartCom.S57ColourValues.3",
    L"\\ChartCom.S57ColourValues.3",
    L"\\ChartCom.S57ColourValues.3 [@] = S57ColourValues Class",
    L"\\ChartCom.S57ColourValues.3\\CLSID",
    L"\\ChartCom.S57ColourValues.3\\CLSID [@] = {cb25f60e-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57Draw",
    L"\\ChartCom.S57Draw [@] = S57Draw Class",
    L"\\ChartCom.S57Draw\\CLSID",
    L"\\ChartCom.S57Draw\\CLSID [@] = {cb25f608-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57Draw\\CurVer",
    L"\\ChartCom.S57Draw\\CurVer [@] = ChartCom.S57Draw.3",
    L"\\ChartCom.S57Draw.3",
    L"\\ChartCom.S57Draw.3 [@] = S57Draw Class",
    L"\\ChartCom.S57Draw.3\\CLSID",
    L"\\ChartCom.S57Draw.3\\CLSID [@] = {cb25f608-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57FeatureIdentifier",
    L"\\ChartCom.S57FeatureIdentifier [@] = S57FeatureIdentifier Class",
    L"\\ChartCom.S57FeatureIdentifier\\CLSID",
    L"\\ChartCom.S57FeatureIdentifier\\CLSID [@] = {cb25f604-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57FeatureIdentifier\\CurVer",
    L"\\ChartCom.S57FeatureIdentifier\\CurVer [@] = ChartCom.S57FeatureIdentifier.3",
    L"\\ChartCom.S57FeatureIdentifier.3",
    L"\\ChartCom.S57FeatureIdentifier.3 [@] = S57FeatureIdentifier Class",
    L"\\ChartCom.S57FeatureIdentifier.3\\CLSID",
    L"\\ChartCom.S57FeatureIdentifier.3\\CLSID [@] = {cb25f604-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57FeatureIdentifiers",
    L"\\ChartCom.S57FeatureIdentifiers [@] = S57FeatureIdentifiers Class",
    L"\\ChartCom.S57FeatureIdentifiers\\CLSID",
    L"\\ChartCom.S57FeatureIdentifiers\\CLSID [@] = {cb25f605-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57FeatureIdentifiers\\CurVer",
    L"\\ChartCom.S57FeatureIdentifiers\\CurVer [@] = ChartCom.S57FeatureIdentifiers.3",
    L"\\ChartCom.S57FeatureIdentifiers.3",
    L"\\ChartCom.S57FeatureIdentifiers.3 [@] = S57FeatureIdentifiers Class",
    L"\\ChartCom.S57FeatureIdentifiers.3\\CLSID",
    L"\\ChartCom.S57FeatureIdentifiers.3\\CLSID [@] = {cb25f605-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57FeatureQuery",
    L"\\ChartCom.S57FeatureQuery [@] = S57FeatureQuery Class",
    L"\\ChartCom.S57FeatureQuery\\CLSID",
    L"\\ChartCom.S57FeatureQuery\\CLSID [@] = {cb25f606-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57FeatureQuery\\CurVer",
    L"\\ChartCom.S57FeatureQuery\\CurVer [@] = ChartCom.S57FeatureQuery.3",
    L"\\ChartCom.S57FeatureQuery.3",
    L"\\ChartCom.S57FeatureQuery.3 [@] = S57FeatureQuery Class",
    L"\\ChartCom.S57FeatureQuery.3\\CLSID",
    L"\\ChartCom.S57FeatureQuery.3\\CLSID [@] = {cb25f606-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57Manager",
    L"\\ChartCom.S57Manager [@] = S57Manager Class",
    L"\\ChartCom.S57Manager\\CLSID",
    L"\\ChartCom.S57Manager\\CLSID [@] = {cb25f607-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57Manager\\CurVer",
    L"\\ChartCom.S57Manager\\CurVer [@] = ChartCom.S57Manager.3",
    L"\\ChartCom.S57Manager.3",
    L"\\ChartCom.S57Manager.3 [@] = S57Manager Class",
    L"\\ChartCom.S57Manager.3\\CLSID",
    L"\\ChartCom.S57Manager.3\\CLSID [@] = {cb25f607-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57ManagerInitialisationData",
    L"\\ChartCom.S57ManagerInitialisationData [@] = S57ManagerInitialisationData Class",
    L"\\ChartCom.S57ManagerInitialisationData\\CLSID",
    L"\\ChartCom.S57ManagerInitialisationData\\CLSID [@] = {cb25f60f-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57ManagerInitialisationData\\CurVer",
    L"\\ChartCom.S57ManagerInitialisationData\\CurVer [@] = ChartCom.S57ManagerInitialisationData.3",
    L"\\ChartCom.S57ManagerInitialisationData.3",
    L"\\ChartCom.S57ManagerInitialisationData.3 [@] = S57ManagerInitialisationData Class",
    L"\\ChartCom.S57ManagerInitialisationData.3\\CLSID",
    L"\\ChartCom.S57ManagerInitialisationData.3\\CLSID [@] = {cb25f60f-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57ObjectClass",
    L"\\ChartCom.S57ObjectClass [@] = S57ObjectClass Class",
    L"\\ChartCom.S57ObjectClass\\CLSID",
    L"\\ChartCom.S57ObjectClass\\CLSID [@] = {cb25f602-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57ObjectClass\\CurVer",
    L"\\ChartCom.S57ObjectClass\\CurVer [@] = ChartCom.S57ObjectClass.3",
    L"\\ChartCom.S57ObjectClass.3",
    L"\\ChartCom.S57ObjectClass.3 [@] = S57ObjectClass Class",
    L"\\ChartCom.S57ObjectClass.3\\CLSID",
    L"\\ChartCom.S57ObjectClass.3\\CLSID [@] = {cb25f602-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57ObjectClassCollection",
    L"\\ChartCom.S57ObjectClassCollection [@] = S57ObjectClassCollection Class",
    L"\\ChartCom.S57ObjectClassCollection\\CLSID",
    L"\\ChartCom.S57ObjectClassCollection\\CLSID [@] = {cb25f603-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57ObjectClassCollection\\CurVer",
    L"\\ChartCom.S57ObjectClassCollection\\CurVer [@] = ChartCom.S57ObjectClassCollection.3",
    L"\\ChartCom.S57ObjectClassCollection.3",
    L"\\ChartCom.S57ObjectClassCollection.3 [@] = S57ObjectClassCollection Class",
    L"\\ChartCom.S57ObjectClassCollection.3\\CLSID",
    L"\\ChartCom.S57ObjectClassCollection.3\\CLSID [@] = {cb25f603-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57ProductAndUsage",
    L"\\ChartCom.S57ProductAndUsage [@] = S57ProductAndUsage Class",
    L"\\ChartCom.S57ProductAndUsage\\CLSID",
    L"\\ChartCom.S57ProductAndUsage\\CLSID [@] = {cb25f600-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57ProductAndUsage\\CurVer",
    L"\\ChartCom.S57ProductAndUsage\\CurVer [@] = ChartCom.S57ProductAndUsage.3",
    L"\\ChartCom.S57ProductAndUsage.3",
    L"\\ChartCom.S57ProductAndUsage.3 [@] = S57ProductAndUsage Class",
    L"\\ChartCom.S57ProductAndUsage.3\\CLSID",
    L"\\ChartCom.S57ProductAndUsage.3\\CLSID [@] = {cb25f600-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57ProductAndUsages",
    L"\\ChartCom.S57ProductAndUsages [@] = S57ProductAndUsages Class",
    L"\\ChartCom.S57ProductAndUsages\\CLSID",
    L"\\ChartCom.S57ProductAndUsages\\CLSID [@] = {cb25f601-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.S57ProductAndUsages\\CurVer",
    L"\\ChartCom.S57ProductAndUsages\\CurVer [@] = ChartCom.S57ProductAndUsages.3",
    L"\\ChartCom.S57ProductAndUsages.3",
    L"\\ChartCom.S57ProductAndUsages.3 [@] = S57ProductAndUsages Class",
    L"\\ChartCom.S57ProductAndUsages.3\\CLSID",
    L"\\ChartCom.S57ProductAndUsages.3\\CLSID [@] = {cb25f601-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.VPFCatalogueObserver",
    L"\\ChartCom.VPFCatalogueObserver [@] = VPFCatalogueObserver Class",
    L"\\ChartCom.VPFCatalogueObserver\\CLSID",
    L"\\ChartCom.VPFCatalogueObserver\\CLSID [@] = {cb25f6a3-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\ChartCom.VPFCatalogueObserver\\CurVer",
    L"\\ChartCom.VPFCatalogueObserver\\CurVer [@] = ChartCom.VPFCatalogueObserver.3",
    L"\\ChartCom.VPFCatalogueObserver.3",
    L"\\ChartCom.VPFCatalogueObserver.3 [@] = VPFCatalogueObserver Class",
    L"\\ChartCom.VPFCatalogueObserver.3\\CLSID",
    L"\\ChartCom.VPFCatalogueObserver.3\\CLSID [@] = {cb25f6a3-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID",
    L"\\CLSID\\{cb25f5f5-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f5f5-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = Library Class",
    L"\\CLSID\\{cb25f5f5-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f5f5-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f5f5-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f5f5-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f5f5-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f5f5-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.Library.3",
    L"\\CLSID\\{cb25f5f5-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f5f5-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f5f5-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f5f5-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f5f5-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.Library",
    L"\\CLSID\\{cb25f5f6-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f5f6-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = DisplayPalette Class",
    L"\\CLSID\\{cb25f5f6-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f5f6-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f5f6-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f5f6-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f5f6-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f5f6-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.DisplayPalette.3",
    L"\\CLSID\\{cb25f5f6-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f5f6-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f5f6-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f5f6-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f5f6-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.DisplayPalette",
    L"\\CLSID\\{cb25f5f7-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f5f7-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = GeoPoint Class",
    L"\\CLSID\\{cb25f5f7-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f5f7-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f5f7-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f5f7-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f5f7-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f5f7-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.GeoPoint.3",
    L"\\CLSID\\{cb25f5f7-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f5f7-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f5f7-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f5f7-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f5f7-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.GeoPoint",
    L"\\CLSID\\{cb25f5f8-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f5f8-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = GeoPoints Class",
    L"\\CLSID\\{cb25f5f8-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f5f8-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f5f8-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f5f8-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f5f8-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f5f8-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.GeoPoints.3",
    L"\\CLSID\\{cb25f5f8-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f5f8-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f5f8-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f5f8-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f5f8-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.GeoPoints",
    L"\\CLSID\\{cb25f5f9-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f5f9-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = GeoArea Class",
    L"\\CLSID\\{cb25f5f9-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f5f9-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f5f9-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f5f9-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f5f9-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f5f9-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.GeoArea.3",
    L"\\CLSID\\{cb25f5f9-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f5f9-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f5f9-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f5f9-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f5f9-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.GeoArea",
    L"\\CLSID\\{cb25f5fa-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f5fa-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = GeoRect Class",
    L"\\CLSID\\{cb25f5fa-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f5fa-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f5fa-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f5fa-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f5fa-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f5fa-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.GeoRect.3",
    L"\\CLSID\\{cb25f5fa-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f5fa-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f5fa-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f5fa-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f5fa-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.GeoRect",
    L"\\CLSID\\{cb25f5fb-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f5fb-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = GeoLine Class",
    L"\\CLSID\\{cb25f5fb-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f5fb-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f5fb-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f5fb-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f5fb-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f5fb-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.GeoLine.3",
    L"\\CLSID\\{cb25f5fb-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f5fb-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f5fb-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f5fb-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f5fb-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.GeoLine",
    L"\\CLSID\\{cb25f5fd-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f5fd-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = S57CatalogueObserver Class",
    L"\\CLSID\\{cb25f5fd-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f5fd-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f5fd-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f5fd-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f5fd-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f5fd-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.S57CatalogueObserver.3",
    L"\\CLSID\\{cb25f5fd-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f5fd-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f5fd-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f5fd-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f5fd-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.S57CatalogueObserver",
    L"\\CLSID\\{cb25f5fe-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f5fe-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = S57CellIdentifier Class",
    L"\\CLSID\\{cb25f5fe-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f5fe-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f5fe-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f5fe-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f5fe-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f5fe-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.S57CellIdentifier.3",
    L"\\CLSID\\{cb25f5fe-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f5fe-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f5fe-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f5fe-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f5fe-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.S57CellIdentifier",
    L"\\CLSID\\{cb25f5ff-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f5ff-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = S57CellIdentifiers Class",
    L"\\CLSID\\{cb25f5ff-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f5ff-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f5ff-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f5ff-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f5ff-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f5ff-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.S57CellIdentifiers.3",
    L"\\CLSID\\{cb25f5ff-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f5ff-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f5ff-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f5ff-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f5ff-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.S57CellIdentifiers",
    L"\\CLSID\\{cb25f600-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f600-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = S57ProductAndUsage Class",
    L"\\CLSID\\{cb25f600-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f600-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f600-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f600-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f600-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f600-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.S57ProductAndUsage.3",
    L"\\CLSID\\{cb25f600-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f600-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f600-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f600-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f600-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.S57ProductAndUsage",
    L"\\CLSID\\{cb25f601-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f601-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = S57ProductAndUsages Class",
    L"\\CLSID\\{cb25f601-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f601-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f601-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f601-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f601-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f601-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.S57ProductAndUsages.3",
    L"\\CLSID\\{cb25f601-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f601-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f601-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f601-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f601-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.S57ProductAndUsages",
    L"\\CLSID\\{cb25f602-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f602-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = S57ObjectClass Class",
    L"\\CLSID\\{cb25f602-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f602-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f602-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f602-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f602-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f602-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.S57ObjectClass.3",
    L"\\CLSID\\{cb25f602-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f602-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f602-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f602-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f602-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.S57ObjectClass",
    L"\\CLSID\\{cb25f603-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f603-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = S57ObjectClassCollection Class",
    L"\\CLSID\\{cb25f603-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f603-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f603-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f603-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f603-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f603-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.S57ObjectClassCollection.3",
    L"\\CLSID\\{cb25f603-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f603-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f603-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f603-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f603-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.S57ObjectClassCollection",
    L"\\CLSID\\{cb25f604-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f604-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = S57FeatureIdentifier Class",
    L"\\CLSID\\{cb25f604-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f604-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f604-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f604-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f604-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f604-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.S57FeatureIdentifier.3",
    L"\\CLSID\\{cb25f604-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f604-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f604-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f604-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f604-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.S57FeatureIdentifier",
    L"\\CLSID\\{cb25f605-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f605-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = S57FeatureIdentifiers Class",
    L"\\CLSID\\{cb25f605-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f605-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f605-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f605-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f605-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f605-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.S57FeatureIdentifiers.3",
    L"\\CLSID\\{cb25f605-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f605-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f605-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f605-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f605-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.S57FeatureIdentifiers",
    L"\\CLSID\\{cb25f606-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f606-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = S57FeatureQuery Class",
    L"\\CLSID\\{cb25f606-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f606-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f606-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f606-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f606-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f606-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.S57FeatureQuery.3",
    L"\\CLSID\\{cb25f606-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f606-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f606-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f606-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f606-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.S57FeatureQuery",
    L"\\CLSID\\{cb25f607-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f607-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = S57Manager Class",
    L"\\CLSID\\{cb25f607-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f607-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f607-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f607-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f607-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f607-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.S57Manager.3",
    L"\\CLSID\\{cb25f607-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f607-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f607-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f607-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f607-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.S57Manager",
    L"\\CLSID\\{cb25f608-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f608-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = S57Draw Class",
    L"\\CLSID\\{cb25f608-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f608-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f608-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f608-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f608-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f608-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.S57Draw.3",
    L"\\CLSID\\{cb25f608-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f608-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f608-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f608-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f608-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.S57Draw",
    L"\\CLSID\\{cb25f60a-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f60a-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = PixelPoint Class",
    L"\\CLSID\\{cb25f60a-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f60a-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f60a-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f60a-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f60a-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f60a-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.PixelPoint.3",
    L"\\CLSID\\{cb25f60a-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f60a-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f60a-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f60a-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f60a-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.PixelPoint",
    L"\\CLSID\\{cb25f60b-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f60b-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = PixelSize Class",
    L"\\CLSID\\{cb25f60b-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f60b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f60b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f60b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f60b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f60b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.PixelSize.3",
    L"\\CLSID\\{cb25f60b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f60b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f60b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f60b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f60b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.PixelSize",
    L"\\CLSID\\{cb25f60c-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f60c-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = PixelRect Class",
    L"\\CLSID\\{cb25f60c-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f60c-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f60c-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f60c-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f60c-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f60c-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.PixelRect.3",
    L"\\CLSID\\{cb25f60c-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f60c-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f60c-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f60c-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f60c-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.PixelRect",
    L"\\CLSID\\{cb25f60d-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f60d-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = S57Colour Class",
    L"\\CLSID\\{cb25f60d-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f60d-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f60d-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f60d-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f60d-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f60d-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.S57Colour.3",
    L"\\CLSID\\{cb25f60d-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f60d-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f60d-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f60d-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f60d-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.S57Colour",
    L"\\CLSID\\{cb25f60e-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f60e-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = S57ColourValues Class",
    L"\\CLSID\\{cb25f60e-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f60e-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f60e-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f60e-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f60e-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f60e-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.S57ColourValues.3",
    L"\\CLSID\\{cb25f60e-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f60e-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f60e-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f60e-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f60e-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.S57ColourValues",
    L"\\CLSID\\{cb25f60f-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f60f-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = S57ManagerInitialisationData Class",
    L"\\CLSID\\{cb25f60f-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f60f-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f60f-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f60f-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f60f-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f60f-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.S57ManagerInitialisationData.3",
    L"\\CLSID\\{cb25f60f-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f60f-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f60f-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f60f-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f60f-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.S57ManagerInitialisationData",
    L"\\CLSID\\{cb25f610-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f610-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = S57ColourValue Class",
    L"\\CLSID\\{cb25f610-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f610-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f610-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f610-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f610-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f610-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.S57ColourValue.3",
    L"\\CLSID\\{cb25f610-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f610-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f610-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f610-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f610-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.S57ColourValue",
    L"\\CLSID\\{cb25f657-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f657-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = RasManager Class",
    L"\\CLSID\\{cb25f657-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f657-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f657-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f657-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f657-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f657-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.RasManager.3",
    L"\\CLSID\\{cb25f657-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f657-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f657-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f657-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f657-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.RasManager",
    L"\\CLSID\\{cb25f659-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f659-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = RasCatalogueObserver Class",
    L"\\CLSID\\{cb25f659-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f659-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f659-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f659-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f659-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f659-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.RasCatalogueObserver.3",
    L"\\CLSID\\{cb25f659-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f659-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f659-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f659-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f659-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.RasCatalogueObserver",
    L"\\CLSID\\{cb25f67a-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f67a-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = RasChartPanelIdentifier Class",
    L"\\CLSID\\{cb25f67a-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f67a-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f67a-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f67a-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f67a-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f67a-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.RasChartPanelIdentifier.3",
    L"\\CLSID\\{cb25f67a-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f67a-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f67a-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f67a-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f67a-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.RasChartPanelIdentifier",
    L"\\CLSID\\{cb25f67b-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f67b-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = RasDraw Class",
    L"\\CLSID\\{cb25f67b-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f67b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f67b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f67b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f67b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f67b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.RasDraw.3",
    L"\\CLSID\\{cb25f67b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f67b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f67b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f67b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f67b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.RasDraw",
    L"\\CLSID\\{cb25f680-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f680-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = HTMLGenerator Class",
    L"\\CLSID\\{cb25f680-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f680-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f680-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f680-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f680-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f680-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.HTMLGenerator.3",
    L"\\CLSID\\{cb25f680-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f680-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f680-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f680-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f680-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.HTMLGenerator",
    L"\\CLSID\\{cb25f691-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f691-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = RouteCheck Class",
    L"\\CLSID\\{cb25f691-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f691-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f691-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f691-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f691-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f691-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.RouteCheck.3",
    L"\\CLSID\\{cb25f691-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f691-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f691-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f691-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f691-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.RouteCheck",
    L"\\CLSID\\{cb25f693-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f693-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = VPFManager Class",
    L"\\CLSID\\{cb25f693-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f693-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f693-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f693-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f693-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f693-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f693-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Version",
    L"\\CLSID\\{cb25f693-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Version [@] = 3.0",
    L"\\CLSID\\{cb25f69b-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f69b-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = VPFFeatureSet Class",
    L"\\CLSID\\{cb25f69b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f69b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f69b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f69b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f69b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f69b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f69b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Version",
    L"\\CLSID\\{cb25f69b-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Version [@] = 3.0",
    L"\\CLSID\\{cb25f6a3-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f6a3-d7a3-4c1e-9b52-5e0f7a3c91d4} [@] = VPFCatalogueObserver Class",
    L"\\CLSID\\{cb25f6a3-d7a3-4c1e-9b52-5e0f7a3c91d4} [AppID] = {9318EDC7-FD4A-437C-B1D9-D7581A23925E}",
    L"\\CLSID\\{cb25f6a3-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32",
    L"\\CLSID\\{cb25f6a3-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [@] = <MODULE>",
    L"\\CLSID\\{cb25f6a3-d7a3-4c1e-9b52-5e0f7a3c91d4}\\InprocServer32 [ThreadingModel] = Apartment",
    L"\\CLSID\\{cb25f6a3-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID",
    L"\\CLSID\\{cb25f6a3-d7a3-4c1e-9b52-5e0f7a3c91d4}\\ProgID [@] = ChartCom.VPFCatalogueObserver.3",
    L"\\CLSID\\{cb25f6a3-d7a3-4c1e-9b52-5e0f7a3c91d4}\\Programmable",
    L"\\CLSID\\{cb25f6a3-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib",
    L"\\CLSID\\{cb25f6a3-d7a3-4c1e-9b52-5e0f7a3c91d4}\\TypeLib [@] = {cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\CLSID\\{cb25f6a3-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID",
    L"\\CLSID\\{cb25f6a3-d7a3-4c1e-9b52-5e0f7a3c91d4}\\VersionIndependentProgID [@] = ChartCom.VPFCatalogueObserver",
    L"\\TypeLib",
    L"\\TypeLib\\{cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}",
    L"\\TypeLib\\{cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}\\3.0",
    L"\\TypeLib\\{cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}\\3.0 [@] = Quarvane YARV 3.0 Type Library",
    L"\\TypeLib\\{cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}\\3.0\\409",
    L"\\TypeLib\\{cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}\\3.0\\409\\linux64",
    L"\\TypeLib\\{cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}\\3.0\\409\\linux64 [@] = <MODULE>",
    L"\\TypeLib\\{cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}\\3.0\\FLAGS",
    L"\\TypeLib\\{cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}\\3.0\\FLAGS [@] = 0",
    L"\\TypeLib\\{cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}\\3.0\\HELPDIR",
};

// Runs a full round of registering, listing, unregistering and listing again for each locale,
// through the functions exported by the library itself. The first listing must match
// kGoldenRegistration line for line, and the second must be down to the root and two empty keys.
// As each round ends with unregistration, the second locale starts from a cleared tree, and
// nothing the first round wrote can hide a key that the second one fails to write.
TEST_F(ComModule, RegistrationWritesTheClassesThatExistAndUnregistrationLeavesOnlyTheRoots)
{
    // The library is opened once for both rounds and closed after the loop, so the second
    // registration runs in a module that has already registered and unregistered once.
    Library lib = Open();
    // The entry point is checked before the loop because calling a null function pointer would
    // bring down the whole test program and not just this test.
    ASSERT_NE(lib.registerServer, nullptr);
    // Worked out once, before any locale is set, so the path text is the same in both rounds and
    // isn't converted under the Turkish locale.
    const std::wstring module = ModulePath();
    for (const char* locale : {"C", "tr_TR.UTF-8"}) {
        // Both rounds run the same assertions on the same lines, so a failure message needs the
        // locale's name to show which round it came from.
        SCOPED_TRACE(locale);
        // A user locale other than the system default registers the same keys.
        const bool haveLocale = std::setlocale(LC_ALL, locale) != nullptr;
        // When setlocale fails it returns null and leaves the current locale as it was. A machine
        // without the Turkish locale therefore runs the second round under C again, and the test
        // notes this in the log and does not fail. The name is made a std::string so that the text
        // is compared and not the two pointers.
        if (!haveLocale && std::string(locale) != "C")
            GTEST_LOG_(INFO) << locale << " is not installed; registering under C only";
        // The call under test runs while the chosen locale is active; everything after it, up to
        // the next round, runs under C.
        ASSERT_EQ(lib.registerServer(), S_OK);
        // The locale belongs to the whole process, so it is put back at once. The listing and its
        // text conversion below then work under C in both rounds, and a difference can only come
        // from what registration wrote.
        std::setlocale(LC_ALL, "C");
        // Passing the module's path makes the InprocServer32 values and the type library's linux64
        // value come out as <MODULE>, as the expected list has them.
        std::vector<std::wstring> listing = Classes(module);
        // One line more than the expected list must be there, namely the value of HELPDIR. The
        // check is fatal because the next step takes the last element, which an empty listing does
        // not have. It only sets a lower bound; surplus lines are caught by the full comparison
        // further down.
        ASSERT_GE(listing.size(), kGoldenRegistration.size() + 1);
        // The help folder is the module's own.
        const std::wstring helpDir = listing.back();
        // With the help folder's line removed, the rest no longer depends on the build folder and
        // can be compared whole.
        listing.pop_back();
        // Comparing the joined text checks content, count and order in one step: a missing, added
        // or moved line all show up in the printed difference.
        EXPECT_EQ(Joined(listing), Joined(kGoldenRegistration));
        // The folder is the module's path up to and including its last slash. For /opt/sdk/lib.so
        // the last slash is at index 8, so nine characters are kept and the value is /opt/sdk/
        // with the slash at the end. A canonical path is absolute, so a slash is always found.
        EXPECT_EQ(helpDir, L"\\TypeLib\\{cb25f5f4-d7a3-4c1e-9b52-5e0f7a3c91d4}\\3.0\\HELPDIR [@] = " +
                               module.substr(0, module.rfind(L'/') + 1));

        // Unregistration is part of each round, not of the clean-up: it gives the next round an
        // empty start and is itself checked by the listing that follows.
        ASSERT_EQ(lib.unregisterServer(), S_OK);
        // Two shared parent keys may stay, AppID and CLSID, both without values or children. The
        // ProgID keys, each class's own key and the entire TypeLib branch have to be gone. No
        // module path is passed, so a leftover path would be printed in full. The list starts with
        // the root's empty line, so a classes root that was deleted would fail here too.
        EXPECT_EQ(Classes(), (std::vector<std::wstring>{L"", L"\\AppID", L"\\CLSID"}));
    }
    Close(lib);
}

// Follows the path a client takes: from ProgID to class id through the registry, from class id to
// a created object, then through the object's members, and at last through the steps that allow
// the library to unload. The order of the steps in the second half is the point of the test. At
// each stage one thing alone still holds the module, first the object, then the lock, then a held
// factory, and the loaded count is checked after each attempt to free it.
TEST_F(ComModule, ClientCreatesThePaletteByEitherProgIdAndTheModuleUnloadsAfterTheLastRelease)
{
    // The library is opened here only to write the registration, which stays in the user hive
    // after the library is closed again.
    Library lib = Open();
    ASSERT_EQ(lib.registerServer(), S_OK);
    // This handle has to go before the client part starts. If the test kept it, the library would
    // stay in the process whatever the client API did, and the last check of this test, that it is
    // no longer loaded, could not pass.
    Close(lib);

    GUID independent{}, versioned{};
    // Both forms of the name lead to the same class, each through a CLSID key of its own below the
    // classes root. The checks are fatal because the class id found here is used for the creation
    // calls further down.
    ASSERT_EQ(CLSIDFromProgID(L"ChartCom.DisplayPalette", &independent), S_OK);
    ASSERT_EQ(CLSIDFromProgID(L"ChartCom.DisplayPalette.3", &versioned), S_OK);
    EXPECT_EQ(independent, CLSID_DisplayPalette);
    EXPECT_EQ(versioned, CLSID_DisplayPalette);
    GUID none{};
    // GeoPix is a class that the type library describes but the object map lacks, so registration
    // writes no ProgID for it and the lookup must fail. It shows that names are really looked up
    // and that not just anything with the right prefix is accepted.
    EXPECT_EQ(CLSIDFromProgID(L"ChartCom.GeoPix", &none), CO_E_CLASSSTRING);

    CComPtr<IDisplayPalette> palette;
    // The class id leads to the InprocServer32 entry that registration wrote, and the library is
    // loaded from there. The call is fatal on failure because every step after it uses the palette
    // pointer.
    ASSERT_EQ(CoCreateInstance(versioned, nullptr, CLSCTX_INPROC_SERVER, IID_IDisplayPalette, palette.Out()), S_OK);
    // This is the starting value for the unload checks below: exactly one server was loaded, and
    // it came in through the client API, as the test's own handle is already closed.
    EXPECT_EQ(LoadedServerCount(), 1);
    // The variables start with values other than the expected defaults, so a getter that returned
    // S_OK without writing its result would be caught by the comparisons.
    PaletteType type = PalUnknown;
    double saturation = 0, luminance = 0;
    EXPECT_EQ(palette->get_PalType(&type), S_OK);
    EXPECT_EQ(palette->get_Saturation(&saturation), S_OK);
    EXPECT_EQ(palette->get_Luminance(&luminance), S_OK);
    EXPECT_EQ(type, PalDayBright);
    // Comparing floating-point numbers for equality is sound here, since 1.0, -1.0 and 1000.0 are
    // all held exactly and the property is only stored and read back, with no arithmetic in
    // between.
    EXPECT_EQ(saturation, 1.0);
    EXPECT_EQ(luminance, 1.0);
    // Stored without checks.
    for (int32_t value : {7, 6, 42}) {
        // The success code alone would not show that a value was kept, so each write is followed
        // by a read through the interface. The numbers reach the member by a cast, since a client
        // can pass any integer where the enumeration is expected.
        EXPECT_EQ(palette->put_PalType(static_cast<PaletteType>(value)), S_OK);
        EXPECT_EQ(palette->get_PalType(&type), S_OK);
        EXPECT_EQ(int32_t(type), value);
    }
    // A negative saturation and a luminance far above the default of 1.0 are both accepted and
    // come back unchanged, so neither property clamps to a range. Code that uses a palette can't
    // rely on the object to have limited these numbers.
    EXPECT_EQ(palette->put_Saturation(-1.0), S_OK);
    EXPECT_EQ(palette->put_Luminance(1000.0), S_OK);
    // The two properties are read only after both have been written. If they shared storage, or if
    // one setter wrote the other's field, the first value would no longer be -1.0.
    EXPECT_EQ(palette->get_Saturation(&saturation), S_OK);
    EXPECT_EQ(palette->get_Luminance(&luminance), S_OK);
    EXPECT_EQ(saturation, -1.0);
    EXPECT_EQ(luminance, 1000.0);
    // A missing result pointer is answered with an error code and not followed, so a client's
    // mistake comes back as a failed call.
    EXPECT_EQ(palette->get_PalType(nullptr), E_POINTER);
    // Dual: the members are called late-bound too; a dispid it lacks is refused.
    EXPECT_EQ(palette->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, nullptr, nullptr, nullptr,
                              nullptr),
              S_OK);
    // The same call with an id that the interface lacks. All other arguments match the successful
    // call above, so the refusal can only come from the id.
    EXPECT_EQ(palette->Invoke(999, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, nullptr, nullptr, nullptr,
                              nullptr),
              DISP_E_MEMBERNOTFOUND);

    // An outer unknown is refused.
    CComPtr<IUnknown> aggregated;
    // The palette serves only as some valid outer object. IID_IUnknown is asked for because COM
    // allows no other interface when a new object is aggregated; with a different id the refusal
    // might be for the interface and not for the aggregation. The class is one of those marked as
    // not aggregatable in the table of the factory test below.
    EXPECT_EQ(CoCreateInstance(versioned, palette.Get(), CLSCTX_INPROC_SERVER, IID_IUnknown, aggregated.Out()),
              CLASS_E_NOAGGREGATION);
    // A refused creation must also leave the caller's pointer empty, as the client would otherwise
    // release something it never received.
    EXPECT_FALSE(aggregated);

    // While an object lives the module stays; a locked factory keeps it too.
    CoFreeUnusedLibraries();
    // Asking for unused libraries to be freed has no effect while the palette is alive: unloading
    // now would leave its method table pointing at code that is gone.
    EXPECT_EQ(LoadedServerCount(), 1);
    CComPtr<IClassFactory> factory;
    // Asking for the factory itself, and not for an object, is what makes LockServer reachable.
    // The factory comes from the server that is already loaded, so the count stays at one.
    ASSERT_EQ(CoGetClassObject(versioned, CLSCTX_INPROC_SERVER, IID_IClassFactory, factory.Out()), S_OK);
    // The lock is counted apart from the references to the factory. It stays in force after the
    // factory pointer is released, until a matching call with false, and that is what the next
    // lines depend on.
    EXPECT_EQ(factory->LockServer(true), S_OK);
    // Factory and palette are both released before the next attempt to free the library, so that
    // the lock is the only thing left that can hold it.
    factory.Reset();
    palette.Reset();
    CoFreeUnusedLibraries();
    EXPECT_EQ(LoadedServerCount(), 1) << "a locked factory keeps the module";
    // A factory has to be fetched again to undo the lock, because the earlier pointer is gone. The
    // lock belongs to the server and not to one factory pointer, so it can be given back through a
    // newly obtained one.
    ASSERT_EQ(CoGetClassObject(versioned, CLSCTX_INPROC_SERVER, IID_IClassFactory, factory.Out()), S_OK);
    // The lock count is back where it was, but the pointer used for the call is still held. This
    // separates the two reasons to stay loaded: now only the factory reference is left.
    EXPECT_EQ(factory->LockServer(false), S_OK);
    CoFreeUnusedLibraries();
    EXPECT_EQ(LoadedServerCount(), 1) << "a held factory keeps the module";
    // With this release nothing of the module is in use any more: no object, no lock and no
    // factory. Only now may the request to free unused libraries take effect.
    factory.Reset();
    CoFreeUnusedLibraries();
    // The count is the client API's own view. The check that follows asks the dynamic loader the
    // same question, as a server could be dropped from the list and still be mapped into the
    // process.
    EXPECT_EQ(LoadedServerCount(), 0);
    // With RTLD_NOLOAD the call loads nothing: it returns a handle only if the library is already
    // in the process, and null otherwise. Null is therefore the wanted answer here. RTLD_NOW is
    // given because one of the binding modes must be.
    void* still = dlopen(QV_CHARTCOM_PATH, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr) << "the SDK stayed loaded after its last release";
    // A handle returned by dlopen counts as a further reference even with RTLD_NOLOAD, so on
    // failure it has to be given back, or this check would itself keep the library loaded for the
    // tests that follow.
    if (still)
        dlclose(still);
}

// Works on the module object directly, without the registry or a loaded library. It checks three
// views of the same set of classes against each other: the factories that are handed out, the
// object map in its fixed order, and the coclasses of the type library. A class that is added to
// one of them and forgotten in another makes this test fail.
TEST_F(ComModule, OneCachedFactoryPerClassAndNoneForClassesNotInTheMap)
{
    CChartComModule& module = CChartComModule::Instance();
    // The module is a single shared instance, so its count need not be zero when this test begins.
    // The later checks compare with this starting value and not with fixed numbers.
    const int32_t locks = module.LockCount();
    // Two separate pointers are held at the same time. If the first were released before the
    // second request, equal addresses could come from reused memory and would say nothing about
    // caching.
    CComPtr<IClassFactory> first, second;
    ASSERT_EQ(module.GetClassObject(CLSID_DisplayPalette, IID_IClassFactory, first.Out()), S_OK);
    ASSERT_EQ(module.GetClassObject(CLSID_DisplayPalette, IID_IClassFactory, second.Out()), S_OK);
    // Both requests must give the same object, not two alike. Clients thus share one factory for a
    // class, and a factory should keep no state that belongs to a single caller.
    EXPECT_EQ(first.Get(), second.Get());
    // Two client pointers are held here, yet the module counts one lock, because the lock goes
    // with the factory being in use and not with each reference. From a starting count of 0 it is
    // 1 with both pointers held, and it must be 0 again once both are released.
    EXPECT_EQ(module.LockCount(), locks + 1) << "a held factory holds one lock";
    // S_FALSE is a success code by COM's rules and means "not now" here, so it has to be compared
    // by value; a test with SUCCEEDED could not tell it from S_OK.
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
    // The lock may only go when the last of the two pointers is released, so the count is read
    // after both resets. If the cache itself counted as a user, the module could never become
    // free.
    first.Reset();
    second.Reset();
    EXPECT_EQ(module.LockCount(), locks);

    // This pointer is used again for every class of the type library further down and must be
    // empty at the start of each request there.
    CComPtr<IClassFactory> none;
    // The class id is a valid one, so the error can only be about the missing place for the
    // result.
    EXPECT_EQ(module.GetClassObject(CLSID_DisplayPalette, IID_IClassFactory, nullptr), E_POINTER);

    // The map is the fixed table, in the order of registration,
    // unregistration and lookup: {class, its script, aggregatable}; only
    // VPFManager and VPFFeatureSet have no ProgID.
    struct SMapRow {
        // Class name without the library prefix or the version; the ProgID is built around it, as
        // in ChartCom.DisplayPalette.3.
        const wchar_t* name;
        // Number of the registry script that belongs to the class. Each row has its own number, so
        // a mix-up between two classes would be seen.
        int script;
        // Whether the class accepts an outer object. It is true for five rows: S57Draw, RasDraw
        // and the three catalogue observers. The palette's row is false, which agrees with the
        // refusal in the client test above.
        bool aggregatable;
    };
    // The 35 rows are a second, hand-written copy of the module's map, so a change to the map has
    // to be repeated here on purpose. The registration test can't check this order, because the
    // registry lists its keys in an order of its own: GeoPoints is second here but comes after
    // GeoArea, GeoLine and GeoPoint there.
    const std::vector<SMapRow> table = {
        {L"DisplayPalette", 203, false}, {L"GeoPoints", 207, false}, {L"GeoArea", 206, false},
        {L"GeoPoint", 208, false}, {L"GeoLine", 210, false}, {L"GeoRect", 209, false},
        {L"PixelRect", 229, false}, {L"PixelPoint", 227, false}, {L"S57CellIdentifier", 217, false},
        {L"S57ColourValue", 231, false}, {L"S57ManagerInitialisationData", 233, false},
        {L"S57FeatureIdentifier", 223, false}, {L"S57CellIdentifiers", 218, false}, {L"S57ObjectClass", 221, false},
        {L"S57Manager", 216, false}, {L"S57ProductAndUsage", 219, false}, {L"S57ColourValues", 232, false},
        {L"HTMLGenerator", 234, false}, {L"S57Draw", 225, true}, {L"Library", 202, false},
        {L"S57FeatureIdentifiers", 224, false}, {L"S57ProductAndUsages", 220, false}, {L"PixelSize", 228, false},
        {L"RasChartPanelIdentifier", 213, false}, {L"RasManager", 100, false}, {L"RasCatalogueObserver", 211, true},
        {L"RasDraw", 214, true}, {L"RouteCheck", 235, false}, {L"S57CatalogueObserver", 215, true},
        {L"S57Colour", 230, false}, {L"VPFManager", 104, false}, {L"S57ObjectClassCollection", 222, false},
        {L"S57FeatureQuery", 212, false}, {L"VPFCatalogueObserver", 236, true}, {L"VPFFeatureSet", 107, false},
    };
    const auto map = module.ObjectMap();
    // The sizes have to agree before the loop, which uses one index for both lists and would read
    // past the end of the map if it were shorter. A longer map would otherwise go unnoticed, since
    // the loop runs only over the table.
    ASSERT_EQ(map.size(), table.size());
    // Row i of the table is compared with entry i of the map, so two classes that have changed
    // places count as an error even when both are there.
    for (size_t i = 0; i < table.size(); ++i) {
        // Turned into a std::wstring so that the comparisons below look at the characters. Two
        // pointers to wide text would be compared by address only.
        const std::wstring name = table[i].name;
        SCOPED_TRACE(plat::text::ToUtf8(name));
        EXPECT_EQ(map[i].className, name);
        EXPECT_EQ(map[i].registryScript, table[i].script);
        EXPECT_EQ(map[i].aggregatable, table[i].aggregatable);
        // The expected flag is worked out from the name and not stored in the table. The same two
        // classes are the ones whose CLSID entries in the expected registration lack the ProgID
        // and VersionIndependentProgID keys.
        EXPECT_EQ(map[i].hasProgId, name != L"VPFManager" && name != L"VPFFeatureSet");
        // A map entry without a creator would be registered and found, but could not make an
        // object. The check makes sure that no class is listed ahead of its implementation.
        EXPECT_NE(map[i].creator, nullptr) << "every class is built";
    }

    // Every creatable class of the type library is in the map and served;
    // every other coclass is refused.
    size_t creatable = 0;
    // Goes through the type library and not the map, so that classes missing from the map are seen
    // as well. For each coclass the creatable flag must agree with three things: whether the map
    // has an entry, which code the factory request returns, and whether a factory came back.
    for (const CTypeLibCoClass& c : chartcom::TypeLibrary().coclasses) {
        // The name is needed as narrow text for the failure messages only. Each wide character is
        // cut down to one byte, which keeps plain ASCII names such as these intact.
        const std::string name(c.name, c.name + wcslen(c.name));
        // The lookup gives null for a class that isn't in the map. That is a normal answer here,
        // so the entry is used only inside the condition below.
        const chartcom::CObjectMapEntry* entry = module.FindEntry(c.clsid);
        EXPECT_EQ(entry != nullptr, c.creatable) << name;
        if (entry) {
            ++creatable;
            // The entry was found by its class id, so this shows that the id and the name belong
            // together on both sides. Two classes with exchanged ids would pass the presence check
            // but fail here.
            EXPECT_EQ(std::wstring(entry->className), std::wstring(c.name));
        }
        // Even a class that the type library describes has to be refused with this particular code
        // when it can't be created. The client can then tell "no such class here" from a factory
        // that exists but lacks the requested interface.
        EXPECT_EQ(module.GetClassObject(c.clsid, IID_IClassFactory, none.Out()),
                  c.creatable ? S_OK : CLASS_E_CLASSNOTAVAILABLE)
            << name;
        EXPECT_EQ(bool(none), c.creatable) << name;
        // The factory is released in each round. Otherwise the pointer of one class would still be
        // set when the next class is refused, and the check for an empty result would look at the
        // wrong object. The releases also return the module's lock count to where it was.
        none.Reset();
    }
    // Closes the comparison from the other side. The loop proves that each creatable coclass is in
    // the map; equal counts show that the map holds nothing else. An entry whose class id no
    // coclass carries would leave this count below the map's size of 35.
    EXPECT_EQ(creatable, map.size());
    // Guards the refusals above against being empty of meaning: at least these two classes are
    // known to be described by the type library, so the loop has really met classes that are not
    // creatable.
    for (const GUID* clsid : {&CLSID_GeoPix, &CLSID_VPFIteratorGuide})
        EXPECT_NE(chartcom::TypeLibrary().FindCoClass(*clsid), nullptr) << "in the type library, not in the map";
    // The name returned is the versioned one. The form without .3 exists only as a registry key
    // that points to it through CurVer.
    EXPECT_EQ(module.ProgIdOf(CLSID_DisplayPalette), L"ChartCom.DisplayPalette.3");
    // A class without a ProgID gives an empty string, so a caller can tell that there is none
    // without a separate error code.
    EXPECT_EQ(module.ProgIdOf(CLSID_VPFManager), L"");
}

// A client's own implementation of the interface: the SDK must never take
// it for one of its objects.
class CClientPalette final : public IDisplayPalette {
public:
    // Answers every interface id with itself and success, so asking this object what it supports
    // can't reveal that it is foreign. No reference is added, because the object isn't counted at
    // all.
    HRESULT QueryInterface(const GUID&, void** object) override { *object = this; return S_OK; }
    // The counts are constants since the object lives on the test's stack. Its lifetime ends with
    // the scope, and Release must never delete it.
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    // The late-bound members are here only because the interface demands them; the tests don't
    // call them on this class, and they refuse.
    HRESULT GetTypeInfoCount(uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const GUID&, const char16_t* const*, uint32_t, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, const GUID&, LCID, uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*, uint32_t*) override
    {
        return E_NOTIMPL;
    }
    // The property members report success but write nothing, so a caller that took this object for
    // a palette would get no error, only a result that was never set.
    HRESULT get_PalType(PaletteType*) override { return S_OK; }
    HRESULT put_PalType(PaletteType) override { return S_OK; }
    HRESULT get_Saturation(double*) override { return S_OK; }
    HRESULT put_Saturation(double) override { return S_OK; }
    HRESULT get_Luminance(double*) override { return S_OK; }
    HRESULT put_Luminance(double) override { return S_OK; }
    // Reports success with a number that isn't the address of this object, whereas the SDK's own
    // palette returns its interface pointer. An answer from this member is thus no proof of where
    // an object comes from, and code that cast the number to an object pointer would read from an
    // arbitrary place.
    HRESULT Address(ULONG_PTR* value) override { *value = 0x1234; return S_OK; }
};

// Covers what may arrive where the SDK expects one of its own objects: a live palette, a client's
// own implementation of the same interface, a pointer to an object already released, and null.
// Only the first may resolve to the implementation class; the other three must give null. The live
// case comes first, since without it a Resolve that always returned null would pass.
TEST_F(ComModule, ObjectsHandedToTheSdkAreResolvedOnlyWhenTheyAreLiveObjectsOfTheirClass)
{
    CComPtr<IDisplayPalette> palette;
    // Made by calling the class directly, so neither the registry nor a factory takes part. The
    // first argument is the outer object, which has to be null for this way of creation.
    ASSERT_EQ(chartcom::CDisplayPalette::CreateNotAggregated(nullptr, IID_IDisplayPalette, palette.Out()), S_OK);
    // The value 0.5 differs from the default of 1.0, so it marks this very object for the check on
    // the resolved pointer below.
    ASSERT_EQ(palette->put_Saturation(0.5), S_OK);
    // Turns the interface pointer a client would pass into a pointer to the implementation class.
    // The result is a plain pointer used only while the palette is held; it says nothing about
    // ownership and must not be used after the reset below.
    chartcom::CDisplayPalette* found = atlx::Resolve<chartcom::CDisplayPalette>(palette.Get());
    ASSERT_NE(found, nullptr);
    // Reads the value through the implementation's own accessor and not through the interface.
    // Finding 0.5 there shows that both pointers lead to the same object and that the conversion
    // between the two types is right.
    EXPECT_EQ(found->SaturationValue(), 0.5);
    ULONG_PTR address = 0;
    // For the SDK's own object this member gives the interface pointer as a number, which is what
    // the comparison below expects.
    EXPECT_EQ(palette->Address(&address), S_OK);
    // The address is carried in an integer, so that type has to be as wide as a pointer. The check
    // happens at compile time, and a build with a 4-byte type stops here before any address could
    // be cut short.
    static_assert(sizeof(ULONG_PTR) == 8);
    EXPECT_EQ(address, reinterpret_cast<ULONG_PTR>(palette.Get()));

    CClientPalette own;
    // The static type is the right interface and every member answers, yet the result has to be
    // null. Being an IDisplayPalette is not enough; only objects made by the SDK's class count.
    EXPECT_EQ(atlx::Resolve<chartcom::CDisplayPalette>(static_cast<IDisplayPalette*>(&own)), nullptr);
    // The address is saved as an untyped pointer before the reset, as the smart pointer is empty
    // afterwards. From then on it serves as a number to look up and must not be followed.
    const void* released = palette.Get();
    palette.Reset();
    // The address was valid a moment ago but its object is gone, so the answer must be null. A
    // client that keeps a pointer too long gets a refusal, and the memory behind the pointer must
    // not be read to find that out.
    EXPECT_EQ(atlx::Resolve<chartcom::CDisplayPalette>(released), nullptr);
    // Null is an ordinary input and gives null, so callers need only one check, on the result.
    EXPECT_EQ(atlx::Resolve<chartcom::CDisplayPalette>(nullptr), nullptr);
}

// Checks the type library's description of itself, with no registry and no created objects.
// Several values here appear again in the expected registration: the version 3.0, the locale and
// the help text all become parts of the TypeLib branch. A change to one of them has to be made in
// both places.
TEST(ComTypeLibrary, ReadsItsIdentityAndClasses)
{
    const CTypeLibrary& lib = chartcom::TypeLibrary();
    // The names in the type library are plain character pointers, so they are turned into strings
    // before comparing; the comparison would otherwise be between addresses.
    EXPECT_EQ(std::wstring(lib.name), L"YARV");
    EXPECT_EQ(lib.majorVersion, 3);
    EXPECT_EQ(lib.minorVersion, 0);
    // The registry writes this number in hexadecimal: 1033 is 4 * 256 + 9, that is 0x409, and the
    // key below 3.0 in the expected registration is named 409. It is the language id of US
    // English.
    EXPECT_EQ(lib.locale, 1033u);
    EXPECT_EQ(std::wstring(lib.help), L"Quarvane YARV 3.0 Type Library");
    // ToString gives capital letters, while the registration shows the same id in small ones. The
    // two texts therefore can't be compared directly, although they mean the same GUID.
    EXPECT_EQ(lib.libid.ToString(), L"{CB25F5F4-D7A3-4C1E-9B52-5E0F7A3C91D4}");
    // This counts all described classes, creatable or not. With 35 classes in the object map, 44
    // of the 79 are known to the type library but refused by the module.
    EXPECT_EQ(lib.coclasses.size(), 79u);
    const CTypeLibCoClass* palette = lib.FindCoClass(CLSID_DisplayPalette);
    // Fatal, because the lines that follow read through this pointer; a class id that isn't found
    // gives null.
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->creatable);
    EXPECT_EQ(std::wstring(palette->defaultInterface->name), L"IDisplayPalette");
    // The seven are the interface's own members: a getter and a setter for each of the three
    // properties makes six, and Address is the seventh. What comes from IUnknown and IDispatch is
    // not counted. The client's class above has to implement the same seven.
    EXPECT_EQ(palette->defaultInterface->members.size(), 7u);
    // S57Draw stands for the classes that send events. Besides the interface that clients call,
    // its entry names a source interface, which the client implements and the object calls.
    const CTypeLibCoClass* draw = lib.FindCoClass(CLSID_S57Draw);
    ASSERT_NE(draw, nullptr);
    // The source is a separate pointer from the class entry and is checked on its own before it is
    // read, since a class need not have one.
    ASSERT_NE(draw->source, nullptr);
    // An event interface that isn't dual is called only through Invoke, by member id. A client's
    // event sink therefore needs no method table laid out like the interface.
    EXPECT_FALSE(draw->source->dual);
    EXPECT_EQ(std::wstring(draw->source->help), L"Events from S57Draw");
    // Reads a flag of another class, so that the lookup is seen to return that class's own data
    // and not the same entry each time.
    EXPECT_TRUE(lib.FindCoClass(CLSID_GeoPoint)->cloneable);
    // A class without help text has a null pointer here and not an empty string. Code that makes a
    // string from it, as this test does for other texts, has to check first.
    EXPECT_EQ(lib.FindCoClass(CLSID_VPFManager)->help, nullptr);
    EXPECT_FALSE(lib.FindInterface(IID_IVPFManager)->hidden);
}

} // namespace com_module_test

namespace com_module_test {

// Follows the use count and the token through nested sessions. The first session starts the
// library, a nested one only raises the count, and when the outer one ends the token is cleared
// again. Sessions are plain scoped objects, so the blocks in this test set exactly when each one
// ends.
TEST(ComGdiplusSession, TheFirstSessionStartsAndTheLastEnds)
{
    using chartcom::CGdiplusSession;
    // Fatal, because everything after it assumes that no session is open. One left alive elsewhere
    // in the process would make the first session here a later one, and no start-up would take
    // place.
    ASSERT_EQ(CGdiplusSession::UseCount(), 0);
    // Zero is the token's value while nothing is started. It therefore can't be a valid token, and
    // the checks below use it to tell the two states apart.
    EXPECT_EQ(CGdiplusSession::Token(), 0u);
    // Kept outside the block so that the value outlives the first session and can be compared with
    // that of a later start-up.
    uintptr_t token = 0;
    {
        // With the count at 0 this session performs the start-up, and the token it obtains is read
        // directly afterwards.
        CGdiplusSession first;
        token = CGdiplusSession::Token();
        EXPECT_NE(token, 0u);
        {
            // The count goes from 1 to 2 while the token stays the same. If each session did its
            // own start-up, the token would change here, and the end of the inner session could
            // shut the library down under the outer one.
            CGdiplusSession second;
            EXPECT_EQ(CGdiplusSession::UseCount(), 2);
            EXPECT_EQ(CGdiplusSession::Token(), token) << "later sessions only count";
        }
        // The inner session has ended but the outer one is still open. The token must still be
        // there, which shows that an end lowers the count and shuts down only at zero.
        EXPECT_EQ(CGdiplusSession::Token(), token);
    }
    // Both sessions are closed, so the count has gone 1, 2, 1, 0. Reaching 0 must also clear the
    // token, or a later reader would take the old one for valid.
    EXPECT_EQ(CGdiplusSession::UseCount(), 0);
    EXPECT_EQ(CGdiplusSession::Token(), 0u);
    // Opening a session after the last one has ended must work and start the library afresh. A
    // count that missed zero, or a start-up allowed only once per process, would show here. The
    // session ends with the test and leaves the count at 0 for others.
    CGdiplusSession again;
    // The new token has to differ from the saved one, which tells a real second start-up from the
    // old value being handed out again.
    EXPECT_NE(CGdiplusSession::Token(), token) << "a new start-up";
}

// Checks which settings key the SDK's application object selects. The company and key names are
// state of the whole process, so the test saves them, lets the object set its own, reads the
// resulting path and puts the old names back.
TEST(ComApp, NamesTheSdksSettingsKey)
{
    // Both names are copied before the application object is touched, because that call replaces
    // them and they could not be recovered afterwards.
    const std::wstring company = qvx::GetCompanyName();
    const std::wstring profile = qvx::GetApplicationKeyName();
    // The returned object isn't needed; the call matters for its effect on the registry identity.
    chartcom::CChartComApp::Instance();
    // The path has to be read between the call above and the restoring below, since it is made
    // from whatever names are set at that moment.
    const std::wstring path = qvx::GetUserKeyPath();
    // The test program shares the identity: give it back.
    qvx::SetApplicationRegistryKey(company, profile);
    // The comparison stands after the names are restored, so the rest of the program has its own
    // identity back whatever the result. The expected path is relative to the user hive: SOFTWARE,
    // then the company name, then the key name of the SDK.
    EXPECT_EQ(path, L"SOFTWARE\\Quarvane\\ChartCom64");
}

} // namespace com_module_test
