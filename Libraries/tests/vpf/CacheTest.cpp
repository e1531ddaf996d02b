#include <gtest/gtest.h>

#include <plat/MessageLoop.h>
#include <vpf/Cache.h>

#include "VpfTestSupport.h"

namespace vpfcache_test {

uint64_t OneByteOfMemory() { return 1; }
uint64_t HundredBytesOfMemory() { return 100; }

TEST(VpfCache, LooksUpByExactPathAndKeepsMostRecentFirst)
{
    vpftest::CTempFolder folder;
    vpftest::WriteBytes(folder.Path() / "a.tab", "0123456789");
    vpftest::WriteBytes(folder.Path() / "b.tab", "01234");
    vpf::CCache cache(20);
    EXPECT_FALSE(cache.IsTickerRunning());

    const auto a = cache.GetFileImage(folder.Wide("a.tab"));
    const auto b = cache.GetFileImage(folder.Wide("b.tab"));
    ASSERT_EQ(a->Size(), 10u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->Data()), 10), "0123456789");
    EXPECT_EQ(cache.TotalBytes(), 15u);
    EXPECT_TRUE(cache.IsTickerRunning());
    // Again: the same image, moved to the front, the total unchanged.
    EXPECT_EQ(cache.GetFileImage(folder.Wide("a.tab")), a);
    EXPECT_EQ(cache.TotalBytes(), 15u);
    EXPECT_EQ(cache.PathsByUse(), (std::list<std::wstring>{folder.Wide("a.tab"), folder.Wide("b.tab")}));
    // Another spelling of the same file is another entry (it resolves to the same file).
    const auto upper = cache.GetFileImage(folder.Wide("A.TAB"));
    EXPECT_NE(upper, a);
    EXPECT_EQ(upper->Size(), 10u);
    EXPECT_EQ(cache.EntryCount(), 3u);
    EXPECT_EQ(cache.TotalBytes(), 25u);
    // A missing file: an empty image, cached, adding nothing.
    const auto missing = cache.GetFileImage(folder.Wide("none.tab"));
    EXPECT_TRUE(missing->IsEmpty());
    EXPECT_EQ(cache.EntryCount(), 4u);
    EXPECT_EQ(cache.TotalBytes(), 25u);
    EXPECT_EQ(cache.GetFileImage(folder.Wide("none.tab")), missing);
}

TEST(VpfCache, ClearingLetsGoOfEveryImageAndReadsFilesAgain)
{
    vpftest::CTempFolder folder;
    vpftest::WriteBytes(folder.Path() / "a.tab", "old");
    vpf::CCache cache(20);
    const auto before = cache.GetFileImage(folder.Wide("a.tab"));
    vpftest::WriteBytes(folder.Path() / "a.tab", "newer");
    EXPECT_EQ(cache.GetFileImage(folder.Wide("a.tab")), before);   // served from the cache
    cache.Clear();
    EXPECT_EQ(cache.EntryCount(), 0u);
    EXPECT_EQ(cache.TotalBytes(), 0u);
    EXPECT_FALSE(cache.IsTickerRunning());
    // The image handed out before stays readable; the file is read anew.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(before->Data()), before->Size()), "old");
    const auto after = cache.GetFileImage(folder.Wide("a.tab"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(after->Data()), after->Size()), "newer");
    EXPECT_EQ(cache.TotalBytes(), 5u);
    EXPECT_TRUE(cache.IsTickerRunning());
}

TEST(VpfCache, ReadingRefusesFilesOfFourGibibytesWithoutAllocating)
{
    vpftest::CTempFolder folder;
    struct Row {
        const char* name;
        uint64_t size;
        bool empty;
    } rows[] = {
        {"huge.tab", uint64_t(1) << 32, true},          // sparse: no disk used
        {"larger.tab", (uint64_t(1) << 32) + 7, true},
        {"zero.tab", 0, true},
        {"small.tab", 3, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        vpftest::WriteBytes(folder.Path() / r.name, "");
        std::filesystem::resize_file(folder.Path() / r.name, r.size);
        const auto image = vpf::CCache::CFileImage::Read(folder.Wide(r.name));
        EXPECT_EQ(image->IsEmpty(), r.empty);
        EXPECT_EQ(image->Size(), r.empty ? 0 : r.size);
    }
    EXPECT_TRUE(vpf::CCache::CFileImage::Read(folder.Wide("absent/none.tab"))->IsEmpty());
}

TEST(VpfCache, TrimEvictsTwentyLeastRecentlyUsedPerTickAndStopsWhenEmpty)
{
    vpftest::CTempFolder folder;
    vpf::CCache cache(1, &OneByteOfMemory);
    std::vector<std::wstring> paths;
    for (int i = 0; i < 30; ++i) {
        const std::string name = "f" + std::to_string(i);
        vpftest::WriteBytes(folder.Path() / name, "xx");
        paths.push_back(folder.Wide(name));
        cache.GetFileImage(paths.back());
    }
    // Use the oldest again: it is now the most recent.
    cache.GetFileImage(paths[0]);
    const auto held = cache.GetFileImage(paths[1]);
    EXPECT_EQ(cache.TotalBytes(), 60u);

    cache.Trim();
    EXPECT_EQ(cache.EntryCount(), 10u);
    EXPECT_EQ(cache.TotalBytes(), 20u);
    std::list<std::wstring> expected = {paths[1], paths[0]};
    for (int i = 29; i >= 22; --i)
        expected.push_back(paths[static_cast<size_t>(i)]);
    EXPECT_EQ(cache.PathsByUse(), expected);
    EXPECT_TRUE(cache.IsTickerRunning());

    cache.Trim();
    EXPECT_EQ(cache.EntryCount(), 0u);
    EXPECT_EQ(cache.TotalBytes(), 0u);
    EXPECT_FALSE(cache.IsTickerRunning());
    // An evicted image lives on with its holder; a new look-up reads afresh.
    EXPECT_EQ(held->Size(), 2u);
    EXPECT_NE(cache.GetFileImage(paths[1]), held);
    EXPECT_TRUE(cache.IsTickerRunning());
}

TEST(VpfCache, TrimKeepsWhatFitsBelowTheBudget)
{
    vpftest::CTempFolder folder;
    vpf::CCache cache(2, &HundredBytesOfMemory);   // budget 50 bytes
    EXPECT_EQ(cache.Budget(), 50u);
    for (int i = 0; i < 6; ++i) {
        const std::string name = "g" + std::to_string(i);
        vpftest::WriteBytes(folder.Path() / name, std::string(10, 'y'));
        cache.GetFileImage(folder.Wide(name));
    }
    cache.Trim();   // 60 -> 50 is still at the budget -> 40
    EXPECT_EQ(cache.TotalBytes(), 40u);
    EXPECT_EQ(cache.PathsByUse().back(), folder.Wide("g2"));
    cache.Trim();
    EXPECT_EQ(cache.TotalBytes(), 40u);
    EXPECT_TRUE(cache.IsTickerRunning());
}

TEST(VpfCache, TickerTrimsOnTheThreadsMessageLoop)
{
    vpftest::CTempFolder folder;
    vpftest::WriteBytes(folder.Path() / "t", "abc");
    vpf::CCache cache(1, &OneByteOfMemory);
    cache.GetFileImage(folder.Wide("t"));
    ASSERT_TRUE(cache.IsTickerRunning());
    auto& loop = plat::thread::CMessageLoop::ForThisThread();
    EXPECT_TRUE(loop.PumpUntil([&] { return cache.EntryCount() == 0; }, 5000));
    EXPECT_FALSE(cache.IsTickerRunning());
}

} // namespace vpfcache_test
