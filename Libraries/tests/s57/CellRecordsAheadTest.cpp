// The record pass with work ahead on several threads (edges thinned before
// the vector phase ends, the area forecast, areas built ahead): a real cell
// built with one thread and with several gives the same cell file and the
// same messages in the same order, also when some records fail their
// validity check (logged, or thrown at the first of them); edges find their
// nodes by RCID.
#include "../../src/s57/build/Cell_LoadBuild.h"

#include "CellLoadTestSupport.h"

#include <iso8211/DataDescriptiveRecord.h>
#include <s57/records/DataRecord.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <stdlib.h>

using namespace s57test;

namespace {

struct SRecordsAheadBuild {
    std::vector<uint8_t> file;
    std::vector<std::wstring> lines;
    std::wstring failure; // problem and detail of the exception, if one was thrown
};

SRecordsAheadBuild RecordsAheadBuild(const std::vector<uint8_t>& image, unsigned threads,
                                     const s57::CCellUpdateLogAndCheckSettings& settings,
                                     const std::filesystem::path& path, double tolerance = 0)
{
    s57::SetAreaBuildThreads(threads);
    SRecordsAheadBuild out;
    CRecordingMonitor monitor;
    s57::CCell cell;
    try {
        cell.LoadFromMemoryImage(image.data(), static_cast<uint32_t>(image.size()), true, monitor, nullptr, settings,
                                 L"US4MD81M", tolerance);
        cell.WriteFile(path.wstring());
        std::ifstream in(path, std::ios::binary);
        out.file.assign(std::istreambuf_iterator<char>(in), {});
    } catch (const env::CExceptionBase& e) {
        out.failure = e.GetProblem() + L" / " + e.GetDetail();
    }
    s57::SetAreaBuildThreads(0);
    for (const auto& line : monitor.lines)
        if (line.find(L"Time = ") == std::wstring::npos)
            out.lines.push_back(line);
    return out;
}

// The same build with two and six threads gives what one gave: failure,
// messages and cell file.
void ExpectRecordsAheadAsOneThread(const SRecordsAheadBuild& one, const std::vector<uint8_t>& image,
                                   const s57::CCellUpdateLogAndCheckSettings& settings,
                                   const std::filesystem::path& folder, double tolerance = 0)
{
    for (const unsigned threads : {2u, 6u}) {
        const SRecordsAheadBuild several = RecordsAheadBuild(image, threads, settings, folder / "several.cell", tolerance);
        EXPECT_EQ(several.failure, one.failure) << threads;
        EXPECT_EQ(several.lines, one.lines) << threads;
        EXPECT_TRUE(several.file == one.file) << threads;
    }
}

// Calls visit with each data record of the image, in order.
template <class Visit>
void RecordsAheadForEachRecord(const std::vector<uint8_t>& image, Visit visit)
{
    iso8211::CDataDescriptiveRecord ddr(image.data(), image.size());
    uint32_t length = 0;
    if (!ddr.CreateDataDescriptions() || !ddr.GetRecordLength(length))
        return;
    for (size_t position = length; position < image.size(); position += length) {
        const s57::CDataRecord record(image.data() + position, image.size() - position, ddr);
        if (!record.GetRecordLength(length) || length == 0)
            break;
        visit(record);
    }
}

// Sets the update instruction (RUIN) of every `step`th vector and feature
// record to 2 (delete), which a base cell must not have; the count changed.
size_t RecordsAheadSpoilInstructions(std::vector<uint8_t>& image, size_t step)
{
    size_t changed = 0, seen = 0;
    RecordsAheadForEachRecord(image, [&](const s57::CDataRecord& record) {
        std::string tag;
        if (record.GetLevelOneTag(tag) != iso8211::kStatusValid || (tag != "VRID" && tag != "FRID"))
            return;
        if (seen++ % step != step / 2)
            return;
        const uint8_t* ruin = nullptr;
        uint32_t n = 0;
        int kind = 0;
        if (record.GetSubfieldData(ruin, n, kind, tag, 0, "RUIN", 0) != iso8211::kStatusValid || n != 1)
            return;
        image[static_cast<size_t>(ruin - image.data())] = 2;
        ++changed;
    });
    return changed;
}

// Where the update instruction (RUIN) of each feature record is, in record
// order; SIZE_MAX where it does not read.
std::vector<size_t> RecordsAheadFeatureInstructions(const std::vector<uint8_t>& image)
{
    std::vector<size_t> found;
    RecordsAheadForEachRecord(image, [&](const s57::CDataRecord& record) {
        std::string tag;
        if (record.GetLevelOneTag(tag) != iso8211::kStatusValid || tag != "FRID")
            return;
        const uint8_t* ruin = nullptr;
        uint32_t n = 0;
        int kind = 0;
        const bool reads = record.GetSubfieldData(ruin, n, kind, tag, 0, "RUIN", 0) == iso8211::kStatusValid && n == 1;
        found.push_back(reads ? static_cast<size_t>(ruin - image.data()) : SIZE_MAX);
    });
    return found;
}

// Repeats a position in every `step`th edge record of at least three SG2D
// positions: the third takes the second's coordinates (the record keeps its
// length); the count changed.
size_t RecordsAheadRepeatPositions(std::vector<uint8_t>& image, size_t step)
{
    size_t changed = 0, seen = 0;
    RecordsAheadForEachRecord(image, [&](const s57::CDataRecord& record) {
        uint32_t groups = 0;
        if (record.GetGroupCount(groups, "SG2D", 0) != iso8211::kStatusValid || groups < 3 || seen++ % step != 0)
            return;
        const uint8_t* second = nullptr;
        const uint8_t* third = nullptr;
        uint32_t n = 0;
        int kind = 0;
        if (record.GetSubfieldData(second, n, kind, "SG2D", 0, "YCOO", 1) != iso8211::kStatusValid || n != 4 ||
            record.GetSubfieldData(third, n, kind, "SG2D", 0, "YCOO", 2) != iso8211::kStatusValid || n != 4 ||
            third - second != 8)
            return;
        std::copy(second, second + 8, image.begin() + (third - image.data()));
        ++changed;
    });
    return changed;
}

// The default settings with the technical messages logged, which the
// comparisons read.
s57::CCellUpdateLogAndCheckSettings RecordsAheadSettings()
{
    auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    settings.m_logTechnical = 1;
    return settings;
}

} // namespace

