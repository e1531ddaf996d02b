/*
 * Checks reading archives from memory and from disk: what lands in the target folder, what is
 * refused, and what is left behind after a failure. Most archives are built in memory by Zip, and
 * CorruptCrc and DeclareSize then patch header fields in place to get an archive the writer would
 * not produce. Failures are expected as CExceptionUser, and several tests compare its problem and
 * detail texts, so a reworded message breaks them. ExtractAll keeps the entries written before a
 * failure, while InstallAll leaves either the whole folder or nothing. The tests work under m_dir,
 * which the fixture empties before and after each one.
 */
#include <qvx/Unzipper.h>
#include <qvx/Zipper.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>

#include "ZipTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

namespace {

using namespace ziptest;

// Builds an archive in memory from pairs of name and content. Entries keep the order of the list,
// so a test can address them by their position, starting at 0. Names are given as UTF-8 and reach
// the zipper unchecked here, which lets tests store names such as "../escape.txt".
std::vector<uint8_t> Zip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    CZipper zipper;
    for (const auto& [name, data] : entries)
        zipper.AddNamedBlock(data.data(), static_cast<uint32_t>(data.size()), plat::text::FromUtf8(name));
    std::vector<uint8_t> out;
    zipper.WriteToMemory(out);
    return out;
}

// Reads four bytes as a little-endian number, the byte order of zip headers. The top byte is
// widened to unsigned first, because shifting a promoted int by 24 could run into its sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// Damages the stored CRC of one entry, in its central and local header, so
// that the data itself is intact but no longer matches.
void CorruptCrc(std::vector<uint8_t>& archive, int entry)
{
    const std::string text(archive.begin(), archive.end());
    // Central directory headers start with this signature and follow the order of the entries, so
    // stepping from one match to the next reaches the wanted entry. The search starts 4 bytes
    // after the last match so as not to find the same one again.
    size_t central = text.find("PK\x01\x02");
    for (int i = 0; i < entry; ++i)
        central = text.find("PK\x01\x02", central + 4);
    // A failed ASSERT leaves only this helper, not the test that called it; the failure is still
    // recorded.
    ASSERT_NE(central, std::string::npos);
    // Offset 42 of a central header holds the position of the entry's local header.
    const uint32_t local = Le32(&archive[central + 42]);
    // The CRC starts at offset 16 in the central header and at 14 in the local one. Flipping bits
    // with a non-zero mask is sure to change the value, and both copies change alike, so the
    // headers still agree with each other and only the data contradicts them.
    archive[central + 16] ^= 0x5A;
    archive[local + 14] ^= 0x5A;
}

// Gives a path in the wide form the unzipper takes. Expected error details are built with it too,
// so that the folder is spelled as it was passed in.
std::wstring Wide(const fs::path& p) { return plat::text::FromUtf8(p.string()); }

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class UnzipperTest : public TempFolderTest {};

