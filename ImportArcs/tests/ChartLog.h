// What reaches one log destination of an ARCS run, for the tests of the
// installation and the update.
#pragma once

#include <string>
#include <vector>

#include <qvx/Logger.h>

namespace arcstest {

struct CChartLog : qvx::CLogger::CDestination {
    void Write(const std::wstring& text) override { lines.push_back(text); }
    // The lines that begin with the chart name and a tab, without them.
    std::vector<std::wstring> Of(const std::wstring& chart) const
    {
        std::vector<std::wstring> found;
        for (const std::wstring& line : lines)
            if (line.rfind(chart + L"\t", 0) == 0)
                found.push_back(line.substr(chart.size() + 1));
        return found;
    }
    std::vector<std::wstring> lines;
};

} // namespace arcstest
