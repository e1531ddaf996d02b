// S57Draw made by its ProgID from the real library as a client makes it,
// over a SENC holding the harbour cell US5HA24M as the importer's tool
// installs it: the object's defaults and view members, the managers, the
// settings objects it holds, pictures of the harbour (day, night, overscale,
// graticule, kilometre scale bar) and of the shoreline file where no cell is
// drawn, the layer events and a sink drawing between the layers, the
// features and the depth under a pixel, highlights, calls back into the
// object from its event, and a cell added by another process.
//
// The depth reference: GDAL's SQLite dialect on the cell file,
//   ogrinfo -ro -q -dialect SQLite -sql "SELECT DRVAL1 FROM DEPARE WHERE
//     ST_Intersects(geometry, MakePoint(-156.705794, 20.874576))" US5HA24M.000
// gives DRVAL1 36.5 (the nearest sounding lies 0.00077 degree away:
//   "SELECT ST_Distance(geometry, MakePoint(-156.705794, 20.874576)) AS d
//    FROM SOUNDG ORDER BY d LIMIT 1"),
// and no DEPARE holds the land point -156.649213, 20.87998 (ST_PointOnSurface
// of the largest LNDARE).
//
// Pictures are written to the folder QV_S57DRAW_PICTURES names, when set.
#include "ComTestSupport.h"
#include "com/S57Draw.h"
#include "com/S57DisplaySettings.h"
#include "com/S57DrawnFeatures.h"
#include "com/S57Manager.h"
#include "com/VPFDisplaySettings.h"

#include <ChartCom64.h>

#include <plat/MessageLoop.h>
#include <plat/Text.h>
#include <plat/com/ComPtr.h>
#include <plat/com/ErrorInfo.h>
#include <plat/com/EventSink.h>
#include <plat/com/Variant.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Pen.h>
#include <qvtest/cvc/Us4md81mShoreline.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include "portrayal/ChartDisplaySettingsXML.h"

#include "SencIteratorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace com_s57_draw_test {

using namespace plat::com;

// QV_SHARED_DATA is a string the build defines. Both cells the tests import lie below this folder
// as noaa_NAME/NAME/NAME.000.
const std::filesystem::path kSampleS57 = std::filesystem::path(QV_SHARED_DATA) / "s57";

// The harbour's beacon holding a light (FOIDs of the query reference).
constexpr uint16_t kAgency = 550;
// The beacon and the light share kAgency and kFids, so the FIDN alone tells them apart. The
// getters return it as a signed int32_t, which is why the tests cast to uint32_t before they
// compare.
constexpr uint32_t kBeaconFidn = 275512715, kLightFidn = 275512645;
constexpr uint16_t kFids = 4226;

// Gives the description of the current COM error info, or an empty string when there is none, so a
// comparison with an expected message simply fails. In DrawImage it is streamed into an
// expectation, and GoogleTest evaluates that text only when the expectation fails.
std::wstring ErrorText()
{
    const std::optional<CErrorInfo> info = GetErrorInfo();
    return info ? info->description : std::wstring();
}

// A picture taken from a device context, with the size it was drawn at. It owns its bitmap and can
// therefore be moved but not copied. The pixel loops trust width and height, so they must match
// the bitmap.
struct SImage {
    std::unique_ptr<plat::gdi::Bitmap> bitmap;
    int width = 0, height = 0;

    uint32_t At(int x, int y) const
    {
        plat::gdi::ARGB colour = 0;
        bitmap->GetPixel(x, y, colour);
        // The alpha byte is dropped, so 0xFFFF0000 reads as 0xFF0000. Colours compared with At or
        // passed to Count must be given without alpha too.
        return colour & 0xFFFFFF;
    }
    // Pixels whose colour differs from the other picture's.
    size_t Differences(const SImage& other) const
    {
        // Walks this picture's width and height, so the other picture must be at least as large.
        // Callers compare pictures made at the same view size.
        size_t n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += At(x, y) != other.At(x, y);
        return n;
    }
    // Counts exact matches only. Pixels that blending at an edge has changed are not counted, so
    // the tests compare the result with generous bounds and not with an exact area.
    size_t Count(uint32_t rgb) const
    {
        size_t n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += At(x, y) == rgb;
        return n;
    }
    double MeanBrightness() const
    {
        // Adds the three colour channels of each pixel and divides by three times the pixel count,
        // so black gives 0 and white 255. A pixel 0xFF8000 adds 255 + 128 + 0 = 383. The picture
        // must not be empty, since the size is the divisor.
        double sum = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t c = At(x, y);
                sum += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
            }
        return sum / (3.0 * width * height);
    }
};

// The harbour SENC is built once for the suite, while the library object is made anew for each
// test. The static helpers build COM objects by ProgID, and Impl reaches the C++ object behind the
// interface for state the tests read directly.
class ComS57Draw : public com_test_support::ComObjectsTest {
protected:
    static void SetUpTestSuite()
    {
        // Importing the cell runs an external tool, so the tests share one result. They must not
        // change it: a test that adds a cell works on its own SENC. It is held by pointer so that
        // TearDownTestSuite decides when it is destroyed.
        harbour = new sencstatetest::CTestSenc("qv_com_s57draw");
        EXPECT_TRUE(senc_iterator_test::SencToolSucceeds(
            {"cellfile", Utf8(*harbour), (kSampleS57 / "noaa_US5HA24M/US5HA24M/US5HA24M.000").string()}));
    }
    static void TearDownTestSuite()
    {
        delete harbour;
        harbour = nullptr;
    }
    void SetUp() override
    {
        // The base fixture comes first because Make and the library object rely on what it sets
        // up. TearDown goes the opposite way and releases the library before the base fixture
        // ends.
        ComObjectsTest::SetUp();
        m_library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
        ASSERT_EQ(m_library->Construct(), S_OK);
    }
    void TearDown() override
    {
        m_library.Reset();
        ComObjectsTest::TearDown();
    }

    static std::string Utf8(const sencstatetest::CTestSenc& senc) { return plat::text::ToUtf8(senc.Folder().AsString()); }
    static CComBSTR Folder(const sencstatetest::CTestSenc& senc) { return CComBSTR(senc.Folder().AsString()); }

