// The symbology import over the edition 4.0 draft (entries, the classes the
// catalogue lacks, the one instruction the draft gets wrong, the name-text
// rule) and over small authored texts (the edition test, module structure,
// the reordering and the object-name rule's placements).
#include "preslib/PresLibFile_Symbologies.h"
#include "preslib/PresentationLibrary.h"
#include "PresLibLookupTextSupport.h"
#include "PresLibSymbolsTestSupport.h"

#include <env/ContextScope.h>
#include <qvx/ProgressMonitor.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

using namespace s57;

namespace symbologies_test {

using s57test::Lbid;
using s57test::Lookup;
using s57test::SLookupMonitor;

// Runs the import against the draft's symbol tables, so authored texts can name the draft's
// symbols. The flag names turns on the object-name texts. When log is given, it is overwritten
// with the monitor's lines, not appended to.
std::vector<SSymbologyImport> Import(const std::string& text, bool names, std::vector<std::wstring>* log = nullptr)
{
    SLookupMonitor m;
    auto list = ImportSymbologies(text.data(), text.size(), m.monitor, &s57test::DraftPresentationLibrary(), names);
    if (log)
        *log = m.log.lines;
    return list;
}

TEST(PresLibSymbologies, DraftEntriesAndUnknownClasses)
{
    const std::string text = s57test::ReadDraftText();
    std::vector<std::wstring> log;
    const auto list = Import(text, false, &log);
    EXPECT_EQ(list.size(), 1254u);
    std::map<std::wstring, int> skipped;
    for (const std::wstring& line : log) {
        // rfind with start 0 can match only at the beginning, so this is a prefix test. It must
        // hold before the next line cuts off those 17 characters, which leaves the bare class name
        // as the key.
        ASSERT_EQ(line.rfind(L"Not using Object ", 0), 0u) << line;
        ++skipped[line.substr(17)];
    }
    // The counts add up to 22 lines: a class is reported again each time a module names it, not
    // once per import.
    const std::map<std::wstring, int> expected{
        {L"marnot", 6}, {L"dnghlt", 5}, {L"indhlt", 5}, {L"marfea", 5}, {L"mnufea", 1}};
    EXPECT_EQ(skipped, expected);

    // The draft names WIMCOM01 once where it means WIMCON01: that entry
    // draws the library's QUESMRK1 in its place; every entry parses.
    int unparsed = 0;
    int windMotors = 0;
    for (const SSymbologyImport& e : list) {
        unparsed += !e.symbology->IsParsed();
        // The instruction text keeps the draft's spelling, while the parsed instruction shows the
        // symbol put in its place. The entry is therefore found by the first and checked by the
        // second.
        if (e.symbology->GetInstructionText() != L"SY(WIMCOM01)")
            continue;
        ++windMotors;
        EXPECT_EQ(e.acronym, L"LNDMRK");
        EXPECT_TRUE(e.symbology->IsSimplifiedTable());
        ASSERT_EQ(e.symbology->GetInstructions().size(), 1u);
        EXPECT_EQ(e.symbology->GetInstructions().front()->Describe(), L"SY(QUESMRK1, 0)");
        ASSERT_EQ(e.symbology->GetAttributeCombinationCount(), 1u);
        EXPECT_EQ(e.symbology->GetAttributeCombination(0).second, L"19");
    }
    EXPECT_EQ(unparsed, 0);
    EXPECT_EQ(windMotors, 1);
    // These entries stay in the list, and the expected map above has no line for them, so the
    // import does not treat ###### as an unknown class.
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const SSymbologyImport& e) { return e.acronym == L"######"; }),
              5);
}

