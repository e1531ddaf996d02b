// The VPF drawing list on hand-made features and a small symbol set:
// buckets, placement of symbols and labels, sounding texts, paint order
// read back from pixels, holes, hit records and iteration, recycling and
// two threads at once.
#include <vpf/ChartDraw.h>
#include <vpf/DrawingList.h>
#include <vpf/FeatureHitList.h>

#include <gtest/gtest.h>

#include <thread>

#include <env/ContextScope.h>
#include <plat/gdi/Bitmap.h>

#include "DrawingListTestSupport.h"

namespace vpfdrawinglist_test {

using namespace drawinglisttest;
using vpf::CDrawingList;

class VpfDrawingList : public ::testing::Test {
protected:
    VpfDrawingList() : library(MakeLibrary(symbols.Path() / "set")) { list.SetPresentationLibrary(library.get()); }

    // Rows 1.. of the coverage; tests add what they need.
    static std::vector<SRow> Rows()
    {
        return {
            {"BA030"},                                  // 1 red area
            {"BA010"},                                  // 2 blue line
            {"BC010", "Alpha", "Beta"},                 // 3 point, two labels
            {"BE020", "", "", 12.0f},                   // 4 sounding 12.0
            {"BE030", "", "", 0, 1.5f},                 // 5 height 1.5
            {"BE020", "", "", -0.35f},                  // 6 sounding -0.35
            {"BE020", "", "", 5.1f},                    // 7 sounding 5.1
            {"BE020", "", "", NullFloat()},             // 8 no sounding value
            {"BH140", "River"},                         // 9 line with point and label
            {"BA040", "Bay"},                           // 10 area with point and label
            {"AL015", "", "", 0, 0, 3},                 // 11 abbreviated 3
            {"AL020", "3"},                             // 12 text "3" with an abbreviation style
            {"AP020"},                                  // 13 priority -3
            {"AP010"},                                  // 14 priority 65 (product 2)
            {"BC020", "", "", 0, 0, 0, 90},             // 15 turned by 90 degrees
            {"BE020", "", "", 123.45f},                 // 16 sounding 123.4
            {"BA050"},                                  // 17 area in bucket 10, point in 20
        };
    }

    void Prepare(bool hits = false) { list.Prepare(hits, view, settings); }

    // Items of the list of one kind in all buckets, in bucket order.
    template <class T>
    std::vector<const T*> Items(CDrawingList::TItemList<T> CDrawingList::SBucket::*kind) const
    {
        std::vector<const T*> items;
        for (int b = 0; b < CDrawingList::kBucketCount; ++b)
            for (const T* i = (list.Bucket(b).*kind).head; i; i = i->next)
                items.push_back(i);
        return items;
    }
    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (const auto* item : Items(&CDrawingList::SBucket::texts))
            texts.push_back(item->label.text);
        return texts;
    }
    std::vector<std::wstring> Soundings() const
    {
        std::vector<std::wstring> texts;
        for (const auto* item : Items(&CDrawingList::SBucket::soundings))
            texts.push_back(item->label.text);
        return texts;
    }

    vpftest::CTempFolder symbols;
    std::shared_ptr<vpf::CPresentationLibrary> library;
    CHandMadeCoverage coverage{Rows()};
    CView view;
    vpf::CDisplaySettings settings;
    CDrawingList list;
};

TEST_F(VpfDrawingList, PrioritiesAndScaleClassesChooseTheBucket)
{
    struct SCase {
        int priority, offset, bucket;
    } cases[] = {{65, 20, 69}, {-3, 0, 0}, {8, 0, 8}, {8, 50, 58}, {40, 30, 69}, {-20, 10, 0}};
    for (const SCase& c : cases)
        EXPECT_EQ(CDrawingList::BucketOf(c.priority, c.offset), c.bucket) << c.priority << " + " << c.offset;

    // Through libraries: product 2 is scale class 2, a library without a
    // header the world shoreline of class 0.
    CHandMadeCoverage vmap1(Rows(), "VMAP1");
    Prepare();
    CDrawingList::EnterLibrary(list, vmap1.Library());
    EXPECT_EQ(list.PriorityOffset(), 20);
    list.AddFeature(*vmap1.Node(14, view.At(100, 100)));
    EXPECT_EQ(list.Bucket(69).points.Size(), 1u);
    CDrawingList::EnterLibrary(list, coverage.Library());
    EXPECT_EQ(list.PriorityOffset(), 0);
    list.AddFeature(*coverage.Node(13, view.At(100, 100)));
    EXPECT_EQ(list.Bucket(0).points.Size(), 1u);
    list.AddFeature(*coverage.TextFeature(1, view.At(20, 20), L"Text"));
    EXPECT_EQ(list.Bucket(8).texts.Size(), 1u);
    EXPECT_EQ(list.PointCount(), 2u);
}

