/*
 * Writes a page setup entry to a map of profile sections and reads it back, then feeds
 * hand-written Page texts to the loader to show which are accepted and which give the defaults.
 */
#include <mfcx/PrintPageInfo.h>

#include <gtest/gtest.h>

using Sections = qvx::CProfileMapOrPrivate::CMapOfSections;

TEST(PrintPageInfo, PageValueRoundTripAndDefaults)
{
    auto sections = std::make_shared<Sections>();
    mfcx::CPrintPageInfo::CEntry saved{L"Support", false, true, 1000, 500, 750, 250};
    saved.Serialize(sections, true);
    mfcx::CPrintPageInfo::CEntry loaded{L"Support"};
    // Set against the stored false, so the check below holds only if loading writes the field.
    loaded.metric = true;
    loaded.Serialize(sections, false);
    EXPECT_FALSE(loaded.metric);
    EXPECT_TRUE(loaded.landscape);
    EXPECT_EQ(loaded.left, 1000);
    EXPECT_EQ(loaded.top, 500);
    EXPECT_EQ(loaded.right, 750);
    EXPECT_EQ(loaded.bottom, 250);

    struct {
        const wchar_t* value;
        bool defaults;
        bool metric;
    } const cases[] = {
        {nullptr, true, true},            // no value at all
        {L"1,2,3,-4,1,0", true, true},    // a negative margin
        {L"1,2,3,4", true, true},         // landscape missing
        {L"1,2,3,4,0", false, true},      // metric missing means metric
        {L"1,2,3,4,0,0", false, false},
    };
    for (const auto& c : cases) {
        auto map = std::make_shared<Sections>();
        if (c.value) {
            auto entries = std::make_shared<qvx::CProfileMapOrPrivate::CMapOfEntries>();
            (*entries)[L"Page"] = c.value;
            (*map)[L"Odd"] = entries;
        }
        // Each field starts unlike its default, so an entry left untouched would be noticed.
        mfcx::CPrintPageInfo::CEntry e{L"Odd", false, true, 1, 1, 1, 1};
        e.Serialize(map, false);
        // One bad number discards the whole text: -4 also drops the margins 1, 2, 3 and the
        // landscape flag.
        if (c.defaults) {
            EXPECT_TRUE(e.metric) << (c.value ? "x" : "none");
            EXPECT_FALSE(e.landscape);
            EXPECT_EQ(e.left, 2000);
            EXPECT_EQ(e.top, 1000);
            EXPECT_EQ(e.right, 2000);
            EXPECT_EQ(e.bottom, 1000);
        } else {
            // The text runs left, right, top, bottom, but the initialiser above left, top, right,
            // bottom.
            EXPECT_EQ(e.left, 1);
            EXPECT_EQ(e.right, 2);
            EXPECT_EQ(e.top, 3);
            EXPECT_EQ(e.bottom, 4);
            EXPECT_EQ(e.metric, c.metric);
            EXPECT_FALSE(e.landscape);
        }
    }
}
