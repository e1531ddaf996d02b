#include "wizard/ImportEncApp.h"

#include "senc/SencStartup.h"
#include "wizard/ProgramResources.h"
#include "wizard/SencFolderDlg.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/SpecialFolder.h>
#include <mfcx/DlgPositioner.h>
#include <mfcx/MessageBox.h>
#include <pvcui/DateTimeFormatter.h>
#include <qvx/CmdLine.h>
#include <qvxui/ProgressMonitorDlg.h>
#include <qvxui/ProgressMonitorPropPage.h>

#include <wx/app.h>

namespace {

constexpr const wchar_t* kImportEncUnit = L"ImportEnc.cpp";
constexpr int kImportEncInitLine = 120;
constexpr int kImportEncRunLine = 160;
constexpr int kExecutableFolder = 4;
constexpr int kUserDataFolder = 6;
constexpr int kFirstCdDrive = 10;
constexpr const wchar_t* kImportEncInstance = L"importenc";
// How long a copy started for a client waits for the client's first object.
constexpr int kClientGraceMilliseconds = 30000;

std::wstring AppText(const wchar_t* text, int line)
{
    return env::TranslateText(text, kImportEncUnit, line);
}

} // namespace

file::CFolderName CImportEnc::DefaultSencFolder()
{
    // An installed program's folder is not the user's to write; the
    // proposal must be a folder that OK can make.
    const file::CFolderName besideProgram = file::GetSpecialFolder(kExecutableFolder).CombineFolder(L"SENC");
    if (file::CanMakeFolderAt(besideProgram))
        return besideProgram;
    return file::GetSpecialFolder(kUserDataFolder).CombineFolder(L"SENC");
}

CImportEnc::CImportEnc() : CImporterApp(kImportEncInstance, L"ImportEnc", kImportEncInitLine, kImportEncRunLine), m_grace(this)
{
    GetSupportAction().SetApplicationInformation(&m_information);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (!ServesClients())
            ExitMainLoop();
    }, m_grace.GetId());
}

CImportEnc::~CImportEnc() = default;

void CImportEnc::RegisterNamedFolders()
{
    file::CNamedFolders& folders = file::CNamedFolders::Instance();
    const std::wstring cd = file::GetSpecialFolder(kFirstCdDrive).AsString();
    folders.Register(kExchangeSetFolderIndex, L"", AppText(L"Exchange Set", 171), L"Exchange Set", L"", cd, 1);
    folders.Register(kSencFolderIndex, L"", AppText(L"SENC", 170), L"SENC", L"", DefaultSencFolder().AsString(), 0);
    folders.Register(kZippedExchangeSetIndex, L"FILE", AppText(L"Zipped Exchange Set", 172), L"Zipped Exchange Set", L"",
                     cd, 1);
}

void CImportEnc::RegisterProgressTemplate()
{
    static const bool registered = [] {
        qvxui::SProgressDlgTemplate t;
        t.cx = 186;
        t.cy = 77;
        t.controls = {
            {100, 40, 7, 139, 18,
             AppText(L"ImportEnc is upgrading your ENC chart data to improve overall system performance.", 180)},
            {101, 40, 29, 139, 9, AppText(L"This may take a few minutes...", 181)},
            {qvxui::kOperationBarId, 7, 43, 172, 10, L""},
            {qvxui::kActionTextId, 7, 58, 172, 9, AppText(L"This may take a few minutes...", 181)},
        };
        qvxui::CProgressMonitorDlg::RegisterTemplate(kProgressTemplate, t);
        return true;
    }();
    (void)registered;
}

void CImportEnc::RegisterResources()
{
    s57ui::RegisterProgramResources();
}

s57ui::CSencFolderDlg* CImportEnc::MakeSencFolderDialog()
{
    return new s57ui::CSencFolderDlg(true, false, kSencFolderIndex, std::wstring(kImportEncInstance));
}

CMainDialog* CImportEnc::MakeMainDialog(const s57::CSencFolderName& senc)
{
    return new CMainDialog(senc, kExchangeSetFolderIndex, kZippedExchangeSetIndex, &GetSupportAction(),
                           std::make_shared<pvcui::CDateTimeFormatterDB>(), std::wstring(kImportEncInstance));
}

