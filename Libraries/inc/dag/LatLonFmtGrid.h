// The abstract projected grid: a position format whose text holds a
// northing and an easting (or a lettered reference built on them) of a map
// projection on the grid's own ellipsoid. A grid does no datum conversion; it
// only carries the code of the datum it is defined on.
//
// Conventions every grid follows: northing before easting in arguments and
// results (metres as doubles); easting group before northing group in texts;
// grid values in parts are whole metres truncated towards zero, and 0.5 is
// added on the way back (the centre of the 1 m cell). A grid that cannot
// project a point answers GridRefused for both values. The accuracy is that
// of each projection's series (see the derived grids).
//
// Definitions are kept as comma-separated settings texts (Persist); the
// archive form of a definition (SerializeSettings) is that text as one
// wide string.
#pragma once

#include <pvcui/LatLonFormatter.h>

#include <cstdint>
#include <string>

namespace qvx { class CProfileString; }

namespace dag {

// Both grid values of a point the grid cannot project.
inline constexpr double GridRefused = 2147483647.0;

// v truncated towards zero into out; false (out untouched) when v is not a
// number or lies outside the signed 32-bit range.
bool TruncateToInt32(double v, int32_t& out);
// v rounded down into out, with the same refusals.
bool FloorToInt32(double v, int32_t& out);

class CLatLonFmtGrid : public pvcui::CLatLonFormatter {
public:
    bool IsUserDefined() const override { return false; }
    // The definition as a settings text: written when write is set, else read
    // back (reading recomputes every derived value). Nothing in the base.
    virtual void Persist(qvx::CProfileString& profile, bool write);
    // The Persist text as one wide string.
    void SerializeSettings(plat::mfc::CArchive& ar, bool storing) override;

    virtual std::wstring DatumId() const = 0;
    virtual void GridFromGeo(double& northing, double& easting, const pvc::CGeoPoint& point) const = 0;
    // Leaves the point undefined for grid values the grid refuses.
    virtual void GeoFromGrid(pvc::CGeoPoint& point, double northing, double easting) const = 0;
    virtual double ScaleFactor() const = 0;
    virtual void Origin(pvc::CGeoPoint& point) const = 0;
};

// Persist of any grid of this layer (projected, UTM and MGRS, navy); false
// for a format that keeps no definition.
bool PersistFormatter(pvcui::CLatLonFormatter& format, qvx::CProfileString& profile, bool write);

// The Persist text of a grid ("" for a format without a definition), and a
// grid given its definition from such a text.
std::wstring DefinitionText(pvcui::CLatLonFormatter& format);
bool ReadDefinitionText(pvcui::CLatLonFormatter& format, const std::wstring& text);

namespace detail {
// Archive bridge used by every grid root: the definition text as a string.
void SerializeDefinition(pvcui::CLatLonFormatter& format, plat::mfc::CArchive& ar, bool storing);
} // namespace detail

} // namespace dag
