/*
 * Checks the texts given for GDI+ status codes, the exception raised for a failing status, and
 * that a check made during stack unwinding raises nothing.
 */
#include <gdix/StatusEnum.h>

#include <env/Exception.h>

#include <gtest/gtest.h>

using plat::gdi::Status;

TEST(StatusEnum, Texts)
{
    // The status is a plain int so that values such as 21 and -1 can be cast in.
    struct Row { int status; const wchar_t* text; };
    const Row rows[] = {
        {0, L"Successful"},
        {1, L"Generic error (error other than the known errors)"},
        {2, L"Invalid parameter"},
        {3, L"Out of memory/generic construction error"},
        {6, L"Method not implemented"},
        {13, L"Unknown image format"},
        {14, L"Font family cannot be found. Either the font family name is incorrect or the font family is not installed"},
        {18, L"GDI+ not initialised"},
        {20, L"Property not supported"},
        {21, L"Unknown error"},
        {-1, L"Unknown error"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(gdix::GetStatusText(Status(r.status)), r.text) << r.status;
    // rfind from position 0 tests for a prefix; what follows depends on the last system error.
    EXPECT_EQ(gdix::GetStatusText(Status::Win32Error).rfind(L"Win32 Error. Last win32 error: ", 0), 0u);
}

TEST(StatusEnum, CheckRaisesTheSystemsError)
{
    EXPECT_NO_THROW(gdix::CheckStatus(Status::Ok));
    try {
        gdix::CheckStatus(Status::InvalidParameter);
        ADD_FAILURE() << "no exception";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"GDI+ Error");
        EXPECT_EQ(e.GetDetail(), L"Invalid parameter");
        EXPECT_EQ(e.GetSourceFile(), L"StatusEnum.cpp");
        EXPECT_EQ(e.GetSourceLine(), 64);
    }
}

TEST(StatusEnum, NothingIsRaisedWhileUnwinding)
{
    struct CheckOnUnwind {
        // Points outside the object, which is already destroyed when the flag is read.
        bool* ran;
        ~CheckOnUnwind()
        {
            gdix::CheckStatus(Status::OutOfMemory);  // would terminate if it threw
            *ran = true;
        }
    };
    bool ran = false;
    try {
        CheckOnUnwind c{&ran};
        // Unwinding destroys c before the handler is entered, so the check runs with this
        // exception in flight.
        throw 1;
    } catch (int) {
    }
    EXPECT_TRUE(ran);
}