TEST_F(UnzipperTest, ExtractAllRecreatesTheFolderTree)
{
    // The entries cover the name forms that need care: nested folders not listed themselves, a
    // folder entry ending in a slash, a backslash as separator and a leading "./". The 70000 bytes
    // make one entry larger than 64 KB.
    const std::vector<uint8_t> archive =
        Zip({{"symbols/a", "first"}, {"symbols/b", "second"}, {"top.txt", "top"}, {"deep/er/c.bin", std::string(70000, 'c')},
             {"empty/", ""}, {"win\\style.txt", "backslash"}, {"./dot/x", "x"}});
    CUnzipper reader(archive.data(), static_cast<uint32_t>(archive.size()));
    std::vector<std::wstring> walked;
    // The end of the walk is the position equal to the entry count, one past the last entry.
    for (CUnzipper::CEntry e(reader, 0); e != CUnzipper::CEntry(reader, reader.GetEntryCount()); ++e)
        walked.push_back(e.GetName());
    // Names come back exactly as stored; backslashes and "./" are resolved only on extraction, as
    // the paths checked below show.
    EXPECT_EQ(walked, (std::vector<std::wstring>{L"symbols/a", L"symbols/b", L"top.txt", L"deep/er/c.bin", L"empty/",
                                                 L"win\\style.txt", L"./dot/x"}));
    // Asking the end position for its name is allowed and gives an empty text.
    EXPECT_EQ(CUnzipper::CEntry(reader, reader.GetEntryCount()).GetName(), L"");

    const fs::path out = m_dir / "out";
    reader.ExtractAll(Wide(out));
    EXPECT_EQ(ReadBytes(out / "symbols" / "a"), Bytes("first"));
    EXPECT_EQ(ReadBytes(out / "symbols" / "b"), Bytes("second"));
    EXPECT_EQ(ReadBytes(out / "top.txt"), Bytes("top"));
    EXPECT_EQ(ReadBytes(out / "deep" / "er" / "c.bin").size(), 70000u);
    EXPECT_TRUE(fs::is_directory(out / "empty"));
    EXPECT_EQ(ReadBytes(out / "win" / "style.txt"), Bytes("backslash"));
    EXPECT_EQ(ReadBytes(out / "dot" / "x"), Bytes("x"));
}

// The DNC library of the sample data, zipped by its producer, against the
// same library unpacked by an independent tool.
TEST_F(UnzipperTest, RealVpfArchiveMatchesItsUnpackedCopy)
{
    const fs::path data = fs::path(QV_SHARED_DATA) / "vpf";
    // The file form: the archive read in place from the disk.
    CUnzipper reader(Wide(data / "dnc17_zip" / "coa17d.zip"));
    EXPECT_EQ(reader.GetEntryCount(), 651u);
    EXPECT_EQ(reader.GetFileName(0), L"DNC17/LAT");
    reader.ExtractAll(Wide(m_dir));

    std::set<fs::path> expected, got;
    for (const auto& e : fs::recursive_directory_iterator(data / "dnc17"))
        if (e.is_regular_file())
            expected.insert(fs::relative(e.path(), data / "dnc17"));
    for (const auto& e : fs::recursive_directory_iterator(m_dir))
        if (e.is_regular_file())
            got.insert(fs::relative(e.path(), m_dir));
    // The sets of relative paths are compared first, so a missing or surplus file fails before any
    // content is read. Only regular files count; folders are left out on both sides.
    ASSERT_EQ(got, expected);
    for (const fs::path& rel : expected)
        ASSERT_EQ(ReadBytes(m_dir / rel), ReadBytes(data / "dnc17" / rel)) << rel;
}

TEST_F(UnzipperTest, NamesLeavingTheFolderAreRefused)
{
    const fs::path out = m_dir / "out";
    const std::string absolute = (m_dir / "absolute.txt").string();
    // Each row pairs a stored name with the place it would reach if it were followed. For
    // "sub/../../escape2.txt" the path goes down one level and up two, which ends beside the
    // target folder, in m_dir.
    const struct {
        std::string name;
        fs::path mustNotExist;
    } rows[] = {
        {"../escape.txt", m_dir / "escape.txt"},
        {"sub/../../escape2.txt", m_dir / "escape2.txt"},
        {"..\\escape3.txt", m_dir / "escape3.txt"},
        {absolute, absolute},
        {"\\rooted.txt", "/rooted.txt"},
        {"C:/drive.txt", out / "C:" / "drive.txt"},
        {"..", m_dir},
        {"./", out},
    };
    for (const auto& row : rows) {
        // The good entry comes first, so each row also shows that a refusal at entry 1 does not
        // undo entry 0.
        const std::vector<uint8_t> archive = Zip({{"fine.txt", "fine"}, {row.name, "evil"}});
        CUnzipper reader(archive.data(), static_cast<uint32_t>(archive.size()));
        try {
            reader.ExtractAll(Wide(out));
            ADD_FAILURE() << row.name << " was extracted";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Failed to extract file");
            // The detail is compared in full: the entry's index, the target folder as passed in,
            // the stored name and the reason.
            EXPECT_EQ(e.GetDetail(), L"nFileNumber(1) fn(" + Wide(out) + L") name(" + plat::text::FromUtf8(row.name) +
                                         L") reason(the name is absolute or leaves the folder)");
            EXPECT_EQ(e.GetSourceFile(), L"Unzipper.cpp");
            // This is the source line reported by the exception, so moving the throwing statement
            // in Unzipper.cpp means changing this number too.
            EXPECT_EQ(e.GetSourceLine(), 50);
        }
        EXPECT_EQ(ReadBytes(out / "fine.txt"), Bytes("fine")) << "the entry before stays";
        if (row.mustNotExist != m_dir && row.mustNotExist != out) {
            EXPECT_FALSE(fs::exists(row.mustNotExist)) << row.name;
        }
        // Clears the folder so that fine.txt must be written anew for the next row.
        fs::remove_all(out);
    }
}

