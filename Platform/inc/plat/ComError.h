// The error side of the component layer: HRESULT codes, GUIDs and the error
// object that a failing component call throws (standing in for the
// compiler's COM error class). The component layer itself grows elsewhere;
// this unit carries only what a failure needs to describe itself. It is part
// of the SDK's public header set and wholly defined here, so a client needs
// no library for it.
#pragma once

#include <cstdint>
#include <cwchar>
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
// Dispatch, class-object, connection and registration codes.
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
inline constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
inline constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = static_cast<HRESULT>(0x8002802Bu);
inline constexpr HRESULT TYPE_E_LIBNOTREGISTERED = static_cast<HRESULT>(0x8002801Du);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = static_cast<HRESULT>(0x80040201u);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202u);
inline constexpr HRESULT SELFREG_E_TYPELIB = static_cast<HRESULT>(0x80040200u);
inline constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
inline constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
inline constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8u);
inline constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9u);
// A class served by a program of its own: the program could not be
// started or reached, or it went while a call was on its way.
inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = static_cast<HRESULT>(0x80080005u);
inline constexpr HRESULT RPC_E_DISCONNECTED = static_cast<HRESULT>(0x80010108u);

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

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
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

namespace detail {

inline int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Reads `digits` hexadecimal digits at text[pos]; false on any other character.
inline bool ReadHex(const std::wstring& text, size_t pos, size_t digits, uint32_t& value)
{
    value = 0;
    for (size_t i = 0; i < digits; ++i) {
        const int v = HexValue(text[pos + i]);
        if (v < 0)
            return false;
        value = (value << 4) | static_cast<uint32_t>(v);
    }
    return true;
}

} // namespace detail

inline std::wstring GUID::ToString() const
{
    wchar_t text[40];
    std::swprintf(text, sizeof text / sizeof text[0],
                  L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(Data1), static_cast<unsigned>(Data2), static_cast<unsigned>(Data3),
                  Data4[0], Data4[1], Data4[2], Data4[3], Data4[4], Data4[5], Data4[6], Data4[7]);
    return text;
}

inline bool GUID::FromString(const std::wstring& text, GUID& out)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text[0] != L'{' || text[37] != L'}' || text[9] != L'-' || text[14] != L'-' ||
        text[19] != L'-' || text[24] != L'-')
        return false;
    GUID g;
    uint32_t v = 0;
    if (!detail::ReadHex(text, 1, 8, v))
        return false;
    g.Data1 = v;
    if (!detail::ReadHex(text, 10, 4, v))
        return false;
    g.Data2 = static_cast<uint16_t>(v);
    if (!detail::ReadHex(text, 15, 4, v))
        return false;
    g.Data3 = static_cast<uint16_t>(v);
    const size_t bytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!detail::ReadHex(text, bytePos[i], 2, v))
            return false;
        g.Data4[i] = static_cast<uint8_t>(v);
    }
    out = g;
    return true;
}

inline bool GUID::IsNull() const
{
    return *this == GUID_NULL;
}

inline std::wstring SystemMessageForHResult(HRESULT hr)
{
    switch (hr) {
    case S_OK: return L"The operation completed successfully.";
    case S_FALSE: return L"The operation completed with a false result.";
    case E_NOTIMPL: return L"Not implemented";
    case E_NOINTERFACE: return L"No such interface supported";
    case E_POINTER: return L"Invalid pointer";
    case E_FAIL: return L"Unspecified error";
    case E_UNEXPECTED: return L"Catastrophic failure";
    case E_ACCESSDENIED: return L"Access is denied.";
    case E_OUTOFMEMORY: return L"Not enough memory is available to complete this operation.";
    case E_INVALIDARG: return L"The parameter is incorrect.";
    // What a client meets when it makes or calls the SDK's objects.
    case REGDB_E_CLASSNOTREG: return L"Class not registered";
    case CO_E_CLASSSTRING: return L"Invalid class string";
    case CO_E_NOTINITIALIZED: return L"CoInitialize has not been called.";
    case CO_E_DLLNOTFOUND: return L"DLL for class not found";
    case CO_E_ERRORINDLL: return L"Error in the DLL";
    case CO_E_SERVER_EXEC_FAILURE: return L"Server execution failed";
    case RPC_E_DISCONNECTED: return L"The object invoked has disconnected from its clients.";
    case CLASS_E_NOAGGREGATION: return L"Class does not support aggregation (or class object is remote)";
    case CLASS_E_CLASSNOTAVAILABLE: return L"ClassFactory cannot supply requested class";
    case DISP_E_UNKNOWNINTERFACE: return L"Unknown interface.";
    case DISP_E_MEMBERNOTFOUND: return L"Member not found.";
    case DISP_E_PARAMNOTFOUND: return L"Parameter not found.";
    case DISP_E_TYPEMISMATCH: return L"Type mismatch.";
    case DISP_E_UNKNOWNNAME: return L"Unknown name.";
    case DISP_E_EXCEPTION: return L"Exception occurred.";
    case DISP_E_OVERFLOW: return L"Out of present range.";
    case DISP_E_BADPARAMCOUNT: return L"Invalid number of parameters.";
    case TYPE_E_LIBNOTREGISTERED: return L"Library not registered.";
    case TYPE_E_ELEMENTNOTFOUND: return L"Element not found.";
    default: return std::wstring();
    }
}

inline std::wstring CComError::ErrorMessage() const
{
    std::wstring text = SystemMessageForHResult(m_hr);
    if (!text.empty())
        return text;
    wchar_t buffer[48];
    const uint32_t code = static_cast<uint32_t>(m_hr);
    if (code >= 0x80040201u && code <= 0x8004FFFFu)
        std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"IDispatch error #%d",
                      static_cast<int>(code - 0x80040200u));
    else
        std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"Unknown error 0x%08X", static_cast<unsigned>(code));
    return buffer;
}

inline std::wstring CComError::Description() const
{
    return m_info ? m_info->description : std::wstring();
}

inline std::wstring CComError::Source() const
{
    return m_info ? m_info->source : std::wstring();
}

inline GUID CComError::Guid() const
{
    return m_info ? m_info->guid : GUID_NULL;
}

} // namespace plat::com
