// Shared helpers of the drawing-list tests: a small symbol set of solid
// symbols whose colours can be told apart on a canvas, a hand-made coverage
// whose one feature table holds the attributes the labels read, and a
// Mercator view at 96 dots per inch on which positions are made from
// pixels.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <plat/Text.h>
#include <pvc/Distance.h>
#include <pvc/GeoPoint.h>
#include <qvtest/vpf/CgmWriter.h>
#include <vc/Edge.h>
#include <vc/Face.h>
#include <vc/GeoPix_MercatorWGS84.h>
#include <vc/Node.h>
#include <vpf/Coverage.h>
#include <vpf/Feature.h>
#include <vpf/Library.h>
#include <vpf/PresentationLibrary.h>

#include "CgmDrawTestSupport.h"
#include "VpfTestSupport.h"

namespace drawinglisttest {

namespace fs = std::filesystem;
using vpftest::Float;
using vpftest::Int16;
using vpftest::Int32;
using vpftest::Text;

// Each canvas colour is packed as alpha, red, green and blue, and all six are fully opaque. The
// kCgm indexes below stand for the same six colours inside a metafile. Each symbol maker passes
// these constants to ColourTable in the order of the enum, so a new colour needs an entry at the
// same place in both.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00C000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kYellow = 0xFFFFC000u;
// Colour indexes of the metafiles.
enum : uint32_t { kCgmWhite = 0, kCgmRed = 1, kCgmGreen = 2, kCgmBlue = 3, kCgmBlack = 4, kCgmYellow = 5 };

// Both closing elements must be written before the bytes are taken, so the symbol makers below all
// return through here. The writer is not meant to be used again afterwards.
inline std::vector<uint8_t> Finish(cgmtest::CCgmWriter& w)
{
    w.EndPicture().EndMetafile();
    return w.Bytes();
}

// A solid square point symbol of the side in millimetres, its origin in the middle.
inline std::vector<uint8_t> SquareSymbol(const std::string& name, uint32_t colour, double side)
{
    // The side is turned into metres, so 4.0 becomes 0.004. The extent runs from -500 to 500 on
    // both axes and the polygon fills it completely, which puts the origin at the centre of the
    // square.
    cgmtest::CCgmWriter w = cgmtest::SymbolFrame(name, 17, side / 1000.0, {-500, -500}, {500, 500});
    // The table starts at index 0, so FillColour(kCgmRed), index 1, picks its second entry, kRed.
    w.ColourTable(0, {kWhite, kRed, kGreen, kBlue, kBlack, kYellow});
    w.InteriorStyle(1).FillColour(colour).EdgeVisibility(false).Polygon({{-500, -500}, {500, -500}, {500, 500}, {-500, 500}});
    return Finish(w);
}

// The polygon is a square of 1000 units with its edge switched off, so the fill colour is the only
// one drawn.
inline std::vector<uint8_t> SolidArea(const std::string& name, uint32_t colour)
{
    cgmtest::CCgmWriter w = cgmtest::SymbolFrame(name, 17, 0.01);
    w.ColourTable(0, {kWhite, kRed, kGreen, kBlue, kBlack, kYellow});
    w.InteriorStyle(1).FillColour(colour).EdgeVisibility(false).Polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    return Finish(w);
}

// A plain line style drawn by its closing two-point line.
inline std::vector<uint8_t> PlainLine(const std::string& name, uint32_t colour, int width)
{
    // The extent reaches 100 units to either side of y = 0, which keeps the line in the middle of
    // the frame.
    cgmtest::CCgmWriter w = cgmtest::SymbolFrame(name, 17, 0.01, {0, -100}, {1000, 100});
    w.ColourTable(0, {kWhite, kRed, kGreen, kBlue, kBlack, kYellow});
    w.LineType(1).LineWidth(width).LineColour(colour).Polyline({{0, 0}, {1000, 0}});
    return Finish(w);
}

// The symbol assignment of the tests, product 8 (the drawing list's first
// symbology) and product 2 (a library of scale class 2), all at priority 8
// (the text features' bucket) unless a row says otherwise.
inline const char* const kFullRows =
    "301|8|BA030|3|cov|||3000|8|||||||1|red area\n"
    "302|8|BA010|2|cov||4100||8|||||||1|blue line\n"
    "303|8|BC010|1|cov|2000|||8||nam,lab|8,9||||1|green point, two labels\n"
    "304|8|BE020|1|cov||||8||hdp|7||||1|sounding\n"
    "305|8|BE030|1|cov||||8||hdh|7||||1|height sounding\n"
    "306|8|AP020|1|cov|2000|||-3|||||||1|low point\n"
    "307|8|BH140|2|cov|2000|4100||8||nam|8||||1|line with point and label\n"
    "308|8|BA040|3|cov|2000||3001|8||nam|8||||1|blue area with point and label\n"
    "309|8|AL015|1|cov|2000|||8||val|10||||1|abbreviated value\n"
    "310|8|AL020|1|cov|2000|||8||nam|10||||1|abbreviation style on a text\n"
    "311|8|BC020|1|cov|2000|||8|orc||||||1|turned point\n"
    "312|2|AP010|1|cov|2000|||65|||||||1|high point\n"
    "313|8|BA050|3|cov|||3000|10|||||||1|an area in bucket 10\n"
    "314|8|BA050|3|cov|2000|||20|||||||1|and its point in bucket 20\n";

// A symbol set folder with the rows above, read into a presentation library.
inline std::shared_ptr<vpf::CPresentationLibrary> MakeLibrary(const fs::path& folder)
{
    // The folder must exist before the first table is written. All tables and metafiles are
    // written before the library object is made, so it makes no difference whether that object
    // reads them at once or later.
    fs::create_directories(folder);
    const auto table = [&](const char* name, const std::string& rows) {
        // The header declares just an id column, whatever the rows hold. Nothing in the file names
        // the other fields, so a new row must keep their number and order.
        vpftest::WriteBytes(folder / name, std::string(name) + ",table:\nid=I,1,Row,-,:\n;\n" + rows);
    };
    table("color.txt", "0|white|255|255|255\n7|CHMGD|197|69|195\n8|LITRD|241|84|105\n17|CHBLK|0|0|1\n"
                       "19|SNDG2|7|7|7\n");
    // The value 8 or 2 after pid is the product, the second field of kFullRows. Product 2 is
    // listed for fullsym.txt only.
    table("code.txt", "1|fullsym.txt|pid|8|WVS\n2|fullsym.txt|pid|2|VMap Level 1\n3|simpsym.txt|pid|8|WVS\n"
                      "4|attexp.txt|oper|1|=\n5|attexp.txt|connector|0|None\n");
    // This table has a header and no rows, since none of the rows above uses an expression.
    table("attexp.txt", "");
    // A text style in kFullRows is an id of this table, which leads on to a textchar row and a
    // textloc row. Style 7 of the sounding gives textchar 14 and textloc 6; style 10 gives
    // textchar 13 and textloc 5. Styles 8 and 9 carry -1, which matches no textloc row.
    table("textjoin.txt", "7|14|6\n8|15|-1\n9|16|-1\n10|13|5\n");
    table("textchar.txt", "13|0|0|10|17|0028|0029|1\n14|0|0|8|19|||\n15|1|2|9|7|||\n16|1|1|9|8|||\n");
    table("textloc.txt", "5|3|11|300\n6|10|0|0\n");
    // Textchar row 13, reached through style 10, is the only one whose last field is filled. It
    // holds 1, the number that heads the group here.
    table("textabbr.txt", "1:\n1|B\n3|Br\n20|RW\n");
    // Both symbol tables get the same rows, so a product 8 feature has the same assignment
    // whichever of the two is read.
    table("fullsym.txt", kFullRows);
    table("simpsym.txt", kFullRows);
    // The bytes are copied by iterator range, so zero bytes inside a metafile do not end the
    // string early.
    const auto cgm = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        vpftest::WriteBytes(folder / (name + ".cgm"), std::string(bytes.begin(), bytes.end()));
    };
    // No row of kFullRows names these five symbols. They are yellow, a colour the assigned symbols
    // do not use, so one that gets drawn can be told apart.
    for (const char* name : {"0500", "0501", "0502", "0503", "5000"})
        cgm(name, SquareSymbol(name, kCgmYellow, 3.0));
    cgm("2000", SquareSymbol("2000", kCgmGreen, 4.0));
    cgm("3000", SolidArea("3000", kCgmRed));
    cgm("3001", SolidArea("3001", kCgmBlue));
    for (const char* name : {"0634", "5001"})
        cgm(name, PlainLine(name, kCgmBlack, 10));
    cgm("4100", PlainLine("4100", kCgmBlue, 100));
    // The path handed over ends in a slash, while callers pass the folder without one.
    return std::make_shared<vpf::CPresentationLibrary>(plat::text::FromUtf8(folder.string()) + L"/");
}

