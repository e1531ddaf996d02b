#include "arcs/GeneralNotices_ARCS.h"
#include "arcs/Source_ARCS.h"
#include "cdgen/ArcsCd.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Archive.h>
#include <plat/MfcException.h>
#include <ras/GeneralNoticesToMariners.h>
#include <ras/RencState.h>

#include <RencStoreFixture.h>

namespace {

using arcstest::Day;
using Notices = std::map<pvc::CNoticesToMarinersNumber, std::wstring>;

// Update CDs of a series with general notices, beside a store.
class GeneralNoticesArcsTest : public rastest::CRencStoreFixture {
protected:
    // An Update CD of the country's series dated 7 June 2018 with the
    // general notice files given (name -> bytes); none: no "GENERAL/".
    std::unique_ptr<CSource_ARCS> Cd(const std::string& country,
                                     const std::map<std::string, std::string>& notices = {})
    {
        arcstest::SCd cd;
        cd.country = country;
        cd.marker = "HCRF_B";
        cd.name = "WK23_18";
        cd.date = "20180607";
        const arcstest::SLayout layout = arcstest::WriteCd(cd, m_folder.Path() + "cd" + std::to_string(++m_cds));
        for (const auto& [name, bytes] : notices)
            arcstest::WriteNoticeFile(layout, "GENERAL/" + name, bytes);
        return std::make_unique<CSource_ARCS>(file::CFolderName(plat::text::FromUtf8(layout.root)));
    }
    std::wstring Store() const { return m_store.RootFolder().AsString(); }
    std::wstring Admiralty() const { return Store() + L"admiralty.gnm"; }
    void WriteStored(const pvc::CDateTime& date)
    {
        ras::CGeneralNoticesToMariners stored;
        stored.m_date = date;
        stored.m_notices = {{{2017, 1}, L"stored"}};
        stored.Save(Admiralty());
    }
    std::set<std::string> StoreFiles() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path() + "store"))
            names.insert(entry.path().filename().string());
        return names;
    }

    int m_cds = 0;
};

TEST_F(GeneralNoticesArcsTest, FileNamesBySeries)
{
    const struct {
        const char* country;
        const wchar_t* file;
    } rows[] = {{"GB", L"admiralty.gnm"}, {"AU", L"australian.gnm"}, {"NZ", L"newzealand.gnm"}, {"JP", L""}};
    for (const auto& row : rows) {
        const auto cd = Cd(row.country, {{"18_00001.TXT", "notice"}});
        const CGeneralNotices_ARCS notices(*cd, Store());
        EXPECT_EQ(notices.GetFileName(), Store() + row.file) << row.country;
        // A series without general notices: never newer, nothing written.
        EXPECT_EQ(notices.IsNewer(), *row.file != 0) << row.country;
        const auto before = StoreFiles();
        notices.Copy();
        EXPECT_EQ(StoreFiles().size(), before.size() + (*row.file ? 1 : 0)) << row.country;
    }
}

TEST_F(GeneralNoticesArcsTest, IsNewerAgainstTheStoredDate)
{
    const auto cd = Cd("GB");
    const CGeneralNotices_ARCS notices(*cd, Store());
    EXPECT_TRUE(notices.IsNewer()) << "no file";
    rastest::WriteAllBytes(plat::text::ToUtf8(Admiralty()), {1, 2, 3});
    EXPECT_TRUE(notices.IsNewer()) << "a damaged file";
    const struct {
        pvc::CDateTime stored;
        bool newer;
    } rows[] = {
        {Day(2018, 6, 6), true},          // a whole day older
        {Day(2018, 6, 6) + 0.01, false},  // less than a day older: the same issue
        {Day(2018, 6, 7), false},
        {Day(2018, 6, 14), false},
        {pvc::CDateTime(), true},         // no date
    };
    for (const auto& row : rows) {
        WriteStored(row.stored);
        EXPECT_EQ(notices.IsNewer(), row.newer) << row.stored.ToDebugText();
    }
    EXPECT_TRUE(env::ThreadContextTrail().empty()) << "the damaged file's failure ends in IsNewer";
}

