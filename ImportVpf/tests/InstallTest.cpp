#include "venc/Install.h"

#include "RasTestSupport.h"
#include "VencJobFixtures.h"
#include "VpfSourceFixtures.h"

#include <gtest/gtest.h>

#include <env/Exception.h>
#include <plat/Text.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using vpftest::CRecordingLogger;

using vpftest::Folder;
using vpftest::Path;
using vpftest::Problem;

const fs::path kInstallSample = fs::path(QV_SHARED_DATA) / "vpf/dnc17/DNC17";

// Runs the installation as the Install page does; the messages to
// destination 0.
std::vector<std::wstring> RunInstall(const vpf::CVencFolderName& venc, const fs::path& source,
                                     const std::wstring& name)
{
    CRecordingLogger logger;
    vpf::CInstall install(venc, Folder(source), name);
    while (install.Step(logger)) {
    }
    EXPECT_FALSE(install.Step(logger)) << "a completed installation stays completed";
    return logger.To(0);
}

TEST(Install, AFirstInstallationMovesTheWorkingCopyIntoPlaceAndTouchesTheMarkerAtTheEnd)
{
    rastest::CTempFolder temp;
    const vpf::CVencFolderName venc = vpftest::MakeVenc(temp.Utf8("the venc"));
    const auto aged = vpftest::AgeMarker(venc);
    CRecordingLogger logger;
    {
        vpf::CInstall install(venc, Folder(kInstallSample), L"DNC17");
        EXPECT_EQ(install.GetLibraryCount(), 1u);
        EXPECT_TRUE(install.Step(logger));
        EXPECT_EQ(vpftest::MarkerTime(venc), aged) << "no change signal while copying";
        EXPECT_FALSE(fs::exists(Path(install.GetLiveFolder())));
        EXPECT_FALSE(install.Step(logger));
        EXPECT_TRUE(install.IsFinished());
    }
    EXPECT_GT(vpftest::MarkerTime(venc), aged);
    EXPECT_EQ(logger.To(0), (std::vector<std::wstring>{L"Installing library: COA17D/", L"Finished"}));
    EXPECT_TRUE(vpftest::SameTree(Path(venc.GetDatabaseFolder().CombineFolder(L"DNC17")), kInstallSample));
    EXPECT_TRUE(fs::is_empty(Path(venc.GetWorkingFolder()))) << "the working copy moved, no scratch folders left";
}

TEST(Install, ASecondInstallationMergesAndKeepsLibrariesOnlyInstalled)
{
    rastest::CTempFolder temp;
    const vpf::CVencFolderName venc = vpftest::MakeVenc(temp.Utf8("venc"));
    RunInstall(venc, kInstallSample, L"DNC17");
    const fs::path live = Path(venc.GetDatabaseFolder().CombineFolder(L"DNC17"));
    fs::create_directories(live / "OTHER");
    rastest::WriteAllBytes((live / "OTHER/LHT").string(), {'l'});
    // An installed file the new copy replaces.
    rastest::WriteAllBytes((live / "COA17D/LINEAGE.DOC").string(), {'o', 'l', 'd'});
    const auto aged = vpftest::AgeMarker(venc);

    RunInstall(venc, kInstallSample, L"DNC17");
    EXPECT_GT(vpftest::MarkerTime(venc), aged);
    EXPECT_EQ(vpftest::FileBytes(live / "OTHER/LHT"), "l") << "the library only installed stays";
    fs::remove_all(live / "OTHER");
    EXPECT_TRUE(vpftest::SameTree(live, kInstallSample));
    // The working copy stays after a merge (the next installation deletes
    // it); the merge's scratch folders are gone.
    const fs::path working = Path(venc.GetWorkingFolder());
    EXPECT_TRUE(vpftest::SameTree(working / "DNC17", kInstallSample));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(working))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"DNC17"});
}

