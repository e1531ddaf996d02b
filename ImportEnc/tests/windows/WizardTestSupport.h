// What the wizard window tests share: a scratch folder with both settings
// hives and an empty SENC, the sheet under test destroyed afterwards, an
// item's label and the labels a page shows cut.
#pragma once

#include "XvfbEnvironment.h"

#include <mfcx/XPropSheet.h>
#include <qvxui/ExceptionDlg.h>
#include <plat/Locale.h>
#include <qvx/AppRegistry.h>
#include <s57/store/SencFolderName.h>

#include <gtest/gtest.h>

#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace enc_wizard_test {

inline std::wstring Label(wxWindow* parent, int id)
{
    wxWindow* w = parent ? parent->FindWindow(id) : nullptr;
    return w ? w->GetLabel().ToStdWstring() : L"<none>";
}

// The shown labels among the window's children that do not show whole,
// each with the size it has and the size it needs: the needed size is the
// toolkit's own for the text broken into lines at the label's width, on a
// label of the same font.
inline std::vector<std::string> CutLabels(wxWindow* parent)
{
    std::vector<std::string> cut;
    if (!parent)
        return {"<no window>"};
    for (wxWindow* child : parent->GetChildren()) {
        auto* label = dynamic_cast<wxStaticText*>(child);
        if (!label || !label->IsShown() || label->GetLabel().empty())
            continue;
        const wxSize has = label->GetSize();
        auto* probe = new wxStaticText(parent, wxID_ANY, label->GetLabel());
        probe->SetFont(label->GetFont());
        probe->Wrap(has.x);
        const wxSize needs = probe->GetBestSize();
        probe->Destroy();
        if (needs.x > has.x || needs.y > has.y)
            cut.push_back(label->GetLabel().ToStdString(wxConvUTF8) + " (" + std::to_string(has.x) + "x" +
                          std::to_string(has.y) + ", needs " + std::to_string(needs.x) + "x" +
                          std::to_string(needs.y) + ")");
    }
    return cut;
}

class CWizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!mfcx_ui_test::HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "qv_enc_wizard-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        m_scratch = pattern;
        std::filesystem::create_directories(m_scratch / "machine");
        std::filesystem::create_directories(m_scratch / "user");
        setenv("QV_REGISTRY_MACHINE_DIR", (m_scratch / "machine").c_str(), 1);
        setenv("QV_REGISTRY_USER_DIR", (m_scratch / "user").c_str(), 1);
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportEncTest");
        m_senc = file::CFolderName((m_scratch / "senc").wstring());
        s57::CSencFolderName(m_senc).Create();
    }
    void TearDown() override
    {
        if (m_sheet)
            m_sheet->Destroy();
        if (mfcx_ui_test::HaveDisplay())
            mfcx_ui_test::Pump(100);
        qvx::SetApplicationRegistryKey(L"");
        unsetenv("QV_REGISTRY_MACHINE_DIR");
        unsetenv("QV_REGISTRY_USER_DIR");
        std::error_code ec;
        std::filesystem::remove_all(m_scratch, ec);
    }
    // Shows the sheet modeless; it is destroyed with the test.
    template <class Sheet>
    Sheet& Show(Sheet* sheet)
    {
        m_sheet = sheet;
        EXPECT_TRUE(sheet->Create(nullptr, "ENC Velmora"));
        sheet->Show();
        mfcx_ui_test::Pump(300);
        return *sheet;
    }

    plat::locale::CScopedLocale m_english{plat::locale::EnglishUS()};
    std::filesystem::path m_scratch;
    file::CFolderName m_senc;
    mfcx::CXPropSheet* m_sheet = nullptr;
};

// Ends the error dialog a work page shows, with the answer given.
class CProblemAnswerer : public wxTimer {
public:
    explicit CProblemAnswerer(int answer) : m_answer(answer) { Start(80); }
    int shown = 0;
    bool asked = false;
    std::wstring title;
    std::wstring report; // the dialog's problem and context, as shown
    void Notify() override
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dlg = dynamic_cast<qvxui::CExceptionDlg*>(top); dlg && dlg->IsModal()) {
                ++shown;
                title = dlg->GetTitle().ToStdWstring();
                report = dlg->GetTexts().title + L"\n" + dlg->GetTexts().report;
                wxWindow* question = dlg->FindWindow(qvxui::CExceptionDlg::kQuestionBoxId);
                asked = question && question->IsShown();
                dlg->EndModal(m_answer);
                return;
            }
    }

private:
    int m_answer;
};

} // namespace enc_wizard_test
