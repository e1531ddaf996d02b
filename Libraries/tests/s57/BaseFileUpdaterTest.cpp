/*
 * Applies S-57 update files to a base held in memory and checks the merged result, the counters
 * and the log. The first tests take real cells, write the merged base back to bytes and, for two
 * of the cells, compare what GDAL reads from them with GDAL's own application of the same updates.
 * The later ones build a base at edition 3, update 4, field by field and send it update files made
 * in memory. An update changes the base in place and its number must be one above the base's, so
 * updates run in ascending order and independent cases start from a new base.
 */
#include <s57/records/BaseFileUpdater.h>
#include <s57/records/BaseFileHelper.h>
#include <s57/records/ByteSink.h>
#include <s57/records/DataDescriptiveRecord.h>
#include <s57/model/Vector_Areas.h>

#include <env/Exception.h>
#include <qvx/Logger.h>

#include <gdal.h>
#include <ogr_api.h>
#include <cpl_conv.h>

#include <qvtest/s57/RecordingLogger.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>

#include "S57TestSupport.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

using CUpdateLog = s57test::CRecordingLogger;

using s57test::ReadBytes;
// Counters of one run, copied out because the updater that holds them ends with ApplyFile.
struct SApplied {
    // Leaves out the DSID record: an update of one DSID and one feature gives 1.
    int32_t records;
    // A refused record counts here and in `records` too, so ten records with one failure give 10
    // and 1.
    int32_t invalid;
};

// Uses a new updater for each file, so the counters start again while the base and the log carry
// over to the next call. An exception from Apply passes through to the caller, which the AA500010
// case relies on.
SApplied ApplyFile(s57::CBaseFile& base, const fs::path& update, CUpdateLog& log)
{
    const Bytes bytes = ReadBytes(update);
    s57::CBaseFileUpdater updater(base, log, true, false);
    updater.Apply(bytes.data(), uint32_t(bytes.size()));
    return {updater.m_nUpdateRecords, updater.m_nInvalidUpdates};
}

using s57test::WriteBase;
// The process id in the directory name keeps test processes that run side by side from overwriting
// each other's files. The stream is a temporary and closes at the end of its statement, so the
// bytes are written out before GDAL opens the path. Callers remove the whole directory, and with
// it anything else written there.
fs::path WriteTemp(const Bytes& bytes, const std::string& name)
{
    const fs::path dir = fs::temp_directory_path() / ("qv_s57_upd_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p;
}

// Every feature of every layer as GDAL's S-57 driver reads it: layer name
// and FOID (or record id for primitives) to its attribute and geometry text.
std::map<std::string, std::string> GdalFeatures(const std::string& path, bool applyUpdates, bool primitives,
                                                std::map<std::string, int>* counts)
{
    // The static initialiser runs once per process, so repeated calls do not register the drivers
    // again. The comma expression only turns the void call into a value for the bool.
    static bool registered = (GDALAllRegister(), true);
    (void)registered;
    // GDAL takes the options and the driver names as lists ended by a null pointer. Naming S57
    // alone keeps other drivers from opening the file.
    const char* options[] = {applyUpdates ? "UPDATES=APPLY" : "UPDATES=IGNORE",
                             primitives ? "RETURN_PRIMITIVES=ON" : "RETURN_PRIMITIVES=OFF", nullptr};
    const char* drivers[] = {"S57", nullptr};
    std::map<std::string, std::string> out;
    GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, options, nullptr);
    // A dataset that does not open gives an empty map and leaves `counts` untouched, so a later
    // `counts.at("SOUNDG")` throws.
    if (!ds)
        return out;
    for (int l = 0; l < GDALDatasetGetLayerCount(ds); ++l) {
        OGRLayerH layer = GDALDatasetGetLayer(ds, l);
        const std::string lname = OGR_L_GetName(layer);
        if (counts)
            (*counts)[lname] = static_cast<int>(OGR_L_GetFeatureCount(layer, TRUE));
        // Starts at the first feature, wherever counting has left the layer's read position.
        OGR_L_ResetReading(layer);
        while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
            OGRFeatureDefnH defn = OGR_F_GetDefnRef(f);
            // The key grows by the identifying fields and the value by the compared ones. A second
            // feature with the same key would replace the first in `out`.
            std::string key = lname, value;
            for (int i = 0; i < OGR_F_GetFieldCount(f); ++i) {
                const std::string fname = OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, i));
                // The marker keeps an unset field distinct from one that holds an empty string.
                const std::string v = OGR_F_IsFieldSetAndNotNull(f, i) ? OGR_F_GetFieldAsString(f, i) : "<null>";
                if (fname == "FIDN" || fname == "FIDS" || fname == "AGEN" || fname == "RCID")
                    key += " " + v;
                // Record versions and record ids of the written file differ by design.
                if (fname != "RVER" && fname != "RCID")
                    value += fname + "=" + v + ";";
            }
            // The geometry belongs to the feature, so it is turned into text before the feature is
            // destroyed.
            if (OGRGeometryH g = OGR_F_GetGeometryRef(f)) {
                char* wkt = nullptr;
                OGR_G_ExportToWkt(g, &wkt);
                value += wkt ? wkt : "";
                // ExportToWkt allocates the text and leaves it to the caller to free with CPLFree.
                CPLFree(wkt);
            }
            out[key] = value;
            // OGR_L_GetNextFeature hands over ownership, so each feature is destroyed here, after
            // its texts have been copied.
            OGR_F_Destroy(f);
        }
    }
    GDALClose(ds);
    return out;
}

