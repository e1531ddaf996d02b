// The cell object and its cell file: the byte layout at its fixed offsets,
// older schemas read through a writer of their layout, shared slaves stored
// once, counts and classes checked on reading, the summary dump, the
// coverage outlines and the round trip of a cell made from the features of
// a real cell.
#include <s57/model/Cell.h>

#include <s57/cellfile/CellFileStream.h>
#include <s57/cellfile/LoadedObjects.h>
#include <s57/model/Vector_Areas.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>

#include <env/ContextScope.h>
#include <geo/GeoArea_Cylindrical.h>
#include <mfcx/ArchiveSchema.h>
#include <plat/File.h>
#include <plat/MfcException.h>
#include <plat/Text.h>

#include "../iso8211/FuzzReplay.h"
#include "FeatureRecordImage.h"
#include <qvtest/s57/SampleCell.h>
#include <qvtest/s57/SampleCellFeatures.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace s57test;

namespace {

// Cells are made in memory from a few counted features, or taken from the real harbour cell,
// written with WriteFile, and then either compared as raw bytes or read back into a fresh cell.
// CellOfFeatures fills the two arrays and then builds the index over the discrete one.
// CellArchiveBytes gives the expected bytes of single parts, while OldCellBytes and patched copies
// of a good file supply input that WriteFile would not produce. Features live by the references of
// the arrays and of their masters, so many checks are on reference counts. The coverage tests use
// no cell file and look only at the outlines a cell computes.
const fs::path kCellHarbour = fs::path(QV_SHARED_DATA) / "s57/noaa_US5HA24M/US5HA24M/US5HA24M.000";

// A folder of its own per test program run, removed at the end.
class CellFileFolder {
public:
    // The path depends on the process id alone, so test programs running side by side keep apart.
    // Two of these objects alive at once in one process would share the folder, and the first
    // destroyed would remove the other's files.
    CellFileFolder() : m_path(fs::temp_directory_path() / ("qv_cellfile_" + std::to_string(::getpid())))
    {
        fs::create_directories(m_path);
    }
    ~CellFileFolder()
    {
        // The overload with an error code is used so that a folder that cannot be deleted does not
        // throw out of the destructor.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    // Only joins the path; no file is created, so the name of a file that does not exist can be
    // asked for too.
    std::wstring File(const std::string& name) const { return (m_path / name).wstring(); }

private:
    fs::path m_path;
};

// A file that cannot be opened gives an empty vector rather than an error. The checked reads by
// the callers, at() and CellFileAt, then report the failure.
std::vector<uint8_t> CellFileBytes(const std::wstring& path)
{
    std::ifstream in(fs::path(path), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Truncation matters because some tests write several variants under one name: a shorter file must
// not keep the tail of the longer one before it. The stream closes on return, so all the bytes are
// there for the ReadFile that follows.
void WriteCellFileBytes(const std::wstring& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(fs::path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads a value at a byte offset, copying it because the offset need not be aligned for T. An
// offset past the end records a test failure and yields zero, without reading outside the vector
// and without ending the test.
template <class T>
T CellFileAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value{};
    EXPECT_LE(offset + sizeof(T), bytes.size());
    if (offset + sizeof(T) <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Whatever a storing archive writes for one call.
template <class F>
std::vector<uint8_t> CellArchiveBytes(F write)
{
    // Each call has an archive of its own, so its table of classes and objects starts empty and
    // the first object comes out in full with its class name. Close flushes the archive's buffer
    // into the stream, so it has to come before Bytes.
    plat::mfc::CMemoryArchiveStream out;
    plat::mfc::CArchive ar(out, plat::mfc::CArchive::store);
    write(ar);
    ar.Close();
    return out.Bytes();
}

// A cell of features made in memory: the array entries take one reference
// each, the index is built over the discrete ones.
s57::CCell* CellOfFeatures(s57::CCell& cell, const std::vector<s57::CFeature*>& discrete,
                           const std::vector<s57::CFeature*>& slaves, const pvc::CGeoRect& extent)
{
    // A feature fresh from new has a count of zero, so this AddRef makes the array its first
    // holder. A slave is counted here once for the array, besides the reference each master took
    // in SetSlaves.
    for (s57::CFeature* f : discrete) {
        f->AddRef();
        cell.DiscreteFeatures().push_back(f);
    }
    for (s57::CFeature* f : slaves) {
        f->AddRef();
        cell.SlaveFeatures().push_back(f);
    }
    // The arrays must be full before this call. Build works on the cell's own discrete array and
    // may reorder it, so a test that needs a feature's place has to look it up in the cell
    // afterwards and not rely on the order it passed in.
    cell.SpatialIndex().Build(cell.DiscreteFeatures(), extent);
    return &cell;
}

// The harbour cell as the builder would leave it, with fixed values.
std::unique_ptr<s57::CCell> AssembleCell(const fs::path& path)
{
    std::unique_ptr<s57::CCell> cell = s57test::AssembleSampleCell(path);
    cell->SetCompilationScale(12000);
    // Product in the high byte and usage in the low one: 1 << 8 | 5 is 0x0105.
    cell->SetProductAndUsage(static_cast<uint16_t>(1 << 8 | 5));
    cell->SetEdition(3);
    cell->SetUpdateNumber(2);
    cell->SetIssueDate(pvc::CDateTime(45500.0));
    cell->SetUpdateApplicationDate(pvc::CDateTime(45400.0));
    cell->SetAgency(550);
    cell->SetVerticalDatum(3);
    cell->SetSoundingDatum(12);
    cell->SetComment(L"Produced by NOAA");
    return cell;
}

// The fixed values of the golden cell.
void SetGoldenValues(s57::CCell& cell)
{
    // Neighbouring fields of the same width get different values, such as 17 and 23 for the two
    // datums and 2, 3 and 4 for the units, so that two fields swapped in writing or reading show
    // up.
    cell.SetCompilationScale(22000);
    cell.SetProductAndUsage(static_cast<uint16_t>(1 << 8 | 5));
    // Coordinates are whole ten-millionths of a degree, so 213000000 is 21.3 degrees. WriteFile
    // replaces the extent by the index's cell extent, which is why the golden test gives this same
    // rectangle to the index.
    cell.SetExtent(pvc::CGeoRect(213000000, 212500000, -1577500000, -1580000000));
    cell.SetEdition(4);
    cell.SetUpdateNumber(7);
    cell.SetIssueDate(pvc::CDateTime(45123.0));
    cell.SetUpdateApplicationDate(pvc::CDateTime(45100.5));
    cell.SetVerticalDatum(17);
    cell.SetSoundingDatum(23);
    cell.SetAgency(0x0226);
    cell.SetPositionalAccuracyUnits(2);
    cell.SetDepthUnits(3);
    cell.SetHeightUnits(4);
    // Two of the five characters lie outside ASCII, so the text shows how the comment is encoded:
    // ö is stored as F6 00 and ß as DF 00.
    cell.SetComment(L"Größe");
}

// Checks the header field by field at literal offsets, then compares everything after the comment
// with parts serialized separately, and last reads the file back. A field added, dropped or
// resized shifts what follows it and fails here.
TEST(CellFile, GoldenBytesAtTheFixedOffsets)
{
    CellFileFolder folder;
    s57::CCell cell;
    SetGoldenValues(cell);
    auto* feature = new s57::CFeature_NoGeo(s57::SFoid{550, 4711, 2});
    CellOfFeatures(cell, {feature}, {}, pvc::CGeoRect(213000000, 212500000, -1577500000, -1580000000));
    const std::wstring path = folder.File("GOLDEN.current");
    cell.WriteFile(path);
    const std::vector<uint8_t> b = CellFileBytes(path);

    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(b.at(i), 0) << "reserved byte " << i;
    EXPECT_EQ(CellFileAt<int32_t>(b, 8), 6);
    EXPECT_EQ(CellFileAt<int32_t>(b, 12), 22000);
    // In memory the product is the high byte of one 16-bit value, but the file has the usage byte
    // first: 0x0105 appears as 5, then 1.
    EXPECT_EQ(b.at(16), 5);  // usage
    EXPECT_EQ(b.at(17), 1);  // product
    EXPECT_EQ(CellFileAt<uint16_t>(b, 18), 0);
    // The extent is stored as four doubles in degrees, 32 bytes from 20 to 51, although it is held
    // in integers in memory. 21.3 and 21.25 are compared exactly, so the conversion must give the
    // nearest double.
    EXPECT_EQ(CellFileAt<double>(b, 20), 21.3);
    EXPECT_EQ(CellFileAt<double>(b, 28), 21.25);
    EXPECT_EQ(CellFileAt<double>(b, 36), -157.75);
    EXPECT_EQ(CellFileAt<double>(b, 44), -158.0);
    EXPECT_EQ(CellFileAt<int32_t>(b, 52), 4);
    EXPECT_EQ(CellFileAt<int32_t>(b, 56), 7);
    EXPECT_EQ(CellFileAt<double>(b, 60), 45123.0);
    EXPECT_EQ(CellFileAt<double>(b, 68), 45100.5);
    EXPECT_EQ(b.at(76), 17);
    EXPECT_EQ(b.at(77), 23);
    EXPECT_EQ(CellFileAt<uint16_t>(b, 78), 0x0226);
    EXPECT_EQ(b.at(80), 2);
    EXPECT_EQ(b.at(81), 3);
    EXPECT_EQ(b.at(82), 4);
    // The comment: the UTF-16 marker, five characters, UTF-16LE.
    const std::vector<uint8_t> comment = {0xFF, 0xFE, 0xFF, 5, 'G', 0, 'r', 0, 0xF6, 0, 0xDF, 0, 'e', 0};
    // Guards the iterator arithmetic below. The comment takes 3 marker bytes, 1 length byte and 5
    // times 2 bytes of text, 14 in all, so the arrays begin at 83 + 14 = 97.
    ASSERT_GE(b.size(), 83 + comment.size());
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 83, b.begin() + 83 + long(comment.size())), comment);

    // Then the discrete array (one feature, in full), the empty slave array
    // and the index record, each as written on its own.
    std::vector<uint8_t> rest = CellArchiveBytes([&](plat::mfc::CArchive& ar) {
        // The feature is the first object in this archive just as it is in the file, so both give
        // it the same class tag and name and the bytes can be compared directly.
        ar << int32_t{1};
        ar.WriteObject(feature);
        ar << int32_t{0};
    });
    const std::vector<uint8_t> index = CellArchiveBytes([&](plat::mfc::CArchive& ar) { cell.SpatialIndex().Serialize(ar); });
    rest.insert(rest.end(), index.begin(), index.end());
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 83 + long(comment.size()), b.end()), rest);
    // The feature's class comes first under its name.
    const std::string name = "CFeature_NoGeo";
    // After the 4 bytes of the discrete count, the object begins at 101 with 0xFFFF, the archive's
    // tag for a class not met before. Two 16-bit words follow, schema and name length, so the name
    // starts at 101 + 6 = 107, which is 97 + 10.
    EXPECT_EQ(CellFileAt<uint16_t>(b, 97 + 4), 0xFFFF);
    EXPECT_EQ(std::string(b.begin() + 97 + 10, b.begin() + 97 + 10 + long(name.size())), name);

    s57::CCell back;
    back.ReadFile(path);
    EXPECT_EQ(back.GetCompilationScale(), 22000);
    EXPECT_EQ(back.GetProductAndUsage(), 0x0105);
    EXPECT_EQ(back.GetExtent(), cell.GetExtent());
    EXPECT_EQ(back.GetEdition(), 4);
    EXPECT_EQ(back.GetUpdateNumber(), 7);
    EXPECT_EQ(back.GetIssueDate().Value(), 45123.0);
    EXPECT_EQ(back.GetUpdateApplicationDate().Value(), 45100.5);
    EXPECT_EQ(back.GetVerticalDatum(), 17);
    EXPECT_EQ(back.GetSoundingDatum(), 23);
    EXPECT_EQ(back.GetAgency(), 0x0226);
    EXPECT_EQ(back.GetPositionalAccuracyUnits(), 2);
    EXPECT_EQ(back.GetDepthUnits(), 3);
    EXPECT_EQ(back.GetHeightUnits(), 4);
    EXPECT_EQ(back.GetComment(), L"Größe");
    // The size estimate of a cell that was read is twice the length of its file.
    EXPECT_EQ(back.GetSizeEstimate(), int32_t(2 * b.size()));
    ASSERT_EQ(back.GetDiscreteFeatures().size(), 1u);
    EXPECT_EQ(back.GetDiscreteFeatures()[0]->Foid().fidn, 4711u);
    // The array is the one holder. A higher count would keep the feature alive after the cell, a
    // lower one would free it too early.
    EXPECT_EQ(back.GetDiscreteFeatures()[0]->RefCount(), 1);
    // The index refers to the array of the cell it was read into, so it is valid only as long as
    // that cell.
    EXPECT_EQ(back.GetSpatialIndex().Features(), &back.GetDiscreteFeatures());
}

// Two kinds of emptiness: a cell whose index was never built, and one whose index was built over
// nothing. The first reads back with an empty extent, the second with a real one.
TEST(CellFile, EmptyCellAndEmptyExtent)
{
    CellFileFolder folder;
    // Without an index the cell extent is empty too: four times 1024.0.
    {
        s57::CCell cell;
        const std::wstring path = folder.File("EMPTY1.current");
        cell.WriteFile(path);
        const std::vector<uint8_t> b = CellFileBytes(path);
        // The four doubles of the extent start at 20, 28, 36 and 44. 1024 lies outside any
        // latitude or longitude in degrees, so it cannot be mistaken for a position.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(CellFileAt<double>(b, 20 + 8 * i), 1024.0);
        s57::CCell back;
        back.ReadFile(path);
        EXPECT_TRUE(back.GetExtent().IsEmpty());
        EXPECT_TRUE(back.GetDiscreteFeatures().empty());
        EXPECT_TRUE(back.GetSlaveFeatures().empty());
    }
    // A cell with no features and a built index: two zero counts and a
    // table of two entries; the extent becomes the index's cell extent.
    {
        s57::CCell cell;
        CellOfFeatures(cell, {}, {}, pvc::CGeoRect());
        const std::wstring path = folder.File("EMPTY2.current");
        cell.WriteFile(path);
        const std::vector<uint8_t> b = CellFileBytes(path);
        s57::CCell back;
        back.ReadFile(path);
        EXPECT_FALSE(back.GetExtent().IsEmpty());
        // The cell itself was given no extent, so this equality shows that WriteFile takes the
        // extent from the index.
        EXPECT_EQ(back.GetExtent(), cell.GetSpatialIndex().CellExtent());
        // Comment (empty: marker and length 0), the two counts, the index
        // record: schema byte, three rectangles, count, table.
        const size_t arrays = 83 + 4;
        EXPECT_EQ(CellFileAt<int32_t>(b, arrays), 0);
        EXPECT_EQ(CellFileAt<int32_t>(b, arrays + 4), 0);
        EXPECT_EQ(b.at(arrays + 8), 1);
        // From the arrays' offset come 8 bytes of counts, 1 schema byte and 3 rectangles of 16
        // bytes, which puts the table's entry count at 87 + 9 + 48 = 144. With two entries of 2
        // bytes the file ends at 152.
        EXPECT_EQ(CellFileAt<int32_t>(b, arrays + 9 + 48), 2);
        EXPECT_EQ(b.size(), arrays + 9 + 48 + 4 + 2 * 2);
    }
}

// The body of an older schema as its writers laid it out, with no features
// and the index record of an empty cell.
struct SOldCell {
    // The members are filled by position, in the order schema, usage, product: {5, 3, 0} is schema
    // 5 with usage 3 and product 0. Members left out keep the defaults below.
    int32_t schema = 2;
    uint8_t usage = 5, product = 1;
};

// Writes the header in file order, putting in each field only from the schema that introduced it.
// No range is checked, so schema 1 gets the body of schema 2 and schema 7 that of schema 6, which
// the refusal test relies on.
std::vector<uint8_t> OldCellBytes(const SOldCell& old)
{
    s57::CFeatureSpatialIndex index;
    std::vector<s57::CFeature*> none;
    index.Build(none, pvc::CGeoRect());
    return CellArchiveBytes([&](plat::mfc::CArchive& ar) {
        const uint8_t reserved[8] = {};
        ar.Write(reserved, 8);
        ar << old.schema << int32_t{45000} << old.usage << old.product << uint16_t{0};
        pvc::CGeoRect extent(200000000, 190000000, -1550000000, -1560000000);
        pvc::SerializeGeoRectDegrees(ar, extent);
        // Edition and update number stand before the issue date, not after it, so from schema 3 on
        // that date moves from offset 52 to 60.
        if (old.schema >= 3)
            ar << int32_t{9} << int32_t{11};
        ar << 44000.0;
        if (old.schema >= 3)
            ar << 44001.0;
        if (old.schema >= 4)
            ar << uint8_t{7} << uint8_t{8} << uint16_t{550};
        // The accuracy byte came with schema 6 but lies in front of the units of schema 5, so
        // these conditions follow the layout and not the age of the fields. The comment therefore
        // starts at 82 in schema 5 and at 83 in schema 6.
        if (old.schema >= 6)
            ar << uint8_t{2};
        if (old.schema >= 5)
            ar << uint8_t{3} << uint8_t{4} << std::wstring(L"old comment");
        ar << int32_t{0} << int32_t{0};
        index.Serialize(ar);
    });
}

// Each row holds what a reader must give for that schema: the stored value where the field exists,
// otherwise the default. The defaults are edition 1, update 0, no application date, zero datums
// and agency, units of 1 and an empty comment.
TEST(CellFile, OlderSchemasReadWithTheirDefaults)
{
    CellFileFolder folder;
    struct Row {
        int32_t schema;
        int32_t edition, update;
        double uadt;
        uint8_t vdat, sdat;
        uint16_t agency;
        uint8_t puni, duni, huni;
        const wchar_t* comment;
    };
    const Row rows[] = {
        {2, 1, 0, 0.0, 0, 0, 0, 1, 1, 1, L""},
        {3, 9, 11, 44001.0, 0, 0, 0, 1, 1, 1, L""},
        {4, 9, 11, 44001.0, 7, 8, 550, 1, 1, 1, L""},
        // Schema 5 has the units and comment but no accuracy byte.
        {5, 9, 11, 44001.0, 7, 8, 550, 1, 3, 4, L"old comment"},
        {6, 9, 11, 44001.0, 7, 8, 550, 2, 3, 4, L"old comment"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.schema);
        const std::wstring path = folder.File("OLD" + std::to_string(r.schema) + ".current");
        WriteCellFileBytes(path, OldCellBytes({r.schema}));
        s57::CCell cell;
        cell.ReadFile(path);
        EXPECT_EQ(cell.GetCompilationScale(), 45000);
        EXPECT_EQ(cell.GetProductAndUsage(), 0x0105);
        EXPECT_EQ(cell.GetExtent(), pvc::CGeoRect(200000000, 190000000, -1550000000, -1560000000));
        EXPECT_EQ(cell.GetIssueDate().Value(), 44000.0);
        EXPECT_EQ(cell.GetEdition(), r.edition);
        EXPECT_EQ(cell.GetUpdateNumber(), r.update);
        EXPECT_EQ(cell.GetUpdateApplicationDate().Value(), r.uadt);
        // Schema 2 has no application date. It reads as 0.0, which counts as null and not as a
        // day.
        EXPECT_EQ(cell.GetUpdateApplicationDate().IsNull(), r.schema < 3);
        EXPECT_EQ(cell.GetVerticalDatum(), r.vdat);
        EXPECT_EQ(cell.GetSoundingDatum(), r.sdat);
        EXPECT_EQ(cell.GetAgency(), r.agency);
        EXPECT_EQ(cell.GetPositionalAccuracyUnits(), r.puni);
        EXPECT_EQ(cell.GetDepthUnits(), r.duni);
        EXPECT_EQ(cell.GetHeightUnits(), r.huni);
        EXPECT_EQ(cell.GetComment(), r.comment);
        // Written again, it is a schema-6 file.
        const std::wstring again = folder.File("AGAIN" + std::to_string(r.schema) + ".current");
        cell.WriteFile(again);
        EXPECT_EQ(CellFileAt<int32_t>(CellFileBytes(again), 8), 6);
    }
}

// The schemas just below and just above the accepted range of 2 to 6 must fail with different
// messages, since one points to an unknown old file and the other to newer software.
TEST(CellFile, SchemasOutsideTheRangeAreRefused)
{
    CellFileFolder folder;
    const struct {
        int32_t schema;
        const wchar_t* problem;
    } rows[] = {
        {1, L"The archive is corrupted or uses an unknown earlier schema"},
        {7, L"The archive is corrupted or uses a schema from a more recent version of this software."},
    };
    for (const auto& r : rows) {
        const std::wstring path = folder.File("SCHEMA" + std::to_string(r.schema) + ".current");
        WriteCellFileBytes(path, OldCellBytes({r.schema}));
        s57::CCell cell;
        // The trail belongs to the thread and outlives a single failure. Taking it here empties
        // it, so that the two entries counted below come from this read alone.
        env::TakeContextTrail(env::ThreadContextTrail());
        try {
            cell.ReadFile(path);
            ADD_FAILURE() << "schema " << r.schema << " read";
        } catch (const mfcx::CArchiveSchemaException& e) {
            EXPECT_EQ(e.GetProblem(), r.problem);
        }
        // The steps the failure passed through, innermost first.
        const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
        // The size must hold before the entries are indexed, hence the fatal check. The outer
        // entry also carries the path, which tells the user which file failed.
        ASSERT_EQ(trail.size(), 2u);
        EXPECT_EQ(env::FormatContextEntry(trail[0]), L"Cell(192): Serializing Cell - CCell::Serialize()");
        EXPECT_EQ(env::FormatContextEntry(trail[1]), L"Cell(268): De-Serialising cell data - " + path);
    }
}

// On reading, product 0 becomes 1 when the usage is one of ENC's: bytes 3 and 0 read as 0x0103.
// Usages 0 and 7 lie on either side of the range and keep 0, and a product already set is
// untouched, so 3 and 20 give 0x1403.
TEST(CellFile, ProductOfOldEncFiles)
{
    CellFileFolder folder;
    const struct {
        uint8_t usage, product;
        uint16_t read;
    } rows[] = {
        {3, 0, 0x0103}, // product 0 of an ENC usage: ENC
        {1, 0, 0x0101},
        {6, 0, 0x0106},
        {7, 0, 0x0007}, // no ENC usage: stays 0
        {0, 0, 0x0000},
        {3, 20, 0x1403},
    };
    for (const auto& r : rows) {
        const std::wstring path = folder.File("PRODUCT.current");
        WriteCellFileBytes(path, OldCellBytes({6, r.usage, r.product}));
        s57::CCell cell;
        cell.ReadFile(path);
        EXPECT_EQ(cell.GetProductAndUsage(), r.read) << int(r.usage) << "/" << int(r.product);
    }
}

// Sharing must survive the file. A slave written once per master would come back as separate
// objects, and its counts would no longer match its holders.
TEST(CellFile, SlaveOfTwoMastersIsStoredOnceAndSharedAfterReading)
{
    CellFileFolder folder;
    s57::CCell cell;
    // All four bytes of the FIDN are the same, so the search below finds it whatever the byte
    // order, and the value is unlikely to turn up elsewhere in the file.
    auto* slave = new s57::CFeature_NoGeo(s57::SFoid{550, 0x5A5A5A5A, 9});
    auto* first = new s57::CFeature_NoGeo(s57::SFoid{550, 1, 1});
    auto* second = new s57::CFeature_NoGeo(s57::SFoid{550, 2, 1});
    first->SetSlaves({slave});
    second->SetSlaves({slave});
    CellOfFeatures(cell, {first, second}, {slave}, pvc::CGeoRect(10, 0, 10, 0));
    // A holder outside the cell (as the builder's lists are) is not the
    // file's: the record counts the two masters and the array, and the
    // count in memory is left as it was.
    const vc::CRefPtr<s57::CFeature> outside(slave);
    const std::wstring path = folder.File("SHARED.current");
    cell.WriteFile(path);
    // Two masters, the slave array and the outside pointer make four. The file must record three,
    // as the check after reading shows.
    EXPECT_EQ(slave->RefCount(), 4);
    const std::vector<uint8_t> b = CellFileBytes(path);
    // The slave's FIDN appears once: one record, then references.
    const uint8_t fidn[] = {0x5A, 0x5A, 0x5A, 0x5A};
    size_t records = 0;
    // The search goes on one byte after each hit, so overlapping matches would be counted too. A
    // single stored FIDN gives exactly one hit.
    for (auto it = b.begin(); (it = std::search(it, b.end(), std::begin(fidn), std::end(fidn))) != b.end(); ++it)
        ++records;
    EXPECT_EQ(records, 1u);

    s57::CCell back;
    back.ReadFile(path);
    ASSERT_EQ(back.GetDiscreteFeatures().size(), 2u);
    ASSERT_EQ(back.GetSlaveFeatures().size(), 1u);
    const s57::CFeature* shared = back.GetSlaveFeatures()[0];
    EXPECT_EQ(shared->Foid().fidn, 0x5A5A5A5Au);
    for (const s57::CFeature* master : back.GetDiscreteFeatures()) {
        ASSERT_EQ(master->SlaveCount(), 1u);
        // Compares addresses, not contents: both masters must lead to the very object in the slave
        // array.
        EXPECT_EQ(master->Slave(0), shared);
    }
    // Held by both masters and the slave array.
    EXPECT_EQ(shared->RefCount(), 3);
}

// The cell file of the golden cell, kept for the damaged variants below.
std::vector<uint8_t> CellWithSlaveBytes(const CellFileFolder& folder)
{
    s57::CCell cell;
    SetGoldenValues(cell);
    // The slave hangs under the master and is also in the slave array, so the file holds one
    // object in full and one reference to it.
    auto* slave = new s57::CFeature_NoGeo(s57::SFoid{550, 3, 1});
    auto* master = new s57::CFeature_NoGeo(s57::SFoid{550, 1, 1});
    master->SetSlaves({slave});
    CellOfFeatures(cell, {master}, {slave}, pvc::CGeoRect(10, 0, 10, 0));
    const std::wstring path = folder.File("BASE.current");
    cell.WriteFile(path);
    return CellFileBytes(path);
}

// Each row damages one place and names the exact cause expected. The cause shows which check
// stopped the read, and the cell must hold no features afterwards, however far the read had come.
TEST(CellFile, DamagedFilesFailAsArchiveErrorsAndLeaveTheCellEmpty)
{
    CellFileFolder folder;
    const std::vector<uint8_t> good = CellWithSlaveBytes(folder);
    const size_t arrays = 83 + 4 + 2 * 5; // after the comment "Größe"
    // Confirms that offset 97 really is the discrete count before the rows below overwrite it. If
    // the header changed, they would damage some other field without notice.
    ASSERT_EQ(CellFileAt<int32_t>(good, arrays), 1);

    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        int cause;
    };
    std::vector<Row> rows;
    // Works on a copy, so the good bytes stay whole for the later rows and for the final read.
    auto patched = [&](size_t at, int32_t value) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    // Counts beyond what the file could hold are refused before anything
    // is allocated for them.
    rows.push_back({"discrete count 2^31 - 1", patched(arrays, 0x7FFFFFFF), plat::mfc::CArchiveException::endOfFile});
    // A negative count is told apart from one that is too large: -1 gives badIndex, 0x7FFFFFFF
    // gives endOfFile.
    rows.push_back({"negative count", patched(arrays, -1), plat::mfc::CArchiveException::badIndex});
    // Objects read before the failure (the master and its slave) are
    // deleted once each.
    rows.push_back({"cut in the index record", std::vector<uint8_t>(good.begin(), good.end() - 3),
                    plat::mfc::CArchiveException::endOfFile});
    {
        // The slave array's element replaced by a reference to a new point
        // vector: a reference of the wrong class.
        const std::vector<uint8_t> point = CellArchiveBytes([](plat::mfc::CArchive& ar) {
            s57::CVector_Point p(pvc::CGeoPos(1, 2));
            ar.WriteObject(&p);
        });
        std::vector<uint8_t> b = good;
        const std::vector<uint8_t> index = CellArchiveBytes([&](plat::mfc::CArchive& ar) {
            s57::CFeatureSpatialIndex i;
            std::vector<s57::CFeature*> none;
            i.Build(none, pvc::CGeoRect());
            i.Serialize(ar);
        });
        // Keep the header and a discrete count of 0, then one point in the
        // slave array.
        b.resize(arrays);
        // With no discrete features the point is the first object in the file, as it was in the
        // archive that produced its bytes, so the read gets as far as the class check.
        const std::vector<uint8_t> tail = CellArchiveBytes([](plat::mfc::CArchive& ar) { ar << int32_t{0} << int32_t{1}; });
        b.insert(b.end(), tail.begin(), tail.end());
        b.insert(b.end(), point.begin(), point.end());
        b.insert(b.end(), index.begin(), index.end());
        rows.push_back({"point vector in the slave array", b, plat::mfc::CArchiveException::badClass});
    }
    {
        // A null entry in the discrete array.
        std::vector<uint8_t> b(good.begin(), good.begin() + long(arrays));
        const std::vector<uint8_t> tail = CellArchiveBytes([](plat::mfc::CArchive& ar) {
            // The 16-bit zero is the archive's tag for a null object. No index record follows, so
            // a reader that accepted the null would run into the end of the data and give another
            // cause.
            ar << int32_t{1} << uint16_t{0} << int32_t{0};
        });
        b.insert(b.end(), tail.begin(), tail.end());
        rows.push_back({"null feature", b, plat::mfc::CArchiveException::badIndex});
    }
    for (const Row& r : rows) {
        const std::wstring path = folder.File("DAMAGED.current");
        WriteCellFileBytes(path, r.bytes);
        s57::CCell cell;
        try {
            cell.ReadFile(path);
            ADD_FAILURE() << r.what << ": read";
        } catch (const mfcx::CArchiveSchemaException&) {
            ADD_FAILURE() << r.what << ": schema error";
        } catch (const plat::mfc::CArchiveException& e) {
            EXPECT_EQ(e.m_cause, r.cause) << r.what;
        }
        EXPECT_TRUE(cell.GetDiscreteFeatures().empty()) << r.what;
        EXPECT_TRUE(cell.GetSlaveFeatures().empty()) << r.what;
    }
    // The good file itself reads.
    const std::wstring path = folder.File("GOOD.current");
    WriteCellFileBytes(path, good);
    s57::CCell cell;
    cell.ReadFile(path);
    ASSERT_EQ(cell.GetSlaveFeatures().size(), 1u);
    // One reference from the master and one from the slave array.
    EXPECT_EQ(cell.GetSlaveFeatures()[0]->RefCount(), 2);
}

TEST(CellFile, FilesThatCannotBeOpened)
{
    CellFileFolder folder;
    s57::CCell cell;
    EXPECT_THROW(cell.ReadFile(folder.File("MISSING.current")), plat::fs::CFileError);
    // A file being written cannot be read, nor written a second time.
    const std::wstring path = folder.File("BUSY.current");
    // The writer stays open to the end of the test. Its refusal to share is what makes both calls
    // below fail, though the file exists and the path is valid.
    plat::fs::CFile writer(plat::text::ToUtf8(path), plat::fs::Access::Write, plat::fs::Share::DenyAll,
                           plat::fs::Disposition::CreateAlways);
    EXPECT_ANY_THROW(cell.ReadFile(path));
    EXPECT_ANY_THROW(cell.WriteFile(path));
}

// The bytes left are an upper bound: what the stream has not yet delivered plus one whole archive
// buffer, since the archive may hold that much read ahead.
TEST(CellFile, BytesLeftOfAReadStream)
{
    plat::mfc::CMemoryArchiveStream inner(std::vector<uint8_t>(10000, 0));
    s57::CCellReadStream stream(inner, 10000, 4096);
    plat::mfc::CArchive ar(stream, plat::mfc::CArchive::load, 4096);
    EXPECT_EQ(s57::ArchiveBytesLeft(ar), 10000u + 4096u);
    uint8_t b = 0;
    ar >> b; // the archive reads ahead a buffer
    // Reading one byte moves 4096 into the archive's buffer. The stream then has 5904 left, and
    // with the buffer added back the bound is 10000, one more than the 9999 really unread.
    EXPECT_EQ(s57::ArchiveBytesLeft(ar), 10000u - 4096u + 4096u);
    EXPECT_EQ(s57::ArchiveDataLength(ar), 10000u);
    // The count times the least size of an element is held against the bytes available: 5000 times
    // 2 is 10000 and just fits, 5001 times 2 is 10002 and is refused.
    EXPECT_NO_THROW(s57::CheckArchiveCount(ar, 5000, 2));
    EXPECT_THROW(s57::CheckArchiveCount(ar, 5001, 2), plat::mfc::CArchiveException);
}

// Slave b hangs under two masters, so it is listed twice. That makes three indented lines for two
// slave features, while the first line counts each feature once: 5 + 2 = 7.
TEST(CellDump, SummaryNumbersSlavesUnderTheirMaster)
{
    s57::CCell cell;
    std::vector<s57::CFeature*> discrete;
    for (uint32_t i = 1; i <= 5; ++i)
        discrete.push_back(new s57::CFeature_NoGeo(s57::SFoid{550, i, 1}));
    auto* a = new s57::CFeature_NoGeo(s57::SFoid{550, 101, 1});
    auto* b = new s57::CFeature_NoGeo(s57::SFoid{550, 102, 1});
    discrete[0]->SetSlaves({a, b});
    discrete[3]->SetSlaves({b});
    CellOfFeatures(cell, discrete, {a, b}, pvc::CGeoRect(100, 0, 100, 0));
    std::wostringstream out;
    cell.Dump(out);
    const std::wstring text = out.str();
    EXPECT_EQ(text.rfind(L"7 Features. 5 Discrete Features.\nCell extent: ", 0), 0u) << text;
    // Discrete features at the left margin, slaves indented by two under
    // the number of their master; the features follow in index order.
    std::vector<std::wstring> numbers;
    std::wistringstream lines(text);
    for (std::wstring line; std::getline(lines, line);) {
        const size_t arrow = line.find(L" =>");
        if (arrow != std::wstring::npos)
            numbers.push_back(line.substr(0, arrow));
    }
    std::vector<std::wstring> masters, slaves;
    // Sorts the numbers by their two leading blanks, which mark a slave at whatever depth.
    for (const auto& n : numbers)
        (n.rfind(L"  ", 0) == 0 ? slaves : masters).push_back(n);
    EXPECT_EQ(masters, (std::vector<std::wstring>{L"1", L"2", L"3", L"4", L"5"}));
    EXPECT_EQ(slaves.size(), 3u);
    // The master of the two slaves is wherever the index put it.
    size_t firstMaster = 0;
    // Finds the master by its address because the index may have moved it. If it came third, the
    // lines looked for would be "3", "  3.1" and "  3.2".
    for (size_t i = 0; i < cell.GetDiscreteFeatures().size(); ++i)
        if (cell.GetDiscreteFeatures()[i] == discrete[0])
            firstMaster = i + 1;
    const std::wstring p = std::to_wstring(firstMaster);
    auto at = std::find(numbers.begin(), numbers.end(), p);
    ASSERT_NE(at, numbers.end());
    // Makes sure that two more lines follow the master before they are read.
    ASSERT_GE(numbers.end() - at, 3);
    EXPECT_EQ(at[1], L"  " + p + L".1");
    EXPECT_EQ(at[2], L"  " + p + L".2");
}

// The indent stays at two blanks at every depth; only the number grows, from 1.1 to 1.1.1.
TEST(CellDump, NestedSlavesKeepTheIndentAndStopAtACycle)
{
    s57::CCell cell;
    auto* top = new s57::CFeature_NoGeo(s57::SFoid{550, 1, 1});
    auto* mid = new s57::CFeature_NoGeo(s57::SFoid{550, 2, 1});
    auto* low = new s57::CFeature_NoGeo(s57::SFoid{550, 3, 1});
    top->SetSlaves({mid});
    mid->SetSlaves({low});
    CellOfFeatures(cell, {top}, {mid, low}, pvc::CGeoRect(100, 0, 100, 0));
    std::wostringstream out;
    cell.Dump(out);
    EXPECT_NE(out.str().find(L"\n  1.1 =>"), std::wstring::npos) << out.str();
    EXPECT_NE(out.str().find(L"\n  1.1.1 =>"), std::wstring::npos) << out.str();
    // Damaged slave lists that lead back: named once, not followed.
    low->SetSlaves({mid});
    std::wostringstream cyclic;
    cell.Dump(cyclic);
    EXPECT_NE(cyclic.str().find(L"\n  1.1.1.1 =>"), std::wstring::npos);
    EXPECT_EQ(cyclic.str().find(L"1.1.1.1.1"), std::wstring::npos);
    // Mid and low hold references to each other. Without breaking the ring their counts could not
    // fall to zero when the cell lets go, and neither would be freed.
    low->SetSlaves({});
}

// The flag given to the iterator leaves out the slaves when true. The expected order is read from
// the cell after the index was built, since d1 and d2 may have changed places.
TEST(CellIterator, SlavesFirstThenDiscrete)
{
    s57::CCell cell;
    auto* d1 = new s57::CFeature_NoGeo(s57::SFoid{550, 1, 1});
    auto* d2 = new s57::CFeature_NoGeo(s57::SFoid{550, 2, 1});
    auto* s1 = new s57::CFeature_NoGeo(s57::SFoid{550, 3, 1});
    d1->SetSlaves({s1});
    CellOfFeatures(cell, {d1, d2}, {s1}, pvc::CGeoRect(100, 0, 100, 0));
    std::vector<const s57::CFeature*> all, discrete;
    for (s57::CCell::CFeatureIterator it(cell, false); it.Next();)
        all.push_back(it.Current());
    for (s57::CCell::CFeatureIterator it(cell, true); it.Next();)
        discrete.push_back(it.Current());
    const auto& d = cell.GetDiscreteFeatures();
    EXPECT_EQ(all, (std::vector<const s57::CFeature*>{s1, d[0], d[1]}));
    EXPECT_EQ(discrete, (std::vector<const s57::CFeature*>{d[0], d[1]}));
    s57::CCell empty;
    s57::CCell::CFeatureIterator none(empty, false);
    EXPECT_FALSE(none.Next());
    // A second call past the end must stay false and leave no current feature, so a loop may ask
    // again without harm.
    EXPECT_FALSE(none.Next());
    EXPECT_EQ(none.Current(), nullptr);
}

// Comparing a file with its own rewrite covers whatever the reader might drop or change, without
// naming the fields. Comparison of the counts and of the dumps then ties the loaded cell to the
// one in memory.
TEST(CellFile, RealCellWrittenReadAndWrittenAgainIsIdentical)
{
    CellFileFolder folder;
    std::unique_ptr<s57::CCell> cell = AssembleCell(kCellHarbour);
    ASSERT_GT(cell->GetDiscreteFeatures().size(), 100u);
    ASSERT_FALSE(cell->GetSlaveFeatures().empty());
    const std::wstring first = folder.File("US5HA24M.current");
    cell->WriteFile(first);
    EXPECT_EQ(cell->GetExtent(), cell->GetSpatialIndex().CellExtent());

    s57::CCell back;
    back.ReadFile(first);
    EXPECT_EQ(back.GetDiscreteFeatures().size(), cell->GetDiscreteFeatures().size());
    EXPECT_EQ(back.GetSlaveFeatures().size(), cell->GetSlaveFeatures().size());
    EXPECT_EQ(back.GetComment(), L"Produced by NOAA");
    const std::wstring second = folder.File("US5HA24M.previous");
    back.WriteFile(second);
    const std::vector<uint8_t> a = CellFileBytes(first), b = CellFileBytes(second);
    EXPECT_GT(a.size(), 100000u);
    // The vectors are compared as one truth value with a message of its own, so that a failure
    // gives the sizes and the first differing offset instead of printing the bytes.
    EXPECT_TRUE(a == b) << a.size() << " / " << b.size() << ", first difference at "
                        << (std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());

    // The reference counts written are the holders the loaded cell counts.
    for (size_t i = 0; i < cell->GetSlaveFeatures().size(); ++i)
        EXPECT_EQ(back.GetSlaveFeatures()[i]->RefCount(), cell->GetSlaveFeatures()[i]->RefCount());
    std::wostringstream dumpA, dumpB;
    cell->Dump(dumpA);
    back.Dump(dumpB);
    EXPECT_EQ(dumpA.str(), dumpB.str());

    // The spatial query of the loaded cell, also holding a shared cell.
    auto shared = std::make_shared<s57::CCell>();
    shared->ReadFile(first);
    size_t found = 0;
    {
        s57::CCell::CFeatureSpatialIterator it(std::shared_ptr<const s57::CCell>(shared), shared->GetExtent(), 3);
        std::weak_ptr<s57::CCell> watch = shared;
        // The iterator was given a shared pointer and must now be the last owner. If it kept only
        // a plain reference, the cell would be gone before the loop below.
        shared.reset();
        EXPECT_FALSE(watch.expired());
        while (it.Next())
            ++found;
    }
    // Only an upper limit: the query leaves out features without coverage and may pass over
    // others, so the number found is not compared for equality.
    size_t expected = 0;
    for (const s57::CFeature* f : back.GetDiscreteFeatures())
        if (!f->IsNoCoverage())
            ++expected;
    EXPECT_GT(found, 0u);
    EXPECT_LE(found, expected);
}

// The references a file holds are tallied from parts of the features on the
// area workers for a large cell: the bytes are those of a walk on one
// thread, and every object's count is back as it was afterwards.
TEST(CellFile, CountsTalliedOnSeveralThreadsWriteTheSameBytes)
{
    CellFileFolder folder;
    std::unique_ptr<s57::CCell> cell = AssembleCell(kCellHarbour);
    ASSERT_GT(cell->GetDiscreteFeatures().size() + cell->GetSlaveFeatures().size(), 4u * 64u);
    // The counts are recorded before the first write. Writing may alter them for a while, and each
    // write below must leave them exactly as they were.
    std::vector<std::pair<s57::CCountedObject, int32_t>> counts;
    {
        // A walk with an explicit stack over all that the cell holds, directly or through other
        // objects. Objects already seen are skipped, so a shared edge or slave is recorded once,
        // and CollectHeld adds what each object refers to.
        std::vector<const plat::mfc::CObject*> pending(cell->GetDiscreteFeatures().begin(),
                                                       cell->GetDiscreteFeatures().end());
        pending.insert(pending.end(), cell->GetSlaveFeatures().begin(), cell->GetSlaveFeatures().end());
        std::set<const plat::mfc::CObject*> seen;
        while (!pending.empty()) {
            const plat::mfc::CObject* o = pending.back();
            pending.pop_back();
            if (!o || !seen.insert(o).second)
                continue;
            const s57::CCountedObject c = s57::CCountedObject::Of(*o);
            counts.emplace_back(c, c.Count());
            c.CollectHeld(pending);
        }
    }
    ASSERT_GT(counts.size(), 1000u);
    std::vector<std::vector<uint8_t>> written;
    // The setting is global, so the order matters: one thread gives the reference bytes, then
    // four, then 0, the value that is also set at the end for the tests that follow.
    for (const unsigned threads : {1u, 4u, 0u}) {
        s57::SetAreaBuildThreads(threads);
        const std::wstring path = folder.File("US5HA24M." + std::to_string(threads));
        cell->WriteFile(path);
        written.push_back(CellFileBytes(path));
        for (const auto& [object, count] : counts)
            ASSERT_EQ(object.Count(), count) << threads;
    }
    s57::SetAreaBuildThreads(0);
    EXPECT_TRUE(written[0] == written[1]);
    EXPECT_TRUE(written[0] == written[2]);
}

// Every position of the area's edges.
std::set<std::pair<int32_t, int32_t>> CoverageEdgePositions(const s57::CFeature_Area& area)
{
    // Pairs of integers give the set an order and let an outline point be looked up by its exact
    // coordinates, with no tolerance.
    std::set<std::pair<int32_t, int32_t>> positions;
    for (const s57::CVector_Edge* e : area.Edges())
        for (vc::CEdge::CPositionIterator it(*e, true); it.Next();)
            positions.insert({it.Position().lat, it.Position().lon});
    return positions;
}

TEST(CellCoverage, OutlinesOfTheHarbourCell)
{
    std::unique_ptr<s57::CCell> cell = AssembleCell(kCellHarbour);
    std::vector<const s57::CFeature_Area*> coverage;
    for (const s57::CFeature* f : cell->GetDiscreteFeatures()) {
        int32_t catcov = 0;
        // 302 is the object code of M_COVR and 18 the code of CATCOV. The check on the geometry
        // has to come before the cast below, and an attribute that does not read as an integer
        // leaves the feature out.
        if (f->ObjectCode() == 302 && f->Geometry() == s57::FG_Area && f->GetAttributeInt(18, catcov) && catcov == 1)
            coverage.push_back(static_cast<const s57::CFeature_Area*>(f));
    }
    ASSERT_FALSE(coverage.empty());
    const std::vector<s57::CoverageOutline> outlines = cell->GetCoverageOutlines();
    // One outline per coverage area, in the order of the discrete features. The loop below needs
    // this, as it pairs outline i with area i.
    ASSERT_EQ(outlines.size(), coverage.size());
    for (size_t i = 0; i < outlines.size(); ++i) {
        const s57::CoverageOutline& o = outlines[i];
        ASSERT_GE(o.size(), 3u);
        EXPECT_NE(o.front(), o.back()) << "the closing point is not repeated";
        // Thinning may only drop points, so each one left must be a position found on the area's
        // own edges and not a computed one.
        const auto onEdges = CoverageEdgePositions(*coverage[i]);
        for (const pvc::CGeoPos& p : o)
            EXPECT_TRUE(onEdges.count({p.lat, p.lon})) << p.lat << " " << p.lon;
        // Thinned, but a ring: the outline holds the area's extent corners.
        pvc::CGeoRect outlineRect, edgeRect;
        for (const pvc::CGeoPos& p : o)
            outlineRect = outlineRect.UnionPos(p);
        for (const auto& [lat, lon] : onEdges)
            edgeRect = edgeRect.UnionPos(pvc::CGeoPos(lat, lon));
        // Equal extents show that no outermost point was lost in the thinning, even though many
        // points between may be gone.
        EXPECT_EQ(outlineRect, edgeRect);
    }
    const auto areas = s57::CCell::ToCoverageAreas(outlines);
    ASSERT_EQ(areas.size(), outlines.size());
    EXPECT_EQ(areas[0].Vertices().size(), outlines[0].size());
}

// Four areas are made from the same edges and differ only in the text of CATCOV, so whether an
// outline appears depends on how that text reads as a number.
TEST(CellCoverage, CatcovMustReadAsTheInteger1)
{
    std::unique_ptr<SCellFeatures> sample = MakeCellFeatures(kCellHarbour);
    // The edges of the harbour cell's first coverage area, for new M_COVR
    // records that differ only in CATCOV.
    const CDataRecord* coverageRecord = nullptr;
    for (size_t i = 0; i < sample->features.size(); ++i) {
        int32_t catcov = 0;
        if (sample->features[i]->ObjectCode() == 302 && sample->features[i]->GetAttributeInt(18, catcov) &&
            catcov == 1) {
            // The records run parallel to the features, so the same index gives the record this
            // feature was made from.
            coverageRecord = sample->featureRecords[i];
            break;
        }
    }
    ASSERT_NE(coverageRecord, nullptr);
    std::vector<s57::CVector_Edge*> edges;
    std::vector<uint8_t> flags;
    s57::ReadFeatureEdgePointers(*coverageRecord, sample->edges, edges, flags);
    ASSERT_FALSE(edges.empty());

    CFeatureRecordImage image;
    const char* values[] = {"1 ", "1,2", "2", "01"};
    uint32_t rcid = 900;
    for (const char* v : values) {
        s57test::SFeatureSpec spec;
        spec.rcid = rcid;
        spec.prim = 3;
        spec.objl = 302;
        spec.grup = 1;
        // The record id serves as the FIDN too and is raised only here, after both uses. The four
        // features get 900 to 903 and stay distinct.
        spec.foid = s57::SFoid{550, rcid++, 1};
        spec.attf = {{18, v}};
        // Turns the packed flags back into the fields of a record: orientation from bits 0 and 1,
        // usage from bits 4 and 5, mask from bits 2 and 3. Flags of 0x12, for example, give
        // orientation 2, usage 1 and mask 0.
        for (size_t i = 0; i < edges.size(); ++i)
            spec.fspt.push_back({130, sample->edgeIds.at(edges[i]), uint8_t(flags[i] & 3), uint8_t((flags[i] >> 4) & 3),
                                 uint8_t((flags[i] >> 2) & 3)});
        image.Add(spec);
    }
    const auto records = image.Records();
    ASSERT_EQ(records.size(), 4u);
    // The context only points to the sample's maps, so the sample must outlive the building. One
    // context serves all four records; just the record pointer changes from one to the next.
    s57::SFeatureBuildContext context;
    context.features = &sample->byLongName;
    context.edges = &sample->edges;
    context.edgeIds = &sample->edgeIds;
    context.edgesById = &sample->edgesById;
    context.areaGeometry = &sample->areaGeometry;
    // Declared after the sample and so destroyed before it, which lets go of the new areas while
    // the sample still stands.
    s57::CCell cell;
    std::vector<s57::CFeature*> made;
    for (const auto& r : records) {
        context.record = r.get();
        made.push_back(cell.NewFeatureArea(context));
        ASSERT_NE(made.back(), nullptr);
        EXPECT_EQ(made.back()->Geometry(), s57::FG_Area);
    }
    // The index needs an extent that covers all the new features, so it is gathered from theirs
    // before CellOfFeatures builds it.
    pvc::CGeoRect extent;
    for (const s57::CFeature* f : made)
        extent = extent.Union(s57::CFeatureSpatialIndex::GetFeatureExtent(*f));
    CellOfFeatures(cell, made, {}, extent);
    const auto outlines = cell.GetCoverageOutlines();
    // "1 " and "01" read as 1; "1,2" and "2" do not.
    ASSERT_EQ(outlines.size(), 2u);
    // Both come from the same edges, so they must agree point by point.
    EXPECT_EQ(outlines[0], outlines[1]);
    EXPECT_GE(outlines[0].size(), 3u);
}

TEST(CellCoverage, RingWalkThinsAndStopsAtTheFirstClosedRing)
{
    // A square of four edges (with a doubled point and a point on a side)
    // and a second ring after it that is never walked.
    std::vector<vc::CRefPtr<s57::CVector_Point>> nodes;
    // The first four nodes are the corners of the square in walking order. The fifth lies far off
    // and belongs to the second ring alone.
    for (const auto& p : {pvc::CGeoPos(0, 0), pvc::CGeoPos(0, 1000000), pvc::CGeoPos(1000000, 1000000),
                          pvc::CGeoPos(1000000, 0), pvc::CGeoPos(5000000, 5000000)})
        nodes.emplace_back(new s57::CVector_Point(p));
    std::vector<vc::CRefPtr<s57::CVector_Edge>> edges;
    edges.emplace_back(new s57::CVector_Edge({pvc::CGeoPos(0, 500000), pvc::CGeoPos(0, 500000)}, nodes[0].get(),
                                             nodes[1].get()));
    // An edge without positions of its own still gives a side, from its two nodes.
    edges.emplace_back(new s57::CVector_Edge({}, nodes[1].get(), nodes[2].get()));
    // Stored the other way round and walked backwards.
    edges.emplace_back(new s57::CVector_Edge({pvc::CGeoPos(1000000, 400000)}, nodes[3].get(), nodes[2].get()));
    edges.emplace_back(new s57::CVector_Edge({pvc::CGeoPos(500000, 0)}, nodes[3].get(), nodes[0].get()));
    // Starts and ends at the same node, so it is a closed ring by itself.
    edges.emplace_back(new s57::CVector_Edge({pvc::CGeoPos(6000000, 6000000)}, nodes[4].get(), nodes[4].get()));
    s57::VectorMap<s57::CVector_Edge> byRcid;
    s57::EdgeIdMap ids;
    s57::EdgeByIdMap byId;
    // All three maps must agree on the ids, which start at 1 and are the ones the record below
    // refers to.
    for (uint32_t i = 0; i < edges.size(); ++i) {
        byRcid[i + 1] = edges[i].get();
        ids[edges[i].get()] = i + 1;
        byId[i + 1] = edges[i].get();
    }
    CFeatureRecordImage image;
    s57test::SFeatureSpec spec;
    spec.prim = 3;
    spec.objl = 302;
    spec.grup = 1;
    spec.attf = {{18, "1"}};
    // After the edge's name come orientation, usage and mask. Edge 3 has orientation 2 because it
    // is stored from node 3 to node 2 but walked from 2 to 3. Edge 5 has usage 2, an interior
    // boundary, and the mask 255 means none is given.
    spec.fspt = {{130, 1, 1, 1, 255}, {130, 2, 1, 1, 255}, {130, 3, 2, 1, 255}, {130, 4, 1, 1, 255},
                 {130, 5, 1, 2, 255}};
    image.Add(spec);
    const auto records = image.Records();
    s57::FeatureLongNameMap names;
    s57::AreaGeometryMap rings;
    s57::SFeatureBuildContext context;
    context.features = &names;
    context.edges = &byRcid;
    context.edgeIds = &ids;
    context.edgesById = &byId;
    context.areaGeometry = &rings;
    context.record = records.at(0).get();
    s57::CCell cell;
    s57::CFeature* area = cell.NewFeatureArea(context);
    ASSERT_NE(area, nullptr);
    CellOfFeatures(cell, {area}, {}, pvc::CGeoRect(6000000, 0, 6000000, 0));
    const auto outlines = cell.GetCoverageOutlines();
    ASSERT_EQ(outlines.size(), 1u);
    // The doubled point and the points on the sides go; the ring closes at
    // the start node, which is not repeated, and the far ring is not read.
    EXPECT_EQ(outlines[0], (s57::CoverageOutline{pvc::CGeoPos(0, 0), pvc::CGeoPos(0, 1000000),
                                                 pvc::CGeoPos(1000000, 1000000), pvc::CGeoPos(1000000, 0)}));
}

// A small cell of real features: a few of every geometry kind from the
// harbour cell, none with slaves.
std::vector<uint8_t> SmallRealCellBytes(const CellFileFolder& folder)
{
    s57::CCell cell;
    {
        // The sample is gone before the file is written. The picked features outlive it because
        // CellOfFeatures, called inside this block, has taken a reference to each.
        std::unique_ptr<SCellFeatures> sample = MakeCellFeatures(kCellHarbour);
        std::map<int, int> taken;
        std::vector<s57::CFeature*> picked;
        pvc::CGeoRect extent;
        for (const auto& f : sample->features) {
            // The counter is raised only for features that pass the first two conditions, so
            // masters and slaves use up no places. Values 0 to 3 are accepted, which gives at most
            // four of each geometry kind.
            if (f->HasSlaveArray() || sample->slaves.count(f.get()) || taken[f->Geometry()]++ >= 4)
                continue;
            picked.push_back(f.get());
            extent = extent.Union(s57::CFeatureSpatialIndex::GetFeatureExtent(*f));
        }
        CellOfFeatures(cell, picked, {}, extent);
    }
    // The extent set here does not reach the file, since WriteFile puts the index's in its place;
    // the other values do.
    SetGoldenValues(cell);
    const std::wstring path = folder.File("SMALL.current");
    cell.WriteFile(path);
    return CellFileBytes(path);
}

extern "C" int QvFuzzCellFile(const uint8_t* data, size_t size);

// The seeds cover a shared slave, real geometry and two old schemas, the last one with a product
// of 0 under usage 3. Each is run as it is and in 400 changed forms: 4 times 401 makes 1604 runs.
TEST(CellFile, FuzzSeedsAndMutantsFailOnlyAsArchiveErrors)
{
    CellFileFolder folder;
    std::vector<std::vector<uint8_t>> seeds = {CellWithSlaveBytes(folder), SmallRealCellBytes(folder),
                                               OldCellBytes({2}), OldCellBytes({5, 3, 0})};
    EXPECT_GT(seeds[1].size(), 2000u);
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzCellFile, seeds, 400), 4u * 401u);
    // The seeds of the libFuzzer program (scripts/fuzz reads them there).
    const fs::path out = fs::path(QV_BINARY_DIR) / "fuzz-seeds" / "FuzzCellFile";
    // The seeds go to the build tree and not to the test's own folder, which is deleted at the end
    // of the test.
    fs::create_directories(out);
    for (size_t i = 0; i < seeds.size(); ++i)
        std::ofstream(out / ("cell" + std::to_string(i) + ".current"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[i].data()), std::streamsize(seeds[i].size()));
}

} // namespace
