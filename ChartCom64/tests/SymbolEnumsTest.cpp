// The built-in symbol numbers: fixed members and names, and how they meet
// the names the carried texts define.
#include "preslib/PresLibRecord.h"
#include "preslib/PresLibTexts.h"
#include "preslib/SymbolEnums.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace symbol_enums_test {

// Pins the built-in symbol numbers and names, then compares them with the names the carried texts
// define. Area, line and point symbols are numbered separately, so each check is made per kind.
// The first test looks names up in both directions, number to name and name to number. Defined
// walks a text and gathers its names into one set per kind. The second test uses those sets to
// require that each defined name is built in, and the third goes the other way, listing the
// built-in names that the edition 4.0 text lacks.
TEST(SymbolEnums, MembersHaveTheirFixedNumbersAndNames)
{
    // Numbers start at 0, so each count is one more than the last member's number: the rows below
    // end at 24 for areas, 55 for lines and 613 for points.
    EXPECT_EQ(s57::kSymbolAreaCount, 25);
    EXPECT_EQ(s57::kSymbolLineCount, 56);
    EXPECT_EQ(s57::kSymbolPointCount, 614);
    struct Row {
        char kind;
        int32_t number;
        const wchar_t* name;
        const char* why;
    };
    // A name alone does not identify a symbol. QUESMRK1 is 19 as an area, 42 as a line and 258 as
    // a point, so the kind letter selects which enumeration a row is checked against.
    const Row rows[] = {
        {'A', 19, L"QUESMRK1", "the fallback pattern"},
        {'L', 42, L"QUESMRK1", "the fallback line style"},
        {'P', 258, L"QUESMRK1", "the fallback symbol"},
        {'A', 0, L"AIRARE02", "the first pattern"},
        {'A', 24, L"VEGATN04", "the last pattern"},
        {'L', 27, L"NONHODAT", "out of alphabetical order among the L names"},
        {'L', 40, L"PLNRTE03", "a line style the edition 4.0 text does not define"},
        {'L', 55, L"TIDINF51", "the last line style"},
        {'P', 238, L"PSSARE01", "before PASTRK01"},
        {'P', 239, L"PASTRK01", "after PSSARE01"},
        {'P', 203, L"LIGHTS11", "upper case"},
        {'P', 602, L"lights91", "lower case, a different member"},
        {'P', 613, L"tidstr02", "the last point symbol"},
        {'P', 0, L"ACHARE02", "the first point symbol"},
    };
    for (const Row& row : rows) {
        std::wstring_view name;
        // No row has the number -1, so a name that is not found fails the comparison below instead
        // of passing by chance.
        int32_t found = -1;
        if (row.kind == 'A') {
            name = s57::BuiltInSymbolName(static_cast<s57::SymbolArea>(row.number));
            s57::SymbolArea n;
            if (s57::FindBuiltInSymbol(row.name, n))
                found = static_cast<int32_t>(n);
        } else if (row.kind == 'L') {
            name = s57::BuiltInSymbolName(static_cast<s57::SymbolLine>(row.number));
            s57::SymbolLine n;
            if (s57::FindBuiltInSymbol(row.name, n))
                found = static_cast<int32_t>(n);
        } else {
            name = s57::BuiltInSymbolName(static_cast<s57::SymbolPoint>(row.number));
            s57::SymbolPoint n;
            if (s57::FindBuiltInSymbol(row.name, n))
                found = static_cast<int32_t>(n);
        }
        EXPECT_EQ(name, row.name) << row.why;
        EXPECT_EQ(found, row.number) << row.why;
    }
    EXPECT_EQ(static_cast<int32_t>(s57::SymbolPoint::QUESMRK1), 258);
    EXPECT_EQ(static_cast<int32_t>(s57::SymbolLine::NONHODAT), 27);
    EXPECT_EQ(static_cast<int32_t>(s57::SymbolArea::QUESMRK1), 19);
    // Numbers outside the built-in members have no name; names compare
    // exactly.
    for (int32_t n : {-1, 614, 623, 624, 10000})
        EXPECT_TRUE(s57::BuiltInSymbolName(static_cast<s57::SymbolPoint>(n)).empty()) << n;
    // 25 and 56 equal the area and line counts, which makes them the first numbers past the last
    // member.
    EXPECT_TRUE(s57::BuiltInSymbolName(static_cast<s57::SymbolArea>(25)).empty());
    EXPECT_TRUE(s57::BuiltInSymbolName(static_cast<s57::SymbolLine>(56)).empty());
    // Both lookups below must fail, one for its letter case and one for a missing last character.
    // The variable starts as a known member so that the final check can show a failed lookup
    // leaves it as it was.
    s57::SymbolPoint p = s57::SymbolPoint::ACHARE02;
    EXPECT_FALSE(s57::FindBuiltInSymbol(L"quesmrk1", p));
    EXPECT_FALSE(s57::FindBuiltInSymbol(L"QUESMRK", p));
    EXPECT_EQ(p, s57::SymbolPoint::ACHARE02);
}

