// RasDraw, GeoPix and RasCatalogueObserver made by their ProgIDs from the
// real library as a client makes them, on the raster test store
// (client/RasTestStore.h); the drawing compared byte for byte with the
// raster draw target's own, and a store change made by another process.
#include "ComRasTestSupport.h"
#include "ComTestSupport.h"
#include "com/DisplayPalette.h"
#include "com/Library.h"
#include "com/RasCatalogueObserver.h"
#include "com/RasDraw.h"
#include "com/RasManager.h"
#include "com/RasValues.h"
#include "com/GeoPoint.h"

#include <ChartCom64.h>

#include <plat/com/Client.h>
#include <plat/com/ComPtr.h>
#include <plat/com/ErrorInfo.h>
#include <plat/com/EventSink.h>
#include <plat/com/Variant.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Region.h>
#include <plat/MessageLoop.h>
#include <plat/Process.h>
#include <plat/Text.h>
#include <qvx/AppRegistry.h>
#include <ras/ChartDibDraw.h>
#include <ras/RencHost.h>

#include "client/RasTestStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace com_ras_draw_test {

using namespace plat::com;

// Pictures to look at are written here, outside the repository.
const std::filesystem::path kPictures = "/work/pics-116";

// Reads the file in binary mode, so the bytes compared are those stored on disk, with no line-end
// conversion. A file that cannot be opened gives an empty vector, not an error.
std::vector<char> FileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Objects a client implements itself, which the SDK cannot read.
template <class Itf>
class CClientObject : public Itf {
public:
    // Answers for IUnknown and IDispatch only, not for Itf's own identifier, and sets the out
    // pointer to null when it refuses. No reference is counted on the pointer handed out.
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        *object = SameGuid(iid, IID_IUnknown) || SameGuid(iid, IID_IDispatch) ? static_cast<Itf*>(this) : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    // Fixed counts: the tests keep these objects on the stack, so a release must never delete
    // them. They live exactly as long as the test's local variable.
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    HRESULT GetTypeInfoCount(uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const GUID&, const char16_t* const*, uint32_t, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, const GUID&, LCID, uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*, uint32_t*) override
    {
        return E_NOTIMPL;
    }
    // Succeeds with this object's own address, so a refusal by the library cannot be put down to
    // this call returning an error.
    HRESULT Address(ULONG_PTR* value) override
    {
        *value = reinterpret_cast<ULONG_PTR>(this);
        return S_OK;
    }
};

// The getters give ordinary values and the setters succeed. When put_DisplayPalette still answers
// E_INVALIDARG, the reason is the kind of object passed and not a failing property.
class CClientPalette : public CClientObject<IDisplayPalette> {
public:
    HRESULT get_PalType(PaletteType* value) override { *value = PalDayBright; return S_OK; }
    HRESULT put_PalType(PaletteType) override { return S_OK; }
    HRESULT get_Saturation(double* value) override { *value = 1.0; return S_OK; }
    HRESULT put_Saturation(double) override { return S_OK; }
    HRESULT get_Luminance(double* value) override { *value = 1.0; return S_OK; }
    HRESULT put_Luminance(double) override { return S_OK; }
};

