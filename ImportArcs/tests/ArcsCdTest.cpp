/*
 * The CD generator is itself checked here, byte for byte against texts put together by hand,
 * because the catalogue tests take its record sizes and offsets for granted. A second CD then
 * covers lower case names, a pointer tail and a patch.
 */
#include "cdgen/ArcsCd.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <RasTestSupport.h>

namespace {

// One chart with a vertex, a panel and a notice, written out by hand.
TEST(ArcsCd, SmallCdIsWrittenInTheCatalogueLayouts)
{
    // Fields left unset keep the generator's defaults, which appear in the expected texts, such as
    // the country "GB" and the CD name "RC1".
    arcstest::SCd cd;
    cd.readMe = "Hi";
    arcstest::SChart chart;
    chart.name = "12";
    chart.issueDate = "20180301";
    chart.editionDate = "20170101";
    chart.title = "T";
    chart.scale = "5000";
    chart.crcRaster = "ABCD";
    chart.outline = {{"+5030500", "-00415250"}};
    arcstest::SPanel panel;
    panel.title = "P";
    panel.scale = "100";
    chart.panels = {panel};
    chart.notices = {"201800007"};
    cd.charts = {chart};

    const rastest::CTempFolder temp;
    const arcstest::SLayout layout = arcstest::WriteCd(cd, temp.Path() + "cd");
    const auto read = [&](const std::string& name) {
        const std::vector<uint8_t> bytes = rastest::ReadAllBytes(layout.root + name);
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string eor = "\x0B\x0D\x0A";

    EXPECT_EQ(read("README.CDV"), "GBRC1       20180514HCRF_A    1.10 Hi" + eor);
    EXPECT_EQ(read("CHARTCAT/CHART.PTR"), "12      0000000" + eor);
    // The fields fill 193 bytes, the title taking 100 of them, and the 3-byte mark makes 196. Byte
    // 193 is therefore the mark's first.
    const std::string record = "GB" "12      " "20180301" "        " "        " "20170101" "     " "T" +
                               std::string(99, ' ') + "         " "01" "RC1       " "5000    " "1" "ABCD    " "        " + eor;
    ASSERT_EQ(record.size(), 196u);
    // Outline, panel offsets and notices follow the record in this order, each list closed by its
    // own mark.
    EXPECT_EQ(read("CHARTCAT/CHART.CAT"), record + "+5030500-00415250" + eor + "  0000000" + eor + "201800007" + eor);
    const std::string plan = "GB" "12      " "        " "  " "100     " "1" "P" + std::string(99, ' ') + eor;
    ASSERT_EQ(plan.size(), 132u);
    // The panel has no vertices, yet its empty outline still gets a mark.
    EXPECT_EQ(read("CHARTCAT/PLAN.CAT"), plan + eor);
    EXPECT_TRUE(std::filesystem::is_directory(layout.root + "RASCHTS/000/12"));
    EXPECT_EQ(layout.recordOffsets, std::vector<size_t>{0});
    EXPECT_EQ(arcstest::GroupOf("2182A"), "021");
    EXPECT_EQ(arcstest::GroupOf("L(D1)1234567"), "112");

    cd.lowerCaseNames = true;
    cd.pointerTail = "1234567";
    // Patches are keyed by the upper case name even when the CD is written in lower case.
    cd.patches["CHARTCAT/CHART.CAT"] = [](std::string& bytes) { bytes[193] = 'X'; };
    const arcstest::SLayout lower = arcstest::WriteCd(cd, temp.Path() + "lower");
    // One 18-byte record and the 7-byte tail.
    EXPECT_EQ(rastest::ReadAllBytes(lower.root + "chartcat/chart.ptr").size(), 25u);
    EXPECT_EQ(rastest::ReadAllBytes(lower.root + "chartcat/chart.cat").at(193), 'X');
    EXPECT_TRUE(std::filesystem::is_directory(lower.root + "raschts/000/12"));
    EXPECT_TRUE(std::filesystem::exists(lower.root + "readme.cdv"));
}

} // namespace
