/*
 * Builds the fixed page texts and the small pieces of markup that pages are put together from. The
 * templates and the moon bitmap are made on first use and handed out as views of static bytes,
 * which WidenTemplate can turn into wide text. Links and buttons wrap a command in a "clickevent:"
 * address, so a click arrives as a navigation. Link texts and joined pieces are taken as markup
 * already, while commands, button captions and text blocks are escaped here.
 */
#include "pages/HtmlFragments.h"

#include <pvc/TimeZone.h>
#include <pvcui/DateTimeFormatter.h>
#include <qvx/HtmlText.h>
#include <qvx/LocaleNumberFormat.h>

#include <plat/Text.h>

#include <array>
#include <cmath>
#include <cstring>
#include <cwchar>

namespace s57 {

namespace {

// The frame of every page. The body stays empty here: the page wrapper puts
// the page's body into it. BASE is a void element: it has no end tag.
constexpr char kPageFrameTemplateText[] = R"(<html>
<head>
	<meta http-equiv=content-type content="text/html; charset=UTF-8">
	<title>Features at Point</title>
	<style type="text/css">
		.IndentedItalic { padding-left:20px; font-style:italic; }
		.Indented { padding-left:20px; }
		.IndentedCompact { padding-left:60px; padding-bottom:0px; padding-top:0px; margin-top:0px; margin-bottom:0px; }
		.HighlightButtonRaisedFmt { font-size:8 pt; border-Left:1px solid buttonhighlight; border-Right:1px solid buttonshadow; border-Top:1px solid buttonhighlight; border-Bottom:1px solid buttonshadow; padding:1px; }
		.HighlightButtonPressedFmt { font-size:8 pt; border-Left:1px solid buttonshadow; border-Right:1px solid buttonhighlight; border-Top:1px solid buttonshadow; border-Bottom:1px solid buttonhighlight; padding-Top:2px; padding-Left:2px; padding-Bottom:0px; padding-Right:0px; }
		.ClickButtonFmt { font-size:8 pt; border-Left:1px solid buttonhighlight; border-Right:1px solid buttonshadow; border-Top:1px solid buttonhighlight; border-Bottom:1px solid buttonshadow; padding:1px; }
		body { color:*text_colour; background:*background_colour; font-family:arial; font-size:x-small; }
		h1,h2,h3,h4,h5,h6,th,tr,td { font-family:arial; font-size:x-small; }
		table { border-collapse: collapse; empty-cells: show; }
		th { border-width: 0px 0px 0px 0px; font-weight:bold; }
		.Large { font-size:small; }
		.Border th, .Border td { border-width: 1px 1px 1px 1px; padding: 3px 3px 3px 3px; border-style: inset inset inset inset; border-color: gray gray gray gray; }
		.Border th { text-align: center; }
		.Vertical th { text-align: right; }
		.Vertical td { text-align: left; }
		a { color:*link_colour; font-family:arial; }
		a:visited { color:*visited_link_colour; }
		a:active { color:*active_link_colour; }
		a:hover { color:*hover_link_colour; }
		.labelcolumn { text-align: center; }
		.textcolumn { text-align: left; }
		.numericcolumn { text-align: right; }
		.WhenThisWeek { color:Red; }
		.WhenLastWeek { color:Purple; }
		.WhenTwoWeeksAgo { color:Blue; }
	</style>
	<BASE>
	<script>
		function MakeRaised(btn) { btn.className = "HighlightButtonRaisedFmt"; }
		function MakePressed(btn) { btn.className = "HighlightButtonPressedFmt"; }
		function RaiseAll(btnExcept) {
			var all = document.body.getElementsByTagName("*");
			for (var i = 0; i < all.length; i++)
				if (all[i] != btnExcept && all[i].className == "HighlightButtonPressedFmt")
					MakeRaised(all[i]);
		}
		function PressButton(btn, navAddr) {
			RaiseAll(btn);
			if (btn.className == "HighlightButtonRaisedFmt") {
				MakePressed(btn);
				window.location.href = "clickevent:highlight:" + navAddr;
			} else {
				MakeRaised(btn);
				window.location.href = "clickevent:unhighlight:" + navAddr;
			}
		}
		function ClickButton(btn, event) { window.location.href = "clickevent:" + event; }
	</script>
</head>
<body></body>
</html>
)";

// ResizeImage draws the image at full size or fitted into 95 percent of the window's width and its
// height less 10. In a window of 1000 by 600, an image of 1900 by 1600 first gets width 950 and
// height 800; as 800 exceeds 590, the height becomes 590 and the width about 701. If one side
// alone is too large, just that side is set and the browser keeps the proportions. %IMG_WIDTH and
// %IMG_HEIGHT must be replaced by numbers, or the script does not parse.
constexpr char kImagePageTemplateText[] = R"(<html>
<HEAD>
	<meta http-equiv=content-type content="text/html; charset=UTF-8">
	<title></title>
	<style type="text/css">
		body { color:*text_colour; background:*background_colour; }
		a { color:*link_colour; }
		a:visited { color:*visited_link_colour; }
		a:active { color:*active_link_colour; }
		a:hover { color:*hover_link_colour; }
	</style>
	<script language="JavaScript">
		function ResizeImage(bFullSize) {
			var winWidth = document.body.clientWidth * 0.95;
			var winHeight = document.body.clientHeight - 10;
			var imgWidth = %IMG_WIDTH;
			var imgHeight = %IMG_HEIGHT;
			var drawWidth = 0;
			var drawHeight = 0;
			if (!bFullSize && !(winWidth >= imgWidth && winHeight >= imgHeight)) {
				if (winWidth >= imgWidth) {
					drawHeight = winHeight;
				} else if (winHeight >= imgHeight) {
					drawWidth = winWidth;
				} else {
					drawWidth = winWidth;
					drawHeight = imgHeight / (imgWidth / winWidth);
					if (drawHeight > winHeight) {
						drawHeight = winHeight;
						drawWidth = imgWidth / (imgHeight / winHeight);
					}
				}
			}
			var html = "<img src=" + '"' + "%IMG_FILE" + '"';
			if (drawWidth > 0) html += " width=" + drawWidth;
			if (drawHeight > 0) html += " height=" + drawHeight;
			html += ">";
			document.getElementById("DispImage").innerHTML = html;
			if (bFullSize)
				document.getElementById("SizeLink").innerHTML = "Click <a href=javascript:ResizeImage(false);>here</a> to resize image";
			else
				document.getElementById("SizeLink").innerHTML = "Click <a href=javascript:ResizeImage(true);>here</a> to view image full size";
			window.location.href = "clickevent:manualresize:" + (!bFullSize);
		}
	</script>
</HEAD>
<body>
%TEXT1<br />
<span id=SizeLink>resize stuff</span>
<br \>
<span id=DispImage>image to display</span>
<script language="JavaScript">ResizeImage(false);</script>
<br />
%TEXT2
</body>
</html>
)";

