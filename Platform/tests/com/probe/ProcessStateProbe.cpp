// A module linked as the SDK is (hidden symbols, its own copies of the
// static stand-ins, the shared component library): what it finds of the
// thread's message loop and of the drawing surface's handles.
#include <plat/MessageLoop.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Region.h>

#include <memory>

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

PROBE_EXPORT void* ProbeLoop()
{
    return &plat::thread::CMessageLoop::ForThisThread();
}

PROBE_EXPORT void ProbePost(int* flag)
{
    plat::thread::CMessageLoop::ForThisThread().Post([flag] { *flag = 1; });
}

PROBE_EXPORT void* ProbeFindDeviceContext(uint32_t handle)
{
    return plat::gdi::DeviceContext::FromHandle(handle);
}

PROBE_EXPORT void* ProbeNewRegion(uint32_t* handle)
{
    auto* region = new plat::gdi::Region(plat::gdi::Rect{0, 0, 10, 10});
    *handle = region->GetHandle();
    return region;
}

PROBE_EXPORT void ProbeDeleteRegion(void* region)
{
    delete static_cast<plat::gdi::Region*>(region);
}
