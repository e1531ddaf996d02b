/*
 * Follows catalogues from the service to the disk and on into the SENC folder. Run() asks the mock
 * for the provider list, fetches the zip of each wanted provider and keeps its XML in Catalogs
 * under the provider's id, and CReadCatalogs reads these files back. SaveCatalogToSenc then turns
 * a parsed catalogue into a cell directory and a few values in metadata.senc, which the second
 * fixture tests without a server. The kept file is the only memory between runs: its date decides
 * what the next request asks for, so the tests check closely that refused answers and cancelled
 * saves leave the old state whole.
 */
#include <nydrac/LatestCatalogs.h>

#include "MockService.h"

#include <env/Exception.h>
#include <file/XencMetaDataFile.h>
#include <nydrac/Http.h>
#include <plat/Text.h>
#include <qvtest/qvx/QuietMonitor.h>
#include <qvx/Zipper.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using nydractest::ReadBytes;

const std::string kNoaaId = "A3E4EC10-F52A-4CF9-8D20-E2D33F06E713";
// The provider id for which SaveCatalogToSenc also writes the PAYS values and marks the cells of
// that folio.
const std::string kAvcsId = "B8465D21-EFEF-49AD-8851-7513D4896921";
// The tests rely on its content: its update date of 23 September 2025, 14:30:05, comes back as
// If-Modified-Since and as CatalogDate, and 16 of its cells get a directory entry.
const fs::path kCatalogFixture = fs::path(QV_TEST_SOURCE_DIR) / "data" / "noaa_catalog.xml";

// A zip of the named blocks, as the service sends catalogues.
std::string ZipOf(const std::vector<std::pair<std::wstring, std::string>>& files)
{
    CZipper zipper;
    for (const auto& [name, bytes] : files)
        zipper.AddNamedBlock(bytes.data(), static_cast<uint32_t>(bytes.size()), name);
    std::vector<uint8_t> out;
    zipper.WriteToMemory(out);
    // Built from the range and not from a pointer, as a zip holds zero bytes at which a C string
    // would end.
    return std::string(out.begin(), out.end());
}

// Ids and names go in unescaped, so callers must pass text without XML marks.
std::string ProviderList(const std::vector<std::pair<std::string, std::string>>& providers)
{
    std::string xml = "<?xml version=\"1.0\"?><ProviderListResponse><Providers>";
    for (const auto& [id, name] : providers)
        xml += "<Provider><Id>" + id + "</Id><Name>" + name + "</Name><Description>" + name +
               " charts</Description></Provider>";
    return xml + "</Providers></ProviderListResponse>";
}

// A monitor that asks for a cancel once it has been stepped n times.
class CCancellingMonitor : public qvxtest::CQuietMonitor {
public:
    // The count must be at least 1; with 1 the first progress call already asks for the cancel.
    explicit CCancellingMonitor(int steps) : m_steps(steps) {}
    void ShowProgress(int percent, int overall, const std::wstring& action) override
    {
        qvxtest::CQuietMonitor::ShowProgress(percent, overall, action);
        // The count includes the current call, and later calls ask again.
        if (++m_seen >= m_steps)
            RequestCancel();
    }

private:
    int m_steps;
    int m_seen = 0;
};

