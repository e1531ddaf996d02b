#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include <env/ContextScope.h>
#include <plat/Text.h>
#include <vpf/CgmBaseFile.h>

#include "CgmTestSupport.h"

namespace cgmbasefile_test {

using cgmtest::CCgmParams;
using cgmtest::CCgmWriter;
using cgmtestsupport::Parsed;
using cgmtestsupport::ParseFailure;
using vpf::CCgmBaseFile;
using vpf::CCgmBytes;
using vpf::CgmCode;
using vpf::ECgmElement;

std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> b;
    for (int v : values)
        b.push_back(static_cast<uint8_t>(v));
    return b;
}

// The five sample metafiles: three clip-art files with 16-bit colours, the
// technical illustration with real VDC, and nav1.cgm, which loads.
TEST(CgmBaseFile, SampleFilesFailAtTheElementOutsideTheSubset)
{
    struct Row {
        const char* file;
        size_t failingElement;
        const wchar_t* problem;
        const wchar_t* detail;
    };
    const Row rows[] = {
        {"ANTENNA.CGM", 6, L"ColourPrecision invalid", L"Only 8 bit colour precision supported"},
        {"727PLANE.CGM", 6, L"ColourPrecision invalid", L"Only 8 bit colour precision supported"},
        {"1STPRIZE.CGM", 6, L"ColourPrecision invalid", L"Only 8 bit colour precision supported"},
        {"ICN-S1000DBIKE-AAA-DA24000-0-C0419-12345-A-04-1.CGM", 7, L"VDC_Type invalid", L"Only VDC_Int (0) supported"},
    };
    for (const Row& r : rows) {
        const std::string path = cgmtestsupport::SampleCgm(r.file).string();
        const std::wstring wide = plat::text::FromUtf8(path);
        env::TakeContextTrail(env::ThreadContextTrail());
        const auto f = cgmtestsupport::FailureOf([&] { CCgmBaseFile file(wide); });
        const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
        EXPECT_TRUE(f.thrown) << r.file;
        EXPECT_EQ(f.problem, r.problem) << r.file;
        EXPECT_EQ(f.detail, r.detail) << r.file;
        EXPECT_EQ(f.source, L"CgmBaseFile") << r.file;
        ASSERT_EQ(trail.size(), 1u) << r.file;
        EXPECT_EQ(trail[0].description, L"Loading " + wide);
        EXPECT_EQ(trail[0].value, L"");
        EXPECT_EQ(trail[0].sourceFile, L"CgmBaseFile");

        // The same bytes parsed in place stop at that element.
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(ParseFailure(bytes).elements, r.failingElement) << r.file;
    }
}

TEST(CgmBaseFile, Nav1LoadsWithItsSettings)
{
    const CCgmBaseFile file(plat::text::FromUtf8(cgmtestsupport::SampleCgm("nav1.cgm").string()));
    EXPECT_EQ(file.Name(), L"nav1");
    EXPECT_EQ(file.Elements().size(), 1028u);
    EXPECT_EQ(file.BodyStart(), 31);
    EXPECT_EQ(file.PictureEnd(), 1026);
    EXPECT_EQ(file.RealPrecision(), 0);
    float expectedScale;
    const uint32_t bits = 0x3CD013A9u;
    std::memcpy(&expectedScale, &bits, sizeof bits);
    EXPECT_EQ(file.ScaleFactor(), double(expectedScale));
    EXPECT_NEAR(file.ScaleFactor(), 0.0254, 1e-8);
    EXPECT_EQ(file.VdcExtent().x, 722.0f);
    EXPECT_EQ(file.VdcExtent().y, 1596.0f);
    EXPECT_EQ(file.VdcExtent().width, 7059.0f);
    EXPECT_EQ(file.VdcExtent().height, 8558.0f);
    EXPECT_EQ(file.ColourSelectionMode(), 1);
    EXPECT_EQ(file.ColourIndexPrecision(), 8);
    EXPECT_EQ(file.MaximumColourIndex(), 1u);
    EXPECT_EQ(file.BackgroundColour(), 0xFFFFFFFFu);
    EXPECT_EQ(file.LastCode(), CgmCode(ECgmElement::E_EndMetafile));
    EXPECT_EQ(file.Elements()[18].Code(), CgmCode(ECgmElement::E_ScalingMode));
    EXPECT_EQ(file.Elements()[18].parameters, Bytes({0x00, 0x01, 0x3C, 0xD0, 0x13, 0xA9}));
}

