/*
 * Checks that a loader object holds a shared library, looks up procedures by name, and reports a
 * failed load by an exception that names the library.
 */
#include <winx/LibraryLoader.h>

#include <env/Exception.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LibraryLoader, HoldsALibraryAndFindsItsProcedures)
{
    winx::CLibraryLoader math(L"libm.so.6");
    using Cosine = double (*)(double);
    // The address comes back without a type, so the caller must cast it to the exact signature,
    // and must not call it once the library is freed.
    const auto cosine = reinterpret_cast<Cosine>(math.GetProcAddress("cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(math.GetProcAddress("no_such_procedure_here"), nullptr);
    EXPECT_EQ(math.GetProcAddress(nullptr), nullptr);
    math.Free();
    // After Free a name that was found before gives null, so lookups on an emptied loader stay
    // harmless.
    EXPECT_EQ(math.GetProcAddress("cos"), nullptr);
    math.Free();  // nothing held: nothing to do
}

TEST(LibraryLoader, AMissingLibraryThrowsWithItsName)
{
    try {
        winx::CLibraryLoader missing(L"libquarvane-does-not-exist.so");
        FAIL() << "no exception";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Failed to load library libquarvane-does-not-exist.so");
        EXPECT_NE(e.GetDetail().find(L"libquarvane-does-not-exist.so"), std::wstring::npos);  // the system's reason
        EXPECT_EQ(e.GetSourceFile(), L"LibraryLoader.cpp");
        EXPECT_GT(e.GetSourceLine(), 0);
    }
}

} // namespace
