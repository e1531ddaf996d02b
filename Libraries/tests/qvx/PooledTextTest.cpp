/*
 * Checks that equal texts share one index in the process-wide pool, that references into the pool
 * outlast its growth, that an archive carries the text itself, and that threads pooling the same
 * texts agree on their indexes. The pool is a single instance that keeps its entries from test to
 * test, so the texts begin with the test's name and counts are compared with a starting value.
 */
#include <qvx/PooledText.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(PooledTextTest, EqualTextsShareOneEntry)
{
    CTextPool& pool = CTextPool::Instance();
    CPooledText empty;
    EXPECT_EQ(empty.GetIndex(), 0u);
    EXPECT_EQ(empty.GetText(), L"");
    const size_t before = pool.GetCount();
    empty.Set(L"");
    EXPECT_EQ(empty.GetIndex(), 0u);
    EXPECT_EQ(pool.GetCount(), before) << "the empty text is always there";

    CPooledText upper(L"PooledTextTest ABC"), lower(L"PooledTextTest abc"), again(L"PooledTextTest ABC");
    EXPECT_NE(upper.GetIndex(), lower.GetIndex()) << "comparison is case-sensitive";
    EXPECT_EQ(upper.GetIndex(), again.GetIndex());
    EXPECT_TRUE(upper == again);
    // Three objects add only two entries, as the third repeats the first text.
    EXPECT_EQ(pool.GetCount(), before + 2);
    EXPECT_EQ(lower.GetText(), L"PooledTextTest abc");
    EXPECT_EQ(pool.GetText(static_cast<size_t>(-1)), L"") << "an index never handed out";
}

TEST(PooledTextTest, ReferencesSurviveGrowth)
{
    const CPooledText first(L"PooledTextTest first of many");
    // The reference is held while 5000 more entries arrive, so the pool must not move its stored
    // strings when it grows.
    const std::wstring& ref = first.GetText();
    for (int i = 0; i < 5000; ++i)
        CPooledText(L"PooledTextTest growth " + std::to_wstring(i));
    EXPECT_EQ(ref, L"PooledTextTest first of many");
}

TEST(PooledTextTest, ArchivesHoldTheTextNotTheIndex)
{
    plat::mfc::CMemoryArchiveStream stream;
    {
        plat::mfc::CArchive ar(stream, plat::mfc::CArchive::store);
        CPooledText chart(L"PooledTextTest Chart 19347");
        chart.Serialize(ar);
        ar.Close();
    }
    // The text with its UTF-16 marker and length, as the platform writes it.
    const std::wstring text = L"PooledTextTest Chart 19347";
    // The text has 26 characters, so its length fits the single byte 0x1A. All of them are ASCII,
    // which makes the second byte of each UTF-16 unit zero.
    std::vector<uint8_t> expected = {0xFF, 0xFE, 0xFF, static_cast<uint8_t>(text.size())};
    for (wchar_t c : text) {
        expected.push_back(static_cast<uint8_t>(c));
        expected.push_back(0);
    }
    EXPECT_EQ(stream.Bytes(), expected);

    // Loading in a pool that met other texts first still names an equal text.
    CPooledText(L"PooledTextTest loaded first elsewhere");
    plat::mfc::CMemoryArchiveStream in(stream.Bytes());
    plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
    CPooledText loaded;
    loaded.Serialize(ar);
    EXPECT_EQ(loaded.GetText(), text);
    EXPECT_EQ(loaded.GetIndex(), CPooledText(text).GetIndex());
}

TEST(PooledTextTest, SeveralThreadsAgreeOnIndexes)
{
    // Sized before the threads start, so each thread appends only to its own element and no lock
    // is needed.
    std::vector<std::vector<size_t>> seen(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < 300; ++i)
                seen[t].push_back(CPooledText(L"PooledTextTest shared " + std::to_wstring(i)).GetIndex());
        });
    for (std::thread& th : threads)
        th.join();
    for (size_t t = 1; t < seen.size(); ++t)
        EXPECT_EQ(seen[t], seen[0]);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(CTextPool::Instance().GetText(seen[0][i]), L"PooledTextTest shared " + std::to_wstring(i));
}

} // namespace