// Row 3's name claims more bytes than its table holds, while the table's
// index file still names row 3: what the feature would add after the
// failure is left out, it is reported once with its table, row and reason,
// and the next feature is drawn.
TEST_F(VpfDrawingList, AFeatureThatCannotBeReadIsLeftOutAndReported)
{
    CHandMadeCoverage damaged(Rows());
    const fs::path table = plat::text::ToUtf8(damaged.Coverage()->Folder()) + "ft.pft";
    std::string bytes = vpftest::ReadBytes(table);
    std::vector<std::pair<int32_t, int32_t>> index;
    size_t nameAt = 0;
    {
        const vpf::CTable t(plat::text::FromUtf8(table.string()), nullptr);
        ASSERT_EQ(t.RowCount(), 17);
        for (int32_t row = 1; row <= t.RowCount(); ++row) {
            const int64_t end = row < t.RowCount() ? t.RecordOffset(row + 1) : static_cast<int64_t>(bytes.size());
            index.emplace_back(static_cast<int32_t>(t.RecordOffset(row)), static_cast<int32_t>(end - t.RecordOffset(row)));
        }
        nameAt = static_cast<size_t>(t.LocateField(3, t.ColumnIndex("nam")) - t.Start());
    }
    bytes.replace(nameAt, 4, Int32(0x10000));
    vpftest::WriteBytes(table, bytes);
    vpftest::WriteBytes(table.string().substr(0, table.string().size() - 1) + "X", vpftest::MakeIndex(index));

    Prepare();
    vpf::CCache cache(20);
    vpftest::CProblemCapture problems(cache);
    // Its symbol was placed before its label was read: it stays, the labels
    // do not come.
    EXPECT_FALSE(vpf::AddFeatureOrReport(list, *damaged.Node(3, view.At(100, 100)), cache));
    EXPECT_EQ(list.PointCount(), 1u);
    EXPECT_EQ(list.TextCount(), 0u);
    EXPECT_TRUE(vpf::AddFeatureOrReport(list, *damaged.Node(11, view.At(50, 50)), cache));
    EXPECT_EQ(list.PointCount(), 2u);
    EXPECT_FALSE(vpf::AddFeatureOrReport(list, *damaged.Node(3, view.At(150, 150)), cache));
    ASSERT_EQ(problems.lines.size(), 1u);
    EXPECT_EQ(problems.Count(L"ft.pft row 3 cannot be drawn and is skipped: Field overruns end of data"), 1u)
        << plat::text::ToUtf8(problems.lines[0]);
    EXPECT_TRUE(env::ThreadContextTrail().empty());
}

TEST_F(VpfDrawingList, NodesOutOfViewAddNothingAndLabelsStackDownwards)
{
    Prepare();
    list.AddFeature(*coverage.Node(3, view.At(-30, 100)));
    EXPECT_TRUE(list.Empty());

    list.AddFeature(*coverage.Node(3, view.At(100, 100)));
    ASSERT_EQ(list.PointCount(), 1u);
    const auto texts = Items(&CDrawingList::SBucket::texts);
    ASSERT_EQ(texts.size(), 2u);
    const vpf::STextLabelItem& first = texts[0]->label;
    const vpf::STextLabelItem& second = texts[1]->label;
    EXPECT_EQ(first.text, L"Alpha");
    EXPECT_EQ(second.text, L"Beta");
    EXPECT_NEAR(first.position.X, 100, 0.01);
    EXPECT_NEAR(first.position.Y, 100, 0.01);
    // The second sits below the first by its box's height, with the first
    // style's alignment and offset but its own colour and weight.
    const plat::gdi::RectL box = vpf::TextLabelBox(first);
    EXPECT_EQ(second.position.X, first.position.X);
    EXPECT_FLOAT_EQ(second.position.Y, first.position.Y + float(box.bottom - box.top));
    EXPECT_EQ(second.horzAlign, first.horzAlign);
    EXPECT_EQ(second.vertAlign, first.vertAlign);
    EXPECT_EQ(second.offset, first.offset);
    EXPECT_FALSE(first.bold);
    EXPECT_TRUE(second.bold);
    EXPECT_EQ(first.colour, 0xFFC545C3u);
    EXPECT_EQ(second.colour, 0xFFF15469u);
    EXPECT_EQ(first.fontSize, 9); // 96 dots per inch
}

