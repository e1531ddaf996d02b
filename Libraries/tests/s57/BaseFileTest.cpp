/*
 * Loads S-57 base files from disk or from memory images and checks what CBaseFile makes of them
 * when their records are counted, ordered, changed and written back. Small bases are put together
 * record by record with Feature and Add; the large-file tests use ImageRecords to find the offsets
 * at which they damage copies of a real cell. The mode given to a write decides the order: 0 keeps
 * that of the file, 1 orders the records, 2 also sorts them and their attribute pairs. Tests that
 * call SetAreaBuildThreads change a setting shared with later tests and end by setting it to 0.
 */
#include <s57/records/BaseFile.h>
#include <s57/records/BaseFileHelper.h>
#include <s57/records/ByteSink.h>
#include <s57/records/DataDescriptiveRecord.h>
#include <s57/model/Vector_Areas.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/Logger.h>

#include <gdal.h>
#include <ogr_api.h>

#include <qvtest/s57/RecordingLogger.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>

#include "S57TestSupport.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

using CLinesLogger = s57test::CRecordingLogger;

using s57test::ReadBytes;
// Collects the base cells below the shared data directory; S-57 update files end in .001 and up
// and are passed over. Directory iteration has no fixed order, so the paths are sorted to make
// runs comparable.
std::vector<fs::path> SampleCells()
{
    std::vector<fs::path> cells;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(QV_SHARED_DATA) / "s57"))
        if (e.is_regular_file() && e.path().extension() == ".000")
            cells.push_back(e.path());
    std::sort(cells.begin(), cells.end());
    return cells;
}

using s57test::WriteBase;
std::array<uint32_t, 8> StoredDssi(const s57::CBaseFile& base)
{
    // The eight record counts are subfields 3 to 10 of DSSI, behind the structure code and the two
    // lexical levels. Without a DSSI the loop does not run and all counts stay 0.
    std::array<uint32_t, 8> c{};
    const s57::CFileField* dssi = base.GetDsgi().FindField("DSSI");
    for (uint32_t i = 0; dssi && i < 8; ++i)
        c[i] = dssi->GetDword(0, 3 + i);
    return c;
}

TEST(BaseFile, SampleCellsLoadCountAndWriteBackInMode0)
{
    const auto cells = SampleCells();
    // A fixed number of samples makes a missing or incomplete data directory fail here; otherwise
    // the loop could pass without checking a cell.
    ASSERT_EQ(cells.size(), 20u);
    for (const fs::path& cell : cells) {
        SCOPED_TRACE(cell.string());
        const Bytes image = ReadBytes(cell);
        s57::CBaseFile base(cell.wstring(), true);
        EXPECT_EQ(base.CountRecords(), StoredDssi(base)) << "counts equal the stored DSSI";
        const Bytes written = WriteBase(base, 0);
        // These two write their data set records with directory sizes 5 and 5.
        if (cell.filename() != "AA3MSPAN.000" && cell.filename() != "AA500012.000") {
            EXPECT_TRUE(written == image) << "mode 0 gives the input file";
            continue;
        }
        // These cells cannot be compared with their input byte for byte, so the rewritten image is
        // loaded again: it must hold as many records, and writing it a second time must change
        // nothing.
        s57::CBaseFile again(written.data(), written.size(), true);
        ASSERT_EQ(again.GetFeatures().size(), base.GetFeatures().size());
        ASSERT_EQ(again.GetVectors().size(), base.GetVectors().size());
        EXPECT_EQ(WriteBase(again, 0), written) << "the rewritten file is stable";
        EXPECT_EQ(again.GetDataSetName(), base.GetDataSetName());
    }
}

