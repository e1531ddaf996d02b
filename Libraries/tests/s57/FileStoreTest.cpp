#include <s57/records/BaseFile.h>
#include <s57/records/FileStore.h>
#include <s57/model/Vector_Areas.h>

#include <gtest/gtest.h>

#include <malloc.h>

#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "S57TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Objects made while a store is current lie one after the other in its
// block; they outlive the store, are freed on any thread in any order, and
// their blocks are kept for the next stores once the last of them has gone
// (a second round takes no more of the heap than the first). Large room
// comes from the heap.
TEST(FileStore, ObjectsOutliveTheStoreAndTheirBlocksAreReused)
{
    // The heap's own figures (a sanitizer's heap gives none: its leak check
    // stands in for them).
    const bool heapCounted = mallinfo2().arena != 0;
    constexpr size_t kFields = 20000;
    std::vector<std::unique_ptr<s57::CFileField>> fields(kFields);
    std::vector<uint8_t> bytes(40);
    const size_t inUseBefore = mallinfo2().uordblks;
    size_t inUseAfter[2] = {};
    for (int round = 0; round < 2; ++round) {
        std::thread maker([&] {
            s57::CFileStore store;
            const s57::CFileStore::CScope scope(store);
            for (size_t i = 0; i < kFields; ++i) {
                // An SG2D field of four groups of two coordinates and its
                // terminator: longer than a field holds in itself.
                for (size_t b = 0; b < 32; ++b)
                    bytes[b] = uint8_t(i + b);
                bytes[32] = 0x1e;
                fields[i] = std::make_unique<s57::CBaseFile::CSG2D>(bytes.data(), 33);
            }
            {
                // A store of its own for a while: a fresh block, filled from its start.
                s57::CFileStore inner;
                const s57::CFileStore::CScope innerScope(inner);
                void* small = s57::CFileStore::Allocate(5);
                void* large = s57::CFileStore::Allocate(s57::CFileStore::kBlockBytes);
                void* next = s57::CFileStore::Allocate(8);
                EXPECT_EQ(static_cast<char*>(next) - static_cast<char*>(small), 16)
                    << "header and room, one after the other";
                s57::CFileStore::Free(small);
                s57::CFileStore::Free(large);
                s57::CFileStore::Free(next);
                s57::CFileStore::Free(nullptr);
            }
            // The outer store again.
            fields[1] = std::make_unique<s57::CBaseFile::CSG2D>(bytes.data(), 33);
        });
        maker.join();
        // Grown past its room: the bytes move to the heap, the field stays put.
        for (int g = 0; g < 3; ++g)
            ASSERT_TRUE(fields[5]->InsertGroup(fields[5]->GetGroupCount(), fields[7]->GetData(), 8));
        ASSERT_EQ(fields[5]->GetGroupCount(), 7u);
        EXPECT_EQ(fields[5]->GetDword(3, 1), fields[5]->GetDword(0, 1) + 0x18181818u);
        EXPECT_EQ(fields[5]->GetDword(6, 0), fields[7]->GetDword(0, 0));
        for (size_t i = 0; i < kFields; i += 997) {
            ASSERT_EQ(fields[i]->GetSize(), 33u);
            EXPECT_EQ(fields[i]->GetData()[31], uint8_t(i + 31));
        }
        // Every other field from the end on another thread, the rest here.
        std::thread freer([&] {
            for (size_t i = kFields; i >= 2; i -= 2)
                fields[i - 1].reset();
        });
        for (size_t i = 0; i < kFields; i += 2)
            fields[i].reset();
        freer.join();
        inUseAfter[round] = mallinfo2().uordblks;
    }
    if (heapCounted) {
        EXPECT_LT(inUseAfter[0], inUseBefore + (size_t{17} << 20)) << "at most 16 MB of blocks kept";
        EXPECT_LT(inUseAfter[1], inUseAfter[0] + (size_t{1} << 16)) << "the kept blocks taken again";
    }
}

// Records of a large base file (read into stores on several threads) taken
// out of it survive it and still write the same bytes, also after changes;
// reading the file again takes no more of the heap than the first time.
TEST(FileStore, RecordsTakenFromALargeBaseFileOutliveIt)
{
    const bool heapCounted = mallinfo2().arena != 0;
    const std::vector<uint8_t> image =
        s57test::ReadBytes(fs::path(QV_SHARED_DATA) / "s57/noaa_US4MD81M/US4MD81M/US4MD81M.000");
    size_t inUseAfter[2] = {};
    for (int round = 0; round < 2; ++round) {
        s57::SetAreaBuildThreads(4);
        std::vector<std::unique_ptr<s57::CFileRecord>> taken;
        std::vector<std::vector<uint8_t>> before;
        {
            s57::CBaseFile base(image.data(), image.size(), true);
            ASSERT_GT(base.GetVectors().size(), 2048u);
            for (s57::CBaseFile::RecordList* list : {&base.GetVectors(), &base.GetFeatures()})
                for (const size_t i : {size_t(0), list->size() / 2, list->size() - 1}) {
                    before.push_back(s57test::Written(*(*list)[i]));
                    taken.push_back(std::move((*list)[i]));
                }
        }
        s57::SetAreaBuildThreads(0);
        for (size_t i = 0; i < taken.size(); ++i)
            EXPECT_TRUE(s57test::Written(*taken[i]) == before[i]) << i;
        // A field added to a record read into a store, one changed, one removed.
        s57::CFileRecord& feature = *taken[3];
        feature.AddField(std::make_unique<s57::CBaseFile::CFFPT>());
        s57::CFileField* frid = feature.FindField("FRID");
        ASSERT_NE(frid, nullptr);
        frid->SetWord(0, 4, 42);
        EXPECT_EQ(frid->GetWord(0, 4), 42);
        feature.RemoveField("FOID");
        EXPECT_EQ(feature.FindField("FOID"), nullptr);
        EXPECT_NE(feature.FindField("FFPT"), nullptr);
        taken.clear();
        inUseAfter[round] = mallinfo2().uordblks;
    }
    if (heapCounted) {
        EXPECT_LT(inUseAfter[1], inUseAfter[0] + (size_t{1} << 20));
    }
}

} // namespace
