/*
 * Builds a matching Chart CD and Update CD on disk. The Chart CD is written first, because the
 * CRCs of 1267's update are worked out from its files and its finished entry for 2182A is reused.
 * The Update CD's catalogue is rewritten as more becomes known, since a chart's CRCs exist once
 * its files do. The scratch folder is shared by the steps and removed last.
 */
#include "cdgen/ArcsCdPair.h"

#include <filesystem>

namespace arcstest {

namespace {

SChart PairChart(const std::string& name, const std::string& cdName, const std::string& issue)
{
    SChart chart;
    chart.name = name;
    chart.cdName = cdName;
    chart.issueDate = issue;
    chart.title = "Chart " + name;
    chart.scale = "75000";
    chart.latestNotice = "201801234";
    chart.outline = {{"+5030000", "-00130000"}, {"+5030000", "-00110000"}, {"+5050000", "-00110000"}};
    return chart;
}

SChartFileFields PairChartFields(const SChart& chart)
{
    SChartFileFields fields;
    fields.twoPanels = chart.name == "1267";
    fields.issueDate = Day(2018, 3, 1);
    return fields;
}

} // namespace

SCdPair WriteCdPair(const std::string& folder)
{
    const std::string root = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    // The final "/" is dropped so that the scratch folder lies beside the CDs' folder: "out/"
    // gives "out.writer".
    const std::string scratch = root.substr(0, root.size() - 1) + ".writer";
    std::filesystem::create_directories(root + "RC1");
    std::filesystem::create_directories(root + "WK20_18");
    SCdPair pair;

    SCd chartCd;
    chartCd.readMe = "Synthetic Chart CD RC1";
    chartCd.charts = {PairChart("1267", "RC1", "20180301"), PairChart("2182A", "RC1", "20180301")};
    pair.chartCd = WriteChartCd(chartCd, root + "RC1", PairChartFields, scratch);

    // 5011's files first (with its CRCs), then the whole catalogue, then
    // 1267's update files with the CRCs of the chart as corrected.
    SCd update;
    update.name = "WK20_18";
    update.date = "20180517";
    update.marker = "HCRF_B";
    update.readMe = "Synthetic Update CD WK20_18";
    update.charts = {PairChart("5011", "UPDATE", "20180301")};
    // Run while 5011 is the one chart listed, so that no chart files are made for the entries
    // added below.
    WriteChartCd(update, root + "WK20_18", PairChartFields, scratch);
    SChart corrected = PairChart("1267", "RC1", "20180301");
    corrected.correctionDate = "20180510";
    corrected.latestNotice = "201802050";
    corrected.notices = {"201802050"};
    // Put in front of 5011, which keeps the names ascending and makes 1267 charts[0], the entry
    // SetCrcs fills below. The copied 2182A entry already holds its CRCs.
    update.charts.insert(update.charts.begin(), {corrected, chartCd.charts[1], PairChart("4100", "INPREP", "20180401")});
    SLayout layout = WriteCd(update, root + "WK20_18");
    SChartUpdate tiles;
    for (int column = 3; column < 6; ++column)
        for (int row = 1; row < 3; ++row)
            tiles.tiles.emplace_back(column, row);
    SetCrcs(update.charts[0], WriteChartUpdate(layout, pair.chartCd, "1267", tiles, scratch));
    // Written again because the write above still had 1267's CRC fields blank.
    pair.updateCd = WriteCd(update, root + "WK20_18");
    WriteNoticeFile(pair.updateCd, "18_02050.txt", "(T) Light altered in 50 30N 1 20W.\r\n");
    WriteNoticeFile(pair.updateCd, "GENERAL/18_00001.TXT", "General notice 1 of 2018: synthetic.\r\n");
    std::filesystem::remove_all(scratch);
    return pair;
}

} // namespace arcstest
