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
    kMagenta = 7, kRed = 8, kGreen = 9, kYellow = 10, kRiver = 11, kBlack = 17, kOrange = 21, kIntertidal = 22,
    kBuiltUp = 23,
};

const std::vector<uint32_t> kPalette = {
    0xFFFFFFFFu, 0xFFC9B97Au, 0xFF61B7E4u, 0xFF82CAFFu, 0xFFC9EDFFu, 0xFF525A5Cu, 0xFF7D898Cu, 0xFFC545C3u,
    0xFFF15469u, 0xFF68E456u, 0xFFF4DA48u, 0xFF4678C8u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
    0xFF000000u, 0xFF000001u, 0xFF7D898Cu, 0xFF070707u, 0xFFD3A6E9u, 0xFFF09A2Eu, 0xFF8AB391u, 0xFFB09A6Au};

// Every indexed symbol carries the whole palette, and its MAXIMUM COLOUR
// INDEX gives the reader a table as long (the reader's table holds that
// many entries): every index of the enumeration above lies inside it.
const uint32_t kColourTableSize = uint32_t(kPalette.size());

std::vector<uint8_t> Finish(CCgmWriter& w)
{
    w.EndPicture().EndMetafile();
    return w.Bytes();
}

// A point symbol 10 mm across, its origin in the middle.
CCgmWriter PointFrame(const std::string& name, double size = 10.0)
{
    CCgmWriter w = SymbolFrame(name, kColourTableSize, size / 1000.0, {-500, -500}, {500, 500});
    w.ColourTable(0, kPalette);
    return w;
}

