// ImportEnc's Manager, Cells and CellsForUpdate over a private session bus,
// called the way a chart program calls them: through the public header and
// its generated proxies, the program started with /Embedding by the create.
// The events of a job arrive on this thread; the answers carry the
// HRESULT, the text, the source and the interface; a job runs to its end
// after its client was killed, and the program ends only after it; the
// program's download from the update service's mock, which it finds
// through the settings hives it was started with.
#include "../UpdateServiceRoutes.h"
#include "senc/WizardRules.h"
#include "PrivateSessionBus.h"
#include "ScratchWithHives.h"
#include "XvfbEnvironment.h"

#include <ImportEncComProxies.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <plat/com/Client.h>
#include <plat/com/ComPtr.h>
#include <plat/com/ErrorInfo.h>
#include <plat/com/EventSink.h>
#include <plat/com/LocalServer.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfileLocalMachine.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>
#include <winx/ApplicationMutex.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace importenc_com_server_test {

namespace fs = std::filesystem;
namespace com = plat::com;
using com::CComPtr;

// The owner of this name on the bus stands for the running program: ServerProcess turns it into a
// process id, and TearDown waits until the name has no owner.
constexpr const char* kBusName = "com.quarvane.ImportEnc";
const fs::path kS57 = fs::path(QV_SHARED_DATA) / "s57";
// Searched for as a part of a message, so the message may say more around it, but this much has to
// match to the letter.
const wchar_t* const kLockText = L"Only one application can open a particular SENC for update at any one time";

// One event as plain values. The dispid tells which fields count: 1 is a message with its text, 2
// is progress with the text and both numbers, 3 is the finish and carries nothing.
struct SEvent {
    com::DISPID dispid = 0;
    std::wstring text;
    int progress = 0;
    int overall = 0;
    // The handlers leave this field out of their braces, so the default is evaluated in the
    // handler itself and names the thread that ran it. The first test compares it with its own
    // thread.
    std::thread::id thread = std::this_thread::get_id();
};

// A selection of the client's own: not one of the server's CellsForUpdate.
class CClientSelection final : public ICellsForUpdate {
public:
    com::HRESULT QueryInterface(const com::GUID& iid, void** object) override
    {
        if (com::SameGuid(iid, IID_ICellsForUpdate) || com::SameGuid(iid, com::IID_IDispatch) ||
            com::SameGuid(iid, com::IID_IUnknown)) {
            *object = static_cast<ICellsForUpdate*>(this);
            return com::S_OK;
        }
        *object = nullptr;
        return com::E_NOINTERFACE;
    }
    // The one instance is a local of a test, so counting must never lead to a delete. The counts
    // are fixed and QueryInterface hands out the object without taking a reference.
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    com::HRESULT GetTypeInfoCount(uint32_t* count) override
    {
        *count = 0;
        return com::S_OK;
    }
    com::HRESULT GetIDsOfNames(const com::GUID&, const char16_t* const*, uint32_t, com::LCID, com::DISPID*) override
    {
        return com::DISP_E_UNKNOWNNAME;
    }
    com::HRESULT Invoke(com::DISPID, const com::GUID&, com::LCID, uint16_t, com::DISPPARAMS*, com::VARIANT*,
                        com::EXCEPINFO*, uint32_t*) override
    {
        return com::DISP_E_MEMBERNOTFOUND;
    }
    // The name is dropped: the test that uses this class is about whose object is given, not about
    // what was added to it.
    com::HRESULT Add(com::BSTR) override { return com::S_OK; }
};

// A sink recording the Manager's events as this thread receives them.
class CEvents {
public:
    // Each handler captures this object and appends to m_events, so the record grows in the order
    // in which the events are dispatched.
    CEvents() : m_sink(com::CEventSink::Create(DIID__IManagerEvents))
    {
        m_sink->On(1, [this](const std::vector<const com::VARIANT*>& a) {
            m_events.push_back({1, com::FromBstr(a.at(0)->bstrVal), 0, 0});
            return com::S_OK;
        });
        // The text is the third argument here, after the two numbers, so the handler puts it back
        // into the field order of SEvent.
        m_sink->On(2, [this](const std::vector<const com::VARIANT*>& a) {
            m_events.push_back({2, com::FromBstr(a.at(2)->bstrVal), a.at(0)->lVal, a.at(1)->lVal});
            return com::S_OK;
        });
        m_sink->On(3, [this](const std::vector<const com::VARIANT*>&) {
            m_events.push_back({3, L"", 0, 0});
            return com::S_OK;
        });
    }
    // m_sink is a plain pointer, so the reference that came from Create is given back by hand.
    ~CEvents() { m_sink->Release(); }
    // A copy would release the same sink a second time, and the handlers would still write into
    // the object they were made in.
    CEvents(const CEvents&) = delete;
    CEvents& operator=(const CEvents&) = delete;

