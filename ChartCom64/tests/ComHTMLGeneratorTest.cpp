// HTMLGenerator made by its ProgID from the real library, over an S57Draw
// showing the harbour cell US5HA24M as the importer's tool installs it: the
// refusals before a pick, the rounding of the pixel, a pick at a light (its
// beacon on the front page, the chart's description and the rhythm picture
// on the light's page), a pixel off the surface and one on open water, the
// event answers, the display formats handed to the pages, the temporary
// pictures going with the generator, "shellexecute:" links that name no
// file of the pick, and a chart name holding markup.
//
// The light's position and values are GDAL's reading of the cell:
//   ogrinfo -ro -q US5HA24M.000 LIGHTS -where "FIDN=275512645"
//     POINT (-156.6879589 20.8875207), LITCHR 2, COLOUR 4, SIGPER 4, HEIGHT 3
//   ogrinfo -ro -q US5HA24M.000 BCNLAT -where "FIDN=275512715"
//     OBJNAM "Mala Channel Light 1", the same point
// and the open-water point off Lahaina lies in a DEPARE (see ComS57DrawTest).
#include "ComTestSupport.h"
#include "com/HTMLGenerator.h"
#include "com/S57Draw.h"

#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/NodeArgument.h"
#include "portrayal/LightPolicy.h"

#include <ChartCom64.h>

#include <dag/LatLonFormatterDB.h>
#include <plat/Text.h>
#include <plat/com/ComPtr.h>
#include <plat/com/ErrorInfo.h>
#include <plat/com/Variant.h>
#include <pvcui/BrgFormatter.h>
#include <pvcui/DistanceFormatter.h>
#include <pvcui/LatLonFormatterDB.h>
#include <s57/model/Feature.h>

#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace com_html_generator_test {

using namespace plat::com;
namespace fs = std::filesystem;

const fs::path kHarbourCell = fs::path(QV_SHARED_DATA) / "s57/noaa_US5HA24M/US5HA24M/US5HA24M.000";
constexpr double kLightLat = 20.8875207, kLightLon = -156.6879589;
constexpr uint32_t kLightFidn = 275512645, kBeaconFidn = 275512715;
constexpr double kWaterLat = 20.874576, kWaterLon = -156.705794;
const char kBeaconName[] = "Mala Channel Light 1";
// The same number of bytes, so that the record keeps its layout.
const char kHostileName[] = "<script>abc</script>";

std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }

struct SError {
    bool present = false;
    std::wstring description, source;
    bool namesInterface = false;
};
SError TakeError()
{
    SError e;
    if (const std::optional<CErrorInfo> info = GetErrorInfo()) {
        e.present = true;
        e.description = info->description;
        e.source = info->source;
        e.namesInterface = SameGuid(info->guid, IID_IHTMLGenerator);
    }
    return e;
}

// Every file below the folder, and every private pages folder, by path.
std::set<std::string> FilesBelow(const fs::path& folder)
{
    std::set<std::string> files;
    std::error_code failed;
    for (fs::recursive_directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed))
        if (!it->is_directory() || it->path().filename().string().rfind("FeaturePages", 0) == 0)
            files.insert(it->path().string());
    return files;
}

