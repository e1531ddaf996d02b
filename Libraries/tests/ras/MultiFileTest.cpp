/*
 * Writes chart containers, closes them and opens them again, checking both the entries read back
 * and the raw bytes on disk. WriteEntry and ReadEntry open and close the container for each step,
 * since the byte checks need everything flushed, and Directory returns the offset, length and room
 * recorded for each region. Several tests patch the stored bytes by hand and expect the next open
 * to refuse them with a given cause. The fixture gives each test its own temporary folder, where
 * the name up to its last dot picks the container and the extension picks the entry.
 */
#include <ras/ArcMultiFile.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <env/Exception.h>
#include <plat/File.h>

#include "RasTestSupport.h"

namespace {

using plat::mfc::CFileException;
using ras::CArcMultiFile;
using ras::CMultiFile;
using rastest::Get32;
using rastest::PatternBytes;
using rastest::Put32;
using rastest::ReadAllBytes;

// Creates the entry if it is missing and empties it if it exists. Exclusive sharing is part of the
// set because an open for writing without it is refused.
constexpr uint32_t kWriter = CMultiFile::modeCreate | CMultiFile::shareExclusive | CMultiFile::modeReadWrite;
// Reading needs at least deny-write sharing; with shareDenyNone the open is refused.
constexpr uint32_t kReader = CMultiFile::modeRead | CMultiFile::shareDenyWrite;
// Keeps the bytes already in the entry, for tests that overwrite a part or append.
constexpr uint32_t kUpdate = kWriter | CMultiFile::modeNoTruncate;

// Writes bytes into one entry of a chart container and closes it.
void WriteEntry(const std::wstring& name, const std::vector<uint8_t>& bytes, uint32_t flags = kWriter)
{
    CArcMultiFile f(name, flags, false);
    // With no bytes the open and close still do their work: the entry is created, or emptied if it
    // was there.
    if (!bytes.empty())
        f.Write(bytes.data(), bytes.size());
    f.Close();
}

std::vector<uint8_t> ReadEntry(const std::wstring& name)
{
    CArcMultiFile f(name, kReader, false);
    // The buffer is sized from the entry's own length, so the first read must fill it exactly. The
    // extra one-byte read then shows that the entry ends there, even when other regions follow it
    // in the file.
    std::vector<uint8_t> bytes(static_cast<size_t>(f.GetLength()));
    EXPECT_EQ(f.Read(bytes.data(), bytes.size()), bytes.size());
    uint8_t more = 0;
    EXPECT_EQ(f.Read(&more, 1), 0u) << "reading stops at the entry's end";
    return bytes;
}

// The entries of a closed container as the directory records them.
std::map<std::wstring, CMultiFile::CDirEntry> Directory(const std::wstring& anyEntryName)
{
    std::map<std::wstring, CMultiFile::CDirEntry> entries;
    CArcMultiFile f;
    // A container that cannot be opened gives an empty map, so a caller's check on an entry fails
    // instead of throwing here.
    if (!f.Open(anyEntryName, kReader))
        return entries;
    // The entries are copied out, so the result stays valid after the close. The directory's own
    // region is among them, under the empty name.
    for (const auto& [name, entry] : f.GetDir().Entries())
        entries[name] = *entry;
    f.Close();
    return entries;
}

std::vector<uint8_t> SignatureBlock(const std::string& maker)
{
    // Builds three zero-terminated strings padded with zeros to 92 bytes. A 12-letter maker uses
    // 13 + 11 + 37 = 61 bytes and leaves 31 zeros. The zeros are added one by one because
    // appending a literal stops before its terminator. A maker of more than 43 letters would push
    // the end of the identifier out of the block.
    std::string text = maker;
    text += '\0';
    text += "CMultiFile";
    text += '\0';
    text += "B2609E2E_76D0_48C8_A9EC_61E52AD11937";
    text += '\0';
    std::vector<uint8_t> block(text.begin(), text.end());
    block.resize(92, 0);
    return block;
}

class MultiFileTest : public ::testing::Test {
protected:
    rastest::CTempFolder m_folder;
};

TEST_F(MultiFileTest, FirstEntryOfANewContainerGivesTheExactHeaderEntryAndDirectory)
{
    const std::vector<uint8_t> data = PatternBytes(1000);
    {
        CArcMultiFile f(m_folder.Wide("X.HDR"), kWriter, true);
        // Before the first flush the header names an empty directory at 256.
        const auto header = ReadAllBytes(m_folder.Utf8("X.ras"));
        // The constructor alone has already written the whole 256-byte header, before any data and
        // before the close.
        ASSERT_EQ(header.size(), 256u);
        EXPECT_EQ(Get32(header, 4), 256);
        EXPECT_EQ(Get32(header, 8), 0);
        f.Write(data.data(), data.size());
        f.Close();
    }
    const auto bytes = ReadAllBytes(m_folder.Utf8("X.ras"));
    // Header, then the entry's data, then the directory, with no gaps: 1512 bytes.
    ASSERT_EQ(bytes.size(), 256u + 1000u + 256u);

    EXPECT_EQ(Get32(bytes, 0), 0);
    EXPECT_EQ(Get32(bytes, 4), 1256) << "directory offset";
    EXPECT_EQ(Get32(bytes, 8), 256) << "directory allocation";
    EXPECT_EQ(Get32(bytes, 12), 2) << "format version";
    // The signature block starts at 16 and takes 92 bytes, so it ends at 108; the 20 bytes up to
    // the link record are zero.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 108), SignatureBlock("Quarvane Ltd"));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 108, bytes.begin() + 128), std::vector<uint8_t>(20, 0));

    // File-link record: its tag, the link-kind GUID, then a fresh version-4
    // GUID in native byte order (byte 7 of the GUID holds the version).
    const std::vector<uint8_t> linkHead = {'C', 'F', 'i', 'l', 'e', 'L', 'i', 'n', 'k', 0,
                                           0x42, 0x3F, 0x7A, 0x94, 0x71, 0xD0, 0xAF, 0x41,
                                           0xB2, 0xA7, 0xBF, 0xAE, 0x66, 0xD2, 0x67, 0x2E};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 128, bytes.begin() + 154), linkHead);
    EXPECT_EQ(bytes[154 + 7] & 0xF0, 0x40);
    // The top two bits of GUID byte 8 are the variant, which is binary 10 for this kind of GUID.
    EXPECT_EQ(bytes[154 + 8] & 0xC0, 0x80);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 170, bytes.begin() + 256), std::vector<uint8_t>(86, 0));

    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 256, bytes.begin() + 1256), data);

    // The entry is a wide string, marked FF FE FF and followed by its length, then offset, length
    // and room as low-byte-first integers: E8 03 is 0x03E8, or 1000. That makes 4 + 2 + 10 + 12 =
    // 28 bytes. The directory's own region is not counted or listed in the stored form, although
    // an open container reports it.
    std::vector<uint8_t> directory = {
        0x01, 0x00, 0x00, 0x00,                                     // schema 1
        0x01, 0x00,                                                 // one entry
        0xFF, 0xFE, 0xFF, 0x03, 'h', 0, 'd', 0, 'r', 0,             // "hdr"
        0x00, 0x01, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, // 256, 1000, 1000
    };
    directory.resize(256, 0);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 1256, bytes.end()), directory);

    // A second container gets a different link GUID.
    WriteEntry(m_folder.Wide("Y.hdr"), data);
    const auto other = ReadAllBytes(m_folder.Utf8("Y.ras"));
    // Only these 16 bytes can tell the two apart, as the tag and kind before them are fixed.
    EXPECT_NE(std::vector<uint8_t>(other.begin() + 154, other.begin() + 170),
              std::vector<uint8_t>(bytes.begin() + 154, bytes.begin() + 170));
}

