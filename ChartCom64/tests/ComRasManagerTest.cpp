// RasManager and the raster value objects, made by their ProgIDs from the
// real library as a client makes them, on a store of written charts at
// several places (one whose panel takes a manual shift, one with a WGS84
// inset); and the error-collecting progress monitor the store opens report
// through.
#include "ComRasTestSupport.h"
#include "ComTestSupport.h"
#include "com/GeoPix.h"
#include "com/GeoPoint.h"
#include "com/Library.h"
#include "com/PixelValues.h"
#include "com/ProgressMonitorErrors.h"
#include "com/RasManager.h"
#include "com/RasValues.h"

#include <ChartCom64.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/com/Client.h>
#include <plat/com/ComPtr.h>
#include <plat/com/ErrorInfo.h>
#include <plat/com/Variant.h>
#include <plat/Text.h>
#include <dag/HorizontalDatumSevenTerm.h>
#include <qvx/AppRegistry.h>
#include <qvx/Logger.h>
#include <vc/GeoPix_MercatorWGS84.h>
#include <ras/ChartDirectory.h>
#include <ras/GeneralNoticesToMariners.h>
#include <ras/RencFolderName.h>
#include <winx/ApplicationMutex.h>

#include "client/RasTestStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace com_ras_manager_test {

using namespace plat::com;

constexpr double kOleDateMinimum = -657434.0;

class ComRasManager : public com_test_support::ComObjectsTest {
protected:
    void SetUp() override
    {
        ComObjectsTest::SetUp();
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ComRasManagerTest");
        m_store = ras::CRencFolderName(file::CFolderName(Wide("store/")));
        m_store.Create();
        std::filesystem::create_directories(m_dir / "plain");
    }
    void TearDown() override
    {
        qvx::SetApplicationRegistryKey(L"");
        ComObjectsTest::TearDown();
    }

    std::wstring Wide(const std::string& name) const { return plat::text::FromUtf8((m_dir / name).string()); }

    // The raster test store (client/RasTestStore.h).
    void WriteStore() { ASSERT_TRUE(rastest::WriteRasTestStore(m_store)); }

