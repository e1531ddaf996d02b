/*
 * Follows shared charts through the cache by reference counts, chart addresses, the open count and
 * the retained list. Each test writes small charts into the "charts" subfolder of a temporary
 * folder and gives the cache the parent folder. A chart in use is shared by its handles. When the
 * last handle goes, the chart either moves to the retained list or is closed, depending on
 * KeepInMemory().
 */
#include <ras/ChartDataCache.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/AppRegistry.h>
#include <plat/MfcException.h>
#include <ras/ArcMultiFile.h>
#include <ras/ChartData.h>

#include <qvtest/ras/MinimalChart.h>
#include "RasTestSupport.h"

namespace {

using ras::CChartDataCache;
using ras::CChartDataHandle;

// A chart of another kind than the four always kept in memory.
class CGeoTiffChart : public rastest::CMinimalChart {
public:
    using rastest::CMinimalChart::CMinimalChart;
    ras::CNativeFormat GetNativeFormat() override { return ras::CNativeFormat(ras::CNativeFormat::GeoTIFF); }
};

class ChartDataCache : public testing::Test {
protected:
    // The temporary registry and folder are members, so they exist before this body runs and are
    // still there when the destructor resets the key.
    ChartDataCache()
    {
        qvx::SetApplicationRegistryKey(L"Quarvane", L"RasChartDataCacheTest");
        std::filesystem::create_directories(m_folder.Utf8("charts"));
    }
    ~ChartDataCache() override { qvx::SetApplicationRegistryKey(L""); }

    std::wstring Charts() const { return m_folder.Wide("charts/"); }
    void Write(const std::wstring& id)
    {
        rastest::CMinimalChart chart(id, Charts());
        ASSERT_TRUE(chart.Create());
    }

    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_folder;
};

TEST_F(ChartDataCache, LoadsShareOneChartAndKeptChartsAreRetained)
{
    Write(L"1234");
    CChartDataCache cache(m_folder.Wide(""));
    EXPECT_EQ(cache.ChartsFolder(), Charts());
    CChartDataHandle first = cache.Load(L"1234");
    CChartDataHandle second = cache.Load(L"0001234");
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Get(), second.Get()) << "natural comparison finds the open chart";
    // Two handles and the cache's own reference make three. With no handle left, the retained
    // list's reference is the one that remains.
    EXPECT_EQ(first->RefCount(), 3);
    first.Release();
    EXPECT_EQ(cache.OpenCount(), 1u);
    // The bare pointer stays valid after the release because the retained list still holds the
    // chart.
    ras::CChartData* data = second.Get();
    second.Release();
    EXPECT_EQ(cache.OpenCount(), 0u);
    ASSERT_EQ(cache.Retained().size(), 1u);
    EXPECT_EQ(cache.Retained().front().Get(), data);
    EXPECT_EQ(data->RefCount(), 1);

    // The retained list matches only the exact identifier: "0001234" is not
    // taken from it (and has no container of its own), "1234" is.
    EXPECT_THROW(cache.Load(L"0001234"), plat::mfc::CFileException);
    env::TakeContextTrail(env::ThreadContextTrail());
    EXPECT_EQ(cache.Retained().size(), 1u);
    CChartDataHandle again = cache.Load(L"1234");
    EXPECT_EQ(again.Get(), data);
    // A hit takes the chart off the retained list, so it is never counted as open and retained at
    // once.
    EXPECT_TRUE(cache.Retained().empty());
    EXPECT_EQ(again->RefCount(), 2);
}

TEST_F(ChartDataCache, EleventhReleasedChartPushesOutTheFirst)
{
    CChartDataCache cache(m_folder.Wide(""));
    std::vector<ras::CChartData*> released;
    for (int i = 0; i < 11; ++i) {
        const std::wstring id = L"C" + std::to_wstring(i);
        Write(id);
        CChartDataHandle h = cache.Load(id);
        released.push_back(h.Get());
        h.Release();
        // The size grows from 1 to 10 and stays 10 for the eleventh chart (i = 10).
        EXPECT_EQ(cache.Retained().size(), std::min<size_t>(i + 1, 10));
    }
    EXPECT_EQ(cache.Retained().front().Get(), released[10]);
    EXPECT_EQ(cache.Retained().back()->m_chart.m_chartNumber, L"C1") << "C0 went first";
    CChartDataHandle c0 = cache.Load(L"C0");
    // The count is tested rather than the address, since a new chart may be given the memory of
    // the closed one.
    EXPECT_EQ(c0->RefCount(), 2) << "opened afresh";
}

TEST_F(ChartDataCache, HoldersOutliveRemovalAndTheCache)
{
    Write(L"A1");
    CChartDataHandle held;
    {
        CChartDataCache cache(m_folder.Wide(""));
        held = cache.Load(L"A1");
        cache.Remove(L"A1");
        // Remove gives up the cache's reference at once, which leaves the handle's as the single
        // one. The next load must then open a second chart beside it.
        EXPECT_EQ(cache.OpenCount(), 0u);
        EXPECT_EQ(held->RefCount(), 1);
        CChartDataHandle fresh = cache.Load(L"A1");
        EXPECT_NE(fresh.Get(), held.Get());
        held.Release();
        held = fresh;
        // The cache goes while a view holds the chart.
    }
    EXPECT_EQ(held->RefCount(), 1);
    EXPECT_EQ(held->m_panels.size(), 1u);
    CChartDataHandle copy = held;
    // Self-assignment must neither drop nor add a reference, so the count stays at two: held and
    // copy.
    copy = copy;
    EXPECT_EQ(held->RefCount(), 2);
    copy.Release();
    held.Release();
    EXPECT_FALSE(held);
}

TEST_F(ChartDataCache, ChartsNotKeptAreClosedAndFailuresLeaveNothing)
{
    CGeoTiffChart large(L"L9", Charts());
    ASSERT_TRUE(large.Create());
    rastest::PutContainerEntry(Charts() + L"L9.zzz", std::vector<uint8_t>(5300000, 0x5A)); // past five mebibytes
    CChartDataCache cache(m_folder.Wide(""));
    CChartDataHandle h = cache.Load(L"L9");
    ASSERT_FALSE(h->KeepInMemory());
    h.Release();
    EXPECT_EQ(cache.OpenCount(), 0u);
    EXPECT_TRUE(cache.Retained().empty());

    EXPECT_THROW(cache.Load(L"absent"), plat::mfc::CFileException);
    std::wstring trail;
    for (const auto& entry : env::TakeContextTrail(env::ThreadContextTrail()))
        trail += env::FormatContextEntry(entry) + L"\n";
    EXPECT_NE(trail.find(L"Loading chart absent"), std::wstring::npos);
    EXPECT_EQ(cache.OpenCount(), 0u);
}

} // namespace
