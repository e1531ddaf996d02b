// Entry point of the ImportBsb program: the version line, the switches and the
// refusal of a session without a display before the toolkit starts,
// otherwise the application.
#include "wizard/ImportBsbApp.h"

#include <qvxui/ImporterStart.h>

#include <wx/app.h>

wxIMPLEMENT_APP_NO_MAIN(CImportBsb);

namespace {

// The launch options the application reads (qvx::CLaunchOptions).
constexpr qvxui::SImporterSwitches kSwitches{"ImportBsb", "[-r STORE]",
                                             "  -r STORE      the raster chart store to install into\n",
                                             "-rSTORE", "/r:STORE"};

} // namespace

int main(int argc, char** argv)
{
    return qvxui::RunImporter(argc, argv, kSwitches);
}
