// The attribute lines of the feature paragraphs: which attributes a feature
// shows in which order, and how one attribute's stored value becomes the
// number a mariner reads, in the display units the client chose.
#include "pages/AttributeTexts.h"
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/FeatureSet.h"
#include "pages/FormatterAccess.h"
#include "pages/HtmlFragments.h"
#include "pages/HtmlPresentation.h"
#include "pages/LightParagraphs.h"
#include "pages/NodeArgument.h"
#include "pages/PageText.h"
#include "senc/SencIteratorLookup.h"

#include <pvc/Brg.h>
#include <pvc/Distance.h>
#include <pvcui/AngleFormatter.h>
#include <pvcui/BrgFormatter.h>
#include <pvcui/DistanceFormatter.h>
#include <qvx/HtmlText.h>
#include <qvx/LocaleNumberFormat.h>
#include <s57/catalogue/AgencyTable.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/model/Cell.h>
#include <s57/model/Feature.h>

#include <plat/Text.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace s57 {

namespace {

// The two scale and accuracy classes and the product class name the picked meta features that are
// asked when a feature lacks a value of its own.
constexpr uint32_t kLineClassAccuracy = 300;  // M_ACCY
constexpr uint32_t kLineClassScale = 301;     // M_CSCL
constexpr uint32_t kLineClassProduct = 307;   // M_PROD
constexpr uint16_t kLineAgency = 1;
constexpr uint16_t kLineCompilationScale = 80;
constexpr uint16_t kLineSectr1 = 136;
constexpr double kLineMetresPerStatuteMile = 1609.344;
// The light-sector formatters write bearings without a reference letter
// (option 3) or with the true north's (option 0).
constexpr int kLineNoReference = 3;
constexpr int kLineTrueReference = 0;

// Attributes that show as the value alone unless their type is a number or
// a coded text: shapes, colours, names, categories of a kind.
bool IsValueOnlyAttribute(uint16_t code)
{
  switch (code) {
  case 2: case 3: case 4: case 75: case 76: case 81: case 82: case 83: case 92: case 93: case 94: case 107:
  case 108: case 112: case 113: case 114: case 116: case 123: case 125: case 131: case 141: case 142: case 149:
  case 153: case 156: case 171: case 172: case 187: case 301:
    return true;
  default: return false;
  }
}

// The client's bearing table may be null, and an empty one then takes its place. That one is
// static so that a formatter taken from it by reference does not hang on a local that ends with
// this call.
const pvcui::CBrgFormatterAbs& LineBearingFormatter(const std::shared_ptr<pvcui::CBrgFormatterAbsDB>& formats)
{
  static const pvcui::CBrgFormatterAbsDB none(std::vector<pvcui::CBrgFormatterAbsDB::Entry>{});
  return GetBearingFormatter(formats ? *formats : none);
}

// Metres rounded to tenths of a statute mile, half away from zero.
double RoundToTenthStatuteMiles(double metres)
{
  // The result is in metres again, ready for the formatter. For 10 nautical miles, 18520 m is
  // 11.508 statute miles, which rounds to 11.5 and comes back as 18507.456 m.
  return std::round(metres / kLineMetresPerStatuteMile * 10.0) / 10.0 * kLineMetresPerStatuteMile;
}

// The value must already be in metres, whatever unit the formatter displays, so callers convert a
// stored value first. The text comes back escaped and must not be escaped again.
std::wstring LineDistanceText(double metres, const pvcui::CDistanceFormatter& formatter)
{
  std::wstring text;
  pvcui::FormatValue(metres, text, formatter);
  return EscapeHtml(text);
}

std::wstring LineBearingText(double degrees, int reference, const pvcui::CBrgFormatterAbs& formatter)
{
  std::wstring text;
  pvcui::FormatBrg(pvc::CBrg::Normalise(degrees, pvc::AngleUnits::Degrees).Degrees(), text, reference, formatter);
  return EscapeHtml(text);
}

// The unit is that of the stored value, not of the display: attribute 173 is read in arc minutes,
// while 175, 176 and 31600 are read in degrees.
std::wstring LineRelativeBearingText(double value, pvc::AngleUnit unit, const pvcui::CBrgFormatterRel& formatter)
{
  std::wstring text;
  pvcui::FormatRelBrg(pvc::CBrg::Normalise(value, unit).Degrees(), text, formatter);
  return EscapeHtml(text);
}

// Fixed decimals in the user's locale (-1: the locale's own count).
std::wstring LineDecimals(double value, int decimals)
{
  return EscapeHtml(qvx::FormatDecimalForLocale(value, decimals));
}

std::wstring LineInteger(int32_t value)
{
  // A double holds every 32-bit integer exactly, so the cast loses no digits of a large scale.
  return EscapeHtml(qvx::FormatIntegerForLocale(static_cast<double>(value)));
}

// The stored text cut at commas and blanks (a run of them counts once),
// empty tokens dropped.
std::vector<std::wstring> LineTokens(const std::wstring& text)
{
  std::vector<std::wstring> tokens;
  const std::wstring_view view(text);
  for (size_t at = view.find_first_not_of(L", "); at != std::wstring_view::npos;
       at = view.find_first_not_of(L", ", at)) {
    // Without a further separator the search gives npos, and the minimum turns that into the
    // text's size, so the last token runs to the end. "10, 5,,2" gives "10", "5" and "2".
    const size_t end = std::min(view.find_first_of(L", ", at), view.size());
    tokens.emplace_back(view.substr(at, end - at));
    at = end;
  }
  return tokens;
}

// The value text of the attribute and, for the attributes that name their
// value, the label that goes with it. Empty when there is nothing to show.
std::wstring AttributeLineValue(const CHtmlPresentation& p, const CFeature& feature, const SCellIdentifier& key,
                                uint16_t code, std::wstring& label)
{
  const pvcui::CDistanceFormatter& heights = GetDistanceFormatter(p.HeightFormats());
  double value = 0;
  int32_t integer = 0;
  std::wstring stored;

  // A case whose value is missing returns an empty text, and AttributeLine then drops the whole
  // line, even if a label was set. Units are appended after the number has been escaped.
  switch (code) {
  case kLineAgency: {
    // The agency comes from ProducingAgency, so it may stem from a meta feature or the cell
    // although the feature does not carry it. An agency without a table row passes an empty
    // producer on, and AttributeValueText chooses the wording.
    const agency_desc* row = GetAgencyTable().Find(p.ProducingAgency(feature, key));
    return AttributeValueText(code, row != nullptr ? plat::text::FromUtf8(row->producer) : std::wstring());
  }

  case 5: case 90: case 95: case 98: case 99: case 100: case 101: case 127: case 145: case 146: case 181: case 182:
  case 183: case 184: case 186:
    if (!feature.GetAttributeDouble(code, value)) return {};
    return HeightText(pvc::CDistance(value, p.HeightUnitOf(feature, key)).GetMetres(), heights);

  case kLineCompilationScale: {
    // The scale is looked for in three places, the first hit winning: the feature, the picked
    // M_CSCL feature, then the cell's own record. Each read inside the conditions also fills the
    // integer, so their order must stay.
    if (!feature.GetAttributeInt(code, integer)) {
      const CFeature* meta = p.PickedMetaFeature(key, kLineClassScale, code);
      if (meta == nullptr || !meta->GetAttributeInt(code, integer)) {
        const CCell* cell = p.GetSencState() ? FindCellRecord(*p.GetSencState(), key) : nullptr;
        if (cell == nullptr) return L"Unscaled";
        integer = cell->GetCompilationScale();
      }
    }
    // A scale of 0 or 1 counts as no scale, whichever source gave it; 2 is the smallest that is
    // written as "1:2".
    return integer < 2 ? std::wstring(L"Unscaled") : L"1:" + LineInteger(integer);
  }

  case 84: case 20583: case 20708:
    if (!feature.GetAttributeDouble(code, value)) return {};
    return LineDecimals(value, 1) + L" kn";

  case 87: case 88: case 174: case 179:
    if (!feature.GetAttributeDouble(code, value)) return {};
    // The sign goes into the label and only the magnitude is formatted: -1.5 gives "Dries " with
    // 1.5, while 3 and 0 give "Depth ". The label set by AttributeLine is replaced here.
    label = value < 0 ? L"Dries " : L"Depth ";
    return HeightText(pvc::CDistance(std::fabs(value), p.DepthUnit(feature, key)).GetMetres(), heights);

  case 178:
    // Only 178 gets this label; it then shares the range conversion with 91 and 177, which keep
    // the label they came with.
    label = L"Nominal range";
    [[fallthrough]];
  case 91: case 177: {
    double metres = 0;
    if (!NauticalMilesAttribute(feature, code, metres)) return {};
    const pvcui::CDistanceFormatter& distances = GetDistanceFormatter(p.DistanceFormats());
    // Rounding happens in the display unit but before formatting, and only for statute miles; with
    // other units the converted metres go to the formatter unchanged.
    if (distances.Unit() == pvc::DistanceUnits::StatuteMiles) metres = RoundToTenthStatuteMiles(metres);
    return LineDistanceText(metres, distances);
  }

  case 97: case 144: case 180: case 401: {
    // The feature's own value, else the picked accuracy meta feature's, in
    // the unit the feature's governing values give.
    const pvc::DistanceUnit unit = p.AccuracyUnit(feature, key, code);
    // The value -1 marks that neither feature gave an accuracy, so a stored 0 is still shown as a
    // real value.
    double metres = -1;
    if (feature.GetAttributeDouble(code, value)) {
      metres = pvc::CDistance(value, unit).GetMetres();
    } else if (const CFeature* meta = p.PickedMetaFeature(key, kLineClassAccuracy, code);
               meta != nullptr && meta->GetAttributeDouble(code, value)) {
      metres = pvc::CDistance(value, unit).GetMetres();
    }
    if (metres == -1) return {};
    return HeightText(metres, heights);
  }

  case 106: case 20603:
    if (!feature.GetAttributeDouble(code, value)) return {};
    return LineDecimals(value, 1) + L" tonnes";

  case 109:
    label = L"Navigational system of marks";
    return p.MarksSystem(feature, key);

  case 117: case 136: case 137: case 20487: case 20552: case 20572: case 20592: case 20682: case 20683: {
    if (!feature.GetAttributeDouble(code, value)) return {};
    // Both formatters are built once, on first use, and shared by later calls. A bearing
    // resolution other than 0 selects tenths of a degree, and 0 selects whole degrees.
    static const pvcui::CBrgFmtAbsTenthsOfDeg tenths(kLineNoReference, 1, L'\u00B7');
    static const pvcui::CBrgFmtAbsDegs degrees(kLineNoReference, 1);
    // The casts give both branches one base type; the two formatter classes are different types,
    // and the conditional needs a common one to yield a reference.
    const pvcui::CBrgFormatterAbs& formatter = p.GetBearingResolution() != 0
                                                   ? static_cast<const pvcui::CBrgFormatterAbs&>(tenths)
                                                   : static_cast<const pvcui::CBrgFormatterAbs&>(degrees);
    return LineBearingText(value, kLineNoReference, formatter);
  }

  case 132: case 133: case 134: case 135:
    if (!feature.GetAttributeInt(code, integer)) return {};
    return L"1:" + LineInteger(integer);

  case 139:
    if (!feature.GetAttributeDouble(code, value)) return {};
    return LineDecimals(value, 0) + L" Hz";

  case 142:
    if (!feature.GetAttributeDouble(code, value)) return {};
    return EscapeHtml(qvx::FormatTrimmedDecimalForLocale(value, -1)) + L" s";

  case 143: {
    // The phases of the light's character take turns, from the first.
    if (!feature.FindAttribute(code, stored)) return {};
    auto [first, second] = LightPhaseCodes(feature);
    // The blank between code and number is added to both codes on the strength of the first alone,
    // so that a light without a first code gets bare numbers.
    if (!first.empty()) {
      first += L' ';
      second += L' ';
    }
    std::wstring pieces;
    // Even positions, counted from 0, take the first code and odd ones the second: three numbers
    // are written with the first, the second and again the first code, each followed by "s".
    const std::vector<double> numbers = NumbersInText(stored);
    for (size_t i = 0; i < numbers.size(); ++i)
      AppendWithSeparator(pieces, (i % 2 == 0 ? first : second) + FormatShortNumber(numbers[i]) + L"s", L", ");
    return pieces;
  }

  case 156:
    return p.SoundingTechnique(feature, key);

  case 173: {
    if (!feature.GetAttributeDouble(code, value)) return {};
    static const pvcui::CBrgFmtRelSeconds seconds(true, 1, false);
    // The stored yearly change is taken as arc minutes and handed on as degrees, so a stored 6
    // reaches the formatter as 0.1 degree. Reading it as degrees would make it sixty times too
    // large.
    return LineRelativeBearingText(value, pvc::AngleUnits::Minutes, seconds) + L" annually";
  }

  case 175: case 176: {
    if (!feature.GetAttributeDouble(code, value)) return {};
    static const pvcui::CBrgFmtRelMinutes minutes(true, 1);
    return LineRelativeBearingText(value, pvc::AngleUnits::Degrees, minutes);
  }

  case 20485:
    if (!feature.GetAttributeDouble(code, value)) return {};
    return LineDecimals(value, 1) + L" dB/m";

  case 20486: case 20521: case 20522: case 20523: case 20527: case 20548: case 20596: case 20597: case 20600:
  case 20601: case 20613: case 20614: case 20623: case 20671: case 20672: case 20673: case 20674: case 20676:
  case 20692: case 22489:
    if (!feature.GetAttributeDouble(code, value)) return {};
    // These lengths are stored in the unit that HeightUnitOf finds for the feature, so they are
    // converted to metres before the height formatter turns them into the client's unit.
    return LineDistanceText(pvc::CDistance(value, p.HeightUnitOf(feature, key)).GetMetres(), heights);

  case 20488: {
    if (!feature.FindAttribute(code, stored)) return {};
    const pvcui::CBrgFormatterAbs& sectors = LineBearingFormatter(p.SectorBearingFormats());
    std::wstring bearings;
    // Each token is one bearing, formatted on its own and joined with ", ". A stored text of
    // separators alone yields no tokens, so the result is empty and no line appears.
    for (const std::wstring& token : LineTokens(stored))
      AppendWithSeparator(bearings, LineBearingText(ReadArgumentNumber(token), kLineNoReference, sectors), L", ");
    return bearings;
  }

  case 20490:
    if (!feature.GetAttributeDouble(code, value)) return {};
    return LineDecimals(value, 1) + L" kg/m";

  case 20492: case 20534: case 20575: case 20582: case 20620: case 20675:
    if (!feature.GetAttributeInt(code, integer)) return {};
    return LineInteger(integer) + L"%";

  case 20517: case 20520: {
    // Length, width and depth, or a length alone, along a bearing.
    if (!feature.FindAttribute(code, stored)) return {};
    const std::vector<std::wstring> tokens = LineTokens(stored);
    const size_t wanted = code == 20517 ? 4 : 2;
    // A text with another number of tokens is shown as stored, only escaped. This check also
    // guards the token accesses below, since back() on an empty list would be undefined.
    if (tokens.size() != wanted) return stored.empty() ? std::wstring() : EscapeHtml(stored);
    const std::wstring bearing = LineBearingText(ReadArgumentNumber(tokens.back()), kLineTrueReference,
                                                 LineBearingFormatter(p.SectorBearingFormats()));
    const auto length = [&](size_t i) { return LineDistanceText(ReadArgumentNumber(tokens[i]), heights); };
    if (code == 20520) return length(0) + L" at a bearing of " + bearing;
    // The bearing is the last token and the lengths come before it in order, taken as metres: "10
    // 5 2 90" is 10 m long, 5 m wide and 2 m deep along a bearing of 90 degrees.
    return length(0) + L" long * " + length(1) + L" wide * " + length(2) + L" deep at a bearing of " + bearing;
  }

  case 20533:
    if (!feature.GetAttributeDouble(code, value)) return {};
    // The entity is appended after the number was escaped; escaping the joined text would show the
    // ampersand and letters instead of the raised 2.
    return LineDecimals(value, 1) + L" cm&sup2;";

  case 20537:
    if (!feature.GetAttributeDouble(code, value)) return {};
    return LineDecimals(value, 0) + L" mm";

  case 20538: case 20662: {
    if (!feature.GetAttributeDouble(code, value)) return {};
    static const pvcui::CAngleFmtDegs angles(1);
    std::wstring text;
    pvcui::FormatAngle(value, text, angles);
    return EscapeHtml(text);
  }

  case 20550:
    if (!feature.GetAttributeDouble(code, value)) return {};
    return LineDecimals(value, 0) + L" nanoteslas/metre";

  case 20551:
    if (!feature.GetAttributeDouble(code, value)) return {};
    return LineDecimals(value, -1) + L" kg/m&sup2;";

  case 20553:
    if (!feature.GetAttributeDouble(code, value)) return {};
    return LineDecimals(value, -1) + L" m/day";

  case 20585: case 20604: case 20610: case 20611: case 20658: case 22488:
    if (!feature.GetAttributeDouble(code, value)) return {};
    // Unlike the lengths converted through HeightUnitOf, these are passed on as metres without
    // asking the feature for its unit.
    return LineDistanceText(value, heights);

  case 20588:
    if (!feature.GetAttributeDouble(code, value)) return {};
    return LineDecimals(value, 1) + L" m/s";

  case 20612:
    if (!feature.GetAttributeDouble(code, value)) return {};
    return LineDecimals(value, 1) + L" kg";

  case 20630:
    if (!feature.GetAttributeDouble(code, value)) return {};
    return LineDecimals(value, -1) + L" mines/m&sup2;";

  case 20653: case 20654: case 20689:
    if (!feature.GetAttributeDouble(code, value)) return {};
    return LineDecimals(value, 1) + L" dB";

  case 20661:
    if (!feature.GetAttributeDouble(code, value)) return {};
    return LineDecimals(value, 3) + L" kHz";

  case 20669:
    if (!feature.GetAttributeDouble(code, value)) return {};
    // This length is read as feet, whatever unit the feature's other heights use; a stored 10
    // becomes 3.048 m before formatting.
    return LineDistanceText(pvc::CDistance(value, pvc::DistanceUnits::Feet).GetMetres(), heights);

  case 20709: case 20710:
    if (!feature.GetAttributeDouble(code, value)) return {};
    return LineDecimals(value, 0) + L" cm";

  case 31600: {
    if (!feature.GetAttributeDouble(code, value)) return {};
    static const pvcui::CBrgFmtRelDegs degrees(false, 1);
    return LineRelativeBearingText(value, pvc::AngleUnits::Degrees, degrees);
  }

  default:
    // An attribute present with an empty text is treated like a missing one, so AttributeValueText
    // is not asked about it.
    if (!feature.FindAttribute(code, stored) || stored.empty()) return {};
    return AttributeValueText(code, stored);
  }
}

// The text cut at every LF, empty pieces kept.
std::vector<std::wstring> LinesOfText(const std::wstring& text)
{
  std::vector<std::wstring> lines;
  for (size_t start = 0;;) {
    const size_t end = text.find(L'\n', start);
    lines.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
    // The piece after the last LF ends the loop, so there is at least one piece: an empty text
    // gives one empty piece, and "a" with an LF behind it gives "a" and an empty piece.
    if (end == std::wstring::npos) return lines;
    start = end + 1;
  }
}

}  // namespace