TEST(CgmBaseFile, AFileThatDoesNotOpenFailsInTheLoadingScope)
{
    const std::wstring path = L"/nonexistent-folder/0001.cgm";
    env::TakeContextTrail(env::ThreadContextTrail());
    const auto f = cgmtestsupport::FailureOf([&] { CCgmBaseFile file(path); });
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    EXPECT_EQ(f.problem, L"Unable to open file");
    ASSERT_FALSE(trail.empty());
    EXPECT_EQ(trail.back().description, L"Loading " + path);
}

// Framing: zero bytes, truncation anywhere, partitions joined, padding.
TEST(CgmBaseFile, FramingOfShortLongAndPartitionedElements)
{
    // Zero bytes: no element and no error.
    EXPECT_TRUE(Parsed({}).Elements().empty());
    EXPECT_FALSE(ParseFailure({}).thrown);

    // Three partitions make one element, odd ones padded.
    std::vector<uint8_t> params;
    for (int i = 0; i < 40; ++i)
        params.push_back(static_cast<uint8_t>(i + 1));
    CCgmWriter three;
    three.ElementPartitioned(7, 3, params, {11, 20, 9});
    const CCgmBaseFile joined = Parsed(three.Bytes());
    ASSERT_EQ(joined.Elements().size(), 1u);
    EXPECT_EQ(joined.Elements()[0].elementClass, 7);
    EXPECT_EQ(joined.Elements()[0].elementId, 3);
    EXPECT_EQ(joined.Elements()[0].parameters, params);
    EXPECT_EQ(three.Bytes().size(), 4u + 12 + 2 + 20 + 2 + 10);

    // The long form of a short list reads as the short form does.
    CCgmWriter longShort, shortForm;
    longShort.ElementLong(1, 4, {0, 16});
    shortForm.Element(1, 4, std::vector<uint8_t>{0, 16});
    EXPECT_EQ(Parsed(longShort.Bytes()).Elements()[0].parameters, Parsed(shortForm.Bytes()).Elements()[0].parameters);

    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Row> invalid = {
        {"one byte", Bytes({0x00})},
        {"a header, then one byte", Bytes({0x00, 0x40, 0x00})},
        {"a long form without its length word", Bytes({0x00, 0x3F, 0x00})},
        {"a long form claiming more than remains", Bytes({0x00, 0x3F, 0x00, 0x40, 1, 2, 3, 4})},
        {"a short form claiming more than remains", Bytes({0x10, 0x84, 0x00, 0x10})},
        {"a partition header missing", Bytes({0x00, 0x3F, 0x80, 0x02, 1, 2})},
        {"a partition claiming more than remains", Bytes({0x00, 0x3F, 0x80, 0x02, 1, 2, 0x00, 0x08, 1})},
        {"an odd last element without its padding", Bytes({0x10, 0x23, 0x01, 0x02, 0x03})},
    };
    for (const Row& r : invalid) {
        const auto f = ParseFailure(r.bytes);
        EXPECT_TRUE(f.thrown) << r.what;
        EXPECT_EQ(f.problem, L"Invalid CGM file") << r.what;
        EXPECT_EQ(f.detail, L"") << r.what;
        EXPECT_EQ(f.source, L"CgmBaseFile") << r.what;
    }
    // The same odd element with its padding byte is whole.
    EXPECT_EQ(Parsed(Bytes({0x10, 0x23, 0x01, 0x02, 0x03, 0x00})).Elements()[0].parameters, Bytes({1, 2, 3}));
}

