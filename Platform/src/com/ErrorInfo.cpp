/*
 * Holds one COM error record per thread: setting it replaces the last one, and taking it hands it
 * out once and clears it.
 */
#include <plat/com/ErrorInfo.h>

namespace plat::com {
namespace {
// Kept as the client's texts (UTF-16), handed back as they came.
struct SThreadErrorInfo {
    bool set = false;
    std::u16string description;
    std::u16string source;
    GUID iid;
};
thread_local SThreadErrorInfo t_errorInfo;

std::u16string ErrorInfoText(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}
} // namespace

void SetErrorInfoText(const char16_t* description, const char16_t* source, const GUID& iid)
{
    t_errorInfo.description = ErrorInfoText(description);
    t_errorInfo.source = ErrorInfoText(source);
    t_errorInfo.iid = iid;
    t_errorInfo.set = true;
}

void ClearErrorInfo()
{
    // The identifier may stay, since it is not read while set is false.
    t_errorInfo.set = false;
    t_errorInfo.description.clear();
    t_errorInfo.source.clear();
}

// Each output is optional and untouched when false is returned. The strings are new BSTRs for the
// caller to free.
bool TakeErrorInfo(BSTR* description, BSTR* source, GUID* iid)
{
    if (!t_errorInfo.set)
        return false;
    if (description)
        *description = SysAllocStringLen(t_errorInfo.description.data(), uint32_t(t_errorInfo.description.size()));
    if (source)
        *source = SysAllocStringLen(t_errorInfo.source.data(), uint32_t(t_errorInfo.source.size()));
    if (iid)
        *iid = t_errorInfo.iid;
    ClearErrorInfo();
    return true;
}

} // namespace plat::com
