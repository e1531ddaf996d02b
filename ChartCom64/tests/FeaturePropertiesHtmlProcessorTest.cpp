// The page processor's command grammar on picks without a SENC: the events
// and their results, the receivers they reach, the numbers and lists of
// arguments, handles that name no record of the current pick, the page
// commands and what they hand to the page builders, and the options.
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/NodeArgument.h"

#include <dag/LatLonFormatterDB.h>
#include <env/ContextScope.h>
#include <pvcui/BrgFormatter.h>
#include <pvcui/DateTimeFormatter.h>
#include <pvcui/DistanceFormatter.h>
#include <env/Exception.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include "PagesTestSupport.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace html_processor_test {

using s57::CFeaturePropertiesHtmlProcessor;
using s57::CHtmlPresentation;
using Page = CHtmlPresentation::EPage;

// Stores each call in order. A test can then check what the processor sent and also that it sent
// nothing.
class CRecordingHighlighter : public CFeaturePropertiesHtmlProcessor::CHighlighter {
public:
  // The set is copied, so an earlier call can still be examined after the processor has changed
  // its highlight.
  void Highlight(const CHtmlPresentation::HighlightSet& records) override { highlights.push_back(records); }
  void ShowViewingGroup(int group) override { viewingGroups.push_back(group); }
  void ShowTextGroup(int group) override { textGroups.push_back(group); }
  std::vector<CHtmlPresentation::HighlightSet> highlights;
  std::vector<int> viewingGroups, textGroups;
};

class CRecordingGoTo : public CFeaturePropertiesHtmlProcessor::CGoToTarget {
public:
  void GoToS57(const pvc::CGeoRect& area) override { areas.push_back(area); }
  void GoToRaster(const std::wstring& chart) override { charts.push_back(chart); }
  std::vector<pvc::CGeoRect> areas;
  std::vector<std::wstring> charts;
};

// Builds a pick record whose values follow from its fidn. All records share one cell and differ
// only in that number, and the drawing value is a tenth of it, so record 10 carries 1.0. Reason 0
// means visible; any other reason hides the record.
s57::SFeatureInfo Record(uint32_t fidn, int32_t reason = 0, std::vector<s57::SFeatureInfo> slaves = {})
{
  s57::SFeatureInfo info;
  info.identifier = {s57::SCellIdentifier(L"GB5X01SW", 0x0105), s57::SFoid{540, fidn, 1}};
  info.invisibilityReason = reason;
  info.drawnPrimitive = 1;
  info.drawingValue = fidn / 10.0;
  info.slaves = std::move(slaves);
  return info;
}

// Drives the processor as the page window would: Make, then Pick, then events or page addresses
// built from the handles of that pick. The receivers are shared with the processor, so the tests
// read their recordings directly.
class Processor : public testing::Test {
protected:
  std::unique_ptr<CFeaturePropertiesHtmlProcessor> Make(bool receivers = true)
  {
    // Only the eighth and tenth arguments, the go-to target and the highlighter, are ever filled
    // here. The formatters, symbol libraries, light policy and chart source stay null.
    return std::make_unique<CFeaturePropertiesHtmlProcessor>(
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, receivers ? goTo : nullptr, nullptr,
        receivers ? highlighter : nullptr);
  }
  // A buoy with two slaves (a light, and a topmark with a slave of its
  // own would make four), and a second visible feature.
  static std::vector<s57::SFeatureInfo> Features(int32_t reason = 0)
  {
    // Two features at the top level and four records in all: 10 with its slaves 11 and 12, and 20.
    // The reason applies to record 20 alone.
    return {Record(10, 0, {Record(11), Record(12)}), Record(20, reason)};
  }
  static void Pick(CFeaturePropertiesHtmlProcessor& p, const std::vector<s57::SFeatureInfo>& features,
                   const pvc::CGeoPoint& position = pvc::CGeoPoint())
  {
    // The default position is undefined, so a pick has content through its features alone unless a
    // test passes a position.
    p.ShowFeaturesAtPoint(features, nullptr, 0, 0x11FF0000u, 0, pvc::CDateTime(), position, false, false);
  }
  static std::wstring Arg(const CHtmlPresentation::SFeatureNode& node, const std::wstring& text = L"")
  {
    // Writes a node as it appears after the colon of a command: the text together with the node's
    // handle.
    return s57::NodeArgument(node, text);
  }

