/*
 * Reads georeferencing from an image's side files, the auxiliary XML and the ESRI world file.
 * ParseAuxXmlTransform loads the XML text, looks for a composite transform before a single one,
 * and hands polynomial elements to ParsePolynomialXform, which builds either a control-point or a
 * coefficient transform. ReadWorldFile stands apart and turns six text lines into GDAL's six
 * terms. An incomplete coefficient set or a short world file ends in an exception.
 */
#include "geotiff/AuxXmlParser.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <plat/MfcException.h>
#include <plat/Text.h>

#include <cerrno>
#include <fstream>

namespace geotiff {

namespace {

const wchar_t* const kAuxXmlSource = L"AuxXmlParser.cpp";
const wchar_t* const kWorldFileSource = L"GeoTiffFile.cpp";
constexpr int kAuxMissingCoefficientLine = 39;
constexpr int kAuxBadCoefficientLine = 43;
constexpr int kAuxUnusualTransformLine = 103;
constexpr int kWorldFileScopeLine = 67;
constexpr int kWorldFileMissingLine = 71;
constexpr int kWorldFileShortLine = 92;
const wchar_t* const kAuxSchemaInstance = L"xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'";

} // namespace

double ParseNumberText(const std::wstring& text)
{
    return xml::ParseNumberText(text);
}

double ReadXmlDouble(const xml::CDomNode& node)
{
    return xml::GetNodeDouble(node);
}

// A missing node counts as 0, so a transform without a PolynomialOrder element gets order 0.
int32_t ReadXmlInt(const xml::CDomNode& node)
{
    return node ? xml::ParseIntegerText(xml::GetNodeText(node)) : 0;
}

SSpatialReference ReadSpatialReference(const xml::CDomNode& element)
{
    SSpatialReference r;
    auto number = [&](const wchar_t* name) { return ReadXmlDouble(xml::SelectSingleNode(element, name)); };
    r.WKT = xml::GetNodeText(xml::SelectSingleNode(element, L"WKT"));
    r.XOrigin = number(L"XOrigin");
    r.YOrigin = number(L"YOrigin");
    r.XYScale = number(L"XYScale");
    r.ZOrigin = number(L"ZOrigin");
    r.ZScale = number(L"ZScale");
    r.MOrigin = number(L"MOrigin");
    r.MScale = number(L"MScale");
    r.XYTolerance = number(L"XYTolerance");
    r.ZTolerance = number(L"ZTolerance");
    r.MTolerance = number(L"MTolerance");
    // Compared exactly: texts such as True or 1 give false.
    r.HighPrecision = xml::GetNodeText(xml::SelectSingleNode(element, L"HighPrecision")) == L"true";
    return r;
}

std::array<double, 3> ReadCoefficients(const xml::CDomNode& element)
{
    // Checked apart from the count below, so that an absent element and one with the wrong number
    // of values fail with different messages.
    if (!element)
        throw env::CExceptionUser(L"Missing coefficient", L"", kAuxXmlSource, kAuxMissingCoefficientLine);
    const xml::CDomNodeList values = xml::SelectNodes(element, L"Double");
    if (values.size() != 3)
        throw env::CExceptionUser(L"Bad coefficient", L"Couldn't find three values in coefficient", kAuxXmlSource,
                                  kAuxBadCoefficientLine);
    return {ReadXmlDouble(values.Item(0)), ReadXmlDouble(values.Item(1)), ReadXmlDouble(values.Item(2))};
}

// The presence of SourceGCPs decides the form, even when CoeffX is there too. The spatial
// reference and the order are read first because both forms carry them.
std::shared_ptr<CGeoTransform> ParsePolynomialXform(const xml::CDomNode& element)
{
    const xml::CDomNode sources = xml::SelectSingleNode(element, L"SourceGCPs");
    const xml::CDomNode coeffX = xml::SelectSingleNode(element, L"CoeffX");
    const SSpatialReference reference = ReadSpatialReference(xml::SelectSingleNode(element, L"SpatialReference"));
    const int32_t order = ReadXmlInt(xml::SelectSingleNode(element, L"PolynomialOrder"));
    if (sources) {
        auto points = std::make_shared<CGeoTransformGCPs>();
        points->spatialReference = reference;
        points->polynomialOrder = order;
        for (const xml::CDomNode& value : xml::SelectNodes(sources, L"Double"))
            points->sourceGCPs.push_back(ReadXmlDouble(value));
        // The values are kept as one flat run in document order. Without TargetGCPs that list
        // stays empty and the transform is still returned.
        if (const xml::CDomNode targets = xml::SelectSingleNode(element, L"TargetGCPs"))
            for (const xml::CDomNode& value : xml::SelectNodes(targets, L"Double"))
                points->targetGCPs.push_back(ReadXmlDouble(value));
        return points;
    }
    if (!coeffX)
        throw env::CExceptionUser(L"Unusual polynomial transform", L"", kAuxXmlSource, kAuxUnusualTransformLine);
    auto coefficients = std::make_shared<CGeoTransformCoefficients>();
    coefficients->spatialReference = reference;
    coefficients->polynomialOrder = order;
    // Taking a reference to an array of three fixes the size at compile time, matching what
    // ReadCoefficients returns. A missing set throws there, so a returned object has its four sets
    // complete.
    auto fill = [&](double (&into)[3], const wchar_t* name) {
        const std::array<double, 3> values = ReadCoefficients(xml::SelectSingleNode(element, name));
        for (size_t i = 0; i < 3; ++i)
            into[i] = values[i];
    };
    fill(coefficients->CoeffX, L"CoeffX");
    fill(coefficients->CoeffY, L"CoeffY");
    fill(coefficients->InverseCoeffX, L"InverseCoeffX");
    fill(coefficients->InverseCoeffY, L"InverseCoeffY");
    return coefficients;
}

std::shared_ptr<CGeoTransform> ParseAuxXmlTransform(const std::wstring& text)
{
    xml::CDomDocument doc;
    // Set before the queries, which use the xsi prefix. The typens: part is compared as plain
    // attribute text, so a file that binds another prefix to that namespace is not recognised.
    doc.SetSelectionNamespaces(kAuxSchemaInstance);
    doc.LoadXml(text);
    // A composite decides the result even when a single polynomial GeodataXform is present as
    // well. One part that cannot be parsed fails the whole composite.
    if (const xml::CDomNode composite =
            xml::SelectSingleNode(doc, L"//GeodataXform[@xsi:type=\"typens:CompositeXform\"]")) {
        auto result = std::make_shared<CGeoTransformComposite>();
        for (const xml::CDomNode& part : xml::SelectNodes(composite, L"//*[@xsi:type=\"typens:PolynomialXform\"]"))
            result->parts.push_back(ParsePolynomialXform(part));
        return result;
    }
    if (const xml::CDomNode single =
            xml::SelectSingleNode(doc, L"//GeodataXform[@xsi:type=\"typens:PolynomialXform\"]"))
        return ParsePolynomialXform(single);
    return {};
}

void ReadWorldFile(const std::wstring& path, double transform[6])
{
    // Opened first, so that the failures below happen within a context that names the path.
    env::CContextScope scope(L"Reading ESRI World File ", L"path(" + path + L")", kWorldFileSource,
                             kWorldFileScopeLine);
    if (!file::CFileName(path).Exists())
        throw env::CExceptionUser(L"File did not exist", L"", kWorldFileSource, kWorldFileMissingLine);
    std::ifstream in(plat::text::ToUtf8(path), std::ios::in);
    if (!in)
        throw plat::mfc::CFileException(plat::mfc::CFileException::ErrnoToCause(errno), errno, path);
    // The values are gathered here first, so a short file throws before the caller's array is
    // touched. Lines after the sixth are not read.
    double v[6];
    for (double& value : v) {
        std::string line;
        if (!std::getline(in, line))
            throw env::CExceptionUser(L"Failed to read worldfile", L"", kWorldFileSource, kWorldFileShortLine);
        // A text file's line ends are CR LF or LF alike.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        value = ParseNumberText(plat::text::FromUtf8(line));
    }
    // A, D, B, E, C, F in the file; GDAL's order is C - A/2, A, B, F - E/2, D, E.
    const double a = v[0], d = v[1], b = v[2], e = v[3], c = v[4], f = v[5];
    // Half a step back from the pixel's centre: a = 2 and c = 101 give origin X 100, and e = -2
    // and f = 199 give origin Y 200.
    transform[0] = c - a / 2;
    transform[1] = a;
    transform[2] = b;
    transform[3] = f - e / 2;
    transform[4] = d;
    transform[5] = e;
}

} // namespace geotiff
