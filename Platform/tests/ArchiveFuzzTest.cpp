/*
 * Checks the two archive seeds by reading them directly, then replays them and their mutants
 * through the fuzz entry point.
 */
#include <FuzzReplay.h>

#include <gtest/gtest.h>

#include "plat/Archive.h"

#include <memory>

extern "C" int QvFuzzArchive(const uint8_t* data, size_t size);

using namespace plat::mfc;

namespace {

std::vector<uint8_t> ArchiveFuzzSeed(const char* name)
{
    return qvfuzz::ReadSeed(std::filesystem::path(QV_FUZZ_SEEDS) / "FuzzArchive" / name);
}

// The crafted seeds are what their names say: 300 nested objects are refused
// as malformed, and the small graph of two nodes reads whole with its
// back-references.
TEST(ArchiveFuzz, CraftedSeedsReadAsTheyClaim)
{
    {
        CMemoryArchiveStream stream(ArchiveFuzzSeed("deep-nesting-300.bin"));
        CArchive ar(stream, CArchive::load);
        // Stays -1 if nothing is thrown, so a load that wrongly succeeds fails the check on the
        // cause.
        int cause = -1;
        try {
            ar.ReadObject();
        } catch (const CArchiveException& e) {
            cause = e.m_cause;
        }
        EXPECT_EQ(cause, CArchiveException::badIndex);
        // The objects made before the refusal remain listed in the archive, one for each level up
        // to the limit, and are deleted here.
        EXPECT_EQ(ar.LoadedObjects().size(), size_t{CArchive::kMaxObjectNesting});
        for (CObject* o : ar.LoadedObjects())
            delete o;
    }
    CMemoryArchiveStream stream(ArchiveFuzzSeed("shared-nodes.bin"));
    CArchive ar(stream, CArchive::load);
    CObject* a = ar.ReadObject();
    CObject* b = ar.ReadObject();
    CObject* none = ar.ReadObject();
    // Ownership is taken before the first ASSERT, which would otherwise leave the test with the
    // objects still undeleted.
    std::vector<std::unique_ptr<CObject>> owned;
    for (CObject* o : ar.LoadedObjects())
        owned.emplace_back(o);
    // Three reads yield two objects, since the third is the null reference.
    ASSERT_EQ(owned.size(), 2u);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(stream.Position(), stream.Bytes().size());
}

TEST(ArchiveFuzz, SeedsAndMutantsReadWithoutFault)
{
    const auto seeds = qvfuzz::ReadSeedFolder(std::filesystem::path(QV_FUZZ_SEEDS) / "FuzzArchive");
    ASSERT_EQ(seeds.size(), 2u);
    // Each seed counts once for itself and 1500 times for its mutants, 3002 runs in all.
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzArchive, seeds, 1500), 2u * 1501u);
}

} // namespace
