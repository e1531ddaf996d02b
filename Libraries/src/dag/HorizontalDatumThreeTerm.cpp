/*
 * Holds a built-in catalogue of three-term horizontal datums and picks from it the ones the
 * settings ask for. Constant rows are turned once into datum objects, and row i and object i
 * belong together in the lookups here. GetDatums goes through RegisterDatums, which on its first
 * call reads the settings, filters the rows by source bits and group, and keeps the result until
 * the program ends. The lists handed out point into the catalogue and own nothing. Two areas that
 * are not plain rectangles have their own inside tests, one for WGS 84 positions and one for local
 * positions.
 */
#include <dag/HorizontalDatumThreeTerm.h>

#include <dag/HorizontalDatumSevenTerm.h>

#include <qvx/ProfilePrivate.h>

#include <cwctype>

namespace dag {

// The tables and helpers of this unit live in its own namespace, apart
// from those of the other datum unit.
namespace NHorDatumThreeTerm {
namespace {

// ExtentRect builds the area from the row's bounds. The other two kinds stand for classes whose
// limits are coded in their own methods, so the rows that use them, CEUR_A and CNAR_4294, carry
// zeros as bounds and nothing reads those zeros. A new kind also needs a case in MakeExtent, where
// it would otherwise end up as a rectangle.
enum EExtentKind { ExtentRect, ExtentEUR_A, ExtentNAR_4294 };

using NHorDatumThreeTerm::GroupEUR;
using NHorDatumThreeTerm::GroupLowPriority;
using NHorDatumThreeTerm::GroupNone;
using NHorDatumThreeTerm::GroupOGB;
using NHorDatumThreeTerm::k2211;
using NHorDatumThreeTerm::k4294;
using NHorDatumThreeTerm::k4294Voirol;
using NHorDatumThreeTerm::k8350;

// One catalogue entry, filled by position. The eight numbers from da to sZ are all doubles, so
// swapping two of them in a row, or two of the fields here, still compiles and gives different
// datums without a message.
struct SRow {
    // Unique within the table and the key for FindByClassName. It tells apart rows that share a
    // code, such as CARS_4294 and CARS_8350.
    const wchar_t* className;
    // Not unique: ARS, NAHC, NASL, TIL and TOYM occur twice. The two rows of such a pair have no
    // source in common, so one selection gets at most one of them. Keep that when adding a row, or
    // a list would hold two datums with the same code.
    const wchar_t* code;
    const wchar_t* longName;
    const wchar_t* shortName;
    const wchar_t* region;
    // Null where a row has no variant. TextOf turns that into an empty text before it reaches the
    // datum, since building a std::wstring from a null pointer is undefined behaviour.
    const wchar_t* variant;
    double da;
    // Flattening difference, WGS 84 minus local, times 10000. For the International ellipsoid
    // 1/298.257223563 - 1/297 is about -0.0000141927, which is stored as -0.14192702.
    double dfE4;
    double dX, sX, dY, sY, dZ, sZ;
    EExtentKind extent;
    // Degrees, with north and east positive. In the rectangle rows south is below north and west
    // is below east, and none crosses the 180th meridian: New Zealand stops at 179 and Chatham
    // Island starts at -177.
    double bounds[4];   // south, north, west, east
    // A set of source bits that SelectDatums tests with a bitwise and. A row with k8350|k4294
    // turns up under either of the two sources.
    unsigned sources;
    // Lets SelectDatums leave out the ED50 or OSGB36 rows as a block, or divert a row to the
    // low-priority list. ED79 (CEUS) is GroupNone, so the ED50 switch does not touch it.
    NHorDatumThreeTerm::ERowGroup group;
};

// In registration order. Every number is the exact decimal the catalogue
// publishes; CSAN_M's flattening difference is positive on purpose.
constexpr SRow kRows[] = {
    {L"CARF_M", L"ARFM", L"ARC 1950", L"ARC1950", L"Central Africa", L"Mean", -112.145, -0.54750714, -143.0, 20.0, -90.0, 33.0, -294.0, 20.0, ExtentRect, {-31.0, 7.0, 11.0, 37.0}, k8350|k4294, GroupNone},
    {L"CARS_4294", L"ARS", L"ARC 1960", L"ARC1960", L"Kenya, Tanzania", nullptr, -112.145, -0.54750714, -160.0, 20.0, -8.0, 20.0, -300.0, 20.0, ExtentRect, {-12.0, 7.0, 29.0, 42.0}, k4294, GroupNone},
    {L"CARS_8350", L"ARS", L"ARC 1960", L"ARC1960", L"Kenya, Tanzania", nullptr, -112.145, -0.54750714, -160.0, 20.0, -6.0, 20.0, -302.0, 20.0, ExtentRect, {-12.0, 7.0, 29.0, 42.0}, k8350, GroupNone},
    {L"CAUA", L"AUA", L"Australian Geodetic 1966", L"Australia1966", L"Australia, Tasmania", nullptr, -23.0, -0.00081204, -133.0, 3.0, -48.0, 3.0, 148.0, 3.0, ExtentRect, {-45.0, -10.0, 112.0, 155.0}, k8350|k4294, GroupNone},
    {L"CAUG", L"AUG", L"Australian Geodetic 1984", L"Australia1984", L"Australia, Tasmania", nullptr, -23.0, -0.00081204, -134.0, 2.0, -48.0, 2.0, 149.0, 2.0, ExtentRect, {-45.0, -10.0, 112.0, 155.0}, k8350|k4294, GroupNone},
    {L"CBOO", L"BOO", L"Bogota Observatory", L"Bogota", L"Columbia", nullptr, -251.0, -0.14192702, 307.0, 6.0, 304.0, 5.0, -318.0, 6.0, ExtentRect, {-5.0, 13.0, -80.0, -67.0}, k8350|k4294, GroupNone},
    {L"CCAI", L"CAI", L"Campo Inchauspe 1969", L"Inchauspe1969", L"Argentina", nullptr, -251.0, -0.14192702, -148.0, 5.0, 136.0, 5.0, 90.0, 5.0, ExtentRect, {-56.0, -22.0, -74.0, -54.0}, k8350|k4294, GroupNone},
    {L"CCAP", L"CAP", L"Cape (South Africa)", L"Cape", L"South Africa", nullptr, -112.145, -0.54750714, -136.0, 3.0, -108.0, 6.0, -292.0, 6.0, ExtentRect, {-35.0, -22.0, 16.0, 34.0}, k8350|k4294, GroupNone},
    {L"CCGE", L"CGE", L"Carthage (Tunisia)", L"Carthage", L"Tunisia", nullptr, -112.145, -0.54750714, -263.0, 6.0, 6.0, 9.0, 431.0, 8.0, ExtentRect, {30.0, 37.6, 7.0, 12.0}, k8350|k4294|k2211, GroupNone},
    {L"CCHI", L"CHI", L"Chatham Island Astro 1971", L"Chatham1971", L"Chatham Island", nullptr, -251.0, -0.14192702, 175.0, 15.0, -38.0, 15.0, 113.0, 15.0, ExtentRect, {-44.5, -43.5, -177.0, -176.0}, k8350|k4294, GroupNone},
    {L"CCHU", L"CHU", L"Chua Astro (Paraguay)", L"Chua Astro", L"Paraguay", nullptr, -251.0, -0.14192702, -134.0, 6.0, 229.0, 9.0, -29.0, 5.0, ExtentRect, {-28.0, -18.0, -63.0, -54.0}, k8350|k4294, GroupNone},
    {L"CCOA", L"COA", L"Corrego Alegre (Brazil)", L"Corrego Alegre", L"Brazil", nullptr, -251.0, -0.14192702, -206.0, 5.0, 172.0, 3.0, -6.0, 5.0, ExtentRect, {-33.0, 6.0, -75.0, -35.0}, k8350|k4294, GroupNone},
    {L"CEUR_A", L"EURA", L"European 1950", L"ED50", L"NW Europe", L"NW", -251.0, -0.14192702, -87.0, 3.0, -96.0, 3.0, -120.0, 3.0, ExtentEUR_A, {0.0, 0.0, 0.0, 0.0}, k8350|k4294, GroupEUR},
    {L"CEUR_B", L"EURB", L"European 1950", L"ED50", L"Greece", L"Greece", -251.0, -0.14192702, -84.0, 25.0, -95.0, 25.0, -130.0, 25.0, ExtentRect, {36.0, 42.0, 19.0, 27.0}, k8350|k2211, GroupEUR},
    {L"CEUR_C", L"EURC", L"European 1950", L"ED50", L"Norway, Finland", L"N,FIN", -251.0, -0.14192702, -87.0, 3.0, -95.0, 5.0, -120.0, 3.0, ExtentRect, {57.7, 84.0, 4.0, 32.0}, k8350, GroupEUR},
    {L"CEUR_D", L"EURD", L"European 1950", L"ED50", L"Portugal, Spain", L"P,E", -251.0, -0.14192702, -84.0, 5.0, -107.0, 6.0, -120.0, 3.0, ExtentRect, {36.0, 44.0, -10.0, 4.0}, k8350, GroupEUR},
    {L"CEUR_E", L"EURE", L"European 1950", L"ED50", L"Cyprus", L"Cyprus", -251.0, -0.14192702, -104.0, 15.0, -101.0, 15.0, -140.0, 15.0, ExtentRect, {34.0, 35.9, 31.6, 34.9}, k8350|k4294|k2211, GroupEUR},
    {L"CEUR_F", L"EURF", L"European 1950", L"ED50", L"Egypt", L"Egypt", -251.0, -0.14192702, -130.0, 6.0, -117.0, 8.0, -151.0, 8.0, ExtentRect, {21.5, 32.0, 24.6, 35.8}, k8350|k4294|k2211, GroupEUR},
    {L"CEUR_G", L"EURG", L"European 1950", L"ED50", L"UK", L"UK", -251.0, -0.14192702, -86.0, 3.0, -96.0, 3.0, -120.0, 3.0, ExtentRect, {49.0, 61.0, -8.0, 3.0}, k8350, GroupEUR},
    {L"CEUR_K", L"EURK", L"European 1950", L"ED50", L"UK, Ireland", L"UK,IRL", -251.0, -0.14192702, -86.0, 3.0, -96.0, 3.0, -120.0, 3.0, ExtentRect, {49.8, 61.0, -11.5, 3.0}, k8350|k2211, GroupEUR},
    {L"CEUR_H", L"EURH", L"European 1950", L"ED50", L"Iran", L"Iran", -251.0, -0.14192702, -117.0, 9.0, -132.0, 12.0, -164.0, 11.0, ExtentRect, {24.6, 40.2, 43.8, 63.5}, k8350|k4294|k2211, GroupEUR},
    {L"CEUR_I", L"EURI", L"European 1950", L"ED50", L"Sardinia", L"Sardinia", -251.0, -0.14192702, -97.0, 25.0, -103.0, 25.0, -120.0, 25.0, ExtentRect, {38.7, 41.3, 7.9, 10.0}, k8350|k2211, GroupEUR},
    {L"CEUR_J", L"EURJ", L"European 1950", L"ED50", L"Sicily", L"Sicily", -251.0, -0.14192702, -97.0, 20.0, -88.0, 20.0, -135.0, 20.0, ExtentRect, {36.4, 38.4, 12.0, 15.7}, k8350|k4294|k2211, GroupEUR},
    {L"CEUR_L", L"EURL", L"European 1950", L"ED50", L"Malta", L"Malta", -251.0, -0.14192702, -107.0, 25.0, -88.0, 25.0, -149.0, 25.0, ExtentRect, {35.7, 36.2, 13.9, 14.8}, k8350, GroupEUR},
    {L"CEUR_M", L"EURM", L"European 1950", L"ED50", L"Western Europe", L"Mean", -251.0, -0.14192702, -87.0, 3.0, -98.0, 8.0, -121.0, 5.0, ExtentRect, {35.9, 82.0, -10.5, 31.7}, k8350|k2211, GroupEUR},
    {L"CEUR_T", L"EURT", L"European 1950", L"ED50", L"Tunisia", L"Tunisia", -251.0, -0.14192702, -112.0, 25.0, -77.0, 25.0, -145.0, 25.0, ExtentRect, {30.0, 37.6, 7.0, 12.0}, k8350, GroupEUR},
    {L"CEUS", L"EUS", L"European 1979", L"ED79", L"Western Europe", nullptr, -251.0, -0.14192702, -86.0, 25.0, -98.0, 25.0, -119.0, 25.0, ExtentRect, {35.9, 82.0, -10.5, 31.7}, k8350|k4294|k2211, GroupNone},
    {L"CEUT", L"EUT", L"European 1989 (ETRS89)", L"ETRS89", L"Europe", nullptr, 0.0, -0.000000165, 0.0, 0.05, 0.0, 0.05, 0.0, 0.05, ExtentRect, {35.9, 82.0, -10.5, 31.7}, k8350|k4294|k2211, GroupLowPriority},
    {L"CFAH", L"FAH", L"Oman", L"Oman", L"Oman", nullptr, -112.145, -0.54750714, -346.0, 3.0, -1.0, 3.0, -224.0, 9.0, ExtentRect, {16.0, 25.1, 51.5, 60.0}, k8350|k4294|k2211, GroupNone},
    {L"CGAA", L"GAA", L"Gandajika Base 1970 (Maldives)", L"Gandajika", L"Republic of Maldives", nullptr, -251.0, -0.14192702, -133.0, 25.0, -321.0, 25.0, 50.0, 25.0, ExtentRect, {0.0, 9.0, 71.0, 75.0}, k8350|k4294, GroupNone},
    {L"CGEO", L"GEO", L"Geodetic Datum 1949 (New Zealand)", L"Geodetic1949", L"New Zealand", nullptr, -251.0, -0.14192702, 84.0, 5.0, -22.0, 3.0, 209.0, 5.0, ExtentRect, {-48.0, -34.0, 166.0, 179.0}, k8350|k4294, GroupNone},
    {L"CHJO", L"HJO", L"Hjorsey 1955 (Iceland)", L"Hjorsey1955", L"Iceland", nullptr, -251.0, -0.14192702, -73.0, 3.0, 46.0, 3.0, -86.0, 6.0, ExtentRect, {63.0, 67.0, -25.0, -13.0}, k8350|k4294|k2211, GroupNone},
    {L"CIND_4294", L"IND", L"Indian", L"Indian", L"Bangladesh, India, Nepal", nullptr, 860.655, 0.28361368, 289.0, 10.0, 734.0, 8.0, 257.0, 12.0, ExtentRect, {8.0, 38.0, 68.0, 97.5}, k4294, GroupNone},
    {L"CIND_B", L"INDB", L"Indian", L"Indian", L"Bangladesh", L"Bangladesh", 860.655, 0.28361368, 282.0, 10.0, 726.0, 8.0, 254.0, 12.0, ExtentRect, {20.5, 27.0, 88.0, 93.0}, k8350, GroupNone},
    {L"CIND_I", L"INDI", L"Indian", L"Indian", L"India, Nepal", L"Ind,Npl", 835.757, 0.28361368, 295.0, 12.0, 736.0, 10.0, 257.0, 15.0, ExtentRect, {8.0, 38.0, 68.0, 97.5}, k8350, GroupNone},
    {L"CINF_4294", L"INF", L"Indian 1954", L"India1954", L"Thailand, Vietnam", nullptr, 860.655, 0.28361368, 214.0, 15.0, 836.0, 6.0, 303.0, 12.0, ExtentRect, {8.0, 23.5, 97.0, 110.0}, k4294, GroupNone},
    {L"CINF_A_8350", L"INFA", L"Indian 1954", L"India1954", L"Thailand", L"Thai", 860.655, 0.28361368, 217.0, 15.0, 823.0, 6.0, 299.0, 12.0, ExtentRect, {9.5, 20.5, 97.0, 106.0}, k8350, GroupNone},
    {L"CING_A", L"INGA", L"Indian 1960", L"India1960", L"Vietnam", L"Viet", 860.655, 0.28361368, 198.0, 25.0, 881.0, 25.0, 317.0, 25.0, ExtentRect, {12.0, 23.0, 102.0, 110.0}, k8350, GroupNone},
    {L"CING_B", L"INGB", L"Indian 1960", L"India1960", L"Vietnam - Con Son Island", L"ConSon", 860.655, 0.28361368, 182.0, 25.0, 915.0, 25.0, 344.0, 25.0, ExtentRect, {8.0, 12.0, 103.5, 110.0}, k8350, GroupNone},
    {L"CINH_A", L"INHA", L"Indian 1975", L"India1975", L"Thailand", L"Thai", 860.655, 0.28361368, 209.0, 12.0, 818.0, 10.0, 290.0, 12.0, ExtentRect, {9.5, 20.5, 97.0, 106.0}, k8350, GroupNone},
    {L"CIRL", L"IRL", L"Ireland 1965", L"Ireland", L"Ireland", nullptr, 796.811, 0.11960023, 506.0, 3.0, -122.0, 3.0, 611.0, 3.0, ExtentRect, {51.2, 55.5, -11.0, -5.2}, k8350|k4294|k2211, GroupNone},
    {L"CKEA", L"KEA", L"Kertau 1948 (W. Malaysia, Singapore)", L"Kertau1948", L"West Malaysia, Singapore", nullptr, 832.937, 0.28361368, -11.0, 10.0, 851.0, 8.0, 5.0, 6.0, ExtentRect, {1.0, 7.5, 99.0, 105.0}, k8350|k4294, GroupNone},
    {L"CLIB", L"LIB", L"Liberia 1964", L"Liberia1964", L"Liberia", nullptr, -112.145, -0.54750714, -90.0, 15.0, 40.0, 15.0, 88.0, 15.0, ExtentRect, {19.0, 33.0, 9.0, 25.0}, k8350|k4294, GroupNone},
    {L"CLUZ_A", L"LUZA", L"Luzon", L"Luzon", L"Philippines - except Mindanao Island", L"Philippines", -69.4, -0.37264639, -133.0, 8.0, -77.0, 11.0, -51.0, 9.0, ExtentRect, {8.0, 20.0, 118.0, 127.0}, k8350|k4294, GroupNone},
    {L"CLUZ_B", L"LUZB", L"Luzon", L"Luzon", L"Philippines - Mindanao Island", L"Mindanao", -69.4, -0.37264639, -133.0, 25.0, -79.0, 25.0, -72.0, 25.0, ExtentRect, {5.0, 8.0, 121.0, 128.0}, k8350, GroupNone},
    {L"CMAS", L"MAS", L"Massawa (Eritrea)", L"Massawa", L"Eritrea (Ethiopia)", nullptr, 739.845, 0.10037483, 639.0, 25.0, 405.0, 25.0, 60.0, 25.0, ExtentRect, {3.0, 19.0, 32.0, 48.0}, k8350|k4294, GroupNone},
    {L"CMER", L"MER", L"Merchich (Morocco)", L"Merchich", L"Morocco", nullptr, -112.145, -0.54750714, 31.0, 5.0, 146.0, 5.0, 47.0, 3.0, ExtentRect, {28.0, 36.5, -13.0, -1.0}, k8350|k4294|k2211, GroupNone},
    {L"CMIN_B", L"MINB", L"Minna (Nigeria)", L"Minna", L"Nigeria", L"Nigeria", -112.145, -0.54750714, -92.0, 3.0, -93.0, 6.0, 122.0, 5.0, ExtentRect, {4.0, 14.0, 2.0, 15.0}, k8350|k4294, GroupNone},
    {L"CNAH_C_4294", L"NAHC", L"Nahrwan", L"Nahrwan", L"Saudi Arabia", L"Saudi", -112.145, -0.54750714, -231.0, 20.0, -196.0, 20.0, 482.0, 20.0, ExtentRect, {12.0, 35.0, 34.0, 56.0}, k4294, GroupNone},
    {L"CNAH_C", L"NAHC", L"Nahrwan", L"Nahrwan", L"Saudi Arabia", L"Saudi", -112.145, -0.54750714, -243.0, 20.0, -192.0, 20.0, 477.0, 20.0, ExtentRect, {12.0, 35.0, 34.0, 56.0}, k8350|k2211, GroupNone},
    {L"CNAR_4294", L"NAR", L"North American 1983", L"NAD83", L"North America", nullptr, 0.0, -0.00000016, 0.0, 2.0, 0.0, 2.0, 0.0, 2.0, ExtentNAR_4294, {0.0, 0.0, 0.0, 0.0}, k4294, GroupNone},
    {L"CNAR_A_8350", L"NARA", L"North American 1983", L"NAD83", L"Alaska", L"Alaska", 0.0, -0.00000016, 0.0, 2.0, 0.0, 2.0, 0.0, 2.0, ExtentRect, {53.0, 74.0, -170.0, -130.0}, k8350, GroupNone},
    {L"CNAR_B_8350", L"NARB", L"North American 1983", L"NAD83", L"Canada", L"Canada", 0.0, -0.00000016, 0.0, 2.0, 0.0, 2.0, 0.0, 2.0, ExtentRect, {42.0, 84.0, -142.0, -50.0}, k8350, GroupNone},
    {L"CNAR_C_8350", L"NARC", L"North American 1983", L"NAD83", L"North America (CONUS)", L"CONUS", 0.0, -0.00000016, 0.0, 2.0, 0.0, 2.0, 0.0, 2.0, ExtentRect, {24.0, 49.0, -135.0, -65.0}, k8350, GroupNone},
    {L"CNAR_D_8350", L"NARD", L"North American 1983", L"NAD83", L"Mexico, Central America", L"Mex,CAmer", 0.0, -0.00000016, 0.0, 2.0, 0.0, 2.0, 0.0, 2.0, ExtentRect, {5.0, 33.0, -120.0, -75.0}, k8350, GroupNone},
    {L"CNAS_C", L"NASC", L"North American 1927", L"NAD27", L"North America (CONUS)", L"CONUS", -69.4, -0.37264639, -8.0, 5.0, 160.0, 5.0, 176.0, 6.0, ExtentRect, {25.0, 49.0, -125.0, -66.0}, k8350|k4294, GroupNone},
    {L"CNAS_D", L"NASD", L"North American 1927", L"NAD27", L"Alaska", L"Alaska", -69.4, -0.37264639, -5.0, 5.0, 135.0, 9.0, 172.0, 5.0, ExtentRect, {52.0, 72.0, -170.0, -130.0}, k8350|k4294, GroupNone},
    {L"CNAS_E", L"NASE", L"North American 1927", L"NAD27", L"Canada inc. Newfoundland", L"Canada", -69.4, -0.37264639, -10.0, 15.0, 158.0, 11.0, 187.0, 6.0, ExtentRect, {42.0, 84.0, -142.0, -50.0}, k8350|k4294, GroupNone},
    {L"CNAS_LN_4294", L"NASL", L"North American 1927", L"NAD27", L"Central America, Mexico", L"CAmerica", -69.4, -0.37264639, -6.0, 8.0, 127.0, 6.0, 192.0, 6.0, ExtentRect, {5.0, 33.0, -117.5, -82.0}, k4294, GroupNone},
    {L"CNAS_L", L"NASL", L"North American 1927", L"NAD27", L"Mexico", L"Mexico", -69.4, -0.37264639, -12.0, 8.0, 130.0, 6.0, 190.0, 6.0, ExtentRect, {14.0, 33.0, -117.5, -86.0}, k8350, GroupNone},
    {L"CNAS_N", L"NASN", L"North American 1927", L"NAD27", L"Central America", L"CAmerica", -69.4, -0.37264639, 0.0, 8.0, 125.0, 3.0, 194.0, 5.0, ExtentRect, {5.0, 18.5, -93.0, -82.0}, k8350, GroupNone},
    {L"COEG", L"OEG", L"Old Egyptian 1907", L"OldEgypt", L"Egypt", nullptr, -63.0, 0.00480795, -130.0, 3.0, 110.0, 6.0, -13.0, 8.0, ExtentRect, {21.5, 32.0, 24.6, 35.8}, k8350|k4294|k2211, GroupNone},
    {L"COGB_A", L"OGBA", L"Ordnance Survey of GB 1936", L"OSGB36", L"England", L"Eng", 573.604, 0.11960023, 371.0, 5.0, -112.0, 5.0, 434.0, 6.0, ExtentRect, {49.9, 55.2, -5.9, 3.0}, k8350, GroupOGB},
    {L"COGB_C", L"OGBC", L"Ordnance Survey of GB 1936", L"OSGB36", L"Scotland, Shetland Islands", L"Scot", 573.604, 0.11960023, 384.0, 10.0, -111.0, 10.0, 425.0, 10.0, ExtentRect, {55.2, 61.0, -9.0, 1.0}, k8350, GroupOGB},
    {L"COGB_M", L"OGBM", L"Ordnance Survey of GB 1936", L"OSGB36", L"Great Britain", L"Mean", 573.604, 0.11960023, 375.0, 10.0, -111.0, 10.0, 431.0, 15.0, ExtentRect, {49.9, 61.0, -8.5, 3.0}, k8350|k4294|k2211, GroupOGB},
    {L"COHA_M", L"OHAM", L"Old Hawiian", L"OldHawiian", L"Hawaii, Kauai, Maui, Oahu", L"Mean", -69.4, -0.37264639, 61.0, 25.0, -285.0, 20.0, -181.0, 20.0, ExtentRect, {18.5, 22.5, -160.5, -154.5}, k8350|k4294, GroupNone},
    {L"CPIT", L"PIT", L"Pitcairn Astro 1967", L"Pitcairn67", L"Pitcairn Island", nullptr, -251.0, -0.14192702, 185.0, 25.0, 165.0, 25.0, 42.0, 25.0, ExtentRect, {-25.5, -24.5, -130.5, -129.5}, k8350|k4294, GroupNone},
    {L"CQAT", L"QAT", L"Qatar National", L"Qatar", L"Qatar", nullptr, -251.0, -0.14192702, -128.0, 20.0, -283.0, 20.0, 22.0, 20.0, ExtentRect, {24.0, 27.0, 50.5, 52.0}, k8350|k4294|k2211, GroupNone},
    {L"CQUO", L"QUO", L"Qornoq (S. Greenland)", L"Qornoq", L"South Greenland", nullptr, -251.0, -0.14192702, 164.0, 25.0, 138.0, 25.0, -189.0, 32.0, ExtentRect, {59.5, 70.0, -55.0, -25.0}, k8350|k4294, GroupNone},
    {L"CSAN_M", L"SANM", L"South American 1969", L"S.America69", L"South America", L"Mean", -23.0, 0.00081204, -57.0, 15.0, 1.0, 6.0, -41.0, 9.0, ExtentRect, {-57.0, 12.5, -82.0, -34.0}, k8350|k4294, GroupNone},
    {L"CSCK", L"SCK", L"Schwarzeck (Namibia)", L"Schwarzeck", L"Namibia", nullptr, 653.135, 0.10037483, 616.0, 20.0, 97.0, 20.0, -251.0, 20.0, ExtentRect, {-29.0, -16.5, 11.5, 21.5}, k8350|k4294, GroupNone},
    {L"CTIL_4294", L"TIL", L"Timbalai 1948 (Everest)", L"Timbalai48", L"Brunei, East Malaysia (Sarawak and Sabah)", nullptr, 860.655, 0.28361368, -689.0, 10.0, 691.0, 10.0, -66.0, 12.0, ExtentRect, {1.0, 8.0, 109.0, 119.0}, k4294, GroupNone},
    {L"CTIL_8350", L"TIL", L"Timbalai 1948 (Everest)", L"Timbalai48", L"Brunei, East Malaysia (Sarawak and Sabah)", nullptr, 838.444, 0.28361368, -679.0, 10.0, 669.0, 10.0, -48.0, 12.0, ExtentRect, {1.0, 8.0, 109.0, 119.0}, k8350, GroupNone},
    {L"CTOY_M_4294", L"TOYM", L"Tokyo", L"Tokyo", L"Japan, Okinawa, South Korea", L"Mean", 739.845, 0.10037483, -128.0, 20.0, 481.0, 5.0, 664.0, 20.0, ExtentRect, {26.0, 45.7, 125.5, 146.0}, k4294, GroupNone},
    {L"CTOY_M_8350", L"TOYM", L"Tokyo", L"Tokyo", L"Japan, Okinawa, South Korea", L"Mean", 739.845, 0.10037483, -148.0, 20.0, 507.0, 5.0, 685.0, 20.0, ExtentRect, {26.0, 45.7, 125.5, 146.0}, k8350, GroupNone},
    {L"CVOR", L"VOR", L"Voirol 1960", L"Voirol", L"N Algeria, Tunisia", nullptr, -112.145, -0.54750714, -123.0, 25.0, -206.0, 25.0, 219.0, 25.0, ExtentRect, {29.0, 38.5, -5.0, 13.5}, k8350|k4294Voirol, GroupNone},
    {L"CZAN", L"ZAN", L"Zanderij (Suriname)", L"Zanderij", L"Suriname", nullptr, -251.0, -0.14192702, -265.0, 5.0, 120.0, 5.0, -358.0, 8.0, ExtentRect, {1.5, 6.5, -58.0, -53.5}, k8350|k4294, GroupNone},
};

constexpr size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);
// Stops the build when a row is added or removed without changing this number. The indexes taken
// by Datum, ClassName, Sources and Group are row positions, so a row inserted in the middle
// renumbers those after it.
static_assert(kRowCount == 77);

// Degrees of latitude per degree of longitude along the slanted edge of the EUR_A area, which runs
// through 52.0 north, 3.0 east. Two degrees further west, at 1.0 east, the edge lies at 52.0 - 2 *
// 0.66046 = 50.68.
constexpr double kLineSlope = 0.6604568216863835;

std::wstring TextOf(const wchar_t* text)
{
    return text ? std::wstring(text) : std::wstring();
}

// Allocates a new extent on each call, so no two datums share one. BuiltIn passes the raw pointer
// straight into the constructor of the datum.
CHorDatum::CExtent* MakeExtent(const SRow& row)
{
    switch (row.extent) {
    case ExtentEUR_A: return new NHorDatumThreeTerm::CExtentEUR_A;
    case ExtentNAR_4294: return new NHorDatumThreeTerm::CExtentNAR_4294;
    case ExtentRect: break;
    }
    // The rectangle gets a distance of 5 nautical miles along with its bounds, which is 5/60 =
    // 0.083 degrees of latitude. The two special extents instead move their limits by a tenth of a
    // degree for local positions.
    return new CHorDatum::CExtentRect(row.bounds[0], row.bounds[1], row.bounds[2], row.bounds[3],
                                      pvc::CDistance(5.0, pvc::DistanceUnits::NauticalMiles));
}

using Instances = std::vector<std::unique_ptr<CHorDatumThreeTerm>>;

// Returns the one catalogue, built on the first call. The vector is const and lives until static
// destruction, so the raw pointers that FindByClassName and SelectDatums take from its unique_ptrs
// stay valid while the program runs. If a constructor throws, the static stays uninitialised and
// the next call starts over.
const Instances& BuiltIn()
{
    static const Instances datums = [] {
        Instances made;
        made.reserve(kRowCount);
        // Going through the table in order is what ties datums[i] to kRows[i]. Skipping or sorting
        // rows here would pair class names, sources and groups with the wrong datums.
        for (const SRow& row : kRows)
            made.push_back(std::make_unique<CHorDatumThreeTerm>(
                TextOf(row.code), TextOf(row.longName), TextOf(row.shortName), TextOf(row.region),
                TextOf(row.variant), row.da, row.dfE4, row.dX, row.sX, row.dY, row.sY, row.dZ, row.sZ,
                MakeExtent(row)));
        return made;
    }();
    return datums;
}

// The catalogue exists from module initialisation on, so the datums take
// the first identifiers in table order.
[[maybe_unused]] const bool s_builtAtLoad = (BuiltIn(), true);

// Both ends belong to the range. A NaN value fails, because comparisons with it are false.
bool InRange(double value, double low, double high)
{
    return value >= low && value <= high;
}

// Strips white space from both ends. With a text of nothing but white space, begin moves up to
// end, the second loop stops at once and the result is empty.
std::wstring Trim(const std::wstring& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::iswspace(static_cast<wint_t>(text[begin])))
        ++begin;
    while (end > begin && std::iswspace(static_cast<wint_t>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// The length test comes first and keeps the index within both texts in the loop. Characters are
// compared one wchar_t at a time through towlower, which follows the current C locale.
bool EqualsIgnoringCase(const std::wstring& a, const wchar_t* b)
{
    const std::wstring other(b);
    if (a.size() != other.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(other[i])))
            return false;
    return true;
}

} // namespace
} // namespace NHorDatumThreeTerm

// Accepts either the digit or the name of a source, in upper or lower case and with white space
// around it, so "2" and " stanag4294ed1 " both give STANAG4294. Other text, an empty one included,
// gives None, and SelectDatums then returns two empty lists.
EDatumSource ClassifyDatumSource(const std::wstring& text)
{
    const std::wstring source = NHorDatumThreeTerm::Trim(text);
    if (source == L"1" || NHorDatumThreeTerm::EqualsIgnoringCase(source, L"DMA8350.2"))
        return EDatumSource::DMA8350;
    if (source == L"2" || NHorDatumThreeTerm::EqualsIgnoringCase(source, L"STANAG4294Ed1"))
        return EDatumSource::STANAG4294;
    if (source == L"3" || NHorDatumThreeTerm::EqualsIgnoringCase(source, L"STANAG2211Ed5"))
        return EDatumSource::STANAG2211;
    return EDatumSource::None;
}

namespace NHorDatumThreeTerm {

// The area is the rectangle from 42.0 to 57.7 north and from 5.5 west to 17.5 east, less most of
// its north-western corner.
bool CExtentEUR_A::ContainsWGS84(const pvc::CGeoPoint& point) const
{
    double lat, lon;
    // ReadExtentDegrees has to come first: lat and lon hold no value before it succeeds, and the
    // short circuit keeps the range tests from reading them after a failure.
    if (!ReadExtentDegrees(point, lat, lon) || !InRange(lat, 42.0, 57.7) || !InRange(lon, -5.5, 17.5))
        return false;
    // North of 49.9 and west of 3.0 east, a point must lie on or below the slanted edge. At 1.0
    // east the edge is at 50.68, so 50.5 north is inside and 51.0 north is outside. Near 0.18 west
    // the edge has come down to 49.9, so nothing further west is left of this corner.
    if (lat > 49.9 && lon < 3.0)
        return lat < 52.0 && lon > -0.3 && lat <= 52.0 + kLineSlope * (lon - 3.0);
    return true;
}

// A plain rectangle without the cut corner. A local position at 51.0 north, 1.0 east passes here,
// although the WGS 84 test refuses the same numbers.
bool CExtentEUR_A::ContainsLocal(const pvc::CGeoPoint& point) const
{
    // The north bound lies inside the exact one: so it was published.
    double lat, lon;
    return ReadExtentDegrees(point, lat, lon) && InRange(lat, 41.9, 57.6) && InRange(lon, -5.6, 17.6);
}

bool CExtentNAR_4294::ContainsWGS84(const pvc::CGeoPoint& point) const
{
    double lat, lon;
    if (!ReadExtentDegrees(point, lat, lon) || !InRange(lat, 5.0, 84.0) || !InRange(lon, -170.0, -50.0))
        return false;
    // Takes out the block south of 40 north and west of 130 west, so 21 north, 157 west is
    // refused. Both comparisons are strict: a point at exactly 40.0 north or 130.0 west stays in.
    return !(lat < 40.0 && lon < -130.0);
}

// Each limit lies 0.1 degree outside the WGS 84 one, and the south-western block is not taken out
// here.
bool CExtentNAR_4294::ContainsLocal(const pvc::CGeoPoint& point) const
{
    double lat, lon;
    return ReadExtentDegrees(point, lat, lon) && InRange(lat, 4.9, 84.1) && InRange(lon, -170.1, -49.9);
}

size_t Count()
{
    return kRowCount;
}

// Valid indexes are 0 to 76. Beyond that, at() throws std::out_of_range, whereas ClassName,
// Sources and Group answer with an empty text, no bits and GroupNone.
const CHorDatumThreeTerm& Datum(size_t index)
{
    return *BuiltIn().at(index);
}

// The pointer refers to a string literal in either case, so it stays valid and must not be freed.
const wchar_t* ClassName(size_t index)
{
    return index < kRowCount ? kRows[index].className : L"";
}

unsigned Sources(size_t index)
{
    return index < kRowCount ? kRows[index].sources : 0u;
}

ERowGroup Group(size_t index)
{
    return index < kRowCount ? kRows[index].group : GroupNone;
}

// Searches the table from the start and compares with exact letter case: CARF_M is found, carf_m
// is not. An unknown name gives null, which the caller has to test for. The datum stays the
// property of the catalogue.
const CHorDatumThreeTerm* FindByClassName(const std::wstring& className)
{
    for (size_t i = 0; i < kRowCount; ++i)
        if (className == kRows[i].className)
            return BuiltIn()[i].get();
    return nullptr;
}

// Works from its arguments alone and reads no settings, so the same arguments give the same lists.
// Rows keep their table order within each list.
CSelection SelectDatums(EDatumSource source, bool voirolWith4294, bool sevenTermEUR, bool sevenTermOGB)
{
    // Stays zero for EDatumSource::None, and with no bits wanted the loop skips each row.
    unsigned wanted = 0;
    switch (source) {
    case EDatumSource::DMA8350: wanted = k8350; break;
    // CVOR carries k4294Voirol in place of k4294, so under STANAG4294 it appears only when
    // voirolWith4294 is set. The flag changes nothing for the other sources; under DMA8350, CVOR
    // comes in through its k8350 bit.
    case EDatumSource::STANAG4294: wanted = voirolWith4294 ? (k4294 | k4294Voirol) : k4294; break;
    case EDatumSource::STANAG2211: wanted = k2211; break;
    case EDatumSource::None: break;
    }
    // CEUT is the one row with GroupLowPriority, so the low-priority list holds ETRS89 or nothing.
    // The other selected rows go to main.
    CSelection selection;
    const Instances& datums = BuiltIn();
    for (size_t i = 0; i < kRowCount; ++i) {
        const SRow& row = kRows[i];
        if ((row.sources & wanted) == 0)
            continue;
        // Drops the three-term ED50 or OSGB36 rows when the matching seven-term flag is set. With
        // DMA8350 and both flags set, the fourteen CEUR rows and the three COGB rows are missing
        // from the result.
        if ((row.group == GroupEUR && sevenTermEUR) || (row.group == GroupOGB && sevenTermOGB))
            continue;
        (row.group == GroupLowPriority ? selection.lowPriority : selection.main).push_back(datums[i].get());
    }
    return selection;
}

// Reads the settings into plain values and passes them on. The block ends the life of the profile
// object before the selection starts.
CSelection ReadSettingsAndSelect()
{
    bool voirol = true;
    bool sevenTermEUR = false;
    bool sevenTermOGB = false;
    EDatumSource source = EDatumSource::None;
    {
        qvx::CProfilePrivate settings(DatumSettings::Section);
        // A text that ClassifyDatumSource does not know ends as None and is not replaced by the
        // default source here, so a typing error in the setting leaves both datum lists empty.
        source = ClassifyDatumSource(settings.GetString(DatumSettings::Source, DatumSettings::DefaultSource, true));
        voirol = settings.GetBool(DatumSettings::AllowVoirol, true, true);
        {
            // A second profile object on the same section writes the text of the accepted sources.
            // Its own block ends its life before settings is read again below.
            qvx::CProfilePrivate information(DatumSettings::Section);
            information.SetString(DatumSettings::AllowedSources, DatumSettings::AllowedSourcesText());
        }
        // Read in the order the rows meet them: the ED50 rows come first.
        sevenTermEUR = settings.GetBool(DatumSettings::SevenTermEUR, false, true);
        sevenTermOGB = settings.GetBool(DatumSettings::SevenTermOGB, false, true);
    }
    return SelectDatums(source, voirol, sevenTermEUR, sevenTermOGB);
}

// The first call does the work and later calls return the same object. A change to the settings
// after that has no effect until the program is started again.
const CSelection& RegisterDatums()
{
    // A function-local static: built under the language's one-time lock,
    // and when building throws the next call builds again from scratch.
    static const CSelection selection = ReadSettingsAndSelect();
    return selection;
}

// Replaces the contents of both lists. They are emptied before RegisterDatums runs, so if that
// throws, the caller is left with empty lists and not with old entries.
void GetDatums(HorDatumList& main, HorDatumList& lowPriority)
{
    main.clear();
    lowPriority.clear();
    const CSelection& selection = RegisterDatums();
    // A deleter that does nothing. The datums belong to the unique_ptrs in BuiltIn, so a real
    // delete would leave the catalogue with dangling pointers and destroy the same objects again
    // at exit.
    const auto keep = [](const CHorDatum*) {};
    for (const CHorDatum* datum : selection.main)
        main.emplace_back(datum, keep);
    for (const CHorDatum* datum : selection.lowPriority)
        lowPriority.emplace_back(datum, keep);
}

} // namespace NHorDatumThreeTerm
} // namespace dag