    CComPtr<ILibrary> MakeLibrary()
    {
        CComPtr<ILibrary> library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
        EXPECT_EQ(library->Construct(), S_OK);
        return library;
    }
    CComPtr<IRasManager> MakeManager() { return Make<IRasManager>(L"ChartCom.RasManager", IID_IRasManager); }
    CComPtr<IRasManager> OpenStore(ILibrary* library)
    {
        CComPtr<IRasManager> manager = MakeManager();
        EXPECT_EQ(manager->OpenRasFolder(library, CComBSTR(m_store.RootFolder().AsString())), S_OK);
        return manager;
    }
    static CComPtr<IRasChartPanelIdentifier> PanelId(IRasManager& manager, const std::wstring& chart, int32_t panel)
    {
        // A panel identifier from a chart's record: RasPanelIdentifier is not creatable.
        CComPtr<IRasChartInfo> info;
        EXPECT_EQ(manager.ChartInfo(CComBSTR(chart), &info), S_OK);
        CComPtr<IRasPanelIdentifiers> panels;
        EXPECT_EQ(info->get_PanelIdentifiers(&panels), S_OK);
        CComPtr<IRasPanelIdentifier> item;
        EXPECT_EQ(panels->get_Item(CComVariant(int32_t(panel - 255)), &item), S_OK);
        CComPtr<IRasChartPanelIdentifier> id =
            Make<IRasChartPanelIdentifier>(L"ChartCom.RasChartPanelIdentifier", IID_IRasChartPanelIdentifier);
        EXPECT_EQ(id->Construct(CComBSTR(chart), item.Get()), S_OK);
        return id;
    }
    static std::vector<std::wstring> Identifiers(IRasChartPanelIdentifiers& panels)
    {
        std::vector<std::wstring> found;
        int32_t count = 0;
        EXPECT_EQ(panels.get_Count(&count), S_OK);
        for (int32_t i = 1; i <= count; ++i) {
            CComPtr<IRasChartPanelIdentifier> id;
            EXPECT_EQ(panels.get_Item(CComVariant(i), &id), S_OK);
            CComBSTR chart;
            id->get_ChartIdentifier(&chart);
            found.push_back(chart.Text());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    // The text a getter wrote (taken by reference: the getter runs first).
    static std::wstring Text(HRESULT hr, BSTR& text)
    {
        EXPECT_EQ(hr, S_OK);
        const std::wstring value = FromBstr(text);
        SysFreeString(text);
        return value;
    }
    static void ExpectError(HRESULT hr, HRESULT expected, const std::wstring& text, const GUID& iid)
    {
        EXPECT_EQ(hr, expected);
        std::optional<CErrorInfo> info = GetErrorInfo();
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->description, text);
        EXPECT_EQ(info->source, L"ChartCom.RasManager.3");
        EXPECT_EQ(info->guid, iid);
    }

    ras::CRencFolderName m_store;
};

TEST_F(ComRasManager, BeforeAnyOpenMembersAnswerNotOpenAndAPlainFolderIsRefused)
{
    WriteStore();
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IRasManager> manager = MakeManager();
    CComPtr<IRasCharts> charts;
    ExpectError(manager->get_Charts(&charts), DISP_E_EXCEPTION, L"RasManager not open", IID_NULL);
    CComPtr<IRasChartPanelIdentifiers> panels;
    EXPECT_EQ(manager->PanelsInGeoRect(nullptr, 0, -1, &panels), E_INVALIDARG) << "before the open check";
    ExpectError(manager->RunInstallApplicationBSB(CComBSTR(Wide("bin"))), DISP_E_EXCEPTION,
                L"RasManager not open", IID_NULL);
    EXPECT_EQ(manager->OpenRasFolder(nullptr, CComBSTR(m_store.RootFolder().AsString())), E_INVALIDARG);

    VARIANT_BOOL valid = VARIANT_FALSE;
    EXPECT_EQ(manager->IsValidRasFolder(CComBSTR(m_store.RootFolder().AsString()), &valid), S_OK);
    EXPECT_EQ(valid, VARIANT_TRUE);
    EXPECT_EQ(manager->IsValidRasFolder(CComBSTR(Wide("plain")), &valid), S_OK);
    EXPECT_EQ(valid, VARIANT_FALSE);

    ExpectError(manager->OpenRasFolder(library.Get(), CComBSTR(Wide("plain"))), E_FAIL,
                L"Not a valid Raster chart folder", IID_IRasManager);
    ExpectError(manager->get_Charts(&charts), DISP_E_EXCEPTION, L"RasManager not open", IID_NULL);

    // A manager open before stays open, but starts no importer.
    ASSERT_EQ(manager->OpenRasFolder(library.Get(), CComBSTR(m_store.RootFolder().AsString())), S_OK);
    ExpectError(manager->OpenRasFolder(library.Get(), CComBSTR(Wide("plain"))), E_FAIL,
                L"Not a valid Raster chart folder", IID_IRasManager);
    EXPECT_EQ(manager->get_Charts(&charts), S_OK);
    ExpectError(manager->RunInstallApplicationBSB(CComBSTR(Wide("bin"))), DISP_E_EXCEPTION,
                L"Manager not created correctly", IID_NULL);
    ExpectError(manager->RunInstallApplicationARCS(CComBSTR(Wide("bin"))), DISP_E_EXCEPTION,
                L"Manager not created correctly", IID_NULL);

    // Creating a store: a new folder once, then refused.
    EXPECT_EQ(manager->CreateRasFolder(CComBSTR(Wide("made"))), S_OK);
    EXPECT_EQ(manager->IsValidRasFolder(CComBSTR(Wide("made/")), &valid), S_OK);
    EXPECT_EQ(valid, VARIANT_TRUE);
    EXPECT_EQ(manager->CreateRasFolder(CComBSTR(Wide("made"))), DISP_E_EXCEPTION);
}

TEST_F(ComRasManager, ChartsAndChartInfoAreFoundWhateverTheCaseOfTheNumber)
{
    WriteStore();
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IRasManager> manager = OpenStore(library.Get());

    CComPtr<IRasCharts> charts;
    ASSERT_EQ(manager->get_Charts(&charts), S_OK);
    int32_t count = 0;
    ASSERT_EQ(charts->get_Count(&count), S_OK);
    ASSERT_EQ(count, 5);
    std::vector<std::wstring> listed;
    for (int32_t i = 1; i <= count; ++i) {
        BSTR number = nullptr;
        listed.push_back(Text(charts->get_Item(CComVariant(i), &number), number));
    }
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"A1", L"B2", L"D1", L"H1", L"S1"})) << "directory key order";
    BSTR none = nullptr;
    EXPECT_EQ(charts->get_Item(CComVariant(int32_t(0)), &none), E_INVALIDARG);
    EXPECT_EQ(charts->get_Item(CComVariant(count + 1), &none), E_INVALIDARG);
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(charts->get__NewEnum(&unknown), S_OK);
    CComPtr<IEnumVARIANT> enumerator;
    ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, enumerator.Out()), S_OK);
    VARIANT item;
    uint32_t fetched = 0;
    ASSERT_EQ(enumerator->Next(1, &item, &fetched), S_OK);
    EXPECT_EQ(item.vt, VT_BSTR);
    EXPECT_EQ(FromBstr(item.bstrVal), L"A1");
    VariantClear(&item);

    CComPtr<IRasChartInfo> info;
    ASSERT_EQ(manager->ChartInfo(CComBSTR(L"b2"), &info), S_OK);
    BSTR text = nullptr;
    EXPECT_EQ(Text(info->get_Number(&text), text), L"B2");
    double date = 0.0;
    EXPECT_EQ(info->get_EditionDate(&date), S_OK);
    EXPECT_GT(date, 0.0) << "the writer dates its charts";
    CComPtr<IRasChartInfo> bare;
    ASSERT_EQ(manager->ChartInfo(CComBSTR(L"h1"), &bare), S_OK);
    EXPECT_EQ(bare->get_EditionDate(&date), S_OK);
    EXPECT_EQ(date, kOleDateMinimum) << "an unset edition date";
    CComPtr<IRasDiscIdentity> first, second;
    ASSERT_EQ(info->get_InstallationCD(&first), S_OK);
    ASSERT_EQ(info->get_InstallationCD(&second), S_OK);
    EXPECT_NE(first.Get(), second.Get()) << "a new object on every read";
    CComPtr<IRasChartInfo> missing;
    EXPECT_EQ(manager->ChartInfo(CComBSTR(L"NONE"), &missing), E_INVALIDARG);
    EXPECT_FALSE(missing);

    // PanelInfo through an identifier built from lower-case text.
    CComPtr<IRasChartPanelIdentifier> id = PanelId(*manager.Get(), L"d1", 257);
    EXPECT_EQ(Text(id->get_ChartIdentifier(&text), text), L"D1");
    CComPtr<IRasPanelInfo> panel;
    ASSERT_EQ(manager->PanelInfo(id.Get(), &panel), S_OK);
    int32_t number = 0;
    EXPECT_EQ(panel->get_PanelNumber(&number), S_OK);
    EXPECT_EQ(panel->get_SubPanelNumber(&number), S_OK);
    CComPtr<IRasPanelInfo> none2;
    EXPECT_EQ(manager->PanelInfo(nullptr, &none2), E_INVALIDARG);
    // A panel number the chart does not hold.
    CComPtr<IRasChartPanelIdentifier> fresh =
        Make<IRasChartPanelIdentifier>(L"ChartCom.RasChartPanelIdentifier", IID_IRasChartPanelIdentifier);
    EXPECT_EQ(Text(fresh->get_ChartIdentifier(&text), text), L"") << "never constructed";
    EXPECT_EQ(manager->PanelInfo(fresh.Get(), &none2), E_INVALIDARG);
    EXPECT_EQ(fresh->Construct(CComBSTR(L"A1"), nullptr), E_INVALIDARG);
}

