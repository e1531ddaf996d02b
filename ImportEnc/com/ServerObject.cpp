#include "com/ServerObject.h"

#include <cwctype>

namespace importenc {

std::atomic<int>& ServerObjectCount()
{
    static std::atomic<int> count{0};
    return count;
}

namespace {

bool SameName(const char16_t* a, const wchar_t* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b)))
            return false;
    return *a == 0 && *b == 0;
}

} // namespace

plat::com::HRESULT ServerIdsOfNames(const plat::com::GUID& iid, const char16_t* const* names, uint32_t count,
                                    plat::com::DISPID* dispids)
{
    if (!names || !dispids)
        return plat::com::E_POINTER;
    if (count == 0)
        return plat::com::E_INVALIDARG;
    for (uint32_t i = 0; i < count; ++i)
        dispids[i] = plat::com::DISPID_UNKNOWN;
    if (const plat::com::CTypeLibInterface* itf = typelib::kTypeLibrary.FindInterface(iid); itf && names[0])
        for (const plat::com::CTypeLibMember& member : itf->members)
            if (SameName(names[0], member.name)) {
                dispids[0] = member.dispid;
                break;
            }
    for (uint32_t i = 0; i < count; ++i)
        if (dispids[i] == plat::com::DISPID_UNKNOWN)
            return plat::com::DISP_E_UNKNOWNNAME;
    return plat::com::S_OK;
}

} // namespace importenc
