// RouteCheck as a client reaches it: made by its ProgID with the GeoPoints
// and the S-57 manager, its refusals (E_FAIL without error information), the
// legs it answers and the answer's layout; on the sample SENC the answer of
// each line kind equals the SENC's route checker for the same legs, and one
// route's answer is kept as a fixture; through a stand-in checker the texts
// of areas, depths and positions and the report of a failure; a cell file
// cut short after the SENC opened is checked without.
#include "com/GeoPoint.h"
#include "com/RouteCheck.h"
#include "com/S57Manager.h"

#include "senc/CategoryRules.h"
#include "senc/RouteCheck.h"
#include "senc/Senc.h"

#include <ChartCom64.h>
#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/com/ComPtr.h>
#include <plat/com/ErrorInfo.h>
#include <plat/com/Variant.h>
#include <plat/Text.h>
#include <s57/store/SencFolderName.h>

#include <gtest/gtest.h>

#include "ComTestSupport.h"
#include "RouteCheckTestSupport.h"
#include "SampleSencCellTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace com_route_check_test {

using namespace plat::com;

// Latitude and longitude of the waypoints.
using Waypoints = std::vector<std::pair<double, double>>;

const Waypoints kHarbourRoute = {{20.78, -156.684}, {20.90, -156.684}, {20.90, -156.69}};
const Waypoints kDateLineRoute = {{0.0, 176.0}, {0.0, -179.0}};

std::wstring TakeText(BSTR text)
{
    const std::wstring value = text ? FromBstr(text) : std::wstring();
    SysFreeString(text);
    return value;
}

size_t Count(const std::wstring& text, const std::wstring& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// What the SENC's own checker gives for the route.
std::vector<std::vector<s57::SRouteArea>> CheckerAreas(s57::CSenc& senc, const Waypoints& route, bool rhumb,
                                                       double contour, double distance)
{
    s57::CRouteChecker checker(senc, contour, distance);
    std::vector<std::vector<s57::SRouteArea>> legs;
    for (size_t k = 0; k + 1 < route.size(); ++k) {
        checker.CheckLeg(route_check_test::Leg({route[k].first, route[k].second},
                                               {route[k + 1].first, route[k + 1].second}, rhumb));
        legs.push_back(checker.MakeAreas());
    }
    return legs;
}

const std::wstring kRoot = L"<RouteCheck xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           L"xsi:noNamespaceSchemaLocation=\"http://www.example.com/schemas/routecheck.xsd\">\n";

class ComRouteCheck : public com_test_support::ComObjectsTest {
protected:
    static CComPtr<IRouteCheck> MakeRouteCheck() { return Make<IRouteCheck>(L"ChartCom.RouteCheck", IID_IRouteCheck); }
    static CComPtr<IS57Manager> MakeManager() { return Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager); }
    static CComPtr<IGeoPoints> MakePoints(const Waypoints& route)
    {
        CComPtr<IGeoPoints> points = Make<IGeoPoints>(L"ChartCom.GeoPoints", IID_IGeoPoints);
        for (const auto& [lat, lon] : route)
            EXPECT_EQ(points->AddLatLon(lat, lon), S_OK);
        return points;
    }
    static CComPtr<ILibrary> MakeLibrary()
    {
        CComPtr<ILibrary> library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
        EXPECT_EQ(library->Construct(), S_OK);
        return library;
    }
    // The answer; empty when the check fails.
    static std::wstring Answer(IRouteCheck& route, IGeoPoints* points, GeoLineType type, IS57Manager* manager,
                               double contour = 10.0, double distance = 300.0)
    {
        BSTR xml = nullptr;
        const HRESULT hr = route.Check(points, type, contour, distance, manager, &xml);
        EXPECT_EQ(hr, S_OK);
        return TakeText(xml);
    }
};

TEST_F(ComRouteCheck, RefusalsGiveEFailWithTheirReasonAndNoAnswer)
{
    CComPtr<IRouteCheck> route = MakeRouteCheck();
    CComPtr<IS57Manager> manager = MakeManager();
    CComPtr<IGeoPoints> two = MakePoints({{1, 1}, {1, 1.01}});
    struct Case {
        const char* what;
        IGeoPoints* points;
        GeoLineType type;
        IS57Manager* manager;
    };
    CComPtr<IGeoPoints> none = MakePoints({});
    CComPtr<IGeoPoints> one = MakePoints({{1, 1}});
    const Case cases[] = {
        {"null GeoPoints", nullptr, GL_GreatCircle, manager.Get()},
        {"null manager", two.Get(), GL_GreatCircle, nullptr},
        {"no waypoints", none.Get(), GL_GreatCircle, manager.Get()},
        {"one waypoint", one.Get(), GL_Rhumb, manager.Get()},
        {"line type 2", two.Get(), static_cast<GeoLineType>(2), manager.Get()},
    };
    for (const Case& c : cases) {
        BSTR xml = nullptr;
        EXPECT_EQ(route->Check(c.points, c.type, 10.0, 100.0, c.manager, &xml), E_FAIL) << c.what;
        const std::optional<CErrorInfo> info = GetErrorInfo();
        ASSERT_TRUE(info) << c.what;
        EXPECT_EQ(info->source, L"ChartCom.RouteCheck.3") << c.what;
        EXPECT_FALSE(info->description.empty()) << c.what;
        EXPECT_EQ(xml, nullptr) << c.what;
    }
}