// Text resources with CR LF line ends, as the templates are handed out.
std::vector<unsigned char> TemplateWithCrLf(const char* text)
{
  std::vector<unsigned char> bytes;
  for (const char* c = text; *c != '\0'; ++c) {
    // The raw strings hold bare LF line ends, so a CR goes in front of each. A template with CRs
    // of its own would get them twice.
    if (*c == '\n') bytes.push_back('\r');
    bytes.push_back(static_cast<unsigned char>(*c));
  }
  return bytes;
}

void PutMoonLe(std::vector<unsigned char>& out, size_t at, uint32_t value, int bytes)
{
  // Lowest byte first: 11078 is 0x2B46 and is stored as 46 2B 00 00. The bytes must already exist
  // in out, as nothing here makes it longer.
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// The full moon: a grey disc, brighter towards its centre, with darker
// seas, on black.
std::vector<unsigned char> MakeMoonBitmap()
{
  constexpr int kSide = 100;
  // File header, info header and 256 palette entries of four bytes: 14 + 40 + 1024 = 1078, the
  // offset of the first pixel.
  constexpr size_t kPixels = 14 + 40 + 256 * 4;
  // The zero fill matters: header fields not set below must be 0, and pixels outside the disc keep
  // index 0, which is black. Rows of 100 bytes are a multiple of four, so they need no padding.
  std::vector<unsigned char> bmp(kPixels + kSide * kSide, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  PutMoonLe(bmp, 2, static_cast<uint32_t>(bmp.size()), 4);
  PutMoonLe(bmp, 10, static_cast<uint32_t>(kPixels), 4);
  PutMoonLe(bmp, 14, 40, 4);
  PutMoonLe(bmp, 18, kSide, 4);
  // A positive height means that the rows run from the bottom up, so row 0 below is the lowest
  // line of the picture.
  PutMoonLe(bmp, 22, kSide, 4);
  PutMoonLe(bmp, 26, 1, 2);
  PutMoonLe(bmp, 28, 8, 2);
  PutMoonLe(bmp, 34, kSide * kSide, 4);
  PutMoonLe(bmp, 38, 3780, 4);
  PutMoonLe(bmp, 42, 3780, 4);
  PutMoonLe(bmp, 46, 256, 4);
  // Entry i is the grey of brightness i, so the pixel loop can store a brightness directly as its
  // palette index.
  for (int i = 0; i < 256; ++i) {
    const size_t at = 54 + 4 * static_cast<size_t>(i);
    bmp[at] = bmp[at + 1] = bmp[at + 2] = static_cast<unsigned char>(i);
  }
  struct SMoonSea {
    double x, y, r;
  };
  constexpr SMoonSea kSeas[] = {{38, 62, 11}, {60, 66, 9}, {58, 44, 8}, {36, 38, 7}, {68, 30, 6}};
  for (int row = 0; row < kSide; ++row)
    for (int col = 0; col < kSide; ++col) {
      const double dx = (col + 0.5 - 50) / 47, dy = (row + 0.5 - 50) / 47;
      const double rr = dx * dx + dy * dy;
      // Leaves the background alone and keeps the root below from getting a negative argument.
      if (rr > 1) continue;
      // Brightness runs from about 150 at the rim to nearly 240 in the middle. The seas do not
      // overlap, so a pixel loses 55 at most once and the level stays between 95 and 240, inside a
      // byte.
      double level = 150 + 90 * std::sqrt(1 - rr);
      for (const SMoonSea& sea : kSeas)
        if (std::hypot(col - sea.x, row - sea.y) < sea.r) level -= 55;
      bmp[kPixels + static_cast<size_t>(row) * kSide + col] = static_cast<unsigned char>(level);
    }
  return bmp;
}

SPageResource PageResourceOf(const std::vector<unsigned char>& bytes) { return {bytes.data(), bytes.size()}; }

std::wstring PageDateText(const pvc::CDateTime& date, pvcui::CDateTimeFormatterDB& formats, bool utc)
{
  std::wstring text;
  const pvc::CTimeZone& zone = utc ? pvc::CTimeZone::Utc() : formats.TimeZone();
  formats.Formatter(1, 0, zone, formats.Locale(), formats.DaylightMode())->Format(text, date);
  return text;
}

// How many separators (up to two) end the text, or begin it.
int JoinSeparatorsAtEnd(const std::wstring& text, const std::wstring& separator)
{
  const size_t n = separator.size();
  // The length test comes before the subtraction, which would wrap round for a shorter text. An
  // empty separator counts as absent, as it would otherwise match everywhere.
  if (n == 0 || text.size() < n || text.compare(text.size() - n, n, separator) != 0) return 0;
  if (text.size() >= 2 * n && text.compare(text.size() - 2 * n, n, separator) == 0) return 2;
  return 1;
}

int JoinSeparatorsAtStart(const std::wstring& text, const std::wstring& separator)
{
  const size_t n = separator.size();
  if (n == 0 || text.compare(0, n, separator) != 0) return 0;
  if (text.size() >= 2 * n && text.compare(n, n, separator) == 0) return 2;
  return 1;
}

}  // namespace

SPageResource PageFrameTemplate()
{
  // Built at the first call and kept until the program ends. The returned resource points into
  // this vector without owning it, so it must not be freed. The same holds for the two functions
  // below.
  static const std::vector<unsigned char> bytes = TemplateWithCrLf(kPageFrameTemplateText);
  return PageResourceOf(bytes);
}

SPageResource ImagePageTemplate()
{
  static const std::vector<unsigned char> bytes = TemplateWithCrLf(kImagePageTemplateText);
  return PageResourceOf(bytes);
}

SPageResource MoonPictureBitmap()
{
  static const std::vector<unsigned char> bytes = MakeMoonBitmap();
  return PageResourceOf(bytes);
}

std::wstring WidenTemplate(const SPageResource& resource)
{
  // Widens byte by byte without decoding, so it is right for ASCII and would break UTF-8
  // sequences.
  return std::wstring(resource.data, resource.data + resource.size);
}

std::wstring EscapeScriptString(const std::wstring& text)
{
  std::wstring out;
  out.reserve(text.size());
  for (const wchar_t c : text) {
    if (c == L'\\' || c == L'\'' || c == L'"' || c == L'<' || c == L'>' || c == L'&' || c < 0x20 || c == 0x7F ||
        c == 0x2028 || c == 0x2029) {
      // Room for six characters and the terminator. The highest code that gets here is 0x2029, so
      // four digits are enough.
      wchar_t buffer[8];
      std::swprintf(buffer, 8, L"\\u%04x", static_cast<unsigned>(c));
      out += buffer;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::wstring ClickButtonHtml(const std::wstring& caption, const std::wstring& command)
{
  // The browser undoes the attribute escaping first and then reads the script string, so the
  // escapes are applied in the opposite order.
  return L"<INPUT type='button' class=ClickButtonFmt value='" + EscapeHtml(caption) +
         L"' onclick=\"javascript:ClickButton(this,'" + EscapeHtml(EscapeScriptString(command)) + L"');\">";
}

std::wstring ClickEventLink(const std::wstring& text, const std::wstring& command)
{
  if (text.empty()) return {};
  return L"<a href='clickevent:" + EscapeHtml(command) + L"'>" + text + L"</a>";
}

std::wstring AttributeLink(const std::wstring& text, int attributeCode, int productCode)
{
  std::wstring label = text;
  // Blanks inside a tag would be replaced too, so the text should hold no tags with attributes.
  // The command for attribute 185 of product 1 is "attr:185,1".
  plat::text::ReplaceAll(label, L" ", L"&nbsp;");
  return ClickEventLink(label, L"attr:" + std::to_wstring(attributeCode) + L"," + std::to_wstring(productCode));
}

std::wstring ObjectClassLink(const std::wstring& text, int objectClassCode, int productCode)
{
  std::wstring label = text;
  plat::text::ReplaceAll(label, L" ", L"&nbsp;");
  return ClickEventLink(label,
                        L"objclass:" + std::to_wstring(objectClassCode) + L"," + std::to_wstring(productCode));
}

void AppendWithSeparator(std::wstring& text, const std::wstring& piece, const std::wstring& separator)
{
  if (piece.empty()) return;
  if (text.empty()) {
    text = piece;
    return;
  }
  // Separators already present on both sides are left as they are: "a-" and "-b" joined with "-"
  // give "a--b".
  if (JoinSeparatorsAtEnd(text, separator) == 0 && JoinSeparatorsAtStart(piece, separator) == 0) text += separator;
  text += piece;
}

void AppendWithDoubleSeparator(std::wstring& text, const std::wstring& piece, const std::wstring& separator)
{
  if (piece.empty()) return;
  if (text.empty()) {
    text = piece;
    return;
  }
  const int present = JoinSeparatorsAtEnd(text, separator) + JoinSeparatorsAtStart(piece, separator);
  // With "-" as separator, "a--" and "-b" count 3, so one is cut from the piece and the result is
  // "a--b". A count of 3 means that the piece begins with at least one separator, and 4 that it
  // begins with two, so the cuts never reach into its text.
  switch (present) {
  case 0: text += separator + separator + piece; break;
  case 1: text += separator + piece; break;
  case 2: text += piece; break;
  case 3: text += piece.substr(separator.size()); break;
  default: text += piece.substr(2 * separator.size()); break;
  }
}

std::wstring BoldText(const std::wstring& text) { return text.empty() ? text : L"<b>" + text + L"</b>"; }

std::wstring IndentedTextBlock(const std::wstring& label, const std::wstring& text)
{
  if (text.empty()) return {};
  std::wstring block = BoldText(EscapeHtml(label) + L":");
  for (size_t start = 0;;) {
    const size_t end = text.find(L'\n', start);
    std::wstring part = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    const bool compact = !part.empty() && part.front() == L'\t';
    if (compact) part.erase(0, 1);
    // Escaping comes before the non-breaking blanks are put in, because their ampersands would
    // otherwise be escaped as well.
    part = EscapeHtml(part);
    // A TAB holds four places, a run of blanks all of its own; a single
    // blank still lets the line wrap.
    std::wstring spaced;
    // The blank in "a b" stays, while two blanks in a row both become non-breaking, because the
    // test looks at the neighbours on either side.
    for (size_t i = 0; i < part.size(); ++i) {
      if (part[i] == L'\t') {
        spaced += L"&nbsp;&nbsp;&nbsp;&nbsp;";
      } else if (part[i] == L' ' && ((i + 1 < part.size() && part[i + 1] == L' ') || (i > 0 && part[i - 1] == L' '))) {
        spaced += L"&nbsp;";
      } else {
        spaced.push_back(part[i]);
      }
    }
    block += (compact ? L"<p class='IndentedCompact'>" : L"<p class='Indented'>") + spaced + L"</p>";
    // The end is tested after the paragraph is written, so "a" followed by LF gives a second,
    // empty paragraph.
    if (end == std::wstring::npos) return block;
    start = end + 1;
  }
}

std::wstring InvisibilityReasonText(int32_t reason)
{
  switch (reason) {
  case 0: return {};
  case 1: return L"viewing group is hidden";
  case 2: return L"hidden at this scale";
  case 3: return L"no symbology";
  case 4: return L"not drawn";
  default: return L"???";
  }
}

std::wstring CompilationScaleText(uint32_t scale)
{
  if (scale == 0) return {};
  if (scale == 1) return L"Unscaled";
  return L"1:" + qvx::FormatIntegerForLocale(static_cast<double>(scale));
}

std::wstring CorrectedToText(const pvc::CNoticesToMarinersNumber& notice, const pvc::CDateTime& date,
                             pvcui::CDateTimeFormatterDB& formats)
{
  if (notice.number == 0) return {};
  std::wstring text = notice.ToText();
  if (!date.IsNull() && !text.empty()) text += L" (" + PageDateText(date, formats, true) + L")";
  return text;
}

std::wstring DateCellText(const pvc::CDateTime& date, pvcui::CDateTimeFormatterDB& formats, bool utc)
{
  if (date.IsNull()) return {};
  return PageDateText(date, formats, utc);
}

bool OrdinalTextLess(const std::wstring& a, const std::wstring& b)
{
  // Locale plays no part, so "Z" comes before "a".
  return a < b;
}

}  // namespace s57
