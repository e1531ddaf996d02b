// The window tests' wizard: a sheet on a start folder under a private
// settings hive, message boxes answered by a recorder, the sheet's buttons
// pressed and looked at, the sheet destroyed at the end.
#pragma once

#include "XvfbEnvironment.h"

#include "RasTestSupport.h"
#include "wizard/ImportVpfApp.h"
#include "wizard/ManageWizSheet.h"

#include <file/SpecialFolder.h>
#include <mfcx/MessageBox.h>
#include <mfcx/PropSheetState.h>
#include <qvx/AppRegistry.h>

#include <gtest/gtest.h>

#include <wx/weakref.h>

#include <string>
#include <vector>

namespace vpf_windows_test {

// Answers every message box with the answer given and keeps its text.
class CBoxRecorder : public mfcx::CMessageBoxes {
public:
    // The second argument is ignored, so whatever buttons a box offers, the caller gets the
    // current `answer`; a test that needs another one sets it before the click that raises the
    // box.
    int Show(const std::wstring& text, uint32_t) override
    {
        texts.push_back(text);
        return answer;
    }
    int answer = mfcx::kIdAnswerYes;
    std::vector<std::wstring> texts;
};

class CVpfSheetTest : public ::testing::Test {
protected:
    // Only the pointer is kept, so the name must outlive the fixture, as a string literal does.
    explicit CVpfSheetTest(const wchar_t* settingsName) : m_settingsName(settingsName) {}
    void SetUp() override
    {
        if (!mfcx_ui_test::HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        qvx::SetApplicationRegistryKey(L"Quarvane", m_settingsName);
        m_previousBoxes = mfcx::SetMessageBoxes(&m_boxes);
    }
    void TearDown() override
    {
        // A skip in SetUp does not stop TearDown from running; without this test it would put back
        // a null m_previousBoxes that was never saved.
        if (!mfcx_ui_test::HaveDisplay())
            return;
        // The weak reference turns null once the window is gone, so m_sheet is not touched after a
        // test has closed the wizard; IsBeingDeleted covers a deletion still pending.
        if (m_weakSheet && !m_sheet->IsBeingDeleted())
            m_sheet->Destroy();
        // Lets a deferred deletion finish while the recorder, a member of this fixture, is still
        // installed.
        mfcx_ui_test::Pump(100);
        mfcx::SetMessageBoxes(m_previousBoxes);
        file::CNamedFolders::Instance().Reset();
        qvx::SetApplicationRegistryKey(L"");
    }
    // The wizard on the start folder, shown.
    vpf::CManage_WizSheet& Make(const std::wstring& start, int showFor = 600)
    {
        CImportVpf::RegisterNamedFolders(file::CFolderName(start));
        // Call once per test, since TearDown destroys only the sheet made last.
        m_sheet = new vpf::CManage_WizSheet(0, 3, CImportVpf::kVencFolderIndex, 2, 4, nullptr,
                                            vpf::CVencFolderName(file::CFolderName(start)));
        m_weakSheet = m_sheet;
        EXPECT_TRUE(m_sheet->Create(nullptr, "ImportVpf"));
        m_sheet->Show();
        mfcx_ui_test::Pump(showFor);
        return *m_sheet;
    }
    // False also when the sheet has no window of that id.
    bool Enabled(int id) const { return m_sheet->FindWindow(id) && m_sheet->FindWindow(id)->IsEnabled(); }
    bool Shown(int id) const { return m_sheet->FindWindow(id) && m_sheet->FindWindow(id)->IsShown(); }
    // The event goes straight to the handler, so a disabled button responds too; the id must
    // exist.
    void Click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(m_sheet->FindWindow(id));
        m_sheet->FindWindow(id)->GetEventHandler()->ProcessEvent(event);
        mfcx_ui_test::Pump(300);
    }
    uint32_t Active() const { return m_sheet->GetActivePage() ? m_sheet->GetActivePage()->GetTemplateId() : 0; }

    const wchar_t* m_settingsName;
    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_temp;
    CBoxRecorder m_boxes;
    mfcx::CMessageBoxes* m_previousBoxes = nullptr;
    vpf::CManage_WizSheet* m_sheet = nullptr;
    wxWeakRef<wxWindow> m_weakSheet;
};

} // namespace vpf_windows_test
