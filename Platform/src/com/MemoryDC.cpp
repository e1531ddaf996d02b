#include <plat/com/MemoryDC.h>

#include <plat/ComError.h>
#include <plat/gdi/DeviceContext.h>

#include <map>
#include <memory>
#include <mutex>

namespace plat::com {

namespace {

// The contexts made here, by handle: the handle is the drawing surface's
// own, so the SDK finds the context through the process's handle table.
struct SMemoryContexts {
    std::mutex lock;
    std::map<uint32_t, std::unique_ptr<gdi::DeviceContext>> contexts;
};

SMemoryContexts& MemoryContexts()
{
    // Never destroyed: a client may free its contexts while the process ends.
    static SMemoryContexts* contexts = new SMemoryContexts;
    return *contexts;
}

} // namespace

uint32_t CreateMemoryDC(void* pixels, int32_t width, int32_t height, int32_t stride)
{
    std::unique_ptr<gdi::DeviceContext> dc = gdi::DeviceContext::ForPixels(pixels, width, height, stride);
    if (!dc)
        return 0;
    const uint32_t handle = dc->GetHandle();
    if (handle == 0)
        return 0;
    SMemoryContexts& all = MemoryContexts();
    std::lock_guard<std::mutex> guard(all.lock);
    all.contexts.emplace(handle, std::move(dc));
    return handle;
}

int32_t FlushMemoryDC(uint32_t dc)
{
    SMemoryContexts& all = MemoryContexts();
    std::lock_guard<std::mutex> guard(all.lock);
    const auto found = all.contexts.find(dc);
    if (found == all.contexts.end())
        return E_INVALIDARG;
    found->second->Flush();
    return S_OK;
}

int32_t DeleteMemoryDC(uint32_t dc)
{
    std::unique_ptr<gdi::DeviceContext> gone;
    {
        SMemoryContexts& all = MemoryContexts();
        std::lock_guard<std::mutex> guard(all.lock);
        const auto found = all.contexts.find(dc);
        if (found == all.contexts.end())
            return E_INVALIDARG;
        gone = std::move(found->second);
        all.contexts.erase(found);
    }
    gone->Close();
    return S_OK;
}

} // namespace plat::com
