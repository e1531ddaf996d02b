// The presentation libraries by type (the text imported, the object-name
// flag, the built-in additions, the depth contour colours), the pair of an
// open SENC, library files, user colours, and the symbology look-up with
// its per-feature cache: made-up tables for the candidate order and the
// cache rules, and the buoys and lights of the harbour sample cell through
// the edition 4.0 library.
#include "preslib/PresLibFile_Symbologies.h"
#include "preslib/PresLibRecord.h"
#include "preslib/PresLibTexts.h"
#include "preslib/PresentationLibraries.h"
#include "preslib/PresentationLibrary.h"
#include "senc/ColourTokenTable.h"
#include "senc/Senc.h"
#include "senc/SencIterator.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/model/Feature.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include "PaletteTestSupport.h"
#include "PresLibLookupTextSupport.h"
#include "PresLibSymbolsTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace presentation_library_test {

using s57::CPresentationLibraries;
using s57::CPresentationLibrary;
using s57::CSymbology;
using Table = CPresentationLibrary::TableIndex;

// Serves in two ways: as the expected text of the AML types and as the library file they are built
// from.
const std::filesystem::path kDraftFile = std::filesystem::path(QV_SHARED_DATA) / "s52" / "PresLib_e4.0.0.dai";

std::wstring DraftFileName()
{
    return plat::text::FromUtf8(kDraftFile.string());
}

uint16_t Attribute(const wchar_t* acronym)
{
    return static_cast<uint16_t>(s57::CAttribute::FromAcronym(acronym));
}

uint16_t Class(const wchar_t* acronym)
{
    return static_cast<uint16_t>(s57::CObjectClass::FromAcronym(acronym));
}

// Constructs a library with cache slot 0; the constructor does the whole import. An empty file
// name means the text carried for the type. The monitor lives only as long as this call, so its
// messages are copied to log before it goes. If the constructor throws, log is left as it was.
std::shared_ptr<CPresentationLibrary> Build(int32_t type, const std::wstring& file = L"",
                                            std::vector<std::wstring>* log = nullptr)
{
    palette_test_support::UseTestMachineRegistry();
    s57test::SLookupMonitor m;
    auto library = std::make_shared<CPresentationLibrary>(type, m.monitor, 0, file);
    if (log)
        *log = m.log.lines;
    return library;
}

// Each library type built once for the test program; AML types from the
// draft as their library file.
const CPresentationLibrary& LibraryOfType(int32_t type)
{
    // These libraries are shared by the tests and live until the program ends, which is why they
    // are handed out const. A test that changes a library, as the one on user colours does, has to
    // build its own.
    static std::map<int32_t, std::shared_ptr<CPresentationLibrary>> built;
    // A reference to the map's slot, null on first use. If the build throws, the slot stays null
    // and the next caller tries again.
    auto& library = built[type];
    if (!library)
        library = Build(type, type == 10 || type == 11 ? DraftFileName() : L"");
    return *library;
}

// ---------------------------------------------------------------------------
// Library types

struct SAddition {
    // The object class code, under which the look-up tables are searched.
    uint16_t code;
    int32_t geometry;
    const wchar_t* text;
    int32_t priority;
    int32_t category;
    int32_t viewingGroup;
};

const SAddition kPolbnd{45002, s57::FG_Line, L"LS(SOLD,1,OUTLL)", 5, s57::DC_Standard, 21060};
// The information overlay: three area classes drawn by one and the same procedure. The types that
// carry one of them carry all three, so looking for 21385 is enough to tell whether a library has
// the overlay.
const SAddition kTempnm{21385, s57::FG_Area, L"CS(aio___01)", 7, s57::DC_DisplayBase, 0};
const SAddition kPrelnm{21386, s57::FG_Area, L"CS(aio___01)", 7, s57::DC_DisplayBase, 0};
const SAddition kNoinfo{21384, s57::FG_Area, L"CS(aio___01)", 7, s57::DC_DisplayBase, 0};
// These two replace the text's own catch-alls for coverage and compilation scale areas, so both
// are drawn by the coverage procedure.
const SAddition kMCovr{302, s57::FG_Area, L"CS(DATCVR03)", 1, s57::DC_Other, 31040};
const SAddition kMCscl{301, s57::FG_Area, L"CS(DATCVR03)", 1, s57::DC_Other, 31040};
const SAddition kTsPad{138, s57::FG_Point, L"SY(tidstr02)", 4, s57::DC_Other, 33060};

// The land area entries differ between the types in nothing but their instructions.
SAddition Land(const wchar_t* text)
{
    return {71, s57::FG_Area, text, 0, s57::DC_DisplayBase, 12010};
}

// What one library type is expected to be made of. The additions stand in the order in which the
// library appends them, because the test walks the symbology list in step with this vector.
struct STypeCase {
    int32_t type;
    CPresentationLibrary::TextAccessor text; // null: the draft file
    // The object-name flag given to the import; turning it round changes the instruction texts of
    // classes that carry OBJNAM.
    bool names;
    std::vector<SAddition> additions;
};

// Types 2 to 6 all start from text A and differ in the land area alone. Type 8 is type 7 with the
// names and the overlay, and type 9 adds one point class to that. Type 11 is type 10 with the
// overlay. Type 12 gets no additions, and type 13 leaves out the political boundary.
const std::vector<STypeCase>& TypeCases()
{
    static const std::vector<STypeCase> cases = {
        {0, &s57::GetPresLibText_Ed30C, false, {kPolbnd}},
        {1, &s57::GetPresLibText_Ed30B, false, {kPolbnd}},
        {2, &s57::GetPresLibText_Ed30A, false, {Land(L"WC(esyld);LS(SOLD,1,CHBLK)"), kPolbnd}},
        {3, &s57::GetPresLibText_Ed30A, false, {Land(L"WC(catld);LS(SOLD,1,CHBLK)"), kPolbnd}},
        {4, &s57::GetPresLibText_Ed30A, false, {kPolbnd}},
        {5, &s57::GetPresLibText_Ed30A, false, {Land(L"AC(trwht)"), kPolbnd}},
        {6, &s57::GetPresLibText_Ed30A, false, {Land(L"WC(nunld);LS(SOLD,1,nunld)"), kPolbnd}},
        {7, &s57::GetPresLibText_Ed40, false, {kPolbnd, kMCovr, kMCscl}},
        {8, &s57::GetPresLibText_Ed40, true, {kTempnm, kPrelnm, kNoinfo, kPolbnd, kMCovr, kMCscl}},
        {9, &s57::GetPresLibText_Ed40, true, {kTempnm, kPrelnm, kNoinfo, kPolbnd, kMCovr, kMCscl, kTsPad}},
        {10, nullptr, true, {kPolbnd, kMCovr, kMCscl}},
        {11, nullptr, true, {kTempnm, kPrelnm, kNoinfo, kPolbnd, kMCovr, kMCscl}},
        {12, &s57::GetPresLibText_SDD30, false, {}},
        {13, &s57::GetPresLibText_Ed40, true, {kMCovr, kMCscl}},
    };
    return cases;
}