// Each element rule, including parameter lists that are too short (the bytes
// they lack count as 0).
TEST(CgmBaseFile, ElementRulesAndTheirFailures)
{
    struct Row {
        const char* what;
        int cls, id;
        std::vector<uint8_t> params;
        const wchar_t* problem; // null: accepted
        const wchar_t* detail;
    };
    const std::vector<Row> rows = {
        {"VDC TYPE empty counts as 0", 1, 3, {}, nullptr, nullptr},
        {"VDC TYPE real", 1, 3, Bytes({0, 1}), L"VDC_Type invalid", L"Only VDC_Int (0) supported"},
        {"INTEGER PRECISION 16", 1, 4, Bytes({0, 16}), nullptr, nullptr},
        {"INTEGER PRECISION 32", 1, 4, Bytes({0, 32}), L"IntegerPrecision invalid",
         L"Only 16 bit integer precision supported"},
        {"INTEGER PRECISION short", 1, 4, Bytes({16}), L"IntegerPrecision invalid",
         L"Only 16 bit integer precision supported"},
        {"INDEX PRECISION 8", 1, 6, Bytes({0, 8}), L"IndexPrecision invalid", L"Only 16 bit index precision supported"},
        {"COLOUR PRECISION 16", 1, 7, Bytes({0, 16}), L"ColourPrecision invalid",
         L"Only 8 bit colour precision supported"},
        {"COLOUR PRECISION empty", 1, 7, {}, L"ColourPrecision invalid", L"Only 8 bit colour precision supported"},
        {"COLOUR MODEL 5", 1, 19, Bytes({0, 5}), nullptr, nullptr},
        {"COLOUR MODEL 6", 1, 19, Bytes({0, 6}), L"ColourModel invalid", L""},
        {"SCALING MODE abstract", 2, 1, CCgmParams().I16(0).Real32(2.0f).bytes, L"ScalingMode invalid",
         L"Only metric (1) is supported"},
        {"SCALING MODE factor -2", 2, 1, CCgmParams().I16(1).Real32(-2.0f).bytes, L"ScalingMode invalid",
         L"Only positive scale factors are supported"},
        {"SCALING MODE without a factor", 2, 1, Bytes({0, 1}), L"ScalingMode invalid",
         L"Only positive scale factors are supported"},
        {"SCALING MODE NaN", 2, 1, CCgmParams().I16(1).U32(0x7FC00000u).bytes, L"ScalingMode invalid",
         L"Only positive scale factors are supported"},
        {"COLOUR SELECTION MODE 2", 2, 2, Bytes({0, 2}), L"ColourSelectionMode invalid",
         L"Only indexed (0) and direct (1) are supported"},
        {"COLOUR SELECTION MODE empty", 2, 2, {}, nullptr, nullptr},
        {"LINE WIDTH SPECIFICATION MODE scaled", 2, 3, Bytes({0, 1}), L"LineWidthSpecificationMode invalid",
         L"Only Absolute (0) is supported"},
        {"EDGE WIDTH SPECIFICATION MODE scaled", 2, 5, Bytes({0, 1}), L"EdgeWidthSpecificationMode invalid",
         L"Only Absolute (0) is supported"},
        {"VDC INTEGER PRECISION 32", 3, 1, Bytes({0, 32}), L"VDC_IntPrecision invalid",
         L"Only 16 bit precision is supported"},
        {"POLYLINE of 10 bytes", 4, 1, Bytes({0, 1, 0, 2, 0, 3, 0, 4, 0, 5}), L"E_Polyline invalid",
         L"Only 16 bit precision is supported"},
        {"POLYGON of 6 bytes", 4, 7, Bytes({0, 1, 0, 2, 0, 3}), L"E_Polygon invalid",
         L"Only 16 bit precision is supported"},
        {"POLYGON SET of 8 bytes", 4, 8, Bytes({0, 1, 0, 2, 0, 3, 0, 4}), L"E_PolygonSet invalid",
         L"Only 16 bit precision is supported"},
        {"POLYGON SET of 12 bytes", 4, 8, Bytes({0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6}), nullptr, nullptr},
        {"POLYLINE empty", 4, 1, {}, nullptr, nullptr},
        {"INDEX PRECISION empty", 1, 6, {}, L"IndexPrecision invalid", L"Only 16 bit index precision supported"},
        {"COLOUR MODEL empty", 1, 19, {}, nullptr, nullptr},
        {"COLOUR INDEX PRECISION empty", 1, 8, {}, nullptr, nullptr},
        {"LINE WIDTH SPECIFICATION MODE empty", 2, 3, {}, nullptr, nullptr},
        {"EDGE WIDTH SPECIFICATION MODE empty", 2, 5, {}, nullptr, nullptr},
        {"VDC INTEGER PRECISION empty", 3, 1, {}, L"VDC_IntPrecision invalid", L"Only 16 bit precision is supported"},
        {"VDC EXTENT empty", 2, 6, {}, nullptr, nullptr},
        {"an element of no rule", 9, 2, Bytes({1, 2, 3}), nullptr, nullptr},
    };
    for (const Row& r : rows) {
        CCgmWriter w;
        w.Element(r.cls, r.id, r.params);
        const auto f = ParseFailure(w.Bytes());
        EXPECT_EQ(f.thrown, r.problem != nullptr) << r.what;
        EXPECT_EQ(f.elements, 1u) << r.what;
        if (r.problem) {
            EXPECT_EQ(f.problem, r.problem) << r.what;
            EXPECT_EQ(f.detail, r.detail) << r.what;
            EXPECT_EQ(f.source, L"CgmBaseFile") << r.what;
        }
    }
}

