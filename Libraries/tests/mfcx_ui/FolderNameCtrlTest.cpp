/*
 * Puts a folder-name control on the first page of a two-page wizard and checks its font, its
 * browse button, its messages and its hold on the Next button. The page's data exchange attaches
 * the control to a text field and then moves the text, and a recorder on the page's panel stores
 * the messages in the page. The tests often call the control's check tick directly instead of
 * waiting for its timer, then pump the loop so that the messages arrive. Questions are answered by
 * the fixture's recorded boxes or, in places, by the toolkit's own under a dialog script.
 */
#include "NativeDialogs.h"
#include "PathCtrlTestFixture.h"
#include "RecordedMessageBoxes.h"
#include "XvfbEnvironment.h"

#include <file/VolumeInfo.h>
#include <mfcx/FolderNameCtrl.h>
#include <mfcx/MessageBox.h>
#include <mfcx/WindowMessageBoxes.h>
#include <mfcx/XPropSheet.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <unistd.h>

using namespace mfcx_ui_test;
namespace fs = std::filesystem;

namespace {

constexpr int kFolderEditId = 3101;


// Sees the page's messages before the page takes them.
class CStateRecorder : public winx::CSubclassWnd {
public:
    // Points to the page's list and is not owned. It must be set before the recorder is attached,
    // because WindowProc uses it without a test.
    std::vector<std::pair<long, std::wstring>>* states = nullptr;

protected:
    bool WindowProc(wxEvent& event) override
    {
        if (event.GetEventType() == mfcx::EVT_MFCX_APP_MESSAGE && event.GetId() == int(mfcx::kMsgPageChanged)) {
            auto& e = static_cast<wxCommandEvent&>(event);
            states->push_back({e.GetExtraLong(), e.GetString().ToStdWstring()});
        }
        // The page still gets the message after it is recorded.
        return CSubclassWnd::WindowProc(event);
    }
};

// A wizard page asking for a chart store folder; the state messages it
// receives are kept.
class CStorePage : public mfcx::CXPropPage {
public:
    // State and change messages share one id here, so the recorder sees both kinds in a single
    // list, in the order they were sent.
    explicit CStorePage(std::wstring value)
        : CXPropPage(0, L"Chart store", true),
          folder(1, 0, {}, L"Choose a Raster Chart Folder", -1, mfcx::kMsgPageChanged, mfcx::kMsgPageChanged),
          value(std::move(value))
    {
        SetTemplateSize(wxSize(420, 160));
    }
    mfcx::CFolderNameCtrl folder;
    std::wstring value;
    std::vector<std::pair<long, std::wstring>> states;
    wxTextCtrl* Edit() const { return static_cast<wxTextCtrl*>(GetPanel()->FindWindow(kFolderEditId)); }

protected:
    void CreateControls() override
    {
        new wxStaticText(GetPanel(), wxID_ANY, "Where is the chart store?", wxPoint(10, 10), wxSize(400, 20));
        new wxTextCtrl(GetPanel(), kFolderEditId, "", wxPoint(10, 40), wxSize(400, 30));
    }
    bool ExchangeData(bool save) override
    {
        // The control is attached before the text is exchanged, so it is already watching the
        // field when the value is loaded or saved.
        mfcx::DDX_FolderNameCtrl(Edit(), folder);
        mfcx::DDX_FolderName(Edit(), value, true);
        return CXPropPage::ExchangeData(save);
    }
};

class FolderNameCtrlTest : public CPathCtrlTestFixture {
protected:
    FolderNameCtrlTest() : CPathCtrlTestFixture("qv_folder_ctrl_") {}
    // The second page gives Next somewhere to go; without it a successful step could not be told
    // from a refused one. The recorder gets its list before it is attached, and it can be attached
    // only after Create has made the panel.
    CStorePage& Make(const std::wstring& value)
    {
        m_sheet = new mfcx::CXPropSheet(nullptr, true);
        m_sheet->SetWizardMode();
        m_page = std::make_shared<CStorePage>(value);
        m_sheet->AddPage(m_page);
        m_sheet->AddPage(std::make_shared<CStorePage>(L""));
        EXPECT_TRUE(m_sheet->Create(nullptr, "Import wizard"));
        m_sheet->SetWizardButtons(mfcx::kWizardNext, true);
        m_recorder.states = &m_page->states;
        m_recorder.Attach(m_page->GetPanel());
        Pump(300);
        return *m_page;
    }
    void Click(int id)
    {
        // The click is sent as an event straight to the button's handler, so no mouse or window
        // manager is involved. The button must exist in the sheet.
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(m_sheet->FindWindow(id));
        m_sheet->FindWindow(id)->GetEventHandler()->ProcessEvent(event);
        Pump(150);
    }

