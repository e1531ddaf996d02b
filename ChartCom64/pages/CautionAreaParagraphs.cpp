// Areas whose content lies mostly in their texts: the features of the
// information overlay, caution areas and restricted areas get a short
// paragraph with a "more" link to their full page; and the front page's
// sections of caution areas, restricted areas and other features.
#include "pages/AttributeTexts.h"
#include "pages/FeatureSet.h"
#include "pages/HtmlFragments.h"
#include "pages/HtmlPresentation.h"
#include "pages/NodeArgument.h"
#include "pages/PageText.h"

#include <qvx/HtmlText.h>
#include <s57/catalogue/ProductAndUsage.h>
#include <s57/model/Feature.h>

#include <plat/Text.h>

namespace s57 {

namespace {

constexpr uint32_t kCautionClassCaution = 27;       // CTNARE
constexpr uint32_t kCautionClassRestricted = 112;   // RESARE
constexpr uint16_t kCautionCatrea = 56;
constexpr uint16_t kCautionInform = 102;
constexpr uint16_t kCautionPicrep = 120;
constexpr uint16_t kCautionRestrn = 131;
constexpr uint16_t kCautionNinfom = 300;
constexpr uint16_t kCautionEncaff = 22284;
constexpr wchar_t kCautionBreak[] = L"<br />";

int CautionProduct(const CHtmlPresentation::SFeatureNode& record)
{
  return record.identifier.cell.productAndUsage >> 8;
}

// The "more" link to the record's page of the command.
std::wstring CautionMoreLink(const wchar_t* command, const CHtmlPresentation::SFeatureNode& record)
{
  return ClickEventLink(L"more", command + NodeArgument(record, L""));
}

// The short form of a text attribute, escaped after it is cut so that no
// character reference is cut in two.
std::wstring CautionShortText(const CFeature& feature, uint16_t attribute)
{
  std::wstring value;
  feature.FindAttribute(attribute, value);
  return EscapeHtml(Abbreviate(value));
}

// Whether the restricted area has more to show than its category and
// restrictions: a text, a picture or any attribute that is not metadata.
bool RestrictedAreaHasMore(const CFeature& feature)
{
  for (CFeature::CAttributeIterator it(feature); it.Next();) {
    const auto code = static_cast<uint16_t>(it.Code());
    if (code == kCautionCatrea || code == kCautionRestrn) continue;
    if (code == kCautionInform || code == kCautionPicrep || code == kCautionNinfom) return true;
    if (AttributeDisplayOrder(code, false) != 0) return true;
  }
  return false;
}

}  // namespace

std::wstring CHtmlPresentation::OverlayParagraph(const CFeature& feature, const SFeatureNode& record,
                                                 bool showHighlightButton)
{
  const int product = CautionProduct(record);
  std::wstring text = FeatureTitle(feature, product, record.invisibilityReason);
  text += RecordButtons(feature, record, showHighlightButton) + FeatureMoreLink(record);

  // The cells are chart text: escaped first (commas stay as they are).
  std::wstring cells;
  feature.FindAttribute(kCautionEncaff, cells);
  cells = EscapeHtml(cells);
  plat::text::ReplaceAll(cells, L",", L", ");
  plat::text::ReplaceAll(cells, L"  ", L" ");
  if (cells.empty()) cells = L"&lt;none&gt;";
  const std::wstring label =
      AttributeLink(cells.find(L',') != std::wstring::npos ? L"For cells" : L"For cell", kCautionEncaff, product);
  // Only a feature of the AIO product has an AIO page to lead to.
  std::wstring line = label + L" " + cells;
  if (product == PD_AIO) line += L"&nbsp;&nbsp;" + CautionMoreLink(L"aio:", record);
  AppendWithSeparator(text, line, kCautionBreak);
  AppendWithSeparator(text, AttributeLines(feature, record.identifier.cell), kCautionBreak);
  return text;
}

std::wstring CHtmlPresentation::CautionAreaParagraph(const CFeature& feature, const SFeatureNode& record,
                                                     bool showHighlightButton)
{
  if (CautionProduct(record) != 1) return FeatureParagraph(feature, record, showHighlightButton);
  const std::wstring information = CautionShortText(feature, kCautionInform);
  const std::wstring national = CautionShortText(feature, kCautionNinfom);
  std::wstring text = information;
  if (!information.empty() && !national.empty())
    AppendWithSeparator(text, L"(" + national + L")", L" ");
  else if (!national.empty())
    text = national;
  AppendWithSeparator(text, CautionMoreLink(L"ctnare:", record), L"&nbsp;");
  text += RecordButtons(feature, record, showHighlightButton) + FeatureMoreLink(record);
  return text;
}

std::wstring CHtmlPresentation::RestrictedAreaParagraph(const CFeature& feature, const SFeatureNode& record,
                                                        bool showHighlightButton)
{
  if (CautionProduct(record) != 1) return FeatureParagraph(feature, record, showHighlightButton);
  const SCellIdentifier& key = record.identifier.cell;
  std::wstring text = AttributeLine(feature, key, kCautionCatrea).text;
  AppendWithSeparator(text, AttributeLine(feature, key, kCautionRestrn).text, L"  ");
  if (RestrictedAreaHasMore(feature))
    AppendWithSeparator(text, CautionMoreLink(L"resare:", record), L"&nbsp;&nbsp;");
  text += RecordButtons(feature, record, showHighlightButton) + FeatureMoreLink(record);
  return text;
}

namespace {

// The bold heading linked to the class (always of an ENC), the shown
// descriptions each followed by "<br />", and "<hr />"; empty when no
// record is shown.
std::wstring CautionGroupSection(CHtmlPresentation& p, const std::vector<const CHtmlPresentation::SFeatureNode*>& group,
                                 const wchar_t* heading, uint32_t objectClass)
{
  std::wstring body;
  for (const CHtmlPresentation::SFeatureNode* record : group) {
    const std::wstring description = p.DescribeFeatureTree(*record, 0, true, p.ShowInvisible(), false);
    if (!description.empty()) body += description + kCautionBreak;
  }
  if (body.empty()) return {};
  return BoldText(ObjectClassLink(heading, static_cast<int>(objectClass), 1)) + kCautionBreak + body + L"<hr />";
}

}  // namespace

std::wstring CHtmlPresentation::CautionAreasSection(const std::vector<const SFeatureNode*>& group)
{
  return CautionGroupSection(*this, group, L"Caution Areas", kCautionClassCaution);
}

std::wstring CHtmlPresentation::RestrictedAreasSection(const std::vector<const SFeatureNode*>& group)
{
  return CautionGroupSection(*this, group, L"Restricted Areas", kCautionClassRestricted);
}

std::wstring CHtmlPresentation::FeatureListSection(const std::vector<const SFeatureNode*>& group)
{
  std::wstring text;
  for (const SFeatureNode* record : group) {
    const std::wstring description = DescribeFeatureTree(*record, 0, true, m_showInvisible, false);
    if (!description.empty()) text += description + L"<hr />";
  }
  return text;
}

}  // namespace s57
