// The open raster charts of one store, shared between views. A handle is a
// counted reference to a chart data; while any handle outside the cache
// exists the chart stays open. When the last outside handle goes, a chart
// that is kept in memory joins the short list of recently released charts
// (at most ten, most recent first) and any other chart is closed. Open charts
// are found by natural comparison of identifiers (case and leading zeros
// ignored), retained ones only by the exact identifier. Single-threaded.
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <string>

#include <qvx/CompareNatural.h>

namespace ras {

class CChartData;
class CChartDataCache;

class CChartDataHandle {
public:
    CChartDataHandle() = default;
    CChartDataHandle(const CChartDataHandle& other);
    CChartDataHandle& operator=(const CChartDataHandle& other);
    ~CChartDataHandle() { Release(); }

    // Drops this reference; never throws.
    void Release() noexcept;
    // Later releases of the chart data no longer call back into its cache.
    void Detach();
    CChartData* Get() const { return m_data; }
    CChartData* operator->() const { return m_data; }
    explicit operator bool() const { return m_data != nullptr; }

private:
    friend class CChartDataCache;
    // Takes over a new chart data's first reference.
    explicit CChartDataHandle(CChartData* adopted) : m_data(adopted) {}

    CChartData* m_data = nullptr;
};

class CChartDataCache {
public:
    static constexpr size_t kRetainedCharts = 10;

    // The charts are in the store folder's "charts" folder.
    explicit CChartDataCache(const std::wstring& storeFolder);
    virtual ~CChartDataCache();
    CChartDataCache(const CChartDataCache&) = delete;
    CChartDataCache& operator=(const CChartDataCache&) = delete;

    // The open chart; throws what opening the chart throws.
    CChartDataHandle Load(const std::wstring& identifier);
    // Closes the chart in the cache; holders keep theirs.
    void Remove(const std::wstring& identifier);
    // Only the cache's own reference to the chart remains.
    void Released(const CChartDataHandle& handle);

    const std::wstring& ChartsFolder() const { return m_chartsFolder; }
    size_t OpenCount() const { return m_open.size(); }
    const std::list<CChartDataHandle>& Retained() const { return m_retained; }

private:
    std::wstring m_chartsFolder;
    std::map<std::wstring, CChartDataHandle, CNaturalOrder> m_open;
    std::list<CChartDataHandle> m_retained;
};

} // namespace ras