TEST(BaseFile, DataSetValuesOfUS5HA24M)
{
    const fs::path dir = fs::path(QV_SHARED_DATA) / "s57/noaa_US5HA24M/US5HA24M";
    s57::CBaseFile base((dir / "US5HA24M.000").wstring(), true);
    // ogrinfo -ro -q US5HA24M.000 DSID
    EXPECT_EQ(base.CountRecords(), (std::array<uint32_t, 8>{8, 0, 630, 8, 154, 370, 436, 0}));
    EXPECT_EQ(base.GetEditionNumber(), 8u);
    EXPECT_EQ(base.GetUpdateNumber(), 0u);
    EXPECT_EQ(base.GetCompilationScale(), 15000u);
    EXPECT_EQ(base.GetDataSetName(), "US5HA24M.000");
    EXPECT_EQ(base.GetDsgi().GetAgency(), 550);
    EXPECT_EQ(base.GetDsgi().GetProductSpecification(), 1);
    // The issue date is stored as a day only; reading it gives 12:00 UTC of that day, so a
    // comparison with midnight would fail.
    EXPECT_EQ(base.GetIssueDate().Value(),
              pvc::CDateTime::FromLocalFields(2017, 8, 29, 12, 0, 0, 0, pvc::CTimeZone::Utc(), 2).Value());
    std::set<std::wstring> names;
    base.GetAuxiliaryFileNames(names);
    EXPECT_EQ(names, (std::set<std::wstring>{L"US5HA24A.TXT", L"US5HA24B.TXT", L"US5HA24C.TXT", L"US5HA24D.TXT"}));

    s57::CBaseFile md((fs::path(QV_SHARED_DATA) / "s57/noaa_US4MD81M/US4MD81M/US4MD81M.000").wstring(), true);
    // The set still holds the four names of the first cell. That it then equals the six of this
    // one shows that the call replaces the content and does not add to it.
    md.GetAuxiliaryFileNames(names);
    EXPECT_EQ(names, (std::set<std::wstring>{L"US4MD81A.TXT", L"US4MD81B.TXT", L"US4MD81C.TXT", L"US4MD81D.TXT",
                                             L"US4MD81E.TXT", L"US4MD81F.TXT"}));

    // The setters change the fields of the data set records themselves, which the checks below
    // read directly: the date as eight digits in DSID, the comment in DSPM.
    base.SetUpdateNumber(3);
    base.SetIssueDate(pvc::CDateTime::FromLocalFields(2025, 9, 23, 0, 0, 0, 0, pvc::CTimeZone::Utc(), 2));
    base.SetComment("changed");
    EXPECT_EQ(base.GetUpdateNumber(), 3u);
    EXPECT_EQ(base.GetDsgi().FindField("DSID")->GetString(0, 8), "20250923");
    EXPECT_EQ(base.GetDsgr().FindField("DSPM")->GetString(0, 12), "changed");
}

// Per-layer feature counts as GDAL's S-57 driver reads a file.
std::map<std::string, int> GdalLayerCounts(const std::string& path, bool primitives)
{
    // The initialiser of a static local runs once, on the first call, so the drivers are
    // registered once however many files are counted.
    static bool registered = (GDALAllRegister(), true);
    (void)registered;
    // The list ends at its first null pointer, so without primitives only the first option is
    // seen. UPDATES=IGNORE keeps GDAL from applying update files that lie beside a cell, which
    // would change its counts.
    const char* options[] = {"UPDATES=IGNORE", primitives ? "RETURN_PRIMITIVES=ON" : nullptr, nullptr};
    const char* drivers[] = {"S57", nullptr};
    std::map<std::string, int> counts;
    GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, options, nullptr);
    if (!ds)
        return counts;
    for (int l = 0; l < GDALDatasetGetLayerCount(ds); ++l) {
        OGRLayerH layer = GDALDatasetGetLayer(ds, l);
        // TRUE makes GDAL count the features even where the driver has no cheap answer; otherwise
        // the call may return -1.
        counts[OGR_L_GetName(layer)] = static_cast<int>(OGR_L_GetFeatureCount(layer, TRUE));
    }
    GDALClose(ds);
    return counts;
}

TEST(BaseFile, Mode1OrdersRecordsAndGdalReadsTheSameFeatures)
{
    const fs::path cell = fs::path(QV_SHARED_DATA) / "s57/noaa_US5HA24M/US5HA24M/US5HA24M.000";
    s57::CBaseFile base(cell.wstring(), true);
    // Writing in mode 1 reorders the lists held by the base itself, which is why the order is
    // checked on base below and not on a reloaded file.
    const Bytes written = WriteBase(base, 1);
    // Vectors: sounding nodes, other isolated nodes, connected nodes, edges.
    int last = -1;
    for (const auto& r : base.GetVectors()) {
        s57::SRecordName n;
        ASSERT_TRUE(s57::GetRecordName(*r, n));
        // Record names 110, 120 and 130 are isolated nodes, connected nodes and edges; an SG3D
        // field marks an isolated node as soundings. The groups 0 to 3 may repeat but never fall
        // back, and any other record would get 4.
        const int group = n.rcnm == 110 ? (r->FindField("SG3D") ? 0 : 1) : n.rcnm == 120 ? 2 : n.rcnm == 130 ? 3 : 4;
        EXPECT_GE(group, last);
        last = group;
    }
    // Every feature comes after the features its FFPT points to.
    std::map<std::array<uint32_t, 3>, size_t> position;
    // Maps each feature's identifier (agency, number, subdivision) to its place in the written
    // order, so that the pointers, which carry the same three values, can be looked up.
    for (size_t i = 0; i < base.GetFeatures().size(); ++i)
        if (const s57::CFileField* foid = base.GetFeatures()[i]->FindField("FOID"))
            position[{foid->GetWord(0, 0), foid->GetDword(0, 1), foid->GetWord(0, 2)}] = i;
    size_t pointers = 0;
    for (size_t i = 0; i < base.GetFeatures().size(); ++i)
        if (const s57::CFileField* ffpt = base.GetFeatures()[i]->FindField("FFPT"))
            for (uint32_t g = 0; g < ffpt->GetGroupCount(); ++g) {
                auto it = position.find({ffpt->GetWord(g, 0), ffpt->GetDword(g, 1), ffpt->GetWord(g, 2)});
                // A pointer may name a feature that is not in this cell; it says nothing about the
                // order and is not counted.
                if (it != position.end()) {
                    EXPECT_LT(it->second, i);
                    ++pointers;
                }
            }
    // Without this a cell with no resolvable pointer would pass the loop above untested.
    EXPECT_GT(pointers, 0u) << "C_AGGR and C_ASSO point to their members";

    // The process id keeps test processes running side by side out of each other's directory,
    // while the file keeps its cell name.
    const fs::path out = fs::temp_directory_path() / ("qv_s57_mode1_" + std::to_string(::getpid())) / "US5HA24M.000";
    fs::create_directories(out.parent_path());
    // The stream is a temporary and is closed at the end of this statement, so the bytes are on
    // disk before GDAL opens the file.
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
    const auto original = GdalLayerCounts(cell.string(), false);
    // GdalLayerCounts returns an empty map when the file cannot be opened. at() then throws, so
    // two failed opens cannot pass as equal counts.
    EXPECT_EQ(original.at("SOUNDG"), 3);
    EXPECT_EQ(GdalLayerCounts(out.string(), false), original);
    EXPECT_EQ(GdalLayerCounts(out.string(), true), GdalLayerCounts(cell.string(), true));
    fs::remove_all(out.parent_path());
}

