// The description of one picked record on the front page: the paragraph of
// its class, the attribute lines the paragraph does not show when the
// meta-attribute switch is on, its source data block when the source data
// switch is on, and "not found" for a top record whose feature the SENC no
// longer has.
#include "pages/HtmlFragments.h"
#include "pages/HtmlPresentation.h"
#include "pages/PageText.h"
#include "pages/SourceData.h"

#include <s57/model/Feature.h>
#include <s57/records/DataRecord.h>

namespace s57 {

namespace {

using CDescriptionBuilder = std::wstring (CHtmlPresentation::*)(const CFeature&, const CHtmlPresentation::SFeatureNode&,
                                                                bool);

// The paragraph builder of an object class.
CDescriptionBuilder DescriptionBuilder(uint32_t objectClass)
{
  switch (objectClass) {
  case 27: return &CHtmlPresentation::CautionAreaParagraph;     // CTNARE
  case 30: return &CHtmlPresentation::CoastlineParagraph;       // COALNE
  case 42: return &CHtmlPresentation::DepthAreaParagraph;       // DEPARE
  case 43: return &CHtmlPresentation::DepthContourParagraph;    // DEPCNT
  case 46: return &CHtmlPresentation::DredgedAreaParagraph;     // DRGARE
  case 71: return &CHtmlPresentation::LandAreaParagraph;        // LNDARE
  case 72: return &CHtmlPresentation::LandElevationParagraph;   // LNDELV
  case 112: return &CHtmlPresentation::RestrictedAreaParagraph; // RESARE
  case 129: return &CHtmlPresentation::SoundingParagraph;       // SOUNDG
  case 21384:                                                   // noinfo
  case 21385:                                                   // tempnm
  case 21386:                                                   // prelnm
    return &CHtmlPresentation::OverlayParagraph;
  default: return &CHtmlPresentation::FeatureParagraph;
  }
}

}  // namespace

std::wstring CHtmlPresentation::DescribeFeatureTree(const SFeatureNode& record, int depth, bool showHighlightButton,
                                                    bool describeTop, bool forceOwn)
{
  const CFeature* feature = FindRecordFeature(record);
  const bool own = forceOwn || record.IsDrawn() || (describeTop && depth == 0);
  std::wstring text;
  if (!own) return text;
  if (feature == nullptr) {
    if (describeTop || depth == 0) {
      const SFoid& foid = record.identifier.foid;
      text = FoidToString(foid.agen, foid.fidn, foid.fids) + L" not found";
    }
    return text;
  }
  text = (this->*DescriptionBuilder(feature->ObjectCode()))(*feature, record, showHighlightButton);
  if (m_showMetaAttributes)
    AppendWithSeparator(text, AttributeLinesExcept(*feature, record.identifier.cell, text), L"<br />");
  if (m_showSourceData) {
    // An area without a source says nothing; any other feature says so.
    const std::wstring block = SourceDataBlock(*feature, record.identifier.cell);
    if (feature->Geometry() != FG_Area || !HtmlToPlainText(block).empty()) text += block;
  }
  return text;
}

}  // namespace s57
