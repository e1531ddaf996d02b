// The side-file readers: the number-text rule, world files (made in the test
// and the sample images' .tfw files, whose values gdalinfo reports as the
// geotransforms of toronto.tif and raster.tif), and auxiliary XML files made
// from the element list the reader knows, beside the samples' PAM files.
#include "geotiff/AuxXmlParser.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace aux_xml_test {

namespace fs = std::filesystem;
const fs::path kGeoTiffData = fs::path(QV_SHARED_DATA) / "geotiff";

// Takes the path's bytes as UTF-8. The reader gets its path in this form, and the context trail is
// later compared with the same conversion.
std::wstring Wide(const fs::path& p) { return plat::text::FromUtf8(p.string()); }

// Binary mode keeps the line ends as they are. The whole file is decoded at once, so no multi-byte
// UTF-8 sequence is cut apart.
std::wstring ReadWhole(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return plat::text::FromUtf8(s.str());
}

// Gives a test a scratch folder of its own. The process id in the name keeps test processes that
// run at the same time out of each other's files.
class WorldFile : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("qv_worldfile_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path Write(const std::string& name, const std::string& text)
    {
        // The stream is a temporary, so it is closed at the end of this statement and the text can
        // be read as soon as the path is returned.
        std::ofstream(folder / name, std::ios::binary) << text;
        return folder / name;
    }
    // Copies the six values into a vector so that one expectation compares them together. An
    // exception from ReadWorldFile leaves before the unset array is read.
    static std::vector<double> Read(const fs::path& p)
    {
        double t[6];
        geotiff::ReadWorldFile(Wide(p), t);
        return std::vector<double>(t, t + 6);
    }

    fs::path folder;
};

// Runs one table through both readers, since a text can suit one and not the other: 99999999999 is
// exact as a double but is held at INT32_MAX as an integer. A leading blank is accepted, while a
// trailing one makes the text 0. 1e400 is too large for a double and gives 0, not infinity.
TEST(NumberText, OneRuleForEveryText)
{
    struct Row {
        const wchar_t* text;
        double value;
        int32_t integer;
    };
    const Row rows[] = {
        {L"", 0, 0},        {L"0", 0, 0},         {L"007", 7, 7},        {L"0x10", 16, 16},
        {L"12abc", 0, 0},   {L"1e400", 0, 0},     {L" 5", 5, 5},         {L"5 ", 0, 0},
        {L"-0.5", -0.5, 0}, {L"0.25", 0.25, 0},   {L"nan", 0, 0},        {L"-inf", 0, 0},
        {L"99999999999", 99999999999.0, INT32_MAX}, {L"-99999999999", -99999999999.0, INT32_MIN},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(geotiff::ParseNumberText(r.text), r.value) << plat::text::ToUtf8(r.text);
        EXPECT_EQ(xml::ParseIntegerText(r.text), r.integer) << plat::text::ToUtf8(r.text);
    }
    // "0x10" as a double is a hexadecimal number as well; "-0.5" and "0.25"
    // are no integers.
    const xml::CDomDocument doc(L"<r><i>0x10</i><big>4294967296</big></r>");
    EXPECT_EQ(geotiff::ReadXmlInt(xml::SelectSingleNode(doc, L"/r/i")), 16);
    // 4294967296 is 2 to the power 32, too large for 32 bits. ReadXmlInt holds it at the largest
    // integer while GetNodeInt gives 0 for the same node, so the two are not interchangeable.
    EXPECT_EQ(geotiff::ReadXmlInt(xml::SelectSingleNode(doc, L"/r/big")), INT32_MAX);
    EXPECT_EQ(xml::GetNodeInt(xml::SelectSingleNode(doc, L"/r/big")), 0);
    // An empty node reads as 0, which a caller cannot tell from a written 0.
    EXPECT_EQ(geotiff::ReadXmlInt(xml::CDomNode()), 0);
    EXPECT_EQ(geotiff::ReadXmlDouble(xml::CDomNode()), 0.0);
}

