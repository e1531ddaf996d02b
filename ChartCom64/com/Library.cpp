/*
 * Gives clients their entry to the library. Construct creates the core that this object owns, and
 * DoIdle and get_Version answer with an error until it exists; get_GeoPointFormatter does not test
 * for it here.
 */
#include "com/Library.h"

#include "com/GeoPointFormatter.h"
#include "com/ReportComError.h"

#include <plat/VersionInfo.h>
#include <preslib/LoadTimeObjects.h>

#include <cwchar>

namespace chartcom {

using namespace plat::com;

namespace {

constexpr const wchar_t* kLibraryUnit = L"Library.cpp";
constexpr int kLineConstruct = 85;

HRESULT NotInitialized()
{
    return ReportComError(CLSID_Library, std::wstring(kLibraryNotInitialized), IID_ILibrary, E_FAIL);
}

} // namespace

std::wstring LibraryVersionText()
{
    const plat::version::Info& info = plat::version::ThisModule();
    wchar_t text[64];
    // Four int values of at most 11 characters, three commas and the terminator need 48 places, so
    // 64 are enough.
    std::swprintf(text, 64, L"%d,%d,%d,%d", int(info.major), int(info.minor), int(info.patch), int(info.build));
    return text;
}

HRESULT CLibrary::Construct()
{
    // A repeated call on the same object is refused here; a second Library object passes this test
    // and is stopped by the core's own constructor.
    if (m_core)
        return ReportComError(CLSID_Library, std::wstring(L"Library has already been initialized"), IID_ILibrary,
                              E_ACCESSDENIED);
    return GuardedComMethod(CLSID_Library, IID_ILibrary, kLibraryUnit, kLineConstruct, ComErrorText::Full,
                            E_INVALIDARG, [&] {
                                // m_core is assigned only once the constructor has finished, so
                                // after a failure the object still counts as not initialized and
                                // Construct can be called again.
                                m_core = std::make_unique<CLibraryImpl>();
                                return S_OK;
                            });
}

HRESULT CLibrary::DoIdle(VARIANT_BOOL* busy)
{
    // The out pointer is checked before the core, so a null one gives E_POINTER even before
    // Construct.
    if (!busy)
        return E_POINTER;
    if (!m_core)
        return NotInitialized();
    *busy = s57::RunIdleInterests() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CLibrary::get_Version(BSTR* version)
{
    if (!version)
        return E_POINTER;
    if (!m_core)
        return NotInitialized();
    *version = ToBstr(LibraryVersionText());
    return S_OK;
}

HRESULT CLibrary::get_GeoPointFormatter(IGeoPointFormatter** formatter)
{
    if (!formatter)
        return E_POINTER;
    return CGeoPointFormatter::CreateNotAggregated(nullptr, IID_IGeoPointFormatter,
                                                   reinterpret_cast<void**>(formatter));
}

} // namespace chartcom
