/*
 * Shares opened charts between clients through counted handles and keeps some of them after the
 * last client has let go. Load looks among the retained charts, then the open ones, and reads from
 * disk last. When a handle's release leaves a single reference, it calls Released on the owning
 * cache, which retains the chart or drops it. Detach clears the owner stored in the chart itself,
 * and this must come before the cache drops its own handle, or the cache would be called back
 * while changing its containers.
 */
#include <ras/ChartDataCache.h>

#include <memory>

#include <env/ContextScope.h>
#include <file/FileName.h>
#include <ras/ChartData.h>
#include <ras/RencFolderName.h>

namespace ras {

CChartDataHandle::CChartDataHandle(const CChartDataHandle& other) : m_data(other.m_data)
{
    if (m_data)
        ++m_data->m_refCount;
}

// The new reference is counted before the old one is released, so assigning a handle to itself
// cannot delete the chart in between.
CChartDataHandle& CChartDataHandle::operator=(const CChartDataHandle& other)
{
    CChartData* source = other.m_data;
    if (source)
        ++source->m_refCount;
    Release();
    m_data = source;
    return *this;
}

void CChartDataHandle::Release() noexcept
{
    // With one client and the cache the count goes from 2 to 1, which means that the cache alone
    // still holds the chart. The count is raised to 2 again during the callback, so the chart
    // survives even if the cache drops it, and is deleted here when the final decrement reaches 0.
    CChartData* data = m_data;
    if (!data)
        return;
    m_data = nullptr;
    const int32_t left = --data->m_refCount;
    if (left == 0) {
        delete data;
        return;
    }
    if (left == 1 && data->m_owner) {
        // The cache looks at the chart through a handle of its own making,
        // whose reference is dropped here without calling back again.
        ++data->m_refCount;
        CChartDataHandle remaining(data);
        data->m_owner->Released(remaining);
        remaining.m_data = nullptr;
        if (--data->m_refCount == 0)
            delete data;
    }
}

void CChartDataHandle::Detach()
{
    if (m_data)
        m_data->m_owner = nullptr;
}

CChartDataCache::CChartDataCache(const std::wstring& storeFolder)
    : m_chartsFolder(CRencFolderName(file::CFolderName(storeFolder)).GetChartsFolder().AsString())
{
}

CChartDataCache::~CChartDataCache()
{
    for (auto& [id, handle] : m_open)
        handle.Detach();
    for (auto& handle : m_retained)
        handle.Detach();
    m_open.clear();
    m_retained.clear();
}

// A retained chart moves back to the open map, so it is listed in one place at a time. If reading
// a new chart throws, nothing has been entered.
CChartDataHandle CChartDataCache::Load(const std::wstring& identifier)
{
    for (auto it = m_retained.begin(); it != m_retained.end(); ++it) {
        if ((*it)->m_chart.m_chartNumber != identifier)
            continue;
        CChartDataHandle found = *it;
        m_open[found->m_chart.m_chartNumber] = found;
        m_retained.erase(it);
        return found;
    }
    if (const auto open = m_open.find(identifier); open != m_open.end())
        return open->second;

    env::CContextScope scope(L"Loading chart " + identifier, L"new CChartData()", L"ChartDataCache", 106);
    auto data = std::make_unique<CChartData>(m_chartsFolder, identifier);
    data->m_owner = this;
    const CChartDataHandle created(data.release());
    CChartDataHandle& entry = m_open[created->m_chart.m_chartNumber];
    entry = created;
    return entry;
}

void CChartDataCache::Released(const CChartDataHandle& handle)
{
    const auto open = m_open.find(handle->m_chart.m_chartNumber);
    if (open == m_open.end() || open->second.Get() != handle.Get())
        return;
    // Remove receives a name stored inside the chart. It stays readable because the releasing
    // handle holds an extra reference during this call.
    if (!handle->KeepInMemory()) {
        Remove(handle->m_chart.m_chartNumber);
        return;
    }
    m_retained.push_front(handle);
    m_open.erase(open);
    // The newest chart sits at the front, so the one at the back was released longest ago and goes
    // first.
    if (m_retained.size() > kRetainedCharts) {
        m_retained.back().Detach();
        m_retained.pop_back();
    }
}

// Clients may still hold the chart. It then lives on without an owner and is deleted with its last
// handle, while the next Load reads it afresh.
void CChartDataCache::Remove(const std::wstring& identifier)
{
    if (const auto open = m_open.find(identifier); open != m_open.end()) {
        open->second.Detach();
        m_open.erase(open);
    }
    for (auto it = m_retained.begin(); it != m_retained.end(); ++it)
        if ((*it)->m_chart.m_chartNumber == identifier) {
            it->Detach();
            m_retained.erase(it);
            break;
        }
}

} // namespace ras
