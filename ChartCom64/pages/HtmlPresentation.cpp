/*
 * Holds one pick of chart features and builds the HTML pages about it. SetFeatures copies the pick
 * into a tree of nodes, pins their cells so that they stay loaded, numbers the nodes so that
 * FindNode can get them back by handle, and registers the collections. BuildPage passes a request
 * to the builder stored for its page, in a table that the constructor fills. Image files get their
 * names from a register of keys, in a private temporary folder that is deleted with the object.
 */
#include "pages/HtmlPresentation.h"

#include "pages/CataloguePages.h"
#include "pages/FeatureFiles.h"
#include "pages/HtmlFragments.h"
#include "pages/NodeArgument.h"
#include "pages/PageText.h"
#include "senc/FeatureReferenceText.h"
#include "senc/Senc.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FolderOperations.h>
#include <file/SpecialFolder.h>
#include <pvcui/DateTimeFormatter.h>
#include <qvx/HtmlText.h>
#include <qvx/InterestSubject.h>
#include <qvx/LocaleNumberFormat.h>
#include <qvx/ProfileString.h>
#include <s57/catalogue/ProductAndUsage.h>
#include <s57/model/Cell.h>
#include <s57/model/Feature.h>
#include <vc/DisplayColour.h>

#include <plat/Text.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace s57 {

namespace {

constexpr wchar_t kHtmlPresentationSource[] = L"HtmlPresentation.cpp";
constexpr int kSettingFeaturesLine = 130;
constexpr int kPageNotAvailableLine = 264;
constexpr int kNoTemporaryFolderLine = 280;
constexpr int kBuildingFeaturePageLine = 291;

// Collection classes: C_AGGR, C_ASSO, C_STAC.
bool IsPageCollectionClass(uint32_t code) { return code == 400 || code == 401 || code == 402; }

CHtmlPresentation::SFeatureNode NodeOfFeatureInfo(const SFeatureInfo& info)
{
  // The handle is not set here; NumberRecords gives it once the tree is in place. Slaves are
  // copied the same way, to any depth.
  CHtmlPresentation::SFeatureNode node;
  node.identifier = info.identifier;
  node.pointPriority = static_cast<uint8_t>(info.pointPriority);
  node.linePriority = static_cast<uint8_t>(info.linePriority);
  node.areaPriority = static_cast<uint8_t>(info.areaPriority);
  node.invisibilityReason = info.invisibilityReason;
  node.drawnPrimitive = info.drawnPrimitive;
  node.drawingValue = info.drawingValue;
  node.slaves.reserve(info.slaves.size());
  for (const SFeatureInfo& slave : info.slaves) node.slaves.push_back(NodeOfFeatureInfo(slave));
  return node;
}

// A private folder for the pages' files under the special folder.
file::CFolderName MakePagesPrivateFolder(int kind)
{
  const file::CFolderName parent = file::GetSpecialFolder(kind);
  file::CreateFolderPath(parent);
  return file::MakeUniqueFolderName(parent, L"FeaturePages");
}

file::CFolderName MakePagesTemporaryFolder()
{
  env::CContextTrail& trail = env::ThreadContextTrail();
  // A failed attempt may leave entries on the thread's context trail. Cutting it back to its old
  // length keeps them out of the report of a later, unrelated error.
  const size_t mark = trail.size();
  for (const int kind : {6, 12}) {
    try {
      return MakePagesPrivateFolder(kind);
    } catch (const env::CExceptionBase&) {
      if (trail.size() > mark) trail.resize(mark);
    }
  }
  // An empty name lets construction go on: pages without files can still be built, and
  // TemporaryFile throws when a new file is asked for.
  return {};
}

}  // namespace

bool CHtmlPresentation::SFeatureNode::HasVisiblePart() const
{
  // The node counts itself and the levels below it, so a hidden parent with one visible slave has
  // a visible part.
  if (invisibilityReason == 0) return true;
  return std::any_of(slaves.begin(), slaves.end(), [](const SFeatureNode& s) { return s.HasVisiblePart(); });
}

bool CHtmlPresentation::SFeatureNode::IsDrawn() const
{
  if (drawnPrimitive != 0) return true;
  return std::any_of(slaves.begin(), slaves.end(), [](const SFeatureNode& s) { return s.IsDrawn(); });
}

