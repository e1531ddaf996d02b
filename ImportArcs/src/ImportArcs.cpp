// Entry point of the ImportArcs program: the version line, the switches and the
// refusal of a session without a display before the toolkit starts,
// otherwise the application.
#include "wizard/ImportArcsApp.h"

#include <qvxui/ImporterStart.h>

#include <wx/app.h>

wxIMPLEMENT_APP_NO_MAIN(CImportArcs);

namespace {

// The launch options the application reads (qvx::CLaunchOptions).
constexpr qvxui::SImporterSwitches kSwitches{"ImportArcs", "[-r STORE] [-w DAYS]",
                                             "  -r STORE      the ARCS chart store to install into (default: the current folder)\n"
                                             "  -w DAYS       how many days withdrawn charts stay in the store (default: the\n"
                                             "                machine setting \"Retain withdrawn charts days\", else 14)\n",
                                             "-rSTORE", "/r:STORE"};

} // namespace

int main(int argc, char** argv)
{
    return qvxui::RunImporter(argc, argv, kSwitches);
}
