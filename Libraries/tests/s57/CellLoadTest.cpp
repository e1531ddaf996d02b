// The rules of building a cell: usage decoding, line shapes, working scale
// and cutting grid; then builds of sample cells changed record by record for
// the cases no sample holds as it is (cancel, missing nodes, features without
// geometry, repeated identifiers, cells without features).
#include "CellLoadTestSupport.h"

#include <s57/build/CellLoadSteps.h>
#include <s57/records/RecordName.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>

using namespace s57test;

namespace {

std::vector<uint8_t> ChangedSample(const std::string& relative, const std::function<void(s57::CBaseFile&)>& change)
{
    s57::CBaseFile file(SampleS57(relative).wstring(), true);
    change(file);
    CRecordingLogger log;
    s57::CMemorySink sink;
    file.Write(sink, 1, log);
    return sink.GetBytes();
}

s57::SRecordName FirstSpatialName(const s57::CFileRecord& feature)
{
    const s57::CFileField* fspt = feature.FindField("FSPT");
    size_t size = 0;
    const uint8_t* g = fspt ? fspt->GetGroup(0, size) : nullptr;
    if (!g || size < 5)
        return {};
    return {g[0], uint32_t{g[1]} | uint32_t{g[2]} << 8 | uint32_t{g[3]} << 16 | uint32_t{g[4]} << 24};
}

s57::CBaseFile::CFRID& Frid(const s57::CFileRecord& feature)
{
    return *static_cast<s57::CBaseFile::CFRID*>(feature.FindField("FRID"));
}

// Checks off, feature and edge geometry logged: the cases below change
// records in ways the record checks would otherwise refuse first.
s57::CCellUpdateLogAndCheckSettings QuietSettings()
{
    auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    for (int c = 0; c < s57::CCellUpdateLogAndCheckSettings::kCheckCount; ++c)
        settings.SetAction(static_cast<s57::CCellUpdateLogAndCheckSettings::ECheck>(c), 0);
    settings.SetAction(s57::CCellUpdateLogAndCheckSettings::kEdgeGeometry, 1);
    settings.SetAction(s57::CCellUpdateLogAndCheckSettings::kFeatureGeometry, 1);
    return settings;
}

std::unique_ptr<s57::CCell> BuildOnce(const std::vector<uint8_t>& image, qvx::CProgressMonitor& monitor,
                                      const s57::CCellUpdateLogAndCheckSettings& settings,
                                      const std::atomic<uint8_t>* cancel = nullptr)
{
    auto cell = std::make_unique<s57::CCell>();
    // No catalyst is collected, so the edge tolerance never asks for a retry.
    cell->LoadFromMemoryImage(image.data(), static_cast<uint32_t>(image.size()), false, monitor, cancel, settings,
                              L"TEST", 0.00003);
    return cell;
}

} // namespace

TEST(CellLoadSteps, IntendedUsageDecodesByProduct)
{
    struct SRow {
        uint8_t product, intu, usage;
        const char* why;
    } rows[] = {
        {200, 0x9E, 3, "bathymetric range 30: tens digit"},
        {200, 0x85, 0, "bathymetric range 5"},
        {200, 4, 4, "bathymetric without range bit"},
        {20, 0x83, 10, "port ENC range"},
        {10, 0xFF, 10, "inland ENC range"},
        {10, 7, 7, "inland ENC plain usage"},
        {1, 0x85, 0x85, "ENC keeps the byte"},
        {1, 5, 5, "ENC harbour"},
    };
    for (const SRow& r : rows)
        EXPECT_EQ(s57::DecodeIntendedUsage(r.product, r.intu), r.usage) << r.why;
}

