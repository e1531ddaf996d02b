// The program's lat/lon formatter database: the chart SDK's default
// formats, grids and datums (or, given a folder of datum tables, the datums
// of those tables), brought in line with the chart plotter's position
// settings when the plotter is installed. While the database lives, every
// horizontal datum made in the process takes its identity from the plotter
// (0 when the plotter cannot give one). Without the plotter everything
// keeps the defaults, silently.
//
// Runs on the user-interface thread, inside its apartment (CoInitialize).
#pragma once

#include <dag/LatLonFormatterDB.h>

#include <plat/com/Variant.h>

#include <cstdint>
#include <string>
#include <vector>

namespace geotiff {

class CBriselLatLonFormatterDB : public dag::CLatLonFormatterDB {
public:
    // folder: a folder of datum tables, used when it exists (Unicode marks
    // in the geodetic formats then); extraFormat adds degrees and minutes
    // to five decimals. Registers the plotter as the datum identity source.
    CBriselLatLonFormatterDB(const std::wstring& folder, bool extraFormat);
    // Withdraws the identity source.
    ~CBriselLatLonFormatterDB() override;
};

// Reads the plotter's settings and applies them to the database, in the
// order format, grids, WGS84 switch, user datums, datum states, user grids,
// grid states. The first failure of the plotter ends it silently, keeping
// what was applied; a definition that does not load is thrown on.
void ApplyPlotterSettings(dag::CLatLonFormatterDB& database);

// Make the database's user datums (grids) those of the definition texts:
// a user datum whose definition text is in the list stays (once for each
// mention), one that is not goes, and a text without a datum adds one.
// Datums coded "WGE" are neither removed nor added.
void SyncUserDatums(dag::CLatLonFormatterDB& database, const std::vector<std::wstring>& definitions);
// A grid's text is its kind (dag::CLatLonFormatterDB::KindTransMercator
// and its sisters) followed by its definition; an unknown kind is skipped.
void SyncUserGrids(dag::CLatLonFormatterDB& database, const std::vector<std::wstring>& definitions);

// The elements of a VARIANT holding a one-dimensional array of BSTR
// (VT_ARRAY | VT_BSTR), respectively of VT_I4, lower to upper bound; false
// and an empty list for any other VARIANT.
bool VariantToStringList(const plat::com::VARIANT& value, std::vector<std::wstring>& list);
bool VariantToIntList(const plat::com::VARIANT& value, std::vector<int32_t>& list);

} // namespace geotiff