TEST_F(ComRasManager, PanelInfoDescribesThePanelsOutlineScaleAndDatum)
{
    WriteStore();
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IRasManager> manager = OpenStore(library.Get());
    CComPtr<IRasPanelInfo> panel;
    ASSERT_EQ(manager->PanelInfo(PanelId(*manager.Get(), L"A1", 256).Get(), &panel), S_OK);

    int32_t scale = 0;
    EXPECT_EQ(panel->get_Scale(&scale), S_OK);
    EXPECT_GT(scale, 0);
    CComPtr<IGeoArea> area;
    ASSERT_EQ(panel->get_GeoArea(&area), S_OK);
    GeoLineType type = GL_GreatCircle;
    EXPECT_EQ(area->get_LineType(&type), S_OK);
    EXPECT_EQ(type, GL_Rhumb);
    CComPtr<IGeoPoints> points;
    ASSERT_EQ(area->get_Points(&points), S_OK);
    int32_t count = 0;
    EXPECT_EQ(points->get_Count(&count), S_OK);
    EXPECT_GE(count, 4) << "one point per outline arc";
    CComPtr<IPixelPoints> pixels;
    ASSERT_EQ(panel->get_PixelPoints(&pixels), S_OK);
    EXPECT_EQ(pixels->get_Count(&count), S_OK);
    EXPECT_GE(count, 4);
    CComPtr<IPixelPoint> pixel;
    EXPECT_EQ(pixels->get_Item(CComVariant(count + 1), &pixel), E_FAIL);

    // The outline around the chart's reference position.
    double lat = 0.0, lon = 0.0;
    CComPtr<IGeoPoint> corner;
    ASSERT_EQ(points->get_Item(CComVariant(int32_t(1)), &corner), S_OK);
    corner->get_Lat(&lat);
    corner->get_Lon(&lon);
    EXPECT_NEAR(lat, 50.5, 1.0);
    EXPECT_NEAR(lon, -1.25, 1.0);
    VARIANT_BOOL inside = VARIANT_FALSE;
    double minLat = 90, maxLat = -90, minLon = 180, maxLon = -180;
    for (int32_t i = 1; i <= 4; ++i) {
        CComPtr<IGeoPoint> p;
        points->get_Item(CComVariant(i), &p);
        p->get_Lat(&lat);
        p->get_Lon(&lon);
        minLat = std::min(minLat, lat), maxLat = std::max(maxLat, lat);
        minLon = std::min(minLon, lon), maxLon = std::max(maxLon, lon);
    }
    EXPECT_EQ(panel->PointInPanel((minLat + maxLat) / 2, (minLon + maxLon) / 2, &inside), S_OK);
    EXPECT_EQ(inside, VARIANT_TRUE);
    EXPECT_EQ(panel->PointInPanel(0.0, 0.0, &inside), S_OK);
    EXPECT_EQ(inside, VARIANT_FALSE);

    CComPtr<IRasPanelInfo> wgs84;
    ASSERT_EQ(manager->PanelInfo(PanelId(*manager.Get(), L"D1", 257).Get(), &wgs84), S_OK);
    CComPtr<IGeoHorizontalDatumInfo> datum;
    ASSERT_EQ(wgs84->get_HorizontalDatumInfo(&datum), S_OK);
    BSTR text = nullptr;
    EXPECT_EQ(Text(datum->get_Code(&text), text), L"WGE");
    EXPECT_EQ(Text(datum->get_ShortDescription(&text), text), L"WGS84");
    EXPECT_EQ(Text(datum->get_LongDescription(&text), text), L"World Geodetic System 1984");
}