TEST_F(WorldFile, SixLinesInEsriOrderAndTheHalfPixelShift)
{
    // The file gives the centre of the top left pixel and the result its outer corner: 505 - 10/2
    // = 500 and 895 - (-10)/2 = 900. In the third case below the x size reads as 0, so there is no
    // x shift and 505 stays.
    EXPECT_EQ(Read(Write("a.tfwx", "10\n0\n0\n-10\n505\n895\n")), (std::vector<double>{500, 10, 0, 900, 0, -10}));
    // A seventh line is not read; CR LF line ends read as LF.
    EXPECT_EQ(Read(Write("b.tfwx", "10\r\n0\r\n0\r\n-10\r\n505\r\n895\r\nnot a number\r\n")),
              (std::vector<double>{500, 10, 0, 900, 0, -10}));
    // A line with a trailing blank reads as 0.
    EXPECT_EQ(Read(Write("c.tfwx", "10 \n0\n0\n-10\n505\n895\n")), (std::vector<double>{505, 0, 0, 900, 0, -10}));
    // The sixth line, the centre's y, is absent. The line number carried by the exception is
    // checked with its text, so a change to the reader that alters this number fails here.
    try {
        Read(Write("d.tfwx", "10\n0\n0\n-10\n505\n"));
        FAIL() << "five lines must be refused";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Failed to read worldfile");
        EXPECT_EQ(e.GetSourceLine(), 92);
    }
    // Drops what the refusal above may have left in the thread's trail, so that trail.front()
    // below belongs to the missing file.
    env::TakeContextTrail(env::ThreadContextTrail());
    try {
        Read(folder / "missing.tfwx");
        FAIL() << "a missing file must be refused";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"File did not exist");
        EXPECT_EQ(e.GetSourceLine(), 71);
        const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
        ASSERT_FALSE(trail.empty());
        EXPECT_EQ(trail.front().description, L"Reading ESRI World File ");
        EXPECT_EQ(trail.front().value, L"path(" + Wide(folder / "missing.tfwx") + L")");
    }
}

TEST_F(WorldFile, TheSampleImagesWorldFilesGiveGdalsGeotransforms)
{
    // toronto.tfw under the name the importer looks for.
    fs::copy_file(kGeoTiffData / "mapserver" / "toronto.tfw", folder / "toronto.tfwx");
    EXPECT_EQ(Read(folder / "toronto.tfwx"), (std::vector<double>{456800, 100, 0, 4957150, 0, -100}));
    // gdalinfo raster.tif: Origin = (-8.033333300000001,59.833333300000000),
    // Pixel Size = (0.066666600000000,-0.066666600000000).
    const std::vector<double> raster = Read(kGeoTiffData / "mapserver" / "raster.tfw");
    // These decimal sizes have no exact binary form, so the shifted values are compared within
    // 1e-12 instead of for equality.
    const double wanted[6] = {-8.033333300000001, 0.0666666, 0, 59.8333333, 0, -0.0666666};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(raster[size_t(i)], wanted[i], 1e-12) << i;
}

// An auxiliary file with the given transform elements.
std::wstring AuxFile(const std::wstring& transforms)
{
    return L"<PAMDataset><Metadata domain='xml:ESRI' format='xml'>" + transforms + L"</Metadata></PAMDataset>";
}

// The children follow the spatial reference, so a caller decides what kind of transform the
// element describes. The reference has no ZScale, which must then read as 0.
std::wstring Polynomial(const std::wstring& wkt, const std::wstring& children)
{
    return L"<GeodataXform xsi:type='typens:PolynomialXform' "
           L"xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><PolynomialOrder>1</PolynomialOrder>"
           L"<SpatialReference><WKT>" +
           wkt + L"</WKT><XOrigin>-400</XOrigin><XYScale>11258999068426.24</XYScale><HighPrecision>true"
                 L"</HighPrecision></SpatialReference>" +
           children + L"</GeodataXform>";
}

// The three values differ, so one read from the wrong position shows: index 1 must give 0.5. This
// text must stay above kCoefficients, which is built from it, because globals of one source file
// are initialised in order.
const std::wstring kThree = L"<Double>1</Double><Double>0.5</Double><Double>-2</Double>";
const std::wstring kCoefficients = L"<CoeffX>" + kThree + L"</CoeffX><CoeffY>" + kThree + L"</CoeffY><InverseCoeffX>" +
                                   kThree + L"</InverseCoeffX><InverseCoeffY>" + kThree + L"</InverseCoeffY>";

// Returns the exception so that the caller can check its fields. FAIL cannot be used in a function
// with a result, so ADD_FAILURE records the missing refusal and an empty exception is returned.
env::CExceptionUser AuxFailure(const std::wstring& text)
{
    try {
        geotiff::ParseAuxXmlTransform(text);
    } catch (const env::CExceptionUser& e) {
        return e;
    }
    ADD_FAILURE() << "the file must be refused";
    return env::CExceptionUser(L"", L"", L"", 0);
}

