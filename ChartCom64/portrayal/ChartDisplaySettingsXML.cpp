/*
 * Turns a settings record into an XML document and applies such a document to a record. Both
 * directions are driven by the same two tables, kGeneralElements and kDepthZoneDistances, which
 * tie an element name to a record field, so those names cannot differ between writing and reading.
 * The writer builds four sections and joins them under the root; the reader checks root and schema
 * first, then applies the groups, the depth zones and the general settings in that order. The two
 * ChartDisplaySettingsFromXml forms run the reader on a local record, so a failed read leaves the
 * caller's settings as they were.
 */
#include "portrayal/ChartDisplaySettingsXML.h"

#include "portrayal/ChartDisplaySettingsTables.h"

#include <env/Exception.h>
#include <qvx/XmlElement.h>
#include <xml/Dom.h>

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <locale.h>
#include <map>
#include <utility>

namespace s57 {

namespace {

// The unit name and line numbers passed to CExceptionUser. They are fixed constants, so moving
// code does not change what an error reports.
constexpr wchar_t kDisplaySettingsXmlUnit[] = L"ChartDisplaySettingsXML.cpp";
constexpr int kLineUnitText = 89;
constexpr int kLineRoot = 144;
constexpr int kLineSchema = 156;
constexpr int kLineDepthZones = 194;

constexpr wchar_t kBadXml[] = L"Bad Chart Display Settings XML";
constexpr wchar_t kNoRoot[] = L"Did not find root node";
constexpr wchar_t kBadSchema[] = L"Bad Chart Display Settings XML schema";
constexpr wchar_t kBadDepthZones[] = L"Unrecognised number of depth zones";
constexpr wchar_t kBadUnit[] = L"Did not recognise distance unit text";

// The writer stamps this number and the reader accepts no other, so raising it makes the reader
// refuse documents saved before.
constexpr int32_t kSchema = 1;
constexpr int kDistanceDecimals = 10;
// Six decimals hide the noise of widening a float to double: 1.1f is about 1.1000000238, written
// as 1.100000 and cut to 1.1. Ten decimals would show the noise.
constexpr int kFontScaleDecimals = 6;

// The long unit names by code; 12 is the ECDIS form of metres.
constexpr const wchar_t* kUnitTexts[] = {L"Kilometres",  L"Nautical miles", L"Statute miles", L"Data miles",
                                         L"Cables",      L"Metres",         L"Yards",         L"Feet",
                                         L"Inches",      L"Fathoms",        L"Millimetres",   L"Centimetres",
                                         L"ECDIS Metres"};
// 13 names, so valid codes run from 0 to 12. A name's position is its unit code; inserting one in
// the middle would renumber those after it.
constexpr int32_t kUnitTextCount = static_cast<int32_t>(sizeof kUnitTexts / sizeof kUnitTexts[0]);

// The American spellings a document may give.
constexpr std::pair<const wchar_t*, int32_t> kUnitSpellings[] = {
    {L"Meters", 5}, {L"Kilometers", 0}, {L"Millimeters", 10}, {L"Centimeters", 11}};

// Indexed by date mode, so the order must match kUseSystemDate, kUseSetDate and kIgnoreDates.
constexpr const wchar_t* kDateModeTexts[] = {L"UseSystemDate", L"UseSetDate", L"IgnoreDates"};

// Created on first use and kept for the whole run, so callers must not free it.
locale_t DisplaySettingsXmlCLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// A text of blanks alone leaves b equal to e and gives an empty string.
std::wstring DisplaySettingsTrim(const std::wstring& text) {
  size_t b = 0, e = text.size();
  while (b < e && std::iswspace(static_cast<wint_t>(text[b]))) ++b;
  while (e > b && std::iswspace(static_cast<wint_t>(text[e - 1]))) --e;
  return text.substr(b, e - b);
}

// Letters compared without regard to case as in English, whatever the
// user's locale (a Turkish one would fold "I" to a dotless i).
wchar_t DisplaySettingsFold(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool DisplaySettingsSameText(const std::wstring& a, const wchar_t* b) {
  const size_t n = std::wcslen(b);
  // Keeps the index within a and stops a prefix from matching: "Metre" is not "Metres".
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (DisplaySettingsFold(a[i]) != DisplaySettingsFold(b[i])) return false;
  return true;
}

// A decimal with a point whatever the user's locale, trailing zeros and a
// bare point removed: 30 -> "30", 2.5 -> "2.5".
std::wstring DecimalText(double value, int decimals) {
  // Room for any finite double: at most 309 digits before the point, with a sign, the point and
  // ten decimals, make 321 characters.
  char buffer[400];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return {};
  return qvx::CXmlElement::RemoveTrailingZeros(std::wstring(buffer, end));
}

// Leading zeros skipped (not the one of "0x"), then the C library's
// conversion in the C locale; the whole text must be the number, and a text
// that is no finite number reads 0.
double DecimalOf(const std::wstring& text) {
  size_t i = 0;
  // 007 becomes 7 and 0.5 becomes .5, while 0x10 is kept whole and reads as 16.
  while (i < text.size() && text[i] == L'0' && !(i + 1 < text.size() && (text[i + 1] == L'x' || text[i + 1] == L'X')))
    ++i;
  const std::wstring rest = text.substr(i);
  // Reached by an empty text and by zeros alone, such as 000.
  if (rest.empty()) return 0.0;
  wchar_t* end = nullptr;
  const double value = wcstod_l(rest.c_str(), &end, DisplaySettingsXmlCLocale());
  // Trailing characters spoil the number, so "30 m" and even "30 " read 0; 1e400 overflows to
  // infinity and reads 0 too.
  if (end == rest.c_str() || *end != L'\0' || !std::isfinite(value)) return 0.0;
  return value;
}

pvc::CDistance DistanceOf(const xml::CDomNode& node) { return pvc::CDistance::Metres(DecimalOf(xml::GetNodeText(node))); }

float FontScaleOf(const xml::CDomNode& node) {
  const double value = DecimalOf(xml::GetNodeText(node));
  // A finite double can still be too large for a float, and converting it would be undefined: 1e39
  // gives 0.
  return std::fabs(value) > FLT_MAX ? 0.0f : static_cast<float>(value);
}

// Blanks and case are ignored, so "meters" gives 5 and " ecdis metres " gives 12. A text in
// neither table throws, unlike an unknown date mode.
int32_t UnitOf(const xml::CDomNode& node) {
  const std::wstring text = DisplaySettingsTrim(xml::GetNodeText(node));
  for (const auto& [spelling, code] : kUnitSpellings)
    if (DisplaySettingsSameText(text, spelling)) return code;
  for (int32_t code = 0; code < kUnitTextCount; ++code)
    if (DisplaySettingsSameText(text, kUnitTexts[code])) return code;
  throw env::CExceptionUser(kBadUnit, text, kDisplaySettingsXmlUnit, kLineUnitText);
}

std::wstring UnitText(int32_t code) { return code >= 0 && code < kUnitTextCount ? kUnitTexts[code] : L""; }

// Matched exactly, with no trimming or case folding: "ignoredates" is unknown, and an unknown text
// gives kUseSystemDate without an error.
int32_t DateModeOf(const xml::CDomNode& node) {
  const std::wstring text = xml::GetNodeText(node);
  for (int32_t mode = 0; mode < 3; ++mode)
    if (text == kDateModeTexts[mode]) return mode;
  return CChartDisplaySettings::kUseSystemDate;
}

pvc::CDateTime DateOf(const xml::CDomNode& node) {
  const std::wstring text = xml::GetNodeText(node);
  pvc::CDateTime date;
  // A text of three characters or fewer is not parsed and gives the default-constructed date.
  if (text.size() > 3) pvc::CDateTime::ParseIso(date, text, pvc::CDateTime(), false);
  return date;
}

// Mode codes do not follow the zone count: 2 zones are mode 1, 4 are mode 0 and 8 are mode 2. A
// count must therefore be converted here before it goes into NumDepthZones.
int32_t DepthZoneModeOf(int32_t zones) {
  switch (zones) {
  case 2: return CChartDisplaySettings::kTwoDepthZones;
  case 4: return CChartDisplaySettings::kFourDepthZones;
  case 8: return CChartDisplaySettings::kEightDepthZones;
  default:
    throw env::CExceptionUser(kBadDepthZones, env::FormatNamedValue(L"number", std::to_wstring(zones)),
                              kDisplaySettingsXmlUnit, kLineDepthZones);
  }
}

// The inverse of DepthZoneModeOf. SetNumDepthZones takes any value, and a mode outside the three
// gives an empty text, which makes the writer leave out NumberOfDepthZones; reading that document
// then keeps the mode the record already has.
std::wstring DepthZonesText(int32_t mode) {
  switch (mode) {
  case CChartDisplaySettings::kFourDepthZones: return L"4";
  case CChartDisplaySettings::kTwoDepthZones: return L"2";
  case CChartDisplaySettings::kEightDepthZones: return L"8";
  default: return {};
  }
}

// The eight distances of DepthZones in the order written.
struct SDepthZoneDistance {
  const wchar_t* element;
  pvc::CDistance CChartDisplaySettings::*field;
};
// One row is enough to have a distance both written and read. Row order shapes only the output,
// since the reader finds elements by name.
constexpr SDepthZoneDistance kDepthZoneDistances[] = {
    {L"SafetyDepth", &CChartDisplaySettings::SafetyDepthMetres},
    {L"SafetyContour", &CChartDisplaySettings::SafetyContourMetres},
    {L"ShallowContour", &CChartDisplaySettings::ShallowContourMetres},
    {L"DeepContour", &CChartDisplaySettings::DeepContourMetres},
    {L"VeryShallowContour", &CChartDisplaySettings::VeryShallowContourMetres},
    {L"SlightlyShallowContour", &CChartDisplaySettings::SlightlyShallowContourMetres},
    {L"SlightlyDeepContour", &CChartDisplaySettings::SlightlyDeepContourMetres},
    {L"VeryDeepContour", &CChartDisplaySettings::VeryDeepContourMetres},
};

// The children of General in the order written and read.
enum class EGeneralForm { Flag, Declutter, DateMode, FontScale, ZoomFactor, DistanceUnit, DepthUnit, Date };
struct SGeneralElement {
  const wchar_t* element;
  EGeneralForm form;
  // Set in Flag rows only. The others hold null, which must not be dereferenced, so form has to be
  // tested first.
  bool CChartDisplaySettings::*flag;
};
// A row with an existing form needs no other code; a new form needs a case in both GeneralText and
// ReadGeneral.
constexpr SGeneralElement kGeneralElements[] = {
    {L"SymbolisedAreaBoundaries", EGeneralForm::Flag, &CChartDisplaySettings::SymbolisedAreaBoundaries},
    {L"SimplifiedSymbols", EGeneralForm::Flag, &CChartDisplaySettings::SimplifiedSymbols},
    {L"FullLengthLightSectorLines", EGeneralForm::Flag, &CChartDisplaySettings::FullLengthLightSectorLines},
    {L"ShowHighPrecisionBearings", EGeneralForm::Flag, &CChartDisplaySettings::ShowHighPrecisionBearings},
    {L"Declutter1", EGeneralForm::Declutter, nullptr},
    {L"IgnoreScamin", EGeneralForm::Flag, &CChartDisplaySettings::IgnoreScamin},
    {L"DeclutterOverlappingCells", EGeneralForm::Flag, &CChartDisplaySettings::DeclutterOverlappingCells},
    {L"ShowOverlappingCellAreas", EGeneralForm::Flag, &CChartDisplaySettings::ShowOverlappingCellAreas},
    {L"HighlightDateDependent", EGeneralForm::Flag, &CChartDisplaySettings::HighlightDateDependent},
    {L"DateMode", EGeneralForm::DateMode, nullptr},
    {L"MoreDetailedDataAvailable", EGeneralForm::Flag, &CChartDisplaySettings::MoreDetailedDataAvailable},
    {L"ShowScaleText", EGeneralForm::Flag, &CChartDisplaySettings::ShowScaleText},
    {L"OverscaleIndicator", EGeneralForm::Flag, &CChartDisplaySettings::OverscaleIndicator},
    {L"FontScaleFactor", EGeneralForm::FontScale, nullptr},
    {L"CompilationFactorZoom", EGeneralForm::ZoomFactor, nullptr},
    {L"DistanceDisplayUnits", EGeneralForm::DistanceUnit, nullptr},
    {L"DepthDisplayUnits", EGeneralForm::DepthUnit, nullptr},
    {L"DateTime", EGeneralForm::Date, nullptr},
    {L"ShowIsolatedDangersInShallowWater", EGeneralForm::Flag,
     &CChartDisplaySettings::ShowIsolatedDangersInShallowWater},
};
static_assert(sizeof kGeneralElements / sizeof kGeneralElements[0] == 19);

std::wstring GeneralText(const CChartDisplaySettings& s, const SGeneralElement& e) {
  switch (e.form) {
  case EGeneralForm::Flag: return qvx::CXmlElement::ToText(s.*e.flag);
  // The level is written as a flag, and ReadGeneral turns it back into 1 or 0, the two values
  // SetImprovementsLevel stores.
  case EGeneralForm::Declutter: return qvx::CXmlElement::ToText(s.ImprovementsLevel != 0);
  case EGeneralForm::DateMode:
    // DateMode is a public field that can hold any number, so it is bounded before it indexes the
    // three texts.
    return kDateModeTexts[s.DateMode >= 0 && s.DateMode < 3 ? s.DateMode : CChartDisplaySettings::kUseSystemDate];
  case EGeneralForm::FontScale: return DecimalText(static_cast<double>(s.FontScaleFactor), kFontScaleDecimals);
  case EGeneralForm::ZoomFactor: return qvx::CXmlElement::ToText(static_cast<uint32_t>(s.CompilationScaleZoomFactor));
  case EGeneralForm::DistanceUnit: return UnitText(s.DistanceDisplayUnits);
  case EGeneralForm::DepthUnit: return UnitText(s.DepthDisplayUnits);
  case EGeneralForm::Date: return qvx::CXmlElement::ToText(s.Date, false);
  }
  return {};
}

void ReadGeneral(CChartDisplaySettings& s, const SGeneralElement& e, const xml::CDomNode& node) {
  switch (e.form) {
  case EGeneralForm::Flag: s.*e.flag = xml::GetNodeBool(node); break;
  case EGeneralForm::Declutter: s.ImprovementsLevel = xml::GetNodeBool(node) ? 1 : 0; break;
  case EGeneralForm::DateMode: s.DateMode = DateModeOf(node); break;
  case EGeneralForm::FontScale: s.FontScaleFactor = FontScaleOf(node); break;
  case EGeneralForm::ZoomFactor: s.CompilationScaleZoomFactor = static_cast<int32_t>(xml::GetNodeNumber(node)); break;
  case EGeneralForm::DistanceUnit: s.DistanceDisplayUnits = UnitOf(node); break;
  case EGeneralForm::DepthUnit: s.DepthDisplayUnits = UnitOf(node); break;
  case EGeneralForm::Date: s.Date = DateOf(node); break;
  }
}

// The map puts the groups in ascending number whatever the table's order, and emplace keeps the
// first of two rows with the same number. Only table groups are written: a bit set for a number
// outside the table is lost from the text.
template <class Bits>
qvx::CXmlElement GroupsElement(const wchar_t* name, const wchar_t* itemName, std::span<const SDisplayGroup> table,
                               const Bits& bits) {
  std::map<int32_t, const wchar_t*> ordered;
  for (const SDisplayGroup& group : table) ordered.emplace(group.number, group.description);
  qvx::CXmlElement groups(name);
  for (const auto& [number, description] : ordered) {
    qvx::CXmlElement item(itemName);
    item.AddAttribute(L"Number", qvx::CXmlElement::ToText(number));
    item.AddAttribute(L"Value", qvx::CXmlElement::ToText(bits.test(static_cast<size_t>(number))));
    item.AddAttribute(L"Description", description);
    groups.AddChild(item);
  }
  return groups;
}

xml::CDomNode AttributeOf(const xml::CDomNode& element, const wchar_t* name) {
  return xml::GetNamedItem(xml::GetAttributes(element), name);
}

} // namespace

std::wstring ChartDisplaySettingsToXml(const CChartDisplaySettings& settings) {
  qvx::CXmlElement root(L"S57DisplaySettings");
  root.AddAttribute(L"Schema", qvx::CXmlElement::ToText(kSchema));

  // Building order does not matter here; the AddChild calls on root below fix the order in the
  // document.
  const qvx::CXmlElement viewingGroups =
      GroupsElement(L"ViewingGroups", L"ViewingGroup", ViewingGroupTable(), settings.ViewingGroups);
  const qvx::CXmlElement textGroups = GroupsElement(L"TextGroups", L"TextGroup", TextGroupTable(), settings.TextGroups);

  qvx::CXmlElement depthZones(L"DepthZones");
  const std::wstring zones = DepthZonesText(settings.NumDepthZones);
  if (!zones.empty()) depthZones.AddChild(qvx::CXmlElement(L"NumberOfDepthZones", zones));
  for (const SDepthZoneDistance& d : kDepthZoneDistances)
    depthZones.AddChild(qvx::CXmlElement(d.element, DecimalText((settings.*d.field).GetMetres(), kDistanceDecimals)));

  qvx::CXmlElement general(L"General");
  for (const SGeneralElement& e : kGeneralElements) general.AddChild(qvx::CXmlElement(e.element, GeneralText(settings, e)));

  root.AddChild(qvx::CXmlElement(L"Version", StandardsVersionText()));
  root.AddChild(qvx::CXmlElement(L"AMLVersion", AmlVersionText()));
  root.AddChild(general);
  root.AddChild(depthZones);
  root.AddChild(viewingGroups);
  root.AddChild(textGroups);
  return root.ToXml();
}

void LoadChartDisplaySettingsXML(CChartDisplaySettings& settings, const std::wstring& text) {
  xml::CDomDocument document;
  document.CreateInstance();
  document.LoadXml(text);

  const xml::CDomNode root = xml::SelectSingleNode(document, L"S57DisplaySettings");
  if (!root) throw env::CExceptionUser(kBadXml, kNoRoot, kDisplaySettingsXmlUnit, kLineRoot);
  const xml::CDomNode schema = AttributeOf(root, L"Schema");
  // A missing attribute and any number but 1 fail alike. Up to here the record is untouched, so a
  // wrong root or schema changes nothing.
  if (!schema || xml::GetNodeInt(schema) != kSchema)
    throw env::CExceptionUser(kBadSchema, env::FormatNamedValue(L"schema.Text()", xml::GetNodeText(schema)),
                              kDisplaySettingsXmlUnit, kLineSchema);

  // The numbers go through the record's setters, not straight into the bitsets, and need not be in
  // the built-in tables. Groups the document does not name keep their state.
  for (const xml::CDomNode& group : xml::SelectNodes(root, L"ViewingGroups/ViewingGroup"))
    settings.SetViewingGroup(xml::GetNodeInt(AttributeOf(group, L"Number")),
                             xml::GetNodeBool(AttributeOf(group, L"Value")));
  for (const xml::CDomNode& group : xml::SelectNodes(root, L"TextGroups/TextGroup"))
    settings.SetTextGroup(xml::GetNodeInt(AttributeOf(group, L"Number")), xml::GetNodeBool(AttributeOf(group, L"Value")));

  // An unknown zone count throws after the groups have been applied but before any distance is
  // read.
  if (const xml::CDomNode zones = xml::SelectSingleNode(root, L"DepthZones")) {
    if (const xml::CDomNode number = xml::SelectSingleNode(zones, L"NumberOfDepthZones"))
      settings.NumDepthZones = DepthZoneModeOf(xml::GetNodeInt(number));
    // A missing element keeps the record's distance, but one that is present and unreadable sets
    // it to 0 metres.
    for (const SDepthZoneDistance& d : kDepthZoneDistances)
      if (const xml::CDomNode node = xml::SelectSingleNode(zones, d.element)) settings.*d.field = DistanceOf(node);
  }

  // Rows are applied in table order, so an unknown DistanceDisplayUnits throws with the flags
  // before it already set and the depth unit and date not yet read.
  if (const xml::CDomNode general = xml::SelectSingleNode(root, L"General"))
    for (const SGeneralElement& e : kGeneralElements)
      if (const xml::CDomNode node = xml::SelectSingleNode(general, e.element)) ReadGeneral(settings, e, node);
}

// Usages, filters and SCAMIN overrides come out at their defaults, as the text cannot supply them.
CChartDisplaySettings ChartDisplaySettingsFromXml(std::wstring text) {
  CChartDisplaySettings settings;
  LoadChartDisplaySettingsXML(settings, text);
  return settings;
}

// Usages, filters and SCAMIN overrides are carried over from other, which itself is never changed.
CChartDisplaySettings ChartDisplaySettingsFromXml(const CChartDisplaySettings& other, std::wstring text) {
  CChartDisplaySettings settings(other);
  LoadChartDisplaySettingsXML(settings, text);
  return settings;
}

} // namespace s57
