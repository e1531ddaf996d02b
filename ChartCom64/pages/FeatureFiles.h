// The text and picture files a feature names (TXTDSC, NTXTDS, PICREP) as the
// pages find and show them. The files come with the chart data into the
// cell's auxiliary folder, so a page only ever serves a file that the
// record's own feature names there, found by its plain name (exact spelling
// first, then ignoring case, as the importer stored it), whose real path
// (links followed) stays inside that folder. A file's text never becomes
// markup: plain text and the text of an HTML file alike are escaped first.
#pragma once

#include "pages/HtmlPresentation.h"

#include <cstdint>
#include <string>

namespace s57 {

class CFeature;
class CSencState;

// The path of the existing regular file of that plain name in the cell's
// auxiliary folder: the name as given, else the one entry whose name equals
// it ignoring case (the first in code-unit order when several do); empty
// when there is none, the name is no plain file name, the cell name may not
// name a folder, or the file's real path lies outside the folder.
std::wstring FeatureAuxiliaryFile(const CSencState& state, const SCellIdentifier& cell, const std::wstring& name);

// The real path (UTF-8) of the path when it is a regular file inside the
// folder once links are followed on both; else empty.
std::string RealPathInsideFolder(const std::wstring& folder, const std::wstring& path);

// The full path of the existing file that the record's TXTDSC (158) or
// NTXTDS (304) names (".txt" added to a name without a "."); empty when the
// attribute is absent or empty, the value has a folder part ("/", "\", ":")
// or is "..", or no such file is there.
std::wstring FeatureTextFilePath(const CSencState& state, const CFeature& feature,
                                 const CHtmlPresentation::SFeatureNode& record, uint16_t attributeCode);
// The same for the picture PICREP (120) names, taken as it is.
std::wstring FeaturePicturePath(const CSencState& state, const CFeature& feature,
                                const CHtmlPresentation::SFeatureNode& record);

// ".htm" or ".html", in any letter case.
bool IsHtmlFile(const std::wstring& path);
// ".txt", in any letter case.
bool IsPlainTextFile(const std::wstring& path);

// The attribute's text, or empty when the feature does not have it.
std::wstring GetTextAttribute(const CFeature& feature, uint16_t attributeCode);

// The text a notes file shows: an HTML file's text without its tags, a
// plain file's text as read (ReadTextFile's failure text when it cannot be
// read). Never markup.
std::wstring NotesFileText(const std::wstring& path);

// The beginning of a notes file as page markup. An HTML file with a title
// gives the title alone. Otherwise the first three lines (blank lines
// skipped, each trimmed), at most 240 characters cut back to the last blank
// or line end (not below 80), joined with "<br />"; when anything was left
// out, "...&nbsp;&nbsp;" and the link "more" to the command follow. The
// text is escaped. plain, when given, receives the excerpt's text before it
// became markup (without the "more" link).
std::wstring TextFileExcerpt(const std::wstring& path, const std::wstring& moreCommand, std::wstring* plain = nullptr);

// Registers the builders of the notes, image, caution area and restricted
// area pages with the presentation.
void RegisterFeatureFilePages(CHtmlPresentation& presentation);

}  // namespace s57
