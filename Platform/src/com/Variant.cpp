/*
 * Implements strings, variants and one-dimensional arrays in the COM manner, with ownership held
 * by whoever holds the value. Clearing a variant frees its string, releases its interface or
 * destroys its array, and destroying an array does the same for its elements, so nested values
 * unwind by recursion. Conversions between types read the source as a double and then narrow or
 * print it. Copy and conversion build their result first and clear the destination last.
 */
#include <plat/com/Unknown.h>
#include <plat/com/Variant.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace plat::com {

namespace {

// A BSTR's byte length sits in the four bytes before its first character.
BSTR AllocBstr(const char16_t* text, uint32_t length)
{
    // The block holds the length prefix, the characters and a terminator: "abc" takes 4 + 4 * 2 =
    // 12 bytes, and its prefix says 6 because the terminator is not counted. The pointer handed
    // out is 4 bytes into the block, so it must go back through SysFreeString and not straight to
    // free.
    auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + (size_t(length) + 1) * sizeof(char16_t)));
    if (!block)
        return nullptr;
    const uint32_t bytes = length * uint32_t(sizeof(char16_t));
    std::memcpy(block, &bytes, sizeof bytes);
    auto* chars = reinterpret_cast<char16_t*>(block + sizeof(uint32_t));
    if (text)
        std::memcpy(chars, text, length * sizeof(char16_t));
    else
        std::memset(chars, 0, length * sizeof(char16_t));
    chars[length] = 0;
    return chars;
}

// Zero marks a type that cannot be an array element; SafeArrayCreateVector refuses it.
uint32_t ElementSize(VARTYPE type)
{
    switch (type) {
    case VT_I2: case VT_BOOL: return 2;
    case VT_I4: case VT_R4: case VT_UI4: case VT_ERROR: return 4;
    case VT_R8: case VT_I8: case VT_UI8: return 8;
    case VT_UI1: return 1;
    case VT_BSTR: return sizeof(BSTR);
    case VT_UNKNOWN: case VT_DISPATCH: return sizeof(void*);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
    }
}

// The value of a numeric, boolean or empty variant as a double; false when
// the type has no numeric reading.
bool NumericValue(const VARIANT& v, double& out)
{
    switch (v.vt) {
    case VT_EMPTY: out = 0; return true;
    case VT_I2: out = v.iVal; return true;
    case VT_I4: out = v.lVal; return true;
    case VT_UI1: out = v.bVal; return true;
    case VT_UI4: out = v.ulVal; return true;
    case VT_I8: out = double(v.llVal); return true;
    case VT_UI8: out = double(v.ullVal); return true;
    case VT_R4: out = v.fltVal; return true;
    case VT_R8: out = v.dblVal; return true;
    // True reads as -1, so it converts to -1 as VT_I4 and overflows as VT_UI1.
    case VT_BOOL: out = v.boolVal ? -1 : 0; return true;
    default: return false;
    }
}

// The whole text must be a number once blanks and tabs around it are dropped: " 12 " gives 12,
// while "12x" and a blank string are type mismatches.
HRESULT ParseNumber(const char16_t* text, double& out)
{
    const std::wstring wide = FromBstr(text);
    size_t begin = wide.find_first_not_of(L" \t");
    size_t end = wide.find_last_not_of(L" \t");
    if (begin == std::wstring::npos)
        return DISP_E_TYPEMISMATCH;
    const std::wstring trimmed = wide.substr(begin, end - begin + 1);
    wchar_t* stop = nullptr;
    // wcstod sets errno on a range error but does not reset it on success, so an old ERANGE would
    // be taken for an overflow.
    errno = 0;
    out = std::wcstod(trimmed.c_str(), &stop);
    if (stop == trimmed.c_str() || *stop != 0 || std::isnan(out))
        return DISP_E_TYPEMISMATCH;
    if (errno == ERANGE || std::isinf(out))
        return DISP_E_OVERFLOW;
    return S_OK;
}

// Rounds half to even as the OLE conversions do.
double RoundToInteger(double value)
{
    // nearbyint follows the current rounding mode, whose default is to even: 2.5 gives 2 and 3.5
    // gives 4.
    return std::nearbyint(value);
}

