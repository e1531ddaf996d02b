// The portrayal of one S-57 feature into the drawing list: the look-up entry,
// the date, viewing group and SCAMIN gates, the instruction handlers, the
// highlight boxes of selected features and, in collect mode, the records
// and marks of features that were not drawn.
#include "portrayal/DrawingList.h"

#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/DrawObjectRendering.h"
#include "portrayal/InstructionParameters.h"
#include "preslib/PresentationLibrary.h"
#include "senc/ColourTokenTable.h"

#include <geo/GeoPix.h>
#include <pvc/IsoDateText.h>
#include <s57/model/Feature.h>
#include <s57/model/FeatureGeometry.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>
#include <s57/model/Vector_Sounding.h>
#include <s57/store/CellDirectory.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace s57 {

namespace {

constexpr uint16_t kFpScamin = 133;
constexpr uint16_t kFpDatend = 85, kFpDatsta = 86, kFpPerend = 118, kFpPersta = 119;
// One of these attributes on a feature is enough for it to get the information symbol.
constexpr uint16_t kFpInformationAttributes[] = {102, 300, 158, 304, 120};
constexpr int32_t kFpGroupInformation = 31030;
constexpr int32_t kFpColourNoData = 21;   // "NODTA"
constexpr int32_t kFpColourMarkLine = 27; // "CHGRF"
constexpr int32_t kFpColourSelected = 29; // "CHGRN"
constexpr int32_t kFpColourWhite = 34;    // "CHWHT"
constexpr int32_t kFpColourMarkArea = 54; // "DEPVS"
constexpr int32_t kFpColourBox = 70;      // "UIBCK"
constexpr int32_t kFpSymbolDateDependent = 86;
constexpr int32_t kFpSymbolInformation = 200;
constexpr int32_t kFpSymbolQuestionMark = 258;
// Means that no procedure was found, and also divides the numbers: RunConditionalProcedure hands
// those above it to MarinersProcedure.
constexpr int32_t kFpNoProcedure = 23;
// Related features are followed this deep at most (a loaded cell holds no
// slave cycle; this only bounds damaged data).
constexpr int kFpMaxRelatedDepth = 32;

using Parameter = CSymbology::SParameter;
using instruction_parameters::AttributeCodeOf;
using instruction_parameters::BoundText;

// Resolves a symbol parameter. Text bound to the parameter is looked up as a symbol name first; if
// there is none, or the name is unknown, the parameter's fixed number is used. False means neither
// was available and nothing should be drawn.
template <class E> bool FpSymbolNumber(const CFeature& feature, const Parameter& p, E& number) {
  std::wstring text;
  if (BoundText(feature, p, text) && FindBuiltInSymbol(text, number))
    return true;
  if (!p.hasValue)
    return false;
  number = E(p.integer);
  return true;
}

// An empty box counts as absent. Without that, uniting a fresh box of zeros with {50, 60, 70, 80}
// would stretch the result to the corner of the picture, giving {0, 0, 70, 80}.
plat::gdi::RectL FpUnite(const plat::gdi::RectL& a, const plat::gdi::RectL& b) {
  if (a.IsEmpty())
    return b;
  if (b.IsEmpty())
    return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Tests the geometry before the cast, because static_cast checks nothing at run time. When it
// returns false the position is not set.
bool FpPixelPosition(const geo::CGeoPix* view, const CFeature& feature, plat::gdi::PointF& at) {
  if (!view || feature.Geometry() != FG_Point)
    return false;
  const auto& point = static_cast<const CFeature_Point&>(feature);
  if (!point.HasPoint())
    return false;
  view->PointPos(at, point.Position());
  return true;
}

// Highlight boxes are keyed by whole pixel, so features at the same spot share one box: X values
// of 99.6 and 100.4 both give 100.
std::pair<int32_t, int32_t> FpKey(const plat::gdi::PointF& at) {
  return {plat::gdi::RoundHalfAway(at.X), plat::gdi::RoundHalfAway(at.Y)};
}

// A whole number after leading zeros; 0 for an empty half or one that is
// not wholly digits (an optional sign first).
int32_t FpMidPointHalf(const std::wstring& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
    negative = text[i++] == L'-';
  if (i == text.size())
    return 0;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < L'0' || text[i] > L'9')
      return 0;
    // Capped at 2147483648 after each digit, so a long run of digits cannot overflow the 64-bit
    // value. The cap is one above INT32_MAX so that -2147483648 survives the negation; without the
    // sign the clamp below makes it 2147483647.
    value = std::min<int64_t>(value * 10 + (text[i] - L'0'), int64_t(INT32_MAX) + 1);
  }
  value = negative ? -value : value;
  return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Holds one symbology that is built on first use; the flag lets several threads ask for it at
// once.
struct SFpBuiltIn {
  std::once_flag once;
  std::shared_ptr<CSymbology> symbology;
};

} // namespace

// --- The feature -----------------------------------------------------------