    // Asks the Manager for its container and the container for the point of the events interface.
    // A failed step is recorded as a test failure and yields an empty pointer, which the callers
    // check before use.
    static CComPtr<com::IConnectionPoint> PointOf(IManager* manager)
    {
        CComPtr<com::IConnectionPointContainer> container;
        CComPtr<com::IConnectionPoint> point;
        EXPECT_EQ(manager->QueryInterface(com::IID_IConnectionPointContainer, container.Out()), com::S_OK);
        if (container) {
            EXPECT_EQ(container->FindConnectionPoint(DIID__IManagerEvents, &point), com::S_OK);
        }
        return point;
    }
    // Advised at the Manager's connection point; the cookie.
    uint32_t Advise(IManager* manager)
    {
        CComPtr<com::IConnectionPoint> point = PointOf(manager);
        // Stays 0 when there is no point to advise at. The tests expect cookies from 1 up, so 0
        // cannot pass for a real one.
        uint32_t cookie = 0;
        if (point) {
            EXPECT_EQ(point->Advise(m_sink, &cookie), com::S_OK);
        }
        return cookie;
    }
    // True from the first OnFinished on and never reset. A sink that has heard one job to its end
    // therefore cannot be used to wait for the next job; a second run needs a fresh CEvents.
    bool Finished() const
    {
        return std::any_of(m_events.begin(), m_events.end(), [](const SEvent& e) { return e.dispid == 3; });
    }
    const std::vector<SEvent>& Events() const { return m_events; }
    bool HasMessageWith(const std::wstring& part) const
    {
        return std::any_of(m_events.begin(), m_events.end(),
                           [&](const SEvent& e) { return e.dispid == 1 && e.text.find(part) != std::wstring::npos; });
    }

private:
    com::CEventSink* m_sink;
    std::vector<SEvent> m_events;
};

// Runs this thread's events until every sink has its OnFinished.
bool WaitForFinished(std::initializer_list<const CEvents*> sinks, std::chrono::seconds limit = std::chrono::seconds(300))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    const auto all = [&] { return std::all_of(sinks.begin(), sinks.end(), [](const CEvents* s) { return s->Finished(); }); };
    // The handlers run while this thread dispatches, so the wait has to dispatch: merely sleeping
    // here would leave every sink unfinished until the limit.
    while (!all() && std::chrono::steady_clock::now() < end)
        com::DispatchLocalServerEvents(200);
    // Looks once more, so an OnFinished delivered by the last dispatch still counts although the
    // time is up. On a timeout the result is false and the events gathered so far stay in the
    // sinks.
    return all();
}

// Belongs right after the failing call. Without error information it gives a placeholder that
// matches none of the expected texts, so a comparison fails readably. Streamed into an assertion,
// it is evaluated only when that assertion fails.
std::wstring ErrorText()
{
    const std::optional<com::CErrorInfo> info = com::GetErrorInfo();
    return info ? info->description : L"<no error information>";
}

// Finds out by taking the lock: building the probe either succeeds, and the probe goes again on
// return, or throws one of the env exceptions, which is read as held.
bool LockFree(const fs::path& senc)
{
    try {
        s57::CSencLockFile probe(s57::CSencFolderName(file::CFolderName(senc.wstring())).GetMarkerFile().AsString(),
                                 false);
        return true;
    } catch (const env::CExceptionBase&) {
        // The exception is an expected answer here, so the context it left on this thread is
        // cleared and does not turn up in a later, unrelated error.
        env::ThreadContextTrail().clear();
        return false;
    }
}

// Reads the disk and not the server: every .entry file at any depth below cells gives its stem as
// a cell name. Equal stems fall together in the set. Without a cells folder the error goes to ec,
// the loop has no turns and the set is empty.
std::set<std::wstring> InstalledCells(const fs::path& senc)
{
    std::set<std::wstring> names;
    std::error_code ec;
    for (const auto& item : fs::recursive_directory_iterator(senc / "cells", ec))
        if (item.path().extension() == ".entry")
            names.insert(item.path().stem().wstring());
    return names;
}

// Returns an owning string. Used as a temporary in a call's arguments it lives to the end of the
// full expression, so the text outlasts the call it is passed to.
com::CComBSTR Bstr(const fs::path& path)
{
    return com::CComBSTR(std::wstring_view(path.wstring()));
}

