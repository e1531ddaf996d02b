// The pages about one feature's files and areas: the notes page ("notes:")
// with the whole text of a notes file, the image page ("image:") with a
// picture at its own size, and the caution area ("ctnare:") and restricted
// area ("resare:") pages with an area's title, attributes, information
// texts, the text of its notes files and its picture.
//
// The file a "notes:" or "image:" command names comes from a page, so it is
// served only when it is the record's own: the notes file of its TXTDSC or
// NTXTDS, the picture of its PICREP or the JPEG copy the presentation made
// of it. Anything else gets "Failed to read file " and is never opened.
#include "pages/FeatureFiles.h"
#include "pages/FeatureSet.h"
#include "pages/HtmlFragments.h"
#include "pages/HtmlPresentation.h"
#include "pages/NodeArgument.h"
#include "pages/OpenFeatureFile.h"
#include "pages/PageText.h"
#include "senc/FeatureReferenceText.h"

#include <env/ContextScope.h>
#include <qvx/HtmlText.h>
#include <s57/model/Feature.h>
#include <s57/records/DataRecord.h>

#include <plat/Text.h>
#include <plat/gdi/Bitmap.h>

#include <utility>
#include <vector>

namespace s57 {

namespace {

constexpr wchar_t kAreaPagesSource[] = L"HtmlPresentation.cpp";
constexpr int kBuildingNotesPageLine = 113;
constexpr int kBuildingImagePageLine = 130;
constexpr int kBuildingCtnarePageLine = 183;
constexpr int kBuildingResarePageLine = 190;
constexpr uint16_t kAreaInform = 102;
constexpr uint16_t kAreaTxtdsc = 158;
constexpr uint16_t kAreaNinfom = 300;
constexpr uint16_t kAreaNtxtds = 304;
constexpr wchar_t kAreaBreak[] = L"<br />";
constexpr wchar_t kAreaRule[] = L"<hr />";
constexpr wchar_t kFilePagesNothing[] = L"<p>Nothing to display</p>";

// The value of the notes and image pages' context: the record and the file.
std::wstring FilePageContextValue(const CHtmlPresentation::SFeatureNode& record, const std::wstring& file)
{
  return L"info.fid.AsString()(" + FeatureReferenceText(record.identifier) + L") sFile(" + file + L")";
}

std::wstring GoneFeatureText(const CHtmlPresentation::SFeatureNode& record)
{
  const SFoid& foid = record.identifier.foid;
  return FoidToString(foid.agen, foid.fidn, foid.fids) + L" not found";
}

std::wstring RefusedFileText(const std::wstring& file) { return L"Failed to read file " + EscapeHtml(file); }

// Each placeholder replaced once, left to right, so that a text put in is
// never searched for placeholders again.
std::wstring FillImagePagePlaceholders(const std::wstring& text, const std::vector<std::pair<std::wstring, std::wstring>>& values)
{
  std::wstring out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t mark = text.find(L'%', at);
    if (mark == std::wstring::npos) break;
    out.append(text, at, mark - at);
    bool replaced = false;
    for (const auto& [name, value] : values)
      if (text.compare(mark, name.size(), name) == 0) {
        out += value;
        at = mark + name.size();
        replaced = true;
        break;
      }
    if (!replaced) {
      out += L'%';
      at = mark + 1;
    }
  }
  if (at < text.size()) out.append(text, at, std::wstring::npos);
  return out;
}

// An information text and the part a notes file adds to it: the file's text
// (the information dropped when the file begins with it), the link that
// opens a document the desktop may open, or nothing.
std::pair<std::wstring, std::wstring> InformationAndFile(const CSencState& state, const CFeature& feature,
                                                         const CHtmlPresentation::SFeatureNode& record,
                                                         uint16_t informationCode, uint16_t fileCode)
{
  std::wstring information = GetTextAttribute(feature, informationCode);
  std::wstring filePart;
  const std::wstring path = FeatureTextFilePath(state, feature, record, fileCode);
  if (!path.empty() && (IsHtmlFile(path) || IsPlainTextFile(path))) {
    const std::wstring text = NotesFileText(path);
    filePart = PlainTextToHtml(EscapeHtml(text));
    if (StartsWithTrimmed(information, text)) information.clear();
  } else if (!path.empty() && IsOpenableDocument(path)) {
    filePart = ClickEventLink(L"Notes", L"shellexecute:" + NodeArgument(record, path));
  }
  return {PlainTextToHtml(EscapeHtml(information)), filePart};
}

}  // namespace

std::wstring CHtmlPresentation::NotesPage(const SFeatureNode& record, const std::wstring& file) const
{
  env::CContextScope scope(L"Building notes page", FilePageContextValue(record, file), kAreaPagesSource,
                           kBuildingNotesPageLine);
  if (!m_state) return FramePage(kFilePagesNothing, true);
  const CFeature* feature = FindRecordFeature(record);
  if (feature == nullptr) return FramePage(GoneFeatureText(record), true);
  // Only a notes file of the record's own feature.
  const bool own = !file.empty() && (IsHtmlFile(file) || IsPlainTextFile(file)) &&
                   (file == FeatureTextFilePath(*m_state, *feature, record, kAreaTxtdsc) ||
                    file == FeatureTextFilePath(*m_state, *feature, record, kAreaNtxtds));
  if (!own) return FramePage(RefusedFileText(file), true);
  std::wstring body = FeatureTitle(*feature, record.identifier.cell.productAndUsage >> 8, record.invisibilityReason);
  AppendWithSeparator(body, PlainTextToHtml(EscapeHtml(NotesFileText(file))), kAreaBreak);
  return FramePage(body, true);
}