// The names each kind of definition has in a text.
struct SDefined {
    // Kept apart by kind because one name may be defined in several. Being sets, they hold a
    // repeated name once, so their sizes count distinct names.
    std::set<std::wstring> points, lines, areas;
};

SDefined Defined(std::string_view text)
{
    SDefined d;
    s57::CPresLibWalk walk(text.data(), text.size());
    // Next has to succeed before Field or Is is asked, since both refer to the field the walk has
    // just reached.
    while (walk.Next()) {
        const s57::SPresLibField& f = walk.Field();
        // The field's tag decides which record reader may interpret its bytes; fields with other
        // tags are passed over.
        if (walk.Is("SYMD"))
            d.points.insert(s57::CPresLibRecord_SYMD(f.data, f.length).GetName());
        else if (walk.Is("LIND"))
            d.lines.insert(s57::CPresLibRecord_LIND(f.data, f.length).GetName());
        else if (walk.Is("PATD"))
            d.areas.insert(s57::CPresLibRecord_PATD(f.data, f.length).GetName());
    }
    return d;
}

TEST(SymbolEnums, CarriedTextsDefineOnlyBuiltInNames)
{
    for (std::string_view text : {s57::GetPresLibText_Ed40(), s57::GetPresLibText_Ed30A(),
                                  s57::GetPresLibText_Ed30B(), s57::GetPresLibText_Ed30C(),
                                  s57::GetPresLibText_SDD30()}) {
        const SDefined d = Defined(text);
        for (const std::wstring& name : d.points) {
            s57::SymbolPoint n;
            // The name is narrowed character by character only for the failure message.
            EXPECT_TRUE(s57::FindBuiltInSymbol(name, n)) << std::string(name.begin(), name.end());
        }
        for (const std::wstring& name : d.lines) {
            s57::SymbolLine n;
            EXPECT_TRUE(s57::FindBuiltInSymbol(name, n)) << std::string(name.begin(), name.end());
        }
        for (const std::wstring& name : d.areas) {
            s57::SymbolArea n;
            EXPECT_TRUE(s57::FindBuiltInSymbol(name, n)) << std::string(name.begin(), name.end());
        }
    }
}

TEST(SymbolEnums, EditionFourDraftLacksSomeBuiltInNames)
{
    const SDefined d = Defined(s57::GetPresLibText_Ed40());
    // These sizes fit the missing names counted below: 532 defined points and 82 missing make 614,
    // and 55 lines and one missing make 56.
    EXPECT_EQ(d.points.size(), 532u);
    EXPECT_EQ(d.lines.size(), 55u);
    EXPECT_EQ(d.areas.size(), 25u);
    std::set<std::wstring> missingPoints, missingLines;
    // Going from 0 to the count reaches every member because the numbers have no gaps.
    for (int32_t n = 0; n < s57::kSymbolPointCount; ++n) {
        const std::wstring name(s57::BuiltInSymbolName(static_cast<s57::SymbolPoint>(n)));
        if (!d.points.count(name))
            missingPoints.insert(name);
    }
    for (int32_t n = 0; n < s57::kSymbolLineCount; ++n) {
        const std::wstring name(s57::BuiltInSymbolName(static_cast<s57::SymbolLine>(n)));
        if (!d.lines.count(name))
            missingLines.insert(name);
    }
    EXPECT_EQ(missingLines, std::set<std::wstring>{L"PLNRTE03"});
    EXPECT_EQ(missingPoints.size(), 82u);
    // Among them the names the draft leaves out of its edition ...
    for (const wchar_t* name : {L"SAFCON70", L"SAFCON99", L"dismar13", L"dismar14", L"lights14", L"lights15",
                                L"lights21", L"lights23", L"litdef21", L"tidstr02"})
        EXPECT_EQ(missingPoints.count(name), 1u);
    // ... and the navigation and target symbols no edition 4.0 text defines.
    for (const wchar_t* name : {L"OWNSHP01", L"AISATN01", L"ARPATG01", L"lights91", L"arpatg91"})
        EXPECT_EQ(missingPoints.count(name), 1u);
    // SAFCON69 is defined although SAFCON70 is missing, which marks where the gap in that series
    // begins.
    EXPECT_EQ(missingPoints.count(L"SAFCON69"), 0u);
}

} // namespace symbol_enums_test