// The file of the first img element of a page.
std::string ImageFile(const std::wstring& page)
{
    std::wsmatch match;
    if (!std::regex_search(page, match, std::wregex(L"<img[^>]*src=['\"]file://([^'\"]+)['\"]")))
        return {};
    std::string path = Narrow(match[1].str());
    std::string decoded;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size()) {
            decoded.push_back(char(std::stoi(path.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            decoded.push_back(path[i]);
        }
    }
    return decoded;
}

class ComHTMLGenerator : public com_test_support::ComObjectsTest {
protected:
    static void SetUpTestSuite()
    {
        harbour = new sencstatetest::CTestSenc("qv_com_htmlgenerator");
        EXPECT_TRUE(senc_iterator_test::SencToolSucceeds({"cellfile", Utf8(*harbour), kHarbourCell.string()}));
        // The harbour cell with the beacon's name replaced by markup.
        hostile = new sencstatetest::CTestSenc("qv_com_htmlgenerator_hostile");
        const fs::path copy = fs::path(testing::TempDir()) / "qv_com_htmlgenerator_cell" / "US5HA24M.000";
        fs::create_directories(copy.parent_path());
        std::ifstream in(kHarbourCell, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = bytes.find(kBeaconName);
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(bytes.find(kBeaconName, at + 1), std::string::npos);
        bytes.replace(at, sizeof kBeaconName - 1, kHostileName);
        std::ofstream(copy, std::ios::binary) << bytes;
        EXPECT_TRUE(senc_iterator_test::SencToolSucceeds({"cellfile", Utf8(*hostile), copy.string()}));
    }
    static void TearDownTestSuite()
    {
        delete harbour;
        delete hostile;
        harbour = hostile = nullptr;
    }
    void SetUp() override
    {
        ComObjectsTest::SetUp();
        dataHome = fs::path(testing::TempDir()) / ("qv_com_htmlgenerator_home_" + std::to_string(::getpid()));
        fs::remove_all(dataHome);
        fs::create_directories(dataHome);
        home = std::make_unique<pagestest::CEnvironment>("XDG_DATA_HOME", dataHome.string());
        library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
        ASSERT_EQ(library->Construct(), S_OK);
    }
    void TearDown() override
    {
        library.Reset();
        ComObjectsTest::TearDown();
        home.reset();
        fs::remove_all(dataHome);
    }

    static std::string Utf8(const sencstatetest::CTestSenc& senc) { return plat::text::ToUtf8(senc.Folder().AsString()); }

    CComPtr<IS57Manager> OpenManager(const sencstatetest::CTestSenc& senc)
    {
        CComPtr<IS57Manager> manager = Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager);
        EXPECT_EQ(manager->OpenSenc(library.Get(), CComBSTR(senc.Folder().AsString())), S_OK);
        return manager;
    }
    static CComPtr<IPixelPoint> Pixel(float x, float y)
    {
        CComPtr<IPixelPoint> point = Make<IPixelPoint>(L"ChartCom.PixelPoint", IID_IPixelPoint);
        point->put_X(x);
        point->put_Y(y);
        return point;
    }
    static CComPtr<IGeoPoint> Geo(double lat, double lon)
    {
        CComPtr<IGeoPoint> point = Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint);
        point->put_Lat(lat);
        point->put_Lon(lon);
        return point;
    }
    // 800 x 600 about the light at 1:8000.
    static CComPtr<IS57Draw> HarbourDraw(IS57Manager& manager)
    {
        CComPtr<IS57Draw> draw = Make<IS57Draw>(L"ChartCom.S57Draw", IID_IS57Draw);
        EXPECT_EQ(draw->SetManager(&manager), S_OK);
        CComPtr<IPixelSize> size = Make<IPixelSize>(L"ChartCom.PixelSize", IID_IPixelSize);
        size->put_Width(800);
        size->put_Height(600);
        EXPECT_EQ(draw->SetSize(size.Get()), S_OK);
        EXPECT_EQ(draw->SetDisplayScale(8000, nullptr), S_OK);
        VARIANT_BOOL moved = VARIANT_FALSE;
        EXPECT_EQ(draw->SetPosition(Geo(kLightLat + 0.001, kLightLon + 0.001).Get(), nullptr, &moved), S_OK);
        return draw;
    }
    // The pixel of a position in the draw's view, through its GeoPix.
    static CComPtr<IPixelPoint> PixelOf(IS57Draw& draw, double lat, double lon)
    {
        CComPtr<IGeoPix> view;
        EXPECT_EQ(draw.get_GeoPix(&view), S_OK);
        CComPtr<IPixelPoint> pixel;
        EXPECT_EQ(view->Point(Geo(lat, lon).Get(), &pixel), S_OK);
        return pixel;
    }
    static CComPtr<IHTMLGenerator> MakeGenerator()
    {
        return Make<IHTMLGenerator>(L"ChartCom.HTMLGenerator", IID_IHTMLGenerator);
    }
    static chartcom::CHTMLGenerator& Impl(IHTMLGenerator& generator)
    {
        return *atlx::Resolve<chartcom::CHTMLGenerator>(&generator);
    }
    static s57::CHtmlPresentation& Pages(IHTMLGenerator& generator)
    {
        return Impl(generator).Processor()->Presentation();
    }
    static std::wstring Page(IHTMLGenerator& generator, const std::wstring& url)
    {
        CComBSTR html;
        EXPECT_EQ(generator.HTML(CComBSTR(url), &html), S_OK) << Narrow(TakeError().description);
        return html.Text();
    }
    // The picked record of the feature, searched through the slaves.
    static const s57::CHtmlPresentation::SFeatureNode* Record(IHTMLGenerator& generator, uint32_t fidn)
    {
        std::vector<const s57::CHtmlPresentation::SFeatureNode*> stack;
        for (const auto& node : Pages(generator).GetFeatures())
            stack.push_back(&node);
        while (!stack.empty()) {
            const auto* node = stack.back();
            stack.pop_back();
            if (node->identifier.foid.fidn == fidn)
                return node;
            for (const auto& slave : node->slaves)
                stack.push_back(&slave);
        }
        return nullptr;
    }

    static sencstatetest::CTestSenc* harbour;
    static sencstatetest::CTestSenc* hostile;
    fs::path dataHome;
    std::unique_ptr<pagestest::CEnvironment> home;
    CComPtr<ILibrary> library;
};

