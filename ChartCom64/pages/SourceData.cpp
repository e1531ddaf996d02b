#include "pages/SourceData.h"

#include "pages/HtmlFragments.h"

#include <qvx/HtmlText.h>
#include <qvx/ItemsFromString.h>
#include <s57/catalogue/AgencyTable.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/model/Feature.h>
#include <s57/store/CellIdentifier.h>

#include <plat/Text.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace s57 {

namespace {

constexpr uint16_t kSourceSordat = 147;
constexpr uint16_t kSourceSorind = 148;
constexpr wchar_t kSourceItemBreak[] = L"<br />";
constexpr size_t kSourceItemBreakLength = 6;

// The display text of SORDAT; a value the catalogue cannot write stays as
// stored.
std::wstring SourceDateText(const CFeature& feature)
{
  std::wstring stored, text;
  if (!feature.FindAttribute(kSourceSordat, stored)) return {};
  switch (CAttribute::FormatValue(AttributeCode(kSourceSordat), stored, text)) {
  case FS_UnknownAttribute:
  case FS_BadNumber:
  case FS_NotFound:
  case FS_Empty: return stored;
  default: return text;
  }
}

// The agency text the look-up gives for the agency key, else the key as
// written. The table answers the unknown producer for any text it does not
// know: that counts as not found, as does an empty text.
std::wstring SourceAgencyText(const std::wstring& part, bool (*lookUp)(uint16_t, std::wstring&))
{
  const uint16_t code = GetAgencyCode(part);
  std::wstring text;
  if (code != kUnknownAgency && lookUp(code, text) && !text.empty()) return text;
  return part;
}

// The key and the body of a complete block (open prefix to close tag). A
// block without its key end marker has an empty key and the rest as body.
void SplitSourceBlock(const std::wstring& block, const std::wstring& openPrefix, const std::wstring& keyEnd,
                      const std::wstring& closeTag, std::wstring& key, std::wstring& body)
{
  const std::wstring_view inner =
      std::wstring_view(block).substr(openPrefix.size(), block.size() - openPrefix.size() - closeTag.size());
  const size_t end = inner.find(keyEnd);
  if (end == std::wstring_view::npos) {
    key.clear();
    body = inner;
  } else {
    key = plat::text::ToUpper(inner.substr(0, end));
    body = inner.substr(end + keyEnd.size());
  }
}

// Walks the text item by item ("<br />" ends an item and belongs to it):
// outside a block, the part of an item before an open prefix (or the whole
// item) goes to outside; a block, from its prefix to its close tag, may
// span items and goes whole to complete; the rest of the item after a close
// tag is walked again as an item. A block still open at the end is dropped.
template <class Outside, class Complete>
void ScanSourceBlocks(const std::wstring& text, const std::wstring& openPrefix, const std::wstring& closeTag,
                      Outside&& outside, Complete&& complete)
{
  const std::wstring_view view(text);
  size_t position = 0;
  bool inside = false;
  std::wstring block;
  while (position < view.size()) {
    const size_t separator = view.find(kSourceItemBreak, position);
    const size_t itemEnd = separator == std::wstring_view::npos ? view.size() : separator + kSourceItemBreakLength;
    const std::wstring_view item = view.substr(position, itemEnd - position);
    if (!inside) {
      const size_t at = item.find(openPrefix);
      if (at == std::wstring_view::npos) {
        outside(item);
        position = itemEnd;
      } else {
        outside(item.substr(0, at));
        inside = true;
        block = openPrefix;
        position += at + openPrefix.size();
      }
    } else {
      const size_t at = item.find(closeTag);
      if (at == std::wstring_view::npos) {
        block += item;
        position = itemEnd;
      } else {
        block += item.substr(0, at);
        block += closeTag;
        complete(block);
        block.clear();
        inside = false;
        position += at + closeTag.size();
      }
    }
  }
}

std::wstring SourceBodyHtml(std::wstring body)
{
  plat::text::ReplaceAll(body, kSourceBlockBreak, kSourceItemBreak);
  return body;
}

std::wstring SourceHideLink() { return ClickEventLink(L"hide", L"showsourcedata:0"); }

}  // namespace

