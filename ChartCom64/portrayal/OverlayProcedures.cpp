// A cell's own symbol instructions, the overlay information areas and the
// source data diagrams.
#include "portrayal/OverlayProcedures.h"

#include "portrayal/ConditionalProcedures.h"
#include "portrayal/ConditionalSubProcedures.h"
#include "portrayal/DrawingList.h"
#include "preslib/Symbology.h"
#include "senc/ColourTokenTable.h"

#include <qvx/LocaleNumberFormat.h>
#include <s57/model/Feature.h>
#include <s57/model/FeatureGeometry.h>

#include <algorithm>
#include <array>
#include <cwctype>
#include <optional>

namespace s57 {

namespace {

// Three portrayal procedures turn a feature's attributes into calls on the drawing list. SYMINS02
// runs the instruction text the feature carries, aio___01 paints a fill, an outline and a name,
// and sdd___01 draws a diagram with a label. The functions above them choose colour, eligibility
// and label without changing the list, so those choices can be checked apart from the drawing. The
// procedures return early when there is nothing to draw, and aio___01 sets viewing group and
// priority before it adds anything.
constexpr uint16_t kOvlAttrCatzoc = 72;
constexpr uint16_t kOvlAttrObjnam = 116;
constexpr uint16_t kOvlAttrScval1 = 134;
constexpr uint16_t kOvlAttrScval2 = 135;
constexpr uint16_t kOvlAttrSordat = 147;
constexpr uint16_t kOvlAttrSorind = 148;
constexpr uint16_t kOvlAttrSurend = 151;
constexpr uint16_t kOvlAttrSymins = 192;
constexpr uint32_t kOvlClassQuality = 308;     // M_QUAL
constexpr uint32_t kOvlClassReliability = 310; // M_SREL
constexpr uint32_t kOvlClassNoInfo = 21384;    // noinfo
constexpr uint32_t kOvlClassTemporary = 21385; // tempnm
constexpr uint32_t kOvlClassPreliminary = 21386; // prelnm
constexpr int32_t kOvlGroupPreliminaryBlue = 50003;
constexpr int32_t kOvlGroupShown = 1, kOvlGroupHidden = 0;
constexpr int32_t kOvlOverlayPriority = 7;
constexpr int32_t kOvlLineSolid = 0;
constexpr int32_t kOvlTransparency = 3;
constexpr int32_t kOvlTextGroup = 1;
constexpr const wchar_t* kOvlUsPrefix = L"US,";
constexpr std::array<const wchar_t*, 6> kOvlZoneLabels = {L"A1", L"A2", L"B", L"C", L"D", L"U"};

// The first four characters of a date text when it is longer than three
// characters and those four are digits.
std::wstring OvlYear(const CFeature& feature, uint16_t attribute) {
  std::wstring text;
  if (!feature.FindAttribute(attribute, text) || text.size() <= 3)
    return {};
  // The length test above means this only ever cuts; on a shorter text it would pad with null
  // characters. "20160412" gives "2016", while "--0412" is cut to "--04" and yields an empty
  // string.
  text.resize(4);
  return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }) ? text
                                                                                                 : std::wstring();
}

void OvlText(CDrawingList& list, const CFeature& feature, const std::wstring& text, int32_t spacing,
             const wchar_t* characters, int32_t colour) {
  // Callers need not test for a missing label: an empty one ends here, as does any text while its
  // text group is off.
  if (text.empty() || !list.IsTextGroupOn(kOvlTextGroup))
    return;
  CDrawingList::STextParameters parameters;
  parameters.horizontal = 1;
  parameters.vertical = 2;
  parameters.spacing = spacing;
  parameters.characterSpecification = characters;
  list.AddText(feature, text, parameters, kOvlTextGroup, colour);
}

} // namespace

int32_t OverlayAreaColour(const CDrawingList& list, const CFeature& feature) {
  switch (feature.ObjectCode()) {
  case kOvlClassNoInfo:
    return ColourTokenFromName(L"NODTA");
  case kOvlClassTemporary:
    return ColourTokenFromName(L"CHRED");
  case kOvlClassPreliminary:
    return ColourTokenFromName(list.IsViewingGroupOn(kOvlGroupPreliminaryBlue) ? L"UINFB" : L"CHRED");
  default:
    return -1;
  }
}