// One feature table row.
struct SRow {
    // Only the code is required. The numbers default to 0, which is a real value; a depth or
    // height that is to be null needs NullFloat().
    SRow(std::string c, std::string n = {}, std::string l = {}, float depth = 0, float height = 0, int16_t v = 0,
         int16_t o = 0)
        : code(std::move(c)), nam(std::move(n)), lab(std::move(l)), hdp(depth), hdh(height), val(v), orc(o)
    {
    }
    std::string code;
    std::string nam;
    std::string lab;
    float hdp = 0;
    float hdh = 0;
    int16_t val = 0;
    int16_t orc = 0;
};

// A null float in a VPF table is a NaN. It compares unequal even to itself, so test for it with
// std::isnan.
inline float NullFloat()
{
    return std::numeric_limits<float>::quiet_NaN();
}

// A library folder with one coverage "cov" and its feature table "ft.pft".
class CHandMadeCoverage {
public:
    // The files are written first, then the library is made, and last the coverage, which needs a
    // pointer to the library.
    explicit CHandMadeCoverage(const std::vector<SRow>& rows, const std::string& productType = std::string())
    {
        fs::create_directories(m_root.Path() / "lib/cov");
        // Without a product type there is no lht file at all, rather than one with an empty value.
        if (!productType.empty())
            vpftest::WriteBytes(m_root.Path() / "lib/lht",
                                vpftest::MakeTable({"id=I,1,P,Row,-,-,-", "product_type=T,*,N,Product,-,-,-"},
                                                   Int32(1) + Text(productType)));
        std::string records;
        for (size_t i = 0; i < rows.size(); ++i) {
            const SRow& r = rows[i];
            // Row ids count from 1, so rows[0] is the feature that the makers below call row 1.
            // The fields are joined in the order of the columns declared for ft.pft, and the two
            // must be changed together.
            records += Int32(static_cast<int32_t>(i + 1)) + Text(r.code) + Text(r.nam) + Text(r.lab) + Float(r.hdp) +
                       Float(r.hdh) + Int16(static_cast<uint16_t>(r.val)) + Int16(static_cast<uint16_t>(r.orc));
        }
        vpftest::WriteBytes(m_root.Path() / "lib/cov/ft.pft",
                            vpftest::MakeTable({"id=I,1,P,Row,-,-,-", "f_code=T,*,N,Code,-,-,-",
                                                "nam=T,*,N,Name,-,-,-", "lab=T,*,N,Label,-,-,-",
                                                "hdp=F,1,N,Depth,-,-,-", "hdh=F,1,N,Height,-,-,-",
                                                "val=S,1,N,Value,-,-,-", "orc=S,1,N,Orientation,-,-,-"},
                                               records));
        m_library = vc::CRefPtr<vpf::CLibrary>(
            new vpf::CLibrary(m_root.Wide(), L"lib", pvc::CGeoRect::WholeWorld(), nullptr));
        m_coverage = vc::CRefPtr<vpf::CCoverage>(new vpf::CCoverage(m_library.get(), L"cov", nullptr));
    }