// The bus is shared by the whole suite, while the scratch folder, the registration and the program
// belong to one test. Each test therefore has to let go of its objects, so that the next one
// starts a program of its own.
class ImportEncComServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_started = s_bus.Start(); }
    static void TearDownTestSuite() { s_bus.Stop(); }
    void SetUp() override
    {
        if (!mfcx_ui_test::HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the program";
        ASSERT_TRUE(s_started) << "dbus-daemon gave no address";
        // Asked before the scratch folder is made: a skip leaves m_scratch empty, by which
        // TearDown knows that there is nothing to undo.
        if (winx::CApplicationMutex(L"importenc").IsRunning(false))
            GTEST_SKIP() << "another ImportEnc of this user runs";
        m_scratch = importenc_windows_test::MakeScratchWithHives("qv_importenc_com");
        ASSERT_FALSE(m_scratch.empty());
        // The registration comes before the first Create, which looks the class up by its ProgID.
        ASSERT_EQ(std::system(("'" + std::string(QV_IMPORTENC) + "' /RegServer >/dev/null 2>&1").c_str()), 0);
        com::CoInitialize();
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, and then CoInitialize was not called, so
        // CoUninitialize must not be either.
        if (m_scratch.empty())
            return;
        com::CoUninitialize();
        // The test's own pointers are gone by now. The wait keeps the scratch folder from being
        // removed under a program still at work, and keeps the next SetUp from finding it running
        // and skipping.
        EXPECT_TRUE(qvtest::WaitUntil([] { return qvtest::OwnerOfName(kBusName).empty(); },
                                      std::chrono::seconds(120)))
            << "the program serves on";
        std::error_code ec;
        fs::remove_all(m_scratch, ec);
    }

    // Returns an empty pointer if a step fails, with the failure already recorded; the tests
    // assert the pointer before they use it. The local server context asks for the class in a
    // process of its own.
    template <class Itf>
    CComPtr<Itf> Create(const wchar_t* progId, const com::GUID& iid)
    {
        CComPtr<Itf> object;
        com::GUID clsid;
        EXPECT_EQ(com::CLSIDFromProgID(progId, &clsid), com::S_OK);
        EXPECT_EQ(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_LOCAL_SERVER, iid, object.Out()), com::S_OK);
        return object;
    }
    CComPtr<IManager> NewManager() { return Create<IManager>(L"ImportEnc.Manager", IID_IManager); }
    // A new SENC of the test's, made by the Manager and set as its SENC.
    fs::path NewSenc(IManager* manager, const char* name)
    {
        const fs::path senc = m_scratch / name;
        // The order matters: put_SencFolder refuses a folder that is not yet a SENC, so the folder
        // has to be created first.
        EXPECT_EQ(manager->CreateSencFolder(Bstr(senc)), com::S_OK) << plat::text::ToUtf8(ErrorText());
        EXPECT_EQ(manager->put_SencFolder(Bstr(senc)), com::S_OK) << plat::text::ToUtf8(ErrorText());
        return senc;
    }
    static pid_t ServerProcess() { return qvtest::ProcessOfConnection(qvtest::OwnerOfName(kBusName)); }
    static bool Ends(pid_t program)
    {
        // Signal 0 is delivered to nobody; kill just reports whether the process exists. A process
        // that has exited still exists until its parent has collected it, hence a wait and not a
        // single look.
        return qvtest::WaitUntil([&] { return kill(program, 0) != 0; }, std::chrono::seconds(120));
    }

    static inline qvtest::CPrivateSessionBus s_bus;
    static inline bool s_started = false;
    fs::path m_scratch;
};

TEST_F(ImportEncComServer, AManagerInstallsATransmittalReportingThroughItsEventsAndItsReleaseEndsTheProgram)
{
    CComPtr<IManager> manager = NewManager();
    ASSERT_TRUE(manager);
    // Taken while the Manager is held. After the release the name may have no owner, and the
    // process could no longer be found through it.
    const pid_t program = ServerProcess();
    ASSERT_GT(program, 0);

    const fs::path senc = m_scratch / "senc";
    ASSERT_EQ(manager->CreateSencFolder(Bstr(senc)), com::S_OK) << plat::text::ToUtf8(ErrorText());
    EXPECT_TRUE(fs::exists(senc / "certificates" / "iho.crt"));
    ASSERT_EQ(manager->put_SencFolder(Bstr(senc)), com::S_OK);
    com::CComBSTR folder;
    ASSERT_EQ(manager->get_SencFolder(&folder), com::S_OK);
    // The folder comes back with a closing slash that was not in the path given.
    EXPECT_EQ(folder.Text(), senc.wstring() + L"/");

    // Failures travel as the server made them: HRESULT, text, source, interface.
    EXPECT_EQ(manager->put_LineSimplificationTolerance(0.000009), com::E_INVALIDARG);
    std::optional<com::CErrorInfo> info = com::GetErrorInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->description, L"Tolerance value must be between 0.00001 and 0.0005");
    EXPECT_EQ(info->source, L"ImportEnc.Manager.1");
    EXPECT_TRUE(com::SameGuid(info->guid, IID_IManager));
    // The folder exists but holds no SENC, so the refusal is about its content and not about a
    // missing path.
    fs::create_directories(m_scratch / "plain");
    EXPECT_EQ(manager->put_SencFolder(Bstr(m_scratch / "plain")), com::E_FAIL);
    EXPECT_EQ(ErrorText(), L"Not a valid senc");
    EXPECT_EQ(manager->put_LineSimplificationTolerance(0.0005), com::S_OK);
    double tolerance = 0;
    EXPECT_EQ(manager->get_LineSimplificationTolerance(&tolerance), com::S_OK);
    EXPECT_EQ(tolerance, 0.0005);

    CEvents events;
    EXPECT_EQ(events.Advise(manager.Get()), 1u);
    ASSERT_EQ(manager->InstallTransmittal(Bstr(kS57 / "noaa_US5HA24M")), com::S_OK);
    CEvents late;
    EXPECT_EQ(late.Advise(manager.Get()), 2u);
    ASSERT_TRUE(WaitForFinished({&events}));
    // One more round after OnFinished: a straggling event would be recorded now and break the
    // checks that the finish comes last and that the late sink heard nothing.
    com::DispatchLocalServerEvents(500, false);

    const std::vector<SEvent>& seen = events.Events();
    const auto preparing = std::find_if(seen.begin(), seen.end(), [](const SEvent& e) { return e.dispid == 2; });
    ASSERT_NE(preparing, seen.end());
    EXPECT_EQ(preparing->text, L"Preparing...");
    EXPECT_EQ(preparing->progress, 0);
    EXPECT_EQ(preparing->overall, 0);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const SEvent& e) { return e.dispid == 1; }));
    EXPECT_EQ(seen.back().dispid, 3);
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const SEvent& e) { return e.dispid == 3; }), 1);
    EXPECT_TRUE(late.Events().empty()) << "a sink advised after the start hears nothing of the job";
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(),
                            [](const SEvent& e) { return e.thread == std::this_thread::get_id(); }))
        << "events arrive on the thread that advised";
    // Four places that double, the cookie the place counted from 1.
    std::vector<std::unique_ptr<CEvents>> more;
    std::vector<uint32_t> cookies;
    for (int i = 0; i < 4; ++i) {
        more.push_back(std::make_unique<CEvents>());
        cookies.push_back(more.back()->Advise(manager.Get()));
    }
    // Cookies 1 and 2 are in use, so 3 and 4 fill the first four places and 5 is the first that
    // needs the doubled table.
    EXPECT_EQ(cookies, (std::vector<uint32_t>{3, 4, 5, 6}));
    CComPtr<com::IConnectionPoint> point = CEvents::PointOf(manager.Get());
    ASSERT_TRUE(point);
    // Cookie 2 is the late sink's. A second Unadvise finds its place empty and says so, and the
    // next Advise takes the freed place, giving 2 again and not 7.
    EXPECT_EQ(point->Unadvise(2), com::S_OK);
    EXPECT_EQ(point->Unadvise(2), com::CONNECT_E_NOCONNECTION);
    EXPECT_EQ(late.Advise(manager.Get()), 2u);
    // The connection point is a reference into the program too. It goes first, so that the release
    // of the Manager below is what the end of the program is measured by.
    point.Reset();
    // Preset to the opposite of the expected answer, so a call that succeeds without writing the
    // value is noticed.
    com::VARIANT_BOOL busy = com::VARIANT_TRUE;
    EXPECT_EQ(manager->get_Busy(&busy), com::S_OK);
    EXPECT_EQ(busy, com::VARIANT_FALSE);
    // The entry is read from the SENC's own file, which checks the result of the job independently
    // of what its events said.
    const auto entry = s57::CCellDirectoryEntry::ReadEntryFile(s57::GetSencEntryFileName(
        file::CFolderName(senc.wstring()), s57::SCellIdentifier::FromName(L"US5HA24M", 1)));
    EXPECT_EQ(entry.edition, 8);
    EXPECT_EQ(entry.updateNumber, 0);
    EXPECT_TRUE(LockFree(senc));

    manager.Reset();
    EXPECT_TRUE(Ends(program)) << "releasing the Manager ends the program";
}