// Runs updates 1 to 3 over one base and checks at three levels: the counters of each run, the DSID
// and DSSI fields, and the whole cell as GDAL sees it.
TEST(BaseFileUpdater, NoaaCellWithThreeUpdatesAgreesWithGdal)
{
    const fs::path dir = fs::path(QV_SHARED_DATA) / "s57/noaa_US4MD81M/US4MD81M";
    s57::CBaseFile base((dir / "US4MD81M.000").wstring(), true);
    CUpdateLog log;
    // Records in each update file, without its DSID: file .001 goes with index 0 and so with 74.
    const int32_t expected[] = {74, 2, 1};
    for (int u = 1; u <= 3; ++u) {
        const SApplied a = ApplyFile(base, dir / ("US4MD81M.00" + std::to_string(u)), log);
        EXPECT_EQ(a.records, expected[u - 1]) << u;
        EXPECT_EQ(a.invalid, 0) << u;
    }
    EXPECT_EQ(base.GetEditionNumber(), 31u);
    // Subfields 6 and 8, update number and issue date, are taken over from the last update
    // applied, here number 3.
    EXPECT_EQ(base.GetDsgi().FindField("DSID")->GetString(0, 6), "3");
    EXPECT_EQ(base.GetDsgi().FindField("DSID")->GetString(0, 8), "20250923");
    const Bytes written = WriteBase(base, 1);
    // The counts are read from the written bytes, so they test what WriteBase stores and not what
    // the base holds in memory.
    s57::CBaseFile back(written.data(), written.size(), true);
    const s57::CFileField* dssi = back.GetDsgi().FindField("DSSI");
    std::array<uint32_t, 8> stored{};
    // Subfield 3 + i goes to index i, so NOGR, 7242, comes from subfield 5.
    for (uint32_t i = 0; i < 8; ++i)
        stored[i] = dssi->GetDword(0, 3 + i);
    EXPECT_EQ(stored, (std::array<uint32_t, 8>{95, 0, 7242, 2, 1429, 5746, 7488, 0}));

    // GDAL reading our updated file with updates ignored, against GDAL
    // applying the update files to the original itself.
    const fs::path ours = WriteTemp(written, "US4MD81M.000");
    std::map<std::string, int> ourCounts, gdalCounts;
    const auto ourFeatures = GdalFeatures(ours.string(), false, false, &ourCounts);
    const auto gdalFeatures = GdalFeatures((dir / "US4MD81M.000").string(), true, false, &gdalCounts);
    EXPECT_EQ(ourCounts, gdalCounts);
    // Fixed counts keep the comparison above from passing on two empty maps.
    EXPECT_EQ(gdalCounts.at("SOUNDG"), 56);
    EXPECT_EQ(gdalCounts.at("WRECKS"), 111);
    // With equal sizes it is enough to walk GDAL's keys: a key found only in our file would leave
    // one of GDAL's without a partner.
    ASSERT_EQ(ourFeatures.size(), gdalFeatures.size());
    size_t differing = 0;
    for (const auto& [key, value] : gdalFeatures) {
        // GDAL keeps the base's stored DSSI counts; the written file has them
        // recounted (NOGR 7242 against the original's 7237).
        if (key.rfind("DSID", 0) == 0)
            continue;
        auto it = ourFeatures.find(key);
        if (it == ourFeatures.end() || it->second != value) {
            // Prints the first three differences in full but goes on counting, so the final check
            // reports the total.
            if (++differing <= 3)
                ADD_FAILURE() << key << "\n gdal: " << value.substr(0, 300)
                              << "\n ours: " << (it == ourFeatures.end() ? "<missing>" : it->second.substr(0, 300));
        }
    }
    EXPECT_EQ(differing, 0u);
    // A second pass with primitives switched on compares just the number of nodes and edges; the
    // returned features are dropped.
    std::map<std::string, int> ourPrimitives, gdalPrimitives;
    GdalFeatures(ours.string(), false, true, &ourPrimitives);
    GdalFeatures((dir / "US4MD81M.000").string(), true, true, &gdalPrimitives);
    for (const char* layer : {"IsolatedNode", "ConnectedNode", "Edge"})
        EXPECT_EQ(ourPrimitives[layer], gdalPrimitives[layer]) << layer;
    // Removes the directory made by WriteTemp, not just the file.
    fs::remove_all(ours.parent_path());
}

// The base's records are indexed on the workers for a large base: the
// same log and the same merged file as on one thread.
TEST(BaseFileUpdater, LargeBaseUpdatesAlikeOnOneThreadAndSeveral)
{
    const fs::path dir = fs::path(QV_SHARED_DATA) / "s57/noaa_US4MD81M/US4MD81M";
    Bytes written[2];
    std::vector<std::wstring> lines[2];
    for (int run = 0; run < 2; ++run) {
        // The thread count is set by a free function and outlives the base, so it has to be chosen
        // before the base is read: 1 for the first run, 4 for the second.
        s57::SetAreaBuildThreads(run == 0 ? 1 : 4);
        // ApplyFile changes the base, so each run reads the original again.
        s57::CBaseFile base((dir / "US4MD81M.000").wstring(), true);
        CUpdateLog log;
        for (int u = 1; u <= 3; ++u)
            ApplyFile(base, dir / ("US4MD81M.00" + std::to_string(u)), log);
        written[run] = WriteBase(base, 1);
        lines[run] = log.lines;
    }
    // Puts the setting to 0 so that later tests in this process do not run with the 4 of the last
    // run.
    s57::SetAreaBuildThreads(0);
    // Makes sure that the comparison of the logs is not one of two empty lists.
    EXPECT_GT(lines[0].size(), 70u);
    EXPECT_EQ(lines[1], lines[0]);
    // Compared as a bool so that a failure does not print the bytes of both files.
    EXPECT_TRUE(written[1] == written[0]);
}