class LatestCatalogsTest : public nydractest::CServiceTest {
protected:
    void SetUp() override
    {
        // The base goes first here and last in TearDown, so the mock is at hand as long as the
        // folder is.
        nydractest::CServiceTest::SetUp();
        // Process id and port together keep the folders of tests running at the same time apart.
        m_root = fs::path(testing::TempDir()) / ("qv_nydra_" + std::to_string(::getpid()) + "_" +
                                                 std::to_string(m_mock.Port()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override
    {
        fs::remove_all(m_root);
        nydractest::CServiceTest::TearDown();
    }
    file::CFolderName Root() const { return file::CFolderName(m_root.wstring()); }
    // The path as the mock receives it, with prefix and query; a route set under anything else
    // would not answer the catalogue request.
    std::string CatalogPath(const std::string& id) const { return "/svc/Catalog/Get/" + id + "?APIVersion=1.0"; }
    // Makes a new object for each run, so what a second run knows of the first comes from the disk
    // alone. An empty list of wanted ids means all providers the service lists.
    void Run(const std::vector<std::wstring>& wanted, qvx::CProgressMonitor& monitor)
    {
        nydrac::CGetLatestCatalogs(m_mock.Base(), Root(), wanted).Run(monitor);
    }

    fs::path m_root;
};

TEST_F(LatestCatalogsTest, KeepsTheNewestCatalogue)
{
    // The AVCS catalogue has no route, so asking for it would bring a 404 as well as show in the
    // log.
    m_mock.Route("/svc/provider/list?APIVersion=1.0", 200, ProviderList({{kAvcsId, "AVCS"}, {kNoaaId, "NOAA"}}));
    m_mock.Route(CatalogPath(kNoaaId), 200, ZipOf({{L"noaa.xml", ReadBytes(kCatalogFixture)}}),
                 ", \"not_modified_if_since\": true");

    // One wanted provider named in other letter case: only it is asked for.
    qvxtest::CQuietMonitor first;
    Run({L"a3e4ec10-f52a-4cf9-8d20-e2d33f06e713"}, first);
    const fs::path kept = m_root / "Catalogs" / (kNoaaId + ".xml");
    EXPECT_EQ(ReadBytes(kept), ReadBytes(kCatalogFixture));
    EXPECT_TRUE(fs::is_empty(m_root / "Working")) << "no copy and no zip stay in Working";
    EXPECT_EQ(first.logs[0].lines, std::vector<std::wstring>{L"NOAA catalogue downloaded"});
    std::string requests = m_mock.Requests();
    EXPECT_EQ(requests.find("Catalog/Get/" + kAvcsId), std::string::npos);
    EXPECT_NE(requests.find("Catalog/Get/" + kNoaaId), std::string::npos);
    // Nothing is kept yet, so there is no date to send and the catalogue is asked for whole.
    EXPECT_EQ(requests.find("If-Modified-Since"), std::string::npos);

    const auto written = fs::last_write_time(kept);
    qvxtest::CQuietMonitor second;
    Run({L"A3E4EC10-F52A-4CF9-8D20-E2D33F06E713"}, second);
    EXPECT_EQ(second.logs[0].lines, std::vector<std::wstring>{L"NOAA catalogue up to date"});
    EXPECT_EQ(fs::last_write_time(kept), written);
    // The log covers both runs. The header was absent after the first, so finding it now ties it
    // to the second.
    requests = m_mock.Requests();
    // The date sent is the update date inside the kept catalogue, not the time its file was
    // written.
    EXPECT_NE(requests.find("If-Modified-Since: Tue, 23 Sep 2025 14:30:05 GMT"), std::string::npos) << requests;
}

// Every refusal names the catalogue's provider and address, holds memory
// and disk within bounds while the answer arrives, leaves the kept
// catalogue as it was and nothing in Working/ or Download/, and the next
// good answer is taken.
TEST_F(LatestCatalogsTest, ABadZipOrCatalogueLeavesTheKeptOne)
{
    m_mock.Route("/svc/provider/list?APIVersion=1.0", 200, ProviderList({{kNoaaId, "NOAA"}}));
    fs::create_directories(m_root / "Catalogs");
    const fs::path kept = m_root / "Catalogs" / (kNoaaId + ".xml");
    // A good catalogue is in place before the first refusal, so each row can show that it
    // survives.
    fs::copy_file(kCatalogFixture, kept);
    // The head ends inside an open Title and the tail closes it, so whatever a row repeats between
    // them lands in that title. The date of 2030 is later than the fixture's 2025.
    const std::string head = "<?xml version=\"1.0\"?><Catalog Version=\"1\"><Provider><Id>" + kNoaaId +
                             "</Id><Name>NOAA</Name></Provider><Update><To>2030-01-01T00:00:00</To></Update><Cells>"
                             "<Cell><Name>US5HA24M</Name><Coverages/><Title>";
    const std::string tail = "</Title></Cell></Cells></Catalog>";
    // A row gives either ready zip bytes or, in extra, options by which the mock makes the body
    // itself. The sizes are chosen to pass one bound and break another: 17 titles of 1048576
    // characters make 17825792, above the 16777216 for a cell, while each stays under the 4194304
    // for a single text. The single title of 8388608 breaks that smaller bound.
    const struct {
        const char* shape;
        std::string zip;
        std::string extra;
        std::wstring problem;
        std::wstring detail;
    } rows[] = {
        {"two files", ZipOf({{L"a.xml", ReadBytes(kCatalogFixture)}, {L"b.xml", "<x/>"}}), "",
         L"Catalog zip wrong number of files", L""},
        {"cut XML", ZipOf({{L"a.xml", "<Catalog Version=\"1\"><Provider>"}}), "", L"XML parse error", L"(a.xml), line 1"},
        {"an escaping entry", ZipOf({{L"../escape.xml", ReadBytes(kCatalogFixture)}}), "",
         L"Catalog zip entry not allowed", L"../escape.xml"},
        // 10 million empty elements: 40 MB unpacked from a zip of 40 kB.
        {"ten million elements", "",
         nydractest::MadeZip({{"catalog.xml", head, "<J/>", 10000000, tail}}), L"Catalogue too large",
         L"(catalog.xml): more than 4000000 elements"},
        // A title of 200 MB from a zip of a few hundred kB.
        {"an entry far larger than its zip", "", nydractest::MadeZip({{"catalog.xml", head, "x", 200u << 20, tail}}),
         L"Catalog zip entry too large", L": catalog.xml unpacks to 209715"},
        // Seventeen titles of a million characters in one cell, each
        // within the bound of one text.
        {"titles of 17 million characters", "",
         nydractest::MadeZip({{"catalog.xml", head, std::string(1u << 20, 'x') + "</Title><Title>", 17, tail}}),
         L"Catalogue too large", L"(catalog.xml): more than 16777216 characters of text in one cell"},
        {"a title of 8 million characters", "", nydractest::MadeZip({{"catalog.xml", head, "x", 8u << 20, tail}}),
         L"Catalogue too large", L"(catalog.xml): the text of Title is longer than 4194304 characters"},
        {"an answer beyond 256 MB", "", ", \"filler\": 300000000, \"no_length\": true", L"Answer too large",
         L"More than 268435456 bytes from "},
    };
    const std::wstring url = m_mock.Base() + L"/Catalog/Get/" + plat::text::FromUtf8(kNoaaId) + L"?APIVersion=1.0";
    for (const auto& r : rows) {
        SCOPED_TRACE(r.shape);
        m_mock.Route(CatalogPath(kNoaaId), 200, r.zip, r.extra);
        qvxtest::CQuietMonitor monitor;
        std::wstring problem, detail;
        // Read before the peak is reset, so the difference is what this run added. The limit of
        // 100 MB is well below the 200 MB entry and the 256 MB answer, so holding either whole
        // would show.
        const double before = nydractest::CurrentMemoryMb();
        nydractest::ResetPeakMemory();
        try {
            Run({}, monitor);
        } catch (const env::CExceptionBase& e) {
            problem = e.GetProblem();
            detail = e.GetDetail();
        }
        // Skipped in builds where the peak does not tell what is kept.
        if (nydractest::kPeakMemoryTellsWhatIsKept) {
            EXPECT_LT(nydractest::PeakMemoryMb() - before, 100.0) << "memory grew with the answer";
        }
        // The texts stay empty when nothing is thrown, so a catalogue wrongly taken fails here
        // too.
        EXPECT_EQ(problem, r.problem);
        // Only a part of the detail is compared. The large entry, for one, unpacks to 209715200
        // bytes plus head and tail, so the row gives just the leading digits 209715.
        EXPECT_NE(detail.find(r.detail), std::wstring::npos) << detail;
        // An answer beyond its bound is refused while it is downloaded, and that message has the
        // bare URL. The refusals after the download name the provider as well.
        const std::wstring named = problem == L"Answer too large" ? url : L"catalogue of NOAA from " + url;
        EXPECT_NE(detail.find(named), std::wstring::npos) << detail;
        EXPECT_EQ(ReadBytes(kept), ReadBytes(kCatalogFixture)) << "the kept catalogue is unchanged";
        EXPECT_TRUE(fs::is_empty(m_root / "Working")) << "nothing of the refused catalogue stays";
        EXPECT_TRUE(fs::is_empty(m_root / "Download"));
    }
    // Unpacked from Working, the entry "../escape.xml" would land exactly here, one folder up.
    EXPECT_FALSE(fs::exists(m_root / "escape.xml"));

    // The next good answer replaces the kept catalogue.
    const std::string good = head + "Harbour" + tail;
    m_mock.Route(CatalogPath(kNoaaId), 200, ZipOf({{L"catalog.xml", good}}));
    qvxtest::CQuietMonitor next;
    Run({}, next);
    EXPECT_EQ(ReadBytes(kept), good);
    // Reading it back also proves that head and tail alone make a sound catalogue, so the refusals
    // above came from what stood between them.
    EXPECT_EQ(nydrac::CReadCatalogs(Root()).Get().at(0).FindCell(L"US5HA24M").Cell.Title, L"Harbour");

    // A kept catalogue that cannot be read fails before any request.
    std::ofstream(kept) << "not xml";
    // Earlier runs have already asked for the catalogue, so only what the log gains from here on
    // is searched. A request for the provider list would not count.
    const size_t before = m_mock.Requests().size();
    qvxtest::CQuietMonitor monitor;
    EXPECT_THROW(Run({}, monitor), xml::CExceptionXercesSAX);
    EXPECT_EQ(m_mock.Requests().substr(before).find("Catalog/Get"), std::string::npos);
}

// A small catalogue zip whose document type declares an entity that would
// take all memory: refused, nothing of it kept, and the next run sound.
TEST_F(LatestCatalogsTest, ACatalogueWithADocumentTypeIsRefusedAndNothingOfItKept)
{
    m_mock.Route("/svc/provider/list?APIVersion=1.0", 200, ProviderList({{kNoaaId, "NOAA"}}));
    std::string titles;
    // 9000 references to an entity of 200000 characters stand for 1800000000 characters, yet the
    // repetition packs into a zip of under 8000 bytes.
    for (int i = 0; i < 9000; ++i)
        titles += "&big;";
    const std::string good = ReadBytes(kCatalogFixture);
    // A document type has to come after the XML declaration and before the root element, so the
    // text is split right at the root.
    const size_t root = good.find("<Catalog");
    ASSERT_NE(root, std::string::npos);
    std::string hostile = good.substr(0, root) + "<!DOCTYPE Catalog [<!ENTITY big \"" + std::string(200000, 'x') +
                          "\">]>" + good.substr(root);
    const size_t title = hostile.find("<Title>");
    ASSERT_NE(title, std::string::npos);
    // 7 is the length of "<Title>", which puts the references inside the first title, where a
    // parser would expand them.
    hostile.insert(title + 7, titles);
    const std::string zip = ZipOf({{L"noaa.xml", hostile}});
    EXPECT_LT(zip.size(), 8000u) << "a small download";
    m_mock.Route(CatalogPath(kNoaaId), 200, zip, ", \"not_modified_if_since\": true");

    const fs::path kept = m_root / "Catalogs" / (kNoaaId + ".xml");
    // The second run shows that the first left nothing that counts as kept. Had a date been sent,
    // the mock would have answered "not modified" and the refused catalogue would have passed as
    // up to date.
    for (int run = 0; run < 2; ++run) {
        qvxtest::CQuietMonitor monitor;
        try {
            Run({}, monitor);
            ADD_FAILURE() << "the catalogue was taken";
        } catch (const xml::CExceptionXercesSAX& e) {
            // Named as the user can find it again, not by the file
            // deleted at once.
            EXPECT_EQ(e.GetDetail(), L"catalogue of NOAA from " + m_mock.Base() + L"/Catalog/Get/" +
                                         plat::text::FromUtf8(kNoaaId) + L"?APIVersion=1.0 (noaa.xml)" +
                                         xml::dom2::CServiceParser::kDoctypeRefused);
        }
        EXPECT_FALSE(fs::exists(kept));
        EXPECT_TRUE(fs::is_empty(m_root / "Working")) << "neither the zip nor the unpacked file stays";
        EXPECT_EQ(m_mock.Requests().find("If-Modified-Since"), std::string::npos)
            << "with nothing kept, the catalogue is asked for whole again";
    }

    // The same catalogue without the document type and its references is taken, so the refusal was
    // due to those and not to the rest of the text.
    m_mock.Route(CatalogPath(kNoaaId), 200, ZipOf({{L"noaa.xml", good}}), ", \"not_modified_if_since\": true");
    qvxtest::CQuietMonitor next;
    Run({}, next);
    EXPECT_EQ(ReadBytes(kept), good);
    EXPECT_EQ(nydrac::CReadCatalogs(Root()).Get().size(), 1u);
}

TEST_F(LatestCatalogsTest, ProvidersWhoseIdsNameNoFile)
{
    // Used as a file name, this id would lead out of the Catalogs folder.
    m_mock.Route("/svc/provider/list?APIVersion=1.0", 200, ProviderList({{"../../x", "Bad"}}));
    qvxtest::CQuietMonitor monitor;
    // Must not throw: a provider with such an id is logged and passed over, and no request is made
    // for it, so it does not end the whole run.
    Run({}, monitor);
    EXPECT_EQ(monitor.logs[0].lines, std::vector<std::wstring>{L"Invalid provider Id ../../x"});
    EXPECT_EQ(m_mock.Requests().find("Catalog/Get"), std::string::npos);
}

TEST_F(LatestCatalogsTest, ReadsEveryKeptCatalogue)
{
    fs::create_directories(m_root / "Catalogs");
    fs::copy_file(kCatalogFixture, m_root / "Catalogs" / (kNoaaId + ".xml"));
    // Only files ending in .xml are read, so a stray text file does no harm.
    std::ofstream(m_root / "Catalogs" / "notes.txt") << "not a catalogue";
    EXPECT_EQ(nydrac::CReadCatalogs(Root()).Get().size(), 1u);
    // Well-formed XML with another root element: the failure comes from the catalogue reader and
    // not from the parser. The good catalogue beside it does not help, as one bad file fails them
    // all.
    std::ofstream(m_root / "Catalogs" / (kAvcsId + ".xml")) << "<Other/>";
    try {
        // The files are read in the constructor, so no call of Get() is needed to see the failure.
        nydrac::CReadCatalogs catalogs(Root());
        ADD_FAILURE() << "a bad catalogue must fail the whole";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetDetail(), L"Expected Catalog node in catalog xml");
    }
}

// Needs no service: the catalogues come from text and all results are read back from a SENC folder
// of the test's own.
class CatalogDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_senc = fs::path(testing::TempDir()) / ("qv_nydrac_senc_" + std::to_string(::getpid()));
        fs::remove_all(m_senc);
        // The SENC folder is set up before a test saves anything into it.
        s57::CSencFolderName(Senc()).Create();
    }
    void TearDown() override { fs::remove_all(m_senc); }
    file::CFolderName Senc() const { return file::CFolderName(m_senc.wstring()); }
    // Opens the file anew at each call, so it tells what is on disk and not what a save still
    // holds. The fallback "(absent)" sets a missing key apart from one that is present but empty,
    // a difference the tests rely on.
    std::wstring Meta(const std::wstring& key) const
    {
        return CXencMetaData((m_senc / "metadata.senc").wstring()).GetValue(key.c_str(), L"(absent)");
    }