TEST_F(ComRasManager, PanelsInGeoRectAndAtPointFilterByUnsignedScale)
{
    WriteStore();
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IRasManager> manager = OpenStore(library.Get());
    CComPtr<IGeoRect> rect = Make<IGeoRect>(L"ChartCom.GeoRect", IID_IGeoRect);
    rect->put_LatN(60.0);
    rect->put_LatS(0.0);
    rect->put_LonE(120.0);
    rect->put_LonW(-10.0);

    struct SRow {
        int32_t scaleMin, scaleMax;
        std::vector<std::wstring> expected;
    };
    for (const SRow& row : {SRow{0, -1, {L"A1", L"B2", L"D1", L"D1"}}, SRow{-1, -1, {}}, SRow{0, 1, {}}}) {
        SCOPED_TRACE(row.scaleMin);
        CComPtr<IRasChartPanelIdentifiers> panels;
        ASSERT_EQ(manager->PanelsInGeoRect(rect.Get(), row.scaleMin, row.scaleMax, &panels), S_OK);
        EXPECT_EQ(Identifiers(*panels.Get()), row.expected);
    }
    CComPtr<IRasChartPanelIdentifiers> atPoint;
    ASSERT_EQ(manager->PanelsAtPoint(-30.0, 20.0, 0, -1, &atPoint), S_OK);
    EXPECT_EQ(Identifiers(*atPoint.Get()), std::vector<std::wstring>{L"S1"});
    atPoint.Reset();
    ASSERT_EQ(manager->PanelsAtPoint(-30.0, 20.0, -1, -1, &atPoint), S_OK);
    EXPECT_TRUE(Identifiers(*atPoint.Get()).empty());
}

TEST_F(ComRasManager, AManualShiftChangesOnlyAPanelThatTakesOne)
{
    WriteStore();
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IRasManager> manager = OpenStore(library.Get());
    CComPtr<IGeoPoint> shift = Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint);
    shift->put_Lat(0.001);
    shift->put_Lon(0.0);
    EXPECT_EQ(manager->SetManualWGS84Shift(nullptr, shift.Get(), VARIANT_TRUE), E_INVALIDARG);

    for (const auto& [chart, changes] : {std::pair{L"S1", true}, std::pair{L"A1", false}}) {
        SCOPED_TRACE(plat::text::ToUtf8(chart));
        CComPtr<IRasChartPanelIdentifier> id = PanelId(*manager.Get(), chart, 256);
        EXPECT_EQ(manager->SetManualWGS84Shift(id.Get(), nullptr, VARIANT_TRUE), E_INVALIDARG);
        ASSERT_EQ(manager->SetManualWGS84Shift(id.Get(), shift.Get(), VARIANT_TRUE), S_OK);
        CComPtr<IRasPanelInfo> panel;
        ASSERT_EQ(manager->PanelInfo(id.Get(), &panel), S_OK);
        VARIANT_BOOL flag = VARIANT_FALSE;
        EXPECT_EQ(panel->get_ManualWGS84ShiftCanBeModified(&flag), S_OK);
        EXPECT_EQ(flag != 0, changes);
        EXPECT_EQ(panel->get_ManualWGS84ShiftIsSet(&flag), S_OK);
        EXPECT_EQ(flag != 0, changes);
        if (changes) {
            CComPtr<IGeoPoint> stored;
            ASSERT_EQ(panel->get_ManualWGS84Shift(&stored), S_OK);
            double lat = 0.0;
            stored->get_Lat(&lat);
            EXPECT_DOUBLE_EQ(lat, 0.001);
        }
    }
}

