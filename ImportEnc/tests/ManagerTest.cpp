// The Manager object made in-process as the server makes it: every refusal
// with its HRESULT and text, the SENC work it does on the caller's call, and
// the installations and update-service downloads it starts, followed
// through a recording sink advised at its connection point.
#include "ComJobTestSupport.h"
#include "InstallerTestSupport.h"
#include "RegistryTestSupport.h"
#include "UpdateServiceTestSupport.h"

#include "com/Cells.h"
#include "com/Downloader.h"
#include "com/Manager.h"
#include "com/NydraDownloader.h"
#include "senc/WizardRules.h"

#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>

#include <file/XencMetaDataFile.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfileLocalMachine.h>

#include <plat/com/ComPtr.h>
#include <plat/Text.h>
#include <plat/com/ErrorInfo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using comjobtest::CRecordingSink;
using importenc::CManager;
using installertest::SScratchSenc;
using plat::com::CComPtr;
using plat::com::HRESULT;

// Drives Managers through their COM interfaces against scratch SENCs, with a fake cell builder, so
// installs write small text files. A refused call answers at once with an HRESULT and the thread's
// error information; an accepted install or download returns S_OK while its job runs on, and the
// outcome comes as events ending in OnFinished. The job is still winding up when that event
// arrives, so tests wait first for the sink and then for Busy to clear before they look at the
// SENC or start again. SHeldJob stops a job inside an event, which makes checks on a running job
// independent of timing. The SENC's marker file serves both as its lock and, through its write
// time, as the sign that something changed.
const fs::path kManagerChart1 = senctest::kS57 / "ecdis_chart1";

// Goes through the class object, as an activation by a client would. The check is a non-fatal one
// because a fatal gtest assertion can't stand in a function that returns a value; after a failure
// the caller gets an empty pointer.
CComPtr<IManager> NewManager()
{
    CComPtr<IManager> manager;
    EXPECT_EQ(importenc::ManagerClassObject().CreateInstance(nullptr, IID_IManager, manager.Out()), plat::com::S_OK);
    return manager;
}

// Hands the HRESULT back unchecked, since callers use it for folders that must be accepted and for
// folders that must be refused.
HRESULT PutSenc(IManager* manager, const std::wstring& folder)
{
    plat::com::CComBSTR text{std::wstring_view(folder)};
    return manager->put_SencFolder(text);
}

// Gives the empty text while no folder has been accepted, which is how the refusal tests see that
// nothing was kept.
std::wstring SencOf(IManager* manager)
{
    plat::com::CComBSTR text;
    EXPECT_EQ(manager->get_SencFolder(&text), plat::com::S_OK);
    return text.Text();
}

// The folder text without its trailing separator, as a client writes it.
std::wstring Bare(const file::CFolderName& folder)
{
    // The folder text ends in one separator, and that is what is dropped here. Tests put this bare
    // form and expect the full form back, which shows that the Manager adds the separator itself.
    std::wstring text = folder.AsString();
    text.pop_back();
    return text;
}

// The error information of the failed call: its text, after checking that
// it names the Manager.
std::wstring ManagerError()
{
    // Call this straight after the failed call, before another one can replace the thread's error
    // information. The text for missing information equals no expected message, so the caller's
    // comparison fails with something readable.
    const std::optional<plat::com::CErrorInfo> info = plat::com::GetErrorInfo();
    if (!info)
        return L"<no error information>";
    EXPECT_EQ(info->source, L"ImportEnc.Manager.1");
    EXPECT_TRUE(plat::com::SameGuid(info->guid, IID_IManager));
    return info->description;
}

// Returns the connection's cookie, which Unadvise needs. A sink must be advised before the job
// starts: a job reports to the sinks that were there at its start.
uint32_t Advise(IManager* manager, CRecordingSink& sink)
{
    CComPtr<plat::com::IConnectionPointContainer> container;
    EXPECT_EQ(manager->QueryInterface(plat::com::IID_IConnectionPointContainer, container.Out()), plat::com::S_OK);
    CComPtr<plat::com::IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(DIID__IManagerEvents, reinterpret_cast<plat::com::IConnectionPoint**>(point.Out())),
              plat::com::S_OK);
    uint32_t cookie = 0;
    EXPECT_EQ(point->Advise(sink.Get(), &cookie), plat::com::S_OK);
    return cookie;
}

// S_OK says no more than that a job was started. Whether the installation worked has to be read
// from the events or the SENC.
HRESULT Install(IManager* manager, const fs::path& path)
{
    plat::com::CComBSTR text{std::wstring_view(path.wstring())};
    return manager->InstallTransmittal(text);
}

// Starts from false, so a failing get_Busy reads as idle and is recorded as a test failure, and no
// wait loop hangs on it.
bool Busy(IManager* manager)
{
    plat::com::VARIANT_BOOL busy = plat::com::VARIANT_FALSE;
    EXPECT_EQ(manager->get_Busy(&busy), plat::com::S_OK);
    return busy == plat::com::VARIANT_TRUE;
}

// Collects cell names from the entry files: a file US5HA24M.entry gives US5HA24M. Being a set, it
// holds a name once even if the file turned up in two folders.
std::set<std::wstring> InstalledCells(const file::CFolderName& senc)
{
    std::set<std::wstring> names;
    // With the error code passed in, a SENC that has no such folder gives an empty loop and so an
    // empty set, where the other form would throw.
    std::error_code ec;
    for (const auto& item : fs::recursive_directory_iterator(senc.AsString() + L"cells", ec))
        if (item.path().extension() == ".entry")
            names.insert(item.path().stem().wstring());
    return names;
}

// The one path behind three helpers: the marker's write time is aged and read, and the same file
// is what CSencLockFile locks.
fs::path MarkerOf(const file::CFolderName& senc)
{
    return fs::path(s57::CSencFolderName(senc).GetMarkerFile().AsString());
}

// A marker just created would already pass MarkerTouched, so tests age it before the call they
// examine. Two days back against a limit of one hour leaves room for coarse file times and slow
// runs.
void AgeMarker(const file::CFolderName& senc)
{
    fs::last_write_time(MarkerOf(senc), fs::file_time_type::clock::now() - std::chrono::hours(48));
}

// True for a write within the last hour. After AgeMarker an untouched marker misses that limit by
// 47 hours, so a true answer means that something wrote to the marker since.
bool MarkerTouched(const file::CFolderName& senc)
{
    return fs::last_write_time(MarkerOf(senc)) > fs::file_time_type::clock::now() - std::chrono::hours(1);
}

