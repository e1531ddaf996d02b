// The object and attribute catalogue: its tables, product membership,
// look-ups and the readable forms of stored values.
#include <s57/catalogue/Catalogue.h>

#include <plat/Locale.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../../src/s57/catalogue/CatalogueRows.h"
#include "SampleCellCodes.h"

using namespace s57;
using s57::detail::kCatalogueTables;

namespace {

// Pins the catalogue's fixed tables and the answers CObjectClass and CAttribute give from them.
// The table tests walk the raw rows and check counts, product flags and codes, with Wide turning
// narrow row acronyms into wide ones char by char, which suits plain ASCII. The look-up tests go
// the other way: they turn an acronym into a code through Obj or Attr, pass the code to a query
// and compare the answer with a row of expectations. The tests share no changing state, so their
// order does not matter; those that format dates or grouped numbers set their own locale first.
std::wstring Wide(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

// An acronym the catalogue lacks gives code 0 here and in Attr, not an error. A misspelt acronym
// therefore travels on as code 0 unless the caller checks for it.
ObjectCode Obj(const wchar_t* acronym) { return CObjectClass::FromAcronym(acronym); }
AttributeCode Attr(const wchar_t* acronym) { return CAttribute::FromAcronym(acronym); }

} // namespace

TEST(Catalogue, TableSizesAndHashTableSizes) {
  const auto& t = kCatalogueTables;
  EXPECT_EQ(t.standardObjects.count, 184u);
  EXPECT_EQ(t.iencObjects.count, 50u);
  EXPECT_EQ(t.iencSetObjects.count, 75u);
  EXPECT_EQ(t.bencObjects.count, 11u);
  EXPECT_EQ(t.pencExtensionObjects.count, 6u);
  EXPECT_EQ(t.pencObjects.count, 16u);
  EXPECT_EQ(t.amlObjects.count, 107u);
  EXPECT_EQ(t.amlMemberObjects.count, 170u);
  EXPECT_EQ(t.aioObjects.count, 3u);
  EXPECT_EQ(t.objectExtensions.count, 2u);
  EXPECT_EQ(t.standardAttributes.count, 200u);
  EXPECT_EQ(t.iencAttributes.count, 86u);
  EXPECT_EQ(t.iencListAttributes.count, 111u);
  EXPECT_EQ(t.bencAttributes.count, 12u);
  EXPECT_EQ(t.pencExtensionAttributes.count, 5u);
  EXPECT_EQ(t.pencAttributes.count, 15u);
  EXPECT_EQ(t.amlAttributes.count, 319u);
  EXPECT_EQ(t.amlMemberAttributes.count, 178u);
  EXPECT_EQ(t.aioAttributes.count, 1u);
  EXPECT_EQ(t.attributeExtensions.count, 15u);

  // The result must be strictly greater than its argument, so 307 fits any planned count from 293
  // to 306. That is fewer than the 350 object records counted below: the planned count is not the
  // number of records.
  EXPECT_EQ(SmallestPrimeAbove(CObjectClass::CStatic::kPlannedRows), 307u);
  // The primes on either side are 607 and 613, so the planned count can move between 607 and 612
  // without changing this size.
  EXPECT_EQ(SmallestPrimeAbove(CAttribute::CStatic::kPlannedRows), 613u);
  EXPECT_EQ(SmallestPrimeAbove(307), 311u) << "strictly above";
  EXPECT_EQ(SmallestPrimeAbove(1), 2u);

  // Every row has its record: standard, inland, port, AML (merged where a
  // code repeats) and overlay rows, and the extension entries apart.
  const auto& objects = CObjectClass::Catalogue();
  // The sum is 350. The inland set, BENC, port and AML member lists are left out because they only
  // refer to standard rows by code and so add no records.
  EXPECT_EQ(objects.RecordCount(), 184u + 50 + 6 + 107 + 3);
  EXPECT_EQ(objects.ExtensionCount(), 2u);
  const auto& attributes = CAttribute::Catalogue();
  // The sum is 611. As with the objects, the lists that only name standard attributes add nothing,
  // and the 15 extension entries are counted separately.
  EXPECT_EQ(attributes.RecordCount(), 200u + 86 + 5 + 319 + 1);
  EXPECT_EQ(attributes.ExtensionCount(), 15u);
}

// Product 1 is ENC. Collecting the exceptions and comparing whole sets catches both directions: a
// standard entry that loses its flag appears as an extra name, and one that gains it goes missing.
TEST(Catalogue, StandardEntriesWithoutTheEncFlag) {
  std::set<std::wstring> classes, attributes;
  for (const auto& row : kCatalogueTables.standardObjects)
    if (!IsObjectClassInProduct(ObjectCode(row.code), 1)) classes.insert(Wide(row.acronym));
  for (const auto& row : kCatalogueTables.standardAttributes)
    if (!CAttribute::IsInProduct(AttributeCode(row.code), 1)) attributes.insert(Wide(row.acronym));
  // 13 of the 184 standard classes are expected here. Sets make the comparison independent of the
  // row order in the table.
  EXPECT_EQ(classes, (std::set<std::wstring>{L"CANBNK", L"LAKSHR", L"RIVBNK", L"SQUARE", L"M_HDAT", L"M_PROD",
                                             L"M_UNIT", L"C_STAC", L"$AREAS", L"$LINES", L"$CSYMB", L"$COMPS",
                                             L"$TEXTS"}));
  // The same check for attributes, with 17 exceptions among 200 rows.
  EXPECT_EQ(attributes, (std::set<std::wstring>{L"CATQUA", L"$SPACE", L"$CHARS", L"$CSIZE", L"DUNITS", L"HUNITS",
                                                L"$JUSTH", L"$JUSTV", L"PUNITS", L"RECDAT", L"RECIND", L"SCAMAX",
                                                L"$SCALE", L"$SCODE", L"$TXSTR", L"$TINTS", L"$NTXST"}));
}

// The product lists name standard entries only by code; each must be one of
// the generated standard rows (else its flag would silently go nowhere).
TEST(Catalogue, ProductListsNameStandardRows) {
  // Objects and attributes need separate sets because their code ranges overlap: 75 is LIGHTS as
  // an object and COLOUR as an attribute. One shared set would let a wrong object code pass as an
  // attribute.
  std::set<uint32_t> standardObjects, standardAttributes;
  for (const auto& row : kCatalogueTables.standardObjects) standardObjects.insert(row.code);
  for (const auto& row : kCatalogueTables.standardAttributes) standardAttributes.insert(row.code);
  // EXPECT rather than ASSERT lets the loop run on, so one run reports all stray codes of a list
  // and not just the first.
  for (uint32_t code : kCatalogueTables.iencSetObjects) EXPECT_TRUE(standardObjects.count(code)) << code;
  for (uint32_t code : kCatalogueTables.bencObjects) EXPECT_TRUE(standardObjects.count(code)) << code;
  for (uint32_t code : kCatalogueTables.pencObjects) EXPECT_TRUE(standardObjects.count(code)) << code;
  // The AML member lists hold rows with a code field, where the other lists hold bare codes.
  for (const auto& row : kCatalogueTables.amlMemberObjects) EXPECT_TRUE(standardObjects.count(row.code)) << row.code;
  for (uint32_t code : kCatalogueTables.iencListAttributes) EXPECT_TRUE(standardAttributes.count(code)) << code;
  for (uint32_t code : kCatalogueTables.bencAttributes) EXPECT_TRUE(standardAttributes.count(code)) << code;
  for (const auto& row : kCatalogueTables.amlMemberAttributes)
    EXPECT_TRUE(standardAttributes.count(row.code)) << row.code;
  // Three port codes name no attribute: they change nothing.
  std::set<uint32_t> unknownPenc;
  // The port list cannot be checked like the others, since some of its codes have no standard row.
  // The strays are collected and compared exactly, so a new stray fails as surely as one that
  // disappears.
  for (uint32_t code : kCatalogueTables.pencAttributes)
    if (!standardAttributes.count(code)) unknownPenc.insert(code);
  EXPECT_EQ(unknownPenc, (std::set<uint32_t>{18009, 18024, 18025}));
  // Having no standard row is not enough: this also rules out that another table of the catalogue
  // defines the code.
  for (uint32_t code : unknownPenc) EXPECT_FALSE(CAttribute::IsKnown(AttributeCode(code)));
}

TEST(Catalogue, AcronymsNamesAndTypes) {
  struct {
    uint32_t code;
    // Chooses which of the two catalogues the row is checked against. It cannot be derived from
    // the code, since 75, 31604 and 45001 each appear below once as an object and once as an
    // attribute.
    bool attribute;
    const wchar_t* acronym;
    // The 0 in object rows is a filler that is not compared.
    int32_t type;  // attributes only
    // Null and empty differ: null skips the name check, as for TS_FEB, while an empty string
    // demands that the catalogue returns an empty name, as for lg_vsp.
    const wchar_t* name;  // null: not checked (empty where no source gives one)
  } rows[] = {
      {75, false, L"LIGHTS", 0, L"Light"},
      {129, false, L"SOUNDG", 0, L"Sounding"},
      {163, false, L"NEWOBJ", 0, L"New object"},
      {160, false, L"TS_FEB", 0, nullptr},
      {17000, false, L"achbrt", 0, nullptr},
      {18002, false, L"lg_vsp", 0, L""},
      {31604, false, L"extmod", 0, L"Outline of External Model"},
      {30319, false, L"JMDBRR", 0, L""},
      {21384, false, L"noinfo", 0, L"No Information"},
      {45001, false, L"velmla", 0, L"Velm Licence Area"},
      {45002, false, L"polbnd", 0, L"Political boundary"},
      {75, true, L"COLOUR", ATTR_L, L"Colour"},
      {148, true, L"SORIND", ATTR_A, nullptr},
      {185, true, L"VERDAT", ATTR_E, L"Vertical datum"},
      {190, true, L"CLSDEF", ATTR_S, nullptr},
      {192, true, L"SYMINS", ATTR_S, nullptr},
      {17005, true, L"verdat", ATTR_E, nullptr},
      {33066, true, L"shptyp", ATTR_E, L""},
      {20576, true, L"quabch", ATTR_A, nullptr},
      {30335, true, L"ICEFCN", ATTR_E, L""},
      {604, true, L"CATPRI", ATTR_E, nullptr},
      {31604, true, L"topacc", ATTR_F, L"Topographic Accuracy"},
      {22284, true, L"encaff", ATTR_S, L"Affected ENCs"},
      {45107, true, L"muuslt", ATTR_Unknown, L"Multiple unsectored lights at point"},
      {45001, true, L"nltide", ATTR_Unknown, L"NLTides data"},
  };
  // Each row is checked in both directions, code to acronym and acronym back to code. The way back
  // would fail if two entries of one catalogue shared an acronym and the look-up found the other
  // one.
  for (const auto& row : rows) {
    if (row.attribute) {
      const auto code = AttributeCode(row.code);
      EXPECT_EQ(CAttribute::GetAcronym(code), row.acronym) << row.code;
      EXPECT_EQ(CAttribute::GetType(code), row.type) << row.code;
      EXPECT_EQ(CAttribute::FromAcronym(row.acronym), code) << row.code;
      if (row.name) {
        EXPECT_EQ(CAttribute::GetName(code), row.name) << row.code;
      }
    } else {
      const auto code = ObjectCode(row.code);
      EXPECT_EQ(CObjectClass::GetAcronym(code), row.acronym) << row.code;
      EXPECT_EQ(CObjectClass::FromAcronym(row.acronym), code) << row.code;
      if (row.name) {
        EXPECT_EQ(CObjectClass::GetDescription(code), row.name) << row.code;
      }
    }
  }
  // Unknown codes and texts that can name nothing.
  EXPECT_EQ(CObjectClass::GetAcronym(ObjectCode(9999)), L"");
  EXPECT_EQ(CObjectClass::GetDescription(ObjectCode(9999)), L"");
  EXPECT_FALSE(CObjectClass::IsKnown(ObjectCode(9999)));
  // ATTR_Unknown alone does not show that a code is missing: the extension attributes muuslt and
  // nltide are found by acronym and have this type too. IsKnown answers that question.
  EXPECT_EQ(CAttribute::GetType(AttributeCode(9999)), ATTR_Unknown);
  EXPECT_EQ(CAttribute::FromAcronym(L""), 0u);
  EXPECT_EQ(CAttribute::FromAcronym(L"1COLOU"), 0u);
  // Ignoring case would be wrong, because VERDAT (185) and verdat (17005) are different
  // attributes.
  EXPECT_EQ(CAttribute::FromAcronym(L"colour"), 0u) << "acronyms compare as stored";
  EXPECT_EQ(CObjectClass::FromAcronym(L"NOSUCH"), 0u);
}

TEST(Catalogue, AttributeSetsAndValues) {
  std::set<AttributeCode> codes;
  // ASSERT, because the membership checks that follow mean nothing if no set was delivered.
  ASSERT_TRUE(CObjectClass::GetAttributeSet(Obj(L"LIGHTS"), 0, codes));
  EXPECT_TRUE(codes.count(Attr(L"COLOUR")));
  EXPECT_TRUE(codes.count(Attr(L"LITCHR")));
  // Emptied so that the exact comparison below holds whether the call replaces the set's contents
  // or adds to them.
  codes.clear();
  ASSERT_TRUE(CObjectClass::GetAttributeSet(ObjectCode(31600), 1, codes));
  // The set mixes standard attributes with the inland verdat, code 17005. Writing VERDAT here
  // would expect code 185 and fail.
  EXPECT_EQ(codes, (std::set<AttributeCode>{Attr(L"INFORM"), Attr(L"NINFOM"), Attr(L"PICREP"), Attr(L"TXTDSC"),
                                            Attr(L"NTXTDS"), Attr(L"verdat")}));
  // A known class still fails for a set number it does not have: 31600 delivers set 1 but not set
  // 3.
  EXPECT_FALSE(CObjectClass::GetAttributeSet(ObjectCode(31600), 3, codes));
  EXPECT_FALSE(CObjectClass::GetAttributeSet(ObjectCode(9999), 0, codes));

  std::vector<CAttribute::CStatic::vd> values;
  CAttribute::GetValues(Attr(L"COLOUR"), values);
  // Guards the index access below. The lower bound of 13 allows the list to grow.
  ASSERT_GE(values.size(), 13u);
  // Position and stored value are different things: the first entry, at index 0, stands for value
  // 1.
  EXPECT_EQ(values[0].value, 1);
  EXPECT_EQ(values[0].meaning, L"white");
  // The vector still holds the colours and is deliberately not cleared, so the empty result shows
  // that GetValues replaces what it is given.
  CAttribute::GetValues(Attr(L"OBJNAM"), values);
  EXPECT_TRUE(values.empty()) << "free text has no values";
  CAttribute::GetValues(AttributeCode(31602), values);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[1].meaning, L"Gridded Bathymetry");
}

