// The built-in grid formats the system offers: the twelve national grids
// (British, Irish and North African), each with whether the formatter
// database may choose it by position, and the twenty universal grids (UTM
// and MGRS on five ellipsoids, plain and with the next-zone rule). The UTM
// grids show the central meridian instead of zone and band when the setting
// "Show UTM Central Meridian" of the section "Grids" says so (default on;
// the value read is written back at once).
#pragma once

#include <pvcui/LatLonFormatter.h>

#include <memory>
#include <utility>
#include <vector>

namespace dag {

using NationalGridList = std::vector<std::pair<std::shared_ptr<pvcui::CLatLonFormatter>, bool>>;
using UniversalGridList = std::vector<std::shared_ptr<pvcui::CLatLonFormatter>>;

NationalGridList GetNationalGrids();
UniversalGridList GetUtmGrids();
// The universal grids with the central-meridian display given.
UniversalGridList GetUtmGrids(bool showCentralMeridian);

} // namespace dag
