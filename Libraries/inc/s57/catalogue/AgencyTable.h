// The producing agencies: the 16-bit agency code of S-57 (AGEN of DSID and
// FOID) turned into the producer's country, country code and name, and a
// producer or country code text turned back into an agency code. The rows are
// the S-62 producer codes as gdal-data lists them (scripts/gen_s57_agencies)
// plus the system's closing row, 65534 "Unknown Producer". Built once on
// first use; read-only and lock-free afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace plat::mfc {
class CArchive;
}

namespace s57 {

// The code of an unidentified producer.
inline constexpr uint16_t kUnknownAgency = 0xFFFE;

struct agency_desc {
  std::string producer;      // two-character S-62 producer code
  uint32_t category = 4;     // 0 IHO member office, 1 other state, 3 international body, 4 other producer
  std::wstring country;      // empty for categories 3 and 4
  std::string countryCode;   // ISO 3166-1 alpha-2, empty for categories 3 and 4
  std::wstring name;
};

class CAgencyTable {
public:
  CAgencyTable();
  // The row of an agency code; null when the table has none.
  const agency_desc* Find(uint16_t code) const;
  // A producer code first, then the last row with that country code, else
  // 65534.
  uint16_t CodeOf(const std::wstring& text) const;
  size_t Size() const { return m_byCode.size(); }

private:
  std::unordered_map<uint16_t, agency_desc> m_byCode;
  std::unordered_map<std::wstring, uint16_t> m_byProducer;
  std::unordered_map<std::wstring, uint16_t> m_byCountryCode;
};

const CAgencyTable& GetAgencyTable();

// Each is true and sets the text when the code is in the table; false, with
// the text untouched, otherwise.
bool GetAgencyCountry(uint16_t code, std::wstring& text);
bool GetAgencyCountryCode(uint16_t code, std::wstring& text);
bool GetAgencyAuthority(uint16_t code, std::wstring& text);

// The agency code of a producer code or, failing that, a country code;
// 65534 when neither names an agency.
uint16_t GetAgencyCode(const std::wstring& text);

// The cell file's two-byte form of an agency code: written when the archive
// is storing, read when it is loading.
void SerializeAgencyCode(uint16_t& code, plat::mfc::CArchive& ar);

} // namespace s57