TEST(CellRecordsAhead, SameCellAndMessagesWithOneThreadAndSeveral)
{
    const CScratchFolder scratch("qv_records_ahead");
    const std::filesystem::path& folder = scratch.Path();
    const SBaseImage base = MakeBaseImage(SampleS57("noaa_US4MD81M/US4MD81M/US4MD81M.000"), 3);
    std::vector<uint8_t> spoilt = base.bytes;
    const size_t changed = RecordsAheadSpoilInstructions(spoilt, 997);
    ASSERT_GT(changed, 5u);

    auto settings = RecordsAheadSettings();
    const auto instruction = s57::CCellUpdateLogAndCheckSettings::kUpdateInstruction;
    struct SCase {
        const std::vector<uint8_t>* image;
        int32_t action; // of the update instruction check: 1 logs, 2 throws
        size_t messages;
        bool fails;
    };
    const SCase cases[] = {{&base.bytes, 1, 0, false}, {&spoilt, 1, changed, false}, {&spoilt, 2, 0, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.action);
        SCOPED_TRACE(c.messages);
        settings.SetAction(instruction, c.action);
        const SRecordsAheadBuild one = RecordsAheadBuild(*c.image, 1, settings, folder / "one.cell");
        EXPECT_EQ(!one.failure.empty(), c.fails) << one.failure;
        EXPECT_EQ(one.file.empty(), c.fails);
        size_t messages = 0;
        for (const auto& line : one.lines)
            messages += line.find(L"Unexpected Update Instruction: 2") != std::wstring::npos;
        EXPECT_EQ(messages, c.messages);
        if (c.fails) {
            EXPECT_NE(one.failure.find(L"Unexpected Update Instruction"), std::wstring::npos) << one.failure;
        }
        ExpectRecordsAheadAsOneThread(one, *c.image, settings, folder);
    }
}

