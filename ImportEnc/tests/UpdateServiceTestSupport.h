// The update service's mock as the update runs meet it: a provider list of
// NOAA and AVCS, NOAA catalogues of the sample cells (zipped as the service
// sends them) and the sample chart files to download, with an access token
// in the user's settings that must only ever go into the requests.
#pragma once

#include "InstallerTestSupport.h"
#include "MockService.h"
#include "UpdateServiceRoutes.h"

#include <qvx/ProfilePrivate.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace updatetest {

inline const std::wstring kRunToken = L"SECRET-TOKEN-5F1C";
inline const std::filesystem::path kRunUs4 = senctest::kS57 / "noaa_US4MD81M" / "US4MD81M";
inline const std::filesystem::path kRunUs5 = senctest::kS57 / "noaa_US5HA24M" / "US5HA24M";

// US5HA24M 8/0 and US4MD81M 31/0-31/2 offered, ecdis_chart1's AA5C1WOO
// suppressed.
inline const std::vector<SRunCell> kOffered = {
    {"US5HA24M", {{8, 0}}},
    {"US4MD81M", {{31, 0}, {31, 1}, {31, 2}}},
    {"AA5C1WOO", {{1, 0}}, true},
};

class CNoaaServiceTest : public nydractest::CServiceTest {
protected:
    void SetUp() override
    {
        nydractest::CServiceTest::SetUp();
        qvx::CProfilePrivate(L"Web").SetString(L"Access token", kRunToken);
        ServeProviders(m_mock);
    }

    // The catalogue the service sends; unchanged (304) when asked with a date.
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
    void ServeSampleCharts()
    {
        ServeChart("US5HA24M", 8, 0, kRunUs5 / "US5HA24M.000");
        for (int u = 0; u <= 3; ++u)
            ServeChart("US4MD81M", 31, u, kRunUs4 / ("US4MD81M.00" + std::to_string(u)));
    }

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
