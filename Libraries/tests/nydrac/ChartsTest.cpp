/*
 * Checks the way from catalogues to a chart exchange set. Small catalogues and a list of held
 * cells go into `CReconciler`, which works out the downloads; `CDownloadCharts` fetches such a
 * list from a mock service into "Working/", and `MakeTransmittal` unpacks the zips from there into
 * "Transmittals/". The stages share state only through those folders, so the download tests look
 * at files, the monitor's log and the mock's record of requests. Short texts such as "2/1" or
 * "3/0b" stand for versions throughout.
 */
#include <nydrac/Charts.h>

#include "MockService.h"

#include <env/Exception.h>
#include <plat/Text.h>
#include <qvtest/qvx/QuietMonitor.h>
#include <qvx/Zipper.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using nydractest::ReadBytes;

// Besides identifying the catalogue, this id is part of the download URLs that the mock answers
// and of the name of the catalogue zip placed in "Working/" below.
const std::string kNoaa = "A3E4EC10-F52A-4CF9-8D20-E2D33F06E713";
const std::string kPrimar = "50473A71-890F-44EB-9711-98FB018E7615";

// A version written "e/u" with "b" for a base, "w" for a withdrawal and
// ":size" for its size.
std::string VersionXml(const std::string& text)
{
    // Extraction stops at the first character that isn't a digit, so suffixes don't disturb the
    // numbers. "1/3b:5" gives edition 1, update 3, a base, size 5. Without a colon the size is 1,
    // so in most rows a total size is simply the number of files.
    int edition = 0, update = 0, size = 1;
    char slash;
    std::istringstream in(text);
    in >> edition >> slash >> update;
    const bool base = text.find('b') != std::string::npos;
    const bool withdrawal = text.find('w') != std::string::npos;
    if (const size_t colon = text.find(':'); colon != std::string::npos)
        size = std::stoi(text.substr(colon + 1));
    return "<Version><Edition>" + std::to_string(edition) + "</Edition><UpdateNo>" + std::to_string(update) +
           "</UpdateNo><IsBase>" + (base ? "1" : "0") + "</IsBase><Size>" + std::to_string(size) +
           "</Size><IsWithdrawal>" + (withdrawal ? "1" : "0") + "</IsWithdrawal></Version>";
}

// One cell of a made catalogue, with its versions in the notation of `VersionXml`.
struct SCellSpec {
    std::string name;
    std::vector<std::string> versions;
    bool suppressed = false;
};

// Builds XML and sends it through the real `ReadText`, so the reconciler gets a catalogue as
// parsing leaves it. The empty Update and Coverages elements are there because the reader refuses
// a catalogue or a cell without them.
nydrac::CCatalog MakeCatalog(const std::string& id, const std::string& providerName,
                             const std::vector<SCellSpec>& cells)
{
    std::string xml = "<Catalog Version=\"1\"><Provider><Id>" + id + "</Id><Name>" + providerName +
                      "</Name></Provider><Update/><Cells>";
    for (const SCellSpec& cell : cells) {
        xml += "<Cell><Name>" + cell.name + "</Name><Suppressed>" + (cell.suppressed ? "1" : "0") +
               "</Suppressed><Coverages/><Versions>";
        for (const std::string& v : cell.versions)
            xml += VersionXml(v);
        xml += "</Versions></Cell>";
    }
    nydrac::CCatalog catalog;
    catalog.ReadText(xml + "</Cells></Catalog>");
    return catalog;
}

// Writes the downloads in list order, for example "GB100001:3/0b GB100001:3/1", so one string
// comparison checks both content and sequence. No downloads give an empty string. Sizes are left
// out.
std::string Describe(const std::vector<nydrac::SChartDownload>& downloads)
{
    std::string text;
    for (const auto& d : downloads)
        text += (text.empty() ? "" : " ") + plat::text::ToUtf8(d.CellName) + ":" + std::to_string(d.Version.Edition) +
                "/" + std::to_string(d.Version.UpdateNo) + (d.Version.IsBase ? "b" : "");
    return text;
}