TEST_F(MultiFileTest, NamesMapToTheContainerAndLowerCaseEntry)
{
    const std::wstring folder = m_folder.Wide("");
    struct Row {
        std::wstring name;
        bool splits;
        std::wstring container;
        std::wstring entry;
    };
    // The last dot splits the name, so the one in the folder "v.1" is left alone. The container's
    // extension is written as "ras" whatever the case given, and asking for the container itself
    // leads to the entry "snarcs". A name without a dot does not split: it comes back whole as the
    // container, with an empty entry.
    const Row rows[] = {
        {folder + L"X.HDR", true, folder + L"X.ras", L"hdr"},
        {folder + L"X.hdr", true, folder + L"X.ras", L"hdr"},
        {folder + L"X.ras", true, folder + L"X.ras", L"snarcs"},
        {folder + L"X.RAS", true, folder + L"X.ras", L"snarcs"},
        {folder + L"GB1234.P01", true, folder + L"GB1234.ras", L"p01"},
        {folder + L"v.1/chart.Chi", true, folder + L"v.1/chart.ras", L"chi"},
        {L"noextension", false, L"noextension", L""},
    };
    for (const Row& row : rows) {
        std::wstring container;
        std::wstring entry;
        EXPECT_EQ(CArcMultiFile().SplitName(row.name, container, entry), row.splits) << row.name;
        EXPECT_EQ(container, row.container) << row.name;
        EXPECT_EQ(entry, row.entry) << row.name;
        EXPECT_EQ(CArcMultiFile::GetContainerPath(row.name), row.splits ? row.container : L"") << row.name;
    }
    // The base container keeps the extension as it is.
    std::wstring container;
    std::wstring entry;
    // The base class has its own container extension, so the mapping to "ras", the lower case and
    // the "snarcs" entry come from the derived class.
    EXPECT_TRUE(CMultiFile().SplitName(L"a/b.Hdr", container, entry));
    EXPECT_EQ(container, L"a/b.SnTest");
    EXPECT_EQ(entry, L"Hdr");

    // Both spellings reach one entry; the names report it.
    WriteEntry(folder + L"X.HDR", PatternBytes(10));
    CArcMultiFile f(folder + L"X.hdr", kReader, false);
    EXPECT_EQ(f.GetLength(), 10u);
    EXPECT_EQ(f.GetFileName(), L"X.ras (hdr)");
    EXPECT_EQ(f.GetFilePath(), folder + L"X.ras (hdr)");
    EXPECT_EQ(f.GetFileTitle(), L"");
    EXPECT_EQ(f.Duplicate(), nullptr);
    f.Close();
    // The container's path remains after the close and only the entry part is dropped.
    EXPECT_EQ(f.GetFilePath(), folder + L"X.ras") << "no entry name once closed";

    CFileException error;
    CArcMultiFile g;
    EXPECT_FALSE(g.Open(L"noextension", kWriter, &error));
    EXPECT_EQ(error.m_cause, CFileException::genericException);
    // An operating system error of -1 marks a refusal made by the container class itself. Compare
    // the missing container in the next test, which reports ENOENT.
    EXPECT_EQ(error.m_lOsError, -1);
    EXPECT_EQ(error.m_strFileName, L"noextension");
}