// The server runs in the folder of the client that started it, which no other
// client knows: a relative SENC folder is refused by every member that takes
// one, even where the server's folder holds a SENC of that name.
TEST_F(ImportEncComServer, EveryMemberTakingASencFolderRefusesAnythingButAnAbsolutePathOverTheBus)
{
    const fs::path serverFolder = m_scratch / "A";
    fs::create_directories(serverFolder);
    const fs::path before = fs::current_path();
    // The program inherits the folder of the process that starts it. The current folder belongs to
    // the whole process, so it is put back as soon as the create has returned; the /proc link then
    // proves where the program really runs.
    fs::current_path(serverFolder);
    CComPtr<IManager> manager = NewManager();
    fs::current_path(before);
    ASSERT_TRUE(manager);
    const pid_t program = ServerProcess();
    ASSERT_GT(program, 0);
    ASSERT_EQ(fs::read_symlink("/proc/" + std::to_string(program) + "/cwd"), serverFolder);
    // Makes the hardest case real: from here on the relative name rel-senc would lead to a valid
    // SENC if the server resolved it against its own folder.
    ASSERT_EQ(manager->CreateSencFolder(Bstr(serverFolder / "rel-senc")), com::S_OK) << plat::text::ToUtf8(ErrorText());

    const struct {
        const wchar_t* path;  // null: no text at all
        const char* made;     // what a SENC there would have been called
    } cases[] = {{nullptr, "quarvane.senc"}, {L"", "quarvane.senc"}, {L"relative-senc", "relative-senc"},
                 {L"-1", "-1"},          {L"rel-senc", "rel-senc"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.made);
        // Has to outlive the three calls below, because given points into it. A null path is
        // passed as a null BSTR, apart from the empty text of the second case.
        com::CComBSTR text{std::wstring_view(c.path ? c.path : L"")};
        const com::BSTR given = c.path ? static_cast<com::BSTR>(text) : nullptr;
        // A lambda without a result, as ASSERT_TRUE requires. A failed assertion leaves the lambda
        // alone, and the loop goes on to the next member.
        const auto refused = [](const char* member) {
            SCOPED_TRACE(member);
            const std::optional<com::CErrorInfo> info = com::GetErrorInfo();
            ASSERT_TRUE(info.has_value());
            EXPECT_EQ(info->description, L"The SENC folder must be an absolute path");
            EXPECT_EQ(info->source, L"ImportEnc.Manager.1");
        };
        EXPECT_EQ(manager->CreateSencFolder(given), com::E_INVALIDARG);
        refused("CreateSencFolder");
        EXPECT_EQ(manager->put_SencFolder(given), com::E_INVALIDARG);
        refused("SencFolder");
        com::VARIANT_BOOL valid = com::VARIANT_FALSE;
        // A relative path is an error here and not a quiet "not valid", so the client learns that
        // the question itself was wrong.
        EXPECT_EQ(manager->IsValidSencFolder(given, &valid), com::E_INVALIDARG);
        refused("IsValidSencFolder");
        // rel-senc was made above on purpose. For the other names nothing may have appeared in the
        // server's folder, which shows that the refusal came before any folder was made.
        if (std::string(c.made) != "rel-senc") {
            EXPECT_FALSE(fs::exists(serverFolder / c.made));
        }
    }
    com::CComBSTR folder;
    ASSERT_EQ(manager->get_SencFolder(&folder), com::S_OK);
    EXPECT_EQ(folder.Text(), L"") << "no SENC was taken";
    // With no SENC set the call itself fails and no job starts, so there are no events to wait
    // for.
    EXPECT_EQ(manager->InstallTransmittal(Bstr(kS57 / "noaa_US5HA24M")), com::E_FAIL);
    EXPECT_EQ(ErrorText(), L"A valid SENC folder must be specified first");
    EXPECT_TRUE(InstalledCells(serverFolder / "rel-senc").empty());
    manager.Reset();
    EXPECT_TRUE(Ends(program));
}

