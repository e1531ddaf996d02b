// Entry point of the ImportVpf program: the version line, the switches and the
// refusal of a session without a display before the toolkit starts,
// otherwise the application.
#include "wizard/ImportVpfApp.h"

#include <qvxui/ImporterStart.h>

#include <wx/app.h>

wxIMPLEMENT_APP_NO_MAIN(CImportVpf);

namespace {

// The launch options the application reads (qvx::CLaunchOptions).
constexpr const char* kSwitches =
    "usage: ImportVpf [-v VENC] [-m MONITOR] [-h HELPFILE]\n"
    "       ImportVpf --version | --help\n"
    "  -v VENC       the VENC to start on (default: the current folder)\n"
    "  -m MONITOR    show the windows on this monitor (0 the first)\n"
    "  -h HELPFILE   the help file (.chm) the Help buttons open\n"
    "  --version     print the version, then end\n"
    "  --help        print these switches, then end\n"
    "A switch's value may also follow it directly (-vVENC) or after a colon (/v:VENC).\n";

} // namespace

int main(int argc, char** argv)
{
    return qvxui::RunImporter(argc, argv, "ImportVpf", kSwitches);
}