TEST_F(MultiFileTest, RefusalsGiveTheirCauseAndLeaveTheContainerUnchanged)
{
    const std::wstring name = m_folder.Wide("C.hdr");
    WriteEntry(name, PatternBytes(300));
    const auto original = ReadAllBytes(m_folder.Utf8("C.ras"));
    std::vector<uint8_t> badSignature = original;
    // Byte 40 of the block lies in its third string, the identifier, which runs from byte 24. One
    // changed bit there has to be enough for a refusal.
    badSignature[16 + 40] ^= 0x01;
    std::vector<uint8_t> directoryPastEnd = original;
    // The container is 256 + 300 + 256 = 812 bytes and its directory starts at 556. A room of 257
    // would end at 813, one byte past the end.
    Put32(directoryPastEnd, 8, Get32(original, 8) + 1);
    std::vector<uint8_t> directoryInHeader = original;
    // Offset 107 is the last byte of the signature block, so the directory would overlap the
    // header's fixed part by a single byte.
    Put32(directoryInHeader, 4, 107);

    struct Row {
        const char* why;
        std::vector<uint8_t> content; // empty: the container as written
        bool emptyFile;
        std::wstring open;
        uint32_t flags;
        int cause;
    };
    // The last row asks for an empty entry name, which is the name the directory's own region goes
    // by. It is refused even with modeCreate, or a writer could put data over the directory.
    const Row rows[] = {
        {"missing entry without modeCreate", {}, false, m_folder.Wide("C.chr"), kReader, CFileException::fileNotFound},
        {"missing entry, read-write without modeCreate", {}, false, m_folder.Wide("C.chr"),
         CMultiFile::modeReadWrite | CMultiFile::shareExclusive, CFileException::fileNotFound},
        {"empty container without modeCreate", {}, true, m_folder.Wide("C.hdr"), kReader, CFileException::accessDenied},
        {"one signature byte changed", badSignature, false, name, kReader, CFileException::invalidFile},
        {"directory region past the end", directoryPastEnd, false, name, kReader, CFileException::endOfFile},
        {"directory inside the bootstrap", directoryInHeader, false, name, kReader, CFileException::endOfFile},
        {"writing without exclusive sharing", {}, false, name, CMultiFile::modeReadWrite | CMultiFile::shareDenyWrite,
         CFileException::accessDenied},
        {"reading without any deny", {}, false, name, CMultiFile::modeRead | CMultiFile::shareDenyNone,
         CFileException::accessDenied},
        {"the entry name of the directory's own region", {}, false, m_folder.Wide("C."), kWriter,
         CFileException::fileNotFound},
    };
    for (const Row& row : rows) {
        // An empty content vector means the original bytes, so a container that is really empty
        // needs the separate emptyFile flag.
        const auto content = row.emptyFile ? std::vector<uint8_t>() : row.content.empty() ? original : row.content;
        // Rewritten for each row, so that no row depends on what the one before it did.
        rastest::WriteAllBytes(m_folder.Utf8("C.ras"), content);
        CArcMultiFile f;
        CFileException error;
        EXPECT_FALSE(f.Open(row.open, row.flags, &error)) << row.why;
        EXPECT_EQ(error.m_cause, row.cause) << row.why;
        EXPECT_EQ(error.m_lOsError, -1) << row.why;
        // The error names the entry that was asked for. A sharing violation, in the last test,
        // names the container instead.
        EXPECT_EQ(error.m_strFileName, row.open) << row.why;
        EXPECT_FALSE(f.IsOpen()) << row.why;
        // Compared after a failed open, including one with modeCreate, so a refusal must not have
        // written a header, an entry or a new directory.
        EXPECT_EQ(ReadAllBytes(m_folder.Utf8("C.ras")), content) << row.why;
        // The retrying constructor throws the same cause.
        try {
            CArcMultiFile g(row.open, row.flags, false);
            ADD_FAILURE() << row.why;
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, row.cause) << row.why;
        }
    }

    // A missing container is the platform's refusal.
    CFileException error;
    CArcMultiFile f;
    EXPECT_FALSE(f.Open(m_folder.Wide("absent.hdr"), kReader, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_lOsError, ENOENT);
}

TEST_F(MultiFileTest, SeekReadAndWriteStayInsideTheOpenEntry)
{
    const std::wstring name = m_folder.Wide("S.hdr");
    WriteEntry(name, PatternBytes(100));
    // A second entry puts more bytes behind the first one's end. A read or seek limited only by
    // the size of the file would succeed there and be caught.
    WriteEntry(m_folder.Wide("S.chr"), PatternBytes(50, 7));

    CArcMultiFile f(name, kReader, false);
    EXPECT_EQ(f.Seek(100, CMultiFile::begin), 100u) << "the end itself is a valid position";
    uint8_t byte = 0;
    EXPECT_EQ(f.Read(&byte, 1), 0u);
    struct Row {
        int64_t offset;
        int origin;
    };
    // The entry has 100 bytes and the position is 100, so the first five rows all aim at 101 or
    // -1, just outside the valid range of 0 to 100. Origin 7 is none of the three. INT64_MIN has
    // no positive counterpart in 64 bits, so it tests the range check's own arithmetic.
    for (const Row& row : {Row {101, CMultiFile::begin}, Row {-1, CMultiFile::begin}, Row {1, CMultiFile::end},
                           Row {-101, CMultiFile::end}, Row {1, CMultiFile::current}, Row {0, 7},
                           Row {INT64_MIN, CMultiFile::end}}) {
        try {
            f.Seek(row.offset, row.origin);
            ADD_FAILURE() << row.offset << " from " << row.origin;
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::badSeek) << row.offset << " from " << row.origin;
        }
    }
    EXPECT_EQ(f.GetPosition(), 100u) << "a refused seek keeps the position";
    EXPECT_EQ(f.Seek(-10, CMultiFile::end), 90u);
    EXPECT_EQ(f.Seek(-5, CMultiFile::current), 85u);
    uint8_t tail[32] = {};
    // From position 85 only 15 of the 32 bytes asked for remain; a short read is a normal result
    // and not an error.
    ASSERT_EQ(f.Read(tail, sizeof tail), 15u) << "a read stops at the entry's end, not the next entry";
    const auto whole = PatternBytes(100);
    EXPECT_EQ(std::vector<uint8_t>(tail, tail + 15), std::vector<uint8_t>(whole.begin() + 85, whole.end()));

    try {
        // The container was opened for reading, and the cause differs from that of a write on a
        // closed one, checked below.
        f.Write(tail, 1);
        ADD_FAILURE() << "write on an entry opened for reading";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    }
    CFileException error;
    // The refused second open must not disturb the first, which is still there to be closed.
    EXPECT_FALSE(f.Open(name, kReader, &error)) << "one open at a time";
    EXPECT_EQ(error.m_cause, CFileException::invalidFile);
    f.Close();

    CMultiFile closed;
    const auto causeOf = [](auto&& call) {
        try {
            call();
        } catch (const CFileException& e) {
            return e.m_cause;
        }
        // Reached when the call did not throw, so a missing refusal shows up as a wrong cause.
        return -1;
    };
    // The cause on a closed container depends on the call: reading reports the end of the file,
    // seeking a bad seek, and the others an invalid file.
    EXPECT_EQ(causeOf([&] { closed.Read(tail, 1); }), CFileException::endOfFile);
    EXPECT_EQ(causeOf([&] { closed.Write(tail, 1); }), CFileException::invalidFile);
    EXPECT_EQ(causeOf([&] { closed.Seek(0, CMultiFile::begin); }), CFileException::badSeek);
    EXPECT_EQ(causeOf([&] { closed.GetLength(); }), CFileException::invalidFile);
    EXPECT_EQ(causeOf([&] { closed.GetPosition(); }), CFileException::invalidFile);
}

