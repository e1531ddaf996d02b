/*
 * Holds the viewing and text groups as two constant arrays of number and description, and gives
 * them out as read-only spans along with two version texts. The XML writer walks each span and
 * looks up every number in the matching bitset of the settings record, so a group absent from
 * these arrays is not written. The XML reader does not consult them: it applies whatever group
 * numbers the document gives. Nothing here changes at run time, so the functions can be called in
 * any order.
 */
#include "portrayal/ChartDisplaySettingsTables.h"

namespace s57 {

namespace {

// Each number is also a bit index into ViewingGroups, so it must stay below 100,000; beyond that
// bitset::test throws std::out_of_range when the settings are written. The last row, 96300, fits.
// Rows from 80000 up lie within the 70,000 to 99,999 that SetExtraViewingGroups switches together.
constexpr SDisplayGroup kViewingGroups[] = {
    {10000, L"Display Base"}, {11000, L""}, {11010, L""}, {11030, L""}, {11040, L""}, {11050, L""}, {11060, L""},
    {12000, L""}, {12010, L""}, {12200, L""}, {12210, L""}, {12400, L""}, {12410, L""}, {12420, L""}, {13000, L""},
    {13010, L"Safety contour (from conditional symbology procedure DEPCNT03)"}, {13030, L""}, {14000, L""},
    {14010, L""}, {14050, L""}, {20000, L"Standard Display"}, {21000, L""}, {21010, L""}, {21020, L""},
    {21030, L""}, {21060, L""}, {22000, L""}, {22010, L""}, {22200, L""}, {22210, L""}, {22220, L""}, {22240, L""},
    {23000, L""}, {23010, L""}, {23030, L""}, {24000, L""}, {24010, L""}, {24020, L""}, {24050, L""}, {25000, L""},
    {25010, L""}, {25020, L""}, {25030, L""}, {25040, L""}, {25060, L""}, {26000, L""}, {26010, L""}, {26040, L""},
    {26050, L""}, {26150, L""}, {26200, L""}, {26210, L""}, {26220, L""}, {26240, L""}, {26250, L""}, {26260, L""},
    {27000, L""}, {27010, L""}, {27011, L""}, {27020, L""}, {27025, L""}, {27030, L""}, {27040, L""}, {27050, L""},
    {27060, L""}, {27070, L""}, {27080, L""}, {27200, L""}, {27210, L""}, {27230, L""}, {28000, L""}, {28010, L""},
    {28020, L""}, {30000, L"Other Information"}, {31000, L""}, {31010, L""}, {31011, L""}, {31020, L""},
    {31030, L""}, {31031, L""}, {31040, L""}, {31080, L""}, {32000, L""}, {32010, L""}, {32030, L""}, {32050, L""},
    {32070, L""}, {32200, L""}, {32220, L""}, {32240, L""}, {32250, L""}, {32270, L""}, {32400, L""}, {32410, L""},
    {32440, L""}, {33000, L""}, {33010, L""}, {33020, L""}, {33021, L""}, {33022, L""}, {33040, L""}, {33050, L""},
    {33060, L""}, {34000, L"Seabed Information: rocks, wrecks & obstns, pipes & cables"}, {34010, L""},
    {34020, L""}, {34030, L""}, {34050, L""}, {34051, L""}, {34070, L""}, {35000, L""}, {36000, L""}, {36010, L""},
    {36020, L""}, {36040, L""}, {36050, L""}, {38000, L""}, {38010, L""}, {38030, L""}, {38200, L""}, {38210, L""},
    {50000, L"Admiralty Information Overlay"}, {50001, L""}, {50002, L""}, {50003, L""}, {80000, L"AML Standard"},
    {81000, L""}, {81010, L""}, {81020, L""}, {81030, L""}, {81050, L""}, {81060, L""}, {81100, L""}, {81200, L""},
    {82000, L""}, {82110, L""}, {82210, L""}, {82310, L""}, {82510, L""}, {82600, L""}, {83000, L""}, {83010, L""},
    {83020, L""}, {83030, L""}, {84000, L""}, {84010, L""}, {84030, L""}, {84050, L""}, {84060, L""}, {84100, L""},
    {84150, L""}, {84160, L""}, {84180, L""}, {84200, L""}, {84300, L""}, {84600, L""}, {84700, L""}, {84750, L""},
    {84780, L""}, {84800, L""}, {84850, L""}, {85000, L""}, {85010, L""}, {85050, L""}, {85200, L""}, {85250, L""},
    {85260, L""}, {85400, L""}, {85410, L""}, {85420, L""}, {85430, L""}, {85440, L""}, {85500, L""}, {85550, L""},
    {85600, L""}, {85610, L""}, {85630, L""}, {85650, L""}, {86000, L""}, {86010, L""}, {86050, L""},
    {90000, L"AML Other"}, {91100, L""}, {92000, L""}, {92310, L""}, {92320, L""}, {92410, L""}, {92420, L""},
    {93000, L""}, {93100, L""}, {94000, L""}, {94500, L""}, {95000, L""}, {95100, L""}, {95300, L""}, {95350, L""},
    {96000, L""}, {96100, L""}, {96200, L""}, {96300, L"Airspace Restriction (airres)"},
};
// Stops the build when a row is added or dropped without changing the count, which the header also
// states. It checks neither order nor duplicates.
static_assert(sizeof kViewingGroups / sizeof kViewingGroups[0] == 200);

// The numbers have gaps, so a row's position does not give its group: group 23 sits at index 4.
// Long descriptions are adjacent literals that the compiler joins; a comma between two pieces
// would not compile.
constexpr SDisplayGroup kTextGroups[] = {
    {10, L"Important Text"},
    {11, L"Vertical clearance of bridges (VERCLR/VERCCL/VERCOP/VERCSA of BRIDGE), overhead cable (VERCLR of CBLOHD), "
         L"overhead pipeline (VERCLR of PIPOHD), conveyor (VERCLR of CONVYR), bearing of navline (ORIENT of NAVLINE), "
         L"recommended route (RCRTCL), deep water route centreline line (DWRTCL), recommended track (RECTRC), name and "
         L"communications channel of radio calling-in point (OBJNAM/COMCHA of RDOCAL)"},
    {20, L"Other text"},
    {21, L"Names or number (OBJNAM) of buoys (BOYxxx), beacons (BCNxxx), daymarks (DAYMAR), light vessel (LITVES), "
         L"light float (LLITFLT), offshore platform (OFSPLF)"},
    {23, L"Light description string"},
    {24, L"Note on chart data (INFORM) or nautical publication (TXTDSC)"},
    {25, L"Nature of seabed (NATSUR of SBDARE)"},
    {26, L"Geographic names (OBJNAM of ACHARE, BRIDGE, BUAARE, BUISGL, DOCARE, FAIRWY, LNDARE, LNDMRK, LNDRGN, SEAARE, "
         L"TIDEWY, PILBOP)"},
    {27, L"Value of: magnetic variation (VALMAG of MAGVAR); swept depth (DRVAL1 of SWPARE)"},
    {28, L"Height of islet or land feature (HEIGHT of LNDARE)"},
    {29, L"Berth number (OBJNAM of BERTHS, ACHBRT)"},
    {31, L"National language text (NOBJNM)"},
    {40, L"Names (OBJNAM) not normally displayed on the chart"},
    {41, L"Military practice areas (MIPARE)"},
    {42, L"Other xxxARE areas (e.g. ADMARE, AIRARE, LNDARE, SBDARE, SEAARE etc)"},
    {43, L"Other areas"},
    {44, L"Lines"},
    {45, L"Points"},
    {46, L"Soundings"},
    {47, L"Areas not normally displayed on the chart"},
    {48, L"Lines not normally displayed on the chart"},
    {49, L"Points not normally displayed on the chart"},
};
// The same guard for the text groups, whose highest number, 49, is well inside the 128 bits of
// TextGroups.
static_assert(sizeof kTextGroups / sizeof kTextGroups[0] == 22);

} // namespace

// The span points at an array with static storage, so a caller may keep it for the whole run
// without copying.
std::span<const SDisplayGroup> ViewingGroupTable() { return kViewingGroups; }

// Goes with the TextGroups bitset; testing a viewing group such as 10000 against those 128 bits
// would throw.
std::span<const SDisplayGroup> TextGroupTable() { return kTextGroups; }

// Written to the Version element, which the reader never looks at, so new wording does not stop
// existing documents from loading. The Schema attribute decides that.
std::wstring StandardsVersionText() {
  return L"S-57 Edition 3.1.3, S-52 Edition 6.0, PresLib Edition 4.0.2 (with July 2017 clarifications)";
}

// Becomes the AMLVersion element, likewise ignored on reading.
std::wstring AmlVersionText() { return L"AML Versions 1, 2 and 3, PresLib Edition 4.0 20161104"; }

} // namespace s57
