/*
 * Checks the exception family in env: what each class reports as problem, detail and source
 * position, and how FormatException joins them into one line. The first tests cover user and
 * standard exceptions, the later ones the conversion of MFC, COM and standard failures. Those run
 * either through env::Guarded, which turns a foreign exception into a family member carrying the
 * guard's position, or by building the conversion classes directly. Comparing whole texts pins
 * down the wording and the fallbacks used when a source gives no message.
 */
#include <env/Exception.h>

#include <plat/File.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>

namespace {

// Passed as the source file in place of the real path, so the expected texts do not depend on
// where the tests are built.
const wchar_t* const kExceptionTestUnit = L"ExceptionTest.cpp";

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
        const env::CExceptionUser e(row.problem, row.detail, kExceptionTestUnit, row.line);
        EXPECT_EQ(env::FormatException(e), row.expected);
    }
}

TEST(ExceptionTest, UserExceptionSurvivesThrowByValue)
{
    try {
        throw env::CExceptionUser(L"Unable to create folder", L"Permission denied", kExceptionTestUnit, 77);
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
    // The name is used exactly as given and the value always gets its own brackets, so a name that
    // ends in brackets yields two pairs.
    EXPECT_EQ(env::FormatNamedValue(L"_fn.AsString()", L""), L"_fn.AsString()()");
    EXPECT_EQ(env::IntToText(0), L"0");
    // Written as a subtraction because 2147483648 does not fit in a 32-bit int, so the smallest
    // value cannot be written as one negated int literal.
    EXPECT_EQ(env::IntToText(-2147483647 - 1), L"-2147483648");
    EXPECT_EQ(env::IntToText(2147483647), L"2147483647");
}

TEST(ExceptionTest, StandardExceptionKeepsWhatAndTypeName)
{
    const env::CExceptionSTL bad(std::bad_alloc(), kExceptionTestUnit, 12);
    // The problem is the text of what(), which the standard library chooses, so this expectation
    // holds for libraries that return the type's name.
    EXPECT_EQ(bad.GetProblem(), L"std::bad_alloc");
    EXPECT_EQ(bad.GetDetail(), L"std::exception of type std::bad_alloc");

    // The byte E9 is not valid UTF-8 by itself. Expecting U+00E9 shows that what() is widened byte
    // by byte, so an odd byte cannot make the conversion fail.
    const env::CExceptionSTL range(std::out_of_range("index 7 \xE9"), kExceptionTestUnit, 13);
    EXPECT_EQ(range.GetProblem(), L"index 7 \u00E9");
    EXPECT_EQ(range.GetDetail(), L"std::exception of type std::out_of_range");
    EXPECT_EQ(env::FormatException(range),
              L"ExceptionTest.cpp(13): index 7 \u00E9 - std::exception of type std::out_of_range");

    // A file's failure says what was done to which file and why, without
    // the name of our exception type.
    const env::CExceptionSTL full(plat::fs::CFileError(ENOSPC, "/senc/working/A.current", "Writing"),
                                  kExceptionTestUnit, 14);
    // The text carries the action, the quoted path and the system's wording for ENOSPC, and ends
    // there without the type suffix seen in the cases above.
    EXPECT_EQ(env::FormatException(full),
              L"ExceptionTest.cpp(14): Writing '/senc/working/A.current': No space left on device");
}

} // namespace

#include <env/ConversionGuard.h>