TEST_F(ImportEncComServer, TheCellsOfATransmittalTravelWithTheirErrorsAndTheirEnumerator)
{
    CComPtr<IManager> manager = NewManager();
    ASSERT_TRUE(manager);
    CComPtr<ICells> cells;
    // No SENC has been set on this Manager: listing the cells of a transmittal does not need one.
    ASSERT_EQ(manager->EnumCells(Bstr(kS57 / "ecdis_chart1"), &cells), com::S_OK) << plat::text::ToUtf8(ErrorText());
    int32_t count = 0;
    ASSERT_EQ(cells->get_Count(&count), com::S_OK);
    EXPECT_EQ(count, 14);

    // Hands back the HRESULT of get_Item, so the same lambda serves the good and the refused
    // indexes. On a failure name stays as it was.
    const auto nameAt = [&](com::VARIANT index, std::wstring& name) {
        CComPtr<ICell> cell;
        const com::HRESULT hr = cells->get_Item(index, &cell);
        if (com::SUCCEEDED(hr)) {
            com::CComBSTR text;
            EXPECT_EQ(cell->get_Name(&text), com::S_OK);
            name = text.Text();
        }
        return hr;
    };
    std::vector<std::wstring> byIndex;
    // Items count from 1, so the valid indexes are 1 to 14 and item i lands in byIndex at i - 1.
    for (int32_t i = 1; i <= count; ++i) {
        std::wstring name;
        EXPECT_EQ(nameAt(com::CComVariant(i), name), com::S_OK) << i;
        byIndex.push_back(name);
    }
    std::wstring second;
    // An index given as text is taken as its number: "2" gives the second cell, byIndex.at(1). The
    // string was put into the variant by hand, so VariantClear has to free it.
    com::VARIANT textIndex;
    textIndex.vt = com::VT_BSTR;
    textIndex.bstrVal = com::ToBstr(L"2");
    EXPECT_EQ(nameAt(textIndex, second), com::S_OK);
    com::VariantClear(&textIndex);
    EXPECT_EQ(second, byIndex.at(1));
    const struct {
        int32_t index;
        const wchar_t* text;
    } refused[] = {{0, L"Invalid index"}, {15, L"Invalid index"}, {-1, L"Invalid index type"}};
    // With 14 cells, 0 and 15 lie just outside the range on either side, while -1 is refused with
    // a different text. The reason is in the error information; the HRESULT is the same for all
    // three.
    for (const auto& row : refused) {
        std::wstring name;
        EXPECT_EQ(nameAt(com::CComVariant(row.index), name), com::DISP_E_EXCEPTION) << row.index;
        EXPECT_EQ(ErrorText(), row.text) << row.index;
    }

    const auto harbour = std::find(byIndex.begin(), byIndex.end(), L"AA5C1AB1");
    ASSERT_NE(harbour, byIndex.end());
    CComPtr<ICell> cell;
    // The position in the vector counts from 0 and the index from 1, hence the added 1.
    ASSERT_EQ(cells->get_Item(com::CComVariant(static_cast<int32_t>(harbour - byIndex.begin() + 1)), &cell), com::S_OK);
    int32_t purpose = 0;
    EXPECT_EQ(cell->get_NavPurpose(&purpose), com::S_OK);
    EXPECT_EQ(purpose, 261);
    com::CComBSTR purposeText;
    EXPECT_EQ(cell->get_NavPurposeString(&purposeText), com::S_OK);
    EXPECT_EQ(purposeText.Text(), L"ENC Harbour");

    // The enumerator over the bus: in steps of five, then again after a reset.
    CComPtr<com::IUnknown> unknown;
    ASSERT_EQ(cells->get__NewEnum(&unknown), com::S_OK);
    CComPtr<com::IEnumVARIANT> enumerator;
    ASSERT_EQ(unknown->QueryInterface(com::IID_IEnumVARIANT, enumerator.Out()), com::S_OK);
    std::vector<std::wstring> enumerated;
    // The 14 cells come as 5, 5 and 4. The last batch arrives together with S_FALSE, so the items
    // are taken by fetched before the loop looks at hr; stopping at S_FALSE first would lose the
    // last four.
    for (com::HRESULT hr = com::S_OK; hr == com::S_OK;) {
        com::VARIANT items[5];
        uint32_t fetched = 0;
        hr = enumerator->Next(5, items, &fetched);
        ASSERT_TRUE(hr == com::S_OK || hr == com::S_FALSE);
        for (uint32_t i = 0; i < fetched; ++i) {
            CComPtr<ICell> item;
            ASSERT_EQ(items[i].vt, com::VT_DISPATCH);
            ASSERT_EQ(items[i].pdispVal->QueryInterface(IID_ICell, item.Out()), com::S_OK);
            com::CComBSTR name;
            EXPECT_EQ(item->get_Name(&name), com::S_OK);
            enumerated.push_back(name.Text());
            // The variant owns a reference of its own besides the one in item, and an uncleared
            // one would keep the cell alive in the program.
            com::VariantClear(&items[i]);
        }
    }
    EXPECT_EQ(enumerated, byIndex);
    // The loop left the enumerator at its end. After the reset, skipping 13 of 14 leaves one cell,
    // and the clone starts from that position: one item, then S_FALSE with none.
    EXPECT_EQ(enumerator->Reset(), com::S_OK);
    EXPECT_EQ(enumerator->Skip(13), com::S_OK);
    CComPtr<com::IEnumVARIANT> copy;
    ASSERT_EQ(enumerator->Clone(&copy), com::S_OK);
    com::VARIANT last;
    uint32_t fetched = 0;
    EXPECT_EQ(copy->Next(1, &last, &fetched), com::S_OK);
    EXPECT_EQ(fetched, 1u);
    com::VariantClear(&last);
    EXPECT_EQ(copy->Next(1, &last, &fetched), com::S_FALSE);
    EXPECT_EQ(fetched, 0u);

    CComPtr<ICells> none;
    fs::create_directories(m_scratch / "no-set");
    EXPECT_EQ(manager->EnumCells(Bstr(m_scratch / "no-set"), &none), com::E_FAIL);
    EXPECT_NE(ErrorText().find(L"Not a valid transmittal"), std::wstring::npos);
    EXPECT_FALSE(none);
}

