/*
 * Keeps one process-wide list of datum identities, so that an identity is no more than an index
 * into it. The list starts with the unknown entry, the undetermined one and the built-in table,
 * and then only grows, which keeps an index valid for the life of the process. Lookups try a map
 * of codes with their sub-area letter, then a map of alternative names, and end at the unknown
 * identity. Methods ending in Locked expect the mutex held or the list still under construction.
 * Archives store codes and texts, because a registered entry can get another index in another run.
 */
#include <dag/HorizontalDatumIdentity.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/LocaleNumberFormat.h>
#include <qvx/ProfileString.h>

namespace dag {

namespace {

constexpr const wchar_t* kHorizontalDatumIdentitySource = L"HorizontalDatumIdentity.cpp";
// Handed on with the source name to the context scope and to the bad schema exception. As fixed
// constants they keep those reports the same when the code around them moves.
constexpr int kLineSerialize = 686;
constexpr int kLineBadSchema = 774;

// These values are stored in archives, so they must keep their numbers. Serialize writes 2, 3 and
// 4 and still reads 1, which carries no more than a code and a letter.
constexpr uint8_t kSchemaOld = 1;
constexpr uint8_t kSchemaRegistered = 2;
constexpr uint8_t kSchemaBuiltIn = 3;
constexpr uint8_t kSchemaUnknown = 4;

// One row of the built-in table. The code has three characters, or four when the last is a
// sub-area letter; alternative names form one comma-separated text; a null pointer means no text.
// Row order matters twice: it fixes the index of every entry, and if two rows give the same
// alternative name, the earlier row keeps it.
struct SRow {
    const wchar_t* code;
    const wchar_t* alternativeNames;
    const wchar_t* longDescription;
    const wchar_t* shortDescription;
    const wchar_t* region;
    const wchar_t* variant;
};

// The built-in identities 2 to 241, in this order. Where a row holds only a
// code and its two descriptions, the descriptions come from the public
// NGA/DMA TR 8350.2 datum tables when those tables list the code; a code
// they do not list is described by the code alone ("Datum ADS") rather than
// by a guessed name. Puerto Rico 1927 has a short name of its own (it once
// carried Qatar's by a copy slip).
constexpr SRow kRows[] = {
    {L"ABI", nullptr, L"Abidjan, Ivory Coast", L"Abidjan", nullptr, nullptr}, // 2
    {L"ACC", nullptr, L"Accra, Ghana", L"Accra", nullptr, nullptr}, // 3
    {L"ADI", nullptr, L"Adindan, Ethiopia, Sudan", L"Adindan", nullptr, nullptr}, // 4
    {L"ADS", nullptr, L"Datum ADS", L"ADS", nullptr, nullptr}, // 5
    {L"AFG", nullptr, L"Afgooye, Somalia", L"Afgooye", nullptr, nullptr}, // 6
    {L"AIN", nullptr, L"Ain el Abd 1970, Bahrain, Saudi Arabia", L"AinElAbd", nullptr, nullptr}, // 7
    {L"AMM", nullptr, L"Datum AMM", L"AMM", nullptr, nullptr}, // 8
    {L"ANG", nullptr, L"Datum ANG", L"ANG", nullptr, nullptr}, // 9
    {L"ANT", nullptr, L"Antigua Island Astro 1943", L"Antigua", nullptr, nullptr}, // 10
    {L"ANU", nullptr, L"Datum ANU", L"ANU", nullptr, nullptr}, // 11
    {L"ARFM", L"ARC1950,ARF", L"ARC 1950, Africa", L"ARC1950", L"Central Africa", L"Mean"}, // 12
    {L"ARS", L"ARC1960", L"ARC 1960, Africa (1960 adj)", L"ARC1960", L"Kenya, Tanzania", nullptr}, // 13
    {L"ASC", nullptr, L"Ascension Island 1958", L"Ascensn", nullptr, nullptr}, // 14
    {L"ASM", nullptr, L"Montserrat Island Astro 1958", L"Montsrat", nullptr, nullptr}, // 15
    {L"ASQ", nullptr, L"Astro Station 1952, Marcus Island", L"Marcus", nullptr, nullptr}, // 16
    {L"ASX", nullptr, L"Datum ASX", L"ASX", nullptr, nullptr}, // 17
    {L"ATB", nullptr, L"Datum ATB", L"ATB", nullptr, nullptr}, // 18
    {L"ATF", nullptr, L"Astro Beacon E 1945, Iwo Jima", L"BeaconE", nullptr, nullptr}, // 19
    {L"AUA", L"Australia1966", L"Australian Geodetic 1966", L"Aus1966", L"Australia, Tasmania", nullptr}, // 20
    {L"AUG", L"Australia1984", L"Australian Geodetic 1984", L"Aus1984", L"Australia, Tasmania", nullptr}, // 21
    {L"AUS", nullptr, L"Datum AUS", L"AUS", nullptr, nullptr}, // 22
    {L"BAT", nullptr, L"Djakarta (Batavia), Indonesia", L"Batavia", nullptr, nullptr}, // 23
    {L"BBE", nullptr, L"Datum BBE", L"BBE", nullptr, nullptr}, // 24
    {L"BEK", nullptr, L"Datum BEK", L"BEK", nullptr, nullptr}, // 25
    {L"BEQ", nullptr, L"Datum BEQ", L"BEQ", nullptr, nullptr}, // 26
    {L"BER", nullptr, L"Bermuda 1957", L"Bermuda", nullptr, nullptr}, // 27
    {L"BID", nullptr, L"Bissau, Guinea-Bissau", L"Bissau", nullptr, nullptr}, // 28
    {L"BOO", nullptr, L"Bogota Observatory, Colombia", L"Bogota", L"Columbia", nullptr}, // 29
    {L"BUR", nullptr, L"Bukit Rimpah, Indonesia", L"BukitRim", nullptr, nullptr}, // 30
    {L"CAC", nullptr, L"Cape Canaveral, Bahamas, Florida", L"CapeCan", nullptr, nullptr}, // 31
    {L"CAI", L"Inchauspe1969", L"Campo Inchauspe 1969", L"Inch1969", L"Argentina", nullptr}, // 32
    {L"CAJ", nullptr, L"Datum CAJ", L"CAJ", nullptr, nullptr}, // 33
    {L"CAO", nullptr, L"Canton Astro 1966, Phoenix Islands", L"Canton", nullptr, nullptr}, // 34
    {L"CAP", L"Cape", L"Cape Datum (South Africa)", L"Cape SA", L"South Africa", nullptr}, // 35
    {L"CAZ", nullptr, L"Camp Area Astro, Antarctica", L"CampArea", nullptr, nullptr}, // 36
    {L"CDF", nullptr, L"Datum CDF", L"CDF", nullptr, nullptr}, // 37
    {L"CGE", L"Carthage", L"Carthage (Tunisia)", L"Carthage", L"Tunisia", nullptr}, // 38
    {L"CGS", nullptr, L"China Geodetic System", L"China GS", L"China", nullptr}, // 39
    {L"CHI", L"Chatham1971", L"Chatham Island Astro 1971, NZ", L"Chat1971", L"Chatham Island", nullptr}, // 40
    {L"CHU", L"ChuaAstro", L"Chua Astro (Paraguay)", L"ChuaAst", L"Paraguay", nullptr}, // 41
    {L"COA", L"CorregoAlegre", L"Corrego Alegre (Brazil)", L"CorAleg", L"Brazil", nullptr}, // 42
    {L"COP", nullptr, L"Datum COP", L"COP", nullptr, nullptr}, // 43
    {L"CRA", nullptr, L"Datum CRA", L"CRA", nullptr, nullptr}, // 44
    {L"CZX", nullptr, L"Datum CZX", L"CZX", nullptr, nullptr}, // 45
    {L"DAK", nullptr, L"Datum DAK", L"DAK", nullptr, nullptr}, // 46
    {L"DCL", nullptr, L"Datum DCL", L"DCL", nullptr, nullptr}, // 47
    {L"DJA", nullptr, L"Datum DJA", L"DJA", nullptr, nullptr}, // 48
    {L"DOB", nullptr, L"GUX 1 Astro, Guadalcanal", L"GUX1", nullptr, nullptr}, // 49
    {L"DOM", nullptr, L"Datum DOM", L"DOM", nullptr, nullptr}, // 50
    {L"EAS", nullptr, L"Easter Island 1967", L"Easter", nullptr, nullptr}, // 51
    {L"EGT", nullptr, L"Datum EGT", L"EGT", nullptr, nullptr}, // 52
    {L"EGY", nullptr, L"Datum EGY", L"EGY", nullptr, nullptr}, // 53
    {L"ENW", nullptr, L"Wake-Eniwetok 1960, Marshall Islands", L"WakeEniw", nullptr, nullptr}, // 54
    {L"EUR", L"ED50", L"European 1950", L"ED50", L"Europe", nullptr}, // 55
    {L"EURA", nullptr, L"European 1950", L"ED50", L"NW Europe", L"NW"}, // 56
    {L"EURB", nullptr, L"European 1950", L"ED50", L"Greece", L"Greece"}, // 57
    {L"EURC", nullptr, L"European 1950", L"ED50", L"Norway, Finland", L"N,FIN"}, // 58
    {L"EURD", nullptr, L"European 1950", L"ED50", L"Portugal, Spain", L"P,E"}, // 59
    {L"EURE", nullptr, L"European 1950", L"ED50", L"Cyprus", L"Cyprus"}, // 60
    {L"EURF", nullptr, L"European 1950", L"ED50", L"Egypt", L"Egypt"}, // 61
    {L"EURG", nullptr, L"European 1950", L"ED50", L"UK", L"UK"}, // 62
    {L"EURK", nullptr, L"European 1950", L"ED50", L"UK, Ireland", L"UK,IRL"}, // 63
    {L"EURH", nullptr, L"European 1950", L"ED50", L"Iran", L"Iran"}, // 64
    {L"EURI", nullptr, L"European 1950", L"ED50", L"Sardinia", L"Sardinia"}, // 65
    {L"EURJ", nullptr, L"European 1950", L"ED50", L"Sicily", L"Sicily"}, // 66
    {L"EURL", nullptr, L"European 1950", L"ED50", L"Malta", L"Malta"}, // 67
    {L"EURM", nullptr, L"European 1950", L"ED50", L"Western Europe", L"Mean"}, // 68
    {L"EURT", nullptr, L"European 1950", L"ED50", L"Tunisia", L"Tunisia"}, // 69
    {L"EUS", L"ED79", L"European 1979", L"ED79", L"Western Europe", nullptr}, // 70
    {L"EUT", L"ETRS89,ED89", L"European 1989", L"ETRS89", L"Western Europe", nullptr}, // 71
    {L"FAH", L"Oman", L"Fahud, Oman", L"Oman", L"Oman", nullptr}, // 72
    {L"FIN", nullptr, L"Datum FIN", L"FIN", nullptr, nullptr}, // 73
    {L"FJD", nullptr, L"Datum FJD", L"FJD", nullptr, nullptr}, // 74
    {L"FJI", nullptr, L"Datum FJI", L"FJI", nullptr, nullptr}, // 75
    {L"FLO", nullptr, L"Observatorio Meteorologico 1939, Azores", L"Obs1939", nullptr, nullptr}, // 76
    {L"FOT", nullptr, L"Fort Thomas 1955, Nevis, St Kitts", L"FtThomas", nullptr, nullptr}, // 77
    {L"FTO", nullptr, L"Datum FTO", L"FTO", nullptr, nullptr}, // 78
    {L"GAA", nullptr, L"Gandajika Base 1970, Addu Atoll", L"Ganda", L"Republic of Maldives", nullptr}, // 79
    {L"GCA", nullptr, L"Datum GCA", L"GCA", nullptr, nullptr}, // 80
    {L"GDA", nullptr, L"Datum GDA", L"GDA", nullptr, nullptr}, // 81
    {L"GEN", nullptr, L"Datum GEN", L"GEN", nullptr, nullptr}, // 82
    {L"GEO", L"Geodetic1949", L"Geodetic Datum 1949 (New Zealand)", L"Geo1949", L"New Zealand", nullptr}, // 83
    {L"GIZ", nullptr, L"DOS 1968, Gizo Island", L"DOS1968", nullptr, nullptr}, // 84
    {L"GOE", nullptr, L"Datum GOE", L"GOE", nullptr, nullptr}, // 85
    {L"GRA", nullptr, L"Graciosa Base SW 1948, Azores", L"Graciosa", nullptr, nullptr}, // 86
    {L"GSE", nullptr, L"Gunung Segara, Indonesia", L"GSegara", nullptr, nullptr}, // 87
    {L"GTA", nullptr, L"Datum GTA", L"GTA", nullptr, nullptr}, // 88
    {L"GUA", nullptr, L"Guam 1963", L"Guam1963", nullptr, nullptr}, // 89
    {L"HEL", nullptr, L"Datum HEL", L"HEL", nullptr, nullptr}, // 90
    {L"HER", nullptr, L"Hermannskogel, former Yugoslavia", L"Hermanns", nullptr, nullptr}, // 91
    {L"HIT", nullptr, L"Provisional South Chilean 1963 (Hito XVIII)", L"Hito18", nullptr, nullptr}, // 92
    {L"HIU", nullptr, L"Datum HIU", L"HIU", nullptr, nullptr}, // 93
    {L"HJO", L"Hjorsey1955", L"Hjorsey 1955 (Iceland)", L"Hjor1955", L"Iceland", nullptr}, // 94
    {L"HKD", nullptr, L"Hong Kong 1963", L"HK1963", nullptr, nullptr}, // 95
    {L"HKE", nullptr, L"Datum HKE", L"HKE", nullptr, nullptr}, // 96
    {L"HTN", nullptr, L"Hu-Tzu-Shan, Taiwan", L"HuTzuShn", nullptr, nullptr}, // 97
    {L"IGB", nullptr, L"Datum IGB", L"IGB", nullptr, nullptr}, // 98
    {L"IGD", nullptr, L"Datum IGD", L"IGD", nullptr, nullptr}, // 99
    {L"IGN", nullptr, L"Datum IGN", L"IGN", nullptr, nullptr}, // 100
    {L"IGP", nullptr, L"IGN 1951-54 French Polynesia", L"F Poly", L"French Polynesia", nullptr}, // 101
    {L"IND", nullptr, L"Indian (Survey of India)", L"Indian", L"Bangladesh, India, Nepal", nullptr}, // 102
    {L"INH", nullptr, L"Indian 1975, Thailand", L"Indian", L"Thailand", nullptr}, // 103
    {L"INS", nullptr, L"Datum INS", L"INS", nullptr, nullptr}, // 104
    {L"INDB", nullptr, L"Indian", L"Indian", L"Bangladesh", L"Bangladesh"}, // 105
    {L"INDI", nullptr, L"Indian", L"Indian", L"India, Nepal", L"Ind,Npl"}, // 106
    {L"INF", nullptr, L"Indian 1954", L"Ind1954", L"Thailand, Vietnam", nullptr}, // 107
    {L"INFA", nullptr, L"Indian 1954", L"Ind1954", L"Thailand", L"Thai"}, // 108
    {L"INGA", nullptr, L"Indian 1960", L"Ind1960", L"Vietnam", L"Viet"}, // 109
    {L"INGB", nullptr, L"Indian 1960", L"Ind1960", L"Vietnam - Con Son Island", L"ConSon"}, // 110
    {L"INHA", L"INH", L"Indian 1975, Thailand", L"Ind1975", L"Thailand", L"Thai"}, // 111
    {L"IRL", L"Ireland", L"Ireland 1965", L"Ireland", L"Ireland", nullptr}, // 112
    {L"IST", nullptr, L"ISTS 073 Astro 1969, Diego Garcia", L"ISTS073", nullptr, nullptr}, // 113
    {L"ITA", nullptr, L"Datum ITA", L"ITA", nullptr, nullptr}, // 114
    {L"JEU", nullptr, L"Datum JEU", L"JEU", nullptr, nullptr}, // 115
    {L"JOH", nullptr, L"Johnston Island 1961", L"Johnston", nullptr, nullptr}, // 116
    {L"KAN", nullptr, L"Kandawala, Sri Lanka", L"Kandawla", nullptr, nullptr}, // 117
    {L"KEA", L"Kertau1948", L"Revised Kertau 1948", L"Kert1948", L"West Malaysia, Singapore", nullptr}, // 118
    {L"KEG", nullptr, L"Kerguelen Island 1949", L"Kergueln", nullptr, nullptr}, // 119
    {L"KUS", nullptr, L"Kusaie Astro 1951, Caroline Islands", L"Kusaie", nullptr, nullptr}, // 120
    {L"LAP", nullptr, L"Datum LAP", L"LAP", nullptr, nullptr}, // 121
    {L"LAT", nullptr, L"Datum LAT", L"LAT", nullptr, nullptr}, // 122
    {L"LCA", nullptr, L"Datum LCA", L"LCA", nullptr, nullptr}, // 123
    {L"LEH", nullptr, L"Leigon, Ghana", L"Leigon", nullptr, nullptr}, // 124
    {L"LIB", L"Liberia1964", L"Liberia 1964 (Roberts Field)", L"Lib1964", L"Liberia", nullptr}, // 125
    {L"LIS", nullptr, L"Datum LIS", L"LIS", nullptr, nullptr}, // 126
    {L"LOB", nullptr, L"Datum LOB", L"LOB", nullptr, nullptr}, // 127
    {L"LUZ", L"Luzon", L"Luzon (1911), Philippines", L"Luzon11", nullptr, nullptr}, // 128
    {L"LUZA", nullptr, L"Luzon", L"Luzon", L"Philippines - except Mindanao Island", L"Philippines"}, // 129
    {L"LUZB", nullptr, L"Luzon", L"Luzon", L"Philippines - Mindanao Island", L"Mindanao"}, // 130
    {L"MAS", L"Massawa", L"Massoua (Eritrea)", L"Massawa", L"Eritrea (Ethiopia)", nullptr}, // 131
    {L"MDD", nullptr, L"Datum MDD", L"MDD", nullptr, nullptr}, // 132
    {L"MDT", nullptr, L"Datum MDT", L"MDT", nullptr, nullptr}, // 133
    {L"MER", L"Merchich", L"Merchich (Morocco)", L"Merchich", L"Morocco", nullptr}, // 134
    {L"MET", nullptr, L"Datum MET", L"MET", nullptr, nullptr}, // 135
    {L"MID", nullptr, L"Midway Astro 1961", L"Midway", nullptr, nullptr}, // 136
    {L"MIN", nullptr, L"Minna (Nigeria)", L"Minna", nullptr, nullptr}, // 137
    {L"MINB", L"Minna,MIN", L"Minna (Nigeria)", L"Minna", L"Nigeria", L"Nigeria"}, // 138
    {L"MOB", nullptr, L"Datum MOB", L"MOB", nullptr, nullptr}, // 139
    {L"MOD", nullptr, L"Rome 1940, Sardinia", L"Rome1940", nullptr, nullptr}, // 140
    {L"MOG", nullptr, L"Datum MOG", L"MOG", nullptr, nullptr}, // 141
    {L"MOZ", nullptr, L"Datum MOZ", L"MOZ", nullptr, nullptr}, // 142
    {L"MVS", nullptr, L"Viti Levu 1916, Fiji", L"VitiLevu", nullptr, nullptr}, // 143
    {L"NAG", nullptr, L"Datum NAG", L"NAG", nullptr, nullptr}, // 144
    {L"NAHC", L"Nahrwan,NAH", L"Nahrwan", L"Nahrwan", L"Saudi Arabia", L"Saudi"}, // 145
    {L"NAN", nullptr, L"Datum NAN", L"NAN", nullptr, nullptr}, // 146
    {L"NAP", nullptr, L"Naparima BWI, Trinidad and Tobago", L"Naparima", nullptr, nullptr}, // 147
    {L"NAR", L"NAD83", L"North American Datum 1983", L"NAD83", L"North America", nullptr}, // 148
    {L"NARA", nullptr, L"North American Datum 1983", L"NAD83", L"Alaska", L"Alaska"}, // 149
    {L"NARB", nullptr, L"North American Datum 1983", L"NAD83", L"Canada", L"Canada"}, // 150
    {L"NARC", nullptr, L"North American Datum 1983", L"NAD83", L"North America (CONUS)", L"CONUS"}, // 151
    {L"NARD", nullptr, L"North American Datum 1983", L"NAD83", L"Mexico, Central America", L"Mex,CAmer"}, // 152
    {L"NARE", nullptr, L"North American Datum 1983", L"NAD83", L"Aleutian Islands", L"Aleutian Is"}, // 153
    {L"NARH", nullptr, L"North American Datum 1983", L"NAD83", L"Hawaii ", L"Hawaii "}, // 154
    {L"NAS", nullptr, L"North American Datum 1927", L"NAD27", nullptr, nullptr}, // 155
    {L"NASA", nullptr, L"North American Datum 1927", L"NAD27", L"Eastern United States", L"E USA"}, // 156
    {L"NASB", nullptr, L"North American Datum 1927", L"NAD27", L"Western United States", L"W USA"}, // 157
    {L"NASC", L"NAD27", L"North American Datum 1927", L"NAD27", L"North America (CONUS)", L"CONUS"}, // 158
    {L"NASD", nullptr, L"North American Datum 1927", L"NAD27", L"Alaska", L"Alaska"}, // 159
    {L"NASE", nullptr, L"North American Datum 1927", L"NAD27", L"Canada inc. Newfoundland", L"Canada"}, // 160
    {L"NASF", nullptr, L"North American Datum 1927", L"NAD27", L"Alberta and British Columbia", L"Alberta,BC"}, // 161
    {L"NASG", nullptr, L"North American Datum 1927", L"NAD27", L"Eastern Canada (Newfoundland, New Brunswich, Nova Scotia and Quebec)", L"E Canada"}, // 162
    {L"NASH", nullptr, L"North American Datum 1927", L"NAD27", L"Manitoba and Ontario", L"W Canada"}, // 163
    {L"NASI", nullptr, L"North American Datum 1927", L"NAD27", L"Northwest Territories & Saskatchewan", L"NW Canada"}, // 164
    {L"NASJ", nullptr, L"North American Datum 1927", L"NAD27", L"Yukon", L"Yukon"}, // 165
    {L"NASL", nullptr, L"North American Datum 1927", L"NAD27", L"Central America, Mexico", L"CAmerica"}, // 166
    {L"NASN", nullptr, L"North American Datum 1927", L"NAD27", L"Central America", L"CAmerica"}, // 167
    {L"NASO", nullptr, L"North American Datum 1927", L"NAD27", L"Canal Zone", L"CanalZone"}, // 168
    {L"NASP", nullptr, L"North American Datum 1927", L"NAD27", L"Caribbean", L"Caribbean"}, // 169
    {L"NAST", nullptr, L"North American Datum 1927", L"NAD27", L"Cuba", L"Cuba"}, // 170
    {L"NASV", nullptr, L"North American Datum 1927", L"NAD27", L"Aleutian Islands -East of 180°W", L"AleutianE"}, // 171
    {L"NASW", nullptr, L"North American Datum 1927", L"NAD27", L"Aleutian Islands -West of 180°W", L"AleutianW"}, // 172
    {L"NUM", nullptr, L"Datum NUM", L"NUM", nullptr, nullptr}, // 173
    {L"OEG", L"OldEgypt", L"Old Egyptian 1907", L"OldEgypt", L"Egypt", nullptr}, // 174
    {L"OGB", nullptr, L"Ordnance Survey of GB 1936", L"OSGB36", L"UK", nullptr}, // 175
    {L"OGBA", nullptr, L"Ordnance Survey of GB 1936", L"OSGB36", L"England", L"Eng"}, // 176
    {L"OGBC", nullptr, L"Ordnance Survey of GB 1936", L"OSGB36", L"Scotland, Shetland Islands", L"Scot"}, // 177
    {L"OGBM", L"OSGB36", L"Ordnance Survey of GB 1936", L"OSGB36", L"Great Britain", L"Mean"}, // 178
    {L"OGC", nullptr, L"Datum OGC", L"OGC", nullptr, nullptr}, // 179
    {L"OGD", nullptr, L"Datum OGD", L"OGD", nullptr, nullptr}, // 180
    {L"OHAM", L"OldHawiian,OHA", L"Old Hawiian", L"OldHawi", L"Hawaii, Kauai, Maui, Oahu", L"Mean"}, // 181
    {L"OHA", nullptr, L"Old Hawiian", L"OldHawi", nullptr, nullptr}, // 182
    {L"OSI", nullptr, L"Datum OSI", L"OSI", nullptr, nullptr}, // 183
    {L"OSL", nullptr, L"Datum OSL", L"OSL", nullptr, nullptr}, // 184
    {L"OSN", nullptr, L"Datum OSN", L"OSN", nullptr, nullptr}, // 185
    {L"PAC", nullptr, L"Datum PAC", L"PAC", nullptr, nullptr}, // 186
    {L"PED", nullptr, L"Datum PED", L"PED", nullptr, nullptr}, // 187
    {L"PHA", nullptr, L"Ayabelle Lighthouse, Djibouti", L"Ayabelle", nullptr, nullptr}, // 188
    {L"PIT", L"Pitcairn67", L"Pitcairn Astro 1967", L"Pit67", L"Pitcairn Island", nullptr}, // 189
    {L"PLN", nullptr, L"Pico de las Nieves, Canary Islands", L"PicoNiev", nullptr, nullptr}, // 190
    {L"POE", nullptr, L"Datum POE", L"POE", nullptr, nullptr}, // 191
    {L"POS", nullptr, L"Porto Santo 1936, Madeira", L"PSanto36", nullptr, nullptr}, // 192
    {L"POT", nullptr, L"Datum POT", L"POT", nullptr, nullptr}, // 193
    {L"PRI", nullptr, L"Datum PRI", L"PRI", nullptr, nullptr}, // 194
    {L"PRP", nullptr, L"Provisional South American 1956", L"PSAD56", nullptr, nullptr}, // 195
    {L"PUK", nullptr, L"Pulkovo 1942 System", L"Pulkovo", L"Russia", nullptr}, // 196
    {L"PUR", nullptr, L"Puerto Rico 1927, Puerto Rico", L"PRico27", nullptr, nullptr}, // 197
    {L"QAT", L"Qatar", L"Qatar National", L"Qatar", L"Qatar", nullptr}, // 198
    {L"QUO", L"Qornoq", L"Qornoq (S. Greenland)", L"Qornoq", L"South Greenland", nullptr}, // 199
    {L"REU", nullptr, L"Reunion, Mascarene Islands", L"Reunion", nullptr, nullptr}, // 200
    {L"REY", nullptr, L"Datum REY", L"REY", nullptr, nullptr}, // 201
    {L"SAG", nullptr, L"Datum SAG", L"SAG", nullptr, nullptr}, // 202
    {L"SANM", L"S.America69,SAN", L"South American 1969", L"SAmer69", L"South America", L"Mean"}, // 203
    {L"SAN", nullptr, L"South American 1969", L"SAmer69", L"South America", nullptr}, // 204
    {L"SAO", nullptr, L"Sao Braz, Azores", L"SaoBraz", nullptr, nullptr}, // 205
    {L"SAP", nullptr, L"Sapper Hill 1943, East Falkland", L"Sapper", nullptr, nullptr}, // 206
    {L"SCK", L"Schwarzeck", L"Schwarzeck (Namibia)", L"Schwarz", L"Namibia", nullptr}, // 207
    {L"SEG", nullptr, L"Datum SEG", L"SEG", nullptr, nullptr}, // 208
    {L"SEI", nullptr, L"Datum SEI", L"SEI", nullptr, nullptr}, // 209
    {L"SFO", nullptr, L"Datum SFO", L"SFO", nullptr, nullptr}, // 210
    {L"SGA", nullptr, L"Datum SGA", L"SGA", nullptr, nullptr}, // 211
    {L"SGM", nullptr, L"Selvagem Grande, Salvage Islands", L"Selvagem", nullptr, nullptr}, // 212
    {L"SHO", nullptr, L"Datum SHO", L"SHO", nullptr, nullptr}, // 213
    {L"SIL", nullptr, L"Datum SIL", L"SIL", nullptr, nullptr}, // 214
    {L"SIR", nullptr, L"Datum SIR", L"SIR", nullptr, nullptr}, // 215
    {L"SMG", nullptr, L"Datum SMG", L"SMG", nullptr, nullptr}, // 216
    {L"SOA", nullptr, L"South Asia, Singapore", L"SouthAsi", nullptr, nullptr}, // 217
    {L"SOO", nullptr, L"Datum SOO", L"SOO", nullptr, nullptr}, // 218
    {L"STO", nullptr, L"Datum STO", L"STO", nullptr, nullptr}, // 219
    {L"SWA", nullptr, L"Datum SWA", L"SWA", nullptr, nullptr}, // 220
    {L"TAN", nullptr, L"Tananarive Observatory 1925, Madagascar", L"Tananarv", nullptr, nullptr}, // 221
    {L"TEC", nullptr, L"Datum TEC", L"TEC", nullptr, nullptr}, // 222
    {L"TIL", L"Timbalai48", L"Timbalai 1948 Sabah", L"Timb48", L"Sabah", nullptr}, // 223
    {L"TIV", nullptr, L"Timbalai 1948 Sarawak/Brunei", L"Timb48", L"Sarawak/Brunei", nullptr}, // 224
    {L"TOK", nullptr, L"Datum TOK", L"TOK", nullptr, nullptr}, // 225
    {L"TOY", nullptr, L"Tokyo", L"Tokyo", nullptr, nullptr}, // 226
    {L"TOYM", L"Tokyo", L"Tokyo", L"Tokyo", L"Japan, Okinawa, South Korea", L"Mean"}, // 227
    {L"VAR", nullptr, L"Datum VAR", L"VAR", nullptr, nullptr}, // 228
    {L"VID", nullptr, L"Datum VID", L"VID", nullptr, nullptr}, // 229
    {L"VIN", nullptr, L"Datum VIN", L"VIN", nullptr, nullptr}, // 230
    {L"VLE", nullptr, L"Datum VLE", L"VLE", nullptr, nullptr}, // 231
    {L"VOA", nullptr, L"Datum VOA", L"VOA", nullptr, nullptr}, // 232
    {L"VOR", L"Voirol", L"Voirol 1960", L"Voirol", L"N Algeria, Tunisia", nullptr}, // 233
    {L"WAK", nullptr, L"Wake Island Astro 1952", L"Wake", nullptr, nullptr}, // 234
    {L"WGC", L"WGS72", L"World Geodetic System 1972", L"WGS72", L"Whole World", nullptr}, // 235
    {L"WGE", L"WGD,WGS84", L"World Geodetic System 1984", L"WGS84", L"Whole World", nullptr}, // 236
    {L"XXX", nullptr, L"UK and Ireland Mean", L"UK&Irlnd", nullptr, nullptr}, // 237
    {L"YAC", nullptr, L"Yacare, Uruguay", L"Yacare", nullptr, nullptr}, // 238
    {L"YED", nullptr, L"Datum YED", L"YED", nullptr, nullptr}, // 239
    {L"YYY", nullptr, L"UK and Ireland Mean", L"UK&Irlnd", nullptr, nullptr}, // 240
    {L"ZAN", L"Zanderij", L"Zanderij (Suriname)", L"Zanderij", L"Suriname", nullptr}, // 241
};

// Indexes 0 and 1 go to the entries the constructor adds itself, so 240 rows make up a
// BuiltInCount of 242. The check sees only the number of rows: a repeated code would pass here,
// yet AddLocked would merge it into the earlier entry and every later row would move down by one
// index.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == CHorDatumID::BuiltInCount - 2);

// Forms the key of m_codeMap. A blank letter stands for no sub-area and adds nothing, so "ARF"
// with M and "ARFM" with a blank both give "ARFM".
std::wstring Key(const std::wstring& code, wchar_t letter)
{
    return letter == L' ' ? code : code + letter;
}

// A std::wstring must not be built from a null pointer, and many rows have null texts.
std::wstring TextOf(const wchar_t* text)
{
    return text ? std::wstring(text) : std::wstring();
}

// A function-local static exists as soon as the list's constructor asks for it, even while other
// static objects are still starting up. It serves as entry 0 and as the answer of GetEntry for an
// index outside the list.
const CHorDatumID::CEntry& UnknownEntry()
{
    static const CHorDatumID::CEntry entry{L"UNK", L' ', {}, L"Unknown Horizontal Datum", L"Unknown", L"", L""};
    return entry;
}

} // namespace

// ---------------------------------------------------------------------------
// The description list

CHorDatumID::CDescriptionList::CDescriptionList()
{
    // No lock is taken here, since no other thread can reach the list before its constructor ends.
    // Reserving room for all built-in entries at once spares moving them while the rows are
    // loaded.
    m_entries.reserve(BuiltInCount);
    // The unknown entry must come first, at index 0, as Serialize treats that index as unknown. It
    // goes in through AppendLocked and so has no key in m_codeMap: looking up "UNK" ends at the
    // unknown identity unless some entry has it as an alternative name.
    AppendLocked(UnknownEntry());
    AddLocked(CEntry{L"UND", L' ', {}, L"Undetermined Horizontal Datum", L"Undetermined", L"", L""});
    for (const SRow& row : kRows)
        AddRow(row.code, row.alternativeNames, row.longDescription, row.shortDescription, row.region, row.variant);
    // Everything added later gets an index from this count upwards. Serialize uses that border to
    // tell entries it can store by code alone from those whose texts must go along.
    m_builtInCount = static_cast<int32_t>(m_entries.size());
}

// Turns a table row into an entry and hands it to Add, which takes the lock itself; a method
// already holding the mutex uses AddLocked instead. Row 12, "ARFM" with "ARC1950,ARF", becomes
// code ARF, letter M and two alternative names.
CHorDatumID CHorDatumID::CDescriptionList::AddRow(const wchar_t* code, const wchar_t* alternativeNames,
                                                  const wchar_t* longDescription, const wchar_t* shortDescription,
                                                  const wchar_t* region, const wchar_t* variant)
{
    CEntry entry;
    entry.code = TextOf(code);
    qvx::CProfileString names(TextOf(alternativeNames));
    std::wstring name;
    while (names.ParseItemEscaped(name))
        entry.alternativeNames.push_back(name);
    entry.longDescription = TextOf(longDescription);
    entry.shortDescription = TextOf(shortDescription);
    entry.region = TextOf(region);
    entry.variant = TextOf(variant);
    // A three-character code keeps the letter CEntry starts with, which has to be a blank for Key
    // to give the bare code.
    if (entry.code.size() == 4) {
        entry.subAreaLetter = entry.code[3];
        entry.code.resize(3);
    }
    return Add(entry);
}

CHorDatumID CHorDatumID::CDescriptionList::Add(const CEntry& entry)
{
    std::lock_guard lock(m_mutex);
    return AddLocked(entry);
}

CHorDatumID CHorDatumID::CDescriptionList::Append(const CEntry& entry)
{
    std::lock_guard lock(m_mutex);
    return AppendLocked(entry);
}

void CHorDatumID::CDescriptionList::MergeAlternativeNames(CHorDatumID id, const std::vector<std::wstring>& names)
{
    std::lock_guard lock(m_mutex);
    MergeLocked(id.GetIndex(), names);
}

// Adds an entry or finds the one with the same code and letter. A code that does not have three
// characters is refused with the default identity, which RegisterEntry reports as false. The
// result does not tell the caller whether the entry is new.
CHorDatumID CHorDatumID::CDescriptionList::AddLocked(const CEntry& entry)
{
    if (entry.code.size() != 3)
        return CHorDatumID();
    // UNK marks an entry without a code of its own. Many of these may exist, so each is appended
    // without a key and can be found only by its alternative names. UNK with a letter is refused.
    if (entry.code == L"UNK")
        return entry.subAreaLetter == L' ' ? AppendLocked(entry) : CHorDatumID();
    const std::wstring key = Key(entry.code, entry.subAreaLetter);
    // For a known key only the alternative names are merged: the descriptions, region and variant
    // of the first entry stay. Adding code EUR with letter A again, but with another region, still
    // returns index 56 with the region "NW Europe".
    if (const auto found = m_codeMap.find(key); found != m_codeMap.end()) {
        MergeLocked(found->second, entry.alternativeNames);
        return CHorDatumID(found->second);
    }
    // The new index is the present size, so the key already names the place that push_back fills
    // next. Both steps happen under one lock, so Find cannot meet a key whose entry is not there
    // yet.
    const auto id = static_cast<int32_t>(m_entries.size());
    m_codeMap.emplace(key, id);
    CEntry copy = entry;
    // The names are cleared from the copy and come back through MergeLocked, which takes only
    // those still free. An entry thus lists just the names that m_aliasMap leads to it.
    copy.alternativeNames.clear();
    m_entries.push_back(std::move(copy));
    // Must follow push_back: MergeLocked ignores an index that is not in the list yet, and the
    // names would be lost.
    MergeLocked(id, entry.alternativeNames);
    return CHorDatumID(id);
}

// Adds without looking for an equal entry and without a key in m_codeMap, so the same entry given
// twice gets two indexes. The code is not checked, and Find reaches the entry only through an
// alternative name.
CHorDatumID CHorDatumID::CDescriptionList::AppendLocked(const CEntry& entry)
{
    const auto id = static_cast<int32_t>(m_entries.size());
    CEntry copy = entry;
    copy.alternativeNames.clear();
    m_entries.push_back(std::move(copy));
    MergeLocked(id, entry.alternativeNames);
    return CHorDatumID(id);
}

void CHorDatumID::CDescriptionList::MergeLocked(int32_t id, const std::vector<std::wstring>& names)
{
    if (id < 0 || static_cast<size_t>(id) >= m_entries.size())
        return;
    for (const std::wstring& name : names) {
        // The first entry to claim a name keeps it. NAD27 belongs to index 158, so merging it into
        // 155 changes neither the map nor the entry. For the same reason, merging the same names
        // twice adds no duplicates.
        if (m_aliasMap.emplace(name, id).second)
            m_entries[static_cast<size_t>(id)].alternativeNames.push_back(name);
    }
}

// Takes in a registered entry read from an archive. One with a code is matched by that code in
// AddLocked, but AddLocked would append an unnamed one at every reading. Unnamed entries are
// therefore matched by their four texts, so loading the same record twice gives the same index
// twice. Alternative names are not part of the match; they are merged into the entry found.
CHorDatumID CHorDatumID::CDescriptionList::AddFromArchive(const CEntry& entry)
{
    std::lock_guard lock(m_mutex);
    if (entry.code != L"UNK" || entry.subAreaLetter != L' ')
        return AddLocked(entry);
    // Texts joined with a separator no text of an entry holds.
    std::wstring key = entry.longDescription;
    for (const std::wstring* text : {&entry.shortDescription, &entry.region, &entry.variant})
        key += L'\x1F' + *text;
    if (const auto found = m_archivedUnnamed.find(key); found != m_archivedUnnamed.end()) {
        MergeLocked(found->second, entry.alternativeNames);
        return CHorDatumID(found->second);
    }
    const CHorDatumID id = AppendLocked(entry);
    m_archivedUnnamed.emplace(std::move(key), id.GetIndex());
    return id;
}

// Tries code and letter first, then the name as an alternative name, whatever the letter. In the
// built-in list "MIN" with a blank gives 137 by its code, although it is also an alternative name
// of 138; "ARF" with a blank has no code entry and gives 12 by its alternative name; "EUR" with Z
// matches neither and gives the unknown identity.
CHorDatumID CHorDatumID::CDescriptionList::Find(const std::wstring& name, wchar_t letter) const
{
    std::lock_guard lock(m_mutex);
    if (const auto found = m_codeMap.find(Key(name, letter)); found != m_codeMap.end())
        return CHorDatumID(found->second);
    if (const auto found = m_aliasMap.find(name); found != m_aliasMap.end())
        return CHorDatumID(found->second);
    return CHorDatumID();
}

// Returns a copy, since a reference into m_entries could dangle once another thread adds an entry
// and the vector grows. A negative or too large index yields the unknown entry instead of a
// failure.
CHorDatumID::CEntry CHorDatumID::CDescriptionList::GetEntry(CHorDatumID id) const
{
    std::lock_guard lock(m_mutex);
    const int32_t index = id.GetIndex();
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size())
        return UnknownEntry();
    return m_entries[static_cast<size_t>(index)];
}