    static CComPtr<IS57Draw> MakeDraw() { return Make<IS57Draw>(L"ChartCom.S57Draw", IID_IS57Draw); }
    // Not static like the other helpers, because OpenSenc needs the test's library object. A
    // failed open is recorded, and the manager is still returned.
    CComPtr<IS57Manager> OpenManager(const sencstatetest::CTestSenc& senc)
    {
        CComPtr<IS57Manager> manager = Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager);
        EXPECT_EQ(manager->OpenSenc(m_library.Get(), Folder(senc)), S_OK);
        return manager;
    }
    // Coordinates are in pixels with fractions, y growing downwards. In an 800 x 600 view the
    // point (400, 300) is the centre.
    static CComPtr<IPixelPoint> Pixel(float x, float y)
    {
        CComPtr<IPixelPoint> point = Make<IPixelPoint>(L"ChartCom.PixelPoint", IID_IPixelPoint);
        point->put_X(x);
        point->put_Y(y);
        return point;
    }
    // Latitude comes first, then longitude, both in degrees with south and west negative. Swapping
    // the two would still compile.
    static CComPtr<IGeoPoint> Geo(double lat, double lon)
    {
        CComPtr<IGeoPoint> point = Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint);
        point->put_Lat(lat);
        point->put_Lon(lon);
        return point;
    }
    static void SetSize(IS57Draw& draw, int32_t width, int32_t height)
    {
        CComPtr<IPixelSize> size = Make<IPixelSize>(L"ChartCom.PixelSize", IID_IPixelSize);
        size->put_Width(width);
        size->put_Height(height);
        // ASSERT leaves only this helper, not the test that called it. A failure is reported, but
        // the caller goes on with the old size.
        ASSERT_EQ(draw.SetSize(size.Get()), S_OK);
    }
    // Centres the view on the position at the scale.
    static void View(IS57Draw& draw, double lat, double lon, int32_t scale)
    {
        // Passing nullptr for the pixel places the position at the centre of the view. The moved
        // flag is not checked, because it is VARIANT_FALSE when the view already stands there. The
        // scale comes last here, whereas HarbourDraw takes it before the position.
        ASSERT_EQ(draw.SetDisplayScale(scale, nullptr), S_OK);
        VARIANT_BOOL moved = VARIANT_FALSE;
        ASSERT_EQ(draw.SetPosition(Geo(lat, lon).Get(), nullptr, &moved), S_OK);
    }
    // The harbour at the scale, 800 x 600 about the position.
    static CComPtr<IS57Draw> HarbourDraw(IS57Manager& manager, int32_t scale = 15000, double lat = 20.874576,
                                         double lon = -156.682)
    {
        // The manager is set first, because a Draw without one is refused. Scale and position
        // follow the size, so the default position lies at pixel (400, 300).
        CComPtr<IS57Draw> draw = MakeDraw();
        EXPECT_EQ(draw->SetManager(&manager), S_OK);
        SetSize(*draw.Get(), 800, 600);
        View(*draw.Get(), lat, lon, scale);
        return draw;
    }
    // The harbour about the beacon holding a light.
    static CComPtr<IS57Draw> BeaconDraw(IS57Manager& manager, int32_t scale)
    {
        // Asks the manager for the beacon's position instead of writing coordinates into the test.
        // If the feature is not found the expectation fails, and the view is then built about
        // 0.001, 0.001.
        CComPtr<IS57FeaturePoint> point;
        EXPECT_EQ(manager.FeatureInfoPoint(FeatureId(kBeaconFidn).Get(), &point), S_OK);
        CComPtr<IGeoPoint> position;
        if (point)
            point->get_Point(&position);
        double lat = 0, lon = 0;
        if (position) {
            position->get_Lat(&lat);
            position->get_Lon(&lon);
        }
        // The centre lies 0.001 degree north and east of the beacon, about 111 m in latitude,
        // which is some 14 mm on a 1:8,000 chart. The beacon is thus near the centre but not on
        // it, and a mistaken pixel conversion shows up.
        return HarbourDraw(manager, scale, lat + 0.001, lon + 0.001);
    }
    // Draws onto a new white image; the picture is written when a folder is named.
    static SImage DrawImage(IS57Draw& draw, const char* name, HRESULT expected = S_OK)
    {
        // The image takes its size from the object itself, so it fits the view whatever SetSize
        // was given before.
        CComPtr<IPixelSize> size;
        EXPECT_EQ(draw.GetSize(&size), S_OK);
        int32_t w = 0, h = 0;
        size->get_Width(&w);
        size->get_Height(&h);
        auto dc = plat::gdi::DeviceContext::CreateImage(w, h);
        EXPECT_EQ(draw.Draw(dc->GetHandle()), expected) << plat::text::ToUtf8(ErrorText());
        // Flushed before the snapshot so that drawing still pending in the context is part of the
        // picture.
        dc->Flush();
        SImage image{dc->Snapshot(), w, h};
        // Without the variable nothing is written, and the name serves no other purpose. A name
        // used twice in one folder overwrites the earlier picture.
        if (const char* folder = std::getenv("QV_S57DRAW_PICTURES")) {
            std::filesystem::create_directories(folder);
            image.bitmap->SavePng((std::filesystem::path(folder) / (std::string(name) + ".png")).string());
        }
        return image;
    }
    // Builds the full identifier: agency, FIDN and FIDS, together with the cell that holds the
    // feature. It works for features of US5HA24M only, as the cell name is fixed here.
    static CComPtr<IS57FeatureIdentifier> FeatureId(uint32_t fidn)
    {
        CComPtr<IS57CellIdentifier> cell = Make<IS57CellIdentifier>(L"ChartCom.S57CellIdentifier", IID_IS57CellIdentifier);
        EXPECT_EQ(cell->Construct(::PD_ENC, CComBSTR(L"US5HA24M")), S_OK);
        CComPtr<IS57FeatureIdentifier> id =
            Make<IS57FeatureIdentifier>(L"ChartCom.S57FeatureIdentifier", IID_IS57FeatureIdentifier);
        // The interface takes signed integers. The three constants fit: 550 and 4226 lie below
        // 32767, and the two FIDNs lie well below 2^31, so the casts change no value.
        EXPECT_EQ(id->Construct(int16_t(kAgency), int32_t(fidn), int16_t(kFids), cell.Get()), S_OK);
        return id;
    }
    // The pixel of a point feature in the draw's view.
    static plat::gdi::PointF PixelOf(IS57Manager& manager, IS57Draw& draw, uint32_t fidn)
    {
        CComPtr<IS57FeaturePoint> point;
        EXPECT_EQ(manager.FeatureInfoPoint(FeatureId(fidn).Get(), &point), S_OK);
        EXPECT_TRUE(point);
        CComPtr<IGeoPoint> position;
        point->get_Point(&position);
        // The conversion runs through the draw object's own GeoPix, so the result holds for the
        // view as it is now. After a change of scale, position or size the pixel must be asked for
        // again.
        CComPtr<IGeoPix> view;
        EXPECT_EQ(draw.get_GeoPix(&view), S_OK);
        CComPtr<IPixelPoint> pixel;
        EXPECT_EQ(view->Point(position.Get(), &pixel), S_OK);
        plat::gdi::PointF p;
        pixel->get_X(&p.X);
        pixel->get_Y(&p.Y);
        return p;
    }
    // Makes the pair that names a group of cells: the product and its intended usage. The layer
    // callbacks are registered under it, and the display settings list such pairs as enabled.
    static CComPtr<IS57ProductAndUsage> Usage(S57Product product, unsigned char usage)
    {
        CComPtr<IS57ProductAndUsage> value =
            Make<IS57ProductAndUsage>(L"ChartCom.S57ProductAndUsage", IID_IS57ProductAndUsage);
        value->put_Product(product);
        value->put_IntendedUsage(usage);
        return value;
    }
    // Turns the interface pointer into the implementing object. The reference is borrowed, so the
    // caller must keep its CComPtr for as long as it is used.
    static chartcom::CS57Draw& Impl(IS57Draw& draw) { return *atlx::Resolve<chartcom::CS57Draw>(&draw); }

    // A sink of the layer events: what each event said; act, when set, runs
    // inside each event with its device context handle.
    struct SEvent {
        // The fields start at -1, which no registered event delivers, so a value the event did not
        // carry can be told from a real 0 such as layer 0.
        int32_t action = -1;
        int32_t product = -1, usage = -1;
        int32_t layer = -1;
    };
    // Connect stores a lambda that refers to this object, so it must stay at the same address and
    // outlive the connection. Disconnect ends the connection. The cookie is what Unadvise needs to
    // find it again.
    struct SLayerSink {
        CComPtr<CEventSink> sink;
        CComPtr<IConnectionPoint> point;
        uint32_t cookie = 0;
        std::vector<SEvent> events;
        std::function<void(uint32_t hdc, const SEvent&)> act;
    };
    static void Connect(IS57Draw& draw, SLayerSink& sink)
    {
        // Create hands over its first reference, and Attach takes it without adding another.
        // Assigning the pointer would leave one reference too many.
        sink.sink.Attach(CEventSink::Create(DIID__IS57DrawEvents));
        // Handler for the event with dispatch id 1. Its arguments arrive as device context handle,
        // action, product and usage object, and layer.
        sink.sink->On(1, [&sink](const std::vector<const VARIANT*>& arguments) {
            // EXPECT and a separate return are used because ASSERT returns nothing and cannot
            // stand in a lambda that returns an HRESULT. The count is checked first, since the
            // lines below index four arguments.
            EXPECT_EQ(arguments.size(), 4u);
            if (arguments.size() != 4)
                return E_INVALIDARG;
            EXPECT_EQ(arguments[0]->vt, VT_I4);
            EXPECT_EQ(arguments[1]->vt, VT_I4);
            EXPECT_EQ(arguments[2]->vt, VT_DISPATCH);
            EXPECT_EQ(arguments[3]->vt, VT_UI1);
            SEvent event;
            event.action = arguments[1]->lVal;
            event.layer = arguments[3]->bVal;
            CComPtr<IS57ProductAndUsage> value;
            // Product and usage are read through the typed interface, as a client would do. If the
            // object is null or does not answer to it, both stay -1 and the test's comparison
            // fails.
            if (arguments[2]->pdispVal &&
                arguments[2]->pdispVal->QueryInterface(IID_IS57ProductAndUsage, reinterpret_cast<void**>(value.Out())) ==
                    S_OK) {
                S57Product product{};
                unsigned char usage = 0;
                value->get_Product(&product);
                value->get_IntendedUsage(&usage);
                event.product = product;
                event.usage = usage;
            }
            // Recorded before act runs, so the event counts even when act returns early or calls
            // back into the draw object.
            sink.events.push_back(event);
            if (sink.act)
                sink.act(uint32_t(arguments[0]->lVal), event);
            return S_OK;
        });
        CComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(draw.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container.Out())), S_OK);
        ASSERT_EQ(container->FindConnectionPoint(DIID__IS57DrawEvents, &sink.point), S_OK);
        // The connection point keeps its own reference to the sink until Unadvise. The cookie
        // returned here names this one connection.
        ASSERT_EQ(sink.point->Advise(sink.sink.Get(), &sink.cookie), S_OK);
    }
    static void Disconnect(SLayerSink& sink)
    {
        // Does nothing when Connect never reached a connection point. The reset below makes a
        // second call harmless for the same reason, so one cookie is not unadvised twice.
        if (sink.point) {
            EXPECT_EQ(sink.point->Unadvise(sink.cookie), S_OK);
        }
        sink.point.Reset();
    }

    // Valid from SetUpTestSuite to TearDownTestSuite and null outside that span.
    static sencstatetest::CTestSenc* harbour;
    CComPtr<ILibrary> m_library;
};