TEST_F(ComRasManager, GeneralNoticesAreListedInNumberOrder)
{
    WriteStore();
    CComPtr<ILibrary> library = MakeLibrary();
    {
        CComPtr<IRasManager> manager = OpenStore(library.Get());
        CComPtr<IRasNoticesToMariners> notices;
        ASSERT_EQ(manager->get_GeneralNoticesToMariners(&notices), S_OK);
        int32_t count = -1;
        EXPECT_EQ(notices->get_Count(&count), S_OK);
        EXPECT_EQ(count, 0) << "no admiralty.gnm";
        double date = -1.0;
        EXPECT_EQ(manager->get_NoticesToMarinersLatestUpdate(&date), S_OK);
        EXPECT_EQ(date, 0.0);
    }
    const ras::CGeneralNoticesToMariners record = rastest::WriteRasTestNotices(m_store);

    CComPtr<IRasManager> manager = OpenStore(library.Get());
    CComPtr<IRasNoticesToMariners> notices;
    ASSERT_EQ(manager->get_GeneralNoticesToMariners(&notices), S_OK);
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(notices->get__NewEnum(&unknown), S_OK);
    CComPtr<IEnumVARIANT> enumerator;
    ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, enumerator.Out()), S_OK);
    std::vector<std::wstring> seen;
    VARIANT item;
    uint32_t fetched = 0;
    while (enumerator->Next(1, &item, &fetched) == S_OK) {
        CComPtr<IRasNoticeToMariners> notice;
        ASSERT_EQ(item.pdispVal->QueryInterface(IID_IRasNoticeToMariners, notice.Out()), S_OK);
        VariantClear(&item);
        CComPtr<IRasNoticeToMarinersNumber> number;
        ASSERT_EQ(notice->get_Number(&number), S_OK);
        BSTR text = nullptr;
        std::wstring line = Text(number->ToString(&text), text);
        line += L" " + Text(notice->get_Text(&text), text);
        seen.push_back(line);
    }
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"00007 of 2003 old", L"00009 of 2011 ninth", L"00001 of 2012 first",
                                               L"00005 of 2012 fifth"}));
    double date = 0.0;
    EXPECT_EQ(manager->get_NoticesToMarinersLatestUpdate(&date), S_OK);
    EXPECT_DOUBLE_EQ(date, record.m_date.ToOleDate(pvc::CTimeZone::Utc(), pvc::DaylightModes::Standard));
}