sencstatetest::CTestSenc* ComHTMLGenerator::harbour = nullptr;
sencstatetest::CTestSenc* ComHTMLGenerator::hostile = nullptr;

TEST_F(ComHTMLGenerator, RefusesPagesAndEventsBeforeAPickAndNullArguments)
{
    CComPtr<IHTMLGenerator> generator = MakeGenerator();
    CComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(generator->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(support.Out())), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IHTMLGenerator), S_OK);

    HTMLAction action = SHA_GoForward;
    CComBSTR html;
    CComPtr<IS57Manager> manager = OpenManager(*harbour);
    CComPtr<IS57Draw> draw = HarbourDraw(*manager.Get());
    const struct {
        const char* call;
        std::function<HRESULT()> run;
        const wchar_t* text;
    } refusals[] = {
        {"ProcessEvent", [&] { return generator->ProcessEvent(CComBSTR(L"gohome"), &action); },
         L"Do S57PropertiesAtPoint first"},
        {"HTML", [&] { return generator->HTML(CComBSTR(L"home"), &html); }, L"Do S57PropertiesAtPoint first"},
        {"no draw object", [&] { return generator->S57PropertiesAtPoint(nullptr, Pixel(1, 1).Get()); },
         L"Null S57Draw parameter"},
        {"no pixel", [&] { return generator->S57PropertiesAtPoint(draw.Get(), nullptr); },
         L"Null PixelPoint parameter"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.call);
        TakeError();
        EXPECT_EQ(refusal.run(), E_INVALIDARG);
        const SError e = TakeError();
        EXPECT_TRUE(e.present);
        EXPECT_EQ(e.description, refusal.text);
        EXPECT_EQ(e.source, L"ChartCom.HTMLGenerator.3");
        EXPECT_TRUE(e.namesInterface);
    }
    EXPECT_EQ(action, SHA_GoForward);
    EXPECT_EQ(static_cast<BSTR>(html), nullptr);
    EXPECT_EQ(generator->HTML(CComBSTR(L"home"), nullptr), E_INVALIDARG);
    EXPECT_TRUE(TakeError().present) << "a null out pointer is reported too";
    EXPECT_EQ(Impl(*generator.Get()).Processor(), nullptr);
}