TEST(Install, RefusalsChangeNothingInstalled)
{
    rastest::CTempFolder temp;
    const vpf::CVencFolderName venc = vpftest::MakeVenc(temp.Utf8("venc"));
    RunInstall(venc, kInstallSample, L"DNC17");
    const fs::path live = Path(venc.GetDatabaseFolder().CombineFolder(L"DNC17"));

    // A source whose header differs (same size, one byte other).
    fs::copy(kInstallSample, temp.Utf8("other"), fs::copy_options::recursive);
    std::vector<uint8_t> dht = rastest::ReadAllBytes(temp.Utf8("other/DHT"));
    dht.back() ^= 0x01;
    rastest::WriteAllBytes(temp.Utf8("other/DHT"), dht);
    // A source without libraries.
    fs::create_directories(temp.Utf8("bare"));
    fs::copy(kInstallSample / "DHT", temp.Utf8("bare/DHT"));

    const auto aged = vpftest::AgeMarker(venc);
    EXPECT_EQ(Problem([&] { RunInstall(venc, temp.Utf8("other"), L"DNC17"); }), L"File already installed | DHT");
    {
        vpf::CInstall install(venc, Folder(temp.Utf8("bare")), L"DNC17");
        EXPECT_EQ(install.GetLibraryCount(), 0u);
    }
    const struct {
        std::wstring name;
        const wchar_t* problem;
    } names[] = {
        {L"", L"Not a valid DNC database name | "},
        {L"..", L"Not a valid DNC database name | .."},
        {L"../../x", L"Not a valid DNC database name | ../../x"},
    };
    for (const auto& row : names)
        EXPECT_EQ(Problem([&] { vpf::CInstall(venc, Folder(kInstallSample), row.name); }), row.problem);
    EXPECT_EQ(Problem([&] { vpf::CInstall(vpf::CVencFolderName(Folder(temp.Utf8("other"))), Folder(kInstallSample),
                                          L"DNC17"); }),
              L"Not a valid DNC chart folder | " + plat::text::FromUtf8(temp.Utf8("other/")));
    EXPECT_TRUE(vpftest::SameTree(live, kInstallSample));
    EXPECT_EQ(vpftest::MarkerTime(venc), aged);

    // Another process holds the VENC: refused before the old working copy
    // is deleted.
    const fs::path stale = Path(venc.GetWorkingFolder()) / "DNC17/stale";
    fs::create_directories(stale);
    {
        const vpftest::COtherWriter writer(venc);
        EXPECT_EQ(Problem([&] { vpf::CInstall(venc, Folder(kInstallSample), L"DNC17"); }),
                  L"Unable to lock the DNC chart folder | ");
        EXPECT_TRUE(fs::exists(stale));
    }
    // Without the other writer the old working copy goes first.
    vpf::CInstall install(venc, Folder(kInstallSample), L"DNC17");
    EXPECT_FALSE(fs::exists(stale.parent_path()));
}

TEST(Install, DatabaseFilesAreComparedByNameWithoutRegardToCase)
{
    rastest::CTempFolder temp;
    fs::create_directories(temp.Utf8("live/LIB"));
    fs::create_directories(temp.Utf8("working"));
    rastest::WriteAllBytes(temp.Utf8("live/dht"), {'a', 'b'});
    rastest::WriteAllBytes(temp.Utf8("live/LIB/x"), {'1'});
    rastest::WriteAllBytes(temp.Utf8("live/ONLY"), {'o'});
    rastest::WriteAllBytes(temp.Utf8("working/LAT"), {'n', 'e', 'w'});
    rastest::WriteAllBytes(temp.Utf8("working/DHT"), {'a', 'b'});
    EXPECT_NO_THROW(vpf::LookForDifferentDHTLATFiles(Folder(temp.Utf8("live")), Folder(temp.Utf8("working"))));
    const struct {
        std::vector<uint8_t> bytes;
        const char* why;
    } rows[] = {
        {{'a', 'c'}, "same size, other bytes"},
        {{'a', 'b', 'c'}, "other size"},
    };
    for (const auto& row : rows) {
        rastest::WriteAllBytes(temp.Utf8("working/DHT"), row.bytes);
        EXPECT_EQ(Problem([&] {
                      vpf::LookForDifferentDHTLATFiles(Folder(temp.Utf8("live")), Folder(temp.Utf8("working")));
                  }),
                  L"File already installed | DHT")
            << row.why;
    }
}

} // namespace
