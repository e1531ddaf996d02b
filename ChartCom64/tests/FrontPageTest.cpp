// The front page over made-up cells: the shared-lines split and the whole
// item test as tables; the groups the picked records go to, their depth
// priorities and the overlay cell summary; the description tree (a missing
// feature, collections, the notes the area summaries leave out, source
// blocks); the cell table; the front page's sections, switches and one
// rule; and a page whose chart texts and notes file carry markup, parsed as
// a browser parses it.
#include "pages/FeatureDescription.h"
#include "pages/HtmlPresentation.h"
#include "pages/SourceData.h"
#include "senc/Senc.h"

#include <s57/model/Cell.h>
#include <s57/model/Feature.h>
#include <s57/store/CellDirectory.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace front_page_test {

namespace fs = std::filesystem;
using s57::CHtmlPresentation;
using senc_iterator_test::Deg;
using senc_iterator_test::MakeArea;
using senc_iterator_test::MakePoint;
using senc_iterator_test::Rect;

std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }

// Counts occurrences that don't overlap, since each search resumes behind the last match: "aa" in
// "aaaa" is found at 0 and 2 and gives 2. The piece must not be empty, because the search position
// would then never advance and the loop would not end.
size_t Count(const std::wstring& text, const std::wstring& piece)
{
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::wstring::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

// --- The split and the whole item test need no SENC.

TEST(SharedLines, WholeItems)
{
  // A needle is a whole item when it is bounded on both sides by a break tag or by an end of the
  // text. In the fourth row the first "y" sits at index 1 behind an "x", so the answer is false
  // although a whole "y" follows after the break.
  const struct {
    const wchar_t* haystack;
    const wchar_t* needle;
    bool whole;
  } rows[] = {
      {L"x<br />y<br />z", L"y", true},
      {L"x<br />y<br />z", L"x", true},
      {L"x<br />y<br />z", L"z", true},
      {L"xy<br />y", L"y", false},  // only the first occurrence counts
      {L"x<br />yz<br />w", L"y", false},
      {L"x<br />zy", L"y", false},
      {L"abc", L"abc", true},
      {L"abc", L"", false},
      {L"abc", L"x", false},
      {L"x<br />abc  ", L"abc", true},  // a few characters after the end still count
  };
  for (const auto& row : rows)
    EXPECT_EQ(s57::ContainsWholeItem(row.haystack, row.needle), row.whole)
        << Narrow(row.haystack) << " / " << Narrow(row.needle);
}

// Each row gives the children's texts and the parent's text, then the expected return value,
// shared text and remaining child texts. In these rows the result is true as soon as a line has
// been taken out of a child, even when the shared text ends up empty because the parent already
// shows that line.
TEST(SharedLines, SplitTable)
{
  // The two lines carry the same link and differ only in the value behind it. That lets the rows
  // tell a line the parent repeats exactly from an attribute the parent shows with another value.
  const std::wstring colour = L"<a href='clickevent:attr:75,1'>Colour</a> : red";
  const std::wstring green = L"<a href='clickevent:attr:75,1'>Colour</a> : green";
  const struct {
    const char* what;
    std::vector<std::wstring> texts;
    std::wstring parent;
    bool result;
    std::wstring shared;
    // The expected texts have two blanks inside the break tag where the inputs have one. The exact
    // comparison therefore also pins how the split joins the lines that are left.
    std::vector<std::wstring> members;
  } rows[] = {
      {"two children share a line",
       {L"Light<br />Height 5 m<br />Lit", L"Topmark<br />Height 5 m"},
       L"Buoy",
       true,
       L"Height 5 m",
       {L"Light<br  />Lit", L"Topmark"}},
      {"a shared line the parent shows is dropped, not repeated",
       {L"A<br />Same", L"B<br />Same"},
       L"Buoy<br />Same",
       true,
       L"",
       {L"A", L"B"}},
      {"a single child loses the parent's whole items only",
       {L"Name<br />Own line<br />Partly Name"},
       L"Title<br />Name",
       true,
       L"",
       {L"Own line<br  />Partly Name"}},
      {"children with nothing in common",
       {L"A<br />B", L"C<br />D"},
       L"",
       false,
       L"",
       {L"A<br  />B", L"C<br  />D"}},
      {"an attribute the parent shows with another value stays with each child",
       {L"A<br />" + colour, L"B<br />" + colour},
       L"Buoy<br />" + green,
       false,
       L"",
       {L"A<br  />" + colour, L"B<br  />" + colour}},
      {"the same attribute line as the parent's is the parent's",
       {L"A<br />" + green, L"B<br />" + green},
       L"Buoy<br />" + green,
       true,
       L"",
       {L"A", L"B"}},
      {"blockquote tags are lines of their own and never shared",
       {L"A<blockquote>x</blockquote>", L"B<blockquote>x</blockquote>"},
       L"",
       true,
       L"x",
       {L"A<br  /><blockquote><br  /></blockquote>", L"B<br  /><blockquote><br  /></blockquote>"}},
  };
  for (const auto& row : rows) {
    // Both outputs start with old content, so a row passes only if the call replaces it. Rows that
    // expect an empty shared text would otherwise not notice an output that was left untouched.
    std::wstring shared = L"left over";
    std::vector<std::wstring> members{L"left over"};
    EXPECT_EQ(s57::SplitSharedLines(shared, members, row.texts, row.parent), row.result) << row.what;
    EXPECT_EQ(shared, row.shared) << row.what;
    EXPECT_EQ(members, row.members) << row.what;
  }
}

// --- Made-up cells.

constexpr uint16_t kHarbour = 0x0105;
// The high byte is the product and the low byte the usage: 0x0104 is product 1 with usage 4,
// 0x0A05 is product 10 with usage 5, and 0xC74D is 0xC7 = 199 with 0x4D = 77.
constexpr uint16_t kApproach = 0x0104;
constexpr uint16_t kInland = 0x0A05;
constexpr uint16_t kUnknownPair = 0xC74D;  // product 199, usage 77

// The tests also spell these codes out as literals inside expected links, such as the 17 in
// "clickevent:objclass:17,1", so a changed code has to be changed there too.
constexpr uint16_t kBoylat = 17, kLights = 75, kTopmar = 144, kDepare = 42, kLndelv = 72, kResare = 112,
                   kCtnare = 27, kMnsys = 306, kMagvar = 81, kCaggr = 400, kLndmrk = 74, kMqual = 308;
constexpr uint16_t kObjnam = 116, kInform = 102, kSorind = 148, kSordat = 147, kTxtdsc = 158, kCatrea = 56,
                   kDrval1 = 87, kDrval2 = 88, kMarsys = 109, kValmag = 176;

// The one position of all the made-up points. It lies in the middle of the harbour cell's small
// areas and inside the one-degree square that the four cells have in common.
const pvc::CGeoPos kAt(Deg(50.5), Deg(0.5));

// Every test gets a fresh SENC of four made-up cells and a presentation that has no SENC until
// Pick hands it one. Node and Groups read the tree stored by the latest Pick, so a test has to
// pick first; Feature looks in the SENC instead.
class FrontPage : public testing::Test {
protected:
  // The cells are added and the directory is saved before CSenc opens the same folder. The reader
  // that builds the made-up cells is set before Open as well.
  void SetUp() override
  {
    s57::CCellDirectoryEntry harbour = sencstatetest::CTestSenc::Entry(L"GB5X01SW", kHarbour, 51, 50, 1, 0);
    harbour.baseIssueDate = pvc::CDateTime::FromUtcFields(2019, 3, 2);
    made.AddCellMakers(harbour, {{s57::CellVersion_Current,
                                  [](const s57::CCellDirectoryEntry& e) {
                                    auto cell = senc_iterator_test::MakeCell(e, HarbourFeatures());
                                    // Edition 3 and update 7 are what the cell table shows as
                                    // "3.007", with the update padded to three digits.
                                    cell->SetEdition(3);
                                    cell->SetUpdateNumber(7);
                                    cell->SetIssueDate(pvc::CDateTime::FromUtcFields(2020, 5, 4));
                                    // The harbour cell is the one with a caveat in its comment.
                                    // The cell table test expects a Security column when this cell
                                    // is listed and none when GB4X02SW stands alone.
                                    cell->SetComment(L"caveat=Eyes Only");
                                    return cell;
                                  }},
                                 {s57::CellVersion_Coverage, [](const s57::CCellDirectoryEntry& e) {
                                    return senc_iterator_test::MakeCell(
                                        e, {senc_iterator_test::MakeCoverage(Rect(51, 50, 1, 0), 900)});
                                  }}});
    // A second cell of the harbour usage, so that a pick can hold two depth areas of one band next
    // to one of another.
    made.AddCell(sencstatetest::CTestSenc::Entry(L"GB5X04SW", kHarbour, 51, 50, 1, 0),
                 {{0, [] { return senc_iterator_test::FeatureList{MakeArea(kDepare, {}, Rect(51, 50, 1, 0), 30)}; }}});
    made.AddCellMakers(sencstatetest::CTestSenc::Entry(L"GB4X02SW", kApproach, 51, 50, 1, 0),
                       {{0, [](const s57::CCellDirectoryEntry& e) {
                           auto cell = senc_iterator_test::MakeCell(e, {MakeArea(kDepare, {}, Rect(51, 50, 1, 0), 40)});
                           // Edition 0 marks the cell as withdrawn: its row in the cell table
                           // shows that word in place of an edition number.
                           cell->SetEdition(0);
                           return cell;
                         }}});
    // The area has the class and CATREA of the harbour's feature 12, but its cell belongs to
    // product 10. The grouping test uses the pair to show that the product decides whether a
    // RESARE counts as a restricted area.
    made.AddCell(sencstatetest::CTestSenc::Entry(L"IE5X03SW", kInland, 51, 50, 1, 0),
                 {{0, [] {
                     return senc_iterator_test::FeatureList{
                         MakeArea(kResare, {{kCatrea, "1"}}, Rect(51, 50, 1, 0), 50)};
                   }}});
    made.senc.SaveDirectory();
    senc = std::make_shared<s57::CSenc>();
    senc->SetCellReader(made.Reader());
    senc->Open(made.senc.Folder(), false);
    // All eight services are null, so what these tests exercise has to work without them.
    presentation = std::make_unique<CHtmlPresentation>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                       nullptr);
  }
  // The presentation goes first because Pick has handed it the SENC; closing first would leave it
  // holding a closed one.
  void TearDown() override
  {
    presentation.reset();
    senc->Close();
  }

  // The tests pick these features by FIDN, which is the third argument of MakePoint but the last
  // of MakeArea. The numbers 998 and 999 must stay unused, since the tests take them for features
  // that do not exist. Words starting with "qv" are markers that the page's own text does not
  // contain, so finding one proves that it came from the chart.
  static senc_iterator_test::FeatureList HarbourFeatures()
  {
    const pvc::CGeoRect area = Rect(50.6, 50.4, 0.6, 0.4);
    return {
        MakePoint(kBoylat, kAt, 1, {{kObjnam, "Outer"}}),
        MakePoint(kLights, kAt, 2),
        MakePoint(kTopmar, kAt, 3),
        MakeArea(kDepare, {{kDrval1, "5"}, {kDrval2, "10"}}, area, 10),
        MakePoint(kLndelv, kAt, 11),
        MakeArea(kResare, {{kCatrea, "1"}, {kInform, "Keep clear qvinform"}}, area, 12),
        MakeArea(kCtnare, {{kInform, "Caution qvcaution"}}, area, 13),
        MakeArea(kMnsys, {{kMarsys, "1"}}, area, 14),
        MakePoint(kMagvar, kAt, 15, {{kValmag, "2.5"}}),
        MakePoint(kCaggr, kAt, 16),
        MakePoint(kLndmrk, kAt, 17, {{kObjnam, "Tower"}}),
        MakePoint(kBoylat, kAt, 18, {{kInform, "Buoy note qvbuoynote"}}),
        MakeArea(kMqual, {}, area, 19),
        // Chart text with markup in every text the front page shows.
        MakePoint(kLndmrk, kAt, 20,
                  {{kObjnam, "<qvevil qvattr='1'>Name</qvevil>"},
                   {kInform, "<script>qvalert(1)</script>"},
                   {kSordat, "20200101"},
                   {kSorind, "US,US,<img src=x onerror=qvalert(2)>,chart"},
                   {kTxtdsc, "evil.txt"}}),
        MakeArea(21384, {{22284, "GB5X01SW; zz5nowhere,, ;ZZ5NOWHERE"}}, Rect(50.9, 50.1, 0.9, 0.1), 21),
        MakePoint(21385, kAt, 22),
    };
  }

  // Makes a record as a pick would deliver it. A drawn value of 1 means drawn as a point, 3 as an
  // area and 0 not drawn; the reason says why a record is invisible and stays 0 for the others.
  static s57::SFeatureInfo Record(const wchar_t* cell, uint16_t pu, uint32_t fidn, int32_t drawn,
                                  std::vector<s57::SFeatureInfo> slaves = {}, int32_t reason = 0)
  {
    s57::SFeatureInfo info;
    info.identifier = {s57::SCellIdentifier(cell, pu), s57::SFoid{550, fidn, 1}};
    info.drawnPrimitive = drawn;
    info.invisibilityReason = reason;
    // The larger of the two priorities, 5, is the one that turns up in the depth priorities of the
    // grouping test.
    info.pointPriority = 5;
    info.areaPriority = 3;
    info.slaves = std::move(slaves);
    return info;
  }
  static s57::SFeatureInfo Harbour(uint32_t fidn, int32_t drawn, std::vector<s57::SFeatureInfo> slaves = {},
                                   int32_t reason = 0)
  {
    return Record(L"GB5X01SW", kHarbour, fidn, drawn, std::move(slaves), reason);
  }
  // Replaces the whole pick, so nodes and groups taken from an earlier one must not be used
  // afterwards. Without the SENC the presentation gets a null pointer, which is how the tests
  // reach the page with nothing to display.
  void Pick(const std::vector<s57::SFeatureInfo>& records, bool withSenc = true)
  {
    presentation->SetFeatures(records, withSenc ? senc : nullptr, 0, 0xFF000000u, 0, pvc::CDateTime(),
                              pvc::CGeoPoint(), false, false);
  }
  // The index is the place of the record in the list given to Pick, counting top-level records
  // only; a slave is reached through its master's node. An index past the end throws and fails the
  // test.
  const CHtmlPresentation::SFeatureNode& Node(size_t i) const { return presentation->GetFeatures().at(i); }
  // The groups hold pointers to the nodes of the current pick and are valid only as long as that
  // pick is.
  CHtmlPresentation::CFeatureGroups Groups(bool showInvisible) const
  {
    return CHtmlPresentation::GroupFeatures(presentation->GetFeatures(), showInvisible, 0,
                                            presentation->GetSencState().get());
  }
  // Keeps the order of the records, so a comparison with a list of numbers checks the order within
  // a group as well.
  static std::vector<uint32_t> Fidns(const std::vector<const CHtmlPresentation::SFeatureNode*>& records)
  {
    std::vector<uint32_t> fidns;
    for (const auto* r : records) fidns.push_back(r->identifier.foid.fidn);
    return fidns;
  }
  // Returns a reference and so has no way to report a missing feature except by throwing, which
  // GoogleTest turns into a failure of the running test.
  const s57::CFeature& Feature(uint32_t fidn) const
  {
    const s57::CFeature* f = s57::FindFeature(*senc->GetState(), {{L"GB5X01SW", kHarbour}, s57::SFoid{550, fidn, 1}});
    if (f == nullptr) throw std::runtime_error("no feature " + std::to_string(fidn));
    return *f;
  }

  // Members are built in this order and destroyed in reverse. The data home is thus in place
  // before the made-up SENC is created and outlives it, and the presentation and the opened SENC
  // are gone before the cells they were made from.
  pagestest::CTestDataHome home;
  senc_iterator_test::CMadeUpSenc made{"qv_front_page"};
  std::shared_ptr<s57::CSenc> senc;
  std::unique_ptr<CHtmlPresentation> presentation;
};