TEST(Reconciler, WhatTheSencLacks)
{
    // Where a base is issued again within an edition, two routes lead on from the held version,
    // and the smaller total wins. Held 1/2 with 1/3b:5, 1/3:9 and 1/4:1 costs 5 + 1 = 6 from the
    // base or 9 + 1 = 10 by updates, so the base is taken. When both cost the same, the updates
    // are.
    const struct {
        const char* what;
        // Name, edition and update of the cells already held; an empty list makes the catalogue's
        // cell a new one.
        std::vector<nydrac::SHeldCell> held;
        std::vector<std::string> versions;
        // In the form `Describe` writes. An empty string means there is nothing to fetch: the
        // holding is ahead, the entry lists nothing, or a cell not yet held ends in a withdrawal.
        std::string expected;
    } rows[] = {
        {"both lists alike", {{L"GB100001", 2, 3}}, {"1/0b", "2/0b", "2/1", "2/2", "2/3", "2/4"}, "GB100001:2/4"},
        {"a new edition", {{L"GB100001", 2, 3}}, {"2/0b", "2/3", "2/4", "3/0b", "3/1"}, "GB100001:3/0b GB100001:3/1"},
        {"re-issued base, the incremental list on a tie",
         {{L"GB100001", 1, 2}},
         {"1/0b", "1/1", "1/2", "1/3b", "1/3", "1/4"},
         "GB100001:1/3 GB100001:1/4"},
        {"re-issued base, smaller from the base",
         {{L"GB100001", 1, 2}},
         {"1/0b", "1/1", "1/2", "1/3b:5", "1/3:9", "1/4:1"},
         "GB100001:1/3b GB100001:1/4"},
        {"sizes summed without wrapping at 32 bits",
         {{L"GB100001", 1, 0}},
         {"1/0b", "1/1:2147483647", "1/2:2147483647", "1/3:2", "1/3b:100"},
         "GB100001:1/3b"},
        {"held later than the catalogue", {{L"GB100001", 3, 0}}, {"2/0b", "2/5"}, ""},
        {"held version not listed", {{L"gb100001", 5, 7}}, {"1/0b", "6/0b", "6/1"}, "GB100001:6/0b GB100001:6/1"},
        {"new cell", {}, {"1/0b", "1/1", "1/2"}, "GB100001:1/0b GB100001:1/1 GB100001:1/2"},
        {"new cell ending in a withdrawal", {}, {"1/0b", "1/1", "1/2w"}, ""},
        {"held cell whose entry lists nothing", {{L"GB100001", 1, 0}}, {}, ""},
    };
    // In the row on 32-bit sums the updates add up to 2147483647 + 2147483647 + 2 = 4294967296,
    // which is 2^32. Held in 32 bits that would wrap to 0 and beat the base's 100, so the expected
    // base shows that the total is kept in a wider type.
    for (const auto& r : rows) {
        auto catalogs = std::make_shared<std::vector<nydrac::CCatalog>>();
        catalogs->push_back(MakeCatalog(kNoaa, "NOAA", {{"GB100001", r.versions}}));
        nydrac::SUpdateRequest request;
        request.Noaa = true;
        // The work is done in the constructor, and `GetDownloads` hands over the result. A failure
        // to reconcile therefore comes from this line.
        const nydrac::CReconciler reconciler(request, nydrac::CHolding(r.held), catalogs);
        EXPECT_EQ(Describe(reconciler.GetDownloads()), r.expected) << r.what;
    }
}