    std::shared_ptr<CStorePage> m_page;
    CStateRecorder m_recorder;
};

} // namespace

TEST_F(FolderNameCtrlTest, AValidFolderInTheNormalFontAMissingOneUnderlined)
{
    CStorePage& page = Make(Path("store"));
    mfcx::CFolderNameCtrl& folder = page.folder;
    ASSERT_TRUE(folder.IsAttached());
    EXPECT_TRUE(folder.IsValid());
    EXPECT_TRUE(folder.FolderExists());
    // The folder comes back with a closing slash, although the text was given without one.
    EXPECT_EQ(folder.GetFolderName().AsString(), Path("store") + L"/");
    EXPECT_FALSE(page.Edit()->GetFont().GetUnderlined());
    wxButton* browse = folder.GetBrowseButton();
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->GetLabel(), "...");
    EXPECT_LE(page.Edit()->GetRect().GetRight(), browse->GetRect().x);
    // The button follows the field when the page moves or sizes it.
    page.Edit()->SetSize(10, 80, 300, 30);
    Pump(50);
    // The right edge is the last pixel inside the field: at x 10 with width 300 it is 309, so the
    // button starts at 312, leaving a gap of two pixels.
    EXPECT_EQ(browse->GetRect().x, page.Edit()->GetRect().GetRight() + 3);
    EXPECT_EQ(browse->GetRect().y, 80);
    // Field, gap and button together again fill the original 400 pixels: a button of width b
    // starts at 410 - b and ends at pixel 409, where the full-width field ended.
    page.Edit()->SetSize(10, 40, 400 - browse->GetSize().x - 2, 30);
    Pump(50);
    EXPECT_TRUE(SaveClientShot(m_sheet, "folder-valid.png"));
    // The button follows the field's enabled and read-only states.
    page.Edit()->SetEditable(false);
    // The button's state is refreshed by an update event that normally waits for idle time; this
    // call sends it at once.
    browse->UpdateWindowUI();
    EXPECT_FALSE(browse->IsEnabled());
    page.Edit()->SetEditable(true);
    browse->UpdateWindowUI();
    EXPECT_TRUE(browse->IsEnabled());

    // The check tick announces the change and the state with the text itself.
    folder.OnTik(winx::TickerIndex<0>{});
    Pump(300);
    ASSERT_FALSE(page.states.empty());
    EXPECT_EQ(page.states.back(), std::make_pair(long(mfcx::kPathVolume),
                                                 file::CVolumeInfo(Path("store") + L"/").GetDescription()));

    // Typing a missing folder: underlined, invalid, no box while typing.
    page.Edit()->SetValue(Path("missing"));
    Pump(100);
    EXPECT_FALSE(folder.IsValid());
    EXPECT_TRUE(page.Edit()->GetFont().GetUnderlined());
    EXPECT_TRUE(m_boxes.texts.empty());
    EXPECT_TRUE(SaveClientShot(m_sheet, "folder-missing-underlined.png"));
    page.states.clear();
    folder.OnTik(winx::TickerIndex<0>{});
    Pump(100);
    ASSERT_GE(page.states.size(), 2u);
    // Entry 0 is the change message that precedes the state, so the verdict is looked for in entry
    // 1.
    EXPECT_EQ(page.states[1], std::make_pair(long(mfcx::kPathInvalid), std::wstring(L"The directory does not exist.")));
}