void CDrawingList::AddFeature(const CFeature& feature) {
  // A point feature under the coverage of a cell of a larger scale is
  // hidden by it: neither drawn nor found by a pick.
  if (m_coverage.hiding && feature.Geometry() == FG_Point && m_pass.view) {
    // Returning here skips the related features as well, because PortrayFeature is what walks
    // them.
    plat::gdi::PointF at;
    if (m_pass.view->PointPos(at, static_cast<const CFeature_Point&>(feature).Position()) && IsHiddenAt(at))
      return;
  }
  // Stays set while PortrayFeature goes through the related features, so whatever they draw is
  // still attributed to this top feature. It is cleared at the end.
  m_master = &feature;
  PortrayFeature(feature);
  // The mode is set during the portrayal just done: 1 by a selection line instruction, 2 for a
  // selected point or sounding. The boxes were gathered in the same run, so they can be drawn only
  // now.
  if (m_highlight.mode != 0) {
    // The boxes are drawn under viewing group 1 without a SCAMIN limit, whatever the feature
    // itself has, so both values are saved and put back after the boxes.
    const int32_t savedGroup = m_pass.viewingGroup, savedScamin = m_pass.scamin;
    for (const auto& [key, box] : m_highlight.rects) {
      // Leaves a margin of 3 pixels on each side between the gathered box and its frame.
      const plat::gdi::RectL r{box.left - 3, box.top - 3, box.right + 3, box.bottom + 3};
      m_pass.viewingGroup = 1;
      m_pass.scamin = -1;
      if (m_pass.collectMode)
        AddRectangleFill(r, kFpColourNoData, 0);
      // The first corner is repeated as the fifth point to close the frame.
      const std::vector<plat::gdi::PointF> corners{{float(r.left), float(r.top)},
                                                   {float(r.right), float(r.top)},
                                                   {float(r.right), float(r.bottom)},
                                                   {float(r.left), float(r.bottom)},
                                                   {float(r.left), float(r.top)}};
      if (m_highlight.mode == 2) {
        AddRectangleFill(r, kFpColourBox, m_highlight.transparency);
        m_currentPriority = 8;
        // Committed before the frame is added, so the two end up at different priorities: the fill
        // at 8, the frame at 9 above it.
        CommitFeature(&feature, 8);
      }
      AddPolyline(corners, 0, m_highlight.width, m_highlight.colour);
      m_currentPriority = 9;
      CommitFeature(&feature, 9);
    }
    // Portrays the point once more so that its objects also follow the frame just committed. This
    // has to stay outside the loop, because the portrayal writes to the rects the loop walks.
    // Boxes noted this time are dropped by the reset below.
    if (m_highlight.mode == 2 && feature.Geometry() == FG_Point)
      PortrayFeature(feature);
    m_pass.viewingGroup = savedGroup;
    m_pass.scamin = savedScamin;
  }
  // Mode, colours and boxes apply to one top feature and must not carry over to the next.
  m_highlight = SHighlight();
  m_master = nullptr;
}

// A limit set for the object class comes before the feature's own attribute, if the pass uses
// class limits. The answer -1 means no limit: EvaluateInstructions compares it as an unsigned
// number, which makes it larger than any scale.
int32_t CDrawingList::FeatureScamin(const CFeature& feature) const {
  if (m_pass.useClassScamin && m_pass.settings) {
    const auto it = m_pass.settings->Scamin.find(feature.ObjectCode());
    if (it != m_pass.settings->Scamin.end())
      return it->second;
  }
  int32_t scamin = -1;
  return feature.GetAttributeInt(kFpScamin, scamin) ? scamin : -1;
}