TEST(CgmBaseFile, MetafileSettingsFromTheDescriptorElements)
{
    CCgmWriter w = cgmtest::SymbolFrame("0042", 200, 0.02, {-10, 20}, {90, -30});
    w.BackgroundColour(0xFF123456u).EndPicture().EndMetafile();
    const CCgmBaseFile file = Parsed(w.Bytes(), L"0042");
    EXPECT_EQ(file.Name(), L"0042");
    EXPECT_EQ(file.RealPrecision(), 0);
    EXPECT_EQ(file.ColourSelectionMode(), 0);
    EXPECT_EQ(file.MaximumColourIndex(), 200u);
    EXPECT_EQ(file.ScaleFactor(), double(0.02f));
    EXPECT_EQ(file.VdcExtent().x, -10.0f);
    EXPECT_EQ(file.VdcExtent().y, 20.0f);
    EXPECT_EQ(file.VdcExtent().width, 100.0f);
    EXPECT_EQ(file.VdcExtent().height, -50.0f);
    EXPECT_EQ(file.BackgroundColour(), 0xFF123456u);
    EXPECT_EQ(file.BodyStart(), 16);
    EXPECT_EQ(file.PictureEnd(), 18);

    // Short parameters: MAXIMUM COLOUR INDEX of one byte at 16 bits, a VDC
    // EXTENT of its first corner only, a BACKGROUND COLOUR of one byte.
    CCgmWriter shortOnes;
    shortOnes.ColourIndexPrecision(16)
        .Element(1, 9, Bytes({0x01}))
        .Element(2, 6, Bytes({0, 5, 0, 7}))
        .Element(2, 7, Bytes({0x80}));
    const CCgmBaseFile s = Parsed(shortOnes.Bytes());
    EXPECT_EQ(s.ColourIndexPrecision(), 16);
    EXPECT_EQ(s.MaximumColourIndex(), 0x100u);
    EXPECT_EQ(s.VdcExtent().x, 5.0f);
    EXPECT_EQ(s.VdcExtent().y, 7.0f);
    EXPECT_EQ(s.VdcExtent().width, -5.0f);
    EXPECT_EQ(s.VdcExtent().height, -7.0f);
    EXPECT_EQ(s.BackgroundColour(), 0xFF800000u);
    // MAXIMUM COLOUR INDEX at 32 bits reaches 2^32 - 1.
    CCgmWriter wide;
    wide.ColourIndexPrecision(32).MaximumColourIndex(0xFFFFFFFFu);
    EXPECT_EQ(Parsed(wide.Bytes()).MaximumColourIndex(), 0xFFFFFFFFu);

    // A second BEGIN PICTURE BODY moves bodyStart; the last END PICTURE counts.
    CCgmWriter twice;
    twice.BeginPicture("a").BeginPictureBody().EndPicture().BeginPicture("b").BeginPictureBody().EndPicture();
    const CCgmBaseFile t = Parsed(twice.Bytes());
    EXPECT_EQ(t.BodyStart(), 4);
    EXPECT_EQ(t.PictureEnd(), 5);
}

