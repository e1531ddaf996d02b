// The title line of a feature and the paragraphs of the classes without one
// of their own, of land areas and of land elevations.
#include "pages/FeatureSet.h"
#include "pages/FormatterAccess.h"
#include "pages/HtmlFragments.h"
#include "pages/HtmlPresentation.h"
#include "pages/PageText.h"

#include <pvc/Distance.h>
#include <qvx/HtmlText.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/catalogue/ProductAndUsage.h>
#include <s57/model/Feature.h>

namespace s57 {

namespace {

constexpr uint32_t kParagraphLandElevation = 72;  // LNDELV
constexpr uint32_t kParagraphSounding = 129;      // SOUNDG
constexpr uint16_t kParagraphObjnam = 116;
constexpr uint16_t kParagraphNobjnm = 301;
constexpr uint16_t kParagraphElevat = 90;
constexpr uint16_t kParagraphVerdat = 185;
// Used for the link of the depth datum when the product is not 1; product 1 links to attribute 185
// instead.
constexpr uint16_t kParagraphSoudat = 20589;
// DRVAL1, DRVAL2, VALDCO, VALSOU: a feature with one of them states a depth.
constexpr uint16_t kParagraphDepthAttributes[] = {87, 88, 174, 179};
constexpr wchar_t kParagraphBreak[] = L"<br />";

// C_AGGR, C_ASSO, C_STAC.
bool IsParagraphCollectionClass(uint32_t code) { return code >= 400 && code <= 402; }

// An attribute that is present but empty states no depth and does not count, so it brings no datum
// line by itself.
bool HasDepthValue(const CFeature& feature)
{
  std::wstring value;
  for (const uint16_t attribute : kParagraphDepthAttributes)
    if (feature.FindAttribute(attribute, value) && !value.empty()) return true;
  return false;
}

// The opening, the datum's text as the link to the page of its attribute,
// and ")".
std::wstring DatumLine(const wchar_t* opening, const std::wstring& datum, uint16_t attribute, int product)
{
  // The opening has to bring its own "(", since only the closing bracket is added here.
  return opening + AttributeLink(datum, attribute, product) + L")";
}

std::wstring WrapLarge(const std::wstring& text) { return L"<div class=\"Large\">" + text + L"</div>"; }

}  // namespace

std::wstring CHtmlPresentation::FeatureTitle(const CFeature& feature, int productCode, int32_t invisibilityReason) const
{
  const uint32_t code = feature.ObjectCode();
  std::wstring classText;
  // An empty acronym is the sign that the catalogue does not know the class. The title then shows
  // the number and has no link, as there would be no class page to describe it.
  if (CObjectClass::GetAcronym(ObjectCode(code)).empty()) {
    classText = L"Unknown object class " + std::to_wstring(code);
  } else {
    std::wstring description = CObjectClass::GetDescription(ObjectCode(code));
    // A known class without a description still gets a link text, its acronym.
    if (description.empty()) description = CObjectClass::GetAcronym(ObjectCode(code));
    classText = ObjectClassLink(EscapeHtml(description), static_cast<int>(code), productCode);
  }
  std::wstring title = BoldText(classText);
  // Collections get no reason in their title; for other classes the reason follows only when there
  // is a text for it.
  if (!IsParagraphCollectionClass(code)) {
    const std::wstring reason = InvisibilityReasonText(invisibilityReason);
    if (!reason.empty()) title += L"&nbsp;&nbsp;&nbsp;(" + reason + L")";
  }
  std::wstring name, other;
  // The result is not tested because an absent name leaves the string empty, and that is checked
  // before the name is added.
  feature.FindAttribute(kParagraphObjnam, name);
  if (feature.FindAttribute(kParagraphNobjnm, other)) AppendWithSeparator(name, other, L" / ");
  // Names are chart text: escaped before they become the name element, so
  // that the name elements of two texts compare as the page shows them.
  if (!name.empty()) title += BoldText(NameElement(L": " + EscapeHtml(name)));
  return title;
}

// Shared by the three kinds of paragraph, so their buttons come in the same order. Only the
// highlight button needs the record itself; the other two work from the feature and its cell.
std::wstring CHtmlPresentation::RecordButtons(const CFeature& feature, const SFeatureNode& record,
                                              bool showHighlightButton)
{
  const SCellIdentifier& key = record.identifier.cell;
  return HighlightButton(feature, record, showHighlightButton) + ViewingGroupButton(feature, key) +
         TextGroupButton(feature, key);
}

std::wstring CHtmlPresentation::FeatureParagraph(const CFeature& feature, const SFeatureNode& record,
                                                 bool showHighlightButton)
{
  const SCellIdentifier& key = record.identifier.cell;
  // The high byte is the product: 0x0105 gives 1, the value that selects the datum attribute
  // further down.
  const int product = key.productAndUsage >> 8;
  std::wstring text = FeatureTitle(feature, product, record.invisibilityReason);
  text += RecordButtons(feature, record, showHighlightButton);
  // Only collections get the paging link, and it stands between the buttons and the "more" link on
  // the title line.
  if (IsParagraphCollectionClass(feature.ObjectCode())) text += FeatureSetPagingLink(record);
  text += FeatureMoreLink(record);

  // The position stands alone: the lines below show the attributes that a
  // position summary would repeat.
  AppendWithSeparator(text, PointPosition(feature), kParagraphBreak);
  AppendWithSeparator(text, AttributeLines(feature, key), kParagraphBreak);
  // The datum line is added only when there is a height for it to explain.
  if (HasHeightValue(feature))
    AppendWithSeparator(text,
                        DatumLine(L"(heights relative to ", VerticalDatumText(VerticalDatum(feature, key)),
                                  kParagraphVerdat, product),
                        kParagraphBreak);
  // Soundings are named separately because S-57 keeps their depths in the coordinates, not in an
  // attribute, so HasDepthValue alone would miss them.
  if (feature.ObjectCode() == kParagraphSounding || HasDepthValue(feature)) {
    // This chooses only the attribute page the link leads to; the datum's text is found the same
    // way for every product.
    const uint16_t datumAttribute = product == 1 ? kParagraphVerdat : kParagraphSoudat;
    AppendWithSeparator(
        text, DatumLine(L"(depths relative to ", SoundingDatumText(SoundingDatum(feature, key)), datumAttribute, product),
        kParagraphBreak);
  }
  // Security markings are added for AML products only, as the last lines of the paragraph.
  if (IsAmlProduct(static_cast<uint8_t>(product)))
    AppendWithSeparator(text, FeatureSecurityMarkings(feature, key), kParagraphBreak);
  return text;
}

std::wstring CHtmlPresentation::LandAreaParagraph(const CFeature& feature, const SFeatureNode& record,
                                                  bool showHighlightButton)
{
  const int product = record.identifier.cell.productAndUsage >> 8;
  // Passes 0 in place of the record's own reason, so the title of a land area does not tell why
  // the record is not drawn.
  std::wstring text = FeatureTitle(feature, product, 0);
  text += RecordButtons(feature, record, showHighlightButton) + FeatureMoreLink(record);
  // Ends with its own line break, unlike the other paragraphs, and adds no attribute or datum
  // lines.
  return WrapLarge(text) + L"<br /> ";
}

std::wstring CHtmlPresentation::LandElevationParagraph(const CFeature& feature, const SFeatureNode& record,
                                                       bool showHighlightButton)
{
  const SCellIdentifier& key = record.identifier.cell;
  const int product = key.productAndUsage >> 8;
  double elevation = 0;
  // Decides two things below, the height beside the label and the datum line: without a value
  // neither is shown, and the label and buttons stand alone.
  const bool hasElevation = feature.GetAttributeDouble(kParagraphElevat, elevation);
  // The same class covers lines and points, so the geometry chooses the wording. The link leads to
  // the class page in both cases.
  const std::wstring label = feature.Geometry() == FG_Line ? L"Contour " : L"Spot height";
  std::wstring text = ObjectClassLink(BoldText(label), static_cast<int>(kParagraphLandElevation), product);
  // The value is in the unit the cell uses for heights, so it is turned into metres before the
  // reader's own height format is applied.
  if (hasElevation)
    text += L" " + HeightText(pvc::CDistance(elevation, HeightUnitOf(feature, key)).GetMetres(),
                              GetDistanceFormatter(m_heights));
  text += RecordButtons(feature, record, showHighlightButton) + FeatureMoreLink(record);
  // Wrapped before the datum line is added, which keeps that line outside the large text.
  text = WrapLarge(text);
  if (hasElevation)
    AppendWithSeparator(text,
                        DatumLine(L"(height relative to ", VerticalDatumText(VerticalDatum(feature, key)),
                                  kParagraphVerdat, product),
                        kParagraphBreak);
  return text;
}

}  // namespace s57
