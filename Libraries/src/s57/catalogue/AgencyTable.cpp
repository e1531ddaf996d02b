/*
 * Looks up producing agencies by number, and finds the number from a producer or country code. One
 * shared table is built from the constant rows on first use, and the free functions all go through
 * it. The text getters return false for an unknown number and then leave the caller's string as it
 * was.
 */
#include <s57/catalogue/AgencyTable.h>

#include <plat/Archive.h>
#include <plat/Text.h>

#include "AgencyTableRows.h"
#include "TableBuild.h"

namespace s57 {

CAgencyTable::CAgencyTable() {
  // Twice the row count, so chains stay short.
  m_byCode.reserve(739);
  m_byProducer.reserve(739);
  m_byCountryCode.reserve(739);
  for (size_t i = 0; i < detail::kAgencyRowCount; ++i) {
    const detail::SAgencyRow& row = detail::kAgencyRows[i];
    agency_desc desc{row.producer, row.category, row.country, row.countryCode, row.name};
    m_byProducer[plat::text::FromAnsi(desc.producer)] = row.code;
    // A later row with the same country code replaces an earlier one; the
    // empty country code ends as the closing row's 65534.
    m_byCountryCode[plat::text::FromAnsi(desc.countryCode)] = row.code;
    // desc is moved from here, so the two text maps that read it have to be filled first.
    m_byCode[row.code] = std::move(desc);
  }
}

// The result points into the table itself; null means the number has no row.
const agency_desc* CAgencyTable::Find(uint16_t code) const {
  const auto it = m_byCode.find(code);
  return it == m_byCode.end() ? nullptr : &it->second;
}

uint16_t CAgencyTable::CodeOf(const std::wstring& text) const {
  // Producer codes are tried first, so a text that is both a producer code and a country code
  // resolves to the producer's row.
  if (const auto it = m_byProducer.find(text); it != m_byProducer.end()) return it->second;
  if (const auto it = m_byCountryCode.find(text); it != m_byCountryCode.end()) return it->second;
  return kUnknownAgency;
}

const CAgencyTable& GetAgencyTable() {
  static const CAgencyTable* const table = detail::BuildTable<CAgencyTable>();
  return *table;
}

bool GetAgencyCountry(uint16_t code, std::wstring& text) {
  const agency_desc* desc = GetAgencyTable().Find(code);
  if (desc == nullptr) return false;
  text = desc->country;
  return true;
}

bool GetAgencyCountryCode(uint16_t code, std::wstring& text) {
  const agency_desc* desc = GetAgencyTable().Find(code);
  if (desc == nullptr) return false;
  text = plat::text::FromAnsi(desc->countryCode);
  return true;
}

bool GetAgencyAuthority(uint16_t code, std::wstring& text) {
  const agency_desc* desc = GetAgencyTable().Find(code);
  if (desc == nullptr) return false;
  text = desc->name;
  return true;
}

uint16_t GetAgencyCode(const std::wstring& text) { return GetAgencyTable().CodeOf(text); }

// One function serves both directions: code is overwritten only when the archive is loading.
void SerializeAgencyCode(uint16_t& code, plat::mfc::CArchive& ar) {
  if (ar.IsStoring())
    ar << code;
  else
    ar >> code;
}

} // namespace s57