// The instruction texts of the entries a text gives the tables, in order.
std::vector<std::wstring> ImportedTexts(const std::string& text, bool names)
{
    // Runs the same import as the library does and drops the entries for which TableFor gives a
    // negative index, since those belong to no table and take no place in the list. What remains
    // should match the library's list entry for entry, from index 1 on.
    s57test::SLookupMonitor m;
    std::vector<std::wstring> texts;
    for (const auto& entry :
         s57::ImportSymbologies(text.data(), text.size(), m.monitor, &s57test::DraftPresentationLibrary(), names))
        if (CPresentationLibrary::TableFor(entry.symbology->GetGeometry(), entry.symbology->IsSimplifiedTable()) >= 0)
            texts.push_back(entry.symbology->GetInstructionText());
    return texts;
}

TEST(PresentationLibraryTypes, TextNameFlagAndAdditionsByType)
{
    for (const STypeCase& c : TypeCases()) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        const CPresentationLibrary& library = LibraryOfType(c.type);
        ASSERT_TRUE(library.IsBuilt());
        // The draft is read from disk for the AML types, matching the file LibraryOfType gave
        // them.
        const std::string text = c.text ? std::string(c.text()) : s57test::ReadDraftText();
        const std::vector<std::wstring> expected = ImportedTexts(text, c.names);
        // Every text has classes that carry OBJNAM, so the flag shows.
        EXPECT_NE(ImportedTexts(text, !c.names), expected);

        // One empty place at index 0, then the imported entries, then two for each addition. The
        // three additions of type 7 thus take the last six places.
        ASSERT_EQ(library.GetSymbologyCount(), 1 + expected.size() + 2 * c.additions.size());
        // Index 0 never holds an entry, so the first imported one is found at 1.
        EXPECT_EQ(library.GetSymbology(0), nullptr);
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(library.GetSymbology(1 + i)->GetInstructionText(), expected[i]) << i;

        // Each addition twice, the table flag set and then clear, as the
        // catch-all of its class; a line's second replaces its first.
        size_t index = 1 + expected.size();
        for (const SAddition& a : c.additions) {
            // The order is part of what is tested: index moves on by one per round, so the entry
            // with the flag set must come directly before the one without.
            for (const bool simplified : {true, false}) {
                SCOPED_TRACE(plat::text::ToUtf8(s57::CObjectClass::GetAcronym(static_cast<s57::ObjectCode>(a.code))));
                const CSymbology* s = library.GetSymbology(index);
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(s->GetInstructionText(), a.text);
                EXPECT_EQ(s->GetGeometry(), a.geometry);
                EXPECT_EQ(s->IsSimplifiedTable(), simplified);
                EXPECT_EQ(s->GetDisplayPriority(), a.priority);
                EXPECT_FALSE(s->IsOverRadar());
                EXPECT_EQ(s->GetDisplayCategory(), a.category);
                EXPECT_EQ(s->GetViewingGroup(), a.viewingGroup);
                EXPECT_EQ(s->GetAttributeCombinationCount(), 0u);
                const auto* entry =
                    library.GetLookupTable(CPresentationLibrary::TableFor(a.geometry, simplified)).Find(a.code);
                ASSERT_NE(entry, nullptr);
                // There is one line table for both flag values, so the second line entry pushes
                // out the first. For a line whose two entries sit at n and n + 1, the front
                // candidate is n + 1. The check is therefore left out for the first of the two.
                if (a.geometry != s57::FG_Line || !simplified) {
                    EXPECT_EQ(entry->candidates.front(), index);
                }
                // An entry without attribute combinations matches every feature of its class. Two
                // of them in one list would leave the later one without effect, so an addition has
                // to remove the one that came with the text.
                size_t catchAlls = 0;
                for (const uint16_t k : entry->candidates)
                    catchAlls += library.GetSymbology(k)->GetAttributeCombinationCount() == 0 ? 1 : 0;
                EXPECT_EQ(catchAlls, 1u) << "the library's own catch-all is replaced";
                ++index;
            }
        }
    }
    // The land areas of types 2, 3, 5 and 6 differ; type 4 keeps text A's.
    std::set<std::wstring> landAreas;
    // Class 71 is the land area. Types 2, 3, 5 and 6 bring their own entry, while type 4 has none
    // and shows what text A gives.
    for (const int32_t type : {2, 3, 4, 5, 6}) {
        const auto* entry = LibraryOfType(type).GetLookupTable(Table::Table_PlainAreas).Find(71);
        ASSERT_NE(entry, nullptr);
        landAreas.insert(LibraryOfType(type).GetSymbology(entry->candidates.front())->GetInstructionText());
    }
    EXPECT_EQ(landAreas.size(), 5u);
    // Type 13 portrays no political boundary.
    EXPECT_EQ(LibraryOfType(13).GetLookupTable(Table::Table_Lines).Find(45002), nullptr);
}