TEST_F(ComHTMLGenerator, APickAtALightShowsItsBeaconItsDescriptionAndItsRhythm)
{
    CComPtr<IS57Manager> manager = OpenManager(*harbour);
    CComPtr<IS57Draw> draw = HarbourDraw(*manager.Get());
    CComPtr<IHTMLGenerator> generator = MakeGenerator();
    ASSERT_EQ(generator->S57PropertiesAtPoint(draw.Get(), PixelOf(*draw.Get(), kLightLat, kLightLon).Get()), S_OK)
        << Narrow(TakeError().description);

    const std::wstring front = Page(*generator.Get(), L"home");
    EXPECT_NE(front.find(plat::text::FromUtf8(kBeaconName)), std::wstring::npos) << Narrow(front);
    const auto* light = Record(*generator.Get(), kLightFidn);
    const auto* beacon = Record(*generator.Get(), kBeaconFidn);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(beacon, nullptr);
    EXPECT_NE(front.find(s57::NodeArgument(*light, L"")), std::wstring::npos) << "the front page links the light";

    const s57::CFeature* feature = Pages(*generator.Get()).FindRecordFeature(*light);
    ASSERT_NE(feature, nullptr);
    std::wstring description = s57::CLightPolicy().Describe(*feature).at(0).first;
    ASSERT_EQ(description, L"Fl G 4.0s") << "flashing (LITCHR 2), green (COLOUR 4), period 4 s";
    for (size_t at = description.find(L' '); at != std::wstring::npos; at = description.find(L' ', at))
        description.replace(at, 1, L"&nbsp;");
    // The front page describes the beacon with its light: the chart's
    // words and the rhythm picture.
    EXPECT_NE(front.find(description), std::wstring::npos) << Narrow(front);
    const std::string picture = ImageFile(front);
    ASSERT_FALSE(picture.empty()) << Narrow(front);
    EXPECT_TRUE(fs::is_regular_file(picture)) << picture;

    // The pick's own values: its position is the pixel's.
    pvc::CGeoPos expected;
    ASSERT_TRUE(atlx::Resolve<chartcom::CS57Draw>(draw.Get())
                    ->ViewMapping()
                    .PixelToGeoPos(expected, plat::gdi::PointF{11, 20}));
    ASSERT_EQ(generator->S57PropertiesAtPoint(draw.Get(), Pixel(10.5f, 20.4f).Get()), S_OK);
    EXPECT_EQ(Pages(*generator.Get()).GetPosition(), pvc::CGeoPoint::FromPos(expected)) << "(10.5, 20.4) is (11, 20)";
    EXPECT_FALSE(fs::exists(picture)) << "a new pick deletes the pictures of the last";
}

TEST_F(ComHTMLGenerator, APixelOffTheSurfaceKeepsThePagesAndOpenWaterShowsItsAreas)
{
    CComPtr<IS57Manager> manager = OpenManager(*harbour);
    CComPtr<IS57Draw> draw = HarbourDraw(*manager.Get());
    CComPtr<IHTMLGenerator> generator = MakeGenerator();
    ASSERT_EQ(generator->S57PropertiesAtPoint(draw.Get(), PixelOf(*draw.Get(), kLightLat, kLightLon).Get()), S_OK);
    const std::wstring front = Page(*generator.Get(), L"home");

    // -0.4 is the surface's first column, -0.5 the one before it.
    ASSERT_EQ(generator->S57PropertiesAtPoint(draw.Get(), Pixel(-0.4f, 5).Get()), S_OK);
    ASSERT_EQ(generator->S57PropertiesAtPoint(draw.Get(), PixelOf(*draw.Get(), kLightLat, kLightLon).Get()), S_OK);
    const struct {
        float x, y;
    } outside[] = {{-0.5f, 5}, {5, -0.5f}, {800.5f, 5}, {5000, 5000}};
    for (const auto& p : outside) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        const auto pick = Pages(*generator.Get()).GetPickTime();
        EXPECT_EQ(generator->S57PropertiesAtPoint(draw.Get(), Pixel(p.x, p.y).Get()), E_INVALIDARG);
        EXPECT_EQ(TakeError().description, L"PixelPoint not on drawing surface");
        EXPECT_EQ(Pages(*generator.Get()).GetPickTime(), pick) << "the pick stays";
        EXPECT_NE(Record(*generator.Get(), kLightFidn), nullptr);
    }
    const std::wstring again = Page(*generator.Get(), L"home");
    EXPECT_NE(again.find(plat::text::FromUtf8(kBeaconName)), std::wstring::npos) << Narrow(again);

    VARIANT_BOOL moved = VARIANT_FALSE;
    ASSERT_EQ(draw->SetPosition(Geo(kWaterLat, kWaterLon).Get(), nullptr, &moved), S_OK);
    ASSERT_EQ(generator->S57PropertiesAtPoint(draw.Get(), PixelOf(*draw.Get(), kWaterLat, kWaterLon).Get()), S_OK);
    EXPECT_EQ(Record(*generator.Get(), kLightFidn), nullptr);
    bool depthArea = false;
    for (const auto& node : Pages(*generator.Get()).GetFeatures()) {
        const s57::CFeature* feature = Pages(*generator.Get()).FindRecordFeature(node);
        depthArea |= feature && feature->ObjectCode() == 42; // DEPARE
    }
    EXPECT_TRUE(depthArea);
    // DRVAL1 36.5 as GDAL reads it (see ComS57DrawTest).
    EXPECT_NE(Page(*generator.Get(), L"home").find(L"<b>Depth</b></a> between <a href='clickevent:attr:87,1'>36.5&nbsp;m</a>"),
              std::wstring::npos);
}