  pagestest::CTestDataHome home;
  std::shared_ptr<CRecordingHighlighter> highlighter = std::make_shared<CRecordingHighlighter>();
  std::shared_ptr<CRecordingGoTo> goTo = std::make_shared<CRecordingGoTo>();
};

TEST_F(Processor, EventsAndTheirResults)
{
  auto p = Make();
  Pick(*p, Features());
  // Taken after the pick, because the handles are given out by it.
  const std::wstring buoy = Arg(p->Presentation().GetFeatures()[0]);
  // Commands with a colon match in either case, as HighLight: shows, while gohome and goback must
  // match exactly and to the end. Whatever is not recognised comes back as a possible URL,
  // including highlight without its colon.
  const struct {
    std::wstring event;
    mfcx::HTMLAction action;
  } rows[] = {
      {L"highlight:" + buoy, mfcx::SHA_UpdatePages},
      {L"HighLight:" + buoy, mfcx::SHA_UpdatePages},
      {L"unhighlight:", mfcx::SHA_UpdatePages},
      {L"showviewinggroup:27010", mfcx::SHA_DoNothing},
      {L"showtextgroup:21", mfcx::SHA_DoNothing},
      {L"morefeatures:" + buoy, mfcx::SHA_UpdatePagesAndReloadCurrentPage},
      {L"fewerfeatures:" + buoy, mfcx::SHA_UpdatePagesAndReloadCurrentPage},
      {L"shellexecute:" + Arg(p->Presentation().GetFeatures()[0], L"/bin/sh"), mfcx::SHA_DoNothing},
      {L"gotos57:1,2,3,4", mfcx::SHA_DoNothing},
      {L"gotoras:GB 1234", mfcx::SHA_DoNothing},
      {L"gohome", mfcx::SHA_GoHome},
      {L"goback", mfcx::SHA_GoBack},
      {L"gohomex", mfcx::SHA_MightBeUrl},
      {L"gobackx", mfcx::SHA_MightBeUrl},
      {L"GoHome", mfcx::SHA_MightBeUrl},
      {L"showinvisible:1", mfcx::SHA_UpdatePagesAndGoHome},
      {L"showmetaattr:yes", mfcx::SHA_UpdatePagesAndGoHome},
      {L"showsourcedata:1", mfcx::SHA_UpdatePagesAndGoHome},
      {L"manualresize:true", mfcx::SHA_MightBeUrl},
      {L"highlight", mfcx::SHA_MightBeUrl},
      {L"", mfcx::SHA_MightBeUrl},
  };
  // The rows run in order on one processor, so the checks below see the sum of their effects, such
  // as the switches left on by the last rows.
  for (const auto& row : rows) EXPECT_EQ(p->ProcessEvent(row.event), row.action) << plat::text::ToUtf8(row.event);
  // Exactly one entry: of all the events above only showviewinggroup reaches this receiver.
  EXPECT_EQ(highlighter->viewingGroups, std::vector<int>{27010});
  EXPECT_EQ(highlighter->textGroups, std::vector<int>{21});
  EXPECT_EQ(goTo->charts, std::vector<std::wstring>{L"GB 1234"});
  EXPECT_TRUE(p->ShowInvisible());
  EXPECT_FALSE(p->ShowMetaAttributes()) << "only exactly 1 switches on";
  EXPECT_TRUE(p->ShowSourceData());
  // The same command with 0 switches off again and gives the same result as switching on, since
  // the pages change either way.
  EXPECT_EQ(p->ProcessEvent(L"showinvisible:0"), mfcx::SHA_UpdatePagesAndGoHome);
  EXPECT_FALSE(p->ShowInvisible());

  // Without receivers the same events do nothing and give the same results.
  auto bare = Make(false);
  Pick(*bare, Features());
  EXPECT_EQ(bare->ProcessEvent(L"showtextgroup:3"), mfcx::SHA_DoNothing);
  EXPECT_EQ(bare->ProcessEvent(L"gotos57:50,49,1,0"), mfcx::SHA_DoNothing);
  EXPECT_EQ(bare->ProcessEvent(L"highlight:" + Arg(bare->Presentation().GetFeatures()[0])), mfcx::SHA_UpdatePages);
  // The presentation keeps the highlight itself, here the buoy and its two slaves, and does not
  // depend on a receiver being there.
  EXPECT_EQ(bare->Presentation().GetHighlighted().size(), 3u);
}