// Follows two entries of 100 bytes through truncation, rewriting and growth. At the start "aaa"
// lies at 256, the directory at 356 and "bbb" at 612, so "aaa" has no free space behind it. Each
// step works on the layout left by the step before.
TEST_F(MultiFileTest, TruncatingOpensKeepTheRoomAndGrowingEntriesMoveToTheEnd)
{
    const std::wstring a = m_folder.Wide("M.aaa");
    const std::wstring b = m_folder.Wide("M.bbb");
    WriteEntry(a, PatternBytes(100, 1));
    WriteEntry(b, PatternBytes(100, 2));
    auto dir = Directory(a);
    const int32_t aOffset = dir[L"aaa"].m_offset;
    EXPECT_EQ(aOffset, 256);

    // modeCreate without modeNoTruncate empties the entry but keeps its room.
    WriteEntry(a, {});
    dir = Directory(a);
    EXPECT_EQ(dir[L"aaa"].m_length, 0);
    EXPECT_EQ(dir[L"aaa"].m_allocated, 100);
    EXPECT_EQ(dir[L"aaa"].m_offset, aOffset);

    // Rewritten within its room it stays put.
    WriteEntry(a, PatternBytes(60, 3));
    dir = Directory(a);
    EXPECT_EQ(dir[L"aaa"].m_offset, aOffset);
    EXPECT_EQ(dir[L"aaa"].m_length, 60);
    EXPECT_EQ(dir[L"aaa"].m_allocated, 100);

    // With modeNoTruncate the data is kept; writing past the room from
    // position 10 moves the entry behind the last region, carrying the first
    // 10 bytes along.
    const auto beforeMove = Directory(a);
    // The end of the last region, with the directory's own region counted under the empty name:
    // here max(612 + 100, 356 + 256) = 712. The sums are made in 64 bits because the fields are
    // 32-bit offsets.
    const int64_t furthest =
        std::max<int64_t>(int64_t {beforeMove.at(L"bbb").m_offset} + beforeMove.at(L"bbb").m_allocated,
                          int64_t {beforeMove.at(L"").m_offset} + beforeMove.at(L"").m_allocated);
    {
        CArcMultiFile f(a, kUpdate, false);
        EXPECT_EQ(f.GetLength(), 60u);
        // Writing 200 bytes from 10 ends at 210, which is more than the room of 100. The entry
        // cannot spread into the directory behind it, so it has to move.
        f.Seek(10, CMultiFile::begin);
        const auto more = PatternBytes(200, 4);
        f.Write(more.data(), more.size());
        EXPECT_EQ(f.GetPosition(), 210u);
        EXPECT_EQ(f.GetLength(), 210u);
        f.Close();
    }
    dir = Directory(a);
    EXPECT_EQ(dir[L"aaa"].m_offset, furthest) << "moved to the end of the last region";
    EXPECT_EQ(dir[L"aaa"].m_allocated, 210) << "exactly position + count, no slack";
    EXPECT_EQ(dir[L"bbb"].m_offset, beforeMove.at(L"bbb").m_offset);
    std::vector<uint8_t> expected = PatternBytes(60, 3);
    // Only the first 10 of the 60 old bytes survive, because the write covers the rest.
    expected.resize(10);
    const auto more = PatternBytes(200, 4);
    expected.insert(expected.end(), more.begin(), more.end());
    EXPECT_EQ(ReadEntry(a), expected);
    EXPECT_EQ(ReadEntry(b), PatternBytes(100, 2)) << "the neighbour is untouched";

    // The last region grows in place.
    const int32_t lastOffset = Directory(a)[L"aaa"].m_offset;
    {
        CArcMultiFile f(a, kUpdate, false);
        // Appending starts at 210, so the entry ends with 210 + 5000 = 5210 bytes. Nothing lies
        // behind it now, so no move is needed.
        f.Seek(0, CMultiFile::end);
        const auto tail = PatternBytes(5000, 5);
        f.Write(tail.data(), tail.size());
        f.Close();
    }
    dir = Directory(a);
    EXPECT_EQ(dir[L"aaa"].m_offset, lastOffset) << "the last region grows where it is";
    EXPECT_EQ(dir[L"aaa"].m_length, 5210);
}

