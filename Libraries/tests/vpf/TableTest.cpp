#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include <vpf/Table.h>
#include <vpf/TableOwner.h>

#include "VpfTestSupport.h"

namespace vpftable_test {

using vpftest::Int32;
using vpftest::MakeIndex;
using vpftest::MakeTable;

const std::vector<std::string> kVarColumns = {"id=I,1,P,Row id,-,-,-", "name=T,*,N,Name,-,-,-"};

std::string VarRecord(int32_t id, const std::string& name)
{
    return Int32(id) + Int32(static_cast<int32_t>(name.size())) + name;
}

// Record offsets of every row.
std::vector<int64_t> Offsets(const vpf::CTable& t)
{
    std::vector<int64_t> offsets;
    for (int32_t row = 1; row <= t.RowCount(); ++row)
        offsets.push_back(t.RecordOffset(row));
    return offsets;
}

TEST(VpfTable, SampleTablesReadTheirHeadersThroughLowerCaseNames)
{
    // Names as the tables and the LAT spell them; the media are upper case.
    struct Row {
        const char* path;
        const wchar_t* description;
        int columns;
        int32_t rows;
        bool fixedLength;
    } rows[] = {
        {"dht", L"DNC Database Header Table", 20, 1, true},
        {"lat", L"Library Attribute Table", 6, 76, true},
        {"coa17d/cul/gjng/edg", L"EDG, Cultural Landmarks Edge Primitive Table", 8, 23, false},   // through EDX
        {"coa17d/ecr/gjng/txt", L"TXT, Earth Cover Text Primitive Table", 3, 322, false},          // through TXX
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        const vpf::CTable t(vpftest::DncPath(r.path), nullptr);
        EXPECT_EQ(t.Description(), r.description);
        EXPECT_EQ(t.NarrativeTable(), L"");   // "-"
        EXPECT_EQ(t.ColumnCount(), r.columns);
        EXPECT_EQ(t.RowCount(), r.rows);
        EXPECT_EQ(t.RecordLength() > 0, r.fixedLength);
        EXPECT_FALSE(t.IsIndexedInMemory());
    }
    const vpf::CTable lat(vpftest::DncPath("lat"), nullptr);
    EXPECT_EQ(lat.RecordLength(), 4 + 8 + 4 * 4);
    const vpf::CTable::CColumn& name = lat.Column(2);
    EXPECT_EQ(name.Name(), "library_name");
    EXPECT_EQ(name.Type(), 'T');
    EXPECT_EQ(name.Field(2), L"P");
    EXPECT_EQ(name.Field(3), L"The library name");
    EXPECT_EQ(name.ValueDescriptionTable(), L"");
    EXPECT_EQ(name.FixedSize(), 8);
    EXPECT_EQ(lat.ColumnIndex("xmax"), 5);
    EXPECT_EQ(lat.ColumnName(5), "xmax");
    EXPECT_EQ(lat.ColumnDescription(5), L"X coordinate of the NE corner");
    EXPECT_EQ(lat.ColumnName(7), "");
}

TEST(VpfTable, EdgeTableIndexedInMemoryGivesTheIndexFileOffsets)
{
    const vpf::CTable indexed(vpftest::DncPath("COA17D/CUL/GJNG/EDG"), nullptr);
    ASSERT_EQ(indexed.RowCount(), 23);
    vpftest::CTempFolder folder;
    std::filesystem::copy_file(vpftest::DncCopy() / "COA17D/CUL/GJNG/EDG", folder.Path() / "EDG");
    const vpf::CTable walked(folder.Wide("EDG"), nullptr);
    EXPECT_TRUE(walked.IsIndexedInMemory());
    EXPECT_EQ(Offsets(walked), Offsets(indexed));
    // The offsets are those EDX holds.
    const std::string edx = vpftest::ReadBytes(vpftest::DncCopy() / "COA17D/CUL/GJNG/EDX");
    EXPECT_EQ(indexed.RecordOffset(23), *reinterpret_cast<const int32_t*>(edx.data() + 8 + 8 * 22));
}

TEST(VpfTable, HandMadeTablesFollowTheLayoutRules)
{
    vpftest::CTempFolder folder;
    auto write = [&](const std::string& name, const std::string& bytes) {
        vpftest::WriteBytes(folder.Path() / name, bytes);
        return folder.Wide(name);
    };
    const std::vector<std::string> fixed10 = {"id=I,1,P,Row id,-,-,-", "code=T,6,N,Code,-,-,-"};
    const std::string var = VarRecord(1, "abc") + VarRecord(2, "de");

    // No record bytes after the header: no columns, no rows.
    const std::string noRecords = MakeTable(kVarColumns, "");
    {
        const vpf::CTable t(write("empty.tab", noRecords), nullptr);
        EXPECT_EQ(t.ColumnCount(), 0);
        EXPECT_EQ(t.RowCount(), 0);
    }
    // Byte 4 neither 'L' nor 'M' (the byte-order character left out).
    {
        std::string noOrder = MakeTable(kVarColumns, var);
        noOrder.erase(4, 1);
        noOrder.replace(0, 4, Int32(static_cast<int32_t>(noOrder.size()) - 4 - static_cast<int32_t>(var.size())));
        const vpf::CTable t(write("noorder.tab", noOrder), nullptr);
        EXPECT_EQ(t.ColumnCount(), 0);
        EXPECT_EQ(t.RowCount(), 0);
    }
    // 'M' is read like 'L': the header length and the index file are little-endian.
    {
        const std::string bytes = MakeTable(kVarColumns, var, "Big", "-", 'M');
        const int32_t first = static_cast<int32_t>(bytes.size() - var.size());
        const std::wstring path = write("big.tab", bytes);
        write("big.taX", MakeIndex({{first, 11}, {first + 11, 10}}));
        const vpf::CTable t(path, nullptr);
        EXPECT_EQ(t.Description(), L"Big");
        EXPECT_EQ(t.ColumnCount(), 2);
        EXPECT_EQ(t.RowCount(), 2);
        EXPECT_FALSE(t.IsIndexedInMemory());
        EXPECT_EQ(t.RecordOffset(2), first + 11);
    }
    // 10-byte records in 25 bytes: 2 rows, the partial record not counted.
    {
        const vpf::CTable t(write("fixed.tab", MakeTable(fixed10, std::string(25, 'x'))), nullptr);
        EXPECT_EQ(t.RecordLength(), 10);
        EXPECT_EQ(t.RowCount(), 2);
    }
    // The same fixed layout with an index file is read through the index file.
    {
        const std::string bytes = MakeTable(fixed10, std::string(30, 'x'));
        const int32_t first = static_cast<int32_t>(bytes.size() - 30);
        const std::wstring path = write("fixidx.tab", bytes);
        write("fixidx.taX", MakeIndex({{first + 20, 10}}));
        const vpf::CTable t(path, nullptr);
        EXPECT_EQ(t.RecordLength(), 0);
        EXPECT_EQ(t.RowCount(), 1);
        EXPECT_EQ(t.RecordOffset(1), first + 20);
    }
    // Without an index file the records are walked; only whole records are
    // rows, and a cut last record is the table's problem.
    {
        const std::string records = var + VarRecord(3, "fghij").substr(0, 10);
        const std::string bytes = MakeTable(kVarColumns, records);
        const int64_t first = static_cast<int64_t>(bytes.size() - records.size());
        const vpf::CTable t(write("walk.tab", bytes), nullptr);
        EXPECT_TRUE(t.IsIndexedInMemory());
        EXPECT_EQ(Offsets(t), (std::vector<int64_t>{first, first + 11}));
        EXPECT_NE(t.Problem().find(L"runs past the end of the file"), std::wstring::npos) << t.Problem();
        const vpf::CTable whole(write("whole.tab", MakeTable(kVarColumns, var)), nullptr);
        EXPECT_EQ(whole.RowCount(), 2);
        EXPECT_EQ(whole.Problem(), L"");
    }
    // "fcs" in any case names its index with 'Z', every other table with 'X'.
    for (const char* name : {"fcs", "FCS", "fCs"}) {
        SCOPED_TRACE(name);
        vpftest::CTempFolder sub;
        const std::string bytes = MakeTable(kVarColumns, var);
        const int32_t first = static_cast<int32_t>(bytes.size() - var.size());
        vpftest::WriteBytes(sub.Path() / name, bytes);
        std::string index = name;
        index.back() = 'Z';
        vpftest::WriteBytes(sub.Path() / index, MakeIndex({{first + 11, 10}}));
        index.back() = 'X';
        vpftest::WriteBytes(sub.Path() / index, MakeIndex({{first, 11}, {first + 11, 10}}));
        const vpf::CTable t(sub.Wide(name), nullptr);
        EXPECT_EQ(t.RowCount(), 1);
        EXPECT_EQ(t.RecordOffset(1), first + 11);
    }
    // Column names match whole and case-sensitively; "-" reads as empty.
    {
        const vpf::CTable t(write("names.tab", MakeTable({"id_2=I,1,N,Second,-,-,-", "ID=I,1,N,Upper,-,-,-",
                                                          "id=I,1,P,-,char.vdt,-,-"},
                                                         std::string(12, '\0'), "Names", "names.doc")),
                            nullptr);
        EXPECT_EQ(t.ColumnIndex("id"), 3);
        EXPECT_EQ(t.ColumnIndex("ID"), 2);
        EXPECT_EQ(t.ColumnIndex("id_"), 0);
        EXPECT_EQ(t.ColumnIndex("id"), 3);   // from the cache
        int column = 0;
        EXPECT_FALSE(t.FindColumn(column, "i"));
        EXPECT_EQ(t.NarrativeTable(), L"names.doc");
        EXPECT_EQ(t.Column(3).Field(3), L"");
        EXPECT_EQ(t.Column(3).ValueDescriptionTable(), L"char.vdt");
        EXPECT_EQ(t.Column(3).Field(6), L"");
        EXPECT_EQ(t.Column(3).Field(9), L"");
    }
}

TEST(VpfTable, UntrustworthyIndexFilesAndCountsAreNotFollowed)
{
    vpftest::CTempFolder folder;
    const std::string var = VarRecord(1, "abc") + VarRecord(2, "de");
    const std::string bytes = MakeTable(kVarColumns, var);
    const int32_t first = static_cast<int32_t>(bytes.size() - var.size());
    const int32_t size = static_cast<int32_t>(bytes.size());
    // Each bad index file: the records are indexed in memory instead.
    struct Row {
        const char* why;
        std::string index;
    } rows[] = {
        {"count larger than the entries held", MakeIndex({{first, 11}, {first + 11, 10}}, 3)},
        {"negative count", MakeIndex({}, -5).replace(0, 4, Int32(-5))},
        {"entry inside the header", MakeIndex({{first - 1, 11}, {first + 11, 10}})},
        {"entry at the end of the file", MakeIndex({{first, 11}, {size, 10}})},
        {"header cut short", std::string("\x02\0\0", 3)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        vpftest::WriteBytes(folder.Path() / "t.tab", bytes);
        vpftest::WriteBytes(folder.Path() / "t.taX", r.index);
        const vpf::CTable t(folder.Wide("t.tab"), nullptr);
        EXPECT_TRUE(t.IsIndexedInMemory());
        EXPECT_EQ(Offsets(t), (std::vector<int64_t>{first, first + 11}));
    }
    // The walk stops at a negative count or at a field that runs past the
    // end; the whole records walked so far are the rows.
    struct Walk {
        const char* why;
        std::string records;
        size_t rows;
    } walks[] = {
        {"negative count in the second record", VarRecord(1, "abc") + Int32(2) + Int32(-1) + VarRecord(3, "x"), 1},
        {"count running past the end", VarRecord(1, "abc") + Int32(2) + Int32(1000) + "xy", 1},
        {"huge count", VarRecord(1, "abc") + Int32(2) + Int32(0x7FFFFFFF), 1},
        {"count itself cut", VarRecord(1, "abc") + Int32(2) + "\x01\x00", 1},
    };
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.why);
        const vpf::CTable t(vpf::CCache::CFileImage::FromBytes(MakeTable(kVarColumns, w.records).data(),
                                                               MakeTable(kVarColumns, w.records).size()),
                            nullptr);
        EXPECT_EQ(static_cast<size_t>(t.RowCount()), w.rows);
        EXPECT_NE(t.LocateField(1, 2), nullptr);
        // The record with the bad count is no row.
        EXPECT_EQ(t.LocateField(2, 2), nullptr);
        EXPECT_FALSE(t.Problem().empty());
    }
}