// Membership comes partly from flags on a class's record and partly from rules that go by code
// alone. The rows therefore include classes with a record, such as LIGHTS, classes without one,
// such as 45001, and a code that is in neither, 9999.
TEST(Catalogue, ObjectClassInProduct) {
  struct {
    const wchar_t* acronym;  // null: the code below
    uint32_t code;
    // Products 51 to 56 ask for one AML flag each, while 57 and 107 accept any of them. LIGHTS
    // shows the difference: true for 51 and 55, false for 52, and true for 107 because one flag is
    // enough.
    unsigned product;
    bool member;
    const char* why;
  } rows[] = {
      {nullptr, 45001, 1, true, "velmla is ENC by its code"},
      {nullptr, 45001, 100, true, "and TOT"},
      {nullptr, 45001, 2, true, "and ODD"},
      {nullptr, 45001, 57, false, "no AML product: no record"},
      {nullptr, 45001, 25, false, ""},
      {nullptr, 9999, 2, false, "in neither map: not even ODD"},
      {nullptr, 9999, 1, false, ""},
      {L"LIGHTS", 0, 1, true, "LIGHTS"},
      {L"LIGHTS", 0, 10, true, "LIGHTS receives inland sets"},
      {L"LIGHTS", 0, 20, true, "and with them the port flag"},
      {L"LIGHTS", 0, 200, false, ""},
      {L"LIGHTS", 0, 51, true, "LIGHTS is MFF"},
      {L"LIGHTS", 0, 55, true, "and ESB"},
      {L"LIGHTS", 0, 52, false, "not RAL"},
      {L"LIGHTS", 0, 107, true, "any AML flag"},
      {L"DEPCNT", 0, 200, true, "DEPCNT is BENC"},
      {L"DEPCNT", 0, 54, true, "and CLB"},
      {L"BCNCAR", 0, 20, true, "BCNCAR gets the port flag"},
      {L"BCNCAR", 0, 10, false, "but no inland flag"},
      {L"CANBNK", 0, 1, false, "CANBNK has no ENC flag"},
      {L"CANBNK", 0, 55, true, "CANBNK is ESB"},
      {nullptr, 23, 25, true, "CANALS is world map"},
      {nullptr, 69, 25, true, "LAKARE"},
      {nullptr, 71, 25, true, "LNDARE"},
      {nullptr, 114, 25, true, "RIVERS"},
      {nullptr, 302, 25, true, "M_COVR"},
      {nullptr, 45002, 25, true, "polbnd by code"},
      {nullptr, 45002, 1, false, "no record, no flag"},
      {L"DEPARE", 0, 25, false, "DEPARE is no world-map class"},
      {nullptr, 302, 80, true, "M_COVR is AIO"},
      {nullptr, 21384, 80, true, "noinfo"},
      {nullptr, 21386, 80, true, "prelnm"},
      {nullptr, 21386, 1, false, "overlay classes have no flags"},
      {nullptr, 21386, 2, true, ""},
      {nullptr, 136, 100, true, "TS_PRH is TOT"},
      {nullptr, 401, 100, true, "C_ASSO"},
      {L"LIGHTS", 0, 100, false, ""},
      {nullptr, 17000, 10, true, "achbrt"},
      {nullptr, 17000, 20, true, "inland classes are port classes too"},
      {nullptr, 17000, 1, false, ""},
      {nullptr, 31600, 20, true, "chnsec"},
      {nullptr, 31600, 10, false, ""},
      {nullptr, 20493, 56, true, "contct is SBO"},
      {nullptr, 20493, 57, true, ""},
      {nullptr, 20493, 51, false, ""},
      {nullptr, 20717, 53, true, "u_defd has all six"},
      {nullptr, 30319, 55, true, "JMDBRR, ice class of ESB"},
      {L"LIGHTS", 0, 3, false, "no such product"},
      {L"LIGHTS", 0, 118, false, "beyond the AML products"},
  };
  for (const auto& row : rows) {
    const ObjectCode code = row.acronym ? Obj(row.acronym) : ObjectCode(row.code);
    // Without this stop, a misspelt acronym would give code 0, and rows that expect false could
    // pass for the wrong reason.
    ASSERT_NE(code, 0u) << row.why;
    EXPECT_EQ(IsObjectClassInProduct(code, row.product), row.member) << code << " in " << row.product << ": " << row.why;
  }
  // The rules by code name these classes.
  for (const auto& [code, acronym] : std::initializer_list<std::pair<uint32_t, const wchar_t*>>{
           {23, L"CANALS"}, {69, L"LAKARE"}, {71, L"LNDARE"}, {114, L"RIVERS"}, {302, L"M_COVR"},
           {136, L"TS_PRH"}, {137, L"TS_PNH"}, {140, L"T_HMON"}, {141, L"T_NHMN"}, {401, L"C_ASSO"}})
    EXPECT_EQ(CObjectClass::GetAcronym(ObjectCode(code)), acronym) << code;
}

