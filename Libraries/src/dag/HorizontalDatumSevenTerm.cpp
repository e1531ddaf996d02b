/*
 * Builds four seven-parameter datums from a constant table, once per process, and hands out
 * pointers to them. Profile settings decide which of them are offered and whether they land in the
 * main or the low-priority list; that choice is cached on first use. The functions at the end join
 * these selections with those of the three-term unit into one ordered list. Two extent classes
 * split the British Isles from the Continent, so that their WGS84 areas meet along a sloping line.
 */
#include <dag/HorizontalDatumSevenTerm.h>

#include <qvx/ProfilePrivate.h>

namespace dag {

// The tables and helpers of this unit live in its own namespace, apart
// from those of the other datum unit.
namespace NHorDatumSevenTerm {
namespace {

enum EExtentKind { ExtentWholeWorld, ExtentEUR, ExtentOGB };

struct SRow {
    const wchar_t* className;
    const wchar_t* code;
    const wchar_t* longName;
    const wchar_t* shortName;
    const wchar_t* region;
    double da;
    double dfE4;
    double dX, sX, dY, sY, dZ, sZ;
    double scale;                          // plain ratio
    double rXSeconds, rYSeconds, rZSeconds;  // arcseconds
    EExtentKind extent;
};

// Row order matters: the index constants below, Datum(), ClassName() and FindByClassName() all
// rely on row i describing catalogue entry i. A new row needs a matching check of those constants.
constexpr SRow kRows[] = {
    {L"CBBOHM", L"BBM", L"Bessel-Bohm", L"BBOHM", L"", 739.845, 0.10037482572674596, 419.375, 2.0, 99.352, 2.0,
     591.349, 2.0, 0.00000099496, 0.850458, 1.817245, -7.862245, ExtentWholeWorld},
    {L"CEUR", L"EUR", L"European 1950", L"ED50", L"Europe", -251.0, -0.14192702, -102.0, 3.0, -102.0, 8.0, -129.0,
     5.0, 0.0000025, 0.38, -0.18, 0.41, ExtentEUR},
    {L"COGB", L"OGB", L"Ordnance Survey of GB 1936", L"OSGB36", L"UK", 573.604, 0.11960023, 446.448, 10.0,
     -125.157, 10.0, 542.06, 15.0, -0.0000204894, 0.1502, 0.247, 0.8421, ExtentOGB},
    {L"CWGS72", L"WGC", L"World Geodetic System 1972", L"WGS72", L"Whole World", 2.0, 0.0003121057, 0.0, 0.1, 0.0,
     0.1, 4.5, 0.1, 0.0000002263, 0.0, 0.0, 0.554, ExtentWholeWorld},
};

constexpr size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);
constexpr size_t kBBOHM = 0, kEUR = 1, kOGB = 2, kWGS72 = 3;

constexpr double kLineSlope = 0.6604568216863835;

// Latitude of the line dividing Great Britain from the Continent.
double DividingLine(double lon)
{
    // The line passes through 52 N, 3 E and falls westwards: at 1 E it gives 52 - 2 * 0.66046 =
    // 50.679, and at 0.3 W about 49.82.
    return 52.0 + kLineSlope * (lon - 3.0);
}

bool InRange(double value, double low, double high)
{
    // Both ends are inclusive, and a NaN fails the test.
    return value >= low && value <= high;
}

// Allocates a new extent on each call, so no two datums share one.
CHorDatum::CExtent* MakeExtent(EExtentKind kind)
{
    switch (kind) {
    case ExtentEUR: return new NHorDatumSevenTerm::CExtentEUR;
    case ExtentOGB: return new NHorDatumSevenTerm::CExtentOGB;
    case ExtentWholeWorld: break;
    }
    return new CHorDatum::CExtentWholeWorld;
}

using Instances = std::vector<std::unique_ptr<CHorDatumSevenTerm>>;

// A function-local static makes the catalogue available even to callers that run during static
// initialisation of another unit.
const Instances& BuiltIn()
{
    static const Instances datums = [] {
        // The three-term catalogue is numbered first.
        NHorDatumThreeTerm::Datum(0);
        Instances made;
        made.reserve(kRowCount);
        // Rotations go from arcseconds to degrees here, e.g. 0.8421 / 3600 = 0.000233917 for OGB;
        // scale is passed on unchanged.
        for (const SRow& row : kRows)
            made.push_back(std::make_unique<CHorDatumSevenTerm>(
                row.code, row.longName, row.shortName, row.region, L"", row.da, row.dfE4, row.dX, row.sX, row.dY,
                row.sY, row.dZ, row.sZ, row.scale, row.rXSeconds / 3600.0, row.rYSeconds / 3600.0,
                row.rZSeconds / 3600.0, MakeExtent(row.extent)));
        return made;
    }();
    return datums;
}

// Exists for its side effect: initialising it builds the catalogue without waiting for a first
// caller.
[[maybe_unused]] const bool s_builtAtLoad = (BuiltIn(), true);

// Appends without clearing. The deleter does nothing because the static catalogues own the datums,
// so dropping the last list entry must not destroy one.
void Share(const std::vector<const CHorDatum*>& from, HorDatumList& to)
{
    for (const CHorDatum* datum : from)
        to.emplace_back(datum, [](const CHorDatum*) {});
}

} // namespace
} // namespace NHorDatumSevenTerm