TEST_F(FrontPage, GroupsOfThePick)
{
  // An invisible land elevation, a RESARE of an ENC and of an inland ENC,
  // the marks and variation, an undrawn collection with a buoy drawn as a
  // point, a landmark, a meta area, and a record whose feature is gone.
  Pick({Harbour(11, 0, {}, 2), Harbour(12, 3), Record(L"IE5X03SW", kInland, 50, 3), Harbour(13, 3), Harbour(14, 3),
        Harbour(15, 1), Harbour(16, 0, {Harbour(1, 1)}), Harbour(17, 1), Harbour(19, 3), Harbour(999, 1)});
  const CHtmlPresentation::CFeatureGroups hidden = Groups(false);
  EXPECT_TRUE(hidden.depths.empty()) << "the invisible LNDELV goes nowhere";
  EXPECT_EQ(Fidns(hidden.restrictedAreas), std::vector<uint32_t>{12});
  EXPECT_EQ(Fidns(hidden.areas), std::vector<uint32_t>{50}) << "the inland RESARE goes by its shape";
  EXPECT_EQ(Fidns(hidden.cautionAreas), std::vector<uint32_t>{13});
  EXPECT_EQ(Fidns(hidden.marksSystems), std::vector<uint32_t>{14});
  EXPECT_EQ(Fidns(hidden.magneticVariations), std::vector<uint32_t>{15});
  // The collection itself is not drawn and takes its shape from its one slave, a buoy drawn as a
  // point. The list holds the collection, not the buoy.
  EXPECT_EQ(Fidns(hidden.aids), std::vector<uint32_t>{16}) << "the collection shows as its buoy's point";
  // Record 999 is drawn as a point too, but no such feature exists in the cell, so it must not
  // appear beside the landmark.
  EXPECT_EQ(Fidns(hidden.points), std::vector<uint32_t>{17});
  EXPECT_EQ(Fidns(hidden.metadata), std::vector<uint32_t>{19});
  EXPECT_TRUE(hidden.lines.empty());
  // Node 6 is the collection, the seventh record of the pick. Its buoy is drawn as shape 1 and
  // nothing in it is drawn as shape 3.
  EXPECT_TRUE(CHtmlPresentation::ShowsAs(Node(6), 1, false, presentation->GetSencState().get(), 0));
  EXPECT_FALSE(CHtmlPresentation::ShowsAs(Node(6), 3, false, presentation->GetSencState().get(), 0));
  // The depths are empty, and the aids come ahead of the areas and points, which have records as
  // well.
  EXPECT_EQ(Fidns(hidden.FirstFeatureGroup()), std::vector<uint32_t>{16});

  const CHtmlPresentation::CFeatureGroups shown = Groups(true);
  EXPECT_EQ(Fidns(shown.DepthRecords()), std::vector<uint32_t>{11}) << "shown: the LNDELV is a depth record";

  // Bases by band: A, A, B gives 2000, 2000, 4000, each with the class
  // bonus of DEPARE, 1200, and the record's highest priority, 5.
  Pick({Harbour(10, 3), Record(L"GB5X04SW", kHarbour, 30, 3), Record(L"GB4X02SW", kApproach, 40, 3)});
  const CHtmlPresentation::CFeatureGroups bands = Groups(false);
  ASSERT_EQ(bands.depths.size(), 3u);
  // The 5 is the point priority although these records are drawn as areas with area priority 3:
  // the higher one counts whatever the shape. The sums are 3205 for the two harbour cells and 5205
  // for the approach cell.
  EXPECT_EQ(bands.depths[0].second, 2000 + 1200 + 5);
  EXPECT_EQ(bands.depths[1].second, 2000 + 1200 + 5);
  EXPECT_EQ(bands.depths[2].second, 4000 + 1200 + 5);
  EXPECT_EQ(bands.depths[2].first->identifier.foid.fidn, 40u);
}

