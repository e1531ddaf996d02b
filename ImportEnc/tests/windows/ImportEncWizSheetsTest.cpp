/*
 * Drives the delete wizard and its progress page against a scratch SENC, calling the page handlers
 * directly and pumping events in place of a user. The delete tests install three small cells, hand
 * two of them to the wizard and then compare the disk, the log and the buttons. The upgrade test
 * changes the SENC's version before the sheet is built, because that decides the first page. The
 * last test replaces the deletion by a script, so that failing, stopping and closing can be
 * checked step by step. Problem dialogs are answered by an object that must exist before the work
 * starts.
 */
#include "WizardTestSupport.h"

#include "wizard/ImportEncWizSheets.h"

#include <file/XencMetaDataFile.h>
#include <plat/Locale.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProgressMonitor.h>
#include <qvxui/ExceptionDlg.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>
#include <s57/store/SencMetaData.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace mfcx_ui_test;
using enc_wizard_test::Label;
namespace fs = std::filesystem;

namespace {

// A work page whose work is a script.
class CScriptedPage : public s57ui::CManage_WizPage_Progress {
public:
    // The page takes the Delete template, but what it does is decided by the work function alone.
    explicit CScriptedPage(s57ui::CImportEnc_WizSheet_Base& sheet)
        : CManage_WizPage_Progress(sheet, s57ui::kPageDelete, L"ENC Velmora - Test")
    {
    }
    // Has to be set before OnStartWork; left empty, the run ends without doing anything.
    std::function<void(CScriptedPage&)> work;

protected:
    void Run() override
    {
        if (work)
            work(*this);
    }
};

class CScriptedSheet : public s57ui::CImportEnc_RuleSheet {
public:
    // The base sheet is complete before the page member is initialised, so the page can be given a
    // reference to this sheet.
    explicit CScriptedSheet(const file::CFolderName& senc)
        : CImportEnc_RuleSheet(s57ui::EWizard::Delete, senc, nullptr), page(std::make_shared<CScriptedPage>(*this))
    {
        AddPage(page);
        SetWizardMode();
    }
    std::shared_ptr<CScriptedPage> page;
};

class ImportEncWizSheets : public enc_wizard_test::CWizardTest {
protected:
    // Three cells of bare entries, in the directory.
    std::vector<std::shared_ptr<const s57::CCellDirectoryEntry>> InstallCells()
    {
        // The cell's folder has to exist before its entry file can be written into it.
        for (const wchar_t* name : {L"AA5C1AB1", L"AA5C1AB2", L"AA5C1CDE"}) {
            s57::CCellDirectoryEntry entry;
            entry.identifier = s57::SCellIdentifier(name, 0x0105);
            entry.edition = 1;
            s57::GetSencCellFolder(m_senc, entry.identifier).Create();
            entry.WriteEntryFile(s57::GetSencEntryFileName(m_senc, entry.identifier));
        }
        // The directory is built after the entry files are in place and then saved, so that the
        // wizard and later Open calls find it on disk. Only two of the three cells are returned:
        // the third must survive the deletion.
        qvx::CProgressMonitor monitor;
        auto directory = s57::CCellDirectory::Create(m_senc, monitor);
        directory->Save();
        std::vector<std::shared_ptr<const s57::CCellDirectoryEntry>> entries;
        for (const wchar_t* name : {L"AA5C1AB1", L"AA5C1AB2"})
            entries.push_back(directory->Find(s57::SCellIdentifier(name, 0x0105)));
        return entries;
    }
    // Gives up silently after 100 rounds, so callers check the awaited state again afterwards.
    void PumpWhile(const std::function<bool()>& busy)
    {
        for (int i = 0; i < 100 && busy(); ++i)
            Pump(50);
    }
    // The button belongs to the sheet, not to a page, and its label changes to "Stop" while work
    // runs.
    wxWindow* Cancel() const { return m_sheet->FindWindow(mfcx::sheetid::kCancel); }
};

} // namespace