TEST(CellLoadSteps, LineShapeValuesReadDecimalOrHexadecimal)
{
    struct SRow {
        const wchar_t* text;
        int32_t value;
    } rows[] = {
        {L"501", 501},  {L"502", 502}, {L"0x1F6", 502}, {L"0X1f6", 502}, {L"00501", 501}, {L"000x1F5", 501},
        {L"501a", 0},   {L"", 0},      {L"0", 0},       {L"000", 0},     {L"abc", 0},     {L"-3", -3},
        {L"0x", 0},     {L"99999999999", 0},
    };
    for (const SRow& r : rows)
        EXPECT_EQ(s57::ParseLineShapeValue(r.text), r.value) << plat::text::ToUtf8(r.text);
}

TEST(CellLoadSteps, WorkingScaleOfUnscaledProducts)
{
    EXPECT_EQ(s57::CellWorkingScale(s57::SProductAndUsage(101, 100).Value(), 1), 1000u); // AML, usage 100
    EXPECT_EQ(s57::CellWorkingScale(s57::SProductAndUsage(80, 3).Value(), 1), 10000u);
    EXPECT_EQ(s57::CellWorkingScale(s57::SProductAndUsage(101, 3).Value(), 50000), 50000u);
    EXPECT_EQ(s57::CellWorkingScale(s57::SProductAndUsage(1, 5).Value(), 22000), 22000u);
}

// Worked by hand: an extent of 1 by 1 degree centred on the equator (k = 1)
// has sides of 60.000006' and so a tenth of its mean side is 6.0000006 NM,
// which is 1000000.01 units of latitude; 4 cm at 1:1000000 (40 km,
// 21.5983 NM) is larger and gives 3599712 units.
TEST(CellLoadSteps, SubCellSpansFromScaleAndExtent)
{
    const pvc::CGeoRect square(5000000, -5000000, 5000000, -5000000);
    const auto widened = s57::ComputeSubCellSpans(50000, square);
    EXPECT_TRUE(widened.widened);
    EXPECT_EQ(widened.latSpan, 1000000);
    EXPECT_EQ(widened.lonSpan, 1000000);
    const auto byScale = s57::ComputeSubCellSpans(1000000, square);
    EXPECT_FALSE(byScale.widened);
    EXPECT_EQ(byScale.latSpan, 3599712);
    EXPECT_EQ(byScale.lonSpan, 3599712);
    // Across 180: 2 degrees wide, the same as from -1 to 1.
    const auto across = s57::ComputeSubCellSpans(50000, pvc::CGeoRect(5000000, -5000000, -1790000000, 1790000000));
    const auto plain = s57::ComputeSubCellSpans(50000, pvc::CGeoRect(5000000, -5000000, 10000000, -10000000));
    EXPECT_EQ(across.lonSpan, plain.lonSpan);
    EXPECT_EQ(across.latSpan, plain.latSpan);
    // At 60 degrees the longitude span is the latitude span over cos 60.
    const auto north = s57::ComputeSubCellSpans(1000000, pvc::CGeoRect(605000000, 595000000, 5000000, -5000000));
    EXPECT_NEAR(static_cast<double>(north.lonSpan) * 0.5, north.latSpan, 2.0);
    // Nothing to measure: the grid stays as it was.
    const auto none = s57::ComputeSubCellSpans(50000, pvc::CGeoRect());
    EXPECT_EQ(none.lonSpan, 1000000);
    EXPECT_EQ(none.latSpan, 1000000);
}

TEST(CellLoad, ImageThatIsNoDataDescriptiveRecordIsRefused)
{
    CRecordingMonitor monitor;
    const std::vector<uint8_t> junk(100, 'x');
    try {
        BuildOnce(junk, monitor, QuietSettings());
        FAIL() << "built from junk";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Unable to read the Data Descriptive Record.");
        EXPECT_EQ(e.GetDetail(), L"iso8211::CRecord::IsDDR failed");
        EXPECT_EQ(e.GetSourceFile(), L"Cell_Load");
        EXPECT_EQ(e.GetSourceLine(), 480);
    }
}

