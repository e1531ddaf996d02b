// The product and intended usage of a cell: one 16-bit value (product in the
// high byte) that names the band of a cell in cell files, SENC folders, cell
// identifiers and every list a user sees. Also the process-wide table of band
// names, the ordering key and the small tests other units make on the value.
// ImportEnc and the SDK share this unit, so both describe and order a band
// the same way.
#pragma once

#include <s57/catalogue/ProductNames.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace plat::mfc {
class CArchive;
}

namespace s57 {

// Product codes (codes 2, the IHO object catalogue data dictionary, and 100,
// tidal data, have no symbolic name).
enum S57Product : uint8_t {
  PD_Unknown = 0,
  PD_ENC = 1,
  PD_IENC = 10,
  PD_PENC = 20,
  PD_WVS = 25,
  PD_MFF = 51,
  PD_RAL = 52,
  PD_LBO = 53,
  PD_CLB = 54,
  PD_ESB = 55,
  PD_SBO = 56,
  PD_AMLV3_GEN = 57,
  PD_AIO = 80,
  PD_AMLV3_LND = 101,
  PD_AMLV3_NCD = 102,
  PD_AMLV3_SED = 103,
  PD_AMLV3_CLB = 104,
  PD_AMLV3_MMA = 105,
  PD_AMLV3_MTD = 106,
  PD_AMLV3_TSB = 107,
  PD_AMLV3_FAI = 108,
  PD_AMLV3_CFI = 109,
  PD_AMLV3_MFI = 110,
  PD_AMLV3_PEA = 111,
  PD_AMLV3_QRT = 112,
  PD_AMLV3_SBO = 113,
  PD_AMLV3_LBO = 114,
  PD_AMLV3_AMP = 115,
  PD_AMLV3_ICE = 116,
  PD_AMLV3_MNI = 117,
  PD_BENC = 200,
};

struct SProductAndUsage {
  uint8_t usage = 0;    // intended usage (navigational purpose or scale band)
  uint8_t product = 0;  // an S57Product code

  constexpr SProductAndUsage() = default;
  constexpr SProductAndUsage(uint8_t productCode, uint8_t usageCode) : usage(usageCode), product(productCode) {}

  // product * 256 + usage
  constexpr uint16_t Value() const { return static_cast<uint16_t>(product << 8 | usage); }
  static constexpr SProductAndUsage FromValue(uint16_t value) {
    return SProductAndUsage(static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF));
  }
  friend constexpr bool operator==(SProductAndUsage a, SProductAndUsage b) { return a.Value() == b.Value(); }
};

// The 4-byte stored form: usage, product, 16 reserved bits (0). Reading turns
// an ENC usage (1 to 6) stored with product 0 into product 1. Archive misuse
// and a short archive raise plat::mfc::CArchiveException.
SProductAndUsage ReadProductAndUsage(plat::mfc::CArchive& ar);
void WriteProductAndUsage(plat::mfc::CArchive& ar, SProductAndUsage value);

// The ordering key. A range-coded usage (bit 7 set) of an Inland or Port ENC
// sorts like usage 10 of its product, of a Bathymetric ENC like its first
// usage; an empty or reversed range gives 0.
uint16_t ProductAndUsageKey(SProductAndUsage value);

// The band table: display texts by key and three lists of values in the
// order the bands are offered (all bands; world map; ENC-type and world map).
class CProductUsageTable {
public:
  struct CEntry {
    std::wstring text;
    bool band = false;
  };

  CProductUsageTable();
  const CEntry* Find(uint16_t key) const;
  const std::vector<SProductAndUsage>& AllBands() const { return m_list1; }
  const std::vector<SProductAndUsage>& WorldMapBands() const { return m_list2; }
  const std::vector<SProductAndUsage>& ChartBands() const { return m_list3; }

private:
  std::map<uint16_t, CEntry> m_entries;
  std::vector<SProductAndUsage> m_list1;
  std::vector<SProductAndUsage> m_list2;
  std::vector<SProductAndUsage> m_list3;
};

// Built on first use from any thread; read-only afterwards.
const CProductUsageTable& GetProductUsageTable();

// The band's display text, else "(Product %u, Intended usage %u)".
std::wstring DescribeProductAndUsage(SProductAndUsage value);

// True when the band table describes the value's key (for the world map only
// product 25, usage 1).
bool IsKnownProductAndUsage(SProductAndUsage value);

// Products 51 to 57 and 101 to 117.
bool IsAmlProduct(uint8_t product);

// An AML product at usage 100, or product 80 at any usage: such cells carry
// no compilation scale.
bool IsUnscaledProductAndUsage(SProductAndUsage value);

// The AML product a DSID PSDN text names (compared case-blind); 57 for any
// other text.
uint8_t AmlProductFromPsdn(const std::wstring& psdn);


} // namespace s57