std::wstring DatumSettings::AllowedSourcesText()
{
    return std::wstring(L"DMA8350.2") + L" (1), " + L"STANAG4294Ed1" + L" (2), " + L"STANAG2211Ed5" + L" (3), " +
           L" None " + L" (0)";
}

namespace NHorDatumSevenTerm {

bool CExtentEUR::ContainsWGS84(const pvc::CGeoPoint& point) const
{
    double lat, lon;
    if (!ReadExtentDegrees(point, lat, lon) || !InRange(lat, 30.0, 82.0) || !InRange(lon, -15.0, 45.0))
        return false;
    // In the band shared with Britain, only the corner south-east of the dividing line counts as
    // Continent. At 1 E, latitude 50 is accepted (below 50.679) and 51 is refused.
    if (lat > 49.0 && lat < 61.0 && lon < 3.0)
        return lat < 52.0 && lon > -0.3 && lat <= DividingLine(lon);
    return true;
}

bool CExtentEUR::ContainsLocal(const pvc::CGeoPoint& point) const
{
    double lat, lon;
    // The local box is 0.1 degree wider on each side than the WGS84 one and ignores the dividing
    // line, so it overlaps the British box.
    return ReadExtentDegrees(point, lat, lon) && InRange(lat, 29.9, 82.1) && InRange(lon, -15.1, 45.1);
}

bool CExtentOGB::ContainsWGS84(const pvc::CGeoPoint& point) const
{
    double lat, lon;
    if (!ReadExtentDegrees(point, lat, lon) || !InRange(lat, 49.0, 61.0) || !InRange(lon, -10.0, 3.0))
        return false;
    // Cuts out the corner that CExtentEUR accepts. The comparison is strict here and inclusive
    // there, so a point exactly on the line belongs to both.
    return !(lat < 52.0 && lon > -0.3 && lat < DividingLine(lon));
}

bool CExtentOGB::ContainsLocal(const pvc::CGeoPoint& point) const
{
    double lat, lon;
    return ReadExtentDegrees(point, lat, lon) && InRange(lat, 48.9, 61.1) && InRange(lon, -10.1, 3.1);
}

size_t Count()
{
    return kRowCount;
}

const CHorDatumSevenTerm& Datum(size_t index)
{
    // at() throws std::out_of_range for a bad index, whereas ClassName() answers with an empty
    // string.
    return *BuiltIn().at(index);
}

const wchar_t* ClassName(size_t index)
{
    return index < kRowCount ? kRows[index].className : L"";
}

// The match is exact and case-sensitive; an unknown name yields nullptr.
const CHorDatumSevenTerm* FindByClassName(const std::wstring& className)
{
    for (size_t i = 0; i < kRowCount; ++i)
        if (className == kRows[i].className)
            return BuiltIn()[i].get();
    return nullptr;
}

CSelection SelectDatums(bool sevenTermBBOHM, bool sevenTermEUR, bool sevenTermOGB)
{
    const Instances& datums = BuiltIn();
    CSelection selection;
    if (sevenTermBBOHM)
        selection.lowPriority.push_back(datums[kBBOHM].get());
    if (sevenTermEUR)
        selection.main.push_back(datums[kEUR].get());
    if (sevenTermOGB)
        selection.main.push_back(datums[kOGB].get());
    // WGS72 has no switch: with all three flags false, main is empty and lowPriority holds just
    // this datum.
    selection.lowPriority.push_back(datums[kWGS72].get());
    return selection;
}

CSelection ReadSettingsAndSelect()
{
    bool bbohm = false, eur = false, ogb = false;
    {
        qvx::CProfilePrivate settings(DatumSettings::Section);
        bbohm = settings.GetBool(DatumSettings::SevenTermBBOHM, false, true);
        eur = settings.GetBool(DatumSettings::SevenTermEUR, false, true);
        ogb = settings.GetBool(DatumSettings::SevenTermOGB, false, true);
    }
    return SelectDatums(bbohm, eur, ogb);
}

// Settings are read on the first call only, so later profile changes have no effect until the
// process restarts.
const CSelection& RegisterDatums()
{
    static const CSelection selection = ReadSettingsAndSelect();
    return selection;
}

void GetDatums(HorDatumList& main, HorDatumList& lowPriority)
{
    main.clear();
    lowPriority.clear();
    const CSelection& selection = RegisterDatums();
    Share(selection.main, main);
    Share(selection.lowPriority, lowPriority);
}

} // namespace NHorDatumSevenTerm

