// The first section of the front page: the buoyage system and the magnetic
// variation at the picked point with the next twilight, and the paragraphs
// of the magnetic variation and system-of-marks features behind them.
#include "pages/AstroEventsDescription.h"
#include "pages/AttributeTexts.h"
#include "pages/FeatureSet.h"
#include "pages/HtmlFragments.h"
#include "pages/HtmlPresentation.h"
#include "pages/PageText.h"

#include <pvc/Brg.h>
#include <pvcui/BrgFormatter.h>
#include <qvx/HtmlText.h>
#include <s57/catalogue/ProductAndUsage.h>
#include <s57/model/Feature.h>

#include <plat/Text.h>

#include <map>
#include <set>
#include <sstream>

namespace s57 {

namespace {

constexpr uint32_t kSkyMagneticVariationClass = 81;  // MAGVAR
constexpr uint32_t kSkyMarksSystemClass = 306;       // M_NSYS
constexpr uint16_t kSkyOrient = 117;
constexpr uint16_t kSkyRyrmgv = 130;
constexpr uint16_t kSkyValacm = 173;
constexpr uint16_t kSkyValmag = 176;
constexpr int kSkyNoReference = 3;
constexpr wchar_t kSkyBreak[] = L"<br />";

// The relative bearing text of a value in the unit, not yet escaped.
std::wstring SkyRelativeBearing(double value, pvc::AngleUnit unit, const pvcui::CBrgFormatterRel& formatter)
{
  // The formatter call takes degrees, so the value is converted from its own unit first: 6 in
  // minutes goes in as 0.1.
  std::wstring text;
  pvcui::FormatRelBrg(pvc::CBrg::Normalise(value, unit).Degrees(), text, formatter);
  return text;
}

// Drops zero degrees ("0° ", "000° ") before the minutes of a text.
void SkyDropZeroDegrees(std::wstring& text)
{
  // The index of the first character other than 0 is also the number of leading zeros. In "000°
  // 06'" it is 3, a degree sign and a blank stand there, and erasing five characters leaves "06'".
  // "10° 05'" has no leading zero and "005° 10'" has a 5 at index 2, so both stay, as does an
  // empty text or one of zeros alone, where the search gives npos.
  const size_t zeros = text.find_first_not_of(L'0');
  if (zeros > 0 && zeros != std::wstring::npos && text.compare(zeros, 2, L"\u00B0 ") == 0) text.erase(0, zeros + 2);
}

// Makes the key by which NavigationalSystemSection sorts and compares descriptions. Tags and
// character references go first, so that a "&nbsp;" at an end has become a blank and is trimmed
// too. " IALA A. " gives "IALA A"; a description with nothing but blanks and punctuation gives an
// empty key.
std::wstring SkyTrimmedKey(const std::wstring& description)
{
  static constexpr wchar_t kTrimmed[] = L" .:,\t\n\r";
  const std::wstring plain = HtmlToPlainText(description);
  const size_t first = plain.find_first_not_of(kTrimmed);
  if (first == std::wstring::npos) return {};
  return plain.substr(first, plain.find_last_not_of(kTrimmed) - first + 1);
}

}  // namespace

// Each part depends on the one before it: the year is written only after a variation, and the
// annual change only after a year. Without a variation the paragraph is just the class link, the
// record's buttons and its "more" link.
std::wstring CHtmlPresentation::MagneticVariationParagraph(const CFeature& feature, const SFeatureNode& record,
                                                           bool showHighlightButton)
{
  const SCellIdentifier& key = record.identifier.cell;
  // The product is what stands above the low eight bits: 0x0205 gives 2.
  const int product = key.productAndUsage >> 8;
  std::wstring text = ObjectClassLink(L"Magnetic variation", static_cast<int>(kSkyMagneticVariationClass), product);
  double variation = 0;
  if (feature.GetAttributeDouble(kSkyValmag, variation)) {
    static const pvcui::CBrgFmtRelMinutes minutes(true, 1);
    // Escaping comes before the link is built; done afterwards it would turn the link's own tags
    // into visible text.
    text += L":  " + AttributeLink(EscapeHtml(SkyRelativeBearing(variation, pvc::AngleUnits::Degrees, minutes)),
                                   kSkyValmag, product);
    std::wstring year;
    if (feature.FindAttribute(kSkyRyrmgv, year)) {
      text += L" in " + AttributeLink(AttributeValueText(kSkyRyrmgv, year), kSkyRyrmgv, product);
      double change = 0;
      if (feature.GetAttributeDouble(kSkyValacm, change)) {
        static const pvcui::CBrgFmtRelSeconds seconds(true, 1, false);
        // The annual change is read in minutes of arc, the variation above in degrees; mixing them
        // up would be wrong by a factor of 60.
        std::wstring annual = SkyRelativeBearing(change, pvc::AngleUnits::Minutes, seconds);
        // The parts that are zero say nothing: " 00" seconds, then the
        // zero degrees.
        plat::text::ReplaceAll(annual, L" 00\"", L"");
        SkyDropZeroDegrees(annual);
        text += L", changing by " + AttributeLink(EscapeHtml(annual), kSkyValacm, product) + L" annually";
      }
    }
  }
  text += RecordButtons(feature, record, showHighlightButton) + FeatureMoreLink(record);
  if (IsAmlProduct(static_cast<uint8_t>(product)))
    AppendWithSeparator(text, FeatureSecurityMarkings(feature, key), kSkyBreak);
  return text;
}

// The system of marks is written in any case, the bearing only when the orientation attribute can
// be read.
std::wstring CHtmlPresentation::NavigationalSystemParagraph(const CFeature& feature, const SFeatureNode& record,
                                                            bool showHighlightButton)
{
  const SCellIdentifier& key = record.identifier.cell;
  const int product = key.productAndUsage >> 8;
  std::wstring text =
      ObjectClassLink(L"Navigational system of marks", static_cast<int>(kSkyMarksSystemClass), product) +
      L":&nbsp;&nbsp;&nbsp;" + BoldText(MarksSystem(feature, key));
  double orientation = 0;
  if (feature.GetAttributeDouble(kSkyOrient, orientation)) {
    static const pvcui::CBrgFmtAbsDegs degrees(kSkyNoReference, 1);
    std::wstring bearing;
    pvcui::FormatBrg(pvc::CBrg::Normalise(orientation, pvc::AngleUnits::Degrees).Degrees(), bearing,
                     kSkyNoReference, degrees);
    text += L"&nbsp;&nbsp;&nbsp;" + BoldText(EscapeHtml(bearing));
  }
  return text + RecordButtons(feature, record, showHighlightButton) + FeatureMoreLink(record);
}

std::wstring CHtmlPresentation::AstroSummarySection(const std::vector<const SFeatureNode*>& group)
{
  std::wstring text;
  // Plain texts already written. A later record with the same text is left out, so the first one's
  // links stay and the order of the group is kept.
  std::set<std::wstring> met;
  for (const SFeatureNode* record : group) {
    if (record == nullptr) continue;
    // Compared as read: the links of two records name their own records.
    const std::wstring description = DescribeFeatureTree(*record, 0, true, true, false);
    if (met.insert(HtmlToPlainText(description)).second) AppendWithSeparator(text, description, kSkyBreak);
  }
  // The twilight needs both a time and a position. Without either, the section ends here, and an
  // empty group gets a fixed sentence because the variation cannot be worked out.
  if (m_pickTime.IsNull() || m_position.IsUndefined()) {
    if (group.empty()) text += L"Magnetic variation not known";
    return text + kSkyBreak;
  }
  std::wostringstream out;
  // The description writes into the stream, so the stream is declared first and read only after
  // the last write.
  CAstroEventsDescription sky = MakeAstroDescription(out);
  // Only an empty group gets the variation from the description; otherwise the paragraphs above
  // already give it.
  if (group.empty()) sky.WriteMagneticVariation();
  out << kSkyBreak;
  // Neither branch ends its sentence, because the full stop is added together with the "more" link
  // below.
  if (!sky.WriteNextTwilight()) out << L"No nautical sun rise or sun set today";
  out << L".&nbsp;&nbsp;&nbsp;" << ClickEventLink(L"more", L"astro") << kSkyBreak;
  return text + out.str();
}

std::wstring CHtmlPresentation::NavigationalSystemSection(const std::vector<const SFeatureNode*>& group)
{
  const auto ordinal = [](const std::wstring& a, const std::wstring& b) { return OrdinalTextLess(a, b); };
  std::map<std::wstring, std::wstring, decltype(ordinal)> byKey(ordinal);
  for (const SFeatureNode* record : group) {
    if (record == nullptr) continue;
    const std::wstring description = DescribeFeatureTree(*record, 0, true, true, false);
    if (description.empty()) continue;
    // An equal key keeps the description that came first, so repeated records give one paragraph.
    byKey.emplace(SkyTrimmedKey(description), description);
  }
  if (byKey.empty()) return std::wstring(L"Navigational system of marks not known") + kSkyBreak;
  std::wstring text;
  for (auto it = byKey.begin(); it != byKey.end(); ++it) {
    // Sorting puts a text next to its longer forms, so comparing direct neighbours drops a whole
    // chain: of "A", "A B" and "A B C" only the last is written. An empty key is found in any text
    // and goes as soon as another key follows.
    const auto next = std::next(it);
    // A text that the next one holds says nothing more.
    if (next != byKey.end() && next->first.find(it->first) != std::wstring::npos) continue;
    AppendWithSeparator(text, it->second, kSkyBreak);
  }
  return text + kSkyBreak;
}

}  // namespace s57