TEST(Catalogue, FormatValue) {
  // Dates come out in the form of the current locale, so the expected 2/3/2001 (month first) and
  // "December 2006" hold only under US English.
  plat::locale::CScopedLocale locale(plat::locale::EnglishUS());
  struct {
    const wchar_t* attribute;
    const wchar_t* value;
    // Status and text are separate results, and a failure may still deliver text: COLOUR "1,3,99"
    // reports FS_NotFound for the 99 yet yields "white, red".
    int status;
    const wchar_t* text;  // null: left as it was
    const char* why;
  } rows[] = {
      {L"VERDAT", L"3", FS_Done, L"Mean sea level", "E value"},
      {L"VERDAT", L" +3", FS_Done, L"Mean sea level", "leading blank and sign"},
      {L"VERDAT", L"3 ", FS_BadNumber, nullptr, "trailing blank"},
      {L"VERDAT", L"x", FS_BadNumber, nullptr, "no digit"},
      {L"VERDAT", L"99", FS_NotFound, nullptr, "in no list"},
      {L"VERDAT", L"", FS_Empty, L"", "empty value"},
      {L"CATLMK", L"3", FS_Done, L"chimney", "a list of one"},
      {L"COLOUR", L"1,3,99", FS_NotFound, L"white, red", "known values joined, 99 unknown"},
      {L"COLOUR", L"1,3", FS_Done, L"white, red", ""},
      {L"COLOUR", L",,", FS_Done, L"", "an empty list"},
      {L"OBJNAM", L"Chesapeake Bay", FS_Done, L"Chesapeake Bay", "free text"},
      {L"VALSOU", L"12.3", FS_Done, L"12.3", "float copied"},
      {L"muuslt", L"anything", FS_Done, L"anything", "extension attribute copied"},
      {L"SORIND", L"US,US,graph,Chart 12283", FS_Done,
       L"Country: USA, Authority: Office of Coast Survey, Source: graph, ID-Code: Chart 12283", "four parts"},
      {L"SORIND", L"AA,AU,reprt", FS_Done,
       L"Country: , Authority: Hydrographic Service, Royal Australian Navy, Source: reprt, ID-Code: ", "three parts"},
      {L"SORIND", L"ZZ,ZZ,graph,1", FS_Done, L"Country: , Authority: Unknown Producer, Source: graph, ID-Code: 1",
       "no agency: the unknown producer's empty country and name"},
      {L"SORIND", L"US,US,a,b,c", FS_Done, L"Country: USA, Authority: Office of Coast Survey, Source: a, ID-Code: b",
       "five parts lose the fifth"},
      {L"quabch", L"a", FS_Done, L"Good recent large scale air photographic cover. (AML)", "either case"},
      {L"quabch", L"7", FS_Done, L"Virtually no information other than charts, maps and publications. (AML)", ""},
      {L"quabch", L"8", FS_Done, L"8", "copied"},
      {L"quabch", L"12", FS_Done, L"12", "copied"},
      {L"AGENCY", L"ZZ", FS_Done, L"Unknown Producer", "no producer or country code"},
      {L"AGENCY", L"US", FS_Done, L"Office of Coast Survey", ""},
      {L"NATION", L"ZZ", FS_Done, L"", "unknown producer has no country"},
      {L"NATION", L"GB", FS_Done, L"UK", ""},
      {L"DATEND", L"not a date", FS_BadNumber, nullptr, "unparsable date"},
      {L"SORDAT", L"20010203", FS_Done, L"2/3/2001", "short date, UTC"},
      {L"SORDAT", L"20061200", FS_Done, L"December 2006", "no day: month and year, not today's day"},
      {L"SORDAT", L"200312", FS_Done, L"December 2003", "month precision"},
      {L"SORDAT", L"20060000", FS_Done, L"2006", "no month"},
      {L"SORDAT", L"2006", FS_Done, L"2006", "year precision"},
      {L"SORDAT", L"20061300", FS_BadNumber, nullptr, "no such month"},
      {L"SIGGRP", L"(2+1)", FS_Done, L"(2+1)", "coded string copied"},
      {L"T_HWLW", L"12", FS_NotFound, nullptr, "coded string with no form"},
  };
  for (const auto& row : rows) {
    // A marker set afresh for each row tells "not touched" from "set to empty". VERDAT "99" must
    // leave "before" in place, while the empty VERDAT value must replace it with an empty string.
    std::wstring text = L"before";
    EXPECT_EQ(CAttribute::FormatValue(Attr(row.attribute), row.value, text), row.status)
        << testing::PrintToString(std::wstring(row.attribute)) << " " << row.why;
    EXPECT_EQ(text, row.text ? row.text : L"before") << testing::PrintToString(std::wstring(row.attribute)) << " "
                                                     << row.why;
  }
  std::wstring text;
  // An unknown attribute has its own status, distinct from FS_NotFound, which concerns the value
  // of a known attribute.
  EXPECT_EQ(CAttribute::FormatValue(AttributeCode(9999), L"1", text), FS_UnknownAttribute);
}

