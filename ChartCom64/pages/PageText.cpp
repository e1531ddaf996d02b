/*
 * Converts between page HTML and plain text, and does the smaller text work of the pages:
 * abbreviating, picking out numbers, building file URLs and reading files. HtmlToPlainText strips
 * tags and then decodes references; PlainTextToHtml adds markup for line breaks and leading blanks
 * but does not escape, so its input has to be escaped beforehand. NameElement and
 * RemoveNameElements depend on the same pair of tag constants. The one piece of shared state is
 * the thread's context trail, which ReadTextFile cuts back after a failed read.
 */
#include "pages/PageText.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/Utf.h>

#include <plat/MfcException.h>
#include <plat/Text.h>

#include <charconv>
#include <cstdint>
#include <cwctype>
#include <exception>
#include <set>
#include <string_view>

namespace s57 {

namespace {

constexpr wchar_t kNameOpen[] = L"<QuarvaneName>";
constexpr wchar_t kNameClose[] = L"</QuarvaneName>";
constexpr size_t kAbbreviationLimit = 40;

// Just these four characters, a narrower set than the std::iswspace test in TrimPageTextSpace.
bool IsPageTextBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

std::wstring TrimPageTextSpace(const std::wstring& text)
{
  size_t first = 0;
  while (first < text.size() && std::iswspace(static_cast<wint_t>(text[first]))) ++first;
  size_t last = text.size();
  while (last > first && std::iswspace(static_cast<wint_t>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

// The character a reference names ("amp", "#39", "#x27" between "&" and
// ";"); 0 for a reference the pages do not write.
char32_t PageCharacterReference(std::wstring_view name)
{
  // Becomes an ordinary space, so that HtmlToPlainText can trim it at the ends of the text.
  if (name == L"nbsp") return U' ';
  if (name == L"amp") return U'&';
  if (name == L"lt") return U'<';
  if (name == L"gt") return U'>';
  if (name == L"quot") return U'"';
  if (name.size() < 2 || name[0] != L'#') return 0;
  name.remove_prefix(1);
  int base = 10;
  if (name[0] == L'x' || name[0] == L'X') {
    name.remove_prefix(1);
    base = 16;
  }
  // Eight digits at most, in either base, fit in 32 bits. For "#x27" the digits left here are
  // "27", read in base 16 as 39, the apostrophe.
  if (name.empty() || name.size() > 8) return 0;
  std::string digits;
  for (const wchar_t c : name) {
    // Tested before the cast to char, which could otherwise fold a wide character onto an ASCII
    // digit.
    if (c <= 0 || c > 0x7E) return 0;
    digits.push_back(static_cast<char>(c));
  }
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // The whole run must be used up: "#12a" stops at the "a" and is refused.
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  // Zero already means "no character" to the caller, and surrogates and values above 0x10FFFF are
  // not characters.
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return static_cast<char32_t>(value);
}

std::wstring DecodePageReferences(const std::wstring& text)
{
  std::wstring out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == L'&') {
      const size_t semicolon = text.find(L';', i + 1);
      // The longest reference accepted is "#x" and eight digits, ten characters, which puts the
      // semicolon at most 11 places after the "&".
      if (semicolon != std::wstring::npos && semicolon - i <= 11) {
        const char32_t c = PageCharacterReference(std::wstring_view(text).substr(i + 1, semicolon - i - 1));
        if (c != 0) {
          out.push_back(static_cast<wchar_t>(c));
          // Decoding goes on after the semicolon, so a decoded "&" is not read again: "&amp;lt;"
          // gives "&lt;", not "<".
          i = semicolon + 1;
          continue;
        }
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}

double PageTextNumber(std::wstring_view run)
{
  // Leading zeros are dropped first. A run of zeros alone leaves nothing to parse, and the error
  // branch below then gives the right value, 0.
  size_t skip = 0;
  while (skip < run.size() && run[skip] == L'0') ++skip;
  // The run holds only ASCII digits, points and minus signs.
  std::string narrow;
  for (const wchar_t c : run.substr(skip)) narrow.push_back(static_cast<char>(c));
  double value = 0;
  const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  // A run that is not one number in full, such as "10-20", counts as 0.
  if (error != std::errc() || end != narrow.data() + narrow.size()) return 0;
  return value;
}

}  // namespace

std::wstring PageTitle(const std::wstring& html)
{
  static constexpr std::wstring_view open = L"<title>";
  const size_t start = html.find(open);
  if (start == std::wstring::npos) return {};
  const size_t end = html.find(L"</title>", start + open.size() - 1);
  if (end == std::wstring::npos) return {};
  const size_t content = start + open.size();
  // For an empty title the end tag starts right at the content, and the result is empty.
  return TrimPageTextSpace(end > content ? html.substr(content, end - content) : std::wstring());
}

std::wstring NameElement(const std::wstring& name)
{
  if (name.empty()) return {};
  return kNameOpen + name + kNameClose;
}

void RemoveNameElements(std::vector<std::wstring>& texts, const std::wstring& html)
{
  static constexpr std::wstring_view open = kNameOpen;
  static constexpr std::wstring_view close = kNameClose;
  std::set<std::wstring> spans;
  size_t from = 0;
  while (true) {
    const size_t start = html.find(open, from);
    if (start == std::wstring::npos) break;
    const size_t end = html.find(close, start + open.size());
    // An element without its end tag stops the search; those found before it are still removed.
    if (end == std::wstring::npos) break;
    from = end + close.size();
    // The span is kept with its tags, so only whole elements are erased from the texts, not the
    // same name standing in plain words. The set holds a repeated element once.
    spans.insert(html.substr(start, from - start));
  }
  if (spans.empty()) return;
  for (std::wstring& text : texts)
    for (const std::wstring& span : spans)
      for (size_t at = text.find(span); at != std::wstring::npos; at = text.find(span, at)) text.erase(at, span.size());
}

std::wstring HtmlToPlainText(const std::wstring& html)
{
  std::wstring text;
  text.reserve(html.size());
  bool inTag = false;
  std::wstring tag;
  for (const wchar_t c : html) {
    if (inTag) {
      // A tag runs to the next ">", so an unclosed "<" swallows the rest of the text.
      if (c != L'>') {
        tag.push_back(c);
        continue;
      }
      inTag = false;
      // Cutting at the first space makes "<br />" the name "br", while "<br/>" gives "br/"; hence
      // both spellings below.
      const std::wstring name = plat::text::ToLower(tag.substr(0, tag.find(L' ')));
      if (name == L"br" || name == L"br/" || name == L"/p") text.push_back(L'\n');
    } else if (c == L'<') {
      inTag = true;
      tag.clear();
    } else {
      text.push_back(c);
    }
  }
  // References are decoded after the tags are gone, so that "&lt;b&gt;" survives as the text "<b>"
  // instead of being dropped as a tag.
  return TrimPageTextSpace(DecodePageReferences(text));
}

std::wstring PlainTextToHtml(const std::wstring& text)
{
  std::wstring html;
  html.reserve(text.size() + text.size() / 4);
  bool lineStart = true;
  for (const wchar_t c : text) {
    switch (c) {
    case L'\t':
      html += lineStart ? L"&nbsp;&nbsp;&nbsp;&nbsp;" : L" ";
      break;
    case L' ':
      // Blanks do not end the line start, so each blank of an indent is widened: two leading
      // spaces give four "&nbsp;". Between words a blank stays one space.
      html += lineStart ? L"&nbsp;&nbsp;" : L" ";
      break;
    case L'\n':
      html += L"<br />";
      lineStart = true;
      break;
    // Dropped, so that a CR LF pair gives a single break.
    case L'\r':
      break;
    default:
      html.push_back(c);
      lineStart = false;
    }
  }
  return html;
}

// Only characters other than blanks count towards the limit, so the result can be longer than 40.
// A word of 45 letters keeps its first 40 and gets "..."; a text of exactly 40 is left without
// dots.
std::wstring Abbreviate(const std::wstring& text)
{
  std::wstring copy;
  size_t count = 0;
  bool cut = false;
  for (const wchar_t c : text) {
    if (IsPageTextBlank(c)) {
      // Past the limit nothing more is copied, so the first blank can end the loop.
      if (cut) break;
      copy.push_back(L' ');
    } else if (++count > kAbbreviationLimit) {
      cut = true;
    } else {
      copy.push_back(c);
    }
  }
  copy = TrimPageTextSpace(copy);
  if (cut) copy += L"...";
  return copy;
}

std::vector<double> NumbersInText(const std::wstring& text)
{
  static constexpr std::wstring_view set = L"01234567890.-";
  std::vector<double> numbers;
  const std::wstring_view view(text);
  size_t at = 0;
  while (true) {
    const size_t start = view.find_first_of(set, at);
    if (start == std::wstring_view::npos) break;
    size_t end = view.find_first_not_of(set, start);
    if (end == std::wstring_view::npos) end = view.size();
    // Each run gives one entry even when it cannot be read, so positions in the result match the
    // runs in the text: "12.5 m, 007" gives 12.5 and 7.
    numbers.push_back(PageTextNumber(view.substr(start, end - start)));
    at = end;
  }
  return numbers;
}

// Only the prefix is trimmed; the text is compared from its very first character, ignoring case. A
// blank prefix has length 0 and matches whatever the text is.
bool StartsWithTrimmed(const std::wstring& prefix, const std::wstring& text)
{
  size_t first = 0;
  size_t last = prefix.size();
  while (first < last && IsPageTextBlank(prefix[first])) ++first;
  while (last > first && IsPageTextBlank(prefix[last - 1])) --last;
  const size_t length = last - first;
  if (text.size() < length) return false;
  return plat::text::ToLower(std::wstring_view(prefix).substr(first, length)) ==
         plat::text::ToLower(std::wstring_view(text).substr(0, length));
}

std::wstring FileUrl(const std::wstring& path)
{
  static constexpr char hex[] = "0123456789ABCDEF";
  std::wstring url = L"file://";
  for (const unsigned char byte : plat::text::ToUtf8(path)) {
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                       byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
    if (plain) {
      url.push_back(static_cast<wchar_t>(byte));
    } else {
      url.push_back(L'%');
      url.push_back(static_cast<wchar_t>(hex[byte >> 4]));
      url.push_back(static_cast<wchar_t>(hex[byte & 0x0F]));
    }
  }
  return url;
}

std::wstring IntToText(int n) { return std::to_wstring(n); }

std::wstring ReadTextFile(const std::wstring& path)
{
  // The steps the failure recorded go with it; a trail that was there
  // before (an unwinding that reads a file on its way) is kept.
  env::CContextTrail& trail = env::ThreadContextTrail();
  // Taken before the read, so that the entries a failure adds can be told from those already
  // there.
  const size_t mark = trail.size();
  try {
    return StringFromFile(path);
  } catch (const env::CExceptionBase&) {
  } catch (const plat::mfc::CException&) {
  } catch (const std::exception&) {
  }
  if (trail.size() > mark) trail.resize(mark);
  // The failure comes back as ordinary text in place of the content, so a caller can show it
  // without handling exceptions.
  return L"Failed to read file " + path;
}

}  // namespace s57
