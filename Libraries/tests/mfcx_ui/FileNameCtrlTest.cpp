/*
 * Puts a file-name control for zip archives on a wizard page and checks what the user and the page
 * get from it. The page attaches the control to a plain text field during its data exchange, and a
 * recorder hooked on the page's panel keeps the control's state and change messages. The tests
 * type, leave the field, browse or save, then pump the event loop, because checks are delayed and
 * their results come in through the loop. Check callbacks run on another thread, so what they
 * share with a test is atomic or under a mutex.
 */
#include "NativeDialogs.h"
#include "PathCtrlTestFixture.h"
#include "RecordedMessageBoxes.h"
#include "XvfbEnvironment.h"

#include <mfcx/FileNameCtrl.h>
#include <mfcx/MessageBox.h>
#include <mfcx/XPropSheet.h>
#include <file/SpecialFolder.h>
#include <qvx/AppRegistry.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace mfcx_ui_test;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kZipEditId = 3201;
constexpr int kOtherButtonId = 3202;
constexpr uint32_t kZipState = 0x80C9;     // WM_APP + 201
constexpr uint32_t kZipChange = 0x8064;    // WM_APP + 100
// Description and pattern alternate between the bars, and the double bar ends the list.
const wchar_t* const kZipFilter = L"Zip Files (*.zip)|*.zip|All Files (*.*)|*.*||";

// The values are copied out of the event, which does not outlive its handler.
struct SMessage {
    uint32_t id;
    long wParam;
    std::wstring text;
};

// The owner's side: every message of the file control the page receives.
class CZipMessageRecorder : public winx::CSubclassWnd {
public:
    std::vector<SMessage> messages;
    // A negative wParam stands for any value: Of(kZipChange) returns both kinds of change message,
    // Of(kZipChange, 1) just those carrying 1. The matches keep their order of arrival.
    std::vector<SMessage> Of(uint32_t id, long wParam = -1) const
    {
        std::vector<SMessage> out;
        for (const SMessage& m : messages)
            if (m.id == id && (wParam < 0 || m.wParam == wParam))
                out.push_back(m);
        return out;
    }

protected:
    bool WindowProc(wxEvent& event) override
    {
        // The type is tested along with the id because ids of other events, a button's for
        // instance, share the same number range. It also makes the cast below valid.
        if (event.GetEventType() == mfcx::EVT_MFCX_APP_MESSAGE &&
            (event.GetId() == int(kZipState) || event.GetId() == int(kZipChange))) {
            auto& e = static_cast<wxCommandEvent&>(event);
            messages.push_back({uint32_t(e.GetId()), e.GetExtraLong(), e.GetString().ToStdWstring()});
        }
        // The message is passed on after it is recorded, so the page still handles it as it would
        // without the recorder.
        return CSubclassWnd::WindowProc(event);
    }
};

// The control with its dialog replaced when a test scripts it.
class CScriptedFileCtrl : public mfcx::CFileNameCtrl {
public:
    using CFileNameCtrl::CFileNameCtrl;
    // While this is false the toolkit's real dialog opens, which the end of the browsing test
    // relies on.
    bool scripted = false;
    std::wstring answer; // empty: Cancel
    std::vector<SFileDialogRequest> requests;

protected:
    // Stands in for the dialog: it keeps the request for the test to inspect, then hands back the
    // scripted answer. An empty answer returns false, which the control takes as Cancel.
    bool RunFileDialog(const SFileDialogRequest& request, std::wstring& chosen) override
    {
        if (!scripted)
            return CFileNameCtrl::RunFileDialog(request, chosen);
        requests.push_back(request);
        // Leaving the current folder changed lets the browsing test see whether Browse() puts it
        // back.
        EXPECT_EQ(::chdir("/"), 0); // as a toolkit dialog may
        chosen = answer;
        return !answer.empty();
    }
};

// The defaults describe a control that opens files, remembers nothing, has no check callback and
// is tied to no named entry (-1). A test sets just the fields it is about.
struct SZipSetup {
    int mode = mfcx::kFileOpen;
    int remember = 0;
    mfcx::CFileCheckCallback check;
    int namedEntry = -1;
    std::wstring value;
};

