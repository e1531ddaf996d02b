/*
 * Reads a panel document into a list of panels sorted by chart and panel number. Both entry points
 * load an XML document and pass it to CarisReadDocument, which makes one panel from each
 * gml:featureMember: the boundary text goes through CarisCoordinates, the chart number through
 * CarisCheckChartNumber, and the sheet position is parsed in place. A bad coordinate, chart number
 * or position throws at once, so the caller gets the full list or none of it.
 */
#include "geotiff/ReadCarisGml.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <qvx/ItemsFromString.h>
#include <xml/Dom.h>

#include <algorithm>
#include <cwctype>

namespace geotiff {

namespace {

// Reported with every scope and exception below. The numbers are fixed values, not __LINE__, so
// moving code does not change what is reported.
const wchar_t* const kCarisGmlSource = L"ReadCarisGml.cpp";
constexpr int kCarisCoordinatesScopeLine = 30;
constexpr int kCarisNoCommaLine = 49;
constexpr int kCarisNotANumberLine = 56;
constexpr int kCarisBadPointLine = 59;
constexpr int kCarisParsingScopeLine = 66;
constexpr int kCarisReadingScopeLine = 81;
constexpr int kCarisPositionNoCommaLine = 103;
constexpr int kCarisPositionNotANumberLine = 107;
constexpr int kCarisChartNumberLine = 115;
// Counted in wchar_t units: 64 pass, 65 are refused.
constexpr size_t kCarisLongestChartNumber = 64;

// Replaces in place, in one pass from left to right.
void CarisReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    // An empty pattern is found at every position, so the loop would insert the replacement
    // without end. A separator that reads as empty therefore leaves the text as it is.
    if (from.empty())
        return;
    // The search goes on behind the inserted text, so replacing "," with "," ends, and a
    // replacement is not itself replaced.
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Brings the ring's own separators to one form, "x,y x,y", then parses that. The text is declared
// outside the first block because the second scope reports it.
std::vector<pvc::CGeoPoint> CarisCoordinates(const xml::CDomNode& ring)
{
    std::wstring text;
    {
        env::CContextScope scope(L"Getting coordinates value", L"", kCarisGmlSource, kCarisCoordinatesScopeLine);
        const xml::CDomAttributes attributes = xml::GetAttributes(ring);
        const std::wstring decimal = xml::GetNodeText(attributes.GetNamedItem(L"decimal"));
        const std::wstring separator = xml::GetNodeText(attributes.GetNamedItem(L"cs"));
        const std::wstring tuples = xml::GetNodeText(attributes.GetNamedItem(L"ts"));
        text = xml::GetNodeText(ring);
        // The decimal sign must go first. With a decimal comma and ";" between coordinates,
        // "1,5;2,5" becomes "1.5;2.5" and then "1.5,2.5"; in the other order the decimal commas
        // could not be told from the new separators.
        CarisReplaceAll(text, decimal, L".");
        CarisReplaceAll(text, separator, L",");
        CarisReplaceAll(text, tuples, L" ");
    }
    env::CContextScope scope(L"Parsing coordinates", text, kCarisGmlSource, kCarisParsingScopeLine);
    std::vector<pvc::CGeoPoint> points;
    for (const std::wstring& token : qvx::SplitString(text, L" ", 1)) {
        // The first comma splits the token; everything behind it is handed to the parser of the
        // second number.
        const size_t comma = token.find(L',');
        if (comma == std::wstring::npos)
            throw env::CExceptionUser(L"Invalid coordinate " + token, L"", kCarisGmlSource, kCarisNoCommaLine);
        double x = 0.0, y = 0.0;
        if (!xml::TryParseNumberText(token.substr(0, comma), x) || !xml::TryParseNumberText(token.substr(comma + 1), y))
            throw env::CExceptionUser(L"Invalid coordinate " + token, L"", kCarisGmlSource, kCarisNotANumberLine);
        pvc::CGeoPoint point;
        // The file has x before y, but Set takes the latitude first: "-1.5,50.25" becomes latitude
        // 50.25, longitude -1.5.
        point.Set(y, x, pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Degrees, false);
        // Numbers that parse may still give no defined point, so this is checked apart from the
        // parsing.
        if (!point.IsDefined())
            throw env::CExceptionUser(L"Invalid coordinate " + token, L"", kCarisGmlSource, kCarisBadPointLine);
        points.push_back(point);
    }
    return points;
}

// A chart number becomes a file name: nothing that could name a file
// elsewhere, or no file at all.
void CarisCheckChartNumber(const std::wstring& number)
{
    const bool bad = number.empty() || number == L"." || number == L".." || number.size() > kCarisLongestChartNumber ||
                     std::any_of(number.begin(), number.end(), [](wchar_t c) {
                         // Either slash would let the number reach into another folder; control
                         // characters (below 0x20, and 0x7F) are refused too.
                         return c == L'/' || c == L'\\' || c < 0x20 || c == 0x7F;
                     });
    if (bad)
        throw env::CExceptionUser(L"Invalid chart number", env::FormatNamedValue(L"CHTNUM", number), kCarisGmlSource,
                                  kCarisChartNumberLine);
}

std::vector<SCarisGmlPanel> CarisReadDocument(xml::CDomDocument& doc)
{
    // XPath takes a name without a prefix as having no namespace, so the queries below need the
    // caris prefix even where the document uses a default namespace. The declarations must be set
    // before the first query.
    const std::wstring declarations = std::wstring(L"xmlns:caris='") + kCarisGmlNamespace + L"' xmlns='" +
                                      kCarisGmlNamespace + L"' xmlns:gml='" + kOgcGmlNamespace + L"'";
    doc.SetSelectionNamespaces(declarations.c_str());
    const xml::CDomNode root = xml::SelectSingleNode(doc, L"caris:featureCollection");
    std::vector<SCarisGmlPanel> panels;
    for (const xml::CDomNode& member : xml::SelectNodes(root, L"gml:featureMember")) {
        SCarisGmlPanel panel;
        const xml::CDomNode geometry = xml::SelectSingleNode(member, L"caris:CRTPNL/caris:GEOM");
        // The path follows outerBoundaryIs alone, so holes in a panel's polygon are not read.
        panel.Boundary = CarisCoordinates(xml::SelectSingleNode(
            geometry,
            L"gml:MultiPolygon/gml:polygonMember/gml:Polygon/gml:outerBoundaryIs/gml:LinearRing/gml:coordinates"));
        panel.ChartNumber = xml::GetNodeText(xml::SelectSingleNode(member, L"caris:CRTPNL/caris:CHTNUM"));
        CarisCheckChartNumber(panel.ChartNumber);
        panel.PanelName = xml::GetNodeText(xml::SelectSingleNode(member, L"caris:CRTPNL/caris:PANNAM"));
        // The panel number is optional; without it the panel keeps 0 and sorts before the positive
        // numbers of its chart.
        if (const xml::CDomNode number = xml::SelectSingleNode(member, L"caris:CRTPNL/caris:PANNUM"))
            panel.PanelNumber = xml::ParseIntegerText(xml::GetNodeText(number));
        const std::wstring position = xml::GetNodeText(xml::SelectSingleNode(member, L"caris:CRTPNL/caris:PANPOS"));
        const size_t comma = position.find(L',');
        if (comma == std::wstring::npos)
            throw env::CExceptionUser(L"Invalid panel position", env::FormatNamedValue(L"sPanelPos", position),
                                      kCarisGmlSource, kCarisPositionNoCommaLine);
        double x = 0.0, y = 0.0;
        if (!xml::TryParseNumberText(position.substr(0, comma), x) || !xml::TryParseNumberText(position.substr(comma + 1), y))
            throw env::CExceptionUser(L"Invalid panel position", env::FormatNamedValue(L"sPanelPos", position),
                                      kCarisGmlSource, kCarisPositionNotANumberLine);
        // Millimetres to metres: "250,400" becomes 0.25 and 0.4.
        panel.PanelPos = {x * 0.001, y * 0.001};
        panels.push_back(std::move(panel));
    }
    // Chart numbers compare as text, so "10" comes before "9", while panel numbers compare as
    // integers, so 2 comes before 10. Panels equal in both keep their document order, which is why
    // the sort is stable.
    std::stable_sort(panels.begin(), panels.end(), [](const SCarisGmlPanel& a, const SCarisGmlPanel& b) {
        const std::wstring ua = plat::text::ToUpper(a.ChartNumber), ub = plat::text::ToUpper(b.ChartNumber);
        if (ua != ub)
            return ua < ub;
        return a.PanelNumber < b.PanelNumber;
    });
    return panels;
}

} // namespace

std::vector<SCarisGmlPanel> ReadCarisGmlPanels(const std::wstring& path)
{
    // Opened before loading, so that the path is in the context of load failures as well as
    // parsing failures.
    env::CContextScope scope(L"Reading Caris GML file", env::FormatNamedValue(L"fn", path), kCarisGmlSource,
                             kCarisReadingScopeLine);
    xml::CDomDocument doc = xml::CDomDocument::FromFile(path);
    return CarisReadDocument(doc);
}

std::vector<SCarisGmlPanel> ReadCarisGmlPanelsFromText(const std::wstring& text)
{
    xml::CDomDocument doc = xml::CDomDocument::FromXml(text);
    return CarisReadDocument(doc);
}

} // namespace geotiff
