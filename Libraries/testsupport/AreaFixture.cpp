/*
 * Supplies chart areas for tests by unpacking a gzipped text file and parsing it on the first
 * call; later calls return the same static list. Each area is a header line followed by one line
 * per ring.
 */
#include <qvtest/vc/AreaFixture.h>

#include <qvtest/Gzip.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>

#ifndef QV_VC_FIXTURE_DIR
#define QV_VC_FIXTURE_DIR QV_TEST_SOURCE_DIR "/fixtures"
#endif

namespace vctest {

const std::vector<SArea>& Us4md81mAreas()
{
    static const std::vector<SArea> areas = [] {
        std::vector<SArea> result;
        std::istringstream in(qvtest::ReadGzipFile(std::string(QV_VC_FIXTURE_DIR) + "/us4md81m_areas.txt.gz"));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream head(line);
            std::string tag;
            SArea area;
            int rings = 0;
            head >> tag >> area.objectClass >> area.rcid >> rings;
            // The ring count is tested before the next line is read, so the following area's
            // header is not swallowed.
            for (int r = 0; r < rings && std::getline(in, line); ++r) {
                std::istringstream values(line);
                int count = 0;
                int64_t lat = 0, lon = 0;
                values >> count >> lat >> lon;
                // The first position is absolute and the others are differences from the one
                // before: "3 100 200 5 -5 1 1" gives (100,200), (105,195), (106,196).
                std::vector<pvc::CGeoPos> ring{{static_cast<int32_t>(lat), static_cast<int32_t>(lon)}};
                for (int k = 1; k < count; ++k) {
                    int64_t dlat = 0, dlon = 0;
                    values >> dlat >> dlon;
                    lat += dlat;
                    lon += dlon;
                    ring.emplace_back(static_cast<int32_t>(lat), static_cast<int32_t>(lon));
                }
                area.rings.push_back(std::move(ring));
            }
            result.push_back(std::move(area));
        }
        return result;
    }();
    return areas;
}

} // namespace vctest
