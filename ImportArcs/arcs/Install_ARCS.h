// The installation of ARCS charts from a chart CD into a raster chart store.
// So far: the text its logs give a chart's latest notice to mariners.
#pragma once

#include <string>

namespace pvcui {
class CDateTimeFormatter;
}
namespace ras {
class CStubFileChartData;
}

// The stub's latest notice to mariners ("00123 of 2018"), empty when its year
// is 0; with a latest correction date, followed by " (<date>)".
std::wstring FormatLatestNotice(const ras::CStubFileChartData& stub, const pvcui::CDateTimeFormatter& formatter);
