/*
 * Reads and writes a product with its intended usage, and turns the pair into display text through
 * a table built from fixed rows. A 16-bit key from ProductAndUsageKey joins the two sides: the
 * table constructor files each row under it, and describing or checking a value looks up the same
 * key. Encoded usage ranges collapse in that key, so they find an ordinary row without having rows
 * of their own. The table is built on the first lookup and shared by later ones.
 */
#include <s57/catalogue/ProductAndUsage.h>

#include <array>

#include <plat/Archive.h>

#include "CaseBlind.h"
#include "TableBuild.h"

namespace s57 {

// Usage comes before product in the archive, the reverse of the SProductAndUsage constructor's
// order. The reserved 16 bits are read only to move past them; without that read the next field
// would start two bytes early.
SProductAndUsage ReadProductAndUsage(plat::mfc::CArchive& ar) {
  SProductAndUsage value;
  uint16_t reserved = 0;
  ar >> value.usage >> value.product >> reserved;
  // Cells of the first generation stored ENC bands without a product.
  if (value.product == PD_Unknown && value.usage >= 1 && value.usage <= 6) value.product = PD_ENC;
  return value;
}

void WriteProductAndUsage(plat::mfc::CArchive& ar, SProductAndUsage value) {
  ar << value.usage << value.product << static_cast<uint16_t>(0);
}

// With the 0x80 bit set on an IENC, PENC or BENC usage, the low seven bits are split into tens and
// units. For usage 153, r is 25, tens 2 and units 5: BENC gives 0xC802, product 200 with usage 2,
// while IENC gives 10 * 256 + 10, its overlay row.
uint16_t ProductAndUsageKey(SProductAndUsage value) {
  const unsigned u = value.usage, p = value.product;
  if ((u & 0x80) != 0 && (p == PD_IENC || p == PD_PENC || p == PD_BENC)) {
    const unsigned r = u & 0x7F, tens = r / 10, units = r % 10;
    // Tens must be below units: an r of 33 or 52 gives key 0, which has no row, so the value
    // counts as unknown.
    if (tens >= units) return 0;
    return static_cast<uint16_t>(p == PD_BENC ? 0xC800 + tens : p * 256 + 10);
  }
  return value.Value();
}

namespace {

struct SBandRow {
  uint8_t product;
  uint8_t usage;
  std::wstring text;
  bool band;
};

// The AML version 3 layers in the order their bands are listed.
constexpr std::array<uint8_t, 18> kAmlV3Products = {57,  101, 102, 103, 104, 105, 107, 117, 115,
                                                    111, 114, 113, 116, 106, 112, 108, 109, 110};

// Product 57 falls to the default; AddAmlV3 then leaves the layer out of the text.
std::wstring AmlV3LayerName(uint8_t product) {
  switch (product) {
  case 101: return L"Land Background Data";
  case 102: return L"Nautical Chart Background Data";
  case 103: return L"Sediment";
  case 104: return L"Contour Line Bathymetry";
  case 105: return L"Marine Management Areas";
  case 106: return L"Mine Tactical Data";
  case 107: return L"Territorial Sea Boundaries";
  case 108: return L"Flight Aeronautical Information";
  case 109: return L"Civil Flight Information";
  case 110: return L"Military Flight Information";
  case 111: return L"Practice and Exercise Areas";
  case 112: return L"Q - Routes";
  case 113: return L"Small Bottom Objects";
  case 114: return L"Large Bottom Objects";
  case 115: return L"Amphibious Warfare Data";
  case 116: return L"Ice Data";
  case 117: return L"Military Nautical Information";
  default: return {};
  }
}

// Usage must be 100 to 109, as the index is not checked; 105 picks kScales[5], 1:250,000.
std::wstring AmlV3Scale(uint8_t usage) {
  static const wchar_t* const kScales[] = {L"Unscaled",  L"1:100,000,000", L"1:25,000,000", L"1:5,000,000",
                                           L"1:1,000,000", L"1:250,000",   L"1:50,000",     L"1:10,000",
                                           L"1:2,500",   L"> 1:1,600"};
  return kScales[usage - 100];
}

// Usage must be 101 to 109. At 100 the index would be -1, so BandRows writes the unscaled rows of
// these products itself.
std::wstring EarlierAmlRange(uint8_t usage) {
  static const wchar_t* const kRanges[] = {
      L"< 1:40,000,000",        L"1:10,000,000 - 1:62,500,000", L"1:2,000,000 - 1:12,500,000",
      L"1:400,000 - 1:2,500,000", L"1:100,000 - 1:625,000",       L"1:20,000 - 1:125,000",
      L"1:4,000 - 1:25,000",    L"1:1,000 - 1:6,250",           L"> 1:1,500"};
  return kRanges[usage - 101];
}

std::wstring EarlierAmlCode(uint8_t product) {
  switch (product) {
  case PD_MFF: return L"MFF";
  case PD_RAL: return L"RAL";
  case PD_LBO: return L"LBO";
  case PD_CLB: return L"CLB";
  case PD_ESB: return L"ESB";
  case PD_SBO: return L"SBO";
  default: return {};
  }
}

void AddAmlV3(std::vector<SBandRow>& rows, uint8_t usage) {
  for (uint8_t product : kAmlV3Products) {
    std::wstring text = L"AML V3";
    const std::wstring layer = AmlV3LayerName(product);
    if (!layer.empty()) text += L" " + layer;
    text += L" (" + AmlV3Scale(usage) + L")";
    // Only the generic product and layers 101 to 105 count as bands, and even those not when
    // unscaled.
    const bool band = usage != 100 && (product == 57 || (product >= 101 && product <= 105));
    rows.push_back({product, usage, std::move(text), band});
  }
}

void AddEarlierAml(std::vector<SBandRow>& rows, uint8_t usage) {
  for (uint8_t product : {PD_CLB, PD_MFF, PD_ESB})
    rows.push_back({product, usage, L"AML " + EarlierAmlCode(product) + L" (" + EarlierAmlRange(usage) + L")",
                    product == PD_CLB});
}

void AddEncBands(std::vector<SBandRow>& rows, uint8_t usage) {
  static const wchar_t* const kUsageNames[] = {L"Overview", L"General",       L"Coastal",        L"Approach", L"Harbour",
                                               L"Berthing", L"River",         L"River harbour",  L"River berthing",
                                               L"Overlay"};
  struct SPrefix {
    uint8_t product;
    const wchar_t* prefix;
    uint8_t lastUsage;
  };
  static const SPrefix kProducts[] = {
      {PD_ENC, L"ENC", 6}, {PD_IENC, L"Inland ENC", 10}, {PD_BENC, L"Bathymetric ENC", 9}, {PD_PENC, L"Port ENC", 10}};
  // Usage must be 1 to 10. ENC stops at 6, so usage 7 adds rows for the other three only; usage 10
  // adds IENC and PENC overlays, which are not flagged as bands.
  for (const SPrefix& p : kProducts)
    if (usage <= p.lastUsage)
      rows.push_back({p.product, usage, std::wstring(p.prefix) + L" " + kUsageNames[usage - 1], usage <= 9});
}

// The rows in the order of the constant table; the band table takes them from
// last to first.
std::vector<SBandRow> BandRows() {
  std::vector<SBandRow> rows;
  rows.push_back({PD_WVS, 1, L"World Map", true});
  for (uint8_t i = 1; i <= 5; ++i) {
    AddAmlV3(rows, static_cast<uint8_t>(100 + i));
    AddEarlierAml(rows, static_cast<uint8_t>(100 + i));
    AddEncBands(rows, i);
  }
  for (uint8_t usage : {106, 107}) {
    AddAmlV3(rows, usage);
    AddEarlierAml(rows, usage);
  }
  for (uint8_t usage = 6; usage <= 10; ++usage) AddEncBands(rows, usage);
  for (uint8_t usage : {108, 109}) {
    AddAmlV3(rows, usage);
    AddEarlierAml(rows, usage);
  }
  AddAmlV3(rows, 100);
  for (uint8_t product : {PD_MFF, PD_ESB, PD_LBO, PD_SBO, PD_RAL})
    rows.push_back({product, 100, L"AML " + EarlierAmlCode(product) + L" (Unscaled)", false});
  rows.push_back({100, 0, L"Tidewise", false});
  rows.push_back({PD_AIO, 8, L"Kestrow Information Overlay", false});
  return rows;
}

} // namespace

CProductUsageTable::CProductUsageTable() {
  const std::vector<SBandRow> rows = BandRows();
  // Walking backwards sets the order of the three lists; the keyed entries do not depend on it.
  // Row usages go no higher than 109, below the 0x80 bit, so each row is filed under its plain
  // key.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    const SProductAndUsage value(row->product, row->usage);
    m_entries[ProductAndUsageKey(value)] = CEntry{row->text, row->band};
    m_list1.push_back(value);
    if (row->product == PD_WVS) m_list2.push_back(value);
    if (row->product == PD_WVS || row->product == PD_ENC || row->product == PD_IENC || row->product == PD_PENC ||
        row->product == PD_BENC)
      m_list3.push_back(value);
  }
}

