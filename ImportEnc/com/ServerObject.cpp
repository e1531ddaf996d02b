/*
 * Keeps the server's two process-wide counters as function-local statics, made at first use
 * whatever the initialization order of other units, and forwards name lookups to the type-library
 * table.
 */
#include "com/ServerObject.h"

namespace importenc {

std::atomic<int>& ServerObjectCount()
{
    static std::atomic<int> count{0};
    return count;
}

plat::com::HRESULT ServerIdsOfNames(const plat::com::GUID& iid, const char16_t* const* names, uint32_t count,
                                    plat::com::DISPID* dispids)
{
    return typelib::kTypeLibrary.IdsOfNames(iid, names, count, dispids);
}

std::atomic<int>& RunningJobCount()
{
    static std::atomic<int> count{0};
    return count;
}

} // namespace importenc