// Three cells with three outcomes, each in its own block with its own base: faulty records that
// must end as in GDAL, a file refused for its number, and an update without failures.
TEST(BaseFileUpdater, IhoTestCells)
{
    const fs::path s58 = fs::path(QV_SHARED_DATA) / "s57/iho_s58";
    {
        // Deliberately faulty update records: GDAL gives SOUNDG 27 and no RIVERS.
        s57::CBaseFile base((s58 / "AA500006/ENC_ROOT/AA500006.000").wstring(), true);
        CUpdateLog log;
        ApplyFile(base, s58 / "AA500006/ENC_ROOT/AA500006.001", log);
        ApplyFile(base, s58 / "AA500006/ENC_ROOT/AA500006.002", log);
        const fs::path ours = WriteTemp(WriteBase(base, 1), "AA500006.000");
        std::map<std::string, int> counts, gdal;
        GdalFeatures(ours.string(), false, false, &counts);
        GdalFeatures((s58 / "AA500006/ENC_ROOT/AA500006.000").string(), true, false, &gdal);
        EXPECT_EQ(counts.at("SOUNDG"), 27);
        // The layer must be absent from the map altogether; a layer with no features would still
        // have an entry.
        EXPECT_EQ(counts.count("RIVERS"), 0u);
        EXPECT_EQ(counts, gdal);
        fs::remove_all(ours.parent_path());
    }
    {
        const fs::path cell = s58 / "AA500010/ENC_ROOT/AA500010.000";
        s57::CBaseFile base(cell.wstring(), true);
        // A full image of the base before the refused update. Both images are written with the
        // same second argument, so equal bytes mean an unchanged base.
        const Bytes before = WriteBase(base, 0);
        CUpdateLog log;
        try {
            ApplyFile(base, s58 / "AA500010/ENC_ROOT/AA500010.001", log);
            // FAIL returns from the test and does not throw, so the handler below sees just what
            // ApplyFile throws.
            FAIL() << "no exception";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Wrong update number");
            // The file is named .001 but carries number 2, and the base at update 0 takes nothing
            // but 1.
            EXPECT_EQ(e.GetDetail(), L"Expected 1, got 2");
            EXPECT_EQ(e.GetSourceFile(), L"BaseFileUpdater");
            // The reported line is part of the expected exception. The same 374 stands in the
            // table of DsidChecksRefuseBeforeAnythingChanges, so both have to change together.
            EXPECT_EQ(e.GetSourceLine(), 374);
        }
        EXPECT_EQ(WriteBase(base, 0), before) << "the base is unchanged";
    }
    {
        s57::CBaseFile base((s58 / "AA500012/ENC_ROOT/AA500012.000").wstring(), true);
        CUpdateLog log;
        const SApplied a = ApplyFile(base, s58 / "AA500012/ENC_ROOT/AA500012.001", log);
        EXPECT_GT(a.records, 0);
        EXPECT_EQ(a.invalid, 0);
        // An accepted update leaves its own number in the base, from which the next expected
        // number is counted.
        EXPECT_EQ(base.GetUpdateNumber(), 1u);
    }
}

} // namespace