// Portrays one feature and then, recursively, its related features. The pass fields and the
// current priority are the channel to the instruction handlers: they are set here before
// EvaluateInstructions runs and overwritten for the next feature.
void CDrawingList::PortrayFeature(const CFeature& feature) {
  const CChartDisplaySettings* settings = m_pass.settings;
  const S57FeatureGeometry geometry = feature.Geometry();
  // For areas the variant means plain boundaries, for other geometries simplified symbols. Without
  // settings, areas therefore get the variant and the others do not.
  const bool variant = geometry == FG_Area ? !(settings && settings->SymbolisedAreaBoundaries)
                                           : (settings && settings->SimplifiedSymbols);
  const std::shared_ptr<const CPresentationLibrary>& library = PresentationLibrary();
  const CSymbology* entry = library ? library->FindSymbology(feature, variant) : nullptr;
  // A validity of 2 means the display date lies outside the feature's dates. Such a feature is
  // handled like one without a look-up entry and gets the same reason in collect mode.
  if (entry && DateValidity(feature) != 2) {
    // A selection is identified by cell and feature identifier together, so a pass without a cell
    // finds nothing selected.
    const bool selected =
        !m_selected.empty() && m_pass.cell &&
        m_selected.count(SFeatureIdentifier{m_pass.cell->identifier, feature.Foid()}) != 0;
    if (selected) {
      const bool pointLike = geometry == FG_Point || geometry == FG_Sounding;
      if (pointLike) {
        // Has to be set before the instructions run, because EvaluateInstructions gathers point
        // boxes only when a highlight mode is set. A selection line instruction in the entry can
        // still change mode, colour and width.
        m_highlight.mode = 2;
        m_highlight.transparency = 2;
        m_highlight.colour = kFpColourSelected;
        m_highlight.width = 2;
      }
      if (pointLike || geometry == FG_Line) {
        m_currentPriority = 9;
        m_pass.radar = 1;
      } else {
        // A selected area keeps its entry's own priority, limited to 0 to 9, so its fill does not
        // rise above what normally lies on top of it. The selection itself is shown by the
        // built-in symbology at priority 9.
        m_currentPriority = std::clamp(entry->GetDisplayPriority(), 0, 9);
        m_pass.radar = entry->IsOverRadar() ? 1 : 0;
      }
      m_pass.viewingGroup = 1;
      m_pass.scamin = -1;
      EvaluateInstructions(feature, *entry);
      // Lines, areas and soundings are marked by a second evaluation with built-in instructions on
      // top of the normal one. Points get a box instead. The pass fields are set again so that
      // nothing left over from the first evaluation counts.
      if (geometry == FG_Line || geometry == FG_Area || geometry == FG_Sounding) {
        if (const CSymbology* builtIn = BuiltInSymbology(geometry, library.get())) {
          m_currentPriority = 9;
          m_pass.radar = 1;
          m_pass.viewingGroup = 1;
          m_pass.scamin = -1;
          EvaluateInstructions(feature, *builtIn);
        }
      }
      // Soundings never gather boxes while their instructions run, and a point gathers none if it
      // was gated off. Both get a box computed from their position here.
      if (m_highlight.mode == 2 && m_highlight.rects.empty())
        HighlightBoxes(feature);
    } else {
      m_currentPriority = std::clamp(entry->GetDisplayPriority(), 0, 9);
      m_pass.radar = entry->IsOverRadar() ? 1 : 0;
      m_pass.viewingGroup = entry->GetViewingGroup();
      // The feature's own group and limit are just stored here; EvaluateInstructions applies them
      // after a leading conditional procedure has run.
      m_pass.scamin = FeatureScamin(feature);
      EvaluateInstructions(feature, *entry);
    }
  } else if (m_pass.collectMode) {
    RecordNotDrawn(feature, kNoLookup);
  }
  // Related features, depth first.
  if (m_relatedDepth >= kFpMaxRelatedDepth)
    return;
  // Reached whatever became of the feature itself: related features are portrayed even if their
  // master has no look-up entry or is out of date. The counter is a member, so it must be lowered
  // again on the way out.
  ++m_relatedDepth;
  CFeature::CSlaveIterator related(feature);
  while (related.Next())
    if (const CFeature* slave = related.Current())
      PortrayFeature(*slave);
  --m_relatedDepth;
}

// The fallback when the instructions left no box. A point gets a square with half a side of a
// twentieth of the symbol resolution: at (50, 60) with a resolution of 100 the box is {45, 55, 56,
// 66}, the extra 1 making the right and bottom edges exclusive.
void CDrawingList::HighlightBoxes(const CFeature& feature) {
  const int32_t w = m_pass.symbolResolution;
  plat::gdi::PointF at;
  if (FpPixelPosition(m_pass.view, feature, at)) {
    const float half = float(w) / 20.0f;
    m_highlight.rects[FpKey(at)] = plat::gdi::RectL{int32_t(at.X - half), int32_t(at.Y - half),
                                                    int32_t(at.X + half) + 1, int32_t(at.Y + half) + 1};
    return;
  }
  // Soundings get boxes only when the pass shows symbols.
  if (feature.Geometry() == FG_Sounding && m_pass.symbolsShown)
    SelectedSoundingBoxes(feature);
}

// Makes one box per sounding on the screen, estimating the size of the depth figure from its
// digits instead of reading drawn objects.
void CDrawingList::SelectedSoundingBoxes(const CFeature& feature) {
  const auto* soundings = static_cast<const CFeature_Sounding&>(feature).Soundings();
  if (!soundings || !m_pass.view || !m_pass.settings)
    return;
  const int32_t w = m_pass.symbolResolution;
  const int32_t unit = m_pass.settings->DepthDisplayUnits;
  const plat::gdi::Size size = m_pass.view->GetSize();
  for (const auto& sounding : soundings->Soundings()) {
    plat::gdi::PointF at;
    m_pass.view->PointPos(at, sounding.position);
    // Soundings outside the picture are left out, so no frames are made for them.
    if (at.X < 0 || at.Y < 0 || at.X >= float(size.Width) || at.Y >= float(size.Height))
      continue;
    const double d = sounding.depth;
    plat::gdi::RectL box;
    if (unit == CChartDisplaySettings::kEcdisUnits) {
      // The depth in tenths of a metre, without its sign, decides how many steps of w / 15 the box
      // reaches to the left (v) and right (u). 12.3 m gives 123, hence 2 and 1; 12.0 m gives 120,
      // which has no tenths to show, hence 1 and 1; 1234 m gives 2 and 2.
      const int64_t t = std::llabs(std::llround(10.0 * d));
      int v = 2, u = 1;
      if (t <= 99)
        v = 1, u = 1;
      else if (t < 310 && t % 10 != 0)
        v = 2, u = 1;
      else if (t / 10 <= 99)
        v = 1, u = 1;
      else if (t / 10 > 999)
        v = t / 10 > 9999 ? 3 : 2, u = 2;
      // With a resolution of 150 and 12.3 m at (200, 100) the box is {180, 93, 211, 110}.
      box = {int32_t(at.X) - v * (w / 15), int32_t(at.Y) - w / 20, int32_t(at.X) + u * (w / 15) + 1,
             int32_t(at.Y) + w / 16 + 1};
    } else {
      const double converted = pvc::CDistance::Metres(d).InUnit(unit);
      // Both branches yield tenths of the unit. Feet are rounded to whole numbers first, so their
      // tenths digit is always 0.
      const int64_t t = unit == pvc::DistanceUnits::Feet ? 10 * std::llround(converted) : std::llround(10.0 * converted);
      const int64_t m = std::llabs(t);
      int digits = 1;
      // Counts the digits of the whole part, at most 5: 123 tenths leave 12, which makes 2.
      for (int64_t n = m / 10; n >= 10 && digits < 5; n /= 10)
        ++digits;
      bool fraction = false;
      // A decimal is counted for values below 10, and below 31 if the tenths are not 0; feet never
      // have one. So 12.3 takes 3 digits, 12.0 takes 2 and 31.2 takes 2.
      if (unit != pvc::DistanceUnits::Feet && (m < 100 || (m < 310 && m % 10 != 0))) {
        ++digits;
        fraction = true;
      }
      const int fontSize = std::clamp(plat::gdi::RoundHalfAway(m_pass.cellNumberResolution * 0.13818897637795274), 1, 255);
      const CTextFontCache::SFontMetrics& metrics = m_fonts.GetFont(fontSize, CTextFontCache::kRegular).Metrics();
      const double width = metrics.DigitsWidth(digits);
      // A figure with a decimal gets a box 1.3 lines high, centred on the position like the
      // others.
      const double height = metrics.lineHeight * (fraction ? 1.3 : 1.0);
      box = {plat::gdi::RoundHalfAway(at.X - width / 2), plat::gdi::RoundHalfAway(at.Y - height / 2),
             plat::gdi::RoundHalfAway(at.X + width / 2), plat::gdi::RoundHalfAway(at.Y + height / 2)};
    }
    // Soundings that fall on the same pixel share a key, and the last one's box replaces the
    // earlier ones.
    m_highlight.rects[FpKey(at)] = box;
  }
}