TEST(PresLibSymbologies, DraftNameTextsAndReordering)
{
    const std::string text = s57test::ReadDraftText();
    const auto named = Import(text, true);
    const auto plain = Import(text, false);
    // The name rule changes texts and adds no entries, so index i means the same entry in both
    // lists. The loop below depends on that.
    ASSERT_EQ(named.size(), plain.size());
    bool lights = false;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i].acronym == L"LIGHTS" && plain[i].symbology->GetInstructionText() == L"CS(LIGHTS06)") {
            EXPECT_EQ(named[i].symbology->GetInstructionText(), L"TX(OBJNAM,3,1,2,'15110',2,2,CHGRD,45);CS(LIGHTS06)");
            lights = true;
        }
        // Entries of LNDMRK are let through even when unparsed; an entry of another class must
        // still parse after its text was extended.
        EXPECT_TRUE(named[i].symbology->IsParsed() || plain[i].acronym == L"LNDMRK");
    }
    EXPECT_TRUE(lights);

    // After the pass no conditioned entry is followed, in its class,
    // geometry and table, by one holding all of its conditions; the same
    // text marked edition 3 keeps the draft's order, which has such pairs.
    auto laterSupersets = [](const std::vector<SSymbologyImport>& l) {
        // Counts pairs, not entries: an entry with two later supersets adds 2.
        int count = 0;
        for (size_t i = 0; i < l.size(); ++i) {
            const CSymbology& a = *l[i].symbology;
            // An empty set of conditions is contained in any other, so such an entry would count
            // each later one of its group.
            if (a.GetAttributeCombinationCount() == 0)
                continue;
            for (size_t j = i + 1; j < l.size(); ++j) {
                const CSymbology& b = *l[j].symbology;
                if (l[j].acronym != l[i].acronym || b.GetGeometry() != a.GetGeometry() ||
                    b.IsSimplifiedTable() != a.IsSimplifiedTable())
                    continue;
                // Looks in b for each attribute and value pair of a, in any order. Equal sets pass
                // as well, so a result of 0 also rules out a later entry with the same conditions.
                bool all = true;
                for (size_t x = 0; x < a.GetAttributeCombinationCount() && all; ++x) {
                    bool found = false;
                    for (size_t y = 0; y < b.GetAttributeCombinationCount() && !found; ++y)
                        found = b.GetAttributeCombination(y) == a.GetAttributeCombination(x);
                    all = found;
                }
                count += all ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_EQ(laterSupersets(plain), 0);
    std::string edition3 = text;
    // The literal is split after \x1F because a hex escape takes in all hex digits that follow;
    // joined, 04 would become part of the escape. The position found is that of the separator,
    // hence edtn + 1 below.
    const size_t edtn = edition3.find("\x1F" "04.0\x1F");
    ASSERT_NE(edtn, std::string::npos);
    // Four characters replace four, so the lengths and positions in the rest of the text do not
    // change.
    edition3.replace(edtn + 1, 4, "03.0");
    const auto unordered = Import(edition3, false);
    ASSERT_EQ(unordered.size(), plain.size());
    // Shows that the 0 above is the work of the reordering: without it the same entries do contain
    // such pairs.
    EXPECT_GT(laterSupersets(unordered), 0);
}

TEST(PresLibSymbologies, Editions)
{
    // The edition is the third field between 0x1F separators, read as a number and compared with
    // 4. Blanks around it are accepted, 3.0.2 falls below 4, and a missing or empty field gives
    // false.
    EXPECT_TRUE(IsEdition4OrLater(L"NEW\x1FIHO\x1F" L"04.0"));
    EXPECT_TRUE(IsEdition4OrLater(L"NEW\x1FIHO\x1F" L" 4 "));
    EXPECT_FALSE(IsEdition4OrLater(L"NEW\x1FIHO\x1F" L"3.0.2"));
    EXPECT_FALSE(IsEdition4OrLater(L"NEW\x1FIHO\x1F" L"2.0.0"));
    EXPECT_FALSE(IsEdition4OrLater(L"NEW\x1FIHO\x1F"));
    EXPECT_FALSE(IsEdition4OrLater(L"NEW\x1FIHO"));
    // 1e999 is larger than a double can hold; it counts as no edition, not as a very late one.
    EXPECT_FALSE(IsEdition4OrLater(L"NEW\x1FIHO\x1F" L"1e999"));
    EXPECT_TRUE(IsEdition4OrLater(L"NEW\x1FIHO\x1F" L"0x10")); // hexadecimal 16
    EXPECT_FALSE(IsEdition4OrLater(L"NEW\x1FIHO\x1F" L"0x3"));
}

TEST(PresLibSymbologies, ModulesAndReorder)
{
    // The second module has the first one's condition plus COLOUR3, so edition 4 moves it ahead
    // and LIGHTS12 comes out first.
    const std::string pair = Lookup("LIGHTS", 'P', "SIMPLIFIED", "CATLIT1\x1F", "SY(LIGHTS11)") +
                             Lookup("LIGHTS", 'P', "SIMPLIFIED", "CATLIT1\x1F" "COLOUR3\x1F", "SY(LIGHTS12)");
    // CATLIT1 is not among CATLIT2 and COLOUR3, so there is no superset to move.
    const std::string other = Lookup("LIGHTS", 'P', "SIMPLIFIED", "CATLIT1\x1F", "SY(LIGHTS11)") +
                              Lookup("LIGHTS", 'P', "SIMPLIFIED", "CATLIT2\x1F" "COLOUR3\x1F", "SY(LIGHTS12)");
    // The values a and A differ in case, so the second set does not contain the first and the
    // order stays.
    const std::string cased = Lookup("LIGHTS", 'P', "SIMPLIFIED", "OBJNAMa\x1F", "SY(LIGHTS11)") +
                              Lookup("LIGHTS", 'P', "SIMPLIFIED", "OBJNAMA\x1F" "COLOUR3\x1F", "SY(LIGHTS12)");
    // at(0) throws on an empty list, so an import that yields nothing fails the test instead of
    // reading past the end.
    auto first = [](const std::vector<SSymbologyImport>& l) { return l.at(0).symbology->GetInstructionText(); };
    EXPECT_EQ(first(Import(Lbid("04.0") + pair, false)), L"SY(LIGHTS12)");
    EXPECT_EQ(first(Import(Lbid("04.0") + other, false)), L"SY(LIGHTS11)");
    EXPECT_EQ(first(Import(Lbid("04.0") + cased, false)), L"SY(LIGHTS11)");
    EXPECT_EQ(first(Import(Lbid("3.0.2") + pair, false)), L"SY(LIGHTS11)");
    EXPECT_EQ(first(Import(Lbid("2.0.0") + pair, false)), L"SY(LIGHTS11)");
    // Another table does not take part.
    const std::string tables = Lookup("LIGHTS", 'P', "SIMPLIFIED", "CATLIT1\x1F", "SY(LIGHTS11)") +
                               Lookup("LIGHTS", 'P', "PAPER_CHART", "CATLIT1\x1F" "COLOUR3\x1F", "SY(LIGHTS12)");
    EXPECT_EQ(first(Import(Lbid("04.0") + tables, false)), L"SY(LIGHTS11)");

    // No LBID: nothing; a module without ATTC: no entry, the next is read.
    EXPECT_TRUE(Import(pair, false).empty());
    const auto skipped = Import(Lbid("3.0.2") + Lookup("LIGHTS", 'P', "SIMPLIFIED", "", "SY(LIGHTS11)", false) +
                                    Lookup("BOYLAT", 'P', "PAPER_CHART", "BOYSHP4\x1FNOSUCH1\x1F", "SY(BOYLAT14)"),
                                false);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].acronym, L"BOYLAT");
    const CSymbology& s = *skipped[0].symbology;
    EXPECT_EQ(s.GetGeometry(), 1);
    EXPECT_FALSE(s.IsSimplifiedTable());
    // The Lookup call above gives no priority, radar flag, category or viewing group; the values
    // checked here are what the helper writes by itself.
    EXPECT_EQ(s.GetDisplayPriority(), 5);
    EXPECT_TRUE(s.IsOverRadar() == false);
    EXPECT_EQ(s.GetDisplayCategory(), 1);
    EXPECT_EQ(s.GetViewingGroup(), 27010);
    ASSERT_EQ(s.GetAttributeCombinationCount(), 1u); // the unknown acronym is dropped
    EXPECT_EQ(s.GetAttributeCombination(0).second, L"4");

    // An unknown class: one line, no entry; "######" is kept; kind 5.
    std::vector<std::wstring> log;
    const auto unknown = Import(Lbid("3.0.2") + Lookup("xyzzyx", 'P', "SIMPLIFIED", "", "SY(LIGHTS11)") +
                                    Lookup("######", 'A', "PLAIN_BOUNDARIES", "", "AC(CHBLK)") +
                                    Lookup("BOYLAT", 'Q', "SIMPLIFIED", "", "SY(BOYLAT14)"),
                                false, &log);
    ASSERT_EQ(unknown.size(), 2u);
    EXPECT_EQ(unknown[0].acronym, L"######");
    // The letter Q gives 5 where P gave 1 above, and the entry is kept.
    EXPECT_EQ(unknown[1].symbology->GetGeometry(), 5);
    // Comparing the whole log also shows that ###### and the letter Q are accepted without a line.
    EXPECT_EQ(log, std::vector<std::wstring>{L"Not using Object xyzzyx"});
}

