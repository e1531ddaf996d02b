/*
 * Checks how chart files are copied into a container and how charts map to group folders and valid
 * names. The fixture sets up a source folder with three files of one stem and an empty working
 * folder. Tests copy from one to the other, then judge the result by the container's entries, its
 * raw bytes and the listing of the working folder. Failing copies are also judged by the exception
 * and by the context trail that the throwing call leaves on the thread.
 */
#include <ras/HcrfFiles.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/File.h>
#include <plat/MfcException.h>
#include <qvx/ProgressMonitor.h>
#include <qvtest/ras/MinimalChart.h>

#include "RasTestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(HcrfFiles, ChartGroupFoldersAndChartNames)
{
    // The rows show digits being gathered across letters and brackets: L(D1)1234567 yields
    // 11234567 and so folder 112. Short numbers are filled with zeros on the left, so 2182 gives
    // 021 and 7 gives 000, the same folder as a name without digits.
    const struct {
        const wchar_t* name;
        const wchar_t* group;
    } groups[] = {
        {L"2182A", L"021/"}, {L"12345678", L"123/"}, {L"7", L"000/"}, {L"ABC", L"000/"},
        {L"", L"000/"},      {L"L(D1)1234567", L"112/"},
    };
    for (const auto& row : groups)
        EXPECT_EQ(hcrf::GetChartGroupFolder(row.name), row.group) << row.name;

    for (const wchar_t* good : {L"2182A", L"L(D1)", L"5011 X", L"...x", L"x..", L"A.B"})
        EXPECT_TRUE(hcrf::IsValidChartName(good)) << good;
    // The last row needs its explicit length of 3. Without it the string would end at the embedded
    // null and become the valid name "a".
    for (const std::wstring& bad : {std::wstring(L""), std::wstring(L"."), std::wstring(L".."), std::wstring(L"../x"),
                                   std::wstring(L"a/b"), std::wstring(L"a\\b"), std::wstring(L"C:x"),
                                   std::wstring(L"a\tb"), std::wstring(L"a\x7F"), std::wstring(L"a\x81"),
                                   std::wstring(L"a\0b", 3)})
        EXPECT_FALSE(hcrf::IsValidChartName(bad)) << plat::text::ToUtf8(bad);
}

// Three chart files on a "CD" and a working folder beside it.
class CopyToContainer : public ::testing::Test {
protected:
    CopyToContainer()
    {
        // Both folders must exist before Source writes into one of them and a copy writes into the
        // other.
        fs::create_directories(m_temp.Utf8("cd"));
        fs::create_directories(m_temp.Utf8("working"));
        Source("2182A.CHR", rastest::PatternBytes(70000, 3));
        Source("2182A.HDR", {'H', 'D', 'R'});
        // An empty file, so that a copy of zero bytes must still produce an entry.
        Source("2182A.P01", {});
        m_files = {m_temp.Wide("cd/2182A.CHR"), m_temp.Wide("cd/2182A.HDR"), m_temp.Wide("cd/2182A.P01")};
    }

    void Source(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        rastest::WriteAllBytes(m_temp.Utf8("cd/" + name), bytes);
    }
    std::wstring Working() const { return m_temp.Wide("working/"); }
    std::wstring Container() const { return m_temp.Wide("working/2182A.ras"); }
    std::vector<std::string> WorkingFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_temp.Utf8("working")))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no specified order, so the names are sorted to make comparisons
        // with a fixed list stable.
        std::sort(names.begin(), names.end());
        return names;
    }

    rastest::CTempFolder m_temp;
    std::vector<std::wstring> m_files;
    qvx::CProgressMonitor m_monitor;
};