// Finds out by taking the lock: the probe lets go again at the end of the try block. Ask when no
// job should be running, since for that moment the probe itself is a holder.
bool LockFree(const file::CFolderName& senc)
{
    try {
        s57::CSencLockFile probe(MarkerOf(senc).wstring(), false);
        return true;
    } catch (const env::CExceptionBase&) {
        // The failure was expected and is dropped here. Context it left on this thread would
        // otherwise turn up in the text of a later, unrelated error.
        env::ThreadContextTrail().clear();
        return false;
    }
}

// Polls every 10 ms, at most 24000 times, so for about 240 seconds, and then asks once more for
// the result. Needed after OnFinished, because a new start is refused until the job's thread has
// ended.
bool WaitUntilIdle(IManager* manager)
{
    for (int i = 0; i < 24000 && Busy(manager); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !Busy(manager);
}

// Holds a job at its first event until released, so that the test can act
// while the job runs (and holds the SENC's lock).
struct SHeldJob {
    // Both events have to stay set once they are set. The hook remains on the sink, so later
    // events run through the same Wait; if release fell back after one waiter, the next event
    // would block again.
    plat::thread::CEvent reached{true, false};
    plat::thread::CEvent release{true, false};
    // Call this before the job starts, or its first event may pass unheld. The hook keeps a
    // pointer to this object, which must therefore live until the job has sent its last event. The
    // wait ends after 240 seconds, so a test that fails before releasing doesn't block the job for
    // good.
    void Hold(CRecordingSink& sink)
    {
        sink.OnEvent([this](const comjobtest::SEvent&) {
            reached.Set();
            release.Wait(240000);
        });
    }
};

// Searched for as a part of the message, since a failure's text also carries its context.
const wchar_t* const kLockText = L"Only one application can open a particular SENC for update at any one time";

// gtest makes a new fixture object for each test, so the fake builder and the scratch registry are
// set up afresh and no setting passes from one test to the next.
class ManagerTest : public ::testing::Test {
protected:
    installertest::SFakeBuilderScope m_builder;

private:
    senctest::SScratchRegistry m_hives{"manager-hives"};
};

// One Manager takes the refusals in turn, and its state is read once at the end. Had one of them
// left a folder, a tolerance or a job behind, the last checks would show it. The calls that need a
// SENC come first, while none has been put.
TEST_F(ManagerTest, EveryPreconditionAnswersItsHresultAndTextAndChangesNothing)
{
    senctest::STempFolder plain("manager-plain");
    struct SSenc {
        const char* what;
        int type;      // -1: as made
        int readOnly;  // -1: as made
        const wchar_t* refusal;
    } sencs[] = {
        {"World Vector Shoreline", 2, -1, L"Can't install into a World Vector Shoreline senc"},
        {"read-only", 3, 1, L"Can't install into a read-only senc"},
        {"type 4", 4, -1, L"Can't install into a Tessmar senc using this application. Use Tessmar instead"},
        {"type 5", 5, -1, L"Can't install into a Tessmar senc using this application. Use Tessmar instead"},
        {"type 7", 7, -1, L"Can't install into an unknown type of senc"},
        {"type 0", 0, -1, L"Can't install into an unknown type of senc"},
    };
    CComPtr<IManager> manager = NewManager();
    CComPtr<ICellsForUpdate> selection;
    ASSERT_EQ(importenc::CellsForUpdateClassObject().CreateInstance(nullptr, IID_ICellsForUpdate, selection.Out()),
              plat::com::S_OK);
    plat::com::CComBSTR path{std::wstring_view(kManagerChart1.wstring())};

    // No SENC yet.
    struct SRow {
        const char* what;
        // Held as a function so that the call is made inside the loop. Run while the table was
        // being built, the calls would overwrite each other's error information before it could be
        // compared.
        std::function<HRESULT()> call;
        HRESULT hr;
        std::wstring text;
    } rows[] = {
        {"InstallTransmittal", [&] { return manager->InstallTransmittal(path); }, plat::com::E_FAIL,
         L"A valid SENC folder must be specified first"},
        {"InstallCellFile", [&] { return manager->InstallCellFile(path, plat::com::VARIANT_FALSE); }, plat::com::E_FAIL,
         L"A valid SENC folder must be specified first"},
        {"InstallCells", [&] { return manager->InstallCells(path, selection.Get()); }, plat::com::E_FAIL,
         L"A valid SENC folder must be specified first"},
        {"DownloadAndInstall", [&] { return manager->DownloadAndInstall(EP_NOAA); }, plat::com::E_FAIL,
         L"A valid senc folder must be specified first"},
        {"RefreshDirectory", [&] { return manager->RefreshDirectory(); }, plat::com::E_INVALIDARG,
         L"SencPath must be a valid SENC"},
        {"SencFolder of a plain folder", [&] { return PutSenc(manager.Get(), plain.path.wstring()); }, plat::com::E_FAIL,
         L"Not a valid senc"},
        {"SencFolder of nothing", [&] { return PutSenc(manager.Get(), L""); }, plat::com::E_INVALIDARG,
         L"The SENC folder must be an absolute path"},
        {"tolerance just below", [&] { return manager->put_LineSimplificationTolerance(0.000009); },
         plat::com::E_INVALIDARG, L"Tolerance value must be between 0.00001 and 0.0005"},
        {"tolerance above", [&] { return manager->put_LineSimplificationTolerance(0.00051); }, plat::com::E_INVALIDARG,
         L"Tolerance value must be between 0.00001 and 0.0005"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.call(), row.hr);
        // Compared in full, letter case included: DownloadAndInstall writes "senc" where the three
        // install calls write "SENC".
        EXPECT_EQ(ManagerError(), row.text);
    }
    // Keeps the scratch SENCs until the test ends, so no folder disappears while the Manager is
    // still being asked about it.
    std::vector<std::unique_ptr<SScratchSenc>> kept;
    for (const SSenc& s : sencs) {
        SCOPED_TRACE(s.what);
        kept.push_back(std::make_unique<SScratchSenc>("manager-type"));
        // The type is written before the folder is put, because put_SencFolder is the call that
        // judges it. IsValidSencFolder below looks at something else and accepts the same folders.
        const CXencMetaData meta(s57::CSencFolderName(kept.back()->folder).GetMetaDataFile().AsString());
        meta.SetInt(L"SencType", s.type);
        // Rows with -1 leave the key as the new SENC has it, so their refusal comes from the type
        // alone.
        if (s.readOnly != -1)
            meta.SetInt(L"ReadOnly", s.readOnly);
        EXPECT_EQ(PutSenc(manager.Get(), Bare(kept.back()->folder)), plat::com::E_FAIL);
        EXPECT_EQ(ManagerError(), s.refusal);
        // A SENC all the same.
        plat::com::VARIANT_BOOL valid = plat::com::VARIANT_FALSE;
        plat::com::CComBSTR folder{std::wstring_view(Bare(kept.back()->folder))};
        EXPECT_EQ(manager->IsValidSencFolder(folder, &valid), plat::com::S_OK);
        EXPECT_EQ(valid, plat::com::VARIANT_TRUE);
    }
    EXPECT_EQ(SencOf(manager.Get()), L"");
    double tolerance = 0;
    EXPECT_EQ(manager->get_LineSimplificationTolerance(&tolerance), plat::com::S_OK);
    // The starting value, which neither 0.000009 nor 0.00051 has replaced.
    EXPECT_EQ(tolerance, 0.0001);
    EXPECT_EQ(manager->get_Busy(nullptr), plat::com::E_POINTER);
    EXPECT_FALSE(Busy(manager.Get()));
    // The cast to the class works because the object was made in this process; through a proxy the
    // pointer would be a different object.
    EXPECT_EQ(static_cast<CManager*>(manager.Get())->GetCurrentJob(), nullptr);
}

// A refused value leaves the last accepted one in force. The test puts something valid first each
// time, so that a reset to the starting state would be noticed as well.
TEST_F(ManagerTest, TheSencFolderAndTheToleranceKeepWhatWasAcceptedAndTheMetaDataCallsAreNotImplemented)
{
    SScratchSenc senc("manager-senc");
    CComPtr<IManager> manager = NewManager();
    ASSERT_EQ(PutSenc(manager.Get(), Bare(senc.folder)), plat::com::S_OK);
    EXPECT_EQ(SencOf(manager.Get()), senc.folder.AsString());
    senctest::STempFolder plain("manager-plain");
    EXPECT_EQ(PutSenc(manager.Get(), plain.path.wstring()), plat::com::E_FAIL);
    EXPECT_EQ(SencOf(manager.Get()), senc.folder.AsString());

    // Both limits belong to the range. The order matters: 0.00025 comes last and is the value that
    // must still be there after 0.000009 is refused. Exact comparison is right, since the same
    // double is stored and handed back.
    for (const double value : {0.00001, 0.0005, 0.00025}) {
        EXPECT_EQ(manager->put_LineSimplificationTolerance(value), plat::com::S_OK) << value;
        double now = 0;
        EXPECT_EQ(manager->get_LineSimplificationTolerance(&now), plat::com::S_OK);
        EXPECT_EQ(now, value);
    }
    EXPECT_EQ(manager->put_LineSimplificationTolerance(0.000009), plat::com::E_INVALIDARG);
    double now = 0;
    EXPECT_EQ(manager->get_LineSimplificationTolerance(&now), plat::com::S_OK);
    EXPECT_EQ(now, 0.00025);

    // The refused tolerance above left error information on this thread. It is cleared so that the
    // check further down shows that the unimplemented calls set none of their own.
    plat::com::SetErrorInfo(std::nullopt);
    plat::com::CComBSTR tag{std::wstring_view(L"Tag")};
    // Two variables hold one string. Comparing them afterwards shows that the call replaced
    // nothing, and the string is freed once, through the first.
    plat::com::BSTR untouched = plat::com::ToBstr(L"as it was");
    plat::com::BSTR out = untouched;
    EXPECT_EQ(manager->ReadMetaData(tag, &out), plat::com::E_NOTIMPL);
    EXPECT_EQ(out, untouched);
    EXPECT_EQ(manager->MetaDataToStore(tag, tag), plat::com::E_NOTIMPL);
    EXPECT_FALSE(plat::com::GetErrorInfo());
    plat::com::SysFreeString(untouched);

    // Late-bound as a script calls it: the default member is Busy.
    plat::com::DISPPARAMS none;
    plat::com::CComVariant busy;
    // Dispid 0 is the default member in automation, the one a script reaches by naming the object
    // alone. The interface argument is reserved and has to be IID_NULL.
    EXPECT_EQ(manager->Invoke(0, plat::com::IID_NULL, 0, plat::com::DISPATCH_PROPERTYGET, &none, &busy, nullptr, nullptr),
              plat::com::S_OK);
    EXPECT_EQ(busy.vt, plat::com::VT_BOOL);
    EXPECT_EQ(busy.boolVal, plat::com::VARIANT_FALSE);
    CComPtr<plat::com::ISupportErrorInfo> support;
    ASSERT_EQ(manager->QueryInterface(plat::com::IID_ISupportErrorInfo, support.Out()), plat::com::S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IManager), plat::com::S_OK);
    // S_FALSE is the defined answer for an interface without error information, so this is a plain
    // "no" and not a failed call.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ICells), plat::com::S_FALSE);
}