TEST_F(UnzipperTest, CrcErrorIsAFailureNotSuccess)
{
    std::vector<uint8_t> archive = Zip({{"0.txt", "zero"}, {"1.txt", "one"}, {"2.txt", std::string(4000, '2')},
                                        {"3.txt", "three"}, {"4.txt", "four"}});
    CorruptCrc(archive, 2);
    CUnzipper reader(archive.data(), static_cast<uint32_t>(archive.size()));

    std::vector<uint8_t> got;
    // An entry with a correct CRC in the same archive still reads, so the damage to entry 2 does
    // not spoil the reader for the others.
    ASSERT_TRUE(reader.ExtractToMemory(1, got, 65535));
    EXPECT_EQ(got, Bytes("one"));
    try {
        reader.ExtractToMemory(2, got, 65535);
        FAIL() << "a CRC mismatch was reported as success";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Failed to extract file");
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the detail begins with this text.
        EXPECT_EQ(e.GetDetail().rfind(L"nFileNumber(2) ", 0), 0u) << e.GetDetail();
    }
    // The buffer held "one" from the call before. After a failure it must be empty, so that a
    // caller can mistake neither old nor partial data for the entry.
    EXPECT_TRUE(got.empty());

    // The third of five fails: the first two are on disk, the failing one
    // and those after it are not.
    const fs::path out = m_dir / "out";
    try {
        reader.ExtractAll(Wide(out));
        FAIL() << "ExtractAll went through a CRC error";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Failed to extract file");
        EXPECT_EQ(e.GetDetail().rfind(L"nFileNumber(2) fn(" + Wide(out) + L") name(2.txt) reason(", 0), 0u)
            << e.GetDetail();
    }
    EXPECT_TRUE(fs::exists(out / "0.txt"));
    EXPECT_TRUE(fs::exists(out / "1.txt"));
    EXPECT_FALSE(fs::exists(out / "2.txt"));
    EXPECT_FALSE(fs::exists(out / "3.txt"));
}

// Rewrites the uncompressed size the first entry declares, in its central
// and its local header; the data and its CRC stay as written.
void DeclareSize(std::vector<uint8_t>& archive, uint32_t size)
{
    const std::string text(archive.begin(), archive.end());
    const size_t central = text.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    const uint32_t local = Le32(&archive[central + 42]);
    // The uncompressed size is at offset 24 in the central header and 22 in the local one. It is
    // written lowest byte first: 100 becomes 64 00 00 00 in hexadecimal.
    for (size_t at : {central + 24, size_t(local) + 22})
        for (int i = 0; i < 4; ++i)
            archive[at + i] = static_cast<uint8_t>(size >> (8 * i));
}

