#include <plat/gdi/KeptLibraries.h>

#include <dlfcn.h>

namespace plat::gdi {

bool KeepDrawingLibrariesLoaded()
{
    static const bool kept = [] {
        bool all = true;
        for (const char* name : {"libpixman-1.so.0", "libcairo.so.2"}) {
            // Only a library already loaded is marked (NOLOAD): the handle's
            // reference is never given back, and NODELETE keeps the library
            // even past a last dlclose by anyone.
            if (!dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
                all = false;
        }
        return all;
    }();
    return kept;
}

} // namespace plat::gdi