// A stub importer that records its arguments, one a line, beside itself.
class ComRasInstaller : public ComRasManager {
protected:
    std::filesystem::path WriteStub(const std::string& folder)
    {
        const std::filesystem::path dir = m_dir / folder;
        std::filesystem::create_directories(dir);
        const std::filesystem::path program = dir / "ImportBsb";
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (dir / "args.tmp").string()
                               << "\"\nmv \"" << (dir / "args.tmp").string() << "\" \"" << (dir / "args.txt").string()
                               << "\"\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        return dir;
    }
    // Tells the stand-in to end and waits until it has let its mutex go.
    static void EndStandIn(const std::filesystem::path& dir)
    {
        std::ofstream(dir / "release") << "";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::filesystem::exists(dir / "release") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    static std::vector<std::string> ArgumentsOf(const std::filesystem::path& dir)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(dir / "args.txt") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(dir / "args.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_F(ComRasInstaller, TheImporterGetsTheStoreFolderAsItsOwnArgumentFromTheFolderNamed)
{
    WriteStore();
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IRasManager> manager = OpenStore(library.Get());
    const std::filesystem::path first = WriteStub("bin one");
    const std::filesystem::path second = WriteStub("bin two");
    std::string store = plat::text::ToUtf8(m_store.RootFolder().AsString());
    store.pop_back();

    ASSERT_EQ(manager->RunInstallApplicationBSB(CComBSTR(plat::text::FromUtf8(first.string()))), S_OK);
    EXPECT_EQ(ArgumentsOf(first), (std::vector<std::string>{"-r", store}));
    ASSERT_EQ(manager->RunInstallApplicationBSB(CComBSTR(plat::text::FromUtf8(second.string() + "/"))), S_OK);
    EXPECT_EQ(ArgumentsOf(second), (std::vector<std::string>{"-r", store})) << "the program of the folder named";

    // While a copy runs (it holds "importbsb") nothing is started.
    std::filesystem::remove(first / "args.txt");
    winx::CApplicationMutex running(L"importbsb");
    ASSERT_TRUE(running.Lock(0, false));
    EXPECT_EQ(manager->RunInstallApplicationBSB(CComBSTR(plat::text::FromUtf8(first.string()))), E_FAIL);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(std::filesystem::exists(first / "args.txt"));
}

// The stand-in importer holds "importbsb" itself while it runs: a second
// start finds it running and starts nothing; once it has ended, a start
// runs it again.
TEST_F(ComRasInstaller, ASecondStartWhileTheImporterRunsStartsNothing)
{
    WriteStore();
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IRasManager> manager = OpenStore(library.Get());
    const std::filesystem::path dir = m_dir / "stand-in";
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(QV_STUBIMPORTER_PATH, dir / "ImportBsb");
    std::string store = plat::text::ToUtf8(m_store.RootFolder().AsString());
    store.pop_back();
    const CComBSTR folder(plat::text::FromUtf8(dir.string()));

    ASSERT_EQ(manager->RunInstallApplicationBSB(folder), S_OK);
    EXPECT_EQ(ArgumentsOf(dir), (std::vector<std::string>{"-r", store}));
    std::filesystem::remove(dir / "args.txt");
    EXPECT_EQ(manager->RunInstallApplicationBSB(folder), E_FAIL) << "it still runs";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(std::filesystem::exists(dir / "args.txt")) << "nothing was started";

    EndStandIn(dir);
    ASSERT_FALSE(winx::CApplicationMutex(L"importbsb").IsRunning(false)) << "the stand-in ended";
    ASSERT_EQ(manager->RunInstallApplicationBSB(folder), S_OK);
    EXPECT_EQ(ArgumentsOf(dir), (std::vector<std::string>{"-r", store}));
    EndStandIn(dir);
}

// An importer started by the SDK may outlive the SDK's unloading: the
// library must not be taken away while the code that waits for the
// importer's end still runs in it.
TEST_F(ComRasInstaller, AnImporterThatOutlivesTheUnloadedSdkEndsWithoutHarm)
{
    WriteStore();
    const std::filesystem::path dir = m_dir / "stand-in";
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(QV_STUBIMPORTER_PATH, dir / "ImportBsb");
    {
        CComPtr<ILibrary> library = MakeLibrary();
        CComPtr<IRasManager> manager = OpenStore(library.Get());
        ASSERT_EQ(manager->RunInstallApplicationBSB(CComBSTR(plat::text::FromUtf8(dir.string()))), S_OK);
        ASSERT_FALSE(ArgumentsOf(dir).empty());
    }
    CoFreeUnusedLibraries();
    EXPECT_EQ(LoadedServerCount(), 0) << "the client let the SDK go";
    EndStandIn(dir);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SUCCEED() << "the importer's end was waited for without a crash";
}

// Objects made by this test's own copy of the SDK classes, so that the
// store's log reaches the test: a machine hive that cannot be written.
class ComRasManagerInProcess : public ComRasManager {
protected:
    struct CCapture : qvx::CLogger::CDestination {
        std::vector<std::wstring> lines;
        void Write(const std::wstring& text) override { lines.push_back(text); }
    };
};

TEST_F(ComRasManagerInProcess, AShiftTheMachineSettingsCannotKeepAnswersSOkAndIsLoggedOnce)
{
    WriteStore();
    CComPtr<ILibrary> library = com_ras_test_support::MadeHere<chartcom::CLibrary, ILibrary>(IID_ILibrary);
    ASSERT_EQ(library->Construct(), S_OK);
    CComPtr<IRasManager> manager = com_ras_test_support::MadeHere<chartcom::CRasManager, IRasManager>(IID_IRasManager);
    ASSERT_EQ(manager->OpenRasFolder(library.Get(), CComBSTR(m_store.RootFolder().AsString())), S_OK);
    CComPtr<IRasChartPanelIdentifier> id =
        com_ras_test_support::MadeHere<chartcom::CRasChartPanelIdentifier, IRasChartPanelIdentifier>(IID_IRasChartPanelIdentifier);
    static_cast<chartcom::CRasChartPanelIdentifier*>(id.Get())->SetValue(pvc::CChartPanelIdentifier(L"S1", 256));
    CComPtr<IGeoPoint> shift = com_ras_test_support::MadeHere<chartcom::CGeoPoint, IGeoPoint>(IID_IGeoPoint);
    shift->put_Lat(0.001);

    const auto renc = atlx::Resolve<chartcom::CRasManager>(manager.Get())->Host()->Renc();
    com_ras_test_support::CRencPublications counter;
    renc->Subscribe(&counter);
    CCapture capture;
    qvx::CLogger::SetGlobalDestination(2, &capture);
    // A machine hive below a plain file cannot be made, not even by root.
    std::ofstream(m_dir / "plain-file") << "x";
    setenv("QV_REGISTRY_MACHINE_DIR", (m_dir / "plain-file" / "machine").c_str(), 1);
    EXPECT_EQ(manager->SetManualWGS84Shift(id.Get(), shift.Get(), VARIANT_TRUE), S_OK);
    setenv("QV_REGISTRY_MACHINE_DIR", m_dir.c_str(), 1);
    qvx::CLogger::RemoveGlobalDestination(2);
    renc->Unsubscribe(&counter);

    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_NE(capture.lines[0].find(L"was not kept"), std::wstring::npos) << plat::text::ToUtf8(capture.lines[0]);
    EXPECT_EQ(counter.told, 0) << "nothing is published, so nothing is redrawn";

    // Written where the settings can be kept, the shift is published.
    EXPECT_EQ(manager->SetManualWGS84Shift(id.Get(), shift.Get(), VARIANT_TRUE), S_OK);
    renc->Subscribe(&counter);
    shift->put_Lat(0.002);
    EXPECT_EQ(manager->SetManualWGS84Shift(id.Get(), shift.Get(), VARIANT_TRUE), S_OK);
    renc->Unsubscribe(&counter);
    EXPECT_EQ(counter.told, 1);
}

// --- panel notes and the collection of view mappings

class RasPanelNoteTest : public com_test_support::ComRegistryTest {};

TEST_F(RasPanelNoteTest, ANoteGivesItsRectangleAsLeftTopWidthAndHeight)
{
    CComPtr<IRasPanelNotes> notes;
    ASSERT_EQ(chartcom::CRasPanelNotes::CreateNotAggregated(nullptr, IID_IRasPanelNotes, notes.Out()), S_OK);
    ras::CPanelNote note;
    note.left = 10, note.top = 20, note.right = 110, note.bottom = 70;
    note.code = L"C12", note.type = L"Caution", note.obscures = true;
    static_cast<chartcom::CRasPanelNotes*>(notes.Get())->Append(chartcom::CRasPanelNote::FromNote(note));
    int32_t count = 0;
    EXPECT_EQ(notes->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);
    CComPtr<IRasPanelNote> first, again;
    ASSERT_EQ(notes->get_Item(CComVariant(int32_t(1)), &first), S_OK);
    ASSERT_EQ(notes->get_Item(CComVariant(int32_t(1)), &again), S_OK);
    EXPECT_NE(first.Get(), again.Get()) << "a new object holding the stored note";
    EXPECT_EQ(notes->get_Item(CComVariant(int32_t(2)), &again), E_FAIL);
    CComPtr<IPixelRect> rect;
    ASSERT_EQ(first->get_rect(&rect), S_OK);
    int32_t left = 0, top = 0, width = 0, height = 0;
    rect->get_Left(&left), rect->get_Top(&top), rect->get_Width(&width), rect->get_Height(&height);
    EXPECT_EQ((std::vector<int32_t>{left, top, width, height}), (std::vector<int32_t>{10, 20, 100, 50}));
    BSTR text = nullptr;
    EXPECT_EQ(first->get_Code(&text), S_OK);
    EXPECT_EQ(FromBstr(text), L"C12");
    SysFreeString(text);
    EXPECT_EQ(first->get_Type(&text), S_OK);
    EXPECT_EQ(FromBstr(text), L"Caution");
    SysFreeString(text);
    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(first->get_Obscures(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(first->get_Display(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
}

TEST_F(RasPanelNoteTest, TheMappingCollectionHandsOutTheStoredObjectsThemselves)
{
    CComPtr<IGeoPixCollection> collection;
    ASSERT_EQ(chartcom::CGeoPixCollection::CreateNotAggregated(nullptr, IID_IGeoPixCollection, collection.Out()),
              S_OK);
    CComPtr<IGeoPix> a, b;
    ASSERT_EQ(chartcom::CGeoPix::Create(std::make_shared<vc::CGeoPix_MercatorWGS84>(), &a), S_OK);
    ASSERT_EQ(chartcom::CGeoPix::Create(std::make_shared<vc::CGeoPix_MercatorWGS84>(), &b), S_OK);
    auto& own = *static_cast<chartcom::CGeoPixCollection*>(collection.Get());
    own.Append(a.Get());
    own.Append(b.Get());
    CComPtr<IGeoPix> item;
    ASSERT_EQ(collection->get_Item(CComVariant(int32_t(2)), &item), S_OK);
    EXPECT_EQ(item.Get(), b.Get());
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(collection->get__NewEnum(&unknown), S_OK);
    CComPtr<IEnumVARIANT> enumerator;
    ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, enumerator.Out()), S_OK);
    VARIANT first;
    uint32_t fetched = 0;
    ASSERT_EQ(enumerator->Next(1, &first, &fetched), S_OK);
    EXPECT_EQ(first.pdispVal, static_cast<IDispatch*>(a.Get()));
    VariantClear(&first);
}

// --- the horizontal datum object

class HorizontalDatumTest : public com_test_support::ComRegistryTest {
protected:
    static CComPtr<IHorizontalDatum> Make(std::shared_ptr<const dag::CHorDatum> datum)
    {
        CComPtr<IHorizontalDatum> made;
        EXPECT_EQ(chartcom::CHorizontalDatum::CreateNotAggregated(nullptr, IID_IHorizontalDatum, made.Out()), S_OK);
        static_cast<chartcom::CHorizontalDatum*>(made.Get())->SetValue(std::move(datum));
        return made;
    }
};

TEST_F(HorizontalDatumTest, WithoutADatumTheConversionsAnswerTheGivenPosition)
{
    CComPtr<IHorizontalDatum> none = Make(nullptr);
    VARIANT_BOOL flag = VARIANT_TRUE;
    EXPECT_EQ(none->get_HasLocalDatum(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    double metres = 0.0;
    EXPECT_EQ(none->get_ErrorDistanceMetres(&metres), S_OK);
    EXPECT_EQ(metres, 1000000.0);
    BSTR name = nullptr;
    EXPECT_EQ(none->get_LocalDatumShortName(&name), S_OK);
    EXPECT_EQ(FromBstr(name), L"");
    SysFreeString(name);
    for (const bool toWgs84 : {true, false}) {
        double lat = 99.0, lon = 99.0;
        flag = VARIANT_FALSE;
        EXPECT_EQ(toWgs84 ? none->LocalToWGS84(&lat, &lon, 50.5, -1.25, &flag)
                          : none->WGS84ToLocal(&lat, &lon, 50.5, -1.25, &flag),
                  S_OK);
        EXPECT_EQ(lat, 50.5);
        EXPECT_EQ(lon, -1.25);
        EXPECT_EQ(flag, VARIANT_TRUE);
    }

    CComPtr<IHorizontalDatum> wgs84 = Make(std::make_shared<dag::CHorDatumWGS84>());
    EXPECT_EQ(wgs84->get_HasLocalDatum(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(wgs84->get_ErrorDistanceMetres(&metres), S_OK);
    EXPECT_EQ(metres, 0.0);
    double lat = 0.0, lon = 0.0;
    EXPECT_EQ(wgs84->LocalToWGS84(&lat, &lon, -30.0, 20.0, &flag), S_OK);
    EXPECT_DOUBLE_EQ(lat, -30.0);
    EXPECT_DOUBLE_EQ(lon, 20.0);
    EXPECT_EQ(flag, VARIANT_TRUE);
}

// OSGB 1936 by its seven terms, against PROJ 9.1.1's cs2cs (the datum
// library's fixture, EPSG:1314):
//   echo "52 -1 0" | cs2cs -r -s -f %.10f +proj=longlat +ellps=airy
//     +towgs84=446.448,-125.157,542.06,0.15,0.247,0.842,-20.489 +to +proj=longlat +datum=WGS84
// gives 52.0004395745 -1.0015262258.
TEST_F(HorizontalDatumTest, ALocalDatumConvertsAndFlagsAPositionFarOutsideItsExtent)
{
    const dag::CHorDatum* osgb = dag::NHorDatumSevenTerm::FindByClassName(L"COGB");
    ASSERT_NE(osgb, nullptr);
    CComPtr<IHorizontalDatum> datum = Make(std::shared_ptr<const dag::CHorDatum>(std::shared_ptr<void>(), osgb));
    VARIANT_BOOL valid = VARIANT_FALSE;
    double lat = 0.0, lon = 0.0;
    ASSERT_EQ(datum->LocalToWGS84(&lat, &lon, 52.0, -1.0, &valid), S_OK);
    EXPECT_NEAR(lat, 52.0004395745, 1e-7);
    EXPECT_NEAR(lon, -1.0015262258, 1e-7);
    EXPECT_EQ(valid, VARIANT_TRUE);
    ASSERT_EQ(datum->WGS84ToLocal(&lat, &lon, lat, lon, &valid), S_OK);
    EXPECT_NEAR(lat, 52.0, 1e-7);
    EXPECT_NEAR(lon, -1.0, 1e-7);

    // Far outside: converted all the same, but not to be trusted.
    for (const bool toWgs84 : {true, false}) {
        lat = 99.0, lon = 99.0;
        valid = VARIANT_TRUE;
        ASSERT_EQ(toWgs84 ? datum->LocalToWGS84(&lat, &lon, -33.9, 151.2, &valid)
                          : datum->WGS84ToLocal(&lat, &lon, -33.9, 151.2, &valid),
                  S_OK);
        EXPECT_EQ(valid, VARIANT_FALSE);
        EXPECT_NEAR(lat, -33.9, 0.01) << "the conversion is written";
        EXPECT_NEAR(lon, 151.2, 0.01);
    }
    BSTR name = nullptr;
    EXPECT_EQ(datum->get_LocalDatumShortName(&name), S_OK);
    EXPECT_FALSE(FromBstr(name).empty());
    SysFreeString(name);
}

// --- the error-collecting monitor

class ProgressMonitorErrorsTest : public com_test_support::ComRegistryTest {};

TEST_F(ProgressMonitorErrorsTest, TheFirstProblemIsKeptAndReported)
{
    chartcom::CProgressMonitorErrors monitor;
    monitor.HandleException(env::CExceptionUser(L"inner problem", L"detail", L"Unit.cpp", 1), false);
    const HRESULT hr = chartcom::ReportOpenFailure(monitor, env::CExceptionUser(L"final", L"", L"Unit.cpp", 2),
                                                   CLSID_RasManager, IID_IRasManager, L"Unknown error in OpenRasFolder");
    EXPECT_EQ(hr, E_FAIL);
    std::optional<CErrorInfo> info = GetErrorInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->description, L"inner problem");
    EXPECT_EQ(info->guid, IID_IRasManager);
}

TEST_F(ProgressMonitorErrorsTest, ACancelIsNoProblemAndAnEmptyProblemIsOne)
{
    chartcom::CProgressMonitorErrors monitor;
    monitor.RequestCancel();
    try {
        monitor.SetProgress(true, 1);
        FAIL() << "a pending cancel throws";
    } catch (const env::CExceptionBase& e) {
        EXPECT_EQ(chartcom::ReportOpenFailure(monitor, e, CLSID_RasManager, IID_IRasManager,
                                              L"Unknown error in OpenRasFolder"),
                  DISP_E_EXCEPTION);
    }
    EXPECT_FALSE(monitor.HasProblem());
    EXPECT_FALSE(monitor.IsCancelRequested()) << "the cancel request is cleared";
    std::optional<CErrorInfo> info = GetErrorInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->description, L"Unknown error in OpenRasFolder");
    EXPECT_EQ(info->guid, IID_NULL);

    EXPECT_EQ(chartcom::ReportOpenFailure(monitor, env::CExceptionUser(L"", L"", L"Unit.cpp", 3), CLSID_RasManager,
                                          IID_IRasManager, L"Unknown error in OpenRasFolder"),
              E_FAIL);
    EXPECT_TRUE(monitor.HasProblem());
    info = GetErrorInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->description, L"");
}

} // namespace com_ras_manager_test
