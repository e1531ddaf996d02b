// Shared helpers of the CGM tests: parsing written bytes, the failure a
// parse ends with, and the written fixtures (point symbol, area pattern, line
// style, other real precisions) that the tests read and the fuzz replay
// takes as seeds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <env/Exception.h>
#include <qvtest/vpf/CgmWriter.h>
#include <vpf/CgmBaseFile.h>

namespace cgmtestsupport {

inline std::filesystem::path SampleCgm(const std::string& name)
{
    return std::filesystem::path(QV_SHARED_DATA) / "cgm" / name;
}

inline vpf::CCgmBaseFile Parsed(const std::vector<uint8_t>& bytes, const std::wstring& name = L"test")
{
    vpf::CCgmBaseFile file;
    file.Parse(bytes.data(), bytes.size(), name);
    return file;
}

struct SCgmFailure {
    bool thrown = false;
    std::wstring problem;
    std::wstring detail;
    std::wstring source;
    size_t elements = 0; // elements read, the failing one included
};

// Parses into an object of its own, which keeps the elements read.
inline SCgmFailure ParseFailure(const std::vector<uint8_t>& bytes)
{
    SCgmFailure f;
    vpf::CCgmBaseFile file;
    try {
        file.Parse(bytes.data(), bytes.size(), L"test");
    } catch (const env::CExceptionBase& e) {
        f.thrown = true;
        f.problem = e.GetProblem();
        f.detail = e.GetDetail();
        f.source = e.GetSourceFile();
    }
    f.elements = file.Elements().size();
    return f;
}

// The failure of a call, or thrown false.
template <class F>
SCgmFailure FailureOf(F&& call)
{
    SCgmFailure f;
    try {
        call();
    } catch (const env::CExceptionBase& e) {
        f.thrown = true;
        f.problem = e.GetProblem();
        f.detail = e.GetDetail();
        f.source = e.GetSourceFile();
    }
    return f;
}

inline std::vector<uint8_t> Finish(cgmtest::CCgmWriter w)
{
    w.EndPicture().EndMetafile();
    return w.Bytes();
}

// A point symbol using every primitive and attribute of the subset.
inline std::vector<uint8_t> PointSymbolFixture()
{
    cgmtest::CCgmWriter w = cgmtest::SymbolFrame("0001", 16, 0.01, {-500, -500}, {500, 500});
    w.ColourTable(0, {0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu})
        .LineType(1)
        .LineWidth(20)
        .LineColour(2)
        .LineCap(1, 3)
        .LineJoin(1)
        .LineTypeContinuation(2)
        .Polyline({{-400, -400}, {400, -400}, {400, 400}})
        .InteriorStyle(1)
        .FillColour(3)
        .EdgeVisibility(true)
        .EdgeType(2)
        .EdgeWidth(8)
        .EdgeColour(4)
        .Polygon({{-300, -300}, {300, -300}, {0, 300}})
        .PolygonSet({{{-100, -100}, 2}, {{100, -100}, 2}, {{0, 100}, 3}})
        .Circle({0, 0}, 150)
        .CircularArcCentre({0, 0}, {100, 0}, {0, 100}, 100)
        .Ellipse({0, 0}, {200, 0}, {0, 100})
        .EllipticalArc({0, 0}, {200, 0}, {0, 100}, {1, 0}, {0, 1});
    return Finish(w);
}

// An area symbol: transparency off, a pattern table and its use.
inline std::vector<uint8_t> AreaPatternFixture()
{
    cgmtest::CCgmWriter w = cgmtest::SymbolFrame("0002", 16);
    w.ColourTable(0, {0xFF102030u, 0xFF405060u, 0xFF708090u})
        .Transparency(false)
        .FillColour(1)
        .PatternTable(1, 4, 2, 8, {0, 1, 2, 15, 2, 1, 0, 0})
        .PatternSize({0, 24}, {12, 0})
        .InteriorStyle(2)
        .PatternIndex(1)
        .Polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    return Finish(w);
}

// A line style of two components, the second with a gap, a line and a
// symbol element, inside a picture that also carries another structure.
inline std::vector<uint8_t> LineStyleFixture()
{
    cgmtest::CCgmWriter w = cgmtest::SymbolFrame("5001", 8);
    w.ColourTable(0, {0xFF000000u, 0xFFC04000u, 0xFF00A0A0u})
        .BeginApplicationStructure("c", "ColourNames")
        .BeginApplicationStructureBody()
        .AttributeString("ColorName", "CHBLK")
        .EndApplicationStructure()
        .BeginApplicationStructure("1", "LineStyle")
        .BeginApplicationStructureBody()
        .BeginApplicationStructure("1.1", "LineStyleComponent")
        .BeginApplicationStructureBody()
        .AttributeReal("LineWidth", 0.3)
        .AttributeIndex("LineColor", 1)
        .AttributeInteger("StartAnchor", 1)
        .AttributeInteger("IterationType", 2)
        .AttributeReal("StartPhase", 1.5)
        .EndApplicationStructure()
        .BeginApplicationStructure("1.2", "LineStyleComponent")
        .BeginApplicationStructureBody()
        .AttributeIndex("LineColor", 2)
        .BeginApplicationStructure("1.2.1", "LineComponentElement")
        .BeginApplicationStructureBody()
        .AttributeInteger("ElementType", 0)
        .AttributeReal("ElementLength", 2.0)
        .EndApplicationStructure()
        .BeginApplicationStructure("1.2.2", "LineComponentElement")
        .BeginApplicationStructureBody()
        .AttributeInteger("ElementType", 1)
        .AttributeReal("ElementLength", 4.5)
        .AttributeReal("VerticalDisplacement", -0.5)
        .EndApplicationStructure()
        .BeginApplicationStructure("1.2.3", "LineComponentElement")
        .BeginApplicationStructureBody()
        .AttributeInteger("ElementType", 2)
        .AttributeString("SymbolDefinition", "5107.cgm")
        .AttributeReal("SymbolScale", 0.75)
        .AttributeInteger("SymbolOrientation", 0)
        .AttributeReal("SymbolInitialAngle", 90.0)
        .EndApplicationStructure()
        .EndApplicationStructure()
        .EndApplicationStructure()
        .Polyline({{0, 500}, {1000, 500}});
    return Finish(w);
}

// A metafile in direct colour with binary64 reals, a long description
// (long form, two string partitions) and a 40,000-byte polyline (an element
// in two partitions).
inline std::vector<uint8_t> LongFormsFixture()
{
    cgmtest::CCgmWriter w;
    w.BeginMetafile("long forms")
        .MetafileVersion(1)
        .MetafileDescription(std::string(40000, 'd'))
        .RealPrecision(0, 12, 52)
        .MaximumColourIndex(3)
        .MetafileElementList({{-1, 1}})
        .BeginPicture("long")
        .ScalingMode(1, 0.125)
        .ColourSelectionMode(1)
        .VdcExtent(0, 0, 10000, 10000)
        .BackgroundColour(0xFFFFFFFFu)
        .BeginPictureBody()
        .VdcIntegerPrecision(16)
        .LineColour(0xFF336699u);
    std::vector<cgmtest::SCgmPoint> points;
    for (int i = 0; i < 10000; ++i)
        points.push_back({i, i % 100});
    w.Polyline(points);
    return Finish(w);
}

// Fixed-point reals of both widths in a line style.
inline std::vector<uint8_t> FixedRealFixture(int form32)
{
    cgmtest::CCgmWriter w;
    w.BeginMetafile("fixed").RealPrecision(1, form32, form32).BeginPicture("fixed").ScalingMode(1, 0.5).BeginPictureBody();
    w.BeginApplicationStructure("1", "LineStyle")
        .BeginApplicationStructure("2", "LineStyleComponent")
        .AttributeReal("LineWidth", 2.25)
        .AttributeReal("StartPhase", -1.75)
        .EndApplicationStructure()
        .EndApplicationStructure();
    return Finish(w);
}

struct SCgmFixture {
    std::string name;
    std::vector<uint8_t> bytes;
};

inline std::vector<SCgmFixture> CgmFixtures()
{
    return {{"point-symbol", PointSymbolFixture()}, {"area-pattern", AreaPatternFixture()},
            {"line-style", LineStyleFixture()},     {"long-forms", LongFormsFixture()},
            {"fixed-16", FixedRealFixture(16)},     {"fixed-32", FixedRealFixture(32)}};
}

} // namespace cgmtestsupport
