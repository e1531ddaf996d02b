// The text instructions of the drawing list: TX shows a string or one
// attribute's value, TE fills a format with several attributes in the
// mariner's units. A TE format comes from a library or a cell's own
// symbology text, so every conversion is printed by a bounded formatter of
// our own: width and precision are limited, only d, i, f, F, g, G and s are
// executed, and no format text ever reaches the C library's formatting.
#include "portrayal/DrawingList.h"

#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/InstructionParameters.h"
#include "senc/ColourTokenTable.h"

#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <plat/Registry.h>
#include <qvx/ProfileRegistryKey.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/model/Feature.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace s57 {

namespace {

constexpr wchar_t kTxFontSizeKey[] = L"Software\\Quarvane\\Common\\S57 Drawing";
constexpr wchar_t kTxFontSizeValue[] = L"Font size";
// At most this many characters follow the "%" of one conversion.
constexpr size_t kTxConversionLength = 18;
// Widths and precisions beyond this are printed at this.
constexpr int kTxMaxWidth = 64;

// Indexed by the pvc::DistanceUnits value of the mariner's unit, so the order here must follow
// that enumeration.
const wchar_t* const kTxUnitNames[] = {L"km", L"nM", L"mile", L"dm", L"ca", L"m",
                                       L"yd", L"ft", L"\u2033", L"f", L"mm", L"cm"};

enum class ETxUnitClass { None, Height, Range, Bearing };

// Chooses which mariner setting FormatText applies to a value: the depth unit for heights, the
// distance unit for ranges, the bearing options for bearings. Only attributes of type ATTR_F are
// looked up here, and a code that is not listed prints its stored value unconverted.
ETxUnitClass TxUnitClass(uint32_t code) {
  switch (code) {
  case 5: case 90: case 95: case 98: case 99: case 100: case 101: case 127: case 145: case 146:
  case 181: case 182: case 183: case 184: case 186:
  case 87: case 88: case 174: case 179:
    return ETxUnitClass::Height;
  case 91: case 177: case 178:
    return ETxUnitClass::Range;
  case 117: case 136: case 137: case 20487: case 20552: case 20572: case 20592: case 20682: case 20683:
    return ETxUnitClass::Bearing;
  default:
    return ETxUnitClass::None;
  }
}

enum class ETxConversion { Integer, Float, Double, String, Unknown };

// One collected conversion: "%", digits and dots, "l", the final letter.
struct STxConversion {
  std::wstring text;
  wchar_t letter = 0;
  ETxConversion kind = ETxConversion::Unknown;
  // Set for the capital forms F and G, whose printed text then goes through TxTrimZeros.
  bool trim = false;
};

struct STxSpec {
  bool zero = false;
  int width = 0;
  // -1 means that the conversion gave no precision, which differs from 0: a real then gets six
  // places, and an integer may be padded with zeros.
  int precision = -1;
};

// Width and precision of the collected text, each limited.
STxSpec TxSpecOf(const std::wstring& conversion) {
  // Reads "%05.1f" as zero padding, width 5 and precision 1. The leading 0 is also read as a width
  // digit, which changes nothing, and the "l" and the final letter are passed over.
  STxSpec spec;
  size_t i = 1;
  if (i < conversion.size() && conversion[i] == L'0')
    spec.zero = true;
  // Digits go to the width until a dot turns them to the precision. The limit is applied at each
  // digit, so a long run of digits cannot overflow the int.
  int* target = &spec.width;
  for (; i < conversion.size(); ++i) {
    const wchar_t c = conversion[i];
    if (c >= L'0' && c <= L'9') {
      *target = std::min(*target * 10 + int(c - L'0'), kTxMaxWidth);
    } else if (c == L'.') {
      if (target == &spec.precision)
        break;
      spec.precision = 0;
      target = &spec.precision;
    }
  }
  return spec;
}

std::wstring TxWiden(const char* begin, const char* end) {
  return std::wstring(begin, end);
}

std::wstring TxPad(std::wstring body, const STxSpec& spec, bool zeroAllowed) {
  if (int(body.size()) >= spec.width)
    return body;
  const size_t fill = size_t(spec.width) - body.size();
  if (spec.zero && zeroAllowed) {
    // Zeros go between the sign and the digits: "-5" at width 4 becomes "-005", where blanks would
    // give "  -5".
    const size_t at = (!body.empty() && (body[0] == L'-' || body[0] == L'+')) ? 1 : 0;
    body.insert(at, fill, L'0');
    return body;
  }
  return std::wstring(fill, L' ') + body;
}

std::wstring TxPrintInteger(long long value, const STxSpec& spec) {
  char buffer[32];
  // Negating the lowest long long would overflow, so the magnitude is formed one short and
  // completed as unsigned: -5 gives 4, then 5.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value < 0 ? -(value + 1) + 1ull : (unsigned long long)value);
  std::wstring digits = TxWiden(buffer, r.ptr);
  // For an integer the precision is the least number of digits, as in C: 7 at precision 3 prints
  // "007", and 0 at precision 0 prints no digit. A given precision also turns zero padding off, so
  // "%05.3d" prints 7 as "  007".
  if (spec.precision >= 0 && int(digits.size()) < spec.precision)
    digits.insert(0, size_t(spec.precision) - digits.size(), L'0');
  if (spec.precision == 0 && value == 0)
    digits.clear();
  return TxPad((value < 0 ? L"-" : L"") + digits, spec, spec.precision < 0);
}

std::wstring TxPrintReal(double value, const STxSpec& spec, bool general) {
  if (!std::isfinite(value))
    return TxPad(std::isnan(value) ? L"nan" : (value < 0 ? L"-inf" : L"inf"), spec, false);
  // Large enough for the longest fixed form: a sign, 309 digits before the point, the point and
  // the 64 places that kTxMaxWidth allows.
  char buffer[512];
  int precision = spec.precision < 0 ? 6 : spec.precision;
  std::to_chars_result r;
  if (general) {
    // In the general form the precision counts significant digits, and as in C a 0 is taken as 1.
    if (precision == 0)
      precision = 1;
    r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
  } else {
    r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  }
  if (r.ec != std::errc())
    return {};
  return TxPad(TxWiden(buffer, r.ptr), spec, true);
}

// Removes trailing zeros, then a trailing ".", when the text holds a "."
// that is not its first character.
void TxTrimZeros(std::wstring& text) {
  // "12.50" becomes "12.5" and "10.0" becomes "10". "100" has no dot and keeps its zeros, which
  // are part of the number.
  const size_t dot = text.find(L'.');
  if (dot == std::wstring::npos || dot == 0)
    return;
  while (!text.empty() && text.back() == L'0')
    text.pop_back();
  if (!text.empty() && text.back() == L'.')
    text.pop_back();
}

// Numbers in texts are read in the C form: leading blanks, a sign, ASCII
// digits; what does not read as a number gives 0.
// The ASCII part of a text (any other character stops a number), from its
// first non-blank, without a leading "+".
std::string TxNumberText(const std::wstring& text) {
  // Each other character becomes one "?", which ends the number there instead of being cut to a
  // byte that might look like a digit.
  std::string narrow;
  for (wchar_t c : text)
    narrow += (c >= 0 && c < 128) ? char(c) : '?';
  const size_t i = narrow.find_first_not_of(" \t");
  if (i == std::string::npos)
    return {};
  // std::from_chars accepts a minus sign but no plus sign, so the plus is dropped here.
  return narrow.substr(narrow[i] == '+' ? i + 1 : i);
}

// Reads as far as the text is a number, so "12.5 m" gives 12.5 as a double and 12 as an integer. A
// number out of the type's range gives 0, like text that is none.
template <class T> T TxReadNumber(const std::wstring& text) {
  const std::string narrow = TxNumberText(text);
  T value{};
  const auto r = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  return r.ec == std::errc() ? value : T{};
}

// The display text of a stored list or coded value; the value itself when
// the catalogue has no text for it.
std::wstring TxValueText(uint32_t code, const std::wstring& value) {
  std::wstring text;
  return CAttribute::FormatValue(AttributeCode(code), value, text) == FS_Done ? text : value;
}

} // namespace