TEST_F(ImportEncComServer, InstallCellsTakesBackTheServersOwnCellsForUpdate)
{
    CComPtr<IManager> manager = NewManager();
    ASSERT_TRUE(manager);
    const fs::path senc = NewSenc(manager.Get(), "senc-cells");
    CComPtr<ICellsForUpdate> selection = Create<ICellsForUpdate>(L"ImportEnc.CellsForUpdate", IID_ICellsForUpdate);
    ASSERT_TRUE(selection);
    // The same name twice: both calls succeed, and the job below still leaves one installed cell
    // of that name.
    for (const wchar_t* name : {L"AA5C1AB1", L"AA5C1AB1"})
        EXPECT_EQ(selection->Add(com::CComBSTR(std::wstring_view(name))), com::S_OK);

    // Neither nothing nor a selection of the client's own will do.
    CClientSelection own;
    // The client's object implements the same interface, so its refusal shows that the server
    // looks for an object of its own and not merely for the interface. The casts give both entries
    // the one type that the list needs.
    for (ICellsForUpdate* given : {static_cast<ICellsForUpdate*>(nullptr), static_cast<ICellsForUpdate*>(&own)}) {
        EXPECT_EQ(manager->InstallCells(Bstr(kS57 / "ecdis_chart1"), given), com::E_INVALIDARG);
        EXPECT_EQ(ErrorText(), L"pCells must be a CellsForUpdate object");
    }

    CEvents events;
    events.Advise(manager.Get());
    ASSERT_EQ(manager->InstallCells(Bstr(kS57 / "ecdis_chart1"), selection.Get()), com::S_OK)
        << plat::text::ToUtf8(ErrorText());
    ASSERT_TRUE(WaitForFinished({&events}));
    // The transmittal holds 14 cells, so a single installed one shows that the selection was
    // applied.
    EXPECT_EQ(InstalledCells(senc), (std::set<std::wstring>{L"AA5C1AB1"}));
}

TEST_F(ImportEncComServer, ASecondManagersJobOnTheSameSencFailsInTheLockThroughItsEvents)
{
    CComPtr<IManager> first = NewManager();
    CComPtr<IManager> second = NewManager();
    ASSERT_TRUE(first && second);
    const fs::path senc = NewSenc(first.Get(), "senc-shared");
    ASSERT_EQ(second->put_SencFolder(Bstr(senc)), com::S_OK);
    CEvents firstEvents, secondEvents;
    firstEvents.Advise(first.Get());
    secondEvents.Advise(second.Get());
    // Both start at once: whichever job takes the lock installs, the other
    // fails in it and still ends with OnFinished.
    ASSERT_EQ(first->InstallTransmittal(Bstr(kS57 / "ecdis_chart1")), com::S_OK);
    // Starting succeeds for both Managers. The conflict over the lock does not show in the
    // HRESULT, only later as a message event of the job that lost.
    ASSERT_EQ(second->InstallTransmittal(Bstr(kS57 / "ecdis_chart1")), com::S_OK);
    ASSERT_TRUE(WaitForFinished({&firstEvents, &secondEvents}));
    // Two unequal truth values mean that exactly one sink has the lock text. Which one it is
    // depends on timing, so neither is named.
    EXPECT_NE(firstEvents.HasMessageWith(kLockText), secondEvents.HasMessageWith(kLockText))
        << "exactly one of the jobs fails in the lock";
    EXPECT_EQ(firstEvents.Events().back().dispid, 3);
    EXPECT_EQ(secondEvents.Events().back().dispid, 3);
    EXPECT_EQ(InstalledCells(senc).size(), 14u);
}