sencstatetest::CTestSenc* ComS57Draw::harbour = nullptr;

TEST_F(ComS57Draw, ANewObjectHasTheDefaultViewAndRefusesToDrawWithoutAManager)
{
    CComPtr<IS57Draw> draw = MakeDraw();
    auto dc = plat::gdi::DeviceContext::CreateImage(10, 10);
    // A valid handle is passed, so the refusal can only come from the absent manager. The error
    // text names both kinds of manager, as either would do.
    EXPECT_EQ(draw->Draw(dc->GetHandle()), E_FAIL);
    EXPECT_EQ(ErrorText(), L"SetManager/SetVPFManager has not been successfully called on this S57Draw object");

    // The output variables here start at a value other than the default expected: Mercator against
    // Cylindrical, TRUE against FALSE, 0 against 50000000. A getter that returned S_OK without
    // writing would fail the test.
    S57Projection projection = S57Projection_Mercator;
    EXPECT_EQ(draw->get_ProjectionType(&projection), S_OK);
    EXPECT_EQ(projection, S57Projection_Cylindrical);
    ScaleBarUnits units = SBU_Kilometres;
    EXPECT_EQ(draw->get_Scalebar(&units), S_OK);
    EXPECT_EQ(units, SBU_NauticalMiles);
    uint32_t colour = 0;
    EXPECT_EQ(draw->get_BackgroundColour(&colour), S_OK);
    EXPECT_EQ(colour, 0x00FFFFFFu);
    VARIANT_BOOL flag = VARIANT_TRUE;
    EXPECT_EQ(draw->get_DrawGrid(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    flag = VARIANT_TRUE;
    EXPECT_EQ(draw->get_ShowPreviousCells(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    int32_t scale = 0;
    EXPECT_EQ(draw->get_DisplayScale(&scale), S_OK);
    EXPECT_EQ(scale, 50000000);
    CComPtr<IPixelSize> size;
    ASSERT_EQ(draw->GetSize(&size), S_OK);
    int32_t w = 0, h = 0;
    size->get_Width(&w);
    size->get_Height(&h);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 1000);
    CComPtr<IGeoPoint> centre;
    ASSERT_EQ(draw->get_PositionOfCentre(&centre), S_OK);
    double lat = 0, lon = 0;
    centre->get_Lat(&lat);
    centre->get_Lon(&lon);
    EXPECT_NEAR(lat, 50.84, 1e-3);
    EXPECT_NEAR(lon, -1.31, 1e-3);
}

TEST_F(ComS57Draw, CalculateNewDisplayScaleStepsThroughThePreferredScalesWithinTheLimits)
{
    CComPtr<IS57Draw> draw = MakeDraw();
    // One call and its outcome. The three inputs are the old scale, the step (0, 1 or -1) and the
    // limit mode. When written is false the method must leave both outputs alone, and the last two
    // fields are not looked at.
    struct SCase {
        int32_t old, change, smallest;
        bool written;
        VARIANT_BOOL allowed;
        int32_t scale;
    };
    // With step 0 the scale 3000 becomes the preferred 4000. From 50000, one step gives 75000
    // upwards and 40000 downwards. At 250000000, mode 0 stays there and allows it, while mode 1
    // reports the next scale, 400000000, as not allowed. Mode 2 writes nothing.
    const SCase cases[] = {
        {3000, 0, 0, true, VARIANT_TRUE, 4000},
        {50000, 1, 0, true, VARIANT_TRUE, 75000},
        {50000, -1, 0, true, VARIANT_TRUE, 40000},
        {1000, -1, 1, true, VARIANT_FALSE, 750},
        {250000000, 1, 1, true, VARIANT_FALSE, 400000000},
        {250000000, 1, 0, true, VARIANT_TRUE, 250000000},
        {50000, 1, 2, false, VARIANT_FALSE, 0},
    };
    for (const SCase& c : cases) {
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), and -7 is no scale. If both are
        // still there after the call, the method did not touch its outputs, although it returned
        // S_OK.
        VARIANT_BOOL allowed = 7;
        int32_t scale = -7;
        EXPECT_EQ(draw->CalculateNewDisplayScale(&allowed, &scale, c.old, c.change, c.smallest), S_OK);
        if (c.written) {
            EXPECT_EQ(allowed, c.allowed) << c.old << " " << c.change << " " << c.smallest;
            EXPECT_EQ(scale, c.scale) << c.old << " " << c.change << " " << c.smallest;
        } else {
            EXPECT_EQ(allowed, 7);
            EXPECT_EQ(scale, -7);
        }
    }
}

TEST_F(ComS57Draw, TheProjectionKeepsTheViewAndTheHandedOutGeoPixFollowsIt)
{
    CComPtr<IS57Draw> draw = MakeDraw();
    // The scale, turn, pixel size and centre are all set away from their defaults before the
    // projection changes. A mapping built afresh without copying them would then be noticed.
    View(*draw.Get(), 20.87, -156.68, 25000);
    VARIANT_BOOL turned = VARIANT_FALSE;
    ASSERT_EQ(draw->SetDirectionOfUp(30.0, nullptr, &turned), S_OK);
    EXPECT_EQ(turned, VARIANT_TRUE);
    ASSERT_EQ(draw->put_PixelSizeMetres(0.0003), S_OK);
    CComPtr<IGeoPix> first, again;
    ASSERT_EQ(draw->get_GeoPix(&first), S_OK);
    ASSERT_EQ(draw->get_GeoPix(&again), S_OK);
    // The same COM object is returned each time. A client may therefore keep it, and the checks on
    // first further down show that it stays current.
    EXPECT_EQ(first.Get(), again.Get());

    // A value outside the enumeration is refused, and the projection in force stays as it was.
    EXPECT_EQ(draw->put_ProjectionType(S57Projection(3)), E_INVALIDARG);
    S57Projection projection{};
    draw->get_ProjectionType(&projection);
    EXPECT_EQ(projection, S57Projection_Cylindrical);

    ASSERT_EQ(draw->put_ProjectionType(S57Projection_Mercator), S_OK);
    draw->get_ProjectionType(&projection);
    EXPECT_EQ(projection, S57Projection_Mercator);
    int32_t scale = 0;
    double up = 0, metres = 0, lat = 0, lon = 0;
    draw->get_DisplayScale(&scale);
    draw->get_DirectionOfUp(&up);
    draw->get_PixelSizeMetres(&metres);
    CComPtr<IGeoPoint> centre;
    draw->get_PositionOfCentre(&centre);
    centre->get_Lat(&lat);
    centre->get_Lon(&lon);
    EXPECT_EQ(scale, 25000);
    EXPECT_NEAR(up, 30.0, 1e-9);
    EXPECT_NEAR(metres, 0.0003, 1e-12);
    // One pixel covers 0.0003 x 25000 = 7.5 m on the ground. The tolerance of 1e-5 degree is about
    // 1.1 m in latitude, so the centre must survive the change to well within a pixel.
    EXPECT_NEAR(lat, 20.87, 1e-5);
    EXPECT_NEAR(lon, -156.68, 1e-5);
    // The projection property could change without the mapping behind it. The cast to a pointer
    // gives null for any other class, so this proves that the mapping object itself was replaced.
    EXPECT_TRUE(dynamic_cast<const vc::CGeoPix_MercatorWGS84*>(&Impl(*draw.Get()).ViewMapping()));
    int32_t geoPixScale = 0;
    ASSERT_EQ(first->get_DisplayScale(&geoPixScale), S_OK);
    EXPECT_EQ(geoPixScale, 25000);
    ASSERT_EQ(draw->SetDisplayScale(12000, nullptr), S_OK);
    first->get_DisplayScale(&geoPixScale);
    EXPECT_EQ(geoPixScale, 12000) << "the GeoPix object shows the current mapping";

    // A rectangle of 0.05 by 0.05 degree, used three times below: for an exact fit in Mercator,
    // for the same request in polar stereographic, and for the ordinary fit.
    CComPtr<IGeoRect> rect = Make<IGeoRect>(L"ChartCom.GeoRect", IID_IGeoRect);
    rect->put_LatN(20.9);
    rect->put_LatS(20.85);
    rect->put_LonE(-156.65);
    rect->put_LonW(-156.7);
    VARIANT_BOOL fitted = VARIANT_FALSE;
    ASSERT_EQ(draw->SetPositionAndScaleExact(rect.Get(), &fitted), S_OK);
    EXPECT_EQ(fitted, VARIANT_TRUE);
    // The same rectangle that was fitted in Mercator is now answered with VARIANT_FALSE. The call
    // still returns S_OK, so a client has to look at the flag and not only at the result code.
    ASSERT_EQ(draw->put_ProjectionType(S57Projection_PolarStereographic), S_OK);
    ASSERT_EQ(draw->SetPositionAndScaleExact(rect.Get(), &fitted), S_OK);
    EXPECT_EQ(fitted, VARIANT_FALSE);

    // No latitude or longitude is put, so the point is undefined. SetPosition treats this as a
    // request that moves nothing and not as an error.
    CComPtr<IGeoPoint> undefined = Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint);
    VARIANT_BOOL moved = VARIANT_TRUE;
    EXPECT_EQ(draw->SetPosition(undefined.Get(), nullptr, &moved), S_OK);
    EXPECT_EQ(moved, VARIANT_FALSE);
    ASSERT_EQ(draw->put_ProjectionType(S57Projection_Cylindrical), S_OK);
    // The same place is put at the same fractional pixel twice. The first call moves the view and
    // the second finds it already there, so the flag reports a real change and not merely a
    // successful call.
    CComPtr<IGeoPoint> there = Geo(20.88, -156.69);
    CComPtr<IPixelPoint> pixel = Pixel(100.4f, 200.6f);
    EXPECT_EQ(draw->SetPosition(there.Get(), pixel.Get(), &moved), S_OK);
    EXPECT_EQ(moved, VARIANT_TRUE);
    EXPECT_EQ(draw->SetPosition(there.Get(), pixel.Get(), &moved), S_OK);
    EXPECT_EQ(moved, VARIANT_FALSE);

    // Unlike the exact variant, this one need only make the rectangle visible. The view may show
    // more on any side, so the extent is checked with inequalities: north at least 20.9, south at
    // most 20.85, and likewise for east and west.
    ASSERT_EQ(draw->SetPositionAndScale(rect.Get(), &fitted), S_OK);
    EXPECT_EQ(fitted, VARIANT_TRUE);
    CComPtr<IGeoRect> extent;
    ASSERT_EQ(draw->get_GeoExtent(&extent), S_OK);
    double n = 0, s = 0, e = 0, w = 0;
    extent->get_LatN(&n);
    extent->get_LatS(&s);
    extent->get_LonE(&e);
    extent->get_LonW(&w);
    EXPECT_TRUE(n >= 20.9 && s <= 20.85 && e >= -156.65 && w <= -156.7) << n << " " << s << " " << e << " " << w;
}

TEST_F(ComS57Draw, AManagerIsSetOnceAndOnlyAfterItOpenedASenc)
{
    CComPtr<IS57Draw> draw = MakeDraw();
    EXPECT_EQ(draw->SetManager(nullptr), E_INVALIDARG);
    CComPtr<IS57Manager> unopened = Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager);
    // The refusal must leave nothing behind: the same manager is accepted below once it has opened
    // its SENC, which would fail if the first attempt had been remembered as a set manager.
    EXPECT_EQ(draw->SetManager(unopened.Get()), E_FAIL);
    EXPECT_EQ(ErrorText(), L"Manager not initialized");
    ASSERT_EQ(unopened->OpenSenc(m_library.Get(), Folder(*harbour)), S_OK);
    EXPECT_EQ(draw->SetManager(unopened.Get()), S_OK);
    EXPECT_EQ(draw->SetManager(unopened.Get()), S_OK) << "the manager held already";
    // This manager is valid and opened on the same folder. It is refused because it is another
    // object, not because of what it holds.
    CComPtr<IS57Manager> other = OpenManager(*harbour);
    EXPECT_EQ(draw->SetManager(other.Get()), E_FAIL);
    EXPECT_EQ(ErrorText(), L"Manager already set");
    // Compares the pointers, so the draw object must use the very SENC object of its manager and
    // not a second one opened on the same folder.
    EXPECT_EQ(Impl(*draw.Get()).GetSenc().get(), atlx::Resolve<chartcom::CS57Manager>(unopened.Get())->Senc().get());

    // Aggregated inside an outer object, it answers through the inner unknown.
    GUID clsid{};
    ASSERT_EQ(CLSIDFromProgID(L"ChartCom.S57Draw", &clsid), S_OK);
    CComPtr<IUnknown> inner;
    CEventSink* outer = CEventSink::Create(IID_IUnknown);
    // COM allows an aggregated object to be created only with IID_IUnknown. The pointer returned
    // is the inner unknown, and the other interfaces are asked for through it.
    ASSERT_EQ(CoCreateInstance(clsid, outer, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(inner.Out())),
              S_OK);
    CComPtr<IS57Draw> aggregated;
    ASSERT_EQ(inner->QueryInterface(IID_IS57Draw, reinterpret_cast<void**>(aggregated.Out())), S_OK);
    int32_t scale = 0;
    EXPECT_EQ(aggregated->get_DisplayScale(&scale), S_OK);
    EXPECT_EQ(scale, 50000000);
    // The order matters. The aggregated interface counts its references on the outer object, so it
    // goes first, then the inner unknown that keeps the object alive, and the outer object last.
    aggregated.Reset();
    inner.Reset();
    outer->Release();
}