// Runs the instructions of one symbology: leading procedure, visibility test, remaining
// instructions, commit. Returns false when the feature was gated off. The caller must have set
// viewing group, SCAMIN, radar flag and priority.
bool CDrawingList::EvaluateInstructions(const CFeature& feature, const CSymbology& symbology) {
  const CSymbology::Instructions& instructions = symbology.GetInstructions();
  size_t first = 0;
  // A conditional procedure in first place runs ahead of the visibility test, which then uses the
  // viewing group and SCAMIN as the procedure leaves them. One further down runs only if the test
  // passes.
  if (!instructions.empty() && instructions.front()->GetKind() == CSymbology::Kind_CS) {
    RunConditionalProcedure(feature, static_cast<const CSymbology::CDrawInfoCS&>(*instructions.front()), symbology);
    first = 1;
  }
  const CChartDisplaySettings* settings = m_pass.settings;
  const bool groupOn = CurrentViewingGroupShown();
  // A limit of 50000 passes at scale 25000 and fails at 80000. The value -1 becomes 4294967295
  // when unsigned and so passes at any scale.
  const bool scaminOn = uint32_t(m_pass.scamin) >= m_pass.scale || (settings && settings->IgnoreScamin);
  if (!groupOn || !scaminOn) {
    // Throws away what the leading procedure may have staged, so a hidden feature contributes no
    // objects.
    ReleaseListSet(m_staging);
    if (m_pass.collectMode) {
      // If both tests fail, the viewing group is given as the reason.
      RecordNotDrawn(feature, groupOn ? kBelowScamin : kGroupOff);
      CommitFeature(&feature, m_currentPriority);
    }
    return false;
  }
  for (size_t i = first; i < instructions.size(); ++i)
    RunInstruction(feature, *instructions[i], symbology);
  // Must come before the commit, since it reads the boxes of the objects that are still staged.
  if (m_highlight.mode != 0 && feature.Geometry() == FG_Point)
    UniteStagedPointBoxes(feature);
  CommitFeature(&feature, m_currentPriority);
  // Added after the feature's own commit because these symbols go to a priority of their own.
  AddInformationSymbols(feature);
  return true;
}

// The kind decides which type the instruction is cast to, with no check at run time, so the kind
// and the actual type must agree. A kind not listed is skipped.
void CDrawingList::RunInstruction(const CFeature& feature, const CSymbology::CDrawInfo& instruction,
                                  const CSymbology& symbology) {
  switch (instruction.GetKind()) {
  case CSymbology::Kind_AC:
    RunAreaColour(feature, static_cast<const CSymbology::CDrawInfoAC&>(instruction));
    break;
  case CSymbology::Kind_AP:
    RunAreaPattern(feature, static_cast<const CSymbology::CDrawInfoAP&>(instruction));
    break;
  case CSymbology::Kind_LC:
    RunComplexLine(feature, static_cast<const CSymbology::CDrawInfoLC&>(instruction));
    break;
  case CSymbology::Kind_LS:
    RunLineStyle(feature, static_cast<const CSymbology::CDrawInfoLS&>(instruction));
    break;
  case CSymbology::Kind_SY:
    RunSymbol(feature, static_cast<const CSymbology::CDrawInfoSY&>(instruction));
    break;
  case CSymbology::Kind_TE:
    RunTextFormat(feature, static_cast<const CSymbology::CDrawInfoTE&>(instruction));
    break;
  case CSymbology::Kind_TX:
    RunText(feature, static_cast<const CSymbology::CDrawInfoTX&>(instruction));
    break;
  case CSymbology::Kind_CS:
    RunConditionalProcedure(feature, static_cast<const CSymbology::CDrawInfoCS&>(instruction), symbology);
    break;
  case CSymbology::Kind_SL:
    RunSelectionLine(feature, static_cast<const CSymbology::CDrawInfoSL&>(instruction));
    break;
  case CSymbology::Kind_WC:
    RunWaterColour(feature, static_cast<const CSymbology::CDrawInfoWC&>(instruction));
    break;
  }
}