// Apart from OpenRasFolder its manager methods answer E_NOTIMPL. The test expects E_INVALIDARG,
// which no method here returns, so that code must come from OpenChart itself.
class CClientManager : public CClientObject<IRasManager> {
public:
    HRESULT OpenRasFolder(ILibrary*, BSTR) override { return S_OK; }
    HRESULT get_Charts(IRasCharts**) override { return E_NOTIMPL; }
    HRESULT ChartInfo(BSTR, IRasChartInfo**) override { return E_NOTIMPL; }
    HRESULT PanelInfo(IRasChartPanelIdentifier*, IRasPanelInfo**) override { return E_NOTIMPL; }
    HRESULT get_NoticesToMarinersLatestUpdate(double*) override { return E_NOTIMPL; }
    HRESULT get_GeneralNoticesToMariners(IRasNoticesToMariners**) override { return E_NOTIMPL; }
    HRESULT PanelsInGeoRect(IGeoRect*, int32_t, int32_t, IRasChartPanelIdentifiers**) override { return E_NOTIMPL; }
    HRESULT PanelsAtPoint(double, double, int32_t, int32_t, IRasChartPanelIdentifiers**) override { return E_NOTIMPL; }
    HRESULT SetManualWGS84Shift(IRasChartPanelIdentifier*, IGeoPoint*, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT RunInstallApplicationARCS(BSTR) override { return E_NOTIMPL; }
    HRESULT RunInstallApplicationBSB(BSTR) override { return E_NOTIMPL; }
    HRESULT IsValidRasFolder(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT CreateRasFolder(BSTR) override { return E_NOTIMPL; }
};

// Gives each test a fresh raster store with a library and an opened manager on it, plus helpers
// that make the small COM value objects. The reference helpers open the same store a second time
// through the ras classes, so what they report does not pass through the COM objects under test.
class ComRasDraw : public com_test_support::ComObjectsTest {
protected:
    // The order matters: the base set-up comes first, the store has to be on disk before
    // OpenRasFolder reads it, and the library is constructed before the manager is given it. The
    // ASSERT lines end the set-up at the first step that fails.
    void SetUp() override
    {
        ComObjectsTest::SetUp();
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ComRasDrawTest");
        m_store = ras::CRencFolderName(file::CFolderName(plat::text::FromUtf8((m_dir / "store/").string())));
        m_store.Create();
        ASSERT_TRUE(rastest::WriteRasTestStore(m_store));
        m_library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
        ASSERT_EQ(m_library->Construct(), S_OK);
        m_manager = Make<IRasManager>(L"ChartCom.RasManager", IID_IRasManager);
        ASSERT_EQ(m_manager->OpenRasFolder(m_library.Get(), StoreText()), S_OK);
    }
    // Undoes SetUp in reverse: the manager goes before the library it was opened with, and both go
    // before the base class tears down.
    void TearDown() override
    {
        m_manager.Reset();
        m_library.Reset();
        qvx::SetApplicationRegistryKey(L"");
        ComObjectsTest::TearDown();
    }

    CComBSTR StoreText() const { return CComBSTR(m_store.RootFolder().AsString()); }
    CComPtr<IRasDraw> MakeDraw() { return Make<IRasDraw>(L"ChartCom.RasDraw", IID_IRasDraw); }
    // Takes floats because PanelAtPoint and the GeoPix conversions are also asked about positions
    // between whole pixels, such as 300.25.
    CComPtr<IPixelPoint> Pixel(float x, float y)
    {
        CComPtr<IPixelPoint> point = Make<IPixelPoint>(L"ChartCom.PixelPoint", IID_IPixelPoint);
        point->put_X(x);
        point->put_Y(y);
        return point;
    }
    // Takes a width and a height, not a right and bottom edge: Rect(500, 300, 600, 460) reaches to
    // x 1100 and y 760. The reference drawing takes edges instead, so the two forms must be
    // converted when a test uses both.
    CComPtr<IPixelRect> Rect(int32_t left, int32_t top, int32_t width, int32_t height)
    {
        CComPtr<IPixelRect> rect = Make<IPixelRect>(L"ChartCom.PixelRect", IID_IPixelRect);
        rect->put_Left(left);
        rect->put_Top(top);
        rect->put_Width(width);
        rect->put_Height(height);
        return rect;
    }
    CComPtr<IGeoPoint> Position(double lat, double lon)
    {
        CComPtr<IGeoPoint> point = Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint);
        point->put_Lat(lat);
        point->put_Lon(lon);
        return point;
    }
    // Looks the panel up by its place in the chart's list, counted from 1, and joins it with the
    // chart identifier. On D1 the tests use 1 for the main panel and 2 for the inset. The panel's
    // number is taken from the library, so no test has to know it. The checks are EXPECT, since an
    // ASSERT cannot return from a function with a result.
    CComPtr<IRasChartPanelIdentifier> PanelId(const wchar_t* chart, int32_t position)
    {
        CComPtr<IRasChartInfo> info;
        EXPECT_EQ(m_manager->ChartInfo(CComBSTR(chart), &info), S_OK);
        CComPtr<IRasPanelIdentifiers> panels;
        EXPECT_EQ(info->get_PanelIdentifiers(&panels), S_OK);
        CComPtr<IRasPanelIdentifier> panel;
        EXPECT_EQ(panels->get_Item(CComVariant(position), &panel), S_OK);
        CComPtr<IRasChartPanelIdentifier> id =
            Make<IRasChartPanelIdentifier>(L"ChartCom.RasChartPanelIdentifier", IID_IRasChartPanelIdentifier);
        EXPECT_EQ(id->Construct(CComBSTR(chart), panel.Get()), S_OK);
        return id;
    }
    // The order is left, top, width, height, which the expected vectors in the tests and the
    // indices in DrawPng rely on.
    static std::vector<int32_t> RectOf(IRasDraw& draw)
    {
        CComPtr<IPixelRect> rect;
        EXPECT_EQ(draw.GetRect(&rect), S_OK);
        int32_t l = 0, t = 0, w = 0, h = 0;
        rect->get_Left(&l), rect->get_Top(&t), rect->get_Width(&w), rect->get_Height(&h);
        return {l, t, w, h};
    }
    // The failing call is written as the first argument, so it has finished before the body reads
    // the error information, and no other COM call comes between. Text, source and interface must
    // all match. The ASSERT leaves only this helper; the calling test goes on.
    static void ExpectError(HRESULT hr, HRESULT expected, const std::wstring& text)
    {
        EXPECT_EQ(hr, expected);
        std::optional<CErrorInfo> info = GetErrorInfo();
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->description, text);
        EXPECT_EQ(info->source, L"ChartCom.RasDraw.3");
        EXPECT_EQ(info->guid, IID_IRasDraw);
    }
    static std::wstring Identifier(IRasDraw& draw)
    {
        CComBSTR text;
        EXPECT_EQ(draw.get_ChartIdentifier(&text), S_OK);
        return text.Text();
    }
    // The position a GeoPix gives for a pixel.
    std::pair<double, double> PositionAt(IGeoPix& mapping, float x, float y)
    {
        CComPtr<IGeoPoint> point;
        EXPECT_EQ(mapping.GeoPointFromPixelPoint(Pixel(x, y).Get(), &point), S_OK);
        double lat = 0, lon = 0;
        point->get_Lat(&lat);
        point->get_Lon(&lon);
        return {lat, lon};
    }
    // The chart's size as the raster draw target draws it full size.
    plat::gdi::Size TargetChartSize(const std::wstring& chart)
    {
        // Opens the store with a host of its own and leaves the target's view settings at their
        // defaults, so the size does not depend on what a test has set on its draw object.
        ras::CRencHost host;
        host.Open(m_store);
        ras::CChartDibDraw target;
        target.OpenChart(host.Renc()->Chart(chart));
        return target.ChartSize();
    }
    // Draws the object's rectangle into a PNG file.
    static void DrawPng(IRasDraw& draw, const std::filesystem::path& file)
    {
        const std::vector<int32_t> rect = RectOf(draw);
        // The picture is only as large as the view: for left 500, top 300, width 600, height 460
        // it is 600 by 460 pixels, wherever on the chart the view lies.
        auto dc = plat::gdi::DeviceContext::CreatePng(file.string(), rect[2], rect[3]);
        ASSERT_EQ(draw.Draw(dc->GetHandle()), S_OK);
        // Closed here because the tests read the file back as soon as this returns.
        dc->Close();
    }
    // The raster draw target's own picture of the chart and rectangle.
    void DrawReferencePng(const std::wstring& chart, const plat::gdi::RectL& rect, const ras::SDisplayParams& palette,
                          int32_t magnify, bool fullSize, const std::filesystem::path& file)
    {
        // Sets the view before opening the chart, while the tests open the chart on the COM object
        // first and set the rectangle afterwards. Equal bytes therefore also show that the two
        // orders lead to the same picture.
        ras::CRencHost host;
        host.Open(m_store);
        ras::CChartDibDraw target;
        target.SetPaletteSettings(palette);
        // Counted in 256ths, not in percent as put_Magnify is: 256 goes with 100 % and 128 with 50
        // %.
        target.SetMagnify(magnify);
        target.SetDisplayFullSize(fullSize);
        target.SetRect(rect);
        target.OpenChart(host.Renc()->Chart(chart));
        // A view of the rectangle alone: the chart translated by its top left.
        auto dc = plat::gdi::DeviceContext::CreatePng(file.string(), rect.right - rect.left, rect.bottom - rect.top);
        {
            // The block ends the Graphics before the context it draws on is closed.
            plat::gdi::Graphics graphics(*dc);
            // Negative, so that for a rectangle starting at 500, 300 the chart's pixel (500, 300)
            // lands on the picture's (0, 0).
            graphics.TranslateTransform(float(-rect.left), float(-rect.top));
            target.Draw(graphics);
            graphics.Flush();
        }
        dc->Close();
    }

    // The one folder behind both sides of the comparisons: the COM managers open it as text, the
    // reference helpers open it directly.
    ras::CRencFolderName m_store;
    CComPtr<ILibrary> m_library;
    CComPtr<IRasManager> m_manager;
};