TEST(CgmBaseFile, RealPrecisionDecidesHowScaleAndReadRealDecode)
{
    // 12/52 before SCALING MODE: the 8 bytes of scale are binary64.
    CCgmWriter w64;
    w64.RealPrecision(0, 12, 52).ScalingMode(1, 0.1);
    ASSERT_EQ(w64.Bytes().size(), 8u + 12u);
    const CCgmBaseFile f64 = Parsed(w64.Bytes());
    EXPECT_EQ(f64.RealPrecision(), 1);
    EXPECT_EQ(f64.ScaleFactor(), 0.1);

    // No REAL PRECISION: binary32 for the scale; a COLOUR VALUE EXTENT in a
    // model other than RGB then has no real precision.
    CCgmWriter none;
    none.ScalingMode(1, 0.25).ColourModel(2).ColourValueExtentReals({{1, 0}, {1, 0}, {1, 0}});
    const auto noneFailure = ParseFailure(none.Bytes());
    EXPECT_EQ(noneFailure.problem, L"No real precision");
    EXPECT_EQ(noneFailure.elements, 3u);
    CCgmWriter noneScale;
    noneScale.ScalingMode(1, 0.25);
    EXPECT_EQ(Parsed(noneScale.Bytes()).RealPrecision(), -1);
    EXPECT_EQ(Parsed(noneScale.Bytes()).ScaleFactor(), 0.25);

    // Combinations: the four known codes, others leave the code as it is.
    struct Row {
        int form, a, b, code;
    };
    const Row rows[] = {{0, 9, 23, 0}, {0, 12, 52, 1}, {1, 16, 16, 2}, {1, 32, 32, 3}, {0, 16, 16, 1}, {1, 9, 23, 1}};
    for (const Row& r : rows) {
        CCgmWriter w;
        w.RealPrecision(0, 12, 52).Element(1, 5, CCgmParams().I16(r.form).I16(r.a).I16(r.b));
        EXPECT_EQ(Parsed(w.Bytes()).RealPrecision(), r.code) << r.form << " " << r.a << " " << r.b;
    }
    CCgmWriter shortForm;
    shortForm.Element(1, 5, Bytes({0, 0}));
    EXPECT_EQ(Parsed(shortForm.Bytes()).RealPrecision(), -1);

    // ReadReal by code, and what it consumes.
    double v = 0;
    const auto b32 = CCgmParams().Real32(-3.5f).bytes;
    EXPECT_EQ(CCgmBaseFile::ReadReal(CCgmBytes(b32), 0, 0, v), 4u);
    EXPECT_EQ(v, -3.5);
    const auto b64 = CCgmParams().Real64(1.0 / 3).bytes;
    EXPECT_EQ(CCgmBaseFile::ReadReal(CCgmBytes(b64), 0, 1, v), 8u);
    EXPECT_EQ(v, 1.0 / 3);
    const auto f32 = Bytes({0xFF, 0xFE, 0x40, 0x00});
    EXPECT_EQ(CCgmBaseFile::ReadReal(CCgmBytes(f32), 0, 2, v), 4u);
    EXPECT_EQ(v, -2 + 0.25);
    const auto x64 = Bytes({0, 0, 0, 7, 0x80, 0, 0, 0});
    EXPECT_EQ(CCgmBaseFile::ReadReal(CCgmBytes(x64), 0, 3, v), 8u);
    EXPECT_EQ(v, 7.5);
    // Short: the missing bytes read as 0 (0x3F80 0000 is 1.0).
    const auto cut = Bytes({0x3F, 0x80});
    EXPECT_EQ(CCgmBaseFile::ReadReal(CCgmBytes(cut), 0, 0, v), 4u);
    EXPECT_EQ(v, 1.0);
    for (int code : {-1, 4, 99}) {
        const auto f = cgmtestsupport::FailureOf([&] { CCgmBaseFile::ReadReal(CCgmBytes(b64), 0, code, v); });
        EXPECT_EQ(f.problem, L"No real precision") << code;
        EXPECT_EQ(f.source, L"CgmBaseFile");
    }
}

