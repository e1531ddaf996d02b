/*
 * Keeps a process-wide map from interface identifiers to the functions that make their dispatch
 * proxies. Registering, finding and listing take the same mutex, so they may run on different
 * threads.
 */
#include <plat/com/DispatchProxy.h>

#include <map>
#include <mutex>
#include <cstring>
#include <tuple>

namespace plat::com {

namespace {

// Gives std::map its strict order: the three leading fields decide, and the trailing bytes break a
// tie.
struct SGuidLess {
    bool operator()(const GUID& a, const GUID& b) const
    {
        if (std::tie(a.Data1, a.Data2, a.Data3) != std::tie(b.Data1, b.Data2, b.Data3))
            return std::tie(a.Data1, a.Data2, a.Data3) < std::tie(b.Data1, b.Data2, b.Data3);
        return std::memcmp(a.Data4, b.Data4, sizeof a.Data4) < 0;
    }
};

struct SProxies {
    std::mutex mutex;
    std::map<GUID, DispatchProxyMaker, SGuidLess> makers;
};

SProxies& Proxies()
{
    static SProxies* proxies = new SProxies; // used until the process's very end
    return *proxies;
}

} // namespace

bool RegisterDispatchProxy(const GUID& iid, DispatchProxyMaker maker)
{
    SProxies& proxies = Proxies();
    std::lock_guard<std::mutex> lock(proxies.mutex);
    // A second registration of an identifier replaces the first.
    proxies.makers[iid] = maker;
    return true;
}

DispatchProxyMaker FindDispatchProxy(const GUID& iid)
{
    SProxies& proxies = Proxies();
    std::lock_guard<std::mutex> lock(proxies.mutex);
    const auto found = proxies.makers.find(iid);
    return found == proxies.makers.end() ? nullptr : found->second;
}

std::vector<GUID> RegisteredDispatchProxies()
{
    SProxies& proxies = Proxies();
    std::lock_guard<std::mutex> lock(proxies.mutex);
    // A copy, so the caller walks it without holding the lock.
    std::vector<GUID> iids;
    for (const auto& [iid, maker] : proxies.makers)
        iids.push_back(iid);
    return iids;
}

} // namespace plat::com