TEST_F(ComS57Draw, TheHeldSettingsObjectsAreSharedAndReadAtTheNextDraw)
{
    CComPtr<IS57Manager> manager = OpenManager(*harbour);
    CComPtr<IS57Draw> draw = BeaconDraw(*manager.Get(), 8000);
    chartcom::CS57Draw& impl = Impl(*draw.Get());

    CComPtr<IS57DisplaySettings> settings, same;
    ASSERT_EQ(draw->get_DisplaySettings(&settings), S_OK);
    ASSERT_EQ(draw->get_DisplaySettings(&same), S_OK);
    EXPECT_EQ(settings.Get(), same.Get());
    CComBSTR xml;
    ASSERT_EQ(settings->get_XML(&xml), S_OK);
    s57::CChartDisplaySettings expected = chartcom::DefaultChartDrawSettings();
    // The date is taken from the object, so it cannot decide the comparison. All other settings
    // must equal the defaults.
    expected.Date = impl.MainChartDraw().Settings().Date;
    EXPECT_EQ(FromBstr(xml), s57::ChartDisplaySettingsToXml(expected));
    EXPECT_TRUE(impl.MainChartDraw().Settings() == expected);

    s57::CChartDisplaySettings deeper = impl.MainChartDraw().Settings();
    // Only the safety depth differs from the settings in force. The merge reaches the held
    // settings object at once, but the chart drawing has its own copy, which is brought up to date
    // by a Draw.
    deeper.SafetyDepthMetres = pvc::CDistance::Metres(7.5);
    ASSERT_EQ(settings->MergeXML(CComBSTR(s57::ChartDisplaySettingsToXml(deeper))), S_OK);
    EXPECT_FALSE(impl.MainChartDraw().Settings().SafetyDepthMetres.GetMetres() == 7.5) << "taken at the next Draw";
    DrawImage(*draw.Get(), "settings_merged");
    EXPECT_DOUBLE_EQ(impl.MainChartDraw().Settings().SafetyDepthMetres.GetMetres(), 7.5);

    CComPtr<IS57ProductAndUsages> usages;
    ASSERT_EQ(settings->get_Usages(&usages), S_OK);
    const size_t before = impl.MainChartDraw().Settings().GetEnabledUsages().size();
    // The collection belongs to the held settings, so adding to it changes them without putting
    // anything back. The new usage is visible in the chart drawing after the next Draw.
    ASSERT_EQ(usages->Add(Usage(S57Product(80), 3).Get()), S_OK);
    DrawImage(*draw.Get(), "settings_usage_added");
    const std::vector<uint16_t> enabled = impl.MainChartDraw().Settings().GetEnabledUsages();
    EXPECT_EQ(enabled.size(), before + 1);
    // An enabled usage is stored as product x 256 + usage, here 80 x 256 + 3 = 20483. It stands at
    // the end, behind the usages that were enabled before.
    EXPECT_EQ(enabled.back(), uint16_t(80 * 256 + 3));

    CComPtr<IS57DisplaySettings> copy;
    ASSERT_EQ(settings->Copy(&copy), S_OK);
    // A copy is a separate object with equal content. That differs from get_DisplaySettings, which
    // gives the held object itself.
    EXPECT_NE(copy.Get(), settings.Get());
    CComBSTR copyXml, heldXml;
    copy->get_XML(&copyXml);
    settings->get_XML(&heldXml);
    EXPECT_EQ(FromBstr(copyXml), FromBstr(heldXml));
    CComPtr<ICloneable> cloneable;
    ASSERT_EQ(settings->QueryInterface(IID_ICloneable, reinterpret_cast<void**>(cloneable.Out())), S_OK);
    CComVariant clone;
    ASSERT_EQ(cloneable->Clone(&clone), S_OK);
    // Either variant type is accepted for the clone, since both carry an interface pointer in the
    // same place. The pointer must not be null.
    EXPECT_TRUE((clone.vt == VT_DISPATCH || clone.vt == VT_UNKNOWN) && clone.punkVal) << clone.vt;

    // The shoreline, grid and VPF settings objects and their defaults.
    CComPtr<IWVSDisplaySettings> wvs;
    ASSERT_EQ(draw->get_WVSDisplaySettings(&wvs), S_OK);
    VARIANT_BOOL show = VARIANT_FALSE;
    wvs->get_Show(&show);
    CWvsDisplaySettingsData defaults;
    defaults.InitValueObjectDefaults();
    uint32_t land = 0;
    wvs->get_LandColour(&land);
    EXPECT_EQ(land, defaults.landColour);
    CComPtr<IGridDisplaySettings> grid;
    ASSERT_EQ(draw->get_GridDisplaySettings(&grid), S_OK);
    grid->get_Show(&show);
    EXPECT_EQ(show, VARIANT_FALSE);
    // The property is set on the draw object and read back through the grid object fetched
    // earlier. This shows there is one stored value and not two that must be kept in step.
    ASSERT_EQ(draw->put_DrawGrid(VARIANT_TRUE), S_OK);
    grid->get_Show(&show);
    EXPECT_EQ(show, VARIANT_TRUE) << "DrawGrid is the held grid settings' Show";
    CComPtr<IGridPen> pen;
    ASSERT_EQ(grid->get_GridPen1(&pen), S_OK);
    // The first pen is put in the second place as well, and its colour is changed only afterwards.
    // If the put made a copy, get_GridPen2 would return a different object.
    ASSERT_EQ(grid->put_GridPen2(pen.Get()), S_OK);
    ASSERT_EQ(pen->put_Colour(0xFFFF0000), S_OK);
    DrawImage(*draw.Get(), "grid_shared_pen");
    CComPtr<IGridPen> second;
    grid->get_GridPen2(&second);
    EXPECT_EQ(second.Get(), pen.Get()) << "one pen in two places";
    CComPtr<IVPFDisplaySettings> vpf;
    ASSERT_EQ(draw->get_VPFDisplaySettings(&vpf), S_OK);
    // 15 has the four lowest bits set, one for each feature type. The loop below asks for the
    // types 0 to 3 one by one through the public interface and must agree.
    EXPECT_EQ(atlx::Resolve<chartcom::CVPFDisplaySettings>(vpf.Get())->FeatureTypes(), 15u);
    CComPtr<IVPFFeatureSet> features;
    ASSERT_EQ(vpf->get_FeatureSet(&features), S_OK);
    for (int type = 0; type < 4; ++type) {
        VARIANT_BOOL holds = VARIANT_FALSE;
        features->Contains(VPFFeatureType(type), &holds);
        EXPECT_EQ(holds, VARIANT_TRUE) << type;
    }

    // Only this server's objects are held.
    EXPECT_EQ(draw->put_DisplaySettings(nullptr), E_INVALIDARG);
    EXPECT_EQ(draw->put_DisplayPalette(nullptr), E_INVALIDARG);
}

