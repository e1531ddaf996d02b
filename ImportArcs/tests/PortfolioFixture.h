// What the portfolio tests share: the Update CD WK11_18 of 14 March 2018,
// catalogue entries, and a store filled as the installer fills it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <plat/Text.h>
#include <qvx/ProgressMonitor.h>
#include <ras/StubFileChartData.h>

#include <RencStoreFixture.h>

#include "arcs/Install_ARCS.h"
#include "cdgen/ArcsCd.h"

namespace arcstest {

inline SCd UpdateCd(std::vector<SChart> charts)
{
    SCd cd;
    cd.name = "WK11_18";
    cd.date = "20180314";
    cd.marker = "HCRF_B";
    cd.charts = std::move(charts);
    return cd;
}

// A chart entry on a CD, issued (and corrected) on "yyyymmdd" dates, with
// its temporary and preliminary notices.
inline SChart Entry(const std::string& name, const std::string& cdName, const std::string& issue,
                    const std::string& correction = "", std::vector<std::string> notices = {})
{
    SChart chart;
    chart.name = name;
    chart.cdName = cdName;
    chart.issueDate = issue;
    chart.correctionDate = correction;
    chart.notices = std::move(notices);
    chart.title = "Chart " + name;
    return chart;
}

class CPortfolioStoreFixture : public rastest::CRencStoreFixture {
protected:
    std::wstring WriteCdFolder(const SCd& cd, const std::string& name)
    {
        return plat::text::FromUtf8(WriteCd(cd, m_folder.Path() + name).root);
    }
    // Fills the store as the installer does: catalogue entries or full charts.
    void Install(const std::wstring& cd, const CInstall_ARCS::CChartNames& charts, bool catalogueOnly)
    {
        qvx::CProgressMonitor monitor;
        monitor.AddOperations(static_cast<int>(charts.size()));
        const CInstall_ARCS run(monitor, charts, cd, m_store, catalogueOnly, [](const std::wstring&) { return 1e12; });
        ASSERT_EQ(run.GetInstalled().size(), charts.size());
    }
    // A chart as an earlier run (update, withdrawal) left it.
    void Change(const std::wstring& chart, const std::function<void(ras::CStubFileChartData&)>& change)
    {
        ras::CStubFileChartData stub(Live(chart));
        change(stub);
        stub.StoreToContainer(Live(chart));
    }
    std::wstring StoreFolder() const { return m_store.RootFolder().AsString(); }
    std::wstring Live(const std::wstring& chart) const { return m_store.GetChartsFolder().Combine(chart + L".ras"); }
};

} // namespace arcstest
