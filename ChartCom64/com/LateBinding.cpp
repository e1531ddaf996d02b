/*
 * Serves calls made by name. Names are looked up in the type library, and a failed member call is
 * turned into what a late-binding client expects: an exception record and the thread's error
 * information, with a general sentence supplied when the member left none.
 */
#include "com/Atlx.h"

#include "com/ReportComError.h"

#include <plat/com/ErrorInfo.h>

namespace atlx {

HRESULT LateBinding::IdsOfNames(const GUID& iid, const char16_t* const* names, uint32_t count,
                                plat::com::DISPID* dispids)
{
    return yarv::kTypeLibrary.IdsOfNames(iid, names, count, dispids);
}

HRESULT LateBinding::Finish(const GUID& clsid, const GUID& iid, HRESULT hr, bool memberCalled,
                            plat::com::EXCEPINFO* exception)
{
    // A failure before the member ran, such as a bad argument count, goes back as it is.
    if (plat::com::SUCCEEDED(hr) || !memberCalled)
        return hr;
    ReportUnexplained(clsid, iid, hr, nullptr);
    std::optional<plat::com::CErrorInfo> info = plat::com::GetErrorInfo();
    if (exception && info) {
        *exception = plat::com::EXCEPINFO{};
        // The real code travels in scode, because the return value becomes DISP_E_EXCEPTION: a
        // member's E_FAIL is found only here.
        exception->scode = hr;
        exception->bstrSource = plat::com::ToBstr(info->source);
        exception->bstrDescription = plat::com::ToBstr(info->description);
    }
    plat::com::SetErrorInfo(std::move(info));
    return exception ? plat::com::DISP_E_EXCEPTION : hr;
}

void LateBinding::ReportUnexplained(const GUID& clsid, const GUID& iid, HRESULT hr, const wchar_t* member)
{
    std::optional<plat::com::CErrorInfo> info = plat::com::GetErrorInfo();
    if (info) {
        // Reading the error information takes it away, so it is put back for the client.
        plat::com::SetErrorInfo(std::move(info));
        return;
    }
    std::wstring text = chartcom::FailureSentence(hr);
    if (member)
        text = std::wstring(member) + L": " + text;
    chartcom::ReportComError(clsid, text, iid, hr);
}

} // namespace atlx