TEST_F(ComS57Draw, TheHarbourDrawsInDayAndNightWithOverscaleGraticuleAndScaleBar)
{
    CComPtr<IS57Manager> manager = OpenManager(*harbour);
    CComPtr<IS57Draw> draw = HarbourDraw(*manager.Get());
    // The reference picture for this test. Later pictures are compared with it, so scale, palette
    // and grid are put back before each such comparison.
    const SImage day = DrawImage(*draw.Get(), "us5ha24m_15k_day");
    const SImage unchanged = DrawImage(*draw.Get(), "us5ha24m_15k_day_again");
    EXPECT_EQ(day.Differences(unchanged), 0u) << "an unchanged Draw gives the same picture";
    // The new image starts out white. In 800 x 600 = 480000 pixels at most 48000 may still be
    // white, so a Draw that returned S_OK without drawing the cell would fail.
    EXPECT_LT(day.Count(0xFFFFFF), size_t(day.width * day.height / 10)) << "the harbour covers the view";

    CComPtr<IDisplayPalette> palette;
    ASSERT_EQ(draw->get_DisplayPalette(&palette), S_OK);
    // The palette is changed in place on the held object, with no put to the draw object. The next
    // Draw picks it up.
    ASSERT_EQ(palette->put_PalType(PalNight), S_OK);
    const SImage night = DrawImage(*draw.Get(), "us5ha24m_15k_night");
    EXPECT_LT(night.MeanBrightness(), day.MeanBrightness() / 3);
    ASSERT_EQ(palette->put_PalType(PalDayBright), S_OK);

    // At 1:5,000 the harbour's compilation scale of 1:15,000 is three times
    // overscaled.
    ASSERT_EQ(draw->SetDisplayScale(5000, nullptr), S_OK);
    DrawImage(*draw.Get(), "us5ha24m_5k_overscale");
    const std::optional<double> factor = Impl(*draw.Get()).MainChartDraw().OverscaleFactor(5000);
    // The factor is optional. ASSERT stops the test here when it is empty, because the next line
    // reads its value.
    ASSERT_TRUE(factor);
    EXPECT_NEAR(*factor, 3.0, 0.05);

    ASSERT_EQ(draw->SetDisplayScale(15000, nullptr), S_OK);
    ASSERT_EQ(draw->put_DrawGrid(VARIANT_TRUE), S_OK);
    const SImage grid = DrawImage(*draw.Get(), "us5ha24m_15k_graticule");
    EXPECT_GT(grid.Differences(day), 1000u);
    ASSERT_EQ(draw->put_DrawGrid(VARIANT_FALSE), S_OK);

    // The scale bar stands at the left edge; kilometres for any units but 1.
    ASSERT_EQ(draw->put_Scalebar(ScaleBarUnits(5)), S_OK);
    const SImage kilometres = DrawImage(*draw.Get(), "us5ha24m_15k_km_scalebar");
    // Splits the differing pixels at x = 60. The bar must change on the left, while the rest of
    // the picture must be the same to the pixel, so a change of units may not disturb the chart.
    size_t barDifferences = 0, elsewhere = 0;
    for (int y = 0; y < day.height; ++y)
        for (int x = 0; x < day.width; ++x)
            (x < 60 ? barDifferences : elsewhere) += kilometres.At(x, y) != day.At(x, y);
    EXPECT_GT(barDifferences, 20u);
    EXPECT_EQ(elsewhere, 0u);

    // A background colour fills the view before the charts.
    ASSERT_EQ(draw->put_BackgroundColour(0xFF00FF00), S_OK);
    // Compared with the kilometre picture and not with the day picture, because the scale bar is
    // still in kilometres.
    EXPECT_EQ(DrawImage(*draw.Get(), "us5ha24m_background").Differences(kilometres), 0u)
        << "the harbour's own areas cover the whole view";
    EXPECT_EQ(draw->Draw(0), E_INVALIDARG);
}

