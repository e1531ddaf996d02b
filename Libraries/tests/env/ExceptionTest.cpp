#include <env/Exception.h>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

const wchar_t* const kUnit = L"ExceptionTest.cpp";

TEST(ExceptionTest, OneLineTextOmitsSeparatorWhenDetailIsEmpty)
{
    struct Row {
        const wchar_t* problem;
        const wchar_t* detail;
        int line;
        const wchar_t* expected;
    };
    const Row rows[] = {
        {L"Unable to open file", L"/charts/a.000", 40, L"ExceptionTest.cpp(40): Unable to open file - /charts/a.000"},
        {L"Unable to open file", L"", 40, L"ExceptionTest.cpp(40): Unable to open file"},
        {L"", L"", -3, L"ExceptionTest.cpp(-3): "},
    };
    for (const Row& row : rows) {
        const env::CExceptionUser e(row.problem, row.detail, kUnit, row.line);
        EXPECT_EQ(env::FormatException(e), row.expected);
    }
}

TEST(ExceptionTest, UserExceptionSurvivesThrowByValue)
{
    try {
        throw env::CExceptionUser(L"Unable to create folder", L"Permission denied", kUnit, 77);
    } catch (const env::CExceptionBase& e) {
        EXPECT_EQ(e.GetProblem(), L"Unable to create folder");
        EXPECT_EQ(e.GetDetail(), L"Permission denied");
        EXPECT_EQ(e.GetSourceFile(), L"ExceptionTest.cpp");
        EXPECT_EQ(e.GetSourceLine(), 77);
    }
}

TEST(ExceptionTest, NamedValuesAndIntegers)
{
    EXPECT_EQ(env::FormatNamedValue(L"bCreateNew", L"1"), L"bCreateNew(1)");
    EXPECT_EQ(env::FormatNamedValue(L"_fn.AsString()", L""), L"_fn.AsString()()");
    EXPECT_EQ(env::IntToText(0), L"0");
    EXPECT_EQ(env::IntToText(-2147483647 - 1), L"-2147483648");
    EXPECT_EQ(env::IntToText(2147483647), L"2147483647");
}

TEST(ExceptionTest, StandardExceptionKeepsWhatAndTypeName)
{
    const env::CExceptionSTL bad(std::bad_alloc(), kUnit, 12);
    EXPECT_EQ(bad.GetProblem(), L"std::bad_alloc");
    EXPECT_EQ(bad.GetDetail(), L"std::exception of type std::bad_alloc");

    const env::CExceptionSTL range(std::out_of_range("index 7 \xE9"), kUnit, 13);
    EXPECT_EQ(range.GetProblem(), L"index 7 \u00E9");
    EXPECT_EQ(range.GetDetail(), L"std::exception of type std::out_of_range");
    EXPECT_EQ(env::FormatException(range),
              L"ExceptionTest.cpp(13): index 7 \u00E9 - std::exception of type std::out_of_range");
}

} // namespace