CHtmlPresentation::CHtmlPresentation(std::shared_ptr<pvcui::CDateTimeFormatterDB> dateTimes,
                                     std::shared_ptr<pvcui::CDistanceFormatterDB> heights,
                                     std::shared_ptr<pvcui::CDistanceFormatterDB> distances,
                                     std::shared_ptr<dag::CLatLonFormatterDB> positions,
                                     std::shared_ptr<pvcui::CBrgFormatterAbsDB> sectorBearings,
                                     std::shared_ptr<const CPresentationLibraries> symbolLibraries,
                                     std::shared_ptr<const CLightPolicy> lightPolicy,
                                     std::shared_ptr<const CChartSource> chartSource)
    : m_temporaryFolder(MakePagesTemporaryFolder()),
      m_dateTimes(std::move(dateTimes)),
      m_heights(std::move(heights)),
      m_distances(std::move(distances)),
      m_positions(std::move(positions)),
      m_sectorBearings(std::move(sectorBearings)),
      m_symbolLibraries(std::move(symbolLibraries)),
      m_lightPolicy(std::move(lightPolicy)),
      m_chartSource(std::move(chartSource))
{
  // Both pages share one builder, which tells them apart by the request. The builders get the
  // presentation as an argument and capture nothing.
  for (const EPage page : {EPage::Feature, EPage::FeatureWithGeometry})
    SetPageBuilder(page, [](CHtmlPresentation& presentation, const SPageRequest& request) {
      const bool geometry = request.page == EPage::FeatureWithGeometry;
      if (request.node == nullptr) return presentation.FramePage(L"<p>Nothing to display</p>", true);
      return presentation.FeaturePage(*request.node, geometry);
    });
  RegisterFeatureFilePages(*this);
  RegisterCataloguePages(*this);
  SetPageBuilder(EPage::TidalStream, [](CHtmlPresentation& presentation, const SPageRequest& request) {
    return presentation.TidalInfoPage(request.text);
  });
  SetPageBuilder(EPage::Front, [](CHtmlPresentation& presentation, const SPageRequest& request) {
    return presentation.FrontPage(request.showInvisible, request.showMetaAttributes, request.showSourceData);
  });
  SetPageBuilder(EPage::Astro,
                 [](CHtmlPresentation& presentation, const SPageRequest&) { return presentation.AstroPage(); });
  SetPageBuilder(EPage::Aio, [](CHtmlPresentation& presentation, const SPageRequest& request) {
    if (request.node == nullptr) return presentation.FramePage(L"<p>Nothing to display</p>", true);
    return presentation.AioPage(*request.node);
  });
}

CHtmlPresentation::~CHtmlPresentation()
{
  // The registered files go first, then the folder with whatever is left in it. The test keeps an
  // empty folder name away from the recursive delete.
  DeleteTemporaryFiles();
  if (!m_temporaryFolder.IsEmpty()) file::DeleteFolderAndContents(m_temporaryFolder);
  ReleasePins();
}

pvcui::CDateTimeFormatterDB& CHtmlPresentation::DateFormatsOrDefault() const
{
  if (m_dateTimes) return *m_dateTimes;
  if (!m_defaultDates) m_defaultDates = std::make_unique<pvcui::CDateTimeFormatterDB>();
  return *m_defaultDates;
}