// --- Font size ---------------------------------------------------------------

double CDrawingList::ReadMachineFontSize() {
  double value = 1.0;
  try {
    qvx::CProfileRegistryKey key(plat::reg::Hive::LocalMachine, kTxFontSizeKey);
    value = key.GetDouble(kTxFontSizeValue, 1.0, true);
  } catch (...) {
    // A machine hive that cannot be opened leaves the default.
    value = 1.0;
  }
  // A NaN would pass through std::clamp unchanged, so values that are not finite are replaced
  // before the range of 0.5 to 2 is applied.
  return std::clamp(std::isfinite(value) ? value : 1.0, 0.5, 2.0);
}

double CDrawingList::MachineFontSize() {
  // The registry is read once, on the first call. A value changed later has no effect until the
  // program starts again.
  static const double value = ReadMachineFontSize();
  return value;
}

// --- TX and TE ---------------------------------------------------------------

void CDrawingList::RunText(const CFeature& feature, const CSymbology::CDrawInfoTX& instruction) {
  if (!CurrentViewingGroupShown())
    return;
  // The group is resolved first, so a text whose group is switched off costs no further parameter
  // work. It draws nothing, like one whose group cannot be resolved.
  int32_t group = 0, colour = -1;
  if (!instruction_parameters::Integer(feature, instruction.textGroup, group) || !IsTextGroupOn(group))
    return;
  STextParameters parameters;
  // Every parameter must resolve, or the text is left out whole. The colour starts at -1, so a
  // call that succeeds without setting a token also ends here.
  if (!instruction_parameters::Integer(feature, instruction.horizontalJustification, parameters.horizontal) ||
      !instruction_parameters::Integer(feature, instruction.verticalJustification, parameters.vertical) ||
      !instruction_parameters::Integer(feature, instruction.spacing, parameters.spacing) ||
      !instruction_parameters::Text(feature, instruction.characterStyle, parameters.characterSpecification) ||
      !instruction_parameters::Integer(feature, instruction.xOffset, parameters.xOffset) ||
      !instruction_parameters::Integer(feature, instruction.yOffset, parameters.yOffset) ||
      !instruction_parameters::Colour(feature, instruction.colour, colour) || colour == -1)
    return;
  std::wstring text;
  // The kind decides the cast: only an instruction that reports Kind_TE is treated as a
  // CDrawInfoTE. Any other takes the single-value path of TX.
  const bool made = instruction.GetKind() == CSymbology::Kind_TE
                        ? FormatText(text, static_cast<const CSymbology::CDrawInfoTE&>(instruction), feature)
                        : AttributeText(instruction, feature, text);
  if (made && !text.empty())
    AddText(feature, text, parameters, group, colour);
}