TEST_F(ImportEncWizSheets, DeleteWizardConfirmsThenDeletesTheCellsAndOffersOnlyFinish)
{
    auto cells = InstallCells();
    auto& sheet = Show(new s57ui::CImportEnc_WizSheet_Delete(cells, m_senc, nullptr));
    EXPECT_EQ(sheet.GetActivePage(), sheet.GetConfirmPage()) << "a current SENC starts on ConfirmDelete";
    wxWindow* confirm = sheet.GetConfirmPage()->GetPanel();
    EXPECT_EQ(Label(confirm, s57ui::kInstructionLineId), L"Press 'Next' to delete these cells");
    EXPECT_EQ(Label(confirm, s57ui::CImportEnc_WizPage_ConfirmDelete::kWarningLineId),
              L"The selected cells will be permanently removed from your SENC.");
    EXPECT_EQ(sheet.GetConfirmPage()->GetCaption(), L"ENC Velmora - Deleting Cells");
    EXPECT_EQ(sheet.GetWizardFlags(), mfcx::kWizardNext) << "no Back";
    // The handler only returns the template of the following page; turning to it is a separate
    // step, done below by SetActivePage.
    EXPECT_EQ(sheet.GetConfirmPage()->OnWizardNext(), int(s57ui::kPageDelete));
    EXPECT_TRUE(SaveClientShot(&sheet, "enc-confirm-delete.png"));

    // Activating the page is enough to start the deletion; no button is pressed. The changed flag
    // then serves as the sign that the work got through.
    sheet.SetActivePage(2);
    PumpWhile([&] { return !sheet.IsChanged(); });
    Pump(100);
    s57ui::CImportEnc_WizPage_Delete& page = *sheet.GetDeletePage();
    EXPECT_FALSE(page.IsRunning());
    EXPECT_TRUE(sheet.IsChanged());
    // Both sides are checked: the folders on disk, and the directory read anew from its file.
    // Three cells less the two selected leave one entry.
    EXPECT_FALSE(fs::exists(s57::GetSencCellFolder(m_senc, s57::SCellIdentifier(L"AA5C1AB1", 0x0105)).AsString()));
    EXPECT_TRUE(fs::exists(s57::GetSencCellFolder(m_senc, s57::SCellIdentifier(L"AA5C1CDE", 0x0105)).AsString()));
    EXPECT_EQ(s57::CCellDirectory::Open(m_senc)->size(), 1u);
    const std::wstring log = page.GetLogView()->GetValue().ToStdWstring();
    EXPECT_NE(log.find(L"Deleted cell AA5C1AB1"), std::wstring::npos) << log;
    EXPECT_NE(log.find(L"Deleted cell AA5C1AB2"), std::wstring::npos) << log;
    EXPECT_EQ(sheet.GetWizardFlags(), mfcx::kWizardFinish);
    EXPECT_EQ(page.OnWizardBack(), 0);
    EXPECT_EQ(Label(page.GetPanel(), s57ui::kInstructionLineId), L"Press 'Finish' to close the wizard");
    EXPECT_EQ(Label(page.GetPanel(), qvxui::kActionTextId), L"Finished") << "not the directory scan's last step";
    EXPECT_EQ(Cancel()->GetLabel(), "Cancel");
    EXPECT_TRUE(SaveClientShot(&sheet, "enc-delete-finished.png"));
}

TEST_F(ImportEncWizSheets, DeleteOnALockedSencDeletesNothingButCountsAsChanged)
{
    auto cells = InstallCells();
    // Holds the SENC's lock until the end of the test, so the wizard cannot get it for the
    // deletion.
    const s57::CSencLockFile other(s57::CSencFolderName(m_senc).GetMarkerFile().AsString(), false);
    auto& sheet = Show(new s57ui::CImportEnc_WizSheet_Delete(cells, m_senc, nullptr));
    // Must be in place before the page is activated, because the problem dialog opens during the
    // work.
    enc_wizard_test::CProblemAnswerer answerer(qvxui::CExceptionDlg::kIdNo);
    sheet.SetActivePage(2);
    PumpWhile([&] { return !sheet.IsChanged(); });
    // The flag is set even though both cells are still there, so it means that the work was
    // attempted, not that something was deleted.
    EXPECT_TRUE(sheet.IsChanged());
    EXPECT_EQ(answerer.shown, 1) << "the problem is shown";
    EXPECT_FALSE(answerer.asked) << "nothing remains to ask about";
    EXPECT_TRUE(fs::exists(s57::GetSencCellFolder(m_senc, s57::SCellIdentifier(L"AA5C1AB1", 0x0105)).AsString()));
    EXPECT_EQ(sheet.GetWizardFlags(), mfcx::kWizardFinish);
}