void CHtmlPresentation::SetFeatures(const std::vector<SFeatureInfo>& records, std::shared_ptr<CSenc> senc,
                                    uint8_t cellVersion, uint32_t colour, uint8_t bearingResolution,
                                    const pvc::CDateTime& pickTime, const pvc::CGeoPoint& position,
                                    bool simplifiedSymbols, bool symbolisedAreaBoundaries)
{
  env::CContextScope scope(L"Setting features", L"", kHtmlPresentationSource, kSettingFeaturesLine);
  // The new pick is built in locals, so a failure while copying or pinning leaves the old pick as
  // it was.
  std::vector<SFeatureNode> features;
  features.reserve(records.size());
  for (const SFeatureInfo& record : records) features.push_back(NodeOfFeatureInfo(record));

  // The new cells are pinned before the old pins go, so a cell of both
  // picks stays loaded.
  std::shared_ptr<CSencState> state = senc ? senc->GetState() : nullptr;
  std::vector<SPin> pins;
  // A version outside the known kinds pins nothing, but the pick is still taken over.
  if (state && cellVersion < kCellVersionKinds) {
    std::set<SCellIdentifier> done;
    try {
      PinCells(*state, cellVersion, features, pins, done);
    } catch (...) {
      // Gives back the pins taken before the failure; the old pick keeps its own.
      for (const SPin& pin : pins) pin.slot->Unpin(*state, pin.kind);
      throw;
    }
  }
  // Has to run before m_state is replaced, because the old slots are unpinned against the old
  // state.
  ReleasePins();
  m_state = std::move(state);
  m_pins = std::move(pins);

  m_features = std::move(features);
  // The node map keeps addresses into m_features, so that vector must not be changed after this
  // without numbering it again.
  NumberRecords(m_features);
  m_senc = std::move(senc);
  m_pickTime = pickTime;
  m_position = position;
  m_cellVersion = cellVersion;
  m_simplifiedSymbols = simplifiedSymbols;
  m_symbolisedAreaBoundaries = symbolisedAreaBoundaries;
  // The top byte is replaced by full opacity: 0x80123456 is stored as 0xFF123456. The byte that
  // came in decides about the buttons on the next line: 0x80 enables them, 0x10 does not.
  m_highlightColour = 0xFF000000u | (colour & 0x00FFFFFFu);
  m_buttonsEnabled = (colour >> 24) > 0x10;
  m_bearingResolution = bearingResolution;
  m_hasInvisibleFeatures =
      std::any_of(m_features.begin(), m_features.end(), [](const SFeatureNode& r) { return !r.HasVisiblePart(); });
  // Expanded collections fall back to collapsed with a new pick. Registering looks the features
  // up, so it needs the state and the cell version set above.
  m_collections.clear();
  RegisterCollections(m_features);
}

void CHtmlPresentation::NumberRecords(std::vector<SFeatureNode>& records)
{
  ++m_pickNumber;
  m_nodes.clear();
  uint32_t next = 0;
  // The pick number fills the upper 32 bits, the count the lower ones. In pick 3 a first record
  // with two slaves gets 0x300000001 and its slaves 0x300000002 and 0x300000003. A handle from the
  // pick before is therefore not found.
  const uint64_t pick = static_cast<uint64_t>(m_pickNumber) << 32;
  // Depth first, each record before its slaves.
  std::function<void(std::vector<SFeatureNode>&)> walk = [&](std::vector<SFeatureNode>& level) {
    for (SFeatureNode& node : level) {
      node.handle = pick | ++next;
      m_nodes[node.handle] = &node;
      walk(node.slaves);
    }
  };
  walk(records);
}

void CHtmlPresentation::PinCells(CSencState& state, int kind, const std::vector<SFeatureNode>& records,
                                 std::vector<SPin>& pins, std::set<SCellIdentifier>& done)
{
  for (const SFeatureNode& record : records) {
    // A cell is pinned once, however many records it has. The slaves are walked even when the cell
    // was already done, as they may lie in other cells.
    if (done.insert(record.identifier.cell).second) {
      if (CSencState::CCellSlot* slot = state.FindSlot(record.identifier.cell)) {
        slot->Pin(state, kind);
        // Noted before GetCell is called, so that the caller can give this pin back too if getting
        // the cell throws.
        pins.push_back({slot, kind});
        slot->GetCell(state, kind);
      }
    }
    PinCells(state, kind, record.slaves, pins, done);
  }
}

void CHtmlPresentation::ReleasePins()
{
  // Needs the state the pins were made against. The list is emptied afterwards, so a second call
  // does nothing.
  if (m_state)
    for (const SPin& pin : m_pins) pin.slot->Unpin(*m_state, pin.kind);
  m_pins.clear();
}

bool CHtmlPresentation::HasContent() const { return !m_features.empty() || m_position.IsDefined(); }

void CHtmlPresentation::RegisterCollections(const std::vector<SFeatureNode>& records)
{
  for (const SFeatureNode& record : records) {
    // Collections that were drawn themselves are not registered, so they get no paging link and
    // SetShowAll passes over them. The start value false means collapsed, and a collection met
    // twice keeps its first entry.
    if (record.drawnPrimitive == 0) {
      const CFeature* feature = FindRecordFeature(record);
      if (feature != nullptr && IsPageCollectionClass(feature->ObjectCode()))
        m_collections.emplace(record.identifier, false);
    }
    RegisterCollections(record.slaves);
  }
}

const CHtmlPresentation::SFeatureNode* CHtmlPresentation::FindNode(uint64_t handle) const
{
  const auto it = m_nodes.find(handle);
  // The pointer leads into the current pick and must not be kept across the next SetFeatures.
  return it == m_nodes.end() ? nullptr : it->second;
}

