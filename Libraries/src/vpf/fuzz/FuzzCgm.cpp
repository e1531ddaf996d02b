// Fuzz entry point of the CGM metafile reader: the input is a metafile as a
// symbol folder holds it. When it loads, the picture is stepped through
// (every attribute applied, the geometry of every element decoded) and the
// line-style definitions are read. The reader's errors are expected answers.
#include <cstddef>
#include <cstdint>

#include <env/Exception.h>
#include <vpf/CgmBaseFile.h>
#include <vpf/CgmLineStyleDef.h>
#include <vpf/CgmPictureReader.h>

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

} // namespace

extern "C" int QvFuzzCgm(const uint8_t* data, size_t size)
{
    vpf::CCgmBaseFile file;
    try {
        file.Parse(data, size, L"fuzz");
    } catch (const env::CExceptionBase&) {
        return 0;
    }
    g_fuzzCgmSink = g_fuzzCgmSink + FuzzCgmPicture(file) + FuzzCgmLineStyle(file);
    return 0;
}

#ifdef QV_FUZZ_CGM
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzCgm(data, size);
}
#endif