TEST_F(FrontPage, OverlayCellSummary)
{
  Pick({Harbour(21, 3), Harbour(22, 1), Harbour(12, 3)});
  const std::vector<CHtmlPresentation::SCellSummaryEntry> summary =
      CHtmlPresentation::AioCellSummary(Feature(21), *senc);
  // The feature's text splits into GB5X01SW, zz5nowhere, two blank parts and ZZ5NOWHERE. Blank
  // parts are dropped and names are compared without regard to case, which leaves two. The other
  // three made-up cells span the same square, but they are not named and have no coverage version,
  // and they stay out.
  ASSERT_EQ(summary.size(), 2u);
  EXPECT_EQ(summary[0].cell.name, L"GB5X01SW");
  EXPECT_TRUE(summary[0].inArea);
  EXPECT_TRUE(summary[0].named);
  EXPECT_NE(summary[0].record, nullptr);
  EXPECT_TRUE(summary[0].usageNamed);
  // Named twice in two cases, not installed.
  EXPECT_EQ(summary[1].cell.name, L"ZZ5NOWHERE");
  // A cell that is named but not installed has no directory record, so the pointer has to be
  // tested before use.
  EXPECT_EQ(summary[1].record, nullptr);
  EXPECT_FALSE(summary[1].inArea);
  EXPECT_TRUE(summary[1].named);
  EXPECT_TRUE(summary[1].usageNamed);

  EXPECT_TRUE(CHtmlPresentation::AioCellSummary(Feature(22), *senc).empty()) << "a tempnm point has no area";
  EXPECT_TRUE(CHtmlPresentation::AioCellSummary(Feature(12), *senc).empty()) << "another class";
}