TEST_F(MultiFileTest, DirectoryStaysWhileItFitsThenMovesWithDoubledAllocation)
{
    // Each archived entry "eNN" takes 4 + 6 + 12 = 22 bytes after the
    // 6-byte schema and count.
    const auto bootstrapOf = [this] {
        const auto bytes = ReadAllBytes(m_folder.Utf8("D.ras"));
        return std::pair<int32_t, int32_t> {Get32(bytes, 4), Get32(bytes, 8)};
    };
    const auto archiveSize = [](int entries) { return 6 + 22 * entries; };

    WriteEntry(m_folder.Wide("D.e00"), PatternBytes(10));
    const auto first = bootstrapOf();
    // The first entry's 10 bytes follow the header, and the directory follows them at 266.
    EXPECT_EQ(first, std::make_pair(256 + 10, 256));

    int entries = 1;
    // Entries written while the archive fits come after the directory.
    while (archiveSize(entries + 1) <= 256) {
        wchar_t name[8];
        std::swprintf(name, 8, L"D.e%02d", entries);
        // A new entry goes behind the directory at the end of the file, and the directory is
        // rewritten where it is. The header's offset and room therefore stay the same.
        WriteEntry(m_folder.Wide("") + name, PatternBytes(10));
        ++entries;
        EXPECT_EQ(bootstrapOf(), first) << entries << " entries";
    }
    ASSERT_EQ(entries, 11);
    const auto sizeBefore = ReadAllBytes(m_folder.Utf8("D.ras")).size();
    WriteEntry(m_folder.Wide("D.e11"), PatternBytes(10));
    // The new entry grew at the end first; the directory follows it.
    const auto moved = bootstrapOf();
    // Before the twelfth entry the file has 256 + 256 + 11 * 10 = 622 bytes. The entry takes it to
    // 632, and the larger directory starts there.
    EXPECT_EQ(moved.first, static_cast<int32_t>(sizeBefore + 10));
    EXPECT_EQ(moved.second, 512);
    // The old 256-byte directory region is still counted, so the move leaves it behind as dead
    // space.
    EXPECT_EQ(ReadAllBytes(m_folder.Utf8("D.ras")).size(), sizeBefore + 10 + 512);
    // Read back to show that entries on both sides of the abandoned region are still found through
    // the new directory.
    for (int i = 0; i <= 11; ++i) {
        wchar_t name[8];
        std::swprintf(name, 8, L"D.e%02d", i);
        EXPECT_EQ(ReadEntry(m_folder.Wide("") + name), PatternBytes(10)) << i;
    }
}

TEST_F(MultiFileTest, DirectoryAllocationRule)
{
    // An archive of exactly 256 bytes needs more than 256: 512. Names are
    // chosen so that schema + count + entries hit the size exactly: one entry
    // "nnn..." of k characters takes 4 + 2k + 12 bytes.
    struct Row {
        int nameLength;
        int32_t allocation;
    };
    // 6 + 16 + 2k = s: k = 117 -> 256, k = 116 -> 254, k = 245 -> 512.
    for (const Row& row : {Row {116, 256}, Row {117, 512}, Row {245, 1024}}) {
        // Each row needs a container with one entry only, since a second entry would change the
        // archive's size.
        rastest::CTempFolder folder;
        WriteEntry(folder.Wide("A.") + std::wstring(static_cast<size_t>(row.nameLength), L'n'), PatternBytes(3));
        const auto bytes = ReadAllBytes(folder.Utf8("A.ras"));
        // The room starts at 256 and doubles until it is larger than the archive, so an exact fit
        // goes one step up: 254 gives 256, 256 gives 512 and 512 gives 1024.
        EXPECT_EQ(Get32(bytes, 8), row.allocation) << row.nameLength;
    }
}

TEST_F(MultiFileTest, VersionOneContainerKeepsItsVersionAndLongSignature)
{
    WriteEntry(m_folder.Wide("V.hdr"), PatternBytes(20));
    auto bytes = ReadAllBytes(m_folder.Utf8("V.ras"));
    // Turns a freshly written container into a version 1 one by hand. Both signature blocks are 92
    // bytes, so the swap leaves every offset as it was.
    Put32(bytes, 12, 1);
    const auto longBlock = SignatureBlock("Quarvane Computer Solutions Ltd");
    std::copy(longBlock.begin(), longBlock.end(), bytes.begin() + 16);
    rastest::WriteAllBytes(m_folder.Utf8("V.ras"), bytes);

    // Enough new entries to move the directory and rewrite the bootstrap.
    for (int i = 0; i < 12; ++i)
        WriteEntry(m_folder.Wide("V.") + std::to_wstring(100 + i), PatternBytes(5));
    const auto after = ReadAllBytes(m_folder.Utf8("V.ras"));
    // Thirteen entries of 22 bytes make 292 with the 6-byte head, more than 256, so the directory
    // must have moved. Without that move the header would not have been written again and the next
    // two checks would prove nothing.
    ASSERT_NE(Get32(after, 4), Get32(bytes, 4)) << "the bootstrap was rewritten";
    EXPECT_EQ(Get32(after, 12), 1);
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 16, after.begin() + 108), longBlock);
    EXPECT_EQ(ReadEntry(m_folder.Wide("V.hdr")), PatternBytes(20));

    // The long block is refused under version 2 and the short under 1.
    std::vector<uint8_t> mixed = after;
    // Only the version number changes and the block stays as it was, so the refusal comes from the
    // pairing of the two.
    Put32(mixed, 12, 2);
    rastest::WriteAllBytes(m_folder.Utf8("V.ras"), mixed);
    CFileException error;
    EXPECT_FALSE(CArcMultiFile().Open(m_folder.Wide("V.hdr"), kReader, &error));
    EXPECT_EQ(error.m_cause, CFileException::invalidFile);
}

