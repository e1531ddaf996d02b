// The description of one picked record and the records that belong to it
// (the members of a collection, the slaves of a master): the paragraph of
// its class, the attribute lines the paragraph does not show when the
// meta-attribute switch is on, its notes and picture, its source data block
// when the source data switch is on, and "not found" for a top record whose
// feature the SENC no longer has; then its slaves' descriptions, with the
// lines they all share written once and the rest of each indented.
#include "pages/FeatureDescription.h"

#include "pages/FeatureSet.h"
#include "pages/HtmlFragments.h"
#include "pages/HtmlPresentation.h"
#include "pages/PageText.h"
#include "pages/SourceData.h"

#include <s57/model/Feature.h>
#include <s57/records/DataRecord.h>


#include <map>
#include <set>

namespace s57 {

namespace {

constexpr wchar_t kDescriptionBreak[] = L"<br />";
// Joins a member's lines so that a later split does not cut there.
constexpr wchar_t kDescriptionMemberBreak[] = L"<br  />";
constexpr wchar_t kDescriptionQuoteOpen[] = L"<blockquote>";
constexpr wchar_t kDescriptionQuoteClose[] = L"</blockquote>";
constexpr uint32_t kDescriptionCautionArea = 27;      // CTNARE
constexpr uint32_t kDescriptionRestrictedArea = 112;  // RESARE

using CDescriptionBuilder = std::wstring (CHtmlPresentation::*)(const CFeature&, const CHtmlPresentation::SFeatureNode&,
                                                                bool);

// The paragraph builder of an object class.
CDescriptionBuilder DescriptionBuilder(uint32_t objectClass)
{
  switch (objectClass) {
  case 27: return &CHtmlPresentation::CautionAreaParagraph;         // CTNARE
  case 30: return &CHtmlPresentation::CoastlineParagraph;           // COALNE
  case 42: return &CHtmlPresentation::DepthAreaParagraph;           // DEPARE
  case 43: return &CHtmlPresentation::DepthContourParagraph;        // DEPCNT
  case 46: return &CHtmlPresentation::DredgedAreaParagraph;         // DRGARE
  case 58:                                                          // FOGSIG
  case 75: return &CHtmlPresentation::LightParagraph;               // LIGHTS
  case 71: return &CHtmlPresentation::LandAreaParagraph;            // LNDARE
  case 72: return &CHtmlPresentation::LandElevationParagraph;       // LNDELV
  case 81: return &CHtmlPresentation::MagneticVariationParagraph;   // MAGVAR
  case 112: return &CHtmlPresentation::RestrictedAreaParagraph;     // RESARE
  case 129: return &CHtmlPresentation::SoundingParagraph;           // SOUNDG
  case 306: return &CHtmlPresentation::NavigationalSystemParagraph; // M_NSYS
  case 21384:                                                       // noinfo
  case 21385:                                                       // tempnm
  case 21386:                                                       // prelnm
    return &CHtmlPresentation::OverlayParagraph;
  default: return &CHtmlPresentation::FeatureParagraph;
  }
}

// C_AGGR, C_ASSO, C_STAC.
bool IsDescriptionCollectionClass(uint32_t code) { return code >= 400 && code <= 402; }

// Adds the piece, trimmed of blanks, as a line unless it is empty.
void AddDescriptionLine(std::vector<std::wstring>& lines, const std::wstring& text, size_t start, size_t end)
{
  const size_t first = text.find_first_not_of(L" \t\r\n", start);
  if (first == std::wstring::npos || first >= end) return;
  const size_t last = text.find_last_not_of(L" \t\r\n", end - 1);
  lines.push_back(text.substr(first, last - first + 1));
}

// The text's lines: cut at "<br />" and around the blockquote tags, which
// are lines of their own, each trimmed of blanks, empty ones dropped.
std::vector<std::wstring> DescriptionLines(const std::wstring& text)
{
  static const std::wstring marks[] = {kDescriptionBreak, kDescriptionQuoteOpen, kDescriptionQuoteClose};
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t at = std::wstring::npos;
    const std::wstring* mark = nullptr;
    for (const std::wstring& candidate : marks) {
      const size_t found = text.find(candidate, start);
      if (found < at) {
        at = found;
        mark = &candidate;
      }
    }
    if (mark == nullptr) {
      AddDescriptionLine(lines, text, start, text.size());
      break;
    }
    AddDescriptionLine(lines, text, start, at);
    if (*mark != kDescriptionBreak) lines.push_back(*mark);
    start = at + mark->size();
  }
  return lines;
}

bool IsQuoteTag(const std::wstring& line) { return line == kDescriptionQuoteOpen || line == kDescriptionQuoteClose; }

}  // namespace

bool ContainsWholeItem(const std::wstring& haystack, const std::wstring& needle)
{
  if (needle.empty()) return false;
  const size_t at = haystack.find(needle);
  if (at == std::wstring::npos) return false;
  const std::wstring separator = kDescriptionBreak;
  const bool starts = at == 0 || (at >= separator.size() &&
                                  haystack.compare(at - separator.size(), separator.size(), separator) == 0);
  if (!starts) return false;
  const size_t after = at + needle.size();
  if (haystack.compare(after, separator.size(), separator) == 0) return true;
  return haystack.size() - at < needle.size() + separator.size();
}