TEST_F(ImportEncComServer, AKilledClientsJobRunsToItsEndAndTheProgramEndsOnlyAfterIt)
{
    const fs::path senc = m_scratch / "senc-killed";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t client = fork();
    // The child only redirects its output and becomes the client. If execl fails, _exit leaves at
    // once, without running the exit handlers that the child inherited from the test program.
    if (client == 0) {
        dup2(out[1], 1);
        close(out[0]);
        execl(QV_ENCCOMCLIENT, QV_ENCCOMCLIENT, "install", senc.c_str(), (kS57 / "ecdis_chart1").c_str(), nullptr);
        _exit(127);
    }
    // The test's own copy of the write end has to go. Otherwise read would never report the end of
    // the output, and the loop would hang if the client ended before its first progress.
    close(out[1]);
    // Killed once the import has started (its first progress).
    std::string line, seen;
    char c = 0;
    // Read byte by byte, so that the loop stops right at the end of the first OnProgress line,
    // with the job still under way. The lines so far are kept in seen for the failure message.
    while (read(out[0], &c, 1) == 1) {
        if (c != '\n') {
            line.push_back(c);
            continue;
        }
        seen += line + "\n";
        if (line.rfind("OnProgress", 0) == 0)
            break;
        line.clear();
    }
    const pid_t program = ServerProcess();
    ASSERT_GT(program, 0) << seen;
    EXPECT_FALSE(LockFree(senc)) << "the job holds the SENC's lock";
    // SIGKILL gives the client no chance to release its Manager. The read end of the pipe stays
    // open until the client is gone, so nothing but this signal ends it.
    kill(client, SIGKILL);
    waitpid(client, nullptr, 0);
    close(out[0]);
    ASSERT_TRUE(Ends(program)) << "the program ends after the job";
    EXPECT_TRUE(s57::CSencFolderName(file::CFolderName(senc.wstring())).IsSenc());
    EXPECT_TRUE(LockFree(senc));
    // The job wrote its closing line before the program ended: it ran to
    // its end, not into the program's exit.
    std::string log;
    std::error_code ec;
    // If the log folder is missing, the loop has no turns and the search below fails on an empty
    // text.
    for (const auto& item : fs::directory_iterator(senc / "LogENC", ec)) {
        std::ifstream in(item.path(), std::ios::binary);
        log.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(log.find("Update process"), std::string::npos) << log;
    // The SENC opens for the next writer: a new Manager takes it.
    CComPtr<IManager> manager = NewManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->put_SencFolder(Bstr(senc)), com::S_OK);
    EXPECT_EQ(manager->RefreshDirectory(), com::S_OK) << plat::text::ToUtf8(ErrorText());
}

// Over the bus, with no service configured, the call is refused with the
// update window's plain message, and a service that cannot be reached is
// told with its address, no place in the code, and the run's failed end.
TEST_F(ImportEncComServer, DownloadAndInstallWithoutAServiceOrWithAnUnreachableOneSaysSoPlainly)
{
    // The setting is written under ImportEnc's own key, where the program looks for it; the empty
    // key afterwards ends that redirection for the rest of this test process.
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportEnc");
    qvx::CProfileLocalMachine(L"Web").SetString(L"Nydra", L"");
    qvx::SetApplicationRegistryKey(L"");
    CComPtr<IManager> manager = NewManager();
    ASSERT_TRUE(manager);
    const fs::path senc = NewSenc(manager.Get(), "senc-no-service");
    // A missing address is known at once and refuses the call. The unreachable one below is met
    // only by the running job, so there the call succeeds and the events bring the failure.
    EXPECT_EQ(manager->DownloadAndInstall(EP_NOAA), com::E_FAIL);
    EXPECT_EQ(ErrorText(), s57ui::NoUpdateServiceText());

    // A port on the loopback that nothing listens on.
    const std::wstring unreachable = L"https://127.0.0.1:9/svc";
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportEnc");
    // Changed while the program runs and without a new Manager: the next DownloadAndInstall is
    // expected to use the new address, so it has to read the setting afresh.
    qvx::CProfileLocalMachine(L"Web").SetString(L"Nydra", unreachable);
    qvx::SetApplicationRegistryKey(L"");
    CEvents events;
    events.Advise(manager.Get());
    ASSERT_EQ(manager->DownloadAndInstall(EP_NOAA), com::S_OK) << plat::text::ToUtf8(ErrorText());
    ASSERT_TRUE(WaitForFinished({&events}));
    com::DispatchLocalServerEvents(500, false);
    // All messages in one text, so the checks depend neither on their order nor on how the wording
    // is spread over them.
    std::wstring all;
    for (const SEvent& e : events.Events())
        if (e.dispid == 1)
            all += e.text + L"\n";
    EXPECT_NE(all.find(L"The chart update service could not be reached"), std::wstring::npos) << plat::text::ToUtf8(all);
    EXPECT_NE(all.find(unreachable + L" - "), std::wstring::npos) << plat::text::ToUtf8(all);
    EXPECT_EQ(all.find(L"RequestProviders("), std::wstring::npos) << plat::text::ToUtf8(all);
    EXPECT_EQ(all.find(L"Import operation cancelled"), std::wstring::npos) << plat::text::ToUtf8(all);
    EXPECT_NE(all.find(L"Import operation failed"), std::wstring::npos) << plat::text::ToUtf8(all);
    EXPECT_TRUE(LockFree(senc));
}

