// The age classes, and the AIO page over a SENC that holds the harbour cell
// US5HA24M as the importer's tool installs it beside a made-up overlay cell
// of product 80 (an area naming US5HA24M and a cell that is not installed,
// a point, an area far away, and its own coverage over the harbour) and a
// made-up harbour cell whose directory entry is what the directory scan
// makes of a cell file without an ".entry"; raster charts come from a fake
// chart source. The page of the tests is written to QV_PICTURE_DIR (else
// the tests' temporary folder) and rendered by headless Chromium.
//
// US5HA24M's values are those GDAL reads from the cell:
//   ogrinfo -ro -q US5HA24M.000 DSID   (DSID_EDTN 8, DSID_UPDN 0, DSID_ISDT 20170829, DSPM_CSCL 15000)
#include "pages/AgeClass.h"
#include "pages/HtmlFragments.h"
#include "pages/HtmlPresentation.h"
#include "pages/NodeArgument.h"
#include "senc/FeatureReferenceText.h"
#include "senc/Senc.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <pvcui/DateTimeFormatter.h>
#include <qvx/HtmlText.h>
#include <s57/catalogue/ProductAndUsage.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace aio_page_test {

namespace fs = std::filesystem;
using pvc::CDateTime;
using s57::CHtmlPresentation;
using senc_iterator_test::Deg;
using senc_iterator_test::MakeArea;
using senc_iterator_test::MakeCoverage;
using senc_iterator_test::MakePoint;

std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }

