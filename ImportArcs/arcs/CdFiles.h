// Files of an ARCS CD by their names as the CD's records give them. CDs
// mounted here often show their names in another letter case, so each
// component is looked up ignoring case (the exact name first).
#pragma once

#include <string>

namespace arcs {

// folder + relative ("CHARTCAT/CHART.PTR"), each component of relative found
// whatever its case; where a component is missing the rest is appended as
// given, so a caller's failure to open names the path it expected.
std::wstring FindCdFile(const std::wstring& folder, const std::wstring& relative);

} // namespace arcs