TEST_F(ImportEncComServer, DownloadAndInstallBringsTheSencUpToDateFromTheServiceThenHasNothingToDownload)
{
    // The program is started with this test's hives: ImportEnc's machine
    // settings name the mock and trust its certificate, the user's hold the token.
    nydractest::CMockService mock;
    ASSERT_GT(mock.Port(), 0) << "the mock service did not start";
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportEnc");
    nydractest::TrustMockService(mock);
    qvx::CProfileLocalMachine(L"Web").SetString(L"Nydra", mock.Base());
    updatetest::WriteRunToken();
    qvx::SetApplicationRegistryKey(L"");
    updatetest::ServeProviders(mock);
    updatetest::ServeCatalogue(mock, updatetest::kOffered, "2025-09-23T14:30:05", false);
    updatetest::ServeSampleCharts(mock);

    CComPtr<IManager> manager = NewManager();
    ASSERT_TRUE(manager);
    const fs::path senc = NewSenc(manager.Get(), "senc-download");
    // Filled by the separate tool and not by the Manager under test, so that the download meets a
    // SENC that already has cells.
    ASSERT_EQ(std::system(("'" + std::string(QV_SENCTOOL) + "' import '" + senc.string() + "' '" +
                           (kS57 / "ecdis_chart1").string() + "' >/dev/null 2>&1")
                              .c_str()),
              0);
    // The later check that this cell is deleted proves something only if it was there before.
    ASSERT_EQ(InstalledCells(senc).count(L"AA5C1WOO"), 1u);

    const auto messagesOf = [](const CEvents& sink) {
        std::vector<std::wstring> texts;
        for (const SEvent& e : sink.Events())
            if (e.dispid == 1)
                texts.push_back(e.text);
        return texts;
    };
    const auto startingWith = [](const std::vector<std::wstring>& texts, const std::wstring& start) {
        return std::count_if(texts.begin(), texts.end(), [&](const std::wstring& t) { return t.rfind(start, 0) == 0; });
    };
    // True if the finish came exactly once and last. The first sink stays advised and hears the
    // second run's finish too, so it has to be checked before that run starts.
    const auto endsWithOneFinished = [](const CEvents& sink) {
        const std::vector<SEvent>& seen = sink.Events();
        return !seen.empty() && seen.back().dispid == 3 &&
               std::count_if(seen.begin(), seen.end(), [](const SEvent& e) { return e.dispid == 3; }) == 1;
    };
    const auto joined = [](const std::vector<std::wstring>& texts) {
        std::wstring all;
        for (const std::wstring& t : texts)
            all += t + L"\n";
        return plat::text::ToUtf8(all);
    };

    CEvents first;
    first.Advise(manager.Get());
    ASSERT_EQ(manager->DownloadAndInstall(EP_NOAA), com::S_OK) << plat::text::ToUtf8(ErrorText());
    ASSERT_TRUE(WaitForFinished({&first}));
    com::DispatchLocalServerEvents(500, false);
    const std::vector<std::wstring> firstTexts = messagesOf(first);
    ASSERT_FALSE(firstTexts.empty());
    EXPECT_EQ(firstTexts.front(), L"Preparing to install charts (Step 1 of 2)");
    EXPECT_EQ(startingWith(firstTexts, L"Installed "), 2) << joined(firstTexts);
    EXPECT_EQ(startingWith(firstTexts, L"Deleted cell AA5C1WOO"), 1) << joined(firstTexts);
    EXPECT_EQ(startingWith(firstTexts, L"There was a problem"), 0) << joined(firstTexts);
    EXPECT_TRUE(endsWithOneFinished(first));
    // The count runs on over the life of the mock. It is still 4 after the second run, which shows
    // that this run downloaded nothing.
    EXPECT_EQ(updatetest::DownloadRequestsOf(mock), 4u);
    const std::set<std::wstring> installed = InstalledCells(senc);
    EXPECT_EQ(installed.count(L"US5HA24M"), 1u);
    EXPECT_EQ(installed.count(L"US4MD81M"), 1u);
    EXPECT_EQ(installed.count(L"AA5C1WOO"), 0u);
    EXPECT_TRUE(LockFree(senc));

    // Asked again with the date it holds, the service has nothing new.
    updatetest::ServeCatalogue(mock, updatetest::kOffered, "2025-09-23T14:30:05", true);
    CEvents second;
    second.Advise(manager.Get());
    ASSERT_EQ(manager->DownloadAndInstall(EP_NOAA), com::S_OK) << plat::text::ToUtf8(ErrorText());
    // Waits on the new sink: the first already has its OnFinished from the earlier run and would
    // end the wait at once.
    ASSERT_TRUE(WaitForFinished({&second}));
    com::DispatchLocalServerEvents(500, false);
    const std::vector<std::wstring> secondTexts = messagesOf(second);
    EXPECT_EQ(startingWith(secondTexts, L"No downloads required"), 1) << joined(secondTexts);
    EXPECT_EQ(startingWith(secondTexts, L"Installed "), 0) << joined(secondTexts);
    EXPECT_TRUE(endsWithOneFinished(second));
    EXPECT_EQ(updatetest::DownloadRequestsOf(mock), 4u);

    // The token went into the requests and into no event.
    EXPECT_NE(mock.Requests().find("Authorization: NYDRA-token SECRET-TOKEN-5F1C"), std::string::npos);
    // The first sink, still advised, heard both runs.
    for (const SEvent& e : first.Events())
        EXPECT_EQ(e.text.find(updatetest::kRunToken), std::wstring::npos) << plat::text::ToUtf8(e.text);
    EXPECT_GT(first.Events().size(), second.Events().size());
    // The sinks were declared after the Manager and would be destroyed before it at the end of the
    // scope. Released here, the Manager goes while they still exist.
    manager.Reset();
}

} // namespace importenc_com_server_test
