// Country names by cell-name and AML codes; producing agencies by code,
// producer code and country code, and their archived form.
#include <s57/catalogue/AgencyTable.h>
#include <s57/catalogue/CountryTable.h>

#include "SampleCellCodes.h"

#include <plat/Archive.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace s57;
using plat::mfc::CArchive;
using plat::mfc::CMemoryArchiveStream;

// Both lookups return the name, or an empty string when no row matches, so an unknown code, a code
// of the wrong length and the placeholders all look alike to a caller. Where rows share a digraph
// the first one wins: CD gives Chad, and the Congo is reached only through its trigraph COD.
TEST(CountryTable, LooksUpByEitherCode) {
  const std::wstring uk = L"United Kingdom (Great Britain and Northern Ireland)";
  struct {
    bool digraph;
    const wchar_t* code;
    std::wstring name;
    const char* why;
  } rows[] = {
      {true, L"gb", uk, "case-blind"},
      {true, L"UK", uk, "second digraph of the same country"},
      {true, L"CD", L"Chad", "first of two CD rows"},
      {false, L"COD", L"Democratic Republic of the Congo", "second CD row by trigraph"},
      {true, L"DE", L"", "Germany is GE"},
      {true, L"GE", L"Germany", ""},
      {false, L"DEU", L"Germany", ""},
      {true, L"--", L"", "the placeholder names no country although a row holds it"},
      {false, L"---", L"", "likewise"},
      {false, L"SCG", L"Serbia and Montenegro", "the row whose digraph is --"},
      {true, L"", L"", "empty code"},
      {false, L"", L"", "empty code"},
      {true, L"XB", L"\"Brownland\"", "exercise country keeps its quotes"},
      {true, L"XN", L"NATO \"Blue\" Command", ""},
      {true, L"iv", L"C\u00F4te d'Ivoire", "accented name"},
      {false, L"stp", L"S\u00E3o Tom\u00E9 and Pr\u00EDncipe", ""},
      {true, L"TK", L"Turks and Caicos Islands", "first of two TK rows"},
      {false, L"TKL", L"Tokelau", ""},
      {true, L"ZI", L"Zimbabwe", "last row"},
      {true, L"AA", L"Aruba", "first row"},
      {true, L"G", L"", "too short"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(row.digraph ? CountryNameFromDigraph(row.code) : CountryNameFromTrigraph(row.code), row.name)
        << row.why;
  // Rows that hold a placeholder instead of a code are included in this count.
  EXPECT_EQ(CountryTableSize(), 271u);
}

// Row order is part of the behaviour, since it decides which country a shared digraph names.
// Sorting the table or moving a row can change lookup results.
TEST(CountryTable, HoldsItsRowsInTableOrderWithCodesOfTwoAndThreeLetters) {
  const auto table = CountryTable();
  ASSERT_EQ(table.size(), 271u);
  EXPECT_EQ(std::wstring(table.front().name), L"Aruba");
  EXPECT_EQ(std::wstring(table.back().digraph), L"ZI");
  std::vector<std::wstring> noTrigraph, noDigraph;
  for (const SCountryRow& row : table) {
    // The placeholders -- and --- satisfy these lengths too, so the rows that use them are
    // collected below and compared by name.
    EXPECT_EQ(std::wstring(row.digraph).size(), 2u) << row.name;
    EXPECT_EQ(std::wstring(row.trigraph).size(), 3u) << row.name;
    EXPECT_FALSE(std::wstring(row.name).empty()) << row.digraph;
    if (std::wstring(row.trigraph) == L"---") noTrigraph.push_back(row.name);
    if (std::wstring(row.digraph) == L"--") noDigraph.push_back(row.name);
  }
  // Vector equality also compares order, so these names must stand in the sequence of the table.
  EXPECT_EQ(noTrigraph, (std::vector<std::wstring>{L"East Germany", L"Union of Soviet Socialist Republics", L"Mayotte",
                                                   L"Yugoslavia"}));
  EXPECT_EQ(noDigraph, std::vector<std::wstring>{L"Serbia and Montenegro"});
}

TEST(AgencyTable, LooksUpCodes) {
  struct {
    uint16_t code;
    bool found;
    const wchar_t* country;
    const wchar_t* countryCode;
    const wchar_t* name;
  } rows[] = {
      {65534, true, L"", L"", L"Unknown Producer"},
      {0, true, L"", L"", L"Velm test and sample datasets"},
      {1810, true, L"", L"", L"International Hydrographic Organization"},  // category 3
      {550, true, L"USA", L"US", L"Office of Coast Survey"},
      {540, true, L"UK", L"GB", L"Hydrographic Office"},
      {10, true, L"Australia", L"AU", L"Hydrographic Service, Royal Australian Navy"},
      {7968, true, L"", L"", L"\u00D6sterreichische Donau-Technik-GmbH"},  // category 4
      {12345, false, L"", L"", L""},
  };
  for (const auto& row : rows) {
    // The preset text separates two outcomes that would otherwise look the same: a row without a
    // country overwrites it with an empty string, while an unknown code such as 12345 leaves all
    // three outputs as they were.
    std::wstring country = L"untouched", countryCode = L"untouched", name = L"untouched";
    EXPECT_EQ(GetAgencyCountry(row.code, country), row.found) << row.code;
    EXPECT_EQ(GetAgencyCountryCode(row.code, countryCode), row.found) << row.code;
    EXPECT_EQ(GetAgencyAuthority(row.code, name), row.found) << row.code;
    EXPECT_EQ(country, row.found ? row.country : L"untouched") << row.code;
    EXPECT_EQ(countryCode, row.found ? row.countryCode : L"untouched") << row.code;
    EXPECT_EQ(name, row.found ? row.name : L"untouched") << row.code;
  }
}

// Producer codes are searched first and country codes serve as the fallback. CD shows the
// fallback: no producer has it, so the row whose country code is CD answers with 590. Unlike the
// country lookups, this one respects case, so au finds nothing.
TEST(AgencyTable, ProducerCodeBeforeCountryCode) {
  struct {
    const wchar_t* text;
    uint16_t code;
    const char* why;
  } rows[] = {
      {L"AU", 10, "producer code AU, also Australia's country code"},
      {L"US", 550, "producer code"},
      {L"U1", 551, "second US producer"},
      {L"DK", 110, "producer code DK, not the last Danish row"},
      {L"DE", 180, "producer code DE"},
      {L"GB", 540, "producer code GB"},
      {L"AA", 1810, "IHO"},
      {L"1B", 0, "test and sample data sets"},
      {L"0_", 65534, "closing row by its producer code"},
      {L"CD", 590, "no producer CD: the country code of Zaire's office"},
      {L"au", 65534, "codes are compared as they are"},
      {L"ZZ", 65534, "no such producer or country"},
      {L"", 65534, "the empty country code maps to the unknown producer"},
  };
  // 65534 is both the code of a real row and the answer for no match, so the result alone does not
  // tell 0_ from ZZ. Empty text gives 65534 as well, although other rows, such as 0 and 1810, also
  // have no country code.
  for (const auto& row : rows) EXPECT_EQ(GetAgencyCode(row.text), row.code) << row.why;
}

// Walks the whole 16-bit code range instead of the table, so each row is reached through Find just
// as callers reach it.
TEST(AgencyTable, RowsAreUniqueAndComplete) {
  const CAgencyTable& table = GetAgencyTable();
  EXPECT_EQ(table.Size(), 248u);
  std::set<std::wstring> producers;
  // The counter is wider than the code on purpose: a uint16_t would wrap from 0xFFFF to 0 and the
  // loop would never end.
  for (uint32_t code = 0; code <= 0xFFFF; ++code) {
    const agency_desc* desc = table.Find(static_cast<uint16_t>(code));
    if (desc == nullptr) continue;
    EXPECT_EQ(desc->producer.size(), 2u) << code;
    // insert reports false for a producer code already seen, which would make the reverse lookup
    // ambiguous.
    EXPECT_TRUE(producers.insert(std::wstring(desc->producer.begin(), desc->producer.end())).second) << code;
    // The round trip holds only because producer codes take precedence; a country code equal to
    // this text must not win.
    EXPECT_EQ(table.CodeOf(std::wstring(desc->producer.begin(), desc->producer.end())), code);
    // Rows of category 3 and above belong to no country, such as 1810 and 7968. Below that a
    // country may still be missing, so the two-letter rule applies only where one is given.
    if (desc->category >= 3) {
      EXPECT_TRUE(desc->country.empty()) << code;
      EXPECT_TRUE(desc->countryCode.empty()) << code;
    } else if (!desc->country.empty()) {
      EXPECT_EQ(desc->countryCode.size(), 2u) << code;
    }
    EXPECT_FALSE(desc->name.empty()) << code;
  }
  // Equal to the table size, so no row is hidden from Find.
  EXPECT_EQ(producers.size(), 248u);
}

// The same function stores and loads, taking the direction from the archive, which is why it needs
// the code by reference.
TEST(AgencyTable, ArchivedCodeIsTwoBytes) {
  CMemoryArchiveStream out;
  {
    CArchive ar(out, CArchive::store);
    uint16_t unknown = 0xFFFE, us = 550;
    SerializeAgencyCode(unknown, ar);
    SerializeAgencyCode(us, ar);
    ar.Close();
  }
  // Low byte first: 0xFFFE is written as FE FF, and 550 = 0x0226 as 26 02.
  EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{0xFE, 0xFF, 0x26, 0x02}));
  CMemoryArchiveStream in(out.Bytes());
  CArchive ar(in, CArchive::load);
  uint16_t a = 0, b = 0;
  SerializeAgencyCode(a, ar);
  SerializeAgencyCode(b, ar);
  EXPECT_EQ(a, 65534);
  EXPECT_EQ(b, 550);
}

