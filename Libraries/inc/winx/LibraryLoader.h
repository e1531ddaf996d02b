// A shared library held loaded for the life of an object: the start-up
// checks keep the display libraries this way for the whole run, the support
// message keeps the mail library while it is open. Construction either
// loads the library or throws, so a constructed loader always holds one.
#pragma once

#include <string>

namespace winx {

class CLibraryLoader {
public:
    // Loads the library by name (a bare name is searched for as the system
    // does; a name with a slash is a path). Throws env::CExceptionUser with
    // the problem "Failed to load library <name>" and the system's reason.
    explicit CLibraryLoader(const std::wstring& name);
    ~CLibraryLoader();

    CLibraryLoader(const CLibraryLoader&) = delete;
    CLibraryLoader& operator=(const CLibraryLoader&) = delete;

    // Unloads the library, if one is held.
    void Free();
    // The address of an exported symbol, or null (also after Free).
    void* GetProcAddress(const char* name) const;

private:
    void* m_module;
};

} // namespace winx
