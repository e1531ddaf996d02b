// Drawing CGM symbology, 1,000 draws each at 96 dots per inch: the sample
// nav1.cgm as a symbol filling a 680 x 825 image (434 polylines, 26 polygons,
// 35 ellipses), and a patterned line style (a dash, a gap, a turned symbol,
// a gap, repeated) along a 40-vertex polyline of about 8,000 pixels.
// Symbol and line style are built once, outside the timing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include <plat/Text.h>
#include <plat/gdi/Graphics.h>
#include <qvtest/vpf/CgmWriter.h>
#include <vpf/CgmLine.h>
#include <vpf/CgmSymbol.h>

namespace {

void BM_VpfCgmDrawNav1Symbol(benchmark::State& state)
{
    const auto path = std::filesystem::path(QV_SHARED_DATA) / "cgm/nav1.cgm";
    const vpf::CCgmBaseFile file(plat::text::FromUtf8(path.string()));
    const vpf::CCgmSymbol symbol(file);
    plat::gdi::Bitmap bitmap(680, 825, plat::gdi::PixelFormat::Argb32);
    plat::gdi::Graphics graphics(bitmap);
    const float k = symbol.Scale() / 25.4f * 96;
    const plat::gdi::PointF origin{-symbol.VdcExtent().x * k, (symbol.VdcExtent().y + symbol.VdcExtent().height) * k};
    for (auto _ : state) {
        symbol.Draw(graphics, origin, 0, 96);
        graphics.Flush();
    }
    state.counters["commands"] = double(symbol.Commands().size());
}
BENCHMARK(BM_VpfCgmDrawNav1Symbol)->Iterations(1000)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> BenchCgmBytes(cgmtest::CCgmWriter& w)
{
    w.EndPicture().EndMetafile();
    return w.Bytes();
}

void BM_VpfCgmDrawPatternedLineStyle(benchmark::State& state)
{
    // A triangle 2 mm long and the line style that places it.
    cgmtest::CCgmWriter s = cgmtest::SymbolFrame("0031", 8, 0.01, {-100, -60}, {100, 60});
    s.ColourTable(0, {0xFF000000u, 0xFFC00000u})
        .InteriorStyle(1)
        .FillColour(1)
        .EdgeColour(1)
        .Polygon({{-100, -60}, {100, 0}, {-100, 60}});
    vpf::CCgmBaseFile symbolFile;
    const auto symbolBytes = BenchCgmBytes(s);
    symbolFile.Parse(symbolBytes.data(), symbolBytes.size(), L"0031");
    vpf::CgmSymbolMap symbols;
    symbols[31] = std::make_unique<vpf::CCgmSymbol>(symbolFile);

    cgmtest::CCgmWriter w = cgmtest::SymbolFrame("5001", 8);
    w.ColourTable(0, {0xFF000000u, 0xFF0060C0u})
        .BeginApplicationStructure("1", "LineStyle")
        .BeginApplicationStructure("1.1", "LineStyleComponent")
        .AttributeReal("LineWidth", 0.4)
        .AttributeIndex("LineColor", 1);
    const auto element = [&w](int type, double length, const char* symbol) {
        w.BeginApplicationStructure("e", "LineComponentElement")
            .AttributeInteger("ElementType", type)
            .AttributeReal("ElementLength", length);
        if (symbol)
            w.AttributeString("SymbolDefinition", symbol);
        w.EndApplicationStructure();
    };
    element(1, 3.0, nullptr);
    element(0, 1.0, nullptr);
    element(2, 0.0, "31.cgm");
    element(0, 1.0, nullptr);
    w.EndApplicationStructure().EndApplicationStructure();
    vpf::CCgmBaseFile lineFile;
    const auto lineBytes = BenchCgmBytes(w);
    lineFile.Parse(lineBytes.data(), lineBytes.size(), L"5001");
    const vpf::CCgmLine line(lineFile, symbols);

    // A zigzag across the image with sharp and shallow vertices.
    std::vector<plat::gdi::PointF> points;
    for (int i = 0; i < 40; ++i)
        points.push_back({20.0f + float(i) * 19.0f, i % 2 ? 40.0f : 560.0f - float(i % 5) * 60.0f});
    plat::gdi::Bitmap bitmap(800, 600, plat::gdi::PixelFormat::Argb32);
    plat::gdi::Graphics graphics(bitmap);
    for (auto _ : state) {
        line.Draw(graphics, points.data(), int(points.size()), 96);
        graphics.Flush();
    }
    double length = 0;
    for (size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].X - points[i - 1].X, points[i].Y - points[i - 1].Y);
    state.counters["pixels_of_line"] = length;
}
BENCHMARK(BM_VpfCgmDrawPatternedLineStyle)->Iterations(1000)->Unit(benchmark::kMillisecond);

} // namespace