TEST_F(FolderNameCtrlTest, NextWithAnUnusableFolderStaysWithTheWarning)
{
    CStorePage& page = Make(Path("store"));
    page.Edit()->SetValue(Path("missing/store"));
    page.folder.OnTik(winx::TickerIndex<0>{}); // the change reaches the page
    Pump(150);
    Click(mfcx::sheetid::kNext);
    EXPECT_EQ(m_sheet->GetActiveIndex(), 0);
    // One press of Next brings two boxes: the offer to create the folder, and, as that was not
    // accepted, the warning that keeps the wizard on the page. The question shows the path with
    // its closing slash, the warning without.
    ASSERT_EQ(m_boxes.texts.size(), 2u);
    EXPECT_EQ(m_boxes.texts[0], Path("missing/store") + L"/\nThe directory does not exist.\nDo you want to create it ?");
    EXPECT_EQ(m_boxes.texts[1], Path("missing/store") + L"\nDirectory not found.\nPlease verify that the path is correct.");
    EXPECT_FALSE(fs::exists(m_dir / "missing"));

    // The toolkit's boxes: the question answered No, then the warning.
    mfcx::CWindowMessageBoxes boxes;
    // The real boxes replace the recorder for this part and are local, so m_boxes is installed
    // again below before they go out of scope.
    mfcx::SetMessageBoxes(&boxes);
    {
        CDialogScript script({{"", "folder-create-question.png", kGtkNo, true},
                              {"", "folder-next-warning.png", kGtkAccept - 2, true}});
        Click(mfcx::sheetid::kNext);
        EXPECT_EQ(script.Done(), 2u);
        EXPECT_EQ(script.shotsTaken, 2);
    }
    mfcx::SetMessageBoxes(&m_boxes);
    EXPECT_EQ(m_sheet->GetActiveIndex(), 0);

    // Yes makes the folder and the wizard goes on.
    m_boxes.answer = mfcx::kIdAnswerYes;
    Click(mfcx::sheetid::kNext);
    EXPECT_TRUE(fs::is_directory(m_dir / "missing" / "store"));
    EXPECT_EQ(page.value, Path("missing/store") + L"/");
    EXPECT_EQ(m_sheet->GetActiveIndex(), 1);
}

TEST_F(FolderNameCtrlTest, BrowsingOpensTheFolderDialogAndFillsTheText)
{
    CStorePage& page = Make(Path("store"));
    // A typed folder that does not exist: the dialog starts at its nearest
    // existing parent, and accepting that fills the text.
    page.Edit()->SetValue(Path("store/not/yet"));
    {
        CDialogScript script({{"Choose a Raster Chart Folder", "folder-browse-dialog.png", kGtkAccept}});
        page.folder.Browse();
        EXPECT_EQ(script.Done(), 1u);
        EXPECT_EQ(script.shotsTaken, 1);
    }
    Pump(100);
    // Both not and yet are missing, so the dialog opened in store, and accepting it as it stood
    // replaces the longer typed path.
    EXPECT_EQ(page.Edit()->GetValue().ToStdWstring(), Path("store") + L"/");
    EXPECT_TRUE(page.folder.IsValid());
    EXPECT_TRUE(SaveClientShot(m_sheet, "folder-after-browse.png"));
}

TEST_F(FolderNameCtrlTest, AMountChangeOnTheMainWindowRestartsTheCheck)
{
    CStorePage& page = Make(Path("store"));
    winx::CTicker_Base& check = page.folder.GetCheckTicker();
    // The ticker is stopped by hand so that only the device message can explain its running again.
    check.Stop();
    wxWindow* main = wxTheApp->GetTopWindow();
    ASSERT_NE(main, nullptr);
    // Another message on the main window: nothing.
    mfcx::PostAppMessage(main, mfcx::CFolderNameCtrl::kMsgDeviceChange, 0x0007);
    Pump(100);
    EXPECT_FALSE(check.IsRunning());
    mfcx::PostAppMessage(main, mfcx::CFolderNameCtrl::kMsgDeviceChange, mfcx::CFolderNameCtrl::kDeviceRemoveComplete);
    Pump(100);
    EXPECT_TRUE(check.IsRunning());
    // Besides the check itself, a second ticker that repeats it must be running after the removal.
    EXPECT_TRUE(page.folder.GetRecheckTicker().IsRunning());
}
