/*
 * Tests opening and reading CVCF files: header errors, files on disk, damaged offsets, both
 * position encodings and the bounds-checked reader. WriteCvcf builds the bytes, a test may then
 * overwrite some of them, and CDirectory or a reader is run on the result. Patched offsets follow
 * the writer's layout: a 28-byte header, 16 bytes per set, then 28 bytes per cell record, then the
 * cell blocks.
 */
#include <qvtest/cvc/CvcfWriter.h>

#include <cvc/Directory.h>
#include <cvc/Reader.h>
#include <env/Exception.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using cvc::CDirectory;
using cvctest::SCellSpec;
using cvctest::SSetSpec;
using pvc::CGeoPos;
using pvc::CGeoRect;

struct SFailure {
    std::wstring problem;
    std::wstring detail;
};

// Without an exception both strings are empty, so a comparison with an expected problem fails.
// Exceptions of other types pass through to the test framework.
template <class F>
SFailure FailureOf(F f)
{
    try {
        f();
    } catch (const env::CExceptionUser& e) {
        return {e.GetProblem(), e.GetDetail()};
    }
    return {};
}

// Both position lists are filled, and the writer stores the one that the encoding selects.
// Position i of encoding 1 is (1000 i, -1000 i), so an index can be read off the result.
SSetSpec OneCellSet(uint32_t key, uint8_t encoding)
{
    SCellSpec cell;
    cell.rect = CGeoRect::FromAngles(10.0, 0.0, 10.0, 0.0);
    cell.frame = CGeoRect(100'000'000, 0, 100'000'000, 0);
    cell.encoding = encoding;
    for (int i = 0; i < 12; ++i)
        cell.positions.emplace_back(i * 1000, -i * 1000);
    cell.steps = {{0, 0}, {65535, 65535}, {32768, 1}};
    return SSetSpec{key, {cell}};
}

TEST(CvcfDirectoryTest, HeaderChecks)
{
    const std::vector<uint8_t> good = cvctest::WriteCvcf({OneCellSet(25 | 4u << 16, 1)});
    EXPECT_NO_THROW(CDirectory(good.data(), uint32_t(good.size())));

    struct Row {
        std::vector<uint8_t> bytes;
        std::wstring problem;
        std::wstring detail;
        const char* why;
    };
    std::vector<uint8_t> magic = good;
    magic[1] = 'X';
    // Short files must report an overrun rather than a wrong magic, with the offset at which
    // reading stopped. WriteCvcf takes the minor version first, so the arguments 0, 2 make major 2
    // and minor 0.
    const Row rows[] = {
        {{'C'}, L"Overrun end of data", L"m_p - m_pStart(1) m_length(1)", "1 byte"},
        {{'C', 'V', 'C'}, L"Overrun end of data", L"m_p - m_pStart(3) m_length(3)", "3 bytes"},
        {magic, L"Not a CVCF file", L"", "wrong magic"},
        {cvctest::WriteCvcf({}, 0, 2), L"Unexpected version number", L"versionMajor(2) versionMinor(0)", "swapped"},
    };
    for (const Row& row : rows) {
        const SFailure f = FailureOf([&] { CDirectory(row.bytes.data(), uint32_t(row.bytes.size())); });
        EXPECT_EQ(f.problem, row.problem) << row.why;
        EXPECT_EQ(f.detail, row.detail) << row.why;
    }

    // A header with a set count of 0 is a valid file: it opens, and looking up a key gives null.
    const std::vector<uint8_t> none = cvctest::WriteCvcf({});
    const CDirectory empty(none.data(), uint32_t(none.size()));
    EXPECT_TRUE(empty.Sets().empty());
    EXPECT_EQ(empty.FindSet(25), nullptr);
}

TEST(CvcfDirectoryTest, FilesOnDisk)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv-cvcf-test";
    std::filesystem::create_directories(folder);
    const std::filesystem::path emptyFile = folder / "empty.cvcf";
    std::ofstream(emptyFile).close();
    const SFailure f = FailureOf([&] { CDirectory(emptyFile.wstring()); });
    EXPECT_EQ(f.problem, L"Failed to open CVCF directory file");
    EXPECT_EQ(f.detail, L"fn(" + emptyFile.wstring() + L")");

    const std::vector<uint8_t> good = cvctest::WriteCvcf({OneCellSet(25, 1), OneCellSet(25, 2)});
    const std::filesystem::path goodFile = folder / "two.cvcf";
    // Binary mode keeps bytes equal to a line feed from being translated on Windows.
    std::ofstream(goodFile, std::ios::binary).write(reinterpret_cast<const char*>(good.data()), std::streamsize(good.size()));
    {
        // The inner block destroys the directory before the folder is removed, since Windows may
        // refuse to delete a file still in use.
        const CDirectory directory(goodFile.wstring());
        ASSERT_EQ(directory.Sets().size(), 2u);
        // Comparing addresses shows which of the two sets was found, as their keys are equal.
        EXPECT_EQ(directory.FindSet(25), &directory.Sets()[0]) << "two sets with one key: the first";
        EXPECT_EQ(directory.Sets()[0].cells[0].rect, CGeoRect::FromAngles(10.0, 0.0, 10.0, 0.0));
    }
    std::filesystem::remove_all(folder);
}