TEST_F(ComRouteCheck, OneLegPerPairOfWaypointsWithoutADeclaration)
{
    CComPtr<IRouteCheck> route = MakeRouteCheck();
    CComPtr<IS57Manager> manager = MakeManager();
    // A leg of no length meets nothing.
    CComPtr<IGeoPoints> same = MakePoints({{50.5, -1.5}, {50.5, -1.5}});
    EXPECT_EQ(Answer(*route.Get(), same.Get(), GL_GreatCircle, manager.Get()),
              kRoot + L"  <RouteLegs>\n    <RouteLeg>\n      <Index>0</Index>\n      <Areas />\n    </RouteLeg>\n"
                      L"  </RouteLegs>\n</RouteCheck>\n");

    // No SENC open: each leg is one stretch without data.
    CComPtr<IGeoPoints> four = MakePoints({{50.5, -1.5}, {50.51, -1.5}, {50.51, -1.49}, {50.5, -1.49}});
    const std::wstring answer = Answer(*route.Get(), four.Get(), GL_Rhumb, manager.Get());
    EXPECT_EQ(Count(answer, L"<RouteLeg>"), 3u);
    for (const wchar_t* index : {L"<Index>0</Index>", L"<Index>1</Index>", L"<Index>2</Index>"})
        EXPECT_EQ(Count(answer, index), 1u) << plat::text::ToUtf8(index);
    EXPECT_EQ(Count(answer, L"<AreaType>NoData</AreaType>"), 3u);
    EXPECT_NE(answer.find(L"<Start>50.510000 -1.500000</Start>\n              <End>50.510000 -1.490000</End>"),
              std::wstring::npos)
        << plat::text::ToUtf8(answer);
    EXPECT_EQ(answer.rfind(kRoot, 0), 0u) << "the root first, no declaration";
}

TEST_F(ComRouteCheck, ACellCutShortAfterTheOpenIsCheckedWithout)
{
    route_check_test::CWrittenSenc written("qv_com_routecheck_cut");
    written.AddCell(L"AA4CUT", 0x0104, 50000, 10.01, 9.99, 20.01, 19.99,
                    {route_check_test::MakeBoxCoverage(10.01, 9.99, 20.01, 19.99, 1)});
    written.Store().SaveDirectory();
    // The SENC's helper points the settings elsewhere: back to the test's.
    setenv("QV_REGISTRY_USER_DIR", m_dir.c_str(), 1);
    setenv("QV_REGISTRY_MACHINE_DIR", m_dir.c_str(), 1);
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IS57Manager> manager = MakeManager();
    ASSERT_EQ(manager->OpenSenc(library.Get(), CComBSTR(written.Store().Folder().AsString())), S_OK);
    CComPtr<IRouteCheck> route = MakeRouteCheck();
    CComPtr<IGeoPoints> points = MakePoints({{10.0, 19.995}, {10.0, 20.005}});
    EXPECT_EQ(Count(Answer(*route.Get(), points.Get(), GL_GreatCircle, manager.Get()), L"NoData"), 0u);

    // Reopened, then the cell file cut before anything reads it.
    ASSERT_EQ(manager->OpenSenc(library.Get(), CComBSTR(written.Store().Folder().AsString())), S_OK);
    const std::filesystem::path cell = plat::text::ToUtf8(
        s57::GetSencCurrentFileName(written.Store().Folder(), s57::SCellIdentifier(L"AA4CUT", 0x0104)).AsString());
    std::filesystem::resize_file(cell, 64);
    const std::wstring answer = Answer(*route.Get(), points.Get(), GL_GreatCircle, manager.Get());
    EXPECT_EQ(Count(answer, L"<AreaType>NoData</AreaType>"), 1u) << plat::text::ToUtf8(answer);
    EXPECT_TRUE(env::ThreadContextTrail().empty());
}

// --- the sample SENC