// A monitor cancelled before the build returns before reading anything
// (junk is not even looked at); a set cancel flag stops after the record
// in hand, with no statistics and no feature.
TEST(CellLoad, CancelStopsBeforeOrAfterTheCurrentRecord)
{
    auto settings = QuietSettings();
    settings.m_logTechnical = 1;
    {
        CRecordingMonitor monitor;
        monitor.RequestCancel();
        const std::vector<uint8_t> junk(100, 'x');
        const auto cell = BuildOnce(junk, monitor, settings);
        EXPECT_TRUE(cell->GetDiscreteFeatures().empty());
    }
    const SBaseImage image = MakeBaseImage(SampleS57("noaa_US5HA24M/US5HA24M/US5HA24M.000"), 0);
    CRecordingMonitor monitor;
    const std::atomic<uint8_t> cancel{1};
    const auto cell = BuildOnce(image.bytes, monitor, settings, &cancel);
    EXPECT_TRUE(cell->GetDiscreteFeatures().empty());
    EXPECT_TRUE(cell->GetSlaveFeatures().empty());
    EXPECT_EQ(monitor.CountContaining(L"CellStats:"), 0u);
    EXPECT_EQ(monitor.CountContaining(L"not referenced by any feature"), 0u);
}

// Without feature records the vector phase never ends: no feature, an
// empty extent and index, every vector pruned as unreferenced.
TEST(CellLoad, CellWithoutFeaturesHasEmptyExtentAndIndex)
{
    const auto image = ChangedSample("iho_s58/AA3MSPAN/ENC_ROOT/AA3MSPAN.000",
                                     [](s57::CBaseFile& file) { file.GetFeatures().clear(); });
    CRecordingMonitor monitor;
    auto settings = QuietSettings();
    settings.m_logTechnical = 1;
    const auto cell = BuildOnce(image, monitor, settings);
    EXPECT_TRUE(cell->GetDiscreteFeatures().empty());
    EXPECT_TRUE(cell->GetSlaveFeatures().empty());
    EXPECT_TRUE(cell->GetExtent().IsEmpty());
    // The index rectangle is the smallest one round (0, 0) and every bucket
    // ends at position 0.
    EXPECT_TRUE(cell->GetSpatialIndex().CellExtent().Contains(pvc::CGeoPos(0, 0)));
    EXPECT_LE(cell->GetSpatialIndex().CellExtent().HeightUnits(), 32u);
    for (const uint16_t end : cell->GetSpatialIndex().Table())
        EXPECT_EQ(end, 0);
    EXPECT_GT(monitor.CountContaining(L"which is not referenced by any feature, found and removed."), 0u);
    EXPECT_EQ(monitor.CountContaining(L"CellStats: TEST, Time = "), 1u);
}

// Features that end up without geometry are left out with the code of what
// was missing: a point without its node (1), a line without an edge (2), an
// area without a face (3). The three no-geometry associations of the
// harbour cell are turned into such features.
TEST(CellLoad, FeaturesWithoutGeometryAreLeftOutWithTheirCode)
{
    const auto image = ChangedSample("noaa_US5HA24M/US5HA24M/US5HA24M.000", [](s57::CBaseFile& file) {
        uint8_t prim = 1;
        for (const auto& f : file.GetFeatures())
            if (Frid(*f).GetObjectLabel() == 401 && prim <= 3) // C_ASSO
                Frid(*f).SetPrimitive(prim++);
    });
    CRecordingMonitor monitor;
    const auto cell = BuildOnce(image, monitor, QuietSettings());
    for (int code = 1; code <= 3; ++code)
        EXPECT_EQ(monitor.CountContaining(L"could not be loaded as part of this dataset because it does not have any "
                                          L"geometry (code " +
                                          std::to_wstring(code) + L")."),
                  1u)
            << code;
    EXPECT_EQ(monitor.CountContaining(L"1:TEST reading from memory image, Feature FE "), 3u);
    EXPECT_EQ(CountByClass(*cell)[401], 7 - 3);

    // With "Feature Geometry" at 2 the first of them fails the build.
    auto failing = QuietSettings();
    failing.SetAction(s57::CCellUpdateLogAndCheckSettings::kFeatureGeometry, 2);
    CRecordingMonitor quiet;
    try {
        BuildOnce(image, quiet, failing);
        FAIL() << "built";
    } catch (const env::CExceptionUser& e) {
        EXPECT_NE(e.GetProblem().find(L"(code 1)."), std::wstring::npos);
    }
}