TEST(CgmBaseFile, ColourValueExtentAndColourModels)
{
    struct Row {
        const char* what;
        CCgmWriter w;
        const wchar_t* problem;
        const wchar_t* detail;
    };
    auto rgb = [](uint32_t mn, uint32_t mx) {
        CCgmWriter w;
        w.ColourValueExtent(mn, mx);
        return w;
    };
    auto model = [](int m, std::vector<std::pair<double, double>> so, bool realPrecision = true) {
        CCgmWriter w;
        if (realPrecision)
            w.RealPrecision(0, 9, 23);
        w.ColourModel(m).ColourValueExtentReals(so);
        return w;
    };
    CCgmWriter cmyk;
    cmyk.ColourModel(4).ColourValueExtent(0, 0xFFFFFF);
    CCgmWriter shortExtent;
    shortExtent.Element(1, 10, Bytes({0, 0, 0}));
    const std::vector<Row> rows = {
        {"RGB 0..255", rgb(0, 0xFFFFFF), nullptr, nullptr},
        {"RGB minimum 1,0,0", rgb(0x010000, 0xFFFFFF), L"ColourValueExtent invalid",
         L"Only 0,0,0 min colour extent supported"},
        {"RGB maximum 255,255,254", rgb(0, 0xFFFFFE), L"ColourValueExtent invalid",
         L"Only 255,255,255 max colour extent supported"},
        {"RGB maximum missing", shortExtent, L"ColourValueExtent invalid",
         L"Only 255,255,255 max colour extent supported"},
        {"CMYK", cmyk, L"CMKY not implemented", L""},
        {"model 2 with unit scales", model(2, {{1, 0}, {1, 0}, {1, 0}}), nullptr, nullptr},
        {"model 3 with scale 2", model(3, {{1, 0}, {2, 0}, {1, 0}}), L"ColourValueExtent invalid",
         L"Only 1.0 colour scale supported"},
        {"model 5 with offset 0.5", model(5, {{1, 0}, {1, 0}, {1, 0.5}}), L"ColourValueExtent invalid",
         L"Only 0.0 colour offset supported"},
        {"model 2 without real precision", model(2, {}, false), L"No real precision", L""},
    };
    for (const Row& r : rows) {
        const auto f = ParseFailure(r.w.Bytes());
        EXPECT_EQ(f.thrown, r.problem != nullptr) << r.what;
        if (r.problem) {
            EXPECT_EQ(f.problem, r.problem) << r.what;
            EXPECT_EQ(f.detail, r.detail) << r.what;
        }
    }

    // Colour model 4 passes its own check; direct colours then fail.
    CCgmWriter four;
    four.ColourModel(4);
    const CCgmBaseFile f4 = Parsed(four.Bytes());
    EXPECT_EQ(f4.ColourModel(), 4);
    uint32_t c = 0;
    const auto rgbBytes = Bytes({1, 2, 3});
    EXPECT_EQ(cgmtestsupport::FailureOf([&] { f4.ReadDirectColour(CCgmBytes(rgbBytes), 0, c); }).problem,
              L"CMKY not implemented");
    CCgmWriter two;
    two.ColourModel(2);
    const CCgmBaseFile f2 = Parsed(two.Bytes());
    EXPECT_EQ(cgmtestsupport::FailureOf([&] { f2.ReadDirectColour(CCgmBytes(rgbBytes), 0, c); }).problem,
              L"Colour model not implemented");
    // A BACKGROUND COLOUR after COLOUR MODEL 3 fails in the decoder.
    CCgmWriter bg;
    bg.ColourModel(3).BackgroundColour(0);
    EXPECT_EQ(ParseFailure(bg.Bytes()).problem, L"Colour model not implemented");
}

