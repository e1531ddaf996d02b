/*
 * Builds a list of horizontal datums from three tables in one folder. The constructor loads
 * ellipsoids, areas and datums in full and then joins them: a datum finds its ellipsoid by name
 * and its areas by code and closest shift, and each area selected for it becomes one entry of the
 * list. The datums must all be read before the join, since names, descriptions and variants are
 * settled by comparing those that share a code. A datum without an ellipsoid or an area stops the
 * load with an exception, and nested context scopes name the file, line and datum concerned.
 */
#include "geotiff/HorDatumTables.h"

#include <dag/HorizontalDatum.h>
#include <dag/LatLonFormatterDB.h>
#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <geo/GeoArea_Rhumb.h>
#include <geo/GeoLine_Rhumb.h>
#include <pvc/Distance.h>
#include <pvc/GeoRect.h>
#include <qvx/LocaleNumberFormat.h>
#include <qvx/ProfileFile.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <iterator>
#include <memory>

namespace geotiff {

const wchar_t* const HorDatumTablesOffice = L"HO";

namespace {

const wchar_t* const kDatumTablesSource = L"HorDatumTables.cpp";
// These are passed with the source name to the scopes and exceptions. They are literals, so the
// reported positions do not shift when code moves.
constexpr int kDatumTablesOuterScopeLine = 399;
constexpr int kDatumTablesFileScopeLine = 97;
constexpr int kDatumTablesFileNotFoundLine = 100;
constexpr int kDatumTablesCannotOpenLine = 103;
constexpr int kDatumTablesEllipsoidLineScopeLine = 285;
constexpr int kDatumTablesDuplicateEllipsoidLine = 291;
constexpr int kDatumTablesAreaLineScopeLine = 304;
constexpr int kDatumTablesDatumLineScopeLine = 339;
constexpr int kDatumTablesNoCodeLine = 175;
constexpr int kDatumTablesCodeLengthLine = 177;
constexpr int kDatumTablesCodeLettersLine = 180;
constexpr int kDatumTablesCodeWGSLine = 183;
constexpr int kDatumTablesNameStemLine = 255;
constexpr int kDatumTablesDescriptionStemLine = 262;
constexpr int kDatumTablesAddingDatumScopeLine = 406;
constexpr int kDatumTablesNoEllipsoidLine = 410;
constexpr int kDatumTablesBadEllipsoidLine = 417;
constexpr int kDatumTablesNoAreaLine = 421;
constexpr int kDatumTablesAddingAreaScopeLine = 430;
constexpr int kDatumTablesNoVerticesLine = 437;
constexpr int kDatumTablesHemisphereLine = 476;
constexpr int kDatumTablesBadVertexLine = 493;
constexpr int kDatumTablesSampleTokensLine = 521;
constexpr int kDatumTablesBadSampleLine = 532;

const wchar_t* const kDatumTableInvalidPosition = L"Invalid geographical position";

// 10^4 (a - b) / a of WGS84 with b = 6356752.3142 m: the flattening the
// published ellipsoid differences were computed against.
constexpr double kDatumTableWGS84FlatteningE4 = 33.5281067183099;
// The margin of an area whose datum has no sample positions.
constexpr double kDatumTableMarginNauticalMiles = 10.0;
// The largest squared shift difference that still counts as a match, m^2.
constexpr double kDatumTableShiftMatchSquared = 0.01;
// Start value of the search in SelectAreas. It lies far above the match limit, so a datum without
// candidates fails the limit test and gets no areas.
constexpr double kDatumTableNoMatchSquared = 1e20;

// A coarse test grows the area's bounding rectangle by the margin; the exact
// test is the rhumb-line polygon itself.
class CExtentRhumbArea : public dag::CHorDatum::CExtent {
public:
    CExtentRhumbArea(const std::vector<pvc::CGeoPoint>& vertices, const pvc::CDistance& margin)
        : m_area(vertices), m_margin(margin)
    {
    }

    bool ContainsWGS84(const pvc::CGeoPoint& point) const override
    {
        // The two numbers are not used afterwards; the call is there to turn away a point that
        // gives no degrees before the polygon is asked.
        double lat = 0.0, lon = 0.0;
        return dag::ReadExtentDegrees(point, lat, lon) && m_area.Contains(point);
    }