TEST_F(ImportEncWizSheets, UpgradePageForAnOlderAndANewerSenc)
{
    struct Row {
        int version;
        uint32_t buttons;
        const wchar_t* instruction;
        const wchar_t* first;
        const char* picture;
    };
    // The current version is 3. Version 2 lies below it and may be upgraded, so Next is offered;
    // version 4 lies above it, and the wizard can only be closed.
    const Row rows[] = {
        {2, mfcx::kWizardNext, L"Press 'Next' to continue with upgrade",
         L"You are about to upgrade this SENC from version 2 to version 3.", "enc-upgrade-older.png"},
        {4, mfcx::kWizardFinish, L"Press 'Finish' to close the wizard",
         L"This SENC (version 4) has been updated using a later version of ImportEnc.", "enc-upgrade-newer.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        // Written before the sheet is built, since the sheet picks its first page from these
        // values. The row for version 2 sets Shared to 1, the row for version 4 sets it to -1 and
        // still gets the page.
        s57::CSencMetaData(m_senc).SetVersionNumber(row.version);
        // An older SENC warns only when shared (or with the machine switch).
        s57::CSencMetaData(m_senc).SetInt(L"Shared", row.version < 3 ? 1 : -1);
        auto& sheet = Show(new s57ui::CImportEnc_WizSheet_Delete({}, m_senc, nullptr));
        ASSERT_EQ(sheet.GetActivePage(), sheet.GetUpgradePage());
        wxWindow* page = sheet.GetUpgradePage()->GetPanel();
        EXPECT_EQ(sheet.GetWizardFlags(), row.buttons);
        EXPECT_EQ(Label(page, s57ui::kInstructionLineId), row.instruction);
        EXPECT_EQ(Label(page, s57ui::CImportEnc_WizPage_Upgrade::kFirstLineId), row.first);
        EXPECT_EQ(Label(page, s57ui::CImportEnc_WizPage_Upgrade::kTitleId), L"Warning: SENC Upgrade");
        // Every line whole, the last one ("...to update the SENC.") too.
        EXPECT_EQ(enc_wizard_test::CutLabels(page), std::vector<std::string>{});
        EXPECT_EQ(sheet.GetUpgradePage()->GetCaption(), L"ENC Velmora - SENC Upgrade");
        // The following page is the same for both rows, also where the Next button is not offered.
        EXPECT_EQ(sheet.GetUpgradePage()->OnWizardNext(), int(s57ui::kPageConfirmDelete));
        EXPECT_TRUE(SaveClientShot(&sheet, row.picture));
        // The toolkit deletes a destroyed top-level window later, from its event loop. The pointer
        // is cleared at once and the events are pumped, so the next row starts without the old
        // sheet.
        m_sheet->Destroy();
        m_sheet = nullptr;
        Pump(100);
    }
}

TEST_F(ImportEncWizSheets, ProgressPageStopKeepsTheSheetAndAFailureAsksTheUser)
{
    struct Row {
        int answer;
        int operationsRun; // of three, the first failing
        const char* why;
    };
    // The first of three operations fails in both rows. After Yes the loop goes on and ran reaches
    // 3; after No the page counts as aborted and ran stays at 1.
    const Row rows[] = {{qvxui::CExceptionDlg::kIdYes, 3, "Yes attempts the rest"},
                        {qvxui::CExceptionDlg::kIdNo, 1, "No abandons the rest"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        auto& sheet = Show(new CScriptedSheet(m_senc));
        EXPECT_TRUE(sheet.page->OnQueryCancel()) << "before the work Cancel closes";
        enc_wizard_test::CProblemAnswerer answerer(row.answer);
        int ran = 0;
        bool stopKeptSheet = false;
        std::wstring textWhileRunning;
        // The script refers to locals of this loop round. That holds because OnStartWork returns
        // only after the script has run, which also lets the results be read right after it.
        sheet.page->work = [&](CScriptedPage& page) {
            textWhileRunning = Cancel()->GetLabel().ToStdWstring();
            // All operations are announced first, so that at the failure of the first one the page
            // knows that two remain and has a reason to ask.
            page.AddOperations(3);
            for (int op = 0; op < 3 && !page.IsAborted(); ++op) {
                ++ran;
                try {
                    page.Start(10, L"Installing cell");
                    if (op == 0)
                        throw env::CExceptionUser(L"Cell AA5C1AB1 has no base", L"", L"Test.cpp", 1);
                    page.SetProgress(false, 10);
                } catch (const env::CExceptionBase& e) {
                    page.HandleException(e, true);
                }
            }
            // Asked while the work still runs: a false answer keeps the sheet open. The order
            // matters, because the cancel request is raised by the first call and read by the
            // second.
            stopKeptSheet = !page.OnQueryCancel() && page.IsCancelRequested();
        };
        sheet.page->OnStartWork();
        EXPECT_EQ(textWhileRunning, L"Stop");
        EXPECT_TRUE(stopKeptSheet) << "Stop asks the monitor to cancel and keeps the sheet";
        EXPECT_EQ(answerer.shown, 1);
        EXPECT_TRUE(answerer.asked) << "operations remained";
        EXPECT_EQ(answerer.title, L"Failed to install cell.");
        EXPECT_EQ(ran, row.operationsRun);
        EXPECT_EQ(Cancel()->GetLabel(), "Cancel");
        EXPECT_TRUE(Cancel()->IsEnabled());
        EXPECT_TRUE(sheet.page->OnQueryCancel()) << "after the work Cancel closes";
        // The weak reference turns null when the window is deleted, so the checks after closing
        // never touch a dead sheet.
        wxWeakRef<mfcx::CXPropSheet> alive(&sheet);
        EXPECT_FALSE(sheet.page->OnWizardFinish()) << "Finish closes the sheet itself";
        Pump(200);
        // Closing may have deleted the sheet or only hidden it; both count as closed, and a hidden
        // one is destroyed here.
        EXPECT_TRUE(!alive || !alive->IsShown());
        if (alive)
            alive->Destroy();
        m_sheet = nullptr;
        Pump(100);
    }
}