size_t CHorDatumID::CDescriptionList::GetSize() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

int32_t CHorDatumID::CDescriptionList::GetBuiltInCount() const
{
    std::lock_guard lock(m_mutex);
    return m_builtInCount;
}

// ---------------------------------------------------------------------------
// Identities

CHorDatumID::CDescriptionList& CHorDatumID::DescriptionList()
{
    // Built at first use, with the thread-safe initialisation C++ gives local statics, so static
    // objects in other source files can already look up identities. The list's constructor must
    // not come back through this function, as re-entering the initialisation is undefined; it
    // calls its own methods instead.
    static CDescriptionList list;
    return list;
}

// An entry without a code is registered as UNK and gets a new index each time. True also comes
// back when the code was known already and only its alternative names were taken over. False means
// that a code did not have three characters or that UNK came with a sub-area letter.
bool CHorDatumID::RegisterEntry(const CEntry& entry)
{
    if (entry.code.empty()) {
        CEntry copy = entry;
        copy.code = L"UNK";
        return !DescriptionList().Add(copy).IsUnknown();
    }
    return !DescriptionList().Add(entry).IsUnknown();
}

// The lookup runs once and its result is kept, which works because entries neither move nor
// disappear. WGE is a built-in code, at index 236.
CHorDatumID CHorDatumID::WGS84()
{
    static const CHorDatumID id = FindHorDatumIdentity(L"WGE", L' ');
    return id;
}