// A wizard page asking for a zip archive.
class CZipPage : public mfcx::CXPropPage {
public:
    // The setup is taken by value, so its callback and text can be moved out. Each is moved once
    // and the plain numbers are copied, so the order in which the members are built does not
    // matter.
    explicit CZipPage(SZipSetup setup)
        : CXPropPage(0, L"Find Database", true),
          zip(setup.mode, setup.remember, std::move(setup.check), L"", kZipFilter, setup.namedEntry, kZipState,
              kZipChange, false),
          value(std::move(setup.value))
    {
        SetTemplateSize(wxSize(460, 160));
    }
    CScriptedFileCtrl zip;
    std::wstring value;
    wxTextCtrl* Edit() const { return static_cast<wxTextCtrl*>(GetPanel()->FindWindow(kZipEditId)); }
    wxWindow* Other() const { return GetPanel()->FindWindow(kOtherButtonId); }
    // Opens the protected exchange to the tests: true saves the field into value, false loads
    // value into the field.
    bool Exchange(bool save) { return ExchangeData(save); }

protected:
    void CreateControls() override
    {
        new wxTextCtrl(GetPanel(), kZipEditId, "", wxPoint(10, 20), wxSize(440, 30));
        new wxButton(GetPanel(), kOtherButtonId, "Other", wxPoint(10, 70), wxSize(100, 30));
    }
    // The control is tied to the field here, so CreateControls must have run: Edit() finds the
    // field by its id in the panel. The control's exchange comes before the base class's, whose
    // result is the one returned.
    bool ExchangeData(bool save) override
    {
        mfcx::DDX_FileNameCtrl(Edit(), zip, value, true);
        return CXPropPage::ExchangeData(save);
    }
};

class FileNameCtrlTest : public CPathCtrlTestFixture {
protected:
    FileNameCtrlTest() : CPathCtrlTestFixture("qv_file_ctrl_") {}
    void FillFolder() override
    {
        // Both files exist before a page is built. The names gone.zip and new.zip used by the
        // tests are absent on purpose. Each stream is a temporary, so its file is written and
        // closed at the end of its statement.
        std::ofstream(m_dir / "dnc13.zip") << "zip";
        std::ofstream(m_dir / "dnc17.zip") << "zip";
    }
    // Builds the wizard with its single page and shows it. The recorder can hook the panel only
    // once Create has made it, so whatever is sent before that is not recorded. The pump then
    // gives the first check of the loaded text time to start.
    CZipPage& Make(SZipSetup setup)
    {
        m_sheet = new mfcx::CXPropSheet(nullptr, true);
        m_sheet->SetWizardMode();
        m_page = std::make_shared<CZipPage>(std::move(setup));
        m_sheet->AddPage(m_page);
        EXPECT_TRUE(m_sheet->Create(nullptr, "DNC wizard"));
        m_recorder.Attach(m_page->GetPanel());
        Pump(300);
        return *m_page;
    }
    // The focus leaves the field for the page's other button.
    void LeaveField(CZipPage& page)
    {
        // The event is built by hand and given straight to the field's handler, so the test does
        // not depend on a window manager moving the real focus. For a kill-focus event, SetWindow
        // names the window that receives the focus.
        wxFocusEvent event(wxEVT_KILL_FOCUS, kZipEditId);
        event.SetWindow(page.Other());
        event.SetEventObject(page.Edit());
        page.Edit()->GetEventHandler()->ProcessEvent(event);
        Pump(100);
    }

    std::shared_ptr<CZipPage> m_page;
    CZipMessageRecorder m_recorder;
};

} // namespace