CHtmlPresentation::SAttributeLine CHtmlPresentation::AttributeLine(const CFeature& feature, const SCellIdentifier& key,
                                                                   uint16_t attribute) const
{
  std::wstring label;
  const int32_t type = CAttribute::GetType(AttributeCode(attribute));
  const bool numberOrCode = type == ATTR_F || type == ATTR_I || type == ATTR_A || type == ATTR_Unknown;
  // The label is filled in before the value is asked for, because AttributeLineValue may replace
  // it. A category or value-only attribute starts without one, and becomes a labelled line only if
  // the value step sets a label.
  if (numberOrCode || !(IsCategoryAttribute(attribute) || IsValueOnlyAttribute(attribute)))
    label = AttributeLabel(attribute);
  const std::wstring value = AttributeLineValue(*this, feature, key, attribute, label);
  // The bits above the lowest eight hold the product, which the link needs beside the attribute
  // number.
  const int product = key.productAndUsage >> 8;
  if (value.empty()) return {};
  if (label.empty()) return {AttributeLink(value, attribute, product), true};
  return {AttributeLink(label, attribute, product) + L" : " + value, false};
}

std::map<int, std::vector<CHtmlPresentation::SAttributeLine>> CHtmlPresentation::ListedAttributeLines(
    const CFeature& feature, const SCellIdentifier& key) const
{
  // The map's ascending keys put the places in page order; lines that share a place keep the order
  // in which they were added.
  std::map<int, std::vector<SAttributeLine>> places;
  // The place of SECTR1 and TS_TSP opens with the light's sector and the
  // tidal stream link, which no single value gives.
  const int product = key.productAndUsage >> 8;
  const int lightPlace = AttributeDisplayOrder(kLineSectr1, m_showMetaAttributes);
  // Both entries are added even when their text is empty, because JoinAttributeLines skips empty
  // lines.
  places[lightPlace].push_back({LightSectorText(feature, product, LineBearingFormatter(m_sectorBearings)), false});
  places[lightPlace].push_back({TidalStreamLink(feature), false});
  for (CFeature::CAttributeIterator it(feature); it.Next();) {
    const auto code = static_cast<uint16_t>(it.Code());
    if (!IsListedAttribute(feature, code)) continue;
    const int place = AttributeDisplayOrder(code, m_showMetaAttributes);
    // Place 0 means that the attribute is not shown, as for administrative attributes while the
    // metadata ones are switched off.
    if (place != 0) places[place].push_back(AttributeLine(feature, key, code));
  }
  return places;
}