TEST(Reconciler, ProvidersSuppressionAndFailures)
{
    auto catalogs = std::make_shared<std::vector<nydrac::CCatalog>>();
    // PRIMAR stands first in the list and has the higher edition, 9 against 1, so neither position
    // nor edition can explain why NOAA's GB100001 is chosen. GB100002 is PRIMAR's alone and still
    // comes from there.
    catalogs->push_back(MakeCatalog(kPrimar, "PRIMAR", {{"GB100001", {"9/0b"}}, {"GB100002", {"1/0b"}}}));
    catalogs->push_back(MakeCatalog(kNoaa, "NOAA",
                                    {{"GB100001", {"1/0b"}}, {"US100001", {"2/0b"}, true}}));
    nydrac::SUpdateRequest both;
    both.Noaa = both.Primar = true;
    EXPECT_EQ(Describe(nydrac::CReconciler(both, {}, catalogs).GetDownloads()), "GB100001:1/0b GB100002:1/0b")
        << "NOAA's entry is chosen over PRIMAR's; the suppressed cell never comes";

    // Turns the constructor's exception into one comparable string. The closing "(no failure)"
    // makes a missing exception show up as a mismatch and not as a pass.
    const auto failure = [&](const nydrac::SUpdateRequest& request,
                             std::shared_ptr<std::vector<nydrac::CCatalog>> list) -> std::wstring {
        try {
            nydrac::CReconciler reconciler(request, {}, list);
        } catch (const env::CExceptionUser& e) {
            return e.GetProblem() + L" | " + e.GetDetail();
        }
        return L"(no failure)";
    };
    nydrac::SUpdateRequest avcs;
    avcs.Avcs = true;
    // Asking for a provider whose catalogue isn't in the list is an error, even though other
    // catalogues are there.
    EXPECT_EQ(failure(avcs, catalogs), L"Could not find AVCS chart catalog | During reconciliation");
    auto none = std::make_shared<std::vector<nydrac::CCatalog>>();
    nydrac::SUpdateRequest noaa;
    noaa.Noaa = true;
    EXPECT_EQ(failure(noaa, none), L"Could not find NOAA chart catalog | During reconciliation");
    auto updatesOnly = std::make_shared<std::vector<nydrac::CCatalog>>();
    // The cell isn't held and only updates are listed, so there is nothing to apply them to. That
    // fails with the provider's name as detail and isn't passed over.
    updatesOnly->push_back(MakeCatalog(kNoaa, "NOAA", {{"US100002", {"1/1", "1/2"}}}));
    EXPECT_EQ(failure(noaa, updatesOnly), L"Did not find base cell - found no base | NOAA");
}

class ChartsTest : public nydractest::CServiceTest {
protected:
    void SetUp() override
    {
        // The base class goes first here and last in `TearDown`, so the mock service is there for
        // as long as the folder is in use.
        nydractest::CServiceTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's
        // folders. Anything left under the same name by an aborted run is removed next.
        m_root = fs::path(testing::TempDir()) / ("qv_nydrac_charts_" + std::to_string(::getpid()));
        fs::remove_all(m_root);
    }
    void TearDown() override
    {
        fs::remove_all(m_root);
        nydractest::CServiceTest::TearDown();
    }
    // Neither this folder nor its parent is created by the fixture; the code under test has to
    // make what it needs.
    file::CFolderName Root() const { return file::CFolderName((m_root / "NYDRA").wstring()); }

    // Serves each cell file of the sample data zipped, as the service sends charts.
    void ServeChart(const std::string& cell, int edition, int update, bool base, const fs::path& file)
    {
        // The zip holds one member under the file's own name, and its extension is the update
        // number.
        CZipper zipper;
        const std::string bytes = ReadBytes(file);
        zipper.AddNamedBlock(bytes.data(), static_cast<uint32_t>(bytes.size()), file.filename().wstring());
        std::vector<uint8_t> zip;
        zipper.WriteToMemory(zip);
        // The mock's route has to spell the request exactly: provider, cell, edition, update, then
        // 1 for a base or 0 for an update. Update 2 of US4MD81M ends in
        // "/US4MD81M/31/2/0?APIVersion=1.0".
        m_mock.Route("/svc/Data/Download/" + kNoaa + "/" + cell + "/" + std::to_string(edition) + "/" +
                         std::to_string(update) + "/" + (base ? "1" : "0") + "?APIVersion=1.0",
                     200, std::string(zip.begin(), zip.end()));
    }

    fs::path m_root;
};

// Makes a download list directly, without a reconciler, in the order given and with NOAA as the
// provider throughout. Only 'b' is understood after the numbers; a test that needs a size sets it
// afterwards.
std::vector<nydrac::SChartDownload> Downloads(const std::vector<std::pair<std::string, std::string>>& items)
{
    std::vector<nydrac::SChartDownload> list;
    for (const auto& [cell, version] : items) {
        nydrac::SChartDownload d;
        d.Provider.Id = plat::text::FromUtf8(kNoaa);
        d.CellName = plat::text::FromUtf8(cell);
        int e = 0, u = 0;
        char slash;
        std::istringstream(version) >> e >> slash >> u;
        d.Version.Edition = e;
        d.Version.UpdateNo = u;
        d.Version.IsBase = version.find('b') != std::string::npos;
        list.push_back(d);
    }
    return list;
}