template <class T>
HRESULT ToInteger(double value, T& out)
{
    // Rounding comes before the range check, so for a byte 255.4 becomes 255 and fits, while 255.5
    // becomes 256 and overflows.
    const double r = RoundToInteger(value);
    if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        return DISP_E_OVERFLOW;
    out = static_cast<T>(r);
    return S_OK;
}

} // namespace

// Null stays null, whereas an empty text gives a real string of length 0.
BSTR SysAllocString(const char16_t* text)
{
    if (!text)
        return nullptr;
    uint32_t length = 0;
    while (text[length])
        ++length;
    return AllocBstr(text, length);
}

// Copies by count, not up to a terminator, so embedded zeros are kept. With a null text the string
// is zero-filled, ready for the caller to write into.
BSTR SysAllocStringLen(const char16_t* text, uint32_t length)
{
    return AllocBstr(text, length);
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<char*>(text) - sizeof(uint32_t));
}

// Counts characters, not bytes, and takes them from the prefix, so the text is not scanned and
// embedded zeros count.
uint32_t SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<char*>(text) - sizeof(uint32_t), sizeof bytes);
    return bytes / uint32_t(sizeof(char16_t));
}

// Overwrites without releasing anything; a variant that already owns a value needs VariantClear
// instead.
void VariantInit(VARIANT* value)
{
    if (value) {
        value->vt = VT_EMPTY;
        value->ullVal = 0;
    }
}

HRESULT VariantClear(VARIANT* value)
{
    if (!value)
        return E_INVALIDARG;
    // VT_ARRAY is a flag combined with the element type, so it is tested before the switch, which
    // compares the whole type.
    if (value->vt & VT_ARRAY) {
        SafeArrayDestroy(value->parray);
    } else {
        switch (value->vt) {
        case VT_BSTR: SysFreeString(value->bstrVal); break;
        case VT_UNKNOWN: if (value->punkVal) value->punkVal->Release(); break;
        case VT_DISPATCH: if (value->pdispVal) value->pdispVal->Release(); break;
        default: break;
        }
    }
    // Leaves the variant empty, so clearing it twice does not free twice.
    VariantInit(value);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, const VARIANT* source)
{
    if (!destination || !source)
        return E_INVALIDARG;
    // Without this a self-copy would go on to clear the very value it copies from.
    if (destination == source)
        return S_OK;
    // A plain copy is enough for numbers; the branches below replace or add a reference to
    // whatever the source owns.
    VARIANT copy = *source;
    if (source->vt & VT_ARRAY) {
        const SAFEARRAY* from = source->parray;
        SAFEARRAY* to = from ? SafeArrayCreateVector(from->vt, from->lowerBound, from->count) : nullptr;
        if (from && !to)
            return E_OUTOFMEMORY;
        for (uint32_t i = 0; from && i < from->count; ++i) {
            switch (from->vt) {
            case VT_BSTR:
                // Null strings are skipped, as the new vector's elements already start out zeroed.
                if (BSTR t = static_cast<BSTR*>(from->data)[i])
                    static_cast<BSTR*>(to->data)[i] = SysAllocStringLen(t, SysStringLen(t));
                break;
            case VT_UNKNOWN: case VT_DISPATCH: {
                IUnknown* p = static_cast<IUnknown**>(from->data)[i];
                if (p)
                    p->AddRef();
                static_cast<IUnknown**>(to->data)[i] = p;
                break;
            }
            case VT_VARIANT:
                VariantCopy(&static_cast<VARIANT*>(to->data)[i], &static_cast<VARIANT*>(from->data)[i]);
                break;
            default:
                std::memcpy(static_cast<char*>(to->data) + size_t(i) * from->elementSize,
                            static_cast<const char*>(from->data) + size_t(i) * from->elementSize, from->elementSize);
            }
        }
        copy.parray = to;
    } else if (source->vt == VT_BSTR) {
        copy.bstrVal = source->bstrVal ? SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal)) : nullptr;
    } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal) {
        source->punkVal->AddRef();
    }
    // Cleared only now, after the new reference is taken, so an object that the destination alone
    // kept alive survives being copied onto it.
    VariantClear(destination);
    *destination = copy;
    return S_OK;
}