// Follows one draw object through refused, successful and closing opens, reading the chart
// identifier after the main steps to see which chart it still holds. The order of the steps
// matters, because each expectation rests on the state the step before left.
TEST_F(ComRasDraw, OpenChartRefusesWhatItCannotShowAndClosesOnAnEmptyIdentifier)
{
    CComPtr<IRasDraw> draw = MakeDraw();
    EXPECT_EQ(draw->OpenChart(nullptr, CComBSTR(L"D1")), E_INVALIDARG);
    // A manager that has opened no folder is a valid object, so it is refused with E_FAIL and a
    // text, unlike the null manager above, which gets E_INVALIDARG.
    CComPtr<IRasManager> unopened = Make<IRasManager>(L"ChartCom.RasManager", IID_IRasManager);
    ExpectError(draw->OpenChart(unopened.Get(), CComBSTR(L"D1")), E_FAIL, L"RasManager not properly initialized");
    ExpectError(draw->OpenChart(m_manager.Get(), CComBSTR(L"NONE")), E_FAIL,
                L"This chart is not in the Raster chart folder");
    // After failed opens alone the identifier reads as empty, and the call still succeeds.
    EXPECT_EQ(Identifier(*draw.Get()), L"");

    // The identifier is found whatever its case, and what is read back is D1 and not the text
    // passed in.
    ASSERT_EQ(draw->OpenChart(m_manager.Get(), CComBSTR(L"d1")), S_OK);
    EXPECT_EQ(Identifier(*draw.Get()), L"D1");
    ExpectError(draw->OpenChart(m_manager.Get(), CComBSTR(L"NONE")), E_FAIL,
                L"This chart is not in the Raster chart folder");
    EXPECT_EQ(Identifier(*draw.Get()), L"D1") << "a failed open keeps the chart";
    CComPtr<IPixelSize> size;
    ASSERT_EQ(draw->get_ChartSize(&size), S_OK);
    int32_t width = 0, height = 0;
    size->get_Width(&width), size->get_Height(&height);
    // The size is compared with the draw target's and not with fixed numbers, so the test store's
    // chart can change size without breaking this.
    const plat::gdi::Size drawn = TargetChartSize(L"D1");
    EXPECT_EQ(width, drawn.Width);
    EXPECT_EQ(height, drawn.Height);
    // Guards the two comparisons above, which would also hold if both sides came out as 0.
    EXPECT_GT(width, 1000);
    // Starts as a value that is not null, so the check below proves that the call wrote null. The
    // value is only compared, never read through or freed.
    BSTR message = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(draw->get_UpdateMessage(&message), S_OK);
    EXPECT_EQ(message, nullptr) << "no chart carries an update message";

    // Closing is an open with an empty identifier: it succeeds, and afterwards the size is still
    // handed out as an object, with width 0.
    ASSERT_EQ(draw->OpenChart(m_manager.Get(), CComBSTR(L"")), S_OK);
    EXPECT_EQ(Identifier(*draw.Get()), L"");
    // Emptied first, so the width read below can only come from the second size object.
    size.Reset();
    ASSERT_EQ(draw->get_ChartSize(&size), S_OK);
    size->get_Width(&width);
    EXPECT_EQ(width, 0);

    // Objects the client made itself are refused.
    CClientManager clientManager;
    // The manager is not null and its calls work, yet it is refused with the same code as a null
    // one.
    EXPECT_EQ(draw->OpenChart(&clientManager, CComBSTR(L"D1")), E_INVALIDARG);
    CClientPalette clientPalette;
    EXPECT_EQ(draw->put_DisplayPalette(&clientPalette), E_INVALIDARG);
    EXPECT_EQ(draw->put_DisplayPalette(nullptr), E_INVALIDARG);
}

