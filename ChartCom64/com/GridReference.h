// Reading grid references typed by a user against the layout of a grid
// format: each word of the layout in turn, a literal exactly as it stands
// (one blank between parts), a part as its letters or run of digits. What
// follows the last word is not read. The grid then turns the parts into a
// position, refusing what it cannot place.
//
// The parts read: the UTM central meridian ("E" or "W" and whole degrees,
// giving the zone whose meridian it is) and hemisphere ("N" or "S"); the
// zone number; the latitude band (one of "CDEFGHJKLMNPQRSTUVWX"); the MGRS
// 100 km square (a column letter A to Z and a row letter A to V, neither I
// nor O); eastings and northings as metres, whatever their number of
// digits. The text is expected in upper case.
#pragma once

#include <pvc/GeoPoint.h>
#include <pvcui/LatLonFormatter.h>

#include <optional>
#include <string_view>

namespace chartcom {

// The position the text names, or nullopt when it does not follow the
// layout, ends before it or names no position of the grid.
std::optional<pvc::CGeoPoint> ReadGridReference(const pvcui::CLatLonFormatter& grid, std::wstring_view text);

// The two grids of IGeoPoint's readers, on WGS84: UTM in the central-meridian
// form, and MGRS.
const pvcui::CLatLonFormatter& UtmCentralMeridianGrid();
const pvcui::CLatLonFormatter& MgrsGrid();

} // namespace chartcom
