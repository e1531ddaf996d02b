// Finding a feature's text and picture files, the excerpt of a notes file,
// and the notes and picture paragraphs that end a feature's description.
#include "pages/FeatureFiles.h"

#include "pages/HtmlFragments.h"
#include "pages/NodeArgument.h"
#include "pages/OpenFeatureFile.h"
#include "pages/PageText.h"
#include "senc/SencIteratorLookup.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <qvx/HtmlText.h>
#include <s57/model/Feature.h>

#include <plat/Text.h>
#include <plat/gdi/Bitmap.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace s57 {

namespace {

// These S-57 attribute codes are used in pairs by NotesParagraph: 102 holds text and 158 names its
// file, and 300 and 304 do the same for the national language. 120 names the picture.
constexpr uint16_t kFilesInform = 102;
constexpr uint16_t kFilesPicrep = 120;
constexpr uint16_t kFilesTxtdsc = 158;
constexpr uint16_t kFilesNinfom = 300;
constexpr uint16_t kFilesNtxtds = 304;
constexpr wchar_t kFilesBreak[] = L"<br />";
constexpr wchar_t kFilesWhiteSpace[] = L"\r\n\t ";
// How much of a notes file its excerpt shows.
constexpr size_t kExcerptLines = 3;
// Counted on the rebuilt text, so the newline that ends each kept line uses up one of the 240.
constexpr size_t kExcerptLongest = 240;
// The cut back to a word end stops here: one unbroken word of 300 characters is shown as its first
// 80.
constexpr size_t kExcerptShortest = 80;
// Pictures wider than this are shown at this width, linked to their page.
constexpr int kInlinePictureWidth = 200;
constexpr int kConvertedPictureQuality = 90;

// Strips the given characters from both ends, never from the middle. Text made up of nothing else
// gives an empty result, and once that case is gone find_last_not_of must find something.
std::wstring TrimFileText(const std::wstring& text, const wchar_t* characters)
{
  const size_t first = text.find_first_not_of(characters);
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

// The extension of the path's last component, lower-cased, dot included.
std::wstring FileExtensionLower(const std::wstring& path)
{
  const size_t slash = path.find_last_of(L"/\\");
  const size_t dot = path.rfind(L'.');
  // A dot before the last slash belongs to a folder name: "/data/V1.2/NOTES" has no extension,
  // although rfind finds a dot.
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
  return plat::text::ToLower(path.substr(dot));
}

// Pictures a page shows as they are.
bool IsBrowserReadyPicture(const std::wstring& path)
{
  // The choice rests on the name alone. Whatever is not listed, such as ".tif", goes through the
  // JPEG conversion in PictureParagraph.
  const std::wstring extension = FileExtensionLower(path);
  return extension == L".bmp" || extension == L".jpg" || extension == L".jpeg" || extension == L".gif";
}

std::wstring AuxiliaryFolderText(const CSencState& state, const SCellIdentifier& cell)
{
  env::CContextTrail& trail = env::ThreadContextTrail();
  // The trail outlives this call, so its length is noted here and the handler can drop the entries
  // that a failed call left behind. Otherwise they would stay on the thread's trail after the
  // exception had been dealt with.
  const size_t mark = trail.size();
  try {
    return AuxiliaryFolderOfCell(state, cell).AsString();
  } catch (const env::CExceptionBase&) {
    // A cell name that may not name a folder has no files.
    if (trail.size() > mark) trail.resize(mark);
    return {};
  }
}

// The entry of the folder whose name equals the name ignoring case, the
// first in code-unit order; empty when there is none.
std::wstring EntryIgnoringCase(const std::wstring& folder, const std::wstring& name)
{
  const std::wstring wanted = plat::text::ToLower(name);
  std::wstring found;
  std::error_code error;
  // The error_code forms are used so that a missing or unreadable folder ends the loop instead of
  // throwing; the result is then simply empty.
  for (std::filesystem::directory_iterator it(plat::text::ToUtf8(folder), error), end; !error && it != end;
       it.increment(error)) {
    const std::wstring entry = plat::text::FromUtf8(it->path().filename().string());
    // The folder is listed in no fixed order, so the whole of it is read and the smallest match
    // kept. With "Note.TXT" and "NOTE.TXT" present, "note.txt" gives "NOTE.TXT", whichever comes
    // first in the listing.
    if (plat::text::ToLower(entry) == wanted && (found.empty() || entry < found)) found = entry;
  }
  return found;
}

// An excerpt's text, and whether anything was left out.
struct SExcerpt {
  std::wstring text;
  // Decides whether TextFileExcerpt adds the points and the "more" link.
  bool cut = false;
};

// Steps of the excerpt on the file's plain text: at most three lines and
// 240 characters, ends trimmed.
SExcerpt ExcerptOfText(const std::wstring& whole)
{
  SExcerpt excerpt;
  // Trimming the whole text first means that blank lines at the end of a file are not taken for
  // text left out.
  const std::wstring text = TrimFileText(whole, kFilesWhiteSpace);
  if (text.empty()) return excerpt;
  // The last element is the line being built. A blank line leaves it empty and it is used again,
  // so blank lines take none of the three places.
  std::vector<std::wstring> lines(1);
  for (const wchar_t c : text) {
    if (c == L'\t') {
      lines.back() += L' ';
    } else if (c == L'\n') {
      lines.back() = TrimFileText(lines.back(), kFilesWhiteSpace);
      if (!lines.back().empty()) {
        lines.emplace_back();
        // A fourth element exists only once a third filled line has ended with a newline. As the
        // text was trimmed, something visible must follow, so cut is right here; a file of exactly
        // three lines never reaches this.
        if (lines.size() > kExcerptLines) {
          excerpt.cut = true;
          break;
        }
      }
    } else if (c != L'\r') {
      lines.back() += c;
    }
  }
  // Removes the empty fourth element that was opened just before the loop was left.
  if (lines.back().empty()) lines.pop_back();
  std::wstring rebuilt;
  for (const std::wstring& line : lines) rebuilt += line + L"\n";
  if (rebuilt.size() > kExcerptLongest) {
    rebuilt.resize(kExcerptLongest);
    while (rebuilt.size() > kExcerptShortest && rebuilt.back() != L' ' && rebuilt.back() != L'\n') rebuilt.pop_back();
    excerpt.cut = true;
  }
  // The cut may have stopped at a blank or newline, which is still at the end and goes here.
  excerpt.text = TrimFileText(rebuilt, L" \n");
  // TextFileExcerpt puts "..." after a cut text, so its own closing points go first: "Keep clear."
  // becomes "Keep clear..." and not four points.
  if (excerpt.cut) excerpt.text = TrimFileText(excerpt.text, L" .");
  return excerpt;
}

// A chart text as page markup, its line breaks kept.
std::wstring ChartTextMarkup(const std::wstring& text) { return PlainTextToHtml(EscapeHtml(text)); }

}  // namespace

std::string RealPathInsideFolder(const std::wstring& folder, const std::wstring& path)
{
  std::error_code error;
  // canonical resolves links and ".." and fails for a path that does not exist, so both sides are
  // compared as real locations.
  const std::filesystem::path realFolder = std::filesystem::canonical(plat::text::ToUtf8(folder), error);
  if (error) return {};
  const std::filesystem::path real = std::filesystem::canonical(plat::text::ToUtf8(path), error);
  if (error || !std::filesystem::is_regular_file(real, error) || error) return {};
  // Inside: the folder's components are the first of the file's, and more follow.
  const auto [folderEnd, realAt] = std::mismatch(realFolder.begin(), realFolder.end(), real.begin(), real.end());
  // The first test fails when the folder's components were not all matched, the second when the
  // path is the folder itself.
  if (folderEnd != realFolder.end() || realAt == real.end()) return {};
  return real.string();
}

std::wstring FeatureAuxiliaryFile(const CSencState& state, const SCellIdentifier& cell, const std::wstring& name)
{
  // The name is appended to the folder's text below, so one that could lead elsewhere is refused
  // before the disk is touched. A zero character is refused too, because system calls end a path
  // there. An absent attribute arrives as an empty name and stops here as well.
  if (name.empty() || name == L"." || name == L".." || name.find_first_of(L"/\\:") != std::wstring::npos ||
      name.find(L'\0') != std::wstring::npos)
    return {};
  const std::wstring folder = AuxiliaryFolderText(state, cell);
  if (folder.empty()) return {};
  // No separator is added, so the folder's text has to end in one.
  std::wstring path = folder + name;
  if (!file::CFileName(path).Exists()) {
    const std::wstring entry = EntryIgnoringCase(folder, name);
    if (entry.empty()) return {};
    path = folder + entry;
    if (!file::CFileName(path).Exists()) return {};
  }
  // The real path serves only as the test. Callers get the path as spelled in the auxiliary
  // folder, which their links and messages then carry.
  return RealPathInsideFolder(folder, path).empty() ? std::wstring() : path;
}

std::wstring FeatureTextFilePath(const CSencState& state, const CFeature& feature,
                                 const CHtmlPresentation::SFeatureNode& record, uint16_t attributeCode)
{
  return FeatureAuxiliaryFile(state, record.identifier.cell, FeatureFileName(feature, attributeCode));
}

std::wstring FeaturePicturePath(const CSencState& state, const CFeature& feature,
                                const CHtmlPresentation::SFeatureNode& record)
{
  return FeatureAuxiliaryFile(state, record.identifier.cell, FeatureFileName(feature, kFilesPicrep));
}

bool IsHtmlFile(const std::wstring& path)
{
  const std::wstring extension = FileExtensionLower(path);
  return extension == L".htm" || extension == L".html";
}

bool IsPlainTextFile(const std::wstring& path) { return FileExtensionLower(path) == L".txt"; }

std::wstring GetTextAttribute(const CFeature& feature, uint16_t attributeCode)
{
  std::wstring value;
  // An absent attribute and an empty one look the same to callers.
  return feature.FindAttribute(attributeCode, value) ? value : std::wstring();
}

std::wstring NotesFileText(const std::wstring& path)
{
  const std::wstring text = ReadTextFile(path);
  return IsHtmlFile(path) ? HtmlToPlainText(text) : text;
}

std::wstring TextFileExcerpt(const std::wstring& path, const std::wstring& moreCommand, std::wstring* plain)
{
  const std::wstring text = ReadTextFile(path);
  SExcerpt excerpt;
  if (IsHtmlFile(path)) {
    // A title replaces the excerpt altogether and brings no "more" link. One that is only white
    // space counts as none, and the body text is used.
    excerpt.text = TrimFileText(PageTitle(text), kFilesWhiteSpace);
    if (!excerpt.text.empty()) {
      if (plain != nullptr) *plain = excerpt.text;
      return EscapeHtml(excerpt.text);
    }
    excerpt = ExcerptOfText(HtmlToPlainText(text));
  } else {
    excerpt = ExcerptOfText(text);
  }
  if (plain != nullptr) *plain = excerpt.text;
  // Escaping must come before the line breaks and the link are put in, or their own tags would be
  // shown as text.
  std::wstring markup = EscapeHtml(excerpt.text);
  plat::text::ReplaceAll(markup, L"\n", kFilesBreak);
  if (excerpt.cut) markup += L"...&nbsp;&nbsp;" + ClickEventLink(L"more", moreCommand);
  return markup;
}

std::wstring CHtmlPresentation::PictureParagraph(const CFeature& feature, const SFeatureNode& record)
{
  if (!m_state) return {};
  const std::wstring path = FeaturePicturePath(*m_state, feature, record);
  if (path.empty()) return {};
  plat::gdi::Status status{};
  std::unique_ptr<plat::gdi::Bitmap> picture = plat::gdi::Bitmap::FromFile(plat::text::ToUtf8(path), status);
  // The picture pointer decides, not the status. A picture of height 0 is treated like one that
  // could not be read.
  if (!picture || picture->Height() == 0) {
    // A file no page can show is offered to the desktop when it may open it.
    if (!IsOpenableDocument(path)) return {};
    return AttributeLink(L"Image", kFilesPicrep, record.identifier.cell.productAndUsage >> 8) + L" : " +
           ClickEventLink(L"view", L"shellexecute:" + NodeArgument(record, path));
  }
  // Taken now because the picture is released before the markup is built. A width of 500 is shown
  // at 200 with a link to the image page; a width of 200 is shown as it is, without one.
  const bool reduced = picture->Width() > kInlinePictureWidth;
  std::wstring source = path;
  if (!IsBrowserReadyPicture(path)) {
    // An earlier conversion is used again if there is one. Otherwise the picture is saved as a
    // JPEG, which needs the temporary folder; without that the paragraph stays empty.
    source = CachedFeatureImage(0, record);
    if (source.empty()) {
      if (m_temporaryFolder.IsEmpty()) return {};
      source = FeatureImageFile(0, record);
      // A copy that cannot be written leaves the page naming the file.
      picture->SaveJpeg(plat::text::ToUtf8(source), kConvertedPictureQuality);
    }
  }
  picture.reset();
  std::wstring element = L"<img src='" + EscapeHtml(FileUrl(source)) + L"'" +
                         (reduced ? L" width=" + std::to_wstring(kInlinePictureWidth) : std::wstring()) + L">";
  if (reduced) element = ClickEventLink(element, L"image:" + NodeArgument(record, source));
  return element;
}

std::wstring CHtmlPresentation::NotesParagraph(const CFeature& feature, const SFeatureNode& record) const
{
  std::wstring text;
  const struct {
    uint16_t information;
    uint16_t file;
    const wchar_t* label;
  } kinds[] = {{kFilesInform, kFilesTxtdsc, L"Notes"}, {kFilesNinfom, kFilesNtxtds, L"Notes (national language)"}};
  for (const auto& kind : kinds) {
    std::wstring information = GetTextAttribute(feature, kind.information);
    std::wstring excerpt;
    // Without a state no file can be looked up, but the attribute's own text is still shown.
    const std::wstring path = m_state ? FeatureTextFilePath(*m_state, feature, record, kind.file) : std::wstring();
    if (!path.empty() && (IsHtmlFile(path) || IsPlainTextFile(path))) {
      // Receives the excerpt before escaping, since the attribute's text it is compared with is
      // not escaped either.
      std::wstring plain;
      excerpt = TextFileExcerpt(path, L"notes:" + NodeArgument(record, path), &plain);
      // The file repeats it.
      if (StartsWithTrimmed(information, plain)) information.clear();
    } else if (!path.empty() && IsOpenableDocument(path)) {
      excerpt = ClickEventLink(kind.label, L"shellexecute:" + NodeArgument(record, path));
    }
    // Only the attribute's text is escaped here; the excerpt is already markup, and a second
    // escaping would show its tags.
    AppendWithSeparator(text, ChartTextMarkup(TrimFileText(information, kFilesWhiteSpace)), kFilesBreak);
    AppendWithSeparator(text, excerpt, kFilesBreak);
  }
  return text;
}

}  // namespace s57
