// Entry point of the ImportEnc program: the version line, the switches, the
// refusal of an unknown switch (2) and the component registration without a
// window or a display, the refusal of a session without a display, otherwise
// the application; 0 for a normal end, 1 for a failure.
#include "senc/ModelCellBuilder.h"
#include "senc/SencStartup.h"
#include "senc/ServerRegistration.h"
#include "wizard/ImportEncApp.h"

#include <qvxui/ImporterStart.h>

#include <plat/Registry.h>
#include <plat/Text.h>
#include <plat/com/Registration.h>

#include <wx/app.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(CImportEnc);

namespace {

// An address inside the program, for its own path.
void ProgramAnchor() {}

// /RegServer and /UnregServer: the classes and the type library written to
// or removed from the user hive, nothing shown; 1 and the hive named when
// it could not be changed.
int ChangeRegistration(bool add)
{
    const std::wstring program = plat::com::ModulePathOf(reinterpret_cast<const void*>(&ProgramAnchor));
    const plat::com::HRESULT hr = add ? s57ui::RegisterImportEncServer(program) : s57ui::UnregisterImportEncServer(program);
    if (plat::com::SUCCEEDED(hr))
        return 0;
    std::fprintf(stderr, "ImportEnc: the component registration could not be %s in %s (0x%08x)\n",
                 add ? "written" : "removed", plat::reg::HivePath(plat::reg::Hive::CurrentUser).c_str(),
                 static_cast<unsigned>(hr));
    return 1;
}

constexpr const char* kSwitches =
    "usage: ImportEnc [-s SENC] [-m MONITOR] [-h HELPFILE]\n"
    "       ImportEnc /Embedding | /Automation | /RegServer | /UnregServer | --version | --help\n"
    "  -s SENC       open the SENC in this folder (a relative one in the current folder)\n"
    "                instead of asking for one\n"
    "  -m MONITOR    show the dialogs on this monitor (0 the first)\n"
    "  -h HELPFILE   the help file (.chm) the Help buttons open\n"
    "  /Embedding    started by a client: serve the component classes, show nothing\n"
    "  /Automation   the same\n"
    "  /RegServer    register the component classes for this user, then end\n"
    "  /UnregServer  remove that registration, then end\n"
    "  --version     print the version, then end\n"
    "  --help        print these switches, then end\n";

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> end = qvxui::AnswerInformationSwitches(argc, argv, kSwitches))
        return *end;
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(plat::text::FromUtf8(argv[i]));
    if (const std::wstring unknown = s57ui::FindUnknownStartArgument(arguments); !unknown.empty()) {
        std::fprintf(stderr, "ImportEnc: unknown switch, or a switch without its value: \"%s\"\n%s",
                     plat::text::ToUtf8(unknown).c_str(), kSwitches);
        return 2;
    }
    const s57ui::SServerSwitches switches = s57ui::ReadServerSwitches(arguments);
    if (switches.registerServer || switches.unregisterServer)
        return ChangeRegistration(switches.registerServer);
    if (const std::optional<int> end = qvxui::RefuseWithoutDisplay("ImportEnc"))
        return *end;
    // Every installation, a client's included, builds cells with the model.
    s57::UseModelCellBuilder();
    const int code = wxEntry(argc, argv);
    // The toolkit answers -1 whenever the start keeps no window, which is
    // also how the user ends a start (the folder dialog cancelled, the cell
    // manager closed): only a failure ends with 1.
    if (CImportEnc::EndedForAnotherCopy() || CImportEnc::EndedByTheUser())
        return 0;
    return code == 0 ? 0 : 1;
}