TEST_F(FrontPage, DescriptionTree)
{
  // A buoy with its light and topmark; a missing feature with a child; a
  // collection with a drawn buoy and an undrawn topmark.
  Pick({Harbour(1, 1, {Harbour(2, 1), Harbour(3, 1)}), Harbour(999, 0, {Harbour(17, 1)}),
        Harbour(16, 0, {Harbour(18, 1), Harbour(3, 0)}), Harbour(17, 1, {Harbour(998, 1)})});
  const std::wstring buoy = presentation->DescribeFeatureTree(Node(0), 0, true, true, false);
  EXPECT_EQ(Count(buoy, L"<blockquote>"), 1u) << Narrow(buoy);
  // If the name were missing, find would give npos, which is not less than any position, so this
  // also proves that the name is there.
  EXPECT_LT(buoy.find(L"Outer"), buoy.find(L"<blockquote>"));
  EXPECT_NE(buoy.find(L"clickevent:objclass:75,1"), std::wstring::npos) << "the light in the block";
  EXPECT_NE(buoy.find(L"clickevent:objclass:144,1"), std::wstring::npos) << "the topmark in the block";

  const std::wstring missing = presentation->DescribeFeatureTree(Node(1), 0, true, true, false);
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // beginning of the text. The identifier is written with the FIDN padded to ten digits and the
  // last part to five: 999 becomes 0000000999 and 1 becomes 00001.
  EXPECT_EQ(missing.rfind(L"550 0000000999 00001 not found", 0), 0u) << Narrow(missing);
  EXPECT_NE(missing.find(L"Tower"), std::wstring::npos) << "its child is still described";
  EXPECT_EQ(presentation->DescribeFeatureTree(Node(3).slaves[0], 1, false, false, false), L"")
      << "a missing slave is not reported";
  // The same missing slave seen from its master: the landmark's description does not mention it
  // either.
  EXPECT_EQ(presentation->DescribeFeatureTree(Node(3), 0, true, false, false).find(L"not found"), std::wstring::npos);

  const std::wstring fewer = presentation->DescribeFeatureTree(Node(2), 0, true, true, false);
  EXPECT_NE(fewer.find(L"clickevent:objclass:17,1"), std::wstring::npos) << Narrow(fewer);
  EXPECT_EQ(fewer.find(L"clickevent:objclass:144,1"), std::wstring::npos) << "the undrawn member stays out";
  // The switch is kept in the presentation under the collection's identifier and affects later
  // descriptions, so the shortened text has to be taken before it is set.
  presentation->SetShowAll(Node(2).identifier, true);
  const std::wstring all = presentation->DescribeFeatureTree(Node(2), 0, true, true, false);
  EXPECT_NE(all.find(L"clickevent:objclass:144,1"), std::wstring::npos) << Narrow(all);
}

