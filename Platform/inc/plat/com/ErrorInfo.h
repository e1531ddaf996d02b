// Error information of the component layer: what a failing component method
// leaves for its caller beyond the HRESULT (description, source, interface).
// Each thread holds at most one error object; setting replaces it and
// getting takes it, as callers of components expect. The state lives in the
// shared component library, so a client and the SDK in one process meet it
// once.
#pragma once

#include <memory>
#include <optional>

#include <plat/ComError.h>

#ifndef QV_COM_API
#define QV_COM_API __attribute__((visibility("default")))
#endif

namespace plat::com {

// Replaces the calling thread's error object (nullopt clears it).
QV_COM_API void SetErrorInfo(std::optional<CErrorInfo> info);
// Takes the calling thread's error object, leaving none.
QV_COM_API std::optional<CErrorInfo> GetErrorInfo();

// What a component method returns on failure: sets the thread's error object
// from (class's ProgID as source, description, interface) and returns hr.
QV_COM_API HRESULT ReportError(const std::wstring& source, const std::wstring& description, const GUID& iid,
                               HRESULT hr);

// A message given as a string-resource number: 0x80040000 plus the number.
constexpr HRESULT MakeResourceHResult(uint32_t number)
{
    return static_cast<HRESULT>(0x80040000u + (number & 0xFFFFu));
}

// Throws CComError with the thread's error object when hr failed: what a
// client does with the answer of a method.
QV_COM_API void ThrowIfFailed(HRESULT hr);

} // namespace plat::com
