// A stand-in of ImportGeoTiff for the start-up tests: the program's own
// application with a failure put in, "make" while the wizard is made,
// "handler" in a handler of the selection page once the wizard runs. Each
// error dialog is counted, left on the screen for a moment (for the test's
// photograph) and closed; the count goes to the file named second.
#include "wizard/GeoTiffWizSheet.h"
#include "wizard/ImportGeoTiffApp.h"

#include <env/Exception.h>
#include <qvxui/ExceptionDlg.h>

#include <wx/app.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int kFailingCommand = 4242;
int g_dialogs = 0;
bool g_failInHandler = false;

// Closes each error dialog two seconds after it came up.
class CDialogCloser : public wxTimer {
public:
    void Notify() override
    {
        for (wxWindow* top : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<qvxui::CExceptionDlg*>(top);
            if (!dialog || !dialog->IsModal())
                continue;
            if (m_seen != dialog) {
                m_seen = dialog;
                m_ticks = 0;
                ++g_dialogs;
            } else if (++m_ticks >= 20) {
                dialog->EndModal(qvxui::CExceptionDlg::kIdNo);
                m_seen = nullptr;
            }
            return;
        }
    }

private:
    wxWindow* m_seen = nullptr;
    int m_ticks = 0;
};

class CFailingImportGeoTiff : public CImportGeoTiff {
public:
    rasui::CImportGeoTiff_WizSheet* MakeWizard(const std::wstring& storeFolder) override
    {
        m_closer.Start(100);
        if (!g_failInHandler)
            throw env::CExceptionUser(L"The wizard could not be made", L"", L"FailingImportGeoTiff", 1);
        rasui::CImportGeoTiff_WizSheet* wizard = CImportGeoTiff::MakeWizard(storeFolder);
        CallAfter([wizard] {
            wxPanel* page = wizard->GetSelectPage()->GetPanel();
            page->Bind(
                wxEVT_BUTTON,
                [](wxCommandEvent&) {
                    throw env::CExceptionUser(L"A page handler failed", L"", L"FailingImportGeoTiff", 2);
                },
                kFailingCommand);
            page->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_BUTTON, kFailingCommand));
        });
        return wizard;
    }

private:
    CDialogCloser m_closer;
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CFailingImportGeoTiff);

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    g_failInHandler = std::string(argv[1]) == "handler";
    const std::string countFile = argv[2];
    int wxArgc = 1;
    const int code = wxEntry(wxArgc, argv);
    std::ofstream(countFile) << g_dialogs << "\n";
    return code;
}
