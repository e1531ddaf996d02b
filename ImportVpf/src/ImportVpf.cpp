// Entry point of the ImportVpf program: the version line, the switches and the
// refusal of a session without a display before the toolkit starts,
// otherwise the application.
#include "wizard/ImportVpfApp.h"

#include <qvxui/ImporterStart.h>

#include <wx/app.h>

wxIMPLEMENT_APP_NO_MAIN(CImportVpf);

namespace {

// The launch options the application reads (qvx::CLaunchOptions).
constexpr qvxui::SImporterSwitches kSwitches{"ImportVpf", "[-v VENC]",
                                             "  -v VENC       the VENC to start on (default: the current folder)\n",
                                             "-vVENC", "/v:VENC"};

} // namespace

int main(int argc, char** argv)
{
    return qvxui::RunImporter(argc, argv, kSwitches);
}