// The provider is looked at before a job exists, so the failure comes back from the call itself,
// with the same problem and context text that a job would send as a message.
TEST_F(ManagerTest, AnUnknownProviderFailsInsideTheInstallerContextAndStartsNothing)
{
    SScratchSenc senc("manager-provider");
    CComPtr<IManager> manager = NewManager();
    ASSERT_EQ(PutSenc(manager.Get(), Bare(senc.folder)), plat::com::S_OK);
    EXPECT_EQ(manager->DownloadAndInstall(static_cast<ENCProvider>(3)), plat::com::E_FAIL);
    const std::wstring text = ManagerError();
    // rfind from position 0 returns 0 only if the text begins with this piece. What follows it may
    // vary, and the next check picks out the part that matters.
    EXPECT_EQ(text.rfind(L"There was a problem...\nUnknown ENC provider\nprovider(3)", 0), 0u) << text;
    EXPECT_NE(text.find(L"Context: \nCreating installer object "), std::wstring::npos) << text;
    EXPECT_EQ(static_cast<CManager*>(manager.Get())->GetCurrentJob(), nullptr);
    // The failed call must take its context off the thread again. A line left here would appear in
    // the text of the next failure on the same thread.
    EXPECT_TRUE(env::ThreadContextTrail().empty());
    // The known numbers 0, 1 and 2 map to themselves, which makes the 3 used above the first one
    // out of range.
    for (const int provider : {0, 1, 2})
        EXPECT_EQ(importenc::ToProviderNumber(provider), provider);
}

