/*
 * Scans folder trees with CSource_BSB and checks the list it builds: documentation files come
 * first as bases, then patch files as updates. HasFiles answers before a scan, but the list stays
 * empty until Scan adds the files one by one, with a progress step for each. Tests that need
 * patches, hidden names or broken files work on a private copy of the sample tree or on a tree of
 * their own. A scan that is cut short by a failure or a cancel keeps the entries read so far.
 */
#include "bsb/Source_BSB.h"

#include "BsbPatchWriter.h"
#include "RasTestSupport.h"

#include <env/Exception.h>
#include <plat/MfcException.h>
#include <plat/Text.h>
#include <qvx/ProgressMonitor.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

namespace {

namespace fs = std::filesystem;

const std::string kSourceBsbData = std::string(QV_SHARED_DATA) + "/bsb/";

// Records what the scan shows: (operation percent, action) per display.
class CScanMonitor : public qvx::CProgressMonitor {
public:
    void ShowProgress(int percent, int, const std::wstring& action) override
    {
        shown.emplace_back(percent, action);
    }
    // Grows over successive scans, so the tests compare its size or content only where the monitor
    // has served a single scan.
    std::vector<std::pair<int, std::wstring>> shown;
};

// The parent folders are made first, because an output stream does not create them.
void WriteSourceText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// All patches share these values except for the name, which is how the tests tell them apart.
// Dates are month first, so 06/01/2014 is 1 June. Edition 19.51 is one step above the 19.50 of
// sample chart 19347.
bsbtest::SPatchHeaderFields PatchFields(const std::string& name)
{
    bsbtest::SPatchHeaderFields fields;
    fields.name = name;
    fields.editionDate = "06/01/2014";
    fields.noticeDate = "03/15/2015";
    fields.sourceEdition = "19";
    fields.editionNumber = "19.51";
    fields.version = "3.0";
    return fields;
}

// The scan tests compare header fields only, so a single small block is enough content.
std::vector<bsbtest::SPatchBlock> OneBlock()
{
    return {bsbtest::SPatchBlock{10, 20, 2, 1, {0, 0, 0}, {3, 4}}};
}

std::wstring Wide(const fs::path& path) { return plat::text::FromUtf8(path.string()); }

TEST(SourceBsb, SampleTree)
{
    CSource_BSB source(plat::text::FromUtf8(kSourceBsbData));
    EXPECT_TRUE(source.HasFiles());
    EXPECT_EQ(source.GetFolder().AsString(), plat::text::FromUtf8(kSourceBsbData));
    EXPECT_FALSE(source.GetVolumeDescription().empty());
    // The kind depends on the machine that runs the test, so any of the known words is accepted.
    const std::set<std::wstring> kinds = {L"CD-ROM",   L"Fixed Disc", L"Removable Disc",
                                          L"Network Drive", L"RAM Disc", L"Unknown Drive Type"};
    EXPECT_TRUE(kinds.count(source.GetDriveKind())) << plat::text::ToUtf8(source.GetDriveKind());
    EXPECT_EQ(source.GetCount(), 0u);

    CScanMonitor monitor;
    source.Scan(monitor);
    // NZ61401.KAP has no documentation file, so two bases.
    struct SRow {
        const char* folder;
        const wchar_t* number;
        const wchar_t* name;
        int year, month, day;
        int32_t sourceEdition;
        ras::CEditionNumber notice;
        std::list<std::wstring> keys;
    } rows[] = {
        {"noaa_19347_Auau-Channel/", L"19347", L"CHANNELS BETWEEN MOLOKAI", 2014, 6, 1, 19, {19, 50},
         {L"B19347_A", L"B19347_B"}},
        {"noaa_19351_Molokai-Lanai-Channel/", L"19351", L"CHANNELS BETWEEN OAHU MOLOKAI & LANAI", 2011, 9, 1, 11,
         {11, 91}, {L"B19351_A", L"B19351_B"}},
    };
    // Stops the test here if the count is wrong, since the loop below indexes the list without a
    // check.
    ASSERT_EQ(source.GetCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const SRow& row = rows[i];
        const CSource_BSB::CSourceFile& base = source.GetSourceFile(i);
        SCOPED_TRACE(row.folder);
        EXPECT_FALSE(base.isUpdate);
        EXPECT_EQ(base.chartNumber, row.number);
        EXPECT_EQ(base.name, row.name);
        EXPECT_EQ(base.folder, plat::text::FromUtf8(kSourceBsbData + row.folder));
        EXPECT_EQ(base.editionDate.Value(), pvc::CDateTime::FromUtcFields(row.year, row.month, row.day).Value());
        EXPECT_EQ(base.sourceEdition, row.sourceEdition);
        EXPECT_EQ(base.editionNumber, row.notice);
        EXPECT_EQ(base.panelKeys, row.keys);
        // A base leaves the notice date and the path unset. Updates fill both, and in turn leave
        // the chart number and the panel keys empty.
        EXPECT_TRUE(base.noticeDate.IsNull());
        EXPECT_TRUE(base.path.empty());
    }
    // One step per file, under the scan's action text.
    const std::wstring action = L"Scanning BSB/Maptech bases and updates";
    // Two bases give 1/2 = 50 and 2/2 = 100 percent. The chart image without a documentation file
    // adds no step.
    EXPECT_EQ(monitor.shown, (std::vector<std::pair<int, std::wstring>>{{50, action}, {100, action}}));
}

// A private copy of the sample tree, to add files to.
class SourceBsbCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::path(m_folder.Path()) / "source";
        fs::copy(kSourceBsbData, m_root, fs::copy_options::recursive);
    }
    fs::path Root() const { return m_root; }
    // Ends in a slash, like the sample folder constant. UpdatesOnlyAndEmptyTrees passes folders
    // without one, so both forms are exercised.
    std::wstring RootText() const { return Wide(m_root) + L"/"; }

    rastest::CTempFolder m_folder;
    fs::path m_root;
};

