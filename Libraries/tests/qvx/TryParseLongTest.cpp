#include <qvx/TryParseLong.h>

#include <gtest/gtest.h>

namespace {

TEST(TryParseLong, ValuesAndStatuses)
{
    using qvx::ParseLongStatus;
    const struct {
        const wchar_t* text;
        int32_t value;
        ParseLongStatus status;
    } rows[] = {
        {L"08", 8, ParseLongStatus::Number},          // leading zeros never make it octal
        {L"000", 0, ParseLongStatus::Number},
        {L"0x1A", 26, ParseLongStatus::Number},
        {L"00x1A", 26, ParseLongStatus::Number},
        {L"-12", -12, ParseLongStatus::Number},
        {L"99999999999", INT32_MAX, ParseLongStatus::Number},
        {L"12a", 0, ParseLongStatus::NotANumber},
        {L"0x", 0, ParseLongStatus::NotANumber},
        {L"", 0, ParseLongStatus::Empty},
        {nullptr, 0, ParseLongStatus::NoText},
    };
    for (const auto& r : rows) {
        ParseLongStatus status = ParseLongStatus::Empty;
        EXPECT_EQ(qvx::TryParseLong(r.text, 0, status), r.value) << (r.text ? r.text : L"(none)");
        EXPECT_EQ(status, r.status) << (r.text ? r.text : L"(none)");
    }
    ParseLongStatus status;
    EXPECT_EQ(qvx::TryParseLong(L"ff", 16, status), 255);
    EXPECT_EQ(status, ParseLongStatus::Number);
}

} // namespace