// Creating a SENC and choosing it are separate steps: after a successful CreateSencFolder the
// Manager still has no folder until a client puts one.
TEST_F(ManagerTest, CreateSencFolderWritesASencWithOnlyTheSchemeCertificateAndRefusesUsedFolders)
{
    senctest::STempFolder temp("manager-create");
    CComPtr<IManager> manager = NewManager();
    const fs::path made = temp.path / "new";
    plat::com::CComBSTR text{std::wstring_view(made.wstring())};
    ASSERT_EQ(manager->CreateSencFolder(text), plat::com::S_OK);
    EXPECT_TRUE(s57::CSencFolderName(file::CFolderName(made.wstring())).IsSenc());
    std::set<std::string> certificates;
    for (const auto& item : fs::directory_iterator(made / "certificates"))
        certificates.insert(item.path().filename().string());
    // Comparing whole sets makes an additional certificate fail as surely as a missing one.
    EXPECT_EQ(certificates, (std::set<std::string>{"iho.crt"}));
    EXPECT_GT(fs::file_size(made / "certificates" / "iho.crt"), 0u);
    EXPECT_EQ(SencOf(manager.Get()), L"");

    // The same path again. It now holds a SENC and is refused as such, with a different text from
    // the one for a folder that merely has files in it.
    EXPECT_EQ(manager->CreateSencFolder(text), plat::com::E_FAIL);
    EXPECT_NE(ManagerError().find(L"This folder is already being used a senc"), std::wstring::npos);
    fs::create_directories(temp.path / "full");
    std::ofstream(temp.path / "full" / "note.txt") << "x";
    plat::com::CComBSTR full{std::wstring_view((temp.path / "full").wstring())};
    EXPECT_EQ(manager->CreateSencFolder(full), plat::com::E_FAIL);
    EXPECT_NE(ManagerError().find(L"Cannot create SENC - Folder is not empty"), std::wstring::npos);
}

