/*
 * Sorts one chart's exception into the stopped or the failed charts.
 */
#include "arcs/ChartFailure.h"

#include <env/Exception.h>

namespace arcs {

void RecordChartFailure(const std::wstring& chartName, const env::CExceptionBase& e, CChartFailures& failures,
                        CStoppedCharts& stopped)
{
    if (dynamic_cast<const env::CExceptionCancel*>(&e)) {
        stopped.insert(chartName);
        return;
    }
    std::wstring text = e.GetProblem();
    if (!e.GetDetail().empty())
        text += L" (" + e.GetDetail() + L")";
    // A second failure of the same chart replaces the first one's text.
    failures[chartName] = text;
}

} // namespace arcs
