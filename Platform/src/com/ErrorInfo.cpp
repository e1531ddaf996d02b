#include <plat/com/ErrorInfo.h>

namespace plat::com {
namespace {
thread_local std::optional<CErrorInfo> t_errorInfo;
}

void SetErrorInfo(std::optional<CErrorInfo> info)
{
    t_errorInfo = std::move(info);
}

std::optional<CErrorInfo> GetErrorInfo()
{
    std::optional<CErrorInfo> info = std::move(t_errorInfo);
    t_errorInfo.reset();
    return info;
}

HRESULT ReportError(const std::wstring& source, const std::wstring& description, const GUID& iid, HRESULT hr)
{
    SetErrorInfo(CErrorInfo{description, source, iid});
    return hr;
}

void ThrowIfFailed(HRESULT hr)
{
    if (SUCCEEDED(hr))
        return;
    if (auto info = GetErrorInfo())
        throw CComError(hr, std::move(*info));
    throw CComError(hr);
}

} // namespace plat::com