TEST(Catalogue, ValueMeanings) {
  // The thousands separators expected below depend on the locale.
  plat::locale::CScopedLocale locale(plat::locale::EnglishUS());
  // 45107 is muuslt, an attribute of unknown type with no value list, so the number itself is the
  // meaning, grouped by the locale.
  EXPECT_EQ(CAttribute::GetValueMeaning(AttributeCode(45107), 1234567), L"1,234,567");
  EXPECT_EQ(CAttribute::GetValueMeaning(Attr(L"CATLMK"), 3), L"chimney");
  // Unlike FormatValue, which reports FS_NotFound and can leave the text alone, this call has no
  // status and puts the failing number into a placeholder text.
  EXPECT_EQ(CAttribute::GetValueMeaning(Attr(L"CATLMK"), 99), L"<unknown enum value 99>");
  EXPECT_EQ(CAttribute::GetValueMeaning(Attr(L"muuslt"), -12345), L"-12,345");
  EXPECT_EQ(CAttribute::GetValueMeaning(AttributeCode(9999), -4), L"<unknown enum value -4>");
  std::wstring text;
  EXPECT_TRUE(VerticalDatumText(3, text));
  EXPECT_EQ(text, L"Mean sea level");
  // True does not mean that the value has a meaning: 200 succeeds too, and only the text shows
  // that it is unknown.
  EXPECT_TRUE(VerticalDatumText(200, text));
  EXPECT_EQ(text, L"<unknown enum value 200>");
}

