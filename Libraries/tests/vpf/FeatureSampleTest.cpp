// The features of the sample DNC library, compared with GDAL's OGDI driver.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <plat/Text.h>
#include <vpf/Coverage.h>
#include <vpf/Feature.h>
#include <vpf/Library.h>

#include "VpfTestSupport.h"

namespace vpffeaturesample_test {

namespace fs = std::filesystem;

// The names are in lower case, while CountFeatures returns its keys in upper case.
const char* const kCoverages[] = {"cul", "dqy", "ecr", "hyd", "iwy", "lcr", "lim", "nav", "obs", "por", "tileref", "libref"};

// The library is asked for in lower case although its folder is called COA17D, so opening it also
// relies on names being matched without regard to case.
vc::CRefPtr<vpf::CLibrary> Coastal(const fs::path& database, const std::shared_ptr<vpf::CCache>& cache)
{
    return vc::CRefPtr<vpf::CLibrary>(new vpf::CLibrary(plat::text::FromUtf8(database.string()), L"coa17d",
                                                        pvc::CGeoRect::WholeWorld(), cache));
}

// Features per table ("CUL/BUILDNGP.PFT") over both tiles of every coverage.
std::map<std::string, int> CountFeatures(const fs::path& database, const std::vector<std::string>& coverages,
                                         std::vector<std::wstring>* problems = nullptr)
{
    // The capture is attached before the library is opened, so problems met while opening are
    // recorded along with those of the walk.
    auto cache = std::make_shared<vpf::CCache>(20);
    vpftest::CProblemCapture capture(*cache);
    vc::CRefPtr<vpf::CLibrary> library = Coastal(database, cache);
    std::map<std::string, int> counts;
    for (const std::string& name : coverages) {
        vc::CRefPtr<vpf::CCoverage> coverage(new vpf::CCoverage(library.get(), plat::text::FromUtf8(name), cache));
        vpf::CCoverage::CFolderIterator folders(coverage.get(), pvc::CGeoRect::WholeWorld());
        while (folders.Next()) {
            // The whole world as area and all type bits set mean that neither position nor type
            // leaves a feature out.
            vpf::CPrimitivesFolder::CFeatureIterator features(folders.Current(), pvc::CGeoRect::WholeWorld(),
                                                              vpf::FeatureTypeSet().set());
            while (features.Next()) {
                // The key joins coverage and table, so "cul" and BUILDNGP.PFT give
                // "CUL/BUILDNGP.PFT". The cast to unsigned char is needed because toupper is
                // undefined for negative values other than EOF.
                std::string key = name + "/" + plat::text::ToUtf8(features.Current()->TableName());
                for (char& c : key)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                // An entry appears with the first feature of its table. A table that yields none
                // has no key at all, not a count of 0.
                ++counts[key];
            }
        }
    }
    // A caller that passes no list states that the data is sound, and any reported line then fails
    // its test. A caller that expects problems receives them to check for itself.
    if (problems)
        *problems = capture.lines;
    else
        EXPECT_EQ(capture.lines, std::vector<std::wstring>());
    return counts;
}

// Reads the command's standard output in blocks until fread returns 0. If the pipe cannot be
// opened the result is empty, and the exit status is not looked at, so callers must check that
// some output came.
std::string RunCommand(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

// rfind with position 0 can match only at the very start of a line, which makes it a prefix test.
// Each match adds 1, and a last line without a line break is counted too.
int CountLines(const std::string& text, const std::string& start)
{
    int count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        count += line.rfind(start, 0) == 0;
    return count;
}

TEST(VpfFeatureSample, EveryFeatureTableGivesTheCountsOfTheOgdiDriver)
{
    // `ogrinfo -ro -so -al gltp:/vrf/<copy>/DNC17/COA17D` (GDAL 3.6.2, OGDI
    // driver), as ../shared/data/README.md lists it: the 43 tables that
    // carry their primitive key.
    const std::map<std::string, int> ogdi = {
        {"CUL/LANDMRKA.AFT", 14},  {"CUL/TRANSA.AFT", 1},     {"CUL/POWERL.LFT", 3},     {"CUL/BUILDNGP.PFT", 16},
        {"CUL/BUILTUPP.PFT", 210}, {"CUL/COMMP.PFT", 16},     {"CUL/INDUSTP.PFT", 30},   {"CUL/LANDMRKP.PFT", 1},
        {"ECR/ECRAREA.AFT", 312},  {"ECR/FORESHOA.AFT", 48},  {"ECR/ADMINL.LFT", 3},     {"ECR/COASTL.LFT", 648},
        {"ECR/FORESHOL.LFT", 51},  {"ECR/ISLANDP.PFT", 52},   {"ECR/ECRTEXT.TFT", 372},  {"HYD/HYDAREA.AFT", 252},
        {"HYD/HYDLINE.LFT", 273},  {"HYD/BOTCHARP.PFT", 143}, {"HYD/SOUNDP.PFT", 2817},  {"IWY/LAKEA.AFT", 39},
        {"IWY/RIVERA.AFT", 222},   {"IWY/RIVERL.LFT", 1594},  {"LCR/EMBANKA.AFT", 9},    {"LCR/LCRLINE.LFT", 5},
        {"LIM/SEPARTNP.PFT", 8},   {"NAV/SECTORA.AFT", 9},    {"NAV/LEADINGL.LFT", 35},  {"NAV/BUOYBCNP.PFT", 405},
        {"NAV/LIGHTSP.PFT", 119},  {"OBS/DANGERA.AFT", 22},   {"OBS/HAZARDA.AFT", 45},   {"OBS/REEFA.AFT", 11},
        {"OBS/BRIDGEL.LFT", 107},  {"OBS/HAZARDL.LFT", 6},    {"OBS/PIPELINL.LFT", 3},   {"OBS/DANGERP.PFT", 60},
        {"OBS/HAZARDP.PFT", 626},  {"OBS/LOADINGP.PFT", 9},   {"OBS/OBSTRUCP.PFT", 3},   {"POR/PIERL.LFT", 242},
        {"POR/SEAWALLL.LFT", 80},  {"POR/STRUCTRL.LFT", 47},  {"DQY/DQYAREA.AFT", 2},
        // The untiled tile and library references of the tiled library.
        {"TILEREF/TILEREF.AFT", 2}, {"LIBREF/LIBREF.LFT", 501},
    };
    // The LIM tables reached through join tables: one feature per join row.
    // The areas are OGDI's counts too; OGDI merges the rows of one line
    // feature (5, 15 and 8 features), so the lines are not compared with it.
    const std::map<std::string, int> joined = {
        {"LIM/LIMBNDYA.AFT", 380}, {"LIM/MARITIMA.AFT", 7}, {"LIM/ROUTEA.AFT", 3},   {"LIM/SEPARTNA.AFT", 3},
        {"LIM/LIMBNDYL.LFT", 8},   {"LIM/ROUTEL.LFT", 20},  {"LIM/SEPARTNL.LFT", 13},
    };
    std::map<std::string, int> expected = ogdi;
    // insert leaves an existing key as it is, so a table listed in both maps would go unnoticed
    // here. The size check catches that: 45 tables and 7 joined ones must give 52.
    expected.insert(joined.begin(), joined.end());
    ASSERT_EQ(expected.size(), 52u);
    // The whole maps are compared, so a missing table or an unexpected one fails as well as a
    // wrong count.
    EXPECT_EQ(CountFeatures(vpftest::DncCopy(), {std::begin(kCoverages), std::end(kCoverages)}), expected);
}

TEST(VpfFeatureSample, OgdiInfoCountsTheSameFeaturesLive)
{
    // ogdi_info comes with Debian's ogdi-bin, which scripts/setup installs.
    const std::map<std::string, int> counts =
        CountFeatures(vpftest::DncCopy(), {"hyd", "nav", "ecr"});
    // Each row ties an OGDI layer and its geometry family to the key under which CountFeatures
    // holds the same table.
    struct SLayer {
        const char* layer;
        const char* family;
        const char* table;
    };
    const SLayer layers[] = {
        {"soundp@hyd(*)", "Point", "HYD/SOUNDP.PFT"},
        {"buoybcnp@nav(*)", "Point", "NAV/BUOYBCNP.PFT"},
        {"coastl@ecr(*)", "Line", "ECR/COASTL.LFT"},
    };
    for (const SLayer& l : layers) {
        SCOPED_TRACE(l.layer);
        // The path follows gltp:/vrf directly and supplies its own leading slash. The single
        // quotes keep the shell from interpreting the brackets and the asterisk in the layer name.
        const std::string command = "ogdi_info -no-dict -u 'gltp:/vrf" + (vpftest::DncCopy() / "COA17D").string() +
                                    "' -l '" + l.layer + "' -f " + l.family + " -dl 2>/dev/null";
        const int objects = CountLines(RunCommand(command), "Object ID:");
        // If ogdi_info is absent or fails, the count is 0. This line then reports it by itself,
        // apart from the comparison below.
        EXPECT_GT(objects, 0);
        EXPECT_EQ(counts.at(l.table), objects);
    }
}

// Opens the cultural coverage anew for each test, with one cache shared by the library, the
// coverage and the tile folders.
class VpfFeatureBuildings : public ::testing::Test {
protected:
    VpfFeatureBuildings()
    {
        m_library = Coastal(vpftest::DncCopy(), m_cache);
        m_coverage = vc::CRefPtr<vpf::CCoverage>(new vpf::CCoverage(m_library.get(), L"cul", m_cache));
    }

    // The features of one tile folder ("gjng" is tile 1, "gjnk" tile 2).
    std::vector<vc::CRefPtr<vpf::CFeature>> Features(int32_t tile, const std::wstring& name,
                                                      vpf::FeatureTypeSet types = vpf::FeatureTypeSet().set())
    {
        // The folder is built directly from a tile number and a name, not reached through a folder
        // iterator, so the caller must pass a pair that belongs together.
        vc::CRefPtr<vpf::CPrimitivesFolder> folder(
            new vpf::CPrimitivesFolder(tile, m_coverage->Folder() + name, m_coverage.get(), m_cache));
        std::vector<vc::CRefPtr<vpf::CFeature>> all;
        vpf::CPrimitivesFolder::CFeatureIterator features(folder.get(), pvc::CGeoRect::WholeWorld(), types);
        // Each feature is put into a reference pointer before Next moves on, so the returned
        // features outlive the iterator and the folder, which are local here.
        while (features.Next())
            all.emplace_back(features.Current());
        return all;
    }

    // Initialised at its declaration, so it is ready when the constructor body hands it to the
    // library and the coverage.
    std::shared_ptr<vpf::CCache> m_cache = std::make_shared<vpf::CCache>(20);
    vc::CRefPtr<vpf::CLibrary> m_library;
    vc::CRefPtr<vpf::CCoverage> m_coverage;
};

TEST_F(VpfFeatureBuildings, TilesTakeTheirOwnRowsOfAnIndexedPrimitive)
{
    // BUILDNP3.PTI gives feature rows 1 and 2 for entity node 1; row 2 lies
    // in tile 1, row 1 in tile 2.
    for (const auto& [tile, name, id] : {std::tuple{1, L"gjng", 2}, std::tuple{2, L"gjnk", 1}}) {
        SCOPED_TRACE(id);
        vc::CRefPtr<vpf::CPrimitivesFolder> folder(
            new vpf::CPrimitivesFolder(tile, m_coverage->Folder() + name, m_coverage.get(), m_cache));
        vpf::CPrimitivesFolder::FeatureBatch batch;
        // Both tiles have an entity node 1, and the index answers with rows 1 and 2 for either. If
        // the tile were not compared, the batch would hold two features and the check below would
        // fail.
        folder->AddNodeFeatures(batch, 1, pvc::CGeoRect::WholeWorld());
        std::vector<std::wstring> made;
        for (const auto& feature : batch)
            made.push_back(feature->TableName() + L":" + std::to_wstring(feature->Id()));
        EXPECT_EQ(made, std::vector<std::wstring>{L"BUILDNGP.PFT:" + std::to_wstring(id)});
        // The slot is looked at after the features were asked for, when its feature classes have
        // been set up.
        const vpf::CPrimitivesFolder::SPrimitiveSlot& slot = folder->Slot(vpf::FT_Node);
        EXPECT_TRUE(slot.initialised);
        EXPECT_FALSE(slot.hasIdColumns);
        // This must stop the test when it fails, because the lines below read element 0.
        ASSERT_FALSE(slot.classes.empty());
        EXPECT_EQ(slot.classes[0].table, L"BUILDNGP.PFT");
        EXPECT_NE(slot.classes[0].index, nullptr);
        // A tile column other than 0 means that the table has one, and it is what tells the two
        // rows apart.
        EXPECT_NE(slot.classes[0].tileColumn, 0);
    }
}

TEST_F(VpfFeatureBuildings, FeaturesComeTypeByTypeAndPrimitiveByPrimitive)
{
    const auto features = Features(1, L"gjng");
    // Without this an empty result would pass, since the loop below would check nothing.
    ASSERT_FALSE(features.empty());
    // Starts below every feature type, so the first feature passes. Equal types may follow each
    // other, but a type must not come back after a higher one.
    int lastType = -1;
    for (const auto& feature : features) {
        EXPECT_GE(feature->GetType(), lastType);
        lastType = feature->GetType();
        EXPECT_EQ(feature->Coverage(), m_coverage.get());
        EXPECT_EQ(feature->CoverageFolder(), m_coverage->Folder());
        EXPECT_NE(feature->GetTable(), nullptr);
    }
    // Types not selected are not walked.
    for (const auto& feature : Features(1, L"gjng", vpf::FeatureTypeSet().set(vpf::FT_Edge)))
        EXPECT_EQ(feature->GetType(), vpf::FT_Edge);
    // An empty type set selects nothing; it does not stand for all types.
    EXPECT_TRUE(Features(1, L"gjng", vpf::FeatureTypeSet()).empty());
}

TEST_F(VpfFeatureBuildings, DumpOfABuildingWithItsPosition)
{
    // `ogdi_info -no-dict -u gltp:/vrf<copy>/DNC17/COA17D -l 'buildngp@cul(*)' -f Point -dl` gives this
    // row as "1 { AL015 } 1 16 { UNK } 0 22 { UNK } -32768 2 1" at (-76.407898, 39.033401).
    vc::CRefPtr<vpf::CFeature> building;
    for (const auto& feature : Features(2, L"gjnk", vpf::FeatureTypeSet().set(vpf::FT_Node)))
        if (feature->TableName() == L"BUILDNGP.PFT" && feature->Id() == 1)
            building = feature;
    // The building is row 1 in tile 2, as in the test of the indexed primitive above. The pointer
    // stays null if the loop finds no match, and everything below uses it.
    ASSERT_TRUE(building);
    EXPECT_EQ(building->FeatureCode(), L"AL015");
    // The text is preset before each call to show whether the call writes to it. There are three
    // outcomes: a described value returns true with its meaning, a column without descriptions
    // returns false but still gives the raw value, and an unknown column returns false and leaves
    // the text alone.
    std::wstring meaning = L"unchanged";
    EXPECT_TRUE(building->DescribeValue(meaning, "bfc"));
    EXPECT_EQ(meaning, L"House");
    meaning = L"unchanged";
    EXPECT_FALSE(building->DescribeValue(meaning, "col"));   // no value description table
    EXPECT_EQ(meaning, L"UNK");
    meaning = L"unchanged";
    EXPECT_FALSE(building->DescribeValue(meaning, "none"));
    EXPECT_EQ(meaning, L"unchanged");
    EXPECT_EQ(building->NarrativeText(), L"");

    std::ostringstream dump;
    building->Dump(dump, 0, true);
    const fs::path golden = fs::path(QV_TEST_SOURCE_DIR) / "fixtures/BuildingDump.txt";
    // With QV_UPDATE_GOLDEN set, the dump replaces the expected file and the comparison below then
    // passes, so look at the changed file before keeping it. The stream is a temporary that closes
    // at the end of its statement, before the file is read back.
    if (std::getenv("QV_UPDATE_GOLDEN"))
        std::ofstream(golden, std::ios::binary) << dump.str();
    EXPECT_EQ(dump.str(), vpftest::ReadBytes(golden));
}

TEST(VpfFeatureSample, ATableWithoutAFeatureCodeColumnGivesEmptyCodes)
{
    auto cache = std::make_shared<vpf::CCache>(20);
    vc::CRefPtr<vpf::CLibrary> library = Coastal(vpftest::DncCopy(), cache);
    vc::CRefPtr<vpf::CCoverage> dqy(new vpf::CCoverage(library.get(), L"dqy", cache));
    vpf::CCoverage::CFolderIterator folders(dqy.get(), pvc::CGeoRect::WholeWorld());
    std::vector<std::wstring> seen;
    while (folders.Next()) {
        vpf::CPrimitivesFolder::CFeatureIterator features(folders.Current(), pvc::CGeoRect::WholeWorld(),
                                                          vpf::FeatureTypeSet().set(vpf::FT_Face));
        while (features.Next()) {
            vpf::CFeature* feature = features.Current();
            EXPECT_EQ(feature->GetType(), vpf::FT_Face);
            EXPECT_EQ(feature->FeatureCode(), L"");
            auto* face = static_cast<vpf::CFeature_Face*>(feature);
            // The ring is used on the next line, so a null one must end the test here.
            ASSERT_NE(face->OuterRing(), nullptr);
            EXPECT_FALSE(face->OuterRing()->Runs().empty());
            seen.push_back(feature->TableName() + L":" + std::to_wstring(feature->Id()));
        }
    }
    // The two faces agree with the count of DQY/DQYAREA.AFT in the first test.
    EXPECT_EQ(seen.size(), 2u);
}

// Damaged copies of the earth cover coverage: a primitive whose record
// cannot be read loses the features standing on it (an edge's own, and the
// faces whose rings pass along it), each reported once with its table and
// row; every other feature of the library is still walked.
TEST(VpfFeatureSampleCopy, ADamagedPrimitiveLosesOnlyTheFeaturesOnIt)
{
    const std::vector<std::string> coverages(std::begin(kCoverages), std::end(kCoverages));
    // The reference counts come from the intact copy. No problem list is passed, so this call also
    // checks that the walk reports nothing there.
    const std::map<std::string, int> sound = CountFeatures(vpftest::DncCopy(), coverages);
    const std::string edg = vpftest::ReadBytes(vpftest::DncCopy() / "COA17D/ECR/GJNG/EDG");
    // The table is opened only to find where a field lies. The offset from Start() is then applied
    // to the bytes read separately, and the check for 0xC0 confirms that both views agree.
    const vpf::CTable original(vpftest::DncPath("COA17D/ECR/GJNG/EDG"), nullptr);
    ASSERT_EQ(original.RowCount(), 807);
    // Row 1's right face triplet: type byte 0xC0 (a 4-byte id) made 0xFF.
    const size_t rightFace =
        static_cast<size_t>(original.LocateField(1, original.ColumnIndex("right_face")) - original.Start());
    ASSERT_EQ(static_cast<uint8_t>(edg[rightFace]), 0xC0);
    // The first case overwrites one byte, so the length and all the later rows stay as they were.
    // The second cuts off the last 10 bytes, which leaves row 807 incomplete and row 806 as the
    // last whole one.
    struct Case {
        const char* what;
        std::string bytes;
        const wchar_t* reported;   // the primitive named in the log
        int lostAreas;             // of ECR/ECRAREA.AFT
    } cases[] = {
        {"bad triplet type byte", std::string(edg).replace(rightFace, 1, "\xFF"), L"/EDG row 1 cannot be read", 1},
        {"truncated edge table", edg.substr(0, edg.size() - 10), L"edg: the record after row 806", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vpftest::CTempFolder copy;
        // Each case damages a full copy of its own, so the shared sample stays intact and the
        // cases do not affect each other.
        fs::copy(vpftest::DncCopy(), copy.Path() / "DNC17", fs::copy_options::recursive);
        vpftest::WriteBytes(copy.Path() / "DNC17/COA17D/ECR/GJNG/EDG", c.bytes);
        std::vector<std::wstring> problems;
        const std::map<std::string, int> damaged = CountFeatures(copy.Path() / "DNC17", coverages, &problems);
        // A table that lost its last feature would have no key, and at() would throw in the loop
        // below. The sizes are therefore compared first.
        ASSERT_EQ(damaged.size(), sound.size());
        int lost = 0;
        for (const auto& [table, count] : sound) {
            SCOPED_TRACE(table);
            if (table.rfind("ECR/", 0) != 0)
                EXPECT_EQ(damaged.at(table), count);
            else
                lost += count - damaged.at(table);
        }
        // One area must be gone. The total over the earth cover tables may be higher, up to 4,
        // because other features can stand on the same edge.
        EXPECT_EQ(sound.at("ECR/ECRAREA.AFT") - damaged.at("ECR/ECRAREA.AFT"), c.lostAreas);
        EXPECT_GE(lost, c.lostAreas);
        EXPECT_LE(lost, 4);
        // Adds 1 for each line that names the damaged primitive. It must be exactly one, even
        // where several features were lost through the same edge.
        size_t named = 0;
        for (const std::wstring& line : problems)
            named += line.find(c.reported) != std::wstring::npos;
        // front() must not be called on an empty list, so the message falls back to an empty text.
        EXPECT_EQ(named, 1u) << plat::text::ToUtf8(problems.empty() ? std::wstring() : problems.front());
        // Each problem once: the lines differ.
        EXPECT_EQ(std::set<std::wstring>(problems.begin(), problems.end()).size(), problems.size());
    }
}

TEST(VpfFeatureSampleCopy, ALostThematicIndexLosesNoFeature)
{
    vpftest::CTempFolder copy;
    fs::copy(vpftest::DncCopy(), copy.Path() / "DNC17", fs::copy_options::recursive);
    fs::remove(copy.Path() / "DNC17/COA17D/CUL/BUILDNP3.PTI");
    // A primitive-id index that cannot be used: the class scans its table.
    const std::map<std::string, int> counts = CountFeatures(copy.Path() / "DNC17", {"cul"});
    // These are the counts of the first test, where the index was present.
    EXPECT_EQ(counts.at("CUL/BUILDNGP.PFT"), 16);
    EXPECT_EQ(counts.at("CUL/BUILTUPP.PFT"), 210);
}

} // namespace vpffeaturesample_test
