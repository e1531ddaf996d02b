// Entry point of the ImportGeoTiff program: the version line without a
// window, otherwise the application.
#include "wizard/ImportGeoTiffApp.h"

#include <plat/VersionInfo.h>

#include <wx/app.h>

#include <cstdio>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(CImportGeoTiff);

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--version") {
            std::puts(plat::version::VersionLine(plat::version::ThisModule()).c_str());
            return 0;
        }
    }
    const int code = wxEntry(argc, argv);
    return CImportGeoTiff::EndedForAnotherCopy() ? 0 : code;
}