TEST_F(ComHTMLGenerator, EventsAnswerWhatTheClientDoesNext)
{
    CComPtr<IS57Manager> manager = OpenManager(*harbour);
    CComPtr<IS57Draw> draw = HarbourDraw(*manager.Get());
    CComPtr<IHTMLGenerator> generator = MakeGenerator();
    ASSERT_EQ(generator->S57PropertiesAtPoint(draw.Get(), PixelOf(*draw.Get(), kLightLat, kLightLon).Get()), S_OK);
    const auto* light = Record(*generator.Get(), kLightFidn);
    ASSERT_NE(light, nullptr);
    const std::wstring argument = s57::NodeArgument(*light, L"");

    // A fake desktop opener records what it is asked to open.
    const fs::path bin = dataHome / "bin";
    fs::create_directories(bin);
    const fs::path opens = dataHome / "opens.log";
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opens.string() << "'\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    pagestest::CEnvironment fakeOpener("PATH", bin.string() + ":" + (path ? path : ""));

    const struct {
        std::wstring event;
        HTMLAction action;
    } events[] = {
        {L"gohome", SHA_GoHome},
        {L"goback", SHA_GoBack},
        {L"highlight:" + argument, SHA_UpdatePages},
        {L"unhighlight:", SHA_UpdatePages},
        {L"morefeatures:" + argument, SHA_UpdatePagesAndReloadCurrentPage},
        {L"fewerfeatures:" + argument, SHA_UpdatePagesAndReloadCurrentPage},
        {L"showinvisible:1", SHA_UpdatePagesAndGoHome},
        {L"showinvisible:0", SHA_UpdatePagesAndGoHome},
        {L"https://example.org/", SHA_MightBeUrl},
        {L"gotos57:1,2,3,4", SHA_DoNothing},
        {L"shellexecute:/bin/sh", SHA_DoNothing},
        {L"shellexecute:" + s57::NodeArgument(*light, L"../../../../etc/passwd"), SHA_DoNothing},
        {L"", SHA_MightBeUrl},
    };
    for (const auto& e : events) {
        SCOPED_TRACE(Narrow(e.event));
        HTMLAction action = SHA_GoForward;
        ASSERT_EQ(generator->ProcessEvent(CComBSTR(e.event), &action), S_OK);
        EXPECT_EQ(action, e.action);
    }
    HTMLAction action = SHA_GoForward;
    ASSERT_EQ(generator->ProcessEvent(nullptr, &action), S_OK);
    EXPECT_EQ(action, SHA_MightBeUrl) << "a null BSTR is the empty text";
    EXPECT_EQ(generator->ProcessEvent(CComBSTR(L"gohome"), nullptr), E_POINTER);
    EXPECT_FALSE(fs::exists(opens)) << "no link opened a file";

    CComBSTR html;
    ASSERT_EQ(generator->HTML(nullptr, &html), S_OK);
    CComBSTR empty;
    ASSERT_EQ(generator->HTML(CComBSTR(L""), &empty), S_OK);
    EXPECT_EQ(html.Text(), empty.Text());
}