// Hand-patched directories: each value that would place an entry outside the
// container, or claim more entries than the region can hold, is refused
// before any entry is used.
TEST_F(MultiFileTest, DamagedDirectoryEntriesAreRefused)
{
    // The layout is "hdr" at 256, the directory at 296 and "chr" at 552, 612 bytes in all.
    WriteEntry(m_folder.Wide("H.hdr"), PatternBytes(40));
    WriteEntry(m_folder.Wide("H.chr"), PatternBytes(60));
    const auto good = ReadAllBytes(m_folder.Utf8("H.ras"));
    const int32_t dirOffset = Get32(good, 4);
    // The archive: schema (4), count (2), then "chr" (4 + 6 + 12) and "hdr".
    const size_t firstEntry = static_cast<size_t>(dirOffset) + 6 + 10;
    const size_t offsetAt = firstEntry;
    const size_t lengthAt = firstEntry + 4;
    const size_t roomAt = firstEntry + 8;
    const int32_t fileLength = static_cast<int32_t>(good.size());

    struct Row {
        const char* why;
        size_t at;
        int32_t value;
    };
    // Each row breaks one value of "chr" and leaves the rest alone. A length of 61 is one more
    // than the room of 60. INT32_MAX - 10 plus that room goes past INT32_MAX and would turn
    // negative in 32 bits, so a check that adds in 32 bits would let it through.
    const Row rows[] = {
        {"negative offset", offsetAt, -256},
        {"negative length", lengthAt, -1},
        {"negative room", roomAt, -60},
        {"length above room", lengthAt, 61},
        {"offset inside the bootstrap", offsetAt, 100},
        {"room past the end", roomAt, fileLength},
        {"offset past the end", offsetAt, fileLength},
        {"offset + room overflowing 32 bits", offsetAt, INT32_MAX - 10},
    };
    for (const Row& row : rows) {
        auto bad = good;
        Put32(bad, row.at, row.value);
        rastest::WriteAllBytes(m_folder.Utf8("H.ras"), bad);
        // Only "chr" is damaged, yet opening "hdr" must fail too: the whole directory is checked
        // on opening, not just the entry asked for.
        for (const char* entry : {"H.hdr", "H.chr"}) {
            CFileException error;
            EXPECT_FALSE(CArcMultiFile().Open(m_folder.Wide(entry), kReader, &error)) << row.why;
            EXPECT_EQ(error.m_cause, CFileException::endOfFile) << row.why;
            EXPECT_EQ(error.m_lOsError, -1) << row.why;
        }
    }

    // An entry count the region cannot hold (the 16-bit count field, and its
    // 32-bit escape).
    for (const std::vector<uint8_t>& count : {std::vector<uint8_t> {0x00, 0x01},
                                              std::vector<uint8_t> {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}) {
        auto bad = good;
        bad.erase(bad.begin() + dirOffset + 4, bad.begin() + dirOffset + 6);
        bad.insert(bad.begin() + dirOffset + 4, count.begin(), count.end());
        // Cut back to the old size, so that the directory's region still ends inside the file and
        // the count is the one thing wrong. The six-byte count pushes four bytes of "chr" data off
        // the end.
        bad.resize(good.size());
        rastest::WriteAllBytes(m_folder.Utf8("H.ras"), bad);
        CFileException error;
        EXPECT_FALSE(CArcMultiFile().Open(m_folder.Wide("H.hdr"), kReader, &error));
        EXPECT_EQ(error.m_cause, CFileException::endOfFile);
    }

    // A truncated archive inside a valid region is an archive failure.
    auto cut = good;
    // A count of 2 is believable for this region, so the damage is met only while the names are
    // read. FF FE FF starts a wide string, the next FF says that a 16-bit length follows, and F0
    // 00 gives 240 characters. Those need 480 bytes, more than the region or the rest of the file
    // holds.
    std::fill(cut.begin() + dirOffset + 6, cut.end(), 0);
    Put32(cut, static_cast<size_t>(dirOffset), 1);
    cut[dirOffset + 4] = 2;
    cut[dirOffset + 6] = 0xFF;
    cut[dirOffset + 7] = 0xFE;
    cut[dirOffset + 8] = 0xFF;
    cut[dirOffset + 9] = 0xFF;
    cut[dirOffset + 10] = 0xF0;
    rastest::WriteAllBytes(m_folder.Utf8("H.ras"), cut);
    CFileException error;
    EXPECT_FALSE(CArcMultiFile().Open(m_folder.Wide("H.hdr"), kReader, &error));
    // The cause is not endOfFile, which separates a broken archive from the failed range checks
    // above.
    EXPECT_EQ(error.m_cause, CFileException::genericException);

    // With the good bytes back both the file and its entries work, so the refusals came from the
    // patches alone.
    rastest::WriteAllBytes(m_folder.Utf8("H.ras"), good);
    EXPECT_EQ(ReadEntry(m_folder.Wide("H.chr")), PatternBytes(60));
}

TEST_F(MultiFileTest, ArchivedRecordsGoThroughAnOpenEntry)
{
    const std::wstring name = m_folder.Wide("R.ras");
    {
        CArcMultiFile f(name, kWriter, true);
        plat::mfc::CArchive ar(f, plat::mfc::CArchive::store);
        ar << int32_t {13} << std::wstring(L"GB1234") << 2.5;
        // The archive is closed before the container, because it may still hold buffered bytes
        // that have to go into the open entry.
        ar.Close();
        f.Close();
    }
    CArcMultiFile f(name, kReader, true);
    EXPECT_EQ(f.GetFilePath(), m_folder.Wide("R.ras (snarcs)"));
    plat::mfc::CArchive ar(f, plat::mfc::CArchive::load);
    int32_t schema = 0;
    std::wstring chart;
    double value = 0;
    // The values carry no names in the stream, so they must be read with the same types and in the
    // same order as they were written.
    ar >> schema >> chart >> value;
    EXPECT_EQ(schema, 13);
    EXPECT_EQ(chart, L"GB1234");
    EXPECT_EQ(value, 2.5);
}

TEST_F(MultiFileTest, IteratorVisitsEveryNamedEntryWithItsData)
{
    const std::map<std::wstring, std::vector<uint8_t>> written = {
        {L"hdr", PatternBytes(33, 1)}, {L"chr", PatternBytes(5000, 2)}, {L"p01", {}}, {L"snarcs", PatternBytes(7, 3)}};
    // The main entry is written through the extension "ras" and comes back from the iterator under
    // its stored name, "snarcs".
    for (const auto& [entry, bytes] : written)
        WriteEntry(m_folder.Wide("I.") + (entry == L"snarcs" ? std::wstring(L"ras") : entry), bytes);
    CArcMultiFile f(m_folder.Wide("I.hdr"), kReader, false);
    // A position other than the start, so that an iterator which moved it and did not put it back
    // would be noticed.
    f.Seek(5, CMultiFile::begin);
    std::map<std::wstring, std::vector<uint8_t>> seen;
    CMultiFile::CDirIterator it(f);
    while (it.Next()) {
        EXPECT_EQ(static_cast<size_t>(it.GetLength()), it.GetData().size());
        seen[it.GetName()] = it.GetData();
    }
    // Comparing whole maps also shows that the empty entry "p01" is visited and that the
    // directory's own nameless region is not.
    EXPECT_EQ(seen, written);
    EXPECT_EQ(f.GetPosition(), 5u) << "iterating keeps the open entry's position";
}

TEST_F(MultiFileTest, CompactionKeepsEveryEntryAndDropsDeadSpace)
{
    const std::wstring container = m_folder.Wide("K.ras");
    const std::map<std::wstring, std::vector<uint8_t>> final = {
        {L"hdr", PatternBytes(300, 1)}, {L"chr", PatternBytes(9000, 2)}, {L"pal", PatternBytes(77, 3)},
        {L"snarcs", PatternBytes(120, 4)}};
    // Dead space: the header is written short, then rewritten longer while
    // others follow it, so it moves and leaves its old region behind.
    WriteEntry(m_folder.Wide("K.hdr"), PatternBytes(50, 9));
    WriteEntry(m_folder.Wide("K.chr"), final.at(L"chr"));
    // The first "hdr" has room for 50 bytes with the directory and "chr" behind it. Its 300 new
    // bytes go to the end, and the 50 old ones are left as dead space.
    WriteEntry(m_folder.Wide("K.hdr"), final.at(L"hdr"));
    WriteEntry(m_folder.Wide("K.pal"), final.at(L"pal"));
    WriteEntry(container, final.at(L"snarcs"));
    const auto before = ReadAllBytes(m_folder.Utf8("K.ras"));

    // A stale working file is deleted first.
    rastest::WriteAllBytes(m_folder.Utf8("compact.ras"), {1, 2, 3});
    CArcMultiFile::Compact(container);
    EXPECT_FALSE(std::filesystem::exists(m_folder.Utf8("compact.ras")));

    const auto after = ReadAllBytes(m_folder.Utf8("K.ras"));
    EXPECT_LT(after.size(), before.size());
    const auto dir = Directory(container);
    int64_t dataBytes = 0;
    for (const auto& [entry, bytes] : final) {
        ASSERT_TRUE(dir.count(entry)) << std::string(entry.begin(), entry.end());
        // Compaction also gives up spare room, so an entry that grows later can no longer use any.
        EXPECT_EQ(dir.at(entry).m_allocated, dir.at(entry).m_length);
        dataBytes += dir.at(entry).m_length;
        const std::wstring open = m_folder.Wide("K.") + (entry == L"snarcs" ? std::wstring(L"ras") : entry);
        EXPECT_EQ(ReadEntry(open), bytes);
    }
    // The one extra is the directory's region under its empty name.
    EXPECT_EQ(dir.size(), final.size() + 1) << "the named entries and the directory's region";
    // Adds up every region there should be: the 256-byte header, the 9497 data bytes and the
    // directory's room from the header. Any gap between them would make the file larger than the
    // sum.
    EXPECT_EQ(static_cast<int64_t>(after.size()), 256 + dataBytes + Get32(after, 8)) << "no dead space";
}

TEST_F(MultiFileTest, CompactionFailuresLeaveTheContainerAsItWas)
{
    const std::wstring container = m_folder.Wide("F.ras");
    // Compaction opens the container through its main entry.
    WriteEntry(container, PatternBytes(3));
    // Rewritten at once with 400 bytes, so the container has an entry that was truncated and then
    // grew before it is compacted.
    WriteEntry(m_folder.Wide("F.hdr"), PatternBytes(10));
    WriteEntry(m_folder.Wide("F.hdr"), PatternBytes(400));
    const auto before = ReadAllBytes(m_folder.Utf8("F.ras"));

    // A working file that cannot be deleted (held with deny-write).
    {
        rastest::WriteAllBytes(m_folder.Utf8("compact.ras"), {1});
        // The holder denies writers, and that has to stop the deletion of the old working file
        // before the container is touched.
        plat::fs::CFile holder(m_folder.Utf8("compact.ras"), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        try {
            CArcMultiFile::Compact(container);
            ADD_FAILURE() << "stale working file held open";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem().rfind(L"Failed to delete file.", 0), 0u) << e.GetProblem();
            EXPECT_GT(e.GetProblem().size(), std::wstring(L"Failed to delete file.").size())
                << "the system's text follows";
            EXPECT_EQ(e.GetSourceFile(), L"ArcMultiFile");
            // The number reported in the exception is pinned as well, here and for the failed
            // rename below, so changing what either one reports breaks this test.
            EXPECT_EQ(e.GetSourceLine(), 119);
        }
    }
    EXPECT_EQ(ReadAllBytes(m_folder.Utf8("F.ras")), before);

    // A reader holding the container denies the replacing move.
    {
        // The first refusal left the old working file behind, but its holder is gone. This call
        // can therefore delete it and go on to the last step, where the reader blocks the
        // replacement.
        CArcMultiFile reader(m_folder.Wide("F.hdr"), kReader, false);
        try {
            CArcMultiFile::Compact(container);
            ADD_FAILURE() << "container held by a reader";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem().rfind(L"Renaming compacted file failed. ", 0), 0u) << e.GetProblem();
            EXPECT_EQ(e.GetSourceLine(), 142);
        }
    }
    EXPECT_EQ(ReadAllBytes(m_folder.Utf8("F.ras")), before);
    // With the reader closed the same call goes through, so neither refusal left anything behind
    // that blocks a later compaction.
    CArcMultiFile::Compact(container);
    EXPECT_EQ(ReadEntry(m_folder.Wide("F.hdr")), PatternBytes(400));
}

