/*
 * Checks how a folder is recognised as an exchange set and what is read from it: its kind,
 * catalogue, cells, producer text, volumes and product list. Some tests read the shared samples in
 * place; others build a small set in a temporary folder, several of them letting
 * WriteExchangeSetCatalogue make the catalogue from what lies there. Where files change during a
 * test, a new source or volume list is constructed, so that the expectations concern the folder as
 * it is then. The expected kinds are 0 for no set, 1 for a standard set and 2 to 4 for S-63
 * sources.
 */
#include <s57/records/CellManifests.h>
#include "senc/ExchangeSetSource.h"

#include "SencTestSupport.h"

#include <env/Exception.h>
#include <file/FileName.h>
#include <qvx/Crc32.h>
#include <s57/catalogue/AgencyTable.h>
#include <qvx/ProgressMonitor.h>
#include <plat/File.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using s57::CExchangeSetSource;
using s57::SCatalogueEntry;
using s57::SCellIdentifier;

namespace {

using senctest::kS57;
using senctest::STempFolder;

} // namespace

TEST(ExchangeSetSource, SampleSetsKindsAndCells)
{
    CExchangeSetSource chart1(kS57 / "ecdis_chart1");
    EXPECT_EQ(chart1.GetKind(), 1);
    EXPECT_EQ(chart1.GetKindText(), L"Standard Exchange Set");
    EXPECT_EQ(chart1.GetEncRoot(), kS57 / "ecdis_chart1" / "ENC_ROOT");
    EXPECT_FALSE(chart1.IsUpdateMedia());
    const auto cells = chart1.GetCells();
    ASSERT_EQ(cells.size(), 14u);
    // The high byte is the product and the low byte the usage, which is the third character of the
    // name: AA4C1XMS gives 0x0104, a name such as AA5C1AB1 gives 0x0105.
    for (const SCellIdentifier& id : cells)
        EXPECT_EQ(id.productAndUsage, id.name == L"AA4C1XMS" ? 0x0104 : 0x0105) << std::string(id.name.begin(), id.name.end());
    const std::wstring description = chart1.Describe();
    // Only the last 21 characters, the length of "Standard Exchange Set", are compared, because
    // the producer text comes before them. The description must be at least that long, or the
    // unsigned subtraction wraps and substr throws.
    EXPECT_EQ(description.substr(description.size() - 21), L"Standard Exchange Set") << description.size();

    // The ENC_ROOT folder itself names the same set.
    CExchangeSetSource encRoot(kS57 / "ecdis_chart1" / "ENC_ROOT");
    EXPECT_EQ(encRoot.GetKind(), 1);
    EXPECT_EQ(encRoot.GetRoot(), kS57 / "ecdis_chart1");

    // NOAA ships its catalogue at the top.
    CExchangeSetSource noaa(kS57 / "noaa_US5HA24M");
    EXPECT_EQ(noaa.GetKind(), 1);
    EXPECT_EQ(noaa.GetEncRoot(), kS57 / "noaa_US5HA24M");
    EXPECT_EQ(noaa.GetCells(), (std::vector<SCellIdentifier>{SCellIdentifier(L"US5HA24M", 0x0105)}));
    const auto& entries = noaa.ReadCatalogue();
    ASSERT_EQ(entries.size(), 6u);
    int withoutCrc = 0;
    for (const SCatalogueEntry& e : entries) {
        // A crc of 0 means that the entry has none, so there is nothing to compare. Of the 6
        // entries one is skipped this way and the other 5 are computed from their files.
        if (e.crc == 0) {
            ++withoutCrc;
            continue;
        }
        ASSERT_FALSE(e.path.empty()) << e.path;
        plat::fs::CFile f(e.path.string(), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        EXPECT_EQ(qvx::CalculateCrc32(f, 4096, true), e.crc) << e.path;
    }
    EXPECT_EQ(withoutCrc, 1); // the catalogue's own record

    // A folder that is no exchange set and a path that does not exist both give kind 0;
    // constructing the source does not throw for either.
    EXPECT_EQ(CExchangeSetSource(kS57 / "noaa_US4MD81M").GetKind(), 0);
    EXPECT_EQ(CExchangeSetSource(kS57 / "no such folder").GetKind(), 0);
}

TEST(ExchangeSetSource, EveryCrcOfEverySampleCatalogueChecks)
{
    for (const char* set : {"ecdis_chart1", "noaa_US5HA24M", "iho_s58/AA3MSPAN", "iho_s58/AA500006",
                            "iho_s58/AA500010", "iho_s58/AA500012"}) {
        CExchangeSetSource source(kS57 / set);
        // Counts the comparisons made, since a catalogue that yields no entries, or none with a
        // CRC, would otherwise pass the loop without checking anything.
        int checked = 0;
        for (const SCatalogueEntry& e : source.ReadCatalogue()) {
            if (e.crc == 0)
                continue;
            ASSERT_FALSE(e.path.empty()) << set;
            plat::fs::CFile f(e.path.string(), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
            EXPECT_EQ(qvx::CalculateCrc32(f, 4096, true), e.crc) << e.path;
            ++checked;
        }
        EXPECT_GT(checked, 0) << set;
    }
}

TEST(ExchangeSetSource, SerialFileMakesAnS63SourceAndVolumesOrder)
{
    STempFolder t("qv_exchange_serial");
    fs::create_directories(t.path / "ENC_ROOT");
    fs::copy_file(kS57 / "ecdis_chart1" / "ENC_ROOT" / "CATALOG.031", t.path / "ENC_ROOT" / "CATALOG.031");
    // The producer code is the first two characters and the media word starts at offset 20, after
    // the date, padded to ten characters. BASE, UPDATE and REISSUE give kinds 2, 3 and 4. An
    // unknown word and a line that ends after the producer code both fall back to kind 2, the
    // latter with an empty media word. The line end may be missing.
    const struct {
        const char* line;
        int kind;
        const wchar_t* media;
        bool update;
    } rows[] = {
        {"GBWK19-07   20070531BASE      02.00B01X01\r\n", 2, L"BASE", false},
        {"GBWK19-07   20070531UPDATE    02.00U01X01\r\n", 3, L"UPDATE", true},
        {"GBWK19-07   20070531REISSUE   02.00R01X01", 4, L"REISSUE", false},
        {"GBWK19-07   20070531OTHER     02.00", 2, L"OTHER", false},
        {"GB", 2, L"", false},
    };
    for (const auto& r : rows) {
        // The temporary stream closes at the end of the statement, so the row is on disk before
        // the source is constructed, and it replaces the row before it. The lower-case file name
        // has to be found just as SERIAL.ENC is in the tests below.
        std::ofstream(t.path / "serial.enc", std::ios::binary) << r.line;
        CExchangeSetSource s(t.path);
        EXPECT_EQ(s.GetKind(), r.kind) << r.line;
        EXPECT_EQ(s.GetMediaKind(), r.media) << r.line;
        EXPECT_EQ(s.IsUpdateMedia(), r.update) << r.line;
        EXPECT_EQ(s.GetProducerCode(), L"GB") << r.line;
        EXPECT_TRUE(s.IsS63());
    }

    const s57::CExchangeSetVolumes s58(kS57 / "iho_s58");
    ASSERT_EQ(s58.Count(), 4u);
    std::vector<std::wstring> names;
    for (const fs::path& v : s58.GetVolumes())
        names.push_back(v.filename().wstring());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"AA3MSPAN", L"AA500006", L"AA500010", L"AA500012"}));
    EXPECT_FALSE(s58.AnyS63());
    const s57::CExchangeSetVolumes top(kS57);
    // Only folders directly below the given one count as volumes: iho_s58 alone holds four sets
    // one level further down, yet the total here is 2.
    ASSERT_EQ(top.Count(), 2u);
    EXPECT_EQ(top.First().filename(), "ecdis_chart1");
    EXPECT_EQ(s57::CExchangeSetVolumes(kS57 / "noaa_US4MD81M").Count(), 0u);

    // MEDIA.TXT names volumes as whole words; those come first, in its order.
    STempFolder m("qv_exchange_media");
    for (const char* v : {"V1", "V2", "V10"})
        fs::create_directory_symlink(kS57 / "ecdis_chart1", m.path / v);
    // Sorting by name would put V1 first. As whole words the text has V10, then V2, and V1 only at
    // its very end, because neither V10 nor V1X counts as V1; the expected order follows from
    // that. The file is also found under a name in mixed case.
    std::ofstream(m.path / "Media.txt") << "Volume V10 first, then V2; V1X is not V1\n";
    std::vector<std::wstring> ordered;
    const s57::CExchangeSetVolumes media(m.path);
    for (const fs::path& v : media.GetVolumes())
        ordered.push_back(v.filename().wstring());
    EXPECT_EQ(ordered, (std::vector<std::wstring>{L"V10", L"V2", L"V1"}));
}

