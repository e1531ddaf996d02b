// The iteration guide and the VENC traversals, on the sample VENC and on
// hand-made ones.
#include <vpf/IteratorGuide.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <plat/MessageLoop.h>
#include <plat/Text.h>

#include "VpfTestSupport.h"

namespace vpfiteratorguide_test {

namespace fs = std::filesystem;
using vpf::CIteratorGuide;
using vpf::CUsePolicy;
using vpf::CVenc;
using vpftest::CSampleVenc;
using vpftest::Degrees;

// Builds iteration guides from the sample VENC and from small hand-made ones, compares their
// entries with expected lines, and drives the feature and coverage traversals under them. A guide
// is a tree of databases, libraries and coverages keyed by name, each with its own used flag: the
// policy sets the first flags, tests flip some, and the traversals leave out what is off.
// GuideLines flattens the tree, while WalkFeatures and EnteredLibraries record what a traversal
// meets. A guide is built from an opened CVenc, so folders and tables must be in place before
// opening, except where a later change is the subject.
std::string Utf8(const std::wstring& text)
{
    return plat::text::ToUtf8(text);
}

// The guide as lines: "DNC17 1", "DNC17/coa17d 1", "DNC17/coa17d/cul 1 Cultural Landmarks 3".
std::vector<std::string> GuideLines(const CIteratorGuide& guide)
{
    std::vector<std::string> lines;
    // The entries come out in key order, so the lines also pin the sort order. At each level the
    // key must equal the entry's own name, and the entry must point at an object.
    for (const auto& [dn, d] : guide.Databases()) {
        EXPECT_EQ(dn, d.Name());
        EXPECT_NE(d.Object(), nullptr);
        lines.push_back(Utf8(dn) + " " + std::to_string(d.IsUsed()));
        for (const auto& [ln, l] : d.Libraries()) {
            EXPECT_EQ(ln, l.Name());
            EXPECT_NE(l.Object(), nullptr);
            lines.push_back(Utf8(dn + L"/" + ln) + " " + std::to_string(l.IsUsed()));
            for (const auto& [cn, c] : l.Coverages()) {
                EXPECT_EQ(cn, c.Name());
                EXPECT_NE(c.Object(), nullptr);
                // A flag prints as 0 or 1, so a switched-off coverage still has its line:
                // "DNC17/coa17d/lim 0 Limits 3" is lim, off, at level 3.
                lines.push_back(Utf8(dn + L"/" + ln + L"/" + cn) + " " + std::to_string(c.IsUsed()) + " " +
                                Utf8(c.Description()) + " " + std::to_string(c.Level()));
            }
        }
    }
    return lines;
}

// Filled by WalkFeatures. A walk that enters no library leaves the zero and empty defaults, which
// tests compare directly.
struct SWalk {
    std::array<int, vpf::kFeatureTypeCount> byType{};
    int total = 0;
    std::vector<std::wstring> libraries;   // entered, in order
    // The total at the moment the first library was entered. Above 0 it would mean that a feature
    // was handed out before the callback ran; it stays 0 when no library is entered.
    int featuresBeforeFirstLibrary = 0;
};

// Runs one traversal to its end and counts what it yields. The types argument is a bit mask over
// the feature types: 15 admits all four, and 8 only the one counted in byType[3].
SWalk WalkFeatures(const CVenc& venc, const CIteratorGuide& guide, const pvc::CGeoRect& view, unsigned long types,
                   uint32_t scale, double zoom, int32_t scaleClass)
{
    SWalk walk;
    // The callback runs from inside Next and writes to walk by reference, so walk has to be
    // declared before the iterator.
    vpf::CVencFeatureIterator features(
        venc, view, guide, vpf::FeatureTypeSet(types), scale, zoom,
        [&](vpf::CLibrary* library) {
            // Tested before the push_back below, so only the first library entered records the
            // total.
            if (walk.libraries.empty())
                walk.featuresBeforeFirstLibrary = walk.total;
            walk.libraries.push_back(library->Name());
        },
        scaleClass);
    // There is no current feature until Next has returned true once.
    EXPECT_EQ(features.Current(), nullptr);
    while (features.Next()) {
        const vpf::CFeature* feature = features.Current();
        EXPECT_NE(feature, nullptr);
        ++walk.byType[static_cast<size_t>(feature->GetType())];
        ++walk.total;
    }
    // Asking again after the end must give false again, not start the walk over.
    EXPECT_FALSE(features.Next());
    return walk;
}

// Reaches only into library coa17d of DNC17. A failed ASSERT leaves this helper but not the
// calling test, which goes on with the flag unchanged.
void SwitchCoverage(CIteratorGuide& guide, const wchar_t* coverage, bool used)
{
    CIteratorGuide::CCoverageUse* use = guide.FindCoverage(L"DNC17", L"coa17d", coverage);
    ASSERT_NE(use, nullptr);
    use->SetUsed(used);
}

// The members are built in the order declared, and that order matters: the sample folder must
// exist before the CVenc opens it, and the guide is read from the open CVenc. Each test gets a
// fresh fixture, so flags changed in one do not reach the next.
class VpfGuideSample : public ::testing::Test {
protected:
    CSampleVenc m_sample;
    std::shared_ptr<CVenc> m_venc = std::make_shared<CVenc>(m_sample.Folder());
    CIteratorGuide m_guide{*m_venc, CUsePolicy()};
};

// Checks the listing, then the lookups, then copies, all on one guide. The database flag is
// cleared on the way, so a check added after that point sees DNC17 switched off.
TEST_F(VpfGuideSample, ListsTheOneLibraryWithItsTenCoveragesInCodeUnitOrder)
{
    const std::vector<std::string> expected = {
        "DNC17 1",
        "DNC17/coa17d 1",
        "DNC17/coa17d/cul 1 Cultural Landmarks 3",
        "DNC17/coa17d/dqy 0 Data Quality 3",
        "DNC17/coa17d/ecr 1 Earth Cover 3",
        "DNC17/coa17d/hyd 1 Hydrography 3",
        "DNC17/coa17d/iwy 1 Inland Waterways 3",
        "DNC17/coa17d/lcr 1 Land Cover 3",
        "DNC17/coa17d/lim 0 Limits 3",
        "DNC17/coa17d/nav 1 Aids to Navigation 3",
        "DNC17/coa17d/obs 1 Obstructions 3",
        "DNC17/coa17d/por 1 Port Facilities 3",
    };
    EXPECT_EQ(GuideLines(m_guide), expected);
    const CIteratorGuide::CLibraryUse* library = m_guide.FindLibrary(L"DNC17", L"coa17d");
    ASSERT_NE(library, nullptr);
    // The arguments run north, south, east, west: latitudes 36 to 42, longitudes -78 to -75.
    EXPECT_EQ(library->Object()->Extent(), Degrees(42, 36, -75, -78));
    EXPECT_EQ(library->Coverages().at(L"hyd").Object()->Library(), library->Object());

    // The queries: each level's own flag; a name not in the guide is false.
    EXPECT_TRUE(m_guide.IsDatabaseUsed(L"DNC17"));
    // Lookups compare names exactly: "dnc17" does not find "DNC17", nor "COA17D" the library
    // coa17d.
    EXPECT_FALSE(m_guide.IsDatabaseUsed(L"dnc17"));
    EXPECT_TRUE(m_guide.IsLibraryUsed(L"DNC17", L"coa17d"));
    EXPECT_FALSE(m_guide.IsLibraryUsed(L"DNC17", L"COA17D"));
    EXPECT_FALSE(m_guide.IsLibraryUsed(L"DNC17", L"browse"));   // no folder, no coverages
    EXPECT_TRUE(m_guide.IsCoverageUsed(L"DNC17", L"coa17d", L"hyd"));
    EXPECT_FALSE(m_guide.IsCoverageUsed(L"DNC17", L"coa17d", L"lim"));
    EXPECT_FALSE(m_guide.IsCoverageUsed(L"DNC17", L"coa17d", L"tileref"));
    EXPECT_FALSE(m_guide.IsCoverageUsed(L"DNC17", L"coa17d", L"libref"));
    EXPECT_FALSE(m_guide.IsCoverageUsed(L"DNC1", L"coa17d", L"hyd"));
    // Starts as true, so the false expected below must have been written by the call. The return
    // value tells listed from unlisted: dqy is listed but off, tileref is not listed, and
    // IsCoverageUsed answers false for a coverage in either state.
    bool used = true;
    EXPECT_TRUE(m_guide.FindCoverageUse(L"DNC17", L"coa17d", L"dqy", used));
    EXPECT_FALSE(used);
    EXPECT_FALSE(m_guide.FindCoverageUse(L"DNC17", L"coa17d", L"tileref", used));

    // Clearing a flag does not spread downwards: the library and its coverages keep their own. It
    // is the traversal that combines the levels.
    m_guide.FindDatabase(L"DNC17")->SetUsed(false);
    EXPECT_FALSE(m_guide.IsDatabaseUsed(L"DNC17"));
    EXPECT_TRUE(m_guide.IsLibraryUsed(L"DNC17", L"coa17d"));
    EXPECT_TRUE(m_guide.IsCoverageUsed(L"DNC17", L"coa17d", L"hyd"));

    // A copy is equal and holds the same objects; a changed flag is a
    // different guide.
    CIteratorGuide copy = m_guide;
    EXPECT_EQ(copy, m_guide);
    EXPECT_EQ(copy.FindCoverage(L"DNC17", L"coa17d", L"nav")->Object(),
              m_guide.FindCoverage(L"DNC17", L"coa17d", L"nav")->Object());
    // Changes the copy alone. If the two guides shared their flags they would still compare equal,
    // and the next check would fail.
    SwitchCoverage(copy, L"nav", false);
    EXPECT_FALSE(copy == m_guide);
    EXPECT_TRUE(CIteratorGuide().IsEmpty());
}

// Each row of the table varies one condition around a base of all types, scale 250000, zoom 1 and
// scale class -1, which sets no class limit. The view, scale and class can shut out the whole
// library; the types only thin out its features.
TEST_F(VpfGuideSample, TheFeatureTraversalYieldsWhatTheViewScaleTypesAndClassAdmit)
{
    const pvc::CGeoRect world = pvc::CGeoRect::WholeWorld();
    struct SCase {
        const char* what;
        pvc::CGeoRect view;
        unsigned long types;
        uint32_t scale;
        double zoom;
        int32_t scaleClass;
        bool limAndDqy;
        std::array<int, 4> byType;
    };
    // The four counts add up to the 8960 features checked at the end. With lim and dqy on, the row
    // 4515, 372, 3138, 1379 adds up to 9404.
    const std::array<int, 4> used = {4507, 372, 3097, 984};
    const std::array<int, 4> none = {0, 0, 0, 0};
    // The largest scale admitted is 250000 times the zoom, the limit included. Zoom 2 lets 500000
    // through and refuses 500001; zoom 0 brings the limit down to 0, so scale 0 passes and scale 1
    // does not.
    const SCase cases[] = {
        {"the used coverages", world, 15, 250000, 1.0, -1, false, used},
        {"lim and dqy switched on", world, 15, 250000, 1.0, -1, true, {4515, 372, 3138, 1379}},
        {"faces only", world, 8, 250000, 1.0, -1, false, {0, 0, 0, 984}},
        {"no types", world, 0, 250000, 1.0, -1, false, none},
        {"one above the usage scale", world, 15, 250001, 1.0, -1, false, none},
        {"zoom 2 doubles the usage scale", world, 15, 500000, 2.0, -1, false, used},
        {"zoom 2 just beyond it", world, 15, 500001, 2.0, -1, false, none},
        {"zoom 0 at scale 0", world, 15, 0, 0.0, -1, false, used},
        {"zoom 0 at scale 1", world, 15, 1, 0.0, -1, false, none},
        {"scale class 3", world, 15, 250000, 1.0, 3, false, used},
        {"scale class 2", world, 15, 250000, 1.0, 2, false, none},
        {"a view outside the library", Degrees(10, 9, 11, 10), 15, 1000, 1.0, -1, false, none},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for each row, so that lim and dqy switched on in one row are off again in the
        // next.
        CIteratorGuide guide = m_guide;
        if (c.limAndDqy) {
            SwitchCoverage(guide, L"lim", true);
            SwitchCoverage(guide, L"dqy", true);
        }
        const SWalk walk = WalkFeatures(*m_venc, guide, c.view, c.types, c.scale, c.zoom, c.scaleClass);
        EXPECT_EQ(walk.byType, c.byType);
        if (c.limAndDqy) {
            EXPECT_EQ(walk.total, 9404);
        }
        // The callback runs once for each library entered, before its
        // first feature; a library the view or scale refuses is not
        // entered, one with no type selected is.
        const bool entered = c.byType != none || c.types == 0;
        // Zero counts alone do not mean the library was refused. The "no types" row expects coa17d
        // to be entered and to yield nothing, while the row at scale 250001 expects no entry at
        // all.
        EXPECT_EQ(walk.libraries, entered ? std::vector<std::wstring>{L"coa17d"} : std::vector<std::wstring>{});
        EXPECT_EQ(walk.featuresBeforeFirstLibrary, 0);
    }
    EXPECT_EQ(WalkFeatures(*m_venc, m_guide, world, 15, 250000, 1.0, -1).total, 8960);
}

// Switches off one coverage, then the library, then the database, and ends with an empty guide. A
// feature is yielded only if the flags at all three levels are on.
TEST_F(VpfGuideSample, AFeatureTraversalSkipsWhatTheGuideSwitchesOff)
{
    const pvc::CGeoRect world = pvc::CGeoRect::WholeWorld();
    CIteratorGuide guide = m_guide;
    SwitchCoverage(guide, L"hyd", false);
    // hyd accounts for 3485 of the features, so 8960 - 3485 = 5475 remain.
    EXPECT_EQ(WalkFeatures(*m_venc, guide, world, 15, 250000, 1.0, -1).total, 8960 - 3485);
    guide.FindLibrary(L"DNC17", L"coa17d")->SetUsed(false);
    EXPECT_EQ(WalkFeatures(*m_venc, guide, world, 15, 250000, 1.0, -1).total, 0);
    // Puts the library flag back on first; otherwise the zero below could come from the library
    // and would prove nothing about the database flag.
    guide = m_guide;
    guide.FindDatabase(L"DNC17")->SetUsed(false);
    const SWalk off = WalkFeatures(*m_venc, guide, world, 15, 250000, 1.0, -1);
    EXPECT_EQ(off.total, 0);
    EXPECT_TRUE(off.libraries.empty());
    EXPECT_EQ(WalkFeatures(*m_venc, CIteratorGuide(), world, 15, 250000, 1.0, -1).total, 0);
}

TEST_F(VpfGuideSample, FeaturesOutliveTheTraversalThatMadeThem)
{
    std::vector<vc::CRefPtr<vpf::CFeature>> kept;
    {
        // The inner block ends the iterator's life before the features are looked at; only the
        // references in kept hold them from then on. The VENC itself lives on in the fixture.
        vpf::CVencFeatureIterator features(*m_venc, Degrees(37.01, 36.99, -76.19, -76.21), m_guide,
                                           vpf::FeatureTypeSet().set(), 100000, 1.0);
        while (features.Next())
            kept.emplace_back(features.Current());
    }
    // An empty list would let the loop below pass without checking a feature.
    ASSERT_FALSE(kept.empty());
    for (const auto& feature : kept) {
        // Follows the links up from feature to coverage to library, so these must outlive the
        // iterator as well.
        ASSERT_NE(feature->Coverage(), nullptr);
        EXPECT_NE(feature->GetTable(), nullptr);
        EXPECT_EQ(feature->Coverage()->Library()->Name(), L"coa17d");
    }
}

// This traversal stops at coverages and takes neither feature types nor a callback. dqy and lim
// are missing from the expected list because the policy has them off.
TEST_F(VpfGuideSample, TheCoverageTraversalYieldsTheUsedCoveragesInCatOrder)
{
    vpf::CVencCoverageIterator coverages(*m_venc, Degrees(37.01, 36.99, -76.19, -76.21), m_guide, 100000, 1.0);
    // As with features, nothing is current before the first Next.
    EXPECT_EQ(coverages.Coverage(), nullptr);
    std::vector<std::string> met;
    while (coverages.Next()) {
        ASSERT_NE(coverages.Coverage(), nullptr);
        EXPECT_EQ(coverages.Library(), coverages.Coverage()->Library());
        EXPECT_EQ(coverages.Library()->Name(), L"coa17d");
        met.push_back(Utf8(coverages.Coverage()->Name() + L" " + coverages.Description()));
    }
    const std::vector<std::string> expected = {
        "cul Cultural Landmarks", "ecr Earth Cover",        "hyd Hydrography",  "iwy Inland Waterways",
        "lcr Land Cover",         "nav Aids to Navigation", "obs Obstructions", "por Port Facilities",
    };
    EXPECT_EQ(met, expected);

    // Beyond the usage scale, or outside the library, nothing.
    vpf::CVencCoverageIterator beyond(*m_venc, Degrees(37.01, 36.99, -76.19, -76.21), m_guide, 250001, 1.0);
    EXPECT_FALSE(beyond.Next());
    // Latitudes 29 to 30 lie south of the library's edge at 36; the scale alone would be admitted.
    vpf::CVencCoverageIterator outside(*m_venc, Degrees(30, 29, -76, -77), m_guide, 100000, 1.0);
    EXPECT_FALSE(outside.Next());
}

TEST(VpfGuideRenamedFolder, ADatabaseWhoseFolderIsNamedOtherwiseIsListedButNeverWalked)
{
    CSampleVenc sample;
    // Renamed before the CVenc is opened, so the folder is dnc17 from the start while the database
    // still calls itself DNC17.
    fs::rename(sample.Databases() / "DNC17", sample.Databases() / "dnc17");
    const auto venc = std::make_shared<CVenc>(sample.Folder());
    const CIteratorGuide guide(*venc, CUsePolicy());
    ASSERT_EQ(guide.Databases().size(), 1u);
    EXPECT_EQ(guide.Databases().begin()->first, L"DNC17");
    EXPECT_EQ(guide.FindLibrary(L"DNC17", L"coa17d")->Coverages().size(), 10u);
    // The walk looks for the database under its folder name, dnc17, but the guide's key is DNC17
    // and names must match exactly. So nothing is entered, although the guide lists all ten
    // coverages as usual.
    const SWalk walk = WalkFeatures(*venc, guide, pvc::CGeoRect::WholeWorld(), 15, 250000, 1.0, -1);
    EXPECT_EQ(walk.total, 0);
    EXPECT_TRUE(walk.libraries.empty());
    vpf::CVencCoverageIterator coverages(*venc, pvc::CGeoRect::WholeWorld(), guide, 250000, 1.0);
    EXPECT_FALSE(coverages.Next());
}

// A guide state as the COM layer keeps one: rebuilt from itself whenever
// its VENC publishes a change.
class CRebuildingGuide : public qvx::CSubscriber<CVenc> {
public:
    explicit CRebuildingGuide(const CVenc& venc) : guide(venc, CUsePolicy()) {}
    void OnPublished(CVenc& venc) override
    {
        // Other published states are passed over, so rebuilds counts only real changes and can
        // serve as the signal a test waits for.
        if (venc.ChangeState() == CVenc::CS_Changed) {
            // The old guide is an argument of the new one and supplies the flags to keep. The new
            // guide is complete before the assignment replaces the old.
            guide = CIteratorGuide(venc, guide, CUsePolicy());
            ++rebuilds;
        }
    }
    CIteratorGuide guide;
    int rebuilds = 0;
};

// One more row of the sample's coverage attribute table (id I, name T 8,
// description T 50, level I).
std::string CatRow(int32_t id, const std::string& name, const std::string& description, int32_t level)
{
    // resize both pads with spaces and cuts, so the name is always 8 characters and the
    // description 50. The table has fixed-length records, and a field of another size would shift
    // whatever follows it.
    std::string n = name, d = description;
    n.resize(8, ' ');
    d.resize(50, ' ');
    return vpftest::Int32(id) + n + d + vpftest::Int32(level);
}

TEST(VpfGuideRebuild, ARebuildKeepsTheUsersFlagsAndGivesNewCoveragesThePolicys)
{
    CSampleVenc sample;
    const auto venc = std::make_shared<CVenc>(sample.Folder());
    CRebuildingGuide state(*venc);
    venc->Subscribe(&state);
    auto& loop = plat::thread::CMessageLoop::ForThisThread();
    // The condition is never true, so this pumps for the whole time. It must come before the table
    // is changed, or the change could become part of the baseline and go unnoticed.
    loop.PumpUntil([] { return false; }, 1200);   // the watch has its baseline

    // Both flags now go against the policy, which has lim off and hyd on. A rebuild that merely
    // applied the policy again would turn them back.
    SwitchCoverage(state.guide, L"lim", true);
    SwitchCoverage(state.guide, L"hyd", false);
    // The importer adds two coverages to the library's table, then touches
    // the marker.
    const fs::path cat = sample.Databases() / "DNC17/COA17D/CAT";
    // The stream is a temporary, destroyed at the end of this statement, so both rows are written
    // out and the file is closed before the marker is touched.
    std::ofstream(cat, std::ios::binary | std::ios::app)
        << CatRow(13, "ext", "Extra Coverage", 3) << CatRow(14, "Dqy", "Data Quality Again", 1);
    sample.Touch();
    EXPECT_TRUE(loop.PumpUntil([&] { return state.rebuilds > 0; }, 4000));
    // Done before the checks, because a failing ASSERT returns from the test at once and state
    // must not be destroyed while still subscribed.
    venc->Unsubscribe(&state);

    const CIteratorGuide& guide = state.guide;
    EXPECT_TRUE(guide.IsCoverageUsed(L"DNC17", L"coa17d", L"lim"));
    EXPECT_FALSE(guide.IsCoverageUsed(L"DNC17", L"coa17d", L"hyd"));
    EXPECT_TRUE(guide.IsCoverageUsed(L"DNC17", L"coa17d", L"cul"));
    EXPECT_FALSE(guide.IsCoverageUsed(L"DNC17", L"coa17d", L"dqy"));
    const CIteratorGuide::CCoverageUse* ext = guide.FindCoverage(L"DNC17", L"coa17d", L"ext");
    ASSERT_NE(ext, nullptr) << "the rebuild read the table as it was before the change";
    EXPECT_TRUE(ext->IsUsed());
    EXPECT_EQ(ext->Description(), L"Extra Coverage");
    const CIteratorGuide::CCoverageUse* dqy = guide.FindCoverage(L"DNC17", L"coa17d", L"Dqy");
    // "Dqy" and "dqy" are separate entries, since the guide tells case apart; the policy does not,
    // and so switches both off.
    ASSERT_NE(dqy, nullptr);
    EXPECT_FALSE(dqy->IsUsed());   // "dqy" in any case is off by default
    // Level 1 is from the added row. The old dqy has level 3, so the two were not mixed up.
    EXPECT_EQ(dqy->Level(), 1);
    // The ten coverages of the sample plus ext and Dqy.
    EXPECT_EQ(guide.FindLibrary(L"DNC17", L"coa17d")->Coverages().size(), 12u);
    // Upper case sorts first.
    EXPECT_EQ(guide.FindLibrary(L"DNC17", L"coa17d")->Coverages().begin()->first, L"Dqy");
}

// Hand-made VENCs: each database a folder of "database/" with its header
// and library tables, each library a folder with its header and coverage
// tables (fixed-length records, no index files).
class CHandMadeVenc {
public:
    struct SLibrary {
        std::string name;
        std::vector<std::string> coverages;
    };

