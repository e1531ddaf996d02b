// A client of ImportEnc's component server as a third party writes it: built
// from the installed client headers (ImportEncCom.h, ImportEncComProxies.h,
// plat/com) and libplatcom.so alone, it creates "ImportEnc.Manager" on the
// session bus (the program started for it), finds a member by its name and
// calls it by that number, is refused for a sink of other events and for an
// aggregating create, makes a SENC, advises its sink and installs an
// exchange set, pumping the events on its own thread until the job ends.
//
//   importenc_installedclient SENC EXCHANGE_SET
//       SENC a folder that does not exist yet (an absolute path), EXCHANGE_SET
//       a transmittal folder
#include <ImportEncComProxies.h>

#include <plat/com/Client.h>
#include <plat/com/ComPtr.h>
#include <plat/com/Dispatch.h>
#include <plat/com/ErrorInfo.h>
#include <plat/com/EventSink.h>
#include <plat/com/Variant.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace plat::com;

// How long the installation may take before the client gives up.
constexpr auto kJobLimit = std::chrono::minutes(10);

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

void Check(HRESULT hr, const char* what)
{
    if (SUCCEEDED(hr))
        return;
    std::string text = what;
    if (std::optional<CErrorInfo> info = GetErrorInfo())
        text += ": " + Narrow(info->description);
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    throw std::runtime_error(text + " (" + code + ")");
}

std::string Code(HRESULT hr)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    return code;
}

int Run(const std::wstring& senc, const std::wstring& set)
{
    GUID clsid{};
    Check(CLSIDFromProgID(L"ImportEnc.Manager", &clsid), "CLSIDFromProgID(ImportEnc.Manager)");
    CComPtr<IManager> manager;
    Check(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IManager, manager.Out()), "CoCreateInstance");

    // An object in the server's process is never part of one of ours.
    CEventSink* outer = CEventSink::Create(DIID__IManagerEvents);
    IUnknown* aggregated = nullptr;
    std::printf("Aggregating create: %s\n",
                Code(CoCreateInstance(clsid, outer, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                      reinterpret_cast<void**>(&aggregated)))
                    .c_str());
    outer->Release();

    // Late binding: the number of a member by its name, then the call by it.
    const char16_t* names[] = {u"CreateSencFolder"};
    DISPID create = DISPID_UNKNOWN;
    Check(manager->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &create), "GetIDsOfNames");
    const char16_t* unknown[] = {u"NoSuchMember"};
    DISPID none = 0;
    std::printf("GetIDsOfNames(NoSuchMember): %s\n",
                Code(manager->GetIDsOfNames(IID_NULL, unknown, 1, LOCALE_USER_DEFAULT, &none)).c_str());
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BSTR;
    argument.bstrVal = ToBstr(senc);
    DISPPARAMS params;
    params.rgvarg = &argument;
    params.cArgs = 1;
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception;
    uint32_t argumentError = 0;
    Check(manager->Invoke(create, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &exception,
                          &argumentError),
          "CreateSencFolder by name");
    VariantClear(&argument);
    VariantClear(&result);
    std::printf("CreateSencFolder by name: done\n");
    CComBSTR folder(senc);
    Check(manager->put_SencFolder(folder), "SencFolder");

    CComPtr<IConnectionPointContainer> container;
    Check(manager->QueryInterface(IID_IConnectionPointContainer, container.Out()), "IConnectionPointContainer");
    CComPtr<IConnectionPoint> point;
    Check(container->FindConnectionPoint(DIID__IManagerEvents, &point), "FindConnectionPoint");
    uint32_t cookie = 0;
    CEventSink* stranger = CEventSink::Create(IID_ICells);
    std::printf("Advise with a sink of other events: %s\n", Code(point->Advise(stranger, &cookie)).c_str());
    stranger->Release();

    int progress = 0;
    int messages = 0;
    bool finished = false;
    CEventSink* sink = CEventSink::Create(DIID__IManagerEvents);
    sink->On(1, [&](const std::vector<const VARIANT*>&) {
        ++messages;
        return S_OK;
    });
    sink->On(2, [&](const std::vector<const VARIANT*>&) {
        ++progress;
        return S_OK;
    });
    sink->On(3, [&](const std::vector<const VARIANT*>&) {
        finished = true;
        return S_OK;
    });
    const HRESULT advised = point->Advise(sink, &cookie);
    sink->Release();
    Check(advised, "Advise");
    std::printf("Advise: cookie %u\n", cookie);

    CComBSTR transmittal(set);
    Check(manager->InstallTransmittal(transmittal), "InstallTransmittal");
    const auto end = std::chrono::steady_clock::now() + kJobLimit;
    while (!finished && std::chrono::steady_clock::now() < end)
        DispatchLocalServerEvents(1000);
    Check(point->Unadvise(cookie), "Unadvise");
    if (!finished) {
        std::fprintf(stderr, "importenc_installedclient: no end of the installation of %s came\n",
                     Narrow(set).c_str());
        return 1;
    }
    std::printf("Events: OnFinished after %s progress and %s message events\n",
                progress > 0 ? "some" : "no", messages > 0 ? "some" : "no");
    VARIANT_BOOL busy = VARIANT_TRUE;
    Check(manager->get_Busy(&busy), "Busy");
    std::printf("Busy afterwards: %s\n", busy == VARIANT_FALSE ? "false" : "true");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: importenc_installedclient SENC EXCHANGE_SET\n", stderr);
        return 2;
    }
    CoInitialize();
    int result = 1;
    try {
        result = Run(Widen(argv[1]), Widen(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "importenc_installedclient: %s\n", e.what());
    }
    CoUninitialize();
    return result;
}
