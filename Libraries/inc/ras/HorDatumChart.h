// The native horizontal datum of one raster chart panel: conversion between
// WGS84 and the chart's own datum through the chart's pixels. A WGS84
// position goes to a pixel by the panel's WGS84 geographic-to-pixel map and
// from there to a native position by the native pixel-to-geographic map (and
// the reverse way for ToWGS84), so the conversion is exactly as good as the
// chart's own two georeferencings, and a manual WGS84 shift (already applied
// to the WGS84 maps when the chart was read) moves positions with it.
//
// The validity extents are the rectangles spanned by the panel outline's
// vertices (edges are not densified); the error distance is the ground
// length of one full-resolution chart pixel. Immutable once built.
#pragma once

#include <dag/HorizontalDatum.h>
#include <pvc/Distance.h>
#include <pvc/GeoPoint.h>
#include <pvc/GeoRect.h>
#include <ras/ChartData.h>
#include <ras/PolyMap.h>

#include <cstdint>
#include <memory>

namespace ras {

class CHorDatumChart : public dag::CHorDatum {
public:
    explicit CHorDatumChart(const CChartPanelGeometry& panel);
    ~CHorDatumChart() override;

    // No ellipsoid parameters.
    bool EllipsoidDifference(double& da, double& dfE4) const override;
    pvc::CGeoPoint FromWGS84(const pvc::CGeoPoint& wgs84) const override;
    pvc::CGeoPoint ToWGS84(const pvc::CGeoPoint& local) const override;
    bool IsInExtent(const pvc::CGeoPoint& point, bool pointIsWGS84) const override;
    pvc::CDistance ErrorDistanceMetres() const override { return m_errorDistance; }
    int32_t GetKind() const override { return 0; }

    WGS84ShiftState GetWGS84ShiftState() const { return m_shiftState; }
    const pvc::CGeoRect& WGS84Extent() const { return m_wgs84Extent; }
    const pvc::CGeoRect& NativeExtent() const { return m_nativeExtent; }

private:
    CGeoPolyMap m_wgs84GeoToPixel;
    CPixelPolyMap m_wgs84PixelToGeo;
    CGeoPolyMap m_nativeGeoToPixel;
    CPixelPolyMap m_nativePixelToGeo;
    pvc::CGeoRect m_wgs84Extent;
    pvc::CGeoRect m_nativeExtent;
    pvc::CDistance m_errorDistance;
    WGS84ShiftState m_shiftState = NoShift;
};

// The datum of a panel as the draw target keeps it: plain WGS84 for a panel
// whose datum identity is WGS84, the chart-native datum otherwise.
std::shared_ptr<const dag::CHorDatum> MakePanelDatum(const CChartPanelGeometry& panel);

// The WGS84 shift state of a panel datum; ChartShift (0) for every datum
// that is not chart-native.
WGS84ShiftState DatumWGS84ShiftState(const dag::CHorDatum& datum);

} // namespace ras
