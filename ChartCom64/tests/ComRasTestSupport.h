// What the raster COM tests share: objects made by this test program's own
// copy of the SDK classes (their store's log and state are the test's to
// see), and a count of a store state's publications.
#pragma once

#include <plat/com/ComPtr.h>
#include <qvx/Publisher.h>
#include <ras/Renc.h>

#include <gtest/gtest.h>

namespace com_ras_test_support {

template <class T, class Itf>
plat::com::CComPtr<Itf> MadeHere(const plat::com::GUID& iid)
{
    plat::com::CComPtr<Itf> made;
    EXPECT_EQ(T::CreateInstance(nullptr, iid, made.Out()), plat::com::S_OK);
    return made;
}

struct CRencPublications : qvx::CSubscriber<ras::CRenc> {
    int told = 0;
    void OnPublished(ras::CRenc&) override { ++told; }
};

} // namespace com_ras_test_support
