/*
 * Checks each leg of a route against a manager's SENC and writes the areas met as XML. Check
 * validates its arguments, gets one checker from MakeRouteChecker, runs it leg by leg and passes
 * the collected areas to RouteCheckXml, which nests legs, areas, runs and features. The checker
 * factory is the state shared between calls, and it is read and replaced under one lock.
 */
#include "com/RouteCheck.h"

#include "com/GeoPoint.h"
#include "com/ReportComError.h"
#include "com/S57Features.h"
#include "com/S57Manager.h"
#include "com/FixedText.h"
#include "com/SchemaLocation.h"

#include "senc/Senc.h"

#include <env/ContextScope.h>
#include <plat/com/Variant.h>
#include <geo/GeoLine_GreatCircle.h>
#include <geo/GeoLine_Rhumb.h>
#include <qvx/XmlElement.h>
#include <xml/XmlText.h>

#include <charconv>
#include <cmath>
#include <mutex>
#include <sstream>

namespace chartcom {

using namespace plat::com;

namespace {

constexpr const wchar_t* kRouteCheckUnit = L"RouteCheck.cpp";
// Fixed line numbers given to the context scope and the guard; they do not follow edits to this
// file.
constexpr int kRouteCheckLineScope = 70;
constexpr int kRouteCheckLineGuard = 157;
constexpr wchar_t kRouteCheckScope[] = L"Checking route";

// The lock and the slot are function-local statics, so they exist from first use, even when a
// static initializer asks for them. Hold this lock whenever the slot is touched.
std::mutex& RouteCheckFactoryLock()
{
    static std::mutex lock;
    return lock;
}

RouteCheckerFactory& RouteCheckFactorySlot()
{
    static RouteCheckerFactory factory;
    return factory;
}

std::unique_ptr<s57::CRouteChecker> MakeRouteChecker(s57::CSenc& senc, double contour, double distance)
{
    // The factory is copied under the lock but called after its release, so one that itself calls
    // SetRouteCheckerFactory does not deadlock on the non-recursive mutex.
    RouteCheckerFactory factory;
    {
        std::lock_guard lock(RouteCheckFactoryLock());
        factory = RouteCheckFactorySlot();
    }
    if (factory)
        return factory(senc, contour, distance);
    return std::make_unique<s57::CRouteChecker>(senc, contour, distance);
}

// "%f %f": latitude, then longitude, in degrees.
std::wstring RouteCheckPosition(const pvc::CGeoPos& pos)
{
    return FixedText(pos.Lat(), 6) + L" " + FixedText(pos.Lon(), 6);
}

qvx::CXmlElement RouteCheckRun(const s57::SRouteRun& run)
{
    qvx::CXmlElement element(L"Run");
    qvx::CXmlElement features(L"Features");
    for (const s57::SRouteFeature& feature : run.features) {
        // A feature without a cell name is left out; its run is still written, with an empty
        // Features element if no other feature remains.
        if (feature.id.cell.name.empty())
            continue;
        qvx::CXmlElement item(L"Feature");
        item.AddChild(qvx::CXmlElement(L"ID", FeatureIdentityToText(feature.id)));
        // NaN marks a feature without a depth, and such a feature gets no Depth element. A depth
        // of 12.5 is formatted as 12.5000000000 and then trimmed to 12.5.
        if (!std::isnan(feature.depth))
            item.AddChild(qvx::CXmlElement(
                L"Depth", qvx::CXmlElement::RemoveTrailingZeros(FixedText(feature.depth, 10))));
        features.AddChild(item);
    }
    element.AddChild(features);
    element.AddChild(qvx::CXmlElement(L"Start", RouteCheckPosition(run.start)));
    element.AddChild(qvx::CXmlElement(L"End", RouteCheckPosition(run.end)));
    if (run.pointFeature)
        element.AddChild(qvx::CXmlElement(L"PtFeature", RouteCheckPosition(*run.pointFeature)));
    return element;
}

} // namespace

RouteCheckerFactory SetRouteCheckerFactory(RouteCheckerFactory factory)
{
    std::lock_guard lock(RouteCheckFactoryLock());
    // After the swap the parameter holds the previous factory, which the caller can pass back
    // later to restore it.
    std::swap(RouteCheckFactorySlot(), factory);
    return factory;
}

std::wstring RouteCheckAreaTypeName(int32_t type)
{
    // The position in this table is the type number: 0 is InsideSafetyContour and 14 is PSSA. A
    // name inserted in the middle would shift the text of every type after it.
    static const wchar_t* const kNames[] = {
        L"InsideSafetyContour", L"NoData",       L"NavigationalHazard",   L"TrafficSeparationZone",
        L"InshoreTrafficZone",  L"RestrictedArea", L"CautionArea",        L"OffshoreProductionArea",
        L"AreasToBeAvoided",    L"MilitaryPracticeArea", L"SeaPlaneLandingArea", L"SubmarineTransitLane",
        L"AnchorageArea",       L"MarineFarm",   L"PSSA",
    };
    return type >= 0 && static_cast<size_t>(type) < std::size(kNames) ? kNames[type] : L"???";
}

std::wstring RouteCheckXml(const std::vector<std::vector<s57::SRouteArea>>& legs)
{
    qvx::CXmlElement root(L"RouteCheck");
    root.AddAttribute(L"xmlns:xsi", kXmlSchemaInstance);
    root.AddAttribute(L"xsi:noNamespaceSchemaLocation", SchemaLocation(L"routecheck.xsd"));
    qvx::CXmlElement routeLegs(L"RouteLegs");
    // A leg that meets no area is still written with its Index, so the client can match each
    // RouteLeg to its pair of waypoints.
    for (size_t k = 0; k < legs.size(); ++k) {
        qvx::CXmlElement leg(L"RouteLeg");
        leg.AddChild(qvx::CXmlElement(L"Index", qvx::CXmlElement::ToText(static_cast<uint64_t>(k))));
        qvx::CXmlElement areas(L"Areas");
        for (const s57::SRouteArea& area : legs[k]) {
            qvx::CXmlElement element(L"Area");
            element.AddChild(qvx::CXmlElement(L"AreaType", RouteCheckAreaTypeName(area.type)));
            qvx::CXmlElement runs(L"Runs");
            for (const s57::SRouteRun& run : area.runs)
                runs.AddChild(RouteCheckRun(run));
            element.AddChild(runs);
            areas.AddChild(element);
        }
        leg.AddChild(areas);
        routeLegs.AddChild(leg);
    }
    root.AddChild(routeLegs);
    std::wostringstream text;
    // The setting belongs to this stream and must be made before Write for the short form of empty
    // elements to appear.
    xml::WriteEmptyElements(text) = 1;
    root.Write(text);
    return text.str();
}

HRESULT CRouteCheck::Check(IGeoPoints* geoPoints, GeoLineType lineType, double safetyContourMetres,
                           double safetyDistanceMetres, IS57Manager* manager, BSTR* xml)
{
    // All the work runs inside the guard, so no exception crosses the COM boundary. A thrown
    // failure is reported with IID_NULL and DISP_E_EXCEPTION, while a refusal below is a plain
    // return value that keeps its own code and IID_IRouteCheck.
    return GuardedComMethod(
        CLSID_RouteCheck, IID_NULL, kRouteCheckUnit, kRouteCheckLineGuard, ComErrorText::Problem, DISP_E_EXCEPTION,
        [&]() -> HRESULT {
            env::CContextScope scope(kRouteCheckScope, std::wstring(), kRouteCheckUnit, kRouteCheckLineScope);
            const auto refuse = [](const wchar_t* text, HRESULT hr) {
                return ReportComError(CLSID_RouteCheck, text, IID_IRouteCheck, hr);
            };
            if (!geoPoints)
                return refuse(L"No route was given: the GeoPoints collection is null.", E_FAIL);
            if (!manager)
                return refuse(L"No S-57 manager was given.", E_FAIL);
            // Resolve gives the SDK's own object behind the interface, or null for an object it
            // does not recognise; the null arguments have been refused by then.
            const CGeoPoints* points = atlx::Resolve<CGeoPoints>(geoPoints);
            const CS57Manager* owner = atlx::Resolve<CS57Manager>(manager);
            if (!points || !owner)
                return refuse(L"The route or the manager is not an object of this SDK.", E_INVALIDARG);
            // A local copy, so the count checked here is the count the leg loop runs on.
            const std::vector<pvc::CGeoPoint> waypoints = points->GetPositions();
            if (waypoints.size() < 2)
                return refuse(L"A route needs at least two waypoints.", E_FAIL);
            if (lineType != GL_GreatCircle && lineType != GL_Rhumb)
                return refuse(L"The line type is neither a great circle nor a rhumb line.", E_FAIL);
            // Tested after the refusals above: a null xml together with a single waypoint gives
            // E_FAIL, not E_POINTER. This return and the one for an undefined waypoint set no
            // error text.
            if (!xml)
                return E_POINTER;
            // Every waypoint is tested before the checker is made, so a bad last point costs no
            // leg checks.
            for (const pvc::CGeoPoint& waypoint : waypoints)
                if (waypoint.IsUndefined())
                    return E_INVALIDARG;
            const std::unique_ptr<s57::CRouteChecker> checker =
                MakeRouteChecker(*owner->Senc(), safetyContourMetres, safetyDistanceMetres);
            std::vector<std::vector<s57::SRouteArea>> legs;
            // Three waypoints give two legs, 0 to 1 and 1 to 2. Writing the test as k + 1 < size
            // avoids a subtraction on an unsigned size.
            for (size_t k = 0; k + 1 < waypoints.size(); ++k) {
                std::shared_ptr<const geo::CGeoLine> leg;
                if (lineType == GL_GreatCircle)
                    leg = std::make_shared<geo::CGeoLine_GreatCircle>(waypoints[k], waypoints[k + 1]);
                else
                    leg = std::make_shared<geo::CGeoLine_Rhumb>(waypoints[k], waypoints[k + 1]);
                // One checker serves all the legs, so MakeAreas has to be called right after each
                // CheckLeg, before the next leg is checked. The results are pushed in leg order,
                // which becomes the Index in the answer.
                checker->CheckLeg(leg);
                legs.push_back(checker->MakeAreas());
            }
            *xml = ToBstr(RouteCheckXml(legs));
            return S_OK;
        });
}

} // namespace chartcom