std::wstring CHtmlPresentation::ImagePage(const SFeatureNode& record, const std::wstring& file) const
{
  env::CContextScope scope(L"Building image page", FilePageContextValue(record, file), kAreaPagesSource,
                           kBuildingImagePageLine);
  if (!m_state) return FramePage(kFilePagesNothing, true);
  const CFeature* feature = FindRecordFeature(record);
  if (feature == nullptr) return FramePage(GoneFeatureText(record), true);
  // Only the record's own picture, or the copy made of it.
  const std::wstring copy = CachedFeatureImage(0, record);
  const bool own = !file.empty() && (file == FeaturePicturePath(*m_state, *feature, record) || file == copy);
  if (!own) return FramePage(RefusedFileText(file), true);

  int width = 0, height = 0;
  plat::gdi::Status status{};
  if (const std::unique_ptr<plat::gdi::Bitmap> picture = plat::gdi::Bitmap::FromFile(plat::text::ToUtf8(file), status)) {
    width = picture->Width();
    height = picture->Height();
  }
  const CHtmlPageTemplate colours(WidenTemplate(ImagePageTemplate()), PageDisplayColour(0), PageDisplayColour(3),
                                  PageDisplayColour(18));
  // The file stands inside a script string whose value becomes an
  // attribute of the page.
  return FillImagePagePlaceholders(
      colours.Build(L"", L""),
      {{L"%IMG_WIDTH", IntToText(width)},
       {L"%IMG_HEIGHT", IntToText(height)},
       {L"%IMG_FILE", EscapeScriptString(FileUrl(file))},
       {L"%TEXT1", FeatureTitle(*feature, record.identifier.cell.productAndUsage >> 8, record.invisibilityReason)},
       {L"%TEXT2", L""}});
}

std::wstring CHtmlPresentation::AreaPage(const SFeatureNode& record)
{
  if (!m_state) return FramePage(kFilePagesNothing, true);
  const CFeature* feature = FindRecordFeature(record);
  if (feature == nullptr) return FramePage(GoneFeatureText(record), true);
  const SCellIdentifier& key = record.identifier.cell;
  const auto [information, filePart] = InformationAndFile(*m_state, *feature, record, kAreaInform, kAreaTxtdsc);
  const auto [national, nationalFilePart] = InformationAndFile(*m_state, *feature, record, kAreaNinfom, kAreaNtxtds);

  std::wstring body;
  AppendWithSeparator(body, FeatureTitle(*feature, key.productAndUsage >> 8, record.invisibilityReason), kAreaBreak);
  body += RecordButtons(*feature, record, true) + FeatureMoreLink(record);
  AppendWithSeparator(body, AttributeLines(*feature, key), kAreaBreak);
  AppendWithSeparator(body, information, kAreaBreak);
  AppendWithSeparator(body, filePart, kAreaBreak);
  std::wstring nationalText = national;
  AppendWithSeparator(nationalText, nationalFilePart, kAreaBreak);
  AppendWithSeparator(body, nationalText, kAreaRule);
  AppendWithSeparator(body, PictureParagraph(*feature, record), kAreaRule);
  return FramePage(body, true);
}

std::wstring CHtmlPresentation::CtnarePage(const SFeatureNode& record)
{
  env::CContextScope scope(L"Building CTNARE page", FeatureReferenceText(record.identifier), kAreaPagesSource,
                           kBuildingCtnarePageLine);
  return AreaPage(record);
}

std::wstring CHtmlPresentation::ResarePage(const SFeatureNode& record)
{
  env::CContextScope scope(L"Building RESARE page", FeatureReferenceText(record.identifier), kAreaPagesSource,
                           kBuildingResarePageLine);
  return AreaPage(record);
}

void RegisterFeatureFilePages(CHtmlPresentation& presentation)
{
  using EPage = CHtmlPresentation::EPage;
  using SPageRequest = CHtmlPresentation::SPageRequest;
  presentation.SetPageBuilder(EPage::Notes, [](CHtmlPresentation& p, const SPageRequest& request) {
    return request.node ? p.NotesPage(*request.node, request.text) : p.FramePage(kFilePagesNothing, true);
  });
  presentation.SetPageBuilder(EPage::Image, [](CHtmlPresentation& p, const SPageRequest& request) {
    return request.node ? p.ImagePage(*request.node, request.text) : p.FramePage(kFilePagesNothing, true);
  });
  presentation.SetPageBuilder(EPage::CautionArea, [](CHtmlPresentation& p, const SPageRequest& request) {
    return request.node ? p.CtnarePage(*request.node) : p.FramePage(kFilePagesNothing, true);
  });
  presentation.SetPageBuilder(EPage::RestrictedArea, [](CHtmlPresentation& p, const SPageRequest& request) {
    return request.node ? p.ResarePage(*request.node) : p.FramePage(kFilePagesNothing, true);
  });
}

}  // namespace s57