TEST_F(FrontPage, NotesAndSourceBlocksOfTheDescriptions)
{
  Pick({Harbour(18, 1), Harbour(12, 3), Harbour(13, 3), Harbour(17, 1), Harbour(10, 3)});
  // The buoy is the counterpart to the next check: its note does appear, so the absence of the
  // restricted area's note comes from its class and not from notes being off.
  EXPECT_NE(presentation->DescribeFeatureTree(Node(0), 0, true, true, false).find(L"qvbuoynote"), std::wstring::npos);
  EXPECT_EQ(presentation->DescribeFeatureTree(Node(1), 0, true, true, false).find(L"qvinform"), std::wstring::npos)
      << "RESARE: no notes paragraph";
  // A count of one shows that the text is not written a second time as a notes paragraph.
  EXPECT_EQ(Count(presentation->DescribeFeatureTree(Node(2), 0, true, true, false), L"qvcaution"), 1u)
      << "CTNARE: its own short text only";

  // The third switch turns the source blocks on. Neither the landmark nor the depth area picked
  // here has a source attribute, so the two checks differ only in the kind of feature.
  presentation->SetDisplaySwitches(false, false, true);
  EXPECT_NE(presentation->DescribeFeatureTree(Node(3), 0, true, true, false).find(s57::kSourceBlockOpen),
            std::wstring::npos)
      << "a point without a source says so";
  EXPECT_EQ(presentation->DescribeFeatureTree(Node(4), 0, true, true, false).find(s57::kSourceBlockOpen),
            std::wstring::npos)
      << "an area without a source says nothing";
}