TEST_F(Processor, HighlightTakesTheRecordWithItsSlavesAndOnlyRecordsOfThePick)
{
  auto p = Make();
  Pick(*p, Features());
  // The pick reports an empty highlight of its own, so the counts below start from 1 and not from
  // 0.
  ASSERT_EQ(highlighter->highlights.size(), 1u) << "the pick clears the highlight";
  EXPECT_TRUE(highlighter->highlights[0].empty());
  // A copy, not a reference: the second pick replaces the nodes, and the old handle is still
  // needed then.
  const CHtmlPresentation::SFeatureNode buoy = p->Presentation().GetFeatures()[0];

  EXPECT_EQ(p->ProcessEvent(L"highlight:" + Arg(buoy)), mfcx::SHA_UpdatePages);
  ASSERT_EQ(highlighter->highlights.size(), 2u);
  // Refers into the recording vector, so it must not be used once another highlight has been
  // recorded.
  const CHtmlPresentation::HighlightSet& set = highlighter->highlights[1];
  ASSERT_EQ(set.size(), 3u);
  std::vector<uint32_t> ids;
  for (const auto& r : set) ids.push_back(r.identifier.foid.fidn);
  EXPECT_EQ(ids, (std::vector<uint32_t>{10, 11, 12})) << "ordered by feature identifier";
  // The set starts with record 10, whose drawing value is 10 / 10.0, so the values travel with the
  // identifiers.
  EXPECT_DOUBLE_EQ(set.begin()->drawingValue, 1.0);
  EXPECT_EQ(p->Presentation().GetHighlighted().size(), 3u);

  // Handles that name no record of this pick: made up, 0, or of the
  // previous pick.
  CHtmlPresentation::SFeatureNode madeUp = buoy;
  madeUp.handle = buoy.handle + 1000;
  // A number outside the pick, the handle 0 and a text without any handle. The result of the event
  // is the same as for a good handle; only the receiver and the stored highlight show that nothing
  // happened.
  for (const std::wstring& argument : {Arg(madeUp), std::wstring(L",0"), std::wstring(L"junk")}) {
    EXPECT_EQ(p->ProcessEvent(L"highlight:" + argument), mfcx::SHA_UpdatePages);
    EXPECT_EQ(p->ProcessEvent(L"morefeatures:" + argument), mfcx::SHA_UpdatePagesAndReloadCurrentPage);
  }
  EXPECT_EQ(highlighter->highlights.size(), 2u) << "no receiver called";
  EXPECT_EQ(p->Presentation().GetHighlighted().size(), 3u) << "nothing changed";

  Pick(*p, Features());
  EXPECT_TRUE(p->Presentation().GetHighlighted().empty());
  // Counted after the pick, which has added its own empty highlight.
  const size_t calls = highlighter->highlights.size();
  EXPECT_EQ(p->ProcessEvent(L"highlight:" + Arg(buoy)), mfcx::SHA_UpdatePages);
  EXPECT_EQ(highlighter->highlights.size(), calls) << "a handle of the previous pick names nothing";
  // The features are identical, yet their handles are new. That is what keeps a link on an old
  // page from reaching a record of the new pick.
  EXPECT_NE(p->Presentation().GetFeatures()[0].handle, buoy.handle);

  // Record 12. A slave has a handle of its own and takes neither its master nor its sibling along.
  EXPECT_EQ(p->ProcessEvent(L"highlight:" + Arg(p->Presentation().GetFeatures()[0].slaves[1])),
            mfcx::SHA_UpdatePages);
  EXPECT_EQ(highlighter->highlights.back().size(), 1u) << "a slave alone";
  // The text after the colon is ignored; the whole highlight goes.
  EXPECT_EQ(p->ProcessEvent(L"unhighlight:anything"), mfcx::SHA_UpdatePages);
  EXPECT_TRUE(highlighter->highlights.back().empty());
  EXPECT_TRUE(p->Presentation().GetHighlighted().empty());
}