// Edges thinned with an edge tolerance: on several threads the end of the
// vector records thins the edges the vector records leave; the cell and its
// messages are those of one thread, which thins each edge with its record.
TEST(CellRecordsAhead, ThinnedEdgesAlikeWithOneThreadAndSeveral)
{
    const CScratchFolder scratch("qv_records_ahead_thinned");
    const std::filesystem::path& folder = scratch.Path();
    const SBaseImage base = MakeBaseImage(SampleS57("noaa_US4MD81M/US4MD81M/US4MD81M.000"), 3);
    auto settings = RecordsAheadSettings();
    const double tolerance = 0.00003;
    const SRecordsAheadBuild one = RecordsAheadBuild(base.bytes, 1, settings, folder / "one.cell", tolerance);
    ASSERT_TRUE(one.failure.empty()) << one.failure;
    const SRecordsAheadBuild unthinned = RecordsAheadBuild(base.bytes, 1, settings, folder / "unthinned.cell");
    ASSERT_TRUE(unthinned.failure.empty()) << unthinned.failure;
    EXPECT_LT(one.file.size(), unthinned.file.size()) << "edges were thinned";
    ExpectRecordsAheadAsOneThread(one, base.bytes, settings, folder, tolerance);
}

// Edges with a position repeated: the edges left to thin later drop the same
// positions with the same messages as one thread does.
TEST(CellRecordsAhead, RepeatedPositionsDroppedAlikeWithOneThreadAndSeveral)
{
    const CScratchFolder scratch("qv_records_ahead_repeats");
    const std::filesystem::path& folder = scratch.Path();
    SBaseImage base = MakeBaseImage(SampleS57("noaa_US4MD81M/US4MD81M/US4MD81M.000"), 3);
    const size_t changed = RecordsAheadRepeatPositions(base.bytes, 7);
    ASSERT_GT(changed, 100u);
    auto settings = RecordsAheadSettings();
    const SRecordsAheadBuild one = RecordsAheadBuild(base.bytes, 1, settings, folder / "one.cell", 0.00003);
    ASSERT_TRUE(one.failure.empty()) << one.failure;
    size_t dropped = 0;
    for (const auto& line : one.lines)
        dropped += line.find(L"Duplicate position") != std::wstring::npos;
    EXPECT_EQ(dropped, changed);
    ExpectRecordsAheadAsOneThread(one, base.bytes, settings, folder, 0.00003);
}

// With several threads the record pass reads on past an area whose rings a
// worker still builds, keeping what the records after it log; the rings are
// taken in record order later. Messages and failures of feature records
// met meanwhile (spoilt update instructions, logged or thrown) and of the
// areas (a tolerance that spoils rings fails the build at an area) come in
// the order of one thread: an area's failure before a record's, the
// messages after a failure never logged.
TEST(CellRecordsAhead, FeatureFailuresAfterAreasBuiltAheadAsWithOneThread)
{
    const CScratchFolder scratch("qv_records_ahead_features");
    const std::filesystem::path& folder = scratch.Path();
    const SBaseImage base = MakeBaseImage(SampleS57("noaa_US4MD81M/US4MD81M/US4MD81M.000"), 3);
    const std::vector<size_t> instructions = RecordsAheadFeatureInstructions(base.bytes);
    ASSERT_GT(instructions.size(), 1000u);
    ASSERT_EQ(std::count(instructions.begin(), instructions.end(), SIZE_MAX), 0);
    std::vector<uint8_t> spread = base.bytes; // every 101st feature record from the 50th
    size_t spoilt = 0;
    for (size_t i = 50; i < instructions.size(); i += 101, ++spoilt)
        spread[instructions[i]] = 2;
    std::vector<uint8_t> last = base.bytes; // the last feature record alone
    last[instructions.back()] = 2;

    auto settings = RecordsAheadSettings();
    const auto instruction = s57::CCellUpdateLogAndCheckSettings::kUpdateInstruction;
    struct SCase {
        const std::vector<uint8_t>* image;
        int32_t action; // of the update instruction check: 1 logs, 2 throws
        double tolerance;
        const wchar_t* failure; // in the failure's text, or none
    };
    const SCase cases[] = {{&spread, 1, 0, nullptr},
                           {&spread, 2, 0, L"Unexpected Update Instruction"},
                           {&spread, 1, 0.003, L"olerance"},
                           {&last, 2, 0.003, L"olerance"}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.action);
        SCOPED_TRACE(c.tolerance);
        SCOPED_TRACE(c.image == &last ? "last" : "spread");
        settings.SetAction(instruction, c.action);
        const SRecordsAheadBuild one = RecordsAheadBuild(*c.image, 1, settings, folder / "one.cell", c.tolerance);
        size_t messages = 0;
        for (const auto& line : one.lines)
            messages += line.find(L"Unexpected Update Instruction: 2") != std::wstring::npos;
        if (c.failure) {
            EXPECT_NE(one.failure.find(c.failure), std::wstring::npos) << one.failure;
            EXPECT_TRUE(one.file.empty());
            EXPECT_LT(messages, spoilt);
        } else {
            EXPECT_TRUE(one.failure.empty()) << one.failure;
            EXPECT_EQ(messages, spoilt);
        }
        ExpectRecordsAheadAsOneThread(one, *c.image, settings, folder, c.tolerance);
    }
}