const CFeature* CHtmlPresentation::FindRecordFeature(const SFeatureNode& record) const
{
  if (!m_state) return nullptr;
  return FindFeature(*m_state, record.identifier, m_cellVersion);
}

void CHtmlPresentation::SetShowAll(const SFeatureIdentifier& key, bool expanded)
{
  const auto it = m_collections.find(key);
  if (it != m_collections.end()) it->second = expanded;
}

void CHtmlPresentation::SetDisplaySwitches(bool showInvisible, bool showMetaAttributes, bool showSourceData)
{
  m_showInvisible = showInvisible;
  m_showMetaAttributes = showMetaAttributes;
  m_showSourceData = showSourceData;
}

std::wstring CHtmlPresentation::FramePage(const std::wstring& body, bool withLinks) const
{
  // Template and colours are read anew for each page, so a page built after a palette change gets
  // the new colours. The body must be markup already.
  const CHtmlPageTemplate frame(WidenTemplate(PageFrameTemplate()), PageDisplayColour(0), PageDisplayColour(3),
                                PageDisplayColour(18));
  std::wstring top, bottom;
  if (withLinks) {
    const std::wstring links = ClickEventLink(L"home", L"gohome") + L" " + ClickEventLink(L"back", L"goback");
    top = L"<p align=\"right\">" + links + L"</p>";
    bottom = L"<p>" + links + L"</p>";
  }
  return frame.Build(top + body + bottom, L"");
}

std::wstring CHtmlPresentation::BuildPage(const SPageRequest& request)
{
  const auto it = m_builders.find(request.page);
  // An entry may exist with an empty function; calling that would throw a different exception, one
  // that does not name the page.
  if (it == m_builders.end() || !it->second)
    throw env::CExceptionUser(L"This feature page cannot be built",
                              L"page " + std::to_wstring(static_cast<int>(request.page)), kHtmlPresentationSource,
                              kPageNotAvailableLine);
  return it->second(*this, request);
}

void CHtmlPresentation::SetPageBuilder(EPage page, PageBuilder builder) { m_builders[page] = std::move(builder); }

std::wstring CHtmlPresentation::RegisterKey(const std::wstring& key)
{
  std::wstring name = key;
  // "bm:1.2" becomes "bm:1_2". Keys that differ just in these characters end in the same entry.
  for (wchar_t& c : name)
    if (c == L'/' || c == L'\\' || c == L'.' || c == L' ' || c == L'*' || c == L'$') c = L'_';
  return name;
}

std::wstring CHtmlPresentation::TemporaryFile(const std::wstring& key, const std::wstring& extension)
{
  const std::wstring name = RegisterKey(key);
  const auto it = m_temporaryFiles.find(name);
  // The first call for a key decides the path; later calls return it and ignore their extension.
  if (it != m_temporaryFiles.end()) return it->second;
  if (m_temporaryFolder.IsEmpty())
    throw env::CExceptionUser(L"The feature pages have no temporary folder", key, kHtmlPresentationSource,
                              kNoTemporaryFolderLine);
  std::wstring bare = extension;
  // Drops leading dots, so ".jpg" and "jpg" both give "jpg"; an extension of dots alone becomes
  // empty.
  bare.erase(0, bare.find_first_not_of(L'.') == std::wstring::npos ? bare.size() : bare.find_first_not_of(L'.'));
  const std::wstring path = file::MakeUniqueFileName(bare, m_temporaryFolder, L"Quarvane").AsString();
  m_temporaryFiles.emplace(name, path);
  return path;
}

