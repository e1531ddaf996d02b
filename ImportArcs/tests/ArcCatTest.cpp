/*
 * ras::CArcCat is tested on generated CDs: Read looks a chart up in CHART.PTR and loads its record
 * from CHART.CAT, and the panels are read from PLAN.CAT when they are asked for. Read answers 0
 * for success, 1 for a chart without a pointer record and 2 for a file that cannot be opened or
 * read, with the reason in GetMessageText. A panel or vertex number out of range throws, whereas a
 * panel that cannot be read yields substitute values. One object serves several reads in a row.
 */
#include "arcs/ArcCat.h"
#include "cdgen/ArcsCd.h"

#include <gtest/gtest.h>

#include <plat/MfcException.h>

#include <RasTestSupport.h>

namespace {

using arcstest::SCd;
using arcstest::Day;

// The folder is returned with upper case "CHARTCAT/", so a CD with lower case names needs its path
// built separately.
std::wstring CatalogueFolder(const SCd& cd, const rastest::CTempFolder& temp, const std::string& name)
{
    return plat::text::FromUtf8(arcstest::WriteCd(cd, temp.Path() + name).root) + L"CHARTCAT/";
}

TEST(ArcCat, ReadsAChartEntryAndItsPanels)
{
    const rastest::CTempFolder temp;
    ras::CArcCat cat;
    // -1 means that no chart is loaded; a successful Read sets it to 0, the chart itself.
    EXPECT_EQ(cat.m_selectedPanel, -1);
    const std::wstring folder = CatalogueFolder(arcstest::ThreeChartCd(), temp, "cd");
    ASSERT_EQ(cat.Read(folder, L"2182A", 110), 0) << cat.GetMessageText();
    const ras::CArcCatMainPanelInfo& main = cat.m_mainPanel;
    EXPECT_EQ(main.m_country, L"United Kingdom");
    EXPECT_EQ(main.m_chartNumber, L"2182A");
    EXPECT_EQ(main.m_title, L"North Sea, Central Part");
    EXPECT_EQ(main.m_scale, 750000);
    EXPECT_EQ(main.m_depthUnits, L"Metres");
    EXPECT_EQ(main.m_panelDate, Day(2017, 11, 15));
    EXPECT_EQ(main.m_issueDate, Day(2018, 3, 1));
    EXPECT_EQ(main.m_latestCorrectionDate, Day(2018, 4, 12));
    EXPECT_EQ(main.m_editionDate, Day(2017, 6, 1));
    EXPECT_EQ(main.m_numberText, L"2182A");
    EXPECT_EQ(main.m_latestNotice, pvc::CNoticesToMarinersNumber(2018, 1234));
    EXPECT_EQ(main.m_panelCount, 2);
    EXPECT_EQ(main.m_cdName, L"RC1");
    EXPECT_EQ(cat.GetCRCRaster(), 0x1A2B3C4Du);
    EXPECT_EQ(cat.GetCRCIndex(), 0x00FF00FFu);
    EXPECT_EQ(cat.m_selectedPanel, 0);
    ASSERT_EQ(cat.m_chartOutline.size(), 3u);
    // 50 degrees 30.5 minutes south: 30.5 / 60 = 0.508333, and south is negative.
    EXPECT_NEAR(cat.m_chartOutline[2].Lat(), -50.508333, 1e-6);
    EXPECT_EQ(cat.m_chartOutline[1].Lon(), 5.0);
    // Read keeps just the offsets of the panels; their records are still unread.
    EXPECT_EQ(cat.m_panelOffsets.size(), 2u);
    EXPECT_EQ(cat.m_notices, (std::set<pvc::CNoticesToMarinersNumber> {{2017, 999}, {2018, 123}}));

    // Panel 0 stands for the chart's own record, and the panels proper count from 1.
    EXPECT_EQ(cat.GetScale(0), 750000);
    EXPECT_EQ(cat.GetVertexCount(0), 3);
    ASSERT_TRUE(cat.SelectPanel(1)) << cat.GetMessageText();
    EXPECT_EQ(cat.m_selectedPanel, 1);
    EXPECT_EQ(cat.m_selectedPanelInfo.m_title, L"Approaches to Aberdeen");
    EXPECT_EQ(cat.m_selectedPanelInfo.m_panelDate, Day(2017, 11, 16));
    EXPECT_EQ(cat.GetScale(1), 50000);
    EXPECT_EQ(cat.GetDepthUnits(1), L"Fathoms/feet");
    EXPECT_EQ(cat.GetCountry(1), L"United Kingdom");
    EXPECT_EQ(cat.GetVertexCount(1), 2);
    pvc::CGeoPoint point;
    ASSERT_TRUE(cat.GetVertex(1, 1, point));
    EXPECT_NEAR(point.Lat(), 57.0 + 10.0 / 60.0, 1e-12);
    // West is negative: 1 degree 30 minutes gives -1.5.
    EXPECT_NEAR(point.Lon(), -(1.0 + 30.0 / 60.0), 1e-12);
    // Vertex numbers run from 0 to the count less one, so with two vertices number 2 is already
    // out of range.
    EXPECT_THROW(cat.GetVertex(1, 2, point), plat::mfc::CInvalidArgException);
    EXPECT_THROW(cat.GetVertex(0, -1, point), plat::mfc::CInvalidArgException);
    // The getters fetch the panel they are given, without a SelectPanel(2) before them.
    EXPECT_EQ(cat.GetTitle(2), L"Aberdeen Harbour") << "a panel without a country belongs to the chart";
    EXPECT_EQ(cat.GetCountry(2), L"");
    EXPECT_EQ(cat.GetVertexCount(2), 1);
    EXPECT_EQ(cat.GetTitle(0), L"North Sea, Central Part") << "panel 0 is always the record";
    EXPECT_THROW(cat.SelectPanel(3), plat::mfc::CInvalidArgException);

    // The object still holds 2182A. The empty outline, panels and notices below show that a new
    // Read drops the lists of the chart before.
    ASSERT_EQ(cat.Read(folder, L"5011", 110), 0);
    EXPECT_EQ(cat.m_mainPanel.m_country, L"Unknown");
    EXPECT_EQ(cat.GetScale(0), 0) << "blank scale";
    EXPECT_EQ(cat.m_mainPanel.m_depthUnits, L"");
    EXPECT_TRUE(cat.m_mainPanel.m_latestCorrectionDate.IsNull());
    EXPECT_EQ(cat.GetCRCRaster(), 0u);
    EXPECT_TRUE(cat.m_chartOutline.empty());
    EXPECT_TRUE(cat.m_panelOffsets.empty());
    EXPECT_TRUE(cat.m_notices.empty());
    EXPECT_THROW(cat.SelectPanel(1), plat::mfc::CInvalidArgException) << "a chart without panels";

    ASSERT_EQ(cat.Read(folder, L"1267", 110), 0) << "an extended record";
    EXPECT_EQ(cat.m_chartOutline.size(), 1u);
    EXPECT_EQ(cat.m_notices.size(), 1u);
}

TEST(ArcCat, FailuresAreToldByCodeAndMessage)
{
    const rastest::CTempFolder temp;
    SCd cd = arcstest::ThreeChartCd();
    // Copied before the offset of charts[1] is spoiled below, so this second 2182A has a sound
    // pointer, and only the order decides which one is read.
    arcstest::SChart twice = cd.charts[1];
    twice.name = "2182A";
    twice.number = "2182A";
    twice.title = "Second";
    cd.charts.push_back(twice);
    cd.charts[2].pointerOffset = "0000000"; // 1267's pointer leads to 2182A's record
    // Index 1 here is panel 2 for the reader. The mismatch surfaces when that panel is selected,
    // so Read of the chart still succeeds.
    cd.charts[0].panels[1].chartNumber = "9999"; // a panel record of another chart
    cd.charts[1].pointerOffset = "-000005";     // before the file's start
    const std::wstring folder = CatalogueFolder(cd, temp, "cd");
    ras::CArcCat cat;

    ASSERT_EQ(cat.Read(folder, L"2182A", 110), 0);
    EXPECT_EQ(cat.m_mainPanel.m_title, L"North Sea, Central Part") << "the first of two pointer records";
    EXPECT_FALSE(cat.SelectPanel(2));
    EXPECT_EQ(cat.GetMessageText(), L"Problem reading file " + folder + L"PLAN.CAT");
    // Substitutes for an unreadable panel: scale 1, no vertices, an empty title. A scale of 0, in
    // contrast, comes from a blank field in a record that was read.
    EXPECT_EQ(cat.GetScale(2), 1) << "a panel that cannot be read";
    EXPECT_EQ(cat.GetVertexCount(2), 0);
    pvc::CGeoPoint point;
    // Returns false where a readable panel would throw for a vertex number beyond its count.
    EXPECT_FALSE(cat.GetVertex(2, 0, point));
    EXPECT_EQ(cat.GetTitle(2), L"");
    EXPECT_TRUE(cat.SelectPanel(1)) << "another panel still reads";

    // Chart names are compared with case, unlike the file names on the CD.
    EXPECT_EQ(cat.Read(folder, L"2182a", 110), 1);
    EXPECT_EQ(cat.GetMessageText(), L"Could not find a CHART.PTR entry for chart\r\n 2182a");
    // A failed Read also takes back the selection left by the chart before.
    EXPECT_EQ(cat.m_selectedPanel, -1);
    // 1267 reaches a record with another chart's number, 5011 an impossible offset; both count as
    // a problem reading CHART.CAT.
    for (const wchar_t* chart : {L"1267", L"5011"}) {
        EXPECT_EQ(cat.Read(folder, chart, 110), 2) << chart;
        EXPECT_EQ(cat.GetMessageText(), L"Problem reading file " + folder + L"CHART.CAT") << chart;
    }

    SCd noCatalogue = arcstest::ThreeChartCd();
    const std::wstring missing = CatalogueFolder(noCatalogue, temp, "nocat");
    std::filesystem::remove(plat::text::ToUtf8(missing + L"CHART.CAT"));
    EXPECT_EQ(cat.Read(missing, L"2182A", 110), 2);
    EXPECT_EQ(cat.GetMessageText(), L"Problem opening file " + missing + L"CHART.CAT");
    // With the whole folder absent the message names CHART.PTR, the first file Read opens.
    const std::wstring nowhere = plat::text::FromUtf8(temp.Path()) + L"none/CHARTCAT/";
    EXPECT_EQ(cat.Read(nowhere, L"2182A", 110), 2);
    EXPECT_EQ(cat.GetMessageText(), L"Problem opening file " + nowhere + L"CHART.PTR");

    struct Damage {
        const char* what;
        std::function<void(std::string&)> patch;
    };
    // Unlike the iterator, Read reports a missing mark and a cut file alike, with code 2 and the
    // same message.
    const Damage damages[] = {
        {"a short record", [](std::string& b) { b.resize(150); }},
        {"an extended record without its mark", [](std::string& b) {
             // Breaks the mark at byte 193 so that the record counts as extended, then blanks each
             // 0x0B behind it so that no later mark can end the search.
             b[193] = 'X';
             for (size_t at = 196; at < b.size(); ++at)
                 if (b[at] == '\x0B')
                     b[at] = ' ';
         }},
        {"an outline cut short", [](std::string& b) { b.resize(196 + 17 + 1); }},
        {"notices cut short", [](std::string& b) { b.resize(b.find("201800123") + 9); }},
    };
    int n = 0;
    for (const Damage& d : damages) {
        SCd broken = arcstest::ThreeChartCd();
        broken.patches["CHARTCAT/CHART.CAT"] = d.patch;
        const std::wstring at = CatalogueFolder(broken, temp, "broken" + std::to_string(n++));
        EXPECT_EQ(cat.Read(at, L"2182A", 110), 2) << d.what;
        EXPECT_EQ(cat.GetMessageText(), L"Problem reading file " + at + L"CHART.CAT") << d.what;
    }
}

TEST(ArcCat, NamesOfAnyCaseOnTheCd)
{
    const rastest::CTempFolder temp;
    SCd cd = arcstest::ThreeChartCd();
    cd.lowerCaseNames = true;
    const std::wstring root = plat::text::FromUtf8(arcstest::WriteCd(cd, temp.Path() + "cd").root);
    ras::CArcCat cat;
    // The caller passes the folder as the CD spells it; the upper case file names are matched by
    // the reader. Selecting a panel checks this for PLAN.CAT too.
    ASSERT_EQ(cat.Read(root + L"chartcat/", L"2182A", 110), 0) << cat.GetMessageText();
    EXPECT_TRUE(cat.SelectPanel(2)) << cat.GetMessageText();
}

} // namespace
