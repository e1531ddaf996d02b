// The paragraph of a light or fog signal with its rhythm diagram, and the
// sector and tidal stream lines the attribute lines place at 1900.
#include "pages/LightParagraphs.h"

#include "pages/AttributeTexts.h"
#include "pages/FeatureSet.h"
#include "pages/HtmlFragments.h"
#include "pages/HtmlPresentation.h"
#include "pages/NodeArgument.h"
#include "pages/PageText.h"

#include <gdix/DibSectionBitmap.h>
#include <pvc/Brg.h>
#include <pvcui/BrgFormatter.h>
#include <qvx/HtmlText.h>
#include <s57/catalogue/ProductAndUsage.h>
#include <s57/model/Feature.h>

#include <cmath>
#include <vector>

namespace s57 {

namespace {

constexpr uint32_t kLightFogSignalClass = 58;  // FOGSIG
constexpr uint16_t kLightCatfog = 27;
constexpr uint16_t kLightLitchr = 107;
constexpr uint16_t kLightSectr1 = 136;
constexpr uint16_t kLightSectr2 = 137;
constexpr uint16_t kLightSigseq = 143;
constexpr uint16_t kLightTsTsp = 159;
constexpr uint16_t kLightValnmr = 178;
constexpr uint16_t kLightVerdat = 185;
// The sector formatter writes bearings without a reference letter.
constexpr int kLightNoReference = 3;
// Display colour 18: the background the diagram is drawn on.
constexpr int32_t kLightDiagramBackground = 18;
// The memory contexts' depth.
constexpr int kLightDiagramBits = 32;
// Narrower sectors are all round; an all-round light of this range (in
// metres: 10 nautical miles) or more is said to be one.
constexpr double kLightAllRoundDegrees = 0.01;
constexpr double kLightAllRoundRangeMetres = 18520.0;
constexpr wchar_t kLightBreak[] = L"<br />";

bool LightBearing(const CFeature& feature, uint16_t attribute, double& degrees)
{
  if (!feature.GetAttributeDouble(attribute, degrees)) return false;
  degrees = pvc::CBrg::Normalise(degrees, pvc::AngleUnits::Degrees).Degrees();
  return true;
}

std::wstring LightBearingLink(double degrees, uint16_t attribute, int productCode,
                              const pvcui::CBrgFormatterAbs& formatter)
{
  std::wstring text;
  pvcui::FormatBrg(degrees, text, kLightNoReference, formatter);
  return AttributeLink(EscapeHtml(text), attribute, productCode);
}

}  // namespace

std::wstring LightSectorText(const CFeature& feature, int productCode, const pvcui::CBrgFormatterAbs& formatter)
{
  double first = 0, second = 0;
  const bool hasFirst = LightBearing(feature, kLightSectr1, first);
  const bool hasSecond = LightBearing(feature, kLightSectr2, second);
  if (!hasFirst && !hasSecond) return {};
  if (!hasFirst) first = 0;
  if (!hasSecond) second = 0;

  double span = std::fmod((first < second ? first + 360.0 : first) - second, 360.0);
  if (span < 0) span += 360.0;
  const double magnitude = span > 180.0 ? 360.0 - span : span;
  if (magnitude < kLightAllRoundDegrees) {
    double range = 0;
    return NauticalMilesAttribute(feature, kLightValnmr, range) && range >= kLightAllRoundRangeMetres
               ? L"all round light"
               : std::wstring();
  }
  if (!hasSecond) return L"Sector from " + LightBearingLink(first, kLightSectr1, productCode, formatter);
  const std::wstring to = LightBearingLink(second, kLightSectr2, productCode, formatter);
  if (!hasFirst) return L"Sector to " + to;
  return L"Sector from " + LightBearingLink(first, kLightSectr1, productCode, formatter) + L" to " + to;
}

std::wstring TidalStreamLink(const CFeature& feature)
{
  std::wstring panels;
  if (!feature.FindAttribute(kLightTsTsp, panels)) return {};
  // The link escapes the command for its attribute; the view decodes it, so
  // the value reaches the processor as stored.
  return ClickEventLink(L"Tidal stream data", L"tidalStream:" + panels);
}

std::wstring SignalSequenceText(const CFeature& feature)
{
  std::wstring sequence;
  if (!feature.FindAttribute(kLightSigseq, sequence)) return {};
  std::wstring text;
  for (const double number : NumbersInText(sequence)) {
    if (!text.empty()) text += L',';
    text += FormatShortNumber(number);
  }
  return text;
}

std::wstring CHtmlPresentation::LightParagraph(const CFeature& feature, const SFeatureNode& record,
                                               bool showHighlightButton)
{
  const SCellIdentifier& key = record.identifier.cell;
  const int product = key.productAndUsage >> 8;
  const std::wstring sequence = SignalSequenceText(feature);

  std::wstring text = FeatureTitle(feature, product, record.invisibilityReason);
  text += RecordButtons(feature, record, showHighlightButton) + FeatureMoreLink(record);
  // The position stands alone: the attribute lines follow each description.
  AppendWithSeparator(text, PointPosition(feature), kLightBreak);

  if (m_lightPolicy) {
    const uint16_t described = feature.ObjectCode() == kLightFogSignalClass ? kLightCatfog : kLightLitchr;
    for (const auto& [description, extra] : m_lightPolicy->Describe(feature)) {
      const std::wstring line = AttributeLink(EscapeHtml(description), described, product) + L"   " +
                                EscapeHtml(extra) + kLightBreak;
      AppendWithSeparator(text, line, kLightBreak);
      AppendWithSeparator(text, LightDiagramParagraph(record, description + L" @ " + sequence), kLightBreak);
      text += AttributeLines(feature, key);
    }
  }
  if (HasHeightValue(feature))
    AppendWithSeparator(text,
                        L"(heights relative to " +
                            AttributeLink(VerticalDatumText(VerticalDatum(feature, key)), kLightVerdat, product) + L")",
                        kLightBreak);
  if (IsAmlProduct(static_cast<uint8_t>(product)))
    AppendWithSeparator(text, FeatureSecurityMarkings(feature, key), kLightBreak);
  return text;
}

std::wstring CHtmlPresentation::LightDiagramParagraph(const SFeatureNode& record, const std::wstring& diagramText)
{
  if (!m_lightPolicy || FindRecordFeature(record) == nullptr || m_temporaryFolder.IsEmpty()) return {};
  constexpr int kLightDiagramKind = 1;
  std::wstring path = CachedFeatureImage(kLightDiagramKind, record);
  if (path.empty()) {
    CDibSectionBitmap bitmap;
    if (!m_lightPolicy->DrawDiagram(bitmap, diagramText, PageDisplayColour(kLightDiagramBackground))) return {};
    path = FeatureImageFile(kLightDiagramKind, record);
    // A file that cannot be written leaves the path naming no picture; the
    // page still refers to it, as it does to any missing picture.
    SaveBitmapFile(path, bitmap.GetBitmap());
  }
  return L"<img src='" + EscapeHtml(FileUrl(path)) + L"'>" + kLightBreak;
}

}  // namespace s57