TEST_F(GeneralNoticesArcsTest, CopyWritesTheCdsNoticesForTheSdk)
{
    const auto cd = Cd("GB", {{"17_00123.TXT", "Wreck 51\xF8" "02'N\xF9"},
                              {"98_00004.TXT", "Buoyage \"IALA\""},
                              {"README.DOC", "not a notice"}});
    WriteStored(Day(2018, 5, 31));
    const CGeneralNotices_ARCS notices(*cd, Store());
    ASSERT_TRUE(notices.IsNewer());
    notices.Copy();
    EXPECT_FALSE(notices.IsNewer());

    const Notices expected = {{{1998, 4}, L"Buoyage \"IALA\""}, {{2017, 123}, L"Wreck 51\u00B002'N."}};
    const ras::CGeneralNoticesToMariners read(Admiralty());
    EXPECT_EQ(read.m_date, Day(2018, 6, 7));
    EXPECT_EQ(read.m_notices, expected) << "the stored notice is gone";
    // As the SDK's store state gives them.
    ras::CRencState state(m_store);
    const auto held = state.GeneralNoticesToMariners(ras::CNativeFormat::ARCS);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->m_date, Day(2018, 6, 7));
    EXPECT_EQ(held->m_notices, expected);

    // An Update CD without general notices.
    const auto empty = Cd("GB");
    CGeneralNotices_ARCS(*empty, Store()).Copy();
    const ras::CGeneralNoticesToMariners none(Admiralty());
    EXPECT_EQ(none.m_date, Day(2018, 6, 7));
    EXPECT_TRUE(none.m_notices.empty());
}

TEST_F(GeneralNoticesArcsTest, NoticeNumbersFromFileNames)
{
    const struct {
        const wchar_t* name;
        pvc::CNoticesToMarinersNumber number;
    } rows[] = {
        {L"17_00123.TXT", {2017, 123}}, {L"98_00004.TXT", {1998, 4}}, {L"49_99999.TXT", {2049, 99999}},
        {L"50_00000.TXT", {1950, 0}},   {L"00_00010.txt", {2000, 10}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CGeneralNotices_ARCS::NoticeNumberOfFileName(row.name), row.number) << plat::text::ToUtf8(row.name);
}

// A notice that cannot be read fails the copy before the file is touched.
TEST_F(GeneralNoticesArcsTest, AFailedCopyKeepsThePreviousNotices)
{
    const auto cd = Cd("GB", {{"18_00001.TXT", "one"}, {"18_00002.TXT", "two"}});
    WriteStored(Day(2018, 5, 31));
    const auto before = rastest::ReadAllBytes(plat::text::ToUtf8(Admiralty()));
    const auto files = StoreFiles();
    const CGeneralNotices_ARCS notices(*cd, Store(), [](const std::wstring& path, const pvc::CNoticesToMarinersNumber& n) {
        if (n.number == 2)
            throw env::CExceptionUser(L"Unable to open file", path, L"FileMapping.cpp", 40);
        return std::make_pair(n, std::wstring(L"text"));
    });
    EXPECT_EQ(rastest::FailureOf([&] { notices.Copy(); }).first, L"Unable to open file");
    EXPECT_EQ(rastest::ReadAllBytes(plat::text::ToUtf8(Admiralty())), before);
    EXPECT_EQ(StoreFiles(), files) << "no temporary file left";
    env::ThreadContextTrail().clear();
}

// One file of each older form through the SDK's file reader.
TEST_F(GeneralNoticesArcsTest, StoredFilesOfTheOlderNoticeForms)
{
    const auto write = [this](const std::function<void(plat::mfc::CArchive&)>& notice) {
        plat::mfc::CMemoryArchiveStream stream;
        plat::mfc::CArchive ar(stream, plat::mfc::CArchive::store);
        ar << Day(2018, 6, 7).Value() << uint32_t(1);
        notice(ar);
        ar.Close();
        rastest::WriteAllBytes(plat::text::ToUtf8(Admiralty()), stream.Bytes());
    };
    write([](plat::mfc::CArchive& ar) {
        ar.WriteString(L"2008/01234");
        ar.WriteString(L"Buoy moved");
    });
    EXPECT_EQ(ras::CGeneralNoticesToMariners(Admiralty()).m_notices, (Notices {{{2008, 1234}, L"Buoy moved"}}));

    write([](plat::mfc::CArchive& ar) {
        ar.WriteString(L"S");
        ar << int32_t(2) << int32_t(2018) << int32_t(1);
        ar.WriteString(L"text");
    });
    int cause = -1;
    try {
        ras::CGeneralNoticesToMariners read(Admiralty());
    } catch (const plat::mfc::CArchiveException& e) {
        cause = e.m_cause;
    }
    EXPECT_EQ(cause, plat::mfc::CArchiveException::badSchema);
    const auto cd = Cd("GB");
    EXPECT_TRUE(CGeneralNotices_ARCS(*cd, Store()).IsNewer()) << "a file of a later form is replaced";
}

} // namespace