TEST(VpfTable, PatchedCopiesOfTheEdgeTableAreIndexedSafely)
{
    const std::filesystem::path edgDir = vpftest::DncCopy() / "COA17D/CUL/GJNG";
    const vpf::CTable original(plat::text::FromUtf8((edgDir / "EDG").string()), nullptr);
    ASSERT_EQ(original.RowCount(), 23);
    const std::string edg = vpftest::ReadBytes(edgDir / "EDG");
    const std::string edx = vpftest::ReadBytes(edgDir / "EDX");
    auto patched = [](std::string bytes, size_t at, int32_t value) {
        return bytes.replace(at, 4, Int32(value));
    };
    // Bad index files: the in-memory index gives the true offsets.
    for (const auto& [why, index] : std::vector<std::pair<const char*, std::string>>{
             {"count 24 over 23 entries", patched(edx, 0, 24)},
             {"entry 7 at offset 0", patched(edx, 8 + 8 * 6, 0)},
             {"entry 23 past the end", patched(edx, 8 + 8 * 22, static_cast<int32_t>(edg.size()))}}) {
        SCOPED_TRACE(why);
        vpftest::CTempFolder folder;
        vpftest::WriteBytes(folder.Path() / "EDG", edg);
        vpftest::WriteBytes(folder.Path() / "EDX", index);
        const vpf::CTable t(folder.Wide("EDG"), nullptr);
        EXPECT_TRUE(t.IsIndexedInMemory());
        EXPECT_EQ(Offsets(t), Offsets(original));
    }
    // Without EDX, a negative or oversized coordinate count in record 5 ends
    // the walk there: rows 1 to 4.
    const int coordinates = original.ColumnIndex("coordinates");
    const size_t count5 = static_cast<size_t>(original.LocateField(5, coordinates) - original.Start());
    for (int32_t bad : {-1, 0x10000000}) {
        SCOPED_TRACE(bad);
        vpftest::CTempFolder folder;
        vpftest::WriteBytes(folder.Path() / "EDG", patched(edg, count5, bad));
        const vpf::CTable t(folder.Wide("EDG"), nullptr);
        EXPECT_EQ(t.RowCount(), 4);
        EXPECT_EQ(t.RecordOffset(4), original.RecordOffset(4));
        EXPECT_EQ(t.RecordOffset(5), -1);
    }
}