TEST_F(FrontPage, CellTable)
{
  EXPECT_EQ(presentation->CellTable({}), L"");
  // Two features of one cell and one of another: two rows in order.
  Pick({Harbour(17, 1), Record(L"GB4X02SW", kApproach, 40, 3), Harbour(1, 1)});
  // The landmark was picked first, yet its cell comes second: the cells follow the order of the
  // groups, not of the pick. The landmark and the buoy share a cell and give one entry.
  const std::vector<s57::SCellIdentifier> cells = Groups(false).CellIdentifiers();
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].name, L"GB4X02SW") << "the depth list first";
  EXPECT_EQ(cells[1].name, L"GB5X01SW");

  // One cell of each kind: installed with a caveat, withdrawn, not installed, and not installed
  // with a product and usage that have no name.
  const std::wstring table = presentation->CellTable(
      {s57::SCellIdentifier(L"GB5X01SW", kHarbour), s57::SCellIdentifier(L"GB4X02SW", kApproach),
       s57::SCellIdentifier(L"ZZ5NOTIN", kHarbour), s57::SCellIdentifier(L"QQ000001", kUnknownPair)});
  EXPECT_EQ(table.rfind(L"<div class=\"Border\">\n<table>\n", 0), 0u);
  EXPECT_NE(table.find(L"<th>Installed<br/>Edition</th><th>Security</th></tr>\n"), std::wstring::npos) << Narrow(table);
  EXPECT_EQ(Count(table, L"<col class="), 7u);
  EXPECT_NE(table.find(L"<td>GB5X01SW</td><td>1:22,000</td><td>"), std::wstring::npos) << Narrow(table);
  EXPECT_NE(table.find(L"<td>3.007</td><td>"), std::wstring::npos) << "a security cell after the edition";
  EXPECT_NE(table.find(L"<td>(withdrawn)</td></tr>\n"), std::wstring::npos) << "no security cell in that row";
  // Purpose, name and four empty cells make six, one fewer than the columns, so this row has no
  // security cell either.
  EXPECT_NE(table.find(L"<td>ZZ5NOTIN</td><td></td><td></td><td></td><td></td></tr>\n"), std::wstring::npos);
  EXPECT_NE(table.find(L"<td>(Product 199, Intended usage 77)</td><td>QQ000001</td>"), std::wstring::npos);
  // The heading row and one row for each of the four cells, installed or not.
  EXPECT_EQ(Count(table, L"<tr>"), 5u);
  // The closing tags are 8 + 6 + 6 + 6 = 26 characters long, so this compares the exact end of the
  // table.
  EXPECT_EQ(table.substr(table.size() - 26), L"</table><br /><br /></div>");

  const std::wstring plain = presentation->CellTable({s57::SCellIdentifier(L"GB4X02SW", kApproach)});
  EXPECT_EQ(plain.find(L"Security"), std::wstring::npos);
  EXPECT_EQ(Count(plain, L"<col class="), 6u);
}

