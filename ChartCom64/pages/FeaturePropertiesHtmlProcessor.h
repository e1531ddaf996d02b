// The processor of the feature information pages: takes the features of a
// pick into its presentation, parses the link commands of the pages, builds
// the page a URL names and answers each event with what the client should
// do next. Runs on the thread of the object that owns it.
//
// Commands come from pages made of chart data, so none may reach beyond the
// pick: a handle names a record of the current pick or nothing, and
// "shellexecute:" opens only a document of the record's own feature, one
// of the pictures and documents the cell carries in its auxiliary folder
// (OpenFeatureFile.h), through xdg-open without a shell.
#pragma once

#include "pages/HtmlPresentation.h"
#include "pages/HtmlProcessor.h"

#include <pvc/GeoRect.h>
#include <qvx/Logger.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace s57 {

class CFeaturePropertiesHtmlProcessor : public mfcx::CHtmlProcessor {
public:
  // The client's side of the "go to" links.
  class CGoToTarget {
  public:
    virtual ~CGoToTarget() = default;
    virtual void GoToS57(const pvc::CGeoRect& area) = 0;
    virtual void GoToRaster(const std::wstring& chart) = 0;
  };
  // The client's side of highlighting and the group buttons.
  class CHighlighter {
  public:
    virtual ~CHighlighter() = default;
    // Exactly these features (none: no highlighting).
    virtual void Highlight(const CHtmlPresentation::HighlightSet& records) = 0;
    virtual void ShowViewingGroup(int group) = 0;
    virtual void ShowTextGroup(int group) = 0;
  };

  // Where a failed open is written.
  static constexpr int kLogDestination = 2;

  CFeaturePropertiesHtmlProcessor(std::shared_ptr<pvcui::CDateTimeFormatterDB> dateTimes,
                                  std::shared_ptr<pvcui::CDistanceFormatterDB> heights,
                                  std::shared_ptr<pvcui::CDistanceFormatterDB> distances,
                                  std::shared_ptr<dag::CLatLonFormatterDB> positions,
                                  std::shared_ptr<pvcui::CBrgFormatterAbsDB> sectorBearings,
                                  std::shared_ptr<const CPresentationLibraries> symbolLibraries,
                                  std::shared_ptr<const CHtmlPresentation::CLightPolicy> lightPolicy,
                                  std::shared_ptr<CGoToTarget> goToTarget,
                                  std::shared_ptr<const CChartSource> chartSource,
                                  std::shared_ptr<CHighlighter> highlighter);
  // Lets go of the highlight receiver, then the go-to target, then the
  // presentation with its files and folder.
  ~CFeaturePropertiesHtmlProcessor() override;

  // The pick: no highlight (the receiver told), the features and settings
  // taken, the previous pick's temporary files deleted.
  void ShowFeaturesAtPoint(const std::vector<SFeatureInfo>& features, std::shared_ptr<CSenc> senc,
                           uint8_t cellVersion, uint32_t colour, uint8_t bearingResolution,
                           const pvc::CDateTime& pickTime, const pvc::CGeoPoint& position, bool simplifiedSymbols,
                           bool symbolisedAreaBoundaries);
  void SetFeaturesAtPoint(const std::vector<SFeatureInfo>& features, std::shared_ptr<CSenc> senc,
                          uint8_t cellVersion, uint32_t colour, uint8_t bearingResolution,
                          const pvc::CDateTime& pickTime, const pvc::CGeoPoint& position, bool simplifiedSymbols,
                          bool symbolisedAreaBoundaries)
  {
    ShowFeaturesAtPoint(features, std::move(senc), cellVersion, colour, bearingResolution, pickTime, position,
                        simplifiedSymbols, symbolisedAreaBoundaries);
  }

  mfcx::HTMLAction ProcessEvent(const std::wstring& event) override;
  std::shared_ptr<mfcx::CHtmlPage> GetPage(const std::wstring& url) override;
  std::vector<mfcx::SHtmlOption> GetOptions() override;

  CHtmlPresentation& Presentation() { return m_presentation; }
  const CHtmlPresentation& Presentation() const { return m_presentation; }
  bool ShowInvisible() const { return m_showInvisible; }
  bool ShowMetaAttributes() const { return m_showMetaAttributes; }
  bool ShowSourceData() const { return m_showSourceData; }
  // Failed opens go to its destination 2 (and the process-wide one).
  qvx::CLogger& Logger() { return m_logger; }

private:
  void HighlightNode(const std::wstring& argument);
  void OpenFile(const std::wstring& argument);
  void GoToS57(const std::wstring& argument);

  CHtmlPresentation m_presentation;
  std::shared_ptr<CGoToTarget> m_goToTarget;
  std::shared_ptr<CHighlighter> m_highlighter;
  bool m_showInvisible = false;
  bool m_showMetaAttributes = false;
  bool m_showSourceData = false;
  qvx::CLogger m_logger;
};

// Numbers in link arguments: leading zeros skipped unless "0x" follows,
// then a C integer (blanks and a sign allowed, "0x" hexadecimal, else
// decimal) or floating-point number; empty, malformed (trailing characters)
// and infinite values read as 0. Integers saturate at the 32-bit limits.
int ReadArgumentInteger(const std::wstring& text);
double ReadArgumentNumber(const std::wstring& text);
// Split at every comma, each piece trimmed of blanks, empty pieces kept.
std::vector<std::wstring> SplitArgumentList(const std::wstring& text);

}  // namespace s57