TEST_F(FileNameCtrlTest, QuickTypingStartsOneCheckAfterTheLastChangeAndAValidPathIsUnderlined)
{
    // Guards the list, which the check callback fills from its own thread while the test reads and
    // clears it.
    std::mutex lock;
    std::vector<std::pair<Clock::time_point, std::wstring>> checks;
    SZipSetup setup;
    // The loaded text lacks just its extension, so it names no file yet, and typing z, i and p
    // turns it into one that exists.
    setup.value = Path("dnc13.");
    setup.check = [&](const file::CFileName& file, const std::atomic<bool>&) {
        const std::lock_guard<std::mutex> g(lock);
        checks.push_back({Clock::now(), file.AsString()});
        return std::wstring(L"OK");
    };
    CZipPage& page = Make(setup);
    ASSERT_TRUE(page.zip.IsAttached());
    EXPECT_EQ(page.Edit()->GetValue().ToStdWstring(), Path("dnc13."));
    EXPECT_FALSE(page.zip.IsValid());
    EXPECT_FALSE(page.Edit()->GetFont().GetUnderlined());
    wxButton* browse = page.zip.GetBrowseButton();
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->GetId(), mfcx::CFileNameCtrl::kBrowseCommandId);
    EXPECT_EQ(browse->GetLabel(), "...");
    // The field must have been narrowed to make room: its right edge may not run into the button.
    EXPECT_LE(page.Edit()->GetRect().GetRight(), browse->GetRect().x);
    Pump(400); // the first check of the loaded text
    {
        const std::lock_guard<std::mutex> g(lock);
        checks.clear();
    }
    // Everything caused by loading the page is dropped, so the counts below belong to the typing
    // alone.
    m_recorder.messages.clear();

    Clock::time_point last;
    for (const char* typed : {"z", "i", "p"}) {
        page.Edit()->AppendText(typed);
        last = Clock::now();
        // The pause is shorter than the wait before a check, so each letter starts that wait
        // again. With letters at about 0, 30 and 60 ms, the single check may not come before about
        // 155 ms.
        Pump(30);
    }
    Pump(600);
    {
        const std::lock_guard<std::mutex> g(lock);
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_EQ(checks[0].second, Path("dnc13.zip"));
        // The time is taken after the text was changed, so the measured wait comes out slightly
        // shorter than the real one.
        EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(checks[0].first - last).count(), 95);
    }
    // Three letters give one change message, and it carries 1.
    EXPECT_EQ(m_recorder.Of(kZipChange).size(), 1u);
    EXPECT_EQ(m_recorder.Of(kZipChange, 1).size(), 1u);
    const auto valid = m_recorder.Of(kZipState, mfcx::kPathValid);
    ASSERT_EQ(valid.size(), 1u);
    EXPECT_EQ(valid[0].text, Path("dnc13.zip"));
    const auto verdicts = m_recorder.Of(kZipState, mfcx::kPathDescription);
    ASSERT_EQ(verdicts.size(), 1u);
    EXPECT_EQ(verdicts[0].text, L"OK");
    EXPECT_EQ(page.zip.GetController().GetLastResult(), L"OK");

    EXPECT_TRUE(page.zip.IsValid());
    EXPECT_TRUE(page.Edit()->GetFont().GetUnderlined());
    EXPECT_TRUE(SaveClientShot(m_sheet, "file-valid-underlined.png"));

    // The control's own change is announced in its state, not as a change.
    m_recorder.messages.clear();
    page.zip.SetText(Path("dnc17.zip"));
    Pump(400);
    EXPECT_TRUE(m_recorder.Of(kZipChange).empty());
    ASSERT_EQ(m_recorder.Of(kZipState, mfcx::kPathValid).size(), 1u);
    EXPECT_EQ(m_recorder.Of(kZipState, mfcx::kPathValid)[0].text, Path("dnc17.zip"));

    // A missing file: the normal font, and its reason for the owner.
    m_recorder.messages.clear();
    // SetValue on the field raises a text event just as typing does, unlike SetText on the control
    // above.
    page.Edit()->SetValue(Path("gone.zip"));
    Pump(400);
    EXPECT_FALSE(page.zip.IsValid());
    EXPECT_FALSE(page.Edit()->GetFont().GetUnderlined());
    const auto invalid = m_recorder.Of(kZipState, mfcx::kPathInvalid);
    ASSERT_EQ(invalid.size(), 1u);
    EXPECT_EQ(invalid[0].text, L"File not found.\nPlease verify that the path and filename are correct.");
    // While the user types, the reason goes to the owner as a message and no box opens.
    EXPECT_TRUE(m_boxes.texts.empty());
}