TEST_F(ChartsTest, DownloadsCellByCellAndBuildsTheTransmittal)
{
    const fs::path md = fs::path(QV_SHARED_DATA) / "s57" / "noaa_US4MD81M" / "US4MD81M";
    const fs::path ha = fs::path(QV_SHARED_DATA) / "s57" / "noaa_US5HA24M" / "US5HA24M";
    // The update number serves both as part of the URL and as the last digit of the extension, so
    // .000 is the base and .001 to .003 are its updates.
    for (int u = 0; u <= 3; ++u)
        ServeChart("US4MD81M", 31, u, u == 0, md / ("US4MD81M.00" + std::to_string(u)));
    ServeChart("US5HA24M", 8, 0, true, ha / "US5HA24M.000");

    // The list starts with US5HA24M, but the log expected below names US4MD81M first, so callers
    // can't count on list order. The last two names would lead out of the folder if they were used
    // in a path.
    const auto list = Downloads({{"US5HA24M", "8/0b"}, {"US4MD81M", "31/0b"}, {"US4MD81M", "31/1"},
                                 {"US4MD81M", "31/2"}, {"US4MD81M", "31/3"}, {"../../X", "1/0b"},
                                 {"US/../../X", "1/0b"}});
    qvxtest::CQuietMonitor monitor;
    nydrac::CDownloadCharts(m_mock.Base(), list, Root(), L"TOKEN-1").Run(monitor);
    const fs::path working = m_root / "NYDRA" / "Working";
    // The file name is cell, edition and update, then B for a base or U for an update. The
    // transmittal step reads these parts back from the name.
    for (const char* name : {"US4MD81M_31_0B.zip", "US4MD81M_31_1U.zip", "US4MD81M_31_2U.zip", "US4MD81M_31_3U.zip",
                             "US5HA24M_8_0B.zip"})
        EXPECT_TRUE(fs::exists(working / name)) << name;
    EXPECT_TRUE(fs::is_directory(m_root / "NYDRA" / "Transmittals"));
    // One line is logged per cell, not per file: US4MD81M took four downloads. A bad name is
    // logged and skipped, and the remaining cells are still fetched.
    EXPECT_EQ(monitor.logs[0].lines,
              (std::vector<std::wstring>{L"Invalid cell name ../../X", L"Invalid cell name US/../../X",
                                         L"Downloaded US4MD81M", L"Downloaded US5HA24M"}));
    size_t zips = 0;
    for (const auto& entry : fs::directory_iterator(m_root / "NYDRA" / "Working"))
        zips += entry.path().extension() == ".zip";
    EXPECT_EQ(zips, 5u) << "nothing but the five charts was fetched";
    // Where the file for "../../X" would have landed if its name had been joined to the working
    // folder.
    EXPECT_FALSE(fs::exists(m_root.parent_path() / "X_1_0B.zip"));
    const std::string requests = m_mock.Requests();
    // Counts the token header over the whole request record. Five matches for five charts mean
    // that the token went with each download.
    size_t authorized = 0;
    for (size_t at = requests.find("Authorization: NYDRA-token TOKEN-1"); at != std::string::npos;
         at = requests.find("Authorization: NYDRA-token TOKEN-1", at + 1))
        ++authorized;
    EXPECT_EQ(authorized, 5u);
    // The refused names must not reach the service either, so no part of their URLs may appear in
    // the record.
    EXPECT_EQ(requests.find("X/1/0"), std::string::npos);

    // A second run fetches nothing, and says it downloaded nothing: every
    // file is there.
    const size_t before = requests.size();
    // The record of requests only grows, so an unchanged length proves that nothing at all was
    // asked for.
    qvxtest::CQuietMonitor again;
    nydrac::CDownloadCharts(m_mock.Base(), list, Root(), L"TOKEN-1").Run(again);
    EXPECT_EQ(m_mock.Requests().size(), before);
    EXPECT_EQ(again.logs[0].lines,
              (std::vector<std::wstring>{L"Invalid cell name ../../X", L"Invalid cell name US/../../X"}));

    // The transmittal: one folder per cell, edition and update; other zips stay.
    std::ofstream(working / (kNoaa + ".zip")) << "catalogue";
    // Differs from a chart's name only by the lower-case b. Like the catalogue zip above, it must
    // be neither unpacked nor deleted.
    fs::copy_file(working / "US5HA24M_8_0B.zip", working / "US4MD81M_31_0b.zip");
    const fs::path transmittal = m_root / "NYDRA" / "Transmittals";
    // One entry comes back per unpacked zip, so five means that the two extra files were left out.
    const auto unpacked = nydrac::MakeTransmittal(file::CFolderName(working.wstring()),
                                                  file::CFolderName(transmittal.wstring()));
    EXPECT_EQ(unpacked.size(), 5u);
    // Charts go under the first two letters of the cell, then cell, edition and update, which
    // keeps several updates of one cell apart. The exchange set's own CATALOG.031 lies directly in
    // ENC_ROOT.
    for (const char* path : {"ENC_ROOT/US/US4MD81M/31/0/US4MD81M.000", "ENC_ROOT/US/US4MD81M/31/3/US4MD81M.003",
                             "ENC_ROOT/US/US5HA24M/8/0/US5HA24M.000", "ENC_ROOT/CATALOG.031"})
        EXPECT_TRUE(fs::exists(transmittal / path)) << path;
    EXPECT_EQ(ReadBytes(transmittal / "ENC_ROOT/US/US4MD81M/31/2/US4MD81M.002"), ReadBytes(md / "US4MD81M.002"));
    EXPECT_TRUE(fs::exists(working / (kNoaa + ".zip")));
    EXPECT_TRUE(fs::exists(working / "US4MD81M_31_0b.zip"));
}

