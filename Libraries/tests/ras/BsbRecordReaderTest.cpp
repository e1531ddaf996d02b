#include <ras/BsbHeaderField.h>
#include <ras/BsbRecordReader.h>
#include <ras/EditionNumber.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

std::wstring FieldOf(const std::string& header, const wchar_t* keyword, const wchar_t* field)
{
    ras::CBsbRecordReader reader(header.data(), header.size(), keyword, 3);
    std::wstring value;
    if (!reader.FindNext() || !reader.FindField(value, field))
        return L"<none>";
    return value;
}

TEST(BsbRecordReader, SubFieldValues)
{
    struct Row {
        const char* header;
        const wchar_t* keyword;
        const wchar_t* field;
        const wchar_t* value;
        const char* why;
    };
    const Row rows[] = {
        {"KNP/SC=80000,GD=NAD83\n    PR=MERCATOR,PP=37.0\n", L"KNP", L"GD", L"NAD83", "a continuation line ends the value"},
        {"KNP/SC=80000,GD=NAD83\n    PR=MERCATOR,PP=37.0\n", L"KNP", L"PR", L"MERCATOR", ""},
        {"KNP/SC=80000,GD=NAD83\n    PR=MERCATOR,PP=37.0\n", L"KNP", L"PP", L"37.0", "last value runs to the end"},
        {"KNP/SC=1,SK=0.0\r\n    TA=90.0\r\n", L"KNP", L"SK", L"0.0", "CR removed"},
        {"BSB/NA=PORT OF LOS ANGELES, SAN PEDRO BAY,NU=18751\n", L"BSB", L"NA", L"PORT OF LOS ANGELES, SAN PEDRO BAY",
         "commas inside a value"},
        {"KNP/SC=1,GD=WGS84,\n    PR=X\n", L"KNP", L"GD", L"WGS84,", "trailing comma kept"},
        {"KNP/SC=1\n", L"KNP", L"GD", L"<none>", "no such sub-field"},
        {"KNPX/SC=5\nKNP/SC=6\n", L"KNP", L"SC", L"6", "KNPX is another keyword"},
        {"KN/SC=5\n!KNP/SC=4\n\nKNP/SC=7", L"KNP", L"SC", L"7", "short and comment lines skipped, no final LF"},
        {"KNP/SC=\n", L"KNP", L"SC", L"", "empty value"},
        {"VER/2\x1AKNP/SC=9\n", L"KNP", L"SC", L"9", "a SUB byte ends a line"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FieldOf(row.header, row.keyword, row.field), row.value) << row.why;
}

TEST(BsbRecordReader, RecordsOneAfterAnother)
{
    const std::string header = "K01/NA=One\nK02/NA=Two\nKNP\nK3/NA=x\n";
    ras::CBsbRecordReader panels(header.data(), header.size(), L"K", 3);
    std::wstring value;
    ASSERT_TRUE(panels.FindNext());
    ASSERT_TRUE(panels.FindField(value, L"NA"));
    EXPECT_EQ(value, L"One");
    ASSERT_TRUE(panels.FindNext());
    ASSERT_TRUE(panels.FindField(value, L"NA"));
    EXPECT_EQ(value, L"Two");
    ASSERT_TRUE(panels.FindNext());   // "KNP": a line of exactly the keyword length
    EXPECT_EQ(panels.GetRecord(), L"");
    EXPECT_FALSE(panels.FindNext());  // K3/ has its "/" at 2, not 3

    ras::CBsbRecordReader lines(header.data(), 5, L"K", 3);
    std::wstring line;
    EXPECT_TRUE(lines.ReadLine(line));
    EXPECT_EQ(line, L"K01/N");
    EXPECT_FALSE(lines.ReadLine(line));
}

std::string KapTextHeader(const std::string& relative)
{
    std::ifstream file(std::string(QV_SHARED_DATA) + "/" + relative, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t sub = bytes.find('\x1A');
    return sub == std::string::npos ? std::string() : bytes.substr(0, sub);
}

// Values as the files hold them (gdalinfo reports the same datum and
// notice edition in its metadata).
TEST(BsbHeaderField, RealKapHeaders)
{
    struct Row {
        const char* file;
        const wchar_t* notice;
        uint16_t major;
        uint16_t minor;
    };
    const Row rows[] = {
        {"bsb/noaa_19347_Auau-Channel/19347_2.KAP", L"19.50", 19, 50},
        {"bsb/noaa_19351_Molokai-Lanai-Channel/19351_2.KAP", L"11.91", 11, 91},
        {"bsb/linz_NZ61401/NZ61401.KAP", L"2014077", 0, 0},   // date-like, above 65535
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string header = KapTextHeader(row.file);
        ASSERT_FALSE(header.empty());
        const ras::CBsbHeaderField knp(header.data(), header.size(), L"KNP", L"GD");
        EXPECT_TRUE(knp.IsFound());
        EXPECT_EQ(knp.GetText(), L"WGS84");
        const ras::CBsbHeaderField knq(header.data(), header.size(), L"KNQ", L"GD");
        EXPECT_EQ(knq.GetText(), L"WGE");
        const ras::CBsbHeaderField ntm(header.data(), header.size(), L"NTM", L"NE");
        ASSERT_TRUE(ntm.IsFound());
        EXPECT_EQ(ntm.GetText(), row.notice);
        ras::CEditionNumber edition;
        edition.Parse(ntm.GetText());
        EXPECT_EQ(edition.GetMajor(), row.major);
        EXPECT_EQ(edition.GetMinor(), row.minor);
        const ras::CBsbHeaderField missing(header.data(), header.size(), L"KNP", L"QQ");
        EXPECT_FALSE(missing.IsFound());
        EXPECT_EQ(missing.GetText(), L"");
    }
}

} // namespace
