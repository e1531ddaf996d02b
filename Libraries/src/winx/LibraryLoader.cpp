/*
 * Owns a dlopen handle: the constructor loads the library or throws, and Free or the destructor
 * closes it. Addresses from GetProcAddress must not be used after that, since the library may be
 * unloaded.
 */
#include <winx/LibraryLoader.h>

#include <env/Exception.h>
#include <plat/Text.h>

#include <dlfcn.h>

namespace winx {

namespace {

const wchar_t kLibraryLoaderSource[] = L"LibraryLoader.cpp";
const int LINE_LOAD = 23;

} // namespace

CLibraryLoader::CLibraryLoader(const std::wstring& name)
    : m_module(dlopen(plat::text::ToUtf8(name).c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (!m_module) {
        // dlopen reports its reason through dlerror, not errno.
        const char* reason = dlerror();
        throw env::CExceptionUser(L"Failed to load library " + name,
                                  reason ? plat::text::FromUtf8(reason) : std::wstring(),
                                  kLibraryLoaderSource, LINE_LOAD);
    }
}

CLibraryLoader::~CLibraryLoader()
{
    Free();
}

void CLibraryLoader::Free()
{
    if (m_module) {
        dlclose(m_module);
        // Cleared so the destructor does not close the handle again after an explicit Free, and
        // later lookups return null.
        m_module = nullptr;
    }
}

void* CLibraryLoader::GetProcAddress(const char* name) const
{
    if (!m_module || !name)
        return nullptr;
    return dlsym(m_module, name);
}

} // namespace winx