TEST(CgmBaseFile, UnsignedColourAndStringDecoders)
{
    const auto b = Bytes({0x12, 0x34, 0x56, 0x78, 0x9A});
    const CCgmBytes p(b);
    uint32_t v = 0;
    EXPECT_EQ(CCgmBaseFile::ReadUnsigned(p, 0, 8, v), 1u);
    EXPECT_EQ(v, 0x12u);
    EXPECT_EQ(CCgmBaseFile::ReadUnsigned(p, 1, 16, v), 2u);
    EXPECT_EQ(v, 0x3456u);
    EXPECT_EQ(CCgmBaseFile::ReadUnsigned(p, 0, 24, v), 3u);
    EXPECT_EQ(v, 0x123456u);
    EXPECT_EQ(CCgmBaseFile::ReadUnsigned(p, 1, 32, v), 4u);
    EXPECT_EQ(v, 0x3456789Au);
    EXPECT_EQ(CCgmBaseFile::ReadUnsigned(p, 0, 12, v), 1u);
    EXPECT_EQ(v, 0u);
    // Past the end: the missing bytes are 0.
    EXPECT_EQ(CCgmBaseFile::ReadUnsigned(p, 3, 32, v), 4u);
    EXPECT_EQ(v, 0x789A0000u);
    EXPECT_EQ(CCgmBaseFile::ReadUnsigned(p, 100, 16, v), 2u);
    EXPECT_EQ(v, 0u);

    // ReadColour: indexed into the table (opaque black past it), direct,
    // and an unknown mode that leaves the colour.
    const CCgmBaseFile rgbFile;
    const std::vector<uint32_t> table = {0xFF000001u, 0xFF000002u};
    const auto idx = Bytes({1, 2, 0xAA, 0xBB, 0xCC});
    uint32_t c = 7;
    EXPECT_EQ(rgbFile.ReadColour(CCgmBytes(idx), 0, 0, table, c), 1u);
    EXPECT_EQ(c, 0xFF000002u);
    EXPECT_EQ(rgbFile.ReadColour(CCgmBytes(idx), 1, 0, table, c), 1u);
    EXPECT_EQ(c, 0xFF000000u);
    EXPECT_EQ(rgbFile.ReadColour(CCgmBytes(idx), 2, 1, table, c), 3u);
    EXPECT_EQ(c, 0xFFAABBCCu);
    EXPECT_EQ(rgbFile.ReadColour(CCgmBytes(idx), 3, 1, table, c), 3u);
    EXPECT_EQ(c, 0xFFBBCC00u);
    c = 7;
    EXPECT_EQ(rgbFile.ReadColour(CCgmBytes(idx), 0, 2, table, c), 1u);
    EXPECT_EQ(c, 7u);

    // Strings: short form, long form in partitions, and short data.
    std::string text;
    const auto shortString = CCgmParams().String("LineStyle").bytes;
    EXPECT_EQ(CCgmBaseFile::ReadString(CCgmBytes(shortString), 0, text), 10u);
    EXPECT_EQ(text, "LineStyle");
    const std::string longText(300, 'x');
    const std::vector<uint8_t> longData(longText.begin(), longText.end());
    const auto parts = CCgmParams().LongString(longData, {100, 150, 50}).bytes;
    EXPECT_EQ(parts.size(), 1u + 3 * 2 + 300);
    EXPECT_EQ(CCgmBaseFile::ReadString(CCgmBytes(parts), 0, text), parts.size());
    EXPECT_EQ(text, longText);
    const auto automatic = CCgmParams().String(longText).bytes;
    EXPECT_EQ(automatic[0], 255);
    EXPECT_EQ(CCgmBaseFile::ReadString(CCgmBytes(automatic), 0, text), automatic.size());
    EXPECT_EQ(text, longText);
    std::vector<uint8_t> record;
    const auto withZero = CCgmParams().String(Bytes({0, 1, 0, 2})).bytes;
    EXPECT_EQ(CCgmBaseFile::ReadStringBytes(CCgmBytes(withZero), 0, record), 5u);
    EXPECT_EQ(record, Bytes({0, 1, 0, 2}));
    // A string claiming more than is there takes what is there; a long form
    // whose partition header is missing ends there.
    const auto cut = Bytes({5, 'a', 'b'});
    EXPECT_EQ(CCgmBaseFile::ReadString(CCgmBytes(cut), 0, text), 6u);
    EXPECT_EQ(text, "ab");
    const auto cutLong = Bytes({255, 0x80, 0x02, 'a', 'b'});
    EXPECT_EQ(CCgmBaseFile::ReadString(CCgmBytes(cutLong), 0, text), 7u);
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(CCgmBaseFile::ReadString(CCgmBytes(), 0, text), 1u);
    EXPECT_EQ(text, "");
}