// Only an absolute path names a SENC: a missing, empty or relative text (a
// coerced BOOL's "-1" among them) would name one in the server's current
// folder, which no client of a shared server knows. A SENC that is there
// under the relative name is refused as well.
TEST_F(ManagerTest, EveryMemberTakingASencFolderRefusesAnythingButAnAbsolutePath)
{
    senctest::STempFolder temp("manager-create-relative");
    const fs::path before = fs::current_path();
    // Relative names now resolve inside the scratch folder, so "rel-senc" leads to a real SENC.
    // Its refusal therefore can't come from there being nothing at that place.
    fs::current_path(temp.path);
    // The current folder belongs to the whole process, so it is put back even when an assertion
    // leaves the test early. Declared after temp, this runs before temp goes, and the process
    // doesn't stand in a folder that is being removed.
    struct SBack {
        fs::path to;
        ~SBack() { fs::current_path(to); }
    } back{before};
    CComPtr<IManager> manager = NewManager();
    ASSERT_EQ(manager->CreateSencFolder(plat::com::CComBSTR(std::wstring_view((temp.path / "rel-senc").wstring()))),
              plat::com::S_OK)
        << plat::text::ToUtf8(ManagerError());
    const struct {
        const wchar_t* path;  // null: no text at all
        const char* why;
    } cases[] = {
        {nullptr, "a null text"},
        {L"", "an empty text"},
        {L"relative-senc", "a relative name"},
        {L"rel-senc", "a relative name of a SENC"},
        {L"-1", "a BOOL coerced to text"},
        {L"./rel-senc", "a name from the current folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        plat::com::CComBSTR text{std::wstring_view(c.path ? c.path : L"")};
        // A null BSTR and an empty one are different pointers with the same meaning in COM, so
        // both are passed, and both must be refused.
        plat::com::BSTR given = c.path ? static_cast<plat::com::BSTR>(text) : nullptr;
        EXPECT_EQ(manager->CreateSencFolder(given), plat::com::E_INVALIDARG);
        EXPECT_EQ(ManagerError(), L"The SENC folder must be an absolute path");
        EXPECT_EQ(manager->put_SencFolder(given), plat::com::E_INVALIDARG);
        EXPECT_EQ(ManagerError(), L"The SENC folder must be an absolute path");
        // Starts as true, so the false expected below proves that the refusing call wrote its
        // answer.
        plat::com::VARIANT_BOOL valid = plat::com::VARIANT_TRUE;
        EXPECT_EQ(manager->IsValidSencFolder(given, &valid), plat::com::E_INVALIDARG);
        EXPECT_EQ(ManagerError(), L"The SENC folder must be an absolute path");
        EXPECT_EQ(valid, plat::com::VARIANT_FALSE);
    }
    EXPECT_EQ(SencOf(manager.Get()), L"");
    // If "relative-senc" or "-1" had been accepted, a folder of that name would be listed here
    // beside the one SENC made on purpose.
    std::vector<fs::path> made;
    for (const auto& item : fs::directory_iterator(temp.path))
        made.push_back(item.path().filename());
    EXPECT_EQ(made, std::vector<fs::path>{"rel-senc"}) << "nothing made in the current folder";
}

TEST_F(ManagerTest, EnumCellsListsASetAndRefusesAnythingElseWithTheFailureText)
{
    CComPtr<IManager> manager = NewManager();
    plat::com::CComBSTR path{std::wstring_view(kManagerChart1.wstring())};
    CComPtr<ICells> cells;
    ASSERT_EQ(manager->EnumCells(path, reinterpret_cast<ICells**>(cells.Out())), plat::com::S_OK);
    int32_t count = 0;
    EXPECT_EQ(cells->get_Count(&count), plat::com::S_OK);
    EXPECT_EQ(count, 14);

    senctest::STempFolder none("manager-enum");
    plat::com::CComBSTR other{std::wstring_view(none.path.wstring())};
    // A value that is no object and is not followed. Finding null afterwards shows that the failed
    // call cleared its out pointer and didn't leave the caller with what was there before.
    ICells* refused = reinterpret_cast<ICells*>(0x1);
    EXPECT_EQ(manager->EnumCells(other, &refused), plat::com::E_FAIL);
    EXPECT_EQ(refused, nullptr);
    const std::wstring text = ManagerError();
    EXPECT_EQ(text.rfind(L"There was a problem...\nNot a valid transmittal\n" + none.path.wstring(), 0), 0u) << text;
    EXPECT_NE(text.find(L"Creating enumerator object "), std::wstring::npos) << text;
}

// Begins with a real installation, because the rebuild later needs installed cells to work from.
// Both calls do their work before they return, so their results are checked without waiting.
TEST_F(ManagerTest, PokeTouchesTheMarkerAndRefreshDirectoryRecoversThenRebuildsUnderItsLock)
{
    SScratchSenc senc("manager-refresh");
    CComPtr<IManager> manager = NewManager();
    ASSERT_EQ(PutSenc(manager.Get(), Bare(senc.folder)), plat::com::S_OK);
    CRecordingSink sink(DIID__IManagerEvents);
    Advise(manager.Get(), sink);
    ASSERT_EQ(Install(manager.Get(), kManagerChart1), plat::com::S_OK);
    ASSERT_TRUE(sink.WaitForFinished());
    ASSERT_TRUE(WaitUntilIdle(manager.Get()));
    ASSERT_EQ(InstalledCells(senc.folder).size(), 14u);

    // The installation has just touched the marker, so without ageing it again the check after
    // Poke would pass whatever Poke did.
    AgeMarker(senc.folder);
    EXPECT_EQ(manager->Poke(), plat::com::S_OK);
    EXPECT_TRUE(MarkerTouched(senc.folder));
    EXPECT_TRUE(LockFree(senc.folder));

    // A directory lost, and a killed install's working folder left behind.
    const s57::CSencFolderName store(senc.folder);
    // Only the directory goes; the cells stay. The 14 entries found after the refresh must
    // therefore have been gathered again from the installed cells.
    fs::remove_all(store.GetDirectoryFolder().AsString());
    const fs::path leftover = fs::path(store.GetWorkingFolder().AsString()) / "zip_killed";
    fs::create_directories(leftover);
    AgeMarker(senc.folder);
    const size_t eventsBefore = sink.Events().size();
    {
        // Holds the lock for this block. Both calls fail on it although the holder is in the same
        // process, and the leftover folder still being there shows that clean-up does not start
        // before the lock is won. The end of the block frees the lock for the call that must
        // succeed.
        const s57::CSencLockFile other(MarkerOf(senc.folder).wstring(), false);
        EXPECT_EQ(manager->Poke(), plat::com::E_FAIL);
        EXPECT_NE(ManagerError().find(kLockText), std::wstring::npos);
        EXPECT_EQ(manager->RefreshDirectory(), plat::com::E_FAIL);
        EXPECT_NE(ManagerError().find(kLockText), std::wstring::npos);
        EXPECT_TRUE(fs::exists(leftover));
    }
    EXPECT_EQ(manager->RefreshDirectory(), plat::com::S_OK);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(MarkerTouched(senc.folder));
    EXPECT_TRUE(LockFree(senc.folder));
    // Opens the directory from its file, so this counts what the refresh wrote to disk.
    EXPECT_EQ(s57::CCellDirectory::OpenFile(s57::GetSencDirectoryFileName(senc.folder))->GetEntries().size(), 14u);
    EXPECT_EQ(sink.Events().size(), eventsBefore); // no events from the caller's call

    // Poke makes no SENC test: a folder without a marker is the lock's failure.
    senctest::STempFolder plainTemp("manager-poke");
    const file::CFolderName plain(plainTemp.path.wstring());
    CComPtr<IManager> other = NewManager();
    EXPECT_EQ(other->Poke(), plat::com::E_FAIL);
    EXPECT_NE(ManagerError().find(L"Poke SENC"), std::wstring::npos);
}

// Two rules are told apart here. A second job on the same Manager is refused by the call itself,
// while a second Manager is allowed to start and its job then fails on the SENC's lock. The first
// job is held in an event throughout, so both happen while it certainly runs.
TEST_F(ManagerTest, AnInstallationReportsThroughTheSinksAdvisedBeforeItAndAllowsOneJobAtATime)
{
    SScratchSenc senc("manager-install");
    CComPtr<IManager> manager = NewManager();
    ASSERT_EQ(PutSenc(manager.Get(), Bare(senc.folder)), plat::com::S_OK);
    CRecordingSink sink(DIID__IManagerEvents);
    EXPECT_EQ(Advise(manager.Get(), sink), 1u);
    SHeldJob held;
    held.Hold(sink);
    AgeMarker(senc.folder);
    ASSERT_EQ(Install(manager.Get(), kManagerChart1), plat::com::S_OK);
    ASSERT_TRUE(held.reached.Wait(60000));

    EXPECT_TRUE(Busy(manager.Get()));
    // Refused by the Manager before the lock comes into it, hence the fixed text and the answer
    // from the call.
    EXPECT_EQ(Install(manager.Get(), kManagerChart1), plat::com::E_FAIL);
    EXPECT_EQ(ManagerError(), L"Another installation is still running");
    EXPECT_EQ(manager->DownloadAndInstall(EP_NOAA), plat::com::E_FAIL);
    EXPECT_EQ(ManagerError(), L"Another installation is still running");
    // Advised while the job runs. It must hear nothing of that job, yet hear the installation
    // started at the end of the test.
    CRecordingSink late(DIID__IManagerEvents);
    EXPECT_EQ(Advise(manager.Get(), late), 2u);

    // A second Manager's job on the same SENC fails in the lock, through its events.
    CComPtr<IManager> second = NewManager();
    ASSERT_EQ(PutSenc(second.Get(), Bare(senc.folder)), plat::com::S_OK);
    CRecordingSink secondSink(DIID__IManagerEvents);
    Advise(second.Get(), secondSink);
    // S_OK, because this Manager has no job of its own. The lock is tried on the job's side, so
    // the refusal arrives as a message followed by OnFinished.
    ASSERT_EQ(Install(second.Get(), kManagerChart1), plat::com::S_OK);
    ASSERT_TRUE(secondSink.WaitForFinished());
    EXPECT_TRUE(secondSink.HasMessageWith({kLockText}));
    EXPECT_EQ(secondSink.Events().back().dispid, importenc::kDispidOnFinished);

    // Not earlier: the second Manager's job must have finished failing while the first still held
    // the lock.
    held.release.Set();
    ASSERT_TRUE(sink.WaitForFinished());
    ASSERT_TRUE(WaitUntilIdle(manager.Get()));
    const std::vector<comjobtest::SEvent> events = sink.Events();
    // Looks for the first progress event, as messages may have been sent ahead of it.
    const auto preparing = std::find_if(events.begin(), events.end(), [](const comjobtest::SEvent& e) {
        return e.dispid == importenc::kDispidOnProgress;
    });
    ASSERT_NE(preparing, events.end());
    EXPECT_EQ(preparing->text, L"Preparing...");
    EXPECT_EQ(preparing->progress, 0);
    EXPECT_EQ(preparing->overall, 0);
    // One message for each of the set's 14 cells.
    EXPECT_EQ(sink.CountMessagesStartingWith(L"Installed "), 14u);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const comjobtest::SEvent& e) { return e.dispid == importenc::kDispidOnFinished; }),
              1);
    EXPECT_EQ(events.back().dispid, importenc::kDispidOnFinished);
    EXPECT_TRUE(late.Events().empty());
    EXPECT_EQ(InstalledCells(senc.folder).size(), 14u);
    EXPECT_TRUE(MarkerTouched(senc.folder));
    EXPECT_TRUE(LockFree(senc.folder));

    // Once the thread ended the next start is allowed, and Stop without a job does nothing.
    EXPECT_EQ(manager->Stop(), plat::com::S_OK);
    // Accepted because WaitUntilIdle has seen the first job's thread end; straight after
    // OnFinished this could still be refused. The SENC already holds these cells, and the run is
    // wanted for its events to the late sink.
    EXPECT_EQ(Install(manager.Get(), kManagerChart1), plat::com::S_OK);
    ASSERT_TRUE(WaitUntilIdle(manager.Get()));
    EXPECT_FALSE(late.Events().empty());
}