TEST_F(ComS57Draw, TheShorelineFileIsDrawnWhereNoCellIs)
{
    // A SENC of its own, because this test needs another cell and the shared harbour must stay as
    // it is. It lives until the end of the test.
    sencstatetest::CTestSenc bay("qv_com_s57draw_bay");
    ASSERT_TRUE(senc_iterator_test::SencToolSucceeds(
        {"cellfile", Utf8(bay), (kSampleS57 / "noaa_US4MD81M/US4MD81M/US4MD81M.000").string()}));
    // Both registry folders are pointed to the test's own directory before the manager is made.
    setenv("QV_REGISTRY_USER_DIR", m_dir.c_str(), 1);
    setenv("QV_REGISTRY_MACHINE_DIR", m_dir.c_str(), 1);
    const auto features = cvctest::Us4md81mFeatures(std::string(QV_TEST_SOURCE_DIR) +
                                                    "/../../Libraries/tests/cvc/fixtures/us4md81m_shoreline.txt.gz");
    const std::vector<uint8_t> bytes = cvctest::WriteShoreline(cvctest::Us4md81mSets(features));
    const std::filesystem::path file = m_dir / "us4md81m_shoreline.cvcf";
    // The stream is a temporary, so it is closed at the end of this statement. The file is then
    // complete on disk before the manager opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    CComPtr<IS57Manager> manager = Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager);
    ASSERT_EQ(manager->OpenSencAndWVS(m_library.Get(), Folder(bay), CComBSTR(file.wstring())), S_OK);
    CComPtr<IS57Draw> draw = MakeDraw();
    ASSERT_EQ(draw->SetManager(manager.Get()), S_OK);
    SetSize(*draw.Get(), 800, 600);
    View(*draw.Get(), 38.88, -76.2, 100000);
    SLayerSink sink;
    Connect(*draw.Get(), sink);
    // Layers 0 to 9 are registered for this product and usage. If any of them fired, the sink
    // would record it, so an empty list later covers the whole range of layers.
    for (unsigned char layer = 0; layer < 10; ++layer)
        ASSERT_EQ(draw->SetDrawLayerCallback(CB_BeforeAndAfterS57Layer, Usage(S57Product(25), 1).Get(), layer), S_OK);
    const SImage charted = DrawImage(*draw.Get(), "us4md81m_charted");

    // The cell's usage left out: only the shoreline file's land, lakes and
    // rivers, and no layer event for them.
    CComPtr<IS57DisplaySettings> settings;
    ASSERT_EQ(draw->get_DisplaySettings(&settings), S_OK);
    CComPtr<IS57ProductAndUsages> usages;
    ASSERT_EQ(settings->get_Usages(&usages), S_OK);
    int32_t count = 0;
    usages->get_Count(&count);
    // Runs from the last entry to the first, so that removing one does not shift those still to be
    // visited. get_Item counts from 1, hence i + 1.
    for (int32_t i = count - 1; i >= 0; --i) {
        CComPtr<IS57ProductAndUsage> usage;
        usages->get_Item(CComVariant(i + 1), &usage);
        unsigned char u = 0;
        S57Product p{};
        usage->get_IntendedUsage(&u);
        usage->get_Product(&p);
        if (p == ::PD_ENC && u == 4)
            usages->Remove(i);
    }
    // The picture with the cell may have left events behind. They are dropped, so the check below
    // sees only those of the next Draw.
    sink.events.clear();
    const SImage shoreline = DrawImage(*draw.Get(), "us4md81m_shoreline_only");
    EXPECT_TRUE(sink.events.empty()) << "no event for the shoreline";
    CWvsDisplaySettingsData defaults;
    defaults.InitValueObjectDefaults();
    // The stored colour is masked because Count works without alpha. The bound is a twentieth of
    // the view, 24000 of 480000 pixels, enough to rule out a few stray matches.
    EXPECT_GT(shoreline.Count(defaults.landColour & 0xFFFFFF), size_t(shoreline.width * shoreline.height / 20))
        << "land in the shoreline's colour";
    // At least a quarter of the view, 120000 pixels, must change when the cell is left out.
    // Otherwise the usage was still drawn or had not been visible before.
    EXPECT_GT(shoreline.Differences(charted), size_t(shoreline.width * shoreline.height / 4));
    Disconnect(sink);
}

TEST_F(ComS57Draw, LayerEventsFireAroundTheRegisteredLayersAndASinkDrawsBetweenThem)
{
    CComPtr<IS57Manager> manager = OpenManager(*harbour);
    CComPtr<IS57Draw> draw = HarbourDraw(*manager.Get());
    // Taken before a sink is connected or a layer registered, so it shows the chart without
    // callbacks.
    const SImage plain = DrawImage(*draw.Get(), "layers_plain");
    SLayerSink sink;
    Connect(*draw.Get(), sink);
    // The product and usage are part of the key under which a registration is held, so a null one
    // is refused.
    EXPECT_EQ(draw->SetDrawLayerCallback(CB_BeforeAndAfterS57Layer, nullptr, 6), E_INVALIDARG);

    // Display priority 6 holds the harbour's lights, beacons and buoys.
    ASSERT_EQ(draw->SetDrawLayerCallback(CB_BeforeAndAfterS57Layer, Usage(::PD_ENC, 5).Get(), 6), S_OK);
    const SImage both = DrawImage(*draw.Get(), "layers_before_and_after");
    // A sink that only listens must not change the picture, although the drawing is interrupted
    // twice for it.
    EXPECT_EQ(both.Differences(plain), 0u);
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[0].action, CB_BeforeS57Layer);
    EXPECT_EQ(sink.events[1].action, CB_AfterS57Layer);
    for (const SEvent& e : sink.events) {
        EXPECT_EQ(e.product, ::PD_ENC);
        EXPECT_EQ(e.usage, 5);
        EXPECT_EQ(e.layer, 6);
    }
    sink.events.clear();
    DrawImage(*draw.Get(), "layers_before_and_after_again");
    EXPECT_EQ(sink.events.size(), 2u) << "every Draw fires again";

    // A layer that holds nothing fires nothing.
    sink.events.clear();
    // The registration for usage 5 is still in force. The two events counted below are its own,
    // and usage 2, of which the SENC has no cell, adds none.
    ASSERT_EQ(draw->SetDrawLayerCallback(CB_BeforeAndAfterS57Layer, Usage(::PD_ENC, 2).Get(), 6), S_OK);
    DrawImage(*draw.Get(), "layers_empty_usage");
    EXPECT_EQ(sink.events.size(), 2u);

    // Not drawn: one event with action 0 and the layer's objects missing.
    sink.events.clear();
    ASSERT_EQ(draw->SetDrawLayerCallback(CB_NoS57Layer, Usage(::PD_ENC, 5).Get(), 6), S_OK);
    const SImage without = DrawImage(*draw.Get(), "layers_priority6_not_drawn");
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].action, CB_NoS57Layer);
    EXPECT_GT(without.Differences(plain), 100u);
    // The two registrations are usage 5 layer 6 and usage 2 layer 6. CB_NoS57Layer took the place
    // of the earlier action for usage 5 and did not become a third entry.
    EXPECT_EQ(Impl(*draw.Get()).LayerRegistrations().size(), 2u) << "the same key again replaces the action";

    // A sink draws a red cross through the handle after the depth areas
    // (priority 1): the contours and everything above lie over it.
    sink.events.clear();
    // Replaces CB_NoS57Layer, so layer 6 is drawn again. Together with layer 1 on the next line
    // this makes two events in a Draw, each after its layer.
    ASSERT_EQ(draw->SetDrawLayerCallback(CB_AfterS57Layer, Usage(::PD_ENC, 5).Get(), 6), S_OK);
    ASSERT_EQ(draw->SetDrawLayerCallback(CB_AfterS57Layer, Usage(::PD_ENC, 5).Get(), 1), S_OK);
    uint32_t passed = 0;
    // Runs for both events. The handle is noted each time, so the last one stays for the check
    // after the Draw, but the cross is drawn only in the event of layer 1.
    sink.act = [&passed](uint32_t hdc, const SEvent& event) {
        passed = hdc;
        if (event.layer != 1)
            return;
        // The event carries the handle as a number. FromHandle finds the device context behind it,
        // which belongs to the running Draw and must not be kept.
        plat::gdi::DeviceContext* dc = plat::gdi::DeviceContext::FromHandle(hdc);
        ASSERT_NE(dc, nullptr);
        plat::gdi::Graphics graphics(*dc);
        const plat::gdi::Pen red(0xFFFF0000, 9.0f);
        graphics.DrawLine(red, plat::gdi::PointF{0.0f, 0.0f}, plat::gdi::PointF{800.0f, 600.0f});
        graphics.DrawLine(red, plat::gdi::PointF{0.0f, 600.0f}, plat::gdi::PointF{800.0f, 0.0f});
        // The cross must be on the surface before the event returns, because the next layers are
        // drawn over it.
        graphics.Flush();
    };
    const SImage cross = DrawImage(*draw.Get(), "layers_red_cross_after_priority1");
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(plat::gdi::DeviceContext::FromHandle(passed), nullptr) << "the event's handle lives for the event only";
    const size_t red = cross.Count(0xFF0000);
    EXPECT_GT(red, 3000u) << "the cross is drawn";
    size_t covered = 0;
    // Follows the centre line of the falling arm: column 400 gives row 400 x 600 / 800 = 300. A
    // pixel there that is not pure red was painted over by a later layer. Some must be, but not
    // nearly all, or the cross would have been hidden.
    for (int i = 0; i < 800; ++i) {
        const int y = i * 600 / 800;
        if (cross.At(i, y) != 0xFF0000)
            ++covered;
    }
    EXPECT_GT(covered, 5u) << "later layers lie over the cross";
    EXPECT_LT(covered, 700u);
    Disconnect(sink);
}