TEST_F(FrontPage, SectionsAndSwitches)
{
  // No SENC: nothing but the one paragraph, the switches kept.
  Pick({Harbour(17, 1)});
  // Stores the switches while a SENC is there. The next pick has none, and the different values
  // passed to FrontPage then must not replace the stored ones, which the three checks below read
  // back.
  presentation->FrontPage(true, true, false);
  Pick({Harbour(17, 1)}, false);
  EXPECT_EQ(presentation->FrontPage(false, false, true),
            presentation->FramePage(L"<p>Nothing to display</p>", false));
  const CHtmlPresentation::SFrontPageSections none = presentation->FrontPageSections(false, false, true);
  EXPECT_EQ(none.first, L"<p>Nothing to display</p>");
  EXPECT_TRUE(none.second.empty() && none.third.empty());
  EXPECT_TRUE(presentation->ShowInvisible());
  EXPECT_TRUE(presentation->ShowMetaAttributes());
  EXPECT_FALSE(presentation->ShowSourceData());

  // Aids to navigation hide the other points.
  Pick({Harbour(10, 3), Harbour(1, 1), Harbour(17, 1), Harbour(12, 3)});
  const CHtmlPresentation::SFrontPageSections s = presentation->FrontPageSections(false, false, false);
  EXPECT_EQ(Count(s.first, L"<hr />"), 1u) << Narrow(s.first);
  EXPECT_NE(s.second.find(L"Outer"), std::wstring::npos) << Narrow(s.second);
  // The same landmark shows up in the next pick, which has no buoy, so it is the buoy that keeps
  // it out here.
  EXPECT_EQ(s.second.find(L"Tower"), std::wstring::npos);
  EXPECT_NE(s.second.find(L"Restricted&nbsp;Areas"), std::wstring::npos);
  // The links carry the value the switch is to get and not its present one: 1 stands behind
  // "show", and 0 behind "hide" in the checks further down.
  EXPECT_EQ(s.third.rfind(L"<b>Source Data</b>&nbsp;&nbsp;&nbsp;<a href='clickevent:showsourcedata:1'>show</a>"
                          L"<br /><br /><div class=\"Border\">",
                          0),
            0u)
      << Narrow(s.third);
  EXPECT_NE(s.third.find(L"<p><a href='clickevent:showinvisible:1'>show invisible features</a>   "
                         L"<a href='clickevent:showmetaattr:1'>show metadata attributes</a></p>"),
            std::wstring::npos);
  // With a SENC the passed values are stored, replacing the true left from the start of the test.
  EXPECT_FALSE(presentation->ShowInvisible()) << "stored";

  Pick({Harbour(10, 3), Harbour(17, 1)});
  const CHtmlPresentation::SFrontPageSections on = presentation->FrontPageSections(true, true, true);
  EXPECT_NE(on.second.find(L"Tower"), std::wstring::npos) << "no aids: the points";
  EXPECT_EQ(on.third.rfind(L"<b>Source Data unknown</b>", 0), 0u) << Narrow(on.third);
  EXPECT_NE(on.third.find(L"<p><a href='clickevent:showinvisible:0'>hide invisible features</a>   "
                          L"<a href='clickevent:showmetaattr:0'>hide metadata attributes</a></p>"),
            std::wstring::npos);
  EXPECT_EQ(on.second.find(s57::kSourceBlockOpen), std::wstring::npos) << "the blocks are rewritten";
  const std::wstring page = presentation->FrontPage(true, true, true);
  // The rules of the empty frame are counted separately, so the check does not depend on how many
  // the frame draws. The third section is not in the sum and must therefore bring no rule of its
  // own.
  EXPECT_EQ(Count(page, L"<hr />"),
            Count(on.first + on.second, L"<hr />") + 1 + Count(presentation->FramePage(L"", false), L"<hr />"))
      << "one rule joins the sections";
  EXPECT_EQ(page.find(L"clickevent:gohome"), std::wstring::npos) << "the front page is home";
}