// The lines joined: ", " between two value-only lines (the first line
// counts as following one), "<br />" otherwise; empty lines are skipped.
std::wstring CHtmlPresentation::JoinAttributeLines(const std::map<int, std::vector<SAttributeLine>>& places)
{
  std::wstring text;
  bool previousValueOnly = true;
  for (const auto& [place, lines] : places)
    for (const SAttributeLine& line : lines) {
      if (line.text.empty()) continue;
      // For example, two value-only lines A and B followed by a labelled C and a value-only D give
      // "A, B<br />C<br />D". An empty line leaves the state untouched, so it does not break up a
      // run of values.
      AppendWithSeparator(text, line.text, line.valueOnly && previousValueOnly ? L", " : L"<br />");
      previousValueOnly = line.valueOnly;
    }
  return text;
}

std::wstring CHtmlPresentation::AttributeLines(const CFeature& feature, const SCellIdentifier& key) const
{
  return JoinAttributeLines(ListedAttributeLines(feature, key));
}

std::wstring CHtmlPresentation::AttributeLinesExcept(const CFeature& feature, const SCellIdentifier& key,
                                                     const std::wstring& other) const
{
  std::wstring others = other;
  plat::text::ReplaceAll(others, L"<br />", L"\n");
  const std::vector<std::wstring> taken = LinesOfText(others);

  std::wstring own = AttributeLines(feature, key);
  // Line breaks inside the own text are removed before "<br />" becomes LF; otherwise an LF within
  // a value would be cut as if it began a new line.
  std::erase_if(own, [](wchar_t c) { return c == L'\n' || c == L'\r'; });
  plat::text::ReplaceAll(own, L"<br />", L"\n");

  std::wstring result;
  for (const std::wstring& line : LinesOfText(own)) {
    const bool shown = !line.empty() && std::any_of(taken.begin(), taken.end(), [&](const std::wstring& t) {
      // An own line counts as shown when a line of the other text starts with it, so the other
      // line may go on longer. With "A: 1<br />B" as the other text, own lines "A: 1" and "C"
      // leave "C". Values joined by ", " are compared as one line.
      return t.compare(0, line.size(), line) == 0;
    });
    if (shown) continue;
    if (!result.empty()) result += L"<br />";
    result += line;
  }
  return result;
}

uint16_t CHtmlPresentation::ProducingAgency(const CFeature& feature, const SCellIdentifier& key) const
{
  std::wstring text;
  // The feature's own agency goes first, then that of the picked M_PROD feature, then the cell's.
  // An empty text counts as missing and lets the next source answer; 0 is returned when there is
  // no cell record either.
  if (feature.FindAttribute(kLineAgency, text) && !text.empty()) return GetAgencyCode(text);
  const CFeature* meta = PickedMetaFeature(key, kLineClassProduct, kLineAgency);
  if (meta != nullptr && meta->FindAttribute(kLineAgency, text) && !text.empty()) return GetAgencyCode(text);
  const CCell* cell = m_state ? FindCellRecord(*m_state, key) : nullptr;
  return cell != nullptr ? cell->GetAgency() : 0;
}

}  // namespace s57