TEST_F(VpfDrawingList, SoundingTextsFromTheStoredValues)
{
    Prepare();
    for (int32_t row : {4, 5, 6, 7, 8, 16})
        list.AddFeature(*coverage.Node(row, view.At(100, 100)));
    // 12.0, hdh 1.5 turned, -0.35, the float 5.1 with its tenth, no value
    // (no item), 123.45 truncated.
    EXPECT_EQ(Soundings(), (std::vector<std::wstring>{L"+120", L"-15", L"-03", L"+51", L"+1234"}));
    const auto items = Items(&CDrawingList::SBucket::soundings);
    EXPECT_EQ(items[0]->label.fontSize, 9);
    EXPECT_EQ(items[0]->label.colour, 0xFF070707u);
}

TEST_F(VpfDrawingList, AbbreviationsOnlyForNumberColumns)
{
    Prepare();
    list.AddFeature(*coverage.Node(11, view.At(100, 100)));
    list.AddFeature(*coverage.Node(12, view.At(100, 100)));
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"(Br)", L"(3)"}));
}

TEST_F(VpfDrawingList, OrientedSymbolsTurnWithTheView)
{
    Prepare();
    list.AddFeature(*coverage.Node(15, view.At(100, 100)));
    const auto points = Items(&CDrawingList::SBucket::points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0]->rotation, 90.0, 1e-3);
}

TEST_F(VpfDrawingList, LineAndAreaBoxesDecideSymbolsAndLabels)
{
    struct SCase {
        int side, dpi;
        bool takes;
    } cases[] = {{19, 96, false}, {20, 96, true}, {3, 96, false}, {40, 200, false}, {41, 200, true}};
    for (const SCase& c : cases)
        EXPECT_EQ(CDrawingList::SideTakesSymbols(c.side, c.dpi), c.takes) << c.side << " at " << c.dpi;

    // A line's box is its bounds truncated, grown by 2 and one more pixel
    // right: from 50 to 64.5 it is 19 wide, to 65.5 20 wide.
    Prepare();
    list.AddFeature(*coverage.Edge(9, {view.At(50, 50), view.At(64.5, 50)}));
    EXPECT_EQ(list.LineCount(), 1u);
    EXPECT_EQ(list.PointCount(), 0u);
    EXPECT_EQ(list.TextCount(), 0u);
    list.AddFeature(*coverage.Edge(9, {view.At(50, 80), view.At(65.5, 80)}));
    EXPECT_EQ(list.LineCount(), 2u);
    ASSERT_EQ(list.PointCount(), 1u);
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"River"});
    // At half the length.
    const auto points = Items(&CDrawingList::SBucket::points);
    EXPECT_NEAR(points[0]->position.X, 57.75, 0.05);
    EXPECT_NEAR(points[0]->position.Y, 80, 0.05);

    // An area's smaller side counts: 150 x 19 takes none, 150 x 20 does,
    // at the centre of the ring's rectangle.
    Prepare();
    list.AddFeature(*coverage.Face(10, {view.At(20.25, 20.25), view.At(170.25, 20.25), view.At(170.25, 39.25),
                                        view.At(20.25, 39.25)}));
    EXPECT_EQ(list.AreaCount(), 1u);
    EXPECT_EQ(list.PointCount(), 0u);
    list.AddFeature(*coverage.Face(10, {view.At(20.25, 100.25), view.At(170.25, 100.25), view.At(170.25, 120.25),
                                        view.At(20.25, 120.25)}));
    EXPECT_EQ(list.AreaCount(), 2u);
    ASSERT_EQ(list.PointCount(), 1u);
    EXPECT_NEAR(Items(&CDrawingList::SBucket::points)[0]->position.X, 95.25, 0.1);
    EXPECT_NEAR(Items(&CDrawingList::SBucket::points)[0]->position.Y, 110.25, 0.1);
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Bay"});
}