TEST(PresentationLibraryTypes, Type13DrawsDepthContoursInTheLightColour)
{
    const int litrd = s57::ColourTokenFromName(L"LITRD");
    const int depsc = s57::ColourTokenFromName(L"DEPSC");
    const int depcn = s57::ColourTokenFromName(L"DEPCN");
    // The token numbers are fixed positions in the colour tables, so a shifted token list has to
    // fail here before the colours are compared.
    ASSERT_EQ(litrd, 37);
    ASSERT_EQ(depsc, 49);
    ASSERT_EQ(depcn, 50);
    const CPresentationLibrary& contours = LibraryOfType(13);
    const CPresentationLibrary& plain = LibraryOfType(8);
    // If the two colours were equal in an ordinary library, the checks below would pass without
    // type 13 doing anything.
    EXPECT_NE(plain.GetColourTable(1).Colour(depsc), plain.GetColourTable(1).Colour(litrd));
    for (int palette = 0; palette < 6; ++palette) {
        // Six palettes are made from three sets of colours: 0 to 2 share one, 3 has its own, and 4
        // and 5 share the third. Each contour colour has to be the light of its own set; palette
        // 5, for one, is compared with the light of palette 4.
        const int from = palette <= 2 ? 1 : palette == 3 ? 3 : 4;
        const uint32_t light = contours.GetColourTable(from).Colour(litrd);
        EXPECT_EQ(contours.GetColourTable(palette).Colour(depsc), light) << palette;
        EXPECT_EQ(contours.GetColourTable(palette).Colour(depcn), light) << palette;
        // The ordinary library must not show that colour for the safety contour in any palette.
        EXPECT_EQ(plain.GetColourTable(palette).Colour(depsc) == light, false) << palette;
    }
}

TEST(PresentationLibraryTypes, DraftLibrariesFillFiveTablesWithTheirDefaults)
{
    // The draft's "######" entries, by table.
    const std::map<int32_t, std::wstring> defaults = {
        {Table::Table_SimplifiedPoints, L"SY(QUESMRK1)"},
        {Table::Table_PaperChartPoints, L"SY(QUESMRK1)"},
        {Table::Table_Lines, L"LC(QUESMRK1)"},
        {Table::Table_SymbolizedAreas, L"SY(QUESMRK1);LC(QUESMRK1)"},
        {Table::Table_PlainAreas, L"SY(QUESMRK1);LS(DASH,1,CHMGD)"},
    };
    // Collects the generation numbers over all four libraries: 4 types with 5 tables each must
    // leave 20 different numbers. A repeated number would let a cache word written for one table
    // be taken as the answer of another.
    std::set<uint16_t> generations;
    for (const int32_t type : {7, 8, 9, 13}) {
        const CPresentationLibrary& library = LibraryOfType(type);
        for (const auto& [table, text] : defaults) {
            const auto& t = library.GetLookupTable(table);
            EXPECT_GT(t.GetEntries().size(), 50u) << type << " " << table;
            EXPECT_NE(t.GetGeneration(), 0) << type << " " << table;
            generations.insert(t.GetGeneration());
            // The default is held apart from the class entries, as an index into the same
            // symbology list.
            ASSERT_NE(library.GetSymbology(t.GetDefaultIndex()), nullptr) << type << " " << table;
            EXPECT_EQ(library.GetSymbology(t.GetDefaultIndex())->GetInstructionText(), text) << type << " " << table;
            // Sorted, one entry per class.
            for (size_t i = 1; i < t.GetEntries().size(); ++i)
                EXPECT_LT(t.GetEntries()[i - 1].objectCode, t.GetEntries()[i].objectCode);
        }
        // The draft's M_COVR catch-all (no instructions) gave way to the
        // coverage procedure.
        const auto* coverage = library.GetLookupTable(Table::Table_PlainAreas).Find(302);
        ASSERT_NE(coverage, nullptr);
        // One candidate means the procedure replaced the text's entry and was not just put before
        // it.
        ASSERT_EQ(coverage->candidates.size(), 1u);
        EXPECT_EQ(library.GetSymbology(coverage->candidates[0])->GetInstructionText(), L"CS(DATCVR03)");
    }
    EXPECT_EQ(generations.size(), 20u) << "every table its own generation";
}

TEST(PresentationLibraryTypes, TypesOutsideTheRangeGiveAnEmptyUnbuiltLibrary)
{
    for (const int32_t type : {-1, 14}) {
        const auto library = Build(type);
        EXPECT_FALSE(library->IsBuilt()) << type;
        EXPECT_EQ(library->GetSymbologyCount(), 0u) << type;
        EXPECT_FALSE(library->Palettes().IsBuilt()) << type;
        EXPECT_EQ(library->PointSymbols().DefinitionCount(), 0u) << type;
        const auto feature = senc_iterator_test::MakePoint(Class(L"BOYLAT"), pvc::CGeoPos(20.0, -156.0), 1);
        // With no tables there is no answer, and the failed search must leave the feature's cache
        // word at zero.
        EXPECT_EQ(library->FindSymbology(*feature, true), nullptr) << type;
        EXPECT_EQ(feature->GetSymbologyCache(0), 0u) << type;
        // Additions wait for a build that never comes.
        EXPECT_TRUE(library->AddSymbology(Class(L"BOYLAT"),
                                          CPresentationLibrary::MakeSymbology(1, true, 5, false, 1, 0, {}, L"SY(BOYLAT14)",
                                                                              library.get()),
                                          -1, false));
        // The addition above was accepted but is only held back, so the symbology list of such a
        // library stays empty.
        EXPECT_EQ(library->GetPendingCount(), 1u) << type;
    }
}

TEST(PresentationLibraryTypes, ProgressStepsPerType)
{
    // Types 10 and 11 build a pair of libraries and need twice the five steps of a single one.
    // Types outside the range still report five, so a progress display has a total to work with.
    for (int32_t type = -2; type <= 15; ++type)
        EXPECT_EQ(CPresentationLibraries::GetProgressSteps(type), type == 10 || type == 11 ? 10 : 5) << type;
}

// ---------------------------------------------------------------------------
// The pair, library files and colours