    vpf::CLibrary& Library() const { return *m_library; }
    vpf::CCoverage* Coverage() const { return m_coverage.get(); }

    vc::CRefPtr<vpf::CFeature> Node(int32_t row, const pvc::CGeoPos& at) const
    {
        return vc::CRefPtr<vpf::CFeature>(new vpf::CFeature_Node(L"ft.pft", row, Coverage(), Coverage(), at));
    }
    vc::CRefPtr<vpf::CFeature> TextFeature(int32_t row, const pvc::CGeoPos& at, const std::wstring& text) const
    {
        // The shape of the text is an edge whose two nodes share one position, so it has a place
        // but neither length nor direction.
        vc::CRefPtr<vc::CEdge> shape(new vc::CEdge(new vc::CNode(at), new vc::CNode(at)));
        return vc::CRefPtr<vpf::CFeature>(
            new vpf::CFeature_Text(L"ft.pft", row, Coverage(), Coverage(), shape.get(), text));
    }
    vc::CRefPtr<vpf::CFeature> Edge(int32_t row, const std::vector<pvc::CGeoPos>& positions) const
    {
        return vc::CRefPtr<vpf::CFeature>(
            new vpf::CFeature_Edge(L"ft.pft", row, Coverage(), Coverage(), MakeEdge(positions).get()));
    }
    // A face of one outer ring and its holes, each ring given by its corners.
    vc::CRefPtr<vpf::CFeature> Face(int32_t row, const std::vector<pvc::CGeoPos>& outer,
                                    const std::vector<std::vector<pvc::CGeoPos>>& holes = {}) const
    {
        std::vector<vc::CRefPtr<vc::CFace>> inner;
        for (const auto& hole : holes)
            inner.push_back(Ring(hole));
        // The bounding rectangle comes from the outer ring alone, so holes are expected to lie
        // inside it.
        vc::CRefPtr<vc::CFace> ring = Ring(outer);
        return vc::CRefPtr<vpf::CFeature>(new vpf::CFeature_Face(L"ft.pft", row, Coverage(), Coverage(),
                                                                 ring->BoundingRect(), ring.get(), std::move(inner)));
    }

