/*
 * Checks how a thematic index is read, from sample files on disk and from small images built in
 * memory. For the built ones, MakeThematic joins header, directory and trailing id bytes into one
 * string, and FromBytes turns that into an index to query. Id list offsets count from the start of
 * the file, so the tests work them out from the 60-byte header plus the size of the directory.
 * Unusable input is expected to show as no entries, no ids or -1, not as an exception.
 */
#include <gtest/gtest.h>

#include <numeric>

#include <vpf/ThematicIndex.h>

#include "VpfTestSupport.h"

namespace vpfindex_test {

using vpftest::Int16;
using vpftest::Int32;

// One directory entry. The key is already encoded, so its length must match the key type in the
// header. With a count of 0 the offset is itself the id; otherwise it is where the id list starts.
struct SEntry {
    std::string key;
    int32_t offset;
    int32_t count;
};

// A thematic index file: the 60-byte header, the directory, then the bytes given.
std::string MakeThematic(char keyType, char idType, int32_t textKeySize, bool sorted,
                         const std::vector<SEntry>& entries, const std::string& tail = std::string(),
                         int32_t entryCount = -1, char indexType = 'I')
{
    // A negative entryCount means "use the real number of entries", so a negative count can't be
    // written through this parameter; a test that needs one overwrites bytes 4 to 7 afterwards.
    std::string h = Int32(60) + Int32(entryCount < 0 ? static_cast<int32_t>(entries.size()) : entryCount) +
                    Int32(0) + std::string(1, indexType) + std::string(1, keyType) + Int32(textKeySize) +
                    std::string(1, idType) + std::string(12, ' ') + std::string(25, ' ') +
                    std::string(1, sorted ? 'S' : 'N') + std::string(3, ' ');
    for (const SEntry& e : entries)
        h += e.key + Int32(e.offset) + Int32(e.count);
    return h + tail;
}

// Callers pass temporary strings and query the index later, so the image must not depend on the
// bytes staying alive.
vpf::CThematicIndex FromBytes(const std::string& bytes)
{
    return vpf::CThematicIndex(vpf::CCache::CFileImage::FromBytes(bytes.data(), bytes.size()));
}

TEST(VpfThematicIndex, SampleIndexesReadAsTheirHeadersSay)
{
    const auto np3 = vpf::CThematicIndex::Open(vpftest::DncPath("COA17D/CUL/BUILDNP3.PTI"), nullptr);
    EXPECT_TRUE(np3->IsSorted());
    EXPECT_EQ(np3->GetKeyKind(), vpf::CThematicIndex::KeyKind::Integer32);
    EXPECT_EQ(np3->EntryCount(), 14);
    EXPECT_EQ(np3->IdWidth(), 4);
    EXPECT_EQ(np3->FindIds(1), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(np3->FindIds(15).empty());

    const auto sound = vpf::CThematicIndex::Open(vpftest::DncPath("COA17D/HYD/SOUNDP2.PTI"), nullptr);
    ASSERT_EQ(sound->EntryCount(), 2537);
    int single = 0;
    size_t ids = 0;
    for (int32_t e = 0; e < sound->EntryCount(); ++e) {
        single += sound->StoredIdCount(e) == 0;
        ids += sound->EntryIds(e).size();
    }
    // The 2257 entries with a stored count of 0 give one id each; the other 280 share the
    // remaining 2817 - 2257 = 560.
    EXPECT_EQ(single, 2257);
    EXPECT_EQ(ids, 2817u);

    const auto np1 = vpf::CThematicIndex::Open(vpftest::DncPath("COA17D/CUL/BUILDNP1.PTI"), nullptr);
    EXPECT_EQ(np1->GetKeyKind(), vpf::CThematicIndex::KeyKind::Text);
    EXPECT_EQ(np1->KeySize(), 5);
    EXPECT_GT(np1->EntryCount(), 0);
    for (int32_t key : {0, 1, 2, 0x2020202})
        EXPECT_EQ(np1->FindEntry(key), -1);

    const auto np2 = vpf::CThematicIndex::Open(vpftest::DncPath("COA17D/CUL/BUILDNP2.PTI"), nullptr);
    EXPECT_EQ(np2->GetKeyKind(), vpf::CThematicIndex::KeyKind::Integer16);
    EXPECT_EQ(np2->EntryCount(), 2);
    EXPECT_EQ(np2->FindEntry(1), 0);
    EXPECT_EQ(np2->FindEntry(2), 1);
}

TEST(VpfThematicIndex, SearchesSortedIntegerKeys)
{
    const std::vector<SEntry> keys = {{Int32(3), 11, 0}, {Int32(7), 12, 0}, {Int32(9), 13, 0}};
    const auto index = FromBytes(MakeThematic('I', 'I', 0, true, keys));
    struct Row {
        int32_t key;
        int32_t entry;
    } rows[] = {{3, 0}, {7, 1}, {9, 2}, {8, -1}, {10, -1}, {2, -1}, {-7, -1}};
    for (const Row& r : rows)
        EXPECT_EQ(index.FindEntry(r.key), r.entry) << r.key;
    // A count of 0: the offset field is the one id.
    EXPECT_EQ(index.FindIds(7), std::vector<int32_t>{12});
    // Not sorted: nothing is searched.
    EXPECT_EQ(FromBytes(MakeThematic('I', 'I', 0, false, keys)).FindEntry(7), -1);

    // 16-bit keys are unsigned; 2-byte ids too.
    const std::string ids = Int16(5) + Int16(0xFFFE);
    // Each entry takes 2 + 4 + 4 = 10 bytes, so the id list begins at 60 + 2 * 10 = 80, right
    // after the directory.
    const std::vector<SEntry> shortKeys = {{Int16(1), 0, 0}, {Int16(0xFFFF), 60 + 2 * 10, 2}};
    const auto s = FromBytes(MakeThematic('S', 'S', 0, true, shortKeys, ids));
    EXPECT_EQ(s.KeySize(), 2);
    EXPECT_EQ(s.FindEntry(65535), 1);
    // -1 has the same low 16 bits as the stored 0xFFFF, so this fails if the searched key is cut
    // to 16 bits before comparing.
    EXPECT_EQ(s.FindEntry(-1), -1);
    EXPECT_EQ(s.FindIds(65535), (std::vector<int32_t>{5, 65534}));

    // Float keys open but are not searched.
    const auto f = FromBytes(MakeThematic('F', 'I', 0, true, {{Int32(0x40e00000), 1, 0}}));
    EXPECT_EQ(f.EntryCount(), 1);
    // The stored key is 7.0 as a float, so the miss comes from the key type and not from an absent
    // value.
    EXPECT_EQ(f.FindEntry(7), -1);
}

TEST(VpfThematicIndex, HeaderNumbersThatDoNotFitGiveNothing)
{
    // The ids belong at 60 + 12 = 72, after a single 12-byte entry. With a claimed count of 3 the
    // directory would need 60 + 36 = 96 bytes, but that image has 80.
    const std::vector<SEntry> one = {{Int32(1), 60 + 12, 2}};
    struct Row {
        const char* why;
        std::string bytes;
        int32_t entries;
    } rows[] = {
        {"directory larger than the file", MakeThematic('I', 'I', 0, true, one, Int32(4) + Int32(5), 3), 0},
        {"negative entry count", MakeThematic('I', 'I', 0, true, one, "", -2).replace(4, 4, Int32(-2)), 0},
        {"text key of size 0", MakeThematic('T', 'I', 0, true, {}, "", 4), 0},
        {"text key of negative size", MakeThematic('T', 'I', -12, true, one), 0},
        {"text key beyond the file", MakeThematic('T', 'I', 0x7FFFFFFF, true, one), 0},
        {"index type other than I", MakeThematic('I', 'I', 0, true, one, "", -1, 'B'), 0},
        {"unknown key type", MakeThematic('Q', 'I', 0, true, one), 0},
        {"unknown id type", MakeThematic('I', 'D', 0, true, one), 0},
        {"header cut short", MakeThematic('I', 'I', 0, true, one).substr(0, 59), 0},
        {"good", MakeThematic('I', 'I', 0, true, one, Int32(4) + Int32(5)), 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(FromBytes(r.bytes).EntryCount(), r.entries);
    }
    // Row 9 is the "good" one, picked by position: a row added before it shifts this index and the
    // two uses below.
    EXPECT_EQ(FromBytes(rows[9].bytes).FindIds(1), (std::vector<int32_t>{4, 5}));
    // Id lists that reach past the end, or start before the file, give no ids.
    for (const SEntry& e : {SEntry{Int32(1), 60 + 12, 3}, SEntry{Int32(1), 1000, 1}, SEntry{Int32(1), -4, 1},
                            SEntry{Int32(1), 60, 0x7FFFFFFF}, SEntry{Int32(1), 60, -1}}) {
        // The image is 80 bytes long. Three ids from 72 would end at 84, and the list comes back
        // empty although two of them fit. A count of 0x7FFFFFFF times 4 bytes exceeds 32 bits, so
        // the bounds check needs wider arithmetic.
        const auto index = FromBytes(MakeThematic('I', 'I', 0, true, {e}, Int32(4) + Int32(5)));
        // A bad id list leaves the directory itself usable.
        ASSERT_EQ(index.EntryCount(), 1);
        EXPECT_TRUE(index.EntryIds(0).empty()) << e.offset << " " << e.count;
    }
    // The only valid entry number here is 0; numbers outside the directory give an empty list.
    EXPECT_TRUE(FromBytes(rows[9].bytes).EntryIds(1).empty());
    EXPECT_TRUE(FromBytes(rows[9].bytes).EntryIds(-1).empty());
}

} // namespace vpfindex_test