void CDrawingList::UniteStagedPointBoxes(const CFeature& feature) {
  const auto isSelected = [this](const CFeature* f) {
    return f && m_pass.cell && m_selected.count(SFeatureIdentifier{m_pass.cell->identifier, f->Foid()}) != 0;
  };
  // With a selection in force, a box is gathered for a selected feature or for a related feature
  // of a selected master. With no selection, as when a selection line instruction set the mode,
  // the test lets all through.
  if (!m_selected.empty() && !isSelected(&feature) && !isSelected(m_master))
    return;
  plat::gdi::PointF at;
  if (!FpPixelPosition(m_pass.view, feature, at))
    return;
  plat::gdi::RectL box = StagedTextBox();
  for (const CSymbolObject* s = m_staging.symbols.head; s; s = s->next)
    box = FpUnite(box, SymbolObjectBox(*s));
  for (const CSymbolObject* s = m_staging.soundingSymbols.head; s; s = s->next)
    box = FpUnite(box, SymbolObjectBox(*s));
  // A new key starts with an empty box, which FpUnite ignores. Master and related features on the
  // same pixel therefore grow one common box.
  plat::gdi::RectL& entry = m_highlight.rects[FpKey(at)];
  entry = FpUnite(entry, box);
}

void CDrawingList::AddInformationSymbols(const CFeature& feature) {
  // Under a highlight the symbols go to 9, because the box fill at 8 could otherwise cover them.
  const int32_t bucket = m_highlight.mode != 0 ? 9 : 8;
  if (IsViewingGroupOn(kFpGroupInformation) &&
      std::any_of(std::begin(kFpInformationAttributes), std::end(kFpInformationAttributes),
                  [&](uint16_t code) { return feature.HasAttribute(code); })) {
    AddSymbol(feature, SymbolPoint(kFpSymbolInformation), 0.0, false, 1.0);
    CommitFeature(&feature, bucket);
  }
  // A validity of 1 means the feature has dates that count and is in force, or that dates are
  // being ignored.
  if (m_pass.settings && m_pass.settings->HighlightDateDependent && DateValidity(feature) == 1) {
    AddSymbol(feature, SymbolPoint(kFpSymbolDateDependent), 0.0, false, 1.0);
    CommitFeature(&feature, bucket);
  }
}

// Returns 0 for a feature without usable dates, 1 for one that has dates and is in force, and 2
// for one outside its dates. The yearly period, the start date and the end date are tested in
// turn, and the first that fails decides. When dates are ignored, the first one that can be read
// gives 1.
int32_t CDrawingList::DateValidity(const CFeature& feature) const {
  const pvc::CDateTime& d = m_pass.displayDate;
  const bool ignore = m_pass.settings && m_pass.settings->DateMode == CChartDisplaySettings::kIgnoreDates;
  // Moves a date to 12:00 UTC of its day. With the display date at noon too, the first and last
  // day both count as inside, since equal times pass the comparisons.
  const auto noon = [](const pvc::CDateTime& t) {
    int year = 0, month = 0, day = 0;
    t.SplitDate(year, month, day, pvc::CTimeZone::Utc(), pvc::DaylightModes::Daylight);
    return pvc::CDateTime::FromUtcFields(year, month, day, 12);
  };
  bool dependent = false;
  std::wstring start, end;
  if (feature.FindAttribute(kFpPersta, start) && feature.FindAttribute(kFpPerend, end)) {
    pvc::CDateTime s, e;
    // A period that began last year and is still running starts a year back.
    if (pvc::ParseS57DateText(s, d, start, false, d, true) && pvc::ParseS57DateText(e, s, end, true, s, true)) {
      if (ignore)
        return 1;
      if (noon(s) > d || d > noon(e))
        return 2;
      dependent = true;
    }
  }
  std::wstring text;
  if (feature.FindAttribute(kFpDatsta, text)) {
    pvc::CDateTime date;
    if (pvc::ParseS57DateText(date, d, text, false, d, true)) {
      if (ignore)
        return 1;
      if (noon(date) > d)
        return 2;
      // Not final yet: an end date may still put the feature out of date.
      dependent = true;
    }
  }
  if (feature.FindAttribute(kFpDatend, text)) {
    pvc::CDateTime date;
    if (pvc::ParseS57DateText(date, d, text, true, d, true)) {
      if (ignore)
        return 1;
      // The last test, so it can answer directly: the tests before it have passed, and a readable
      // end date makes the feature date dependent.
      return d > noon(date) ? 2 : 1;
    }
  }
  return dependent ? 1 : 0;
}

void CDrawingList::RecordNotDrawn(const CFeature& feature, int32_t reason) {
  if (!m_pass.collectMode)
    return;
  // The first record stays. A feature reached again, for instance through a second master, keeps
  // its earlier reason, and one already recorded as drawn is not turned into a hidden one.
  auto [it, made] = m_keyed.try_emplace(&feature);
  if (made) {
    it->second.state = reason;
    it->second.cell = m_pass.cell;
  }
}

