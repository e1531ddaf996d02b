/*
 * Checks the archive writer by reading its output back with CUnzipper and, in one test, with the
 * unzip tool, which shares no code with it. ZipBlocks does the usual sequence: create the zipper,
 * add the blocks in order, write everything to memory. Reading then goes by index, so the order of
 * adding decides which entry a test gets. The tests also cover the writer's options, a signature
 * variant and a password, and its behaviour after a refused block. Context trails are kept per
 * thread, so a test that looks at one must empty it first.
 */
#include <qvx/Unzipper.h>
#include <qvx/Zipper.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>

#include "ZipTestSupport.h"

#include <cstring>

namespace {

using namespace ziptest;

// Adds the blocks in the order given and returns the finished archive. An empty name leaves the
// naming to the zipper, and a null password gives an archive without encryption.
std::vector<uint8_t> ZipBlocks(const std::vector<std::pair<std::wstring, std::vector<uint8_t>>>& blocks,
                               bool signature = false, const wchar_t* password = nullptr)
{
    CZipper zipper(signature, password);
    for (const auto& [name, data] : blocks)
        zipper.AddNamedBlock(data.data(), static_cast<uint32_t>(data.size()), name);
    std::vector<uint8_t> out;
    zipper.WriteToMemory(out);
    return out;
}

class ZipperTest : public TempFolderTest {};

TEST_F(ZipperTest, UnnamedBlocksAreNumberedAndUnzipListsThem)
{
    const std::vector<uint8_t> first = Bytes("first block"), second = Bytes(std::string(5000, 'x'));
    const std::vector<uint8_t> archive = ZipBlocks({{L"", first}, {L"", second}, {L"named/entry.txt", Bytes("n")}});
    ASSERT_GE(archive.size(), 4u);
    // A zip with entries begins with a local file header, hence this signature.
    EXPECT_EQ(std::memcmp(archive.data(), "PK\x03\x04", 4), 0);

    // An independent reader sees the same entries and finds them sound.
    const fs::path file = m_dir / "numbered.zip";
    WriteBytes(file, archive);
    std::string listing;
    ASSERT_EQ(RunProgram({"unzip", "-l", file.string()}, m_dir / "list.txt", listing), 0) << listing;
    // The listing puts the name last on its line after three spaces, so this matches an entry
    // called exactly 0 and not a number that merely ends in 0.
    EXPECT_NE(listing.find("   0\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("   1\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("named/entry.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("5000"), std::string::npos) << listing;
    std::string test;
    EXPECT_EQ(RunProgram({"unzip", "-t", file.string()}, m_dir / "test.txt", test), 0) << test;

    CUnzipper reader(archive.data(), static_cast<uint32_t>(archive.size()));
    ASSERT_EQ(reader.GetEntryCount(), 3u);
    EXPECT_EQ(reader.GetFileName(0), L"0");
    EXPECT_EQ(reader.GetFileName(1), L"1");
    std::vector<uint8_t> got;
    // The block is 5000 bytes and the last argument only 100, yet the whole block must come back:
    // that argument does not limit the result.
    ASSERT_TRUE(reader.ExtractToMemory(1, got, 100));
    EXPECT_EQ(got, second);
    EXPECT_LT(archive.size(), 1000u) << "entries are deflated";
}

TEST_F(ZipperTest, SignatureOptionWritesTheVariantAndReadsBack)
{
    const std::vector<uint8_t> a = Bytes("alpha"), b = Bytes(std::string(3000, 'b'));
    const std::vector<uint8_t> archive = ZipBlocks({{L"a", a}, {L"dir/b", b}}, true);
    // Two zero bytes stand in place of "PK" in this variant.
    const uint8_t variant[4] = {0x00, 0x00, 0x03, 0x04};
    ASSERT_GE(archive.size(), 4u);
    EXPECT_EQ(std::memcmp(archive.data(), variant, 4), 0);
    // The second local header carries it too; the central directory keeps "PK\1\2".
    const std::string text(archive.begin(), archive.end());
    EXPECT_EQ(text.find("PK\x03\x04"), std::string::npos);
    EXPECT_NE(text.find("PK\x01\x02"), std::string::npos);

    // The reader is not told about the variant; it has to accept it unasked.
    CUnzipper reader(archive.data(), static_cast<uint32_t>(archive.size()));
    ASSERT_EQ(reader.GetEntryCount(), 2u);
    std::vector<uint8_t> got;
    ASSERT_TRUE(reader.ExtractToMemory(0, got, 65535));
    EXPECT_EQ(got, a);
    ASSERT_TRUE(reader.ExtractToMemory(1, got, 7));
    EXPECT_EQ(got, b);
    reader.ExtractAll(plat::text::FromUtf8(m_dir.string()));
    EXPECT_EQ(ReadBytes(m_dir / "dir" / "b"), b);
}

TEST_F(ZipperTest, EmptyAndMissingEntries)
{
    const std::vector<uint8_t> archive = ZipBlocks({{L"empty", {}}, {L"one", Bytes("1")}});
    CUnzipper reader(archive.data(), static_cast<uint32_t>(archive.size()));
    // Old content in the buffer shows that each call clears it, even when there is nothing to put
    // in.
    std::vector<uint8_t> got = Bytes("stale");
    EXPECT_TRUE(reader.ExtractToMemory(0, got, 65535));
    EXPECT_TRUE(got.empty());
    got = Bytes("stale");
    // An index past the end gives false and an empty buffer, without an exception. The empty entry
    // above gives an empty buffer too, so only the return value tells the two apart.
    EXPECT_FALSE(reader.ExtractToMemory(2, got, 65535));
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(reader.GetFileName(2), L"") << "the name of the entry just past the last";
}

TEST_F(ZipperTest, ArchiveWithoutEntries)
{
    const std::vector<uint8_t> archive = ZipBlocks({});
    ASSERT_EQ(archive.size(), 22u) << "an end record only";
    CUnzipper reader(archive.data(), static_cast<uint32_t>(archive.size()));
    EXPECT_EQ(reader.GetEntryCount(), 0u);
    reader.ExtractAll(plat::text::FromUtf8((m_dir / "out").string()));
    // With nothing to extract, the target folder is not even created.
    EXPECT_FALSE(fs::exists(m_dir / "out"));
}

TEST_F(ZipperTest, WritingTwiceGivesTheArchiveSoFar)
{
    CZipper zipper;
    const std::vector<uint8_t> a = Bytes("a"), b = Bytes("bb");
    zipper.AddNamedBlock(a.data(), 1, L"a");
    std::vector<uint8_t> once, twice;
    zipper.WriteToMemory(once);
    zipper.AddNamedBlock(b.data(), 2, L"");
    // Writing does not finish the zipper: blocks can still be added, and the next write holds the
    // old and the new ones.
    zipper.WriteToMemory(twice);
    CUnzipper r1(once.data(), static_cast<uint32_t>(once.size()));
    CUnzipper r2(twice.data(), static_cast<uint32_t>(twice.size()));
    EXPECT_EQ(r1.GetEntryCount(), 1u);
    ASSERT_EQ(r2.GetEntryCount(), 2u);
    // The number comes from the position among all entries, not among the unnamed ones: this is
    // the first unnamed block, but it stands second and so is called 1.
    EXPECT_EQ(r2.GetFileName(1), L"1");
    std::vector<uint8_t> got;
    ASSERT_TRUE(r2.ExtractToMemory(0, got, 65535));
    EXPECT_EQ(got, a);
}

TEST_F(ZipperTest, RefusedAddIsReportedNotSwallowed)
{
    // Empties the trail of whatever earlier steps left on this thread, so that the entry examined
    // below comes from this test.
    env::TakeContextTrail(env::ThreadContextTrail());
    CZipper zipper;
    const std::vector<uint8_t> a = Bytes("a");
    zipper.AddNamedBlock(a.data(), 1, L"same");
    try {
        zipper.AddNamedBlock(a.data(), 1, L"same");
        FAIL() << "a second entry of the same name was accepted";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Failed to add a block to the zip archive");
        EXPECT_EQ(e.GetSourceFile(), L"Zipper.cpp");
        EXPECT_FALSE(e.GetDetail().empty());
    }
    // The step stands in the context trail with its length and name.
    env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    ASSERT_FALSE(trail.empty());
    EXPECT_EQ(trail.front().description, L"Adding a named block of memory to the archive");
    EXPECT_EQ(trail.front().value, L"length(1) name(same)");
    // The number is a source line recorded with the step, so it has to be updated when the step
    // moves in its file.
    EXPECT_EQ(trail.front().line, 68);

    // A null pointer with a length above zero must be refused, not read.
    EXPECT_THROW(zipper.AddNamedBlock(nullptr, 5, L"null"), env::CExceptionUser);
    env::TakeContextTrail(env::ThreadContextTrail());
    std::vector<uint8_t> out;
    // The zipper must stay usable after both refusals and write just the one block it accepted.
    zipper.WriteToMemory(out);
    CUnzipper reader(out.data(), static_cast<uint32_t>(out.size()));
    EXPECT_EQ(reader.GetEntryCount(), 1u) << "the refused blocks left nothing behind";
}

TEST_F(ZipperTest, PasswordProtectsTheEntries)
{
    const std::vector<uint8_t> secret = Bytes("chart permit 73871727080876A07E450C043031");
    const std::vector<uint8_t> archive = ZipBlocks({{L"permit.txt", secret}}, false, L"s3cret");
    const std::string text(archive.begin(), archive.end());
    EXPECT_EQ(text.find("chart permit"), std::string::npos) << "the content is not in the clear";

    CUnzipper right(archive.data(), static_cast<uint32_t>(archive.size()), std::wstring(L"s3cret"));
    std::vector<uint8_t> got;
    ASSERT_TRUE(right.ExtractToMemory(0, got, 65535));
    EXPECT_EQ(got, secret);

    // Covers no password and a wrong one. The reader can still be created in both cases; the
    // failure comes with the extraction, which must also clear the secret left in the buffer by
    // the correct read.
    for (const std::optional<std::wstring>& pw : {std::optional<std::wstring>(), std::optional<std::wstring>(L"wrong")}) {
        CUnzipper reader(archive.data(), static_cast<uint32_t>(archive.size()), pw);
        EXPECT_THROW(reader.ExtractToMemory(0, got, 65535), env::CExceptionUser);
        EXPECT_TRUE(got.empty());
    }
}

// A whole exchange set (the IHO Chart 1 cells and their catalogue) packed
// in memory and read back: every byte comes back through memory and disk.
TEST_F(ZipperTest, SampleExchangeSetRoundTrip)
{
    const fs::path root = fs::path(QV_SHARED_DATA) / "s57" / "ecdis_chart1";
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files.push_back(fs::relative(e.path(), root));
    // Guards against a sample folder that is empty or incomplete, with which the loops below would
    // prove little or nothing.
    ASSERT_GE(files.size(), 16u);

    CZipper zipper;
    for (const fs::path& rel : files) {
        // This buffer is gone before the archive is written, so the test relies on AddNamedBlock
        // being done with the caller's bytes when it returns.
        const std::vector<uint8_t> data = ReadBytes(root / rel);
        zipper.AddNamedBlock(data.data(), static_cast<uint32_t>(data.size()), plat::text::FromUtf8(rel.generic_string()));
    }
    std::vector<uint8_t> archive;
    zipper.WriteToMemory(archive);

    CUnzipper reader(archive.data(), static_cast<uint32_t>(archive.size()));
    // Entry i is compared with files[i] below. The directory walk has no fixed order, but the list
    // keeps the one it gave, and the counts must agree before the loop.
    ASSERT_EQ(reader.GetEntryCount(), files.size());
    for (uint16_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(reader.GetFileName(i), plat::text::FromUtf8(files[i].generic_string()));
        std::vector<uint8_t> got;
        ASSERT_TRUE(reader.ExtractToMemory(i, got, 16384));
        EXPECT_EQ(got, ReadBytes(root / files[i])) << files[i];
    }
    const fs::path out = m_dir / "set";
    reader.ExtractAll(plat::text::FromUtf8(out.string()) + L"/");
    for (const fs::path& rel : files)
        EXPECT_EQ(ReadBytes(out / rel), ReadBytes(root / rel)) << rel;
}

} // namespace
