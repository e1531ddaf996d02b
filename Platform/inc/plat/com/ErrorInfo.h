// Error information of the component layer: what a failing component method
// leaves for its caller beyond the HRESULT (description, source, interface).
// Each thread holds at most one error object; setting replaces it and
// getting takes it, as callers of components expect. The state lives in the
// shared component library, so a client and the SDK in one process meet it
// once. The exported calls take plain values only; the forms with library
// types are defined here over them.
#pragma once

#include <plat/ComError.h>
#include <plat/com/Variant.h>

#include <optional>
#include <string>

#ifndef QV_COM_API
#define QV_COM_API __attribute__((visibility("default")))
#endif

namespace plat::com {

// Replaces the calling thread's error object with one of these texts (null
// is the empty text) and interface.
QV_COM_API void SetErrorInfoText(const char16_t* description, const char16_t* source, const GUID& iid);
// Leaves the calling thread without an error object.
QV_COM_API void ClearErrorInfo();
// Takes the calling thread's error object, leaving none: false when there is
// none. The texts are new BSTRs the caller frees; any out pointer may be null.
QV_COM_API bool TakeErrorInfo(BSTR* description, BSTR* source, GUID* iid);

// Replaces the calling thread's error object (nullopt clears it).
inline void SetErrorInfo(std::optional<CErrorInfo> info)
{
    if (!info) {
        ClearErrorInfo();
        return;
    }
    const BSTR description = ToBstr(info->description);
    const BSTR source = ToBstr(info->source);
    SetErrorInfoText(description, source, info->guid);
    SysFreeString(description);
    SysFreeString(source);
}

// Takes the calling thread's error object, leaving none.
inline std::optional<CErrorInfo> GetErrorInfo()
{
    BSTR description = nullptr;
    BSTR source = nullptr;
    GUID iid;
    if (!TakeErrorInfo(&description, &source, &iid))
        return std::nullopt;
    CErrorInfo info{FromBstr(description), FromBstr(source), iid};
    SysFreeString(description);
    SysFreeString(source);
    return info;
}

// What a component method returns on failure: sets the thread's error object
// from (class's ProgID as source, description, interface) and returns hr.
inline HRESULT ReportError(const std::wstring& source, const std::wstring& description, const GUID& iid, HRESULT hr)
{
    SetErrorInfo(CErrorInfo{description, source, iid});
    return hr;
}

// A message given as a string-resource number: 0x80040000 plus the number.
constexpr HRESULT MakeResourceHResult(uint32_t number)
{
    return static_cast<HRESULT>(0x80040000u + (number & 0xFFFFu));
}

// Throws CComError with the thread's error object when hr failed: what a
// client does with the answer of a method.
inline void ThrowIfFailed(HRESULT hr)
{
    if (SUCCEEDED(hr))
        return;
    if (auto info = GetErrorInfo())
        throw CComError(hr, std::move(*info));
    throw CComError(hr);
}

} // namespace plat::com