size_t Count(const std::wstring& text, const std::wstring& piece)
{
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::wstring::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

// --- Age classes.

TEST(AgeClass, WeeksBeginOnSundayInUtc)
{
  // Sunday 20 December 2026, 15:00 UTC; this week began at its 0 h, last
  // week on 13 December, the week before on 6 December.
  const CDateTime sunday = CDateTime::FromUtcFields(2026, 12, 20, 15);
  const CDateTime wednesday = CDateTime::FromUtcFields(2026, 12, 16, 9);
  const struct {
    const char* what;
    CDateTime date;
    CDateTime reference;
    int ageClass;
  } rows[] = {
      {"earlier that Sunday", CDateTime::FromUtcFields(2026, 12, 20, 0, 0, 1), sunday, 0},
      {"the Saturday before", CDateTime::FromUtcFields(2026, 12, 19, 23, 59, 59), sunday, 1},
      {"in the future", CDateTime::FromUtcFields(2027, 3, 1), sunday, 0},
      {"exactly the start of last week", CDateTime::FromUtcFields(2026, 12, 13), sunday, 1},
      {"a second before it", CDateTime::FromUtcFields(2026, 12, 12, 23, 59, 59), sunday, 2},
      {"exactly the start of the week before", CDateTime::FromUtcFields(2026, 12, 6), sunday, 2},
      {"a second before that", CDateTime::FromUtcFields(2026, 12, 5, 23, 59, 59), sunday, 3},
      {"a null date", CDateTime(), sunday, 3},
      {"midweek: the Sunday it began", CDateTime::FromUtcFields(2026, 12, 13), wednesday, 0},
      {"midweek: the Saturday before", CDateTime::FromUtcFields(2026, 12, 12, 12), wednesday, 1},
      {"midweek: a month earlier", CDateTime::FromUtcFields(2026, 11, 16), wednesday, 3},
  };
  for (const auto& row : rows) EXPECT_EQ(s57::AgeClass(row.date, row.reference), row.ageClass) << row.what;

  EXPECT_EQ(s57::AgeClassAttribute(0), L"class=\"WhenThisWeek\"");
  EXPECT_EQ(s57::AgeClassAttribute(1), L"class=\"WhenLastWeek\"");
  EXPECT_EQ(s57::AgeClassAttribute(2), L"class=\"WhenTwoWeeksAgo\"");
  for (const int other : {3, 4, -1}) {
    EXPECT_EQ(s57::AgeClassAttribute(other), L"") << other;
    EXPECT_EQ(s57::AgeClassText(other), L"more than two weeks ago") << other;
  }
  EXPECT_EQ(s57::AgeClassText(0), L"this week");
  EXPECT_EQ(s57::AgeClassText(1), L"last week");
  EXPECT_EQ(s57::AgeClassText(2), L"two weeks ago");
}

// --- The AIO page.

constexpr uint16_t kHarbour = 0x0105;
constexpr uint8_t kAioProduct = 80;
constexpr uint16_t kEncaff = 22284, kObjnam = 116;
const s57::SCellIdentifier kHarbourCell(L"US5HA24M", kHarbour);
// The overlay's band is usage 8 of its product.
const s57::SCellIdentifier kAioCell(L"US800001", kAioProduct << 8 | 8);
// A harbour cell the directory scan listed from its cell file alone.
const s57::SCellIdentifier kScannedCell(L"US5HA99X", kHarbour);

// The reference of the page's ages: Wednesday 16 December 2026, noon UTC.
const CDateTime kReference = CDateTime::FromUtcFields(2026, 12, 16, 12);
const CDateTime kThisWeek = CDateTime::FromUtcFields(2026, 12, 15, 20);  // 16 December in UTC+10
const CDateTime kLastWeek = CDateTime::FromUtcFields(2026, 12, 8);
const CDateTime kTwoWeeksAgo = CDateTime::FromUtcFields(2026, 12, 1);
const CDateTime kMonthAgo = CDateTime::FromUtcFields(2026, 11, 10);

// Charts the test chooses, and the rectangles it was asked for.
class CFakeChartSource : public s57::CChartSource {
public:
  std::vector<s57::SRasterChartEntry> RasterChartsInArea(const pvc::CGeoRect& area) const override
  {
    asked.push_back(area);
    if (fail) throw env::CExceptionUser(L"Chart list not available", L"", L"AioPageSampleSencTest.cpp", 1);
    return charts;
  }
  std::vector<s57::SRasterChartEntry> charts;
  bool fail = false;
  mutable std::vector<pvc::CGeoRect> asked;
};

s57::SRasterChartEntry Chart(const std::wstring& number, bool installed, const CDateTime& lastUpdated)
{
  s57::SRasterChartEntry chart;
  chart.chart = number;
  chart.internationalNumber = L"INT 123";
  chart.description = L"Auau Channel";
  chart.correctedTo = pvc::CNoticesToMarinersNumber(2026, 4321);
  chart.correctedToDate = CDateTime::FromUtcFields(2026, 11, 2);
  chart.upToDate = true;
  chart.editionDate = CDateTime::FromUtcFields(2019, 6, 1);
  chart.rasterIssueDate = CDateTime::FromUtcFields(2020, 1, 15);
  chart.cdNumber = L"CD 7";
  chart.lastUpdatedOn = lastUpdated;
  chart.country = L"US";
  chart.producer = L"NOAA";
  chart.installed = installed;
  return chart;
}

class AioPage : public testing::Test {
protected:
  // The harbour cell installed by the importer's tool, once for the tests.
  static void SetUpTestSuite()
  {
    installed = new sencstatetest::CTestSenc("qv_aio_page");
    const fs::path data = fs::path(QV_SHARED_DATA) / "s57";
    EXPECT_TRUE(senc_iterator_test::SencToolSucceeds({"cellfile", Narrow(installed->Folder().AsString()),
                                                      (data / "noaa_US5HA24M/US5HA24M/US5HA24M.000").string()}));
    const auto directory = s57::CCellDirectory::Open(installed->Folder());
    const auto entry = directory->Find(kHarbourCell);
    ASSERT_NE(entry, nullptr);
    harbour = new s57::CCellDirectoryEntry(*entry);
  }
  static void TearDownTestSuite()
  {
    delete harbour;
    harbour = nullptr;
    delete installed;
    installed = nullptr;
  }

  void TearDown() override
  {
    presentation.reset();
    if (senc) senc->Close();
  }

  // The overlay: an area over the harbour cell naming it and a cell that
  // is not installed, a point, an area far away naming only that cell, and
  // the overlay cell's own coverage over the harbour.
  static s57::CCellDirectoryEntry AioEntry(const CDateTime& lastChange)
  {
    s57::CCellDirectoryEntry entry = sencstatetest::CTestSenc::Entry(L"US800001", kAioCell.productAndUsage, 22, 19,
                                                                      -150, -160, 700000);
    entry.identifier = kAioCell;
    entry.lastChangeDate = lastChange;
    entry.baseIssueDate = CDateTime::FromUtcFields(2025, 1, 6);
    return entry;
  }
  static senc_iterator_test::FeatureList AioFeatures()
  {
    const pvc::CGeoRect around = harbour->extent.Inflated(Deg(0.05), Deg(0.05));
    return {
        MakeArea(21384, {{kEncaff, "US5HA24M, US5HA98M"}, {kObjnam, "Maui <b>West</b> & Co"}}, around, 1),
        MakePoint(21385, pvc::CGeoPos(harbour->extent.latS, harbour->extent.lonW), 2, {{kEncaff, "US5HA24M"}}),
        MakeArea(21386, {{kEncaff, "US5HA98M"}, {kObjnam, "Far"}}, senc_iterator_test::Rect(19.5, 19.2, -159.5, -159.8),
                 3),
        MakeCoverage(harbour->extent.Inflated(Deg(0.1), Deg(0.1)), 4),
    };
  }
  // What the directory scan lists for a cell file without an ".entry":
  // the cell's own fields, no dates of the store and no flags.
  static s57::CCellDirectoryEntry ScannedEntry()
  {
    s57::CCellDirectoryEntry entry = sencstatetest::CTestSenc::Entry(
        kScannedCell.name, kHarbour, harbour->extent.LatN(), harbour->extent.LatS(), harbour->extent.LonE(),
        harbour->extent.LonW(), 12000);
    entry.edition = 2;
    entry.updateNumber = 3;
    entry.issueDate = CDateTime::FromUtcFields(2024, 2, 29);
    return entry;
  }

  // Writes the directory of the entries (the harbour's with its last
  // change) and opens the SENC on it: the harbour cell from its files, the
  // others made here.
  void Open(const CDateTime& harbourChange, const CDateTime& aioChange, bool withScannedCell)
  {
    s57::CCellDirectoryEntry harbourEntry = *harbour;
    harbourEntry.lastChangeDate = harbourChange;
    harbourEntry.permitExpiry = CDateTime::FromUtcFields(2027, 6, 30, 20);
    harbourEntry.baseIssueDate = CDateTime::FromUtcFields(2017, 8, 29);
    s57::CCellDirectory::Map map;
    map[kHarbourCell] = std::make_shared<s57::CCellDirectoryEntry>(harbourEntry);
    const s57::CCellDirectoryEntry aio = AioEntry(aioChange);
    map[kAioCell] = std::make_shared<s57::CCellDirectoryEntry>(aio);
    std::map<std::wstring, std::function<std::unique_ptr<s57::CCell>()>> made;
    const file::CFolderName folder = installed->Folder();
    for (const auto& name : {s57::GetSencCurrentFileName(folder, kAioCell), s57::GetSencCoverageFileName(folder, kAioCell)})
      made[name.AsString()] = [aio] { return senc_iterator_test::MakeCell(aio, AioFeatures()); };
    if (withScannedCell) {
      const s57::CCellDirectoryEntry scanned = ScannedEntry();
      map[kScannedCell] = std::make_shared<s57::CCellDirectoryEntry>(scanned);
      for (const auto& name :
           {s57::GetSencCurrentFileName(folder, kScannedCell), s57::GetSencCoverageFileName(folder, kScannedCell)})
        made[name.AsString()] = [scanned] {
          return senc_iterator_test::MakeCell(scanned, {MakeCoverage(scanned.extent, 9)});
        };
    }
    s57::CCellDirectory(s57::GetSencDirectoryFileName(folder), map).Save();
    senc = std::make_shared<s57::CSenc>();
    senc->SetCellReader([made](const file::CFileName& path) {
      const auto it = made.find(path.AsString());
      return it != made.end() ? it->second() : s57::ReadSencCellFile(path);
    });
    senc->Open(folder, false);
    // Last changes in the user's zone, UTC+10; the other dates in UTC.
    auto dates = std::make_shared<pvcui::CDateTimeFormatterDB>(pvc::CTimeZone::FromBiasDays(-10.0 / 24.0));
    presentation = std::make_unique<CHtmlPresentation>(dates, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                       charts);
  }

  // The page of the overlay feature with that FIDN, picked alone.
  std::wstring Page(uint32_t fidn, bool withSenc = true)
  {
    s57::SFeatureInfo info;
    info.identifier = {kAioCell, s57::SFoid{550, fidn, 1}};
    info.drawnPrimitive = 3;
    presentation->SetFeatures({info}, withSenc ? senc : nullptr, 0, 0xFF000000u, 0, kReference, pvc::CGeoPoint(),
                              false, false);
    return presentation->AioPage(presentation->GetFeatures().at(0), kReference);
  }
  std::wstring Date(const CDateTime& date, bool utc) const
  {
    return s57::DateCellText(date, *presentation->DateTimeFormats(), utc);
  }
  static std::wstring Purpose(uint16_t productAndUsage)
  {
    return EscapeHtml(s57::DescribeProductAndUsage(s57::SProductAndUsage::FromValue(productAndUsage)));
  }
  // The row of the cell (from its "<tr" to its "</tr>"); empty when none.
  static std::wstring Row(const std::wstring& page, const std::wstring& cell)
  {
    const size_t name = page.find(L"><td>" + cell + L"</td>");
    if (name == std::wstring::npos) return {};
    const size_t start = page.rfind(L"\n<tr ", name);
    return page.substr(start, page.find(L"</tr>", name) + 5 - start);
  }

  static sencstatetest::CTestSenc* installed;
  static s57::CCellDirectoryEntry* harbour;
  pagestest::CTestDataHome home;
  std::shared_ptr<CFakeChartSource> charts = std::make_shared<CFakeChartSource>();
  std::shared_ptr<s57::CSenc> senc;
  std::unique_ptr<CHtmlPresentation> presentation;
};

sencstatetest::CTestSenc* AioPage::installed = nullptr;
s57::CCellDirectoryEntry* AioPage::harbour = nullptr;

fs::path PictureFolder()
{
  const char* env = std::getenv("QV_PICTURE_DIR");
  const fs::path folder = (env != nullptr && *env != 0 ? fs::path(env) : fs::path(testing::TempDir())) / "qv_aio_page";
  fs::create_directories(folder);
  return folder;
}

TEST_F(AioPage, CellsChartsAndTheirAges)
{
  charts->charts = {Chart(L"US 19347", true, kMonthAgo), Chart(L"US 19340", false, kLastWeek)};
  Open(kThisWeek, kTwoWeeksAgo, false);
  const std::wstring page = Page(1);

  EXPECT_NE(page.find(L"<h1>No Information:  Maui &lt;b&gt;West&lt;/b&gt; &amp; Co</h1>"
                      L"<div class=\"Border\">\n<h2>Cells of the navigational purposes included in Maui &lt;b&gt;West"
                      L"&lt;/b&gt; &amp; Co that are either in referenced by it or in its geographic area:</h2>\n\n"
                      L"<table>\n<col class=\"textcolumn\"/>"),
            std::wstring::npos)
      << Narrow(page);

  // The installed harbour cell, named and in the area: its record's values,
  // the last change in the user's zone, the rest in UTC.
  const std::wstring harbourRow = Row(page, L"US5HA24M");
  EXPECT_EQ(harbourRow.rfind(L"\n<tr class=\"WhenThisWeek\"><td>US5HA24M</td><td>Yes</td><td>Yes</td><td>8.000</td>"
                             L"<td>No</td><td>" + Purpose(kHarbour) + L"</td><td>1:15,000</td><td>" +
                                 Date(CDateTime::FromUtcFields(2027, 6, 30), true) + L"</td><td>" +
                                 Date(CDateTime::FromUtcFields(2017, 8, 29), true) + L"</td><td>" +
                                 Date(CDateTime::FromUtcFields(2026, 12, 16), true) + L"</td><td>" +
                                 Date(CDateTime::FromUtcFields(2017, 8, 29), true) + L"</td><td><INPUT type='button'",
                             0),
            0u)
      << Narrow(harbourRow);
  EXPECT_NE(Date(CDateTime::FromUtcFields(2027, 6, 30), true), Date(CDateTime::FromUtcFields(2027, 7, 1), true));
  // The GoTo command: north, south, east, west of the record's extent.
  const std::wregex goTo(L"'gotos57:([-0-9.e]+),([-0-9.e]+),([-0-9.e]+),([-0-9.e]+)");
  std::wsmatch match;
  ASSERT_TRUE(std::regex_search(harbourRow, match, goTo)) << Narrow(harbourRow);
  const pvc::CGeoRect& extent = harbour->extent;
  EXPECT_NEAR(std::stod(match[1].str()), extent.LatN(), 5e-4);
  EXPECT_NEAR(std::stod(match[2].str()), extent.LatS(), 5e-4);
  EXPECT_NEAR(std::stod(match[3].str()), extent.LonE(), 5e-4);
  EXPECT_NEAR(std::stod(match[4].str()), extent.LonW(), 5e-4);
  EXPECT_GT(extent.LatN(), extent.LatS());
  EXPECT_GT(extent.LonE(), extent.LonW());

  // Named but not installed: no age, nothing of a record, no button.
  EXPECT_EQ(Row(page, L"US5HA98M"), L"\n<tr ><td>US5HA98M</td><td>Yes</td><td></td><td>Not installed</td><td></td>"
                                    L"<td>" + Purpose(kHarbour) +
                                        L"</td><td></td><td></td><td></td><td></td><td></td><td></td></tr>");

  // The overlay cell lies in its own area, in another purpose: the second
  // table, without the two columns of the first.
  const size_t second =
      page.find(L"\n<h2>Cells from other navigational purposes that are within the geographical area of Maui &lt;b&gt;"
                L"West&lt;/b&gt; &amp; Co:</h2>\n\n<table>\n");
  ASSERT_NE(second, std::wstring::npos);
  const std::wstring aioRow = Row(page, L"US800001");
  EXPECT_GT(page.find(aioRow), second);
  EXPECT_EQ(aioRow.rfind(L"\n<tr class=\"WhenTwoWeeksAgo\"><td>US800001</td><td>1.000</td><td>No</td><td>" +
                             Purpose(kAioCell.productAndUsage) + L"</td><td>1:700,000</td>",
                         0),
            0u)
      << Narrow(aioRow);
  EXPECT_EQ(Count(aioRow, L"<td>"), 10u);
  EXPECT_EQ(Count(harbourRow, L"<td>"), 12u);

  // The charts of the area's rectangle: the installed one with its button,
  // the other "Not installed" with empty flags.
  ASSERT_EQ(charts->asked.size(), 1u);
  EXPECT_TRUE(charts->asked[0].ContainsRect(extent)) << "the rectangle of the area around the harbour";
  const size_t chartTable =
      page.find(L"\n<h2>Charts that are within the geographical area of Maui &lt;b&gt;West&lt;/b&gt; &amp; Co:</h2>");
  ASSERT_NE(chartTable, std::wstring::npos);
  EXPECT_GT(chartTable, second);
  const std::wstring installedChart = Row(page, L"US 19347");
  EXPECT_EQ(installedChart, L"\n<tr ><td>US 19347</td><td>INT 123</td><td>Auau Channel</td><td>04321 of 2026 (" +
                                Date(CDateTime::FromUtcFields(2026, 11, 2), true) + L")</td><td>Yes</td><td>No</td><td>" +
                                Date(CDateTime::FromUtcFields(2019, 6, 1), true) + L"</td><td>" +
                                Date(CDateTime::FromUtcFields(2020, 1, 15), true) + L"</td><td>CD 7</td><td>" +
                                Date(kMonthAgo, true) + L"</td><td>US</td><td>NOAA</td><td>" +
                                s57::ClickButtonHtml(L"GoTo", L"gotoras:US 19347") + L"</td></tr>");
  EXPECT_EQ(Row(page, L"US 19340").rfind(L"\n<tr class=\"WhenLastWeek\"><td>US 19340</td><td>INT 123</td><td>Auau "
                                         L"Channel</td><td>Not installed</td><td></td><td></td><td>",
                                         0),
            0u)
      << "the row carries its class, but the chart is not counted";
  EXPECT_EQ(Row(page, L"US 19340").find(L"GoTo"), std::wstring::npos);

  // This week and two weeks ago; the chart of a month ago is the rest. The
  // uninstalled chart of last week does not count.
  EXPECT_EQ(page.find(L"</table><br /></div>"), page.rfind(L"</table><br />"));
  EXPECT_NE(page.find(L"</table><br /></div><p>The <span class=\"WhenThisWeek\">cells and charts</span> were updated "
                      L"this week.<br/>The <span class=\"WhenTwoWeeksAgo\">cells and charts</span> were updated two "
                      L"weeks ago.<br/>All other cells and charts were updated more than two weeks ago.<br/></p>"),
            std::wstring::npos)
      << Narrow(page);
  EXPECT_EQ(page.find(L"last week"), std::wstring::npos);

  const fs::path file = PictureFolder() / "aio_page.html";
  std::ofstream(file, std::ios::binary) << Narrow(page);
  EXPECT_EQ(pagestest::ParsePage(page).Count("table"), 3);
  if (pagestest::ProgramOnPath("chromium")) {
    EXPECT_EQ(pagestest::RenderPageWithBrowser(file, PictureFolder() / "aio_page.png", 1400, 700), "");
  }
}

TEST_F(AioPage, OldCellsAndTheScannedEntry)
{
  charts->charts = {Chart(L"US 19347", true, kMonthAgo)};
  Open(kMonthAgo, CDateTime::FromUtcFields(2026, 10, 1), true);
  const std::wstring page = Page(1);
  // Listed from its cell file alone: installed, its own fields, no store
  // dates and no flags, so the oldest class.
  EXPECT_EQ(Row(page, kScannedCell.name),
            L"\n<tr ><td>US5HA99X</td><td>No</td><td>Yes</td><td>2.003</td><td>No</td><td>" + Purpose(kHarbour) +
                L"</td><td>1:12,000</td><td></td><td>" + Date(CDateTime::FromUtcFields(2024, 2, 29), true) +
                L"</td><td></td><td></td><td>" +
                s57::ClickButtonHtml(L"GoTo", L"gotos57:" + s57::FormatShortNumber(harbour->extent.LatN()) + L"," +
                                                  s57::FormatShortNumber(harbour->extent.LatS()) + L"," +
                                                  s57::FormatShortNumber(harbour->extent.LonE()) + L"," +
                                                  s57::FormatShortNumber(harbour->extent.LonW())) +
                L"</td></tr>")
      << Narrow(page);
  EXPECT_NE(page.find(L"</div><p>All cells and charts were updated more than two weeks ago.<br/></p>"),
            std::wstring::npos)
      << Narrow(page);
  EXPECT_EQ(Count(page, L"were updated"), 1u);
  EXPECT_EQ(page.find(L"All other"), std::wstring::npos);
}

TEST_F(AioPage, PagesWithoutRows)
{
  charts->charts = {Chart(L"US 19340", false, kThisWeek)};
  Open(kThisWeek, kThisWeek, false);

  // Far away only the uninstalled cell: the first table, the chart of no
  // store, and no summary at all.
  const std::wstring far = Page(3);
  EXPECT_NE(Row(far, L"US5HA98M"), L"");
  EXPECT_EQ(Row(far, L"US5HA24M"), L"");
  EXPECT_EQ(far.find(L"Cells from other navigational purposes"), std::wstring::npos);
  EXPECT_NE(Row(far, L"US 19340"), L"");
  EXPECT_EQ(far.find(L"were updated"), std::wstring::npos);
  EXPECT_NE(far.find(L"</table><br /></div><p><a href='clickevent:gohome'>"), std::wstring::npos) << Narrow(far);

  // A point gets no rows and asks for no charts.
  charts->asked.clear();
  const std::wstring point = Page(2);
  EXPECT_NE(point.find(L"<h1>Temporary Notice to Mariners:  </h1>"), std::wstring::npos) << Narrow(point);
  EXPECT_EQ(Count(point, L"<table>"), 1u);
  EXPECT_EQ(Count(point, L"\n<tr "), 0u);
  EXPECT_TRUE(charts->asked.empty());

  // A feature that is gone: the empty heading and the first table alone.
  const std::wstring body =
      L"<h1>:  </h1><div class=\"Border\">\n<h2>Cells of the navigational purposes included in  that are either in "
      L"referenced by it or in its geographic area:</h2>\n\n<table>\n"
      L"<col class=\"textcolumn\"/><col class=\"labelcolumn\"/><col class=\"labelcolumn\"/><col class=\"numericcolumn\"/>"
      L"<col class=\"labelcolumn\"/><col class=\"textcolumn\"/><col class=\"numericcolumn\"/><col class=\"textcolumn\"/>"
      L"<col class=\"textcolumn\"/><col class=\"textcolumn\"/><col class=\"textcolumn\"/><col class=\"numericcolumn\"/>"
      L"<tr><th>Cell</th><th>Referenced</th><th>In Geo.<br/>Area</th><th>Installed<br/>Edition</th><th>Withdrawn</th>"
      L"<th>Nav. Purpose</th><th>Compilation<br/>Scale</th><th>Permit<br/>To</th><th>Corrected<br/>To</th>"
      L"<th>Last Updated<br/>On</th><th>Base Issue<br/>Date</th><th>Region</th></tr>\n</table><br /></div>";
  EXPECT_EQ(Page(999), presentation->FramePage(body, true));

  // Without a SENC there is nothing to show.
  EXPECT_EQ(Page(1, false), presentation->FramePage(L"<p>Nothing to display</p>", true));
}

TEST_F(AioPage, AFeatureOutsideTheAioProductHasNoPage)
{
  // The coverage of the harbour ENC, asked for as if it were an AIO region.
  Open(kThisWeek, kThisWeek, true);
  s57::SFeatureInfo info;
  info.identifier = {kScannedCell, s57::SFoid{550, 9, 1}};
  info.drawnPrimitive = 3;
  presentation->SetFeatures({info}, senc, 0, 0xFF000000u, 0, kReference, pvc::CGeoPoint(), false, false);
  ASSERT_NE(presentation->FindRecordFeature(presentation->GetFeatures().at(0)), nullptr);
  EXPECT_EQ(presentation->AioPage(presentation->GetFeatures().at(0), kReference),
            presentation->FramePage(L"<p>Nothing to display</p>", true));
}

TEST_F(AioPage, ChartTextsStayText)
{
  s57::SRasterChartEntry evil = Chart(L"GB 1' qvattr='1\" qvattr2=\"2", true, kThisWeek);
  evil.internationalNumber = L"<qvevil>1</qvevil>";
  evil.description = L"<script>qvalert(1)</script>";
  evil.cdNumber = L"<qvevil>cd</qvevil>";
  evil.country = L"<img src=x onerror=qvalert(2)>";
  evil.producer = L"A & B";
  charts->charts = {evil};
  Open(kThisWeek, kThisWeek, false);
  const std::wstring html = Page(1);
  EXPECT_NE(html.find(L"<td>A &amp; B</td>"), std::wstring::npos);
  const pagestest::SParsedPage page = pagestest::ParsePage(html);
  EXPECT_EQ(page.Count("qvevil"), 0);
  EXPECT_EQ(page.Count("img"), 0);
  EXPECT_EQ(page.Count("b"), 0) << "the object name's markup";
  for (const std::string& attribute : page.attributes) {
    EXPECT_NE(attribute, "qvattr");
    EXPECT_NE(attribute, "qvattr2");
    EXPECT_NE(attribute, "onerror");
  }
  EXPECT_EQ(page.scripts.find("qvalert"), std::string::npos);
  // The chart's command reaches the script call whole, as a string.
  EXPECT_NE(html.find(L"ClickButton(this,'gotoras:GB 1\\u0027 qvattr=\\u00271\\u0022 qvattr2=\\u00222');"),
            std::wstring::npos)
      << Narrow(html);
}

TEST_F(AioPage, ThroughTheProcessorsPageAndFailures)
{
  Open(kThisWeek, kThisWeek, false);
  Page(1);
  CHtmlPresentation::SPageRequest request;
  request.page = CHtmlPresentation::EPage::Aio;
  request.node = &presentation->GetFeatures().at(0);
  EXPECT_NE(presentation->BuildPage(request).find(L"Maui &lt;b&gt;West"), std::wstring::npos);
  request.node = nullptr;
  EXPECT_EQ(presentation->BuildPage(request), presentation->FramePage(L"<p>Nothing to display</p>", true));

  // A chart source that fails: the page is not built, and the trail names
  // it with the feature.
  charts->fail = true;
  env::ThreadContextTrail().clear();
  EXPECT_THROW(Page(1), env::CExceptionBase);
  const env::CContextTrail trail = env::ThreadContextTrail();
  env::ThreadContextTrail().clear();
  ASSERT_FALSE(trail.empty());
  const env::CContextTrailEntry& step = trail.back();
  EXPECT_EQ(step.description, L"Building AIO page");
  EXPECT_EQ(step.value, s57::FeatureReferenceText({kAioCell, s57::SFoid{550, 1, 1}}));
  EXPECT_EQ(step.sourceFile, L"HtmlPresentation.cpp");
}

}  // namespace aio_page_test
