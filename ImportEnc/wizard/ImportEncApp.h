// The ImportEnc application: one running copy ("importenc"), the start-up
// checks and the closing error dialog of the importers' base; then its own
// start: the remembered folders, the options m (monitor), s (SENC folder)
// and h (help file), the SENC folder dialog when no SENC is given, the
// check of the SENC, the cell directory built when it is missing (an older
// SENC upgraded after asking), and the cell manager run modally. Started
// by a client (/Embedding or /Automation) it shows nothing.
#pragma once

#include "wizard/CellManagerDlg.h"

#include <qvxui/ImporterApp.h>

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

    // "SENC" (default: "SENC/" beside the program), "Exchange Set" and
    // "Zipped Exchange Set" (default: the first optical drive).
    static void RegisterNamedFolders();
    // The start-up progress window's layout, registered once.
    static void RegisterProgressTemplate();

    // The windows, made here so that tests may watch or replace them.
    virtual s57ui::CSencFolderDlg* MakeSencFolderDialog();
    virtual CMainDialog* MakeMainDialog(const s57::CSencFolderName& senc);
    // The upgrade question (Yes and No, error icon); true for Yes.
    virtual bool AskUpgrade(int32_t stored, int32_t current);

    CMainDialog* GetMainDialog() const { return m_main; }

protected:
    bool InitInstance() override;
    void RegisterResources() override;

private:
    bool RunStart();
    void BuildCellDirectory(const s57::CSencFolderName& senc);

    CMainDialog* m_main = nullptr;
};