    CRegistryFolder m_registry;
    fs::path m_senc;
};

TEST_F(CatalogDirectoryTest, TheProvidersCellsAsASecondDirectory)
{
    nydrac::CCatalog catalog;
    // The insertion below looks for the closing tag with its two leading blanks. If the layout of
    // the fixture changes, the search finds nothing and replace() throws out_of_range.
    std::string xml = ReadBytes(kCatalogFixture);
    // One more cell without versions: it gets no entry.
    xml.replace(xml.find("  </Cells>"), 0, "    <Cell><Name>US5XX00M</Name><Coverages/></Cell>\n");
    catalog.ReadText(xml);
    qvxtest::CQuietMonitor monitor;
    // Taken before the save, as the entries carry the time of saving as their last change and must
    // not be older than this.
    const pvc::CDateTime before = pvc::CDateTime::Now();
    nydrac::SaveCatalogToSenc(Senc(), catalog, monitor);

    const std::wstring id = plat::text::FromUtf8(kNoaaId);
    EXPECT_TRUE(fs::exists(m_senc / "directory" / (kNoaaId + ".directory")));
    const auto directory = s57::CCellDirectory::Open(Senc(), id);
    ASSERT_TRUE(directory);
    // Opening the directory by the provider's id gives only that provider's cells. The cell added
    // above is not among the 16.
    EXPECT_EQ(directory->size(), 16u);
    EXPECT_FALSE(directory->Find(s57::SCellIdentifier::FromName(L"US5XX00M", 1)));
    const auto md = directory->Find(s57::SCellIdentifier::FromName(L"US4MD81M", 1));
    ASSERT_TRUE(md);
    EXPECT_EQ(md->identifier.Product(), 1);
    // The usage is the third character of the cell name: US4MD81M gives 4.
    EXPECT_EQ(md->identifier.Usage(), 4);
    EXPECT_EQ(md->edition, 31);
    EXPECT_EQ(md->updateNumber, 3);
    EXPECT_EQ(md->compilationScale, 80000u);
    EXPECT_EQ(md->flags, 0);
    EXPECT_GE(md->lastChangeDate.Value(), before.Value());
    EXPECT_EQ(md->extent.latS, 383468030);
    EXPECT_EQ(md->extent.latN, 390532320);
    EXPECT_EQ(md->extent.lonW, -766222890);
    EXPECT_EQ(md->extent.lonE, -759975170);
    EXPECT_EQ(md->extentWithLights, md->extent);
    ASSERT_EQ(md->coverageOutlines.size(), 1u);
    const auto harbour = directory->Find(s57::SCellIdentifier::FromName(L"US5HA24M", 1));
    ASSERT_TRUE(harbour);
    EXPECT_EQ(harbour->longName, L"Hawaiian Islands, Maui, West Coast, Lahaina");
    // Compared for equality and not as a bit, so no other flag may be set along with it.
    EXPECT_EQ(directory->Find(s57::SCellIdentifier::FromName(L"AA5C1MNS", 1))->flags,
              s57::CCellDirectoryEntry::kFlagSuppressed);
    EXPECT_EQ(directory->Find(s57::SCellIdentifier::FromName(L"AA5C1WOO", 1))->flags,
              s57::CCellDirectoryEntry::kFlagWithdrawn);

    // The update date in compact form and UTC: 2025-09-23T14:30:05 becomes 20250923T143005Z. The
    // provider id ends the key, so several catalogues can share one metadata file.
    EXPECT_EQ(Meta(L"CatalogDate." + id), L"20250923T143005Z");
    EXPECT_EQ(Meta(L"CatalogDescription." + id), L"NOAA Electronic Navigational Charts");
    EXPECT_EQ(Meta(L"CatalogDate.PAYS"), L"(absent)");
    EXPECT_EQ(monitor.logs[0].lines, std::vector<std::wstring>{L"NOAA Electronic Navigational Charts catalogue saved"});

    // Saving again replaces both; a cancel midway leaves them as they were.
    nydrac::CCatalog smaller;
    // Same provider, so it aims at the same directory and keys. Its Update element is empty, which
    // leaves the catalogue without a date.
    smaller.ReadText("<Catalog Version=\"1\"><Provider><Id>" + kNoaaId +
                     "</Id><Description>Other</Description></Provider><Update/><Cells>"
                     "<Cell><Name>US5HA24M</Name><Coverages/><Versions><Version><Edition>9</Edition>"
                     "<UpdateNo>0</UpdateNo><IsBase>1</IsBase><Size>1</Size><IsWithdrawal>0</IsWithdrawal>"
                     "</Version></Versions></Cell></Cells></Catalog>");
    CCancellingMonitor cancelling(1);
    // The cancel comes at the first progress step. Directory and metadata are then both read from
    // disk, since replacing just one of them would leave a pair that does not match.
    EXPECT_THROW(nydrac::SaveCatalogToSenc(Senc(), smaller, cancelling), env::CExceptionCancel);
    EXPECT_EQ(s57::CCellDirectory::Open(Senc(), id)->size(), 16u);
    EXPECT_EQ(Meta(L"CatalogDescription." + id), L"NOAA Electronic Navigational Charts");
    nydrac::SaveCatalogToSenc(Senc(), smaller, monitor);
    // The directory is replaced and not merged: one cell is left of the 16.
    EXPECT_EQ(s57::CCellDirectory::Open(Senc(), id)->size(), 1u);
    // Empty and not "(absent)": the date of the former catalogue is overwritten even when the new
    // one has none, so it cannot stand beside the new description.
    EXPECT_EQ(Meta(L"CatalogDate." + id), L"");
    EXPECT_EQ(Meta(L"CatalogDescription." + id), L"Other");
}