// A small base file built through the record classes.
std::unique_ptr<s57::CFileRecord> Feature(s57::CBaseFile& base, uint32_t rcid, uint16_t objl, s57::SFoid foid,
                                          std::vector<s57::SFoid> pointers = {})
{
    auto r = base.NewRecord();
    auto frid = std::make_unique<s57::CBaseFile::CFRID>();
    // 100 is the record name of a feature. FRID is added first because it is the field by which
    // AddRecord takes the record for a feature.
    frid->SetByte(0, 0, 100);
    frid->SetRecordId(rcid);
    frid->SetObjectLabel(objl);
    r->AddField(std::move(frid));
    auto f = std::make_unique<s57::CBaseFile::CFOID>();
    f->SetFoid(foid);
    r->AddField(std::move(f));
    // A feature without pointers gets no FFPT field at all, rather than an empty one.
    if (!pointers.empty()) {
        auto ffpt = std::make_unique<s57::CBaseFile::CFFPT>();
        // Each pointer becomes one group of the repeating field, with agency, number and
        // subdivision in subfields 0 to 2.
        for (size_t i = 0; i < pointers.size(); ++i) {
            ffpt->SetWord(uint32_t(i), 0, pointers[i].agen);
            ffpt->SetDword(uint32_t(i), 1, pointers[i].fidn);
            ffpt->SetWord(uint32_t(i), 2, pointers[i].fids);
        }
        r->AddField(std::move(ffpt));
    }
    return r;
}

void Add(s57::CBaseFile& base, std::unique_ptr<s57::CFileRecord> r)
{
    // AddRecord takes the pointer by reference and empties it on success. A failed ASSERT here
    // leaves only this helper; the calling test goes on.
    ASSERT_TRUE(base.AddRecord(r));
}

// Lists the record identifiers (subfield 1 of FRID) in the base's present order, which shows what
// OrderFeatures or a write has done.
std::vector<uint32_t> FeatureOrder(const s57::CBaseFile& base)
{
    std::vector<uint32_t> ids;
    for (const auto& r : base.GetFeatures())
        ids.push_back(r->FindField("FRID")->GetDword(0, 1));
    return ids;
}