// The connected nodes the vector records give edge building, by RCID: small
// RCIDs in the table, large ones beyond it, a later record of the same RCID
// replacing the earlier, none for an RCID not given or no RCID at all.
TEST(CellRecordsAhead, ConnectedNodeTableFindsEachNodeByRcid)
{
    const vc::CRefPtr<s57::CVector_Point> a(new s57::CVector_Point(pvc::CGeoPos(1, 2)));
    const vc::CRefPtr<s57::CVector_Point> b(new s57::CVector_Point(pvc::CGeoPos(3, 4)));
    const uint32_t limit = s57::CConnectedNodeTable::kTableLimit;
    s57::CConnectedNodeTable nodes;
    EXPECT_EQ(nodes.Find(1u), nullptr);
    const std::pair<uint32_t, s57::CVector_Point*> set[] = {
        {1, a.get()}, {0, b.get()}, {5000, b.get()}, {limit - 1, a.get()}, {limit, b.get()}, {4000000000u, a.get()},
        {5000, a.get()}, {limit, a.get()}};
    std::map<uint32_t, s57::CVector_Point*> expected;
    for (const auto& [rcid, node] : set) {
        nodes.Set(rcid, node);
        expected[rcid] = node;
    }
    for (const auto& [rcid, node] : expected)
        EXPECT_EQ(nodes.Find(rcid), node) << rcid;
    for (const uint32_t missing : {2u, 4999u, 6000u, limit - 2, limit + 1, 4000000001u})
        EXPECT_EQ(nodes.Find(missing), nullptr) << missing;
    EXPECT_EQ(nodes.Find(std::nullopt), nullptr);
    nodes.Clear();
    EXPECT_EQ(nodes.Find(1u), nullptr);
    EXPECT_EQ(nodes.Find(limit), nullptr);
}

// The names of the areas whose rings come later: every name inserted is
// found, also after the table grew past its first size and with names that
// share a slot; others are not, but for the one name (all bits set) that is
// always taken for present; Clear forgets them all.
TEST(CellRecordsAhead, LongNameSetFindsEveryNameInserted)
{
    for (const size_t room : {size_t{0}, size_t{3}, size_t{5000}}) {
        SCOPED_TRACE(room);
        s57::CLongNameSet names(room);
        std::vector<s57::LongName> inserted;
        for (uint64_t i = 1; i <= 3000; ++i)
            inserted.push_back(i * 0x10001 + (i % 7) * (uint64_t{1} << 48));
        for (const s57::LongName name : inserted) {
            names.Insert(name);
            names.Insert(name); // twice: still once
        }
        for (const s57::LongName name : inserted)
            EXPECT_TRUE(names.Contains(name)) << name;
        for (const s57::LongName absent : {s57::LongName{0}, s57::LongName{2}, s57::LongName{0x10001 * 3001}})
            EXPECT_FALSE(names.Contains(absent)) << absent;
        EXPECT_TRUE(names.Contains(~s57::LongName{0}));
        names.Clear();
        for (const s57::LongName name : inserted)
            EXPECT_FALSE(names.Contains(name)) << name;
        names.Insert(inserted[10]);
        EXPECT_TRUE(names.Contains(inserted[10]));
        EXPECT_FALSE(names.Contains(inserted[11]));
    }
}
