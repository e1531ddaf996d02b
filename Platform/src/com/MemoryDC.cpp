#include <plat/com/MemoryDC.h>

#include <plat/ComError.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/HandleTable.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace plat::com {

namespace {

// The device is busy (HRESULT_FROM_WIN32(ERROR_BUSY)).
constexpr int32_t kBusy = int32_t(0x800700AAu);

struct SFreeBits {
    void operator()(void* bits) const { std::free(bits); }
};

// A DIB section: its bits, and the context it is selected into (0: none).
// Its handle is a slot of the process's handle table, so no handle of
// another kind names it.
struct SDibSection {
    std::unique_ptr<void, SFreeBits> bits;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t selectedInto = 0;
};

// The contexts made here, by handle: the handle is the drawing surface's
// own, so the SDK finds the context through the process's handle table.
// The sections by handle, and the section each context has selected.
struct SMemoryContexts {
    std::mutex lock;
    std::map<uint32_t, std::unique_ptr<gdi::DeviceContext>> contexts;
    std::map<uint32_t, std::unique_ptr<SDibSection>> sections;
    std::map<uint32_t, uint32_t> sectionOfContext;
};

SMemoryContexts& MemoryContexts()
{
    // Never destroyed: a client may free its contexts while the process ends.
    static SMemoryContexts* contexts = new SMemoryContexts;
    return *contexts;
}

// A context over the pixels, kept by its handle (under the lock); 0 when
// the pixels are not ones it takes.
uint32_t KeepContextOver(SMemoryContexts& all, void* pixels, int32_t width, int32_t height, int32_t stride)
{
    std::unique_ptr<gdi::DeviceContext> dc = gdi::DeviceContext::ForPixels(pixels, width, height, stride);
    const uint32_t handle = dc ? dc->GetHandle() : 0;
    if (handle != 0)
        all.contexts.emplace(handle, std::move(dc));
    return handle;
}

} // namespace

uint32_t CreateMemoryDC(void* pixels, int32_t width, int32_t height, int32_t stride)
{
    SMemoryContexts& all = MemoryContexts();
    std::lock_guard<std::mutex> guard(all.lock);
    return KeepContextOver(all, pixels, width, height, stride);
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
        // Closed and freed under the lock while a section's bits are behind
        // it, so the section cannot go before the context is done with them.
        if (const auto selected = all.sectionOfContext.find(dc); selected != all.sectionOfContext.end()) {
            gone.reset();
            if (const auto section = all.sections.find(selected->second); section != all.sections.end())
                section->second->selectedInto = 0;
            all.sectionOfContext.erase(selected);
            return S_OK;
        }
    }
    gone->Close();
    return S_OK;
}

uint32_t CreateDIBSection32(int32_t width, int32_t height, void** bits)
{
    if (!bits)
        return 0;
    *bits = nullptr;
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return 0;
    auto section = std::make_unique<SDibSection>();
    // calloc: a large section costs its pages only as they are drawn on.
    section->bits.reset(std::calloc(size_t(width) * size_t(height), 4));
    if (!section->bits)
        return 0;
    section->width = width;
    section->height = height;
    const uint32_t handle = gdi::detail::RegisterHandle(section.get(), gdi::detail::HandleKind::DibSection);
    if (handle == 0)
        return 0;
    void* const pixels = section->bits.get();
    SMemoryContexts& all = MemoryContexts();
    std::lock_guard<std::mutex> guard(all.lock);
    all.sections.emplace(handle, std::move(section));
    *bits = pixels;
    return handle;
}

uint32_t SelectDIBSection(uint32_t section)
{
    SMemoryContexts& all = MemoryContexts();
    std::lock_guard<std::mutex> guard(all.lock);
    const auto found = all.sections.find(section);
    if (found == all.sections.end() || found->second->selectedInto != 0)
        return 0;
    SDibSection& s = *found->second;
    const uint32_t handle = KeepContextOver(all, s.bits.get(), s.width, s.height, s.width * 4);
    if (handle == 0)
        return 0;
    all.sectionOfContext.emplace(handle, section);
    s.selectedInto = handle;
    return handle;
}

int32_t DeleteDIBSection(uint32_t section)
{
    std::unique_ptr<SDibSection> gone;
    {
        SMemoryContexts& all = MemoryContexts();
        std::lock_guard<std::mutex> guard(all.lock);
        const auto found = all.sections.find(section);
        if (found == all.sections.end())
            return E_INVALIDARG;
        if (found->second->selectedInto != 0)
            return kBusy;
        gone = std::move(found->second);
        all.sections.erase(found);
        gdi::detail::ReleaseHandle(section);
    }
    return S_OK;
}

} // namespace plat::com