// `truncate -s -10` of an edge table with its index file: the index names a
// record the file no longer holds whole, so the records are walked and the
// 22 whole ones are the rows; the cut is reported once through the cache.
TEST(VpfTable, ACutTableCountsWholeRecordsOnly)
{
    const std::filesystem::path edgDir = vpftest::DncCopy() / "COA17D/CUL/GJNG";
    const std::string edg = vpftest::ReadBytes(edgDir / "EDG");
    vpftest::CTempFolder folder;
    vpftest::WriteBytes(folder.Path() / "EDG", edg.substr(0, edg.size() - 10));
    vpftest::WriteBytes(folder.Path() / "EDX", vpftest::ReadBytes(edgDir / "EDX"));
    vpf::CCache cache(20);
    vpftest::CProblemCapture problems(cache);
    const vpf::CTable t(folder.Wide("EDG"), &cache);
    EXPECT_EQ(t.RowCount(), 22);
    const vpf::CTable original(plat::text::FromUtf8((edgDir / "EDG").string()), nullptr);
    for (int32_t row = 1; row <= 22; ++row)
        EXPECT_EQ(t.RecordOffset(row), original.RecordOffset(row));
    const vpf::CTable again(folder.Wide("EDG"), &cache);
    ASSERT_EQ(problems.lines.size(), 1u);
    EXPECT_EQ(problems.Count(folder.Wide("EDG") + L": the record after row 22"), 1u) << problems.lines[0];
}