TEST_F(FileNameCtrlTest, AnOvertakenCheckIsStoppedItsResultIgnoredAndChecksNeverOverlap)
{
    // The highest number of checks inside the callback at the same moment is kept in most; it must
    // stay at 1.
    std::atomic<int> running{0}, most{0}, calls{0};
    std::atomic<bool> firstSawStop{false}, firstStarted{false};
    SZipSetup setup;
    setup.value = Path("dnc13.zip");
    setup.check = [&](const file::CFileName& file, const std::atomic<bool>& stop) {
        // A second check entering before the first has left would read 2 here and raise most to 2.
        const int now = ++running;
        most = std::max(most.load(), now);
        ++calls;
        std::wstring verdict = L"OK " + file.GetTitle();
        if (file.GetTitle() == L"dnc13") {
            // The slow check: it only ends when stopped.
            firstStarted = true;
            // The time limit keeps the test from hanging if the stop flag is never set: the loop
            // then ends after 3 seconds and firstSawStop stays false.
            const auto until = Clock::now() + std::chrono::seconds(3);
            while (!stop && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            firstSawStop = stop.load();
            // The check lingers after it was told to stop. A control that started the next check
            // without waiting for this one to return would overlap with it here.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // This text must not reach the owner, since the field already holds another path when
            // it is returned.
            verdict = L"STALE";
        }
        --running;
        return verdict;
    };
    CZipPage& page = Make(setup);
    // Waits up to 40 times 50 ms, about 2 seconds, for the slow check to begin. Changing the text
    // earlier would leave no running check to overtake.
    for (int i = 0; i < 40 && !firstStarted; ++i)
        Pump(50);
    ASSERT_TRUE(firstStarted);
    m_recorder.messages.clear();

    page.Edit()->SetValue(Path("dnc17.zip"));
    Pump(800);
    EXPECT_TRUE(firstSawStop);
    EXPECT_EQ(most.load(), 1);
    const auto verdicts = m_recorder.Of(kZipState, mfcx::kPathDescription);
    ASSERT_EQ(verdicts.size(), 1u);
    EXPECT_EQ(verdicts[0].text, L"OK dnc17");
    // One call for dnc13 and one for dnc17: the stopped check is not run again.
    EXPECT_EQ(calls.load(), 2);
}

TEST_F(FileNameCtrlTest, Mode2AsksOnceWhenLeavingAnExistingFileAndNoKeepsItInvalid)
{
    SZipSetup setup;
    setup.mode = mfcx::kFileSaveAskOverwrite;
    setup.value = Path("dnc13.zip");
    CZipPage& page = Make(setup);
    // An existing file counts as valid at first in this mode too; the question waits until the
    // field is left.
    EXPECT_TRUE(page.zip.IsValid());
    EXPECT_TRUE(m_boxes.texts.empty());

    LeaveField(page);
    // No answer is set, so the fixture's preset one applies, and the test counts on it refusing
    // the file.
    ASSERT_EQ(m_boxes.texts.size(), 1u);
    EXPECT_EQ(m_boxes.texts[0], Path("dnc13.zip") +
                                    L"\n\nThis file already exists. Are you sure you want to overwrite it?");
    EXPECT_EQ(m_boxes.styles[0], mfcx::kMbYesNo | mfcx::kMbIconWarning);
    EXPECT_FALSE(page.zip.IsValid());
    EXPECT_FALSE(page.Edit()->GetFont().GetUnderlined());

    // Leaving again with the same text: no second question, still refused.
    LeaveField(page);
    EXPECT_EQ(m_boxes.texts.size(), 1u);
    EXPECT_FALSE(page.zip.IsValid());

    // A changed text is judged afresh.
    page.Edit()->SetValue(Path("new.zip"));
    Pump(100);
    EXPECT_TRUE(page.zip.IsValid());
    LeaveField(page);
    EXPECT_EQ(m_boxes.texts.size(), 1u);

    // Switched off, leaving the field asks nothing.
    page.zip.DisableKillFocusCheck();
    // An existing file again, which would bring up the question if the check were still on.
    page.Edit()->SetValue(Path("dnc17.zip"));
    Pump(100);
    LeaveField(page);
    EXPECT_EQ(m_boxes.texts.size(), 1u);
    EXPECT_TRUE(page.zip.IsValid());
}

TEST_F(FileNameCtrlTest, TheExchangeLoadsTheRememberedTextRefusesAnUnusableOneAndRemembersAValidOne)
{
    const fs::path registry = m_dir / "registry";
    fs::create_directories(registry);
    // Both the user's and the machine's part of the registry are placed in the test's own folder,
    // so the remembered path does not end up in real settings.
    setenv("QV_REGISTRY_USER_DIR", registry.c_str(), 1);
    setenv("QV_REGISTRY_MACHINE_DIR", registry.c_str(), 1);
    qvx::SetApplicationRegistryKey(L"Quarvane", L"QvFileCtrlTest");
    file::CNamedFolders& named = file::CNamedFolders::Instance();
    named.Register(3, L"FILE", L"VPF INSTALL ZIP", L"INSTALL ZIP", L"", L"/", 1);
    // The path has to be stored before the page is made, because the page loads it while it is
    // created.
    named.StoreValue(3, Path("dnc13.zip"));

    SZipSetup setup;
    setup.remember = 1;
    setup.namedEntry = 3;
    // A value that differs from the stored one shows which of the two the control loads.
    setup.value = L"/ignored/when/remembered.zip";
    CZipPage& page = Make(setup);
    EXPECT_EQ(page.Edit()->GetValue().ToStdWstring(), Path("dnc13.zip"));
    // The extension comes with the named entry; the browsing test has no entry and gets an empty
    // one.
    EXPECT_EQ(page.zip.GetDefaultExtension(), L".zip");

    page.Edit()->SetValue(Path("gone.zip"));
    Pump(50);
    // Saving is where an unusable path is refused with a box: the path on the first line, then the
    // same reason the owner gets while typing.
    EXPECT_FALSE(page.Exchange(true));
    ASSERT_EQ(m_boxes.texts.size(), 1u);
    EXPECT_EQ(m_boxes.texts[0],
              Path("gone.zip") + L"\nFile not found.\nPlease verify that the path and filename are correct.");

    // The trailing space is dropped on saving: the text \"dnc17.zip \" comes back as
    // \"dnc17.zip\", both in the page's value and in the remembered entry.
    page.Edit()->SetValue(Path("dnc17.zip") + L" ");
    Pump(50);
    EXPECT_TRUE(page.Exchange(true));
    EXPECT_EQ(page.value, Path("dnc17.zip"));
    EXPECT_EQ(named.GetFile(3), Path("dnc17.zip"));

    // A control that does not remember loads the value it is given.
    named.Reset();
    qvx::SetApplicationRegistryKey(L"");
}

TEST_F(FileNameCtrlTest, BrowsingStartsInTheTypedFolderAndTheChoiceIsTheControlsOwnChange)
{
    SZipSetup setup;
    setup.value = Path("store/not/yet/dnc13.zip");
    CZipPage& page = Make(setup);
    EXPECT_FALSE(page.zip.IsValid());
    Pump(300);
    m_recorder.messages.clear();

    const fs::path before = fs::current_path();
    page.zip.scripted = true;
    page.zip.answer = Path("dnc13.zip");
    page.zip.Browse();
    EXPECT_EQ(fs::current_path(), before);
    ASSERT_EQ(page.zip.requests.size(), 1u);
    const auto& request = page.zip.requests[0];
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.title, L"Open File");
    // The folders not and yet are missing, so the start folder falls back from store/not/yet to
    // store/, the nearest one that exists. The typed file name is kept and joined to it, giving
    // store/dnc13.zip.
    EXPECT_EQ(request.folder, Path("store/"));
    EXPECT_EQ(request.file, Path("store/dnc13.zip"));
    EXPECT_EQ(request.filter, kZipFilter);
    EXPECT_TRUE(request.defaultExtension.empty()); // no named entry
    EXPECT_EQ(page.Edit()->GetValue().ToStdWstring(), Path("dnc13.zip"));
    EXPECT_TRUE(page.zip.IsValid());
    Pump(400);
    // A choice made in the dialog is reported by the state message alone, as SetText is.
    EXPECT_TRUE(m_recorder.Of(kZipChange).empty());
    EXPECT_EQ(m_recorder.Of(kZipState, mfcx::kPathValid).size(), 1u);

    // Cancel leaves the text.
    page.zip.answer.clear();
    page.zip.Browse();
    EXPECT_EQ(page.Edit()->GetValue().ToStdWstring(), Path("dnc13.zip"));

    // A click on the button browses once the click is over.
    wxButton* button = page.zip.GetBrowseButton();
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
    // The count is still 2 right after the click because the handler only schedules the browsing;
    // pumping the loop brings the third request. The answer is still empty, so that one is
    // cancelled too.
    EXPECT_EQ(page.zip.requests.size(), 2u);
    Pump(100);
    EXPECT_EQ(page.zip.requests.size(), 3u);

    // The toolkit's Open dialog, started on the typed file and cancelled.
    page.zip.scripted = false;
    {
        // The script must exist before Browse(), which does not return until the dialog is closed.
        CDialogScript script({{"Open File", "file-open-dialog.png", kGtkCancel}});
        page.zip.Browse();
        EXPECT_EQ(script.Done(), 1u);
        EXPECT_EQ(script.shotsTaken, 1);
    }
    EXPECT_EQ(page.Edit()->GetValue().ToStdWstring(), Path("dnc13.zip"));
}

TEST_F(FileNameCtrlTest, AMountChangeRestartsTheCheck)
{
    CZipPage& page = Make({});
    winx::CTicker_Base& check = page.zip.GetCheckTicker();
    // With the ticker stopped by hand, finding it running later can only be the work of the mount
    // message.
    check.Stop();
    wxWindow* main = wxTheApp->GetTopWindow();
    ASSERT_NE(main, nullptr);
    // Another kind of device message must leave the ticker stopped. It goes to the main window,
    // not to the page, so the control has to be listening there.
    mfcx::PostAppMessage(main, mfcx::kDeviceChangeMessage, 0x0007);
    Pump(100);
    EXPECT_FALSE(check.IsRunning());
    mfcx::PostAppMessage(main, mfcx::kDeviceChangeMessage, mfcx::kDeviceArrivalKind);
    Pump(100);
    EXPECT_TRUE(check.IsRunning());
    EXPECT_TRUE(page.zip.GetRecheckTicker().IsRunning());
}
