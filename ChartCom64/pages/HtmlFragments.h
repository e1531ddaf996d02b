// The fixed texts every feature page is made from (the page frame with its
// style sheet and button scripts, the image page, the moon picture) and the
// small builders all page and paragraph builders share: the click buttons
// and links that carry the link commands, the two joins of text pieces, and
// short texts for visibility, scale, corrections and dates.
//
// Link and button texts are markup: a builder escapes any chart or file text
// (EscapeHtml) before it becomes one. Commands are escaped here, for the
// attribute they stand in and, inside a script call, for its string first.
#pragma once

#include <pvc/DateTime.h>
#include <pvc/NoticesToMarinersNumber.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pvcui {
class CDateTimeFormatterDB;
}

namespace s57 {

// A built-in resource: its bytes (no terminator counted).
struct SPageResource {
  const unsigned char* data = nullptr;
  size_t size = 0;
};

// The frame of every page but the image page: ASCII text with the six
// colour placeholders, the title "Features at Point" and an empty body.
SPageResource PageFrameTemplate();
// The image page with its placeholders %IMG_WIDTH, %IMG_HEIGHT, %IMG_FILE,
// %TEXT1, %TEXT2 and the colour placeholders.
SPageResource ImagePageTemplate();
// A Windows bitmap file of 100 x 100 pixels at 8 bits with a palette of 256
// colours: the full moon disc on black (11078 bytes).
SPageResource MoonPictureBitmap();
// A resource's ASCII bytes as a text.
std::wstring WidenTemplate(const SPageResource& resource);

// A text made safe inside a single- or double-quoted script string: the
// backslash, both quotes, "<", ">", "&" and control characters become
// escapes, so neither the string nor the element can be left.
std::wstring EscapeScriptString(const std::wstring& text);

// A button that navigates to "clickevent:" + command; caption and command
// are escaped (the command for the script string, then for the attribute).
std::wstring ClickButtonHtml(const std::wstring& caption, const std::wstring& command);
// "<a href='clickevent:" + escaped command + "'>" + text + "</a>"; empty
// when the text is empty.
std::wstring ClickEventLink(const std::wstring& text, const std::wstring& command);
// The link "attr:<code>,<product>" over the text, its blanks made "&nbsp;".
std::wstring AttributeLink(const std::wstring& text, int attributeCode, int productCode);
// The same with "objclass:".
std::wstring ObjectClassLink(const std::wstring& text, int objectClassCode, int productCode);

// Joins the piece with one separator between, none added where the text
// already ends with it or the piece begins with it.
void AppendWithSeparator(std::wstring& text, const std::wstring& piece, const std::wstring& separator);
// Joins the piece with exactly two separators between, counting those
// already at the end of the text and at the start of the piece.
void AppendWithDoubleSeparator(std::wstring& text, const std::wstring& piece, const std::wstring& separator);

// "<b>" + text + "</b>"; empty for an empty text.
std::wstring BoldText(const std::wstring& text);
// A labelled block of plain text (both escaped here): the bold label and
// ":", then one paragraph per line of the text (split at LF, the piece
// after the last LF too, CR kept): "<p class='IndentedCompact'>" for a line
// that begins with a TAB (dropped), else "<p class='Indented'>", its TABs
// and runs of blanks non-breaking. Empty for an empty text.
std::wstring IndentedTextBlock(const std::wstring& label, const std::wstring& text);

// 0 "", 1 "viewing group is hidden", 2 "hidden at this scale", 3 "no
// symbology", 4 "not drawn", else "???".
std::wstring InvisibilityReasonText(int32_t reason);
// 0 "", 1 "Unscaled", else "1:" and the scale in the user's number format.
std::wstring CompilationScaleText(uint32_t scale);
// The notice number ("%05i of %04i") when its number is not 0, with
// " (" + the date in UTC + ")" when the date is set; else "".
std::wstring CorrectedToText(const pvc::CNoticesToMarinersNumber& notice, const pvc::CDateTime& date,
                             pvcui::CDateTimeFormatterDB& formats);
// The date (date style 1, no time) in UTC or in the set's own zone; "" for
// a null date.
std::wstring DateCellText(const pvc::CDateTime& date, pvcui::CDateTimeFormatterDB& formats, bool utc);
// Code unit by code unit; a beginning orders first.
bool OrdinalTextLess(const std::wstring& a, const std::wstring& b);

}  // namespace s57