TEST_F(ChartsTest, AFailedCellIsFetchedAgainLater)
{
    const fs::path ha = fs::path(QV_SHARED_DATA) / "s57" / "noaa_US5HA24M" / "US5HA24M" / "US5HA24M.000";
    const std::vector<std::string> cells = {"US1AAAAA", "US2BBBBB", "US3CCCCC", "US4DDDDD", "US5EEEEE"};
    // US3CCCCC gets no route, so its download fails in the middle of the run. The other cells
    // share one sample file under different names, as only the fetching matters here.
    for (const std::string& cell : cells)
        if (cell != "US3CCCCC")
            ServeChart(cell, 1, 0, true, ha);
    std::vector<std::pair<std::string, std::string>> items;
    for (const std::string& cell : cells)
        items.emplace_back(cell, "1/0b");
    qvxtest::CQuietMonitor first;
    // The run stops at the failing cell: US1AAAAA and US2BBBBB are in place by then, while
    // US4DDDDD and US5EEEEE haven't been fetched.
    EXPECT_THROW(nydrac::CDownloadCharts(m_mock.Base(), Downloads(items), Root(), L"T").Run(first),
                 env::CExceptionUser);
    ServeChart("US3CCCCC", 1, 0, true, ha);
    // Marks where the second run begins in the record. Without it the first run's requests would
    // hide which cells are asked for again.
    const size_t before = m_mock.Requests().size();
    qvxtest::CQuietMonitor second;
    nydrac::CDownloadCharts(m_mock.Base(), Downloads(items), Root(), L"T").Run(second);
    const std::string later = m_mock.Requests().substr(before);
    EXPECT_EQ(later.find("US1AAAAA"), std::string::npos);
    EXPECT_EQ(later.find("US2BBBBB"), std::string::npos);
    for (const char* cell : {"US3CCCCC", "US4DDDDD", "US5EEEEE"})
        EXPECT_NE(later.find(cell), std::string::npos) << cell;
    EXPECT_EQ(second.logs[0].lines, (std::vector<std::wstring>{L"Downloaded US3CCCCC", L"Downloaded US4DDDDD",
                                                                L"Downloaded US5EEEEE"}))
        << "the cells fetched by the first run are not said to be downloaded again";

    // An empty list is a normal run: the folders are still created and a log is still opened, but
    // with no lines in it.
    qvxtest::CQuietMonitor empty;
    fs::remove_all(m_root);
    nydrac::CDownloadCharts(m_mock.Base(), {}, Root(), L"T").Run(empty);
    EXPECT_TRUE(fs::is_directory(m_root / "NYDRA" / "Download"));
    EXPECT_TRUE(empty.logs[0].lines.empty());
}