TEST_F(FrontPage, ChartMarkupNeverBecomesMarkup)
{
  // Feature 20 names evil.txt in its TXTDSC, and the page looks for that file in the auxiliary
  // folder of the feature's cell, so it has to be written there before the page is built.
  const fs::path folder =
      plat::text::ToUtf8(s57::AuxiliaryFolderOfCell(*senc->GetState(), {L"GB5X01SW", kHarbour}).AsString());
  fs::create_directories(folder);
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before it is read.
  std::ofstream(folder / "evil.txt") << "<qvevil qvattr='2'>notes</qvevil><script>qvalert(3)</script>\n";
  Pick({Harbour(20, 1)});
  for (const bool sourceData : {false, true}) {
    const std::wstring html = presentation->FrontPage(true, true, sourceData);
    // The texts must be on the page before their harmlessness means anything: a page that left
    // them out would pass all the checks below. The number tells where a text comes from: 1 is the
    // INFORM, 2 the SORIND and 3 the notes file.
    ASSERT_NE(html.find(L"qvalert(1)"), std::wstring::npos) << "the INFORM is shown";
    ASSERT_NE(html.find(L"qvalert(3)"), std::wstring::npos) << "the notes file is shown";
    if (sourceData) {
      ASSERT_NE(html.find(L"qvalert(2)"), std::wstring::npos) << "the source is shown";
    }
    const pagestest::SParsedPage page = pagestest::ParsePage(html);
    // The page itself has no element of this name, so even one would mean that chart text was
    // parsed as a tag.
    EXPECT_EQ(page.Count("qvevil"), 0) << sourceData;
    for (const std::string& attribute : page.attributes) {
      EXPECT_NE(attribute, "qvattr") << sourceData;
      EXPECT_NE(attribute, "onerror") << sourceData;
    }
    // The page may have scripts of its own; only chart text that ended up inside one counts.
    EXPECT_EQ(page.scripts.find("qvalert"), std::string::npos) << sourceData;
  }
}

}  // namespace front_page_test