namespace {

// Small base and update files made through the field and record classes.
struct SFeatureSpec {
    // Serves as the record id and as the FIDN of the FOID too, so a pointer with FIDN n names the
    // feature made with rcid n.
    uint32_t rcid;
    // A modifying update must carry the version of the base's record plus one: for a record at 2
    // that is 3.
    uint16_t rver = 1;
    // 1 inserts, 2 deletes and 3 modifies; other values are refused.
    uint8_t ruin = 1;
    // Attribute code and text; an empty list leaves the ATTF field out of the record.
    std::vector<std::pair<uint16_t, std::string>> attf = {};
    std::vector<uint32_t> ffpt = {}; // FIDN of each pointer (AGEN 550, FIDS 1)
    // FFIX counts from 1: {3, 2, 1} replaces one pointer, the second. FFUI takes 1 for insert, 2
    // for delete and 3 for modify.
    std::array<uint16_t, 3> ffpc = {}; // FFUI, FFIX, NFPT; FFUI 0 = no FFPC
};

// Makes records for the base and for update files alike; what sets them apart is the version, the
// instruction and the control field. Optional fields are left out when their part of the spec is
// empty, which the tests need because a missing FFPT or FFPC takes its own path in the updater.
std::unique_ptr<s57::CFileRecord> MakeFeature(const SFeatureSpec& s)
{
    auto r = std::make_unique<s57::CBaseFile::CBaseRecord>(uint16_t(s.rcid));
    auto frid = std::make_unique<s57::CBaseFile::CFRID>();
    // 100 is the record name of a feature, the first half of the key in FindRecord({100, rcid}).
    frid->SetByte(0, 0, 100);
    frid->SetRecordId(s.rcid);
    frid->SetPrimitive(1);
    frid->SetObjectLabel(75);
    frid->SetRecordVersion(s.rver);
    frid->SetByte(0, 6, s.ruin);
    r->AddField(std::move(frid));
    auto foid = std::make_unique<s57::CBaseFile::CFOID>();
    // The same agency 550 and subdivision 1 are written into the pointers below, so the FIDN alone
    // tells features apart here.
    foid->SetFoid({550, s.rcid, 1});
    r->AddField(std::move(foid));
    if (!s.attf.empty()) {
        auto attf = std::make_unique<s57::CBaseFile::CATTF>();
        attf->SetAttributes(s.attf);
        r->AddField(std::move(attf));
    }
    // The control field goes in ahead of the pointers it governs.
    if (s.ffpc[0] != 0) {
        auto ffpc = std::make_unique<s57::CFFPC>();
        ffpc->SetByte(0, 0, uint8_t(s.ffpc[0]));
        ffpc->SetWord(0, 1, s.ffpc[1]);
        ffpc->SetWord(0, 2, s.ffpc[2]);
        r->AddField(std::move(ffpc));
    }
    if (!s.ffpt.empty()) {
        auto ffpt = std::make_unique<s57::CBaseFile::CFFPT>();
        // One group per pointer; subfield 1 holds the FIDN that PointerFidns reads back.
        for (size_t i = 0; i < s.ffpt.size(); ++i) {
            ffpt->SetWord(uint32_t(i), 0, 550);
            ffpt->SetDword(uint32_t(i), 1, s.ffpt[i]);
            ffpt->SetWord(uint32_t(i), 2, 1);
            ffpt->SetByte(uint32_t(i), 3, 2);
        }
        r->AddField(std::move(ffpt));
    }
    return r;
}

// Edition, update number and date are texts, so a test can pass an empty one to stand for a value
// that is absent.
std::unique_ptr<s57::CFileRecord> MakeDsid(uint8_t expp, const std::string& edtn, const std::string& updn,
                                           const std::string& isdt)
{
    auto r = std::make_unique<s57::CBaseFile::CFileRecord_DSGI>(uint16_t(1));
    auto dsid = std::make_unique<s57::CBaseFile::CDSID>();
    dsid->SetByte(0, 0, 10);
    dsid->SetDword(0, 1, 1);
    dsid->SetByte(0, 2, expp);
    // This name opens the "Modifying" and "Deleting" log lines expected in VectorCoordinates.
    dsid->SetString(0, 4, "AA000001.000");
    dsid->SetString(0, 5, edtn);
    dsid->SetString(0, 6, updn);
    dsid->SetString(0, 8, isdt);
    r->AddField(std::move(dsid));
    return r;
}

// A base of edition 3, update 4, with features 1 (ATTF 116, 75; FFPT to 10
// and 11), 2 (no FFPT) and 3 (one FFPT group, RVER 2).
std::unique_ptr<s57::CBaseFile> SmallBase()
{
    auto base = std::make_unique<s57::CBaseFile>(true);
    // The base has a DSGI record of its own, so this one serves just as a source: its DSID is
    // built again from the field's bytes and added to the base's record.
    auto dsgi = MakeDsid(1, "3", "4", "20200101");
    for (auto& f : dsgi->GetFields())
        if (f && f->GetTag() == "DSID")
            base->GetDsgi().AddField(std::make_unique<s57::CBaseFile::CDSID>(f->GetData(), f->GetSize()));
    base->GetDsgi().AddField(std::make_unique<s57::CBaseFile::CDSSI>());
    for (SFeatureSpec s : {SFeatureSpec{1, 1, 1, {{116, "Name"}, {75, "3"}}, {10, 11}},
                           SFeatureSpec{2, 1, 1, {}, {}}, SFeatureSpec{3, 2, 1, {}, {12}}}) {
        // AddRecord takes the unique_ptr by reference, so it needs a named variable and not the
        // temporary from MakeFeature.
        std::unique_ptr<s57::CFileRecord> r = MakeFeature(s);
        base->AddRecord(r);
    }
    return base;
}

// Lays out a complete file image: the data descriptive record first, then the records in the order
// given. That order matters, because records are applied in sequence and a later one sees the
// changes of those before it.
Bytes UpdateFile(std::vector<std::unique_ptr<s57::CFileRecord>> records)
{
    s57::CMemorySink sink;
    sink.Write(s57::CDataDescriptiveRecord::GetData(), s57::CDataDescriptiveRecord::GetLength());
    for (auto& r : records)
        r->Write(sink);
    return sink.GetBytes();
}

// Takes the records as separate arguments because unique_ptrs cannot be moved out of an
// initializer list. The comma fold appends them from left to right, so file order is argument
// order. With no argument the file holds nothing but the data descriptive record.
template <class... R>
Bytes Update(R... records)
{
    std::vector<std::unique_ptr<s57::CFileRecord>> list;
    (list.push_back(std::move(records)), ...);
    return UpdateFile(std::move(list));
}

// What a run leaves behind, with the log lines copied because the log itself is local to
// RunUpdate.
struct SResult {
    int32_t records = 0, invalid = 0;
    std::vector<std::wstring> log;
};

// The counterpart of ApplyFile for bytes in memory, with a new log for each call. If Apply throws,
// the log is lost with the stack, so tests that need it afterwards, or need the edge ids, make the
// updater themselves.
SResult RunUpdate(s57::CBaseFile& base, const Bytes& update)
{
    CUpdateLog log;
    s57::CBaseFileUpdater u(base, log, true, false);
    u.Apply(update.data(), uint32_t(update.size()));
    return {u.m_nUpdateRecords, u.m_nInvalidUpdates, log.lines};
}

// A null record and a record without FFPT both give an empty list, so an expected {} fits a
// feature that was not found as well as one whose field was removed.
std::vector<uint32_t> PointerFidns(const s57::CFileRecord* r)
{
    std::vector<uint32_t> v;
    if (const s57::CFileField* f = r ? r->FindField("FFPT") : nullptr)
        for (uint32_t g = 0; g < f->GetGroupCount(); ++g)
            v.push_back(f->GetDword(g, 1));
    return v;
}

// Each row is one DSID against the base's edition 3, update 4 and purpose 2 for updates. An
// edition that differs falls into three cases: 0 withdraws the cell, 4 announces a new edition,
// and 7 is simply wrong. All three are refused.
TEST(BaseFileUpdater, DsidChecksRefuseBeforeAnythingChanges)
{
    struct Row {
        uint8_t expp;
        const char* edtn;
        const char* updn;
        const char* isdt;
        const wchar_t* problem; // empty: accepted
        const wchar_t* detail;
        // Source line reported by the exception; it tells which check refused the update.
        int line;
    } rows[] = {
        {2, "3", "5", "20250923", L"", L"", 0},
        {1, "3", "5", "20250923", L"Wrong exchange purpose", L"Expected 2, got 1", 351},
        {2, "0", "5", "20250923", L"This update (EDTN = 0) withdraws this cell", L"Current edition 3", 360},
        {2, "4", "5", "20250923",
         L"This update (EDTN = base edition + 1) signals that there will be a new edition to this cell soon",
         L"Current edition 3", 362},
        {2, "7", "5", "20250923", L"Wrong edition number", L"Expected 3, got 7", 364},
        {2, "3", "6", "20250923", L"Wrong update number", L"Expected 5, got 6", 374},
        {2, "3", "", "20250923", L"No update number in update file.", L"", 371},
        {2, "", "5", "20250923", L"No edition number in update file.", L"", 356},
        {2, "3", "5", "", L"No issue date in update file.", L"", 381},
    };
    for (const Row& r : rows) {
        auto base = SmallBase();
        // The feature record deletes feature 2, which makes the outcome visible: gone if the
        // update was accepted, still there if it was refused.
        const Bytes update = Update(MakeDsid(r.expp, r.edtn, r.updn, r.isdt),
                                    MakeFeature({2, 2, 2}));
        if (std::wstring(r.problem).empty()) {
            const SResult res = RunUpdate(*base, update);
            EXPECT_EQ(res.records, 1);
            EXPECT_EQ(base->GetDsgi().FindField("DSID")->GetString(0, 6), "5");
            EXPECT_EQ(base->GetDsgi().FindField("DSID")->GetString(0, 8), "20250923");
            EXPECT_EQ(base->FindRecord({100, 2}), nullptr) << "record 2 deleted";
            // The accepted row has no exception to check, and its base is now at update 5.
            continue;
        }
        try {
            RunUpdate(*base, update);
            ADD_FAILURE() << "no exception: " << r.edtn << "/" << r.updn;
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), r.problem);
            EXPECT_EQ(e.GetDetail(), r.detail);
            EXPECT_EQ(e.GetSourceLine(), r.line);
        }
        // Still the 4 that SmallBase gave it, so the refusal came before the DSID was written.
        EXPECT_EQ(base->GetUpdateNumber(), 4u) << r.problem << ": nothing written";
        EXPECT_NE(base->FindRecord({100, 2}), nullptr) << r.problem;
    }
    auto base = SmallBase();
    // A file without records is accepted as an empty update: no count, no log line and no change
    // of number.
    const SResult onlyDdr = RunUpdate(*base, Update());
    EXPECT_EQ(onlyDdr.records, 0);
    EXPECT_TRUE(onlyDdr.log.empty());
    EXPECT_EQ(base->GetUpdateNumber(), 4u);
}