TEST_F(SourceBsbCopy, UpdatesFollowTheBasesAndHiddenOnesAreLeftOut)
{
    // The upper-case extension shows that case is ignored. The patch lies beneath the first
    // chart's folder and yet is listed last, because bases go before updates for the tree as a
    // whole, not folder by folder.
    const fs::path patch = Root() / "noaa_19347_Auau-Channel" / "updates" / "0019347_01_19_51_NTM_KAP.PTC";
    fs::create_directories(patch.parent_path());
    bsbtest::WritePatch(patch.string(), PatchFields("CHANNELS BETWEEN MOLOKAI"), 3, OneBlock());
    // One patch sits under a plain name in a hidden folder and the other is itself hidden. Neither
    // is listed, so the count is 2 bases + 1 update = 3.
    fs::create_directories(Root() / ".old");
    bsbtest::WritePatch((Root() / ".old" / "19347_01_19_50_NTM_KAP.ptc").string(), PatchFields("old"), 3, OneBlock());
    bsbtest::WritePatch((Root() / ".19347_01_19_49_NTM_KAP.ptc").string(), PatchFields("hidden"), 3, OneBlock());

    CSource_BSB source(RootText());
    CScanMonitor monitor;
    source.Scan(monitor);
    ASSERT_EQ(source.GetCount(), 3u);
    EXPECT_FALSE(source.GetSourceFile(0).isUpdate);
    EXPECT_FALSE(source.GetSourceFile(1).isUpdate);
    const CSource_BSB::CSourceFile& update = source.GetSourceFile(2);
    EXPECT_TRUE(update.isUpdate);
    EXPECT_EQ(update.path, Wide(patch));
    EXPECT_EQ(update.folder, Wide(patch.parent_path()) + L"/");
    EXPECT_EQ(update.name, L"CHANNELS BETWEEN MOLOKAI");
    EXPECT_EQ(update.editionDate.Value(), pvc::CDateTime::FromUtcFields(2014, 6, 1).Value());
    EXPECT_EQ(update.noticeDate.Value(), pvc::CDateTime::FromUtcFields(2015, 3, 15).Value());
    EXPECT_EQ(update.sourceEdition, 19);
    EXPECT_EQ(update.editionNumber, ras::CEditionNumber(19, 51));
    // Stays empty although the file name contains 19347: the scan does not derive a chart number
    // from a patch's name.
    EXPECT_TRUE(update.chartNumber.empty());
    EXPECT_TRUE(update.panelKeys.empty());
    EXPECT_EQ(monitor.shown.back().first, 100);
    EXPECT_EQ(monitor.shown.size(), 3u);
}

