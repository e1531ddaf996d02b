// The AIO page: for an area of the information overlay, the cells it
// covers and names, the other cells in its area and the raster charts of
// its rectangle, how far each is installed and corrected, a "GoTo" button
// for each installed one, and how recently the installed ones were updated.
#include "pages/AgeClass.h"
#include "pages/FormatterAccess.h"
#include "pages/HtmlFragments.h"
#include "pages/HtmlPresentation.h"
#include "pages/NodeArgument.h"
#include "senc/FeatureReferenceText.h"
#include "senc/Senc.h"

#include <env/ContextScope.h>
#include <qvx/HtmlText.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/catalogue/ProductAndUsage.h>
#include <s57/model/Feature.h>
#include <s57/model/Vector_Areas.h>
#include <s57/store/CellDirectory.h>

#include <set>

namespace s57 {

namespace {

constexpr wchar_t kAioPageSource[] = L"HtmlPresentation.cpp";
constexpr int kAioPageLine = 1106;
constexpr uint16_t kAioObjnam = 116;
constexpr int kAioOldest = 3;

constexpr wchar_t kAioFirstColumns[] =
    L"<col class=\"textcolumn\"/><col class=\"labelcolumn\"/><col class=\"labelcolumn\"/>"
    L"<col class=\"numericcolumn\"/><col class=\"labelcolumn\"/><col class=\"textcolumn\"/>"
    L"<col class=\"numericcolumn\"/><col class=\"textcolumn\"/><col class=\"textcolumn\"/><col class=\"textcolumn\"/>"
    L"<col class=\"textcolumn\"/><col class=\"numericcolumn\"/>";
constexpr wchar_t kAioFirstHeader[] =
    L"<tr><th>Cell</th><th>Referenced</th><th>In Geo.<br/>Area</th><th>Installed<br/>Edition</th>"
    L"<th>Withdrawn</th><th>Nav. Purpose</th><th>Compilation<br/>Scale</th><th>Permit<br/>To</th>"
    L"<th>Corrected<br/>To</th><th>Last Updated<br/>On</th><th>Base Issue<br/>Date</th><th>Region</th></tr>";
constexpr wchar_t kAioSecondColumns[] =
    L"<col class=\"textcolumn\"/><col class=\"numericcolumn\"/><col class=\"labelcolumn\"/><col class=\"textcolumn\"/>"
    L"<col class=\"numericcolumn\"/><col class=\"textcolumn\"/><col class=\"textcolumn\"/><col class=\"textcolumn\"/>"
    L"<col class=\"textcolumn\"/><col class=\"numericcolumn\"/>";
constexpr wchar_t kAioSecondHeader[] =
    L"<tr><th>Cell</th><th>Installed<br/>Edition</th><th>Withdrawn</th><th>Nav. Purpose</th>"
    L"<th>Compilation<br/>Scale</th><th>Permit<br/>To</th><th>Corrected<br/>To</th><th>Last Updated<br/>On</th>"
    L"<th>Base Issue<br/>Date</th><th>Region</th></tr>";
constexpr wchar_t kAioChartColumns[] =
    L"<col class=\"textcolumn\"/><col class=\"textcolumn\"/><col class=\"textcolumn\"/><col class=\"textcolumn\"/>"
    L"<col class=\"labelcolumn\"/><col class=\"labelcolumn\"/><col class=\"textcolumn\"/><col class=\"textcolumn\"/>"
    L"<col class=\"textcolumn\"/><col class=\"textcolumn\"/><col class=\"textcolumn\"/><col class=\"textcolumn\"/>"
    L"<col class=\"labelcolumn\"/>";
constexpr wchar_t kAioChartHeader[] =
    L"<tr><th>Chart</th><th>Int. No.</th><th>Description</th><th>Corrected<br/>To</th><th>Up to Date</th>"
    L"<th>Withdrawn</th><th>Edition</th><th>Raster<br/>Issue</th><th>CD No.</th><th>Last Updated<br/>On</th>"
    L"<th>Country</th><th>Producer</th><th>Region</th></tr>";

const wchar_t* AioYesNo(bool value) { return value ? L"Yes" : L"No"; }

// A table under its heading: the heading, two line ends, the columns, the
// header row, the rows and the end.
std::wstring AioTable(const std::wstring& heading, const wchar_t* columns, const wchar_t* header,
                      const std::wstring& rows)
{
  return L"\n<h2>" + heading + L"</h2>\n\n<table>\n" + columns + header + rows + L"\n</table><br />";
}

// The feature's rectangle: the bounds of an area's rings.
pvc::CGeoRect AioAreaBounds(const CFeature& feature)
{
  const auto* area = dynamic_cast<const CFeature_Area*>(&feature);
  return area != nullptr ? area->Rings()->Bounds() : pvc::CGeoRect();
}

}  // namespace

std::wstring CHtmlPresentation::AioPage(const SFeatureNode& record)
{
  return AioPage(record, pvc::CDateTime::Now());
}

std::wstring CHtmlPresentation::AioPage(const SFeatureNode& record, const pvc::CDateTime& reference)
{
  env::CContextScope scope(L"Building AIO page", FeatureReferenceText(record.identifier), kAioPageSource,
                           kAioPageLine);
  if (!m_senc || !m_state) return FramePage(L"<p>Nothing to display</p>", true);
  // A feature of another product (a depth area asked for by hand) names no
  // AIO region: its page would list cells under an empty name.
  if (record.identifier.cell.productAndUsage >> 8 != PD_AIO) return FramePage(L"<p>Nothing to display</p>", true);

  std::wstring className, objectName;
  std::vector<SCellSummaryEntry> cells;
  std::vector<SRasterChartEntry> charts;
  if (const CFeature* feature = FindRecordFeature(record)) {
    className = CObjectClass::GetDescription(ObjectCode(feature->ObjectCode()));
    feature->FindAttribute(kAioObjnam, objectName);
    if (feature->Geometry() == FG_Area) {
      cells = AioCellSummary(*feature, *m_senc);
      if (m_chartSource) charts = m_chartSource->RasterChartsInArea(AioAreaBounds(*feature));
    }
  }
  className = EscapeHtml(className);
  objectName = EscapeHtml(objectName);

  pvcui::CDateTimeFormatterDB& dates = DateFormatsOrDefault();
  std::set<int> ages;
  std::wstring firstRows, secondRows, chartRows;
  for (const SCellSummaryEntry& entry : cells) {
    const CCellDirectoryEntry* cell = entry.record.get();
    const int age = AgeClass(cell != nullptr ? cell->lastChangeDate : pvc::CDateTime(), reference);
    if (cell != nullptr) ages.insert(age);
    std::wstring row = L"\n<tr " + AgeClassAttribute(age) + L"><td>" + EscapeHtml(entry.cell.name) + L"</td>";
    if (entry.usageNamed)
      row += std::wstring(L"<td>") + AioYesNo(entry.named) + L"</td><td>" +
             (cell != nullptr ? AioYesNo(entry.inArea) : L"") + L"</td>";
    const std::wstring edition =
        cell != nullptr ? CEditionAndUpdate{cell->edition, cell->updateNumber}.ToText() : L"Not installed";
    row += L"<td>" + edition + L"</td><td>" + (cell != nullptr ? AioYesNo(cell->IsWithdrawn()) : L"") + L"</td><td>" +
           EscapeHtml(DescribeProductAndUsage(SProductAndUsage::FromValue(entry.cell.productAndUsage))) +
           L"</td><td>";
    if (cell != nullptr) {
      row += CompilationScaleText(cell->compilationScale) + L"</td><td>";
      // Days of the record in UTC; the last change is a moment, in the
      // user's zone.
      for (const auto& [date, utc] : {std::pair<const pvc::CDateTime&, bool>{cell->permitExpiry, true},
                                      {cell->issueDate, true},
                                      {cell->lastChangeDate, false},
                                      {cell->baseIssueDate, true}})
        row += DateCellText(date, dates, utc) + L"</td><td>";
      const pvc::CGeoRect& extent = cell->extent;
      row += ClickButtonHtml(L"GoTo", L"gotos57:" + FormatShortNumber(extent.LatN()) + L"," +
                                          FormatShortNumber(extent.LatS()) + L"," + FormatShortNumber(extent.LonE()) +
                                          L"," + FormatShortNumber(extent.LonW()));
    } else {
      row += L"</td><td></td><td></td><td></td><td></td><td>";
    }
    row += L"</td></tr>";
    (entry.usageNamed ? firstRows : secondRows) += row;
  }
  for (const SRasterChartEntry& chart : charts) {
    const int age = AgeClass(chart.lastUpdatedOn, reference);
    if (chart.installed) ages.insert(age);
    std::wstring row = L"\n<tr " + AgeClassAttribute(age) + L"><td>" + EscapeHtml(chart.chart) + L"</td><td>" +
                       EscapeHtml(chart.internationalNumber) + L"</td><td>" + EscapeHtml(chart.description) +
                       L"</td><td>";
    row += (chart.installed ? CorrectedToText(chart.correctedTo, chart.correctedToDate, dates) : L"Not installed") +
           L"</td><td>";
    row += std::wstring(chart.installed ? AioYesNo(chart.upToDate) : L"") + L"</td><td>";
    row += std::wstring(chart.installed ? AioYesNo(chart.withdrawn) : L"") + L"</td><td>";
    row += DateCellText(chart.editionDate, dates, true) + L"</td><td>";
    row += DateCellText(chart.rasterIssueDate, dates, true) + L"</td><td>";
    row += EscapeHtml(chart.cdNumber) + L"</td><td>";
    row += DateCellText(chart.lastUpdatedOn, dates, true) + L"</td><td>";
    row += EscapeHtml(chart.country) + L"</td><td>" + EscapeHtml(chart.producer) + L"</td><td>";
    // The command is escaped for the button's script string and attribute.
    if (chart.installed) row += ClickButtonHtml(L"GoTo", L"gotoras:" + chart.chart);
    row += L"</td></tr>";
    chartRows += row;
  }

  std::wstring text = L"<h1>" + className + L":  " + objectName + L"</h1><div class=\"Border\">";
  text += AioTable(L"Cells of the navigational purposes included in " + objectName +
                       L" that are either in referenced by it or in its geographic area:",
                   kAioFirstColumns, kAioFirstHeader, firstRows);
  if (!secondRows.empty())
    text += AioTable(L"Cells from other navigational purposes that are within the geographical area of " + objectName +
                         L":",
                     kAioSecondColumns, kAioSecondHeader, secondRows);
  if (!chartRows.empty())
    text += AioTable(L"Charts that are within the geographical area of " + objectName + L":", kAioChartColumns,
                     kAioChartHeader, chartRows);
  text += L"</div>";

  if (!ages.empty()) {
    text += L"<p>";
    for (const int age : ages)
      if (age != kAioOldest)
        text += L"The <span " + AgeClassAttribute(age) + L">cells and charts</span> were updated " +
                AgeClassText(age) + L".<br/>";
    if (ages.count(kAioOldest) != 0)
      text += std::wstring(ages.size() == 1 ? L"All cells and charts were updated "
                                            : L"All other cells and charts were updated ") +
              AgeClassText(kAioOldest) + L".<br/>";
    text += L"</p>";
  }
  return FramePage(text, true);
}

}  // namespace s57