// Applies one feature record per row to a new SmallBase and checks the failure count, the pointers
// left and the log. A failed record does not throw; it is counted and logged, and the run goes on.
TEST(BaseFileUpdater, FeatureRecordInstructions)
{
    // Makes a new record at each call, because Update takes ownership of the one it gets.
    const auto dsid = [] { return MakeDsid(2, "3", "5", "20250923"); };
    struct Row {
        SFeatureSpec update;
        // Record id looked up after the update; for id 9 there is no record in the base.
        uint32_t target;
        // Pointers expected afterwards. In the first row the base has {10, 11} and the control
        // field {1, 3, 2} inserts two pointers at position 3, one past the end, which gives {10,
        // 11, 20, 21}. Its RUIN of 2 does not delete the record, since the FFPC is there. Changing
        // {10, 11} with {3, 2, 1} and 40 gives {10, 40}.
        std::vector<uint32_t> pointers;
        int32_t invalid;
        const wchar_t* logged; // a line that must be logged (empty: none required)
        const char* why;
    } rows[] = {
        {{1, 2, 2, {}, {20, 21}, {1, 3, 2}}, 1, {10, 11, 20, 21}, 0, L"", "RUIN 2 with FFPC: append as groups 3, 4"},
        {{3, 3, 3, {}, {}, {2, 1, 1}}, 3, {}, 0, L"", "deleting the last group removes FFPT"},
        {{3, 3, 3, {}, {}, {2, 2, 1}}, 3, {12}, 0, L"", "index 2 deletes nothing"},
        {{2, 2, 3, {}, {30}, {1, 1, 1}}, 2, {30}, 0, L"", "insert creates FFPT"},
        {{1, 2, 3, {}, {40}, {3, 1, 0}}, 1, {10, 11}, 0, L"", "NFPT 0 changes nothing"},
        {{1, 2, 3, {}, {40}, {3, 2, 1}}, 1, {10, 40}, 0, L"", "modify group 2"},
        {{2, 2, 3, {}, {}, {2, 1, 1}}, 2, {}, 1,
         L"4:UpdateField failed for FE 0000000002 using FFUI 2, FFIX 1, NFPT 1, No original FFPT, No update FFPT",
         "nothing to delete from"},
        {{3, 4, 3, {{116, "x"}}, {}, {}}, 3, {12}, 1,
         L"4:Update for FE 0000000003 out of sequence. Got RVER 4. Expected RVER 3", "RVER skips a version"},
        {{9, 2, 3, {}, {}, {}}, 9, {}, 1, L"4:Update for FE 0000000009 failed. Original record not found.",
         "modify of a missing record"},
        {{9, 1, 2, {}, {}, {}}, 9, {}, 1, L"4:Update for FE 0000000009 failed. Original record not found.",
         "delete of a missing record"},
        {{1, 1, 1, {}, {}, {}}, 1, {10, 11}, 1, L"4:Update for FE 0000000001 failed. Record already exists.",
         "insert of a name the base holds"},
        {{2, 2, 5, {}, {}, {}}, 2, {}, 1, L"4:Update for FE 0000000002 failed. Invalid update instruction 5",
         "instruction outside 1 to 3"},
    };
    for (const Row& r : rows) {
        auto base = SmallBase();
        const SResult res = RunUpdate(*base, Update(dsid(), MakeFeature(r.update)));
        EXPECT_EQ(res.invalid, r.invalid) << r.why;
        EXPECT_EQ(PointerFidns(base->FindRecord({100, r.target})), r.pointers) << r.why;
        if (std::wstring(r.logged).size()) {
            // Looks for the line anywhere in the log, as the run writes other lines too.
            EXPECT_NE(std::find(res.log.begin(), res.log.end(), r.logged), res.log.end()) << r.why;
        }
        const auto records = [&] { return base->GetFeatures().size(); };
        // The row is recognised by its `why` text, so this string and the one in the table have to
        // stay equal.
        if (std::string(r.why) == "insert of a name the base holds") {
            EXPECT_EQ(records(), 3u) << "no duplicate added";
        }
    }
    // The RVER failure left the record as it was.
    auto base = SmallBase();
    // Record 3 is at version 2, so 3 is the one accepted; with 4 neither the version nor the new
    // attribute may reach the base.
    RunUpdate(*base, Update(dsid(), MakeFeature({3, 4, 3, {{116, "x"}}})));
    EXPECT_EQ(base->FindRecord({100, 3})->FindField("FRID")->GetWord(0, 5), 2u);
    EXPECT_EQ(base->FindRecord({100, 3})->FindField("ATTF"), nullptr);
}