TEST(BaseFile, FeatureOrderByPointerDepth)
{
    CLinesLogger log;
    {
        // A and B point at each other; C points at FOIDs nobody has; D points at nothing.
        s57::CBaseFile base(true);
        Add(base, Feature(base, 1, 75, {550, 1, 1}, {{550, 2, 1}}));
        Add(base, Feature(base, 2, 75, {550, 2, 1}, {{550, 1, 1}}));
        Add(base, Feature(base, 3, 75, {550, 3, 1}, {{9, 9, 9}}));
        Add(base, Feature(base, 4, 75, {550, 4, 1}));
        base.OrderFeatures(log, 1);
        // D has no pointers and comes first. C follows, although it was added earlier and its
        // pointer leads nowhere. A and B keep the order in which they were added, and each of them
        // reports the cycle once.
        EXPECT_EQ(FeatureOrder(base), (std::vector<uint32_t>{4, 3, 1, 2}));
        EXPECT_EQ(log.lines, (std::vector<std::wstring>{L"4:Circular slave relationship for 550 0000000001 00001 ignored",
                                                        L"4:Circular slave relationship for 550 0000000002 00001 ignored"}));
    }
    // The logger is shared by the blocks below, and the cycle's two lines would otherwise spoil
    // their checks for an empty log.
    log.lines.clear();
    {
        // A diamond: E points at F and G, both point at H. H is reached twice
        // from E, which is no cycle: nothing is reported and E comes last.
        s57::CBaseFile base(true);
        Add(base, Feature(base, 5, 75, {1, 5, 1}, {{1, 6, 1}, {1, 7, 1}}));
        Add(base, Feature(base, 6, 75, {1, 6, 1}, {{1, 8, 1}}));
        // G points at F as well, so the longest way down counts: H has depth 0, F 1, G 2 and E 3,
        // which gives 8, 6, 7, 5.
        Add(base, Feature(base, 7, 75, {1, 7, 1}, {{1, 8, 1}, {1, 6, 1}}));
        Add(base, Feature(base, 8, 75, {1, 8, 1}));
        base.OrderFeatures(log, 1);
        EXPECT_EQ(FeatureOrder(base), (std::vector<uint32_t>{8, 6, 7, 5}));
        EXPECT_TRUE(log.lines.empty());
    }
    {
        // Two features share a FOID: a pointer to it leads to the later one
        // in the list (Y, which points further), not to X.
        s57::CBaseFile base(true);
        Add(base, Feature(base, 9, 75, {2, 1, 1}));
        Add(base, Feature(base, 12, 75, {2, 4, 1}, {{2, 1, 1}}));
        Add(base, Feature(base, 10, 75, {2, 1, 1}, {{2, 3, 1}}));
        Add(base, Feature(base, 11, 75, {2, 3, 1}));
        base.OrderFeatures(log, 1);
        // Depths are 0 for records 9 and 11, 1 for record 10 and 2 for record 12. Had the pointer
        // led to record 9 instead, 12 would have depth 1 like 10 and, being added earlier, would
        // stand before it.
        EXPECT_EQ(FeatureOrder(base), (std::vector<uint32_t>{9, 11, 10, 12}));
        EXPECT_TRUE(log.lines.empty());
    }
}

TEST(BaseFile, RecordsAddedFoundCountedAndNumbered)
{
    s57::CBaseFile base(true);
    EXPECT_EQ(base.GetHighestRecordId(), 2u) << "DSGI 1 and DSGR 2";
    EXPECT_EQ(base.GetCompilationScale(), 10000u) << "no DSPM";
    EXPECT_EQ(base.GetEditionNumber(), 0u) << "no DSID";
    // 17018 is the inland catalogue's "m_nsys".
    auto feature = Feature(base, 7, 17018, {1, 1, 1});
    auto vector = base.NewRecord();
    // A vector record is known by its VRID field; here it gets record name 130 (edge) and
    // identifier 9.
    auto vrid = std::make_unique<s57::CBaseFile::CVRID>();
    vrid->SetByte(0, 0, 130);
    vrid->SetDword(0, 1, 9);
    vector->AddField(std::move(vrid));
    std::unique_ptr<s57::CFileRecord> bare = base.NewRecord();
    std::unique_ptr<s57::CFileRecord> v = std::move(vector);
    EXPECT_TRUE(base.AddRecord(feature));
    // On success the base owns the record and the caller's pointer is null. A refused record is
    // left with the caller, as the checks on bare show.
    EXPECT_EQ(feature, nullptr);
    EXPECT_TRUE(base.AddRecord(v));
    EXPECT_FALSE(base.AddRecord(bare)) << "neither VRID nor FRID";
    EXPECT_NE(bare, nullptr) << "stays the caller's";
    EXPECT_EQ(base.GetFeatures().size(), 1u);
    EXPECT_EQ(base.GetVectors().size(), 1u);
    EXPECT_NE(base.FindRecord({130, 9}), nullptr);
    // The record name is part of the key: identifier 9 exists as an edge, but not as a connected
    // node.
    EXPECT_EQ(base.FindRecord({120, 9}), nullptr);
    EXPECT_EQ(base.FindRecord({150, 9}), nullptr);
    EXPECT_EQ(base.FindRecord({100, 7}), base.GetFeatures()[0].get());

    Add(base, Feature(base, 8, 0, {1, 3, 1}));
    Add(base, Feature(base, 9, 65000, {1, 4, 1}));
    EXPECT_EQ(base.CountRecords(), (std::array<uint32_t, 8>{1, 0, 2, 0, 0, 0, 1, 0}))
        << "m_nsys meta; 0 and an unknown class geo";

    EXPECT_TRUE(base.RemoveRecord(base.FindRecord({130, 9})));
    // The record was refused above, so the base does not hold it; RemoveRecord answers false for a
    // record it cannot find.
    EXPECT_FALSE(base.RemoveRecord(bare.get()));

    // Identifiers continue after the highest loaded one.
    s57::CBaseFile cell((fs::path(QV_SHARED_DATA) / "s57/iho_s58/AA500010/ENC_ROOT/AA500010.000").wstring(), true);
    // This has to be read before the first NewRecord, because each call uses up a number even if
    // its record is never added: the two temporaries below get highest + 1 and highest + 2.
    const uint16_t highest = cell.GetHighestRecordId();
    EXPECT_EQ(cell.NewRecord()->FindField("0001")->GetWord(0, 0), highest + 1);
    EXPECT_EQ(cell.NewRecord()->FindField("0001")->GetWord(0, 0), highest + 2);
}