// A header length that does not end the header at its closing ';' would
// read every record from the wrong bytes: the table is empty, and the path
// and the reason are reported once through the cache's logger.
TEST(VpfTable, ALyingHeaderLengthIsReported)
{
    struct Row {
        const char* table;
        int32_t change;   // added to the stored length
        const wchar_t* reason;
    } rows[] = {
        {"COA17D/ECR/GJNG/EDG", 3, L"does not end the header at its closing ';'"},
        {"COA17D/NAV/LIGHTSP.PFT", 1, L"does not end the header at its closing ';'"},
        {"COA17D/NAV/LIGHTSP.PFT", -1, L"does not end the header at its closing ';'"},
        {"COA17D/NAV/LIGHTSP.PFT", 0x40000000, L"runs past the end of the file"},
        {"COA17D/NAV/LIGHTSP.PFT", -0x40000000, L"runs past the end of the file"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.table) + " " + std::to_string(r.change));
        std::string bytes = vpftest::ReadBytes(vpftest::DncCopy() / r.table);
        int32_t length = 0;
        std::memcpy(&length, bytes.data(), 4);
        bytes.replace(0, 4, Int32(length + r.change));
        vpftest::CTempFolder folder;
        vpftest::WriteBytes(folder.Path() / "t", bytes);
        const auto cache = std::make_shared<vpf::CCache>(20);
        vpftest::CProblemCapture problems(*cache);
        vpf::CTableOwner owner(folder.Wide(), cache);
        EXPECT_EQ(owner.GetTable(L"t"), nullptr);
        const vpf::CTable reopened(folder.Wide("t"), cache.get());
        EXPECT_EQ(reopened.RowCount(), 0);
        EXPECT_NE(reopened.Problem().find(r.reason), std::wstring::npos) << reopened.Problem();
        ASSERT_EQ(problems.lines.size(), 1u);
        EXPECT_EQ(problems.Count(L"VPF table " + folder.Wide("t") + L": the header length " +
                                 std::to_wstring(length + r.change)),
                  1u)
            << problems.lines[0];
    }
    // The sample's own tables, read through one cache, report nothing.
    vpf::CCache cache(20);
    vpftest::CProblemCapture problems(cache);
    for (const char* table : {"COA17D/ECR/GJNG/EDG", "COA17D/NAV/LIGHTSP.PFT", "DHT", "COA17D/LHT"}) {
        const vpf::CTable t(vpftest::DncPath(table), &cache);
        EXPECT_GT(t.RowCount(), 0) << table;
    }
    EXPECT_TRUE(problems.lines.empty());
}