TEST(BaseFileUpdater, RecordsOfOneFileSeeTheChangesOfEarlierOnes)
{
    // Within one update file a record deleted, inserted again and modified,
    // a new record modified and deleted twice; a base holding one name twice
    // changes its first record, and after that one is deleted the second.
    auto base = SmallBase();
    // A second record with the name {100, 1}, told apart by version 5 and pointer 77. Lookup finds
    // it once the first one is deleted, and the next version it accepts is 6.
    std::unique_ptr<s57::CFileRecord> twin = MakeFeature({1, 5, 1, {}, {77}});
    base->AddRecord(twin);
    // Feature 2 is deleted, comes back at version 1 with pointer 50 and gets 51 behind it at
    // version 2. Feature 4 is inserted, modified and deleted, so its second delete finds nothing
    // and is the one failure. Feature 1 goes through versions 2 and 3 on the first record, then 6
    // on the twin.
    const SResult res = RunUpdate(
        *base, Update(MakeDsid(2, "3", "5", "20250923"), MakeFeature({2, 2, 2}), MakeFeature({2, 1, 1, {}, {50}}),
                      MakeFeature({2, 2, 3, {}, {51}, {1, 2, 1}}), MakeFeature({4, 1, 1}),
                      MakeFeature({4, 2, 3, {{116, "new"}}}), MakeFeature({4, 3, 2}), MakeFeature({4, 4, 2}),
                      MakeFeature({1, 2, 3, {}, {12}, {3, 1, 1}}), MakeFeature({1, 3, 2}),
                      MakeFeature({1, 6, 3, {}, {78}, {1, 2, 1}})));
    EXPECT_EQ(res.records, 10);
    EXPECT_EQ(res.invalid, 1);
    EXPECT_NE(std::find(res.log.begin(), res.log.end(),
                        L"4:Update for FE 0000000004 failed. Original record not found."),
              res.log.end())
        << "the second delete of 4";
    EXPECT_EQ(PointerFidns(base->FindRecord({100, 2})), (std::vector<uint32_t>{50, 51}));
    EXPECT_EQ(base->FindRecord({100, 2})->FindField("FRID")->GetWord(0, 5), 2u);
    EXPECT_EQ(base->FindRecord({100, 4}), nullptr);
    const s57::CFileRecord* one = base->FindRecord({100, 1});
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(PointerFidns(one), (std::vector<uint32_t>{77, 78})) << "the second record of name 1";
    EXPECT_EQ(one->FindField("FRID")->GetWord(0, 5), 6u);
    // Four features at the start with the twin; 2 goes and returns, 4 comes and goes, and the
    // first 1 goes, which leaves 3.
    EXPECT_EQ(base->GetFeatures().size(), 3u) << "3, 2 inserted again, the second 1";
}