TEST(BaseFile, EditionNumberRule)
{
    // The whole text has to be a number: a leading or trailing blank or a stray letter gives 0, so
    // 0 may also mean unreadable. A 0x prefix is read as hexadecimal, 0x1A being 16 + 10 = 26.
    struct Row {
        const char* text;
        uint32_t value;
    } rows[] = {{"", 0}, {"0", 0}, {"000", 0}, {"007", 7}, {"0x1A", 26}, {"12 ", 0}, {"1a", 0}, {"31", 31}, {" 5", 0}};
    for (const Row& r : rows)
        EXPECT_EQ(s57::ParseBaseFileNumber(r.text), r.value) << r.text;
}

TEST(BaseFile, LoadFailuresAndSpecialImages)
{
    // The data descriptive record on its own is a file without data records. It loads, and the
    // base still has its two data set records, numbered 1 and 2.
    const Bytes ddr(s57::CDataDescriptiveRecord::GetData(),
                    s57::CDataDescriptiveRecord::GetData() + s57::CDataDescriptiveRecord::GetLength());
    s57::CBaseFile empty(ddr.data(), ddr.size(), true);
    EXPECT_TRUE(empty.GetFeatures().empty());
    EXPECT_EQ(empty.GetDdrImage(), ddr);
    EXPECT_EQ(empty.GetDsgi().FindField("0001")->GetWord(0, 0), 1u);
    EXPECT_EQ(empty.GetDsgr().FindField("0001")->GetWord(0, 0), 2u);

    // A record whose level-one field is ATTF.
    s57::CFileRecord odd(std::make_unique<s57::CBaseFile::C0001>(uint16_t(3)), 1, 1);
    auto attf = std::make_unique<s57::CBaseFile::CATTF>();
    attf->SetWord(0, 0, 116);
    odd.AddField(std::move(attf));
    // An image has to begin with the data descriptive record, so that goes in before the odd
    // record.
    s57::CMemorySink sink;
    sink.Write(ddr.data(), ddr.size());
    odd.Write(sink);
    // The trail belongs to the thread and may hold entries left by earlier failures. Taking them
    // away first makes the size checked below that of this load alone.
    env::TakeContextTrail(env::ThreadContextTrail());
    try {
        s57::CBaseFile bad(sink.GetBytes().data(), sink.GetBytes().size(), true);
        FAIL() << "no exception";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Unexpected Level One Tag");
        EXPECT_EQ(e.GetDetail(), L"ATTF");
        EXPECT_EQ(e.GetSourceLine(), 1644);
        const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
        ASSERT_EQ(trail.size(), 2u);
    }

    // Two DSID records: the second replaces the first.
    const Bytes cell = ReadBytes(fs::path(QV_SHARED_DATA) / "s57/iho_s58/AA500010/ENC_ROOT/AA500010.000");
    // Loaded without the extra record, to have a feature count to compare with.
    s57::CBaseFile loaded(cell.data(), cell.size(), true);
    s57::CMemorySink two;
    two.Write(cell.data(), cell.size());
    auto dsgi = std::make_unique<s57::CBaseFile::CFileRecord_DSGI>(uint16_t(200));
    auto dsid = std::make_unique<s57::CBaseFile::CDSID>();
    dsid->SetString(0, 4, "SECOND.000");
    dsgi->AddField(std::move(dsid));
    dsgi->Write(two);
    s57::CBaseFile twice(two.GetBytes().data(), two.GetBytes().size(), true);
    EXPECT_EQ(twice.GetDataSetName(), "SECOND.000");
    // The second data set record replaces only its predecessor; the features read before it stay.
    EXPECT_EQ(twice.GetFeatures().size(), loaded.GetFeatures().size());

    try {
        s57::CBaseFile missing(L"/nonexistent/NO000000.000", true);
        FAIL() << "no exception";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Unable to open file");
    }
}