TEST_F(ManagerTest, InstallCellsInstallsOnlyCatalogueCellsByNameFromACellsForUpdateOfThisServer)
{
    struct SRow {
        const char* what;
        // Names are matched whole against the catalogue. The second row's texts all contain
        // AA5C1AB1, but with a folder or an extension around it, and so pick no cell.
        std::vector<std::wstring> names;
        std::set<std::wstring> installed;
    } rows[] = {
        {"one name added twice", {L"AA5C1AB1", L"AA5C1AB1"}, {L"AA5C1AB1"}},
        {"paths select nothing", {L"ENC_ROOT/AA5C1AB1.000", L"../AA5C1AB1", L"/AA5C1AB1"}, {}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        SScratchSenc senc("manager-cells");
        CComPtr<IManager> manager = NewManager();
        ASSERT_EQ(PutSenc(manager.Get(), Bare(senc.folder)), plat::com::S_OK);
        CRecordingSink sink(DIID__IManagerEvents);
        Advise(manager.Get(), sink);
        CComPtr<ICellsForUpdate> selection;
        ASSERT_EQ(importenc::CellsForUpdateClassObject().CreateInstance(nullptr, IID_ICellsForUpdate, selection.Out()),
                  plat::com::S_OK);
        for (const std::wstring& name : row.names) {
            plat::com::CComBSTR text{std::wstring_view(name)};
            EXPECT_EQ(selection->Add(text), plat::com::S_OK);
        }
        plat::com::CComBSTR path{std::wstring_view(kManagerChart1.wstring())};
        // Also S_OK for a selection that matches nothing: the job starts, sends OnFinished and
        // leaves the SENC without cells.
        ASSERT_EQ(manager->InstallCells(path, selection.Get()), plat::com::S_OK);
        ASSERT_TRUE(sink.WaitForFinished());
        ASSERT_TRUE(WaitUntilIdle(manager.Get()));
        EXPECT_EQ(InstalledCells(senc.folder), row.installed);
    }

    SScratchSenc senc("manager-cells-other");
    CComPtr<IManager> manager = NewManager();
    ASSERT_EQ(PutSenc(manager.Get(), Bare(senc.folder)), plat::com::S_OK);
    plat::com::CComBSTR path{std::wstring_view(kManagerChart1.wstring())};
    // A live object of another class, passed as if it were a selection. A test for null alone
    // would let it through, so the Manager has to find out what the object is.
    CComPtr<ICells> notASelection(new importenc::CCells);
    for (ICellsForUpdate* given : {static_cast<ICellsForUpdate*>(nullptr), reinterpret_cast<ICellsForUpdate*>(notASelection.Get())}) {
        EXPECT_EQ(manager->InstallCells(path, given), plat::com::E_INVALIDARG);
        EXPECT_EQ(ManagerError(), L"pCells must be a CellsForUpdate object");
    }
    // Both refusals came before a job was made.
    EXPECT_EQ(static_cast<CManager*>(manager.Get())->GetCurrentJob(), nullptr);
}

// A cookie is the number of the sink's place, counted from 1. Unadvise empties a place, the next
// Advise takes the first empty one, and the table grows when none is left.
TEST_F(ManagerTest, TheConnectionPointTakesOnlyEventSinksInPlacesThatDouble)
{
    CComPtr<IManager> manager = NewManager();
    CComPtr<plat::com::IConnectionPointContainer> container;
    ASSERT_EQ(manager->QueryInterface(plat::com::IID_IConnectionPointContainer, container.Out()), plat::com::S_OK);
    plat::com::IConnectionPoint* none = nullptr;
    EXPECT_EQ(container->FindConnectionPoint(IID_ICells, &none), plat::com::CONNECT_E_NOCONNECTION);
    CComPtr<plat::com::IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID__IManagerEvents, reinterpret_cast<plat::com::IConnectionPoint**>(point.Out())),
              plat::com::S_OK);
    plat::com::GUID iid{};
    EXPECT_EQ(point->GetConnectionInterface(&iid), plat::com::S_OK);
    EXPECT_TRUE(plat::com::SameGuid(iid, DIID__IManagerEvents));

    CRecordingSink wrong; // answers another event interface only
    uint32_t cookie = 7;
    EXPECT_EQ(point->Advise(wrong.Get(), &cookie), plat::com::CONNECT_E_CANNOTCONNECT);

    std::vector<std::unique_ptr<CRecordingSink>> sinks;
    std::vector<uint32_t> cookies;
    for (int i = 0; i < 6; ++i) {
        sinks.push_back(std::make_unique<CRecordingSink>(DIID__IManagerEvents));
        ASSERT_EQ(point->Advise(sinks.back()->Get(), &cookie), plat::com::S_OK);
        cookies.push_back(cookie);
    }
    EXPECT_EQ(cookies, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(point->Unadvise(2), plat::com::S_OK);
    EXPECT_EQ(point->Unadvise(2), plat::com::CONNECT_E_NOCONNECTION);
    // 0 lies below the first place. Six sinks have brought the table to eight places, so 9 is just
    // past its end and 99 far past it.
    for (const uint32_t unknown : {0u, 9u, 99u})
        EXPECT_EQ(point->Unadvise(unknown), plat::com::CONNECT_E_NOCONNECTION);
    // Takes the place that was emptied: the cookie is 2 again, not 7.
    ASSERT_EQ(point->Advise(sinks[1]->Get(), &cookie), plat::com::S_OK);
    EXPECT_EQ(cookie, 2u);
    // Places 1 to 6 are taken once more, so these three get 7, 8 and 9, and the last of them is
    // the one that finds the table full.
    for (int i = 0; i < 3; ++i) {
        sinks.push_back(std::make_unique<CRecordingSink>(DIID__IManagerEvents));
        ASSERT_EQ(point->Advise(sinks.back()->Get(), &cookie), plat::com::S_OK);
    }
    EXPECT_EQ(cookie, 9u); // eight places filled, doubled to sixteen
}