TEST(AuxXml, TransformsAsTheFileDescribesThem)
{
    // A composite: its parts are the polynomial transforms in document order.
    const std::wstring composite =
        L"<GeodataXform xsi:type='typens:CompositeXform' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>"
        L"<Transforms>" +
        Polynomial(L"PROJCS[\"first\"]", kCoefficients) +
        Polynomial(L"GEOGCS[\"second\"]", L"<SourceGCPs><Double>1</Double><Double>2</Double></SourceGCPs>") +
        L"</Transforms></GeodataXform>";
    const auto whole = geotiff::ParseAuxXmlTransform(AuxFile(composite));
    const auto* parts = dynamic_cast<const geotiff::CGeoTransformComposite*>(whole.get());
    ASSERT_NE(parts, nullptr);
    ASSERT_EQ(parts->parts.size(), 2u);
    // The composite element has no spatial reference of its own, and the first part's is given.
    EXPECT_EQ(whole->GetSpatialReferenceWkt(), L"PROJCS[\"first\"]");
    const auto* first = dynamic_cast<const geotiff::CGeoTransformCoefficients*>(parts->parts[0].get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->polynomialOrder, 1);
    EXPECT_EQ(first->InverseCoeffY[1], 0.5);
    EXPECT_EQ(first->spatialReference.XOrigin, -400);
    EXPECT_EQ(first->spatialReference.XYScale, 11258999068426.24);
    EXPECT_TRUE(first->spatialReference.HighPrecision);
    EXPECT_EQ(first->spatialReference.ZScale, 0);
    // Source points alone make this a control point transform; the absent target list stays empty
    // and is not an error.
    const auto* second = dynamic_cast<const geotiff::CGeoTransformGCPs*>(parts->parts[1].get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->sourceGCPs, (std::vector<double>{1, 2}));
    EXPECT_TRUE(second->targetGCPs.empty());

    // Control points win over coefficients; the prefix in the file is its own.
    const std::wstring both = L"<GeodataXform s:type='typens:PolynomialXform' "
                              L"xmlns:s='http://www.w3.org/2001/XMLSchema-instance'><SourceGCPs><Double>3</Double>"
                              L"</SourceGCPs><TargetGCPs><Double>4</Double></TargetGCPs>" +
                              kCoefficients + L"<SpatialReference><HighPrecision>TRUE</HighPrecision>"
                                              L"</SpatialReference></GeodataXform>";
    const auto single = geotiff::ParseAuxXmlTransform(AuxFile(both));
    const auto* points = dynamic_cast<const geotiff::CGeoTransformGCPs*>(single.get());
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->targetGCPs, (std::vector<double>{4}));
    EXPECT_FALSE(points->spatialReference.HighPrecision) << "only \"true\" is true";
}

TEST(AuxXml, RefusedTransforms)
{
    struct Row {
        std::wstring children;
        const wchar_t* problem;
        const wchar_t* detail;
        int line;
    };
    // The first row has CoeffX but no CoeffY. The second has four values in CoeffX, so the count
    // must be exactly three, not at least three. The third has neither coefficients nor control
    // points and is refused instead of giving an empty transform.
    const Row rows[] = {
        {L"<CoeffX>" + kThree + L"</CoeffX>", L"Missing coefficient", L"", 39},
        {L"<CoeffX>" + kThree + L"<Double>4</Double></CoeffX><CoeffY>" + kThree + L"</CoeffY>", L"Bad coefficient",
         L"Couldn't find three values in coefficient", 43},
        {L"<PolynomialOrder>1</PolynomialOrder>", L"Unusual polynomial transform", L"", 103},
    };
    for (const Row& r : rows) {
        const env::CExceptionUser e = AuxFailure(AuxFile(Polynomial(L"", r.children)));
        EXPECT_EQ(e.GetProblem(), r.problem);
        EXPECT_EQ(e.GetDetail(), r.detail);
        EXPECT_EQ(e.GetSourceFile(), L"AuxXmlParser.cpp");
        EXPECT_EQ(e.GetSourceLine(), r.line);
    }
    // The root element is not closed, so the failure comes from loading the XML, before a
    // transform is looked for.
    EXPECT_EQ(AuxFailure(L"<PAMDataset>").GetProblem(), L"Failed to load XML");
}

// A readable file without a transform gives null, not an exception, so a caller must test the
// result before using it.
TEST(AuxXml, TheSamplesPamFilesHoldNoTransform)
{
    for (const char* file : {"rasterio/RGB.byte.tif.aux.xml", "mapserver/toronto.tif.aux.xml"})
        EXPECT_EQ(geotiff::ParseAuxXmlTransform(ReadWhole(kGeoTiffData / file)), nullptr) << file;
}

} // namespace aux_xml_test
