// The store-folder page in a growing wizard under the private display: the
// folder field's "..." button stands right after the edit field, at the end
// of the field's room, both at the wizard's first size (where a wider page
// makes the store page grow) and after the user widens the wizard.
#include "../mfcx_ui/XvfbEnvironment.h"

#include <rasui/StorePageWindows.h>

#include <env/Exception.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace mfcx_ui_test;
namespace fs = std::filesystem;

namespace {

// The store page's template width and its folder field there (left end,
// width) before the control takes the button's room out of it.
constexpr int kStoreTemplateWidth = 480;
constexpr int kFieldLeft = 12, kFieldWidth = 420;

class CStoreHost : public rasui::CStoreWizardHost {
public:
    std::wstring GetStoreFolder() const override { return folder; }
    void SetStoreFolder(const std::wstring& value) override { folder = value; }
    bool IsStoreNotValidAtStart() const override { return true; }
    int GetNextPage(int) const override { return 0; }
    int GetPreviousPage(int) const override { return 0; }
    void ShowCaughtError(const env::CExceptionBase& failure) override { errors.push_back(failure.GetProblem()); }
    std::wstring folder;
    std::vector<std::wstring> errors;
};

// A later page wider than the store page's template, as the importers'
// pages are: the sheet takes its size, so the store page grows at once.
class CWidePage : public mfcx::CXPropPage {
public:
    static constexpr int kExtraWidth = 160;
    CWidePage() : CXPropPage(0, L"Options", true) { SetTemplateSize(wxSize(kStoreTemplateWidth + kExtraWidth, 300)); }

protected:
    void CreateControls() override
    {
        new wxStaticText(GetPanel(), wxID_ANY, "Options", wxPoint(12, 12), wxSize(200, 20));
    }
};

class StoreFolderPageWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        fs::create_directories(m_dir);
        rasui::SStorePageTexts texts;
        texts.findRencUnit = L"ImportBsb_WizPage_FindRenc";
        texts.upgradeUnit = L"ImportBsb_WizPage_Upgrade";
        texts.programName = L"ImportBsb";
        m_page = std::make_shared<rasui::CStoreFolderPage>(m_host, -1, texts, L"Select Raster Chart Folder");
        m_sheet = new mfcx::CXPropSheet(nullptr, true);
        m_sheet->SetWizardMode();
        m_sheet->AddPage(m_page);
        m_sheet->AddPage(std::make_shared<CWidePage>());
        ASSERT_TRUE(m_sheet->Create(nullptr, "Import BSB charts"));
        m_sheet->Show();
        Pump(400);
        Edit()->SetValue(wxString(m_dir.wstring()));
        Pump(300);
    }
    void TearDown() override
    {
        // A sheet still there goes; its deletion runs in the loop.
        if (m_sheet)
            m_sheet->Destroy();
        if (HaveDisplay())
            Pump(100);
        fs::remove_all(m_dir);
    }
    wxTextCtrl* Edit() const
    {
        return dynamic_cast<wxTextCtrl*>(m_page->GetPanel()->FindWindow(rasui::CStoreFolderPage::kFolderEditId));
    }
    // The button stands right after the edit, as tall as it, and together
    // they fill the field's room: the template's, grown with the page.
    void ExpectButtonAtTheFieldsEnd(const char* when)
    {
        SCOPED_TRACE(when);
        wxTextCtrl* edit = Edit();
        wxButton* button = m_page->GetFolderCtrl().GetBrowseButton();
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->GetParent(), edit->GetParent());
        const wxRect e = edit->GetRect();
        const wxRect b = button->GetRect();
        const int grown = m_page->GetPanel()->GetClientSize().x - kStoreTemplateWidth;
        // Two pixels apart, as the control first placed them.
        EXPECT_EQ(b.x, e.GetRight() + 3) << "edit " << e.x << "+" << e.width << ", button at " << b.x;
        EXPECT_EQ(b.y, e.y);
        EXPECT_EQ(b.height, e.height);
        EXPECT_GT(b.width, 0);
        EXPECT_EQ(e.x, kFieldLeft);
        EXPECT_EQ(b.GetRight() + 1, kFieldLeft + kFieldWidth + grown)
            << "the field and its button end where the field did";
        EXPECT_TRUE(button->IsShown());
    }

    fs::path m_dir = fs::temp_directory_path() / ("qv_store_page_" + std::to_string(::getpid()));
    CStoreHost m_host;
    std::shared_ptr<rasui::CStoreFolderPage> m_page;
    wxWeakRef<mfcx::CXPropSheet> m_sheet;
};

} // namespace

TEST_F(StoreFolderPageWindow, TheBrowseButtonFollowsTheFolderFieldAtFirstAndAfterWidening)
{
    ASSERT_EQ(m_sheet->GetActivePage(), m_page.get());
    ASSERT_EQ(m_page->GetPanel()->GetClientSize().x, kStoreTemplateWidth + CWidePage::kExtraWidth)
        << "the wider page sets the sheet's size";
    ExpectButtonAtTheFieldsEnd("first size");
    EXPECT_TRUE(SaveClientShot(m_sheet, "store-folder-page.png"));

    const wxSize client = m_sheet->GetClientSize();
    const int before = Edit()->GetRect().width;
    m_sheet->SetClientSize(client.x + 120, client.y);
    Pump(300);
    ASSERT_EQ(m_sheet->GetClientSize(), wxSize(client.x + 120, client.y));
    EXPECT_EQ(Edit()->GetRect().width, before + 120) << "the field grows with the wizard";
    ExpectButtonAtTheFieldsEnd("widened");
    EXPECT_TRUE(SaveClientShot(m_sheet, "store-folder-page-widened.png"));
    EXPECT_TRUE(m_host.errors.empty());
}
