// The program as its clients' server on a private session bus: a client's
// create by ProgID starts it with /Embedding; it shows nothing, answers
// through the bus and ends after the release, or when its client is
// killed. Started by a client together with option s it does no start-up
// work at all.
#include "PrivateSessionBus.h"
#include "ScratchWithHives.h"
#include "XvfbEnvironment.h"
#include "xtest/ProgramRun.h"

#include "senc/ServerObjects.h"
#include "senc/ServerRegistration.h"

#include <plat/Text.h>
#include <plat/com/Client.h>
#include <plat/com/Dispatch.h>
#include <plat/com/Registration.h>
#include <s57/store/SencFolderName.h>
#include <winx/ApplicationMutex.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace importenc_server_test {

using namespace mfcx_ui_test;
namespace fs = std::filesystem;
namespace com = plat::com;

// The tests look the server up under this literal, while the probe class is registered with
// s57ui::kImportEncBusName. Both have to be the same name, or the waits below would watch a name
// that nobody owns.
constexpr const char* kBusName = "com.quarvane.ImportEnc";

// Runs the program with --version and joins what it prints, without the trailing line ends, so
// that the text can be compared with the answer that came over the bus.
std::string VersionLine()
{
    std::string line;
    if (FILE* out = popen((std::string("'") + QV_IMPORTENC + "' --version").c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, out))
            line += buffer;
        pclose(out);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

class ImportEncServer : public ::testing::Test {
protected:
    // The bus is shared by the whole suite. Its start result is kept, so that each SetUp can fail
    // with a message instead of running against no bus.
    static void SetUpTestSuite() { s_started = s_bus.Start(); }
    static void TearDownTestSuite() { s_bus.Stop(); }
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the program";
        ASSERT_TRUE(s_started) << "dbus-daemon gave no address";
        if (winx::CApplicationMutex(L"importenc").IsRunning(false))
            GTEST_SKIP() << "another ImportEnc of this user runs";
        // The programs' settings in hives of the test's own.
        m_scratch = importenc_windows_test::MakeScratchWithHives("qv_importenc_server");
        ASSERT_FALSE(m_scratch.empty());
        // The program registers its own classes; the probe class is the
        // test's to register.
        ASSERT_EQ(std::system(("'" + std::string(QV_IMPORTENC) + "' /RegServer >/dev/null 2>&1").c_str()), 0);
        using Key = com::CRegistryScriptKey;
        const std::wstring clsid = com::GuidKeyText(s57ui::kClsidServerProbe);
        // The ProgID leads to the class id, and the class id to the executable and its bus name.
        // The CLSID key is common to all classes and therefore marked NoRemove; only the probe's
        // own key below it carries ForceRemove.
        const com::CRegistryScript probe = {
            Key{L"ImportEnc.ServerProbe", Key::Removal::Normal, L"ServerProbe Class", {},
                {Key{L"CLSID", Key::Removal::Normal, clsid, {}, {}}}},
            Key{L"CLSID", Key::Removal::NoRemove, std::nullopt, {},
                {Key{clsid, Key::Removal::ForceRemove, L"ServerProbe Class", {},
                     {Key{L"LocalServer32", Key::Removal::Normal, L"%MODULE%",
                          {{L"BusName", s57ui::kImportEncBusName}}, {}}}}}}};
        // MODULE stands for the program under test, so a create by ProgID starts exactly that
        // executable.
        ASSERT_EQ(com::RegisterScript(probe, {{L"MODULE", plat::text::FromUtf8(QV_IMPORTENC)}}), com::S_OK);
        com::CoInitialize();
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp. The scratch folder is then still empty and
        // CoInitialize was not reached, so there is nothing to undo.
        if (m_scratch.empty())
            return;
        com::CoUninitialize();
        // The next test asserts at its start that the name is free, so the program of this test
        // gets time to leave the bus first.
        qvtest::WaitUntil([] { return qvtest::OwnerOfName(kBusName).empty(); });
        std::error_code ec;
        fs::remove_all(m_scratch, ec);
    }
    // Goes the way of a real client, from ProgID to class id to local server. The caller owns the
    // returned reference and has to release it, since the server's end depends on that; null means
    // that no object came.
    com::IDispatch* CreateProbe()
    {
        com::GUID clsid;
        if (com::CLSIDFromProgID(L"ImportEnc.ServerProbe", &clsid) != com::S_OK)
            return nullptr;
        com::IDispatch* object = nullptr;
        EXPECT_EQ(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_LOCAL_SERVER, com::IID_IDispatch,
                                        reinterpret_cast<void**>(&object)),
                  com::S_OK);
        return object;
    }
    static std::string AskVersion(com::IDispatch* probe)
    {
        com::DISPPARAMS none;
        com::VARIANT result;
        com::EXCEPINFO exception;
        uint32_t argumentError = 0;
        if (probe->Invoke(1, com::IID_NULL, com::LOCALE_USER_DEFAULT, com::DISPATCH_METHOD, &none, &result,
                          &exception, &argumentError) != com::S_OK ||
            result.vt != com::VT_BSTR)
            return {};
        // The string belongs to the result variant, so it is copied before VariantClear frees it.
        const std::string text = plat::text::ToUtf8(com::FromBstr(result.bstrVal));
        com::VariantClear(&result);
        return text;
    }

    static inline qvtest::CPrivateSessionBus s_bus;
    static inline bool s_started = false;
    CXTestDriver m_driver;
    fs::path m_scratch;
};