TEST(BaseFile, Mode2SortsRecordsAndAttributePairs)
{
    s57::CBaseFile base(true);
    base.GetDsgi().AddField(std::make_unique<s57::CBaseFile::CDSID>());
    // The counts are stored in DSSI on writing, so the field has to exist for the last check to
    // find them.
    base.GetDsgi().AddField(std::make_unique<s57::CBaseFile::CDSSI>());
    base.GetDsgr().AddField(std::make_unique<s57::CBaseFile::CDSPM>());
    auto f = Feature(base, 2, 75, {1, 2, 1});
    auto attf = std::make_unique<s57::CBaseFile::CATTF>();
    // The pairs are out of order, and 116 occurs twice to show that sorting by code keeps equal
    // codes in their old order: "a" stays before "second". The pair with an empty value is kept
    // too.
    attf->SetAttributes({{187, "b"}, {116, "a"}, {75, ""}, {116, "second"}});
    f->AddField(std::move(attf));
    Add(base, std::move(f));
    Add(base, Feature(base, 1, 75, {1, 1, 1}));
    const Bytes written = WriteBase(base, 2);
    EXPECT_EQ(FeatureOrder(base), (std::vector<uint32_t>{1, 2}));
    s57::AttributeList list;
    // Index 1 is the record with identifier 2 only because the write has already sorted the
    // features; the other one has no ATTF.
    static_cast<const s57::CBaseFile::CATTF*>(base.GetFeatures()[1]->FindField("ATTF"))->GetAttributes(list);
    EXPECT_EQ(list, (s57::AttributeList{{75, ""}, {116, "a"}, {116, "second"}, {187, "b"}}));
    s57::CBaseFile back(written.data(), written.size(), true);
    EXPECT_EQ(back.GetFeatures().size(), 2u);
    EXPECT_EQ(back.CountRecords(), (std::array<uint32_t, 8>{0, 0, 2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(StoredDssi(back), back.CountRecords()) << "written counts";
}

// Offsets in a base file's image of each data record, of its FRID field and
// of its VRID directory entry's field position (0 for a record without
// one), read from the leaders and directories.
struct SImageRecord {
    size_t offset;
    size_t frid;
    size_t vridPosition;
    // Width of a field position in this record's directory, needed to overwrite such an entry
    // completely.
    size_t positionDigits;
};
std::vector<SImageRecord> ImageRecords(const Bytes& image)
{
    // Reads a decimal number stored as ASCII digits. std::stoul throws on anything else, so the
    // image must be well formed.
    const auto number = [&](size_t at, size_t digits) {
        return size_t(std::stoul(std::string(image.begin() + long(at), image.begin() + long(at + digits))));
    };
    std::vector<SImageRecord> records;
    for (size_t offset = 0; offset < image.size();) {
        // In the 24-byte ISO 8211 leader, bytes 0 to 4 hold the record length, 12 to 16 the start
        // of the field area, and 20 and 21 the digits used for a field's length and position.
        const size_t length = number(offset, 5), base = number(offset + 12, 5);
        const size_t sizeOfLength = number(offset + 20, 1), sizeOfPosition = number(offset + 21, 1);
        SImageRecord r{offset, 0, 0, sizeOfPosition};
        // The directory follows the leader and ends with the field terminator 0x1e. An entry is a
        // four-character tag, a length and a position: with 5 and 5 digits, 4 + 5 + 5 = 14 bytes.
        for (size_t e = offset + 24; image[e] != 0x1e; e += 4 + sizeOfLength + sizeOfPosition) {
            const std::string tag(image.begin() + long(e), image.begin() + long(e + 4));
            if (tag == "FRID")
                r.frid = offset + base + number(e + 4 + sizeOfLength, sizeOfPosition);
            if (tag == "VRID")
                r.vridPosition = e + 4 + sizeOfLength;
        }
        // The record at offset 0 is the data descriptive record, which is not a data record.
        if (offset != 0)
            records.push_back(r);
        offset += length;
    }
    return records;
}

// A sink that takes every byte as it is written, giving no room to fill.
class CWriteThroughSink : public s57::CByteSink {
public:
    void Write(const void* data, size_t count) override
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + count);
    }
    Bytes bytes;
};

std::wstring LoadProblem(const Bytes& image)
{
    // Turns a load into one text, so that failures of different runs can be compared. Exceptions
    // of other types pass through and fail the test.
    try {
        s57::CBaseFile base(image.data(), image.size(), true);
    } catch (const env::CExceptionUser& e) {
        return e.GetProblem() + L" | " + e.GetDetail();
    }
    return L"loaded";
}

// Two features without pointers made to point at each other: a cycle of
// the order.
void PointAtEachOther(s57::CFileRecord& a, s57::CFileRecord& b)
{
    // Runs once in each direction; every pass copies the identifier of to into a new FFPT of from.
    for (auto [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        const s57::CFileField* foid = to->FindField("FOID");
        ASSERT_NE(foid, nullptr);
        // A second FFPT in the same record would not be a plain pointer. As a failed ASSERT only
        // leaves this helper, callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(from->FindField("FFPT"), nullptr);
        auto ffpt = std::make_unique<s57::CBaseFile::CFFPT>();
        ffpt->SetWord(0, 0, foid->GetWord(0, 0));
        ffpt->SetDword(0, 1, foid->GetDword(0, 1));
        ffpt->SetWord(0, 2, foid->GetWord(0, 2));
        from->AddField(std::move(ffpt));
    }
}

// A large file is read on several threads: the same records, and the first
// failure in file order, as on one.
TEST(BaseFile, LargeFileReadsAlikeOnOneThreadAndSeveral)
{
    const Bytes image = ReadBytes(fs::path(QV_SHARED_DATA) / "s57/noaa_US4MD81M/US4MD81M/US4MD81M.000");
    const std::vector<SImageRecord> records = ImageRecords(image);
    ASSERT_GT(records.size(), 20000u);
    // A feature record well inside the file whose FRID loses its terminator,
    // and the file cut short in a later record.
    size_t damaged = 0;
    // Takes the first feature record from a third of the way on. 0 can stand for "not found"
    // because the descriptive record lies at offset 0.
    for (size_t i = records.size() / 3; i < records.size() && !damaged; ++i)
        damaged = records[i].frid;
    ASSERT_NE(damaged, 0u);
    Bytes badField = image;
    // The seven subfields of FRID take 1 + 4 + 1 + 1 + 2 + 2 + 1 = 12 bytes, so byte 12 is its
    // terminator.
    badField[damaged + 12] = 0;
    // Ends 10 bytes into a record, inside its 24-byte leader. The cut lies behind the damaged
    // FRID, so both holds two failures whose order in the file is known.
    Bytes cut(image.begin(), image.begin() + long(records[records.size() * 2 / 3].offset + 10));
    Bytes both = cut;
    both[damaged + 12] = 0;
    // A last vector record whose VRID lies past the file's end is left out.
    size_t unnamed = records.size() / 2;
    while (unnamed + 1 < records.size() && !records[unnamed].vridPosition)
        ++unnamed;
    ASSERT_LT(unnamed + 1, records.size());
    // The image ends exactly where the next record would start, so the misplaced VRID is its only
    // fault.
    Bytes noVrid(image.begin(), image.begin() + long(records[unnamed + 1].offset));
    // All nines is the largest position the entry can hold, and it leaves the widths of the
    // directory unchanged.
    std::fill_n(noVrid.begin() + long(records[unnamed].vridPosition), records[unnamed].positionDigits, '9');

    // A vector record past the middle whose level one tag is unknown, and a
    // record before it whose leader is not a data record's.
    Bytes badTag = image;
    const SImageRecord& tagged = records[unnamed];
    // Goes back from the position digits over the length digits and the four characters of the
    // tag. With three length digits the tag begins 7 bytes before the position.
    const size_t tagAt = tagged.vridPosition - 4 - size_t(image[tagged.offset + 20] - '0');
    std::copy_n("ZZZZ", 4, badTag.begin() + long(tagAt));
    Bytes badLeader = image;
    // Byte 6 of a leader is its identifier, D for a data record.
    badLeader[records[records.size() / 4].offset + 6] = 'X';
    // A record whose leader gives a length shorter than a leader.
    Bytes shortLength = image;
    // A length of 10 cannot hold even the 24-byte leader.
    std::copy_n("00010", 5, shortLength.begin() + long(records[records.size() / 4].offset));
    Bytes leaderAndTag = badTag;
    leaderAndTag[records[records.size() / 4].offset + 6] = 'X';

    // Index 0 holds the results on one thread, index 1 those on four.
    std::vector<std::wstring> problems[2];
    std::set<std::wstring> auxiliary[2];
    Bytes written[2], writtenNoVrid[2];
    size_t features[2] = {}, vectors[2] = {}, vectorsNoVrid[2] = {};
    uint16_t highest[2] = {};
    for (int run = 0; run < 2; ++run) {
        s57::SetAreaBuildThreads(run == 0 ? 1 : 4);
        s57::CBaseFile base(image.data(), image.size(), true);
        written[run] = WriteBase(base, 0);
        base.GetAuxiliaryFileNames(auxiliary[run]);
        features[run] = base.GetFeatures().size();
        highest[run] = base.GetHighestRecordId();
        vectors[run] = base.GetVectors().size();
        EXPECT_EQ(LoadProblem(noVrid), L"loaded");
        s57::CBaseFile partial(noVrid.data(), noVrid.size(), true);
        writtenNoVrid[run] = WriteBase(partial, 0);
        vectorsNoVrid[run] = partial.GetVectors().size();
        // The order of this list fixes the indices 0 to 6 used on problems below.
        for (const Bytes* bad : {&badField, &cut, &both, &badTag, &badLeader, &leaderAndTag, &shortLength})
            problems[run].push_back(LoadProblem(*bad));
    }
    s57::SetAreaBuildThreads(0);
    EXPECT_TRUE(written[0] == image);
    EXPECT_TRUE(written[1] == image);
    EXPECT_EQ(features[1], features[0]);
    EXPECT_EQ(auxiliary[0].size(), 6u);
    EXPECT_EQ(auxiliary[1], auxiliary[0]);
    EXPECT_EQ(vectors[1], vectors[0]);
    EXPECT_EQ(highest[1], highest[0]);
    EXPECT_GT(vectorsNoVrid[0], 2048u);
    // The expected number is that of the vector records before the misplaced one; that record is
    // itself not counted.
    EXPECT_EQ(vectorsNoVrid[0], size_t(std::count_if(records.begin(), records.begin() + long(unnamed),
                                                      [](const SImageRecord& r) { return r.vridPosition != 0; })));
    EXPECT_EQ(vectorsNoVrid[1], vectorsNoVrid[0]);
    EXPECT_TRUE(writtenNoVrid[1] == writtenNoVrid[0]);
    EXPECT_EQ(problems[1], problems[0]);
    EXPECT_EQ(problems[0][0], L"Bad field terminator | nSpare(1) nNumSubFields(7)");
    EXPECT_EQ(problems[0][1], L"Unable to read memory image correctly | Failed to get record length");
    EXPECT_EQ(problems[0][2], problems[0][0]) << "the earlier failure in file order";
    EXPECT_EQ(problems[0][3], L"Unexpected Level One Tag | ZZZZ");
    EXPECT_EQ(problems[0][4], problems[0][1]);
    EXPECT_EQ(problems[0][5], problems[0][1]) << "the leader comes before the tag";
    EXPECT_EQ(problems[0][6], problems[0][1]);

    // Ordered and written into the memory sink, which makes its room first,
    // or through a sink that takes the bytes as they come: the same bytes.
    s57::SetAreaBuildThreads(4);
    s57::CBaseFile ordered(image.data(), image.size(), true);
    const Bytes inRoom = WriteBase(ordered, 1);
    s57::SetAreaBuildThreads(0);
    CWriteThroughSink through;
    CLinesLogger log;
    // The base was already ordered by the write above, so equal bytes also show that ordering it a
    // second time moves nothing.
    ordered.Write(through, 1, log);
    EXPECT_EQ(inRoom.size(), image.size());
    EXPECT_TRUE(through.bytes == inRoom);

    // Ordered (and in mode 2 sorted) on one thread and on several: the same
    // bytes and messages. Two features made to point at each other are a
    // cycle the order reports.
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        Bytes bytes[2];
        std::vector<std::wstring> lines[2];
        for (int run = 0; run < 2; ++run) {
            s57::SetAreaBuildThreads(run == 0 ? 1 : 4);
            s57::CBaseFile base(image.data(), image.size(), true);
            // The features are taken by their place after loading, before the write below reorders
            // the list.
            ASSERT_NO_FATAL_FAILURE(PointAtEachOther(*base.GetFeatures()[10], *base.GetFeatures()[20]));
            CLinesLogger order;
            s57::CMemorySink sink;
            base.Write(sink, mode, order);
            bytes[run] = sink.GetBytes();
            lines[run] = order.lines;
        }
        s57::SetAreaBuildThreads(0);
        // The two added FFPT fields make the output longer than the input.
        EXPECT_GT(bytes[0].size(), image.size());
        EXPECT_TRUE(bytes[1] == bytes[0]);
        ASSERT_EQ(lines[0].size(), 2u);
        // rfind with position 0 tests only for the prefix, which leaves the identifiers of the two
        // features open.
        EXPECT_EQ(lines[0][0].rfind(L"4:Circular slave relationship for ", 0), 0u) << lines[0][0];
        EXPECT_EQ(lines[1], lines[0]);
    }
}

// A large file's room refused by the sink while the records are ordered
// and written on several threads: the sink's failure comes back, as on one
// thread, and the messages of the order are logged before it.
TEST(BaseFile, LargeFileWriteGivesBackTheSinksFailure)
{
    // Append fails at the first request for room, and Write reports a test failure if it is
    // reached at all. The exception is a plain std::runtime_error, so the test sees whether it
    // arrives unchanged.
    class CRefusingSink : public s57::CByteSink {
    public:
        void Write(const void*, size_t) override { ADD_FAILURE() << "nothing is written without room"; }
        uint8_t* Append(size_t) override { throw std::runtime_error("no room"); }
    };
    const Bytes image = ReadBytes(fs::path(QV_SHARED_DATA) / "s57/noaa_US4MD81M/US4MD81M/US4MD81M.000");
    for (const int mode : {0, 1, 2}) {
        for (const unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(std::to_string(mode) + " on " + std::to_string(threads));
            s57::SetAreaBuildThreads(threads);
            s57::CBaseFile base(image.data(), image.size(), true);
            ASSERT_NO_FATAL_FAILURE(PointAtEachOther(*base.GetFeatures()[10], *base.GetFeatures()[20]));
            CRefusingSink sink;
            CLinesLogger log;
            // Stays empty if the write does not throw, and the comparison below then fails.
            std::string what;
            try {
                base.Write(sink, mode, log);
            } catch (const std::runtime_error& e) {
                what = e.what();
            }
            EXPECT_EQ(what, "no room");
            // Mode 0 keeps the file's order, never follows the pointers and so has no cycle to
            // report. In the other modes both lines must be in the log although the write failed.
            EXPECT_EQ(log.lines.size(), mode == 0 ? 0u : 2u) << "the cycle, met from both of its features";
        }
    }
    s57::SetAreaBuildThreads(0);
}

} // namespace
