// The search structures of the cut searches of the grid splitting
// (internal to vc).
#pragma once

#include <vc/Polygon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace vc {

// Vertices (by their slot in a list) bucketed in a uniform grid over their
// relative positions.
class CPolyConnGrid {
public:
    void Build(const std::vector<CPolygon::CVertex>& vertices, const std::vector<int32_t>& points)
    {
        m_cols = m_rows = 0;
        m_start.clear();
        m_slots.clear();
        if (points.empty())
            return;
        int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
        for (int32_t v : points) {
            const CPolygon::CVertex& x = vertices[static_cast<size_t>(v)];
            minX = std::min<int64_t>(minX, x.relLon);
            maxX = std::max<int64_t>(maxX, x.relLon);
            minY = std::min<int64_t>(minY, x.relLat);
            maxY = std::max<int64_t>(maxY, x.relLat);
        }
        m_x0 = double(minX);
        m_y0 = double(minY);
        m_x1 = double(maxX);
        m_y1 = double(maxY);
        const double w = m_x1 - m_x0, h = m_y1 - m_y0, n = double(points.size());
        // About one point a cell, and never more columns or rows than points.
        m_cell = std::max({std::sqrt(w * h / n), w / n, h / n, 1.0});
        m_cols = static_cast<int>(w / m_cell) + 1;
        m_rows = static_cast<int>(h / m_cell) + 1;
        std::vector<int32_t> cellOf(points.size());
        m_start.assign(static_cast<size_t>(m_cols) * static_cast<size_t>(m_rows) + 1, 0);
        for (size_t s = 0; s < points.size(); ++s) {
            const CPolygon::CVertex& x = vertices[static_cast<size_t>(points[s])];
            const int c = std::min(m_cols - 1, static_cast<int>((double(x.relLon) - m_x0) / m_cell));
            const int r = std::min(m_rows - 1, static_cast<int>((double(x.relLat) - m_y0) / m_cell));
            cellOf[s] = r * m_cols + c;
            ++m_start[static_cast<size_t>(cellOf[s]) + 1];
        }
        for (size_t c = 1; c < m_start.size(); ++c)
            m_start[c] += m_start[c - 1];
        m_slots.resize(points.size());
        std::vector<int32_t> fill(m_start.begin(), m_start.end() - 1);
        for (size_t s = 0; s < points.size(); ++s)
            m_slots[static_cast<size_t>(fill[static_cast<size_t>(cellOf[s])]++)] = static_cast<int32_t>(s);
    }

    double Cell() const { return m_cell; }

    // The largest squared distance from a position to any point, bounded
    // from above.
    double FarthestSquared(double x, double y) const
    {
        const double dx = std::max(std::abs(x - m_x0), std::abs(x - m_x1)) + 1;
        const double dy = std::max(std::abs(y - m_y0), std::abs(y - m_y1)) + 1;
        return dx * dx + dy * dy;
    }

    // Every slot whose cell meets the square of half side r around (x, y)
    // (all slots when r is infinite); the caller tests the distance.
    template <class Visit>
    void ForNear(double x, double y, double r, Visit visit) const
    {
        if (m_cols == 0)
            return;
        const auto cellIndex = [&](double v, double origin, int count) {
            const double c = std::floor((v - origin) / m_cell);
            return c < 0 ? 0 : (c >= count ? count - 1 : static_cast<int>(c));
        };
        const bool all = std::isinf(r);
        const int c0 = all ? 0 : cellIndex(x - r, m_x0, m_cols), c1 = all ? m_cols - 1 : cellIndex(x + r, m_x0, m_cols);
        const int r0 = all ? 0 : cellIndex(y - r, m_y0, m_rows), r1 = all ? m_rows - 1 : cellIndex(y + r, m_y0, m_rows);
        for (int row = r0; row <= r1; ++row) {
            const size_t base = static_cast<size_t>(row) * static_cast<size_t>(m_cols);
            for (int32_t k = m_start[base + static_cast<size_t>(c0)]; k < m_start[base + static_cast<size_t>(c1) + 1]; ++k)
                visit(m_slots[static_cast<size_t>(k)]);
        }
    }

private:
    double m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0, m_cell = 1;
    int m_cols = 0, m_rows = 0;
    std::vector<int32_t> m_start;
    std::vector<int32_t> m_slots;
};

// A pair of one round of a cut search, with its place in the visiting order.
struct CPolyConnPair {
    double distance;
    uint64_t order1;
    uint64_t order2;
    int32_t from;
    int32_t to;
};

struct CPolygon::CNearSearch {
    // Every vertex, its slot its index.
    CPolyConnGrid grid;
    double farthest = 0;
    // Vertices by label, ascending.
    std::map<int, std::vector<int32_t>> groups;
    // Per number of candidates: each candidate's place in the coarse to
    // fine order.
    std::map<size_t, std::vector<int32_t>> places;

    // A vertex's slot in the shuffled list of the component search.
    std::vector<int32_t> slotOf;
    // The lists of one search, kept from search to search.
    std::vector<CPolyConnPair> round;
    std::vector<int32_t> inside, outside;

    void Prepare(const CPolygon& polygon, const std::vector<int>& labels);
    // The grid alone.
    void PrepareGrid(const CPolygon& polygon);
    const std::vector<int32_t>& Places(size_t k);
    // As CPolygon::Shuffle. Its generator always starts from the same seed,
    // so its draws are made once by a thread and kept for every search.
    static void Shuffle(std::vector<int32_t>& values);
};

} // namespace vc