TEST_F(CopyToContainer, CreatesThenReplacesTheEntries)
{
    // The result tells whether a container was there before: false for this first copy, true for
    // the repeated one below.
    EXPECT_FALSE(hcrf::CopyFilesToArcMultifile(m_monitor, m_files, Working())) << "no container before";
    // A path such as 2182A.chr names an entry, not a file on disk: the stem selects 2182A.ras and
    // the extension becomes the entry's key, in lower case here although the source is 2182A.CHR.
    auto entries = rastest::ContainerEntries(m_temp.Wide("working/2182A.chr"));
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[L"chr"], rastest::PatternBytes(70000, 3)) << "more than two buffers";
    EXPECT_EQ(entries[L"hdr"], (std::vector<uint8_t> {'H', 'D', 'R'}));
    EXPECT_TRUE(entries[L"p01"].empty());

    // Only this file changes. A count that stays at 3 shows that entries are replaced rather than
    // added a second time.
    Source("2182A.HDR", {'N', 'E', 'W', '!'});
    EXPECT_TRUE(hcrf::CopyFilesToArcMultifile(m_monitor, m_files, Working()));
    entries = rastest::ContainerEntries(m_temp.Wide("working/2182A.chr"));
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[L"hdr"], (std::vector<uint8_t> {'N', 'E', 'W', '!'}));
    EXPECT_EQ(entries[L"chr"], rastest::PatternBytes(70000, 3));
    EXPECT_EQ(WorkingFiles(), std::vector<std::string> {"2182A.ras"}) << "the backup is removed";

    // The container exists at this point, so false here comes from the empty list.
    EXPECT_FALSE(hcrf::CopyFilesToArcMultifile(m_monitor, {}, Working())) << "nothing to copy";
}

TEST_F(CopyToContainer, AFailedCopyLeavesTheContainerAsItWas)
{
    rastest::PutContainerEntry(m_temp.Wide("working/2182A.chr"), {1, 2, 3});
    // This entry has no counterpart among the copied files, so the comparison of bytes also covers
    // content the copy would not have touched.
    rastest::PutContainerEntry(m_temp.Wide("working/2182A.snarcs"), {9});
    const std::vector<uint8_t> before = rastest::ReadAllBytes(plat::text::ToUtf8(Container()));

    // Removing the second file rather than the first lets the copy of 2182A.CHR come before the
    // failure, so there is a change to undo.
    fs::remove(m_temp.Utf8("cd/2182A.HDR"));
    // The trail belongs to the thread, and the exact size checked below holds only if it starts
    // empty.
    env::ThreadContextTrail().clear();
    try {
        hcrf::CopyFilesToArcMultifile(m_monitor, m_files, Working());
        ADD_FAILURE() << "copied without its second file";
    } catch (const plat::mfc::CFileException& e) {
        EXPECT_EQ(e.m_cause, plat::mfc::CFileException::fileNotFound);
    }
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    ASSERT_EQ(trail.size(), 2u);
    // The innermost step comes first in the trail: the single file that failed, then the
    // surrounding step that made the backup.
    EXPECT_EQ(trail[0].description, L"Copying " + m_files[1] + L" => " + Working() + L"2182A.HDR");
    EXPECT_EQ(trail[1].description, L"Copying files to temporary file");
    EXPECT_NE(trail[1].value.find(L"/working/sn_"), std::wstring::npos) << "the backup's path";
    EXPECT_EQ(rastest::ReadAllBytes(plat::text::ToUtf8(Container())), before) << "byte for byte";
    EXPECT_EQ(WorkingFiles(), std::vector<std::string> {"2182A.ras"}) << "no backup behind";

    // The same failure without a container before: none after.
    fs::remove(m_temp.Utf8("working/2182A.ras"));
    EXPECT_THROW(hcrf::CopyFilesToArcMultifile(m_monitor, m_files, Working()), plat::mfc::CFileException);
    EXPECT_TRUE(WorkingFiles().empty());
    env::ThreadContextTrail().clear();
}