class ComRouteCheckSamples : public ComRouteCheck {
protected:
    static void SetUpTestSuite() { store = sample_senc_test::NewSampleSenc("qv_com_routecheck", true, true); }
    static void TearDownTestSuite()
    {
        delete store;
        store = nullptr;
    }
    static sencstatetest::CTestSenc* store;
};

sencstatetest::CTestSenc* ComRouteCheckSamples::store = nullptr;

TEST_F(ComRouteCheckSamples, EachLineKindAnswersWhatTheSencsCheckerFinds)
{
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IS57Manager> manager = MakeManager();
    ASSERT_EQ(manager->OpenSenc(library.Get(), CComBSTR(store->Folder().AsString())), S_OK);
    s57::CSenc senc;
    senc.Open(store->Folder(), false);
    CComPtr<IRouteCheck> route = MakeRouteCheck();
    for (const Waypoints& waypoints : {kHarbourRoute, kDateLineRoute}) {
        CComPtr<IGeoPoints> points = MakePoints(waypoints);
        for (const bool rhumb : {false, true}) {
            const std::wstring answer = Answer(*route.Get(), points.Get(), rhumb ? GL_Rhumb : GL_GreatCircle,
                                               manager.Get());
            EXPECT_EQ(answer, chartcom::RouteCheckXml(CheckerAreas(senc, waypoints, rhumb, 10.0, 300.0)))
                << (rhumb ? "rhumb" : "great circle");
            EXPECT_EQ(Count(answer, L"<RouteLeg>"), waypoints.size() - 1);
        }
    }
    // The harbour route's answer as it was reviewed: shallow water, no data
    // south of the coverage, the hazards at their feet, the caution and
    // restricted areas.
    const std::filesystem::path fixture = std::filesystem::path(QV_TEST_SOURCE_DIR) / "fixtures" /
                                          "routecheck_harbour.xml";
    std::wifstream in(fixture);
    ASSERT_TRUE(in) << fixture;
    std::wstringstream golden;
    golden << in.rdbuf();
    CComPtr<IGeoPoints> harbour = MakePoints(kHarbourRoute);
    EXPECT_EQ(Answer(*route.Get(), harbour.Get(), GL_GreatCircle, manager.Get()), golden.str());
}

// --- a stand-in checker

class CStandInChecker : public s57::CRouteChecker {
public:
    CStandInChecker(s57::CSenc& senc, std::vector<s57::SRouteArea> areas, bool fails, bool foreign)
        : CRouteChecker(senc, 0.0, 0.0), m_areas(std::move(areas)), m_fails(fails), m_foreign(foreign)
    {
    }
    void CheckLeg(const std::shared_ptr<const geo::CGeoLine>&) override
    {
        if (m_foreign)
            throw std::runtime_error("out of range");
        if (m_fails)
            throw env::CExceptionUser(L"The chart could not be checked", L"a detail not shown", L"Test", 1);
    }
    std::vector<s57::SRouteArea> MakeAreas() const override { return m_areas; }

private:
    std::vector<s57::SRouteArea> m_areas;
    bool m_fails;
    bool m_foreign;
};

// The objects made in this process, so that the stand-in reaches them.
class ComRouteCheckStandIn : public ComRouteCheck {
protected:
    void SetUp() override
    {
        ComRouteCheck::SetUp();
        ASSERT_EQ(chartcom::CRouteCheck::CreateNotAggregated(nullptr, IID_IRouteCheck, m_route.Out()), S_OK);
        ASSERT_EQ(chartcom::CS57Manager::CreateNotAggregated(nullptr, IID_IS57Manager, m_manager.Out()), S_OK);
        ASSERT_EQ(chartcom::CGeoPoints::CreateNotAggregated(nullptr, IID_IGeoPoints, m_points.Out()), S_OK);
        ASSERT_EQ(m_points->AddLatLon(50.0, -1.0), S_OK);
        ASSERT_EQ(m_points->AddLatLon(50.1, -1.0), S_OK);
    }
    void TearDown() override
    {
        chartcom::SetRouteCheckerFactory({});
        m_route = nullptr;
        m_manager = nullptr;
        m_points = nullptr;
        ComRouteCheck::TearDown();
    }
    void UseStandIn(std::vector<s57::SRouteArea> areas, bool fails = false, bool foreign = false)
    {
        chartcom::SetRouteCheckerFactory([areas, fails, foreign](s57::CSenc& senc, double, double) {
            return std::make_unique<CStandInChecker>(senc, areas, fails, foreign);
        });
    }

    CComPtr<IRouteCheck> m_route;
    CComPtr<IS57Manager> m_manager;
    CComPtr<IGeoPoints> m_points;
};