// Every producing agency named in the sample cells (DSID and FOID AGEN)
// resolves: NOAA cells 550, IHO cells (ECDIS Chart 1, S-58) 1810.
TEST(AgencyTable, SampleCellProducersResolve) {
  const s57test::SSampleCellCodes& codes = s57test::SampleCellCodes();
  // Guards the loop below, which would pass without checking anything if no sample cells were
  // found.
  ASSERT_EQ(codes.cells, 20u);
  for (const auto& [agen, cell] : codes.agencies) {
    std::wstring name;
    EXPECT_TRUE(GetAgencyAuthority(agen, name)) << agen << " in " << cell;
    // Finding a row is not enough, because 65534 also resolves, to this very name.
    EXPECT_NE(name, L"Unknown Producer") << agen << " in " << cell;
  }
  std::wstring name;
  // The two codes must really occur in the samples; otherwise the name checks would say nothing
  // about the cells.
  ASSERT_TRUE(codes.agencies.count(550));
  ASSERT_TRUE(GetAgencyAuthority(550, name));
  EXPECT_EQ(name, L"Office of Coast Survey");
  ASSERT_TRUE(codes.agencies.count(1810));
  ASSERT_TRUE(GetAgencyAuthority(1810, name));
  EXPECT_EQ(name, L"International Hydrographic Organization");
}
