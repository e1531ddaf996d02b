// The chart plotter's position settings object, as this program calls it:
// a component created by its class identifier, asked for its one interface
// and called by method number. The program reads the plotter's lat/lon
// format, grid choices, WGS84 switch, datum and grid states and user
// definitions (read once at start-up), and asks it for new datum
// identities. The plotter is a product of its own; on a machine without it
// no class is registered under the identifier and every creation fails.
#pragma once

#include <plat/com/Unknown.h>

#include <cstdint>

namespace geotiff {

inline constexpr plat::com::GUID CLSID_PlotterPositionSettings{
    0x7ad2b382, 0x3c0a, 0x447b, {0x9b, 0x4e, 0xe0, 0xd9, 0xcd, 0xa4, 0x2e, 0xe4}};
inline constexpr plat::com::GUID IID_IPlotterPositionSettings{
    0x53d4ac81, 0xf1b3, 0x4ac0, {0xbf, 0x43, 0x08, 0x0e, 0xc6, 0x97, 0xcb, 0xc4}};

// Every context the object may be served from.
inline constexpr uint32_t kPlotterSettingsContext = 0x17;

// Methods in slot order after those of IDispatch, numbered from 1. The
// methods this program does not call are the plotter's setters; they take
// no part here. Arrays arrive as VARIANTs holding one-dimensional SAFEARRAYs.
class IPlotterPositionSettings : public plat::com::IDispatch {
public:
    // 1: the index of the geodetic lat/lon format.
    virtual plat::com::HRESULT GetLatLonFormat(int16_t* index) = 0;
    virtual plat::com::HRESULT Setter2() = 0;
    virtual plat::com::HRESULT Setter3() = 0;
    // 4, 5: use the national, the universal grid where one exists.
    virtual plat::com::HRESULT GetUseNationalGrid(plat::com::VARIANT_BOOL* use) = 0;
    virtual plat::com::HRESULT GetUseUniversalGrid(plat::com::VARIANT_BOOL* use) = 0;
    // 6: the code of the universal grid.
    virtual plat::com::HRESULT GetUniversalGridCode(plat::com::BSTR* code) = 0;
    virtual plat::com::HRESULT Setter7() = 0;
    virtual plat::com::HRESULT Setter8() = 0;
    // 9: a new datum identity.
    virtual plat::com::HRESULT NewDatumID(int32_t* id) = 0;
    // 10: show geodetic positions on WGS84.
    virtual plat::com::HRESULT GetShowWGS84(plat::com::VARIANT_BOOL* show) = 0;
    virtual plat::com::HRESULT Setter11() = 0;
    virtual plat::com::HRESULT Setter12() = 0;
    // 13: the datum codes of state 4 and of state 0 (string arrays).
    virtual plat::com::HRESULT GetDatumStates(plat::com::VARIANT* preferred, plat::com::VARIANT* off) = 0;
    virtual plat::com::HRESULT Setter14() = 0;
    // 15: the user datums' identities (integers) and definition texts.
    virtual plat::com::HRESULT GetUserDatums(plat::com::VARIANT* ids, plat::com::VARIANT* definitions) = 0;
    virtual plat::com::HRESULT Setter16() = 0;
    // 17: the grid names of state 2 and of state 0 (string arrays).
    virtual plat::com::HRESULT GetGridStates(plat::com::VARIANT* preferred, plat::com::VARIANT* off) = 0;
    virtual plat::com::HRESULT Setter18() = 0;
    // 19: a list this program does not use, and the user grids' definition
    // texts.
    virtual plat::com::HRESULT GetUserGrids(plat::com::VARIANT* unused, plat::com::VARIANT* definitions) = 0;

protected:
    ~IPlotterPositionSettings() = default;
};

} // namespace geotiff
