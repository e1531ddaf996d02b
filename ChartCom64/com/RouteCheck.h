// RouteCheck: a planned route checked against the open SENC of an S-57
// manager, answered as XML. For each leg (between waypoint k and k + 1, a
// great circle or a rhumb line) the SENC's route checker gives the areas the
// leg meets in ascending type (shallow water, no data, hazards, traffic and
// regulated areas), each with its runs along the leg and the charted
// features behind them; the answer writes them as
//
//   <RouteCheck xmlns:xsi=... xsi:noNamespaceSchemaLocation=".../schemas/routecheck.xsd">
//     <RouteLegs>
//       <RouteLeg>
//         <Index>0</Index>
//         <Areas>
//           <Area>
//             <AreaType>NavigationalHazard</AreaType>
//             <Runs>
//               <Run>
//                 <Features><Feature><ID>..</ID><Depth>12.5</Depth></Feature></Features>
//                 <Start>lat lon</Start><End>lat lon</End><PtFeature>lat lon</PtFeature>
//
// with no XML declaration, empty elements as "<Areas />", positions with
// six decimals latitude first, depths with up to ten decimals (none for a
// feature without a depth) and PtFeature only for point hits. The object
// keeps nothing between calls.
#pragma once

#include "com/Atlx.h"
#include "senc/RouteCheck.h"

#include <ChartCom64.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace s57 {
class CSenc;
}

namespace chartcom {

// Makes the checker a Check works with (SENC, safety contour depth, safety
// distance); the SENC's own unless a test puts another in its place.
using RouteCheckerFactory =
    std::function<std::unique_ptr<s57::CRouteChecker>(s57::CSenc& senc, double safetyContour, double safetyDistance)>;
// Replaces the factory (an empty one restores the SENC's own checker) and
// returns the one it replaced.
RouteCheckerFactory SetRouteCheckerFactory(RouteCheckerFactory factory);

// The texts of the area types 0 to 14; "???" for any other.
std::wstring RouteCheckAreaTypeName(int32_t type);

// The answer for the areas of each leg, in leg order.
std::wstring RouteCheckXml(const std::vector<std::vector<s57::SRouteArea>>& legs);

class CRouteCheck
    : public atlx::CCoClassIDLErrorSupport<CRouteCheck, IRouteCheck, IID_IRouteCheck, CLSID_RouteCheck> {
public:
    // E_FAIL with a sentence of the reason for a null GeoPoints or manager,
    // fewer than two waypoints or a line type other than 0 and 1;
    // E_INVALIDARG for objects of another server and for a waypoint without
    // a position; DISP_E_EXCEPTION with the problem text (source
    // "ChartCom.RouteCheck.3", GUID_NULL) when the check fails. The answer
    // is set only on S_OK.
    plat::com::HRESULT Check(IGeoPoints* geoPoints, GeoLineType lineType, double safetyContourMetres,
                             double safetyDistanceMetres, IS57Manager* manager, plat::com::BSTR* xml) override;
};

} // namespace chartcom