TEST_F(VpfDrawingList, AnEdgeOfNoLengthPlacesNothing)
{
    const pvc::CGeoPos at = view.At(100, 100);
    const auto edge = CHandMadeCoverage::MakeEdge({at, at, at});
    EXPECT_TRUE(CDrawingList::EdgeAnchor(*edge).IsUndefined());
    // The undefined position is out of every view.
    plat::gdi::PointF pixel;
    EXPECT_FALSE(view.PointPos(pixel, CDrawingList::EdgeAnchor(*edge)));

    // Drawn with a view fine enough that its grown box takes symbols, the
    // line item stays and no point or label is placed.
    CView fine(200, 200, 10);
    list.Prepare(false, fine, settings);
    list.AddFeature(*coverage.Edge(9, {at, at}));
    EXPECT_EQ(list.PointCount(), 0u);
    EXPECT_EQ(list.TextCount(), 0u);
}

// Everything at one pixel in bucket 8: a red area, a blue line, a sounding,
// a green point symbol, a text; painted in that order.
class VpfDrawingListStack : public VpfDrawingList {
protected:
    void Build(bool hits)
    {
        Prepare(hits);
        // Added in the reverse of their painting order.
        list.AddFeature(*text);
        list.AddFeature(*point);
        list.AddFeature(*sounding);
        list.AddFeature(*line);
        list.AddFeature(*area);
    }

    vc::CRefPtr<vpf::CFeature> area = coverage.Face(
        1, {view.At(40, 40), view.At(160, 40), view.At(160, 160), view.At(40, 160)},
        {{view.At(120, 120), view.At(150, 120), view.At(150, 150), view.At(120, 150)}});
    vc::CRefPtr<vpf::CFeature> line = coverage.Edge(2, {view.At(30, 100.5), view.At(170, 100.5)});
    vc::CRefPtr<vpf::CFeature> sounding = coverage.Node(4, view.At(100, 100));
    vc::CRefPtr<vpf::CFeature> point = coverage.Node(15, view.At(100, 100));
    vc::CRefPtr<vpf::CFeature> text = coverage.TextFeature(1, view.At(100, 100), L"MMMM");
};

TEST_F(VpfDrawingListStack, PaintsAreasLinesSoundingsPointsThenTexts)
{
    Build(false);
    cgmdrawtest::CCanvas canvas(200, 200);
    list.Draw(*canvas.graphics);
    canvas.Save("vpf_drawing_list_stack");
    EXPECT_EQ(canvas.At(60, 60), kRed);   // area alone
    EXPECT_EQ(canvas.At(60, 100), kBlue); // line over area
    EXPECT_EQ(canvas.At(135, 135), kWhite); // the hole
    EXPECT_EQ(canvas.At(125, 100), kBlue); // the line crosses the hole's column, not the hole
    // The point symbol hides the sounding's digits (left and above the
    // centre) and the line beneath it.
    EXPECT_EQ(canvas.Count(kGreen, 94, 94, 100, 100), 36);
    // The text, right and below its top-left anchor, is painted over it.
    int dark = 0;
    for (int y = 101; y < 107; ++y)
        for (int x = 101; x < 107; ++x) {
            const uint32_t c = canvas.At(x, y);
            dark += plat::gdi::GreenOf(c) < 0x60 && plat::gdi::RedOf(c) < 0x60 && plat::gdi::BlueOf(c) < 0x60;
        }
    EXPECT_GT(dark, 0);
}