    // Opening the stream is enough to create the file, which stays empty.
    CHandMadeVenc() { std::ofstream(m_folder.Path() / "quarvane.venc").flush(); }

    // The folder and the name in the header table are given separately, so a test can make them
    // differ. An empty list of libraries still gives a database, with a library table that has no
    // rows.
    void AddDatabase(const std::string& folder, const std::string& name, const std::vector<SLibrary>& libraries)
    {
        using namespace vpftest;
        const fs::path database = m_folder.Path() / "database" / folder;
        fs::create_directories(database);
        WriteBytes(database / "dht", MakeTable({"id=I,1,P,-,-,-,-", "database_name=T,8,N,-,-,-,-"},
                                               Int32(1) + Fixed(name, 8)));
        std::string lat;
        int32_t row = 0;
        for (const SLibrary& library : libraries) {
            lat.append(Int32(++row)).append(Fixed(library.name, 8));
            // In the order of the columns xmin, ymin, xmax, ymax. Each library gets the same
            // extent, so a view inside one is inside them all.
            for (float corner : {-78.0f, 36.0f, -75.0f, 42.0f})
                lat.append(Float(corner));
            const fs::path libraryFolder = database / library.name;
            fs::create_directories(libraryFolder);
            WriteBytes(libraryFolder / "lht",
                       MakeTable({"id=I,1,P,-,-,-,-", "product_type=T,12,N,-,-,-,-", "library_name=T,12,N,-,-,-,-"},
                                 Int32(1) + Fixed("DNC", 12) + Fixed(library.name, 12)));
            // Collects the rows of one library's coverage table; ids start again at 1 for each
            // library. A coverage "hyd" gets the description "About hyd" and level 3.
            std::string cat;
            int32_t coverageRow = 0;
            for (const std::string& coverage : library.coverages) {
                cat.append(Int32(++coverageRow)).append(Fixed(coverage, 8));
                cat.append(Fixed("About " + coverage, 50)).append(Int32(3));
                // The coverage folder is left empty, so a walk can enter the library but finds no
                // features in it.
                fs::create_directories(libraryFolder / coverage);
            }
            WriteBytes(libraryFolder / "cat",
                       MakeTable({"id=I,1,P,-,-,-,-", "coverage_name=T,8,P,-,-,-,-", "description=T,50,N,-,-,-,-",
                                  "level=I,1,N,-,-,-,-"},
                                 cat));
        }
        WriteBytes(database / "lat",
                   MakeTable({"id=I,1,P,-,-,-,-", "library_name=T,8,P,-,-,-,-", "xmin=F,1,N,-,-,-,-",
                              "ymin=F,1,N,-,-,-,-", "xmax=F,1,N,-,-,-,-", "ymax=F,1,N,-,-,-,-"},
                             lat));
    }