    bool ContainsLocal(const pvc::CGeoPoint& point) const override
    {
        double lat = 0.0, lon = 0.0;
        if (!dag::ReadExtentDegrees(point, lat, lon))
            return false;
        // The margin is laid around the point instead of the area. Only rectangles are compared,
        // so a point outside the polygon can still pass.
        return pvc::CGeoRect::FromPosAndRadius(point.ToPos(), m_margin).Intersects(m_area.rect);
    }

private:
    geo::CGeoArea_Rhumb m_area;
    pvc::CDistance m_margin;
};

// Every loader names its file in the trail and wants it to be a file it
// can read: a table that cannot be read is never taken as an empty one.
class CDatumTableFileScope {
public:
    CDatumTableFileScope(const wchar_t* description, const std::wstring& path)
        : m_scope(description, path, kDatumTablesSource, kDatumTablesFileScopeLine)
    {
        if (!file::CFileName(path).Exists())
            throw env::CExceptionUser(L"File not found", L"", kDatumTablesSource, kDatumTablesFileNotFoundLine);
        m_file = std::make_unique<qvx::CProfileFile>(path, qvx::CProfileFile::modeRead);
        if (!m_file->IsUsable())
            throw env::CExceptionUser(L"Failed to open file", L"", kDatumTablesSource, kDatumTablesCannotOpenLine);
    }

