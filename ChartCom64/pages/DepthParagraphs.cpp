// The paragraphs that say how deep the water is: depth areas, depth
// contours, dredged areas, soundings and coastlines, each with the datum its
// values refer to and the quality of the survey; and the depth section that
// opens the front page.
#include "pages/FeatureSet.h"
#include "pages/FormatterAccess.h"
#include "pages/HtmlFragments.h"
#include "pages/HtmlPresentation.h"
#include "pages/PageText.h"

#include <pvc/Distance.h>
#include <qvx/HtmlText.h>
#include <s57/model/Feature.h>

#include <cmath>
#include <initializer_list>

namespace s57 {

namespace {

// Builds the HTML for depth features and for the depth section of the front page. Most paragraph
// methods read the bounds or the value from the feature, convert them to metres with the unit that
// applies to its cell, and have the height formatter write them. The headline, the buttons and the
// "more" link are wrapped in the large style before the datum and attribute lines are added below.
// The sounding paragraph instead takes its depth from the picked record. DepthSection either
// writes one line for the edge between two picked areas or leaves the first record to
// DescribeFeatureTree.
constexpr uint32_t kDepthClassCoastline = 30;  // COALNE
constexpr uint32_t kDepthClassArea = 42;       // DEPARE
constexpr uint32_t kDepthClassContour = 43;    // DEPCNT
constexpr uint32_t kDepthClassDredged = 46;    // DRGARE
constexpr uint32_t kDepthClassSounding = 129;  // SOUNDG
constexpr uint16_t kDepthCatcoa = 15;
constexpr uint16_t kDepthConrad = 82;
constexpr uint16_t kDepthConvis = 83;
constexpr uint16_t kDepthDrval1 = 87;
constexpr uint16_t kDepthDrval2 = 88;
constexpr uint16_t kDepthElevat = 90;
constexpr uint16_t kDepthExpsou = 93;
constexpr uint16_t kDepthObjnam = 116;
constexpr uint16_t kDepthQuasou = 125;
constexpr uint16_t kDepthRestrn = 131;
constexpr uint16_t kDepthSouacc = 144;
constexpr uint16_t kDepthTecsou = 156;
constexpr uint16_t kDepthValdco = 174;
constexpr uint16_t kDepthVerdat = 185;
constexpr uint16_t kDepthNobjnm = 301;
constexpr uint16_t kDepthSoudat = 20589;
constexpr wchar_t kDepthBreak[] = L"<br />";
// Two depths closer than this count as one.
constexpr double kDepthSameDepth = 0.01;

// The product stands above the low byte, so 0x0105 gives 1, the value the datum lines test for an
// ENC.
int DepthProduct(const SCellIdentifier& key) { return key.productAndUsage >> 8; }

// Callers wrap the headline before they add the datum and attribute lines, so only the headline is
// shown large.
std::wstring DepthWrapLarge(const std::wstring& text) { return L"<div class=\"Large\">" + text + L"</div>"; }

// The bold word linked to the class's page.
std::wstring DepthLabel(const wchar_t* word, uint32_t objectClass, int product)
{
  return ObjectClassLink(BoldText(word), static_cast<int>(objectClass), product);
}

// OBJNAM and NOBJNM joined by " / ", as the bold name element after four
// blanks; empty without a name.
std::wstring DepthName(const CFeature& feature)
{
  std::wstring name, other;
  feature.FindAttribute(kDepthObjnam, name);
  if (feature.FindAttribute(kDepthNobjnm, other)) AppendWithSeparator(name, other, L" / ");
  // Both names are joined first and escaped once, before the markup is put around them. The blanks
  // in front let a caller append the result directly to its headline.
  return name.empty() ? std::wstring() : L"    " + BoldText(NameElement(EscapeHtml(name)));
}

// The datum a feature's depths refer to, linked to VERDAT for an ENC and to
// soudat for other products.
std::wstring DepthDatumLine(const CHtmlPresentation& p, const CFeature& feature, const SCellIdentifier& key)
{
  const int product = DepthProduct(key);
  const std::wstring datum = CHtmlPresentation::SoundingDatumText(p.SoundingDatum(feature, key));
  return L"(relative to " + AttributeLink(datum, product == 1 ? kDepthVerdat : kDepthSoudat, product) + L")";
}

// A depth or height in metres as the height formatter writes it, linked to
// the attribute's page.
std::wstring DepthValueLink(const CHtmlPresentation& p, double metres, uint16_t attribute, int product)
{
  // The value must already be in metres. The attribute only chooses the page the link leads to,
  // which is why DepthSection can pass VALDCO for a depth that was read from DRVAL1 or DRVAL2.
  return AttributeLink(HeightText(metres, GetDistanceFormatter(p.HeightFormats())), attribute, product);
}

// The lines appear on the page in the order in which the caller lists the attributes.
void AppendDepthAttributeLines(const CHtmlPresentation& p, std::wstring& text, const CFeature& feature,
                          const SCellIdentifier& key, std::initializer_list<uint16_t> attributes)
{
  for (const uint16_t attribute : attributes)
    AppendWithSeparator(text, p.AttributeLine(feature, key, attribute).text, kDepthBreak);
}

}  // namespace

// Words the range by the side of the datum on which each bound lies. Negative values dry, and the
// sign is then carried by the word and not by the number.
std::wstring CHtmlPresentation::DepthAreaParagraph(const CFeature& feature, const SFeatureNode& record,
                                                   bool showHighlightButton)
{
  const SCellIdentifier& key = record.identifier.cell;
  const int product = DepthProduct(key);
  const pvc::DistanceUnit unit = DepthUnit(feature, key);
  double d1 = 0, d2 = 0;
  const bool has1 = feature.GetAttributeDouble(kDepthDrval1, d1);
  const bool has2 = feature.GetAttributeDouble(kDepthDrval2, d2);
  // A missing bound counts as 0 in the drying tests below, while the flags remember that it was
  // missing and keep it out of the text.
  if (!has1) d1 = 0;
  if (!has2) d2 = 0;
  // A zero takes the drying side of the other bound.
  const bool dries1 = d1 < 0 || (d1 == 0 && d2 < 0);
  const bool dries2 = d2 < 0 || (d2 == 0 && d1 < 0);
  // The absolute value is used because "Dries" or "Depth" already tells the side. Keeping the sign
  // as well would state it twice.
  const std::wstring s1 = DepthValueLink(*this, pvc::CDistance(std::fabs(d1), unit).GetMetres(), kDepthDrval1, product);
  const std::wstring s2 = DepthValueLink(*this, pvc::CDistance(std::fabs(d2), unit).GetMetres(), kDepthDrval2, product);
  const auto label = [product](bool dries) {
    return DepthLabel(dries ? L"Dries" : L"Depth", kDepthClassArea, product);
  };

  std::wstring line;
  if (has1 && has2) {
    // The bounds lie on different sides of the datum, so each gets its own word. With -2 and 5 in
    // metres the line says "Dries to 2, Depth to 5".
    if (dries1 != dries2) {
      line = label(dries1) + L" to " + s1;
      AppendWithSeparator(line, label(dries2) + L" to " + s2, L", ");
    } else if (dries1) {
      // The bounds are swapped so that the smaller number comes first. Stored values of -3 and -1
      // become 3 and 1 without their signs, and are written "between 1 and 3".
      line = label(true) + L" between " + s2 + L" and " + s1;
    } else {
      line = label(false) + L" between " + s1 + L" and " + s2;
    }
  } else if (has1) {
    line = label(dries1) + L" to " + s1;
  } else if (has2) {
    line = label(dries2) + L" to " + s2;
  }
  std::wstring text;
  // With neither bound the line is empty, and the paragraph goes on with the name, the buttons and
  // the "more" link.
  AppendWithSeparator(text, line, kDepthBreak);
  text += DepthName(feature);
  text += RecordButtons(feature, record, showHighlightButton) + FeatureMoreLink(record);
  text = DepthWrapLarge(text);
  AppendWithSeparator(text, DepthDatumLine(*this, feature, key), kDepthBreak);
  // The quality of the survey says little without a depth, so with both bounds missing it is asked
  // for only while metadata is shown.
  if (has1 || has2 || m_showMetaAttributes) AppendDepthAttributeLines(*this, text, feature, key, {kDepthQuasou});
  if (m_showMetaAttributes)
    AppendDepthAttributeLines(*this, text, feature, key, {kDepthSouacc, kDepthTecsou, kDepthRestrn});
  return text;
}

std::wstring CHtmlPresentation::DepthContourParagraph(const CFeature& feature, const SFeatureNode& record,
                                                      bool showHighlightButton)
{
  const SCellIdentifier& key = record.identifier.cell;
  const int product = DepthProduct(key);
  double value = 0;
  std::wstring text;
  if (feature.GetAttributeDouble(kDepthValdco, value)) {
    // The sign is dropped for the number, and the word below is chosen from the stored value. A
    // contour of -1.5 reads "Dries" with 1.5, and one of exactly 0 counts as "Depth".
    const double metres = pvc::CDistance(std::fabs(value), DepthUnit(feature, key)).GetMetres();
    AppendWithSeparator(text,
                        DepthLabel(value < 0 ? L"Dries" : L"Depth", kDepthClassContour, product) + L" " +
                            DepthValueLink(*this, metres, kDepthValdco, product),
                        kDepthBreak);
  } else {
    // A contour without a value is named as unknown, so that it cannot be mistaken for the zero
    // contour.
    AppendWithSeparator(text, DepthLabel(L"Depth unknown", kDepthClassContour, product), kDepthBreak);
  }
  text += RecordButtons(feature, record, showHighlightButton) + FeatureMoreLink(record);
  text = DepthWrapLarge(text);
  AppendWithSeparator(text, DepthDatumLine(*this, feature, key), kDepthBreak);
  return text;
}

std::wstring CHtmlPresentation::DredgedAreaParagraph(const CFeature& feature, const SFeatureNode& record,
                                                     bool showHighlightButton)
{
  const SCellIdentifier& key = record.identifier.cell;
  const int product = DepthProduct(key);
  const pvc::DistanceUnit unit = DepthUnit(feature, key);
  double d1 = 0, d2 = 0;
  if (!feature.GetAttributeDouble(kDepthDrval1, d1)) d1 = 0;
  const bool has2 = feature.GetAttributeDouble(kDepthDrval2, d2);
  // A dredged depth keeps its sign.
  const std::wstring s1 = DepthValueLink(*this, pvc::CDistance(d1, unit).GetMetres(), kDepthDrval1, product);
  std::wstring text = ObjectClassLink(L"Dredged", static_cast<int>(kDepthClassDredged), product);
  // DRVAL2 alone decides between a range and a single depth. The bounds are written in their
  // stored order, without the swap that drying depth areas need.
  if (has2)
    text += L" to between " + s1 + L" and " +
            DepthValueLink(*this, pvc::CDistance(d2, unit).GetMetres(), kDepthDrval2, product);
  else
    text += L" to " + s1;
  text += DepthName(feature);
  text += RecordButtons(feature, record, showHighlightButton) + FeatureMoreLink(record);
  text = DepthWrapLarge(text);
  AppendWithSeparator(text, DepthDatumLine(*this, feature, key), kDepthBreak);
  // Unlike in the depth area paragraph, the quality line is asked for here without a condition.
  AppendDepthAttributeLines(*this, text, feature, key, {kDepthQuasou});
  if (m_showMetaAttributes)
    AppendDepthAttributeLines(*this, text, feature, key, {kDepthSouacc, kDepthTecsou, kDepthRestrn});
  return text;
}

std::wstring CHtmlPresentation::CoastlineParagraph(const CFeature& feature, const SFeatureNode& record,
                                                   bool showHighlightButton)
{
  const SCellIdentifier& key = record.identifier.cell;
  const int product = DepthProduct(key);
  const std::wstring label = DepthLabel(L"Coastline", kDepthClassCoastline, product);
  double elevation = 0;
  // The flag is used twice, for the height in the headline and for the datum line below, so the
  // two appear or stay away together.
  const bool hasElevation = feature.GetAttributeDouble(kDepthElevat, elevation);
  std::wstring text;
  if (hasElevation) {
    // An elevation is converted with the height unit, not the depth unit the other paragraphs use,
    // and it keeps its sign.
    const double metres = pvc::CDistance(elevation, HeightUnitOf(feature, key)).GetMetres();
    AppendWithSeparator(text, label + L" (height " + HeightText(metres, GetDistanceFormatter(m_heights)) + L")",
                        kDepthBreak);
  } else {
    AppendWithSeparator(text, label, kDepthBreak);
  }
  text += RecordButtons(feature, record, showHighlightButton) + FeatureMoreLink(record);
  text = DepthWrapLarge(text);
  // Heights refer to the vertical datum, so this line takes the place of the sounding datum line
  // of the other paragraphs.
  if (hasElevation)
    AppendWithSeparator(text,
                        L"(height relative to " +
                            AttributeLink(VerticalDatumText(VerticalDatum(feature, key)), kDepthVerdat, product) + L")",
                        kDepthBreak);
  AppendDepthAttributeLines(*this, text, feature, key, {kDepthCatcoa, kDepthConrad, kDepthConvis});
  return text;
}

std::wstring CHtmlPresentation::SoundingParagraph(const CFeature& feature, const SFeatureNode& record,
                                                  bool showHighlightButton)
{
  const SCellIdentifier& key = record.identifier.cell;
  const int product = DepthProduct(key);
  // The drawing value is the depth of the picked sounding in metres.
  const double depth = record.drawingValue;
  std::wstring text;
  // A depth of -0.4 is written as "Dries" with 0.4, and 0 is written without the word.
  AppendWithSeparator(text,
                      DepthLabel(L"Sounding ", kDepthClassSounding, product) + L" " +
                          (depth < 0 ? L"Dries " : L"") + HeightText(std::fabs(depth), GetDistanceFormatter(m_heights)),
                      kDepthBreak);
  text += RecordButtons(feature, record, showHighlightButton) + FeatureMoreLink(record);
  text = DepthWrapLarge(text);
  AppendWithSeparator(text, DepthDatumLine(*this, feature, key), kDepthBreak);
  AppendDepthAttributeLines(*this, text, feature, key, {kDepthQuasou});
  if (m_showMetaAttributes)
    AppendDepthAttributeLines(*this, text, feature, key, {kDepthExpsou, kDepthSouacc, kDepthTecsou});
  return text;
}

// Looks at no more than the first two records, so their order decides what the section says. The
// pointers must not be null.
std::wstring CHtmlPresentation::DepthSection(const std::vector<const SFeatureNode*>& depths)
{
  if (depths.empty()) return BoldText(L"No depth information") + L"<br />" + L" " + L"<br />";

  // The pick on the common edge of two areas of one class and cell: the
  // depth they share.
  const SFeatureNode& first = *depths[0];
  const CFeature* a = nullptr;
  const CFeature* b = nullptr;
  double a1 = 0, a2 = 0, b1 = 0, b2 = 0;
  // Both records must come from the same cell, because the bounds are compared below as stored,
  // without converting units.
  const bool candidates = depths.size() >= 2 && first.identifier.cell == depths[1]->identifier.cell &&
                          first.drawnPrimitive == 2 && depths[1]->drawnPrimitive == 2;
  // The features are looked up only for a candidate pair. Otherwise both pointers stay null, and
  // the next condition fails on them.
  if (candidates) {
    a = FindRecordFeature(first);
    b = FindRecordFeature(*depths[1]);
  }
  // The null tests come first because the rest of the condition uses both pointers. The reads also
  // fill the four bounds, and a single missing bound ends the attempt and leads to the ordinary
  // description.
  if (a != nullptr && b != nullptr && a->ObjectCode() != kDepthClassContour && a->ObjectCode() == b->ObjectCode() &&
      a->GetAttributeDouble(kDepthDrval1, a1) && a->GetAttributeDouble(kDepthDrval2, a2) &&
      b->GetAttributeDouble(kDepthDrval1, b1) && b->GetAttributeDouble(kDepthDrval2, b2)) {
    // The tolerance applies to the stored values, in the unit of the cell. 10 and 10.005 count as
    // the same depth, 10 and 10.02 do not.
    const auto same = [](double x, double y) { return std::fabs(x - y) < kDepthSameDepth; };
    // Each bound of the first area is held against both bounds of the second, so it does not
    // matter which area is deeper. For 5 to 10 beside 10 to 20, f1 is false and f2 is true, and
    // the shared depth is 10.
    const bool f1 = same(a1, b1) || same(a1, b2);
    const bool f2 = same(a2, b1) || same(a2, b2);
    // Exactly one bound in common: an area of one depth next to another
    // shares both, two areas apart share none.
    if (f1 != f2) {
      const SCellIdentifier& key = first.identifier.cell;
      const int product = DepthProduct(key);
      // Exactly one flag is set here, so testing f1 is enough to pick the bound.
      const double shared = f1 ? a1 : a2;
      const double metres = pvc::CDistance(std::fabs(shared), DepthUnit(*a, key)).GetMetres();
      std::wstring text = DepthLabel(shared < 0 ? L"Dries" : L"Depth", a->ObjectCode(), product) + L" " +
                          DepthValueLink(*this, metres, kDepthValdco, product);
      // The group buttons come from the first area only, but both areas get a "more" link, as the
      // line stands for the two of them.
      text += ViewingGroupButton(*a, key) + TextGroupButton(*a, key) + FeatureMoreLink(first) + L"  " +
              FeatureMoreLink(*depths[1]);
      text = DepthWrapLarge(text);
      AppendWithSeparator(text, DepthDatumLine(*this, *a, key), kDepthBreak);
      return text;
    }
  }
  // Reached whenever no single shared depth was found, and only the first record is described. The
  // fourth argument is a fixed true, where the section of other features passes the setting for
  // invisible features.
  return DescribeFeatureTree(first, 0, true, true, false) + L"<br />";
}

}  // namespace s57
