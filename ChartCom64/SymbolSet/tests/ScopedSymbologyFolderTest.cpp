// The scoped symbology folder and the built-in symbol set: the folder's
// name, mode and life, the failures that leave nothing behind, and the
// built-in set's symbologies on the sample DNC library.
#include "SymbolSet/ScopedSymbologyFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <qvtest/vpf/CgmWriter.h>
#include <qvx/Logger.h>
#include <qvx/Unzipper.h>
#include <qvx/Zipper.h>
#include <vpf/Cache.h>
#include <vpf/CgmBaseFile.h>
#include <vpf/CgmSymbol.h>
#include <vpf/Coverage.h>
#include <vpf/DisplaySettings.h>
#include <vpf/Feature.h>
#include <vpf/Library.h>
#include <vpf/PrimitivesFolder.h>

#include "VpfTestSupport.h"

namespace scopedsymbology_test {

namespace fs = std::filesystem;

// Points the scoped folders at a folder of the test's own for its life.
class CTemporaryParent {
public:
    CTemporaryParent()
    {
        for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
            const char* value = std::getenv(name);
            m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("TMPDIR", m_folder.Path().c_str(), 1);
    }
    ~CTemporaryParent()
    {
        ::chmod(m_folder.Path().c_str(), 0700);
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    const fs::path& Path() const { return m_folder.Path(); }
    size_t Entries() const
    {
        return static_cast<size_t>(std::distance(fs::directory_iterator(Path()), fs::directory_iterator()));
    }

private:
    vpftest::CTempFolder m_folder;
    std::map<std::string, std::optional<std::string>> m_saved;
};

struct SFailure {
    bool thrown = false;
    std::wstring problem;
    env::CContextTrail trail;
    bool Has(const std::wstring& description) const
    {
        for (const auto& e : trail)
            if (e.description == description)
                return true;
        return false;
    }
};

template <class F>
SFailure FailureOf(F&& call)
{
    env::TakeContextTrail(env::ThreadContextTrail());
    SFailure f;
    try {
        call();
    } catch (const env::CExceptionBase& e) {
        f.thrown = true;
        f.problem = e.GetProblem();
    }
    f.trail = env::TakeContextTrail(env::ThreadContextTrail());
    return f;
}

// The built-in archive's entries, by name.
std::map<std::wstring, std::vector<uint8_t>> BuiltInEntries()
{
    const vpf::SSymbolSetArchive set = vpf::GetBuiltInSymbolSet();
    CUnzipper unzipper(set.data, static_cast<uint32_t>(set.size));
    std::map<std::wstring, std::vector<uint8_t>> entries;
    for (uint64_t i = 0; i < unzipper.GetEntryCount(); ++i)
        unzipper.ExtractToMemory(static_cast<uint16_t>(i), entries[unzipper.GetFileName(i)]);
    return entries;
}

std::vector<uint8_t> Zip(const std::map<std::wstring, std::vector<uint8_t>>& entries)
{
    CZipper zipper;
    for (const auto& [name, bytes] : entries)
        zipper.AddNamedBlock(bytes.data(), static_cast<uint32_t>(bytes.size()), name);
    std::vector<uint8_t> out;
    zipper.WriteToMemory(out);
    return out;
}

// "NNNN.cgm" with four decimal digits.
bool IsSymbolName(const std::wstring& name)
{
    return name.size() == 8 && name.substr(4) == L".cgm" &&
           name.find_first_not_of(L"0123456789") == 4;
}

TEST(BuiltInSymbolSet, IsAFlatZipOfTheNineTablesAndNumberedSymbols)
{
    const auto entries = BuiltInEntries();
    std::set<std::wstring> tables;
    size_t symbols = 0;
    for (const auto& [name, bytes] : entries) {
        EXPECT_FALSE(bytes.empty()) << plat::text::ToUtf8(name);
        if (IsSymbolName(name))
            ++symbols;
        else
            tables.insert(name);
    }
    EXPECT_EQ(tables, (std::set<std::wstring>{L"attexp.txt", L"code.txt", L"color.txt", L"fullsym.txt", L"simpsym.txt",
                                              L"textabbr.txt", L"textchar.txt", L"textjoin.txt", L"textloc.txt"}));
    for (const wchar_t* needed : {L"0001.cgm", L"0500.cgm", L"0501.cgm", L"0502.cgm", L"0503.cgm", L"0634.cgm",
                                  L"1256.cgm", L"3116.cgm", L"5000.cgm", L"5001.cgm", L"5107.cgm"})
        EXPECT_EQ(entries.count(needed), 1u) << plat::text::ToUtf8(needed);
    EXPECT_EQ(symbols + tables.size(), entries.size());
}

TEST(ScopedSymbologyFolder, UnpacksIntoAPrivateFolderAndDeletesIt)
{
    CTemporaryParent parent;
    std::shared_ptr<vpf::CPresentationLibrary> library;
    fs::path folder;
    {
        vpf::CScopedSymbologyFolder scoped;
        library = scoped.PresentationLibrary();
        ASSERT_TRUE(library);
        folder = fs::path(plat::text::ToUtf8(scoped.Folder()));
        EXPECT_EQ(folder.parent_path().parent_path(), parent.Path());
        const std::string leaf = folder.parent_path().filename().string();
        const std::string prefix = "yarv_vpfsymbols_";
        EXPECT_EQ(leaf.rfind(prefix, 0), 0u) << leaf;
        EXPECT_GE(leaf.size(), prefix.size() + 12) << leaf;
        EXPECT_EQ(leaf.find_first_not_of("0123456789abcdef", prefix.size()), std::string::npos) << leaf;
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        std::set<std::wstring> files;
        for (const auto& e : fs::directory_iterator(folder))
            files.insert(plat::text::FromUtf8(e.path().filename().string()));
        std::set<std::wstring> names;
        for (const auto& [name, bytes] : BuiltInEntries())
            names.insert(name);
        EXPECT_EQ(files, names);
    }
    // The folder is gone; the library that a holder kept is whole.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(parent.Entries(), 0u);
    const vpf::CSymbology& dnc = library->Symbology(5, false);
    EXPECT_EQ(dnc.AreaEntries().count("BE010"), 1u);
    EXPECT_TRUE(dnc.DefaultPoint().point.IsPresent());
    EXPECT_FALSE(library->Data().symbols.at(5000)->Commands().empty());
}

TEST(ScopedSymbologyFolder, ATakenNameMovesTheCounterOnByThirteen)
{
    CTemporaryParent parent;
    const std::wstring base = plat::text::FromUtf8(parent.Path().string()) + L"/";
    fs::create_directory(parent.Path() / "yarv_vpfsymbols_00002a000100");
    EXPECT_EQ(vpf::CreateScopedFolder(base, L"yarv_vpfsymbols", 0x2a, 0x100), base + L"yarv_vpfsymbols_00002a00010d/");
    // The counter keeps to 24 bits; the thread takes as many digits as it needs.
    fs::create_directory(parent.Path() / "p_1234567fffffc");
    EXPECT_EQ(vpf::CreateScopedFolder(base, L"p", 0x1234567, 0xFFFFFC), base + L"p_1234567000009/");
    EXPECT_TRUE(fs::is_directory(parent.Path() / "p_1234567000009"));
}

TEST(ScopedSymbologyFolder, AFailingLibraryLeavesNoFolder)
{
    CTemporaryParent parent;
    auto entries = BuiltInEntries();
    const std::string bad = "fullsym.txt,bad:\n;\n1|5|BA030\n";
    entries[L"fullsym.txt"].assign(bad.begin(), bad.end());
    const std::vector<uint8_t> archive = Zip(entries);
    SFailure f = FailureOf([&] { vpf::CScopedSymbologyFolder scoped({archive.data(), archive.size()}); });
    EXPECT_EQ(f.problem, L"Invalid number of columns");
    EXPECT_TRUE(f.Has(L"Creating presentation library"));
    EXPECT_FALSE(f.Has(L"Create scoped folder"));
    EXPECT_EQ(parent.Entries(), 0u);

    // An entry leaving the folder is refused and nothing is left, inside or beside.
    std::map<std::wstring, std::vector<uint8_t>> escaping = {{L"../escaped.txt", {'x'}}};
    const std::vector<uint8_t> slip = Zip(escaping);
    f = FailureOf([&] { vpf::CScopedSymbologyFolder scoped({slip.data(), slip.size()}); });
    EXPECT_EQ(f.problem, L"Failed to extract file");
    EXPECT_TRUE(f.Has(L"Create scoped folder"));
    EXPECT_TRUE(f.Has(L"Unzipping"));
    EXPECT_EQ(parent.Entries(), 0u);

    const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'z', 'i', 'p'};
    f = FailureOf([&] { vpf::CScopedSymbologyFolder scoped({junk.data(), junk.size()}); });
    EXPECT_TRUE(f.thrown);
    EXPECT_EQ(parent.Entries(), 0u);
}

TEST(ScopedSymbologyFolder, AnUnwritableTemporaryFolderLeavesNothing)
{
    // A temporary folder below a plain file cannot be made by anyone.
    {
        CTemporaryParent parent;
        vpftest::WriteBytes(parent.Path() / "file", "x");
        ::setenv("TMPDIR", (parent.Path() / "file" / "tmp").c_str(), 1);
        const SFailure f = FailureOf([] { vpf::CScopedSymbologyFolder scoped; });
        EXPECT_TRUE(f.thrown);
        EXPECT_TRUE(f.Has(L"Create scoped folder"));
        EXPECT_EQ(parent.Entries(), 1u);
    }
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    CTemporaryParent parent;
    ASSERT_EQ(::chmod(parent.Path().c_str(), 0500), 0);
    const SFailure f = FailureOf([] { vpf::CScopedSymbologyFolder scoped; });
    ::chmod(parent.Path().c_str(), 0700);
    EXPECT_TRUE(f.thrown);
    EXPECT_EQ(f.problem.rfind(L"Unable to create folder ", 0), 0u) << plat::text::ToUtf8(f.problem);
    EXPECT_TRUE(f.Has(L"Create scoped folder"));
    EXPECT_EQ(parent.Entries(), 0u);
}

TEST(BuiltInSymbolSet, BuildsTheDncSymbologiesOfBothForms)
{
    CTemporaryParent parent;
    const vpf::CScopedSymbologyFolder scoped;
    const vpf::CPresentationLibrary& library = *scoped.PresentationLibrary();
    for (bool simplified : {false, true}) {
        const vpf::CSymbology& dnc = library.Symbology(5, simplified);
        EXPECT_NE(&dnc, &library.Symbology(-1, simplified));
        EXPECT_EQ(dnc.AreaEntries().at("BE010").size(), 4u);
        EXPECT_EQ(dnc.AreaEntries().at("BA030").size(), 1u);
        EXPECT_EQ(dnc.LineEntries().at("BA010").size(), 1u);
        // The buoy's name row, then one row for each colour the set shows
        // and one for a colour it does not know.
        const auto& buoys = dnc.PointEntries().at("BC020");
        ASSERT_EQ(buoys.size(), 9u);
        EXPECT_FALSE(buoys.front().point.IsPresent());
        EXPECT_EQ(buoys[1].point.symbol, library.Data().symbols.at(simplified ? 2004 : 2002).get());
        for (size_t i = 1; i < buoys.size(); ++i)
            EXPECT_TRUE(buoys[i].point.IsPresent()) << i;
        EXPECT_EQ(dnc.PointEntries().at("BC010").size(), 5u);
        for (int flare = 0; flare < vpf::CSymbology::kFlareCount; ++flare)
            EXPECT_TRUE(dnc.SectorLine(flare).IsPresent()) << flare;
        const auto& sounding = dnc.PointEntries().at("BE020").front();
        EXPECT_EQ(sounding.point.symbol, nullptr); // soundings are their labels: 1256 is left out
        ASSERT_EQ(sounding.labels.attributes, std::vector<std::string>{"hdp"});
        EXPECT_TRUE(sounding.labels.styles.at(0).bSounding);
        const auto& buoy = dnc.PointEntries().at("BC020").front();
        ASSERT_EQ(buoy.labels.styles.size(), 1u);
        EXPECT_EQ(buoy.labels.styles[0].sPrepend, L"(");
        EXPECT_EQ(buoy.labels.styles[0].abbreviations.at(3), L"Br");
    }
    EXPECT_EQ(library.Symbology(4, false).LineEntries().count("AA010"), 1u);
    for (int product : {-1, 0, 5, 1000})
        for (bool simplified : {false, true}) {
            const vpf::CSymbology& s = library.Symbology(product, simplified);
            EXPECT_TRUE(s.DefaultPoint().point.IsPresent());
            EXPECT_TRUE(s.DefaultLine().line.IsPresent());
            EXPECT_TRUE(s.DefaultArea().line.IsPresent());
            EXPECT_TRUE(s.DefaultArea().point.IsPresent());
            for (int flare = 0; flare < vpf::CSymbology::kFlareCount; ++flare)
                EXPECT_TRUE(s.Flare(flare).IsPresent());
        }
    // Every line style of the set was read as one (3116's dashes, the
    // closing lines of 634 and 5001, the patterns with symbols).
    for (unsigned line : {634u, 3116u, 4001u, 4002u, 4003u, 4004u, 5001u})
        EXPECT_EQ(library.Data().lines.count(line), 1u) << line;
    // Direct and indexed colours read alike.
    EXPECT_EQ(library.Data().symbols.at(2004)->FirstColour(), 0xFFF15469u);
    EXPECT_EQ(library.Data().symbols.at(2002)->FirstColour(), 0xFFF15469u);
    EXPECT_EQ(library.Data().lines.at(4002)->Components().at(0).colour, 0xFF4678C8u);
    const auto& dashes = library.Data().lines.at(3116)->Elements();
    ASSERT_EQ(dashes.size(), 2u);
    EXPECT_FLOAT_EQ(dashes[0].length, 3.6f);
    EXPECT_FLOAT_EQ(dashes[1].length, 1.8f);
}

// The number of a symbol of the set, 0 for one it does not hold.
unsigned SymbolNumber(const vpf::CScopedSymbologyFolder& scoped, const vpf::CCgmSymbol* symbol)
{
    for (const auto& [number, held] : scoped.PresentationLibrary()->Data().symbols)
        if (held.get() == symbol)
            return number;
    return 0;
}

// Every feature of the sample library: a code with rows gets the entries
// of its rows (unless no row's test holds), the others the defaults.
TEST(BuiltInSymbolSet, SampleFeaturesGetTheirRowsOrTheDefaults)
{
    CTemporaryParent parent;
    const vpf::CScopedSymbologyFolder scoped;
    const vpf::CSymbology& dnc = scoped.PresentationLibrary()->Symbology(5, false);
    auto cache = std::make_shared<vpf::CCache>(20);
    vc::CRefPtr<vpf::CLibrary> library(new vpf::CLibrary(plat::text::FromUtf8(vpftest::DncCopy().string()),
                                                         L"coa17d", pvc::CGeoRect::WholeWorld(), cache));
    const vpf::CDisplaySettings settings;
    std::map<std::string, int> withRows, withDefaults, untested;
    std::map<std::string, std::map<unsigned, int>> buoySymbols;
    std::map<std::string, std::map<bool, int>> nameLabels;   // by code and name: with a name label or not
    for (const wchar_t* name : {L"cul", L"ecr", L"hyd", L"iwy", L"lcr", L"lim", L"nav", L"obs", L"por"}) {
        vc::CRefPtr<vpf::CCoverage> coverage(new vpf::CCoverage(library.get(), name, cache));
        vpf::CCoverage::CFolderIterator folders(coverage.get(), pvc::CGeoRect::WholeWorld());
        while (folders.Next()) {
            vpf::CPrimitivesFolder::CFeatureIterator features(
                folders.Current(), pvc::CGeoRect::WholeWorld(),
                vpf::FeatureTypeSet().set(vpf::FT_Node).set(vpf::FT_Edge).set(vpf::FT_Face));
            while (features.Next()) {
                const vpf::CFeature& feature = *features.Current();
                const std::string code = plat::text::ToUtf8(feature.FeatureCode());
                bool hasRows = false, isDefault = false;
                if (feature.GetType() == vpf::FT_Node) {
                    vpf::CSymbology::SPointSymbols r;
                    dnc.GetPointSymbols(r, feature, settings);
                    hasRows = dnc.PointEntries().count(code) > 0;
                    isDefault = !r.points.Empty() && r.points[0] == &dnc.DefaultPoint().point;
                    if (code == "BC020" || code == "BC010") {
                        for (const auto* point : r.points)
                            ++buoySymbols[code][SymbolNumber(scoped, point->symbol)];
                        std::wstring name = feature.AttributeRow().ReadText("nam");
                        while (!name.empty() && name.back() == L' ')
                            name.pop_back();
                        bool named = false;
                        for (size_t n = 0; n < r.labels.Size(); ++n)
                            for (const std::string& attribute : r.labels[n]->attributes)
                                named = named || attribute == "nam";
                        ++nameLabels[code + (name == L"UNK" ? " UNK" : " named")][named];
                    }
                } else if (feature.GetType() == vpf::FT_Edge) {
                    vpf::CSymbology::SLineSymbols r;
                    dnc.GetLineSymbols(r, feature, settings);
                    hasRows = dnc.LineEntries().count(code) > 0;
                    isDefault = !r.lines.Empty() && r.lines[0] == &dnc.DefaultLine().line;
                } else {
                    vpf::CSymbology::SAreaSymbols r;
                    dnc.GetAreaSymbols(r, feature, settings);
                    hasRows = dnc.AreaEntries().count(code) > 0;
                    isDefault = r.areas.Empty() && !r.lines.Empty() && r.lines[0] == &dnc.DefaultArea().line;
                }
                const std::string key = code + "/" + std::to_string(feature.GetType());
                if (!hasRows) {
                    // Light sectors have no rows and are outlined in their light's colour.
                    EXPECT_EQ(isDefault, code != "BC060") << key;
                    ++(isDefault ? withDefaults : withRows)[key];
                } else if (isDefault) {
                    ++untested[key];
                } else {
                    ++withRows[key];
                }
            }
        }
    }
    EXPECT_EQ(withRows["BE020/0"], 2817);
    EXPECT_GT(withRows["BA010/2"], 0);
    EXPECT_GT(withRows["BE010/3"], 0);
    EXPECT_GT(withRows["BC020/0"], 0);
    EXPECT_GT(withRows["BH140/2"], 0);
    // Every feature class of the sample has a symbol of its own: none is
    // drawn with the default (the magenta ring with a cross, or the thin
    // black line and outline). The classes that once were, with their
    // counts, now take their rows.
    EXPECT_EQ(withDefaults, (std::map<std::string, int>{}));
    const std::map<std::string, int> givenRows = {
        {"FC041/0", 8},   {"AQ010/2", 3},   {"AT005/2", 6},   {"AQ113/2", 3},   {"BA020/2", 51},  {"BB040/2", 25},
        {"BB140/2", 22},  {"BB230/2", 80},  {"BC100/2", 35},  {"BH210/2", 82},  {"DB090/2", 5},   {"AL020/3", 14},
        {"BA020/3", 48},  {"BD000/3", 45},  {"BD100/3", 22},  {"BD120/3", 11},  {"BH080/3", 39},  {"BH095/3", 9},
        {"GB005/3", 1},
    };
    for (const auto& [key, count] : givenRows)
        EXPECT_EQ(withRows[key], count) << key;
    // Hazard areas are outlined with the dotted danger line and marked
    // with the danger they hold.
    for (const auto& [code, symbol] : std::vector<std::pair<std::string, unsigned>>{
             {"BD000", 2022}, {"BD100", 2023}, {"BD120", 2021}}) {
        const auto& area = dnc.AreaEntries().at(code).at(0);
        EXPECT_EQ(SymbolNumber(scoped, area.point.symbol), symbol) << code;
        EXPECT_EQ(area.line.line, scoped.PresentationLibrary()->Data().lines.at(3130).get()) << code;
    }
    // Buoys and beacons in the colours their colour code category gives
    // (counts read from the sample's buoy table with an independent table
    // parser: 158 red, 150 green, 26 yellow, 12 red and white, 12 white and
    // orange, 5 green-red-green, 1 red-green-red, 1 unknown); the flares of
    // the 280 lit buoys (500 to 503), none on the 85 unlit ones.
    EXPECT_EQ(buoySymbols["BC020"], (std::map<unsigned, int>{{2002, 158}, {2005, 150}, {2006, 26}, {2007, 12},
                                                              {2008, 12}, {2009, 1}, {2010, 5}, {2011, 1},
                                                              {501, 130}, {502, 122}, {503, 28}}));
    EXPECT_EQ(buoySymbols["BC010"], (std::map<unsigned, int>{{2001, 27}, {2012, 5}, {2013, 5}, {2014, 3}}));
    // A mark whose name is "UNK" (unknown) shows no name; the others do.
    EXPECT_EQ(nameLabels["BC010 UNK"], (std::map<bool, int>{{false, 10}}));
    EXPECT_EQ(nameLabels["BC020 UNK"].count(true), 0u);
    EXPECT_EQ(nameLabels["BC010 named"].count(false), 0u);
    EXPECT_EQ(nameLabels["BC020 named"].count(false), 0u);
    EXPECT_GT(nameLabels["BC010 named"][true], 0);
    EXPECT_EQ(withRows["BC060/3"], 9);
    EXPECT_EQ(withRows["BD180/0"], 220);
    EXPECT_EQ(withRows["BD000/0"], 391);
    EXPECT_EQ(withRows["BD130/0"], 15);
    EXPECT_EQ(withRows["BD100/0"], 56);
    // Only depth areas have tested rows that may all fail (a cvl of 99999).
    for (const auto& [key, count] : untested)
        EXPECT_EQ(key.substr(0, 5), "BE010") << key << " " << count;
}

// Every symbol of the built-in set draws in the colours it asks for: each
// colour index it uses (lines, fills, edges, pattern cells) lies inside its
// own colour table, so none reads as the black past the table.
TEST(BuiltInSymbolSet, EverySymbolUsesOnlyColourIndexesInsideItsColourTable)
{
    size_t symbols = 0;
    for (const auto& [name, bytes] : BuiltInEntries()) {
        if (!IsSymbolName(name))
            continue;
        ++symbols;
        vpf::CCgmBaseFile file;
        file.Parse(bytes.data(), bytes.size(), name);
        const vpf::CCgmSymbol symbol(file);
        EXPECT_EQ(symbol.ColourProblem(), L"") << plat::text::ToUtf8(name);
    }
    EXPECT_GT(symbols, 50u);
}

// Collects the process-wide technical log while it lives.
class CTechnicalLog : public qvx::CLogger::CDestination {
public:
    CTechnicalLog() { qvx::CLogger::SetGlobalDestination(2, this); }
    ~CTechnicalLog() override { qvx::CLogger::RemoveGlobalDestination(2); }
    void Write(const std::wstring& text) override { lines.push_back(text); }
    std::vector<std::wstring> lines;
};

TEST(BuiltInSymbolSet, ASymbolWithAColourIndexPastItsTableIsNamedOnce)
{
    CTemporaryParent parent;
    // The buoy symbol 2017 with a table of four entries that draws its
    // outline in index 21 and fills with index 3.
    cgmtest::CCgmWriter w = cgmtest::SymbolFrame("2017", 4, 0.01, {-500, -500}, {500, 500});
    w.ColourTable(0, {0xFFFFFFFFu, 0xFF111111u, 0xFF222222u, 0xFF333333u})
        .InteriorStyle(1)
        .FillColour(3)
        .Polygon({{-100, -100}, {100, -100}, {0, 100}})
        .LineColour(21)
        .Polyline({{-200, 0}, {200, 0}})
        .LineColour(22)
        .Polyline({{0, -200}, {0, 200}});
    w.EndPicture().EndMetafile();
    auto entries = BuiltInEntries();
    entries[L"2017.cgm"] = w.Bytes();
    const std::vector<uint8_t> archive = Zip(entries);

    CTechnicalLog log;
    const vpf::CScopedSymbologyFolder scoped(vpf::SSymbolSetArchive{archive.data(), archive.size()});
    const auto& symbol = scoped.PresentationLibrary()->Data().symbols.at(2017);
    EXPECT_EQ(symbol->ColourProblem(), L"colour index 21 lies past its colour table of 4 entries and is drawn black");
    EXPECT_EQ(log.lines, (std::vector<std::wstring>{L"CGM symbol " + scoped.Folder() +
                                                     L"2017.cgm: colour index 21 lies past its colour table of 4 "
                                                     L"entries and is drawn black"}));
}

} // namespace scopedsymbology_test