TEST(PresentationLibraryPair, AmlTypesWithoutTheirTextBuildTheBaseAloneAndSayWhy)
{
    palette_test_support::UseTestMachineRegistry();
    for (const int32_t type : {10, 11}) {
        s57test::SLookupMonitor m;
        // The slot number 1 is passed on to the base library, which is checked below.
        const CPresentationLibraries pair(type, m.monitor, 1, L"");
        ASSERT_NE(pair.GetBase(), nullptr);
        // The missing text must not cost the user the chart: the failure is written to the log and
        // the pair goes on with its base library.
        EXPECT_EQ(pair.GetSecond(), nullptr) << type;
        EXPECT_TRUE(pair.GetBase()->IsBuilt());
        EXPECT_EQ(pair.GetBase()->GetCacheSlot(), 1);
        // Base 7 for type 10, base 8 (with the information overlay) for 11.
        const bool overlay = pair.GetBase()->GetLookupTable(Table::Table_PlainAreas).Find(21385) != nullptr;
        EXPECT_EQ(overlay, type == 11);
        // Exactly one line, so the reason is neither lost nor repeated for each library of the
        // pair.
        EXPECT_EQ(std::count(m.log.lines.begin(), m.log.lines.end(),
                             L"The AML presentation library 2.0.0 is not available"),
                  1)
            << type;
        // Shared copies of the one library.
        const auto copy = pair.GetBase();
        EXPECT_EQ(copy, pair.GetBase());
        // At least two owners: the copy here and the pair itself. A holder of a copy keeps the
        // library alive after the pair has gone.
        EXPECT_GE(copy.use_count(), 2);
    }
    s57test::SLookupMonitor m;
    // Alone, an AML library without a file has no text to import.
    try {
        // Built without a pair around it, the library passes the exception on to its caller
        // instead of logging it.
        CPresentationLibrary aml(11, m.monitor, 0, L"");
        ADD_FAILURE() << "an AML library was built without its text";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"The AML presentation library 2.0.0 is not available");
    }
    // Takes the context steps the failed build left on this thread and drops them, so they do not
    // show up in a later check.
    env::TakeContextTrail(env::ThreadContextTrail());
    m.log.lines.clear();
    const CPresentationLibraries single(8, m.monitor, 0, L"");
    EXPECT_EQ(single.GetSecond(), nullptr);
    EXPECT_TRUE(m.log.lines.end() == std::find(m.log.lines.begin(), m.log.lines.end(),
                                                  L"The AML presentation library 2.0.0 is not available"));
}