TEST_F(ComRouteCheckStandIn, TextsOfTypesDepthsAndPositions)
{
    const auto at = [](double lat, double lon) { return pvc::CGeoPos(pvc::LatToUnits(lat), pvc::LonToUnits(lon)); };
    const s57::SFeatureIdentifier wreck{s57::SCellIdentifier(L"GB5X01NE", 0x0105), s57::SFoid{550, 1234, 7}};
    const s57::SFeatureIdentifier nameless{s57::SCellIdentifier(L"", 0x0105), s57::SFoid{550, 99, 1}};
    const double none = std::numeric_limits<double>::quiet_NaN();
    s57::SRouteRun point;
    point.features = {{wreck, 12.5}, {nameless, 3.0}, {wreck, 7.0}};
    point.start = point.end = at(50.123456, -1.234567);
    point.pointFeature = at(50.1234564, -1.2345);
    s57::SRouteRun stretch;
    stretch.features = {{wreck, none}};
    stretch.start = at(-0.5, 179.9999996);
    stretch.end = at(-0.25, -179.5);
    UseStandIn({{s57::NavigationalHazard, {point}}, {17, {stretch}}, {-1, {}}});
    BSTR xml = nullptr;
    ASSERT_EQ(m_route->Check(m_points.Get(), GL_GreatCircle, 10.0, 100.0, m_manager.Get(), &xml), S_OK);
    EXPECT_EQ(TakeText(xml), kRoot + LR"(  <RouteLegs>
    <RouteLeg>
      <Index>0</Index>
      <Areas>
        <Area>
          <AreaType>NavigationalHazard</AreaType>
          <Runs>
            <Run>
              <Features>
                <Feature>
                  <ID>GB5X01NE-1-550 0000001234 00007</ID>
                  <Depth>12.5</Depth>
                </Feature>
                <Feature>
                  <ID>GB5X01NE-1-550 0000001234 00007</ID>
                  <Depth>7</Depth>
                </Feature>
              </Features>
              <Start>50.123456 -1.234567</Start>
              <End>50.123456 -1.234567</End>
              <PtFeature>50.123456 -1.234500</PtFeature>
            </Run>
          </Runs>
        </Area>
        <Area>
          <AreaType>???</AreaType>
          <Runs>
            <Run>
              <Features>
                <Feature>
                  <ID>GB5X01NE-1-550 0000001234 00007</ID>
                </Feature>
              </Features>
              <Start>-0.500000 180.000000</Start>
              <End>-0.250000 -179.500000</End>
            </Run>
          </Runs>
        </Area>
        <Area>
          <AreaType>???</AreaType>
          <Runs />
        </Area>
      </Areas>
    </RouteLeg>
  </RouteLegs>
</RouteCheck>
)");
    EXPECT_EQ(chartcom::RouteCheckAreaTypeName(1), L"NoData");
    EXPECT_EQ(chartcom::RouteCheckAreaTypeName(14), L"PSSA");
    EXPECT_EQ(chartcom::RouteCheckAreaTypeName(15), L"???");
}

TEST_F(ComRouteCheckStandIn, AFailureOfTheCheckerIsReportedWithItsProblemOnly)
{
    struct Case {
        bool foreign;
        const wchar_t* text;
    };
    for (const Case& c : {Case{false, L"The chart could not be checked"}, Case{true, L"out of range"}}) {
        UseStandIn({}, true, c.foreign);
        BSTR xml = nullptr;
        EXPECT_EQ(m_route->Check(m_points.Get(), GL_Rhumb, 10.0, 100.0, m_manager.Get(), &xml), DISP_E_EXCEPTION);
        EXPECT_EQ(xml, nullptr);
        const std::optional<CErrorInfo> info = GetErrorInfo();
        ASSERT_TRUE(info.has_value());
        EXPECT_NE(info->description.find(c.text), std::wstring::npos) << plat::text::ToUtf8(info->description);
        if (!c.foreign) {
            EXPECT_EQ(info->description, c.text) << "the problem alone";
        }
        EXPECT_EQ(info->source, L"ChartCom.RouteCheck.3");
        EXPECT_TRUE(SameGuid(info->guid, IID_NULL));
        EXPECT_TRUE(env::ThreadContextTrail().empty());
    }
    // A waypoint without a position is refused before anything is checked.
    BSTR xml = nullptr;
    CComPtr<IGeoPoint> nowhere;
    ASSERT_EQ(chartcom::CGeoPoint::CreateNotAggregated(nullptr, IID_IGeoPoint, nowhere.Out()), S_OK);
    ASSERT_EQ(m_points->Add(nowhere.Get()), S_OK);
    EXPECT_EQ(m_route->Check(m_points.Get(), GL_Rhumb, 10.0, 100.0, m_manager.Get(), &xml), E_INVALIDARG);
    EXPECT_EQ(xml, nullptr);
}

} // namespace com_route_check_test