TEST_F(VpfDrawingListStack, HitsComeTopmostFirstWithTheirRecords)
{
    Build(true);
    CDrawingList::CHitIterator hits(list, {99, 99, 102, 102});
    std::vector<const vpf::CFeature*> found;
    std::vector<CDrawingList::SHitRecord> records;
    while (hits.Next()) {
        found.push_back(hits.Feature());
        records.push_back(hits.HitRecord());
    }
    ASSERT_EQ(found, (std::vector<const vpf::CFeature*>{text.get(), point.get(), sounding.get(), line.get(),
                                                          area.get()}));
    const auto record = [](int point, int text, int line, int area) {
        CDrawingList::SHitRecord r;
        r.point = int8_t(point), r.text = int8_t(text), r.line = int8_t(line), r.area = int8_t(area);
        return r;
    };
    const CDrawingList::SHitRecord expected[] = {record(-1, 8, -1, -1), record(8, -1, -1, -1),
                                                 record(8, -1, -1, -1), record(-1, -1, 8, -1),
                                                 record(-1, -1, -1, 8)};
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].point, expected[i].point) << i;
        EXPECT_EQ(records[i].text, expected[i].text) << i;
        EXPECT_EQ(records[i].line, expected[i].line) << i;
        EXPECT_EQ(records[i].area, expected[i].area) << i;
        EXPECT_TRUE(records[i].visible);
    }

    // Inside the hole nothing; across its edge the area.
    const auto hitsAt = [&](const plat::gdi::RectL& rect) {
        std::vector<const vpf::CFeature*> features;
        CDrawingList::CHitIterator at(list, rect);
        while (at.Next())
            features.push_back(at.Feature());
        return features;
    };
    EXPECT_TRUE(hitsAt({133, 133, 136, 136}).empty());
    EXPECT_EQ(hitsAt({118, 133, 121, 136}), std::vector<const vpf::CFeature*>{area.get()});
    // A line is near within 2 pixels at 96 dots per inch.
    EXPECT_EQ(hitsAt({60, 102, 63, 105}), (std::vector<const vpf::CFeature*>{line.get(), area.get()}));
    EXPECT_EQ(hitsAt({60, 103, 63, 106}), std::vector<const vpf::CFeature*>{area.get()});
}

TEST_F(VpfDrawingList, AFeatureIsListedOnceAtItsTopmostItem)
{
    Prepare(true);
    const auto face = coverage.Face(17, {view.At(40, 40), view.At(160, 40), view.At(160, 160), view.At(40, 160)});
    list.AddFeature(*face);
    ASSERT_EQ(list.Bucket(10).areas.Size(), 1u);
    ASSERT_EQ(list.Bucket(20).points.Size(), 1u);
    CDrawingList::CHitIterator hits(list, {99, 99, 102, 102});
    ASSERT_TRUE(hits.Next());
    EXPECT_EQ(hits.Feature(), face.get());
    EXPECT_EQ(hits.HitRecord().area, 10);
    EXPECT_EQ(hits.HitRecord().point, 20);
    EXPECT_EQ(hits.HitRecord().line, -1);
    EXPECT_FALSE(hits.Next());
    // Away from the point symbol the area alone finds it.
    CDrawingList::CHitIterator areaOnly(list, {50, 50, 53, 53});
    ASSERT_TRUE(areaOnly.Next());
    EXPECT_EQ(areaOnly.Feature(), face.get());
}

TEST_F(VpfDrawingList, CoveragesAreListedOnceUnderTheirLibraries)
{
    CHandMadeCoverage other(Rows());
    vc::CRefPtr<vpf::CCoverage> second(new vpf::CCoverage(&coverage.Library(), L"two", nullptr));
    vpf::SCoveragesAtPoint result;
    result.Add(&coverage.Library(), coverage.Coverage(), L"One");
    result.Add(&other.Library(), other.Coverage(), L"Other");
    result.Add(&coverage.Library(), coverage.Coverage(), L"One");
    result.Add(&coverage.Library(), second.get(), L"Two");
    ASSERT_EQ(result.libraries.size(), 2u);
    EXPECT_EQ(result.libraries[0].library.get(), &coverage.Library());
    ASSERT_EQ(result.libraries[0].coverages.size(), 2u);
    EXPECT_EQ(result.libraries[0].coverages[0].description, L"One");
    EXPECT_EQ(result.libraries[0].coverages[1].coverage.get(), second.get());
    ASSERT_EQ(result.libraries[1].coverages.size(), 1u);
    EXPECT_EQ(result.libraries[1].coverages[0].description, L"Other");
}