// The installer's check: every table of the sample is whole; each kind of
// damage is named, also where the reader itself would go on with what it
// can read.
TEST(VpfTable, CheckWholeRefusesEveryKindOfDamage)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(vpftest::DncCopy())) {
        const std::string name = entry.path().filename().string();
        for (const char* table : {"DHT", "LAT", "LHT", "CAT", "EDG", "TXT", "SOUNDP.PFT", "LIGHTSP.PFT", "INT.VDT"}) {
            if (entry.is_regular_file() && name == table) {
                EXPECT_EQ(vpf::CTable::CheckWhole(plat::text::FromUtf8(entry.path().string())), L"") << entry.path();
            }
        }
    }
    const std::filesystem::path edgDir = vpftest::DncCopy() / "COA17D/CUL/GJNG";
    const std::string edg = vpftest::ReadBytes(edgDir / "EDG");
    const std::string edx = vpftest::ReadBytes(edgDir / "EDX");
    const std::string soundp = vpftest::ReadBytes(vpftest::DncCopy() / "COA17D/HYD/SOUNDP.PFT");
    const vpf::CTable original(plat::text::FromUtf8((edgDir / "EDG").string()), nullptr);
    const size_t third = static_cast<size_t>(original.RecordOffset(3));
    int32_t headerLength = 0;
    std::memcpy(&headerLength, soundp.data(), 4);
    const size_t soundpFirst = 4 + static_cast<size_t>(headerLength);
    struct Row {
        const char* why;
        std::string table;
        std::optional<std::string> index;   // EDX beside it
        const wchar_t* reason;
    } rows[] = {
        {"a lying header length", std::string(soundp).replace(0, 4, Int32(headerLength + 2)), std::nullopt,
         L"does not end the header at its closing ';'"},
        {"cut inside a record", soundp.substr(0, soundp.size() - 3), std::nullopt, L"less than a record"},
        {"cut to 100 bytes", soundp.substr(0, 100), std::nullopt, L"runs past the end of the file"},
        {"no table at all", std::string(200, 'x'), std::nullopt, L"not a VPF table"},
        {"an empty file", std::string(), std::nullopt, L"empty"},
        {"cut with its index", edg.substr(0, edg.size() - 10), edx, L"runs past the end"},
        {"an index that does not fit", edg, std::string(edx).replace(8 + 8 * 6, 4, Int32(0)),
         L"index file does not fit"},
        {"an index placing a row elsewhere", edg,
         std::string(edx).replace(8 + 8, 4, Int32(static_cast<int32_t>(third))), L"row 2 is indexed at offset"},
        {"records beyond the index's count", edg,
         std::string(edx).replace(0, 4, Int32(original.RowCount() - 1)), L"records go on past the 22 rows"},
        {"a row whose id is not its number", std::string(soundp).replace(soundpFirst + 35, 4, Int32(7)),
         std::nullopt, L"row 2 has the id 7"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        vpftest::CTempFolder folder;
        vpftest::WriteBytes(folder.Path() / "EDG", r.table);
        if (r.index)
            vpftest::WriteBytes(folder.Path() / "EDX", *r.index);
        const std::wstring problem = vpf::CTable::CheckWhole(folder.Wide("EDG"));
        EXPECT_NE(problem.find(r.reason), std::wstring::npos) << plat::text::ToUtf8(problem);
    }
    vpftest::CTempFolder folder;
    EXPECT_EQ(vpf::CTable::CheckWhole(folder.Wide("absent")), L"the file is missing, empty or cannot be read");
}

