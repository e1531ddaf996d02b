/*
 * Checks an edition number made of a 16-bit major and an optional minor part: parsing, text,
 * comparison and the archive form. Parse always sets a minor, while construction from a single
 * number leaves it out, and several checks turn on that difference. An edition without a minor has
 * an empty text, sorts like minor 0 and still is not equal to it.
 */
#include <ras/EditionNumber.h>

#include <mfcx/ArchiveSchema.h>
#include <plat/Archive.h>

#include <gtest/gtest.h>

namespace {

TEST(EditionNumber, ParsesTexts)
{
    struct Row {
        const wchar_t* text;
        uint16_t major;
        uint16_t minor;
        const wchar_t* shown;
    };
    // The minor is a whole number and not a fraction, so 12.3 is minor 3 and shows as 12.03, while
    // 12.30 would be minor 30. A part that is unreadable or above 65535 becomes 0 on its own, and
    // the other part is kept. Leading zeros do not mean octal: 0012 is 12.
    const Row rows[] = {
        {L"12", 12, 0, L"12.00"},
        {L"12.3", 12, 3, L"12.03"},
        {L"12.", 12, 0, L"12.00"},
        {L".5", 0, 5, L"0.05"},
        {L"", 0, 0, L"0.00"},
        {L"0x10.2", 16, 2, L"16.02"},
        {L"0012.7", 12, 7, L"12.07"},
        {L"1.2.3", 1, 0, L"1.00"},        // a minor with further dots reads as 0
        {L"65536.1", 0, 1, L"0.01"},      // too big for 16 bits
        {L"19.50", 19, 50, L"19.50"},
        {L"3.123", 3, 123, L"3.123"},
        {L"2014077", 0, 0, L"0.00"},
        {L"abc.7", 0, 7, L"0.07"},
        {L"-1.2", 0, 2, L"0.02"},
        {L".", 0, 0, L"0.00"},
    };
    for (const Row& row : rows) {
        // Starts from major 7 without a minor, so a value Parse failed to overwrite would show.
        ras::CEditionNumber e(7u);
        e.Parse(row.text);
        EXPECT_EQ(e.GetMajor(), row.major) << row.text;
        EXPECT_EQ(e.GetMinor(), row.minor) << row.text;
        EXPECT_TRUE(e.HasMinor());
        EXPECT_EQ(e.ToText(), row.shown) << row.text;
    }
}

TEST(EditionNumber, WithoutMinorPartHasNoTextAndOrdersAsMinorZero)
{
    EXPECT_EQ(ras::CEditionNumber().ToText(), L"");
    EXPECT_FALSE(ras::CEditionNumber().HasMinor());
    // The constructor keeps the low 16 bits, 0x10003 giving 3, whereas Parse turns a major that is
    // too big into 0.
    const ras::CEditionNumber fromNumber(0x10003u);
    EXPECT_EQ(fromNumber.GetMajor(), 3);
    EXPECT_EQ(fromNumber.ToText(), L"");

    const ras::CEditionNumber three(3u), threeZero(3, 0), threeFive(3, 5), threeTwelve(3, 12), twoNinetyNine(2, 99);
    // Equality looks at whether a minor is there and the ordering does not, so neither being less
    // is no proof of equality.
    EXPECT_FALSE(three == threeZero);
    EXPECT_FALSE(three < threeZero);
    EXPECT_FALSE(threeZero < three);
    EXPECT_TRUE(three < threeFive);
    // Minors compare as numbers, 5 before 12, and only after the majors: 2.99 comes before 3.
    EXPECT_TRUE(threeFive < threeTwelve);
    EXPECT_FALSE(threeTwelve < threeFive);
    EXPECT_TRUE(twoNinetyNine < three);
    EXPECT_TRUE(threeFive == ras::CEditionNumber(3, 5));
}

TEST(EditionNumber, ArchiveFormRoundTripsAndRefusesOtherSchemas)
{
    plat::mfc::CMemoryArchiveStream out;
    {
        // The archive is closed before the stream's bytes are looked at, so that nothing is left
        // in its buffer.
        plat::mfc::CArchive ar(out, plat::mfc::CArchive::store);
        ras::CEditionNumber(19, 50).Serialize(ar);
        ras::CEditionNumber(4u).Serialize(ar);
        ar.Close();
    }
    // Each edition takes eight bytes, low byte first: the schema number 1 in four, the major in
    // two and the minor in two. 0xFFFF stands for no minor.
    const std::vector<uint8_t> expected{1, 0, 0, 0, 19, 0, 50, 0, 1, 0, 0, 0, 4, 0, 0xFF, 0xFF};
    EXPECT_EQ(out.Bytes(), expected);

    plat::mfc::CMemoryArchiveStream in(out.Bytes());
    plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
    ras::CEditionNumber a, b;
    a.Serialize(ar);
    b.Serialize(ar);
    EXPECT_TRUE(a == ras::CEditionNumber(19, 50));
    EXPECT_TRUE(b == ras::CEditionNumber(4u));

    // Schema 2 with otherwise readable numbers, so the schema alone causes the refusal.
    plat::mfc::CMemoryArchiveStream bad(std::vector<uint8_t>{2, 0, 0, 0, 1, 0, 1, 0});
    plat::mfc::CArchive badAr(bad, plat::mfc::CArchive::load);
    ras::CEditionNumber c;
    EXPECT_THROW(c.Serialize(badAr), mfcx::CArchiveSchemaException);
}

} // namespace