bool SplitSharedLines(std::wstring& shared, std::vector<std::wstring>& members, const std::vector<std::wstring>& texts,
                      const std::wstring& parent)
{
  shared.clear();
  members.clear();
  std::vector<std::vector<std::wstring>> lines;
  lines.reserve(texts.size());
  std::map<std::wstring, size_t> counts;
  for (const std::wstring& text : texts) {
    lines.push_back(DescriptionLines(text));
    for (const std::wstring& line : lines.back())
      if (!IsQuoteTag(line)) ++counts[line];
  }
  std::set<int> parentAttributes;
  for (const std::wstring& line : DescriptionLines(parent)) {
    int code = 0;
    if (ParseAttributeLink(line, code)) parentAttributes.insert(code);
  }
  const auto isShared = [&](const std::wstring& line) {
    const auto it = counts.find(line);
    if (it == counts.end() || it->second != texts.size()) return false;
    int code = 0;
    // A member's value of an attribute the parent shows otherwise is the
    // member's own: it must not stand as if it were the parent's.
    if (ParseAttributeLink(line, code) && parentAttributes.count(code) != 0 && !ContainsWholeItem(parent, line))
      return false;
    return true;
  };

  bool moved = false;
  std::set<std::wstring> written;
  for (const std::vector<std::wstring>& text : lines) {
    std::wstring member;
    for (const std::wstring& line : text) {
      if (isShared(line)) {
        if (texts.size() >= 2) {
          if (written.insert(line).second && !ContainsWholeItem(parent, line))
            AppendWithSeparator(shared, line, kDescriptionBreak);
          moved = true;
          continue;
        }
        if (ContainsWholeItem(parent, line)) {
          moved = true;
          continue;
        }
      }
      AppendWithSeparator(member, line, kDescriptionMemberBreak);
    }
    members.push_back(std::move(member));
  }
  return moved;
}

std::wstring CHtmlPresentation::DescribeFeatureTree(const SFeatureNode& record, int depth, bool showHighlightButton,
                                                    bool describeTop, bool forceOwn)
{
  const CFeature* feature = FindRecordFeature(record);
  bool own = false;
  bool expand = false;
  if (forceOwn || record.IsDrawn()) {
    own = true;
    expand = true;
  } else if (describeTop && depth == 0) {
    own = true;
  }

  std::wstring text;
  if (own && feature != nullptr) {
    const uint32_t objectClass = feature->ObjectCode();
    text = (this->*DescriptionBuilder(objectClass))(*feature, record, showHighlightButton);
    if (m_showMetaAttributes)
      AppendWithSeparator(text, AttributeLinesExcept(*feature, record.identifier.cell, text), kDescriptionBreak);
    // The area summaries link to their full page, which shows these.
    if (objectClass != kDescriptionCautionArea && objectClass != kDescriptionRestrictedArea) {
      AppendWithSeparator(text, NotesParagraph(*feature, record), kDescriptionBreak);
      AppendWithSeparator(text, PictureParagraph(*feature, record), kDescriptionBreak);
    }
    if (m_showSourceData) {
      // An area without a source says nothing; any other feature says so.
      const std::wstring block = SourceDataBlock(*feature, record.identifier.cell);
      if (feature->Geometry() != FG_Area || !HtmlToPlainText(block).empty()) text += block;
    }
  } else if (own && (describeTop || depth == 0)) {
    const SFoid& foid = record.identifier.foid;
    text = FoidToString(foid.agen, foid.fidn, foid.fids) + L" not found";
  }

  if (record.slaves.empty()) return text;
  const bool collection = feature != nullptr && IsDescriptionCollectionClass(feature->ObjectCode());
  if (collection) {
    const auto it = m_collections.find(RecordKey(record));
    expand = it != m_collections.end() && it->second;
  }
  std::vector<const SFeatureNode*> children;
  children.reserve(record.slaves.size());
  for (const SFeatureNode& slave : record.slaves) children.push_back(&slave);
  SortLightsBySequence(children, m_state.get(), m_cellVersion);
  std::vector<std::wstring> results;
  for (const SFeatureNode* child : children) {
    std::wstring described = DescribeFeatureTree(*child, depth + 1, collection, describeTop, expand);
    if (!described.empty()) results.push_back(std::move(described));
  }
  if (results.empty()) return text;

  std::wstring shared;
  std::vector<std::wstring> members;
  if (!SplitSharedLines(shared, members, results, text)) members = results;
  RemoveNameElements(members, text);
  AppendWithSeparator(text, shared, kDescriptionBreak);
  std::wstring block;
  for (const std::wstring& member : members) {
    if (member.empty()) continue;
    if (block.size() >= std::char_traits<wchar_t>::length(kDescriptionQuoteClose) &&
        block.compare(block.size() - std::char_traits<wchar_t>::length(kDescriptionQuoteClose),
                      std::wstring::npos, kDescriptionQuoteClose) == 0)
      block += member;
    else
      AppendWithDoubleSeparator(block, member, kDescriptionBreak);
  }
  if (block.empty()) return text;
  const std::wstring lineBreak = kDescriptionBreak;
  if (text.size() >= lineBreak.size() && text.compare(text.size() - lineBreak.size(), lineBreak.size(), lineBreak) == 0)
    text.erase(text.size() - lineBreak.size());
  text += kDescriptionQuoteOpen + block + kDescriptionQuoteClose;
  return text;
}

}  // namespace s57