TEST_F(ImportEncServer, AClientsCreateStartsTheProgramWhichServesWithoutAWindowAndEndsAfterTheRelease)
{
    // With no owner beforehand, the owner found after the create must have been started by it.
    ASSERT_TRUE(qvtest::OwnerOfName(kBusName).empty());
    com::IDispatch* probe = CreateProbe();
    ASSERT_NE(probe, nullptr);
    const std::string owner = qvtest::OwnerOfName(kBusName);
    ASSERT_FALSE(owner.empty());
    // The test did not start the program itself, so it gets the process number from the bus
    // connection.
    const pid_t program = qvtest::ProcessOfConnection(owner);
    ASSERT_GT(program, 0);
    EXPECT_EQ(AskVersion(probe), VersionLine());
    // A window that came late would be missed without this pause.
    Settle(1000);
    EXPECT_TRUE(m_driver.WindowsOf(program, 1).empty()) << "a client's start shows nothing";
    probe->Release();
    // Signal 0 delivers nothing; kill fails only once the process no longer exists.
    EXPECT_TRUE(qvtest::WaitUntil([&] { return kill(program, 0) != 0; })) << "the program ends after the release";
}

TEST_F(ImportEncServer, AKilledClientLeavesNothingToServe)
{
    std::string line;
    // The client is a process of its own because it has to be killed. Its line "created" tells
    // that it holds the object, so the server is running by then.
    const pid_t client = qvtest::StartAndReadLine(QV_LOCAL_SERVER_PROBE, "client", "ImportEnc.ServerProbe", line);
    ASSERT_GT(client, 0);
    EXPECT_EQ(line, "created");
    const pid_t program = qvtest::ProcessOfConnection(qvtest::OwnerOfName(kBusName));
    ASSERT_GT(program, 0);
    // SIGKILL leaves the client no chance to release its object; the server has to notice the loss
    // by itself.
    kill(client, SIGKILL);
    waitpid(client, nullptr, 0);
    EXPECT_TRUE(qvtest::WaitUntil([&] { return kill(program, 0) != 0; })) << "the program ends with its client";
}

TEST_F(ImportEncServer, EmbeddingWithASencDoesNoStartUpWork)
{
    const fs::path senc = m_scratch / "senc";
    s57::CSencFolderName(file::CFolderName(senc.wstring())).Create();
    SProgramGuard program{StartProgram(QV_IMPORTENC, {"/Embedding", "/s", senc.string()})};
    ASSERT_GT(program.pid, 0);
    // Owning the name is the sign that the program serves. The pause after it gives start-up work,
    // if there were any, time to show a window or write the directory.
    ASSERT_TRUE(qvtest::WaitUntil([] { return !qvtest::OwnerOfName(kBusName).empty(); })) << "it serves";
    Settle(2000);
    EXPECT_TRUE(m_driver.WindowsOf(program.pid, 1).empty());
    EXPECT_FALSE(fs::exists(senc / "directory" / "quarvane.directory")) << "no directory built for a client's start";
    // Its client comes and goes: the program ends.
    com::IDispatch* probe = CreateProbe();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(qvtest::ProcessOfConnection(qvtest::OwnerOfName(kBusName)), program.pid) << "the running copy serves";
    probe->Release();
    const std::optional<int> status = WaitForExit(program.pid, std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value());
    // The exit status has been collected and the system may reuse the number, so the guard must
    // not keep it.
    program.pid = -1;
}

} // namespace importenc_server_test