// What the service may send for a chart in place of a sound zip. Each is
// refused before it reaches "Working/", so the next run asks for it again.
TEST_F(ChartsTest, AnAnswerThatIsNoSoundChartZipNeverCountsAsDownloaded)
{
    const fs::path ha = fs::path(QV_SHARED_DATA) / "s57" / "noaa_US5HA24M" / "US5HA24M" / "US5HA24M.000";
    const std::string cell = ReadBytes(ha);
    // Puts the member name in unchanged, which is how the rows below get zips with "../", absolute
    // and backslash paths.
    const auto zipOf = [](const std::wstring& name, const std::string& bytes) {
        CZipper zipper;
        zipper.AddNamedBlock(bytes.data(), static_cast<uint32_t>(bytes.size()), name);
        std::vector<uint8_t> zip;
        zipper.WriteToMemory(zip);
        return std::string(zip.begin(), zip.end());
    };
    const std::string good = zipOf(L"US5HA24M.000", cell);
    const std::string corrupt = nydractest::CorruptedZip(good);
    // An empty `problem` accepts any `CExceptionUser`, for answers where only the refusal matters.
    // `extra` is handed to the mock as further route settings, for answers too large to write out
    // here. The six 20 MB members come to 6 x 20,971,520 = 125,829,120 bytes when unpacked.
    const struct {
        const char* shape;
        std::string body;
        std::string extra;
        std::wstring problem;
    } rows[] = {
        {"truncated", good.substr(0, good.size() / 2), "", L""},
        {"corrupt", corrupt, "", L""},
        {"an HTML page", "<html><body>Down for maintenance</body></html>", "", L""},
        {"a ../ member", zipOf(L"../US5HA24M.000", cell), "", L"Chart zip entry not allowed"},
        {"an absolute member", zipOf(L"/tmp/US5HA24M.000", cell), "", L"Chart zip entry not allowed"},
        {"a backslash member", zipOf(L"..\\US5HA24M.000", cell), "", L"Chart zip entry not allowed"},
        {"a sub/../.. member", zipOf(L"sub/../../US5HA24M.000", cell), "", L"Chart zip entry not allowed"},
        // The catalogue lists the file at 1,000 bytes.
        {"far beyond its size, without a length", "", ", \"filler\": 25165824, \"no_length\": true",
         L"Answer too large"},
        {"far beyond its size, by its length", "", ", \"filler\": 1610612736", L"Answer too large"},
        // Within the answer's bound, but six cell files of 20 MB each, far
        // beyond what 1,000 bytes of zip unpack to.
        {"six members of 20 MB", "",
         nydractest::MadeZip({{"US5HA24M.000", "", "0", 20u << 20, ""}, {"US5HA24M.001", "", "0", 20u << 20, ""},
                              {"US5HA24M.002", "", "0", 20u << 20, ""}, {"US5HA24M.003", "", "0", 20u << 20, ""},
                              {"US5HA24M.004", "", "0", 20u << 20, ""}, {"US5HA24M.005", "", "0", 20u << 20, ""}}),
         L"Chart zip too large"},
        {"no cell file", zipOf(L"README.TXT", cell), "", L"Chart zip holds no cell file"},
    };
    const std::string path = "/svc/Data/Download/" + kNoaa + "/US5HA24M/8/0/1?APIVersion=1.0";
    auto list = Downloads({{"US5HA24M", "8/0b"}});
    // The limits on the answer and on its unpacked content follow from the size the catalogue
    // lists, so the rows on size depend on this value.
    list[0].Version.Size = 1000;
    const fs::path working = m_root / "NYDRA" / "Working";
    const fs::path download = m_root / "NYDRA" / "Download";
    for (const auto& r : rows) {
        SCOPED_TRACE(r.shape);
        // Each row starts without folders. The sound zip left by the row before would otherwise
        // count as fetched, and the bad answer would not be asked for.
        fs::remove_all(m_root);
        m_mock.Route(path, 200, r.body, r.extra);
        qvxtest::CQuietMonitor bad;
        std::wstring problem;
        try {
            nydrac::CDownloadCharts(m_mock.Base(), list, Root(), L"T").Run(bad);
        } catch (const env::CExceptionUser& e) {
            problem = e.GetProblem();
        }
        // `problem` is set only in the handler, so it being empty means that `Run` accepted the
        // answer.
        EXPECT_FALSE(problem.empty()) << "the answer was taken";
        if (!r.problem.empty()) {
            EXPECT_EQ(problem, r.problem);
        }
        // `is_empty` throws for a path that doesn't exist, so this also requires a failed run to
        // have created both folders.
        EXPECT_TRUE(fs::is_empty(working));
        EXPECT_TRUE(fs::is_empty(download)) << "nothing of the answer is kept";
        EXPECT_TRUE(bad.logs[0].lines.empty());

        // The same URL now gives a sound zip, and the folders aren't cleared in between. The run
        // must download it, which shows that the refused answer left nothing behind that passes
        // for a finished chart.
        m_mock.Route(path, 200, good);
        qvxtest::CQuietMonitor next;
        nydrac::CDownloadCharts(m_mock.Base(), list, Root(), L"T").Run(next);
        EXPECT_EQ(ReadBytes(working / "US5HA24M_8_0B.zip"), good);
        EXPECT_EQ(next.logs[0].lines, std::vector<std::wstring>{L"Downloaded US5HA24M"});
    }
    // The absolute member would have been written here if its name had been followed.
    EXPECT_FALSE(fs::exists("/tmp/US5HA24M.000"));

    // A cut zip found in "Working/" (an earlier client's, or a disk fault's)
    // is fetched again, not counted as fetched.
    fs::remove_all(m_root);
    fs::create_directories(working);
    // Half a zip under the right name: being there isn't enough, the file must also read as a zip
    // before the download is skipped.
    std::ofstream(working / "US5HA24M_8_0B.zip", std::ios::binary) << good.substr(0, good.size() / 2);
    qvxtest::CQuietMonitor again;
    nydrac::CDownloadCharts(m_mock.Base(), list, Root(), L"T").Run(again);
    EXPECT_EQ(ReadBytes(working / "US5HA24M_8_0B.zip"), good);
    EXPECT_EQ(again.logs[0].lines.back(), L"Downloaded US5HA24M");
    const fs::path transmittals = m_root / "NYDRA" / "Transmittals";
    EXPECT_EQ(nydrac::MakeTransmittal(file::CFolderName(working.wstring()), file::CFolderName(transmittals.wstring()))
                  .size(),
              1u);

    // Only the exchange set's members are unpacked: a large other member
    // of a zip found in place is left in it.
    fs::remove_all(m_root);
    // The second member unpacks to 300 MB, more than the six cell files refused above, and the
    // download must still succeed. Only members of the exchange set count towards the limit on
    // unpacked size.
    m_mock.Route(path, 200, "",
                 nydractest::MadeZip({{"US5HA24M.000", ReadBytes(ha), "", 0, ""}, {"big.bin", "", "0", 300u << 20, ""}}));
    qvxtest::CQuietMonitor withOther;
    nydrac::CDownloadCharts(m_mock.Base(), list, Root(), L"T").Run(withOther);
    nydrac::MakeTransmittal(file::CFolderName(working.wstring()), file::CFolderName(transmittals.wstring()));
    uint64_t unpacked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(transmittals))
        if (entry.is_regular_file())
            unpacked += entry.file_size();
    // Leaves room for the cell file and a small catalogue file beside it, but is far below what
    // the large member would add.
    EXPECT_LT(unpacked, 2u * cell.size() + 65536) << "the other member was unpacked";
    EXPECT_TRUE(fs::exists(transmittals / "ENC_ROOT" / "US" / "US5HA24M" / "8" / "0" / "US5HA24M.000"));

    // A zip that an earlier run left in "Working/" and that does not unpack
    // is deleted by the build that fails on it.
    fs::remove_all(m_root);
    fs::create_directories(working);
    std::ofstream(working / "US5HA24M_8_0B.zip", std::ios::binary) << good.substr(0, good.size() / 2);
    // Goes straight to the build, with no download run beforehand to replace the cut zip. The
    // exception reports the failure, and deleting the zip lets the next run fetch the chart
    // afresh.
    EXPECT_THROW(nydrac::MakeTransmittal(file::CFolderName(working.wstring()),
                                         file::CFolderName((m_root / "NYDRA" / "Transmittals").wstring())),
                 env::CExceptionUser);
    EXPECT_FALSE(fs::exists(working / "US5HA24M_8_0B.zip"));
}

