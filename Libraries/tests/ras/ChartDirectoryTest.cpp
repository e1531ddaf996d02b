/*
 * Checks that a chart directory can be built from the store's chart files, saved and read back
 * with the same content, and that a general notices file also survives the round trip. A directory
 * built with a progress monitor scans the charts folder, while one built from the store alone
 * reads the saved file, so Save has to run between the two. Other tests alter saved bytes or hold
 * the file open to pin down the resulting exception.
 */
#include <ras/ChartDirectory.h>
#include <ras/GeneralNoticesToMariners.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <env/Exception.h>
#include <mfcx/ArchiveSchema.h>
#include <plat/File.h>
#include <qvx/ProgressMonitor.h>
#include <ras/NoticeToMariners.h>

#include "LegacyRecordFixtures.h"
#include "RasTestSupport.h"

namespace {

using ras::CChartDirectory;
using ras::CStubFileChartData;

class CCollectLines : public qvx::CLogger::CDestination {
public:
    void Write(const std::wstring& text) override { lines.push_back(text); }
    std::vector<std::wstring> lines;
};

class ChartDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_store = ras::CRencFolderName(file::CFolderName(m_folder.Wide("store/")));
        m_store.Create();
    }

    // A chart container in the charts folder with a stub of that number.
    void AddChart(const std::string& file, const std::wstring& number, const std::wstring& description = L"")
    {
        CStubFileChartData chart;
        chart.m_chartNumber = number;
        chart.m_description = description;
        chart.StoreToContainer(m_folder.Wide("store/charts/" + file));
    }
    std::string DirectoryFile() const { return m_folder.Utf8("store/directory/quarvane.directory"); }

    rastest::CTempFolder m_folder;
    ras::CRencFolderName m_store;
};

TEST_F(ChartDirectoryTest, EmptyStoreSavesNineBytesThatReadBackEmpty)
{
    EXPECT_EQ(CChartDirectory(m_store).GetCount(), 0u) << "no directory folder yet: empty, no error";
    qvx::CProgressMonitor monitor;
    CChartDirectory scanned(m_store, monitor);
    scanned.Save();
    // One schema byte of 1, a 32-bit chart count of 0 and four more zero bytes: 1 + 4 + 4 = 9.
    EXPECT_EQ(rastest::ReadAllBytes(DirectoryFile()), (std::vector<uint8_t> {1, 0, 0, 0, 0, 0, 0, 0, 0}));
    const CChartDirectory read(m_store);
    EXPECT_EQ(read.GetCount(), 0u);
    EXPECT_TRUE(read.Unreadable().empty());
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.Utf8("store/working"))) << "no temporary file is left";
}

TEST_F(ChartDirectoryTest, ScanListsReadableChartsAndNamesTheUnreadableOnes)
{
    AddChart("a.ras", L"GB10", L"first");
    // GB010 and GB10 compare as equal because digit runs count as numbers, so these two files
    // share one entry.
    AddChart("c.ras", L"GB010", L"listed later, wins");
    AddChart("d.ras", L"gb9");
    // Three bytes are no container. With no number to read, the chart is listed under its file
    // name in capitals.
    rastest::WriteAllBytes(m_folder.Utf8("store/charts/b12_a.ras"), {1, 2, 3});
    // The remaining files must not show up at all: one in a subfolder, one whose name starts with
    // a dot and one with another extension.
    std::filesystem::create_directories(m_folder.Utf8("store/charts/sub"));
    AddChart("sub/e.ras", L"SUB1");
    AddChart(".x.ras", L"HIDDEN");
    rastest::WriteAllBytes(m_folder.Utf8("store/charts/notes.txt"), {1});

    qvx::CProgressMonitor monitor;
    CCollectLines log;
    monitor.SetDestination(1, &log);
    CChartDirectory scanned(m_store, monitor);
    ASSERT_EQ(scanned.GetCount(), 2u);
    auto it = scanned.begin();
    EXPECT_EQ(it->first, L"gb9") << "natural order: 9 before 10";
    ++it;
    // The later file replaces the data but not the key, so the entry pairs the text from a.ras
    // with the description from c.ras.
    EXPECT_EQ(it->first, L"GB10") << "the first key text stays";
    EXPECT_EQ(it->second->m_description, L"listed later, wins");
    EXPECT_EQ(scanned.Unreadable(), (CChartDirectory::NameSet {L"B12_A"}));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(m_folder.Wide("store/charts/a.ras")), std::wstring::npos) << "names the hidden file";
    EXPECT_NE(log.lines[0].find(m_folder.Wide("store/charts/c.ras")), std::wstring::npos);
    EXPECT_TRUE(env::ThreadContextTrail().empty()) << "the unreadable chart's trail was discarded";

    scanned.Save();
    const CChartDirectory read(m_store);
    ASSERT_EQ(read.GetCount(), 2u);
    EXPECT_TRUE(*read.Find(L"GB10")->second == *scanned.Find(L"GB10")->second);
    EXPECT_TRUE(read.Find(L"gb010") != read.end()) << "found by natural order";
    EXPECT_TRUE(read.Find(L"GB11") == read.end());
    EXPECT_EQ(read.Unreadable(), scanned.Unreadable());
}

