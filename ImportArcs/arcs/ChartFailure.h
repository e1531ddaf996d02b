// What a chart's failure during an ARCS run is reported as: the charts that
// failed with the text of their failure, and those that a Stop ended, kept
// apart because a stopped chart is no error.
#pragma once

#include <map>
#include <set>
#include <string>

#include <qvx/CompareNatural.h>

namespace env {
class CExceptionBase;
}

namespace arcs {

// Chart name -> the failure's problem, with its detail (often the file) in
// brackets.
using CChartFailures = std::map<std::wstring, std::wstring, CNaturalOrder>;
using CStoppedCharts = std::set<std::wstring, CNaturalOrder>;

// Files the chart under failures, or under stopped for a cancel.
void RecordChartFailure(const std::wstring& chartName, const env::CExceptionBase& e, CChartFailures& failures,
                        CStoppedCharts& stopped);

} // namespace arcs