TEST_F(Processor, HandlesAboveThirtyTwoBitsAreUniqueInThePick)
{
  auto p = Make();
  Pick(*p, Features());
  std::vector<uint64_t> handles;
  // A std::function, because the lambda has to call itself by name for the slaves.
  const std::function<void(const std::vector<CHtmlPresentation::SFeatureNode>&)> walk = [&](const auto& level) {
    for (const auto& node : level) {
      handles.push_back(node.handle);
      // Compares addresses: the search returns the node in the tree itself and not an equal copy,
      // at whatever depth it lies.
      EXPECT_EQ(p->Presentation().FindNode(node.handle), &node);
      walk(node.slaves);
    }
  };
  walk(p->Presentation().GetFeatures());
  ASSERT_EQ(handles.size(), 4u);
  EXPECT_EQ(std::set<uint64_t>(handles.begin(), handles.end()).size(), 4u);
  // 4294967295 is the largest 32-bit value. No handle here fits into 32 bits, so one must be
  // carried as a 64-bit number throughout.
  for (uint64_t h : handles) EXPECT_GT(h, 4294967295ull);
  // 0 is free to mean "no node".
  EXPECT_EQ(p->Presentation().FindNode(0), nullptr);
}

TEST_F(Processor, GoToS57TakesExactlyFourNumbers)
{
  // No pick is made, since this command works without one.
  auto p = Make();
  const struct {
    const wchar_t* event;
    bool reaches;
    double n, s, e, w;
  } rows[] = {
      {L"gotos57:50,49,1,0", true, 50, 49, 1, 0},
      {L"GOTOS57: 50.5 , 49.25,-1.5,-2", true, 50.5, 49.25, -1.5, -2},
      {L"gotos57:050,0x31,12a,", true, 50, 49, 0, 0},
      {L"gotos57:50,49,1", false, 0, 0, 0, 0},
      {L"gotos57:50,49,1,0,0", false, 0, 0, 0, 0},
      {L"gotos57:", false, 0, 0, 0, 0},
  };
  for (const auto& row : rows) {
    goTo->areas.clear();
    // The result is the same whether the target was called or not, so the recording is the only
    // evidence.
    EXPECT_EQ(p->ProcessEvent(row.event), mfcx::SHA_DoNothing) << plat::text::ToUtf8(row.event);
    // Stops the test on a wrong count, because the first element is read next.
    ASSERT_EQ(goTo->areas.size(), row.reaches ? 1u : 0u) << plat::text::ToUtf8(row.event);
    if (row.reaches) {
      EXPECT_EQ(goTo->areas[0], pvc::CGeoRect::FromAngles(row.n, row.s, row.e, row.w))
          << plat::text::ToUtf8(row.event);
    }
  }
}

