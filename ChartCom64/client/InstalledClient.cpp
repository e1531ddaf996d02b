// A client of the chart SDK as a third party writes it: built from the SDK's
// installed public headers and libplatcom.so alone, with the installed
// libChartCom64.so registered by the installed chartcom_register, it makes
// objects by their ProgIDs, opens a SENC
// and draws the harbour cell US5HA24M into a 32-bit buffer of its own, calls
// a method and a property through IDispatch::Invoke, and reads the error
// information of a bad call.
//
//   chartcom_installedclient SENC PPM
//       SENC a SENC holding US5HA24M, PPM where the drawing is written
//       (binary PPM)
#include <ChartCom64.h>
#include <plat/com/Client.h>
#include <plat/com/ComPtr.h>
#include <plat/com/Dispatch.h>
#include <plat/com/ErrorInfo.h>
#include <plat/com/MemoryDC.h>

#include <cstdio>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace plat::com;

constexpr int32_t kWidth = 600;
constexpr int32_t kHeight = 400;

void Check(HRESULT hr, const char* what)
{
    if (SUCCEEDED(hr))
        return;
    std::string text = what;
    if (std::optional<CErrorInfo> info = GetErrorInfo())
        text += ": " + std::string(info->description.begin(), info->description.end());
    throw std::runtime_error(text + " failed with " + std::to_string(static_cast<uint32_t>(hr)));
}

template <class Itf>
CComPtr<Itf> Make(const wchar_t* progId, const GUID& iid)
{
    GUID clsid{};
    Check(CLSIDFromProgID(progId, &clsid), "CLSIDFromProgID");
    CComPtr<Itf> made;
    Check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, made.Out()), "CoCreateInstance");
    return made;
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

// Draws US5HA24M at 1:15000 off Lahaina into the client's buffer.
void DrawHarbour(const std::string& senc, const std::string& ppm)
{
    CComPtr<ILibrary> library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
    Check(library->Construct(), "Library.Construct");
    CComPtr<IS57Manager> manager = Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager);
    CComBSTR folder(std::wstring(senc.begin(), senc.end()));
    Check(manager->OpenSenc(library.Get(), folder), "S57Manager.OpenSenc");
    CComPtr<IS57Draw> draw = Make<IS57Draw>(L"ChartCom.S57Draw", IID_IS57Draw);
    Check(draw->SetManager(manager.Get()), "S57Draw.SetManager");
    CComPtr<IPixelSize> size = Make<IPixelSize>(L"ChartCom.PixelSize", IID_IPixelSize);
    Check(size->put_Width(kWidth), "PixelSize.Width");
    Check(size->put_Height(kHeight), "PixelSize.Height");
    Check(draw->SetSize(size.Get()), "S57Draw.SetSize");
    Check(draw->SetDisplayScale(15000, nullptr), "S57Draw.SetDisplayScale");
    CComPtr<IGeoPoint> centre = Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint);
    Check(centre->put_Lat(20.874576), "GeoPoint.Lat");
    Check(centre->put_Lon(-156.682), "GeoPoint.Lon");
    VARIANT_BOOL moved = VARIANT_FALSE;
    Check(draw->SetPosition(centre.Get(), nullptr, &moved), "S57Draw.SetPosition");

    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0x00FF00FFu);
    const uint32_t dc = CreateMemoryDC(pixels.data(), kWidth, kHeight, kWidth * 4);
    if (dc == 0)
        throw std::runtime_error("CreateMemoryDC failed");
    const HRESULT drawn = draw->Draw(dc);
    const HRESULT flushed = FlushMemoryDC(dc);
    const HRESULT freed = DeleteMemoryDC(dc);
    Check(drawn, "S57Draw.Draw");
    Check(flushed, "FlushMemoryDC");
    Check(freed, "DeleteMemoryDC");
    if (DeleteMemoryDC(dc) != E_INVALIDARG)
        throw std::runtime_error("a freed memory device context was taken again");

    size_t untouched = 0;
    std::set<uint32_t> colours;
    for (uint32_t p : pixels) {
        untouched += (p == 0x00FF00FFu);
        colours.insert(p & 0x00FFFFFFu);
    }
    std::printf("Draw into the client's buffer: %zu of %zu pixels left as they were, %zu colours\n", untouched,
                pixels.size(), colours.size());

    // The same drawing into a DIB section of the layer's, selected into a
    // memory device context.
    void* bits = nullptr;
    const uint32_t section = CreateDIBSection32(kWidth, kHeight, &bits);
    const uint32_t sectionDc = section ? SelectDIBSection(section) : 0;
    if (sectionDc == 0)
        throw std::runtime_error("CreateDIBSection32 or SelectDIBSection failed");
    const HRESULT sectionDrawn = draw->Draw(sectionDc);
    const HRESULT busy = DeleteDIBSection(section);
    Check(DeleteMemoryDC(sectionDc), "DeleteMemoryDC of the section's context");
    Check(sectionDrawn, "S57Draw.Draw into the DIB section");
    size_t differ = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        differ += (static_cast<const uint32_t*>(bits)[i] & 0x00FFFFFFu) != (pixels[i] & 0x00FFFFFFu);
    Check(DeleteDIBSection(section), "DeleteDIBSection");
    std::printf("Draw into a DIB section: %zu pixels differ from the buffer's; deleting it while selected: 0x%08X\n",
                differ, unsigned(busy));
    if (std::FILE* out = std::fopen(ppm.c_str(), "wb")) {
        std::fprintf(out, "P6\n%d %d\n255\n", int(kWidth), int(kHeight));
        for (uint32_t p : pixels) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                          static_cast<unsigned char>(p)};
            std::fwrite(rgb, 1, 3, out);
        }
        std::fclose(out);
    }
}