// The destination is left untouched when the conversion fails, and it may be the source itself.
// The unnamed flags argument has no effect.
HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, uint16_t, VARTYPE type)
{
    if (!destination || !source)
        return E_INVALIDARG;
    if (source->vt == type)
        return VariantCopy(destination, source);
    VARIANT result;
    if (type == VT_BSTR) {
        double number = 0;
        if (!NumericValue(*source, number))
            return DISP_E_TYPEMISMATCH;
        std::wstring text;
        // An empty variant becomes an empty string, not "0". Whole numbers below 1e15 in size
        // print without decimals, so 3.0 gives "3"; others take the fixed form, so 2.5 gives
        // "2.500000".
        if (source->vt == VT_EMPTY)
            text.clear();
        else if (number == std::floor(number) && std::fabs(number) < 1e15)
            text = std::to_wstring(static_cast<long long>(number));
        else
            text = std::to_wstring(number);
        result.vt = VT_BSTR;
        result.bstrVal = ToBstr(text);
    } else {
        double number = 0;
        if (source->vt == VT_BSTR) {
            if (const HRESULT hr = ParseNumber(source->bstrVal, number); FAILED(hr))
                return hr;
        } else if (!NumericValue(*source, number)) {
            return DISP_E_TYPEMISMATCH;
        }
        HRESULT hr = S_OK;
        result.vt = type;
        switch (type) {
        case VT_I2: hr = ToInteger(number, result.iVal); break;
        case VT_I4: hr = ToInteger(number, result.lVal); break;
        case VT_UI1: hr = ToInteger(number, result.bVal); break;
        case VT_UI4: hr = ToInteger(number, result.ulVal); break;
        case VT_I8: hr = ToInteger(number, result.llVal); break;
        case VT_R8: result.dblVal = number; break;
        case VT_R4:
            if (std::fabs(number) > double(std::numeric_limits<float>::max()))
                hr = DISP_E_OVERFLOW;
            result.fltVal = float(number);
            break;
        // Tests the unrounded number, so 0.5 is true.
        case VT_BOOL: result.boolVal = number != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
        default: return DISP_E_TYPEMISMATCH;
        }
        if (FAILED(hr))
            return hr;
    }
    VariantClear(destination);
    *destination = result;
    return S_OK;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, int32_t lowerBound, uint32_t count)
{
    const uint32_t size = ElementSize(type);
    if (size == 0)
        return nullptr;
    auto* array = new (std::nothrow) SAFEARRAY;
    if (!array)
        return nullptr;
    array->vt = type;
    array->lowerBound = lowerBound;
    array->count = count;
    array->elementSize = size;
    if (type == VT_VARIANT) {
        // A count of 0 still allocates one element, so a null data pointer can only mean that
        // memory ran out.
        array->data = new (std::nothrow) VARIANT[count ? count : 1];
    } else {
        // Zeroed memory matters: SafeArrayDestroy visits every element and skips null strings and
        // interfaces, so a partly filled vector can be destroyed.
        array->data = std::calloc(count ? count : 1, size);
    }
    if (!array->data) {
        delete array;
        return nullptr;
    }
    return array;
}

// Elements are released before their storage. A null array counts as success, which lets
// VariantClear pass its pointer on unchecked.
HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
    if (!array)
        return S_OK;
    for (uint32_t i = 0; i < array->count; ++i) {
        switch (array->vt) {
        case VT_BSTR: SysFreeString(static_cast<BSTR*>(array->data)[i]); break;
        case VT_UNKNOWN: case VT_DISPATCH:
            if (IUnknown* p = static_cast<IUnknown**>(array->data)[i])
                p->Release();
            break;
        case VT_VARIANT: VariantClear(&static_cast<VARIANT*>(array->data)[i]); break;
        default: break;
        }
    }
    // Has to match the allocation in SafeArrayCreateVector: new[] for variants, calloc for the
    // rest.
    if (array->vt == VT_VARIANT)
        delete[] static_cast<VARIANT*>(array->data);
    else
        std::free(array->data);
    delete array;
    return S_OK;
}

} // namespace plat::com
