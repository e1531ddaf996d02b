// Entry point of the ImportArcs program: the version line, the switches and the
// refusal of a session without a display before the toolkit starts,
// otherwise the application.
#include "wizard/ImportArcsApp.h"

#include <qvxui/ImporterStart.h>

#include <wx/app.h>

wxIMPLEMENT_APP_NO_MAIN(CImportArcs);

namespace {

// The launch options the application reads (qvx::CLaunchOptions).
constexpr const char* kSwitches =
    "usage: ImportArcs [-r STORE] [-w DAYS] [-m MONITOR] [-h HELPFILE]\n"
    "       ImportArcs --version | --help\n"
    "  -r STORE      the ARCS chart store to install into (default: the current folder)\n"
    "  -w DAYS       how many days withdrawn charts stay in the store (default: the machine\n"
    "                setting \"Retain withdrawn charts days\", else 14)\n"
    "  -m MONITOR    show the windows on this monitor (0 the first)\n"
    "  -h HELPFILE   the help file (.chm) the Help buttons open\n"
    "  --version     print the version, then end\n"
    "  --help        print these switches, then end\n"
    "A switch's value may also follow it directly (-rSTORE) or after a colon (/r:STORE).\n";

} // namespace

int main(int argc, char** argv)
{
    return qvxui::RunImporter(argc, argv, "ImportArcs", kSwitches);
}
