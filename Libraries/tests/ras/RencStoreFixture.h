// A raster store in a temporary folder for the tests of the SDK's store
// classes: charts written by the chart writer at chosen places, hand-made
// stub charts, and the chart directory saved as an importer saves it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <qvx/AppRegistry.h>
#include <qvx/ProgressMonitor.h>
#include <ras/ChartDirectory.h>
#include <ras/RencFolderName.h>
#include <ras/RencMetaData.h>
#include <ras/StubFileChartData.h>

#include <qvtest/ras/MinimalChart.h>
#include "RasTestSupport.h"

namespace rastest {

class CRencStoreFixture : public testing::Test {
protected:
    CRencStoreFixture()
    {
        qvx::SetApplicationRegistryKey(L"Quarvane", L"RasRencStoreTest");
        m_store = ras::CRencFolderName(file::CFolderName(m_folder.Wide("store/")));
        m_store.Create();
    }
    ~CRencStoreFixture() override { qvx::SetApplicationRegistryKey(L""); }

    std::wstring ChartsFolder() const { return m_store.GetChartsFolder().AsString(); }

    void WriteChart(const std::wstring& id, double lat, double lon, double rotation = 0.0, bool nativeOnly = false)
    {
        CPlacedChart chart(id, ChartsFolder(), lat, lon, rotation, nativeOnly);
        ASSERT_TRUE(chart.Create()) << "chart " << plat::text::ToUtf8(id);
    }
    void WriteStubChart(const std::string& file, ras::CStubFileChartData& chart)
    {
        chart.StoreToContainer(ChartsFolder() + plat::text::FromUtf8(file));
    }
    // Rebuilds and saves the chart directory, as an importer ends its run.
    void SaveDirectory()
    {
        qvx::CProgressMonitor monitor;
        ras::CChartDirectory(m_store, monitor).Save();
    }
    void SetVersion(int32_t version)
    {
        ras::CRencMetaData(m_store.GetMetaDataFile().AsString()).SetVersionNumber(version);
    }

    CTempRegistry m_registry;
    CTempFolder m_folder;
    ras::CRencFolderName m_store;
};

} // namespace rastest