    static vc::CRefPtr<vc::CEdge> MakeEdge(const std::vector<pvc::CGeoPos>& positions)
    {
        // The end positions become the nodes and the rest the interior: {a, b, c, d} gives nodes a
        // and d with interior {b, c}. Two positions give an empty interior. Fewer than two would
        // make the iterator range invalid.
        std::vector<pvc::CGeoPos> interior(positions.begin() + 1, positions.end() - 1);
        return vc::CRefPtr<vc::CEdge>(new vc::CEdge(std::move(interior), new vc::CNode(positions.front()),
                                                    new vc::CNode(positions.back()), {}, true));
    }
    // The corners are taken by value, so closing the ring leaves the caller's list alone. Pass
    // each corner once: four corners become five positions, the last equal to the first. The list
    // must not be empty. One run over the whole edge then makes up the ring.
    static vc::CRefPtr<vc::CFace> Ring(std::vector<pvc::CGeoPos> corners)
    {
        corners.push_back(corners.front());
        vc::CRefPtr<vc::CEdge> edge = MakeEdge(corners);
        vc::CRefPtr<vc::CFace> face(new vc::CFace());
        face->AddRun(*edge, 0, static_cast<int16_t>(edge->PositionCount()));
        return face;
    }

private:
    // Declared first and so destroyed last, which keeps the folder in place while the library and
    // the coverage are released.
    vpftest::CTempFolder m_root;
    vc::CRefPtr<vpf::CLibrary> m_library;
    vc::CRefPtr<vpf::CCoverage> m_coverage;
};

// A 200 x 200 Mercator view at 96 dots per inch, 1:10,000, on the equator.
class CView : public vc::CGeoPix_MercatorWGS84 {
public:
    explicit CView(int width = 200, int height = 200, double dpi = 96)
    {
        SetSize(plat::gdi::Size{width, height});
        // A pixel at 96 dots per inch is 0.0254 / 96, about 0.000265 metres. At 1:10,000 that is
        // about 2.65 metres on the ground, so 200 pixels span some 529 metres. The pixel size is
        // set before the scale that relates to it.
        SetPixelSizeMetres(pvc::CDistance::Metres(0.0254 / dpi));
        SetDisplayScale(10000, plat::gdi::Point{-1, -1});
        SetPosition(pvc::CGeoPoint(0.0, 0.0), plat::gdi::Point{-1, -1});
    }
    // The position under a pixel.
    pvc::CGeoPos At(double x, double y) const
    {
        pvc::CGeoPos pos;
        PixelToGeoPos(pos, plat::gdi::PointF{float(x), float(y)});
        return pos;
    }
};

} // namespace drawinglisttest
