// How the feature pages describe lights: the words the chart shows next to
// a light and the picture of its rhythm, drawn into a bitmap for the page.
// The pages hold the abstract policy, so that they need nothing of the
// portrayal; CLightPolicy is the portrayal's.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CDibSectionBitmap;

namespace s57 {

class CFeature;

// The light policy as the feature pages call it (the presentation names it
// CHtmlPresentation::CLightPolicy).
class CFeaturePageLightPolicy {
public:
  using TextPairs = std::vector<std::pair<std::wstring, std::wstring>>;

  virtual ~CFeaturePageLightPolicy() = default;

  // The description of a light or fog signal: one pair, the text and an
  // empty second text.
  virtual TextPairs Descriptions(const CFeature& feature) const = 0;
  // Draws the rhythm diagram of the text "description @ sequence" into the
  // bitmap on the background colour (COLORREF); true when done.
  virtual bool DrawDiagram(CDibSectionBitmap& bitmap, const std::wstring& light, uint32_t background) const = 0;

  TextPairs GetDescription(const CFeature& feature) const { return Descriptions(feature); }
  TextPairs Describe(const CFeature& feature) const { return Descriptions(feature); }
};

class CLightPolicy : public CFeaturePageLightPolicy {
public:
  static constexpr int kDiagramWidth = 500;

  // Throws the description's env::CExceptionUser for a feature that is
  // neither LIGHTS nor FOGSIG.
  TextPairs Descriptions(const CFeature& feature) const override;
  // Always true; a failed drawing call leaves the bitmap as it stands.
  bool DrawDiagram(CDibSectionBitmap& bitmap, const std::wstring& light, uint32_t background) const override;
};

}  // namespace s57