TEST(ProcessorArguments, NumbersAndLists)
{
  const struct {
    const wchar_t* text;
    int integer;
    double number;
  } rows[] = {
      {L"010", 10, 10},       {L"0x10", 16, 16},     {L"0X1f", 31, 31},     {L"12a", 0, 0},
      {L"", 0, 0},            {L"0", 0, 0},          {L"000", 0, 0},        {L"-12", -12, -12},
      {L"+7", 7, 7},          {L" 8", 8, 8},         {L"8 ", 0, 0},         {L"0.25", 0, 0.25},
      {L"1e999", 0, 0}, {L"inf", 0, 0},        {L"nan", 0, 0},        {L"99999999999", INT_MAX, 99999999999.0},
      {L"-99999999999", INT_MIN, -99999999999.0},   {L"0x1p3", 0, 8},      {L"\u0661", 0, 0},
  };
  // Both readers get the same text and may differ. 0.25 is 0 as an integer. 99999999999 is held at
  // INT_MAX but kept in full as a double. 0x1p3 is 1 * 2^3 = 8 for the double and 0 for the
  // integer. 1e999, inf and nan all give 0.
  for (const auto& row : rows) {
    EXPECT_EQ(s57::ReadArgumentInteger(row.text), row.integer)
        << plat::text::ToUtf8(row.text);
    EXPECT_DOUBLE_EQ(s57::ReadArgumentNumber(row.text), row.number) << plat::text::ToUtf8(row.text);
  }
  // Entries are trimmed and empty ones kept, also the one after a trailing comma, so four come
  // back.
  EXPECT_EQ(s57::SplitArgumentList(L" a , ,b,"), (std::vector<std::wstring>{L"a", L"", L"b", L""}));
  // An empty text is one empty entry, not none. This is why "gotos57:" counts as one number and is
  // turned away like any other wrong count.
  EXPECT_EQ(s57::SplitArgumentList(L""), std::vector<std::wstring>{L""});
}

TEST_F(Processor, PagesBeforeAPickAndWithoutContentAreEmpty)
{
  auto p = Make();
  // Before the first pick a page object still comes back, with an empty text, so the caller may
  // use it without a null check.
  EXPECT_EQ(p->GetPage(L"home")->GetText(), L"");
  Pick(*p, {});
  // Neither features nor a defined position.
  EXPECT_FALSE(p->Presentation().HasContent());
  EXPECT_EQ(p->GetPage(L"home")->GetText(), L"");
  Pick(*p, {}, pvc::CGeoPoint(50.0, 1.0));
  EXPECT_TRUE(p->Presentation().HasContent()) << "a defined position alone";
  EXPECT_EQ(p->GetPage(L"home")->GetText(), p->Presentation().FramePage(L"<p>Nothing to display</p>", false))
      << "no SENC: the front page has nothing to show";
}