// The job must not depend on the Manager that started it. It is held in its first event while the
// last reference to the Manager goes, so the release surely falls in the middle of the run.
TEST_F(ManagerTest, ReleasingTheManagerWhileItsJobRunsStillEndsTheJobWithOnFinishedAndTheLockFree)
{
    SScratchSenc senc("manager-release");
    CRecordingSink sink(DIID__IManagerEvents);
    SHeldJob held;
    held.Hold(sink);
    const int before = importenc::ServerObjectCount();
    // Watches the job without keeping it alive. A shared pointer held here would stop it from ever
    // expiring, and expiry is what the test waits for.
    std::weak_ptr<importenc::CDownloader> job;
    {
        CComPtr<IManager> manager = NewManager();
        ASSERT_EQ(PutSenc(manager.Get(), Bare(senc.folder)), plat::com::S_OK);
        Advise(manager.Get(), sink);
        ASSERT_EQ(Install(manager.Get(), kManagerChart1), plat::com::S_OK);
        job = static_cast<CManager*>(manager.Get())->GetCurrentJob();
        // Still inside the block, so that the job has reached its event before the Manager is let
        // go.
        ASSERT_TRUE(held.reached.Wait(60000));
    }
    EXPECT_EQ(importenc::ServerObjectCount(), before); // the Manager is gone, its job runs on
    held.release.Set();
    ASSERT_TRUE(sink.WaitForFinished());
    EXPECT_EQ(sink.Events().back().dispid, importenc::kDispidOnFinished);
    // The job object outlives its OnFinished event for a moment. Waits up to 2000 times 10 ms,
    // about 20 seconds, and looks at the lock only after that.
    for (int i = 0; i < 2000 && !job.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(job.expired());
    EXPECT_TRUE(LockFree(senc.folder));
}

// The update-service download through the Manager, against the mock
// service: the base address comes from the machine's settings, the job
// reports through the sinks advised before it, one job at a time.
class ManagerDownloadTest : public updatetest::CNoaaServiceTest {
protected:
    // Takes effect for the next DownloadAndInstall, even on a Manager that already exists: the
    // address is read at the call, as the test below shows by changing it between two calls.
    void SetAddress(const std::wstring& address) { qvx::CProfileLocalMachine(L"Web").SetString(L"Nydra", address); }
    size_t DownloadRequests() const { return updatetest::DownloadRequestsOf(m_mock); }
    // Joins the messages into one text, which serves both as the explanation of a failed check and
    // as the place to search for the run token.
    static std::wstring AllMessagesOf(const CRecordingSink& sink)
    {
        std::wstring all;
        for (const std::wstring& text : sink.Messages())
            all += text + L"\n";
        return all;
    }
    // Checks place and number together: a second OnFinished earlier in the run would not show from
    // the last event alone.
    static void ExpectOneFinishedLast(const CRecordingSink& sink)
    {
        const std::vector<comjobtest::SEvent> events = sink.Events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().dispid, importenc::kDispidOnFinished);
        EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                [](const comjobtest::SEvent& e) { return e.dispid == importenc::kDispidOnFinished; }),
                  1);
    }

    installertest::SFakeBuilderScope m_builder;
};