TEST_F(CatalogDirectoryTest, PaysFolioOnlyForAvcs)
{
    // Only the provider id varies between the catalogues made here, so any difference in the PAYS
    // results comes from it. GB123456 bears the tag P1, which the Folio group defines as PAYSF;
    // GB654321 has no tag.
    const auto catalogFor = [](const std::string& id) {
        nydrac::CCatalog catalog;
        catalog.ReadText("<Catalog Version=\"1\"><Provider><Id>" + id +
                         "</Id><Description>Admiralty</Description></Provider><Update><To>2025-01-02T00:00:00</To>"
                         "</Update><TagGroups><TagGroup Name=\"Folio\"><TagDefs><TagDef Name=\"PAYSF\" ID=\"P1\"/>"
                         "</TagDefs></TagGroup></TagGroups><Cells>"
                         "<Cell><Name>GB123456</Name><Tags>P1</Tags><Coverages/><Versions><Version><Edition>4"
                         "</Edition><UpdateNo>0</UpdateNo><IsBase>1</IsBase><Size>1</Size><IsWithdrawal>0"
                         "</IsWithdrawal></Version></Versions></Cell>"
                         "<Cell><Name>GB654321</Name><Coverages/><Versions><Version><Edition>1</Edition><UpdateNo>0"
                         "</UpdateNo><IsBase>1</IsBase><Size>1</Size><IsWithdrawal>0</IsWithdrawal></Version>"
                         "</Versions></Cell></Cells></Catalog>");
        return catalog;
    };
    qvxtest::CQuietMonitor monitor;
    nydrac::SaveCatalogToSenc(Senc(), catalogFor(kAvcsId), monitor);
    const auto avcs = s57::CCellDirectory::Open(Senc(), plat::text::FromUtf8(kAvcsId));
    EXPECT_TRUE(avcs->Find(s57::SCellIdentifier::FromName(L"GB123456", 1))->IsPaysFolio());
    EXPECT_FALSE(avcs->Find(s57::SCellIdentifier::FromName(L"GB654321", 1))->IsPaysFolio());
    EXPECT_EQ(Meta(L"CatalogDate.PAYS"), L"20250102T000000Z");
    EXPECT_EQ(Meta(L"CatalogDescription.PAYS"), L"Admiralty");
    // The line for PAYS comes last, after the one for the provider's own catalogue.
    EXPECT_EQ(monitor.logs[0].lines.back(), L"PAYS catalogue saved");

    // Without this the PAYS values of the save above would still be in the file, and the check for
    // their absence would fail whatever the next save does.
    fs::remove(m_senc / "metadata.senc");
    nydrac::SaveCatalogToSenc(Senc(), catalogFor(kNoaaId), monitor);
    EXPECT_EQ(Meta(L"CatalogDate.PAYS"), L"(absent)");
    // The cell has the same tag as before, but under this provider the tag does not make it a cell
    // of the folio.
    EXPECT_FALSE(s57::CCellDirectory::Open(Senc(), plat::text::FromUtf8(kNoaaId))
                     ->Find(s57::SCellIdentifier::FromName(L"GB123456", 1))
                     ->IsPaysFolio());

    nydrac::CCatalog bad = catalogFor(kAvcsId);
    // Reading into a catalogue already filled gives it the new provider id. The id names the
    // directory file, so the save must refuse one that would lead out of its folder.
    bad.ReadText("<Catalog Version=\"1\"><Provider><Id>../x</Id></Provider><Update/><Cells/></Catalog>");
    EXPECT_THROW(nydrac::SaveCatalogToSenc(Senc(), bad, monitor), env::CExceptionUser);
}

} // namespace