TEST(Transmittal, ChartFileNames)
{
    // The cell part must have exactly eight characters: 7 and 9 are both refused. Edition and
    // update must be digits, so "-1" and a missing update fail, and the closing B or U must be
    // upper case.
    const struct {
        const wchar_t* name;
        bool chart;
    } rows[] = {
        {L"GB123456_4_0B.zip", true}, {L"GB123456_4_1U.zip", true},   {L"GB123456_4_1u.zip", false},
        {L"GB12345_4_0B.zip", false}, {L"GB1234567_4_0B.zip", false}, {L"GB123456_4_B.zip", false},
        {L"..%2F_4_0B.zip", false},   {L"GB123456_4/.._0B.zip", false}, {L"GB123456_-1_0B.zip", false},
        {L"catalog.zip", false},
    };
    // No such files exist under "/z/"; the name alone is parsed. With a slash inside, the last
    // path component becomes ".._0B.zip", which has no valid cell part.
    for (const auto& r : rows)
        EXPECT_EQ(nydrac::ParseChartFileName(file::CFileName(std::wstring(L"/z/") + r.name)).has_value(), r.chart)
            << r.name;
    // An update of two digits must be taken whole, as "10". The numbers stay text in the result.
    const auto parsed = nydrac::ParseChartFileName(file::CFileName(L"/z/GB123456_4_10U.zip"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Edition, L"4");
    EXPECT_EQ(parsed->Update, L"10");
    EXPECT_FALSE(parsed->IsBase);
}

TEST(Holding, FromTheSencsDirectory)
{
    const fs::path senc = fs::path(testing::TempDir()) / ("qv_nydrac_holding_" + std::to_string(::getpid()));
    fs::remove_all(senc);
    s57::CSencFolderName(file::CFolderName(senc.wstring())).Create();
    // A newly created folder holds no cells yet; that gives an empty holding and not an error.
    EXPECT_TRUE(nydrac::HoldingFromSenc(file::CFolderName(senc.wstring())).Get().empty());

    s57::CCellDirectory::Map map;
    const auto add = [&](const std::wstring& name, int32_t edition, int32_t update, uint8_t flags) {
        auto entry = std::make_shared<s57::CCellDirectoryEntry>();
        entry->identifier = s57::SCellIdentifier::FromName(name, 1);
        // Has to happen before the entry is put into the map, because the identifier is the key.
        entry->identifier.name = name; // keep the case as given
        entry->edition = edition;
        entry->updateNumber = update;
        entry->flags = flags;
        map[entry->identifier] = entry;
    };
    add(L"AA5C1NOO", 7, 0, 0);
    add(L"AA4C1XMS", 7, 0, 0);
    add(L"AA5C1GON", 7, 0, s57::CCellDirectoryEntry::kFlagWithdrawn);
    // A suppressed cell stays in the holding, while the withdrawn one above is left out, as if it
    // weren't held.
    add(L"AA5C1SUP", 7, 2, s57::CCellDirectoryEntry::kFlagSuppressed);
    add(L"aa5c1low", 1, 0, 0);
    // Saved to disk first, so that `HoldingFromSenc` reads a real directory file and not the map
    // in memory.
    s57::CCellDirectory(s57::GetSencDirectoryFileName(file::CFolderName(senc.wstring())), map).Save();
    const nydrac::CHolding holding = nydrac::HoldingFromSenc(file::CFolderName(senc.wstring()));
    std::vector<std::wstring> names;
    for (const auto& cell : holding.Get())
        names.push_back(cell.Name);
    // The order is case-sensitive: "aa5c1low" comes last, after the upper-case names, although
    // ignoring case would put it before AA5C1NOO.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"AA4C1XMS", L"AA5C1NOO", L"AA5C1SUP", L"aa5c1low"}));
    // Lookup, in contrast, ignores case in both directions. That differs from the catalogue's
    // `FindCell`, which needs the exact spelling.
    ASSERT_TRUE(holding.Find(L"AA5C1LOW"));
    EXPECT_EQ(holding.Find(L"aa5c1sup")->UpdateNo, 2);
    EXPECT_FALSE(holding.Find(L"AA5C1GON"));
    fs::remove_all(senc);
}

} // namespace
