// The instruction parser and the look-up entries: the grammar's edge cases
// as one table (each list written back through Describe), the character
// style readers, and the entries' viewing group, joined texts, keys and
// text groups. Names resolve through the edition 4.0 draft's symbols.
#include "preslib/PresentationLibrary.h"
#include "preslib/Symbology.h"
#include "PresLibSymbolsTestSupport.h"

#include <plat/Locale.h>
#include <qvx/ProgressMonitor.h>
#include <s57/model/AttributeBlock.h>
#include <s57/catalogue/Catalogue.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace s57;

namespace symbology_test {


// Feeds instruction texts and hand-built look-up entries to CSymbology and checks what comes out.
// The parser tests turn a text into a list of instructions, which this function joins into one
// string so that a table row can state the whole result. The entry tests construct CSymbology
// objects directly and ask them for their viewing group, key, text group or attribute match. Where
// instruction text must be parsed, the shared draft library is passed to resolve its names;
// entries with an empty text mostly pass null instead.
std::wstring DescribeList(const CSymbology::Instructions& list)
{
    // The separator is added only once there is text before it, so one instruction stands alone
    // and an empty list gives an empty string.
    std::wstring out;
    for (const auto& info : list)
        out += (out.empty() ? L"" : L" | ") + info->Describe();
    return out;
}

struct SParseCase {
    const wchar_t* text;
    // When false, CS(SYMINS02) is dropped from the list without making the text invalid, so
    // CS(SYMINS02);SY(BOYLAT13) leaves just the SY.
    bool allowSymins02;
    bool valid;
    // May be filled even when valid is false: parsing stops at the first bad instruction and keeps
    // those before it. SY(BOYLAT13);XX(B);SY(BOYLAT14) leaves only the first SY.
    const wchar_t* described; // the list, instructions joined by " | "
};

TEST(SymbologyInstructions, EdgeCasesParseAndDescribe)
{
    // The expected strings write numbers such as 22.5 with a decimal point, so the locale is fixed
    // while the test runs.
    plat::locale::CScopedLocale us(plat::locale::EnglishUS());
    // A semicolon inside quotes belongs to the text, while one inside bare parentheses breaks the
    // instruction. A rotation may run from 0 to 360, with 360 described as 0 and 361 or -1
    // refused. An unknown symbol name becomes QUESMRK1, but an unknown colour is accepted by AC
    // and refused by LS. An attribute name in place of a value is described with a star, as in
    // *OBJNAM. CS instructions move to the front, the later one first: SY, CS(DEPARE03),
    // CS(DEPCNT03) comes out as DEPCNT03, DEPARE03, SY.
    const SParseCase cases[] = {
        {L"", true, true, L""},
        {L";;", true, true, L""},
        {L"SY(BOYLAT13);", true, true, L"SY(BOYLAT13, 0)"},
        {L" SY(BOYLAT13)", true, false, L""},
        {L"sy(BOYLAT13)", true, false, L""},
        {L"LS(sold,1,CHBLK)", true, true, L"LS(SOLD, 1, CHBLK)"},
        {L"TX('a;b',1,2,2,'15110',0,0,CHBLK,26)", true, true, L"TX(a;b, Centre, Centre, NoWrap, 15110, 0, 0, CHBLK, 26)"},
        {L"SY(A;B)", true, false, L""},
        {L"SY(QUESMRK1)", true, true, L"SY(QUESMRK1, 0)"},
        // A name the library lacks draws its QUESMRK1.
        {L"SY(NOSUCH01)", true, true, L"SY(QUESMRK1, 0)"},
        {L"SY(NOSUCH01);TX('a',1,2,2,'15110',0,0,CHBLK,26)", true, true,
         L"SY(QUESMRK1, 0) | TX(a, Centre, Centre, NoWrap, 15110, 0, 0, CHBLK, 26)"},
        {L"AP(NOSUCH01);LC(NOSUCH01)", true, true, L"AP(QUESMRK1) | LC(QUESMRK1)"},
        {L"SY(OBJNAM)", true, true, L"SY(*OBJNAM, 0)"},
        {L"SY(BOYLAT13,360)", true, true, L"SY(BOYLAT13, 0)"},
        {L"SY(BOYLAT13,22.5)", true, true, L"SY(BOYLAT13, 22.5)"},
        {L"SY(BOYLAT13,361)", true, false, L""},
        {L"SY(BOYLAT13,-1)", true, false, L""},
        {L"SY(BOYLAT13,)", true, true, L"SY(BOYLAT13, 0)"},
        {L"SY()", true, false, L""},
        {L"SY(BOYLAT13,0,0)", true, false, L""},
        {L"AC(CHBLK)", true, true, L"AC(CHBLK, Opaque)"},
        {L"AC(CHBLK,2)", true, true, L"AC(CHBLK, 50%)"},
        {L"AC(CHBLK,4)", true, false, L""},
        {L"AC(NOSUCH)", true, true, L"AC(Unknown, Opaque)"},
        {L"LS(SOLD,1,NOSUCH)", true, false, L""},
        {L"LS(DASH,ORIENT,CHBLK)", true, false, L""},
        {L"LS(DASH,SCAMIN,CHBLK)", true, false, L""},
        {L"LS(DASH,SCAMIN=2,CHBLK)", true, true, L"LS(DASH, *SCAMIN=2, CHBLK)"},
        {L"SL(2,CHBLK)", true, true, L"SL(2, CHBLK)"},
        {L"WC(CHBLK)", true, true, L"WC(CHBLK)"},
        {L"WC(OBJNAM)", true, false, L""},
        {L"AP(DIAMOND1);LC(ACHARE51)", true, true, L"AP(DIAMOND1) | LC(ACHARE51)"},
        {L"TX(OBJNAM,1,2,2,'15110',0,0,CHBLK,26)", true, true,
         L"TX(*OBJNAM, Centre, Centre, NoWrap, 15110, 0, 0, CHBLK, 26)"},
        {L"TX(abc,1,2,2,'15110',0,0,CHBLK,26)", true, false, L""},
        {L"TX('a',1,2,2,'100000',0,0,CHBLK,26)", true, false, L""},
        {L"TX('a',1,2,2,'99999',0,0,CHBLK,26)", true, true, L"TX(a, Centre, Centre, NoWrap, 99999, 0, 0, CHBLK, 26)"},
        {L"TX('a',1,2,2,'15110',0,0,CHBLK,-1)", true, false, L""},
        {L"TE('%s','OBJNAM',3,1,2,'15110',1,0,CHBLK,26)", true, true,
         L"TE(%s, *OBJNAM, Left, Bottom, NoWrap, 15110, 1, 0, CHBLK, 26)"},
        {L"TE('%s',3,1,2,'15110',1,0,CHBLK,26)", true, true, L"TE(%s, Left, Bottom, NoWrap, 15110, 1, 0, CHBLK, 26)"},
        {L"TE('%s','OBJNAM,NOBJNM',3,1,2,'15110',1,0,CHBLK,26)", true, false, L""},
        {L"CS(DEPARE03)", true, true, L"CS(DEPARE03)"},
        {L"CS(depare03)", true, false, L""},
        {L"CS(OBJNAM)", true, true, L"CS(*OBJNAM)"},
        {L"SY(BOYLAT13);CS(DEPARE03);CS(DEPCNT03)", true, true, L"CS(DEPCNT03) | CS(DEPARE03) | SY(BOYLAT13, 0)"},
        {L"CS(SYMINS02);SY(BOYLAT13)", false, true, L"SY(BOYLAT13, 0)"},
        {L"CS(SYMINS02);SY(BOYLAT13)", true, true, L"CS(SYMINS02) | SY(BOYLAT13, 0)"},
        {L"TX('a',1,2,2,'15110',loctim=5,loctim,CHBLK,26)", true, true,
         L"TX(a, Centre, Centre, NoWrap, 15110, 5, 0, CHBLK, 26)"},
        {L"TX('a',1,2,2,'15110',XYZ=5,0,CHBLK,26)", true, false, L""},
        {L"SY(BOYLAT13);XX(B);SY(BOYLAT14)", true, false, L"SY(BOYLAT13, 0)"},
        // Unclosed quotes and parentheses end inside the text.
        {L"SY(BOYLAT13);TX('abc", true, false, L"SY(BOYLAT13, 0)"},
        {L"SY(BOYLAT13));SY(BOYLAT14)", true, false, L""},
        {L"TX(';", true, false, L""},
        {L"SY(", true, false, L""},
    };
    for (const SParseCase& c : cases) {
        // A new list for each case keeps the instructions of one row out of the next.
        CSymbology::Instructions list;
        const bool valid = CSymbology::ParseInstructions(c.text, list, &s57test::DraftPresentationLibrary(), c.allowSymins02);
        // The return value and the list are checked separately because a refused text can still
        // leave instructions behind.
        EXPECT_EQ(valid, c.valid) << c.text;
        EXPECT_EQ(DescribeList(list), c.described) << c.text;
    }
}

TEST(SymbologyInstructions, BoundFieldsAndExplanations)
{
    CSymbology::Instructions list;
    ASSERT_TRUE(CSymbology::ParseInstructions(L"SY(OBJNAM);SY(BOYLAT13,360);CS(DEPARE03)", list, &s57test::DraftPresentationLibrary(),
                                              true));
    // Stops the test here on a wrong count, since the lines below index three elements.
    ASSERT_EQ(list.size(), 3u);
    // The CS was written last but stands first in the list, and the two SY follow in their written
    // order. The casts are unchecked, so they rely on exactly this order.
    const auto& cs = static_cast<const CSymbology::CDrawInfoCS&>(*list[0]);
    EXPECT_EQ(cs.procedure.integer, 2);
    const auto& bound = static_cast<const CSymbology::CDrawInfoSY&>(*list[1]);
    // OBJNAM is attribute 116, so the symbol is to come from the feature. Until then it has no
    // value of its own, and the number holds QUESMRK1 as the fallback.
    EXPECT_TRUE(bound.symbol.bound);
    EXPECT_FALSE(bound.symbol.hasValue);
    EXPECT_EQ(bound.symbol.attribute, 116);
    EXPECT_EQ(bound.symbol.integer, static_cast<int32_t>(SymbolPoint::QUESMRK1));
    // A bound symbol is not known yet, so there is nothing to explain; the fixed BOYLAT13 below
    // does give an explanation.
    EXPECT_EQ(bound.GetExplanation(), L"");
    const auto& sy = static_cast<const CSymbology::CDrawInfoSY&>(*list[2]);
    EXPECT_EQ(sy.symbol.integer, static_cast<int32_t>(SymbolPoint::BOYLAT13));
    // The written 360 is stored as 0.0 but still counts as a given value.
    EXPECT_TRUE(sy.rotation.hasValue);
    EXPECT_EQ(sy.rotation.real, 0.0);
    EXPECT_FALSE(sy.GetExplanation().empty());

    // Procedure names compare by exact case: dismar01 is number 22, while DISMAR01 is not found
    // and gives 23, the number whose display name is the placeholder checked below.
    EXPECT_EQ(GetConditionalProcedureIndex(L"dismar01"), 22);
    EXPECT_EQ(GetConditionalProcedureIndex(L"DISMAR01"), 23);
    EXPECT_EQ(GetConditionalProcedureDisplayName(14), L"SYMINS02");
    EXPECT_EQ(GetConditionalProcedureDisplayName(23), L"CSP?????");
}

TEST(SymbologyInstructions, CharacterStyles)
{
    // In a five-character style the second digit is the weight and the last two are the body size,
    // so 15110 reads as weight 5, size 10. A four-character style falls back to size 8, and an
    // empty one to weight 5.
    EXPECT_EQ(CSymbology::GetCharsBodySize(L"15110"), 10);
    EXPECT_EQ(CSymbology::GetCharsWeight(L"15110"), 5);
    EXPECT_EQ(CSymbology::GetCharsBodySize(L"16112"), 12);
    EXPECT_EQ(CSymbology::GetCharsWeight(L"17112"), 7);
    EXPECT_EQ(CSymbology::GetCharsBodySize(L"1511"), 8);
    EXPECT_EQ(CSymbology::GetCharsWeight(L""), 5);
}

TEST(SymbologyEntries, ViewingGroupAndJoinedTexts)
{
    const CPresentationLibrary* lib = &s57test::DraftPresentationLibrary();
    // The sixth argument is the viewing group. A given 0 becomes 1 when the text is empty or
    // cannot be parsed and stays 0 when it holds a good instruction; a group such as 27010 is kept
    // even with an empty text.
    EXPECT_EQ(CSymbology(1, true, 5, false, 1, 0, {}, L"", lib).GetViewingGroup(), 1);
    EXPECT_EQ(CSymbology(1, true, 5, false, 1, 0, {}, L"SY(BOYLAT13)", lib).GetViewingGroup(), 0);
    const CSymbology bad(1, true, 5, false, 1, 0, {}, L"XX(1)", lib);
    EXPECT_EQ(bad.GetViewingGroup(), 1);
    EXPECT_FALSE(bad.IsParsed());
    EXPECT_EQ(CSymbology(1, true, 5, false, 1, 27010, {}, L"", lib).GetViewingGroup(), 27010);

    // Priority 6, the radar flag, category 2 and group 27010 are set here so that the entries
    // built from this one can be seen to take them over.
    const CSymbology other(1, false, 6, true, 2, 27010, {{75, L"1"}}, L"SY(BOYLAT13)", lib);
    const std::wstring tx = L"TX(OBJNAM,1,2,2,'15110',0,0,CHBLK,26)";
    // With the third argument true the new text is added after the old one with a semicolon
    // between; with false it replaces the old text.
    const CSymbology kept(other, tx, true, lib, false);
    EXPECT_EQ(kept.GetInstructionText(), L"SY(BOYLAT13);" + tx);
    EXPECT_EQ(kept.GetInstructions().size(), 2u);
    EXPECT_TRUE(kept.HasSameKey(other));
    EXPECT_EQ(kept.GetDisplayPriority(), 6);
    EXPECT_TRUE(kept.IsOverRadar());
    EXPECT_EQ(kept.GetDisplayCategory(), 2);
    EXPECT_EQ(kept.GetViewingGroup(), 27010);
    // Adding an empty text must not leave a trailing semicolon.
    EXPECT_EQ(CSymbology(other, L"", true, lib, false).GetInstructionText(), L"SY(BOYLAT13)");
    EXPECT_EQ(CSymbology(other, tx, false, lib, false).GetInstructionText(), tx);
    const CSymbology empty(other, L"", false, lib, false);
    EXPECT_EQ(empty.GetViewingGroup(), 27010); // no viewing-group rule
    // The last argument false leaves out CS(SYMINS02), as in the parser table. The entry still
    // counts as parsed and keeps its SY.
    const CSymbology dropped(other, L"CS(SYMINS02);SY(BOYLAT14)", false, lib, false);
    EXPECT_TRUE(dropped.IsParsed());
    ASSERT_EQ(dropped.GetInstructions().size(), 1u);
    EXPECT_EQ(dropped.GetInstructions()[0]->GetKind(), CSymbology::Kind_SY);
}

TEST(SymbologyEntries, Keys)
{
    // These two differ in priority, radar flag, category, group and the second argument, yet share
    // a key: for type 2 only the type and the conditions count here.
    const CSymbology lineA(2, true, 5, false, 1, 0, {{75, L"1"}}, L"", nullptr);
    const CSymbology lineB(2, false, 7, true, 2, 3, {{75, L"1"}}, L"", nullptr);
    // For type 3 the second argument is part of the key, so two entries that differ in nothing
    // else are distinct.
    const CSymbology areaA(3, true, 5, false, 1, 0, {{75, L"1"}}, L"", nullptr);
    const CSymbology areaB(3, false, 5, false, 1, 0, {{75, L"1"}}, L"", nullptr);
    EXPECT_TRUE(lineA.HasSameKey(lineB));
    EXPECT_FALSE(areaA.HasSameKey(areaB));
    EXPECT_FALSE(lineA.HasSameKey(areaA));
    // The same two conditions in another order make another key, and so does a value that differs
    // only in letter case.
    const CSymbology order1(1, true, 5, false, 1, 0, {{75, L"1"}, {76, L"3"}}, L"", nullptr);
    const CSymbology order2(1, true, 5, false, 1, 0, {{76, L"3"}, {75, L"1"}}, L"", nullptr);
    const CSymbology caseA(1, true, 5, false, 1, 0, {{75, L"a"}}, L"", nullptr);
    const CSymbology caseB(1, true, 5, false, 1, 0, {{75, L"A"}}, L"", nullptr);
    EXPECT_FALSE(order1.HasSameKey(order2));
    EXPECT_TRUE(order1.HasSameKey(order1));
    EXPECT_FALSE(caseA.HasSameKey(caseB));
}

TEST(SymbologyEntries, TextGroupForFeature)
{
    const CPresentationLibrary* lib = &s57test::DraftPresentationLibrary();
    CAttributeBlock none;
    CAttributeBlock named;
    named.Assign({{116, L"Lahaina"}});
    // The SY carries no text group and is passed over. The quoted text needs no attribute, so
    // group 26 applies even to a feature without any.
    const CSymbology literal(1, true, 5, false, 1, 0, {}, L"SY(BOYLAT13);TX('x',1,2,2,'15110',0,0,CHBLK,26)", lib);
    EXPECT_EQ(literal.GetTextGroupForFeature(none), 26);
    // The first text instruction that the feature can fill decides. With OBJNAM present that is
    // the TE, group 21; without it both the TE and the first TX fail, and the quoted text gives
    // 31.
    const CSymbology te(1, true, 5, false, 1, 0, {},
                        L"TE('%s','OBJNAM',3,1,2,'15110',1,0,CHBLK,21);TX(OBJNAM,1,2,2,'15110',0,0,CHBLK,29);"
                        L"TX('y',1,2,2,'15110',0,0,CHBLK,31)",
                        lib);
    EXPECT_EQ(te.GetTextGroupForFeature(named), 21);
    EXPECT_EQ(te.GetTextGroupForFeature(none), 31);
    const CSymbology bound(1, true, 5, false, 1, 0, {}, L"TX(OBJNAM,1,2,2,'15110',0,0,CHBLK,29)", lib);
    EXPECT_EQ(bound.GetTextGroupForFeature(named), 29);
    // 0 means that no text would be drawn, either because the attribute is missing or, as below,
    // because the entry has no text instruction.
    EXPECT_EQ(bound.GetTextGroupForFeature(none), 0);
    EXPECT_EQ(CSymbology(1, true, 5, false, 1, 0, {}, L"SY(BOYLAT13)", lib).GetTextGroupForFeature(named), 0);
}

struct SMatchCase {
    const wchar_t* acronym;
    // A question mark matches when the attribute is absent or empty, and an empty condition when
    // it has some value. Otherwise the value must agree with the condition; a leading star on a
    // list attribute makes one shared member enough.
    const wchar_t* condition;
    const wchar_t* value; // null: the feature lacks the attribute
    bool matches;
};

TEST(SymbologyEntries, AttributeMatching)
{
    // A plain list condition has to match from the start of the value and in order: 1,11 accepts
    // 1,11,3 but not 11,1 or 1. Numbers compare by value, so 4 accepts 04 and 2.5 accepts 2.50,
    // while texts compare exactly. The star does not work for VALSOU or OBJNAM, where even an
    // equal value after it fails.
    const SMatchCase cases[] = {
        {L"BOYSHP", L"?", nullptr, true},
        {L"BOYSHP", L"?", L"", true},
        {L"BOYSHP", L"?", L"4", false},
        {L"BOYSHP", L"", L"4", true},
        {L"BOYSHP", L"", L"", false},
        {L"BOYSHP", L"", nullptr, false},
        {L"CATLIT", L"1,11", L"1,11,3", true},
        {L"CATLIT", L"1,11", L"11,1", false},
        {L"CATLIT", L"1,11", L"1", false},
        {L"CATLIT", L"*1,11", L"3,11", true},
        {L"CATLIT", L"*1,11", L"3,4", false},
        {L"BOYSHP", L"*1,4", L"4", true},
        {L"BOYSHP", L"*1,4", L"5", false},
        {L"BOYSHP", L"4", L"04", true},
        {L"BOYSHP", L"4", L"4 ", true},
        {L"BOYSHP", L"4", L"4a", false},
        {L"BOYSHP", L"4", nullptr, false},
        {L"VALSOU", L"2.5", L"2.50", true},
        {L"VALSOU", L"2.5", L"2.6", false},
        {L"VALSOU", L"*2.5", L"2.5", false},
        {L"OBJNAM", L"Lahaina", L"Lahaina", true},
        {L"OBJNAM", L"Lahaina", L"lahaina", false},
        {L"OBJNAM", L"*Lahaina", L"Lahaina", false},
    };
    for (const SMatchCase& c : cases) {
        // A code of 0 would leave the row testing something other than the attribute it names, so
        // the test ends there.
        const int32_t code = static_cast<int32_t>(CAttribute::FromAcronym(c.acronym));
        ASSERT_NE(code, 0) << c.acronym;
        CAttributeBlock attributes;
        // A null value leaves the block without the attribute, which is a different case from
        // assigning it an empty string.
        if (c.value)
            attributes.Assign({{static_cast<uint16_t>(code), c.value}});
        const CSymbology entry(1, true, 5, false, 1, 0, {{code, c.condition}}, L"", nullptr);
        EXPECT_EQ(entry.MatchesAttributes(attributes), c.matches)
            << c.acronym << L" '" << c.condition << L"' " << (c.value ? c.value : L"(absent)");
    }
    // An entry without conditions matches even a feature without attributes.
    const CSymbology none(1, true, 5, false, 1, 0, {}, L"", nullptr);
    EXPECT_TRUE(none.MatchesAttributes(CAttributeBlock()));
    // All conditions must hold.
    const int32_t boyshp = static_cast<int32_t>(CAttribute::FromAcronym(L"BOYSHP"));
    const int32_t colour = static_cast<int32_t>(CAttribute::FromAcronym(L"COLOUR"));
    CAttributeBlock red;
    red.Assign({{static_cast<uint16_t>(boyshp), L"4"}, {static_cast<uint16_t>(colour), L"3"}});
    EXPECT_TRUE(CSymbology(1, true, 5, false, 1, 0, {{boyshp, L"4"}, {colour, L"3"}}, L"", nullptr)
                    .MatchesAttributes(red));
    // BOYSHP agrees, but the colour is 3 and the condition asks for 4, so one failed condition is
    // enough to refuse the feature.
    EXPECT_FALSE(CSymbology(1, true, 5, false, 1, 0, {{boyshp, L"4"}, {colour, L"4"}}, L"", nullptr)
                     .MatchesAttributes(red));
}

} // namespace symbology_test
