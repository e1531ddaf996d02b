#include <nydrac/NydracDateTime.h>

#include <env/Exception.h>
#include <pvc/TimeZone.h>

#include <gtest/gtest.h>

namespace {

pvc::CDateTime Utc(int y, int mo, int d, int h, int mi, int s)
{
    return pvc::CDateTime::FromLocalFields(y, mo, d, h, mi, s, 0.0, pvc::CTimeZone::Utc(),
                                           pvc::DaylightModes::Automatic);
}

TEST(NydracDateTime, ServiceTextsToUtcInstants)
{
    const struct {
        const wchar_t* text;
        pvc::CDateTime expected; // null: not a date and time of the service's form
    } rows[] = {
        {L"2024-03-05T08:07:06", Utc(2024, 3, 5, 8, 7, 6)},
        {L"  2024-03-05T08:07:06\t ", Utc(2024, 3, 5, 8, 7, 6)},
        {L"20240305T080706", Utc(2024, 3, 5, 8, 7, 6)},
        {L"2024-0305T08:0706", Utc(2024, 3, 5, 8, 7, 6)},
        {L"2024-02-29T00:00:00", Utc(2024, 2, 29, 0, 0, 0)},
        {L"2000-02-29T00:00:00", Utc(2000, 2, 29, 0, 0, 0)},
        {L"2024-03-05T08:07:06Z", {}},
        {L"2024-03-05T08:07:06.5", {}},
        {L"2024-0x-05T08:07:06", {}},
        {L"2024-03-05T08:07", {}},
        {L"2023-02-29T00:00:00", {}},
        {L"1900-02-29T00:00:00", {}},
        {L"2024-13-01T00:00:00", {}},
        {L"2024-03-05T24:00:00", {}},
        {L"", {}},
    };
    for (const auto& r : rows) {
        const pvc::CDateTime t = nydrac::ParseDateTime(r.text);
        EXPECT_EQ(t.IsNull(), r.expected.IsNull()) << r.text;
        if (!r.expected.IsNull()) {
            EXPECT_NEAR(t.Value(), r.expected.Value(), 1e-9) << r.text;
        }
    }
}

TEST(NydracDateTime, ABlankInPlaceOfTheTFails)
{
    try {
        nydrac::ParseDateTime(L"2024-03-05 08:07:06");
        ADD_FAILURE() << "a blank in place of the T must fail";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Could not parse date");
        EXPECT_EQ(e.GetDetail(), L"20240305 080706");
    }
}

} // namespace
