// The SDK's vector draw object as a client uses it: ChartCom.S57Draw made by
// its ProgID from the registered library, given an S57Manager of a SENC with
// the harbour cell US5HA24M, drawing the harbour at 1:15,000 on 1920 x 1080
// pixels onto an image through its device context handle. "First" is the
// first Draw of a new draw object (settings and palette taken, the chart
// draw prepared); "Unchanged" a Draw of an object that drew the same view
// before. Goal: under 50 ms for an unchanged Draw.
#include "BenchDrawSenc.h"

#include <ChartCom64.h>

#include <plat/com/Client.h>
#include <plat/com/ComPtr.h>
#include <plat/Text.h>
#include <plat/gdi/DeviceContext.h>

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <memory>
#include <string>

namespace {

using namespace plat::com;

// The registered SDK with a library object and a manager of the SENC.
struct SBenchS57Sdk {
    CComPtr<ILibrary> library;
    CComPtr<IS57Manager> manager;
    bool ok = false;

    explicit SBenchS57Sdk(const std::string& senc)
    {
        void* sdk = dlopen(QV_CHARTCOM_PATH, RTLD_NOW | RTLD_LOCAL);
        const auto registerServer = sdk ? reinterpret_cast<DllRegisterServerFn>(dlsym(sdk, "DllRegisterServer")) : nullptr;
        if (!registerServer || registerServer() != S_OK)
            return;
        CoInitialize();
        library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
        manager = Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager);
        ok = library && manager && library->Construct() == S_OK &&
             manager->OpenSenc(library.Get(), CComBSTR(plat::text::FromUtf8(senc))) == S_OK;
    }
    ~SBenchS57Sdk()
    {
        manager.Reset();
        library.Reset();
        CoUninitialize();
    }

    template <class Itf>
    static CComPtr<Itf> Make(const wchar_t* progId, const GUID& iid)
    {
        GUID clsid{};
        CComPtr<Itf> made;
        if (CLSIDFromProgID(progId, &clsid) == S_OK)
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, made.Out());
        return made;
    }

    // A draw object over the harbour, 1920 x 1080 at 1:15,000.
    CComPtr<IS57Draw> HarbourDraw() const
    {
        CComPtr<IS57Draw> draw = Make<IS57Draw>(L"ChartCom.S57Draw", IID_IS57Draw);
        CComPtr<IPixelSize> size = Make<IPixelSize>(L"ChartCom.PixelSize", IID_IPixelSize);
        CComPtr<IGeoPoint> centre = Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint);
        size->put_Width(1920);
        size->put_Height(1080);
        centre->put_Lat(20.8802);
        centre->put_Lon(-156.6813);
        VARIANT_BOOL moved = VARIANT_FALSE;
        draw->SetManager(manager.Get());
        draw->SetSize(size.Get());
        draw->SetDisplayScale(15000, nullptr);
        draw->SetPosition(centre.Get(), nullptr, &moved);
        return draw;
    }
};

void BenchS57Draw(benchmark::State& st, bool first)
{
    benchsdk::CBenchDrawSenc made;
    if (!made.Ok()) {
        st.SkipWithError("senctool could not make the SENC");
        return;
    }
    SBenchS57Sdk sdk(made.Folder());
    if (!sdk.ok) {
        st.SkipWithError("the SDK could not open the SENC");
        return;
    }
    auto dc = plat::gdi::DeviceContext::CreateImage(1920, 1080);
    const uint32_t handle = dc->GetHandle();
    // Warm: the cell loaded, the pools filled, the fonts made.
    CComPtr<IS57Draw> draw = sdk.HarbourDraw();
    if (draw->Draw(handle) != S_OK) {
        st.SkipWithError("Draw failed");
        return;
    }
    for (auto _ : st) {
        if (first) {
            st.PauseTiming();
            draw = sdk.HarbourDraw();
            st.ResumeTiming();
        }
        draw->Draw(handle);
    }
}

void BM_S57DrawHarbourFirst(benchmark::State& st) { BenchS57Draw(st, true); }
void BM_S57DrawHarbourUnchanged(benchmark::State& st) { BenchS57Draw(st, false); }

} // namespace

BENCHMARK(BM_S57DrawHarbourFirst)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_S57DrawHarbourUnchanged)->Unit(benchmark::kMillisecond)->MinTime(2.0);