bool CImportEnc::AskUpgrade(int32_t stored, int32_t current)
{
    return mfcx::ShowMessageBox(s57ui::UpgradeQuestion(stored, current), mfcx::kMbYesNo | mfcx::kMbIconError) ==
           mfcx::kIdAnswerYes;
}

void CImportEnc::StartServing()
{
    // The dialogs closing must not end a program that serves clients.
    SetExitOnFrameDelete(false);
    m_server.Start([this] { OnClientsGone(); });
}

void CImportEnc::OnClientsGone()
{
    if (m_onlyForClients)
        ExitMainLoop();
}

int CImportEnc::OnExit()
{
    m_grace.Stop();
    m_server.Stop();
    return CImporterApp::OnExit();
}

bool CImportEnc::InitInstance()
{
    // Started by a client: no window at all, whatever else the command says.
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i].ToStdWstring());
    if (s57ui::ReadServerSwitches(arguments).embedding) {
        if (!m_server.IsServing())
            return false;
        m_onlyForClients = true;
        if (!ServesClients())
            m_grace.StartOnce(kClientGraceMilliseconds);
        return true;
    }
    try {
        const bool keepRunning = RunStart();
        m_onlyForClients = keepRunning;
        s_endedByTheUser = !keepRunning;
        return keepRunning;
    } catch (...) {
        // The main dialog goes with the failure; the base shows it and
        // keeps the program only for the clients it serves.
        m_onlyForClients = true;
        if (m_main) {
            m_main->Destroy();
            m_main = nullptr;
        }
        throw;
    }
}

bool CImportEnc::RunStart()
{
    env::CContextScope scope(L"ImportEnc", L"", kImportEncUnit, 200);
    qvx::CCmdLine commandLine;
    RegisterNamedFolders();

    int monitor = 0;
    commandLine.GetNumber(monitor, L'm');
    mfcx::CDlgMonitor::SetMonitor(monitor);

    std::wstring sencText;
    commandLine.GetString(sencText, L's');
    if (sencText.empty()) {
        std::unique_ptr<s57ui::CSencFolderDlg> dialog(MakeSencFolderDialog());
        const int end = dialog->DoModal();
        const std::wstring chosen = dialog->GetFolder();
        dialog->Destroy();
        dialog.release();
        if (end == mfcx::CXDialog::kIdCancel)
            return ServesClients();
        sencText = chosen;
    } else {
        file::CNamedFolders::Instance().SetFolder(kSencFolderIndex, file::CFolderName(sencText));
    }

    std::wstring help;
    commandLine.GetString(help, L'h');
    SetHelpFile(help);

    const s57::CSencFolderName senc{file::CFolderName(sencText)};
    {
        // The error dialog lists the frames' descriptions: this one names
        // the folder (a relative one made absolute).
        const env::CContextScope opening(L"Opening the SENC " + senc.GetFolder().AsString(), L"", kImportEncUnit,
                                         210);
        s57ui::CheckStartupSenc(senc);
        if (s57ui::IsCellDirectoryMissing(senc))
            BuildCellDirectory(senc);
    }

    m_main = MakeMainDialog(senc);
    SetTopWindow(m_main);
    m_main->DoModal();
    m_main->Destroy();
    m_main = nullptr;
    // A user-started copy ends when its main dialog has closed, unless
    // clients still hold objects.
    return ServesClients();
}

void CImportEnc::BuildCellDirectory(const s57::CSencFolderName& senc)
{
    RegisterProgressTemplate();
    qvxui::CProgressMonitorDlg progress;
    struct SEnd {
        qvxui::CProgressMonitorDlg& dialog;
        ~SEnd()
        {
            if (dialog.WindowExists())
                dialog.DestroyWindow();
        }
    } end{progress};
    s57ui::BuildMissingCellDirectory(
        senc,
        [&]() -> qvx::CProgressMonitor& {
            if (progress.Create(kProgressTemplate, AppText(L"Creating Cell Directory", 182),
                                wxTheApp ? wxTheApp->GetTopWindow() : nullptr)) {
                progress.SetIcon(kProgressIcon);
                progress.Show();
            }
            return progress;
        },
        [this](int32_t stored, int32_t current) { return AskUpgrade(stored, current); });
}
