// The land, lake and river features of the NOAA cell US4MD81M as a
// shoreline file of product 25 at levels 4 to 6, built from the fixture
// that scripts/gen_us4md81m_shoreline exported with ogr2ogr. Shared by the
// drawing tests and the demonstration.
#pragma once

#include <qvtest/cvc/ShorelineWriter.h>

#include <qvtest/Gzip.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace cvctest {

using qvtest::ReadGzipFile;

inline std::vector<pvc::CGeoPos> ReadRun(std::istream& in)
{
    size_t count = 0;
    in >> count;
    std::vector<pvc::CGeoPos> run;
    int64_t lat = 0, lon = 0;
    for (size_t i = 0; i < count; ++i) {
        int64_t a = 0, b = 0;
        in >> a >> b;
        lat += a;
        lon += b;
        run.emplace_back(int32_t(lat), int32_t(lon));
    }
    return run;
}

// The fixture's features in file order.
inline std::vector<SShorelineFeature> Us4md81mFeatures(const std::string& fixture)
{
    std::istringstream in(ReadGzipFile(fixture));
    std::vector<SShorelineFeature> result;
    std::string kind;
    while (in >> kind) {
        if (kind == "#") {
            std::getline(in, kind);
            continue;
        }
        SShorelineFeature f;
        size_t rings = 1;
        in >> f.objectClass >> f.fidn;
        if (kind == "A")
            in >> rings;
        f.primitive = kind == "A" ? 3 : 2;
        for (size_t r = 0; r < rings; ++r)
            f.runs.push_back(ReadRun(in));
        result.push_back(std::move(f));
    }
    return result;
}

// Every step-th position, at least four of a ring and both ends of a line.
inline std::vector<pvc::CGeoPos> Thin(const std::vector<pvc::CGeoPos>& run, size_t step, bool ring)
{
    if (ring)
        step = std::max<size_t>(1, std::min(step, run.size() / 4));
    std::vector<pvc::CGeoPos> out;
    for (size_t i = 0; i < run.size(); i += step)
        out.push_back(run[i]);
    if (!ring && out.back() != run.back())
        out.push_back(run.back());
    return out;
}

// Level 6 at full detail in four cells of 16-bit positions (features go to
// the cell of their first position's quadrant), level 5 every 4th position
// in one cell of full positions, level 4 every 16th in 16-bit positions.
inline std::vector<SShorelineSet> Us4md81mSets(const std::vector<SShorelineFeature>& features)
{
    int64_t latSum = 0, lonSum = 0;
    for (const auto& f : features) {
        latSum += f.runs.front().front().lat;
        lonSum += f.runs.front().front().lon;
    }
    const int32_t midLat = int32_t(latSum / int64_t(features.size())), midLon = int32_t(lonSum / int64_t(features.size()));
    SShorelineSet fine{25 | (6u << 16), std::vector<SShorelineCell>(4)};
    for (auto& cell : fine.cells)
        cell.encoding = 2;
    SShorelineSet medium{25 | (5u << 16), {SShorelineCell{{}, 1, {}}}};
    SShorelineSet coarse{25 | (4u << 16), {SShorelineCell{{}, 2, {}}}};
    for (const auto& f : features) {
        const pvc::CGeoPos& p = f.runs.front().front();
        fine.cells[(p.lat >= midLat ? 2 : 0) + (p.lon >= midLon ? 1 : 0)].features.push_back(f);
        for (auto [set, step] : {std::pair{&medium, size_t(4)}, std::pair{&coarse, size_t(16)}}) {
            SShorelineFeature thin = f;
            for (auto& run : thin.runs)
                run = Thin(run, step, f.primitive == 3);
            set->cells.front().features.push_back(thin);
        }
    }
    return {coarse, medium, fine};
}

} // namespace cvctest
