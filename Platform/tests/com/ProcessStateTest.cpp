// A client and a module linked as the SDK is share the thread's message loop
// and the drawing surface's handle table through the component library.
#include <plat/MessageLoop.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Region.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

TEST(ProcessState, TheClientAndTheModuleMeetOneLoopAndOneHandleTable)
{
    void* probe = dlopen(QV_PROCESS_STATE_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << dlerror();
    const auto loop = reinterpret_cast<void* (*)()>(dlsym(probe, "ProbeLoop"));
    const auto post = reinterpret_cast<void (*)(int*)>(dlsym(probe, "ProbePost"));
    const auto findDc = reinterpret_cast<void* (*)(uint32_t)>(dlsym(probe, "ProbeFindDeviceContext"));
    const auto newRegion = reinterpret_cast<void* (*)(uint32_t*)>(dlsym(probe, "ProbeNewRegion"));
    const auto deleteRegion = reinterpret_cast<void (*)(void*)>(dlsym(probe, "ProbeDeleteRegion"));
    ASSERT_TRUE(loop && post && findDc && newRegion && deleteRegion);

    // The loop the module posts to is the one the client pumps.
    EXPECT_EQ(loop(), &plat::thread::CMessageLoop::ForThisThread());
    int flag = 0;
    post(&flag);
    plat::thread::CMessageLoop::ForThisThread().PumpPending();
    EXPECT_EQ(flag, 1);

    // A handle the client makes is known to the module, and back; a stale
    // handle, one of another kind and 0 find nothing.
    auto dc = plat::gdi::DeviceContext::CreateImage(4, 4);
    const uint32_t handle = dc->GetHandle();
    EXPECT_EQ(findDc(handle), dc.get());
    EXPECT_EQ(findDc(0), nullptr);
    uint32_t regionHandle = 0;
    void* region = newRegion(&regionHandle);
    ASSERT_NE(regionHandle, 0u);
    EXPECT_EQ(plat::gdi::Region::FromHandle(regionHandle), region);
    EXPECT_EQ(findDc(regionHandle), nullptr) << "a region's handle is no device context";
    deleteRegion(region);
    EXPECT_EQ(plat::gdi::Region::FromHandle(regionHandle), nullptr);
    dc.reset();
    EXPECT_EQ(findDc(handle), nullptr);
    dlclose(probe);
}

TEST(ProcessState, ACopiedRegionHasAHandleOfItsOwn)
{
    plat::gdi::Region a(plat::gdi::Rect{0, 0, 2, 2});
    const uint32_t ha = a.GetHandle();
    plat::gdi::Region b = a;
    const uint32_t hb = b.GetHandle();
    EXPECT_NE(ha, hb);
    EXPECT_EQ(plat::gdi::Region::FromHandle(ha), &a);
    EXPECT_EQ(plat::gdi::Region::FromHandle(hb), &b);
    b = a;
    EXPECT_EQ(plat::gdi::Region::FromHandle(hb), &b) << "assignment keeps the target's handle";
}
