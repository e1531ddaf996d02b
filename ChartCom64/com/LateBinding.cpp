#include "com/Atlx.h"

#include "com/ReportComError.h"

#include <plat/com/ErrorInfo.h>

#include <cwctype>

namespace atlx {

namespace {

bool LateBindingSameName(const char16_t* asked, const wchar_t* member)
{
    for (; *asked && *member; ++asked, ++member)
        if (std::towlower(static_cast<wint_t>(*asked)) != std::towlower(static_cast<wint_t>(*member)))
            return false;
    return *asked == 0 && *member == 0;
}

} // namespace

HRESULT LateBinding::IdsOfNames(const GUID& iid, const char16_t* const* names, uint32_t count,
                                plat::com::DISPID* dispids)
{
    if (!names || !dispids)
        return plat::com::E_POINTER;
    if (count == 0)
        return plat::com::E_INVALIDARG;
    // Named arguments are not taken, so no parameter name has a number.
    for (uint32_t i = 0; i < count; ++i)
        dispids[i] = plat::com::DISPID_UNKNOWN;
    const plat::com::CTypeLibInterface* itf = yarv::kTypeLibrary.FindInterface(iid);
    if (itf && names[0])
        for (const plat::com::CTypeLibMember& member : itf->members)
            if (LateBindingSameName(names[0], member.name)) {
                dispids[0] = member.dispid;
                break;
            }
    return dispids[0] != plat::com::DISPID_UNKNOWN && count == 1 ? plat::com::S_OK : plat::com::DISP_E_UNKNOWNNAME;
}

HRESULT LateBinding::Finish(const GUID& clsid, const GUID& iid, HRESULT hr, bool memberCalled,
                            plat::com::EXCEPINFO* exception)
{
    if (plat::com::SUCCEEDED(hr) || !memberCalled)
        return hr;
    ReportUnexplained(clsid, iid, hr, nullptr);
    std::optional<plat::com::CErrorInfo> info = plat::com::GetErrorInfo();
    if (exception && info) {
        *exception = plat::com::EXCEPINFO{};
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
        plat::com::SetErrorInfo(std::move(info));
        return;
    }
    std::wstring text = chartcom::FailureSentence(hr);
    if (member)
        text = std::wstring(member) + L": " + text;
    chartcom::ReportComError(clsid, text, iid, hr);
}

} // namespace atlx