// Marks a feature where its own kind of portrayal is missing: a point without a point priority, a
// line without a line priority and so on. The marks are not committed here; that is left to the
// caller.
void CDrawingList::AddKeyedMarks(const CFeature& feature) {
  SKeyedFeature record;
  if (const SKeyedFeature* found = FindKeyedFeature(&feature))
    record = *found;
  // A priority of 255 stands for not drawn in that kind. Unless all features are to be marked, one
  // with 255 in all three is passed over.
  const bool drawn = record.areaPriority != 255 || record.linePriority != 255 || record.pointPriority != 255;
  if (!m_pass.markAll && !drawn)
    return;
  const int32_t savedGroup = m_pass.viewingGroup, savedScamin = m_pass.scamin;
  // The marks must not be subject to the viewing group and SCAMIN that may have hidden the
  // feature, so both are replaced for the time of marking and restored at the end.
  m_pass.viewingGroup = 1;
  m_pass.scamin = -1;
  switch (feature.Geometry()) {
  case FG_Point:
    if (record.pointPriority == 255 && IsViewingGroupOn(1)) {
      const auto& point = static_cast<const CFeature_Point&>(feature);
      if (point.HasPoint())
        AddPlacedSymbol(point.Position(), SymbolPoint(kFpSymbolQuestionMark), 180.0, false, 1.0);
    }
    break;
  case FG_Line:
    if (record.linePriority == 255)
      AddFeatureLines(feature, 0, 3, kFpColourMarkLine);
    break;
  case FG_Area:
    if (record.areaPriority == 255)
      AddAreaColourFill(feature, kFpColourMarkArea, 0);
    break;
  case FG_Sounding:
    if (record.pointPriority == 255 && m_pass.symbolsShown && m_pass.view) {
      const auto* soundings = static_cast<const CFeature_Sounding&>(feature).Soundings();
      const plat::gdi::Size size = m_pass.view->GetSize();
      const bool ecdis = m_pass.settings && m_pass.settings->DepthDisplayUnits == CChartDisplaySettings::kEcdisUnits;
      // A missing list is replaced by an empty one, so the loop simply does not run. The temporary
      // lives until the loop ends.
      for (const auto& sounding : soundings ? soundings->Soundings() : std::vector<CVector_Sounding::SSounding>{}) {
        plat::gdi::PointF at;
        m_pass.view->PointPos(at, sounding.position);
        if (at.X < 0 || at.Y < 0 || at.X >= float(size.Width) || at.Y >= float(size.Height))
          continue;
        if (ecdis) {
          AddSoundingSymbols(sounding.position, {SymbolPoint(kFpSymbolQuestionMark)}, sounding.depth);
        } else {
          // The figure shown is a fixed 00, but the object is given the true depth of the
          // sounding.
          SNumberLayout layout;
          layout.digits = L"00";
          AddNumber(sounding.position, layout, sounding.depth);
        }
      }
    }
    break;
  default:
    break;
  }
  m_pass.viewingGroup = savedGroup;
  m_pass.scamin = savedScamin;
}

// --- Instruction handlers --------------------------------------------------

void CDrawingList::RunAreaColour(const CFeature& feature, const CSymbology::CDrawInfoAC& instruction) {
  int32_t colour = -1;
  if (!instruction_parameters::Colour(feature, instruction.colour, colour) || colour == -1)
    return;
  int32_t transparency = 0;
  std::wstring text;
  // Bound text must begin with a digit from 0 to 3, and just that character is read. Any other
  // text drops the fill without turning to the fixed value, which is used only when no text is
  // bound.
  if (BoundText(feature, instruction.transparency, text)) {
    if (text.empty() || text[0] < L'0' || text[0] > L'3')
      return;
    transparency = text[0] - L'0';
  } else if (instruction.transparency.hasValue) {
    transparency = instruction.transparency.integer;
  } else {
    return;
  }
  if (feature.Geometry() == FG_Area)
    AddAreaColourFill(feature, colour, transparency);
}

// Patterns apply to areas alone; the geometry is tested first, so the symbol is not even looked up
// for others.
void CDrawingList::RunAreaPattern(const CFeature& feature, const CSymbology::CDrawInfoAP& instruction) {
  SymbolArea pattern{};
  if (feature.Geometry() == FG_Area && FpSymbolNumber(feature, instruction.pattern, pattern))
    AddAreaPatternFill(feature, pattern);
}

void CDrawingList::RunComplexLine(const CFeature& feature, const CSymbology::CDrawInfoLC& instruction) {
  SymbolLine style{};
  const S57FeatureGeometry g = feature.Geometry();
  if ((g == FG_Line || g == FG_Area) && FpSymbolNumber(feature, instruction.lineStyle, style))
    AddFeatureComplexLines(feature, style);
}