// The result points into the table's own map, so the caller must not delete it; null means no row
// has the key.
const CProductUsageTable::CEntry* CProductUsageTable::Find(uint16_t key) const {
  const auto it = m_entries.find(key);
  return it == m_entries.end() ? nullptr : &it->second;
}

const CProductUsageTable& GetProductUsageTable() {
  static const CProductUsageTable* const table = detail::BuildTable<CProductUsageTable>();
  return *table;
}

// The fallback prints the raw numbers, not the key: ENC with usage 7 has no row and reads
// "(Product 1, Intended usage 7)".
std::wstring DescribeProductAndUsage(SProductAndUsage value) {
  const CProductUsageTable::CEntry* entry = GetProductUsageTable().Find(ProductAndUsageKey(value));
  if (entry != nullptr && !entry->text.empty()) return entry->text;
  return L"(Product " + std::to_wstring(value.product) + L", Intended usage " + std::to_wstring(value.usage) + L")";
}

bool IsKnownProductAndUsage(SProductAndUsage value) {
  return GetProductUsageTable().Find(ProductAndUsageKey(value)) != nullptr;
}

// The gap between the ranges matters: 100 is the Tidewise product, not an AML one.
bool IsAmlProduct(uint8_t product) { return (product >= 51 && product <= 57) || (product >= 101 && product <= 117); }