TEST_F(MultiFileTest, EntryStatusReportsTheEntryLengthAndTheContainerTimes)
{
    WriteEntry(m_folder.Wide("T.chr"), PatternBytes(1234));
    WriteEntry(m_folder.Wide("T.ras"), PatternBytes(10));
    const plat::fs::FileTime stamp {1600000000, 0};
    // Set after both entries are written, since each write changes the container's time. Both
    // entries must then report this one stamp.
    plat::fs::SetLastWriteTime(m_folder.Utf8("T.ras"), stamp);
    rastest::WriteAllBytes(m_folder.Utf8("E.ras"), {});

    struct Row {
        std::wstring name;
        bool exists;
        uint64_t size;
    };
    // "T.CHR" finds the entry written as "T.chr". The other names fail for different reasons: no
    // such entry, no container, an empty container, and a name that does not split. Each must give
    // a plain false and no exception.
    const Row rows[] = {
        {m_folder.Wide("T.CHR"), true, 1234},
        {m_folder.Wide("T.ras"), true, 10},
        {m_folder.Wide("T.lor"), false, 0},
        {m_folder.Wide("absent.chr"), false, 0},
        {m_folder.Wide("E.chr"), false, 0},
        {L"no-dot", false, 0},
    };
    for (const Row& row : rows) {
        plat::fs::CFileStatus status;
        EXPECT_EQ(CArcMultiFile::EntryExists(row.name, status), row.exists) << std::string(row.name.begin(), row.name.end());
        if (row.exists) {
            // This is the length of the entry alone, not that of the container.
            EXPECT_EQ(status.m_size, row.size);
            EXPECT_EQ(status.m_mtime, stamp);
        }
        // Nothing stays open: an exclusive open succeeds at once.
        EXPECT_NO_THROW(plat::fs::CFile(m_folder.Utf8("T.ras"), plat::fs::Access::ReadWrite,
                                        plat::fs::Share::DenyAll));
    }
    // EntryExists made no change to the containers it looked at.
    EXPECT_EQ(ReadAllBytes(m_folder.Utf8("E.ras")).size(), 0u);
}