TEST_F(VpfDrawingListStack, ALineIsNearWithinThreePixelsAt200DotsPerInch)
{
    CView fine(400, 400, 200);
    list.Prepare(true, fine, settings);
    const auto edge = coverage.Edge(2, {fine.At(30, 100.5), fine.At(170, 100.5)});
    list.AddFeature(*edge);
    EXPECT_TRUE(CDrawingList::CHitIterator(list, {60, 103, 63, 106}).Next());
    EXPECT_FALSE(CDrawingList::CHitIterator(list, {60, 104, 63, 107}).Next());
}

TEST_F(VpfDrawingListStack, ItemsAndFacesAreRecycled)
{
    Build(true);
    const size_t items = list.AreaCount() + list.LineCount() + list.PointCount() + list.TextCount() +
                         list.SoundingCount();
    EXPECT_EQ(list.ProjectedFaceCount(), 1u);
    ASSERT_TRUE(list.FindHitRecord(area.get()));
    const std::vector<size_t> before = CDrawingList::FreeListSizes();
    // Preparing twice leaves the list empty; an empty list paints nothing.
    Prepare();
    Prepare();
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.ProjectedFaceCount(), 0u);
    EXPECT_FALSE(list.FindHitRecord(area.get()));
    std::vector<size_t> after = CDrawingList::FreeListSizes();
    size_t given = 0;
    for (size_t i = 0; i < 5; ++i)
        given += after[i] - before[i];
    EXPECT_EQ(given, items);
    EXPECT_EQ(after[5], before[5] + 1);
    cgmdrawtest::CCanvas canvas(200, 200);
    list.Draw(*canvas.graphics);
    EXPECT_EQ(canvas.Count(kWhite), 200 * 200);
    // A rebuild takes its nodes from the free lists.
    Build(false);
    EXPECT_EQ(CDrawingList::FreeListSizes(), before);
}

TEST_F(VpfDrawingList, AnotherPresentationLibraryClearsTheList)
{
    Prepare();
    list.AddFeature(*coverage.Node(3, view.At(100, 100)));
    EXPECT_FALSE(list.Empty());
    list.SetPresentationLibrary(library.get());
    EXPECT_FALSE(list.Empty());
    const auto other = MakeLibrary(symbols.Path() / "other");
    list.SetPresentationLibrary(other.get());
    EXPECT_TRUE(list.Empty());
}

// Each thread fills, paints and clears a list of its own over features of
// its own; the free lists and the fonts are shared.
TEST_F(VpfDrawingList, TwoThreadsFillPaintAndClearTheirOwnLists)
{
    const auto paint = [&](std::vector<uint32_t>& pixels) {
        CHandMadeCoverage own(Rows());
        CView ownView;
        CDrawingList own_list;
        own_list.SetPresentationLibrary(library.get());
        for (int round = 0; round < 15; ++round) {
            own_list.Prepare(round % 2 == 0, ownView, settings);
            own_list.AddFeature(*own.Face(1, {ownView.At(40, 40), ownView.At(160, 40), ownView.At(160, 160),
                                              ownView.At(40, 160)}));
            own_list.AddFeature(*own.Edge(2, {ownView.At(30, 100), ownView.At(170, 100)}));
            for (int32_t row : {3, 4, 5, 6, 7, 11, 12, 15})
                own_list.AddFeature(*own.Node(row, ownView.At(40 + 10 * row, 60 + 5 * row)));
            own_list.AddFeature(*own.TextFeature(1, ownView.At(50, 150), L"Text"));
            cgmdrawtest::CCanvas canvas(200, 200);
            own_list.Draw(*canvas.graphics);
            pixels = canvas.Pixels();
            own_list.Clear();
        }
    };
    std::vector<uint32_t> alone, first, second;
    paint(alone);
    std::thread a([&] { paint(first); });
    std::thread b([&] { paint(second); });
    a.join();
    b.join();
    EXPECT_EQ(first, alone);
    EXPECT_EQ(second, alone);
    EXPECT_GT(std::count(alone.begin(), alone.end(), kRed), 1000);
}

} // namespace vpfdrawinglist_test
