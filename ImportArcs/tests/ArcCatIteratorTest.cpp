/*
 * CDs made by the generator are written into a temporary folder and walked with CArcCatIterator.
 * One CD is compared field by field; the others carry odd pointer files or a damaged CHART.CAT. A
 * missing folder already fails in the constructor, while damage to a record shows when Next reads
 * it. The getters describe the chart that the latest successful Next reached.
 */
#include "arcs/ArcCatIterator.h"
#include "cdgen/ArcsCd.h"

#include <gtest/gtest.h>

#include <plat/MfcException.h>

#include <RasTestSupport.h>

namespace {

using arcstest::SCd;
using arcstest::Day;

// Returns the CD's root with its closing slash, which the iterator expects. A test that writes
// several CDs into one temp gives each its own name to keep the folders apart.
std::wstring Written(const SCd& cd, const rastest::CTempFolder& temp, const std::string& name = "cd")
{
    return plat::text::FromUtf8(arcstest::WriteCd(cd, temp.Path() + name).root);
}

TEST(ArcCatIterator, VisitsEveryChartOfAGeneratedCd)
{
    const rastest::CTempFolder temp;
    // The same expectations must hold for upper and lower case file names on the CD.
    for (const bool lower : {false, true}) {
        SCd cd = arcstest::ThreeChartCd();
        cd.lowerCaseNames = lower;
        CArcCatIterator it(Written(cd, temp, lower ? "lower" : "upper"));
        EXPECT_EQ(it.GetCount(), 3u);

        ASSERT_TRUE(it.Next());
        EXPECT_EQ(it.GetChartName(), L"2182A");
        EXPECT_EQ(it.GetCountry(), L"United Kingdom");
        EXPECT_EQ(it.GetIssueDate(), Day(2018, 3, 1));
        EXPECT_EQ(it.GetLatestCorrectionDate(), Day(2018, 4, 12));
        EXPECT_EQ(it.GetEditionDate(), Day(2017, 6, 1));
        EXPECT_EQ(it.GetNumberText(), L"2182A");
        EXPECT_EQ(it.GetTitle(), L"North Sea, Central Part");
        EXPECT_EQ(it.GetLatestNotice(), pvc::CNoticesToMarinersNumber(2018, 1234));
        EXPECT_EQ(it.GetCDName(), L"RC1");
        EXPECT_EQ(it.GetScale(), 750000);
        EXPECT_EQ(it.GetTPNotices(), (std::set<pvc::CNoticesToMarinersNumber> {{2017, 999}, {2018, 123}}));

        ASSERT_TRUE(it.Next());
        EXPECT_EQ(it.GetChartName(), L"5011");
        EXPECT_EQ(it.GetCountry(), L"Unknown") << "ZZ";
        EXPECT_TRUE(it.GetLatestCorrectionDate().IsNull()) << "never corrected";
        EXPECT_EQ(it.GetScale(), 0) << "blank scale";
        EXPECT_EQ(it.GetCDName(), L"UPDATE");
        EXPECT_TRUE(it.GetTPNotices().empty()) << "empty lists";

        ASSERT_TRUE(it.Next()) << "an extended record";
        EXPECT_EQ(it.GetChartName(), L"1267");
        EXPECT_EQ(it.GetTitle(), L"Falmouth to Plymouth");
        EXPECT_EQ(it.GetTPNotices(), (std::set<pvc::CNoticesToMarinersNumber> {{2018, 50}}))
            << "the lists read from behind the extension's mark";
        // The end is stable: a further Next after the last chart returns false again and does not
        // throw.
        EXPECT_FALSE(it.Next());
        EXPECT_FALSE(it.Next());
    }
}

TEST(ArcCatIterator, PointerFileLengthsOffsetsAndCountryCodes)
{
    const rastest::CTempFolder temp;
    SCd cd = arcstest::ThreeChartCd();
    cd.charts[0].country = "Q9";
    cd.charts[1].pointerOffset = "ABCDEFG"; // not a number: reads from 0
    cd.charts[1].number = "2182A";          // so the record found there is read
    // A pointer record takes 18 bytes: 8 of name, 7 of offset and the 3-byte mark. Three records
    // and this tail make 61 bytes, and 61 / 18 gives 3.
    cd.pointerTail = "9999999";
    CArcCatIterator it(Written(cd, temp));
    EXPECT_EQ(it.GetCount(), 3u) << "a 7-byte tail is no record";
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.GetCountry(), L"Q9") << "an unlisted code is itself";
    ASSERT_TRUE(it.Next());
    // The name comes from the pointer record, the title from the catalogue record its offset leads
    // to, so here the two belong to different charts.
    EXPECT_EQ(it.GetChartName(), L"5011");
    EXPECT_EQ(it.GetTitle(), L"North Sea, Central Part") << "the record at offset 0";
    ASSERT_TRUE(it.Next());
    EXPECT_FALSE(it.Next()) << "the tail is ignored";

