/*
 * Checks the fixed code tables and the lookups built on them, in both directions. ParseCodeTable
 * turns a text of fixed-width rows, plus optional further records, into a map from code to
 * description. GetCodeDescription and FindCode search such tables, each with its own answer for a
 * miss: the code itself, or the caller's default. The hcrf readers cut a code out of a record
 * field before looking it up.
 */
#include <ras/CodeTables.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Ties the size of each text to its number of rows: a 5-byte heading and then 36 bytes a row. For
// the countries (2669 - 5) / 36 = 74.
TEST(CodeTables, TextsHaveTheirFixedSizesAndEveryRowBecomesAnEntry)
{
    struct Row {
        int table;
        size_t bytes;
        size_t entries;   // rows of the text plus further entries
    };
    const Row rows[] = {
        {ras::kCodeTableCountries, 2669, 74},
        {ras::kCodeTableHorizontalDatums, 6773, 188},
        {ras::kCodeTableSoundingDatums, 1157, 34},   // 32 rows and 80, 81
        {ras::kCodeTableNoteCategories, 3425, 95},
        {ras::kCodeTableProjections, 149, 4},
        {ras::kCodeTableDepthUnits, 221, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.table);
        const std::string_view text = ras::GetCodeTableText(row.table);
        ASSERT_EQ(text.size(), row.bytes);
        EXPECT_EQ(text.substr(0, 5), std::string_view("GB\x0B\x0D\x0A", 5));
        // A row is 33 bytes of code and description followed by a three-byte ending.
        for (size_t r = 5; r < text.size(); r += 36)
            EXPECT_EQ(text.substr(r + 33, 3), std::string_view("\x0B\x0D\x0A", 3)) << "row at " << r;
        // Stops this test before a null table is dereferenced on the next line.
        ASSERT_NE(ras::GetCodeTable(row.table), nullptr);
        EXPECT_EQ(ras::GetCodeTable(row.table)->size(), row.entries);
    }
    // Numbers just outside 0 to 5 give an empty text or a null table rather than an error.
    EXPECT_TRUE(ras::GetCodeTableText(6).empty());
    EXPECT_EQ(ras::GetCodeTable(-1), nullptr);
}

TEST(CodeTables, DescriptionsOfCodes)
{
    struct Row {
        int table;
        const wchar_t* code;
        const wchar_t* description;
        const char* why;
    };
    // ZZ comes before the table's own row, as the rows for tables 3 and 4 show. Otherwise the
    // description is the table's spelling unchanged, and an unlisted code comes back as it was
    // given.
    const Row rows[] = {
        {0, L"ZZ", L"Unknown", "ZZ is unknown in every table"},
        {1, L"ZZ", L"Unknown", ""},
        {2, L"ZZ", L"Unknown", ""},
        {3, L"ZZ", L"Unknown", "not the table's own (do not display)"},
        {4, L"ZZ", L"Unknown", "not the table's own Unspecified"},
        {5, L"ZZ", L"Unknown", ""},
        {5, L"1", L"Metres", ""},
        {5, L"7", L"7", "a code the table lacks is its own description"},
        {4, L"MC", L"Mercator", ""},
        {0, L"CO", L"Columbia", "the records' own spelling"},
        {0, L"TT", L"Trinidad & Tobago", ""},
        {1, L"IGP", L"-IGN 1951-54 French Polynesia", "leading hyphen kept"},
        {1, L"EUR", L"European 1950", ""},
        {2, L"11", L"Approx Lowest AstronomicalTide", ""},
        {2, L"81", L"Low lake level,Lake Champlain", "further entry"},
        {3, L"TQ", L"Tidal Streams Station Q", ""},
        {3, L"S2", L"Sources", ""},
        {0, L"gb", L"gb", "codes compare exactly"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ras::GetCodeDescription(row.table, row.code), row.description) << row.table << " " << row.why;
}

TEST(CodeTables, CodesOfDescriptions)
{
    struct Row {
        int table;
        const wchar_t* description;
        const wchar_t* defaultCode;
        const wchar_t* code;
    };
    // Where several codes share a description the first is found: S1 for Sources, although S2 has
    // the same text. A miss returns the row's default, so the miss rows use defaults that show up
    // in the result.
    const Row rows[] = {
        {1, L"World Geodetic System 1984", L"UND", L"WGD"},   // first of WGD and WGE
        {0, L"Colombia", L"GB", L"GB"},                       // the table says Columbia
        {0, L"United Kingdom", L"GB", L"GB"},
        {0, L"New Zealand", L"GB", L"NZ"},
        {0, L"united kingdom", L"XX", L"XX"},                 // case-sensitive
        {2, L"Hudson River", L"00", L"80"},                   // a further entry
        {2, L"Mean Lower Low Water", L"00", L"27"},
        {5, L"Metres", L"6", L"1"},
        {5, L" Metres", L"6", L"6"},                          // the given text is not trimmed
        {3, L"Sources", L"YY", L"S1"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ras::FindCode(row.table, row.description, row.defaultCode), row.code) << row.table;
}

// The last argument is the field width. Width 1 reads just the 1 of "1XYZ", and 0 takes the whole
// text.
TEST(CodeTables, RecordReadersLookUpFixedWidthFieldsUntrimmed)
{
    EXPECT_EQ(hcrf::LookUpCode(5, "1XYZ", 1), L"Metres");
    EXPECT_EQ(hcrf::LookUpCode(2, "80", 0), L"Hudson River");
    EXPECT_EQ(hcrf::LookUpCode(2, "80 ", 3), L"80 ");   // the blank stays part of the code
    EXPECT_EQ(hcrf::LookUpCode(4, "ZZ", 2), L"Unknown");
    EXPECT_EQ(hcrf::LookupCode(L"GB", 0), L"United Kingdom");
    // Reads the first three characters and leaves the hyphen.
    EXPECT_EQ(hcrf::ReadCodeField("WGD-", 3), L"WGD");
}

TEST(CodeTables, ParsingTrimsTakesLaterRowsAndStopsAtTheEnd)
{
    // Two rows with the same code, blanks around the texts, and a last row
    // cut short by the end of the text.
    std::string text("GB\x0B\x0D\x0A", 5);
    text += std::string(" A Alpha                         \x0B\x0D\x0A", 36);
    text += std::string("A  Again                         \x0B\x0D\x0A", 36);
    // No row ending and no padding: the parser has to take what is there without reading on to the
    // full 36 bytes.
    text += "B  Bet";
    ras::SCodeTableRecord extra{};
    // The length is given because the record holds zero bytes: they pad the code C to three places
    // and end the description after its trailing blanks.
    std::memcpy(extra.bytes, "C\0\0Gamma   \0", 12);
    const ras::CCodeMap map = ras::ParseCodeTable(text.data(), text.size(), &extra, 1);
    // " A " and "A  " both trim to A, and the later row replaces Alpha with Again.
    const ras::CCodeMap expected{{L"A", L"Again"}, {L"B", L"Bet"}, {L"C", L"Gamma"}};
    EXPECT_EQ(map, expected);
    // The heading alone, with no further records, gives an empty map.
    EXPECT_TRUE(ras::ParseCodeTable(text.data(), 5, nullptr, 0).empty());
}

} // namespace