TEST_F(ComS57Draw, CallsFromTheLayerEventBackIntoTheObjectAreRefused)
{
    CComPtr<IS57Manager> manager = OpenManager(*harbour);
    CComPtr<IS57Draw> draw = HarbourDraw(*manager.Get());
    SLayerSink sink;
    Connect(*draw.Get(), sink);
    ASSERT_EQ(draw->SetDrawLayerCallback(CB_BeforeS57Layer, Usage(::PD_ENC, 5).Get(), 6), S_OK);
    std::vector<HRESULT> answers;
    // A plain pointer is enough, as draw outlives the sink's calls in this test.
    IS57Draw* raw = draw.Get();
    CComPtr<IVPFManager> vpfManager;
    // Made before the Draw, so that inside the event only SetVPFManager itself is tried.
    ASSERT_EQ(CoCreateInstance(CLSID_VPFManager, nullptr, CLSCTX_INPROC_SERVER, IID_IVPFManager, vpfManager.Out()),
              S_OK);
    // Tries six calls during a running Draw, among them the query FeaturesAtPoint, which changes
    // no setting. Each result is collected and judged after the Draw has ended.
    sink.act = [&](uint32_t hdc, const SEvent&) {
        answers.push_back(raw->Draw(hdc));
        answers.push_back(raw->SetDisplayScale(5000, nullptr));
        answers.push_back(raw->put_ProjectionType(S57Projection_Mercator));
        answers.push_back(raw->SetDrawLayerCallback(CB_NoS57Layer, Usage(::PD_ENC, 5).Get(), 3));
        CComPtr<IS57DrawnFeatures> features;
        answers.push_back(raw->FeaturesAtPoint(Pixel(10, 10).Get(), &features));
        answers.push_back(raw->SetVPFManager(vpfManager.Get()));
    };
    // The outer Draw is expected to return S_OK, so a refused inner call does not spoil it.
    DrawImage(*draw.Get(), "reentrant");
    // Six answers also prove that the event came exactly once. A second event would have made
    // twelve.
    ASSERT_EQ(answers.size(), 6u);
    for (const HRESULT hr : answers)
        EXPECT_EQ(hr, E_FAIL);
    int32_t scale = 0;
    draw->get_DisplayScale(&scale);
    // The result codes alone would not show a call that failed after changing something. Scale,
    // projection and the number of registrations must be those from before the Draw.
    EXPECT_EQ(scale, 15000);
    S57Projection projection{};
    draw->get_ProjectionType(&projection);
    EXPECT_EQ(projection, S57Projection_Cylindrical);
    EXPECT_EQ(Impl(*draw.Get()).LayerRegistrations().size(), 1u);
    Disconnect(sink);
}

TEST_F(ComS57Draw, FeaturesAtALightGiveTheBeaconWithItsLightAsSlave)
{
    CComPtr<IS57Manager> manager = OpenManager(*harbour);
    CComPtr<IS57Draw> draw = BeaconDraw(*manager.Get(), 8000);
    // The missing point is refused before the output pointer is used.
    EXPECT_EQ(draw->FeaturesAtPoint(nullptr, nullptr), E_INVALIDARG);
    DrawImage(*draw.Get(), "features_view");
    const plat::gdi::PointF at = PixelOf(*manager.Get(), *draw.Get(), kBeaconFidn);
    CComPtr<IS57DrawnFeatures> features;
    ASSERT_EQ(draw->FeaturesAtPoint(Pixel(at.X, at.Y).Get(), &features), S_OK);
    int32_t count = 0;
    ASSERT_EQ(features->get_Count(&count), S_OK);
    bool beaconSeen = false;
    // The collection counts from 1. Several features may lie under the pixel, so the loop looks
    // for the beacon by its FIDN and skips the others.
    for (int32_t i = 1; i <= count; ++i) {
        CComPtr<IS57DrawnFeature> feature;
        ASSERT_EQ(features->get_Item(CComVariant(i), &feature), S_OK);
        CComPtr<IS57FeatureIdentifier> id;
        ASSERT_EQ(feature->get_FeatureID(&id), S_OK);
        int32_t fidn = 0;
        id->get_FIDN(&fidn);
        if (uint32_t(fidn) != kBeaconFidn)
            continue;
        beaconSeen = true;
        VARIANT_BOOL visible = VARIANT_FALSE;
        feature->get_Visible(&visible);
        EXPECT_EQ(visible, VARIANT_TRUE);
        int32_t point = 0;
        feature->get_DisplayPriorityPoint(&point);
        EXPECT_GE(point, 0);
        EXPECT_LE(point, 9);
        CComPtr<IS57DrawnFeatures> slaves;
        ASSERT_EQ(feature->get_Slaves(&slaves), S_OK);
        int32_t slaveCount = 0;
        slaves->get_Count(&slaveCount);
        // ASSERT rather than EXPECT, since without slaves the loop below would have nothing to
        // look at.
        ASSERT_GE(slaveCount, 1);
        bool lightSeen = false;
        for (int32_t k = 1; k <= slaveCount; ++k) {
            CComPtr<IS57DrawnFeature> slave;
            slaves->get_Item(CComVariant(k), &slave);
            CComPtr<IS57FeatureIdentifier> sid;
            slave->get_FeatureID(&sid);
            int32_t sfidn = 0;
            sid->get_FIDN(&sfidn);
            if (uint32_t(sfidn) == kLightFidn) {
                lightSeen = true;
                int32_t lightPoint = 0;
                slave->get_DisplayPriorityPoint(&lightPoint);
                EXPECT_EQ(lightPoint, 8) << "lights draw at priority 8";
                // A light has no slaves of its own. It answers with an empty collection and not
                // with a null pointer, so a client can read the count without a check. The count
                // starts at -1 to show that 0 was really written.
                CComPtr<IS57DrawnFeatures> none;
                ASSERT_EQ(slave->get_Slaves(&none), S_OK);
                int32_t noneCount = -1;
                none->get_Count(&noneCount);
                EXPECT_EQ(noneCount, 0);
            }
        }
        EXPECT_TRUE(lightSeen);
    }
    EXPECT_TRUE(beaconSeen) << count << " features at " << at.X << "," << at.Y;

    // The drawn-feature records: hidden ones read Visible false, one without
    // a portrayal -1 for its priorities (Part of the record conversion).
    s57::SFeatureInfo hidden;
    // The record is built by hand, so the conversion to COM is checked without needing such a
    // feature in the cell.
    hidden.invisibilityReason = s57::SFeatureInfo::NoSymbology;
    hidden.pointPriority = hidden.linePriority = hidden.areaPriority = -1;
    IS57DrawnFeatures* made = nullptr;
    ASSERT_EQ(chartcom::CS57DrawnFeatures::CreateFrom({hidden}, &made), S_OK);
    CComPtr<IS57DrawnFeatures> records;
    // CreateFrom returns a pointer that already carries a reference. Attach takes it over, so it
    // is released once at the end.
    records.Attach(made);
    CComPtr<IS57DrawnFeature> record;
    ASSERT_EQ(records->get_Item(CComVariant(1), &record), S_OK);
    VARIANT_BOOL visible = VARIANT_TRUE;
    record->get_Visible(&visible);
    EXPECT_EQ(visible, VARIANT_FALSE);
    // The three start at 0, a valid priority, so that -1 must come from the record.
    int32_t p = 0, l = 0, a = 0;
    record->get_DisplayPriorityPoint(&p);
    record->get_DisplayPriorityLine(&l);
    record->get_DisplayPriorityArea(&a);
    EXPECT_EQ(p, -1);
    EXPECT_EQ(l, -1);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(record->get_FeatureID(nullptr), E_INVALIDARG);
}

TEST_F(ComS57Draw, AFeatureHiddenByTheSettingsIsListedAsNotVisible)
{
    CComPtr<IS57Manager> manager = OpenManager(*harbour);
    CComPtr<IS57Draw> draw = BeaconDraw(*manager.Get(), 8000);
    CComPtr<IS57DisplaySettings> settings;
    ASSERT_EQ(draw->get_DisplaySettings(&settings), S_OK);
    // Viewing groups of lights (27070) and buoys and beacons (27010 .. 27030)
    // hidden: the beacon is still reported, hidden.
    ASSERT_EQ(settings->SetViewingGroupRange(20000, 30000, VARIANT_FALSE), S_OK);
    DrawImage(*draw.Get(), "features_hidden");
    const plat::gdi::PointF at = PixelOf(*manager.Get(), *draw.Get(), kBeaconFidn);
    CComPtr<IS57DrawnFeatures> features;
    ASSERT_EQ(draw->FeaturesAtPoint(Pixel(at.X, at.Y).Get(), &features), S_OK);
    int32_t count = 0;
    features->get_Count(&count);
    bool hiddenSeen = false;
    for (int32_t i = 1; i <= count; ++i) {
        CComPtr<IS57DrawnFeature> feature;
        features->get_Item(CComVariant(i), &feature);
        CComPtr<IS57FeatureIdentifier> id;
        feature->get_FeatureID(&id);
        int32_t fidn = 0;
        id->get_FIDN(&fidn);
        // Starts as TRUE, the opposite of what is expected of the beacon. If get_Visible left it
        // untouched, the check would fail.
        VARIANT_BOOL visible = VARIANT_TRUE;
        feature->get_Visible(&visible);
        if (uint32_t(fidn) == kBeaconFidn) {
            hiddenSeen = true;
            EXPECT_EQ(visible, VARIANT_FALSE);
        }
    }
    EXPECT_TRUE(hiddenSeen) << count;
}