TEST_F(ChartDirectoryTest, FileFormAndItsRefusals)
{
    // 300 is past what a one-byte length can hold; it is 0x012C, stored low byte first as 2C 01.
    const std::wstring longNumber(300, L'7');
    AddChart("long.ras", longNumber);
    qvx::CProgressMonitor monitor;
    CChartDirectory(m_store, monitor).Save();
    const auto bytes = rastest::ReadAllBytes(DirectoryFile());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 11),
              (std::vector<uint8_t> {1, 1, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}))
        << "schema, count, then the key with the 0xFF + 16-bit length form";
    EXPECT_EQ(CChartDirectory(m_store).Find(longNumber)->first, longNumber);

    auto newer = bytes;
    newer[0] = 2;
    rastest::WriteAllBytes(DirectoryFile(), newer);
    try {
        CChartDirectory read(m_store);
        ADD_FAILURE() << "schema 2 read";
    } catch (const mfcx::CArchiveSchemaException& e) {
        EXPECT_EQ(e.GetProblem(),
                  L"The archive is corrupted or uses a schema from a more recent version of this software.");
    }
    auto negative = bytes;
    // Byte 0 is the schema, so the chart count starts at offset 1. The schema stays at 1 here, so
    // the read gets as far as the count.
    rastest::Put32(negative, 1, -1);
    rastest::WriteAllBytes(DirectoryFile(), negative);
    // Braces are needed: with parentheses the statement would declare a new variable named m_store
    // instead of passing the fixture's.
    EXPECT_THROW(CChartDirectory {m_store}, plat::mfc::CArchiveException);
}

TEST_F(ChartDirectoryTest, SaveRetriesPastAReaderAndLeavesTheLiveFileWhenItCannot)
{
    AddChart("a.ras", L"GB10");
    qvx::CProgressMonitor monitor;
    CChartDirectory first(m_store, monitor);
    first.Save();
    const auto before = rastest::ReadAllBytes(DirectoryFile());

    AddChart("b.ras", L"GB11");
    CChartDirectory second(m_store, monitor);
    {
        // A reader as the SDK opens the live file: deny-write, held throughout.
        plat::fs::CFile reader(DirectoryFile(), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        // The save has to fail while the reader is open. The reader closes at the end of the
        // enclosing block, before the file is compared and saved again.
        try {
            second.Save();
            ADD_FAILURE() << "saved over a held directory";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Failed to update live folder");
        }
    }
    EXPECT_EQ(rastest::ReadAllBytes(DirectoryFile()), before);
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.Utf8("store/working"))) << "the temporary file is gone";
    // Takes the trail left on this thread by the caught exception, so that it does not carry over;
    // the scan test expects an empty trail.
    env::TakeContextTrail(env::ThreadContextTrail());

    // The same object can be saved again once the reader is gone; the failed attempt did not use
    // up its charts.
    second.Save();
    EXPECT_EQ(CChartDirectory(m_store).GetCount(), 2u);
}

TEST(GeneralNoticesToMariners, FileFormRoundTripsAndKeepsTheFirstOfARepeatedNumber)
{
    rastest::CTempFolder folder;
    const std::wstring path = folder.Wide("admiralty.gnm");
    ras::CGeneralNoticesToMariners notices;
    notices.m_date = pvc::CDateTime::FromUtcFields(2021, 7, 1, 12);
    notices.m_notices = {{pvc::CNoticesToMarinersNumber(2021, 1), L"Annual summary"},
                         {pvc::CNoticesToMarinersNumber(2021, 2), L"Piracy"}};
    notices.Save(path);
    const ras::CGeneralNoticesToMariners back(path);
    EXPECT_EQ(back.m_date, notices.m_date);
    EXPECT_EQ(back.m_notices, notices.m_notices);

    // The form as the importer writes it: date, count, notice elements.
    const auto repeated = rastest::Archived([](plat::mfc::CArchive& ar) {
        // 44000.5 is exact in binary, so the date read back can be compared for equality.
        ar << 44000.5 << uint32_t(2);
        ras::WriteNotice(ar, pvc::CNoticesToMarinersNumber(2020, 7), L"kept");
        ras::WriteNotice(ar, pvc::CNoticesToMarinersNumber(2020, 7), L"dropped");
    });
    rastest::WriteAllBytes(folder.Utf8("repeated.gnm"), repeated);
    const ras::CGeneralNoticesToMariners first(folder.Wide("repeated.gnm"));
    // The stored count of 2 tells how many elements to read, not how many are kept. Here the first
    // of a repeated number wins, whereas in a directory scan the later chart's data does.
    ASSERT_EQ(first.m_notices.size(), 1u);
    EXPECT_EQ(first.m_notices.begin()->second, L"kept");

    const auto empty = rastest::Archived([](plat::mfc::CArchive& ar) { ar << 44000.5 << uint32_t(0); });
    rastest::WriteAllBytes(folder.Utf8("empty.gnm"), empty);
    const ras::CGeneralNoticesToMariners none(folder.Wide("empty.gnm"));
    EXPECT_TRUE(none.m_notices.empty());
    EXPECT_EQ(none.m_date.Value(), 44000.5);

    // The cut falls in the second notice, so even an element that would be dropped has to be read
    // in full. A truncated file and an absent one differ in exception type.
    rastest::WriteAllBytes(folder.Utf8("short.gnm"), std::vector<uint8_t>(repeated.begin(), repeated.end() - 3));
    EXPECT_THROW(ras::CGeneralNoticesToMariners {folder.Wide("short.gnm")}, plat::mfc::CArchiveException);
    EXPECT_THROW(ras::CGeneralNoticesToMariners {folder.Wide("absent.gnm")}, plat::mfc::CFileException);
}

} // namespace