TEST_F(Processor, PageCommandsReachTheirBuilders)
{
  auto p = Make();
  Pick(*p, Features());
  std::vector<CHtmlPresentation::SPageRequest> requests;
  // Every page from Front to Astro gets the same recording builder. The loop depends on these
  // being the first and last values of the enumeration, so a page added after Astro would be left
  // out.
  for (int page = static_cast<int>(Page::Front); page <= static_cast<int>(Page::Astro); ++page)
    p->Presentation().SetPageBuilder(static_cast<Page>(page),
                                     [&requests](CHtmlPresentation&, const CHtmlPresentation::SPageRequest& r) {
                                       requests.push_back(r);
                                       // The number in the text shows which page was built without
                                       // looking at real content.
                                       return L"page " + std::to_wstring(static_cast<int>(r.page));
                                     });
  // A reference on purpose: the rows compare the node's address, so no further pick may be made in
  // this test.
  const CHtmlPresentation::SFeatureNode& buoy = p->Presentation().GetFeatures()[0];
  const std::wstring node = Arg(buoy, L"notes.txt");
  // Switched on beforehand, because otherwise a request that carries the switch could not be told
  // from one that does not.
  ASSERT_EQ(p->ProcessEvent(L"showsourcedata:1"), mfcx::SHA_UpdatePagesAndGoHome);
  const struct {
    std::wstring url;
    Page page;
    bool hasNode;
    std::wstring text;
    int first, second;
  } rows[] = {
      {L"home", Page::Front, false, L"", 0, 0},
      {L"Notes:" + node, Page::Notes, true, L"notes.txt", 0, 0},
      {L"ctnare:" + node, Page::CautionArea, true, L"notes.txt", 0, 0},
      {L"resare:" + node, Page::RestrictedArea, true, L"notes.txt", 0, 0},
      {L"image:" + node, Page::Image, true, L"notes.txt", 0, 0},
      {L"objclass:75,1", Page::ObjectClass, false, L"", 75, 1},
      {L"objclass:", Page::ObjectClass, false, L"", 0, 0},
      {L"attr:0x4B", Page::Attribute, false, L"", 75, 0},
      {L"attrSet:2", Page::AttributeSet, false, L"", 2, 0},
      {L"tidalStream:a,b", Page::TidalStream, false, L"a,b", 0, 0},
      {L"aio:" + node, Page::Aio, true, L"notes.txt", 0, 0},
      {L"feature:" + node, Page::Feature, true, L"notes.txt", 0, 0},
      {L"featureg:" + node, Page::FeatureWithGeometry, true, L"notes.txt", 0, 0},
      {L"allobjclass:10", Page::AllObjectClasses, false, L"", 10, 0},
      {L"allattr:", Page::AllAttributes, false, L"", 0, 0},
      {L"astro", Page::Astro, false, L"", 0, 0},
      {L"feature:,1", Page::Feature, false, L"", 0, 0},
  };
  for (const auto& row : rows) {
    requests.clear();
    const auto page = p->GetPage(row.url);
    // Exactly one builder call for each address, and the details are read only if it took place.
    ASSERT_EQ(requests.size(), 1u) << plat::text::ToUtf8(row.url);
    const auto& r = requests[0];
    EXPECT_EQ(page->GetText(), L"page " + std::to_wstring(static_cast<int>(row.page)));
    EXPECT_EQ(r.page, row.page) << plat::text::ToUtf8(row.url);
    EXPECT_EQ(r.node, row.hasNode ? &buoy : nullptr) << plat::text::ToUtf8(row.url);
    EXPECT_EQ(r.text, row.text) << plat::text::ToUtf8(row.url);
    EXPECT_EQ(r.first, row.first) << plat::text::ToUtf8(row.url);
    EXPECT_EQ(r.second, row.second) << plat::text::ToUtf8(row.url);
    EXPECT_EQ(r.showSourceData, row.page == Page::Front) << "the switches go to the front page";
  }
  requests.clear();
  // Unknown commands, and home or astro in another spelling, give an empty page and reach no
  // builder.
  for (const wchar_t* url : {L"HOME", L"Astro", L"homex", L"nothing:", L""})
    EXPECT_EQ(p->GetPage(url)->GetText(), L"") << plat::text::ToUtf8(url);
  EXPECT_TRUE(requests.empty());
  // Two requests give two page objects, so the objects are compared and not the pointers.
  EXPECT_EQ(*p->GetPage(L"astro"), *p->GetPage(L"astro")) << "pages compare by their text";
  EXPECT_NE(*p->GetPage(L"astro"), *p->GetPage(L"home"));
}

TEST_F(Processor, OptionsFollowTheSwitchesAndTheInvisibleFeatures)
{
  auto p = Make();
  Pick(*p, Features());
  using O = mfcx::SHtmlOption;
  // The command in an option is the step away from the present state: 1 while the switch is off, 0
  // once it is on. The two flags are enabled and checked. The first option is disabled here
  // because the pick has no hidden feature to show.
  EXPECT_EQ(p->GetOptions(), (std::vector<O>{{L"Show invisible features", L"showinvisible:1", false, false},
                                             {L"Show meta attributes", L"showmetaattr:1", true, false},
                                             {L"Show source data", L"showsourcedata:1", true, false}}));
  // A record hidden only in a slave still has a visible part.
  Pick(*p, {Record(1, 2, {Record(2)})});
  // Record 1 is hidden but its slave 2 is visible, so the feature does not count as invisible and
  // the option stays disabled.
  EXPECT_FALSE(p->GetOptions()[0].enabled);
  // Now the second feature is hidden and has no slaves, which is what enables the option.
  Pick(*p, Features(1));
  p->ProcessEvent(L"showinvisible:1");
  p->ProcessEvent(L"showmetaattr:1");
  // The last switch was not touched, so its row is the same as before; the switches are
  // independent of each other.
  EXPECT_EQ(p->GetOptions(), (std::vector<O>{{L"Show invisible features", L"showinvisible:0", true, true},
                                             {L"Show meta attributes", L"showmetaattr:0", true, true},
                                             {L"Show source data", L"showsourcedata:1", true, false}}));
}