// An entry whose data is longer or shorter than its header declares is a
// failure, in memory and on disk, and leaves nothing behind.
TEST_F(UnzipperTest, EntryNotOfItsDeclaredSizeFails)
{
    // 8 << 20 is 8388608 bytes of one letter, which deflate shrinks to a tiny fraction.
    const std::string big(8u << 20, 'z');
    struct Row {
        const char* name;
        std::string data;
        uint32_t declared;
    } rows[] = {{"8 MB declared as 100 bytes", big, 100},
                {"8 MB declared as 0 bytes", big, 0},
                {"5 bytes declared as 6", "12345", 6}};
    for (const Row& row : rows) {
        std::vector<uint8_t> archive = Zip({{"big.bin", row.data}});
        // Makes sure the archive stays small, so that the row really tests a small input that
        // unpacks to far more than it declares.
        ASSERT_LT(archive.size(), 64u * 1024) << row.name;
        DeclareSize(archive, row.declared);
        CUnzipper reader(archive.data(), static_cast<uint32_t>(archive.size()));

        std::vector<uint8_t> got;
        try {
            reader.ExtractToMemory(0, got, 65535);
            ADD_FAILURE() << row.name << ": extracted to memory";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Failed to extract file") << row.name;
        }
        EXPECT_TRUE(got.empty()) << row.name;

        const fs::path out = m_dir / "out";
        try {
            // The same reader is used again after the failed read to memory, so one failure must
            // not leave it unusable for the next call.
            reader.ExtractFile(0, Wide(out));
            ADD_FAILURE() << row.name << ": extracted to a file";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Failed to extract file") << row.name;
            EXPECT_EQ(e.GetDetail().rfind(L"nFileNumber(0) fn(" + Wide(out) + L") name(big.bin) reason(entry holds ", 0),
                      0u)
                << row.name;
        }
        // A partly written file must not remain either. The target folder itself may, which is why
        // it is removed before the next row.
        EXPECT_FALSE(fs::exists(out / "big.bin")) << row.name;
        fs::remove_all(out);
    }
}

// Symbolic links already under the target folder, to a folder or to a file
// outside it, are not followed; the entries beside them still extract.
TEST_F(UnzipperTest, LinksUnderTheTargetFolderAreNotFollowed)
{
    const fs::path out = m_dir / "out", outside = m_dir / "outside";
    fs::create_directories(out);
    fs::create_directories(outside);
    WriteBytes(outside / "victim.txt", Bytes("keep"));
    fs::create_directory_symlink(outside, out / "linked");
    fs::create_symlink(outside / "victim.txt", out / "file.txt");

    const std::vector<uint8_t> archive =
        Zip({{"linked/planted.txt", "evil"}, {"linked/", ""}, {"file.txt", "evil"}, {"fine/ok.txt", "ok"}});
    CUnzipper reader(archive.data(), static_cast<uint32_t>(archive.size()));
    // Entry 0 would pass through the linked folder, entry 1 names that link as a folder, and entry
    // 2 would write through the linked file. They are extracted one at a time because ExtractAll
    // stops at its first failure and would never reach the later ones.
    for (uint64_t index : {0u, 1u, 2u})
        EXPECT_THROW(reader.ExtractFile(index, Wide(out)), env::CExceptionUser) << index;
    reader.ExtractFile(3, Wide(out));

    EXPECT_FALSE(fs::exists(outside / "planted.txt"));
    EXPECT_EQ(ReadBytes(outside / "victim.txt"), Bytes("keep"));
    // The link itself must also survive: refusing the entry means neither writing through the link
    // nor replacing it with a file.
    EXPECT_TRUE(fs::is_symlink(out / "file.txt"));
    EXPECT_EQ(ReadBytes(out / "fine" / "ok.txt"), Bytes("ok"));
}

TEST_F(UnzipperTest, BlocksThatAreNoArchive)
{
    // The text is longer than the 22 bytes of a bare end record, so it cannot be turned down for
    // its length alone.
    const std::string notZip = "this is a text, not an archive, long enough to hold an end record";
    EXPECT_THROW(CUnzipper(notZip.data(), static_cast<uint32_t>(notZip.size())), env::CExceptionUser);
    EXPECT_THROW(CUnzipper(nullptr, 10), env::CExceptionUser);
}