std::wstring SourceDataBlock(const CFeature& feature, const SCellIdentifier& key)
{
  const int product = key.productAndUsage >> 8;
  const std::wstring date = SourceDateText(feature);
  std::wstring indication;
  feature.FindAttribute(kSourceSorind, indication);

  // Parts after the fourth are not shown.
  const std::vector<std::wstring> parts = qvx::SplitString(indication, L",", 2);
  const auto part = [&parts](size_t i) { return i < parts.size() ? parts[i] : std::wstring(); };
  const std::wstring country = parts.empty() ? std::wstring() : SourceAgencyText(parts[0], &GetAgencyCountry);
  const std::wstring authority = parts.size() < 2 ? std::wstring() : SourceAgencyText(parts[1], &GetAgencyAuthority);
  const struct {
    const wchar_t* label;
    uint16_t attribute;
    std::wstring value;
  } lines[] = {
      {L"Date", kSourceSordat, date},
      {L"Country", kSourceSorind, country},
      {L"Authority", kSourceSorind, authority},
      {L"Source", kSourceSorind, part(2)},
      {L"ID", kSourceSorind, part(3)},
  };
  std::wstring body;
  for (const auto& line : lines)
    if (!line.value.empty())
      AppendWithSeparator(body, AttributeLink(line.label, line.attribute, product) + L"   " + EscapeHtml(line.value),
                          kSourceBlockBreak);
  return kSourceBlockOpen + EscapeHtml(date) + L"," + EscapeHtml(indication) + kSourceBlockKeyEnd + body +
         kSourceBlockClose;
}

void CollectSourceBlocks(SourceDataTable& table, const std::wstring& text, const std::wstring& openPrefix,
                         const std::wstring& keyEnd, const std::wstring& closeTag)
{
  ScanSourceBlocks(
      text, openPrefix, closeTag, [](std::wstring_view) {},
      [&](const std::wstring& block) {
        std::wstring key, body;
        SplitSourceBlock(block, openPrefix, keyEnd, closeTag, key, body);
        const auto [it, added] = table.try_emplace(key, SSourceDataEntry{1, body});
        if (!added) ++it->second.occurrences;
      });
}

void ReplaceSourceBlocks(std::wstring& text, SourceDataLetters& letters, const std::wstring& mainKey,
                         const std::wstring& openPrefix, const std::wstring& keyEnd, const std::wstring& closeTag)
{
  std::wstring output;
  ScanSourceBlocks(
      text, openPrefix, closeTag, [&output](std::wstring_view piece) { output += piece; },
      [&](const std::wstring& block) {
        std::wstring key, body;
        SplitSourceBlock(block, openPrefix, keyEnd, closeTag, key, body);
        if (key == mainKey) return;
        if (body.empty()) {
          output += L"<br />Source Data unknown";
          return;
        }
        auto it = letters.find(key);
        if (it == letters.end())
          it = letters.emplace(key, std::wstring(1, static_cast<wchar_t>(L'A' + letters.size()))).first;
        output += L"<br />Source Data (" + it->second + L")";
      });
  text = std::move(output);
}

void SourceDataSection(std::wstring& section, std::wstring& first, std::wstring& second)
{
  section.clear();
  SourceDataTable table;
  CollectSourceBlocks(table, first, kSourceBlockOpen, kSourceBlockKeyEnd, kSourceBlockClose);
  CollectSourceBlocks(table, second, kSourceBlockOpen, kSourceBlockKeyEnd, kSourceBlockClose);
  if (table.empty()) {
    section = BoldText(L"Source Data unknown") + L"&nbsp;&nbsp;&nbsp;" + SourceHideLink() + L"<br /><br />";
    return;
  }

  // The most frequent source; on equal counts the smallest key.
  auto main = table.begin();
  for (auto it = table.begin(); it != table.end(); ++it)
    if (it->second.occurrences > main->second.occurrences) main = it;
  SourceDataLetters letters;
  ReplaceSourceBlocks(first, letters, main->first, kSourceBlockOpen, kSourceBlockKeyEnd, kSourceBlockClose);
  ReplaceSourceBlocks(second, letters, main->first, kSourceBlockOpen, kSourceBlockKeyEnd, kSourceBlockClose);

  section = BoldText(main->second.body.empty() ? L"Source Data unknown" : L"Source Data");
  if (table.size() > 1) section += L" (except where marked)";
  section += L"&nbsp;&nbsp;&nbsp;" + SourceHideLink() + L"<blockquote>" + SourceBodyHtml(main->second.body) +
             L"</blockquote>";

  std::vector<std::pair<std::wstring, std::wstring>> lettered;  // letter, key
  for (const auto& [key, letter] : letters) lettered.emplace_back(letter, key);
  std::sort(lettered.begin(), lettered.end());
  for (const auto& [letter, key] : lettered) {
    const auto entry = table.find(key);
    if (entry == table.end() || entry->second.body.empty()) continue;
    section +=
        L"<b>Source Data (" + letter + L")</b><blockquote>" + SourceBodyHtml(entry->second.body) + L"</blockquote>";
  }
}

}  // namespace s57
