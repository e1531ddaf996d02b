// The XML answers of the VPF point queries on the sample VENC, drawn with
// the built-in symbol set: the coverages and the features at the light of
// LIGHTSP.PFT row 1 as golden texts (the attribute values are those of
// OGDI's reading, fixtures/LIGHTSP_ROW1_OGRINFO.txt), the coverages in use
// only (lim once put in use), no hit, and the edge cases of the texts on
// hand-made tables.
#include "com/VPFAtPoint.h"

#include "SymbolSet/ScopedSymbologyFolder.h"

#include <plat/Text.h>
#include <plat/gdi/Types.h>
#include <pvc/Distance.h>
#include <pvc/GeoPoint.h>
#include <vc/GeoPix_MercatorWGS84.h>
#include <vpf/ChartDraw.h>
#include <vpf/Coverage.h>
#include <vpf/Feature.h>
#include <vpf/TableOwner.h>

#include "VpfTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace vpf_at_point_test {

namespace fs = std::filesystem;

// Reads in binary, so the file's line ends reach the comparison unchanged. A file that can't be
// opened gives an empty text, and the comparison then fails instead of the reading.
std::wstring Fixture(const std::string& name)
{
    std::ifstream in(fs::path(QV_CHARTCOM_TEST_FIXTURES) / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return plat::text::FromUtf8(text.str());
}

// The answer compared with its fixture, the sample's folder written as
// "<VENC>/"; written to the temporary folder when it differs, for looking at.
void ExpectFixture(std::wstring actual, const std::string& name, const std::wstring& venc)
{
    // The search goes on from the place just replaced, and since "<VENC>/" doesn't hold the folder
    // it moves forward. venc must not be empty: an empty text is found again at the same place and
    // the loop would not end.
    for (size_t at = actual.find(venc); at != std::wstring::npos; at = actual.find(venc, at))
        actual.replace(at, venc.size(), L"<VENC>/");
    const std::wstring expected = Fixture(name);
    EXPECT_EQ(actual, expected) << name;
    if (actual != expected) {
        const fs::path written = fs::temp_directory_path() / ("actual_" + name);
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before its path is reported.
        std::ofstream(written, std::ios::binary) << plat::text::ToUtf8(actual);
        ADD_FAILURE() << "written to " << written.string();
    }
}

// A drawing of the sample with the light at the middle of an 800 by 600 view. Google Test builds
// the fixture anew for each test, so a coverage put in use by one test is not in use in the next.
class VPFAtPointSample : public ::testing::Test {
protected:
    VPFAtPointSample()
    {
        m_draw.SetPresentationLibrary(m_symbols.PresentationLibrary());
        m_draw.SetVenc(std::make_shared<vpf::CVenc>(m_sample.Folder()));
        m_view.SetSize(plat::gdi::Size{800, 600});
        // 96 pixels to the inch, or about 0.265 mm a pixel. At 1:50000 one pixel then covers about
        // 13.2 m on the ground, which sets how near a feature must be to count as a hit.
        m_view.SetPixelSizeMetres(pvc::CDistance::Metres(0.0254 / 96));
        m_view.SetDisplayScale(50000, plat::gdi::Point{-1, -1});
        // The light of LIGHTSP.PFT row 1 (ogrinfo: 39.335334777832 N,
        // 76.1372222900391 W) at the middle of the view.
        m_view.SetPosition(pvc::CGeoPoint(39.335334777832, -76.1372222900391), plat::gdi::Point{-1, -1});
    }

    // The pixel of the light.
    plat::gdi::RectL LightPixel()
    {
        // The position comes from the feature itself, not from the constants of the constructor.
        // EXPECT is used because ASSERT can't be used in a function that returns a value; without
        // a light the default position stands in and the test has already failed.
        const std::optional<pvc::CGeoPos> light = Light();
        EXPECT_TRUE(light);
        plat::gdi::PointF pixel;
        EXPECT_TRUE(m_view.PointPos(pixel, light.value_or(pvc::CGeoPos())));
        const int x = plat::gdi::RoundHalfAway(pixel.X), y = plat::gdi::RoundHalfAway(pixel.Y);
        // One pixel wide and high: a light drawn at 400.4, 299.6 gives 400, 300, 401, 301.
        return {x, y, x + 1, y + 1};
    }
    std::optional<pvc::CGeoPos> Light()
    {
        // The set has the single bit of FT_Node, so the walk gives node features alone, and the
        // cast to CFeature_Node below relies on that. Table names are compared in upper case, so
        // the case of the sample's file names doesn't matter.
        for (vpf::CVencFeatureIterator walk(*m_draw.Venc(), pvc::CGeoRect::WholeWorld(), m_draw.IteratorGuide(),
                                            vpf::FeatureTypeSet(1u << vpf::FT_Node), 0, 1.0);
             walk.Next();) {
            const vpf::CFeature* f = walk.Current();
            if (plat::text::ToUpper(f->TableName()) == L"LIGHTSP.PFT" && f->Id() == 1)
                return static_cast<const vpf::CFeature_Node*>(f)->Position();
        }
        // The walk ended without the light; LightPixel reports it.
        return std::nullopt;
    }

    // The order of these members matters: the constructor hands the sample's folder and the
    // symbols to m_draw, so both are built before it and destroyed after it.
    vpftest::CSampleVenc m_sample;
    vpf::CScopedSymbologyFolder m_symbols;
    vpf::CChartDraw m_draw{std::make_unique<vpf::CDrawingList>()};
    vc::CGeoPix_MercatorWGS84 m_view;
};

TEST_F(VPFAtPointSample, TheCoveragesInUseAtTheLight)
{
    vpf::SCoveragesAtPoint found;
    m_draw.CoveragesAtPoint(found, LightPixel(), m_view);
    ExpectFixture(chartcom::VPFCoveragesAtPointXml(found), "vpf_coverages_at_light.xml", m_sample.Folder());

    // lim is listed once it is in use.
    m_draw.IteratorGuide().FindCoverage(L"DNC17", L"coa17d", L"lim")->SetUsed(true);
    // Cleared so that nothing in the second answer can be left over from the first.
    found.Clear();
    m_draw.CoveragesAtPoint(found, LightPixel(), m_view);
    const std::wstring withLim = chartcom::VPFCoveragesAtPointXml(found);
    EXPECT_NE(withLim.find(L"<Name>lim</Name>"), std::wstring::npos);
    // An empty result is still a whole document: the root element closed in itself, with its
    // schema attributes.
    EXPECT_EQ(chartcom::VPFCoveragesAtPointXml(vpf::SCoveragesAtPoint()),
              L"<Libraries xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              L"xsi:noNamespaceSchemaLocation=\"http://www.example.com/schemas/VPFCoveragesAtPoint.xsd\" />\n");
}

TEST_F(VPFAtPointSample, TheLightAndNoHit)
{
    vpf::CFeatureHitList hits;
    m_draw.FeaturesAtPoint(hits, LightPixel(), m_view);
    // Fatal, because the steps below would compare an incomplete list.
    ASSERT_FALSE(hits.HasFailure());
    vpf::CFeatureHitList light;
    // Copies the light's hit with its priorities and visibility into a list of its own, so the
    // golden text doesn't depend on what else lies under the pixel. The count below also fails if
    // the light was hit twice.
    for (const vpf::CFeatureHitList::SHit& hit : hits.Hits())
        if (plat::text::ToUpper(hit.feature->TableName()) == L"LIGHTSP.PFT" && hit.feature->Id() == 1)
            light.Add(hit.feature.get(), hit.AreaDisplayPriority, hit.LineDisplayPriority, hit.PointDisplayPriority,
                      hit.TextDisplayPriority, hit.Visible);
    ASSERT_EQ(light.Hits().size(), 1u);
    const std::wstring answer = chartcom::VPFFeaturesAtPointXml(light);

    // Every three-letter column's Value is OGDI's reading of it.
    std::istringstream reference(plat::text::ToUtf8(Fixture("LIGHTSP_ROW1_OGRINFO.txt")));
    int compared = 0;
    for (std::string line; std::getline(reference, line);) {
        // An attribute line looks like "  acc (Integer) = 1": two blanks, three letters, then " ("
        // at position 5. Longer column names and the other lines of the listing fail one of these
        // tests and are passed over.
        const size_t type = line.find(" ("), equals = line.find(") = ");
        if (line.rfind("  ", 0) != 0 || type == std::string::npos || equals == std::string::npos || type != 5)
            continue;
        const std::string name = line.substr(2, 3);
        std::string value = line.substr(equals + 4);
        // The two null markers, for numbers and for text; the answer shows a null as an empty
        // Value element.
        if (value == "-2147483648" || value == "N/A")
            value.clear();
        // Cut off, not rounded: "12.345678" has its point at 2, so 5 characters stay and "12.34"
        // is expected.
        if (line.find("(Real)") != std::string::npos)
            value = value.substr(0, value.find('.') + 3); // the reader's two decimals
        const std::wstring element = L"<Name>" + plat::text::FromUtf8(name) + L"</Name>";
        const size_t at = answer.find(element);
        ASSERT_NE(at, std::wstring::npos) << name;
        // Searched from the column's own Name, so this is the Value that follows it. The open
        // "<Value" matches both "<Value>" and "<Value />".
        const size_t valueAt = answer.find(L"<Value", at);
        const std::wstring expected =
            value.empty() ? L"<Value />" : L"<Value>" + plat::text::FromUtf8(value) + L"</Value>";
        EXPECT_EQ(answer.compare(valueAt, expected.size(), expected), 0) << name;
        ++compared;
    }
    // Without this count a listing in which no line matched would pass unnoticed.
    EXPECT_EQ(compared, 18) << "acc to txt";
    ExpectFixture(answer, "vpf_light_feature.xml", m_sample.Folder());
    // The whole answer holds the light as it stands alone.
    const std::wstring all = chartcom::VPFFeaturesAtPointXml(hits);
    // The light's Feature element without the root's tags, which is what both answers must have in
    // common, indentation included.
    const size_t start = answer.find(L"  <Feature>"), end = answer.rfind(L"</Features>");
    EXPECT_NE(all.find(answer.substr(start, end - start)), std::wstring::npos);

    EXPECT_EQ(chartcom::VPFFeaturesAtPointXml(vpf::CFeatureHitList()),
              L"<Features xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              L"xsi:noNamespaceSchemaLocation=\"http://www.example.com/schemas/VPFFeaturesAtPoint.xsd\" />\n");
}

// A caller's rectangle may be any rectangle of ints: the pixel of margin
// around it neither overflows nor turns it inside out.
TEST_F(VPFAtPointSample, RectanglesAtTheEndsOfIntFindWithoutOverflow)
{
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    const plat::gdi::RectL light = LightPixel();
    struct SCase {
        plat::gdi::RectL rect;
        bool findsTheLight;
    };
    // The light lies inside the first three rectangles and far from the last two. kMin - 1 and
    // kMax + 1 are not ints, and neither is the width of the first rectangle, 4294967295, so plain
    // int arithmetic would overflow on these cases.
    for (const SCase& c : {SCase{{kMin, kMin, kMax, kMax}, true}, SCase{{kMin, kMin, light.right, light.bottom}, true},
                           SCase{{light.left, light.top, kMax, kMax}, true},
                           SCase{{kMin, kMin, kMin + 1, kMin + 1}, false},
                           SCase{{kMax - 1, kMax - 1, kMax, kMax}, false}}) {
        vpf::CFeatureHitList hits;
        m_draw.FeaturesAtPoint(hits, c.rect, m_view);
        // The corners name the failing case, since all five share the same checks.
        const std::string name = std::to_string(c.rect.left) + "," + std::to_string(c.rect.top) + "," +
                                 std::to_string(c.rect.right) + "," + std::to_string(c.rect.bottom);
        EXPECT_FALSE(hits.HasFailure()) << name;
        bool found = false;
        for (const vpf::CFeatureHitList::SHit& hit : hits.Hits())
            found |= plat::text::ToUpper(hit.feature->TableName()) == L"LIGHTSP.PFT" && hit.feature->Id() == 1;
        EXPECT_EQ(found, c.findsTheLight) << name;
    }
}

// Hand-made narrative and feature class tables.
class VPFAtPointTables : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(m_folder.Path() / name, std::ios::binary) << bytes;
    }
    // Makes a table of a row id, counted from 1, and one text column of exactly 10 characters: "A"
    // becomes "A" and nine blanks, and a longer value is cut. An empty value thus becomes a row of
    // blanks.
    static std::string TextTable(const std::string& column, const std::vector<std::string>& values)
    {
        std::string records;
        int32_t row = 0;
        for (const std::string& value : values)
            records += vpftest::Int32(++row) + (value + std::string(10, ' ')).substr(0, 10);
        return vpftest::MakeTable({"id=I,1,P,Row id,-,-,-", column + "=T,10,N,Text,-,-,-"}, records);
    }

    vpftest::CTempFolder m_folder;
};

TEST_F(VPFAtPointTables, DocumentTextsJoinTheNonEmptyRowsWithLineEnds)
{
    Write("a.doc", TextTable("text", {"A", "", "B", ""}));
    Write("b.doc", TextTable("note", {"A"}));
    vpf::CTableOwner owner(m_folder.Wide(), nullptr);
    // Rows 2 and 4 are blank: they add neither text nor a line end, so one line end stands between
    // A and B and none after B.
    EXPECT_EQ(chartcom::VPFDocumentText(owner, L"a.doc"), L"A\r\nB");
    EXPECT_EQ(chartcom::VPFDocumentText(owner, L"b.doc"), L"") << "no text column";
    // A table that isn't there gives an empty text too, not an exception.
    EXPECT_EQ(chartcom::VPFDocumentText(owner, L"missing.doc"), L"");
}

} // namespace vpf_at_point_test