    qvx::CProfileFile& File() { return *m_file; }

private:
    // Has to stay declared before m_file: members are built in this order, so the trail already
    // names the file when opening it fails.
    env::CContextScope m_scope;
    std::unique_ptr<qvx::CProfileFile> m_file;
};

// Calls handle(lineNumber, item1) for every line of the file, the rest of
// the line's items waiting to be read off the file.
template <class THandler>
void ForEachDatumTableLine(qvx::CProfileFile& file, THandler handle)
{
    // The number counts every line handed on, including those a loader skips, which is why the
    // loaders can leave out heading lines by number.
    for (int line = 1;; ++line) {
        std::wstring first;
        file >> first;
        if (!file.IsUsable())
            return;
        handle(line, first);
        if (!file.NextLine())
            return;
    }
}

std::wstring DatumTableLineNumber(int line)
{
    return qvx::FormatIntegerForLocale(static_cast<double>(line));
}

std::wstring DatumTableUpper(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return text;
}

bool IsDatumTableBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// A number inside a position: the whole text a decimal number, else 0.
double DatumTablePositionNumber(const std::wstring& text)
{
    // Blank or unreadable text counts as 0, so a position may leave out its minutes or seconds: 12
    // degrees with both blank is 43200 seconds.
    double value = 0.0;
    if (!qvx::CProfileString::ParseDecimal(text, value) || !std::isfinite(value))
        return 0.0;
    return value;
}

// Latitude and longitude in seconds of arc; a latitude beyond a pole would
// be folded over it onto another place, so it is refused with the point
// that comes out undefined.
pvc::CGeoPoint DatumTablePositionFromSeconds(double latSeconds, double lonSeconds, int line)
{
    pvc::CGeoPoint point;
    if (std::fabs(latSeconds) <= 90.0 * 3600.0)
        point.Set(latSeconds, lonSeconds, pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Seconds, false);
    if (!point.IsDefined())
        throw env::CExceptionUser(kDatumTableInvalidPosition, L"", kDatumTablesSource, line);
    return point;
}

// The code rules of Datums.csv: "ABC-D" is "ABCD"; three or four capital
// letters; the WGS84 codes need no conversion.
std::wstring DatumTableCheckedCode(std::wstring code, const std::wstring& description)
{
    // The hyphen goes only when something follows it. "ABC-" keeps it, passes the length test and
    // is refused by the letters test.
    if (code.size() > 4 && code[3] == L'-')
        code.erase(3, 1);
    if (code.empty())
        throw env::CExceptionUser(L"No datum code " + code, description, kDatumTablesSource, kDatumTablesNoCodeLine);
    if (code.size() != 3 && code.size() != 4)
        throw env::CExceptionUser(L"Wrong length for datum code: " + code, description, kDatumTablesSource,
                                  kDatumTablesCodeLengthLine);
    if (code.find_first_not_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::wstring::npos)
        throw env::CExceptionUser(L"Invalid datum code: " + code, description, kDatumTablesSource,
                                  kDatumTablesCodeLettersLine);
    if (code == L"WGE" || code == L"WGD")
        throw env::CExceptionUser(L"Invalid datum code: " + code + L" does not need converting", description,
                                  kDatumTablesSource, kDatumTablesCodeWGSLine);
    return code;
}

// The end of a stem: blanks, then '(', '-', '.', ',', then blanks again.
void DatumTableTrimStemEnd(std::wstring& stem)
{
    // Each mark gets one turn, in the order of the list: "Foo -(" becomes "Foo", while "Foo (-"
    // loses only the hyphen, because the bracket's turn has passed.
    const auto dropTrailing = [&stem](auto isDropped) {
        while (!stem.empty() && isDropped(stem.back()))
            stem.pop_back();
    };
    dropTrailing(IsDatumTableBlank);
    for (wchar_t mark : {L'(', L'-', L'.', L','})
        dropTrailing([mark](wchar_t c) { return c == mark; });
    dropTrailing(IsDatumTableBlank);
}

// The start of a variant: blanks, then '-', '.', ',', then blanks again.
std::wstring DatumTableTrimVariantStart(const std::wstring& text)
{
    // An opening bracket is not skipped, so " (North)" gives "(North)", while ", North" gives
    // "North". When nothing but blanks and marks is left, the variant can be empty.
    size_t at = 0;
    const auto skip = [&text, &at](auto isSkipped) {
        while (at < text.size() && isSkipped(text[at]))
            ++at;
    };
    skip(IsDatumTableBlank);
    for (wchar_t mark : {L'-', L'.', L','})
        skip([mark](wchar_t c) { return c == mark; });
    skip(IsDatumTableBlank);
    return text.substr(at);
}

std::wstring DatumTableCommonPrefix(const std::wstring& a, const std::wstring& b)
{
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return a.substr(0, n);
}

using DatumTableGroup = std::pair<CHorDatumTables::DatumMap::iterator, CHorDatumTables::DatumMap::iterator>;

// The datums of one code share the stem of their names (or descriptions);
// an empty stem is refused with the code as detail.
std::wstring DatumTableGroupStem(const DatumTableGroup& group, std::wstring CHorDatumTables::SDatum::*text,
                                const wchar_t* problem, int line)
{
    // The prefix can only shrink along the group. "Alpha, North" and "Alpha, South" share "Alpha,
    // ", which is trimmed to "Alpha". A code with a single datum uses its whole text, less the
    // marks at its end.
    std::wstring stem = group.first->second.*text;
    for (auto it = std::next(group.first); it != group.second; ++it)
        stem = DatumTableCommonPrefix(stem, it->second.*text);
    DatumTableTrimStemEnd(stem);
    if (stem.empty())
        throw env::CExceptionUser(problem, group.first->first, kDatumTablesSource, line);
    return stem;
}

template <class TVisit>
void DatumTableForEachCodeGroup(CHorDatumTables::DatumMap& datums, TVisit visit)
{
    // Entries are sorted by code, so the end of one group is the start of the next. The visitor
    // may change the datums but must not remove entries, since the group's end is used after it
    // returns.
    for (auto it = datums.begin(); it != datums.end();) {
        const DatumTableGroup group = datums.equal_range(it->first);
        visit(group);
        it = group.second;
    }
}

// Works in two passes, so a code without a common name stem is reported before any description is
// looked at.
void DatumTableApplyCommonStems(CHorDatumTables::DatumMap& datums)
{
    DatumTableForEachCodeGroup(datums, [](const DatumTableGroup& group) {
        const std::wstring stem =
            DatumTableGroupStem(group, &CHorDatumTables::SDatum::name,
                      L"Datums with the same code must have a common stem to their names", kDatumTablesNameStemLine);
        for (auto it = group.first; it != group.second; ++it)
            it->second.name = stem;
    });
    DatumTableForEachCodeGroup(datums, [](const DatumTableGroup& group) {
        const std::wstring stem = DatumTableGroupStem(group, &CHorDatumTables::SDatum::description,
                                            L"Datums with the same code must have a common stem to their descriptions",
                                            kDatumTablesDescriptionStemLine);
        for (auto it = group.first; it != group.second; ++it) {
            // Cut from the full description, so this has to come before the next line shortens the
            // description to the stem.
            it->second.variant = DatumTableTrimVariantStart(it->second.description.substr(stem.size()));
            it->second.description = stem;
        }
    });
}

// ABCD and ABCE are both stored under ABC, so SelectAreas finds the areas of all variants under
// one base code.
std::wstring DatumTableAreaKey(const std::wstring& code)
{
    return code.substr(0, 3);
}

} // namespace

CHorDatumTables::EllipsoidMap CHorDatumTables::LoadEllipsoids(const std::wstring& path)
{
    CDatumTableFileScope scope(L"Loading ellipsoids", path);
    qvx::CProfileFile& file = scope.File();
    EllipsoidMap ellipsoids;
    ForEachDatumTableLine(file, [&](int line, const std::wstring& name) {
        if (line == 1)
            return;
        env::CContextScope lineScope(L"Loading ellipsoid at line " + DatumTableLineNumber(line), name,
                                     kDatumTablesSource, kDatumTablesEllipsoidLineScopeLine);
        SEllipsoid ellipsoid;
        ellipsoid.name = name;
        file >> ellipsoid.text2 >> ellipsoid.semiMajorAxis >> ellipsoid.inverseFlattening >> ellipsoid.text5;
        // The failed insertion is what shows a repeated name. It is refused because a datum names
        // its ellipsoid by this text alone and could not tell two apart.
        if (!ellipsoids.emplace(name, ellipsoid).second)
            throw env::CExceptionUser(L"Duplicate ellipsoid", name, kDatumTablesSource,
                                      kDatumTablesDuplicateEllipsoidLine);
    });
    return ellipsoids;
}

CHorDatumTables::AreaMap CHorDatumTables::LoadAreas(const std::wstring& path)
{
    CDatumTableFileScope scope(L"Loading areas", path);
    qvx::CProfileFile& file = scope.File();
    AreaMap areas;
    // The area being gathered. A row with a code starts a new area, and a row without one only
    // adds a vertex to the area before it, so an area is complete only when the next begins or the
    // file ends.
    SArea current;
    ForEachDatumTableLine(file, [&](int line, const std::wstring& name) {
        env::CContextScope lineScope(L"Loading area at line " + DatumTableLineNumber(line),
                                     name.empty() ? current.name : name, kDatumTablesSource,
                                     kDatumTablesAreaLineScopeLine);
        SArea read;
        std::wstring ignored, vertex[8];
        read.name = name;
        // Columns are read strictly in order: the code is column 2, the region 5, the shifts 6 to
        // 8, the accuracy 13 and the vertex 14 to 21. The ignored reads keep this count; without
        // one of them, all later columns would shift.
        file >> read.code >> read.text3 >> ignored >> read.region >> read.dX >> read.dY >> read.dZ;
        for (int i = 9; i <= 12; ++i)
            file >> ignored;
        file >> read.accuracy;
        for (std::wstring& text : vertex)
            file >> text;
        if (!read.code.empty()) {
            // The code is empty only until the first coded row, when there is no finished area to
            // store.
            if (!current.code.empty())
                areas.emplace(DatumTableAreaKey(current.code), current);
            current = read;
            current.world = DatumTableUpper(read.region) == L"WORLD";
        }
        // Comes after the change of area, so a vertex on a coded row belongs to the area that row
        // starts.
        if (!vertex[0].empty())
            current.vertices.push_back(ParseAreaVertex(vertex[0], vertex[1], vertex[2], vertex[3], vertex[4],
                                                       vertex[5], vertex[6], vertex[7]));
    });
    // No later row closes the last area, so without this step it would be lost.
    if (!current.code.empty())
        areas.emplace(DatumTableAreaKey(current.code), current);
    return areas;
}

CHorDatumTables::DatumMap CHorDatumTables::LoadDatums(const std::wstring& path)
{
    CDatumTableFileScope scope(L"Loading datums", path);
    qvx::CProfileFile& file = scope.File();
    DatumMap datums;
    ForEachDatumTableLine(file, [&](int line, const std::wstring& name) {
        // The first six lines are passed over whatever they hold; after them, rows without a name
        // or starting with ! or # are left out.
        if (line <= 6 || name.empty() || name[0] == L'!' || name[0] == L'#')
            return;
        env::CContextScope lineScope(L"Loading datum at line " + DatumTableLineNumber(line), name, kDatumTablesSource,
                                     kDatumTablesDatumLineScopeLine);
        SDatum datum;
        datum.name = name;
        std::wstring ignored, code, samples[4];
        // The description is column 2, the ellipsoid 4 and the seven transform values 5 to 11. The
        // code follows in column 19 and the two sample positions in 23 to 26, each with its
        // latitude first.
        file >> datum.description >> ignored >> datum.ellipsoid;
        file >> datum.dX >> datum.dY >> datum.dZ >> datum.rX >> datum.rY >> datum.rZ >> datum.scale;
        for (int i = 12; i <= 18; ++i)
            file >> ignored;
        file >> code >> ignored >> ignored >> ignored;
        for (std::wstring& sample : samples)
            file >> sample;

        datum.code = DatumTableCheckedCode(code, datum.description);
        const auto isSample = [](const std::wstring& text) {
            return !text.empty() && DatumTableUpper(text) != L"LAND LOCKED";
        };
        // Both positions are read or neither is. Only the latitudes are tested, so a row that
        // gives them must also have readable longitudes or it throws. Later code can therefore
        // test firstSample alone.
        if (isSample(samples[0]) && isSample(samples[2])) {
            datum.firstSample = ParseSamplePosition(samples[0], samples[1]);
            datum.secondSample = ParseSamplePosition(samples[2], samples[3]);
        }
        // An empty description would leave its code without a stem and stop the load, so the name
        // stands in for it.
        if (datum.description.empty())
            datum.description = datum.name;
        datums.emplace(datum.code, datum);
    });
    // Waits for the last row, since a stem depends on all datums of its code.
    DatumTableApplyCommonStems(datums);
    return datums;
}

CHorDatumTables::AreaMap CHorDatumTables::SelectAreas(const AreaMap& areas, const SDatum& datum)
{
    // Areas are stored under three letters, so a datum with a variant
    // letter looks its candidates up under its base code.
    const auto candidates = areas.equal_range(dag::BaseDatumCode(datum.code));
    // Squared lengths are compared throughout, which spares the root: shifts that differ by 0.05
    // in x alone give 0.0025, within the limit of 0.01.
    const auto squaredDifference = [&datum](const SArea& area) {
        const double x = area.dX - datum.dX, y = area.dY - datum.dY, z = area.dZ - datum.dZ;
        return x * x + y * y + z * z;
    };
    double best = kDatumTableNoMatchSquared;
    for (auto it = candidates.first; it != candidates.second; ++it)
        best = std::min(best, squaredDifference(it->second));  // a NaN difference never wins
    AreaMap taken;
    if (!(best <= kDatumTableShiftMatchSquared))
        return taken;
    // Several areas can share the best shift, so near ties are kept: with a best of 0.004, areas
    // up to 0.014 are taken. A NaN difference fails the comparison and leaves its area out.
    for (auto it = candidates.first; it != candidates.second; ++it) {
        if (squaredDifference(it->second) <= best + kDatumTableShiftMatchSquared)
            taken.insert(*it);
    }
    if (!datum.firstSample.IsDefined())
        return taken;
    AreaMap holdingSample;
    for (const auto& entry : taken) {
        if (geo::CGeoArea_Rhumb(entry.second.vertices).Contains(datum.firstSample))
            holdingSample.insert(entry);
    }
    // The sample position only narrows the choice. If no area holds it, all matches by shift are
    // kept, so the datum still has its areas.
    return holdingSample.empty() ? taken : holdingSample;
}

CHorDatumTables::CHorDatumTables(const std::wstring& folder) : m_folder(folder)
{
    env::CContextScope scope(std::wstring(L"Loading ") + HorDatumTablesOffice + L" Horizontal Datum information",
                             folder, kDatumTablesSource, kDatumTablesOuterScopeLine);
    // The folder is joined to the file names as it stands, so it has to end with a path separator.
    const EllipsoidMap ellipsoids = LoadEllipsoids(folder + L"Ellipsoids.csv");
    const AreaMap areas = LoadAreas(folder + L"Areas.csv");
    const DatumMap datums = LoadDatums(folder + L"Datums.csv");

    for (const auto& [code, datum] : datums) {
        env::CContextScope datumScope(L"Adding datum " + code, datum.description + L", " + datum.variant,
                                      kDatumTablesSource, kDatumTablesAddingDatumScopeLine);
        const auto ellipsoid = ellipsoids.find(datum.ellipsoid);
        if (ellipsoid == ellipsoids.end())
            throw env::CExceptionUser(L"No ellipsoid found", datum.ellipsoid, kDatumTablesSource,
                                      kDatumTablesNoEllipsoidLine);
        const double a = ellipsoid->second.semiMajorAxis;
        const double inverseFlattening = ellipsoid->second.inverseFlattening;
        // A missing axis or flattening would make a datum whose every
        // conversion is lost.
        if (!std::isfinite(a) || a <= 0.0 || !std::isfinite(inverseFlattening) || inverseFlattening <= 1.0)
            throw env::CExceptionUser(L"Invalid ellipsoid", datum.ellipsoid, kDatumTablesSource,
                                      kDatumTablesBadEllipsoidLine);
        const AreaMap selected = SelectAreas(areas, datum);
        if (selected.empty())
            throw env::CExceptionUser(L"No area found",
                                      code + L", " + datum.name + L", " + datum.description + L", " + datum.variant,
                                      kDatumTablesSource, kDatumTablesNoAreaLine);

        // Both differences are WGS84 minus the datum's ellipsoid, so a smaller ellipsoid gives a
        // positive da. An inverse flattening of 300 gives 33.5281 - 33.3333, about 0.1948. The
        // test above has already ruled out a divisor of 0.
        const double da = dag::WGS84SemiMajorAxis - a;
        const double dfE4 = kDatumTableWGS84FlatteningE4 - 10000.0 / inverseFlattening;
        // Only a four-letter code passes its variant on; a three-letter code gets an empty one,
        // even if its description left a remainder.
        const std::wstring variant = code.size() == 4 ? datum.variant : std::wstring();
        // Compared with exact zeros: a single non-zero rotation or scale is enough to choose the
        // seven-term form.
        const bool threeTerm = datum.rX == 0.0 && datum.rY == 0.0 && datum.rZ == 0.0 && datum.scale == 0.0;
        // A datum with three selected areas gives three entries with the same code and shifts,
        // each with its own region, accuracy and extent.
        for (const auto& [key, area] : selected) {
            env::CContextScope areaScope(L"Adding area " + area.name, area.code, kDatumTablesSource,
                                         kDatumTablesAddingAreaScopeLine);
            std::unique_ptr<dag::CHorDatum::CExtent> extent;
            if (area.world) {
                extent = std::make_unique<dag::CHorDatum::CExtentWholeWorld>();
            } else {
                if (area.vertices.empty())
                    throw env::CExceptionUser(L"No area vertices for found", code + L", " + datum.name,
                                              kDatumTablesSource, kDatumTablesNoVerticesLine);
                pvc::CDistance margin(kDatumTableMarginNauticalMiles, pvc::DistanceUnits::NauticalMiles);
                // With samples the margin is twice the rhumb-line distance between them, so
                // samples 30 nautical miles apart give 60 in place of the default.
                if (datum.firstSample.IsDefined())
                    margin = geo::CGeoLine_Rhumb(datum.firstSample, datum.secondSample)
                                 .Length(datum.firstSample, datum.secondSample) *
                             2.0;
                extent = std::make_unique<CExtentRhumbArea>(area.vertices, margin);
            }
            // The accuracy of each of the three terms, so that together they
            // make the area's accuracy.
            const double s = area.accuracy / std::sqrt(3.0);
            if (threeTerm) {
                // The extent is handed over as a plain pointer; the unique_ptr is empty after
                // release and must not be used again in this round.
                m_datums.push_back(std::make_shared<const dag::CHorDatumThreeTerm>(
                    code, datum.description, datum.name, area.region, variant, da, dfE4, datum.dX, s, datum.dY, s,
                    datum.dZ, s, extent.release()));
            } else {
                // The scale goes from millionths to a plain ratio, so 2 becomes 0.000002, and the
                // rotations from seconds to degrees, so 0.36 becomes 0.0001.
                m_datums.push_back(std::make_shared<const dag::CHorDatumSevenTerm>(
                    code, datum.description, datum.name, area.region, variant, da, dfE4, datum.dX, s, datum.dY, s,
                    datum.dZ, s, datum.scale * 1e-6, datum.rX / 3600.0, datum.rY / 3600.0, datum.rZ / 3600.0,
                    extent.release()));
            }
        }
    }
}

dag::HorDatumList LoadHorDatumTables(const std::wstring& folder)
{
    // The returned list is made before the temporary tables object goes, so the caller does not
    // depend on that object.
    return CHorDatumTables(folder).GetDatums();
}

pvc::CGeoPoint ParseAreaVertex(const std::wstring& latDegrees, const std::wstring& latMinutes,
                               const std::wstring& latSeconds, const std::wstring& latHemisphere,
                               const std::wstring& lonDegrees, const std::wstring& lonMinutes,
                               const std::wstring& lonSeconds, const std::wstring& lonHemisphere)
{
    const std::wstring latSide = DatumTableUpper(latHemisphere);
    const std::wstring lonSide = DatumTableUpper(lonHemisphere);
    if (latSide != L"N" && latSide != L"S" && latSide != L"N/S")
        throw env::CExceptionUser(kDatumTableInvalidPosition, latSide, kDatumTablesSource, kDatumTablesHemisphereLine);
    if (lonSide != L"E" && lonSide != L"W" && lonSide != L"E/W")
        throw env::CExceptionUser(kDatumTableInvalidPosition, lonSide, kDatumTablesSource, kDatumTablesHemisphereLine);
    const auto seconds = [](const std::wstring& degrees, const std::wstring& minutes, const std::wstring& rest) {
        return DatumTablePositionNumber(degrees) * 3600.0 + DatumTablePositionNumber(minutes) * 60.0 +
               DatumTablePositionNumber(rest);
    };
    // Still without a sign here: 12 degrees 30 minutes is 12 * 3600 + 30 * 60 = 45000, and S makes
    // it -45000 further down.
    double lat = seconds(latDegrees, latMinutes, latSeconds);
    double lon = seconds(lonDegrees, lonMinutes, lonSeconds);
    // "N/S" names no side, so it fits only the equator. In the same way "E/W" fits only 0 or 180
    // degrees, which is 648000 seconds. Both are then negated like S and W, so 180 degrees "E/W"
    // becomes -648000.
    if (latSide == L"N/S" && lat != 0.0)
        throw env::CExceptionUser(kDatumTableInvalidPosition, latSide, kDatumTablesSource, kDatumTablesHemisphereLine);
    if (lonSide == L"E/W" && lon != 0.0 && lon != 648000.0)
        throw env::CExceptionUser(kDatumTableInvalidPosition, lonSide, kDatumTablesSource, kDatumTablesHemisphereLine);
    if (lonSide != L"E")
        lon = -lon;
    if (latSide != L"N")
        lat = -lat;
    return DatumTablePositionFromSeconds(lat, lon, kDatumTablesBadVertexLine);
}

namespace {

// One coordinate of a sample position: degrees, decimal minutes and the
// hemisphere letter; the text itself is the detail of a failure.
double DatumTableSampleSeconds(const std::wstring& text, wchar_t positive, wchar_t negative)
{
    const std::wstring upper = DatumTableUpper(text);
    std::vector<std::wstring> tokens;
    // Splits at spaces only and then strips other white space from both ends of each piece. A tab
    // between two numbers therefore leaves them in one token, and the count below refuses the
    // text.
    for (size_t at = 0; at < upper.size();) {
        const size_t begin = upper.find_first_not_of(L' ', at);
        if (begin == std::wstring::npos)
            break;
        size_t end = upper.find(L' ', begin);
        if (end == std::wstring::npos)
            end = upper.size();
        std::wstring token = upper.substr(begin, end - begin);
        while (!token.empty() && std::iswspace(static_cast<wint_t>(token.back())))
            token.pop_back();
        while (!token.empty() && std::iswspace(static_cast<wint_t>(token.front())))
            token.erase(0, 1);
        if (!token.empty())
            tokens.push_back(token);
        at = end;
    }
    if (tokens.size() != 3 || tokens[2].size() != 1 || (tokens[2][0] != positive && tokens[2][0] != negative))
        throw env::CExceptionUser(kDatumTableInvalidPosition, text, kDatumTablesSource, kDatumTablesSampleTokensLine);
    // "51 30.5 N" gives 51 * 3600 + 30.5 * 60 = 185430, and with S the same text gives -185430.
    const double seconds = DatumTablePositionNumber(tokens[0]) * 3600.0 + DatumTablePositionNumber(tokens[1]) * 60.0;
    return tokens[2][0] == positive ? seconds : -seconds;
}

} // namespace

pvc::CGeoPoint ParseSamplePosition(const std::wstring& latitude, const std::wstring& longitude)
{
    // Each coordinate accepts only its own two letters, so latitude and longitude texts in swapped
    // columns are refused.
    const double lat = DatumTableSampleSeconds(latitude, L'N', L'S');
    const double lon = DatumTableSampleSeconds(longitude, L'E', L'W');
    return DatumTablePositionFromSeconds(lat, lon, kDatumTablesBadSampleLine);
}

} // namespace geotiff
