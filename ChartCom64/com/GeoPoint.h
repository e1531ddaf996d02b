// GeoPoint, the value object through which a position crosses the COM
// boundary (geodetic latitude and longitude in degrees on WGS84, stored as
// given), and GeoPoints, the ordered, modifiable collection of the point
// objects themselves (not copies: a point taken from it or handed to it is
// the object it holds). Both are creatable and cloneable.
//
// A new GeoPoint holds no position: Lat and Lon read NaN until set, and the
// texts of an undefined position are null strings. The position value of a
// point is its Lat and Lon normalised once (a latitude beyond a pole folds
// back with the longitude turned by 180 degrees, then a longitude beyond
// the 180th meridian wraps once); what is still out of range, or not a
// number, is no position.
#pragma once

#include "com/Cloneable.h"
#include "com/Collections.h"

#include <ChartCom64.h>

#include <pvc/GeoPoint.h>

#include <limits>
#include <string>
#include <vector>

namespace chartcom {

// The position value of a latitude and longitude in degrees: normalised
// once; undefined when a value is not a number or still out of range.
pvc::CGeoPoint PositionOf(double lat, double lon);
// The text with every "\r\n", then "\n", then "\r" replaced by a blank.
std::wstring LineBreaksToBlanks(std::wstring text);
// A defined position as LatLonString gives it: "lat,lon", seven decimals.
std::wstring LatLonText(const pvc::CGeoPoint& position);

class CGeoPoint : public atlx::CCoClassCloneableReg<CGeoPoint, IGeoPoint, IID_IGeoPoint, CLSID_GeoPoint> {
public:
    plat::com::HRESULT get_Lat(double* value) override;
    plat::com::HRESULT put_Lat(double value) override;
    plat::com::HRESULT get_Lon(double* value) override;
    plat::com::HRESULT put_Lon(double value) override;
    plat::com::HRESULT get_LatLonString(plat::com::BSTR* text) override;
    plat::com::HRESULT put_LatLonString(plat::com::BSTR text) override;
    plat::com::HRESULT get_FormattedPosition(plat::com::BSTR* text) override;
    plat::com::HRESULT ParseLatLon(plat::com::BSTR text) override;
    plat::com::HRESULT Copy(IGeoPoint** copy) override;
    plat::com::HRESULT ParseUTM(plat::com::BSTR text) override;
    plat::com::HRESULT ParseMGRS(plat::com::BSTR text) override;

    // The position value (undefined when Lat and Lon give none).
    pvc::CGeoPoint GetPosition() const;
    pvc::CGeoPoint ToGeoPoint() const { return GetPosition(); }
    // Lat and Lon from a position (NaN for an undefined one).
    void SetPosition(const pvc::CGeoPoint& position);
    void SetValue(const pvc::CGeoPoint& position) { SetPosition(position); }

    // A new point holding Lat and Lon, with one reference for the caller.
    static plat::com::HRESULT Create(double lat, double lon, IGeoPoint** point);

private:
    double m_lat = std::numeric_limits<double>::quiet_NaN();
    double m_lon = std::numeric_limits<double>::quiet_NaN();
};

class CGeoPoints
    : public atlx::CCoCollectionClassCloneableIDL<CGeoPoints, IGeoPoints, IID_IGeoPoints, CLSID_GeoPoints, IGeoPoint> {
public:
    plat::com::HRESULT AddLatLon(double lat, double lon) override;
    plat::com::HRESULT Copy(IGeoPoints** copy) override;

    // One position value per member, in order; a member that is not a point
    // of this server, or holds no position, gives an undefined value.
    std::vector<pvc::CGeoPoint> GetPositions() const;
    // Clears the collection, then appends a new point for each position.
    plat::com::HRESULT SetPositions(const std::vector<pvc::CGeoPoint>& positions);
    // A new collection filled by SetPositions, one reference for the caller.
    static plat::com::HRESULT CreateFromPositions(const std::vector<pvc::CGeoPoint>& positions,
                                                  IGeoPoints** points);
};

} // namespace chartcom