TEST_F(SourceBsbCopy, ChartNumbersAndMissingRecords)
{
    // Both the extension and the number are in lower case. The file is still found, and the number
    // comes out as A123 with the key BA123_A.
    WriteSourceText(Root() / "extra" / "a123.bsb", "VER/3.0\r\nCHT/NA=Lower case,NU=a123\r\nK01/NA=x,TY=BASE,FN=a.KAP\r\n");
    // Has neither a CHT nor a CED record. The file is still listed, with an empty number and name,
    // a null date and a default edition.
    WriteSourceText(Root() / "extra" / "b.bsb", "VER/3.0\r\nK01/NA=x,TY=BASE,FN=b.KAP\r\n");
    // The same chart number again, in another folder.
    fs::create_directories(Root() / "extra" / "again");
    fs::copy_file(Root() / "noaa_19347_Auau-Channel" / "19347.BSB", Root() / "extra" / "again" / "19347.bsb");

    CSource_BSB source(RootText());
    CScanMonitor monitor;
    source.Scan(monitor);
    // Collected in list order, so the comparison covers the order as well as duplicates: 19347
    // appears twice, first from extra/again and then from its own folder, and is not merged.
    std::vector<std::wstring> numbers, names;
    for (const auto& file : source.GetSourceFiles()) {
        numbers.push_back(file.chartNumber);
        names.push_back(file.name);
    }
    // The folder's own files before its sub-folder's.
    EXPECT_EQ(numbers, (std::vector<std::wstring>{L"A123", L"", L"19347", L"19347", L"19351"}));
    EXPECT_EQ(names[1], L"");
    EXPECT_EQ(source.GetSourceFile(0).panelKeys, (std::list<std::wstring>{L"BA123_A"}));
    EXPECT_TRUE(source.GetSourceFile(1).editionDate.IsNull());
    EXPECT_EQ(source.GetSourceFile(1).editionNumber, ras::CEditionNumber());
}

TEST(SourceBsb, UpdatesOnlyAndEmptyTrees)
{
    rastest::CTempFolder folder;
    const fs::path root = fs::path(folder.Path()) / "ptc";
    fs::create_directories(root / "a");
    // Written before the patch in the root, while the expected order is the other way round, so
    // the result cannot simply follow the order of creation.
    bsbtest::WritePatch((root / "a" / "18751_01_03_02_NTM_KAP.ptc").string(), PatchFields("one"), 3, OneBlock());
    bsbtest::WritePatch((root / "18751_01_03_01_NTM_KAP.ptc").string(), PatchFields("two"), 3, OneBlock());
    CSource_BSB source(Wide(root));
    EXPECT_TRUE(source.HasFiles());
    CScanMonitor monitor;
    source.Scan(monitor);
    ASSERT_EQ(source.GetCount(), 2u);
    EXPECT_EQ(source.GetSourceFile(0).name, L"two");
    EXPECT_EQ(source.GetSourceFile(1).name, L"one");
    EXPECT_TRUE(source.GetSourceFile(0).isUpdate && source.GetSourceFile(1).isUpdate);

    // Only hidden or unrelated files: nothing to import.
    const fs::path empty = fs::path(folder.Path()) / "empty";
    // Three ways to be left out: an unrelated extension, a hidden file, and a plain file inside a
    // hidden folder.
    WriteSourceText(empty / "readme.txt", "x");
    WriteSourceText(empty / ".hidden.bsb", "CHT/NU=1\r\n");
    WriteSourceText(empty / ".sub" / "1.bsb", "CHT/NU=1\r\n");
    CSource_BSB nothing(Wide(empty));
    EXPECT_FALSE(nothing.HasFiles());
    // Scanning a tree without files is allowed and leaves the list empty.
    nothing.Scan(monitor);
    EXPECT_EQ(nothing.GetCount(), 0u);
}