bool IsSourceDataDiagram(const CFeature& feature) {
  std::wstring sorind;
  // A missing SORIND counts as not US, so such a feature must be M_SREL. With "US,US,graph" only
  // M_QUAL passes, and an M_SREL feature is refused.
  const bool us = feature.FindAttribute(kOvlAttrSorind, sorind) && sorind.starts_with(kOvlUsPrefix);
  return feature.ObjectCode() == (us ? kOvlClassQuality : kOvlClassReliability);
}

std::wstring SourceDataLabel(const CFeature& feature) {
  if (feature.ObjectCode() == kOvlClassQuality) {
    int32_t catzoc = 0;
    // The range test guards the table index: 1 reads entry 0, "A1", and 6 reads entry 5, "U". A
    // missing value or one such as 7 falls through to the SORDAT year.
    if (feature.GetAttributeInt(kOvlAttrCatzoc, catzoc) && catzoc >= 1 && catzoc <= 6)
      return kOvlZoneLabels[size_t(catzoc - 1)];
    return OvlYear(feature, kOvlAttrSordat);
  }
  if (feature.ObjectCode() != kOvlClassReliability)
    return {};
  std::wstring year = OvlYear(feature, kOvlAttrSurend);
  if (!year.empty())
    return year;
  // The optional tells "no scale given" from a scale of 0. With 50000 and 20000 the label uses
  // 20000; a single scale is used as it is.
  std::optional<double> smallest;
  for (const uint16_t attribute : {kOvlAttrScval1, kOvlAttrScval2}) {
    double value = 0.0;
    if (feature.GetAttributeDouble(attribute, value))
      smallest = smallest ? std::min(*smallest, value) : value;
  }
  return smallest ? L"1:" + qvx::FormatIntegerForLocale(*smallest) : std::wstring();
}

namespace cs {

void SYMINS02(CDrawingList& list, const CFeature& feature, const CSymbology& symbology) {
  std::wstring text;
  if (feature.FindAttribute(kOvlAttrSymins, text) && !text.empty()) {
    // A CS(SYMINS02) in the cell's text is dropped: it cannot recurse.
    const CSymbology entry(symbology, text, false, list.PresentationLibrary().get(), false);
    // The instructions run before IsParsed is asked, so the fallback below is also reached after a
    // text that did not parse, as well as for a missing or empty one.
    for (const auto& instruction : entry.GetInstructions())
      list.RunInstruction(feature, *instruction, entry);
    if (entry.IsParsed())
      return;
  }
  list.SymbolInstructionFallback(feature);
}

void aio___01(CDrawingList& list, const CFeature& feature, const CSymbology&) {
  // The overlay state holds the feature to portray it again once the band
  // can tell whether it is shown; it never changes it.
  if (!list.ShowOverlayFeature(const_cast<CFeature*>(&feature))) {
    // A feature that is not shown still leaves the list in the hidden group, but adds no fill,
    // line or text.
    list.SetCurrentViewingGroup(kOvlGroupHidden);
    return;
  }
  list.SetCurrentViewingGroup(kOvlGroupShown);
  list.SetCurrentPriority(kOvlOverlayPriority);
  const int32_t colour = OverlayAreaColour(list, feature);
  // A class without an overlay colour stops here, with the viewing group and priority already
  // changed.
  if (colour < 0)
    return;
  list.AddAreaColourFill(feature, colour, kOvlTransparency);
  list.AddFeatureLines(feature, kOvlLineSolid, 2, colour);
  std::wstring name;
  if (feature.FindAttribute(kOvlAttrObjnam, name))
    OvlText(list, feature, name, 2, L"15110", colour);
}

void sdd___01(CDrawingList& list, const CFeature& feature, const CSymbology&) {
  if (!IsSourceDataDiagram(feature))
    return;
  const int32_t chred = ColourTokenFromName(L"CHRED");
  // Only an area in collect mode is filled; an area in another mode and any other geometry get a
  // thin outline. The label follows in both cases.
  if (list.Pass().collectMode && feature.Geometry() == FG_Area)
    list.AddAreaColourFill(feature, chred, kOvlTransparency);
  else
    list.AddFeatureLines(feature, kOvlLineSolid, 1, chred);
  OvlText(list, feature, SourceDataLabel(feature), 3, L"16112", chred);
}

} // namespace cs

} // namespace s57