    SCd empty;
    empty.charts = {};
    CArcCatIterator none(Written(empty, temp, "empty"));
    EXPECT_EQ(none.GetCount(), 0u);
    EXPECT_FALSE(none.Next());
}

TEST(ArcCatIterator, DamagedCataloguesThrow)
{
    const rastest::CTempFolder temp;
    // True only for a CFileException with the cause endOfFile. A Next that returns normally gives
    // false, and an exception of another type leaves the lambda and fails the test.
    const auto endOfFile = [](CArcCatIterator& it) {
        try {
            it.Next();
        } catch (const plat::mfc::CFileException& e) {
            return e.m_cause == plat::mfc::CFileException::endOfFile;
        }
        return false;
    };
    struct Case {
        const char* what;
        std::function<void(std::string&)> patch;
    };
    // The cuts follow the layout: a record has 196 bytes, a vertex 17, a panel pointer 9 and a
    // notice 9. The second case thus keeps two of three vertices and one byte of the third. All
    // cuts hit the first chart, so a single Next meets them.
    const Case cases[] = {
        {"a short record", [](std::string& b) { b.resize(150); }},
        {"an outline without its mark", [](std::string& b) { b.resize(196 + 17 + 17 + 1); }},
        {"panel pointers without their mark", [](std::string& b) { b.resize(b.find("  0000") + 9 + 2); }},
        {"notices without their mark", [](std::string& b) { b.resize(b.find("201800123") + 9); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCd cd = arcstest::ThreeChartCd();
        cd.patches["CHARTCAT/CHART.CAT"] = c.patch;
        CArcCatIterator it(Written(cd, temp, "cd" + std::to_string(n++)));
        EXPECT_TRUE(endOfFile(it)) << c.what;
    }

    // Bytes 193 to 195 hold the record's closing mark. Other bytes there make it an extended
    // record, whose end is searched for. With each 0x0B behind it blanked the search finds
    // nothing, which is reported as a format error and not as an end of file.
    SCd noMark = arcstest::ThreeChartCd();
    noMark.charts.resize(1);
    noMark.charts[0].recordBytes[193] = "XYZ";
    noMark.patches["CHARTCAT/CHART.CAT"] = [](std::string& b) {
        for (size_t at = 196; at < b.size(); ++at)
            if (b[at] == '\x0B')
                b[at] = ' ';
    };
    CArcCatIterator it(Written(noMark, temp, "nomark"));
    EXPECT_EQ(rastest::FailureOf([&] { it.Next(); }),
              std::make_pair(std::wstring(L"Unexpected record format"),
                             std::wstring(L"Extended CatGenInfo Record - hcrf::ScanPastEOR() failed")));

    EXPECT_THROW(CArcCatIterator(plat::text::FromUtf8(temp.Path()) + L"missing/"), plat::mfc::CFileException);
}

} // namespace