TEST_F(ManagerDownloadTest, DownloadAndInstallBringsTheSencUpToDateThenHasNothingToDownload)
{
    SScratchSenc senc("manager-download");
    FillAndServe(senc);
    SetAddress(m_mock.Base());
    CComPtr<IManager> manager = NewManager();
    ASSERT_EQ(PutSenc(manager.Get(), Bare(senc.folder)), plat::com::S_OK);
    CRecordingSink sink(DIID__IManagerEvents);
    Advise(manager.Get(), sink);
    SHeldJob held;
    held.Hold(sink);
    AgeMarker(senc.folder);
    ASSERT_EQ(manager->DownloadAndInstall(EP_NOAA), plat::com::S_OK);
    // Holds a shared reference on purpose: the outcome is read after the run, when the Manager may
    // have dropped its own.
    const auto job = std::dynamic_pointer_cast<importenc::CNydraDownloader>(
        static_cast<CManager*>(manager.Get())->GetCurrentJob());
    ASSERT_NE(job, nullptr) << "the current job is the update-service job";
    ASSERT_TRUE(held.reached.Wait(60000));

    // While it runs the Manager starts nothing else, and a sink advised now hears nothing of it.
    EXPECT_TRUE(Busy(manager.Get()));
    EXPECT_EQ(Install(manager.Get(), kManagerChart1), plat::com::E_FAIL);
    EXPECT_EQ(ManagerError(), L"Another installation is still running");
    EXPECT_EQ(manager->DownloadAndInstall(EP_NOAA), plat::com::E_FAIL);
    EXPECT_EQ(ManagerError(), L"Another installation is still running");
    CRecordingSink late(DIID__IManagerEvents);
    Advise(manager.Get(), late);
    // Takes the hook off while the job waits in it, so events after the release are recorded
    // without passing through the hold again.
    sink.OnEvent(nullptr);
    held.release.Set();
    ASSERT_TRUE(sink.WaitForFinished(240000));
    ASSERT_TRUE(WaitUntilIdle(manager.Get()));

    // Taken before the second run, because this sink stays advised and will collect that run's
    // messages too.
    const std::wstring first = AllMessagesOf(sink);
    EXPECT_EQ(job->GetOutcome(), s57::kOutcomeSucceeded) << first;
    ExpectOneFinishedLast(sink);
    EXPECT_TRUE(late.Events().empty());
    const std::vector<std::wstring> messages = sink.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), L"Preparing to install charts (Step 1 of 2)");
    EXPECT_EQ(sink.CountMessagesStartingWith(L"Installed "), 2u) << first;
    EXPECT_TRUE(sink.HasMessageWith({L"Deleted cell AA5C1WOO"})) << first;
    EXPECT_EQ(sink.CountMessagesStartingWith(L"There was a problem"), 0u) << first;
    // The figure to compare with later: after the second run it must still be 4, so that run
    // fetched no further cells.
    EXPECT_EQ(DownloadRequests(), 4u);
    const std::set<std::wstring> installed = InstalledCells(senc.folder);
    EXPECT_EQ(installed.count(L"US5HA24M"), 1u);
    EXPECT_EQ(installed.count(L"US4MD81M"), 1u);
    EXPECT_EQ(installed.count(L"AA5C1WOO"), 0u);
    EXPECT_TRUE(MarkerTouched(senc.folder));
    EXPECT_TRUE(LockFree(senc.folder));

    // The second call: the catalogue is unchanged and nothing downloads.
    ServeCatalogue(updatetest::kOffered, "2025-09-23T14:30:05", true);
    // A fresh sink, so that its counts and its single OnFinished belong to the second run alone.
    CRecordingSink again(DIID__IManagerEvents);
    Advise(manager.Get(), again);
    ASSERT_EQ(manager->DownloadAndInstall(EP_NOAA), plat::com::S_OK);
    ASSERT_TRUE(again.WaitForFinished(240000));
    ASSERT_TRUE(WaitUntilIdle(manager.Get()));
    const std::wstring second = AllMessagesOf(again);
    EXPECT_TRUE(again.HasMessageWith({L"No downloads required"})) << second;
    EXPECT_EQ(again.CountMessagesStartingWith(L"Installed "), 0u) << second;
    ExpectOneFinishedLast(again);
    EXPECT_EQ(DownloadRequests(), 4u);
    EXPECT_TRUE(LockFree(senc.folder));

    // The token went into the requests and into no event.
    EXPECT_NE(m_mock.Requests().find("Authorization: NYDRA-token SECRET-TOKEN-5F1C"), std::string::npos);
    // The late sink is searched as well, since it was advised in time to hear the second run.
    for (const std::wstring& all : {first, second, AllMessagesOf(late)})
        EXPECT_EQ(all.find(updatetest::kRunToken), std::wstring::npos) << all;
}

// Shows the two ways a download fails: without an address the call itself refuses, while a service
// that has no catalogue lets the job start and fail through its events.
TEST_F(ManagerDownloadTest, WithoutAServiceAddressTheRunFailsAtOnceAndAMissingCatalogueKeepsTheTokenOut)
{
    SScratchSenc senc("manager-download-fail");
    CComPtr<IManager> manager = NewManager();
    ASSERT_EQ(PutSenc(manager.Get(), Bare(senc.folder)), plat::com::S_OK);
    {
        // No address: refused at once with what the update window says,
        // nothing run and nothing contacted.
        SetAddress(L"");
        // The mock keeps its requests as one growing text, so an unchanged length means that
        // nothing was sent.
        const size_t before = m_mock.Requests().size();
        EXPECT_EQ(manager->DownloadAndInstall(EP_NOAA), plat::com::E_FAIL);
        // Compared with the function that supplies the text, so that the two can't drift apart.
        EXPECT_EQ(ManagerError(), s57ui::NoUpdateServiceText());
        plat::com::VARIANT_BOOL busy = plat::com::VARIANT_TRUE;
        EXPECT_EQ(manager->get_Busy(&busy), plat::com::S_OK);
        EXPECT_EQ(busy, plat::com::VARIANT_FALSE) << "no job was started";
        EXPECT_EQ(m_mock.Requests().size(), before);
        EXPECT_TRUE(LockFree(senc.folder));
    }
    struct SRow {
        const char* what;
        bool address;              // the machine setting names the mock
        const wchar_t* problem;    // a part of the failure's OnMessage
        size_t requests;           // what reaches the service
    } rows[] = {
        {"no catalogue for the provider", true, L"Get NYDRA catalogue from server", 2},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        SetAddress(row.address ? m_mock.Base() : L"");
        // Marks where this run's requests begin; the part behind it is cut out below and counted
        // by line breaks, one to a request.
        const size_t before = m_mock.Requests().size();
        CRecordingSink sink(DIID__IManagerEvents);
        const uint32_t cookie = Advise(manager.Get(), sink);
        ASSERT_EQ(manager->DownloadAndInstall(EP_NOAA), plat::com::S_OK);
        ASSERT_TRUE(sink.WaitForFinished(240000));
        ASSERT_TRUE(WaitUntilIdle(manager.Get()));
        const std::wstring all = AllMessagesOf(sink);
        EXPECT_TRUE(sink.HasMessageWith({L"There was a problem", row.problem})) << all;
        EXPECT_TRUE(sink.HasMessageWith({L"Import operation failed"})) << all;
        // A failed run and a cancelled one both end in OnFinished, so the message is what tells a
        // client which it was.
        EXPECT_FALSE(sink.HasMessageWith({L"Import operation cancelled"})) << all;
        ExpectOneFinishedLast(sink);
        const std::string requests = m_mock.Requests().substr(before);
        EXPECT_EQ(static_cast<size_t>(std::count(requests.begin(), requests.end(), '\n')), row.requests) << requests;
        // A failure's text carries the context of the request that failed, which makes this the
        // likeliest place for the run token to slip into an event.
        EXPECT_EQ(all.find(updatetest::kRunToken), std::wstring::npos) << all;
        EXPECT_TRUE(LockFree(senc.folder));
        CComPtr<plat::com::IConnectionPointContainer> container;
        ASSERT_EQ(manager->QueryInterface(plat::com::IID_IConnectionPointContainer, container.Out()), plat::com::S_OK);
        CComPtr<plat::com::IConnectionPoint> point;
        ASSERT_EQ(container->FindConnectionPoint(DIID__IManagerEvents,
                                                 reinterpret_cast<plat::com::IConnectionPoint**>(point.Out())),
                  plat::com::S_OK);
        // The sink goes at the end of this pass while the Manager lives on, so its connection is
        // given back first; a further row would otherwise report to it too.
        EXPECT_EQ(point->Unadvise(cookie), plat::com::S_OK);
    }
}

} // namespace