// Every truncation and many single-byte changes of a small archive: each
// gives the system's error or a readable result, never a crash.
TEST_F(UnzipperTest, DamagedArchivesNeverCrash)
{
    const std::vector<uint8_t> archive =
        Zip({{"a/one.txt", "one one one"}, {"two.bin", std::string(600, 'z')}, {"three", "3"}});
    // Reads one damaged archive in both ways, to memory and to disk. Only CExceptionUser is
    // caught, so an exception of another type escapes and fails the test.
    auto exercise = [&](const std::vector<uint8_t>& bytes, const fs::path& out) {
        try {
            CUnzipper reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
            std::vector<uint8_t> got;
            // A damaged archive may claim a huge number of entries; the limit of 10 keeps each run
            // short.
            for (uint16_t i = 0; i < reader.GetEntryCount() && i < 10; ++i) {
                // Caught for each entry, so that one bad entry does not keep the others from being
                // tried.
                try {
                    reader.ExtractToMemory(i, got, 64);
                } catch (const env::CExceptionUser&) {
                }
            }
            reader.ExtractAll(Wide(out));
        } catch (const env::CExceptionUser&) {
        }
        // Takes the context the failed steps left on this thread, so that it does not pile up over
        // the many runs.
        env::TakeContextTrail(env::ThreadContextTrail());
    };
    // Covers the lengths from 0, an empty block, up to one byte short of the whole archive.
    for (size_t length = 0; length < archive.size(); ++length)
        exercise(std::vector<uint8_t>(archive.begin(), archive.begin() + length), m_dir / "t");
    for (size_t at = 0; at < archive.size(); ++at) {
        std::vector<uint8_t> bytes = archive;
        // Inverts all eight bits, so the byte is certain to differ. Each position gets one such
        // change, which hits signatures, sizes, offsets and names as well as the data.
        bytes[at] ^= 0xFF;
        exercise(bytes, m_dir / "f");
    }
    // Whatever was written stayed inside the folders given.
    for (const auto& e : fs::recursive_directory_iterator(m_dir)) {
        const std::string rel = fs::relative(e.path(), m_dir).generic_string();
        EXPECT_TRUE(rel.rfind("t", 0) == 0 || rel.rfind("f", 0) == 0) << rel;
    }
}

// Installing a folder from an archive is all or nothing: a refused entry
// (here the eleventh, climbing out with "../") leaves neither the target
// nor the working folder, and the error names the entry and the reason.
TEST_F(UnzipperTest, InstallAllPutsTheFolderInPlaceOnlyWhenEveryEntryIsOut)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 10; ++i)
        entries.push_back({"db/file" + std::to_string(i) + ".txt", std::string(100 + i, 'a' + i)});
    const fs::path target = m_dir / "venc/database";
    fs::create_directories(m_dir / "venc");
    {
        const std::vector<uint8_t> good = Zip(entries);
        CUnzipper reader(good.data(), static_cast<uint32_t>(good.size()));
        // The target is given with a trailing slash here and without one below; both must mean the
        // same folder.
        reader.InstallAll(Wide(target) + L"/");
        EXPECT_EQ(ReadBytes(target / "db/file9.txt"), Bytes(std::string(109, 'j')));
        // A second install over it is refused and changes nothing.
        EXPECT_THROW(reader.InstallAll(Wide(target)), env::CExceptionUser);
        EXPECT_EQ(ReadBytes(target / "db/file0.txt"), Bytes(std::string(100, 'a')));
        // Removed so that the bad archive below is refused for its entry and not because the
        // target already exists.
        fs::remove_all(target);
    }
    entries.push_back({"../escape.txt", "evil"});
    const std::vector<uint8_t> bad = Zip(entries);
    CUnzipper reader(bad.data(), static_cast<uint32_t>(bad.size()));
    try {
        reader.InstallAll(Wide(target));
        ADD_FAILURE() << "the archive was installed";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Failed to extract file");
        // Ten good entries hold the indexes 0 to 9, so the added one is number 10.
        EXPECT_NE(e.GetDetail().find(L"nFileNumber(10) "), std::wstring::npos) << e.GetDetail();
        EXPECT_NE(e.GetDetail().find(L"name(../escape.txt) reason(the name is absolute or leaves the folder)"),
                  std::wstring::npos)
            << e.GetDetail();
    }
    env::TakeContextTrail(env::ThreadContextTrail());
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(m_dir / "escape.txt"));
    EXPECT_FALSE(fs::exists(m_dir / "venc/escape.txt"));
    // The parent folder was made by the test and must still be there, but empty, which also rules
    // out leftovers under a name the test does not know.
    EXPECT_TRUE(fs::is_empty(m_dir / "venc")) << "the working folder is gone";
}

} // namespace