void CDrawingList::RunLineStyle(const CFeature& feature, const CSymbology::CDrawInfoLS& instruction) {
  int32_t style = -1;
  std::wstring text;
  if (BoundText(feature, instruction.linePattern, text)) {
    std::wstring upper;
    for (wchar_t c : text)
      upper += (c >= L'a' && c <= L'z') ? wchar_t(c - L'a' + L'A') : c;
    // Text in either case is accepted: dash becomes DASH and gives 1. An unknown name gives -1,
    // which leads to the instruction's fixed pattern below.
    style = upper == L"SOLD" ? 0 : upper == L"DASH" ? 1 : upper == L"DOTT" ? 2 : -1;
  }
  if (style == -1) {
    if (!instruction.linePattern.hasValue)
      return;
    style = instruction.linePattern.integer;
  }
  int32_t width = 0, colour = -1;
  // Width and colour must both resolve. A colour of -1 means none, and the line is then left out.
  if (!instruction_parameters::Integer(feature, instruction.width, width) || !instruction_parameters::Colour(feature, instruction.colour, colour) ||
      colour == -1)
    return;
  const S57FeatureGeometry g = feature.Geometry();
  if (g == FG_Line || g == FG_Area)
    AddFeatureLines(feature, style, width, colour);
}

void CDrawingList::RunSymbol(const CFeature& feature, const CSymbology::CDrawInfoSY& instruction) {
  SymbolPoint symbol{};
  if (!FpSymbolNumber(feature, instruction.symbol, symbol))
    return;
  uint16_t code = 0;
  double rotation = 0.0;
  // The rotation comes from the bound attribute if the feature has a value for it, otherwise from
  // the fixed angle. With neither, no symbol is drawn. The flag passed on tells an attribute's
  // rotation from a fixed one.
  if (AttributeCodeOf(instruction.rotation, code) && feature.GetAttributeDouble(code, rotation))
    AddSymbol(feature, symbol, rotation, true, 1.0);
  else if (instruction.rotation.hasValue)
    AddSymbol(feature, symbol, instruction.rotation.real, false, 1.0);
}

void CDrawingList::RunSelectionLine(const CFeature& feature, const CSymbology::CDrawInfoSL& instruction) {
  int32_t width = 0, colour = -1;
  if (!instruction_parameters::Integer(feature, instruction.width, width) || !instruction_parameters::Colour(feature, instruction.colour, colour) ||
      colour == -1)
    return;
  // Draws nothing itself. For a point, EvaluateInstructions sees the mode after the last
  // instruction and gathers the box, and AddFeature then frames it in this colour and width.
  m_highlight.mode = 1;
  m_highlight.colour = colour;
  m_highlight.width = width;
}

void CDrawingList::RunWaterColour(const CFeature& feature, const CSymbology::CDrawInfoWC& instruction) {
  if (feature.Geometry() != FG_Area)
    return;
  const CVector_Areas* rings = static_cast<const CFeature_Area&>(feature).Rings();
  // An area whose southern edge lies at 60 degrees south or beyond is filled white: -62.5
  // qualifies, -59.9 gets the instruction's colour. The bounds are tested for being empty first,
  // as they have no usable latitude then.
  if (rings && !rings->Bounds().IsEmpty() && rings->Bounds().LatS() <= -60.0)
    AddAreaColourFill(feature, kFpColourWhite, 0);
  else if (instruction.colour.hasValue && instruction.colour.integer != -1)
    AddAreaColourFill(feature, instruction.colour.integer, 0);
}

void CDrawingList::RunConditionalProcedure(const CFeature& feature, const CSymbology::CDrawInfoCS& instruction,
                                           const CSymbology& symbology) {
  int32_t number = kFpNoProcedure;
  std::wstring text;
  if (BoundText(feature, instruction.procedure, text))
    number = GetConditionalProcedureIndex(text);
  // A name that is unbound or unknown falls back to the fixed number. If that is also the
  // no-procedure value, the switch does nothing.
  if (number == kFpNoProcedure) {
    if (!instruction.procedure.hasValue)
      return;
    number = instruction.procedure.integer;
  }
  // Numbers are passed to MarinersProcedure relative to 23: 4 becomes -19, 18 becomes -5 and 25
  // becomes 2. The others between 0 and 22 run as standard procedures, with 16 sharing the code of
  // 15.
  switch (number) {
  case 0: case 4: case 7: case 8: case 17: case 18:
    MarinersProcedure(feature, number - kFpNoProcedure);
    break;
  case kFpNoProcedure:
    break;
  default:
    if (number > kFpNoProcedure || number < 0)
      MarinersProcedure(feature, number - kFpNoProcedure);
    else
      RunProcedure(number == 16 ? 15 : number, feature, symbology);
    break;
  }
}

// Returns the instructions that mark a selected line, area or sounding, or null for other
// geometries. They are built once and then shared by all drawing lists, so the library passed in
// matters only for the call that builds them. The static slot owns the result; callers must not
// delete it.
const CSymbology* CDrawingList::BuiltInSymbology(int32_t geometry, const CPresentationLibrary* library) {
  static SFpBuiltIn lines, areas, soundings;
  SFpBuiltIn* slot = nullptr;
  int32_t symbologyGeometry = 0;
  const wchar_t* text = nullptr;
  switch (geometry) {
  case FG_Line:
    slot = &lines, symbologyGeometry = 2, text = L"LS(SOLD,2,CHGRN)";
    break;
  case FG_Area:
    slot = &areas, symbologyGeometry = 3, text = L"AC(LITGN,3);LS(SOLD,2,CHGRN)";
    break;
  case FG_Sounding:
    slot = &soundings, symbologyGeometry = 1, text = L"SY(QUESMRK1)";
    break;
  default:
    return nullptr;
  }
  // A failure leaves the flag unset, so the next request tries again.
  std::call_once(slot->once, [&] {
    slot->symbology = CPresentationLibrary::MakeSymbology(symbologyGeometry, false, 9, false, 0, 1, {}, text, library);
  });
  return slot->symbology.get();
}