TEST(PresLibSymbologies, ObjectNameRule)
{
    struct SCase {
        int32_t geometry;
        uint32_t code;
        const wchar_t* acronym;
        const wchar_t* text;
        const wchar_t* expected;
    };
    // The new TX goes before a CS instruction (LIGHTS) and otherwise to the end after a semicolon;
    // an empty text becomes the TX alone. Its numbers depend on the text as well as the class:
    // BOYLAT gets 49 with an empty text and 45 after SY. Geometry 5 adds nothing.
    const SCase cases[] = {
        {1, 75, L"LIGHTS", L"CS(LIGHTS06)", L"TX(OBJNAM,3,1,2,'15110',2,2,CHGRD,45);CS(LIGHTS06)"},
        {1, 17, L"BOYLAT", L"", L"TX(OBJNAM,1,2,2,'15110',0,0,CHGRD,49)"},
        {1, 17, L"BOYLAT", L"SY(BOYLAT14)", L"SY(BOYLAT14);TX(OBJNAM,3,1,2,'15110',1,2,CHGRD,45)"},
        // The first "CS" touches a letter (CSTLN): appended at the end.
        {2, 30, L"COALNE", L"LS(SOLD,1,CSTLN);CS(SLCONS04)",
         L"LS(SOLD,1,CSTLN);CS(SLCONS04);TX(OBJNAM,1,2,2,'15110',0,0,CHGRD,44)"},
        {3, 83, L"MIPARE", L"AC(CHBLK)", L"AC(CHBLK);TX(OBJNAM,1,2,2,'15112',0,-1,CHGRD,41)"},
        {3, 4, L"ACHARE", L"AC(CHBLK)", L"AC(CHBLK);TX(OBJNAM,1,2,2,'15112',0,-1,CHGRD,42)"},
        {3, 71, L"LNDARE", L"", L"TX(OBJNAM,1,2,2,'15110',0,0,CHGRD,47)"},
        // Texts that write OBJNAM already stay as they are.
        {1, 17, L"BOYLAT", L"SY(BOYLAT14);TE('by %s','OBJNAM',2,1,2,'15110',0,0,CHBLK,21)",
         L"SY(BOYLAT14);TE('by %s','OBJNAM',2,1,2,'15110',0,0,CHBLK,21)"},
        {1, 17, L"BOYLAT", L"TX( OBJNAM,1,2,2,'15110',0,0,CHBLK,26)", L"TX( OBJNAM,1,2,2,'15110',0,0,CHBLK,26)"},
        {5, 17, L"BOYLAT", L"SY(BOYLAT14)", L"SY(BOYLAT14)"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(AddObjectNameInstruction(c.text, c.geometry, c.code, c.acronym), c.expected) << c.text;
}

} // namespace symbologies_test
