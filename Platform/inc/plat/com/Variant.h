// The value types of the component layer: BSTR (UTF-16 text with its length
// in front), VARIANT (a tagged value) and SAFEARRAY (a one-dimensional
// array of VARIANT-able values). All three are allocated and freed by the
// shared component library, so either side of a call may free what the
// other made.
#pragma once

#include <plat/ComError.h>

#include <cstdint>
#include <string>
#include <string_view>

#ifndef QV_COM_API
#define QV_COM_API __attribute__((visibility("default")))
#endif

namespace plat::com {

class IUnknown;
class IDispatch;

using BSTR = char16_t*;
using VARIANT_BOOL = int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

using VARTYPE = uint16_t;
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_DISPATCH = 9;
inline constexpr VARTYPE VT_ERROR = 10;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_VARIANT = 12;
inline constexpr VARTYPE VT_UNKNOWN = 13;
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_UI4 = 19;
inline constexpr VARTYPE VT_I8 = 20;
inline constexpr VARTYPE VT_UI8 = 21;
inline constexpr VARTYPE VT_ARRAY = 0x2000;

struct SAFEARRAY;

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    union {
        int32_t lVal;
        int16_t iVal;
        uint8_t bVal;
        uint32_t ulVal;
        int64_t llVal;
        uint64_t ullVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
    };
    VARIANT() : ullVal(0) {}
};

struct SAFEARRAY {
    VARTYPE vt = VT_EMPTY; // element type
    int32_t lowerBound = 0;
    uint32_t count = 0;
    uint32_t elementSize = 0;
    void* data = nullptr;
};

// BSTR. A null BSTR is the empty text.
QV_COM_API BSTR SysAllocString(const char16_t* text);
QV_COM_API BSTR SysAllocStringLen(const char16_t* text, uint32_t length);
QV_COM_API void SysFreeString(BSTR text);
QV_COM_API uint32_t SysStringLen(BSTR text);
// Conversions at the boundary (texts are wide strings inside), defined here
// over the exported calls above so that no exported call takes a library type.
inline BSTR ToBstr(std::wstring_view text)
{
    std::u16string units;
    units.reserve(text.size());
    for (wchar_t c : text) {
        const auto cp = static_cast<uint32_t>(c);
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            units.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            units.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            units.push_back(char16_t(cp > 0x10FFFF ? 0xFFFD : cp));
        }
    }
    return SysAllocStringLen(units.data(), uint32_t(units.size()));
}
inline std::wstring FromBstr(const char16_t* text)
{
    std::wstring out;
    if (!text)
        return out;
    for (size_t i = 0; text[i]; ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            out.push_back(wchar_t(0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00)));
            ++i;
        } else {
            out.push_back(wchar_t(c));
        }
    }
    return out;
}

// VARIANT.
QV_COM_API void VariantInit(VARIANT* value);
// Frees what the value owns (text, reference, array) and leaves it empty.
QV_COM_API HRESULT VariantClear(VARIANT* value);
// A deep copy: texts and arrays duplicated, references added.
QV_COM_API HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);
// The OLE conversion between the numeric, boolean, empty and text types:
// a number held as text converts, an empty value is 0; DISP_E_TYPEMISMATCH
// for text that is no number or an unconvertible type, DISP_E_OVERFLOW
// out of range. destination may be source.
QV_COM_API HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, uint16_t flags, VARTYPE type);

// SAFEARRAY of one dimension, elements zero-filled. Element types: the
// numeric types, VT_BOOL, VT_BSTR, VT_VARIANT, VT_UNKNOWN, VT_DISPATCH.
QV_COM_API SAFEARRAY* SafeArrayCreateVector(VARTYPE type, int32_t lowerBound, uint32_t count);
// Frees the elements as VariantClear would, then the array.
QV_COM_API HRESULT SafeArrayDestroy(SAFEARRAY* array);

// A BSTR owned by its holder.
class CComBSTR {
public:
    CComBSTR() = default;
    explicit CComBSTR(std::wstring_view text) : m_text(ToBstr(text)) {}
    CComBSTR(const CComBSTR&) = delete;
    CComBSTR& operator=(const CComBSTR&) = delete;
    ~CComBSTR() { SysFreeString(m_text); }
    BSTR* operator&() { SysFreeString(m_text); m_text = nullptr; return &m_text; }
    operator BSTR() const { return m_text; }
    std::wstring Text() const { return FromBstr(m_text); }
    BSTR Detach() { BSTR t = m_text; m_text = nullptr; return t; }

private:
    BSTR m_text = nullptr;
};

// A VARIANT cleared by its holder.
class CComVariant : public VARIANT {
public:
    CComVariant() = default;
    explicit CComVariant(int32_t v) { vt = VT_I4; lVal = v; }
    explicit CComVariant(double v) { vt = VT_R8; dblVal = v; }
    explicit CComVariant(std::wstring_view text) { vt = VT_BSTR; bstrVal = ToBstr(text); }
    CComVariant(const CComVariant&) = delete;
    CComVariant& operator=(const CComVariant&) = delete;
    ~CComVariant() { VariantClear(this); }
};

} // namespace plat::com