TEST(CgmBaseFile, ElementNamesAndCaseBlindComparison)
{
    EXPECT_EQ(vpf::CgmElementName(CgmCode(ECgmElement::E_Polyline)), L"E_Polyline");
    EXPECT_EQ(vpf::CgmElementName(CgmCode(ECgmElement::E_VDC_Extent)), L"E_VDC_Extent");
    EXPECT_EQ(vpf::CgmElementName(CgmCode(ECgmElement::E_ApplicationStructure)), L"E_ApplicationStructure");
    EXPECT_EQ(vpf::CgmElementName(CgmCode(ECgmElement::E_BeginMetafile)), L"E_BeginMetafile");
    EXPECT_EQ(vpf::CgmElementName(7 * 128 + 3), L"E_7_3");
    EXPECT_EQ(vpf::CgmElementName(9 * 128 + 2), L"E_9_2");
    EXPECT_EQ(vpf::CgmElementName(0), L"E_0_0");
    EXPECT_EQ(vpf::CgmElementName(15 * 128 + 127), L"E_15_127");

    EXPECT_TRUE(vpf::CgmCaseInsensitiveEquals("linestyle", L"LineStyle"));
    EXPECT_TRUE(vpf::CgmCaseInsensitiveEquals("LINESTYLECOMPONENT", L"LineStyleComponent"));
    EXPECT_FALSE(vpf::CgmCaseInsensitiveEquals("LineStyle ", L"LineStyle"));
    EXPECT_FALSE(vpf::CgmCaseInsensitiveEquals("LineStyl", L"LineStyle"));
    EXPECT_FALSE(vpf::CgmCaseInsensitiveEquals("", L"LineStyle"));
    EXPECT_TRUE(vpf::CgmCaseInsensitiveEquals("", L""));
    // Letters beyond ASCII in the 8-bit code page: é/É (0xE9/0xC9) and
    // ÿ/Ÿ (0xFF/0x9F).
    EXPECT_TRUE(vpf::CgmCaseInsensitiveEquals("\xC9t\x9F", L"\u00E9T\u00FF"));
    EXPECT_FALSE(vpf::CgmCaseInsensitiveEquals("\xC9", L"E"));
}

// Writing, reading and writing again gives the same bytes.
TEST(CgmBaseFile, WrittenFixturesRoundTripByteForByte)
{
    for (const auto& fixture : cgmtestsupport::CgmFixtures()) {
        const CCgmBaseFile file = Parsed(fixture.bytes);
        CCgmWriter again;
        for (const vpf::SCgmElement& e : file.Elements())
            again.Element(e.elementClass, e.elementId, e.parameters);
        EXPECT_EQ(again.Bytes(), fixture.bytes) << fixture.name;
    }
    const CCgmBaseFile longForms = Parsed(cgmtestsupport::LongFormsFixture());
    EXPECT_EQ(longForms.RealPrecision(), 1);
    EXPECT_EQ(longForms.ScaleFactor(), 0.125);
    EXPECT_EQ(longForms.Elements()[2].parameters.size(), 1u + 2 * 2 + 40000);
    EXPECT_EQ(longForms.Elements().back().Code(), CgmCode(ECgmElement::E_EndMetafile));
    const auto& polyline = longForms.Elements()[longForms.Elements().size() - 3];
    EXPECT_EQ(polyline.Code(), CgmCode(ECgmElement::E_Polyline));
    EXPECT_EQ(polyline.parameters.size(), 40000u);
}

} // namespace cgmbasefile_test