void CDrawingList::RunTextFormat(const CFeature& feature, const CSymbology::CDrawInfoTE& instruction) {
  // RunText tells TE from TX by the instruction's kind, so both share the same checks and
  // parameters.
  RunText(feature, instruction);
}

bool CDrawingList::AttributeText(const CSymbology::CDrawInfoTX& instruction, const CFeature& feature,
                                 std::wstring& text) {
  text.clear();
  const CSymbology::SParameter& p = instruction.text;
  // An unbound parameter carries its literal text. A bound one names an attribute, whose code must
  // fit the 16 bits the feature is asked with.
  if (!p.bound) {
    if (p.hasValue)
      text = p.text;
    return !text.empty();
  }
  if (p.attribute <= 0 || p.attribute > 0xFFFF)
    return false;
  const uint16_t code = uint16_t(p.attribute);
  std::wstring value;
  if (!feature.FindAttribute(code, value))
    return false;
  // An enumerated value shows its meaning, and a list or coded value its catalogue text or else
  // the value itself. Numbers and free text appear as stored, without the unit conversion that
  // FormatText makes. A type not listed leaves the text empty, and nothing is drawn.
  switch (CAttribute::GetType(AttributeCode(code))) {
  case ATTR_E: {
    int32_t number = 0;
    if (feature.GetAttributeInt(code, number))
      text = CAttribute::GetValueMeaning(AttributeCode(code), number);
    break;
  }
  case ATTR_L:
  case ATTR_A:
    if (!value.empty())
      text = TxValueText(code, value);
    break;
  case ATTR_F:
  case ATTR_I:
  case ATTR_S:
    text = value;
    break;
  default:
    break;
  }
  return !text.empty();
}