TEST_F(ComHTMLGenerator, PagesWriteNauticalMilesMetresWholeDegreesAndTheSecondsFormat)
{
    CComPtr<IS57Manager> manager = OpenManager(*harbour);
    CComPtr<IS57Draw> draw = HarbourDraw(*manager.Get());
    CComPtr<IHTMLGenerator> generator = MakeGenerator();
    ASSERT_EQ(generator->S57PropertiesAtPoint(draw.Get(), PixelOf(*draw.Get(), kLightLat, kLightLon).Get()), S_OK);
    const s57::CHtmlPresentation& pages = Pages(*generator.Get());

    ASSERT_TRUE(pages.DistanceFormats());
    EXPECT_EQ(pages.DistanceFormats()->Current()->Unit(), pvc::DistanceUnits::NauticalMiles);
    for (const pvc::DistanceUnit unit :
         {pvc::DistanceUnits::NauticalMiles, pvc::DistanceUnits::StatuteMiles, pvc::DistanceUnits::Kilometres})
        EXPECT_EQ(pages.DistanceFormats()->Formatter(unit)->Unit(), unit);
    ASSERT_TRUE(pages.HeightFormats());
    EXPECT_EQ(pages.HeightFormats()->Current()->Unit(), pvc::DistanceUnits::Metres);
    EXPECT_EQ(pages.HeightFormats()->Formatter(pvc::DistanceUnits::Feet)->Unit(), pvc::DistanceUnits::Feet);
    std::wstring text;
    EXPECT_EQ(pages.DistanceFormats()->Current()->Format(text, 1852.0 * 2.5), L"2.5 nM");
    EXPECT_EQ(pages.HeightFormats()->Current()->Format(text, 13.4), L"13.4 m");

    ASSERT_TRUE(pages.SectorBearingFormats());
    const auto* bearing = dynamic_cast<const pvcui::CBrgFmtAbsSeconds*>(pages.SectorBearingFormats()->Current());
    ASSERT_NE(bearing, nullptr);
    EXPECT_EQ(bearing->StepSeconds(), 3600) << "whole degrees";
    EXPECT_EQ(pages.SectorBearingFormats()->Formatter(0, pvc::AngleUnits::Mils)->Name(),
              pvcui::CBrgFmtAbsMils(0).Name());

    ASSERT_TRUE(pages.PositionFormats());
    EXPECT_EQ(pages.PositionFormats()->GetCurrentFormatIndex(), 2);
    const std::vector<pvcui::CLatLonFormatterDB::Entry> geodetic = pvcui::MakeGeodeticFormatters(false, false);
    ASSERT_EQ(geodetic.size(), 6u);
    for (const auto& [number, format] : geodetic)
        EXPECT_EQ(pages.PositionFormats()->GetFormatter(number)->Name(), format->Name()) << number;
    EXPECT_TRUE(pages.DateTimeFormats());
}

TEST_F(ComHTMLGenerator, ReleasingTheGeneratorRemovesItsPictures)
{
    CComPtr<IS57Manager> manager = OpenManager(*harbour);
    CComPtr<IS57Draw> draw = HarbourDraw(*manager.Get());
    const std::set<std::string> before = FilesBelow(dataHome);
    CComPtr<IHTMLGenerator> generator = MakeGenerator();
    ASSERT_EQ(generator->S57PropertiesAtPoint(draw.Get(), PixelOf(*draw.Get(), kLightLat, kLightLon).Get()), S_OK);
    const auto* light = Record(*generator.Get(), kLightFidn);
    ASSERT_NE(light, nullptr);
    const std::string picture = ImageFile(Page(*generator.Get(), L"home"));
    ASSERT_TRUE(fs::is_regular_file(picture)) << picture;
    EXPECT_GT(FilesBelow(dataHome).size(), before.size());
    generator.Reset();
    EXPECT_EQ(FilesBelow(dataHome), before);
}

TEST_F(ComHTMLGenerator, AChartNameWithMarkupReachesThePagesEscaped)
{
    CComPtr<IS57Manager> manager = OpenManager(*hostile);
    CComPtr<IS57Draw> draw = HarbourDraw(*manager.Get());
    CComPtr<IHTMLGenerator> generator = MakeGenerator();
    ASSERT_EQ(generator->S57PropertiesAtPoint(draw.Get(), PixelOf(*draw.Get(), kLightLat, kLightLon).Get()), S_OK);
    const auto* beacon = Record(*generator.Get(), kBeaconFidn);
    ASSERT_NE(beacon, nullptr);
    for (const std::wstring& url : {std::wstring(L"home"), L"feature:" + s57::NodeArgument(*beacon, L"")}) {
        const std::wstring page = Page(*generator.Get(), url);
        EXPECT_NE(page.find(L"&lt;script&gt;abc&lt;/script&gt;"), std::wstring::npos) << Narrow(page);
        EXPECT_EQ(page.find(L"<script>abc"), std::wstring::npos) << Narrow(page);
    }
}

} // namespace com_html_generator_test