    std::shared_ptr<CVenc> Open() const { return std::make_shared<CVenc>(m_folder.Wide() + L"/"); }

private:
    // Pads with spaces or cuts to exactly size characters: "DNC" at 12 becomes DNC and nine
    // spaces. Both copy lengths are held to the shorter of the two, so neither string is overrun.
    static std::string Fixed(const std::string& text, size_t size)
    {
        std::string field(size, ' ');
        std::copy_n(text.begin(), std::min(size, text.size()), field.begin());
        return field;
    }

    vpftest::CTempFolder m_folder;
};

// The libraries a whole-world walk at scale 0 enters, as "database folder/library".
std::vector<std::string> EnteredLibraries(const CVenc& venc, const CIteratorGuide& guide)
{
    std::vector<std::string> entered;
    vpf::CVencFeatureIterator features(venc, pvc::CGeoRect::WholeWorld(), guide, vpf::FeatureTypeSet().set(), 0, 1.0,
                                       [&](vpf::CLibrary* library) {
                                           // The library's folder ends in a separator, so the
                                           // first parent_path only removes that.
                                           // ".../database/DNC/coa1/" becomes
                                           // ".../database/DNC/coa1", then ".../database/DNC",
                                           // whose last part is "DNC".
                                           const fs::path folder(Utf8(library->Folder()));
                                           entered.push_back(folder.parent_path().parent_path().filename().string() +
                                                             "/" + Utf8(library->Name()));
                                       });
    // The body is empty on purpose: Next has to run to the end for the callback to see each
    // library.
    while (features.Next()) {
    }
    return entered;
}

// Needs a file system on which DNC and dnc are two folders. Of the two databases named "same",
// only the later one's library coa4 is left under the shared entry; coa3 is gone.
TEST(VpfGuideHandMade, NamesDifferingInCaseAreTwoEntriesEqualNamesOneWithTheLastsLibraries)
{
    CHandMadeVenc venc;
    venc.AddDatabase("DNC", "DNC", {{"coa1", {"hyd"}}});
    venc.AddDatabase("dnc", "dnc", {{"coa2", {"hyd"}}});
    venc.AddDatabase("one", "same", {{"coa3", {"hyd"}}});
    venc.AddDatabase("two", "same", {{"coa4", {"Lim", "hyd"}}});
    const auto opened = venc.Open();
    const CIteratorGuide guide(*opened, CUsePolicy());
    const std::vector<std::string> expected = {
        "DNC 1",           "DNC/coa1 1",           "DNC/coa1/hyd 1 About hyd 3",
        "dnc 1",           "dnc/coa2 1",           "dnc/coa2/hyd 1 About hyd 3",
        "same 1",          "same/coa4 1",          "same/coa4/Lim 0 About Lim 3",
        "same/coa4/hyd 1 About hyd 3",
    };
    // Lim comes before hyd because upper case sorts first, and it is off because the policy
    // ignores case.
    EXPECT_EQ(GuideLines(guide), expected);
    // Both case variants are walked under their folder names (in the
    // listing's order, which does not tell them apart); the folders named
    // "one" and "two" are not.
    std::vector<std::string> entered = EnteredLibraries(*opened, guide);
    std::sort(entered.begin(), entered.end());
    EXPECT_EQ(entered, (std::vector<std::string>{"DNC/coa1", "dnc/coa2"}));
}

// "tileref" and "libref" are left out in any case. Library refs has nothing else and disappears,
// while coa stays with nav alone. The rule stops at libraries: the database named empty has none
// and is still listed, and used.
TEST(VpfGuideHandMade, ALibraryOfOnlyTileAndLibraryReferencesIsNotListed)
{
    CHandMadeVenc venc;
    venc.AddDatabase("db", "db", {{"refs", {"tileref", "LIBREF"}}, {"coa", {"TileRef", "nav"}}});
    venc.AddDatabase("empty", "empty", {});
    const auto opened = venc.Open();
    const CIteratorGuide guide(*opened, CUsePolicy());
    const std::vector<std::string> expected = {"db 1", "db/coa 1", "db/coa/nav 1 About nav 3", "empty 1"};
    EXPECT_EQ(GuideLines(guide), expected);
}

// Both databases hold a library BROWSE, and only the one in db1 gets an entry. db2 loses just that
// library and keeps coa2.
TEST(VpfGuideHandMade, OnlyTheFirstReferenceLibraryIsListedAndWalked)
{
    CHandMadeVenc venc;
    venc.AddDatabase("db1", "db1", {{"coa1", {"nav"}}, {"BROWSE", {"brw"}}});
    venc.AddDatabase("db2", "db2", {{"BROWSE", {"brw"}}, {"coa2", {"nav"}}});
    const auto opened = venc.Open();
    const CIteratorGuide guide(*opened, CUsePolicy());
    EXPECT_TRUE(guide.IsLibraryUsed(L"db1", L"BROWSE"));
    EXPECT_EQ(guide.FindLibrary(L"db2", L"BROWSE"), nullptr);
    EXPECT_TRUE(guide.IsLibraryUsed(L"db2", L"coa2"));
    // Within a database the walk follows the library table, not the guide's sort order, which
    // would put BROWSE before coa1.
    EXPECT_EQ(EnteredLibraries(*opened, guide), (std::vector<std::string>{"db1/coa1", "db1/BROWSE", "db2/coa2"}));
}

// This order decides how the guide's maps are sorted, so it must not depend on the width of
// wchar_t. Where wchar_t holds a whole code point, comparing it directly would put 1F600 above
// FF21.
TEST(VpfGuideOrder, NamesSortByUtf16CodeUnits)
{
    const vpf::SUtf16NameLess less;
    EXPECT_TRUE(less(L"DNC", L"dnc"));
    EXPECT_TRUE(less(L"ab", L"abc"));
    // Equal names must not be less than each other, or a map could not recognise a key it already
    // has.
    EXPECT_FALSE(less(L"abc", L"abc"));
    // U+1F600 is the pair D83D DE00 in UTF-16, below U+FF21.
    EXPECT_TRUE(less(L"\U0001F600", L"\uFF21"));
    EXPECT_FALSE(less(L"\uFF21", L"\U0001F600"));
    // U+D7FF is the last code point before the surrogates, so it is still below the D83D that
    // starts the pair.
    EXPECT_TRUE(less(L"\uD7FF", L"\U0001F600"));
}

} // namespace vpfiteratorguide_test