// Copies the format's plain text and replaces each conversion by the next attribute of the
// instruction, in order. For each one it collects the conversion, reads the value, converts it to
// the mariner's unit, prints it and adds the unit text. An attribute that is missing or cannot be
// read fails the whole text, so no half-filled string is drawn; out is set only at the end.
bool CDrawingList::FormatText(std::wstring& out, const CSymbology::CDrawInfoTE& instruction,
                              const CFeature& feature) const {
  out.clear();
  const std::wstring& format = instruction.text.text;
  if (format.empty())
    return false;
  const CChartDisplaySettings* settings = m_pass.settings;
  const std::vector<int32_t>& codes = instruction.attributes;
  // p is the next format character to copy, and k the next attribute code to use. They advance
  // separately, since plain text and unknown conversions use no code.
  size_t p = 0, k = 0;
  std::wstring o;
  while (true) {
    const size_t percent = format.find(L'%', p);
    if (percent == std::wstring::npos) {
      o.append(format, p, std::wstring::npos);
      break;
    }
    o.append(format, p, percent - p);
    // Collect the conversion.
    STxConversion c;
    c.text = L"%";
    bool longFlag = false, ended = false;
    size_t j = percent + 1;
    for (; j < format.size() && c.text.size() <= kTxConversionLength; ++j) {
      const wchar_t ch = format[j];
      c.text += ch;
      if ((ch >= L'0' && ch <= L'9') || ch == L'.')
        continue;
      // The "l" counts only for f and F, where it keeps double precision. It stays in the
      // collected text, where TxSpecOf ignores it.
      if (ch == L'l') {
        longFlag = true;
        continue;
      }
      ended = true;
      c.letter = ch;
      switch (ch) {
      case L'd': case L'i':
        c.kind = ETxConversion::Integer;
        break;
      case L'F':
        c.trim = true;
        [[fallthrough]];
      case L'f':
        c.kind = longFlag ? ETxConversion::Double : ETxConversion::Float;
        break;
      case L'G':
        c.trim = true;
        [[fallthrough]];
      case L'g':
        c.kind = ETxConversion::Double;
        break;
      case L's':
        c.kind = ETxConversion::String;
        break;
      default:
        c.kind = ETxConversion::Unknown;
        break;
      }
      break;
    }
    if (!ended) {
      // Eighteen characters without a conversion letter: no text at all.
      if (c.text.size() > kTxConversionLength)
        return false;
      // The format ends inside the conversion: copied as it stands.
      o += c.text;
      break;
    }
    const size_t last = j; // index of the conversion's letter
    // Plain text resumes after the letter. The unit handling below may move p further, past a unit
    // written in the format.
    p = last + 1;
    // A conversion with an unknown letter, or one left after the codes have run out, is copied as
    // it stands. It does not advance k, so the next known conversion gets the code.
    if (k >= codes.size() || c.kind == ETxConversion::Unknown) {
      o += c.text;
      continue;
    }
    const int32_t rawCode = codes[k];
    if (rawCode <= 0 || rawCode > 0xFFFF)
      return false;
    const uint16_t code = uint16_t(rawCode);
    std::wstring stored;
    if (!feature.FindAttribute(code, stored))
      return false;
    const int32_t type = CAttribute::GetType(AttributeCode(code));
    long long integer = 0;
    double real = 0.0;
    std::wstring text, unitText;
    bool isReal = false;
    switch (type) {
    case ATTR_E:
    case ATTR_I: {
      int32_t v = 0;
      if (!feature.GetAttributeInt(code, v))
        return false;
      integer = v;
      real = v;
      if (c.kind == ETxConversion::String)
        text = type == ATTR_E ? CAttribute::GetValueMeaning(AttributeCode(code), v) : std::to_wstring(v);
      break;
    }
    case ATTR_L:
    case ATTR_A:
    case ATTR_S:
      if (stored.empty())
        return false;
      // Both numeric forms are read, as the format's letter, not the attribute's type, decides
      // which one is printed.
      integer = TxReadNumber<long long>(stored);
      real = TxReadNumber<double>(stored);
      if (c.kind == ETxConversion::String)
        text = type == ATTR_S ? stored : TxValueText(code, stored);
      break;
    case ATTR_F: {
      if (!feature.GetAttributeDouble(code, real))
        return false;
      isReal = true;
      break;
    }
    default:
      return false;
    }
    // Only real values are converted. Without settings they print in their stored unit, and the
    // format's own unit text stays.
    if (isReal && settings) {
      switch (TxUnitClass(code)) {
      case ETxUnitClass::Height: {
        const int32_t u = settings->DepthDisplayUnits;
        if (u != CChartDisplaySettings::kEcdisUnits && u >= 0 && u < pvc::DistanceUnits::Count) {
          // The stored value is in metres. With feet chosen, 12.5 becomes 41.01 and is rounded to
          // 41, so "%4.1lf m" prints "41.0" followed by the name of the unit in place of "m".
          real = pvc::CDistance::Metres(real).InUnit(u);
          if (u == pvc::DistanceUnits::Feet)
            real = std::round(real);
          // The unit is replaced only when it directly follows the conversion or stands one blank
          // after it. The blank is put back with the new name.
          if (p < format.size() && format[p] == L'm') {
            ++p;
            unitText = kTxUnitNames[u];
          } else if (p + 1 < format.size() && format[p] == L' ' && format[p + 1] == L'm') {
            p += 2;
            unitText = std::wstring(L" ") + kTxUnitNames[u];
          }
        }
        break;
      }
      case ETxUnitClass::Range: {
        const int32_t u = settings->DistanceDisplayUnits;
        if (u != CChartDisplaySettings::kEcdisUnits && u >= 0 && u < pvc::DistanceUnits::Count) {
          // Ranges are stored in nautical miles, so they go through metres first. 10 nautical
          // miles are 18520 m or 11.508 statute miles, which are rounded to 11.5.
          const pvc::CDistance distance = pvc::CDistance::Metres(real * pvc::MetresPerNauticalMile);
          real = distance.InUnit(u);
          if (u == pvc::DistanceUnits::StatuteMiles)
            real = std::round(real * 10.0) / 10.0;
        }
        break;
      }
      case ETxUnitClass::Bearing:
        // With improvements on, the word " deg" after the conversion gives way to the degree sign,
        // without the blank.
        if (settings->ImprovementsLevel != 0 && format.compare(p, 4, L" deg") == 0) {
          p += 4;
          unitText = L"\u00B0";
        }
        // Adds one decimal while keeping three digits before the point: 45.3 prints "045.3"
        // instead of "045". The width rises to 5 because the point and the decimal count in it.
        // This must come before TxSpecOf reads the text below.
        if (settings->ShowHighPrecisionBearings && c.text.compare(0, 5, L"%03.0") == 0)
          c.text.replace(0, 5, L"%05.1");
        break;
      case ETxUnitClass::None:
        break;
      }
    }
    if (isReal) {
      // Casting a real outside the range of long long is undefined, so it is held just inside the
      // limits of about 9.22e18 first. A value that is not finite counts as 0.
      integer = std::isfinite(real) ? (long long)std::clamp(std::trunc(real), -9.2e18, 9.2e18) : 0;
      // A real under "%s" prints with six significant digits, as "%g" would: 12.3456789 gives
      // "12.3457".
      if (c.kind == ETxConversion::String)
        text = TxPrintReal(real, STxSpec{}, true);
    }
    const STxSpec spec = TxSpecOf(c.text);
    std::wstring printed;
    switch (c.kind) {
    case ETxConversion::Integer:
      printed = TxPrintInteger(integer, spec);
      break;
    case ETxConversion::Float:
      // Without the "l" the value passes through single precision: 16777217 prints as
      // 16777216.000000 under "%f", but exactly under "%lf".
      printed = TxPrintReal(double(float(real)), spec, false);
      break;
    case ETxConversion::Double:
      printed = TxPrintReal(real, spec, c.letter == L'g' || c.letter == L'G');
      break;
    case ETxConversion::String:
      // A string is printed whole; the width and precision of its conversion are not applied.
      printed = text;
      break;
    case ETxConversion::Unknown:
      break;
    }
    if (c.trim)
      TxTrimZeros(printed);
    o += printed;
    o += unitText;
    ++k;
  }
  out = std::move(o);
  return !out.empty();
}

