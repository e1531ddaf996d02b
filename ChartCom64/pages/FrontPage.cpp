// The front page: the first page shown for a pick and the one "home"
// brings back. The depth, the marks system and the sky; the aids to
// navigation (or the other features), the ENC's restricted and caution
// areas and the metadata; then the source data, the cells and the display
// switches.
#include "pages/HtmlFragments.h"
#include "pages/HtmlPresentation.h"
#include "pages/SourceData.h"

#include <env/ContextScope.h>

namespace s57 {

namespace {

constexpr wchar_t kFrontPageSource[] = L"HtmlPresentation.cpp";
constexpr int kBuildingFrontPageLine = 35;
constexpr wchar_t kFrontPageRule[] = L"<hr />";

// The link that turns a switch over: "hide" and command 0 while it is on.
std::wstring FrontPageSwitch(bool on, const wchar_t* what, const wchar_t* command)
{
  return ClickEventLink(std::wstring(on ? L"hide " : L"show ") + what, std::wstring(command) + (on ? L"0" : L"1"));
}

}  // namespace

std::wstring CHtmlPresentation::FrontPage(bool showInvisible, bool showMetaAttributes, bool showSourceData)
{
  env::CContextScope scope(L"Building front page", L"", kFrontPageSource, kBuildingFrontPageLine);
  const SFrontPageSections sections = FrontPageSections(showInvisible, showMetaAttributes, showSourceData);
  std::wstring body = sections.first;
  if (!sections.second.empty() || !sections.third.empty()) body += kFrontPageRule + sections.second + sections.third;
  return FramePage(body, false);
}

CHtmlPresentation::SFrontPageSections CHtmlPresentation::FrontPageSections(bool showInvisible,
                                                                           bool showMetaAttributes,
                                                                           bool showSourceData)
{
  SFrontPageSections sections;
  if (!m_senc || !m_state) {
    sections.first = L"<p>Nothing to display</p>";
    return sections;
  }
  // Stored first: the pages the links lead to read them.
  SetDisplaySwitches(showInvisible, showMetaAttributes, showSourceData);
  const CFeatureGroups groups = GroupFeatures(m_features, showInvisible, m_cellVersion, m_state.get());

  sections.first = DepthSection(groups.DepthRecords());
  sections.first += kFrontPageRule;
  sections.first += NavigationalSystemSection(groups.marksSystems);
  sections.first += AstroSummarySection(groups.magneticVariations);

  sections.second = FeatureListSection(groups.FirstFeatureGroup());
  sections.second += RestrictedAreasSection(groups.restrictedAreas);
  sections.second += CautionAreasSection(groups.cautionAreas);
  sections.second += FeatureListSection(groups.metadata);

  if (showSourceData) {
    // Rewrites the source blocks of the two sections: after both are made.
    SourceDataSection(sections.third, sections.first, sections.second);
  } else {
    sections.third = BoldText(L"Source Data") + L"&nbsp;&nbsp;&nbsp;" + ClickEventLink(L"show", L"showsourcedata:1") +
                     L"<br /><br />";
  }
  sections.third += CellTable(groups.CellIdentifiers());
  sections.third += L"<p>" + FrontPageSwitch(showInvisible, L"invisible features", L"showinvisible:") + L"   " +
                    FrontPageSwitch(showMetaAttributes, L"metadata attributes", L"showmetaattr:") + L"</p>";
  return sections;
}

}  // namespace s57