// Reads the settings of a draw object that has never opened a chart, then writes magnifications
// and reads back what was kept.
TEST_F(ComRasDraw, ViewSettingsStartAtTheTargetsDefaultsAndMagnificationGoesInSteps)
{
    CComPtr<IRasDraw> draw = MakeDraw();
    EXPECT_EQ(RectOf(*draw.Get()), (std::vector<int32_t>{0, 0, 1000, 1000}));
    double metres = 0;
    EXPECT_EQ(draw->get_PixelSizeMetres(&metres), S_OK);
    EXPECT_DOUBLE_EQ(metres, 0.0002);
    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(draw->get_DisplayFullSize(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(draw->get_DisplayUpdates(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    // The flag still holds VARIANT_TRUE from the call before, so reading VARIANT_FALSE shows that
    // this call wrote it.
    EXPECT_EQ(draw->get_IndicateUpdates(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ(draw->GetRect(nullptr), E_INVALIDARG);
    EXPECT_EQ(draw->SetRect(nullptr), E_INVALIDARG);

    // A row pairs the value written with the percentage read back. The written value is held in 64
    // bits, so that -5 and 100000 fit in one list before the cast.
    struct SRow {
        int64_t put;
        uint32_t read;
    };
    // Values go up to the next step of 25 and are held between 25 and 4000: 110 becomes 125 and
    // not the nearer 100, 0 and 10 become 25, 5000 becomes 4000. The cast turns -5 into
    // 4294967291, which reads back as 25 and not as the upper limit 4000, so such large values
    // count as negative.
    for (const SRow row : {SRow{100, 100}, SRow{110, 125}, SRow{0, 25}, SRow{-5, 25}, SRow{10, 25},
                           SRow{100000, 4000}, SRow{5000, 4000}, SRow{75, 75}}) {
        SCOPED_TRACE(row.put);
        ASSERT_EQ(draw->put_Magnify(uint32_t(row.put)), S_OK);
        uint32_t percent = 0;
        EXPECT_EQ(draw->get_Magnify(&percent), S_OK);
        EXPECT_EQ(percent, row.read);
    }
}

// The same picture as the raster draw target draws for a view of the
// rectangle (the chart translated by the rectangle's top left, as the demo
// draws it); a palette changed after
// it was set takes effect at the next Draw. Pictures looked at: 100 %, 50 %,
// the overview and night.
TEST_F(ComRasDraw, DrawGivesTheRasterDrawTargetsPictureByteForByte)
{
    // Succeeds when the folder is already there. The object's pictures go here and stay after the
    // test; the reference pictures go to the test's own folder.
    std::filesystem::create_directories(kPictures);
    CComPtr<IRasDraw> draw = MakeDraw();
    ASSERT_EQ(draw->OpenChart(m_manager.Get(), CComBSTR(L"D1")), S_OK);
    ASSERT_EQ(draw->SetRect(Rect(500, 300, 600, 460).Get()), S_OK);
    // The same view as the Rect call above, written as edges: 500 + 600 is 1100 and 300 + 460 is
    // 760.
    const plat::gdi::RectL rect{500, 300, 1100, 760};
    // The two differ in the first value only, and the 4 for night is the number later given to the
    // palette as its PalType.
    const ras::SDisplayParams day{0, -1, 1.0, 1.0}, night{4, -1, 1.0, 1.0};

    DrawPng(*draw.Get(), kPictures / "rasdraw_100.png");
    DrawReferencePng(L"D1", rect, day, 256, true, m_dir / "reference_100.png");
    EXPECT_EQ(FileBytes(kPictures / "rasdraw_100.png"), FileBytes(m_dir / "reference_100.png"));

    ASSERT_EQ(draw->put_Magnify(50), S_OK);
    ASSERT_EQ(draw->SetRect(Rect(0, 0, 550, 380).Get()), S_OK);
    DrawPng(*draw.Get(), kPictures / "rasdraw_50.png");
    DrawReferencePng(L"D1", {0, 0, 550, 380}, day, 128, true, m_dir / "reference_50.png");
    EXPECT_EQ(FileBytes(kPictures / "rasdraw_50.png"), FileBytes(m_dir / "reference_50.png"));

    // Magnification goes back to 100 % before full size is turned off, so this step differs from
    // the first one in the full-size flag and the rectangle only. The reference call mirrors that
    // with 256 and false.
    ASSERT_EQ(draw->put_Magnify(100), S_OK);
    ASSERT_EQ(draw->put_DisplayFullSize(VARIANT_FALSE), S_OK);
    ASSERT_EQ(draw->SetRect(Rect(0, 0, 200, 150).Get()), S_OK);
    DrawPng(*draw.Get(), kPictures / "rasdraw_overview.png");
    DrawReferencePng(L"D1", {0, 0, 200, 150}, day, 256, false, m_dir / "reference_overview.png");
    EXPECT_EQ(FileBytes(kPictures / "rasdraw_overview.png"), FileBytes(m_dir / "reference_overview.png"));

    ASSERT_EQ(draw->put_DisplayFullSize(VARIANT_TRUE), S_OK);
    ASSERT_EQ(draw->SetRect(Rect(500, 300, 600, 460).Get()), S_OK);
    // The palette obtained here is the draw object's own: its type is changed directly and it is
    // never put back with put_DisplayPalette.
    CComPtr<IDisplayPalette> palette;
    ASSERT_EQ(draw->get_DisplayPalette(&palette), S_OK);
    ASSERT_EQ(palette->put_PalType(PaletteType(4)), S_OK);
    DrawPng(*draw.Get(), kPictures / "rasdraw_night.png");
    DrawReferencePng(L"D1", rect, night, 256, true, m_dir / "reference_night.png");
    EXPECT_EQ(FileBytes(kPictures / "rasdraw_night.png"), FileBytes(m_dir / "reference_night.png"));
    // Without this the test would also pass if neither side took any notice of the palette.
    EXPECT_NE(FileBytes(kPictures / "rasdraw_night.png"), FileBytes(kPictures / "rasdraw_100.png"));

    EXPECT_EQ(draw->Draw(0), E_INVALIDARG) << "no surface of that handle";
}

// On D1 the pixel (800, 500) is asked for the inset and (100, 100) for the main panel. The panel,
// mapping and datum questions share one rule: a pixel without a panel is not an error, it succeeds
// with a null answer.
TEST_F(ComRasDraw, PixelQuestionsAnswerTheLaterPanelAndNothingOutsideThePanels)
{
    CComPtr<IRasDraw> draw = MakeDraw();
    CComPtr<IRasPanelIdentifier> none;
    // With no chart open the question succeeds too and gives no panel, the same answer as for a
    // pixel off the panels.
    ASSERT_EQ(draw->PanelAtPoint(Pixel(800, 500).Get(), &none), S_OK) << "no chart";
    EXPECT_FALSE(none);
    ASSERT_EQ(draw->OpenChart(m_manager.Get(), CComBSTR(L"D1")), S_OK);
    EXPECT_EQ(draw->PanelAtPoint(nullptr, &none), E_INVALIDARG);

    CComPtr<IRasPanelIdentifier> inset, main;
    ASSERT_EQ(draw->PanelAtPoint(Pixel(800.4f, 500.4f).Get(), &inset), S_OK);
    ASSERT_EQ(draw->PanelAtPoint(Pixel(100, 100).Get(), &main), S_OK);
    ASSERT_TRUE(inset);
    ASSERT_TRUE(main);
    // Panel numbers are opaque; the notes of each are looked up by them.
    for (IRasPanelIdentifier* panel : {inset.Get(), main.Get()}) {
        CComPtr<IRasPanelNotes> notes;
        // An identifier from PanelAtPoint can be passed straight back to the same draw object. A
        // panel without notes gives an empty collection, not null and not an error.
        ASSERT_EQ(draw->PanelNotes(panel, &notes), S_OK);
        int32_t count = -1;
        EXPECT_EQ(notes->get_Count(&count), S_OK);
        EXPECT_EQ(count, 0) << "the test chart carries no notes";
    }
    CComPtr<IRasPanelNotes> notes;
    EXPECT_EQ(draw->PanelNotes(nullptr, &notes), E_INVALIDARG);

    // A pixel no panel holds: null answers, S_OK, whatever the caller passed.
    IRasPanelIdentifier* passedPanel = inset.Get();
    // The variable is a plain copy of the inset's pointer with no reference of its own. The call
    // has to overwrite it without releasing it, otherwise the count that inset relies on would be
    // one too low.
    ASSERT_EQ(draw->PanelAtPoint(Pixel(5000, 5000).Get(), &passedPanel), S_OK);
    EXPECT_EQ(passedPanel, nullptr);
    // Only a value that is not null: it points at no object, so the call must neither use nor
    // release it before writing null. The same holds for the datum below.
    IGeoPix* passedMapping = reinterpret_cast<IGeoPix*>(&passedPanel);
    ASSERT_EQ(draw->GeoPix(Pixel(5000, 5000).Get(), &passedMapping), S_OK);
    EXPECT_EQ(passedMapping, nullptr);
    IHorizontalDatum* passedDatum = reinterpret_cast<IHorizontalDatum*>(&passedPanel);
    ASSERT_EQ(draw->HorizontalDatum(Pixel(5000, 5000).Get(), &passedDatum), S_OK);
    EXPECT_EQ(passedDatum, nullptr);

    // The WGS84 inset's datum and the main panel's.
    CComPtr<IHorizontalDatum> datum;
    ASSERT_EQ(draw->HorizontalDatum(Pixel(800, 500).Get(), &datum), S_OK);
    ASSERT_TRUE(datum);
    double lat = 0, lon = 0;
    VARIANT_BOOL valid = VARIANT_FALSE;
    // The results come before the inputs in this call. 40.0 goes in and 40.0 comes out, because
    // converting from WGS84 to WGS84 changes nothing.
    ASSERT_EQ(datum->LocalToWGS84(&lat, &lon, 40.0, 5.0, &valid), S_OK);
    EXPECT_DOUBLE_EQ(lat, 40.0);
    EXPECT_EQ(valid, VARIANT_TRUE);

    // No rectangle has been set in this test, so the view is still the starting one, 1000 by 1000
    // pixels from the top left.
    CComPtr<IGeoPixCollection> visible;
    ASSERT_EQ(draw->get_VisibleGeoPix(&visible), S_OK);
    int32_t count = 0;
    EXPECT_EQ(visible->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2) << "both panels lie in the default rectangle";
    // A view 300 wide and 200 high no longer reaches the inset around (800, 500), so only the main
    // panel's mapping is left in the collection.
    ASSERT_EQ(draw->SetRect(Rect(0, 0, 300, 200).Get()), S_OK);
    visible.Reset();
    ASSERT_EQ(draw->get_VisibleGeoPix(&visible), S_OK);
    EXPECT_EQ(visible->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1) << "the inset lies outside";
}

// The call works in stages, and the errors show how far it got: arguments, opening the chart,
// finding the panel, finding the position. Once the chart is open a later failure does not bring
// the former chart back.
TEST_F(ComRasDraw, OpenAtPositionOnPanelCentresTheViewWithinTheChart)
{
    CComPtr<IRasDraw> draw = MakeDraw();
    CComPtr<IRasChartPanelIdentifier> main = PanelId(L"D1", 1);
    CComPtr<IGeoPoint> nowhere = Position(0, 0);
    // In each of the first three calls exactly one argument is null and the others are valid, so
    // the text names the argument that was refused. The fourth has valid arguments and fails only
    // because 0, 0 is not on the panel.
    ExpectError(draw->OpenAtPositionOnPanel(nullptr, main.Get(), nowhere.Get()), E_INVALIDARG, L"Invalid ras manager");
    ExpectError(draw->OpenAtPositionOnPanel(m_manager.Get(), nullptr, nowhere.Get()), E_INVALIDARG,
                L"Invalid panel ID");
    ExpectError(draw->OpenAtPositionOnPanel(m_manager.Get(), main.Get(), nullptr), E_INVALIDARG, L"Invalid position");
    ExpectError(draw->OpenAtPositionOnPanel(m_manager.Get(), main.Get(), nowhere.Get()), E_FAIL,
                L"GeoPoint not on the panel");

    // Positions of pixels of the chart, from the main panel's mapping.
    ASSERT_EQ(draw->OpenChart(m_manager.Get(), CComBSTR(L"D1")), S_OK);
    CComPtr<IGeoPix> mapping;
    // The positions are worked out from pixels through the chart's own mapping, so the test needs
    // no knowledge of where the chart lies.
    ASSERT_EQ(draw->GeoPix(Pixel(100, 100).Get(), &mapping), S_OK);
    ASSERT_TRUE(mapping);
    const auto [centreLat, centreLon] = PositionAt(*mapping.Get(), 300, 250);
    const auto [edgeLat, edgeLon] = PositionAt(*mapping.Get(), 1080, 200);

    ASSERT_EQ(draw->SetRect(Rect(0, 0, 400, 200).Get()), S_OK);
    ASSERT_EQ(draw->OpenAtPositionOnPanel(m_manager.Get(), main.Get(), Position(centreLat, centreLon).Get()), S_OK);
    // Pixel (300, 250) is centred in a view of 400 by 200: left is 300 - 200 = 100 and top is 250
    // - 100 = 150. The view keeps the size set before.
    EXPECT_EQ(RectOf(*draw.Get()), (std::vector<int32_t>{100, 150, 400, 200}));
    ASSERT_EQ(draw->OpenAtPositionOnPanel(m_manager.Get(), main.Get(), Position(edgeLat, edgeLon).Get()), S_OK);
    // Centring on pixel (1080, 200) would put the left side at 880 and the right side at 1280,
    // beyond the chart. The view is moved left until its right side meets the chart's; the top,
    // 200 - 100 = 100, needs no change.
    const int32_t chartWidth = TargetChartSize(L"D1").Width;
    EXPECT_EQ(RectOf(*draw.Get()), (std::vector<int32_t>{chartWidth - 400, 100, 400, 200}))
        << "the right side is the chart's";

    // The inset's panel number on a chart of one panel; a chart the store
    // does not hold.
    CComPtr<IRasPanelIdentifier> insetPanel;
    ASSERT_EQ(PanelId(L"D1", 2)->get_Panel(&insetPanel), S_OK);
    CComPtr<IRasChartPanelIdentifier> missing =
        Make<IRasChartPanelIdentifier>(L"ChartCom.RasChartPanelIdentifier", IID_IRasChartPanelIdentifier);
    ASSERT_EQ(missing->Construct(CComBSTR(L"a1"), insetPanel.Get()), S_OK);
    // The text differs from that of a null panel only in its capital P: here the argument is a
    // proper object, but chart A1 has no panel of that number.
    ExpectError(draw->OpenAtPositionOnPanel(m_manager.Get(), missing.Get(), Position(50.5, -1.25).Get()), E_FAIL,
                L"Invalid Panel ID");
    EXPECT_EQ(Identifier(*draw.Get()), L"A1") << "the chart was opened";
    CComPtr<IRasChartPanelIdentifier> unknown =
        Make<IRasChartPanelIdentifier>(L"ChartCom.RasChartPanelIdentifier", IID_IRasChartPanelIdentifier);
    ASSERT_EQ(unknown->Construct(CComBSTR(L"NONE"), insetPanel.Get()), S_OK);
    // This open fails at the first stage, before the current chart is given up.
    ExpectError(draw->OpenAtPositionOnPanel(m_manager.Get(), unknown.Get(), nowhere.Get()), E_FAIL,
                L"Failed to open chartNONE");
    EXPECT_EQ(Identifier(*draw.Get()), L"A1") << "a failed open keeps the chart";
}

// The view is 600 by 400, so the pixel (300, 200) used for the mapping is its middle. The later
// checks use positions derived from pixels of this same mapping.
TEST_F(ComRasDraw, PanelGeoPixConvertsBothWaysAndProjectsLinesAndAreas)
{
    CComPtr<IRasDraw> draw = MakeDraw();
    ASSERT_EQ(draw->OpenChart(m_manager.Get(), CComBSTR(L"D1")), S_OK);
    ASSERT_EQ(draw->SetRect(Rect(0, 0, 600, 400).Get()), S_OK);
    CComPtr<IGeoPix> mapping;
    ASSERT_EQ(draw->GeoPix(Pixel(300, 200).Get(), &mapping), S_OK);
    // Starts as VARIANT_TRUE, so the VARIANT_FALSE below must have been written by the call.
    VARIANT_BOOL inView = VARIANT_TRUE;
    EXPECT_EQ(mapping->get_PointInView(&inView), S_OK);
    EXPECT_EQ(inView, VARIANT_FALSE) << "before any conversion";

    const auto [lat, lon] = PositionAt(*mapping.Get(), 300.25f, 200.75f);
    CComPtr<IPixelPoint> back;
    ASSERT_EQ(mapping->Point(Position(lat, lon).Get(), &back), S_OK);
    float x = 0, y = 0;
    back->get_X(&x), back->get_Y(&y);
    // Half a pixel of tolerance leaves room for a result in whole pixels: 300.25 may come back as
    // 300 and 200.75 as 201.
    EXPECT_NEAR(x, 300.25f, 0.5f);
    EXPECT_NEAR(y, 200.75f, 0.5f);
    // The answer belongs to the latest Point call and changes with the next one, so it has to be
    // read before another position is converted.
    EXPECT_EQ(mapping->get_PointInView(&inView), S_OK);
    EXPECT_EQ(inView, VARIANT_TRUE) << "the view's middle";
    back.Reset();
    ASSERT_EQ(mapping->Point(Position(lat + 1.0, lon).Get(), &back), S_OK);
    EXPECT_EQ(mapping->get_PointInView(&inView), S_OK);
    EXPECT_EQ(inView, VARIANT_FALSE) << "a degree north, outside";

    double screenBearing = -1, pixelMetres = -1;
    back.Reset();
    ASSERT_EQ(mapping->PointEx(Position(lat, lon).Get(), -270.0, &screenBearing, &pixelMetres, &back), S_OK);
    // -270 + 360 is 90. The tolerance is one degree.
    EXPECT_NEAR(screenBearing, 90.0, 1.0) << "-270 is east, to the right on an unturned chart";
    // 0.0002 m times 10031 is about 2.006 m of ground for one pixel. A fifth either way is
    // allowed, so values from about 1.605 to 2.407 pass.
    EXPECT_NEAR(pixelMetres, 0.0002 * 10031, 0.2 * 0.0002 * 10031) << "a pixel's ground length at the panel's scale";

    // Lines keep fractional pixels, areas whole ones.
    const auto [lat2, lon2] = PositionAt(*mapping.Get(), 500.5f, 350.5f);
    CComPtr<IGeoLine> line = Make<IGeoLine>(L"ChartCom.GeoLine", IID_IGeoLine);
    line->SetPoint1(lat, lon);
    line->SetPoint2(lat2, lon2);
    CComPtr<IPolyLines> lines;
    ASSERT_EQ(mapping->Line(line.Get(), &lines), S_OK);
    CComPtr<IPixelPoints> first;
    ASSERT_EQ(lines->get_Item(CComVariant(int32_t(1)), &first), S_OK);
    CComPtr<IPixelPoint> start;
    ASSERT_EQ(first->get_Item(CComVariant(int32_t(1)), &start), S_OK);
    start->get_X(&x);
    // The line starts at the position of pixel (300.25, 200.75), so a whole number here would mean
    // that the point had been rounded.
    EXPECT_NE(x, std::round(x)) << "fractional";
    CComPtr<IPixelPoints> again;
    ASSERT_EQ(lines->get_Item(CComVariant(int32_t(1)), &again), S_OK);
    EXPECT_NE(first.Get(), again.Get()) << "two Item calls, two objects";
    // A line type the mapping does not know is not an error: the call succeeds and the collection
    // is empty.
    line->put_LineType(GeoLineType(7));
    lines.Reset();
    ASSERT_EQ(mapping->Line(line.Get(), &lines), S_OK);
    int32_t count = -1;
    EXPECT_EQ(lines->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0) << "an unknown line type";

    CComPtr<IGeoArea> area = Make<IGeoArea>(L"ChartCom.GeoArea", IID_IGeoArea);
    const auto [lat3, lon3] = PositionAt(*mapping.Get(), 500.5f, 100.5f);
    CComPtr<IGeoPoints> corners;
    // The collection handed out belongs to the area: the corners added to it below are the area's
    // corners when Area is called, with nothing to put back.
    area->get_Points(&corners);
    corners->AddLatLon(lat, lon);
    corners->AddLatLon(lat2, lon2);
    corners->AddLatLon(lat3, lon3);
    CComPtr<IPolyAreas> areas;
    ASSERT_EQ(mapping->Area(area.Get(), &areas), S_OK);
    ASSERT_EQ(areas->get_Count(&count), S_OK);
    // Only lower bounds are checked here and for the corners below, so the test does not fix how
    // many polygons or points the triangle is turned into.
    ASSERT_GE(count, 1);
    CComPtr<IPixelPoints> polygon;
    ASSERT_EQ(areas->get_Item(CComVariant(int32_t(1)), &polygon), S_OK);
    ASSERT_EQ(polygon->get_Count(&count), S_OK);
    ASSERT_GE(count, 3);
    // Items count from 1, so the loop includes count itself.
    for (int32_t i = 1; i <= count; ++i) {
        CComPtr<IPixelPoint> corner;
        polygon->get_Item(CComVariant(i), &corner);
        corner->get_X(&x), corner->get_Y(&y);
        EXPECT_EQ(x, std::round(x));
        EXPECT_EQ(y, std::round(y));
    }

    CComPtr<IGeoRect> extent;
    ASSERT_EQ(mapping->ExtentFromRect(Rect(100, 100, 200, 100).Get(), &extent), S_OK);
    double north = 0, south = 0;
    extent->get_LatN(&north), extent->get_LatS(&south);
    EXPECT_GT(north, south);
    EXPECT_EQ(mapping->ExtentFromRect(nullptr, &extent), E_INVALIDARG);

    // Starts as a number other than 0, and the handle 0 for the surface is refused first, before a
    // real image is offered.
    uint32_t region = 7;
    EXPECT_EQ(mapping->ClipRegionDevicePoints(Rect(0, 0, 100, 100).Get(), 0, &region), E_INVALIDARG);
    auto dc = plat::gdi::DeviceContext::CreateImage(600, 400);
    ASSERT_EQ(mapping->ClipRegionDevicePoints(Rect(0, 0, 100, 100).Get(), dc->GetHandle(), &region), S_OK);
    // The number is turned back into the Region object, which the caller now owns. Deleting it
    // also takes it out of the table, so the same number then finds nothing.
    plat::gdi::Region* made = plat::gdi::Region::FromHandle(region);
    ASSERT_NE(made, nullptr) << "a region of the table";
    delete made; // the client's to delete
    EXPECT_EQ(plat::gdi::Region::FromHandle(region), nullptr);
}

// Decoding goes on only while somebody calls the library's DoIdle; busy tells the caller whether
// to call again.
TEST_F(ComRasDraw, DoIdleDecodesTheWaitingTilesOneCallAtATime)
{
    CComPtr<IRasDraw> draw = MakeDraw();
    VARIANT_BOOL busy = VARIANT_TRUE;
    ASSERT_EQ(m_library->DoIdle(&busy), S_OK);
    EXPECT_EQ(busy, VARIANT_FALSE) << "no chart";
    ASSERT_EQ(draw->OpenChart(m_manager.Get(), CComBSTR(L"D1")), S_OK);
    ASSERT_EQ(draw->SetRect(Rect(0, 0, 600, 400).Get()), S_OK);
    int calls = 0;
    do {
        ASSERT_EQ(m_library->DoIdle(&busy), S_OK);
        // The limit makes a library that stays busy fail at the check of busy below and not hang
        // the test.
        ++calls;
    } while (busy && calls < 1000);
    EXPECT_GT(calls, 1) << "more than one tile waited";
    EXPECT_EQ(busy, VARIANT_FALSE);
    // The same rectangle again lays nothing out; another one does.
    ASSERT_EQ(draw->SetRect(Rect(0, 0, 600, 400).Get()), S_OK);
    ASSERT_EQ(m_library->DoIdle(&busy), S_OK);
    EXPECT_EQ(busy, VARIANT_FALSE);
    ASSERT_EQ(draw->SetRect(Rect(500, 300, 600, 400).Get()), S_OK);
    // A single call after moving the view leaves tiles still waiting, so the draw object is busy
    // at the moment it is released below. That makes the VARIANT_FALSE after the release mean
    // something.
    ASSERT_EQ(m_library->DoIdle(&busy), S_OK);
    EXPECT_EQ(busy, VARIANT_TRUE);
    draw.Reset();
    ASSERT_EQ(m_library->DoIdle(&busy), S_OK);
    EXPECT_EQ(busy, VARIANT_FALSE) << "a released draw object is no idle interest";
}

// The draw object is neither reopened nor is a message loop run after the shift, so the new
// positions must be in place when SetManualWGS84Shift returns.
TEST_F(ComRasDraw, AShiftOfAShownPanelReloadsTheChartBeforeTheCallReturns)
{
    CComPtr<IRasDraw> draw = MakeDraw();
    ASSERT_EQ(draw->OpenChart(m_manager.Get(), CComBSTR(L"S1")), S_OK);
    CComPtr<IGeoPix> before;
    ASSERT_EQ(draw->GeoPix(Pixel(250, 150).Get(), &before), S_OK);
    ASSERT_TRUE(before);
    const auto [lat0, lon0] = PositionAt(*before.Get(), 250, 150);
    CComPtr<IHorizontalDatum> datum;
    ASSERT_EQ(draw->HorizontalDatum(Pixel(250, 150).Get(), &datum), S_OK);
    ASSERT_TRUE(datum);
    VARIANT_BOOL has = VARIANT_FALSE;
    EXPECT_EQ(datum->get_HasLocalDatum(&has), S_OK);
    EXPECT_EQ(has, VARIANT_TRUE);
    // The chart's own datum: its conversions are trusted inside the panel
    // only.
    double lat = 0, lon = 0;
    VARIANT_BOOL valid = VARIANT_FALSE;
    // The results come first in the argument list, then the WGS84 position to convert.
    ASSERT_EQ(datum->WGS84ToLocal(&lat, &lon, lat0, lon0, &valid), S_OK);
    EXPECT_EQ(valid, VARIANT_TRUE);
    EXPECT_NEAR(lat, lat0, 1e-6) << "without a shift the chart's datum is WGS84's";
    // A position outside the panel does not make the call fail; only the valid flag tells the
    // caller not to use the result.
    ASSERT_EQ(datum->WGS84ToLocal(&lat, &lon, 50.0, 100.0, &valid), S_OK);
    EXPECT_EQ(valid, VARIANT_FALSE) << "far outside the panel";

    CComPtr<IGeoPoint> shift = Position(0.001, 0.0);
    ASSERT_EQ(m_manager->SetManualWGS84Shift(PanelId(L"S1", 1).Get(), shift.Get(), VARIANT_TRUE), S_OK);
    // The mapping has to be fetched again, because the one taken before the shift does not change.
    CComPtr<IGeoPix> after;
    ASSERT_EQ(draw->GeoPix(Pixel(250, 150).Get(), &after), S_OK);
    const auto [lat1, lon1] = PositionAt(*after.Get(), 250, 150);
    // The shift is the chart's offset from WGS84: the pixel now shows a
    // position 0.001 degree south.
    EXPECT_NEAR(lat1 - lat0, -0.001, 1e-6) << "the shifted chart is shown";
    EXPECT_NEAR(lon1, lon0, 1e-6);
    const auto [latOld, lonOld] = PositionAt(*before.Get(), 250, 150);
    EXPECT_DOUBLE_EQ(latOld, lat0) << "a GeoPix handed out keeps its mapping";
    (void)lonOld;
}

// In-process objects, to see which store state the draw object holds.
class ComRasDrawInProcess : public ComRasDraw {};

// The library, manager and draw object are made here and not by ProgID, so that their C++
// implementations can be reached behind the interfaces. The fixture's own objects still exist
// beside them but take no part.
TEST_F(ComRasDrawInProcess, AReopenedStoreKeepsTheOldChartUntilOpenedAgainAndAReleasedObjectIsNeverCalled)
{
    CComPtr<ILibrary> library = com_ras_test_support::MadeHere<chartcom::CLibrary, ILibrary>(IID_ILibrary);
    ASSERT_EQ(library->Construct(), S_OK);
    CComPtr<IRasManager> manager = com_ras_test_support::MadeHere<chartcom::CRasManager, IRasManager>(IID_IRasManager);
    ASSERT_EQ(manager->OpenRasFolder(library.Get(), StoreText()), S_OK);
    // A borrowed pointer, valid only while manager holds the object. The same goes for drawImpl
    // below, which must not be used after draw is reset.
    auto* managerImpl = atlx::Resolve<chartcom::CRasManager>(manager.Get());
    CComPtr<IRasDraw> draw = com_ras_test_support::MadeHere<chartcom::CRasDraw, IRasDraw>(IID_IRasDraw);
    auto* drawImpl = atlx::Resolve<chartcom::CRasDraw>(draw.Get());
    ASSERT_EQ(draw->OpenChart(manager.Get(), CComBSTR(L"S1")), S_OK);
    // Holding a shared pointer keeps the first state alive, so a new state cannot get the same
    // address and the comparison by pointer below is reliable.
    const std::shared_ptr<ras::CRenc> first = managerImpl->Host()->Renc();
    EXPECT_EQ(drawImpl->Impl().State(), first);

    ASSERT_EQ(manager->OpenRasFolder(library.Get(), StoreText()), S_OK);
    EXPECT_NE(managerImpl->Host()->Renc(), first);
    EXPECT_EQ(drawImpl->Impl().State(), first) << "the old state until the next open";
    EXPECT_EQ(Identifier(*draw.Get()), L"S1");
    // Opening again with the same manager and chart is not skipped: it is what moves the draw
    // object to the manager's current state.
    ASSERT_EQ(draw->OpenChart(manager.Get(), CComBSTR(L"S1")), S_OK);
    EXPECT_EQ(drawImpl->Impl().State(), managerImpl->Host()->Renc());

    // Two reopens move the subscription twice; the released object must
    // have left the state that holds it (the sanitizer build sees a call).
    ASSERT_EQ(manager->OpenRasFolder(library.Get(), StoreText()), S_OK);
    ASSERT_EQ(manager->OpenRasFolder(library.Get(), StoreText()), S_OK);
    draw.Reset();
    com_ras_test_support::CRencPublications counter;
    // Subscribed to the state current after both reopens, the one the shift below is published on.
    // It proves that a publication took place after the draw object was gone.
    managerImpl->Host()->Renc()->Subscribe(&counter);
    CComPtr<IRasChartPanelIdentifier> id =
        com_ras_test_support::MadeHere<chartcom::CRasChartPanelIdentifier, IRasChartPanelIdentifier>(IID_IRasChartPanelIdentifier);
    // The identifier is set directly with the panel's number, where the other tests look it up
    // through the manager.
    static_cast<chartcom::CRasChartPanelIdentifier*>(id.Get())->SetValue(pvc::CChartPanelIdentifier(L"S1", 256));
    CComPtr<IGeoPoint> shift = com_ras_test_support::MadeHere<chartcom::CGeoPoint, IGeoPoint>(IID_IGeoPoint);
    shift->put_Lat(0.002);
    EXPECT_EQ(manager->SetManualWGS84Shift(id.Get(), shift.Get(), VARIANT_TRUE), S_OK);
    // The state was given the address of a local variable, so the counter has to leave before it
    // goes out of scope.
    managerImpl->Host()->Renc()->Unsubscribe(&counter);
    EXPECT_EQ(counter.told, 1) << "the shift was published";
}

// --- the catalogue observer

class ComRasObserver : public ComRasDraw {
protected:
    // Keeps what is needed to disconnect again: the connection point and the cookie from Advise.
    // The handler refers to this object, so it must stay in place while the sink is connected.
    struct SSink {
        CComPtr<CEventSink> sink;
        CComPtr<IConnectionPoint> point;
        uint32_t cookie = 0;
        int changes = 0;
    };
    // Sets up the handler before advising, so no event can reach a sink without one. Several sinks
    // may be connected to one observer, each with its own cookie.
    static void Connect(IRasCatalogueObserver& observer, SSink& sink)
    {
        sink.sink.Attach(CEventSink::Create(DIID__IRasCatalogueObserverEvents));
        sink.sink->On(1, [&sink](const std::vector<const VARIANT*>&) {
            ++sink.changes;
            return S_OK;
        });
        CComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(observer.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container.Out())),
                  S_OK);
        ASSERT_EQ(container->FindConnectionPoint(DIID__IRasCatalogueObserverEvents, &sink.point), S_OK);
        ASSERT_EQ(sink.point->Advise(sink.sink.Get(), &sink.cookie), S_OK);
    }
    // Runs this thread's message loop until the condition holds or the time is up, and tells
    // whether it held. A condition that is always false turns it into a wait that still delivers
    // events.
    static bool PumpUntil(const std::function<bool()>& condition, uint32_t ms)
    {
        return plat::thread::CMessageLoop::ForThisThread().PumpUntil(condition, ms);
    }
};

// No message loop is run in this test, so the counts show that the sinks have been told by the
// time OpenRasFolder returns.
TEST_F(ComRasObserver, EveryOpenOfTheRegisteredManagerFiresOnceForEachSink)
{
    CComPtr<IRasCatalogueObserver> observer =
        Make<IRasCatalogueObserver>(L"ChartCom.RasCatalogueObserver", IID_IRasCatalogueObserver);
    EXPECT_EQ(observer->Register(nullptr), E_INVALIDARG);
    EXPECT_EQ(observer->Unregister(), S_OK) << "never registered";
    SSink a, b;
    Connect(*observer.Get(), a);
    Connect(*observer.Get(), b);
    CComPtr<IRasManager> manager = Make<IRasManager>(L"ChartCom.RasManager", IID_IRasManager);
    ASSERT_EQ(observer->Register(manager.Get()), S_OK);
    ASSERT_EQ(observer->Register(manager.Get()), S_OK) << "twice, still told once";
    ASSERT_EQ(manager->OpenRasFolder(m_library.Get(), StoreText()), S_OK);
    EXPECT_EQ(a.changes, 1);
    EXPECT_EQ(b.changes, 1);

    // Registered on a second manager it no longer hears the first.
    ASSERT_EQ(observer->Register(m_manager.Get()), S_OK);
    ASSERT_EQ(manager->OpenRasFolder(m_library.Get(), StoreText()), S_OK);
    EXPECT_EQ(a.changes, 1);
    ASSERT_EQ(m_manager->OpenRasFolder(m_library.Get(), StoreText()), S_OK);
    EXPECT_EQ(a.changes, 2);

    // A sink that unregisters the observer in its handler: the other sink
    // of that round is still told, the next round tells nobody.
    a.sink->On(1, [&](const std::vector<const VARIANT*>&) {
        ++a.changes;
        EXPECT_EQ(observer->Unregister(), S_OK);
        return S_OK;
    });
    ASSERT_EQ(m_manager->OpenRasFolder(m_library.Get(), StoreText()), S_OK);
    EXPECT_EQ(a.changes, 3);
    EXPECT_EQ(b.changes, 3);
    ASSERT_EQ(m_manager->OpenRasFolder(m_library.Get(), StoreText()), S_OK);
    EXPECT_EQ(a.changes, 3);
    EXPECT_EQ(b.changes, 3);
    // Both sinks are disconnected, so the next part concerns c alone.
    a.point->Unadvise(a.cookie);
    b.point->Unadvise(b.cookie);

    // Released while registered: the manager's next open tells nobody.
    SSink c;
    Connect(*observer.Get(), c);
    ASSERT_EQ(observer->Register(m_manager.Get()), S_OK);
    // The points go before the observer, so that its Reset below gives up the last reference the
    // test holds. c is still advised, so its count of 0 comes from the observer's release and not
    // from a missing connection.
    a.point.Reset(), b.point.Reset(), c.point.Reset(); // a connection point holds its object
    observer.Reset();
    ASSERT_EQ(m_manager->OpenRasFolder(m_library.Get(), StoreText()), S_OK);
    EXPECT_EQ(c.changes, 0);
}

// The change is made by a separate process, so it is noticed by watching the store and not through
// a call on the manager. The events arrive only while this thread runs its message loop.
TEST_F(ComRasObserver, AnImporterReleasingTheStoreFiresOnceWhileTheClientPumpsItsLoop)
{
    CComPtr<IRasCatalogueObserver> observer =
        Make<IRasCatalogueObserver>(L"ChartCom.RasCatalogueObserver", IID_IRasCatalogueObserver);
    SSink sink;
    Connect(*observer.Get(), sink);
    ASSERT_EQ(observer->Register(m_manager.Get()), S_OK);
    // The condition never holds, so this takes the full 1.2 seconds. Without it the importer's
    // change could already be part of the baseline and would not be seen as a change.
    PumpUntil([] { return false; }, 1200); // the watch takes its baseline

    plat::proc::StartInfo info;
    info.program = QV_RASFIXTURE_PATH;
    info.arguments = {"update", plat::text::ToUtf8(m_store.RootFolder().AsString())};
    info.captureOutput = true;
    plat::proc::CProcess importer = plat::proc::CProcess::Start(info);
    // Read to the end before waiting: a child process whose output pipe is full would block and
    // never exit.
    const std::string output = importer.ReadAllOutput();
    // An empty result is unequal to 0, so no exit code within 60 seconds fails just like a bad
    // one, and the importer's output is shown with it.
    ASSERT_EQ(importer.Wait(std::chrono::seconds(60)), std::optional<int>(0)) << output;

    EXPECT_TRUE(PumpUntil([&] { return sink.changes > 0; }, 5000)) << "seen within 5 s";
    // Runs the loop for another 1.5 seconds, so that a second event for the same import would have
    // time to arrive and spoil the count of 1.
    PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(sink.changes, 1);
    CComPtr<IRasChartInfo> added;
    // The test never opens the folder again itself, so finding the imported chart U1 shows that
    // the manager has moved to the new store contents.
    EXPECT_EQ(m_manager->ChartInfo(CComBSTR(L"U1"), &added), S_OK) << "the reopened store";
    // Disconnected while the sink still exists, since its handler counts in this local variable.
    sink.point->Unadvise(sink.cookie);
}

} // namespace com_ras_draw_test