// A property put, a property get and a method, by name through Invoke.
void LateBound()
{
    CComPtr<IGeoPoints> points = Make<IGeoPoints>(L"ChartCom.GeoPoints", IID_IGeoPoints);
    const auto idOf = [&](const char16_t* name) {
        DISPID id = DISPID_UNKNOWN;
        Check(points->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), "GetIDsOfNames");
        return id;
    };
    VARIANT args[2];
    args[1].vt = VT_R8;
    args[1].dblVal = 20.88;
    args[0].vt = VT_R8;
    args[0].dblVal = -156.68;
    DISPPARAMS params;
    params.rgvarg = args;
    params.cArgs = 2;
    CComVariant result;
    Check(points->Invoke(idOf(u"AddLatLon"), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                         nullptr, nullptr),
          "Invoke AddLatLon");
    DISPPARAMS none;
    Check(points->Invoke(idOf(u"count"), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                         nullptr),
          "Invoke Count");
    std::printf("Invoke AddLatLon(20.88, -156.68), then Count: %d\n", result.vt == VT_I4 ? int(result.lVal) : -1);
    params.cArgs = 1;
    const HRESULT wrong = points->Invoke(idOf(u"AddLatLon"), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                         &params, &result, nullptr, nullptr);
    std::printf("Invoke AddLatLon with one argument: 0x%08X\n", static_cast<unsigned>(wrong));
}

// A bad call and the error information it leaves.
void BadCall()
{
    CComPtr<IS57Manager> manager = Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager);
    CComPtr<IS57CellInfo> info;
    const HRESULT hr = manager->CellInfo(nullptr, &info);
    std::optional<CErrorInfo> error = GetErrorInfo();
    std::printf("S57Manager.CellInfo(null): 0x%08X from \"%s\": %s\n", static_cast<unsigned>(hr),
                error ? Narrow(error->source).c_str() : "", error ? Narrow(error->description).c_str() : "(none)");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: chartcom_installedclient SENC PPM\n");
        return 2;
    }
    try {
        CoInitialize();
        DrawHarbour(argv[1], argv[2]);
        LateBound();
        BadCall();
        // The SDK stays loaded until the process ends (see RunWithComponents).
        CoUninitialize();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "chartcom_installedclient: %s\n", e.what());
        return 1;
    }
}