// The value "\x7f" in an update deletes the attribute, and other values set it. The same rule is
// checked for ATTF through a whole update and for NATF by calling the merge function directly.
TEST(BaseFileUpdater, AttributeMerge)
{
    auto base = SmallBase();
    // 75 is deleted, 187 and 6 are new, and 9, which the base lacks, is skipped without counting
    // as a failure.
    const SResult res = RunUpdate(*base, Update(MakeDsid(2, "3", "5", "20250923"),
                                          MakeFeature({1, 2, 3, {{75, "\x7f"}, {187, "b"}, {6, "c"}, {9, "\x7f"}}})));
    EXPECT_EQ(res.invalid, 0);
    s57::AttributeList list;
    // FindField returns the general field type, while GetAttributes belongs to the ATTF class,
    // hence the cast.
    static_cast<const s57::CBaseFile::CATTF*>(base->FindRecord({100, 1})->FindField("ATTF"))->GetAttributes(list);
    // The kept 116 stays in front, and the new 6 comes before 187 although the update lists them
    // the other way round.
    EXPECT_EQ(list, (s57::AttributeList{{116, "Name"}, {6, "c"}, {187, "b"}}));
    EXPECT_EQ(base->FindRecord({100, 1})->FindField("FRID")->GetWord(0, 5), 2u) << "RVER taken";
    // Deleting every attribute removes the field.
    RunUpdate(*base, Update(MakeDsid(2, "3", "6", "20250923"),
                      MakeFeature({1, 3, 3, {{116, "\x7f"}, {6, "\x7f"}, {187, "\x7f"}}})));
    // This second update had to carry number 6 and record version 3, since the first took the base
    // to 5 and the record to 2.
    EXPECT_EQ(base->FindRecord({100, 1})->FindField("ATTF"), nullptr);

    s57::CBaseFile::CNATF baseNatf(true), updateNatf(true);
    baseNatf.SetAttributes({{300, L"Hafen"}, {301, L"x"}});
    // National attributes are wide texts, so the delete value is a wide string of that one
    // character. It removes 301, while 304 is added and 300 stays.
    updateNatf.SetAttributes({{301, std::wstring(1, L'\x7f')}, {304, L"\u00e9t\u00e9"}});
    EXPECT_EQ(s57::MergeNationalAttributeField(baseNatf, updateNatf), 2u);
    s57::NationalAttributeList n;
    baseNatf.GetAttributes(n);
    EXPECT_EQ(n, (s57::NationalAttributeList{{300, L"Hafen"}, {304, L"\u00e9t\u00e9"}}));
}

// Makes an edge for the base or for an update. Coordinates are a flat list of pairs; an empty list
// leaves out SG2D, and a first `sgcc` value of 0 leaves out SGCC.
std::unique_ptr<s57::CFileRecord> MakeEdge(uint32_t rcid, uint16_t rver, uint8_t ruin,
                                           const std::vector<int32_t>& coordinates, std::array<uint16_t, 3> sgcc)
{
    auto r = std::make_unique<s57::CBaseFile::CBaseRecord>(uint16_t(rcid));
    auto vrid = std::make_unique<s57::CBaseFile::CVRID>();
    // 130 is the record name of an edge, as in FindRecord({130, 50}).
    vrid->SetByte(0, 0, 130);
    vrid->SetDword(0, 1, rcid);
    vrid->SetRecordVersion(rver);
    vrid->SetByte(0, 3, ruin);
    r->AddField(std::move(vrid));
    if (!coordinates.empty()) {
        auto sg2d = std::make_unique<s57::CBaseFile::CSG2D>();
        // Two values make one group: with {1, 1, 2, 2}, index 3 goes to group 1, subfield 1.
        // Negative values survive the unsigned storage because Coordinates casts them back.
        for (size_t i = 0; i < coordinates.size(); ++i)
            sg2d->SetDword(uint32_t(i / 2), uint32_t(i % 2), uint32_t(coordinates[i]));
        r->AddField(std::move(sg2d));
    }
    if (sgcc[0] != 0) {
        auto c = std::make_unique<s57::CSGCC>();
        c->SetByte(0, 0, uint8_t(sgcc[0]));
        c->SetWord(0, 1, sgcc[1]);
        c->SetWord(0, 2, sgcc[2]);
        r->AddField(std::move(c));
    }
    return r;
}

// Flattens SG2D into the list form MakeEdge takes, so both sides of a comparison read alike. A
// null record or one without the field gives an empty list.
std::vector<int32_t> Coordinates(const s57::CFileRecord* r)
{
    std::vector<int32_t> v;
    if (const s57::CFileField* f = r ? r->FindField("SG2D") : nullptr)
        for (uint32_t g = 0; g < f->GetGroupCount(); ++g) {
            v.push_back(int32_t(f->GetDword(g, 0)));
            v.push_back(int32_t(f->GetDword(g, 1)));
        }
    return v;
}

