// The tidal stream page: the direction and spring rate of one station's
// stream for each step around the reference time, all read from the
// command's argument (the feature's TS_TSP value).
#include "pages/HtmlPresentation.h"
#include "pages/NodeArgument.h"

#include <env/ContextScope.h>
#include <qvx/HtmlText.h>
#include <qvx/ProfileString.h>

#include <string>
#include <utility>
#include <vector>

namespace s57 {

namespace {

// The page builders report under the presentation's source name.
constexpr wchar_t kTidalPageSource[] = L"HtmlPresentation.cpp";
constexpr int kTidalPageLine = 24;
// The table spans twelve hours, six each side of the middle row.
constexpr int kTidalSpanMinutes = 720;

std::wstring TidalCell(const std::wstring& text)
{
  return L"<td align='right'>" + text + L"</td>";
}

}  // namespace

std::wstring CHtmlPresentation::TidalInfoPage(const std::wstring& argument) const
{
  env::CContextScope scope(L"Building tidal info page", L"", kTidalPageSource, kTidalPageLine);
  qvx::CProfileString items(argument);
  const std::wstring identifier = items.ReadString(L"");
  const std::wstring name = items.ReadString(L"");
  const std::wstring middleLabel = items.ReadString(L"");
  std::vector<std::pair<std::wstring, std::wstring>> pairs;
  for (;;) {
    std::wstring direction = items.ReadString(L"");
    std::wstring rate = items.ReadString(L"");
    if (direction.empty() && rate.empty()) break;
    if (!direction.empty()) direction = EscapeHtml(direction) + L"\u00B0";
    if (!rate.empty()) rate = EscapeHtml(rate) + L" kn";
    pairs.emplace_back(std::move(direction), std::move(rate));
  }

  std::wstring body = L"Tidal Station: <b>" + EscapeHtml(name) + L"</b><br />";
  if (!identifier.empty()) body += L"Tidal Station Identifier: " + EscapeHtml(identifier) + L"<br />";
  body += L"<br />";

  const int n = static_cast<int>(pairs.size());
  if (n % 2 == 1) {
    body += L"<table><tr><th align='right'>Hours</th><td>&nbsp;</td>"
            L"<th align='right'>Direction<br/>of stream</th><td>&nbsp;</td>"
            L"<th align='right'>Rates at<br/>spring tide</th></tr>";
    // A single pair has no step: it is the middle row alone.
    const int stepMinutes = n > 1 ? kTidalSpanMinutes / (n - 1) : 0;
    const int middle = n / 2;
    const std::wstring label = EscapeHtml(middleLabel);
    for (int i = 0; i < n; ++i) {
      body += L"<tr>" + TidalCell(i == middle ? label : FormatTimeOffset(i - middle, stepMinutes)) +
              L"<td>&nbsp;</td>" + TidalCell(pairs[i].first) + L"<td>&nbsp;</td>" + TidalCell(pairs[i].second) +
              L"</tr>";
    }
    body += L"</table><br />";
  } else {
    body += L"Unknown stream data format<br /><br />" + EscapeHtml(argument) + L"<br />";
  }
  return FramePage(body, true);
}

}  // namespace s57
