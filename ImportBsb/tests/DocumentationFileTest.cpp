/*
 * Feeds .BSB documentation files to ras::CDocumentationFile and compares the parsed names,
 * editions, version and panel lists with expected values. Real charts come from the shared sample
 * data, while edge cases are short texts written to a temporary folder and opened again, so that
 * an expected value can be traced to a record in the same test. The static number parsers and the
 * two file name helpers are also called directly.
 */
#include "bsb/DocumentationFile.h"

#include "RasTestSupport.h"

#include <plat/Text.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

const std::string kDocBsbData = std::string(QV_SHARED_DATA) + "/bsb/";

// Binary mode keeps the line ends exactly as given, so the rows can mix \r\n and \n. The stream
// closes on return, which means the text is complete on disk before a reader opens it.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TEST(DocumentationFile, SampleCharts)
{
    struct SRow {
        const char* path;
        const wchar_t* name;
        const wchar_t* number;
        int year, month, day;
        int32_t sourceEdition;
        const wchar_t* notice;
        std::list<std::wstring> keys;
    } rows[] = {
        {"noaa_19347_Auau-Channel/19347.BSB", L"CHANNELS BETWEEN MOLOKAI", L"19347", 2014, 6, 1, 19, L"19.50",
         {L"B19347_A", L"B19347_B"}},
        {"noaa_19351_Molokai-Lanai-Channel/19351.BSB", L"CHANNELS BETWEEN OAHU MOLOKAI & LANAI", L"19351", 2011, 9,
         1, 11, L"11.91", {L"B19351_A", L"B19351_B"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        ras::CDocumentationFile file(plat::text::FromUtf8(kDocBsbData + row.path));
        std::wstring name, number;
        file.GetChartNameAndNumber(name, number);
        EXPECT_EQ(name, row.name);
        EXPECT_EQ(number, row.number);
        pvc::CDateTime edited;
        ASSERT_TRUE(file.GetEditionDate(edited));
        EXPECT_EQ(edited.Value(), pvc::CDateTime::FromUtcFields(row.year, row.month, row.day).Value());
        EXPECT_EQ(file.GetSourceEdition(), row.sourceEdition);
        EXPECT_EQ(file.GetNoticeEdition().ToText(), row.notice);
        // Versions are held in hundredths: 3.0 becomes 300, as the ParseVersion rows further down
        // show.
        EXPECT_EQ(file.GetVersion(), 300);
        std::vector<ras::KappType> types;
        file.GetPanelTypes(types);
        EXPECT_EQ(types, (std::vector<ras::KappType>{ras::KappType::Base, ras::KappType::Inset}));
        std::list<std::wstring> keys;
        file.GetPanelKeys(keys);
        EXPECT_EQ(keys, row.keys);
        pvc::CDateTime created;
        EXPECT_TRUE(file.GetCreationTime(created));
    }
}

TEST(DocumentationFile, PanelsKindsAndKeysStayAligned)
{
    rastest::CTempFolder folder;
    struct SRow {
        std::string records;
        std::vector<ras::KappType> types;
        std::vector<std::wstring> files;
        // Can be shorter than types and files. A GRAPHIC panel, or one without TY, gets no key but
        // still uses up its letter: in the first row K02 takes B, so K03 becomes B18400_C.
        std::list<std::wstring> keys;
    } rows[] = {
        {"CHT/NA=Harbour,NU=18400\r\nK01/NA=Harbour,TY=BASE,FN=18400_1.KAP\r\nK02/TY=GRAPHIC,FN=18400_2.KAP\r\n"
         "K03/NA=Inset A,TY=Inset,FN=18400_3.KAP\r\n",
         {ras::KappType::Base, ras::KappType::Graphic, ras::KappType::Inset},
         {L"18400_1.KAP", L"18400_2.KAP", L"18400_3.KAP"},
         {L"B18400_A", L"B18400_C"}},
        // No TY: kind 9 and no key; no FN: an empty file in its place.
        {"CHT/NU=18400\nK01/FN=a.KAP\nK02/TY=PLAN\n", {ras::KappType::Unknown, ras::KappType::Plan}, {L"a.KAP", L""},
         {L"B18400_B"}},
        // The file title of the chart number.
        {"CHT/NU=18400.1\nK01/TY=BASE,FN=x.KAP\n", {ras::KappType::Base}, {L"x.KAP"}, {L"B18400_A"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.records);
        // Each row replaces the file of the row before, because the stream truncates it on
        // opening. The earlier reader is out of scope by then.
        WriteText(folder.Utf8("18400.BSB"), row.records);
        ras::CDocumentationFile file(folder.Wide("18400.BSB"));
        std::vector<ras::KappType> types;
        file.GetPanelTypes(types);
        EXPECT_EQ(types, row.types);
        std::vector<std::wstring> files;
        file.GetPanelFiles(files);
        EXPECT_EQ(files, row.files);
        std::list<std::wstring> keys;
        file.GetPanelKeys(keys);
        EXPECT_EQ(keys, row.keys);
        EXPECT_EQ(file.GetVersion(), 0) << "no VER record";
        // These rows have no NTM record either; the result is edition 0 without a minor part, not
        // an exception.
        EXPECT_FALSE(file.GetNoticeEdition().HasMinor());
        EXPECT_EQ(file.GetNoticeEdition().GetMajor(), 0);
    }

    // The 27th panel is lettered "BA".
    std::string many = "CHT/NU=5\n";
    for (int i = 1; i <= 27; ++i)
        many += (i < 10 ? "K0" : "K") + std::to_string(i) + "/TY=BASE\n";
    WriteText(folder.Utf8("5.BSB"), many);
    ras::CDocumentationFile file(folder.Wide("5.BSB"));
    std::list<std::wstring> keys;
    file.GetPanelKeys(keys);
    ASSERT_EQ(keys.size(), 27u);
    // The letters work as base 26 digits with A as zero. Panel 27 has index 26, which is 1 * 26 +
    // 0, so B is followed by A; panel 26 is still the single letter Z.
    EXPECT_EQ(keys.back(), L"B5_BA");
}

TEST(DocumentationFile, EditionsAndVersions)
{
    rastest::CTempFolder folder;
    // The order of the records does not matter here, and VER carries a bare value without a tag.
    // The ED date is written month first, so 02/30/2011 is 30 February.
    WriteText(folder.Utf8("e.BSB"), "NTM/NE=12.3,ND=1/1/2000\nVER/1.1\nCED/SE=007,ED=02/30/2011\n");
    ras::CDocumentationFile file(folder.Wide("e.BSB"));
    EXPECT_EQ(file.GetNoticeEdition().GetMajor(), 12);
    EXPECT_EQ(file.GetNoticeEdition().GetMinor(), 3);
    EXPECT_EQ(file.GetVersion(), 110);
    EXPECT_EQ(file.GetSourceEdition(), 7);
    pvc::CDateTime date;
    EXPECT_FALSE(file.GetEditionDate(date)) << "30 February does not exist";

    // The whole text has to be a number that fits 32 bits, in decimal or in hex with 0x (0x1A is
    // 16 + 10 = 26). A trailing letter or an overflow gives 0, so a result of 0 can mean either a
    // real zero or unreadable text.
    const std::pair<const wchar_t*, int32_t> editions[] = {
        {L"007", 7}, {L"0x1A", 26}, {L"12a", 0}, {L"", 0}, {L"000", 0}, {L"-5", -5}, {L"20090401", 20090401},
        {L"99999999999", 0}};
    for (const auto& [text, value] : editions)
        EXPECT_EQ(ras::CDocumentationFile::ParseSourceEdition(text), value) << text;
    // More lenient than the source edition: the leading number counts and the rest is ignored, so
    // "3.07,junk" still gives 307.
    const std::pair<const wchar_t*, int32_t> versions[] = {
        {L"3.0", 300}, {L"2.0", 200}, {L"1.1", 110}, {L"", 0}, {L"x", 0}, {L"3.07,junk", 307}};
    for (const auto& [text, value] : versions)
        EXPECT_EQ(ras::CDocumentationFile::ParseVersion(text), value) << text;
}

TEST(DocumentationFile, FileHeldForWritingCannotBeOpened)
{
    rastest::CTempFolder folder;
    WriteText(folder.Utf8("w.BSB"), "VER/3.0\n");
    // The writer itself denies nothing to others, so the refusal has to come from the way the
    // reader opens the file. It must stay open until the first check is done.
    plat::fs::CFile writer(folder.Utf8("w.BSB"), plat::fs::Access::Write, plat::fs::Share::DenyNone);
    EXPECT_THROW(ras::CDocumentationFile(folder.Wide("w.BSB")), plat::fs::CFileError);
    EXPECT_THROW(ras::CDocumentationFile(folder.Wide("absent.BSB")), plat::fs::CFileError);
}

TEST(DocumentationFile, UnsafeNamesAndCaseInsensitiveLookUp)
{
    for (const wchar_t* bad : {L"../x", L"..", L"a/b", L"a\\b", L"c:x", L"a\x01", L""})
        EXPECT_FALSE(ras::IsSafeBsbFileName(bad)) << bad;
    EXPECT_TRUE(ras::IsSafeBsbFileName(L"18400.1"));
    const std::wstring folder = plat::text::FromUtf8(kDocBsbData + "noaa_19347_Auau-Channel/");
    EXPECT_EQ(ras::FindFileIgnoringCase(folder, L"19347.bsb"), folder + L"19347.BSB");
    // Without a match the requested spelling comes back joined to the folder, so a result is no
    // proof that the file exists.
    EXPECT_EQ(ras::FindFileIgnoringCase(folder, L"nothing.bsb"), folder + L"nothing.bsb");
}

} // namespace
