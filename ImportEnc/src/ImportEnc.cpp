// Entry point of the ImportEnc program: the version line and the component
// registration switches without a window or a display, otherwise the
// application.
#include "senc/ModelCellBuilder.h"
#include "wizard/ImportEncApp.h"

#include <plat/Text.h>
#include <plat/VersionInfo.h>

#include <wx/app.h>

#include <cstdio>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(CImportEnc);

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--version") {
            std::puts(plat::version::VersionLine(plat::version::ThisModule()).c_str());
            return 0;
        }
    }
    // Every installation, a client's included, builds cells with the model.
    s57::UseModelCellBuilder();
    const int code = wxEntry(argc, argv);
    return CImportEnc::EndedForAnotherCopy() ? 0 : code;
}