// The information overlay is unscaled whatever its usage, while an AML product is so only at usage
// 100.
bool IsUnscaledProductAndUsage(SProductAndUsage value) {
  if (value.product == PD_AIO) return true;
  return IsAmlProduct(value.product) && value.usage == 100;
}

// CLB, LBO and SBO give the version 3 layers 104, 114 and 113 here, not the older products of
// those names. An unlisted name gives the same generic product as "AML", so the caller cannot tell
// the two apart.
uint8_t AmlProductFromPsdn(const std::wstring& psdn) {
  struct SPsdn {
    const wchar_t* text;
    uint8_t product;
  };
  static const SPsdn kNames[] = {{L"AML", 57},  {L"TSB", 107}, {L"FAI", 108}, {L"CFI", 109}, {L"MFI", 110},
                                 {L"PEA", 111}, {L"MMA", 105}, {L"QRT", 112}, {L"SBO", 113}, {L"LBO", 114},
                                 {L"CLB", 104}, {L"AMP", 115}, {L"ICE", 116}, {L"MTD", 106}, {L"SED", 103},
                                 {L"LND", 101}, {L"NCD", 102}, {L"MNI", 117}};
  for (const SPsdn& name : kNames)
    if (detail::EqualsCaseBlind(psdn, name.text)) return name.product;
  return PD_AMLV3_GEN;
}

} // namespace s57