// A frame in direct colour: colours are given as RGB, not by index.
CCgmWriter DirectFrame(const std::string& name, double scale, SCgmPoint low, SCgmPoint high)
{
    return SymbolFrame(name, kColourTableSize, scale, low, high, 1);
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

// A light flare as the S-52 light flare is drawn on a lit mark: a teardrop
// in the light's colour with a black edge, its narrow end on the top of the
// mark (3.6 mm above the pivot, where the buoy and beacon bodies end) and
// leaning 45 degrees to the right of upright, so that it stands off the
// body and a lit mark is told from an unlit one at a glance.
std::vector<uint8_t> Flare(const std::string& name, uint32_t colour)
{
    // 20 mm across: one unit is 0.02 mm.
    CCgmWriter w = PointFrame(name, 20.0);
    const std::vector<std::pair<double, double>> drop = {{0, 0},    {30, 60},  {40, 150}, {20, 220},
                                                         {0, 235},  {-20, 220}, {-40, 150}, {-30, 60}};
    const double foot = 180.0, lean = 0.70710678;
    std::vector<SCgmPoint> outline;
    for (const auto& [x, y] : drop) {
        // Turned 45 degrees clockwise about its narrow end, which sits on
        // the top of the mark.
        outline.push_back({static_cast<int>(x * lean + y * lean), static_cast<int>(foot - x * lean + y * lean)});
    }
    w.InteriorStyle(1).FillColour(colour).EdgeVisibility(true).EdgeType(1).EdgeWidth(10).EdgeColour(kBlack)
        .Polygon(outline);
    return Finish(w);
}

// A line style of one plain line drawn by its closing two-point line.
std::vector<uint8_t> SimpleLine(const std::string& name, uint32_t colour, int width)
{
    CCgmWriter w = SymbolFrame(name, kColourTableSize, 0.01, {0, -100}, {1000, 100});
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

// A pillar buoy on its waterline, upright so that its colours can be shown
// as the buoy carries them: one colour, bands from the waterline up, or two
// halves side by side; an unknown colour leaves the body white. A black edge
// around the whole body, then the waterline.
enum class BuoyPattern { Solid, Bands, Halves };

// Half the body's width at height y (the body narrows from 200 at the
// waterline, y -50, to 90 at its top, y 380).
int BuoyHalfWidth(int y)
{
    return 200 - (y + 50) * 110 / 430;
}

std::vector<uint8_t> Buoy(const std::string& name, BuoyPattern pattern, const std::vector<uint32_t>& colours)
{
    CCgmWriter w = PointFrame(name);
    const int bottom = -50, top = 380;
    const std::vector<SCgmPoint> body = {{-200, bottom}, {200, bottom}, {90, top}, {-90, top}};
    w.EdgeVisibility(false).InteriorStyle(1);
    if (pattern == BuoyPattern::Halves) {
        w.FillColour(colours[0]).Polygon({{-200, bottom}, {0, bottom}, {0, top}, {-90, top}});
        w.FillColour(colours[1]).Polygon({{0, bottom}, {200, bottom}, {90, top}, {0, top}});
    } else {
        const int bands = pattern == BuoyPattern::Bands ? static_cast<int>(colours.size()) : 1;
        for (int b = 0; b < bands; ++b) {
            const int low = bottom + (top - bottom) * b / bands, high = bottom + (top - bottom) * (b + 1) / bands;
            w.FillColour(colours[static_cast<size_t>(b)])
                .Polygon({{-BuoyHalfWidth(low), low}, {BuoyHalfWidth(low), low}, {BuoyHalfWidth(high), high},
                          {-BuoyHalfWidth(high), high}});
        }
    }
    w.InteriorStyle(4).EdgeVisibility(true).EdgeType(1).EdgeWidth(20).EdgeColour(kBlack).Polygon(body)
        .LineType(1).LineWidth(20).LineColour(kBlack)
        .Polyline({{-350, bottom}, {350, bottom}});
    return Finish(w);
}

// A beacon: a triangle on a base line, filled with its colour (or two
// halves); the hollow beacon 2001 stands for an unknown colour.
std::vector<uint8_t> ColouredBeacon(const std::string& name, const std::vector<uint32_t>& colours)
{
    CCgmWriter w = PointFrame(name);
    w.EdgeVisibility(false).InteriorStyle(1);
    if (colours.size() == 1)
        w.FillColour(colours[0]).Polygon({{-200, -100}, {200, -100}, {0, 350}});
    else
        w.FillColour(colours[0]).Polygon({{-200, -100}, {0, -100}, {0, 350}})
            .FillColour(colours[1]).Polygon({{0, -100}, {200, -100}, {0, 350}});
    w.InteriorStyle(4).EdgeVisibility(true).EdgeType(1).EdgeWidth(30).EdgeColour(kBlack)
        .Polygon({{-200, -100}, {200, -100}, {0, 350}})
        .LineType(1).LineWidth(30).LineColour(kBlack)
        .Polyline({{-350, -100}, {350, -100}});
    return Finish(w);
}

std::vector<uint8_t> Light()
{
    CCgmWriter w = PointFrame("2003");
    w.InteriorStyle(1).FillColour(kMagenta).EdgeVisibility(false).Circle({0, 0}, 80)
        .InteriorStyle(0).EdgeVisibility(true).EdgeType(2).EdgeWidth(20).EdgeColour(kMagenta).Circle({0, 0}, 300);
    return Finish(w);
}

// The dangers, drawn after the shapes the S-52 symbols give the same
// objects. A wreck: the hull line crossed by three masts inside a dotted
// danger line.
std::vector<uint8_t> Wreck()
{
    CCgmWriter w = PointFrame("2020");
    w.InteriorStyle(4).EdgeVisibility(true).EdgeType(3).EdgeWidth(20).EdgeColour(kBlack)
        .Ellipse({0, 0}, {420, 0}, {0, 250})
        .LineType(1).LineWidth(30).LineColour(kBlack)
        .Polyline({{-300, 0}, {300, 0}})
        .Polyline({{-150, -100}, {-150, 100}})
        .Polyline({{0, -140}, {0, 140}})
        .Polyline({{150, -100}, {150, 100}});
    return Finish(w);
}

// A rock whose depth is not known: a cross with a dot in each quarter.
std::vector<uint8_t> Rock()
{
    CCgmWriter w = PointFrame("2021");
    w.LineType(1).LineWidth(30).LineColour(kBlack)
        .Polyline({{-250, 0}, {250, 0}})
        .Polyline({{0, -250}, {0, 250}})
        .InteriorStyle(1).FillColour(kBlack).EdgeVisibility(false)
        .Circle({-130, 130}, 45).Circle({130, 130}, 45).Circle({-130, -130}, 45).Circle({130, -130}, 45);
    return Finish(w);
}

// An underwater danger: the isolated danger's shallow-water disc inside a
// dotted black line.
std::vector<uint8_t> UnderwaterDanger()
{
    CCgmWriter w = PointFrame("2022");
    w.InteriorStyle(1).FillColour(kDepthShallow).EdgeVisibility(true).EdgeType(3).EdgeWidth(25).EdgeColour(kBlack)
        .Circle({0, 0}, 260);
    return Finish(w);
}

// A pile or post: a small black dot.
std::vector<uint8_t> Pile()
{
    CCgmWriter w = PointFrame("2023");
    w.InteriorStyle(1).FillColour(kBlack).EdgeVisibility(false).Circle({0, 0}, 70);
    return Finish(w);
}

// Snags and stumps, foul ground: a hash sign.
std::vector<uint8_t> FoulGround()
{
    CCgmWriter w = PointFrame("2024");
    w.LineType(1).LineWidth(25).LineColour(kBlack)
        .Polyline({{-80, -220}, {-80, 220}})
        .Polyline({{80, -220}, {80, 220}})
        .Polyline({{-220, -80}, {220, -80}})
        .Polyline({{-220, 80}, {220, 80}});
    return Finish(w);
}

// A platform: a square with a dot at its middle.
std::vector<uint8_t> Platform()
{
    CCgmWriter w = PointFrame("2025");
    w.InteriorStyle(4).EdgeVisibility(true).EdgeType(1).EdgeWidth(30).EdgeColour(kBlack)
        .Polygon({{-200, -200}, {200, -200}, {200, 200}, {-200, 200}})
        .InteriorStyle(1).FillColour(kBlack).EdgeVisibility(false).Circle({0, 0}, 50);
    return Finish(w);
}

// A marine farm (oyster or mussel bed): a magenta fish outline.
std::vector<uint8_t> MarineFarm()
{
    CCgmWriter w = PointFrame("2026");
    w.InteriorStyle(4).EdgeVisibility(true).EdgeType(1).EdgeWidth(25).EdgeColour(kMagenta)
        .Ellipse({-50, 0}, {180, 0}, {0, 100})
        .Polygon({{130, 0}, {280, 110}, {280, -110}});
    return Finish(w);
}

// A conspicuous tower (also chimney, monument, water tower): a ring with a
// dot at the position and the tower standing on it.
std::vector<uint8_t> Tower()
{
    CCgmWriter w = PointFrame("2030");
    w.InteriorStyle(4).EdgeVisibility(true).EdgeType(1).EdgeWidth(25).EdgeColour(kBlack).Circle({0, 0}, 110)
        .InteriorStyle(1).FillColour(kBlack).EdgeVisibility(false).Circle({0, 0}, 35)
        .LineType(1).LineWidth(25).LineColour(kBlack)
        .Polyline({{-90, 70}, {-40, 400}, {40, 400}, {90, 70}});
    return Finish(w);
}

// A tank: a ring with a dot.
std::vector<uint8_t> Tank()
{
    CCgmWriter w = PointFrame("2031");
    w.InteriorStyle(4).EdgeVisibility(true).EdgeType(1).EdgeWidth(25).EdgeColour(kBlack).Circle({0, 0}, 160)
        .InteriorStyle(1).FillColour(kBlack).EdgeVisibility(false).Circle({0, 0}, 35);
    return Finish(w);
}

// A building: a small black square.
std::vector<uint8_t> Building()
{
    CCgmWriter w = PointFrame("2032");
    w.InteriorStyle(1).FillColour(kBlack).EdgeVisibility(false)
        .Polygon({{-90, -90}, {90, -90}, {90, 90}, {-90, 90}});
    return Finish(w);
}

// A built-up area shown by a point: a grey disc with a dark edge.
std::vector<uint8_t> BuiltUpPoint()
{
    CCgmWriter w = PointFrame("2033");
    w.InteriorStyle(1).FillColour(kGrey).EdgeVisibility(true).EdgeType(1).EdgeWidth(20).EdgeColour(kCoast)
        .Circle({0, 0}, 120);
    return Finish(w);
}

// An islet too small for an area: a land disc with a coastline edge.
std::vector<uint8_t> IsletPoint()
{
    CCgmWriter w = PointFrame("2034");
    w.InteriorStyle(1).FillColour(kLand).EdgeVisibility(true).EdgeType(1).EdgeWidth(25).EdgeColour(kCoast)
        .Circle({0, 0}, 110);
    return Finish(w);
}

// A seabed sample position: a small grey ring.
std::vector<uint8_t> SeabedPoint()
{
    CCgmWriter w = PointFrame("2035", 4.0);
    w.InteriorStyle(4).EdgeVisibility(true).EdgeType(1).EdgeWidth(40).EdgeColour(kGrey).Circle({0, 0}, 200);
    return Finish(w);
}

// An airport or airfield: a black aircraft seen from above.
std::vector<uint8_t> Airport()
{
    CCgmWriter w = PointFrame("2036");
    w.LineType(1).LineWidth(45).LineColour(kBlack).LineCap(2, 1)
        .Polyline({{0, -320}, {0, 340}})
        .Polyline({{-330, 60}, {0, 150}, {330, 60}})
        .Polyline({{-140, -280}, {0, -240}, {140, -280}});
    return Finish(w);
}

// A point of a traffic separation scheme: the magenta triangle with an
// exclamation mark of a precautionary area.
std::vector<uint8_t> Precautionary()
{
    CCgmWriter w = PointFrame("2037");
    w.InteriorStyle(4).EdgeVisibility(true).EdgeType(1).EdgeWidth(30).EdgeColour(kMagenta)
        .Polygon({{-300, -220}, {300, -220}, {0, 300}})
        .LineType(1).LineWidth(40).LineColour(kMagenta).Polyline({{0, 170}, {0, -60}})
        .InteriorStyle(1).FillColour(kMagenta).EdgeVisibility(false).Circle({0, -140}, 30);
    return Finish(w);
}

// Marsh or swamp: tufts of dark strokes on the land colour.
std::vector<uint8_t> MarshPattern()
{
    CCgmWriter w = SymbolFrame("3008", kColourTableSize, 0.01);
    w.ColourTable(0, kPalette)
        .PatternTable(1, 4, 4, 8,
                      {kLand, kLand, kLand, kLand, kLand, kCoast, kCoast, kLand, kLand, kLand, kLand, kLand, kLand,
                       kLand, kLand, kLand})
        .PatternSize({0, 320}, {320, 0})
        .InteriorStyle(2)
        .PatternIndex(1)
        .EdgeVisibility(false)
        .Polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    return Finish(w);
}

// The simplified buoy: a filled circle in direct colour (white for a buoy
// whose colour is unknown).
std::vector<uint8_t> SimpleBuoy(const std::string& name, uint32_t argb)
{
    CCgmWriter w = DirectFrame(name, 0.008, {-500, -500}, {500, 500});
    w.InteriorStyle(1).FillColour(argb).EdgeVisibility(true).EdgeType(1).EdgeWidth(20).EdgeColour(0xFF000000u)
        .Circle({0, 0}, 250);
    return Finish(w);
}

// An area symbol of one solid colour.
std::vector<uint8_t> SolidArea(const std::string& name, uint32_t colour)
{
    CCgmWriter w = SymbolFrame(name, kColourTableSize, 0.01);
    w.ColourTable(0, kPalette).InteriorStyle(1).FillColour(colour).EdgeVisibility(false)
        .Polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    return Finish(w);
}

// Shallow water: a dot pattern over what lies below (transparent cells).
std::vector<uint8_t> ShallowPattern()
{
    CCgmWriter w = SymbolFrame("3002", kColourTableSize, 0.01);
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
    CCgmWriter w = SymbolFrame(name, kColourTableSize, 0.01, {0, -100}, {1000, 100});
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

// A light sector's outline in its light's colour: a continuous line 0.8 mm
// wide.
std::vector<uint8_t> SectorLine(const std::string& name, uint32_t colour)
{
    CCgmWriter w = LineStyleFrame(name);
    w.BeginApplicationStructure("1", "LineStyle").BeginApplicationStructureBody();
    Component(w, "1.1", 0.8, colour, 0, 2);
    LineElement(w, "1.1.1", 0.0);
    w.EndApplicationStructure();
    return EndLineStyle(w);
}

// A line of dashes and gaps (lengths in mm, a dash first) in one colour.
std::vector<uint8_t> DashedLine(const std::string& name, uint32_t colour, double width,
                                const std::vector<double>& lengths)
{
    CCgmWriter w = LineStyleFrame(name);
    w.BeginApplicationStructure("1", "LineStyle").BeginApplicationStructureBody();
    Component(w, "1.1", width, colour, 0, 2);
    for (size_t i = 0; i < lengths.size(); ++i) {
        const std::string id = "1.1." + std::to_string(i + 1);
        if (i % 2 == 0)
            LineElement(w, id, lengths[i]);
        else
            GapElement(w, id, lengths[i]);
    }
    w.EndApplicationStructure();
    return EndLineStyle(w);
}

// Coastline: a continuous line with a tick every 6 mm along it (an
// embankment or dike is drawn the same in black).
std::vector<uint8_t> Coastline(const std::string& name = "4001", uint32_t colour = kCoast)
{
    CCgmWriter w = LineStyleFrame(name);
    w.BeginApplicationStructure("1", "LineStyle").BeginApplicationStructureBody();
    Component(w, "1.1", 0.4, colour, 0, 2);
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
    CCgmWriter w = SymbolFrame("5107", kColourTableSize, 0.01, {-20, 0}, {20, 200});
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
        {"2002.cgm", Buoy("2002", BuoyPattern::Solid, {kRed})},
        {"2003.cgm", Light()},
        {"2004.cgm", SimpleBuoy("2004", 0xFFF15469u)},
        {"2005.cgm", Buoy("2005", BuoyPattern::Solid, {kGreen})},
        {"2006.cgm", Buoy("2006", BuoyPattern::Solid, {kYellow})},
        {"2007.cgm", Buoy("2007", BuoyPattern::Halves, {kRed, kWhite})},
        {"2008.cgm", Buoy("2008", BuoyPattern::Halves, {kWhite, kOrange})},
        {"2009.cgm", Buoy("2009", BuoyPattern::Bands, {kRed, kGreen, kRed})},
        {"2010.cgm", Buoy("2010", BuoyPattern::Bands, {kGreen, kRed, kGreen})},
        {"2011.cgm", Buoy("2011", BuoyPattern::Solid, {kWhite})},
        {"2012.cgm", ColouredBeacon("2012", {kRed})},
        {"2013.cgm", ColouredBeacon("2013", {kGreen})},
        {"2014.cgm", ColouredBeacon("2014", {kWhite, kOrange})},
        {"2015.cgm", SimpleBuoy("2015", 0xFF68E456u)},
        {"2016.cgm", SimpleBuoy("2016", 0xFFF4DA48u)},
        {"2017.cgm", SimpleBuoy("2017", 0xFFFFFFFFu)},
        {"2020.cgm", Wreck()},
        {"2021.cgm", Rock()},
        {"2022.cgm", UnderwaterDanger()},
        {"2023.cgm", Pile()},
        {"2024.cgm", FoulGround()},
        {"2025.cgm", Platform()},
        {"2026.cgm", MarineFarm()},
        {"2030.cgm", Tower()},
        {"2031.cgm", Tank()},
        {"2032.cgm", Building()},
        {"2033.cgm", BuiltUpPoint()},
        {"2034.cgm", IsletPoint()},
        {"2035.cgm", SeabedPoint()},
        {"2036.cgm", Airport()},
        {"2037.cgm", Precautionary()},
        {"3000.cgm", SolidArea("3000", kLand)},
        {"3001.cgm", SolidArea("3001", kDepthShallow)},
        {"3002.cgm", ShallowPattern()},
        {"3003.cgm", SolidArea("3003", kDepthDeep)},
        {"3004.cgm", SolidArea("3004", kDepthMedium)},
        {"3005.cgm", SolidArea("3005", kWhite)},
        {"3006.cgm", SolidArea("3006", kBuiltUp)},
        {"3007.cgm", SolidArea("3007", kIntertidal)},
        {"3008.cgm", MarshPattern()},
        {"3116.cgm", DashedLimit()},
        {"3120.cgm", SectorLine("3120", kRed)},
        {"3121.cgm", SectorLine("3121", kGreen)},
        {"3122.cgm", SectorLine("3122", kYellow)},
        {"3123.cgm", SectorLine("3123", kMagenta)},
        {"3130.cgm", DashedLine("3130", kBlack, 0.3, {0.4, 0.8})},
        {"4001.cgm", Coastline()},
        {"4002.cgm", River()},
        {"4003.cgm", Pier()},
        {"4004.cgm", Bridge()},
        {"4005.cgm", SimpleLine("4005", kBlack, 50)},
        {"4006.cgm", DashedLine("4006", kMagenta, 0.3, {1.2, 0.6})},
        {"4007.cgm", DashedLine("4007", kMagenta, 0.3, {2.4, 0.6, 0.3, 0.6})},
        {"4008.cgm", DashedLine("4008", kGrey, 0.3, {1.8, 0.9})},
        {"4009.cgm", DashedLine("4009", kBlack, 0.3, {5.0, 1.2})},
        {"4010.cgm", Coastline("4010", kBlack)},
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
