// Builds the SDK's built-in VPF symbol set: writes every CGM symbol of the
// set (see symbols.txt) with the CGM writer, zips them flat beside the
// symbol set's text tables, and writes a C++ source holding the archive as
// a byte array for GetBuiltInSymbolSet.
//
//   MakeSymbolSet <output.cpp> <table.txt>...
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <env/Exception.h>
#include <plat/Text.h>
#include <qvtest/vpf/CgmWriter.h>
#include <qvx/Zipper.h>

namespace {

using cgmtest::CCgmWriter;
using cgmtest::SCgmPoint;
using cgmtest::SymbolFrame;

// Colour indexes of the symbols' own colour tables (the same numbers as
// color.txt).
enum : uint32_t {
    kWhite = 0, kLand = 1, kDepthShallow = 2, kDepthMedium = 3, kDepthDeep = 4, kCoast = 5, kGrey = 6,
    kMagenta = 7, kRed = 8, kGreen = 9, kYellow = 10, kRiver = 11, kBlack = 17,
};

const std::vector<uint32_t> kPalette = {
    0xFFFFFFFFu, 0xFFC9B97Au, 0xFF61B7E4u, 0xFF82CAFFu, 0xFFC9EDFFu, 0xFF525A5Cu, 0xFF7D898Cu, 0xFFC545C3u,
    0xFFF15469u, 0xFF68E456u, 0xFFF4DA48u, 0xFF4678C8u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
    0xFF000000u, 0xFF000001u};

std::vector<uint8_t> Finish(CCgmWriter& w)
{
    w.EndPicture().EndMetafile();
    return w.Bytes();
}

// A point symbol 10 mm across, its origin in the middle.
CCgmWriter PointFrame(const std::string& name, double size = 10.0)
{
    CCgmWriter w = SymbolFrame(name, 17, size / 1000.0, {-500, -500}, {500, 500});
    w.ColourTable(0, kPalette);
    return w;
}

// A frame in direct colour: colours are given as RGB, not by index.
CCgmWriter DirectFrame(const std::string& name, double scale, SCgmPoint low, SCgmPoint high)
{
    return SymbolFrame(name, 17, scale, low, high, 1);
}

std::vector<uint8_t> MineQuarry()
{
    CCgmWriter w = PointFrame("0001");
    w.LineType(1).LineWidth(40).LineColour(kBlack).LineCap(2, 1).LineJoin(2)
        .Polyline({{-350, -350}, {350, 350}})
        .Polyline({{-350, 350}, {350, -350}})
        .Polyline({{150, 450}, {450, 150}})
        .Polyline({{-450, 150}, {-150, 450}});
    return Finish(w);
}

// A light flare: a teardrop pointing away from the light, solid colour with
// a black edge.
std::vector<uint8_t> Flare(const std::string& name, uint32_t colour)
{
    CCgmWriter w = PointFrame(name, 14.0);
    w.InteriorStyle(1).FillColour(colour).EdgeVisibility(true).EdgeType(1).EdgeWidth(10).EdgeColour(kBlack)
        .Polygon({{0, 0}, {60, 120}, {80, 300}, {40, 440}, {0, 470}, {-40, 440}, {-80, 300}, {-60, 120}});
    return Finish(w);
}

// A line style of one plain line drawn by its closing two-point line.
std::vector<uint8_t> SimpleLine(const std::string& name, uint32_t colour, int width)
{
    CCgmWriter w = SymbolFrame(name, 17, 0.01, {0, -100}, {1000, 100});
    w.ColourTable(0, kPalette).LineType(1).LineWidth(width).LineColour(colour).Polyline({{0, 0}, {1000, 0}});
    return Finish(w);
}

std::vector<uint8_t> Sounding()
{
    CCgmWriter w = PointFrame("1256", 2.0);
    w.InteriorStyle(1).FillColour(kGrey).EdgeVisibility(false).Circle({0, 0}, 150);
    return Finish(w);
}

std::vector<uint8_t> Beacon()
{
    CCgmWriter w = PointFrame("2001");
    w.InteriorStyle(0).EdgeVisibility(true).EdgeType(1).EdgeWidth(30).EdgeColour(kBlack)
        .Polygon({{-200, -100}, {200, -100}, {0, 350}})
        .LineType(1).LineWidth(30).LineColour(kBlack)
        .Polyline({{-350, -100}, {350, -100}});
    return Finish(w);
}

// A can buoy on its waterline: an ellipse given by two conjugate diameters
// (leaning), solid red with a black edge.
std::vector<uint8_t> Buoy()
{
    CCgmWriter w = PointFrame("2002");
    w.InteriorStyle(1).FillColour(kRed).EdgeVisibility(true).EdgeType(1).EdgeWidth(20).EdgeColour(kBlack)
        .Ellipse({0, 150}, {250, 250}, {-100, 300})
        .LineType(1).LineWidth(20).LineColour(kBlack)
        .Polyline({{-350, -50}, {350, -50}});
    return Finish(w);
}

std::vector<uint8_t> Light()
{
    CCgmWriter w = PointFrame("2003");
    w.InteriorStyle(1).FillColour(kMagenta).EdgeVisibility(false).Circle({0, 0}, 80)
        .InteriorStyle(0).EdgeVisibility(true).EdgeType(2).EdgeWidth(20).EdgeColour(kMagenta).Circle({0, 0}, 300);
    return Finish(w);
}

// The simplified buoy: a filled circle in direct colour.
std::vector<uint8_t> SimpleBuoy()
{
    CCgmWriter w = DirectFrame("2004", 0.008, {-500, -500}, {500, 500});
    w.InteriorStyle(1).FillColour(0xFFF15469u).EdgeVisibility(true).EdgeType(1).EdgeWidth(20).EdgeColour(0xFF000000u)
        .Circle({0, 0}, 250);
    return Finish(w);
}

// An area symbol of one solid colour.
std::vector<uint8_t> SolidArea(const std::string& name, uint32_t colour)
{
    CCgmWriter w = SymbolFrame(name, 17, 0.01);
    w.ColourTable(0, kPalette).InteriorStyle(1).FillColour(colour).EdgeVisibility(false)
        .Polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    return Finish(w);
}

// Shallow water: a dot pattern over what lies below (transparent cells).
std::vector<uint8_t> ShallowPattern()
{
    CCgmWriter w = SymbolFrame("3002", 17, 0.01);
    w.ColourTable(0, kPalette)
        .Transparency(true)
        .PatternTable(1, 4, 4, 8, {kDepthShallow, 0, 0, 0, 0, 0, 0, 0, 0, 0, kDepthShallow, 0, 0, 0, 0, 0})
        .PatternSize({0, 160}, {160, 0})
        .InteriorStyle(2)
        .PatternIndex(1)
        .EdgeVisibility(false)
        .Polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    return Finish(w);
}

// The frame of a line-style metafile; the caller adds its "LineStyle"
// structure and finishes it with a closing line.
CCgmWriter LineStyleFrame(const std::string& name)
{
    CCgmWriter w = SymbolFrame(name, 17, 0.01, {0, -100}, {1000, 100});
    w.ColourTable(0, kPalette);
    return w;
}

void Component(CCgmWriter& w, const std::string& id, double width, uint32_t colour, int anchor, int iteration,
               double phase = 0.0)
{
    w.BeginApplicationStructure(id, "LineStyleComponent")
        .BeginApplicationStructureBody()
        .AttributeReal("LineWidth", width)
        .AttributeIndex("LineColor", static_cast<int>(colour))
        .AttributeInteger("StartAnchor", anchor)
        .AttributeInteger("IterationType", iteration)
        .AttributeReal("StartPhase", phase);
}

void LineElement(CCgmWriter& w, const std::string& id, double length, double displacement = 0.0)
{
    w.BeginApplicationStructure(id, "LineComponentElement")
        .BeginApplicationStructureBody()
        .AttributeInteger("ElementType", 1)
        .AttributeReal("ElementLength", length)
        .AttributeReal("VerticalDisplacement", displacement)
        .EndApplicationStructure();
}

void GapElement(CCgmWriter& w, const std::string& id, double length)
{
    w.BeginApplicationStructure(id, "LineComponentElement")
        .BeginApplicationStructureBody()
        .AttributeInteger("ElementType", 0)
        .AttributeReal("ElementLength", length)
        .EndApplicationStructure();
}

void SymbolElement(CCgmWriter& w, const std::string& id, const std::string& symbol, double scale, int orientation,
                   double angle, double displacement = 0.0)
{
    w.BeginApplicationStructure(id, "LineComponentElement")
        .BeginApplicationStructureBody()
        .AttributeInteger("ElementType", 2)
        .AttributeString("SymbolDefinition", symbol)
        .AttributeReal("SymbolScale", scale)
        .AttributeInteger("SymbolOrientation", orientation)
        .AttributeReal("SymbolInitialAngle", angle)
        .AttributeReal("VerticalDisplacement", displacement)
        .EndApplicationStructure();
}

std::vector<uint8_t> EndLineStyle(CCgmWriter& w)
{
    w.EndApplicationStructure().Polyline({{0, 0}, {1000, 0}});
    return Finish(w);
}

// Limits: magenta dashes of 3.6 mm with gaps of 1.8 mm.
std::vector<uint8_t> DashedLimit()
{
    CCgmWriter w = LineStyleFrame("3116");
    w.BeginApplicationStructure("1", "LineStyle").BeginApplicationStructureBody();
    Component(w, "1.1", 0.3, kMagenta, 0, 2);
    LineElement(w, "1.1.1", 3.6);
    GapElement(w, "1.1.2", 1.8);
    w.EndApplicationStructure();
    return EndLineStyle(w);
}

// Coastline: a continuous line with a tick every 6 mm along it.
std::vector<uint8_t> Coastline()
{
    CCgmWriter w = LineStyleFrame("4001");
    w.BeginApplicationStructure("1", "LineStyle").BeginApplicationStructureBody();
    Component(w, "1.1", 0.4, kCoast, 0, 2);
    LineElement(w, "1.1.1", 0.0);
    w.EndApplicationStructure();
    Component(w, "1.2", 0.2, kCoast, 0, 2, 1.0);
    GapElement(w, "1.2.1", 3.0);
    SymbolElement(w, "1.2.2", "5107.cgm", 0.5, 1, 0.0);
    GapElement(w, "1.2.3", 3.0);
    w.EndApplicationStructure();
    return EndLineStyle(w);
}

// River: a blue line in direct colour, drawn by its closing line.
std::vector<uint8_t> River()
{
    CCgmWriter w = DirectFrame("4002", 0.01, {0, -100}, {1000, 100});
    w.LineType(1).LineWidth(35).LineColour(0xFF4678C8u).Polyline({{0, 0}, {1000, 0}});
    return Finish(w);
}

// Pier: a black line with one upright tick at its middle.
std::vector<uint8_t> Pier()
{
    CCgmWriter w = LineStyleFrame("4003");
    w.BeginApplicationStructure("1", "LineStyle").BeginApplicationStructureBody();
    Component(w, "1.1", 0.5, kBlack, 0, 2);
    LineElement(w, "1.1.1", 0.0);
    w.EndApplicationStructure();
    Component(w, "1.2", 0.3, kBlack, 1, 2);
    SymbolElement(w, "1.2.1", "5107.cgm", 0.8, 0, 90.0);
    w.EndApplicationStructure();
    return EndLineStyle(w);
}

// Bridge: two parallel lines (displaced zero-length lines) with wings
// before the start and beyond the end (a gap moving back, then a tick).
std::vector<uint8_t> Bridge()
{
    CCgmWriter w = LineStyleFrame("4004");
    w.BeginApplicationStructure("1", "LineStyle").BeginApplicationStructureBody();
    Component(w, "1.1", 0.3, kBlack, 0, 2);
    LineElement(w, "1.1.1", 0.0, 0.6);
    LineElement(w, "1.1.2", 0.0, -0.6);
    w.EndApplicationStructure();
    Component(w, "1.2", 0.3, kBlack, 0, 1);
    LineElement(w, "1.2.1", 1.0, 0.6);
    w.EndApplicationStructure();
    Component(w, "1.3", 0.3, kBlack, 2, 2);
    GapElement(w, "1.3.1", -0.5);
    SymbolElement(w, "1.3.2", "5107.cgm", 0.5, 1, 45.0, 0.6);
    w.EndApplicationStructure();
    return EndLineStyle(w);
}

// The default point symbol: a magenta ring with a cross, for a feature
// no row gives a symbol.
std::vector<uint8_t> DefaultPoint()
{
    CCgmWriter w = PointFrame("5000", 6.0);
    w.InteriorStyle(4).EdgeVisibility(true).EdgeType(1).EdgeWidth(30).EdgeColour(kMagenta).Circle({0, 0}, 400)
        .LineType(1).LineWidth(30).LineColour(kMagenta)
        .Polyline({{-250, 0}, {250, 0}})
        .Polyline({{0, -250}, {0, 250}});
    return Finish(w);
}

// A tick 2 mm long standing on its origin, used by line styles.
std::vector<uint8_t> Tick()
{
    CCgmWriter w = SymbolFrame("5107", 17, 0.01, {-20, 0}, {20, 200});
    w.ColourTable(0, kPalette).LineType(1).LineWidth(20).LineColour(kCoast).Polyline({{0, 0}, {0, 200}});
    return Finish(w);
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> Symbols()
{
    return {
        {"0001.cgm", MineQuarry()},
        {"0500.cgm", Flare("0500", kMagenta)},
        {"0501.cgm", Flare("0501", kRed)},
        {"0502.cgm", Flare("0502", kGreen)},
        {"0503.cgm", Flare("0503", kYellow)},
        {"0634.cgm", SimpleLine("0634", kGrey, 20)},
        {"1256.cgm", Sounding()},
        {"2001.cgm", Beacon()},
        {"2002.cgm", Buoy()},
        {"2003.cgm", Light()},
        {"2004.cgm", SimpleBuoy()},
        {"3000.cgm", SolidArea("3000", kLand)},
        {"3001.cgm", SolidArea("3001", kDepthShallow)},
        {"3002.cgm", ShallowPattern()},
        {"3003.cgm", SolidArea("3003", kDepthDeep)},
        {"3004.cgm", SolidArea("3004", kDepthMedium)},
        {"3005.cgm", SolidArea("3005", kWhite)},
        {"3116.cgm", DashedLimit()},
        {"4001.cgm", Coastline()},
        {"4002.cgm", River()},
        {"4003.cgm", Pier()},
        {"4004.cgm", Bridge()},
        {"5000.cgm", DefaultPoint()},
        {"5001.cgm", SimpleLine("5001", kBlack, 20)},
        {"5107.cgm", Tick()},
    };
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: MakeSymbolSet <output.cpp> <table.txt>...\n";
        return 2;
    }
    try {
        CZipper zipper;
        for (int i = 2; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            if (!in) {
                std::cerr << "MakeSymbolSet: cannot read " << argv[i] << "\n";
                return 1;
            }
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            zipper.AddNamedBlock(text.data(), static_cast<uint32_t>(text.size()), plat::text::FromUtf8(BaseName(argv[i])));
        }
        for (const auto& [name, bytes] : Symbols())
            zipper.AddNamedBlock(bytes.data(), static_cast<uint32_t>(bytes.size()), plat::text::FromUtf8(name));
        std::vector<uint8_t> archive;
        zipper.WriteToMemory(archive);

        std::ostringstream out;
        out << "// Generated by MakeSymbolSet from ChartCom64/SymbolSet: do not edit.\n"
               "#include \"SymbolSet/ScopedSymbologyFolder.h\"\n\n"
               "namespace vpf {\n\nnamespace {\n\nalignas(16) const unsigned char kBuiltInSymbolSetBytes[] = {";
        for (size_t i = 0; i < archive.size(); ++i) {
            if (i % 20 == 0)
                out << "\n   ";
            out << ' ' << static_cast<unsigned>(archive[i]) << ',';
        }
        out << "\n};\n\n} // namespace\n\n"
               "SSymbolSetArchive GetBuiltInSymbolSet()\n{\n"
               "    return {kBuiltInSymbolSetBytes, sizeof kBuiltInSymbolSetBytes};\n}\n\n} // namespace vpf\n";
        std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file.flush()) {
            std::cerr << "MakeSymbolSet: cannot write " << argv[1] << "\n";
            return 1;
        }
    } catch (const env::CExceptionBase& e) {
        std::cerr << "MakeSymbolSet: " << plat::text::ToUtf8(e.GetProblem()) << " " << plat::text::ToUtf8(e.GetDetail())
                  << "\n";
        return 1;
    }
    return 0;
}