// An edge whose start node is missing is left out (logged); with "Edge
// Geometry" at 2 the build fails with the edge's message from the check.
TEST(CellLoad, EdgeWithMissingNodeIsLeftOutOrFailsTheBuild)
{
    uint32_t removed = 0;
    const auto image = ChangedSample("iho_s58/AA3MSPAN/ENC_ROOT/AA3MSPAN.000", [&](s57::CBaseFile& file) {
        auto& vectors = file.GetVectors();
        for (size_t i = 0; i < vectors.size(); ++i) {
            const auto* vrid = static_cast<const s57::CBaseFile::CVRID*>(vectors[i]->FindField("VRID"));
            if (vrid->GetName().rcnm == s57::kRcnmConnectedNode) {
                removed = vrid->GetName().rcid;
                vectors.erase(vectors.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    });
    ASSERT_NE(removed, 0u);
    CRecordingMonitor monitor;
    BuildOnce(image, monitor, QuietSettings());
    EXPECT_GT(monitor.CountContaining(L" could not be loaded because one of its end nodes is missing."), 0u);

    auto failing = QuietSettings();
    failing.SetAction(s57::CCellUpdateLogAndCheckSettings::kEdgeGeometry, 2);
    CRecordingMonitor quiet;
    try {
        BuildOnce(image, quiet, failing);
        FAIL() << "built";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetSourceFile(), L"CellUpdateLogAndCheckSettings");
        EXPECT_NE(e.GetProblem().find(L"TEST reading from memory image, Vector VE "), std::wstring::npos);
        EXPECT_NE(e.GetProblem().find(L"could not be loaded because one of its end nodes is missing."),
                  std::wstring::npos);
    }
}

// Two features with one FOID are both kept; the repetition is logged only
// with "Log Technical".
TEST(CellLoad, FeaturesSharingAFoidAreBothKept)
{
    const auto image = ChangedSample("noaa_US5HA24M/US5HA24M/US5HA24M.000", [](s57::CBaseFile& file) {
        auto& features = file.GetFeatures();
        const auto* first = static_cast<const s57::CBaseFile::CFOID*>(features[0]->FindField("FOID"));
        static_cast<s57::CBaseFile::CFOID*>(features[1]->FindField("FOID"))->SetFoid(first->GetFoid());
    });
    const auto original = MakeBaseImage(SampleS57("noaa_US5HA24M/US5HA24M/US5HA24M.000"), 0);
    for (const uint8_t technical : {uint8_t{0}, uint8_t{1}}) {
        auto settings = QuietSettings();
        settings.m_logTechnical = technical;
        CRecordingMonitor monitor, reference;
        const auto cell = BuildOnce(image, monitor, settings);
        EXPECT_EQ(CountByClass(*cell), CountByClass(*BuildOnce(original.bytes, reference, settings)));
        EXPECT_EQ(monitor.CountContaining(L"More than one feature in this cell has FeatureIdentifier "),
                  technical ? 1u : 0u);
    }
}

// A later vector record with an RCID already read replaces the earlier one:
// the point feature of the earlier node takes the later node's position,
// and the feature of the later node (whose RCID is gone) is left out.
TEST(CellLoad, LaterVectorRecordWithTheSameRcidReplacesTheEarlier)
{
    s57::SRecordName a, b;
    s57::SFoid featureA, featureB;
    const std::string sample = "noaa_US5HA24M/US5HA24M/US5HA24M.000";
    {
        // Two point features on isolated nodes that no other feature uses.
        s57::CBaseFile file(SampleS57(sample).wstring(), true);
        std::map<uint32_t, int> users;
        for (const auto& f : file.GetFeatures())
            if (FirstSpatialName(*f).rcnm == s57::kRcnmIsolatedNode)
                ++users[FirstSpatialName(*f).rcid];
        for (const auto& f : file.GetFeatures()) {
            const s57::SRecordName n = FirstSpatialName(*f);
            if (Frid(*f).GetPrimitive() != 1 || n.rcnm != s57::kRcnmIsolatedNode || users[n.rcid] != 1)
                continue;
            const s57::SFoid foid = static_cast<const s57::CBaseFile::CFOID*>(f->FindField("FOID"))->GetFoid();
            if (a.rcid == 0) {
                a = n;
                featureA = foid;
            } else if (n.rcid > a.rcid && b.rcid == 0) {
                b = n;
                featureB = foid;
            }
        }
    }
    ASSERT_NE(b.rcid, 0u);
    const auto image = ChangedSample(sample, [&](s57::CBaseFile& file) {
        static_cast<s57::CBaseFile::CVRID*>(file.FindRecord(b)->FindField("VRID"))->SetDword(0, 1, a.rcid);
    });
    auto positionOf = [](const s57::CCell& cell, const s57::SFoid& foid) {
        for (const s57::CFeature* f : cell.GetDiscreteFeatures())
            if (f->Foid() == foid)
                return static_cast<const s57::CFeature_Point*>(f)->Position();
        return pvc::CGeoPos();
    };
    CRecordingMonitor reference, monitor;
    const auto original = BuildOnce(MakeBaseImage(SampleS57(sample), 0).bytes, reference, QuietSettings());
    const auto cell = BuildOnce(image, monitor, QuietSettings());
    EXPECT_NE(positionOf(*original, featureA), positionOf(*original, featureB));
    EXPECT_EQ(positionOf(*cell, featureA), positionOf(*original, featureB));
    EXPECT_EQ(monitor.CountContaining(L"(code 1)."), 1u);
    EXPECT_EQ(cell->GetDiscreteFeatures().size() + cell->GetSlaveFeatures().size() + 1,
              original->GetDiscreteFeatures().size() + original->GetSlaveFeatures().size());
}

// A harbour cell of ECDIS Chart 1 turned into an unscaled AML cell (PRSP 57
// naming LND, usage 100): it keeps compilation scale 1. Two of its line
// features give one edge the line shapes 501 (as "0x1F5") and 502: the
// conflict is logged once.
TEST(CellLoad, AmlCellIsUnscaledAndLogsConflictingLineShapes)
{
    const auto image = ChangedSample("ecdis_chart1/ENC_ROOT/AA5C1CDE.000", [](s57::CBaseFile& file) {
        s57::CFileField* dsid = file.GetDsgi().FindField("DSID");
        dsid->SetByte(0, 3, 100);
        dsid->SetByte(0, 10, 57);
        dsid->SetString(0, 11, "LND");
        std::vector<s57::CFileRecord*> lines;
        for (const auto& f : file.GetFeatures())
            if (Frid(*f).GetPrimitive() == 2 && f->FindField("FSPT") && lines.size() < 2)
                lines.push_back(f.get());
        ASSERT_EQ(lines.size(), 2u);
        const char* shapes[] = {"0x1F5", "502"};
        for (size_t i = 0; i < 2; ++i) {
            s57::AttributeList attributes;
            auto* attf = static_cast<s57::CBaseFile::CATTF*>(lines[i]->FindField("ATTF"));
            ASSERT_NE(attf, nullptr);
            attf->GetAttributes(attributes);
            attributes.emplace_back(20677, shapes[i]);
            attf->SetAttributes(attributes);
        }
        // The second line also runs along the first line's first edge.
        size_t size = 0;
        const uint8_t* group = lines[0]->FindField("FSPT")->GetGroup(0, size);
        const std::vector<uint8_t> copy(group, group + size);
        s57::CFileField* fspt = lines[1]->FindField("FSPT");
        ASSERT_TRUE(fspt->InsertGroup(fspt->GetGroupCount(), copy.data(), copy.size()));
    });
    CRecordingMonitor monitor;
    const auto cell = BuildOnce(image, monitor, QuietSettings());
    EXPECT_EQ(cell->GetProductAndUsage(), s57::SProductAndUsage(101, 100).Value());
    EXPECT_EQ(cell->GetCompilationScale(), 1);
    EXPECT_EQ(monitor.CountContaining(L", with more than one line shape (linech) value"), 1u);
    EXPECT_EQ(monitor.CountContaining(L"4:TEST reading from memory image, Vector VE "), 1u);
}

// With every second feature gone, many vectors are held by no feature: they
// are pruned beside the sorting of the features, isolated nodes, then
// edges, then the connected nodes only those edges held, then soundings.
// One thread and several: the same messages in the same order (with
// several the prunes go on beside the index and the derivation, their
// messages still before the cell's statistics), the same features in the
// same order.
TEST(CellLoad, PrunedVectorsLoggedInOrderWithOneThreadAndSeveral)
{
    const auto image = ChangedSample("noaa_US5HA24M/US5HA24M/US5HA24M.000", [](s57::CBaseFile& file) {
        auto& features = file.GetFeatures();
        for (size_t i = features.size(); i-- > 0;)
            if (i % 2 == 1)
                features.erase(features.begin() + static_cast<std::ptrdiff_t>(i));
    });
    auto settings = QuietSettings();
    settings.m_logTechnical = 1;
    std::vector<std::wstring> lines[2], all[2];
    std::vector<s57::LongName> names[2];
    for (int run = 0; run < 2; ++run) {
        s57::SetAreaBuildThreads(run == 0 ? 1 : 4);
        CRecordingMonitor monitor;
        const auto cell = BuildOnce(image, monitor, settings);
        for (const std::wstring& line : monitor.lines) {
            if (line.find(L"not referenced by any feature") != std::wstring::npos)
                lines[run].push_back(line);
            // Every line, the times left out.
            all[run].push_back(std::regex_replace(line, std::wregex(L"Time = [0-9.]+ ms"), L"Time"));
        }
        for (const s57::CFeature* feature : cell->GetDiscreteFeatures())
            names[run].push_back(s57::MakeLongName(feature->Foid()));
        for (const s57::CFeature* feature : cell->GetSlaveFeatures())
            names[run].push_back(s57::MakeLongName(feature->Foid()));
    }
    s57::SetAreaBuildThreads(0);
    EXPECT_EQ(lines[1], lines[0]);
    EXPECT_EQ(all[1], all[0]);
    const auto stats = std::find_if(all[1].begin(), all[1].end(),
                                    [](const std::wstring& line) { return line.find(L"CellStats: ") != std::wstring::npos; });
    ASSERT_NE(stats, all[1].end());
    EXPECT_EQ(std::find_if(stats, all[1].end(), [](const std::wstring& line) {
                  return line.find(L"not referenced by any feature") != std::wstring::npos;
              }),
              all[1].end());
    EXPECT_EQ(names[1], names[0]);
    ASSERT_FALSE(names[0].empty());
    const auto at = [&](const wchar_t* kind) {
        for (size_t i = 0; i < lines[0].size(); ++i)
            if (lines[0][i].find(kind) != std::wstring::npos)
                return i;
        return lines[0].size();
    };
    // Edges and their nodes both pruned, the edges first.
    ASSERT_LT(at(L"Vector VE "), lines[0].size());
    ASSERT_LT(at(L"Vector VC "), lines[0].size());
    EXPECT_LT(at(L"Vector VE "), at(L"Vector VC "));
}
