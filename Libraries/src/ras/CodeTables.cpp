/*
 * Holds the code lists for chart header fields and translates between codes and descriptions. The
 * rows are packed into fixed-width text blocks at compile time; on first use each block, with a
 * few separate records for one table, is parsed into a map. GetCodeDescription goes from code to
 * text and FindCode from text to code, both through GetCodeTable. The functions in namespace hcrf
 * add the step from raw header bytes to a code. The maps are shared by all callers and do not
 * change once built.
 */
#include <ras/CodeTables.h>

#include <plat/Text.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace ras {

namespace {

// One source row. Both strings end in NUL, and BuildCodeTableText limits them to kCodeWidth and
// kDescriptionWidth.
struct SCodeRow {
    const char* code;
    const char* description;
};

constexpr size_t kCodeTableHeader = 5;
// 3 bytes of code, 30 of description and 3 that end the row. BuildCodeTableText and ParseCodeTable
// both rely on these widths, so a change has to suit both.
constexpr size_t kCodeTableRow = 36;
constexpr size_t kCodeWidth = 3;
constexpr size_t kDescriptionWidth = 30;

// Stands in for strlen, which the standard does not make usable in constant expressions.
constexpr size_t CodeTextLength(const char* text)
{
    size_t n = 0;
    while (text[n] != '\0')
        ++n;
    return n;
}

// The text block of a table, built at compile time: a code longer than 3 or
// a description longer than 30 characters does not compile.
template <size_t N>
constexpr std::array<char, kCodeTableHeader + kCodeTableRow * N> BuildCodeTableText(const SCodeRow (&rows)[N])
{
    // Value-initialised because a constexpr function could not leave the array uninitialised
    // before C++20; each byte is then overwritten.
    std::array<char, kCodeTableHeader + kCodeTableRow * N> out{};
    out[0] = 'G';
    out[1] = 'B';
    out[2] = 0x0B;
    out[3] = 0x0D;
    out[4] = 0x0A;
    for (size_t i = 0; i < N; ++i) {
        // Rows follow the header without gaps: row 0 starts at 5, row 1 at 41 and row 2 at 77.
        const size_t base = kCodeTableHeader + kCodeTableRow * i;
        const size_t codeLength = CodeTextLength(rows[i].code);
        const size_t descriptionLength = CodeTextLength(rows[i].description);
        // Reaching a throw ends constant evaluation, and since the results are constexpr
        // variables, that turns an overlong row into a compile error.
        if (codeLength > kCodeWidth || descriptionLength > kDescriptionWidth)
            throw "code table row too wide";
        // Short codes are filled up with blanks, so "1" is stored as "1" and two blanks;
        // TrimCodeText takes them off again when the block is parsed.
        for (size_t k = 0; k < kCodeWidth; ++k)
            out[base + k] = k < codeLength ? rows[i].code[k] : ' ';
        for (size_t k = 0; k < kDescriptionWidth; ++k)
            out[base + kCodeWidth + k] = k < descriptionLength ? rows[i].description[k] : ' ';
        // The three bytes behind the 33 of text. ParseCodeTable steps over them by the row width
        // and does not test them.
        out[base + 33] = 0x0B;
        out[base + 34] = 0x0D;
        out[base + 35] = 0x0A;
    }
    return out;
}

// Countries. The misspelt "Columbia" is the text the chart records were made
// with; a chart that says "Colombia" gets the default country.
constexpr SCodeRow kCountries[] = {
    {"AE", "United Arab Emirates"}, {"AR", "Argentina"}, {"AU", "Australia"}, {"BE", "Belgium"},
    {"BG", "Bulgaria"}, {"BH", "Bahrain"}, {"BD", "Bangladesh"}, {"BR", "Brazil"},
    {"CA", "Canada"}, {"CL", "Chile"}, {"CN", "China"}, {"CO", "Columbia"},
    {"CU", "Cuba"}, {"CY", "Cyprus"}, {"DE", "Germany"}, {"DK", "Denmark"},
    {"DO", "Dominican Republic"}, {"DZ", "Algeria"}, {"EC", "Ecuador"}, {"EE", "Estonia"},
    {"EG", "Egypt"}, {"ES", "Spain"}, {"FI", "Finland"}, {"FJ", "Fiji"},
    {"FR", "France"}, {"GB", "United Kingdom"}, {"GR", "Greece"}, {"GT", "Guatemala"},
    {"HR", "Croatia"}, {"ID", "Indonesia"}, {"IN", "India"}, {"IR", "Iran"},
    {"IS", "Iceland"}, {"IT", "Italy"}, {"JM", "Jamaica"}, {"JP", "Japan"},
    {"KP", "D.P.R. of Korea"}, {"KR", "Republic of Korea"}, {"LK", "Sri Lanka"}, {"LV", "Latvia"},
    {"MA", "Morocco"}, {"MC", "Monaco"}, {"MR", "Mauritania"}, {"MX", "Mexico"},
    {"MY", "Malaysia"}, {"NG", "Nigeria"}, {"NL", "Netherlands"}, {"NO", "Norway"},
    {"NZ", "New Zealand"}, {"OM", "Oman"}, {"PE", "Peru"}, {"PG", "Papua New Guinea"},
    {"PH", "Philippines"}, {"PK", "Pakistan"}, {"PL", "Poland"}, {"PT", "Portugal"},
    {"QA", "Qatar"}, {"RO", "Romania"}, {"RU", "Russian Federation"}, {"SE", "Sweden"},
    {"SG", "Singapore"}, {"SR", "Suriname"}, {"SY", "Syrian Arab Republic"}, {"TH", "Thailand"},
    {"TN", "Tunisia"}, {"TO", "Tonga"}, {"TR", "Turkey"}, {"TT", "Trinidad & Tobago"},
    {"US", "United States of America"}, {"UY", "Uruguay"}, {"VE", "Venezuela"}, {"YU", "Yugoslavia"},
    {"ZA", "Republic of South Africa"}, {"ZR", "Zaire"},
};

// Horizontal datums. Descriptions not fixed by the chart records were
// written for this table from the public NGA/DMA TR 8350.2 datum names (cut
// to 30 characters); a code those tables do not list is described by the
// code alone.
constexpr SCodeRow kHorizontalDatums[] = {
    {"ABI", "Abidjan, Ivory Coast"}, {"ACC", "Accra, Ghana"}, {"ADI", "Adindan, Ethiopia, Sudan"},
    {"ADS", "Datum ADS"}, {"AFG", "Afgooye, Somalia"}, {"AIN", "Ain el Abd 1970"},
    {"AMM", "Datum AMM"}, {"ANG", "Datum ANG"}, {"ANT", "Antigua Island Astro 1943"},
    {"ANU", "Datum ANU"}, {"ARF", "Arc 1950"}, {"ARS", "Arc 1960"},
    {"ASC", "Ascension Island 1958"}, {"ASM", "Montserrat Island Astro 1958"}, {"ASQ", "Astro Station 1952, Marcus"},
    {"ASX", "Datum ASX"}, {"ATB", "Datum ATB"}, {"ATF", "Astro Beacon E 1945, Iwo Jima"},
    {"AUA", "Australian Geodetic 1966"}, {"AUG", "Australian Geodetic 1984"}, {"AUS", "Datum AUS"},
    {"BAT", "Djakarta (Batavia), Indonesia"}, {"BBE", "Datum BBE"}, {"BEK", "Datum BEK"},
    {"BEQ", "Datum BEQ"}, {"BER", "Bermuda 1957"}, {"BID", "Bissau, Guinea-Bissau"},
    {"BOO", "Bogota Observatory, Colombia"}, {"BUR", "Bukit Rimpah, Indonesia"}, {"CAC", "Cape Canaveral"},
    {"CAI", "Campo Inchauspe 1969"}, {"CAJ", "Datum CAJ"}, {"CAO", "Canton Astro 1966"},
    {"CAP", "Cape Datum (South Africa)"}, {"CAZ", "Camp Area Astro, Antarctica"}, {"CDF", "Datum CDF"},
    {"CGE", "Carthage (Tunisia)"}, {"CGS", "China Geodetic System"}, {"CHI", "Chatham Island Astro 1971, NZ"},
    {"CHU", "Chua Astro (Paraguay)"}, {"COA", "Corrego Alegre (Brazil)"}, {"COP", "Datum COP"},
    {"CRA", "Datum CRA"}, {"CZX", "Datum CZX"}, {"DAK", "Datum DAK"},
    {"DCL", "Datum DCL"}, {"DJA", "Datum DJA"}, {"DOB", "GUX 1 Astro, Guadalcanal"},
    {"DOM", "Datum DOM"}, {"EAS", "Easter Island 1967"}, {"EGT", "Datum EGT"},
    {"EGY", "Datum EGY"}, {"ENW", "Wake-Eniwetok 1960"}, {"EUR", "European 1950"},
    {"EUS", "European 1979"}, {"EUT", "European 1989 (ETRS89)"}, {"FAH", "Fahud, Oman"},
    {"FIN", "Datum FIN"}, {"FJD", "Datum FJD"}, {"FJI", "Datum FJI"},
    {"FLO", "Observatorio Meteorolog. 1939"}, {"FOT", "Fort Thomas 1955"}, {"FTO", "Datum FTO"},
    {"GAA", "Gandajika Base 1970"}, {"GCA", "Datum GCA"}, {"GDA", "Datum GDA"},
    {"GEN", "Datum GEN"}, {"GEO", "Geodetic Datum 1949 (NZ)"}, {"GIZ", "DOS 1968, Gizo Island"},
    {"GOE", "Datum GOE"}, {"GRA", "Graciosa Base SW 1948, Azores"}, {"GSE", "Gunung Segara, Indonesia"},
    {"GTA", "Datum GTA"}, {"GUA", "Guam 1963"}, {"HEL", "Datum HEL"},
    {"HER", "Hermannskogel"}, {"HIT", "Provisional S. Chilean 1963"}, {"HIU", "Datum HIU"},
    {"HJO", "Hjorsey 1955 (Iceland)"}, {"HKD", "Hong Kong 1963"}, {"HKE", "Datum HKE"},
    {"HTN", "Hu-Tzu-Shan, Taiwan"}, {"IGB", "Datum IGB"}, {"IGD", "Datum IGD"},
    {"IGN", "Datum IGN"}, {"IGP", "-IGN 1951-54 French Polynesia"}, {"IND", "Indian (Survey of India)"},
    {"INF", "Indian 1954"}, {"INH", "Indian 1975, Thailand"}, {"INS", "Datum INS"},
    {"IRL", "Ireland 1965"}, {"IST", "ISTS 073 Astro 1969"}, {"ITA", "Datum ITA"},
    {"JEU", "Datum JEU"}, {"JOH", "Johnston Island 1961"}, {"KAN", "Kandawala, Sri Lanka"},
    {"KEA", "Revised Kertau 1948"}, {"KEG", "Kerguelen Island 1949"}, {"KUS", "Kusaie Astro 1951"},
    {"LAP", "Datum LAP"}, {"LAT", "Datum LAT"}, {"LCA", "Datum LCA"},
    {"LIB", "Liberia 1964 (Roberts Field)"}, {"LIS", "Datum LIS"}, {"LOB", "Datum LOB"},
    {"LUZ", "Luzon (1911), Philippines"}, {"MAS", "Massoua (Eritrea)"}, {"MDD", "Datum MDD"},
    {"MDT", "Datum MDT"}, {"MER", "Merchich (Morocco)"}, {"MET", "Datum MET"},
    {"MID", "Midway Astro 1961"}, {"MIN", "Minna (Nigeria)"}, {"MOB", "Datum MOB"},
    {"MOD", "Rome 1940, Sardinia"}, {"MOG", "Datum MOG"}, {"MOZ", "Datum MOZ"},
    {"MVS", "Viti Levu 1916, Fiji"}, {"NAG", "Datum NAG"}, {"NAH", "Nahrwan"},
    {"NAN", "Datum NAN"}, {"NAP", "Naparima BWI, Trinidad"}, {"NAR", "North American Datum 1983"},
    {"NAS", "North American Datum 1927"}, {"NUM", "Datum NUM"}, {"OEG", "Old Egyptian 1907"},
    {"OGB", "Ordnance Survey of GB 1936"}, {"OGC", "Datum OGC"}, {"OGD", "Datum OGD"},
    {"OHA", "Old Hawaiian"}, {"OSI", "Ordnance Survey of Ireland"}, {"OSL", "Datum OSL"},
    {"OSN", "Datum OSN"}, {"PAC", "Datum PAC"}, {"PED", "Datum PED"},
    {"PHA", "Ayabelle Lighthouse, Djibouti"}, {"PIT", "Pitcairn Astro 1967"}, {"PLN", "Pico de las Nieves, Canaries"},
    {"POE", "Datum POE"}, {"POS", "Porto Santo 1936, Madeira"}, {"POT", "Datum POT"},
    {"PRI", "Datum PRI"}, {"PRP", "Provisional S. American 1956"}, {"PUK", "Pulkovo 1942"},
    {"PUR", "Puerto Rico 1927"}, {"QAT", "Qatar National"}, {"QUO", "Qornoq (S. Greenland)"},
    {"REU", "Reunion, Mascarene Islands"}, {"REY", "Datum REY"}, {"SAG", "Datum SAG"},
    {"SAN", "South American 1969"}, {"SAO", "Sao Braz, Azores"}, {"SAP", "Sapper Hill 1943"},
    {"SCK", "Schwarzeck (Namibia)"}, {"SEG", "Datum SEG"}, {"SEI", "Datum SEI"},
    {"SFO", "Datum SFO"}, {"SGA", "Datum SGA"}, {"SGM", "Selvagem Grande"},
    {"SHO", "Datum SHO"}, {"SIL", "Datum SIL"}, {"SIR", "Datum SIR"},
    {"SMG", "Datum SMG"}, {"SOA", "South Asia, Singapore"}, {"SOO", "Datum SOO"},
    {"STO", "Datum STO"}, {"SWA", "Datum SWA"}, {"TAN", "Tananarive Observatory 1925"},
    {"TEC", "Datum TEC"}, {"TIL", "Timbalai 1948 Sabah"}, {"TIV", "Timbalai 1948 Sarawak/Brunei"},
    {"TOK", "Datum TOK"}, {"TOY", "Tokyo"}, {"UND", "Undetermined"},
    {"VAR", "Datum VAR"}, {"VID", "Datum VID"}, {"VIN", "Datum VIN"},
    {"VLE", "Datum VLE"}, {"VOA", "Datum VOA"}, {"WAK", "Wake Island Astro 1952"},
    {"WGC", "World Geodetic System 1972"}, {"WGD", "World Geodetic System 1984"}, {"WGE", "World Geodetic System 1984"},
    {"XXX", "OSI & OGB"}, {"YAC", "Yacare, Uruguay"}, {"YED", "Datum YED"},
    {"YYY", "IRL & OGB"}, {"LEH", "Leigon Datum"},
};

// Codes are compared as text, so the leading zero belongs to them: "01" is found and "1" is not.
// Codes 80 and 81 are not in this block; they come from kSoundingDatumRecords.
constexpr SCodeRow kSoundingDatums[] = {
    {"00", "Unspecified"}, {"01", "Approx Low Water Springs"}, {"02", "Approx Mean Lower Low Water"},
    {"03", "Approx Mean Low Water"}, {"04", "Approx Mean Low Water Springs"}, {"05", "Approx Mean Sea Level"},
    {"06", "High Water"}, {"07", "High Water Springs"}, {"08", "Higher High Water"},
    {"09", "Highest Astronomical Tide"}, {"10", "Approx Indian Spring Low Water"},
    {"11", "Approx Lowest AstronomicalTide"}, {"12", "Lowest Low Water"}, {"13", "Lowest Low Water Springs"},
    {"14", "Low Water"}, {"15", "Low Water Springs"}, {"16", "Mean High Water"},
    {"17", "Mean High Water Neaps"}, {"18", "Mean High Water Springs"}, {"19", "Mean Higher High Water"},
    {"20", "MHHW or MHWS"}, {"21", "Mean Higher High Water Springs"}, {"22", "Mean Higher Low Water"},
    {"23", "Mean Low Water"}, {"24", "Mean Low Water Neaps"}, {"25", "Mean Low Water Springs"},
    {"26", "Mean Lower High Water"}, {"27", "Mean Lower Low Water"}, {"28", "Mean Lower Low Water Springs"},
    {"29", "Mean Sea Level"}, {"30", "Mean Tide Level"}, {"99", "Special or Multiple"},
};

// S1 and S2 share the description "Sources", so FindCode can return only one of the two. The text
// of ZZ is reached through the map alone, because GetCodeDescription answers that code before it
// looks at a table.
constexpr SCodeRow kNoteCategories[] = {
    {"B1", "Navaids"}, {"B2", "IALA Region"}, {"B3", "Buoyage Changes"}, {"B4", "Lights/Beacons"},
    {"D1", "Depths"}, {"D2", "Dredged Areas"}, {"D3", "Shoal Depths"}, {"D4", "Depths Table"},
    {"D5", "Changeable Depths"}, {"F1", "Port Facilities"}, {"F2", "Quays/Wharves"}, {"F3", "Anchorages"},
    {"F4", "Mooring Buoys"}, {"G1", "Views/Diagrams"}, {"G2", "Chart Index"}, {"G3", "View"},
    {"H1", "Positions"}, {"H2", "WGS Shifts"}, {"H3", "Non-WGS Shifts"}, {"H4", "Other Charts"},
    {"H5", "Grid Information"}, {"I1", "Seabed Installations"}, {"I2", "Cables"}, {"I3", "Pipelines"},
    {"I4", "Oil/Gas Fields"}, {"I5", "Mines"}, {"I6", "Fishing Installations"}, {"L1", "Language"},
    {"L2", "Glossary"}, {"L3", "Language Translation"}, {"L4", "Transliteration"}, {"M1", "Magnetics"},
    {"M2", "Magnetic Anomaly"}, {"M3", "Magnetic Variation"}, {"P1", "Regulations"}, {"P2", "Entry Prohibited"},
    {"P3", "Entry Restricted"}, {"P4", "Anchoring Regulations"}, {"P5", "Oil/Gas Regulations"},
    {"P6", "Fishing Regulations"}, {"P7", "Military Areas"}, {"R1", "Routeing"}, {"R2", "Traffic Separation"},
    {"R3", "Deep Water Routes"}, {"R4", "Vessel Traffic Services"}, {"R5", "Radio Reporting"},
    {"R6", "Recommended Tracks"}, {"R7", "Charts and Publications"}, {"S1", "Sources"}, {"S2", "Sources"},
    {"S3", "Source Diagram"}, {"S4", "Unsurveyed Areas"}, {"T1", "Tides/Currents"}, {"T2", "Tidal Streams Note"},
    {"T3", "Currents"}, {"T4", "Tidal Streams Table Key"}, {"T5", "Tidal Streams Reference Port"},
    {"T6", "Tidal Streams Table Footnote"},
    {"TA", "Tidal Streams Station A"}, {"TB", "Tidal Streams Station B"}, {"TC", "Tidal Streams Station C"},
    {"TD", "Tidal Streams Station D"}, {"TE", "Tidal Streams Station E"}, {"TF", "Tidal Streams Station F"},
    {"TG", "Tidal Streams Station G"}, {"TH", "Tidal Streams Station H"}, {"TI", "Tidal Streams Station I"},
    {"TJ", "Tidal Streams Station J"}, {"TK", "Tidal Streams Station K"}, {"TL", "Tidal Streams Station L"},
    {"TM", "Tidal Streams Station M"}, {"TN", "Tidal Streams Station N"}, {"TO", "Tidal Streams Station O"},
    {"TP", "Tidal Streams Station P"}, {"TQ", "Tidal Streams Station Q"}, {"TR", "Tidal Streams Station R"},
    {"TS", "Tidal Streams Station S"}, {"TT", "Tidal Streams Station T"}, {"TU", "Tidal Streams Station U"},
    {"TV", "Tidal Streams Station V"}, {"TW", "Tidal Streams Station W"}, {"TX", "Tidal Streams Station X"},
    {"TY", "Tidal Streams Station Y"}, {"TZ", "Tidal Streams Station Z"},
    {"V1", "Vertical Datums"}, {"V2", "Tidal Levels"}, {"V3", "River Datums"},
    {"W1", "Wrecks/Obstructions/Fouls"}, {"W2", "Historic Wrecks"}, {"W3", "Bridges"},
    {"X1", "Small Craft"}, {"X2", "Marina Facilities"}, {"X3", "Small Craft Symbols"},
    {"YY", "Miscellaneous"}, {"ZZ", "(do not display)"},
};

// Here too GetCodeDescription gives "Unknown" for ZZ, and "Unspecified" is seen only by those who
// read the map or search it with FindCode.
constexpr SCodeRow kProjections[] = {
    {"MC", "Mercator"}, {"PG", "Polar Stereographic"}, {"TC", "Transverse Mercator"}, {"ZZ", "Unspecified"},
};

// The codes have one character, and a lookup must pass exactly that, without the blanks that pad
// the stored row.
constexpr SCodeRow kDepthUnits[] = {
    {"1", "Metres"}, {"2", "Fathoms/feet"}, {"3", "Fathoms/fractions"},
    {"4", "Fathoms"}, {"5", "Feet"}, {"6", "No depths"},
};

// These arrays have static storage, so the views that GetCodeTableText returns stay valid while
// the program runs.
constexpr auto kCountriesText = BuildCodeTableText(kCountries);
constexpr auto kHorizontalDatumsText = BuildCodeTableText(kHorizontalDatums);
constexpr auto kSoundingDatumsText = BuildCodeTableText(kSoundingDatums);
constexpr auto kNoteCategoriesText = BuildCodeTableText(kNoteCategories);
constexpr auto kProjectionsText = BuildCodeTableText(kProjections);
constexpr auto kDepthUnitsText = BuildCodeTableText(kDepthUnits);

// Pins the number of rows, as the size is 5 + 36 * rows: 74 countries give 5 + 2664 = 2669. A row
// added to or taken from a table changes its size by 36, and the figure here has to follow. A
// change of wording inside a row goes unnoticed.
static_assert(kCountriesText.size() == 2669);
static_assert(kHorizontalDatumsText.size() == 6773);
static_assert(kSoundingDatumsText.size() == 1157);
static_assert(kNoteCategoriesText.size() == 3425);
static_assert(kProjectionsText.size() == 149);
static_assert(kDepthUnitsText.size() == 221);

// The two sounding datums added after the table text was fixed: code and
// description NUL-terminated, the description blank-padded before its NUL.
constexpr SCodeTableRecord MakeCodeTableRecord(const char* code, const char* description)
{
    // Starts as all NUL, which supplies both terminators: for "80" byte 2 stays NUL, and so does
    // byte 33 behind the padded description.
    SCodeTableRecord r{};
    size_t i = 0;
    for (; code[i] != '\0'; ++i)
        r.bytes[i] = code[i];
    size_t k = 0;
    for (; description[k] != '\0'; ++k)
        r.bytes[3 + k] = description[k];
    // Continues from where the description stopped: "Hudson River" has 12 characters and gets 18
    // blanks. The padding disappears again when ParseCodeTable trims the text.
    for (; k < 30; ++k)
        r.bytes[3 + k] = ' ';
    return r;
}

// Evaluated at compile time, so a string that ran past the end of a record's bytes would be
// rejected by the compiler.
constexpr SCodeTableRecord kSoundingDatumRecords[] = {
    MakeCodeTableRecord("80", "Hudson River"),
    MakeCodeTableRecord("81", "Low lake level,Lake Champlain"),
};

// Removes white space at both ends and keeps it inside, so "Hong Kong 1963" stays whole while its
// padding goes.
std::wstring TrimCodeText(const std::wstring& text)
{
    const wchar_t* blanks = L" \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blanks);
    // Text of nothing but blanks has no first character to keep; returning here also keeps npos
    // out of the arithmetic below.
    if (first == std::wstring::npos)
        return {};
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Ends at the first NUL or at the maximum, whichever comes first. A code that fills all 3 bytes
// has no terminator, and without the limit the description behind it would be read as part of the
// code.
std::string_view BoundedText(const char* bytes, size_t maximum)
{
    size_t n = 0;
    while (n < maximum && bytes[n] != '\0')
        ++n;
    return {bytes, n};
}

// Parses all the tables in its constructor, so the first lookup in any of them pays for the whole
// set. Table numbers are used directly as array indexes and therefore have to run from 0 to
// kCodeTableCount - 1.
struct SCodeTables {
    CCodeMap maps[kCodeTableCount];
    SCodeTables()
    {
        for (int t = 0; t < kCodeTableCount; ++t) {
            // A number that GetCodeTableText does not know would give an empty view, and
            // ParseCodeTable turns that into an empty map.
            const std::string_view text = GetCodeTableText(t);
            size_t count = 0;
            const SCodeTableRecord* records = GetCodeTableRecords(t, count);
            maps[t] = ParseCodeTable(text.data(), text.size(), records, count);
        }
    }
};

const SCodeTables& CodeTables()
{
    // A local static is built on the first call and only once, even when several threads arrive
    // together. The object is const, so later reads need no lock.
    static const SCodeTables tables;
    return tables;
}

} // namespace

// Returns the packed block of a table, or an empty view for an unknown number. The length is given
// explicitly because the blocks carry no NUL at their end; treating data() as a C string would
// read past them.
std::string_view GetCodeTableText(int table)
{
    switch (table) {
    case kCodeTableCountries: return {kCountriesText.data(), kCountriesText.size()};
    case kCodeTableHorizontalDatums: return {kHorizontalDatumsText.data(), kHorizontalDatumsText.size()};
    case kCodeTableSoundingDatums: return {kSoundingDatumsText.data(), kSoundingDatumsText.size()};
    case kCodeTableNoteCategories: return {kNoteCategoriesText.data(), kNoteCategoriesText.size()};
    case kCodeTableProjections: return {kProjectionsText.data(), kProjectionsText.size()};
    case kCodeTableDepthUnits: return {kDepthUnitsText.data(), kDepthUnitsText.size()};
    default: return {};
    }
}

// Gives the extra records of a table, which only the sounding datums have. The count is written on
// both paths, so a caller need not set it, and nullptr goes together with 0.
const SCodeTableRecord* GetCodeTableRecords(int table, size_t& count)
{
    if (table == kCodeTableSoundingDatums) {
        count = std::size(kSoundingDatumRecords);
        return kSoundingDatumRecords;
    }
    count = 0;
    return nullptr;
}

// Cuts a block into rows purely by position and puts trimmed code and description into a map. The
// first row starts at 5, so its code is bytes 5 to 7 and its description bytes 8 to 37. A null
// text or null records are skipped, and both together give an empty map. A code that occurs again
// replaces the earlier description.
CCodeMap ParseCodeTable(const char* text, size_t length, const SCodeTableRecord* records, size_t recordCount)
{
    CCodeMap map;
    for (size_t row = kCodeTableHeader; text != nullptr && row < length; row += kCodeTableRow) {
        // The last row may be cut off, and the minimum keeps both views inside the text. With a
        // length of 50 the row at 41 has 9 bytes left: 3 for the code and 6 for the description.
        const size_t available = length - row;
        const std::string_view code(text + row, std::min(kCodeWidth, available));
        const std::string_view description =
            available > kCodeWidth ? std::string_view(text + row + kCodeWidth, std::min(kDescriptionWidth, available - kCodeWidth))
                                   : std::string_view();
        map[TrimCodeText(plat::text::FromAnsi(code))] = TrimCodeText(plat::text::FromAnsi(description));
    }
    // Runs after the text, so a record with a code already in the block overrides that row.
    for (size_t i = 0; records != nullptr && i < recordCount; ++i) {
        const std::string_view code = BoundedText(records[i].bytes, 3);
        // The description starts behind the 3 code bytes, and 33 is the rest of a 36-byte row; the
        // NUL after the padding normally ends it after 30.
        const std::string_view description = BoundedText(records[i].bytes + 3, 33);
        map[TrimCodeText(plat::text::FromAnsi(code))] = TrimCodeText(plat::text::FromAnsi(description));
    }
    return map;
}

// The pointer leads into the shared static tables, so callers must not free it. A number out of
// range gives nullptr, which both lookups below test for.
const CCodeMap* GetCodeTable(int table)
{
    if (table < 0 || table >= kCodeTableCount)
        return nullptr;
    return &CodeTables().maps[table];
}

// Falls back to the code itself when the table or the entry does not exist, so the caller gets
// something to show but cannot tell an unknown code from a description. The comparison is exact:
// padding or lower-case letters make a code unknown. Country "GB" gives "United Kingdom", while
// "QQ" comes back as "QQ".
std::wstring GetCodeDescription(int table, const std::wstring& code)
{
    // Answered ahead of the table, and therefore the same for each table number, even an invalid
    // one.
    if (code == L"ZZ")
        return L"Unknown";
    if (const CCodeMap* map = GetCodeTable(table)) {
        const auto it = map->find(code);
        if (it != map->end())
            return it->second;
    }
    return code;
}

// The reverse lookup walks the whole map, as it is keyed by code. The description must match
// exactly, including case. Where several codes share a text, as WGD and WGE do, the first in the
// map's own order is returned. An invalid table number and a text that is not found both give
// defaultCode.
std::wstring FindCode(int table, const std::wstring& description, const std::wstring& defaultCode)
{
    if (const CCodeMap* map = GetCodeTable(table)) {
        for (const auto& [code, text] : *map)
            if (text == description)
                return code;
    }
    return defaultCode;
}

} // namespace ras

namespace hcrf {

// Takes a code that is already a wide string, with the arguments in the reverse order of
// GetCodeDescription. LookUpCode below differs in name by one capital letter and starts from raw
// bytes.
std::wstring LookupCode(const std::wstring& code, int table)
{
    return ras::GetCodeDescription(table, code);
}

// Turns a raw header field into a wide string without trimming it. Since the map keys are trimmed,
// a blank inside the given width makes the later lookup miss.
std::wstring ReadCodeField(const char* field, size_t width)
{
    // Has to come first, because building a string_view from a null pointer is undefined.
    if (field == nullptr)
        return {};
    // Width 0 means that the field ends in NUL. Fields inside a record have no terminator, so
    // their width must be given, or the read would run on into the next field.
    const std::string_view bytes = width == 0 ? std::string_view(field) : std::string_view(field, width);
    return plat::text::FromAnsi(bytes);
}

// Joins both steps for a field of a record. The chart header passes 2 bytes for a country, so "FR"
// becomes "France"; a null field becomes an empty code and, as no row has one, an empty result.
std::wstring LookUpCode(int table, const char* field, size_t width)
{
    return ras::GetCodeDescription(table, ReadCodeField(field, width));
}

} // namespace hcrf