// Edits edge 50, whose points are (1,1), (2,2) and (3,3), once per row, then deletes an edge the
// base does not have.
TEST(BaseFileUpdater, VectorCoordinates)
{
    struct Row {
        uint16_t rver;
        std::vector<int32_t> coordinates;
        // Instruction, index from 1 and number of points: {2, 2, 1} deletes one point at position
        // 2 and leaves {1, 1, 3, 3}. With {0, 0, 0} no SGCC is written, and the update's
        // coordinates take the place of the old ones.
        std::array<uint16_t, 3> sgcc;
        std::vector<int32_t> expected;
        const char* why;
    } rows[] = {
        {2, {}, {2, 2, 1}, {1, 1, 3, 3}, "CCUI 2 without coordinates in the update edits the base's SG2D"},
        {2, {9, 9}, {1, 2, 1}, {1, 1, 9, 9, 2, 2, 3, 3}, "CCUI 1 inserts before point 2"},
        {2, {8, 8}, {3, 3, 1}, {1, 1, 2, 2, 8, 8}, "CCUI 3 replaces point 3"},
        {2, {5, 5, 6, 6}, {0, 0, 0}, {5, 5, 6, 6}, "SG2D without SGCC replaces the field"},
    };
    for (const Row& r : rows) {
        auto base = SmallBase();
        std::unique_ptr<s57::CFileRecord> edge = MakeEdge(50, 1, 1, {1, 1, 2, 2, 3, 3}, {0, 0, 0});
        ASSERT_TRUE(base->AddRecord(edge));
        CUpdateLog log;
        // Built here and not through RunUpdate, because the edge ids are read from the updater
        // after the run.
        s57::CBaseFileUpdater u(*base, log, true, false);
        const Bytes bytes = Update(MakeDsid(2, "3", "5", "20250923"), MakeEdge(50, r.rver, 3, r.coordinates, r.sgcc));
        u.Apply(bytes.data(), uint32_t(bytes.size()));
        EXPECT_EQ(u.m_nInvalidUpdates, 0) << r.why;
        EXPECT_EQ(Coordinates(base->FindRecord({130, 50})), r.expected) << r.why;
        EXPECT_EQ(u.m_edgeIds, (std::vector<uint32_t>{50})) << r.why;
        EXPECT_EQ(log.lines.front(), L"4:AA000001.000  Modifying: VE 0000000050") << r.why;
    }
    // Deleting a missing edge: its line, its identifier, a counted failure.
    auto base = SmallBase();
    CUpdateLog log;
    s57::CBaseFileUpdater u(*base, log, true, false);
    const Bytes bytes = Update(MakeDsid(2, "3", "5", "20250923"), MakeEdge(77, 1, 2, {}, {0, 0, 0}));
    u.Apply(bytes.data(), uint32_t(bytes.size()));
    // The id is noted although the delete fails, so the list holds edges named by the update, not
    // just those changed.
    EXPECT_EQ(u.m_edgeIds, (std::vector<uint32_t>{77}));
    EXPECT_EQ(u.m_nInvalidUpdates, 1);
    EXPECT_EQ(log.lines, (std::vector<std::wstring>{L"4:AA000001.000  Deleting: VE 0000000077",
                                                    L"4:Update for VE 0000000077 failed. Original record not found."}));
}

} // namespace

namespace {

// A feature update record whose FSPC holds 2 bytes where S-57 has 5: the
// update is refused while its records are read, and the base keeps its
// records (found by the fuzz replay; the refusal must unwind cleanly).
TEST(BaseFileUpdater, MalformedControlFieldRefusesTheUpdate)
{
    // A definition of its own, with a single subfield of 2 bytes, is what lets the field classes
    // write an FSPC of the wrong width.
    static const s57::SFieldDefinition kShortFspc("FSPC", false, false, {2});
    auto base = SmallBase();
    std::vector<std::unique_ptr<s57::CFileRecord>> records;
    records.push_back(MakeDsid(2, "3", "5", "20250923"));
    // Thirty valid inserts, ids 100 to 129, stand ahead of the bad record. If records were applied
    // as they are read, these would already be in the base when the refusal comes.
    for (uint32_t i = 0; i < 30; ++i)
        records.push_back(MakeFeature({100 + i}));
    auto bad = MakeFeature({2, 2, 3});
    auto fspc = std::make_unique<s57::CFileField>(kShortFspc);
    fspc->SetWord(0, 0, 0x0102);
    bad->AddField(std::move(fspc));
    records.push_back(std::move(bad));
    const Bytes update = UpdateFile(std::move(records));
    CUpdateLog log;
    // The updater and the log live outside the try block so that the log can be checked after the
    // exception.
    s57::CBaseFileUpdater u(*base, log, true, false);
    try {
        u.Apply(update.data(), uint32_t(update.size()));
        FAIL() << "no exception";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Bad field terminator");
        // The exception comes from decoding the field, not from the updater's own checks.
        EXPECT_EQ(e.GetSourceFile(), L"FileField");
    }
    // None of the thirty inserts was added.
    EXPECT_EQ(base->GetFeatures().size(), 3u);
    EXPECT_TRUE(log.lines.empty());
}

} // namespace
