// The error side of the component layer: HRESULT codes, GUIDs and the error
// object that a failing component call throws (standing in for the
// compiler's COM error class). The component layer itself grows elsewhere;
// this unit carries only what a failure needs to describe itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace plat::com {

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
    std::wstring ToString() const;
    // Reads the text form (braces required, either case); false leaves out unchanged.
    static bool FromString(const std::wstring& text, GUID& out);
    bool IsNull() const;

    friend bool operator==(const GUID& a, const GUID& b);
    friend bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
};

inline constexpr GUID GUID_NULL{};

// What a component reports about a failure beyond its HRESULT.
struct CErrorInfo {
    std::wstring description;
    std::wstring source;
    GUID guid;
};

// The error a failing component call throws, by value.
class CComError {
public:
    explicit CComError(HRESULT hr) : m_hr(hr) {}
    CComError(HRESULT hr, CErrorInfo info) : m_hr(hr), m_info(std::move(info)) {}

    HRESULT Error() const { return m_hr; }
    // The system's text for the HRESULT without a trailing line break;
    // "IDispatch error #<n>" for the dispatch range without a text of its own,
    // else "Unknown error 0x<HRESULT>".
    std::wstring ErrorMessage() const;
    bool HasErrorInfo() const { return m_info.has_value(); }
    // Empty when there is no error information.
    std::wstring Description() const;
    std::wstring Source() const;
    // GUID_NULL when there is no error information.
    GUID Guid() const;

private:
    HRESULT m_hr;
    std::optional<CErrorInfo> m_info;
};

// The system's text for an HRESULT, empty when it has none.
std::wstring SystemMessageForHResult(HRESULT hr);

} // namespace plat::com