TEST(ExchangeSetSource, CatalogueFilesOutsideTheSetResolveToNothing)
{
    STempFolder t("qv_exchange_paths");
    const fs::path root = t.path / "ENC_ROOT";
    fs::create_directories(root / "Sub");
    std::ofstream(root / "Sub" / "Cell.000") << "x";
    std::ofstream(t.path / "outside.txt") << "secret";
    // Both links have names that stay inside the root while their targets lie outside it. The file
    // behind "up" really exists, so these rows come out empty only if links are followed before
    // the location is judged.
    fs::create_symlink(t.path / "outside.txt", root / "link.txt");
    fs::create_directory_symlink(t.path, root / "up");
    // Either separator is accepted and case is ignored, so SUB\CELL.000 finds Sub/Cell.000. An
    // empty path is expected for parent steps, drive letters, a leading separator, empty or "."
    // components, control characters, missing files, an empty name and a name that is a folder.
    const struct {
        const wchar_t* file;
        bool resolves;
    } rows[] = {
        {L"SUB\\CELL.000", true}, {L"Sub/Cell.000", true},  {L"..\\..\\etc\\passwd", false}, {L"..\\outside.txt", false},
        {L"C:\\x", false},        {L"/etc/passwd", false},  {L"\\Sub\\Cell.000", false},     {L"Sub\\\\Cell.000", false},
        {L"Sub\\.\\Cell.000", false}, {L"link.txt", false}, {L"up\\outside.txt", false},     {L"Sub\\Cell\x01.000", false},
        {L"Sub\\missing.000", false}, {L"", false},         {L"Sub", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(s57::ResolveCatalogueFile(root, r.file).empty(), !r.resolves) << std::wstring(r.file).size();
}

TEST(ExchangeSetSource, CatalogueLocation)
{
    STempFolder t("qv_exchange_catalogue");
    fs::create_directories(t.path / "ENC_ROOT");
    // An ENC_ROOT folder is enough for kind 1 even without a catalogue. The lack of one is
    // reported only when the catalogue is looked for.
    CExchangeSetSource none(t.path);
    EXPECT_EQ(none.GetKind(), 1);
    try {
        none.LocateCatalogue();
        ADD_FAILURE();
    } catch (const env::CExceptionBase& e) {
        EXPECT_EQ(e.GetProblem(), L"Unable to locate a catalog file");
    }
    // Two names that differ in case and in the number of the extension both count as catalogue
    // files, so the search finds more than one and refuses to choose.
    std::ofstream(t.path / "ENC_ROOT" / "catalog.031") << "x";
    std::ofstream(t.path / "ENC_ROOT" / "CATALOG.032") << "y";
    try {
        CExchangeSetSource(t.path).LocateCatalogue();
        ADD_FAILURE();
    } catch (const env::CExceptionBase& e) {
        EXPECT_EQ(e.GetProblem(), L"Found multiple catalog files. There should only be one.");
    }
    fs::remove(t.path / "ENC_ROOT" / "CATALOG.032");
    // With one file left the search succeeds, but its single character is no catalogue. Reading it
    // throws, while Describe still has to return some text without passing the failure on.
    CExchangeSetSource damaged(t.path);
    EXPECT_THROW(damaged.ReadCatalogue(), env::CExceptionBase);
    EXPECT_FALSE(damaged.Describe().empty());
}

namespace {

// A product-list record of 32 fields: name, edition date, edition, update
// date, update, (6) blank, S, W, N, E, then blanks up to the flags.
std::string ProductRecord(const std::string& name, const std::string& edition, const std::string& update,
                          const std::string& encrypted)
{
    std::string line = name + ",20130827," + edition + ",20140101," + update + ",,32.5,-117.5,33.0,-117.0";
    // Every comma opens one more empty field. The ten fields above are followed by 20 blank ones,
    // 11 to 30, and the return adds the 31st as "0" and the 32nd as the encryption flag.
    for (int field = 11; field <= 30; ++field)
        line += ",";
    return line + ",0," + encrypted;
}

} // namespace

TEST(ExchangeSetSource, ProductListRecordsAndInstalledCheck)
{
    STempFolder t("qv_products");
    fs::create_directories(t.path / "info");
    // A record belongs to the section header last seen above it, so the order of these lines
    // matters. The last two records have too few fields; the first of them also writes its date
    // with hyphens.
    std::ofstream(t.path / "info" / "products.txt", std::ios::binary)
        << ":DATE 20240101\r\n:VERSION 2\r\n:ECS\r\n" << ProductRecord("ECS00001.000", "1", "0", "1") << "\r\n"
        << ":ENC\r\n" << ProductRecord("AA5C1AB1.000", "7", "3", "1") << "\r\n"
        << ProductRecord("AA5C1AB2.000", "7", "0", "0") << "\r\n"
        << "AA5C1CDE.000,2013-08-27,7,,0\r\n"
        << "SHORT,1\r\n";
    senctest::CRecordingLogger logger;
    const s57::CProductList list(t.path, &logger);
    ASSERT_TRUE(list.IsPresent());
    // The lookup ignores case: the list holds this name in upper case.
    const auto* ab1 = list.Find(L"aa5c1ab1.000");
    ASSERT_NE(ab1, nullptr);
    EXPECT_EQ(ab1->edition, 7);
    EXPECT_EQ(ab1->update, 3);
    // The record gives a day without a time; the expected value has 12 as its hour.
    EXPECT_EQ(ab1->editionDate, pvc::CDateTime::FromUtcFields(2013, 8, 27, 12));
    // The record lists south, west, north, east, whereas FromAngles is given north, south, east,
    // west here.
    EXPECT_EQ(ab1->extent, pvc::CGeoRect::FromAngles(33.0, 32.5, -117.0, -117.5));
    EXPECT_TRUE(ab1->encrypted && ab1->hasFlags);
    EXPECT_FALSE(list.Find(L"AA5C1AB2.000")->encrypted);
    EXPECT_EQ(list.Find(L"ECS00001.000"), nullptr) << "records of the ECS section are not cells";
    EXPECT_EQ(list.Find(L"AA5C1CDE.000"), nullptr);
    // One line for each of the two malformed records. The record in the ECS section is passed over
    // without a message.
    ASSERT_EQ(logger.lines.size(), 2u);
    for (const auto& [bits, text] : logger.lines)
        EXPECT_EQ(bits, 4u) << std::string(text.begin(), text.end());

    senctest::CRecordingLogger installed;
    // Only this first call may log, as 7.2 is behind the listed 7.3. The next is equal, 8.0 is
    // newer because the edition is compared before the update, and the last cell is not in the
    // list. The cell is named without the ".000" that the list's own names carry.
    list.CheckInstalled(L"AA5C1AB1", 7, 2, installed);
    list.CheckInstalled(L"AA5C1AB1", 7, 3, installed);
    list.CheckInstalled(L"AA5C1AB1", 8, 0, installed);
    list.CheckInstalled(L"AA5C1NOT", 1, 0, installed);
    ASSERT_EQ(installed.lines.size(), 1u);
    EXPECT_EQ(installed.lines[0],
              std::make_pair(3u, std::wstring(L"AA5C1AB1 is at edition 7 update 2; the product list gives 7.3")));
    EXPECT_FALSE(s57::CProductList(kS57 / "ecdis_chart1", nullptr).IsPresent());
}

TEST(ExchangeSetSource, InvalidCellNamesAreDroppedAndTransmittalsDescribeThemselves)
{
    STempFolder t("qv_exchange_names");
    fs::create_directories(t.path / "ENC_ROOT");
    // The same cell file is stored under a name of eight characters and one of nine. The catalogue
    // written from the folder lists both, so it is GetCells that must drop the longer one and log
    // it.
    for (const char* name : {"AA5C1AB1.000", "AA5C1AB1X.000"})
        fs::copy_file(kS57 / "ecdis_chart1" / "ENC_ROOT" / "AA5C1AB1.000", t.path / "ENC_ROOT" / name);
    qvx::CProgressMonitor monitor;
    s57::WriteExchangeSetCatalogue(t.path / "ENC_ROOT", monitor);
    CExchangeSetSource source(t.path);
    senctest::CRecordingLogger logger;
    EXPECT_EQ(source.GetCells(&logger), (std::vector<SCellIdentifier>{SCellIdentifier(L"AA5C1AB1", 0x0105)}));
    ASSERT_EQ(logger.lines.size(), 1u);
    EXPECT_EQ(logger.lines[0], std::make_pair(1u, std::wstring(L"Invalid cell name AA5C1AB1X")));

    // Here the kind comes from the flag and not from the folder, which has no serial file: the
    // same path gives kind 2 with true and kind 1 with false.
    CExchangeSetSource encrypted = CExchangeSetSource::ForDownloadedTransmittal(t.path, true);
    EXPECT_EQ(encrypted.GetKind(), 2);
    EXPECT_TRUE(encrypted.IsS63());
    EXPECT_EQ(encrypted.Describe(), L"Chart update service Downloaded Transmittal");
    CExchangeSetSource plain = CExchangeSetSource::ForDownloadedTransmittal(t.path, false);
    EXPECT_EQ(plain.GetKind(), 1);
    EXPECT_EQ(plain.GetKindText(), L"Standard Exchange Set");
}

// Product and usage of a cell: an ENC-shaped name tells it (product 1, the
// usage digit); any other name is read from the cell file's header, which
// an S-63 set cannot offer before decryption.
TEST(ExchangeSetSource, ProductAndUsageFromTheNameOrTheCellFile)
{
    const fs::path approach = kS57 / "ecdis_chart1" / "ENC_ROOT" / "AA4C1XMS.000";
    const fs::path harbour = kS57 / "ecdis_chart1" / "ENC_ROOT" / "AA5C1AB1.000";
    // Each existing file has another usage than the one its row's name shows, so the result tells
    // which of the two was used: with the approach file, AA5C1AB1 gives 0x0105 from the name and
    // AB7CELL1 gives 0x0104 from the header. A path that does not exist proves that the file was
    // not needed.
    const struct {
        const wchar_t* name;
        fs::path file;
        uint16_t expected;
        const char* why;
    } rows[] = {
        {L"AA5C1AB1", approach, 0x0105, "the name's usage, not the file's"},
        {L"GB1X_Y_Z", fs::path("/nonexistent"), 0x0101, "'_' counts from the fourth character on"},
        {L"ab6cdefg", fs::path("/nonexistent"), 0x0106, "names are compared upper-cased"},
        {L"AB7CELL1", approach, 0x0104, "usage 7 is no ENC name: from the file"},
        {L"AB0CELL1", harbour, 0x0105, "usage 0 likewise"},
        {L"MYCELL", approach, 0x0104, "six characters: from the file"},
        {L"A_5CELL1", harbour, 0x0105, "'_' in the producer code: from the file"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(s57::ProductAndUsageOfCellFile(r.name, r.file, false), r.expected) << r.why;
        // When the name alone decides, the S-63 flag must make no difference, so these rows are
        // repeated with it set.
        if (r.file.string() == "/nonexistent") {
            EXPECT_EQ(s57::ProductAndUsageOfCellFile(r.name, r.file, true), r.expected) << r.why;
        }
    }
    // The same name and file gave 0x0104 in the table. With the S-63 flag set the header is not
    // used, so a name that tells nothing leaves no source for the value.
    EXPECT_THROW(s57::ProductAndUsageOfCellFile(L"MYCELL", approach, true), env::CExceptionUser);
    EXPECT_THROW(s57::ProductAndUsageOfCellFile(L"MYCELL", fs::path("/nonexistent"), false), env::CExceptionBase)
        << "a missing file fails as the system's error, which GetCells turns into no value";

    // In a set: a cell of another name is listed with the file's value; in an
    // S-63 set it gets none (the cell fails when it is read).
    STempFolder t("qv_exchange_product");
    fs::create_directories(t.path / "ENC_ROOT");
    // The new name has six characters and tells no usage, so the 0x0104 expected below can come
    // only from the header of the copied file.
    fs::copy_file(approach, t.path / "ENC_ROOT" / "MYCELL.000");
    qvx::CProgressMonitor monitor;
    s57::WriteExchangeSetCatalogue(t.path / "ENC_ROOT", monitor);
    EXPECT_EQ(CExchangeSetSource(t.path).GetCells(), (std::vector<SCellIdentifier>{SCellIdentifier(L"MYCELL", 0x0104)}));
    // The serial file alone turns the same folder into an S-63 set. The cell stays in the list,
    // but with the value 0 instead of an exception.
    std::ofstream(t.path / "SERIAL.ENC") << "GBWK19-07   20070531BASE      02.00B01X01\r\n";
    EXPECT_EQ(CExchangeSetSource(t.path).GetCells(), (std::vector<SCellIdentifier>{SCellIdentifier(L"MYCELL", 0)}));
}

// The producer: SERIAL.ENC's code, else the first cell name's first two
// characters, through the agency table; "Unknown Producer" otherwise.
TEST(ExchangeSetSource, ProducerTextFromSerialFileOrFirstCell)
{
    // Takes the expected text from the agency table itself, so the test does not depend on its
    // wording. The checks are EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    const auto authority = [](const wchar_t* code) {
        std::wstring text;
        EXPECT_TRUE(s57::GetAgencyAuthority(s57::GetAgencyCode(code), text)) << code;
        EXPECT_FALSE(text.empty()) << code;
        return text;
    };
    EXPECT_EQ(CExchangeSetSource(kS57 / "noaa_US5HA24M").GetProducerText(), authority(L"US"));
    EXPECT_EQ(CExchangeSetSource(kS57 / "noaa_US5HA24M").Describe(), authority(L"US") + L" Standard Exchange Set");

    STempFolder t("qv_exchange_producer");
    fs::create_directories(t.path / "ENC_ROOT");
    qvx::CProgressMonitor monitor;
    // The folder is empty, so this makes a catalogue without cells, and no first cell name is
    // there to give a producer.
    s57::WriteExchangeSetCatalogue(t.path / "ENC_ROOT", monitor);
    CExchangeSetSource empty(t.path);
    EXPECT_EQ(empty.GetProducerText(), L"Unknown Producer") << "no cell, no SERIAL.ENC";
    EXPECT_EQ(empty.Describe(), L"Unknown Producer Standard Exchange Set");
    std::ofstream(t.path / "SERIAL.ENC") << "GBWK19-07   20070531BASE      02.00B01X01\r\n";
    CExchangeSetSource base(t.path);
    EXPECT_EQ(base.GetProducerText(), authority(L"GB"));
    EXPECT_EQ(base.Describe(), authority(L"GB") + L" Base Exchange Set");
    // ZZ is not in the agency table, so the producer is unknown although a serial file is present;
    // the kind text still follows the UPDATE word.
    std::ofstream(t.path / "SERIAL.ENC") << "ZZWK19-07   20070531UPDATE    02.00U01X01\r\n";
    EXPECT_EQ(CExchangeSetSource(t.path).Describe(), L"Unknown Producer Update Exchange Set");
}

// Volumes of S-63 sets: any SERIAL.ENC makes AnyS63, an UPDATE one
// AnyUpdateMedia; a folder without volumes has no first one.
TEST(ExchangeSetSource, VolumesTellS63AndUpdateMedia)
{
    STempFolder t("qv_exchange_s63_volumes");
    for (const char* v : {"V01", "V02"}) {
        fs::create_directories(t.path / v / "ENC_ROOT");
        fs::copy_file(kS57 / "ecdis_chart1" / "ENC_ROOT" / "CATALOG.031", t.path / v / "ENC_ROOT" / "CATALOG.031");
    }
    const s57::CExchangeSetVolumes plain(t.path);
    EXPECT_EQ(plain.Count(), 2u);
    EXPECT_FALSE(plain.AnyS63());
    EXPECT_FALSE(plain.AnyUpdateMedia());
    // The serial file goes into the second volume, so looking at the first one alone would miss
    // it.
    std::ofstream(t.path / "V02" / "SERIAL.ENC") << "GBWK19-07   20070531BASE      02.00B01X01\r\n";
    const s57::CExchangeSetVolumes base(t.path);
    EXPECT_TRUE(base.AnyS63());
    EXPECT_FALSE(base.AnyUpdateMedia());
    // The two volumes now differ, V01 being update media and V02 a base set; one of them is enough
    // for AnyUpdateMedia.
    std::ofstream(t.path / "V01" / "SERIAL.ENC") << "GBWK19-07   20070531UPDATE    02.00U01X01\r\n";
    const s57::CExchangeSetVolumes update(t.path);
    EXPECT_TRUE(update.AnyS63());
    EXPECT_TRUE(update.AnyUpdateMedia());
    EXPECT_EQ(update.First().filename(), "V01");

    const s57::CExchangeSetVolumes none(kS57 / "noaa_US4MD81M");
    EXPECT_EQ(none.Count(), 0u);
    // Without volumes First returns an empty path and does not fail.
    EXPECT_TRUE(none.First().empty());
}
