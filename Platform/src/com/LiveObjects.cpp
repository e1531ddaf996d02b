/*
 * Finds the live object behind an interface pointer, provided the class matches too. An object may
 * register several interface pointers, and unregistering it drops them together. One mutex guards
 * the containers, which have to change as one.
 */
#include <plat/com/LiveObjects.h>

#include <map>
#include <mutex>
#include <set>

namespace plat::com {

namespace {

struct LiveEntry {
    void* object;
    GUID cls;
};

struct LiveTable {
    std::mutex lock;
    std::map<const void*, LiveEntry> byInterface;
    // The reverse index, which spares UnregisterLiveObject a scan of byInterface.
    std::multimap<void*, const void*> interfacesOf;
    std::set<void*> objects;
};

LiveTable& Live()
{
    static LiveTable* table = new LiveTable; // used until the process's very end
    return *table;
}

} // namespace

void RegisterLiveObject(const void* interface, void* object, const GUID& cls)
{
    LiveTable& t = Live();
    std::lock_guard guard(t.lock);
    t.byInterface[interface] = LiveEntry{object, cls};
    t.interfacesOf.emplace(object, interface);
    t.objects.insert(object);
}

void UnregisterLiveObject(void* object)
{
    LiveTable& t = Live();
    std::lock_guard guard(t.lock);
    auto [first, last] = t.interfacesOf.equal_range(object);
    for (auto it = first; it != last; ++it) {
        auto found = t.byInterface.find(it->second);
        // The address may since have been registered for another object, whose entry must stay.
        if (found != t.byInterface.end() && found->second.object == object)
            t.byInterface.erase(found);
    }
    t.interfacesOf.erase(first, last);
    t.objects.erase(object);
}

void* FindLiveObject(const void* interface, const GUID& cls)
{
    LiveTable& t = Live();
    std::lock_guard guard(t.lock);
    auto found = t.byInterface.find(interface);
    if (found == t.byInterface.end() || found->second.cls != cls)
        return nullptr;
    return found->second.object;
}

int LiveObjectCount()
{
    LiveTable& t = Live();
    std::lock_guard guard(t.lock);
    // Counts objects, however many interfaces each registered.
    return int(t.objects.size());
}

} // namespace plat::com
