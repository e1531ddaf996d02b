// Real areas of the NOAA cell US4MD81M for the polygon tests and the
// splitting benchmark: the DEPARE areas with holes and the LNDARE and LAKARE
// areas, exported once with ogr2ogr (scripts/gen_us4md81m_areas).
#pragma once

#include <pvc/GeoPos.h>

#include <string>
#include <vector>

namespace vctest {

struct SArea {
    std::string objectClass;
    int rcid = 0;
    std::vector<std::vector<pvc::CGeoPos>> rings; // outer first
};

// Read once from the fixture folder (compiled in as QV_VC_FIXTURE_DIR).
const std::vector<SArea>& Us4md81mAreas();

} // namespace vctest