TEST_F(Processor, PickSettingsReachThePresentation)
{
  auto p = Make();
  const pvc::CGeoPoint at(50.0, 1.0);
  // The lowest bit of the top byte switches the buttons: 0x11 and 0xFF have it set, 0x10 and 0x00
  // do not.
  const struct {
    uint32_t colour;
    bool buttons;
  } rows[] = {{0x11123456u, true}, {0x10123456u, false}, {0xFF000000u, true}, {0u, false}};
  for (const auto& row : rows) {
    p->ShowFeaturesAtPoint(Features(), nullptr, 0, row.colour, 1, pvc::CDateTime(), at, true, false);
    EXPECT_EQ(p->Presentation().ButtonsEnabled(), row.buttons) << std::hex << row.colour;
    // The low 24 bits are the colour and the top byte is replaced by FF, so 0x11123456 becomes
    // 0xFF123456.
    EXPECT_EQ(p->Presentation().GetHighlightColour(), 0xFF000000u | (row.colour & 0xFFFFFFu)) << std::hex << row.colour;
  }
  // The remaining pick arguments are the same for each row, so checking them once after the loop
  // is enough.
  EXPECT_EQ(p->Presentation().GetBearingResolution(), 1);
  EXPECT_TRUE(p->Presentation().SimplifiedSymbols());
  EXPECT_FALSE(p->Presentation().SymbolisedAreaBoundaries());
  EXPECT_EQ(p->Presentation().GetPosition(), at);
  EXPECT_EQ(p->Presentation().GetFeatures().size(), 2u);
  EXPECT_EQ(p->Presentation().GetFeatures()[0].slaves.size(), 2u);
}

// Implements just what the interface demands. The construction test compares only the pointer and
// does not look at the texts.
class CFakeLightPolicy : public CHtmlPresentation::CLightPolicy {
public:
  TextPairs Descriptions(const s57::CFeature&) const override { return {{L"Fl R 4s", L""}}; }
  bool DrawDiagram(CDibSectionBitmap&, const std::wstring&, uint32_t) const override { return false; }
};

class CFakeChartSource : public s57::CChartSource {
public:
  std::vector<s57::SRasterChartEntry> RasterChartsInArea(const pvc::CGeoRect&) const override
  {
    s57::SRasterChartEntry chart;
    chart.chart = L"GB 1234";
    return {chart};
  }
};

TEST(ProcessorConstruction, EachSharedObjectReachesItsPlace)
{
  pagestest::CTestDataHome home;
  auto dates = std::make_shared<pvcui::CDateTimeFormatterDB>();
  // Heights and distances have the same type, so the compiler would not notice if they were
  // swapped. Two separate objects let the checks below see it.
  auto heights = std::make_shared<pvcui::CDistanceFormatterDB>(std::vector<std::shared_ptr<pvcui::CDistanceFormatter>>{});
  auto distances = std::make_shared<pvcui::CDistanceFormatterDB>(std::vector<std::shared_ptr<pvcui::CDistanceFormatter>>{});
  auto positions = std::make_shared<dag::CLatLonFormatterDB>(std::vector<dag::CLatLonFormatterDB::Entry>{},
                                                             std::vector<std::pair<dag::CLatLonFormatterDB::FormatterPtr, bool>>{},
                                                             std::vector<dag::CLatLonFormatterDB::FormatterPtr>{},
                                                             dag::HorDatumList{}, std::vector<std::wstring>{});
  auto bearings = std::make_shared<pvcui::CBrgFormatterAbsDB>(std::vector<pvcui::CBrgFormatterAbsDB::Entry>{});
  auto light = std::make_shared<CFakeLightPolicy>();
  auto charts = std::make_shared<CFakeChartSource>();
  // Symbol libraries, go-to target and highlighter are null, which the constructor has to accept.
  CFeaturePropertiesHtmlProcessor p(dates, heights, distances, positions, bearings, nullptr, light, nullptr, charts,
                                    nullptr);
  const CHtmlPresentation& presentation = p.Presentation();
  // Shared pointers compare by address: the presentation must hold the very object that was passed
  // in.
  EXPECT_EQ(presentation.DateTimeFormats(), dates);
  EXPECT_EQ(presentation.HeightFormats(), heights);
  EXPECT_EQ(presentation.DistanceFormats(), distances);
  EXPECT_EQ(presentation.PositionFormats(), positions);
  EXPECT_EQ(presentation.SectorBearingFormats(), bearings);
  EXPECT_EQ(presentation.SymbolLibraries(), nullptr);
  EXPECT_EQ(presentation.LightPolicy(), light);
  EXPECT_EQ(presentation.ChartSource(), charts);
  // Construction state: no pick, buttons on, black highlight, no switches.
  EXPECT_FALSE(presentation.HasContent());
  EXPECT_TRUE(presentation.ButtonsEnabled());
  EXPECT_EQ(presentation.GetHighlightColour(), 0xFF000000u);
  // One check for all three: it fails as soon as a single switch starts out on.
  EXPECT_FALSE(p.ShowInvisible() || p.ShowMetaAttributes() || p.ShowSourceData());
  EXPECT_TRUE(presentation.GetPickTime().IsNull());
  EXPECT_TRUE(presentation.GetPosition().IsUndefined());
}

