// The table that ends the front page: the cells the listed features come
// from, with their purpose, compilation scale, issue dates, the edition the
// SENC holds and, where known, their security markings.
#include "pages/FormatterAccess.h"
#include "pages/HtmlFragments.h"
#include "pages/HtmlPresentation.h"
#include "senc/Senc.h"

#include <pvcui/DateTimeFormatter.h>
#include <qvx/HtmlText.h>
#include <s57/catalogue/ProductAndUsage.h>
#include <s57/model/Cell.h>
#include <s57/store/CellDirectory.h>

#include <array>

namespace s57 {

namespace {

constexpr wchar_t kCellTableWithdrawn[] = L" (withdrawn)";

std::wstring CellTableTrimmed(const std::wstring& text)
{
  const size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

}  // namespace

std::wstring CHtmlPresentation::CellTable(const std::vector<SCellIdentifier>& cells) const
{
  if (cells.empty()) return {};
  // Issue dates are days, the same everywhere: written in UTC.
  pvcui::CDateTimeFormatterDB& dates = DateFormatsOrDefault();
  bool security = false;
  std::wstring rows;
  for (const SCellIdentifier& cell : cells) {
    enum { Purpose, Name, Scale, Issued, BaseIssued, Edition, Columns };
    std::array<std::wstring, Columns> columns;
    columns[Purpose] = EscapeHtml(DescribeProductAndUsage(SProductAndUsage::FromValue(cell.productAndUsage)));
    columns[Name] = EscapeHtml(cell.name);
    const std::shared_ptr<const CCellDirectoryEntry> entry = m_senc ? m_senc->FindCellEntry(cell) : nullptr;
    if (const CCell* held = m_state ? FindCell(*m_state, cell, m_cellVersion) : nullptr) {
      columns[Scale] = CompilationScaleText(static_cast<uint32_t>(held->GetCompilationScale()));
      columns[Issued] = DateCellText(held->GetIssueDate(), dates, true);
      const CEditionAndUpdate edition{held->GetEdition(), held->GetUpdateNumber()};
      if (edition.IsValid()) columns[Edition] = edition.ToText();
      // A cell the directory marks withdrawn says so even when its last
      // edition is still held.
      if (edition.IsWithdrawn() || (entry && entry->IsWithdrawn()))
        columns[Edition] = CellTableTrimmed(columns[Edition] + kCellTableWithdrawn);
    }
    if (entry) columns[BaseIssued] = DateCellText(entry->baseIssueDate, dates, true);
    rows += L"<tr>";
    for (const std::wstring& column : columns) rows += L"<td>" + column + L"</td>";
    const std::wstring markings = SecurityMarkings(cell);
    if (!markings.empty()) {
      rows += L"<td>" + markings + L"</td>";
      security = true;
    }
    rows += L"</tr>\n";
  }
  std::wstring table = L"<div class=\"Border\">";
  table += L"\n<table>\n<col class=\"textcolumn\"/><col class=\"labelcolumn\"/><col class=\"numericcolumn\"/>"
           L"<col class=\"textcolumn\"/><col class=\"textcolumn\"/><col class=\"numericcolumn\"/>";
  if (security) table += L"<col class=\"textcolumn\"/>";
  table += L"\n<tr><th>Nav. Purpose</th><th>Cell</th><th>Compilation<br/>Scale</th><th>Issued</th><th>Base<br/>"
           L"Issued</th><th>Installed<br/>Edition</th>";
  if (security) table += L"<th>Security</th>";
  table += L"</tr>\n" + rows + L"</table><br /><br /></div>";
  return table;
}

}  // namespace s57
