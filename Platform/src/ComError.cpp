#include "plat/ComError.h"

#include <cwchar>

namespace plat::com {

namespace {

int HexValue(wchar_t c)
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
bool ReadHex(const std::wstring& text, size_t pos, size_t digits, uint32_t& value)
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

} // namespace

std::wstring GUID::ToString() const
{
    wchar_t text[40];
    std::swprintf(text, sizeof text / sizeof text[0],
                  L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(Data1), static_cast<unsigned>(Data2), static_cast<unsigned>(Data3),
                  Data4[0], Data4[1], Data4[2], Data4[3], Data4[4], Data4[5], Data4[6], Data4[7]);
    return text;
}

bool GUID::FromString(const std::wstring& text, GUID& out)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text[0] != L'{' || text[37] != L'}' || text[9] != L'-' || text[14] != L'-' ||
        text[19] != L'-' || text[24] != L'-')
        return false;
    GUID g;
    uint32_t v = 0;
    if (!ReadHex(text, 1, 8, v))
        return false;
    g.Data1 = v;
    if (!ReadHex(text, 10, 4, v))
        return false;
    g.Data2 = static_cast<uint16_t>(v);
    if (!ReadHex(text, 15, 4, v))
        return false;
    g.Data3 = static_cast<uint16_t>(v);
    const size_t bytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, bytePos[i], 2, v))
            return false;
        g.Data4[i] = static_cast<uint8_t>(v);
    }
    out = g;
    return true;
}

bool GUID::IsNull() const
{
    return *this == GUID_NULL;
}

std::wstring SystemMessageForHResult(HRESULT hr)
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
    default: return std::wstring();
    }
}

std::wstring CComError::ErrorMessage() const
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

std::wstring CComError::Description() const
{
    return m_info ? m_info->description : std::wstring();
}

std::wstring CComError::Source() const
{
    return m_info ? m_info->source : std::wstring();
}

GUID CComError::Guid() const
{
    return m_info ? m_info->guid : GUID_NULL;
}

} // namespace plat::com