bool CDrawingList::SymbolInstructionFallback(const CFeature& feature) {
  if (CurrentViewingGroupShown()) {
    SymbolPoint symbol{};
    SymbolLine line{};
    const bool haveSymbol = FindBuiltInSymbol(L"NEWOBJ01", symbol);
    switch (feature.Geometry()) {
    case FG_Point:
      if (haveSymbol)
        AddSymbol(feature, symbol, 0.0, false, 1.0);
      break;
    case FG_Line:
      if (FindBuiltInSymbol(L"NEWOBJ01", line))
        AddFeatureComplexLines(feature, line);
      break;
    default:
      if (haveSymbol)
        AddSymbol(feature, symbol, 0.0, false, 1.0);
      // Drawn even if the symbol was not found, so an area still shows its boundary.
      AddFeatureLines(feature, 1, 2, ColourTokenFromName(L"CHMGD"));
      break;
    }
    return true;
  }
  // The same steps as for a failed test in EvaluateInstructions: drop what is staged, then record
  // the reason and commit in collect mode.
  ReleaseListSet(m_staging);
  if (m_pass.collectMode) {
    RecordNotDrawn(feature, kGroupOff);
    CommitFeature(&feature, m_currentPriority);
  }
  return false;
}

// --- Tests and probes --------------------------------------------------------

bool CDrawingList::IsViewingGroupOn(int32_t group) const {
  const CChartDisplaySettings* settings = m_pass.settings;
  // Without settings, or with a number out of range, the group counts as off. The range is checked
  // before the bit is tested.
  return settings && group >= 0 && group < CChartDisplaySettings::kViewingGroupCount &&
         settings->ViewingGroups.test(size_t(group));
}

bool CDrawingList::IsTextGroupOn(int32_t group) const {
  // Groups from 20 up also depend on small texts being shown: with those off, group 19 can still
  // be on but group 20 cannot.
  if (group >= 20 && !m_pass.smallTextsShown)
    return false;
  const CChartDisplaySettings* settings = m_pass.settings;
  return settings && group >= 0 && size_t(group) < settings->TextGroups.size() &&
         settings->TextGroups.test(size_t(group));
}

double CDrawingList::SectorRadiusFactor() const {
  if (!m_pass.settings || m_pass.settings->ImprovementsLevel == 0)
    return 1.0;
  // A scale of 0 gets the smallest factor and never reaches the division below.
  if (m_pass.scale == 0)
    return 0.2;
  // The factor shrinks with the scale number and stays between 0.2 and 1. At 1000000 it is 11112 /
  // 26000, about 0.43; up to about 427000 it is 1, and from about 2137000 it is 0.2.
  return std::min(1.0, std::max(0.2, 11112.0 / (double(m_pass.scale) * 0.026)));
}

bool CDrawingList::HasExtendedArcRadius(const CFeature& feature) {
  return feature.HasAttribute(kAttrExtendedArc);
}

int32_t CDrawingList::UnsectoredLightRange(const CFeature& feature) {
  int32_t rank = 0;
  // A missing attribute gives 0, which the caller cannot tell from a stored 0.
  return feature.GetAttributeInt(kAttrUnsectoredRank, rank) ? rank : 0;
}

bool CDrawingList::IsFloatingStructureAtPoint(const CFeature& feature) {
  if (feature.Geometry() != FG_Point)
    return false;
  // The mark is read from the vector point rather than the feature, so features placed on the same
  // point get the same answer. A feature without a point counts as not floating.
  const CVector_Point* node = static_cast<const CFeature_Point&>(feature).Point();
  return node && node->Attributes().Has(kAttrFloatingAid);
}

bool CDrawingList::HasMultipleUnsectoredLights(const CFeature& feature) {
  if (feature.Geometry() != FG_Point)
    return false;
  const CVector_Point* node = static_cast<const CFeature_Point&>(feature).Point();
  return node && node->Attributes().Has(kAttrMultipleUnsectored);
}

// Returns whether the attribute exists, not whether it could be read. Text without a comma gives
// true but leaves the point as the caller set it, so it needs a starting value. The text 120,-45
// gives {120, -45}, and 12a,7 gives {0, 7}.
bool CDrawingList::LabelPointOfLine(const CAttributeBlock& attributes, std::pair<int32_t, int32_t>& point) {
  std::wstring text;
  if (!attributes.Find(kAttrMidPoint, text))
    return false;
  const size_t comma = text.find(L',');
  if (!text.empty() && comma != std::wstring::npos)
    point = {FpMidPointHalf(text.substr(0, comma)), FpMidPointHalf(text.substr(comma + 1))};
  return true;
}

bool CDrawingList::LabelPointOfLine(const CFeature& feature, std::pair<int32_t, int32_t>& point) {
  return LabelPointOfLine(feature.Attributes(), point);
}

bool CDrawingList::LabelPointOfLine(const CVector_Edge& edge, std::pair<int32_t, int32_t>& point) {
  return LabelPointOfLine(edge.Attributes(), point);
}

} // namespace s57
