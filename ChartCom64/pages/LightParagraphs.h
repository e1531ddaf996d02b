// The lines of the light paragraphs that no single attribute value gives:
// the sector of a light in the chart's bearings, the tidal stream link of a
// tidal stream feature, and the signal sequence text the rhythm diagram is
// drawn from.
#pragma once

#include <string>

namespace pvcui {
class CBrgFormatterAbs;
}

namespace s57 {

class CFeature;

// From SECTR1 and SECTR2 (each brought into [0, 360), an absent one
// counting as 0): "Sector from " SECTR1 " to " SECTR2, or "Sector from "
// SECTR1 or "Sector to " SECTR2 when only one is given, each bearing
// written by the formatter without reference letter and linked to its
// attribute page with the product. A sector narrower than 0.01 degree is
// all round: "all round light" when VALNMR is 10 nautical miles or more,
// else empty. Empty when neither bearing is given.
std::wstring LightSectorText(const CFeature& feature, int productCode, const pvcui::CBrgFormatterAbs& formatter);

// The link "Tidal stream data" with the command "tidalStream:" and the
// TS_TSP value as stored (escaped for the attribute only); empty without
// TS_TSP. An empty value still gives the link.
std::wstring TidalStreamLink(const CFeature& feature);

// The numbers of SIGSEQ, each with "%g", joined by ","; empty without one.
std::wstring SignalSequenceText(const CFeature& feature);

}  // namespace s57