TEST(CvcfDirectoryTest, OffsetsFromTheFileStayInsideIt)
{
    std::vector<uint8_t> bytes = cvctest::WriteCvcf({OneCellSet(25, 1)});
    struct Row {
        size_t at;
        uint32_t value;
        const char* why;
    };
    // Offset 24 is the set count, 28 the only set entry and 44 its only cell record. The file has
    // 28 + 16 + 28 + 188 = 260 bytes, so 1000 set entries of 16 bytes cannot fit. 0xFFFFFFF0 plus
    // a 28-byte record would wrap to 12 in 32 bits, so this row also catches a bounds check that
    // overflows.
    const Row rows[] = {
        {24, 1000, "a set count beyond the file"},
        {28 + 4, 0xFFFFFFF0u, "first cell record beyond the file"},
        {28 + 12, 70000, "more than 65535 cells in a set"},
        {44 + 4, 0x7FFFFFFF, "a cell block longer than the file"},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> bad = bytes;
        for (int i = 0; i < 4; ++i)
            bad[row.at + i] = uint8_t(row.value >> (8 * i));
        const SFailure f = FailureOf([&] { CDirectory(bad.data(), uint32_t(bad.size())); });
        EXPECT_EQ(f.problem, L"Overrun end of data") << row.why;
    }
}

TEST(CvcfDirectoryTest, PositionsInBothEncodings)
{
    const std::vector<uint8_t> bytes = cvctest::WriteCvcf({OneCellSet(25, 1), OneCellSet(26, 2)});
    const CDirectory directory(bytes.data(), uint32_t(bytes.size()));
    const cvc::CCylindricalPositionReader full(directory.CellBlock(directory.Sets()[0].cells[0]));
    EXPECT_EQ(full.Encoding(), 1);
    EXPECT_EQ(full.Read(3), CGeoPos(3000, -3000));
    std::vector<CGeoPos> part;
    // A negative count reads backwards from the start index: 10, 9, 8.
    full.AppendPart(part, 10, -3);
    EXPECT_EQ(part, (std::vector<CGeoPos>{CGeoPos(10000, -10000), CGeoPos(9000, -9000), CGeoPos(8000, -8000)}));
    part.clear();
    full.AppendPart(part, 5, 0);
    EXPECT_TRUE(part.empty()) << "a part of count 0 yields nothing";
    // Positions start at byte 92 of the block and take 8 bytes, so index 12 would begin at 92 + 96
    // = 188, exactly the block's end.
    const SFailure beyond = FailureOf([&] { full.Read(12); });
    EXPECT_EQ(beyond.problem, L"Overrun end of data") << "an index past the cell block";

    // Encoding 2 stores steps of 1/65535 of the coordinate frame, counted from its south-west
    // corner.
    const cvc::CCylindricalPositionReader steps(directory.CellBlock(directory.Sets()[1].cells[0]));
    EXPECT_EQ(steps.Encoding(), 2);
    EXPECT_EQ(steps.Read(0), CGeoPos(0, 0)) << "south-west corner";
    EXPECT_EQ(steps.Read(1), CGeoPos(100'000'000, 100'000'000)) << "north-east corner";
    // 32768 x 100000000 / 65535.0 = 50000762.95...: truncated, not rounded.
    EXPECT_EQ(steps.Read(2).lat, 50'000'762);
    // 1 x 100000000 / 65535 = 1525.9, truncated as well.
    EXPECT_EQ(steps.Read(2).lon, 1525);

    std::vector<uint8_t> other = bytes;
    const uint32_t block = directory.Sets()[0].cells[0].dataOffset;
    // Byte 80 of a block is its encoding, after 16 reserved bytes, three rectangles of 16 and four
    // more words. The directory still opens; the position reader is what refuses the value 3.
    other[block + 80] = 3;
    const CDirectory changed(other.data(), uint32_t(other.size()));
    const SFailure f = FailureOf([&] { cvc::CCylindricalPositionReader(changed.CellBlock(changed.Sets()[0].cells[0])); });
    EXPECT_EQ(f.problem, L"Can only handle cylindrical geometry. Others not yet implemented");
}

TEST(CvcfReaderTest, ReadsAreCheckedAndLeaveTheReaderWhereItWas)
{
    const uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    cvc::CReader r(bytes, 10);
    EXPECT_EQ(r.ReadUInt16(), 0x0201);
    // This read starts at offset 2, which is not a multiple of 8, and uses up the remaining bytes.
    EXPECT_EQ(r.ReadUInt64(), 0x0A09080706050403u);
    const SFailure f = FailureOf([&] { r.ReadUInt8(); });
    EXPECT_EQ(f.detail, L"m_p - m_pStart(10) m_length(10)");
    cvc::CReader rect(bytes, 10);
    // Eight bytes remain, enough for half a rectangle of 16. The failed read must not consume
    // them, so the position stays 2.
    rect.Skip(2);
    EXPECT_EQ(FailureOf([&] { rect.ReadRect(); }).problem, L"Overrun end of data");
    EXPECT_EQ(rect.Position(), 2u);
    // 8 + 3 = 11 would end one byte past the data.
    EXPECT_EQ(FailureOf([&] { rect.Sub(8, 3); }).problem, L"Overrun end of data");
}

} // namespace
