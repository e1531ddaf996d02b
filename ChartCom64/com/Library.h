// The Library object: a client makes it first and calls Construct once,
// which gives it the library core (LibraryImpl.h); the managers take it
// when they open a store. It also runs the SDK's deferred work while the
// host is idle, reports the SDK's version and hands out position formatter
// objects.
#pragma once

#include "com/Atlx.h"
#include "com/GdiplusSession.h"
#include "com/LibraryImpl.h"

#include <ChartCom64.h>

#include <memory>

namespace chartcom {

class CLibrary : public atlx::CCoClassIDLErrorSupport<CLibrary, ILibrary, IID_ILibrary, CLSID_Library> {
public:
    plat::com::HRESULT Construct() override;
    plat::com::HRESULT DoIdle(plat::com::VARIANT_BOOL* busy) override;
    plat::com::HRESULT get_Version(plat::com::BSTR* version) override;
    plat::com::HRESULT get_GeoPointFormatter(IGeoPointFormatter** formatter) override;

    bool IsConstructed() const { return m_core != nullptr; }

private:
    CGdiplusSession m_gdiplus;
    std::unique_ptr<CLibraryImpl> m_core;
};

// "major,minor,build,revision" of the SDK's own version information.
std::wstring LibraryVersionText();

} // namespace chartcom