TEST_F(ComS57Draw, DepthAtAPixelIsTheDepthAreasDrval1AndNoneOverLand)
{
    CComPtr<IS57Manager> manager = OpenManager(*harbour);
    // The view is centred on the reference position, so the pixel (400, 300) asked for below lies
    // on it and no conversion is needed.
    CComPtr<IS57Draw> draw = HarbourDraw(*manager.Get(), 15000, 20.874576, -156.705794);
    DrawImage(*draw.Get(), "depth_view");
    double depth = -1;
    VARIANT_BOOL found = VARIANT_FALSE;
    ASSERT_EQ(draw->DepthAtPoint(Pixel(400, 300).Get(), &depth, &found), S_OK);
    EXPECT_EQ(found, VARIANT_TRUE);
    EXPECT_DOUBLE_EQ(depth, 36.5);
    // Moves the centre to the land point, so the same pixel now asks about land.
    View(*draw.Get(), 20.87998, -156.649213, 15000);
    DrawImage(*draw.Get(), "depth_land_view");
    ASSERT_EQ(draw->DepthAtPoint(Pixel(400, 300).Get(), &depth, &found), S_OK);
    EXPECT_EQ(found, VARIANT_FALSE);
    // The depth still held 36.5 from the first call. It must be overwritten with 0, so a client
    // that overlooks the flag does not get the depth of the earlier position.
    EXPECT_EQ(depth, 0.0);
    EXPECT_EQ(draw->DepthAtPoint(nullptr, &depth, &found), E_INVALIDARG);
}

TEST_F(ComS57Draw, HighlightsAreHeldOnceKeepTheirFirstDepthAndAreClearedTogether)
{
    CComPtr<IS57Manager> manager = OpenManager(*harbour);
    CComPtr<IS57Draw> draw = BeaconDraw(*manager.Get(), 8000);
    chartcom::CS57Draw& impl = Impl(*draw.Get());
    const SImage plain = DrawImage(*draw.Get(), "highlight_none");
    CComPtr<IS57FeatureIdentifier> beacon = FeatureId(kBeaconFidn);
    ASSERT_EQ(draw->HighlightFeature(beacon.Get(), VARIANT_FALSE), S_OK);
    // The second call names a feature already held. Both succeed, but only one entry remains.
    ASSERT_EQ(draw->HighlightFeature(beacon.Get(), VARIANT_FALSE), S_OK);
    ASSERT_EQ(impl.MainChartDraw().HighlightedFeatures().size(), 1u);
    // A feature highlighted without a sounding holds NaN as its depth. NaN is unequal to itself,
    // so it has to be tested with isnan and not with a comparison.
    EXPECT_TRUE(std::isnan(impl.MainChartDraw().HighlightedFeatures().begin()->depth));
    // The same feature, now with a depth of 4.5. The entry found first is kept whole, so its depth
    // remains NaN.
    ASSERT_EQ(draw->HighlightSounding(beacon.Get(), 4.5, VARIANT_FALSE), S_OK);
    ASSERT_EQ(impl.MainChartDraw().HighlightedFeatures().size(), 1u);
    EXPECT_TRUE(std::isnan(impl.MainChartDraw().HighlightedFeatures().begin()->depth)) << "the first depth stays";
    const SImage highlighted = DrawImage(*draw.Get(), "highlight_beacon");
    EXPECT_GT(highlighted.Differences(plain), 0u);

    // The flag empties the set before the new entry goes in. The beacon is gone and only the light
    // with its depth of 2.0 is left, so the size is still 1.
    ASSERT_EQ(draw->HighlightSounding(FeatureId(kLightFidn).Get(), 2.0, VARIANT_TRUE), S_OK);
    ASSERT_EQ(impl.MainChartDraw().HighlightedFeatures().size(), 1u) << "VARIANT_TRUE starts an empty map";
    EXPECT_EQ(impl.MainChartDraw().HighlightedFeatures().begin()->depth, 2.0);
    // With the flag set, a null identifier is allowed and clears the highlights without adding
    // one. The picture must then equal the one drawn before the first highlight.
    ASSERT_EQ(draw->HighlightFeature(nullptr, VARIANT_TRUE), S_OK);
    EXPECT_TRUE(impl.MainChartDraw().HighlightedFeatures().empty());
    EXPECT_EQ(DrawImage(*draw.Get(), "highlight_cleared").Differences(plain), 0u);
}

TEST_F(ComS57Draw, AreaSymbolOffsetsCountForTheNextDrawOnly)
{
    CComPtr<IS57Manager> manager = OpenManager(*harbour);
    CComPtr<IS57Draw> draw = HarbourDraw(*manager.Get());
    // The offsets are stored at once and used up by the Draw, which sets both back to 0. A client
    // that wants them again has to give them before each Draw.
    ASSERT_EQ(draw->AdjustAreaSymbolOffsets(7, -3), S_OK);
    EXPECT_EQ(Impl(*draw.Get()).AreaSymbolOffsets().X, 7);
    DrawImage(*draw.Get(), "offsets_shifted");
    EXPECT_EQ(Impl(*draw.Get()).AreaSymbolOffsets().X, 0);
    EXPECT_EQ(Impl(*draw.Get()).AreaSymbolOffsets().Y, 0);
}

TEST_F(ComS57Draw, ACellAddedByAnotherProcessIsDrawnByTheNextDraw)
{
    sencstatetest::CTestSenc senc("qv_com_s57draw_watch");
    // The shared harbour is copied because another cell is added to this SENC. Existing files are
    // overwritten, as the new SENC folder may already hold some.
    std::filesystem::copy(harbour->Path(), senc.Path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    setenv("QV_REGISTRY_USER_DIR", m_dir.c_str(), 1);
    setenv("QV_REGISTRY_MACHINE_DIR", m_dir.c_str(), 1);
    CComPtr<IS57Manager> manager = OpenManager(senc);
    CComPtr<IS57Draw> draw = MakeDraw();
    ASSERT_EQ(draw->SetManager(manager.Get()), S_OK);
    SetSize(*draw.Get(), 400, 300);
    // The view lies on the bay of US4MD81M, far from the harbour in the copy, so the first picture
    // shows no cell.
    View(*draw.Get(), 38.88, -76.2, 100000);
    auto& loop = plat::thread::CMessageLoop::ForThisThread();
    // The condition is never true, so the loop runs for the full 1200 ms. The cell must not be
    // added earlier, or it would already be part of the baseline and not count as a change.
    loop.PumpUntil([] { return false; }, 1200); // the watch takes its baseline
    const SImage before = DrawImage(*draw.Get(), "watch_before");
    // The tool runs as a process of its own. The manager in this process is not told about the new
    // cell and has to notice it through the files.
    ASSERT_TRUE(senc_iterator_test::SencToolSucceeds(
        {"cellfile", Utf8(senc), (kSampleS57 / "noaa_US4MD81M/US4MD81M/US4MD81M.000").string()}));
    CComPtr<IS57CellIdentifier> cell = Make<IS57CellIdentifier>(L"ChartCom.S57CellIdentifier", IID_IS57CellIdentifier);
    ASSERT_EQ(cell->Construct(::PD_ENC, CComBSTR(L"US4MD81M")), S_OK);
    // Ends as soon as the manager knows the cell and gives up after 5000 ms. The messages must be
    // pumped meanwhile, so a plain sleep would not do.
    EXPECT_TRUE(loop.PumpUntil(
        [&] {
            CComPtr<IS57CellInfo> info;
            return manager->CellInfo(cell.Get(), &info) == S_OK;
        },
        5000));
    // The same draw object and manager are used, with nothing set again. At least a quarter of the
    // view, 30000 of 120000 pixels, must have changed.
    const SImage after = DrawImage(*draw.Get(), "watch_after");
    EXPECT_GT(after.Differences(before), size_t(after.width * after.height / 4));
}

} // namespace com_s57_draw_test
