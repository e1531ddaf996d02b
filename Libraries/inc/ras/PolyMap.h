// Piecewise georeferencing of a raster chart panel: polynomial pairs, each
// valid on its own rectangle, continued linearly beyond the panel's outer
// edges so that every position of the world (geographic-to-pixel map) or
// every point of the 32-bit pixel plane (pixel-to-geographic map) finds a
// pair, and the continuation joins the panel's own pairs without a step.
// The one exception is the cut meridian opposite the chart's centre, where
// the world wraps.
//
// A map is a grid: rows ordered north first (geographic) or bottom first
// (pixel), each a run of cells ordered east first or right first, each cell
// naming its block. FindBlock is two linear scans; it allocates nothing and
// answers for any input, NaN included (the last row and cell serve).
// Angles are arc-seconds, longitude first.
#pragma once

#include <ras/PolyCoefBlock.h>

#include <pvc/GeoRect.h>

#include <cstdint>
#include <vector>

namespace ras {

struct SGeoPolyCell {
    pvc::CGeoRect rect;      // 1e-7 degree
    SPolyCoefBlock block;    // geographic to pixel
};

struct SPixelPolyCell {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;       // not part of the cell
    int32_t bottom = 0;      // not part of the cell
    SPolyCoefBlock block;    // pixel to geographic
};

struct SPolyMapCell {
    double boundary;   // west (seconds) or left (pixels)
    int32_t index;     // into the blocks
    friend bool operator==(const SPolyMapCell&, const SPolyMapCell&) = default;
};

struct SPolyMapRow {
    double boundary;   // south (seconds) or top (pixels)
    std::vector<SPolyMapCell> cells;
};

// Boundary lists of the builders, sorted and thinned: a geographic value
// within 0.0001 second of the last one kept replaces it (the later value
// stays); a pixel value within 1 of the last one kept is dropped (the
// earlier stays).
std::vector<double> ThinGeoBoundaries(std::vector<double> values);
std::vector<int64_t> ThinPixelBoundaries(std::vector<int64_t> values);

class CGeoPolyMap {
public:
    // The identity map.
    CGeoPolyMap();
    static CGeoPolyMap Identity();
    // An empty vector gives the identity map.
    void Build(const std::vector<SGeoPolyCell>& cells);
    int FindBlock(double longitude, double latitude) const;
    // For pixel coordinates divided by f: every coefficient and offset / f.
    void ScaleOutput(double f);

    const std::vector<SPolyMapRow>& Rows() const { return m_rows; }
    const std::vector<SPolyCoefBlock>& Blocks() const { return m_blocks; }
    // 1e-7 degree; -180 degrees held as +180.
    int32_t GetCentreLongitude() const { return m_centreLongitude; }

private:
    std::vector<SPolyMapRow> m_rows;
    std::vector<SPolyCoefBlock> m_blocks;
    int32_t m_centreLongitude = 0;
};

class CPixelPolyMap {
public:
    static constexpr int32_t kOpen = 2147483647;

    // The identity map.
    CPixelPolyMap();
    static CPixelPolyMap Identity();
    void Build(const std::vector<SPixelPolyCell>& cells);
    int FindBlock(double x, double y) const;
    // For pixel coordinates divided by f: boundaries and origins / f, the
    // coefficients of degree d times f^d.
    void ScaleInput(double f);

    const std::vector<SPolyMapRow>& Rows() const { return m_rows; }
    const std::vector<SPolyCoefBlock>& Blocks() const { return m_blocks; }

private:
    std::vector<SPolyMapRow> m_rows;
    std::vector<SPolyCoefBlock> m_blocks;
};

} // namespace ras