TEST_F(CopyToContainer, ACancelBetweenFilesRestoresTheContainer)
{
    rastest::PutContainerEntry(m_temp.Wide("working/2182A.chr"), {1, 2, 3});
    const std::vector<uint8_t> before = rastest::ReadAllBytes(plat::text::ToUtf8(Container()));
    m_monitor.Start(3, L"copy");
    // The cancel is already pending when the copy is called, and it surfaces as an exception
    // instead of a return value.
    m_monitor.RequestCancel();
    EXPECT_THROW(hcrf::CopyFilesToArcMultifile(m_monitor, m_files, Working()), env::CExceptionCancel);
    EXPECT_EQ(rastest::ReadAllBytes(plat::text::ToUtf8(Container())), before);
    EXPECT_EQ(WorkingFiles(), std::vector<std::string> {"2182A.ras"});
    env::ThreadContextTrail().clear();

    // Destinations in two containers: no backup, so no cancel either.
    Source("5011.HDR", {'5'});
    m_monitor.Start(3, L"copy");
    m_monitor.RequestCancel();
    // The stems 2182A and 5011 lead to two containers. The result is true although only 2182A.ras
    // existed before the call.
    EXPECT_TRUE(hcrf::CopyFilesToArcMultifile(m_monitor, {m_files[0], m_temp.Wide("cd/5011.HDR")}, Working()));
    EXPECT_EQ(rastest::ContainerEntryBytes(m_temp.Wide("working/2182A.chr")), rastest::PatternBytes(70000, 3));
    EXPECT_EQ(rastest::ContainerEntryBytes(m_temp.Wide("working/5011.hdr")), std::vector<uint8_t> {'5'});
}

TEST_F(CopyToContainer, AReadOnlyContainerIsRefusedBeforeAnythingChanges)
{
    rastest::PutContainerEntry(m_temp.Wide("working/2182A.chr"), {1, 2, 3});
    const std::vector<uint8_t> before = rastest::ReadAllBytes(plat::text::ToUtf8(Container()));
    plat::fs::SetReadOnly(plat::text::ToUtf8(Container()), true);
    try {
        hcrf::CopyFilesToArcMultifile(m_monitor, m_files, Working());
        ADD_FAILURE() << "wrote a read-only container";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Destination file is Read-Only");
        EXPECT_EQ(e.GetDetail(), L"");
        EXPECT_EQ(e.GetSourceFile(), L"HCRF");
    }
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    // A single trail entry, from the check of the original file, shows that the refusal comes
    // before the backup and copy steps seen in the failed copy above.
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_EQ(trail[0].description, L"Checking for original file");
    EXPECT_EQ(trail[0].value, Container());
    EXPECT_EQ(rastest::ReadAllBytes(plat::text::ToUtf8(Container())), before);
    EXPECT_EQ(WorkingFiles(), std::vector<std::string> {"2182A.ras"});
}

TEST_F(CopyToContainer, CopyManyFilesAndCopyStream)
{
    std::vector<char> buffer(hcrf::kCopyBufferSize);
    const std::vector<std::wstring> destinations = {m_temp.Wide("working/A.chr"), m_temp.Wide("working/B.hdr")};
    // Three sources against two destinations are refused before the first pair is copied, so the
    // working folder stays empty.
    EXPECT_THROW(hcrf::CopyManyFiles(m_monitor, m_files, destinations, buffer, false), env::CExceptionUser)
        << "lists of two lengths";
    EXPECT_TRUE(WorkingFiles().empty());

    m_monitor.Start(2, L"copy");
    hcrf::CopyManyFiles(m_monitor, {m_files[0], m_files[1]}, destinations, buffer, true);
    EXPECT_EQ(rastest::ContainerEntryBytes(destinations[0]), rastest::PatternBytes(70000, 3));
    EXPECT_EQ(rastest::ContainerEntryBytes(destinations[1]), (std::vector<uint8_t> {'H', 'D', 'R'}));

    plat::fs::CFile source(m_temp.Utf8("cd/2182A.CHR"), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
    plat::mfc::CMemoryArchiveStream out;
    // The result is the number of bytes copied. The buffer is the caller's and serves again here
    // after the earlier calls.
    EXPECT_EQ(hcrf::CopyStream(out, source, buffer), 70000u);
    EXPECT_EQ(std::vector<uint8_t>(out.Bytes().begin(), out.Bytes().end()), rastest::PatternBytes(70000, 3));
}

} // namespace