TEST_F(SourceBsbCopy, FailuresEndTheScanAndKeepWhatWasRead)
{
    const fs::path updates = Root() / "updates";
    fs::create_directories(updates);
    // The prefixes a, b and c fix the reading order. The scan lists this patch, throws on the
    // second and never reaches the third, so the count is 2 bases + 1 update = 3.
    bsbtest::WritePatch((updates / "a_01_03_01_NTM_KAP.ptc").string(), PatchFields("good"), 3, OneBlock());
    auto bad = PatchFields("bad");
    // This extra header record is what makes the scan throw the invalid argument exception.
    bad.extra.push_back("TL0001/1,2,3");
    bsbtest::WritePatch((updates / "b_01_03_02_NTM_KAP.ptc").string(), bad, 3, {});
    bsbtest::WritePatch((updates / "c_01_03_03_NTM_KAP.ptc").string(), PatchFields("after"), 3, OneBlock());
    {
        CSource_BSB source(RootText());
        CScanMonitor monitor;
        EXPECT_THROW(source.Scan(monitor), plat::mfc::CInvalidArgException);
        ASSERT_EQ(source.GetCount(), 3u);
        EXPECT_EQ(source.GetSourceFile(2).name, L"good");
    }

    // A documentation file that cannot be opened: the framework's file
    // exception, after the bases before it.
    fs::remove_all(updates);
    // The link has a target that does not exist, so its name turns up in the folder but opening it
    // fails. Both real bases come before it and stay in the list.
    fs::create_symlink(Root() / "missing.BSB", Root() / "noaa_19351_Molokai-Lanai-Channel" / "broken.bsb");
    CSource_BSB source(RootText());
    CScanMonitor monitor;
    try {
        source.Scan(monitor);
        // Reached only if Scan returns normally, which the catch block alone would not notice.
        ADD_FAILURE() << "no failure";
    } catch (const plat::mfc::CFileException& e) {
        EXPECT_EQ(e.m_cause, plat::mfc::CFileException::fileNotFound);
    }
    EXPECT_EQ(source.GetCount(), 2u);
}

TEST_F(SourceBsbCopy, CancelAndAbort)
{
    bsbtest::WritePatch((Root() / "19347_01_19_51_NTM_KAP.ptc").string(), PatchFields("x"), 3, OneBlock());
    {
        // A pending request ends the scan at the first step.
        CSource_BSB source(RootText());
        CScanMonitor monitor;
        // The request is already pending when the scan starts, but it is noticed at the progress
        // step, after the first file has been added. That is why the count is 1 and not 0.
        monitor.RequestCancel();
        EXPECT_THROW(source.Scan(monitor), env::CExceptionCancel);
        EXPECT_EQ(source.GetCount(), 1u);
    }
    {
        // An aborted batch ends the scan quietly.
        CSource_BSB source(RootText());
        CScanMonitor monitor;
        // Puts the monitor in the aborted state before the scan. Unlike a pending cancel, this
        // makes Scan return without an exception and without reading a file, so the count is 0.
        monitor.HandleException(env::CExceptionUser(L"earlier failure", L"", L"SourceBsbTest", 1), false);
        ASSERT_TRUE(monitor.IsAborted());
        source.Scan(monitor);
        EXPECT_EQ(source.GetCount(), 0u);
    }
}

} // namespace