TEST(VpfTableOwner, OpensEachTableOnceAndRemembersAbsentOnes)
{
    vpftest::CTempFolder folder;
    auto cache = std::make_shared<vpf::CCache>(20);
    vpf::CTableOwner owner(folder.Wide(), cache);
    EXPECT_EQ(owner.Folder().back(), L'/');
    // A missing table, asked twice: the second request does not look again,
    // even though the file now exists.
    EXPECT_EQ(owner.GetTable(L"missing.tab"), nullptr);
    EXPECT_EQ(cache->EntryCount(), 1u);
    vpftest::WriteBytes(folder.Path() / "missing.tab", MakeTable(kVarColumns, VarRecord(1, "a")));
    EXPECT_EQ(owner.GetTable(L"missing.tab"), nullptr);
    EXPECT_EQ(cache->EntryCount(), 1u);
    // A table without records is absent too; a good one is kept.
    vpftest::WriteBytes(folder.Path() / "norec.tab", MakeTable(kVarColumns, ""));
    EXPECT_EQ(owner.GetTable(L"norec.tab"), nullptr);
    vpftest::WriteBytes(folder.Path() / "good.tab", MakeTable(kVarColumns, VarRecord(1, "a")));
    vpf::CTable* good = owner.GetTable(L"good.tab");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->RowCount(), 1);
    EXPECT_EQ(owner.GetTable(L"good.tab"), good);
    EXPECT_EQ(owner.GetThematicIndex(L"none.pti"), nullptr);

    // Over the sample library, without a cache, as the importer opens "dht".
    vpf::CTableOwner database(plat::text::FromUtf8(vpftest::DncCopy().string()), nullptr);
    vpf::CTable* dht = database.GetTable(L"dht");
    ASSERT_NE(dht, nullptr);
    EXPECT_EQ(dht->ColumnIndex("database_name"), 3);
    EXPECT_EQ(dht->RowCount(), 1);
    EXPECT_NE(database.GetThematicIndex(L"COA17D/CUL/BUILDNP3.PTI"), nullptr);
}

} // namespace vpftable_test