HorDatumList ComposeBuiltInDatums(const NHorDatumThreeTerm::CSelection& threeTerm,
                                  const NHorDatumSevenTerm::CSelection& sevenTerm)
{
    HorDatumList all;
    all.reserve(threeTerm.main.size() + sevenTerm.main.size() + threeTerm.lowPriority.size() +
                sevenTerm.lowPriority.size());
    // Both main lists come before both low-priority lists, three-term first within each pair, so
    // low-priority datums form the tail.
    for (const auto* list : {&threeTerm.main, &sevenTerm.main, &threeTerm.lowPriority, &sevenTerm.lowPriority})
        NHorDatumSevenTerm::Share(*list, all);
    return all;
}

std::vector<std::wstring> ComposeLowPriorityDatumCodes(const NHorDatumThreeTerm::CSelection& threeTerm,
                                                       const NHorDatumSevenTerm::CSelection& sevenTerm)
{
    std::vector<std::wstring> codes;
    // Same order as the low-priority tail of ComposeBuiltInDatums().
    for (const auto* list : {&threeTerm.lowPriority, &sevenTerm.lowPriority})
        for (const CHorDatum* datum : *list)
            codes.push_back(datum->GetCode());
    return codes;
}

HorDatumList GetBuiltInDatums()
{
    // C++ does not fix which argument is evaluated first; catalogue order is unaffected, since
    // BuiltIn() itself reaches for the three-term one.
    return ComposeBuiltInDatums(NHorDatumThreeTerm::RegisterDatums(), NHorDatumSevenTerm::RegisterDatums());
}

std::vector<std::wstring> GetLowPriorityDatumCodes()
{
    return ComposeLowPriorityDatumCodes(NHorDatumThreeTerm::RegisterDatums(), NHorDatumSevenTerm::RegisterDatums());
}

} // namespace dag