// Links stored in an archive and archives beyond the limits are refused.
TEST_F(UnzipperTest, LinkEntriesAndArchivesBeyondTheLimitsAreRefused)
{
    const fs::path made = m_dir / "made";
    fs::create_directories(made);
    std::ofstream(made / "a.txt") << "0123456789";
    std::ofstream(made / "b.txt") << "abcdefghij";
    // Only the link matters here, not whether its destination exists, as it is stored and never
    // followed.
    fs::create_symlink("/etc/hostname", made / "link");
    const fs::path withLink = m_dir / "link.zip";
    // The option -y stores the link itself instead of the file it points to. The order of the
    // arguments sets the indexes used below: link is entry 0 and a.txt is entry 1.
    ASSERT_EQ(std::system(("cd '" + made.string() + "' && zip -qy '" + withLink.string() + "' link a.txt").c_str()), 0);
    const fs::path out = m_dir / "out";
    {
        CUnzipper reader(Wide(withLink));
        ASSERT_TRUE(reader.IsSymbolicLink(0));
        try {
            reader.ExtractFile(0, Wide(out));
            ADD_FAILURE() << "a link entry must be refused";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Failed to extract file");
            EXPECT_NE(e.GetDetail().find(L"symbolic link"), std::wstring::npos) << e.GetDetail();
        }
        // symlink_status looks at the link itself. A plain exists() follows it and would report
        // false for a link whose destination is missing, hiding that one had been created.
        EXPECT_FALSE(fs::exists(fs::symlink_status(out / "link")));
        reader.ExtractFile(1, Wide(out));
        EXPECT_TRUE(fs::exists(out / "a.txt"));
    }
    const fs::path plain = m_dir / "plain.zip";
    ASSERT_EQ(std::system(("cd '" + made.string() + "' && zip -q '" + plain.string() + "' a.txt b.txt").c_str()), 0);
    {
        CUnzipper reader(Wide(plain));
        // The archive has two entries, one more than this limit allows, while the limit on bytes
        // stays at its default.
        reader.SetLimits(1, CUnzipper::kDefaultMaxUnpackedBytes);
        EXPECT_THROW(reader.ExtractAll(Wide(m_dir / "few")), env::CExceptionUser);
    }
    {
        CUnzipper reader(Wide(plain));
        // Each file holds 10 bytes. The first fits into 15, the second would bring the total to
        // 20, so the reader must add up what it unpacks over separate ExtractFile calls.
        reader.SetLimits(CUnzipper::kDefaultMaxEntries, 15);
        reader.ExtractFile(0, Wide(m_dir / "small"));
        EXPECT_THROW(reader.ExtractFile(1, Wide(m_dir / "small")), env::CExceptionUser)
            << "the second entry passes the total";
        EXPECT_FALSE(fs::exists(m_dir / "small" / "b.txt"));
    }
    EXPECT_THROW(CUnzipper(Wide(m_dir / "missing.zip")), env::CExceptionBase);
}