TEST_F(MultiFileTest, RetryingOpenWaitsOutAWriterInAnotherProcess)
{
    const std::wstring name = m_folder.Wide("P.hdr");
    WriteEntry(name, PatternBytes(10));
    // Two pipes set the order: on held the child says that its writer is open, and on release the
    // parent tells it to close.
    int held[2];
    int release[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Stays 1 unless the open, both pipe steps and the close succeed, so the exit status tells
        // the parent whether the child did its part. Exceptions are caught and the child leaves
        // through _exit, so it never runs on into the test framework.
        int code = 1;
        try {
            // Opened with kUpdate so that the 10 bytes survive; kWriter would empty the entry and
            // the length check at the end would fail.
            CArcMultiFile writer(name, kUpdate, false);
            char c = 'h';
            if (::write(held[1], &c, 1) == 1 && ::read(release[0], &c, 1) == 1) {
                writer.Close();
                code = 0;
            }
        } catch (...) {
        }
        ::_exit(code);
    }
    char c = 0;
    // Waits for the child's byte, so the writer surely has the container open before the reader
    // tries.
    ASSERT_EQ(::read(held[0], &c, 1), 1);

    const auto start = std::chrono::steady_clock::now();
    try {
        CArcMultiFile reader(name, kReader, true);
        ADD_FAILURE() << "a reader beside a writer";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
        // The sharing conflict is on the container file, so its path is reported and not the
        // entry's name.
        EXPECT_EQ(e.m_strFileName, m_folder.Wide("P.ras"));
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(5 * 50)) << "five attempts, 50 ms apart";

    ASSERT_EQ(::write(release[1], "r", 1), 1);
    int status = 0;
    // Waiting for the child's exit means that its writer is closed, so the next open cannot meet
    // it.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    CArcMultiFile reader(name, kReader, true);
    EXPECT_EQ(reader.GetLength(), 10u);
    for (int fd : {held[0], held[1], release[0], release[1]})
        ::close(fd);
}

} // namespace
