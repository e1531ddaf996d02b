#include "plat/KeptObjects.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace plat::module {

namespace {

struct SKeptObjects {
    std::mutex lock;
    std::vector<std::pair<void*, void (*)(void*)>> objects;
};

// Set once the list exists, read by the finaliser.
std::atomic<SKeptObjects*> g_keptObjects{nullptr};
std::atomic<bool> g_releaseAtUnload{false};

SKeptObjects& KeptObjects()
{
    // Kept like the objects it lists: the finaliser frees it with them.
    static SKeptObjects* const kept = [] {
        auto* list = new SKeptObjects;
        g_keptObjects.store(list);
        return list;
    }();
    return *kept;
}

// Runs after the module's static destructors (a low priority number
// finishes last), when the module is unloaded and when the process exits.
__attribute__((destructor(101))) void ReleaseKeptObjects()
{
    SKeptObjects* kept = g_keptObjects.load();
    if (kept == nullptr || !g_releaseAtUnload.load())
        return;
    std::vector<std::pair<void*, void (*)(void*)>> objects;
    {
        std::lock_guard<std::mutex> guard(kept->lock);
        objects.swap(kept->objects);
    }
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        it->second(it->first);
    g_keptObjects.store(nullptr);
    delete kept;
}

} // namespace

void KeepUntilUnload(void* object, void (*release)(void*))
{
    SKeptObjects& kept = KeptObjects();
    std::lock_guard<std::mutex> guard(kept.lock);
    kept.objects.emplace_back(object, release);
}

void ReleaseKeptObjectsAtUnload()
{
    g_releaseAtUnload.store(true);
}

int KeptObjectCount()
{
    SKeptObjects& kept = KeptObjects();
    std::lock_guard<std::mutex> guard(kept.lock);
    return static_cast<int>(kept.objects.size());
}

} // namespace plat::module
