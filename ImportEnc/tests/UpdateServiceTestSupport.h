// The update service's mock as the update runs meet it (UpdateServiceRoutes.h),
// in a fixture of its own registry that fills a SENC with ecdis_chart1.
#pragma once

#include "InstallerTestSupport.h"
#include "UpdateServiceRoutes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace updatetest {

// A monitor keeping every line; it can ask for a cancel once a line starts
// with a given text, and hands each line on.
class CUpdateRunMonitor : public installertest::CRecordingMonitor {
public:
    void OnLog(CDestinationSet destinations, const std::wstring& text) override
    {
        installertest::CRecordingMonitor::OnLog(destinations, text);
        if (!cancelAt.empty() && text.rfind(cancelAt, 0) == 0)
            RequestCancel();
        if (onLine)
            onLine(text);
    }
    std::wstring All() const
    {
        std::wstring all;
        for (const auto& [bits, text] : lines)
            all += text + L"\n";
        return all;
    }
    std::wstring cancelAt;
    std::function<void(const std::wstring&)> onLine;
};

class CNoaaServiceTest : public nydractest::CServiceTest {
protected:
    void SetUp() override
    {
        nydractest::CServiceTest::SetUp();
        WriteRunToken();
        ServeProviders(m_mock);
    }

    void ServeCatalogue(const std::vector<SRunCell>& cells, const std::string& to, bool notModifiedIfSince,
                        const std::string& id = kRunNoaaId)
    {
        updatetest::ServeCatalogue(m_mock, cells, to, notModifiedIfSince, id);
    }
    void ServeChartZip(const std::string& cell, int edition, int update,
                       const std::vector<std::pair<std::wstring, std::string>>& entries,
                       const std::string& id = kRunNoaaId, int status = 200)
    {
        updatetest::ServeChartZip(m_mock, cell, edition, update, entries, id, status);
    }
    void ServeChart(const std::string& cell, int edition, int update, const std::filesystem::path& file)
    {
        updatetest::ServeChart(m_mock, cell, edition, update, file);
    }
    void ServeSampleCharts() { updatetest::ServeSampleCharts(m_mock); }

    // The SENC holding ecdis_chart1; the service offering kOffered's charts.
    void FillAndServe(const installertest::SScratchSenc& senc)
    {
        installertest::CRecordingMonitor setup;
        ASSERT_EQ(installertest::ImportSet(senc.folder, senctest::kS57 / "ecdis_chart1", setup), 1);
        ServeCatalogue(kOffered, "2025-09-23T14:30:05", false);
        ServeSampleCharts();
    }
};

} // namespace updatetest