using pagestest::CEnvironment;

TEST(Presentation, TheTemporaryFolderFallsBackToAPrivateFolderInTheTemporaryFolder)
{
  namespace fs = std::filesystem;
  // The process number keeps test runs that share a temporary folder apart.
  const fs::path root = fs::path(testing::TempDir()) / ("qv_pages_folder_" + std::to_string(::getpid()));
  fs::create_directories(root / "tmp");
  // A plain file where a folder would be needed. Creating anything below it fails whatever rights
  // the user has.
  std::ofstream(root / "file") << "not a folder";
  {
    // The user's data folder cannot be made under a file.
    CEnvironment data("XDG_DATA_HOME", (root / "file").string());
    CEnvironment tmp("TMPDIR", (root / "tmp").string());
    // The length before the attempts. The failures inside are handled, so the trail must come back
    // to this length each time.
    const size_t trail = env::ThreadContextTrail().size();
    std::wstring folder;
    {
      CHtmlPresentation presentation(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      folder = presentation.GetTemporaryFolder().AsString();
      // Two levels up is the TMPDIR folder, so the pages get a folder inside another one made for
      // them and not the temporary folder itself.
      EXPECT_EQ(fs::path(plat::text::ToUtf8(folder)).parent_path().parent_path(), root / "tmp");
      EXPECT_TRUE(fs::is_directory(plat::text::ToUtf8(folder)));
      EXPECT_EQ(env::ThreadContextTrail().size(), trail) << "the failure leaves no trail";
    }
    // The path was copied out as text, because the presentation that owned the folder is gone by
    // now.
    EXPECT_FALSE(fs::exists(plat::text::ToUtf8(folder))) << "removed with the presentation";

    // Neither folder: no folder, and a page that needs a file fails.
    CEnvironment noTmp("TMPDIR", (root / "file").string());
    CHtmlPresentation none(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Construction succeeds even without a folder. The failure is put off until a page asks for a
    // file, and comes as an exception for the user.
    EXPECT_TRUE(none.GetTemporaryFolder().IsEmpty());
    EXPECT_THROW(none.TemporaryFile(L"hl_area", L".jpg"), env::CExceptionUser);
    EXPECT_EQ(env::ThreadContextTrail().size(), trail);

    // The failure is reported by the return value alone: no exception, and no entry in the trail.
    EXPECT_FALSE(s57::EnsureFolder(file::CFolderName(plat::text::FromUtf8((root / "file" / "sub").string()))));
    EXPECT_EQ(env::ThreadContextTrail().size(), trail);
    // Neither a nor b exists yet, so missing parent folders are made as well.
    EXPECT_TRUE(s57::EnsureFolder(file::CFolderName(plat::text::FromUtf8((root / "a" / "b").string()))));
    EXPECT_TRUE(fs::is_directory(root / "a" / "b"));
  }
  // Outside the inner block, so the presentations are destroyed before their surroundings are
  // deleted.
  fs::remove_all(root);
}

}  // namespace html_processor_test