namespace {

using plat::mfc::CArchiveException;
using plat::mfc::CFileException;

// An archive exception whose message is given by the test.
class CArchiveMessage : public CArchiveException {
public:
    explicit CArchiveMessage(std::wstring text) : m_text(std::move(text)) {}
    bool GetErrorMessage(std::wstring& text) const override
    {
        text = m_text;
        // False reports that there is no message, which is how the tests reach the fallback
        // wording of the conversion.
        return !m_text.empty();
    }

private:
    std::wstring m_text;
};

// A framework exception of a class the conversion does not know.
class CStrangeException : public plat::mfc::CException {
};

// Runs work inside a guard at line 500 and returns what left it.
template <class Work>
std::wstring ThroughGuard(Work work)
{
    // The outcome is turned into text so that each case is one comparison. The two bracketed
    // markers tell an exception that passed through unconverted from no exception.
    try {
        env::Guarded(L"GuardUnit.cpp", 500, work);
    } catch (const env::CExceptionBase& e) {
        return env::FormatException(e);
    } catch (...) {
        return L"<not converted>";
    }
    return L"<nothing thrown>";
}

TEST(ConversionGuardTest, EachForeignFailureBecomesItsFamilyMember)
{
    // The expected message is fetched from an equal exception at run time, so the test does not
    // repeat the framework's wording.
    const std::wstring noFileMessage = [] {
        std::wstring t;
        CFileException(CFileException::fileNotFound, 2, L"a.000").GetErrorMessage(t);
        return t;
    }();
    EXPECT_EQ(ThroughGuard([] { throw CFileException(CFileException::fileNotFound, 2, L"a.000"); }),
              L"GuardUnit.cpp(500): Unable to access a file correctly - " + noFileMessage);
    // A tab in the message splits it at the first one: A becomes the problem and the remainder,
    // second tab included, the detail.
    EXPECT_EQ(ThroughGuard([] { throw CArchiveMessage(L"A\tB\tC"); }), L"GuardUnit.cpp(500): A - B\tC");
    // Without a tab the whole message is the detail, and the problem is the standard text for
    // archives.
    EXPECT_EQ(ThroughGuard([] { throw CArchiveMessage(L"Bad schema"); }),
              L"GuardUnit.cpp(500): Unable to access an archive within a file - Bad schema");
    // An empty text makes GetErrorMessage return false, and the detail becomes the stock phrase.
    EXPECT_EQ(ThroughGuard([] { throw CArchiveMessage(L""); }),
              L"GuardUnit.cpp(500): Unable to access an archive within a file - Unspecified cause");
    EXPECT_EQ(ThroughGuard([] { throw plat::mfc::CMemoryException(); }),
              L"GuardUnit.cpp(500): Out of memory. - MFC Out of memory exception");
    EXPECT_EQ(ThroughGuard([] { throw plat::mfc::CUserException(); }),
              L"GuardUnit.cpp(500): A problem occurred - Exception that indicates that a resource could not be found");
    // A class the conversion does not recognise still becomes a family member with a general
    // detail, so no framework exception leaves the guard as it was.
    EXPECT_EQ(ThroughGuard([] { throw CStrangeException(); }),
              L"GuardUnit.cpp(500): A problem occurred - Unknown MFC exception type");
    // E_INVALIDARG is 0x80070057. No error information is attached, so the GUID is printed as
    // zeros and there is no Source part.
    EXPECT_EQ(ThroughGuard([] { throw plat::com::CComError(plat::com::E_INVALIDARG); }),
              L"GuardUnit.cpp(500): A problem with COM occurred - COM problem: HRESULT = 0x80070057 (The parameter "
              L"is incorrect.), GUID = {00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(ThroughGuard([] { throw std::bad_alloc(); }),
              L"GuardUnit.cpp(500): std::bad_alloc - std::exception of type std::bad_alloc");
    EXPECT_EQ(ThroughGuard([] { throw env::CExceptionUser(L"Own", L"kept", L"Inner.cpp", 9); }),
              L"Inner.cpp(9): Own - kept");
    // A type outside the handled families is neither swallowed nor wrapped, so an outer handler
    // still gets the int.
    EXPECT_EQ(ThroughGuard([] { throw 42; }), L"<not converted>");
    EXPECT_EQ(ThroughGuard([] {}), L"<nothing thrown>");
}

TEST(ConversionGuardTest, MfcConversionsAcceptNull)
{
    const env::CExceptionMFC mfc(nullptr, kExceptionTestUnit, 1);
    EXPECT_EQ(mfc.GetProblem(), L"A problem occurred");
    // Given null, the root conversion leaves the detail empty, while the file and archive
    // conversions below put in their stock phrase.
    EXPECT_EQ(mfc.GetDetail(), L"");
    const env::CExceptionMFC_File file(nullptr, kExceptionTestUnit, 2);
    EXPECT_EQ(file.GetProblem(), L"Unable to access a file correctly");
    EXPECT_EQ(file.GetDetail(), L"Unspecified cause");
    const env::CExceptionMFC_Archive archive(nullptr, kExceptionTestUnit, 3);
    EXPECT_EQ(archive.GetProblem(), L"Unable to access an archive within a file");
    EXPECT_EQ(archive.GetDetail(), L"Unspecified cause");
}

TEST(ConversionGuardTest, FileExceptionCaughtAsRootStillClassifiedByRunTimeClass)
{
    // Caught through the root class, a file exception keeps its own detail.
    const CFileException file(CFileException::diskFull, 28, L"x");
    const env::CExceptionMFC asRoot(&file, kExceptionTestUnit, 4);
    // The root conversion describes the object's actual class and does not use its message, so the
    // disk-full cause is not in this detail. It takes CExceptionMFC_File to report that.
    EXPECT_EQ(asRoot.GetDetail(), L"MFC File specific exception");
    const CArchiveMessage archive(L"m");
    // The message m is ignored here as well. The detail names CArchiveException's kind although
    // the object is of a class derived from it, so derived classes are recognised too.
    EXPECT_EQ(env::CExceptionMFC(&archive, kExceptionTestUnit, 5).GetDetail(), L"MFC Archive exception");
    const plat::mfc::CInvalidArgException arg;
    EXPECT_EQ(env::CExceptionMFC(&arg, kExceptionTestUnit, 6).GetDetail(), L"MFC Invalid argument exception condition");
    const plat::mfc::CNotSupportedException ns;
    EXPECT_EQ(env::CExceptionMFC(&ns, kExceptionTestUnit, 7).GetDetail(), L"MFC Request for an unsupported operation");
    const plat::mfc::CResourceException res;
    EXPECT_EQ(env::CExceptionMFC(&res, kExceptionTestUnit, 8).GetDetail(), L"MFC Windows resource not found or not creatable");
}

TEST(ConversionGuardTest, ComErrorTexts)
{
    using namespace plat::com;
    GUID g;
    g.Data1 = 0xABCDEF01;
    g.Data2 = 0x2345;
    g.Data3 = 0x6789;
    // The first two bytes form the fourth group of the printed GUID, a0b1, and the other six the
    // last group, c2d3e4f50617. Distinct values make a swapped byte visible.
    const uint8_t tail[8] = {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17};
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = tail[i];
    // The code is written unsigned because its top bit is set, and cast since HRESULT is signed.
    const env::CExceptionCOM rich(CComError(static_cast<HRESULT>(0x80040205u), CErrorInfo{L"No chart", L"Lib", g}),
                                  kExceptionTestUnit, 70);
    EXPECT_EQ(rich.GetProblem(), L"No chart");
    // The number in brackets is the offset from 0x80040200, and 0x80040205 gives 5. The attached
    // description has become the problem, so the detail holds just the code, source and GUID.
    EXPECT_EQ(rich.GetDetail(), L"COM problem: HRESULT = 0x80040205 (IDispatch error #5), Source = Lib, GUID = "
                                L"{abcdef01-2345-6789-a0b1-c2d3e4f50617}");
    EXPECT_EQ(rich.GetSourceLine(), 70);

    // Error information without a source: no Source part.
    const env::CExceptionCOM noSource(CComError(static_cast<HRESULT>(0x80040200u), CErrorInfo{L"", L"", GUID{}}),
                                      kExceptionTestUnit, 71);
    EXPECT_EQ(noSource.GetProblem(), L"A problem with COM occurred");
    // This code is the base itself, so its offset is 0. That is not reported as an IDispatch
    // error, and the text falls back to the unknown wording with the full code.
    EXPECT_EQ(noSource.GetDetail(), L"COM problem: HRESULT = 0x80040200 (Unknown error 0x80040200), GUID = "
                                    L"{00000000-0000-0000-0000-000000000000}");
}

} // namespace
