/*
 * Works out which value applies to a picked feature when the feature itself may not carry it. The
 * datum, unit, technique and marks lookups ask the feature first and then a meta feature picked in
 * the same cell; the datum and unit lookups end at the cell's own record. Security markings start
 * at the meta feature and fall back to the cell's comment. PickedMetaFeature searches the records
 * that SetFeatures stored, so the results hold for the current pick.
 */
#include "pages/AttributeTexts.h"
#include "pages/FeatureSet.h"
#include "pages/HtmlFragments.h"
#include "pages/HtmlPresentation.h"
#include "pages/NodeArgument.h"
#include "senc/SencIteratorLookup.h"
#include "senc/VerticalDatumText.h"

#include <dag/LatLonFormatterDB.h>
#include <pvc/DatumTexts.h>
#include <pvcui/LatLonFormatter.h>
#include <qvx/HtmlText.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/model/Cell.h>
#include <s57/model/Feature.h>

namespace s57 {

namespace {

constexpr uint16_t kGovVerdat = 185;
constexpr uint16_t kGovSoudat = 20589;
constexpr uint16_t kGovTecsou = 156;
constexpr uint16_t kGovMarsys = 109;
constexpr uint16_t kGovPunits = 189;
constexpr uint16_t kGovHunits = 96;
constexpr uint16_t kGovDunits = 89;
constexpr uint32_t kGovMetaMarks = 306;      // M_NSYS
constexpr uint32_t kGovMetaQuality = 308;    // M_QUAL
constexpr uint32_t kGovMetaSounding = 309;   // M_SDAT
constexpr uint32_t kGovMetaUnits = 311;      // M_UNIT
constexpr uint32_t kGovMetaVertical = 312;   // M_VDAT
constexpr uint32_t kGovMetaSecurity = 21485; // m_clas
// The order here is the order of the marking lines, in both SecurityMarkings and
// FeatureSecurityMarkings.
constexpr uint16_t kGovSecurityAttributes[] = {20663, 20664, 20665, 20666};

// The integer value of the attribute of the feature, else of the picked
// meta feature of the class.
bool GovernedInt(const CHtmlPresentation& presentation, const CFeature& feature, const SCellIdentifier& key,
                 uint32_t metaClass, uint16_t attribute, int32_t& value)
{
  // The feature's own value wins over that of the meta feature. On false the caller has to choose
  // a fallback and must not rely on value.
  if (feature.GetAttributeInt(attribute, value)) return true;
  const CFeature* meta = presentation.PickedMetaFeature(key, metaClass, attribute);
  return meta != nullptr && meta->GetAttributeInt(attribute, value);
}

std::wstring GovernedText(const CHtmlPresentation& presentation, const CFeature& feature,
                          const SCellIdentifier& key, uint32_t metaClass, uint16_t attribute)
{
  std::wstring value;
  if (feature.FindAttribute(attribute, value)) return AttributeValueText(attribute, value);
  // Unlike the integer lookups there is no step to the cell record after this one, so a value
  // found in neither place gives an empty text.
  const CFeature* meta = presentation.PickedMetaFeature(key, metaClass, attribute);
  if (meta != nullptr && meta->FindAttribute(attribute, value)) return AttributeValueText(attribute, value);
  return {};
}

const CCell* GovernedCell(const CHtmlPresentation& presentation, const SCellIdentifier& key)
{
  const std::shared_ptr<CSencState>& state = presentation.GetSencState();
  return state ? FindCellRecord(*state, key) : nullptr;
}

uint8_t DatumByte(int32_t value) { return static_cast<uint8_t>(value); }

std::wstring SecurityLine(uint16_t attribute, const SCellIdentifier& key, const std::wstring& value)
{
  // The product code is what stands above the low eight bits of productAndUsage: 0x0105 gives 1.
  return AttributeLink(AttributeLabel(attribute), attribute, key.productAndUsage >> 8) + L" : " + value;
}

}  // namespace

const CFeature* CHtmlPresentation::PickedMetaFeature(const SCellIdentifier& key, uint32_t objectClass,
                                                     uint16_t attribute) const
{
  // Top-level records are searched in pick order and the first match wins; slaves are not visited.
  for (const SFeatureNode& record : m_features) {
    // The meta feature has to come from the same cell, since where cells overlap a pick can hold
    // meta features of several cells with different values.
    if (!(record.identifier.cell == key)) continue;
    const CFeature* feature = FindRecordFeature(record);
    // A meta feature without the attribute is passed over, so a later one of the same class can
    // still supply it.
    if (feature != nullptr && feature->ObjectCode() == objectClass && feature->HasAttribute(attribute))
      return feature;
  }
  return nullptr;
}

uint8_t CHtmlPresentation::SoundingDatum(const CFeature& feature, const SCellIdentifier& key) const
{
  // With product 1, as in 0x0105, the sounding datum is read from attribute 185; with product 2,
  // as in 0x0205, from 20589. The same attribute is then asked of the feature and of the meta
  // feature.
  const uint16_t attribute = (key.productAndUsage >> 8) == 1 ? kGovVerdat : kGovSoudat;
  int32_t value = 0;
  if (GovernedInt(*this, feature, key, kGovMetaSounding, attribute, value)) return DatumByte(value);
  const CCell* cell = GovernedCell(*this, key);
  return cell != nullptr ? cell->GetSoundingDatum() : 0;
}

uint8_t CHtmlPresentation::VerticalDatum(const CFeature& feature, const SCellIdentifier& key) const
{
  int32_t value = 0;
  if (GovernedInt(*this, feature, key, kGovMetaVertical, kGovVerdat, value)) return DatumByte(value);
  const CCell* cell = GovernedCell(*this, key);
  return cell != nullptr ? cell->GetVerticalDatum() : 0;
}

std::wstring CHtmlPresentation::SoundingDatumText(uint8_t code)
{
  const std::wstring text = VerdatText(code);
  // The fallback already holds entities, so it must not pass through EscapeHtml, which would turn
  // its ampersands into visible text.
  return text.empty() ? L"&lt;unknown sounding datum&gt;" : EscapeHtml(text);
}

std::wstring CHtmlPresentation::VerticalDatumText(uint8_t code)
{
  const std::wstring text = VerdatText(code);
  return text.empty() ? L"&lt;unknown vertical datum&gt;" : EscapeHtml(text);
}

std::wstring CHtmlPresentation::SoundingTechnique(const CFeature& feature, const SCellIdentifier& key) const
{
  return GovernedText(*this, feature, key, kGovMetaQuality, kGovTecsou);
}

std::wstring CHtmlPresentation::MarksSystem(const CFeature& feature, const SCellIdentifier& key) const
{
  return GovernedText(*this, feature, key, kGovMetaMarks, kGovMarsys);
}

pvc::DistanceUnit CHtmlPresentation::HeightUnitOf(const CFeature& feature, const SCellIdentifier& key) const
{
  int32_t value = 0;
  if (GovernedInt(*this, feature, key, kGovMetaUnits, kGovHunits, value)) {
    // A value that was found settles the unit even if it is not listed: 7 gives metres, whatever
    // the cell record says.
    switch (value) {
    case 2: return pvc::DistanceUnits::Feet;
    case 501: return pvc::DistanceUnits::NauticalMiles;
    case 502: return pvc::DistanceUnits::Cables;
    case 503: return pvc::DistanceUnits::Yards;
    default: return pvc::DistanceUnits::Metres;
    }
  }
  const CCell* cell = GovernedCell(*this, key);
  // The cell record is read more narrowly than the attribute: 2 gives feet, and anything else, 501
  // to 503 included, gives metres.
  return cell != nullptr && cell->GetHeightUnits() == 2 ? pvc::DistanceUnits::Feet : pvc::DistanceUnits::Metres;
}

pvc::DistanceUnit CHtmlPresentation::DepthUnit(const CFeature& feature, const SCellIdentifier& key) const
{
  int32_t value = 0;
  if (!GovernedInt(*this, feature, key, kGovMetaUnits, kGovDunits, value)) {
    const CCell* cell = GovernedCell(*this, key);
    // The cell's value, or 1 for metres without a cell, runs through the same mapping below as an
    // attribute value would.
    value = cell != nullptr ? cell->GetDepthUnits() : 1;
  }
  if (value == 2 || value == 4 || value == 501) return pvc::DistanceUnits::Fathoms;
  if (value == 3) return pvc::DistanceUnits::Feet;
  return pvc::DistanceUnits::Metres;
}

pvc::DistanceUnit CHtmlPresentation::AccuracyUnit(const CFeature& feature, const SCellIdentifier& key,
                                                  uint16_t attribute) const
{
  switch (attribute) {
  case 97:   // HORACC
  case 180:  // VERACC
    return HeightUnitOf(feature, key);
  case 144:  // SOUACC
    return DepthUnit(feature, key);
  case 401: {  // POSACC
    int32_t units = 0;
    if (!GovernedInt(*this, feature, key, kGovMetaUnits, kGovPunits, units)) {
      const CCell* cell = GovernedCell(*this, key);
      // Without a cell record this is 0, which the default case turns into metres.
      units = cell != nullptr ? cell->GetPositionalAccuracyUnits() : 0;
    }
    switch (units) {
    case 3: return pvc::DistanceUnits::Millimetres;
    case 4: return pvc::DistanceUnits::Feet;
    case 5: return pvc::DistanceUnits::Cables;
    default: return pvc::DistanceUnits::Metres;  // 1 metres, 2 degrees of arc, others
    }
  }
  default: return pvc::DistanceUnits::Metres;
  }
}

std::wstring CHtmlPresentation::GoverningSecurityValue(const SCellIdentifier& key, uint16_t attribute) const
{
  std::wstring value;
  const CFeature* meta = PickedMetaFeature(key, kGovMetaSecurity, attribute);
  if (meta != nullptr && meta->FindAttribute(attribute, value)) return AttributeValueText(attribute, value);
  const CCell* cell = GovernedCell(*this, key);
  // The comment is plain text from the cell, so the item taken from it is escaped here. This step
  // is also reached when the meta feature's value cannot be read.
  return cell != nullptr ? EscapeHtml(SecurityItem(cell->GetComment(), attribute)) : std::wstring();
}

std::wstring CHtmlPresentation::SecurityMarkings(const SCellIdentifier& key) const
{
  std::wstring lines;
  for (const uint16_t attribute : kGovSecurityAttributes) {
    const std::wstring value = GoverningSecurityValue(key, attribute);
    if (!value.empty()) AppendWithSeparator(lines, SecurityLine(attribute, key, value), L"<br />");
  }
  return lines;
}

std::wstring CHtmlPresentation::FeatureSecurityMarkings(const CFeature& feature, const SCellIdentifier& key) const
{
  std::wstring lines;
  for (const uint16_t attribute : kGovSecurityAttributes) {
    std::wstring stored;
    if (!feature.FindAttribute(attribute, stored)) continue;
    const std::wstring value = AttributeValueText(attribute, stored);
    // The texts are compared after formatting, because GoverningSecurityValue returns display text
    // too. A marking equal to the governing one is left out; a different one is listed, and so is
    // one that has no governing value.
    if (!value.empty() && value != GoverningSecurityValue(key, attribute))
      AppendWithSeparator(lines, SecurityLine(attribute, key, value), L"<br />");
  }
  return lines;
}

std::wstring CHtmlPresentation::PointPosition(const CFeature& feature) const
{
  // The geometry test must come before the cast below, which checks nothing at run time.
  if (feature.Geometry() != FG_Point) return {};
  const pvc::CGeoPoint point = pvc::CGeoPoint::FromPos(static_cast<const CFeature_Point&>(feature).Position());
  std::wstring position;
  // Without formatters the position stays empty, but the result still holds the blank and the
  // table text. An empty result therefore means that the feature is not a point, which
  // PointPositionSummary relies on.
  if (m_positions) {
    const pvcui::LatLonFormatterPtr formatter = m_positions->FormatterForDatum(point, GetTextTableEntry(0));
    if (formatter) pvcui::FormatLatLon(point, position, *formatter);
  }
  return EscapeHtml(position) + L" " + GetTextTableEntry(1);
}

std::wstring CHtmlPresentation::PointPositionSummary(const CFeature& feature, const SCellIdentifier& key) const
{
  const std::wstring position = PointPosition(feature);
  if (position.empty()) return {};
  const std::wstring summary = JoinAttributeLines(ListedAttributeLines(feature, key));
  return summary.empty() ? position : position + L" (" + summary + L")";
}

std::wstring CHtmlPresentation::FeatureSetPagingLink(const SFeatureNode& record) const
{
  const auto it = m_collections.find(record.identifier);
  if (it == m_collections.end()) return {};
  const std::wstring argument = NodeArgument(record, L"");
  // The flag is true while the collection is expanded, so the link offers the opposite state.
  if (it->second) return L"&nbsp;&nbsp;&nbsp;" + ClickEventLink(L"show fewer", L"fewerfeatures:" + argument);
  return L"&nbsp;&nbsp;&nbsp;" + ClickEventLink(L"show all", L"morefeatures:" + argument);
}

}  // namespace s57