// The smallest box around all staged texts, measured with the fonts of the drawing list's own
// cache. GetFont moves the cache's current slot and may remake one, so a slot reference held
// across this call may then hold another font.
plat::gdi::RectL CDrawingList::StagedTextBox() {
  plat::gdi::RectL box;
  if (m_staging.texts.empty())
    return box;
  auto context = plat::gdi::DeviceContext::CreateImage(1, 1);
  plat::gdi::Graphics graphics(*context);
  for (const CTextObject* t = m_staging.texts.head; t; t = t->next) {
    const plat::gdi::Font* font =
        m_fonts.GetFont(t->fontSize, t->bold ? CTextFontCache::kBold : CTextFontCache::kRegular).Font();
    if (!font)
      continue;
    plat::gdi::RectF measured;
    graphics.MeasureString(t->text, *font, plat::gdi::RectF{}, nullptr, measured);
    const double w = measured.Width, h = measured.Height;
    double x = t->offsetX + t->x, y = t->offsetY + t->y;
    // The offsets lead to the anchor; 1 centres the text on it and 2 ends it there. Vertically, 1
    // puts the text above the anchor and 2 centres it.
    if (t->horizontal == 1)
      x -= w / 2;
    else if (t->horizontal == 2)
      x -= w;
    if (t->vertical == 1)
      y -= h;
    else if (t->vertical == 2)
      y -= h / 2;
    // Margin for what is painted beyond the measured box, wider for a halo. A haloed text 40 wide,
    // centred at 100, spans 76 to 124.
    const double grow = t->halo ? 4.0 : 1.0;
    const plat::gdi::RectL r{plat::gdi::RoundHalfAway(x - grow), plat::gdi::RoundHalfAway(y - grow),
                             plat::gdi::RoundHalfAway(x + w + grow), plat::gdi::RoundHalfAway(y + h + grow)};
    // The first box is taken as it is; joining it with the empty one would draw the origin into
    // the result.
    if (box.IsEmpty())
      box = r;
    else
      box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
             std::max(box.bottom, r.bottom)};
  }
  return box;
}

} // namespace s57
