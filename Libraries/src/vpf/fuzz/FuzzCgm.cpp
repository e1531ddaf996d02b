// Fuzz entry point of the CGM metafile reader: the input is a metafile as a
// symbol folder holds it. When it loads, the picture is stepped through
// (every attribute applied, the geometry of every element decoded), the
// line-style definitions are read, a symbol is built from it and drawn, and
// when it passes the line-style test a line style is built (its symbol
// elements finding the input's own symbol under the numbers they name) and
// drawn along a short polyline with a sharp vertex. The reader's and the
// builders' errors are expected answers.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <env/Exception.h>
#include <plat/gdi/Graphics.h>
#include <vpf/CgmBaseFile.h>
#include <vpf/CgmLine.h>
#include <vpf/CgmLineStyleDef.h>
#include <vpf/CgmPictureReader.h>
#include <vpf/CgmSymbol.h>

namespace {

volatile uint64_t g_fuzzCgmSink = 0;

uint64_t FuzzCgmPicture(const vpf::CCgmBaseFile& file)
{
    uint64_t sum = 0;
    vpf::CCgmPictureReader reader(file);
    try {
        while (reader.Next()) {
            sum += static_cast<uint64_t>(reader.CurrentCode());
            for (const auto& p : reader.ReadPoints())
                sum += static_cast<uint64_t>(static_cast<int64_t>(p.X + p.Y));
            const auto circle = reader.ReadCircle();
            const auto ellipse = reader.ReadEllipse();
            sum += static_cast<uint64_t>(circle.radius > 0) + static_cast<uint64_t>(ellipse.radius1 >= ellipse.radius2);
            if (const plat::gdi::Bitmap* pattern = reader.Pattern(reader.PatternIndex())) {
                plat::gdi::ARGB c = 0;
                pattern->GetPixel(pattern->Width() - 1, pattern->Height() - 1, c);
                sum += c;
            }
        }
    } catch (const env::CExceptionBase&) {
        sum += 1;
    }
    return sum + reader.LineColour() + reader.FillColour() + reader.PatternCount();
}

uint64_t FuzzCgmLineStyle(const vpf::CCgmBaseFile& file)
{
    uint64_t sum = 0;
    try {
        vpf::CCgmLineStyleDef def(file);
        while (def.NextComponent()) {
            const auto& c = def.CurrentComponent();
            sum += c.lineColour + static_cast<uint64_t>(c.lineWidth > 0);
            for (const auto& e : c.elements)
                sum += static_cast<uint64_t>(e.elementType) + e.symbolDefinition.size();
        }
    } catch (const env::CExceptionBase&) {
        sum += 1;
    }
    return sum;
}

// The symbols a line style of the input names: the input's own symbol under
// each number (at most a few of them).
vpf::CgmSymbolMap FuzzCgmSymbolsNamed(const vpf::CCgmBaseFile& file)
{
    vpf::CgmSymbolMap symbols;
    const vpf::CCgmLineStyleDef def(file);
    for (const auto& c : def.Components())
        for (const auto& e : c.elements) {
            if (e.elementType != 2 || symbols.size() >= 4)
                continue;
            const std::string number = e.symbolDefinition.substr(0, e.symbolDefinition.find('.'));
            int result = 0;
            const int key = vpf::CCgmLine::ParseNumberNarrow(number.c_str(), 0, result);
            if (result == vpf::CCgmLine::E_Read && key >= 0 && !symbols.count(static_cast<unsigned int>(key)))
                symbols[static_cast<unsigned int>(key)] = std::make_unique<vpf::CCgmSymbol>(file);
        }
    return symbols;
}

uint64_t FuzzCgmDraw(const vpf::CCgmBaseFile& file)
{
    uint64_t sum = 0;
    plat::gdi::Bitmap bitmap(48, 48, plat::gdi::PixelFormat::Argb32);
    plat::gdi::Graphics graphics(bitmap);
    try {
        const vpf::CCgmSymbol symbol(file);
        sum += symbol.Commands().size() + symbol.FirstColour();
        symbol.Draw(graphics, {24, 24}, 30, 96);
        const plat::gdi::Point area[] = {{2, 2}, {40, 6}, {20, 44}};
        symbol.FillArea(graphics, area, 3);
        if (vpf::CCgmLine::IsLineStyle(file)) {
            const vpf::CgmSymbolMap symbols = FuzzCgmSymbolsNamed(file);
            const vpf::CCgmLine line(file, symbols);
            const plat::gdi::PointF path[] = {{4, 40}, {44, 40}, {10, 8}, {8, 6}};
            line.Draw(graphics, path, 4, 96);
            sum += line.Components().size();
        }
    } catch (const env::CExceptionBase&) {
        sum += 1;
    }
    graphics.Flush();
    plat::gdi::ARGB c = 0;
    bitmap.GetPixel(24, 24, c);
    return sum + c + static_cast<uint64_t>(graphics.GetLastStatus());
}

} // namespace

extern "C" int QvFuzzCgm(const uint8_t* data, size_t size)
{
    vpf::CCgmBaseFile file;
    try {
        file.Parse(data, size, L"fuzz");
    } catch (const env::CExceptionBase&) {
        return 0;
    }
    g_fuzzCgmSink = g_fuzzCgmSink + FuzzCgmPicture(file) + FuzzCgmLineStyle(file) + FuzzCgmDraw(file);
    return 0;
}

#ifdef QV_FUZZ_CGM
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzCgm(data, size);
}
#endif