// Each of these six accessors takes the lock and copies the whole entry to return one field. For
// several fields of one identity a single GetEntry is cheaper, as in Serialize.
std::wstring CHorDatumID::Code() const { return DescriptionList().GetEntry(*this).code; }
wchar_t CHorDatumID::SubAreaLetter() const { return DescriptionList().GetEntry(*this).subAreaLetter; }
std::wstring CHorDatumID::LongDescription() const { return DescriptionList().GetEntry(*this).longDescription; }
std::wstring CHorDatumID::ShortDescription() const { return DescriptionList().GetEntry(*this).shortDescription; }
std::wstring CHorDatumID::Region() const { return DescriptionList().GetEntry(*this).region; }
std::wstring CHorDatumID::Variant() const { return DescriptionList().GetEntry(*this).variant; }

// Stores or loads an identity without its index. The record begins with the schema byte, followed
// by code, letter and a zero byte; a registered entry adds its names and texts. Built-in index 12
// is stored as 3, "ARF", 77 for the letter M, and 0. Loading must read the same fields in the same
// order, or the rest of the archive is out of step.
void CHorDatumID::Serialize(plat::mfc::CArchive& ar)
{
    env::CContextScope scope(L"Horizontal datum identity serialisation", L"", kHorizontalDatumIdentitySource, kLineSerialize);
    CDescriptionList& list = DescriptionList();
    if (ar.IsStoring()) {
        // Index 0 and any index outside the list are stored as the single byte 4, with no fields
        // behind it, and load as unknown.
        const bool held = m_index > 0 && static_cast<size_t>(m_index) < list.GetSize();
        if (!held) {
            ar << kSchemaUnknown;
            return;
        }
        const CEntry entry = list.GetEntry(*this);
        // The texts of a built-in entry come from the table again at loading, so code and letter
        // are enough. A registered entry carries its texts along, because the loading process may
        // not have registered it.
        const bool builtIn = m_index < list.GetBuiltInCount();
        ar << (builtIn ? kSchemaBuiltIn : kSchemaRegistered);
        // One byte holds the letter, so only the low eight bits of the character are kept; the
        // blank of a code without a sub-area is stored as 32.
        ar << entry.code << static_cast<uint8_t>(entry.subAreaLetter & 0xFF) << uint8_t{0};
        if (builtIn)
            return;
        ar << static_cast<uint32_t>(entry.alternativeNames.size());
        for (const std::wstring& name : entry.alternativeNames)
            ar << name;
        // The short description goes before the long one, the reverse of their order in CEntry,
        // and the reading part relies on this.
        ar << entry.shortDescription << entry.longDescription << entry.region << entry.variant;
        return;
    }

    uint8_t schema = 0;
    ar >> schema;
    if (schema == kSchemaUnknown) {
        m_index = Unknown;
        return;
    }
    // Schema 4 has returned already, so 1 to 3 pass, while 0 or anything from 5 upwards throws.
    // The index is still untouched at that point.
    if (schema < kSchemaOld || schema > kSchemaUnknown)
        throw env::CExceptionUser(L"Bad schema", plat::locale::FormatIntegerForLocale(schema), kHorizontalDatumIdentitySource, kLineBadSchema);

    CEntry entry;
    uint8_t letter = 0;
    uint8_t zero = 0;
    ar >> entry.code >> letter >> zero;
    // The letter byte is a character code 0..255, not a signed value.
    entry.subAreaLetter = static_cast<wchar_t>(letter);
    // A code this process does not know loads as unknown rather than failing. As the lookup also
    // tries alternative names, "ARF" with a blank letter still loads as index 12.
    if (schema == kSchemaBuiltIn) {
        m_index = FindHorDatumIdentity(entry.code, entry.subAreaLetter).GetIndex();
        return;
    }
    // This form has no texts to rebuild an entry from, so it too can only be looked up. UNK is
    // settled before the lookup, since an alternative name spelled "UNK" would otherwise be found
    // for it.
    if (schema == kSchemaOld) {
        m_index = entry.code == L"UNK" && entry.subAreaLetter == L' '
                      ? Unknown
                      : FindHorDatumIdentity(entry.code, entry.subAreaLetter).GetIndex();
        return;
    }
    // Names are read one by one: a count larger than the record ends the
    // archive instead of reserving memory for it.
    uint32_t count = 0;
    ar >> count;
    for (uint32_t i = 0; i < count; ++i) {
        std::wstring name;
        ar >> name;
        entry.alternativeNames.push_back(std::move(name));
    }
    ar >> entry.shortDescription >> entry.longDescription >> entry.region >> entry.variant;
    // The index belongs to this process's list and may differ from the one held when the record
    // was stored. A code already known here keeps its present texts, and the archive then only
    // supplies alternative names.
    m_index = list.AddFromArchive(entry).GetIndex();
}

// Runs the lookup on the shared list. A caller without a sub-area passes a blank, not 0: Key would
// append the 0 to the code, and a plain code such as "EUR" would no longer match its key.
CHorDatumID FindHorDatumIdentity(const std::wstring& name, wchar_t subAreaLetter)
{
    return CHorDatumID::DescriptionList().Find(name, subAreaLetter);
}

} // namespace dag
