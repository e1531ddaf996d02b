// The GeoPointFormatter object: the client's choice, for the whole process,
// of how positions are shown (one of six latitude/longitude formats, the
// universal grid UTM or MGRS where it is defined, a national grid where one
// covers the position). It has no state of its own: every property reads or
// writes the position formatter database of the library core, so all
// formatter objects see the same settings. Without a database (before
// ILibrary.Construct, or once the core is gone) every member answers E_FAIL
// with the library-not-initialised report.
#pragma once

#include "com/Atlx.h"

#include <ChartCom64.h>

#include <optional>
#include <string>

namespace pvc { class CGeoPoint; }

namespace chartcom {

class CGeoPointFormatter
    : public atlx::CCoClassNoIDL<CGeoPointFormatter, IGeoPointFormatter, IID_IGeoPointFormatter,
                                 CLSID_GeoPointFormatter> {
public:
    plat::com::HRESULT get_UseUniversalGrid(plat::com::VARIANT_BOOL* value) override;
    plat::com::HRESULT put_UseUniversalGrid(plat::com::VARIANT_BOOL value) override;
    plat::com::HRESULT get_UseNationalGrid(plat::com::VARIANT_BOOL* value) override;
    plat::com::HRESULT put_UseNationalGrid(plat::com::VARIANT_BOOL value) override;
    plat::com::HRESULT get_Format(LatLonFormat* value) override;
    plat::com::HRESULT put_Format(LatLonFormat value) override;
    plat::com::HRESULT get_UniversalGrid(UniversalGridType* value) override;
    plat::com::HRESULT put_UniversalGrid(UniversalGridType value) override;
};

// The database's format number of a LatLonFormat (6 for a value outside
// the enum) and back (D_DDDDDD for a number the enum does not name).
int FormatNumberOf(LatLonFormat format);
LatLonFormat LatLonFormatOf(int formatNumber);

// The text of a defined WGS84 position in the process's position settings:
// a national grid that covers it when those are on, else the universal
// grid where it is defined when that is on, else the current format; a
// position shown in a datum other than WGS84 by a format without its own
// datum is followed by the datum's name in parentheses. nullopt without a
// database.
std::optional<std::wstring> FormatPosition(const pvc::CGeoPoint& position);

} // namespace chartcom