// Every object class and attribute code the sample cells use has an acronym.
TEST(Catalogue, SampleCellCodesResolve) {
  const s57test::SSampleCellCodes& codes = s57test::SampleCellCodes();
  // The look-up gives an empty acronym for a code it does not know, so a non-empty one shows that
  // the code resolves. The mapped cell name tells where to look when it does not.
  for (const auto& [objl, cell] : codes.objectClasses)
    EXPECT_FALSE(CObjectClass::GetAcronym(ObjectCode(objl)).empty()) << "OBJL " << objl << " in " << cell;
  for (const auto& [attl, cell] : codes.attributes)
    EXPECT_FALSE(CAttribute::GetAcronym(AttributeCode(attl)).empty()) << "ATTL " << attl << " in " << cell;
  // The cells use the new-object class with its attributes, and meta and
  // collection classes.
  for (const wchar_t* acronym : {L"NEWOBJ", L"M_QUAL", L"M_COVR", L"C_AGGR", L"C_ASSO"})
    EXPECT_TRUE(codes.objectClasses.count(static_cast<uint16_t>(Obj(acronym)))) << testing::PrintToString(std::wstring(acronym));
  // These presence checks, here and for the object classes above, also keep the loops before them
  // from passing on nothing: with empty sample lists, those loops would check no code at all.
  for (const wchar_t* acronym : {L"CLSNAM", L"SYMINS"})
    EXPECT_TRUE(codes.attributes.count(static_cast<uint16_t>(Attr(acronym)))) << testing::PrintToString(std::wstring(acronym));
}