TEST(PresentationLibraryPair, ANamedFileIsImportedByBothLibraries)
{
    palette_test_support::UseTestMachineRegistry();
    // Text B written out as a client's library file.
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "qv_preslib_textB.dai";
    {
        // The inner block closes the stream, so the file is complete on disk before the libraries
        // read it.
        std::ofstream out(file, std::ios::binary);
        const std::string_view text = s57::GetPresLibText_Ed30B();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    // Imported with the object-name flag on, as for the pair's second library. For the base just
    // the number of entries is used, which the flag does not change.
    const std::vector<std::wstring> textB = ImportedTexts(std::string(s57::GetPresLibText_Ed30B()), true);
    s57test::SLookupMonitor m;
    const CPresentationLibraries pair(10, m.monitor, 0, plat::text::FromUtf8(file.string()));
    ASSERT_NE(pair.GetSecond(), nullptr);
    for (const auto& library : {pair.GetBase(), pair.GetSecond()}) {
        EXPECT_TRUE(library->IsBuilt());
        // Text B's entries with the object-name flag of types 7 and 10
        // (off and on), then political boundary and coverage.
        ASSERT_EQ(library->GetSymbologyCount(), 1 + textB.size() + 6);
        EXPECT_EQ(library->GetLookupTable(Table::Table_PlainAreas).Find(302)->candidates.size(), 1u);
        // The number of SYMB modules in text B, which shows that the symbols too come from the
        // named file and not from the carried draft.
        EXPECT_EQ(library->PointSymbols().DefinitionCount(), 38u);
    }
    const CSymbology* lightsBase = pair.GetBase()->GetSymbology(1);
    ASSERT_NE(lightsBase, nullptr);
    // Index 0 is empty, so the last of n imported entries sits at n. Its text shows that the
    // second library imported with the flag on.
    EXPECT_EQ(pair.GetSecond()->GetSymbology(textB.size())->GetInstructionText(), textB.back());
    EXPECT_TRUE(m.log.lines.end() == std::find(m.log.lines.begin(), m.log.lines.end(),
                                                  L"The AML presentation library 2.0.0 is not available"));
    std::filesystem::remove(file);
}

TEST(PresentationLibraryPair, LibraryFilesThatCannotBeReadAndFileNamesWithoutATitle)
{
    palette_test_support::UseTestMachineRegistry();
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "qv_preslib_files";
    std::filesystem::create_directories(folder);
    const std::filesystem::path empty = folder / "empty.dai";
    std::ofstream(empty, std::ios::binary).close();
    // A file that is missing and one without a single byte must end in the same error.
    for (const std::filesystem::path& path : {folder / "missing.dai", empty}) {
        // Empties the trail first, so a step found after the failure was surely left by this load.
        env::TakeContextTrail(env::ThreadContextTrail());
        s57test::SLookupMonitor m;
        try {
            CPresentationLibrary library(8, m.monitor, 0, plat::text::FromUtf8(path.string()));
            ADD_FAILURE() << path << " was read";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Unable to open file") << path;
        }
        bool loading = false;
        // Description, source name and number must all fit in one step; a step that matches in
        // part does not count.
        for (const auto& step : env::TakeContextTrail(env::ThreadContextTrail()))
            loading = loading || (step.description == L"Loading Presentation Library" &&
                                  step.sourceFile == L"PresentationLibrary" && step.line == 712);
        EXPECT_TRUE(loading) << path;
    }
    // A client's file cut anywhere is read within its bounds: it builds, or
    // a malformed definition ends the load with an error.
    const std::string draft = s57test::ReadDraftText();
    const std::filesystem::path cut = folder / "cut.dai";
    int builtCut = 0;
    // With the draft's 469042 bytes the step is 36080 + 7 = 36087, which gives 13 lengths from 1
    // to 433045. The odd step makes the cuts fall at varying places inside modules and fields.
    for (size_t length = 1; length < draft.size(); length += draft.size() / 13 + 7) {
        // The stream is a temporary and closes at the end of this statement, so the library below
        // reads the finished cut. Truncating removes what the previous round wrote.
        std::ofstream(cut, std::ios::binary | std::ios::trunc).write(draft.data(), static_cast<std::streamsize>(length));
        s57test::SLookupMonitor m;
        try {
            const CPresentationLibrary library(8, m.monitor, 0, plat::text::FromUtf8(cut.string()));
            EXPECT_TRUE(library.IsBuilt()) << length;
            // A shortened text can lose entries but must not gain them.
            EXPECT_LE(library.GetSymbologyCount(), LibraryOfType(8).GetSymbologyCount()) << length;
            ++builtCut;
        } catch (const env::CExceptionUser& e) {
            EXPECT_FALSE(e.GetProblem().empty()) << length;
        }
        env::TakeContextTrail(env::ThreadContextTrail());
    }
    // Without this the loop would also pass if each cut ended in an exception and no shortened
    // file was ever built.
    EXPECT_GT(builtCut, 0);
    // A folder path has no file title: the carried text is imported.
    const auto library = Build(1, plat::text::FromUtf8((folder / "").string()));
    EXPECT_TRUE(library->IsBuilt());
    EXPECT_EQ(library->GetSymbologyCount(), LibraryOfType(1).GetSymbologyCount());
    std::filesystem::remove_all(folder);
}

TEST(PresentationLibraryPair, UserColoursAreTakenAsGiven)
{
    // A library of its own, since the shared ones must keep their colours.
    const auto library = Build(8);
    const int chred = s57::ColourTokenFromName(L"CHRED");
    ASSERT_GT(chred, 0);
    // The three values belong to the three sets of palettes. Red sits in the lowest byte, so
    // 0x000000FF is pure red, 0x0000FF00 green and 0x00FF0000 blue; swapped bytes or swapped sets
    // would both show.
    EXPECT_TRUE(library->SetUserColour(chred, 0x000000FF, 0x0000FF00, 0x00FF0000));
    for (int palette = 0; palette < 6; ++palette) {
        const plat::gdi::PaletteEntry& e = library->GetColourTable(palette).entries[static_cast<size_t>(chred)];
        // The flags are copied from the entry under test, so the comparison is about the three
        // colour parts alone.
        const plat::gdi::PaletteEntry expected = palette <= 2 ? plat::gdi::PaletteEntry{255, 0, 0, e.flags}
                                                 : palette == 3 ? plat::gdi::PaletteEntry{0, 255, 0, e.flags}
                                                                : plat::gdi::PaletteEntry{0, 0, 255, e.flags};
        EXPECT_EQ(e, expected) << palette;
    }
    // SetColour is the same call.
    EXPECT_TRUE(library->SetColour(chred, 0x00123456, 0x00123456, 0x00123456));
    EXPECT_EQ(library->GetColourTable(1).Colour(static_cast<size_t>(chred)), 0x00123456u);
    // A token has to be an index into the colour table, so -1 and 256 are refused and nothing is
    // stored.
    EXPECT_FALSE(library->SetUserColour(-1, 0, 0, 0));
    EXPECT_FALSE(library->SetUserColour(256, 0, 0, 0));
    // Before the palettes are imported the colour waits for them.
    CPresentationLibrary unbuilt;
    EXPECT_TRUE(unbuilt.SetUserColour(chred, 0x000000FF, 0x000000FF, 0x000000FF));
    s57test::SLookupMonitor m;
    const std::string_view text = s57::GetPresLibText_Ed40();
    // The build fills the palettes from the text and has to put the waiting colour on top;
    // otherwise the text's own CHRED would win.
    unbuilt.Palettes().Build(text.data(), text.size(), m.monitor);
    EXPECT_EQ(unbuilt.GetColourTable(2).Colour(static_cast<size_t>(chred)), 0x000000FFu);
}

// ---------------------------------------------------------------------------
// Look-ups in made-up tables

std::string SmallText()
{
    using s57test::Lookup;
    // The rows are chosen for what they leave out. BOYCAR has a single row, and that one has a
    // condition. PAPER_CHART has no "######" row, so other classes find nothing there.
    // PLAIN_BOUNDARIES has nothing but its default, and the line and symbolized tables get no row
    // at all.
    return s57test::Lbid("3.0.2") + Lookup("BOYLAT", 'P', "SIMPLIFIED", "", "SY(BOYDEF03)") +
           Lookup("BOYLAT", 'P', "SIMPLIFIED", "CATLAM2\x1F", "SY(BOYLAT14)") +
           Lookup("BOYLAT", 'P', "SIMPLIFIED", "COLOUR3\x1F", "SY(BOYLAT24)") +
           Lookup("BOYCAR", 'P', "SIMPLIFIED", "CATCAM1\x1F", "SY(BOYCAR01)") +
           Lookup("BOYLAT", 'P', "PAPER_CHART", "", "SY(BOYPIL01)") +
           Lookup("######", 'P', "SIMPLIFIED", "", "SY(QUESMRK1)") +
           Lookup("######", 'A', "PLAIN_BOUNDARIES", "", "AC(CHBLK)");
}

// The small text built into a library, with additions made before the
// build: one after BOYLAT's own entries and a catch-all at position 0 that
// replaces the text's.
struct SSmallLibrary {
    // Public, since the tests also add entries and read tables directly.
    CPresentationLibrary library;
    SSmallLibrary()
    {
        const std::string text = SmallText();
        const int32_t colour = Attribute(L"COLOUR");
        // Position -1 puts the entry behind the candidates of its class. It waits here until the
        // text is imported, so it ends up behind the text's rows and not ahead of them.
        EXPECT_TRUE(library.AddSymbology(
            Class(L"BOYLAT"),
            CPresentationLibrary::MakeSymbology(1, true, 5, false, 1, 0, {{colour, L"4"}}, L"SY(BOYLAT13)", &library), -1,
            false));
        EXPECT_TRUE(library.AddSymbology(
            Class(L"BOYLAT"),
            CPresentationLibrary::MakeSymbology(1, true, 5, false, 1, 0, {}, L"SY(BOYSPP11)", &library), 0, true));
        EXPECT_EQ(library.GetPendingCount(), 2u);
        s57test::SLookupMonitor m;
        // Imports the text first and then works off the two waiting additions. The address of text
        // need not outlive this constructor, as the local string ends with it.
        library.BuildSymbologyTable(text.data(), text.size(), m.monitor, false);
    }

    // Gives the instruction text, or "(none)" for a null answer, so that expected misses can stand
    // in the same tables as hits.
    std::wstring Find(const s57::CFeature& feature, bool variant) const
    {
        const CSymbology* s = library.FindSymbology(feature, variant);
        return s ? s->GetInstructionText() : L"(none)";
    }
};

TEST(PresentationLibraryLookup, CandidatesInOrderAndTheDefaults)
{
    SSmallLibrary small;
    const CPresentationLibrary& library = small.library;
    ASSERT_TRUE(library.IsBuilt());
    EXPECT_EQ(library.GetPendingCount(), 0u);
    // This pointer is used once more at the end, after another addition. That addition goes to a
    // class the table already has, so no entry has to be inserted before or after this one.
    const auto* boylat = library.GetLookupTable(Table::Table_SimplifiedPoints).Find(Class(L"BOYLAT"));
    ASSERT_NE(boylat, nullptr);
    std::vector<std::wstring> order;
    for (const uint16_t k : boylat->candidates)
        order.push_back(library.GetSymbology(k)->GetInstructionText());
    // The catch-all leads the list, although it is the answer only when no other candidate fits.
    // The rest keep the order of the text, with the addition last.
    EXPECT_EQ(order, (std::vector<std::wstring>{L"SY(BOYSPP11)", L"SY(BOYLAT14)", L"SY(BOYLAT24)", L"SY(BOYLAT13)"}));

    const uint16_t boylatCode = Class(L"BOYLAT");
    const uint16_t catlam = Attribute(L"CATLAM");
    const uint16_t colour = Attribute(L"COLOUR");
    const pvc::CGeoPos at(20.87, -156.68);
    struct SCase {
        uint16_t objl;
        s57::AttributeList attributes;
        bool variant;
        const wchar_t* expected;
    };
    // The condition of a row is tested from the second candidate on, and the first row that fits
    // wins. A feature with CATLAM 2 and COLOUR 3 fits both BOYLAT14 and BOYLAT24 and gets
    // BOYLAT14, because that row comes first.
    const SCase cases[] = {
        // Meets A and B: the first of them.
        {boylatCode, {{catlam, "2"}, {colour, "3"}}, true, L"SY(BOYLAT14)"},
        {boylatCode, {{colour, "3"}}, true, L"SY(BOYLAT24)"},
        // The addition after the text's own.
        {boylatCode, {{colour, "4"}}, true, L"SY(BOYLAT13)"},
        // Meets none: the catch-all that replaced the text's.
        {boylatCode, {{catlam, "1"}}, true, L"SY(BOYSPP11)"},
        {boylatCode, {}, true, L"SY(BOYSPP11)"},
        // One candidate: taken without a test.
        {Class(L"BOYCAR"), {}, true, L"SY(BOYCAR01)"},
        // A class without an entry: the table's default, or nothing.
        {Class(L"BOYSAW"), {}, true, L"SY(QUESMRK1)"},
        {Class(L"BOYSAW"), {}, false, L"(none)"},
        {boylatCode, {{catlam, "2"}}, false, L"SY(BOYPIL01)"},
    };
    for (const SCase& c : cases) {
        const auto feature = senc_iterator_test::MakePoint(c.objl, at, 7, c.attributes);
        EXPECT_EQ(small.Find(*feature, c.variant), c.expected) << c.objl << " " << c.attributes.size();
        // Asks again with the same feature, whose cache word may by now hold the answer; a second
        // call must not change the result.
        EXPECT_EQ(small.Find(*feature, c.variant), c.expected) << "again from the cache";
    }
    // No geometry: no table.
    const s57::CFeature_NoGeo none;
    EXPECT_EQ(small.Find(none, true), L"(none)");
    // Additions the library refuses or ignores.
    const size_t count = library.GetSymbologyCount();
    // Class code 0 is refused outright, and the caller learns it from the false.
    EXPECT_FALSE(small.library.AddSymbology(
        0, CPresentationLibrary::MakeSymbology(1, true, 5, false, 1, 0, {}, L"SY(BOYLAT14)", &library), -1, false));
    // Geometry 5 belongs to no look-up table. The call still reports success, but the unchanged
    // count below shows that nothing was stored.
    EXPECT_TRUE(small.library.AddSymbology(
        boylatCode, CPresentationLibrary::MakeSymbology(5, true, 5, false, 1, 0, {}, L"SY(BOYLAT14)", &library), -1,
        false));
    EXPECT_EQ(library.GetSymbologyCount(), count);
    // After the build an addition goes in at once, its position held to
    // the candidates.
    EXPECT_TRUE(small.library.AddSymbology(
        boylatCode, CPresentationLibrary::MakeSymbology(1, true, 5, false, 1, 0, {{catlam, L"1"}}, L"SY(BOYLAT23)",
                                                        &library),
        99, false));
    // Position 99 lies far beyond the four candidates and is brought down to the end of the list,
    // so the new entry is the last one.
    EXPECT_EQ(library.GetSymbology(boylat->candidates.back())->GetInstructionText(), L"SY(BOYLAT23)");
}

TEST(PresentationLibraryLookup, TheCacheWordRemembersTheAnswerOfOneTable)
{
    SSmallLibrary small;
    const CPresentationLibrary& library = small.library;
    const auto& simplified = library.GetLookupTable(Table::Table_SimplifiedPoints);
    const auto& paper = library.GetLookupTable(Table::Table_PaperChartPoints);
    ASSERT_NE(simplified.GetGeneration(), 0);
    ASSERT_NE(paper.GetGeneration(), 0);
    ASSERT_NE(simplified.GetGeneration(), paper.GetGeneration());
    const auto feature = senc_iterator_test::MakePoint(Class(L"BOYLAT"), pvc::CGeoPos(20.87, -156.68), 7,
                                                       {{Attribute(L"CATLAM"), "2"}});
    // Zero means "no answer yet". It cannot be mistaken for one, as tables with class entries have
    // a generation other than zero.
    EXPECT_EQ(feature->GetSymbologyCache(0), 0u);
    const CSymbology* red = library.FindSymbology(*feature, true);
    ASSERT_NE(red, nullptr);
    const uint32_t word = feature->GetSymbologyCache(0);
    // The upper half of the word names the table by its generation and the lower half is the index
    // of the answer. Generation 3 with index 2 would be stored as 0x00030002.
    EXPECT_EQ(word >> 16, simplified.GetGeneration());
    EXPECT_EQ(library.GetSymbology(word & 0xFFFF), red);
    EXPECT_EQ(feature->GetSymbologyCache(1), 0u) << "the other slot is left alone";
    // The word is believed: a planted answer comes back.
    const uint16_t other = simplified.Find(Class(L"BOYLAT"))->candidates.front();
    feature->SetSymbologyCache(0, (uint32_t{simplified.GetGeneration()} << 16) | other);
    EXPECT_EQ(library.FindSymbology(*feature, true), library.GetSymbology(other));
    // An index beyond the list is a miss.
    feature->SetSymbologyCache(0, (uint32_t{simplified.GetGeneration()} << 16) | 0xFFFF);
    EXPECT_EQ(library.FindSymbology(*feature, true), red);
    EXPECT_EQ(feature->GetSymbologyCache(0), word);
    // Switching between the point tables searches afresh.
    EXPECT_EQ(small.Find(*feature, false), L"SY(BOYPIL01)");
    // One slot holds one answer, so the look-up in the other point table overwrites it. The
    // generation no longer fits when the first table is asked again, and that forces the new
    // search below.
    EXPECT_EQ(feature->GetSymbologyCache(0) >> 16, paper.GetGeneration());
    EXPECT_EQ(library.FindSymbology(*feature, true), red);
    EXPECT_EQ(feature->GetSymbologyCache(0), word);
    // A table without entries gives its default and leaves the word alone.
    const auto area = senc_iterator_test::MakeArea(Class(L"LNDARE"), {}, pvc::CGeoRect(), 8);
    // Generation 0 marks a table without class entries. Its default is found without a search, so
    // there is nothing worth storing.
    ASSERT_EQ(library.GetLookupTable(Table::Table_PlainAreas).GetGeneration(), 0);
    area->SetSymbologyCache(0, 0x12345678);
    EXPECT_EQ(small.Find(*area, true), L"AC(CHBLK)");
    EXPECT_EQ(area->GetSymbologyCache(0), 0x12345678u);
    // The symbolized table got neither a class nor a default from the small text.
    EXPECT_EQ(small.Find(*area, false), L"(none)");
}

TEST(PresentationLibraryLookup, GenerationsSkipZeroWhenTheCounterWraps)
{
    // The counter is common to all libraries and is raised for each table that gets class entries.
    // From 65534 the simplified table takes 65535. The next value no longer fits in 16 bits and
    // would be 0, which is passed over, so the paper chart table gets 1. The plain area table has
    // no class entries and draws no number.
    CPresentationLibrary::SetGenerationCounter(65534);
    SSmallLibrary small;
    const CPresentationLibrary& library = small.library;
    EXPECT_EQ(library.GetLookupTable(Table::Table_SimplifiedPoints).GetGeneration(), 65535);
    EXPECT_EQ(library.GetLookupTable(Table::Table_PaperChartPoints).GetGeneration(), 1);
    EXPECT_EQ(CPresentationLibrary::GetGenerationCounter(), 1);
    // A feature no table has answered is searched in both.
    for (const bool variant : {true, false}) {
        const auto feature = senc_iterator_test::MakePoint(Class(L"BOYLAT"), pvc::CGeoPos(20.87, -156.68), 7,
                                                           {{Attribute(L"CATLAM"), "2"}});
        EXPECT_EQ(small.Find(*feature, variant), variant ? L"SY(BOYLAT14)" : L"SY(BOYPIL01)");
    }
    // Starts right at the limit, so here the very first table has to skip zero.
    CPresentationLibrary::SetGenerationCounter(65535);
    SSmallLibrary next;
    EXPECT_EQ(next.library.GetLookupTable(Table::Table_SimplifiedPoints).GetGeneration(), 1);
    EXPECT_EQ(next.library.GetLookupTable(Table::Table_PaperChartPoints).GetGeneration(), 2);
}

TEST(PresentationLibraryLookup, AFullSymbologyListTakesNoMore)
{
    CPresentationLibrary library;
    s57test::SLookupMonitor m;
    // An empty text still counts as a build: from now on additions go straight into the list
    // instead of waiting.
    library.BuildSymbologyTable("", 0, m.monitor, false);
    // One object is added again and again. Each addition takes a place of its own in the list, so
    // filling it needs no further objects.
    const auto one = CPresentationLibrary::MakeSymbology(1, true, 5, false, 1, 0, {}, L"SY(BOYLAT14)", &library);
    const int32_t boylat = Class(L"BOYLAT");
    while (library.GetSymbologyCount() < CPresentationLibrary::kMaxSymbologies)
        ASSERT_TRUE(library.AddSymbology(boylat, one, -1, false));
    EXPECT_FALSE(library.AddSymbology(boylat, one, -1, false));
    EXPECT_EQ(library.GetSymbologyCount(), CPresentationLibrary::kMaxSymbologies);
    const auto* entry = library.GetLookupTable(Table::Table_SimplifiedPoints).Find(boylat);
    ASSERT_NE(entry, nullptr);
    // Candidates and the lower half of the cache word hold an index in 16 bits, so 65535 is the
    // last one that can be used. A further entry would wrap round to 0, the empty place.
    EXPECT_EQ(entry->candidates.back(), 65535);
}

// ---------------------------------------------------------------------------
// The harbour sample cell

class HarbourLookups : public testing::Test {
protected:
    // The import into a SENC is slow and its result is only read, so it is done once for all tests
    // of the fixture.
    static void SetUpTestSuite()
    {
        senc = new sencstatetest::CTestSenc("qv_preslib_lookups");
        const std::string folder = plat::text::ToUtf8(senc->Folder().AsString());
        const std::filesystem::path data = std::filesystem::path(QV_SHARED_DATA) / "s57";
        EXPECT_TRUE(senc_iterator_test::SencToolSucceeds({"import", folder, (data / "noaa_US5HA24M").string()}));
    }
    static void TearDownTestSuite()
    {
        // Frees the test SENC after the last test; the null keeps a stale pointer from being used
        // afterwards.
        delete senc;
        senc = nullptr;
    }

    // The features of the harbour cell and their slaves, kept loaded by the
    // SENC.
    struct SHarbour {
        // The feature pointers below belong to this SENC, so the two are kept together and handed
        // out as one object. Whoever uses the features must hold on to the SHarbour.
        s57::CSenc sdk;
        std::vector<const s57::CFeature*> features;
    };
    static std::unique_ptr<SHarbour> Harbour()
    {
        auto harbour = std::make_unique<SHarbour>();
        harbour->sdk.Open(senc->Folder(), false);
        s57::CCellQuery query;
        // Asks for every usage band, so the cell is found whatever band it was stored in.
        for (uint16_t band : s57::SencBandList())
            query.bands.push_back({band, 0});
        s57::CSencSpatialIterator it(harbour->sdk.GetState(), query);
        // A feature can be met more than once, for example by itself and as the slave of another.
        // The set lets it into the list the first time only, so it is not counted or tested twice.
        std::set<const s57::CFeature*> seen;
        while (it.Next())
            for (s57::CSpatialIterator_Cells& c = it.Cells(); c.Next();) {
                if (c.Current().identifier.name != L"US5HA24M")
                    continue;
                for (s57::CSpatialIterator_Features& f = c.Features(); f.Next();) {
                    if (seen.insert(f.Current()).second)
                        harbour->features.push_back(f.Current());
                    // Goes one level down: the slaves of a slave are not followed. A slave that is
                    // not there gives null and is passed over.
                    for (size_t i = 0; i < f.Current()->SlaveCount(); ++i)
                        if (f.Current()->Slave(i) && seen.insert(f.Current()->Slave(i)).second)
                            harbour->features.push_back(f.Current()->Slave(i));
                }
            }
        return harbour;
    }

    static sencstatetest::CTestSenc* senc;
};

sencstatetest::CTestSenc* HarbourLookups::senc = nullptr;

TEST_F(HarbourLookups, LateralBuoysAndLightsFindTheirEntries)
{
    const auto harbour = Harbour();
    // The edition 4.0 draft with the object-name flag on, which is why names appear in the
    // expected instructions below. It was built with cache slot 0.
    const CPresentationLibrary& library = LibraryOfType(8);
    const uint16_t objnam = Attribute(L"OBJNAM");
    const uint16_t catlam = Attribute(L"CATLAM");
    const uint16_t colour = Attribute(L"COLOUR");
    const uint16_t boyshp = Attribute(L"BOYSHP");
    std::map<std::wstring, std::wstring> simplified, paper;
    int lights = 0;
    for (const s57::CFeature* feature : harbour->features) {
        // Every light in the cell, alone or as a slave, must end at this one entry; the procedure
        // it names works out the rest.
        if (feature->ObjectCode() == Class(L"LIGHTS")) {
            const CSymbology* s = s57::LookUpPortrayal(library, *feature, true);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->GetInstructionText(), L"TX(OBJNAM,3,1,2,'15110',2,2,CHGRD,45);CS(LIGHTS06)");
            ++lights;
            continue;
        }
        std::wstring name;
        // rfind with position 0 tests for a match at the very start of the name. Buoys without a
        // name, or with another one, are left out.
        if (feature->ObjectCode() != Class(L"BOYLAT") || !feature->FindAttribute(objnam, name) ||
            name.rfind(L"Lahaina Boat Basin Lighted Buoy", 0) != 0)
            continue;
        std::wstring shape, category, colours;
        EXPECT_TRUE(feature->FindAttribute(boyshp, shape) && shape == L"4") << plat::text::ToUtf8(name);
        ASSERT_TRUE(feature->FindAttribute(catlam, category));
        ASSERT_TRUE(feature->FindAttribute(colour, colours));
        // Category and colour come first in the key, so the expected map shows at a glance which
        // pair leads to which symbol. The name keeps the eight buoys apart.
        const std::wstring key = category + L"/" + colours + L" " + name;
        // Both tables are asked in turn, twice over. Each answer replaces the other's cache word,
        // so the second pass shows that switching back and forth does not bring up the answer of
        // the wrong table.
        for (int pass = 0; pass < 2; ++pass) {
            const CSymbology* s = s57::LookUpPortrayal(library, *feature, true);
            ASSERT_NE(s, nullptr);
            simplified[key] = s->GetInstructionText();
            const CSymbology* p = s57::LookUpPortrayal(library, *feature, false);
            ASSERT_NE(p, nullptr);
            paper[key] = p->GetInstructionText();
            // The paper chart look-up came last, so the slot must hold that table's generation.
            EXPECT_EQ(feature->GetSymbologyCache(0) >> 16,
                      library.GetLookupTable(Table::Table_PaperChartPoints).GetGeneration());
        }
    }
    // The part that writes the buoy's name. It is the same in all these entries, so the expected
    // texts differ by the symbol alone.
    const std::wstring te = L";TE('by %s','OBJNAM',2,1,2,'15110',-1,-1,CHBLK,21)";
    // CATLAM 2 with COLOUR 3 leads to BOYLAT14 and CATLAM 1 with COLOUR 4 to BOYLAT23. The eight
    // keys also prove that no buoy of the basin was missed and that no further one slipped in.
    const std::map<std::wstring, std::wstring> expected = {
        {L"2/3 Lahaina Boat Basin Lighted Buoy 2", L"SY(BOYLAT14)" + te},
        {L"2/3 Lahaina Boat Basin Lighted Buoy 4", L"SY(BOYLAT14)" + te},
        {L"2/3 Lahaina Boat Basin Lighted Buoy 6", L"SY(BOYLAT14)" + te},
        {L"2/3 Lahaina Boat Basin Lighted Buoy 8", L"SY(BOYLAT14)" + te},
        {L"1/4 Lahaina Boat Basin Lighted Buoy 1", L"SY(BOYLAT23)" + te},
        {L"1/4 Lahaina Boat Basin Lighted Buoy 3", L"SY(BOYLAT23)" + te},
        {L"1/4 Lahaina Boat Basin Lighted Buoy 5", L"SY(BOYLAT23)" + te},
        {L"1/4 Lahaina Boat Basin Lighted Buoy 7", L"SY(BOYLAT23)" + te},
    };
    EXPECT_EQ(simplified, expected);
    ASSERT_EQ(paper.size(), 8u);
    // The paper chart table gives one symbol for both sides, as these buoys share their shape.
    for (const auto& [key, text] : paper)
        EXPECT_EQ(text, L"SY(BOYPIL01)" + te) << plat::text::ToUtf8(key);
    // The light checks sit inside the loop and would pass unseen if the cell had yielded no
    // lights.
    EXPECT_GT(lights, 0);
}

} // namespace presentation_library_test
