// The ImportEnc application: one running copy ("importenc"), the start-up
// checks and the closing error dialog of the importers' base; then its own
// start: the remembered folders, the options m (monitor), s (SENC folder)
// and h (help file), the SENC folder dialog when no SENC is given, the
// check of the SENC, the cell directory built when it is missing (an older
// SENC upgraded after asking), and the cell manager run modally. Before
// its start-up checks it serves its classes on the session bus; started by
// a client (/Embedding or /Automation) it shows nothing and serves until
// the last object its clients hold goes (or, when none comes, for a grace
// time); a user-started copy whose clients still hold objects when its
// cell manager closes keeps serving them.
#pragma once

#include "com/LocalApplicationInformation.h"
#include "senc/ServerObjects.h"
#include "wizard/CellManagerDlg.h"

#include <qvxui/ImporterApp.h>

#include <wx/timer.h>

#include <memory>
#include <string>

namespace s57ui {
class CSencFolderDlg;
}

// The main dialog: the cell manager as it is.
class CMainDialog : public s57ui::CCellManagerDlg {
public:
    using CCellManagerDlg::CCellManagerDlg;
};

class CImportEnc : public qvxui::CImporterApp {
public:
    // The named folders.
    static constexpr int kSencFolderIndex = 0;
    static constexpr int kExchangeSetFolderIndex = 2;
    static constexpr int kZippedExchangeSetIndex = 3;
    // The program's icon and the start-up progress window's.
    static constexpr uint16_t kProgramIcon = 130;
    static constexpr uint16_t kProgressIcon = 134;
    static constexpr uint32_t kProgressTemplate = 133;

    CImportEnc();
    ~CImportEnc() override;

    // "SENC" (default: DefaultSencFolder), "Exchange Set" and "Zipped
    // Exchange Set" (default: the first optical drive).
    static void RegisterNamedFolders();
    // "SENC/" beside the program where this user may make it, else "SENC/"
    // in the user's data folder for the program.
    static file::CFolderName DefaultSencFolder();
    // The start-up progress window's layout, registered once.
    static void RegisterProgressTemplate();

    // The windows, made here so that tests may watch or replace them.
    virtual s57ui::CSencFolderDlg* MakeSencFolderDialog();
    virtual CMainDialog* MakeMainDialog(const s57::CSencFolderName& senc);
    // The upgrade question (Yes and No, error icon); true for Yes.
    virtual bool AskUpgrade(int32_t stored, int32_t current);

    // The user ended the start (the folder dialog cancelled or the cell
    // manager closed) and no client keeps the program: a normal end.
    static bool EndedByTheUser() { return s_endedByTheUser; }

    CMainDialog* GetMainDialog() const { return m_main; }
    const s57ui::CImportEncServer& GetServer() const { return m_server; }
    int OnExit() override;

protected:
    bool InitInstance() override;
    void RegisterResources() override;
    void StartServing() override;
    bool ServesClients() const override { return m_server.ClientObjects() > 0; }

private:
    bool RunStart();
    void BuildCellDirectory(const s57::CSencFolderName& senc);
    // The last client object went: a copy no longer used by its user ends.
    void OnClientsGone();

    CMainDialog* m_main = nullptr;
    s57ui::CImportEncServer m_server;
    // What the support message reports, with the Manager's registration.
    importenc::CLocalApplicationInformation m_information;
    // Set once the start is over and only clients keep the program.
    bool m_onlyForClients = false;
    static inline bool s_endedByTheUser = false;
    wxTimer m_grace;
};
