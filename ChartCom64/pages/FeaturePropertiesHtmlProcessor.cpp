/*
 * Turns the links of the feature pages into actions and into page content. ProcessEvent matches an
 * event's prefix, acts on the presentation, the highlighter or the go-to target, and returns what
 * is to happen to the pages; text it does not know comes back as a possible address. GetPage
 * matches addresses in the same way and lets m_presentation build the page. Links to a record
 * carry a text and a handle, which FindNode resolves in the pick that ShowFeaturesAtPoint last
 * loaded. The three option flags are offered by GetOptions, set by ProcessEvent and read for the
 * front page.
 */
#include "pages/FeaturePropertiesHtmlProcessor.h"

#include "pages/NodeArgument.h"
#include "pages/OpenFeatureFile.h"

#include <env/Exception.h>

#include <plat/Process.h>
#include <plat/Text.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <sstream>

namespace s57 {

namespace {

using ProcessorPage = CHtmlPresentation::EPage;

wchar_t LowerCommandLetter(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// A prefix command: at least as long, its first characters the prefix in
// any case (the prefixes are ASCII, so only ASCII letters fold, whatever
// the locale). The argument is the rest.
bool MatchesCommandPrefix(const std::wstring& text, const wchar_t* prefix, std::wstring& argument)
{
  // The argument is written only on a full match, so callers can try one prefix after another with
  // the same variable.
  const std::wstring_view p(prefix);
  if (text.size() < p.size()) return false;
  for (size_t i = 0; i < p.size(); ++i)
    if (LowerCommandLetter(text[i]) != LowerCommandLetter(p[i])) return false;
  argument = text.substr(p.size());
  return true;
}

// The text after the leading zeros, a "0x" kept.
std::wstring_view ArgumentWithoutLeadingZeros(std::wstring_view text)
{
  size_t i = 0;
  // Stops at a zero that begins "0x", which would otherwise lose its mark as hexadecimal: "007"
  // becomes "7" and "000x1F" becomes "0x1F". A plain "0" becomes empty, which both readers turn
  // into 0.
  while (i < text.size() && text[i] == L'0' && !(i + 1 < text.size() && (text[i + 1] == L'x' || text[i + 1] == L'X')))
    ++i;
  return text.substr(i);
}

// ASCII digits, signs, points, letters and blanks only: what a number can
// be made of, narrowed for the locale-free conversions.
bool NarrowArgumentNumber(std::wstring_view text, std::string& narrow)
{
  narrow.clear();
  for (const wchar_t c : text) {
    // Lets through every character from 1 to 0x7E; from_chars later refuses what is no part of a
    // number. The limit is what makes the narrowing cast exact.
    if (c <= 0 || c > 0x7E) return false;
    narrow.push_back(static_cast<char>(c));
  }
  return true;
}

// Blanks, then a sign; the rest and whether the number is negative.
std::string_view TakeArgumentSign(std::string_view text, bool& negative)
{
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  negative = false;
  // The sign is taken here because from_chars accepts no "+", and so that a "0x" after the sign
  // can be recognised.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  return text.substr(i);
}

// At least one character has to follow the "x". A bare "0x" is read as decimal, stops at the "x"
// and gives 0.
bool IsArgumentHexPrefix(std::string_view text) { return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'); }

}  // namespace

// The whole text has to be a number: "12abc" gives 0, as does an empty text. Numbers too large for
// an int are held at its limits.
int ReadArgumentInteger(const std::wstring& text)
{
  std::string narrow;
  if (!NarrowArgumentNumber(ArgumentWithoutLeadingZeros(text), narrow)) return 0;
  bool negative = false;
  std::string_view digits = TakeArgumentSign(narrow, negative);
  int base = 10;
  if (IsArgumentHexPrefix(digits)) {
    digits.remove_prefix(2);
    base = 16;
  }
  if (digits.empty()) return 0;
  unsigned long long magnitude = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
  // Tested before the range, because from_chars moves past all the digits even when the value is
  // too large. Only a well-formed number is therefore limited; one with other text after it is 0.
  if (end != digits.data() + digits.size()) return 0;
  // One more than INT_MAX is let through, since it is the magnitude of INT_MIN. As a positive
  // number, 2147483648 is brought down to INT_MAX in the last line.
  if (error == std::errc::result_out_of_range || magnitude > static_cast<unsigned long long>(INT_MAX) + 1)
    return negative ? INT_MIN : INT_MAX;
  const long long value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

double ReadArgumentNumber(const std::wstring& text)
{
  std::string narrow;
  if (!NarrowArgumentNumber(ArgumentWithoutLeadingZeros(text), narrow)) return 0;
  bool negative = false;
  std::string_view digits = TakeArgumentSign(narrow, negative);
  auto format = std::chars_format::general;
  if (IsArgumentHexPrefix(digits)) {
    digits.remove_prefix(2);
    // from_chars reads hexadecimal digits only without the "0x", so the prefix is removed and the
    // format carries that fact: "0x10" gives 16.
    format = std::chars_format::hex;
  }
  if (digits.empty()) return 0;
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, format);
  // Unlike the integer reader, a value out of range gives 0 and not a limit. The finite test is
  // needed because from_chars accepts "inf" and "nan".
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return 0;
  return negative ? -value : value;
}

// Returns at least one piece, an empty one for empty text, and GetPage relies on that when it
// takes the first. Empty pieces are kept, so "1, ,2" gives three and positions do not shift.
std::vector<std::wstring> SplitArgumentList(const std::wstring& text)
{
  std::vector<std::wstring> pieces;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(L',', start);
    std::wstring piece = text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
    const size_t first = piece.find_first_not_of(L' ');
    piece = first == std::wstring::npos ? std::wstring() : piece.substr(first, piece.find_last_not_of(L' ') - first + 1);
    pieces.push_back(std::move(piece));
    if (comma == std::wstring::npos) return pieces;
    start = comma + 1;
  }
}

// The formatters, libraries, light policy and chart source go on to m_presentation. The go-to
// target and the highlighter are kept here; both may be null, and each use tests for that.
CFeaturePropertiesHtmlProcessor::CFeaturePropertiesHtmlProcessor(
    std::shared_ptr<pvcui::CDateTimeFormatterDB> dateTimes, std::shared_ptr<pvcui::CDistanceFormatterDB> heights,
    std::shared_ptr<pvcui::CDistanceFormatterDB> distances, std::shared_ptr<dag::CLatLonFormatterDB> positions,
    std::shared_ptr<pvcui::CBrgFormatterAbsDB> sectorBearings,
    std::shared_ptr<const CPresentationLibraries> symbolLibraries,
    std::shared_ptr<const CHtmlPresentation::CLightPolicy> lightPolicy, std::shared_ptr<CGoToTarget> goToTarget,
    std::shared_ptr<const CChartSource> chartSource, std::shared_ptr<CHighlighter> highlighter)
    : m_presentation(std::move(dateTimes), std::move(heights), std::move(distances), std::move(positions),
                     std::move(sectorBearings), std::move(symbolLibraries), std::move(lightPolicy),
                     std::move(chartSource)),
      m_goToTarget(std::move(goToTarget)),
      m_highlighter(std::move(highlighter))
{
}

CFeaturePropertiesHtmlProcessor::~CFeaturePropertiesHtmlProcessor()
{
  // Gives up the shared highlighter and target before the members, m_presentation among them, are
  // destroyed.
  m_highlighter.reset();
  m_goToTarget.reset();
}

void CFeaturePropertiesHtmlProcessor::ShowFeaturesAtPoint(const std::vector<SFeatureInfo>& features,
                                                          std::shared_ptr<CSenc> senc, uint8_t cellVersion,
                                                          uint32_t colour, uint8_t bearingResolution,
                                                          const pvc::CDateTime& pickTime,
                                                          const pvc::CGeoPoint& position, bool simplifiedSymbols,
                                                          bool symbolisedAreaBoundaries)
{
  // The highlight belongs to the former pick. It is cleared in the presentation and in the
  // highlighter together, so that the buttons and the chart agree.
  m_presentation.SetHighlighted({});
  if (m_highlighter) m_highlighter->Highlight({});
  m_presentation.SetFeatures(features, std::move(senc), cellVersion, colour, bearingResolution, pickTime, position,
                             simplifiedSymbols, symbolisedAreaBoundaries);
  // Comes last, once the features of the former pick have been replaced.
  m_presentation.DeleteTemporaryFiles();
}

void CFeaturePropertiesHtmlProcessor::HighlightNode(const std::wstring& argument)
{
  std::wstring text;
  uint64_t handle = 0;
  ReadNodeArgument(argument, text, handle);
  const CHtmlPresentation::SFeatureNode* node = m_presentation.FindNode(handle);
  // A handle that no longer names a record leaves the present highlight as it is.
  if (node == nullptr) return;
  CHtmlPresentation::HighlightSet records;
  // Walks the record and its slaves at every level with a stack instead of recursion. The order
  // does not matter, since the records end up in a set.
  std::vector<const CHtmlPresentation::SFeatureNode*> stack{node};
  while (!stack.empty()) {
    const CHtmlPresentation::SFeatureNode* next = stack.back();
    stack.pop_back();
    records.insert({next->identifier, next->drawingValue});
    for (const auto& slave : next->slaves) stack.push_back(&slave);
  }
  m_presentation.SetHighlighted(records);
  if (m_highlighter) m_highlighter->Highlight(records);
}

void CFeaturePropertiesHtmlProcessor::OpenFile(const std::wstring& argument)
{
  std::wstring target;
  uint64_t handle = 0;
  ReadNodeArgument(argument, target, handle);
  const CHtmlPresentation::SFeatureNode* node = m_presentation.FindNode(handle);
  // The text in the link is not opened as it stands: OpenableFeatureFile checks it against the
  // record and gives the path to open, or nothing. An unknown record counts as refused.
  const std::string real = node == nullptr ? std::string() : OpenableFeatureFile(m_presentation, *node, target);
  if (!real.empty()) {
    plat::proc::StartInfo info;
    info.program = "xdg-open";
    // The path is one argument of the started program and not part of a command line, so blanks in
    // it need no quoting.
    info.arguments = {real};
    info.searchPath = true;
    info.detached = true;
    try {
      plat::proc::CProcess::Start(info);
      return;
    } catch (const std::exception&) {
      // Reported below, as a refused file is.
    }
  }
  // Reached when the file was refused and when the program could not be started. The message shows
  // the link's text, as there may be no real path.
  m_logger.Log(kLogDestination, L"failed to open\n\n" + target);
}

void CFeaturePropertiesHtmlProcessor::GoToS57(const std::wstring& argument)
{
  const std::vector<std::wstring> values = SplitArgumentList(argument);
  // All four numbers have to be there, but a piece that is no number is read as 0 and does not
  // stop the call.
  if (values.size() != 4 || !m_goToTarget) return;
  m_goToTarget->GoToS57(pvc::CGeoRect::FromAngles(ReadArgumentNumber(values[0]), ReadArgumentNumber(values[1]),
                                                  ReadArgumentNumber(values[2]), ReadArgumentNumber(values[3])));
}

mfcx::HTMLAction CFeaturePropertiesHtmlProcessor::ProcessEvent(const std::wstring& event)
{
  std::wstring argument;
  if (MatchesCommandPrefix(event, L"highlight:", argument)) {
    HighlightNode(argument);
    return mfcx::SHA_UpdatePages;
  }
  if (MatchesCommandPrefix(event, L"unhighlight:", argument)) {
    // The argument is not used: whichever record the link names, the whole highlight is removed.
    m_presentation.SetHighlighted({});
    if (m_highlighter) m_highlighter->Highlight({});
    return mfcx::SHA_UpdatePages;
  }
  if (MatchesCommandPrefix(event, L"showviewinggroup:", argument)) {
    if (m_highlighter) m_highlighter->ShowViewingGroup(ReadArgumentInteger(argument));
    return mfcx::SHA_DoNothing;
  }
  if (MatchesCommandPrefix(event, L"showtextgroup:", argument)) {
    if (m_highlighter) m_highlighter->ShowTextGroup(ReadArgumentInteger(argument));
    return mfcx::SHA_DoNothing;
  }
  // Kept in a variable because it is also the value stored for the record. When it is true the
  // second match is skipped and the argument stays as the first one left it.
  const bool more = MatchesCommandPrefix(event, L"morefeatures:", argument);
  if (more || MatchesCommandPrefix(event, L"fewerfeatures:", argument)) {
    std::wstring text;
    uint64_t handle = 0;
    ReadNodeArgument(argument, text, handle);
    // The setting is stored under the record's key and not its handle. If the record is not found
    // nothing is stored, but the page is still reloaded.
    if (const CHtmlPresentation::SFeatureNode* node = m_presentation.FindNode(handle))
      m_presentation.SetShowAll(CHtmlPresentation::RecordKey(*node), more);
    return mfcx::SHA_UpdatePagesAndReloadCurrentPage;
  }
  if (MatchesCommandPrefix(event, L"shellexecute:", argument)) {
    OpenFile(argument);
    return mfcx::SHA_DoNothing;
  }
  if (MatchesCommandPrefix(event, L"gotos57:", argument)) {
    GoToS57(argument);
    return mfcx::SHA_DoNothing;
  }
  if (MatchesCommandPrefix(event, L"gotoras:", argument)) {
    if (m_goToTarget) m_goToTarget->GoToRaster(argument);
    return mfcx::SHA_DoNothing;
  }
  // These two are compared exactly, case included, unlike the prefixes above.
  if (event == L"gohome") return mfcx::SHA_GoHome;
  if (event == L"goback") return mfcx::SHA_GoBack;
  // Each prefix is paired with the flag it sets; "1" switches it on and any other argument off.
  // The return value leads home because only the front page reads the flags.
  for (const auto& [prefix, flag] : {std::pair<const wchar_t*, bool*>{L"showinvisible:", &m_showInvisible},
                                     {L"showmetaattr:", &m_showMetaAttributes},
                                     {L"showsourcedata:", &m_showSourceData}})
    if (MatchesCommandPrefix(event, prefix, argument)) {
      *flag = argument == L"1";
      return mfcx::SHA_UpdatePagesAndGoHome;
    }
  return mfcx::SHA_MightBeUrl;
}

std::shared_ptr<mfcx::CHtmlPage> CFeaturePropertiesHtmlProcessor::GetPage(const std::wstring& url)
{
  if (!m_presentation.HasContent()) return std::make_shared<mfcx::CHtmlPage>();
  CHtmlPresentation::SPageRequest request;
  std::wstring argument;
  // Reads the argument by reference, so it must be called only after a prefix has matched and
  // filled it. An unknown handle gives a null node, which is passed on to BuildPage.
  const auto node = [&](ProcessorPage page) {
    request.page = page;
    uint64_t handle = 0;
    ReadNodeArgument(argument, request.text, handle);
    request.node = m_presentation.FindNode(handle);
  };
  // Reads one or two numbers: "6,1" gives 6 and 1, and "6" alone gives 6 and 0.
  const auto list = [&](ProcessorPage page) {
    request.page = page;
    const std::vector<std::wstring> pieces = SplitArgumentList(argument);
    request.first = ReadArgumentInteger(pieces[0]);
    request.second = pieces.size() > 1 ? ReadArgumentInteger(pieces[1]) : 0;
  };
  if (url == L"home") {
    request.page = ProcessorPage::Front;
    request.showInvisible = m_showInvisible;
    request.showMetaAttributes = m_showMetaAttributes;
    request.showSourceData = m_showSourceData;
  } else if (MatchesCommandPrefix(url, L"notes:", argument)) {
    node(ProcessorPage::Notes);
  } else if (MatchesCommandPrefix(url, L"ctnare:", argument)) {
    node(ProcessorPage::CautionArea);
  } else if (MatchesCommandPrefix(url, L"resare:", argument)) {
    node(ProcessorPage::RestrictedArea);
  } else if (MatchesCommandPrefix(url, L"image:", argument)) {
    node(ProcessorPage::Image);
  } else if (MatchesCommandPrefix(url, L"objclass:", argument)) {
    list(ProcessorPage::ObjectClass);
  } else if (MatchesCommandPrefix(url, L"attr:", argument)) {
    list(ProcessorPage::Attribute);
  } else if (MatchesCommandPrefix(url, L"attrSet:", argument)) {
    // The colon is part of every prefix, so "attrSet:" is not caught by "attr:" above, and the
    // order of these tests does not matter. The same holds for "featureg:" and "feature:".
    request.page = ProcessorPage::AttributeSet;
    request.first = ReadArgumentInteger(argument);
  } else if (MatchesCommandPrefix(url, L"tidalStream:", argument)) {
    request.page = ProcessorPage::TidalStream;
    // Passed on whole, without looking for a handle or splitting it at commas.
    request.text = argument;
  } else if (MatchesCommandPrefix(url, L"aio:", argument)) {
    node(ProcessorPage::Aio);
  } else if (MatchesCommandPrefix(url, L"featureg:", argument)) {
    node(ProcessorPage::FeatureWithGeometry);
  } else if (MatchesCommandPrefix(url, L"feature:", argument)) {
    node(ProcessorPage::Feature);
  } else if (MatchesCommandPrefix(url, L"allobjclass:", argument)) {
    list(ProcessorPage::AllObjectClasses);
  } else if (MatchesCommandPrefix(url, L"allattr:", argument)) {
    list(ProcessorPage::AllAttributes);
  } else if (url == L"astro") {
    request.page = ProcessorPage::Astro;
  } else {
    // An address that matches nothing gives an empty page, the same answer as when there is no
    // content.
    return std::make_shared<mfcx::CHtmlPage>();
  }
  std::wostringstream page;
  page << m_presentation.BuildPage(request);
  return std::make_shared<mfcx::CHtmlPage>(page.str());
}

std::vector<mfcx::SHtmlOption> CFeaturePropertiesHtmlProcessor::GetOptions()
{
  const auto option = [](const wchar_t* caption, const std::wstring& name, bool on, bool enabled) {
    // The name carries the opposite of the present state: with the flag on, "showinvisible:0" is
    // offered, which ProcessEvent reads as off. The names must stay the same as the prefixes
    // there.
    return mfcx::SHtmlOption{caption, name + (on ? L"0" : L"1"), enabled, on};
  };
  // The first option is enabled only when the pick has invisible features; the other two are
  // always enabled.
  return {option(L"Show invisible features", L"showinvisible:", m_showInvisible,
                 m_presentation.HasInvisibleFeatures()),
          option(L"Show meta attributes", L"showmetaattr:", m_showMetaAttributes, true),
          option(L"Show source data", L"showsourcedata:", m_showSourceData, true)};
}

}  // namespace s57