std::wstring CHtmlPresentation::FeaturePage(const SFeatureNode& record, bool showGeometry) const
{
  env::CContextScope scope(L"Building feature page", FeatureReferenceText(record.identifier), kHtmlPresentationSource,
                           kBuildingFeaturePageLine);
  if (!m_state) return FramePage(L"<p>Nothing to display</p>", true);
  const SCellIdentifier& cell = record.identifier.cell;
  // The header is our own text but for the cell name, which comes from the
  // exchange set; the dumps are chart text throughout.
  std::wstring text = DescribeProductAndUsage(SProductAndUsage::FromValue(cell.productAndUsage)) + L"\n";
  text += L"Cell " + EscapeHtml(cell.name) + L"\n";
  // The line is left out for 0 and 1, the two values that CompilationScaleText does not print as a
  // ratio either.
  if (const CCell* held = FindCellRecord(*m_state, cell); held != nullptr && held->GetCompilationScale() > 1)
    text += L"   Compilation scale 1:" +
            qvx::FormatIntegerForLocale(static_cast<double>(held->GetCompilationScale())) + L"\n";
  // One identifier may match several features in the cell, and all that are found are dumped one
  // after another.
  const std::vector<CFeature*> features = FindFeaturesById(*m_state, record.identifier.foid, cell);
  std::wostringstream dumps;
  for (const CFeature* feature : features) {
    dumps << L'\n';
    // Showing geometry adds the two bits 0x0C to the dump mask.
    feature->Dump(dumps, 0, showGeometry ? 0x3Fu : 0x33u);
  }
  // Escaped before the link is appended, so that the link's own markup stays intact.
  text += EscapeHtml(dumps.str());
  if (features.empty()) text += L"\nFeature not found";
  text += L"\n";
  text += showGeometry ? ClickEventLink(L"hide geometry", L"feature:" + NodeArgument(record, L""))
                       : ClickEventLink(L"show geometry", L"featureg:" + NodeArgument(record, L""));
  return FramePage(PlainTextToHtml(text), true);
}

std::wstring CHtmlPresentation::FeatureImageKey(int kind, const SFeatureNode& record, std::wstring& extension)
{
  static constexpr const wchar_t* prefixes[] = {L"bm:", L"light:"};
  static constexpr const wchar_t* extensions[] = {L".jpg", L".bmp"};
  // Other kinds get no prefix and no extension, which keeps the index inside the two arrays.
  const bool known = kind == 0 || kind == 1;
  qvx::CProfileString identifier;
  AppendFeatureIdentifier(identifier, record.identifier);
  identifier.Flush();
  extension = known ? extensions[kind] : L"";
  return (known ? prefixes[kind] : L"") + identifier.ReadValue();
}

std::wstring CHtmlPresentation::FeatureImageFile(int kind, const SFeatureNode& record)
{
  std::wstring extension;
  const std::wstring key = FeatureImageKey(kind, record, extension);
  return TemporaryFile(key, extension);
}

std::wstring CHtmlPresentation::IconKey(int kind)
{
  static constexpr const wchar_t* names[] = {L"hl_nogeo", L"hl_area",      L"hl_line",
                                             L"hl_point", L"viewinggroup", L"textgroup"};
  return kind >= 0 && kind <= 5 ? names[kind] : L"";
}

std::wstring CHtmlPresentation::IconFile(int kind) { return TemporaryFile(IconKey(kind), L".jpg"); }

std::wstring CHtmlPresentation::CachedButtonImage(int kind) const
{
  // Looks the path up without registering a new one. The key must be built just as IconFile has it
  // built, through IconKey and RegisterKey, or the entry would be missed.
  const auto it = m_temporaryFiles.find(RegisterKey(IconKey(kind)));
  return it == m_temporaryFiles.end() ? std::wstring() : it->second;
}

std::wstring CHtmlPresentation::CachedFeatureImage(int kind, const SFeatureNode& record) const
{
  std::wstring extension;
  const auto it = m_temporaryFiles.find(RegisterKey(FeatureImageKey(kind, record, extension)));
  return it == m_temporaryFiles.end() ? std::wstring() : it->second;
}

void CHtmlPresentation::DeleteTemporaryFiles()
{
  for (const auto& [key, path] : m_temporaryFiles) {
    // Errors are dropped, so one file that cannot be removed does not keep the others, and the
    // destructor can go on to the folder.
    std::error_code ignored;
    std::filesystem::remove(plat::text::ToUtf8(path), ignored);
  }
  m_temporaryFiles.clear();
}

bool EnsureFolder(const file::CFolderName& folder)
{
  env::CContextTrail& trail = env::ThreadContextTrail();
  const size_t mark = trail.size();
  try {
    file::CreateFolderPath(folder);
    return true;
  } catch (const env::CExceptionBase&) {
    // Failure is answered with false alone, so the entries it left on the trail are removed, as in
    // MakePagesTemporaryFolder.
    if (trail.size() > mark) trail.resize(mark);
    return false;
  }
}

uint32_t PageDisplayColour(int32_t index)
{
  const uint32_t day = GetDisplayColour(index);
  // Without a palette subject the day colour is used as it is.
  if (qvx::CInterestSubject_DisplayPaletteInterface* subject = qvx::CurrentDisplayPaletteSubject())
    return subject->TranslateColour(day);
  return day;
}

}  // namespace s57
