/*
 * Pins down the schema guards that stand at the head of an archived record. On loading, the stored
 * number must lie between a minimum and the current schema; on storing, the current one is
 * written. The loading tests put a field of 777 behind the schema, so reading 777 afterwards shows
 * that the guard took exactly its own bytes, even when it refused them. A refusal is compared as a
 * problem text plus a detail such as "14 > 13", whose digits follow the scoped locale.
 */
#include <mfcx/ArchiveSchema.h>

#include <env/ConversionGuard.h>
#include <plat/Locale.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using plat::mfc::CArchive;
using plat::mfc::CMemoryArchiveStream;

const wchar_t* const kTooOld = L"The archive is corrupted or uses an unknown earlier schema";
const wchar_t* const kTooNew = L"The archive is corrupted or uses a schema from a more recent version of this software.";

// A stored schema followed by the int32 field 777, loaded by a guard.
template <class Guard, class Schema>
void LoadAfter(const std::vector<uint8_t>& bytes, Schema minimum, Schema current, Schema& schema, int32_t& field)
{
    CMemoryArchiveStream stream(bytes);
    CArchive ar(stream, CArchive::load);
    try {
        // The constructor reads and checks at once; when it throws, the assignment below is
        // skipped and schema keeps the caller's value.
        Guard guard(ar, minimum, current);
        schema = guard.GetSchema();
    } catch (...) {
        // Nothing was read beyond the schema: the record's field is next.
        ar >> field;
        // Rethrowing the same exception lets the tests catch it by its own type.
        throw;
    }
    ar >> field;
}

std::vector<uint8_t> Int32Then777(int32_t schema)
{
    CMemoryArchiveStream stream;
    {
        CArchive ar(stream, CArchive::store);
        ar << schema << int32_t{777};
        // The archive is closed and its scope left before the bytes are taken, so nothing is still
        // held back in the archive.
        ar.Close();
    }
    return stream.Bytes();
}

// One load: the accepted range, the stored number and the expected refusal. Both limits are
// inclusive, as the rows storing 1 and 13 for the range 1 to 13 show.
struct Row {
    int32_t minimum, current, stored;
    const wchar_t* problem; // null: loads
    const wchar_t* detail;
};

TEST(ArchiveSchemaTest, LoadingChecksTheRange)
{
    // The detail is formatted with the current locale, so a fixed one keeps the expected texts
    // independent of the machine's settings.
    plat::locale::CScopedLocale us(plat::locale::EnglishUS());
    const Row rows[] = {
        {1, 13, 13, nullptr, nullptr},
        {1, 13, 1, nullptr, nullptr},
        {1, 13, 0, kTooOld, L"0 < 1"},
        {1, 13, 14, kTooNew, L"14 > 13"},
        {2, 6, -5, kTooOld, L"-5 < 2"},
        {1, 1, 1234567, kTooNew, L"1,234,567 > 1"}, // the locale's grouping
    };
    for (const Row& r : rows) {
        // No row stores -99, so a matching schema afterwards can only come from the guard.
        int32_t schema = -99, field = 0;
        if (r.problem == nullptr) {
            LoadAfter<mfcx::CArchiveSchema>(Int32Then777(r.stored), r.minimum, r.current, schema, field);
            EXPECT_EQ(schema, r.stored);
            EXPECT_EQ(field, 777);
            continue;
        }
        try {
            LoadAfter<mfcx::CArchiveSchema>(Int32Then777(r.stored), r.minimum, r.current, schema, field);
            ADD_FAILURE() << r.stored << " was accepted";
        } catch (const mfcx::CArchiveSchemaException& e) {
            EXPECT_EQ(e.GetProblem(), r.problem);
            EXPECT_EQ(e.GetDetail(), r.detail);
            // The cause stays none, which lets a handler that looks at m_cause tell a refused
            // schema from an end of file.
            EXPECT_EQ(e.m_cause, plat::mfc::CArchiveException::none);
            EXPECT_TRUE(e.m_strFileName.empty());
            EXPECT_EQ(field, 777) << r.stored;
        }
    }
}

TEST(ArchiveSchemaTest, GermanDetailAndFunctionForm)
{
    plat::locale::CScopedLocale de(plat::locale::GermanDE());
    CMemoryArchiveStream stream(Int32Then777(20000));
    CArchive ar(stream, CArchive::load);
    int32_t schema = 0;
    try {
        // Unlike the guard class, the function form reads into the caller's variable before it
        // checks the range, so 20000 is there even though it throws.
        mfcx::SerializeSchema(ar, schema, 1, 1000);
        FAIL();
    } catch (const mfcx::CArchiveSchemaException& e) {
        EXPECT_EQ(e.GetDetail(), L"20.000 > 1.000");
        EXPECT_EQ(schema, 20000) << "the variable holds what was read";
    }
}

TEST(ArchiveSchemaTest, ByteGuardComparesWithoutSign)
{
    plat::locale::CScopedLocale us(plat::locale::EnglishUS());
    // One schema byte, then 777 as a little-endian int32: 0x09 + 3 * 256. Read as signed, 200
    // would be -56 and be refused as too old instead of too new.
    const std::vector<uint8_t> bytes = {200, 0x09, 0x03, 0, 0};
    uint8_t schema = 0;
    int32_t field = 0;
    try {
        LoadAfter<mfcx::CArchiveSchemaByte>(bytes, uint8_t{1}, uint8_t{7}, schema, field);
        FAIL();
    } catch (const mfcx::CArchiveSchemaException& e) {
        EXPECT_EQ(e.GetProblem(), kTooNew);
        EXPECT_EQ(e.GetDetail(), L"200 > 7");
        EXPECT_EQ(field, 777);
    }
    LoadAfter<mfcx::CArchiveSchemaByte>({3, 0x09, 0x03, 0, 0}, uint8_t{1}, uint8_t{3}, schema, field);
    EXPECT_EQ(schema, 3);
    // 0 lies below the minimum 1, so the lower limit holds for the byte form too.
    EXPECT_THROW(LoadAfter<mfcx::CArchiveSchemaByte>({0, 9, 3, 0, 0}, uint8_t{1}, uint8_t{3}, schema, field),
                 mfcx::CArchiveSchemaException);
}

TEST(ArchiveSchemaTest, StoringWritesTheCurrentSchema)
{
    CMemoryArchiveStream stream;
    {
        CArchive ar(stream, CArchive::store);
        const mfcx::CArchiveSchema wide(ar, 1, 13);
        EXPECT_EQ(wide.GetSchema(), 13);
        const mfcx::CArchiveSchemaByte narrow(ar, 1, 3);
        EXPECT_EQ(narrow.GetSchema(), 3);
        int32_t variable = 5; // a schema read earlier is never written back
        mfcx::SerializeSchema(ar, variable, 1, 0x01020304);
        EXPECT_EQ(variable, 0x01020304);
        uint8_t byteVariable = 9;
        mfcx::SerializeSchemaByte(ar, byteVariable, 1, 2);
        EXPECT_EQ(byteVariable, 2);
        ar.Close();
    }
    // In order: 13 in four bytes, 3 in one, 0x01020304 with its lowest byte first, and 2 in one.
    // The old values 5 and 9 appear nowhere.
    EXPECT_EQ(stream.Bytes(), (std::vector<uint8_t>{13, 0, 0, 0, 3, 4, 3, 2, 1, 2}));
}

TEST(ArchiveSchemaTest, ArchiveEndingBeforeTheSchema)
{
    // No bytes at all, and two of the four a schema needs: both end inside the read, before any
    // range check.
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{13, 0}}) {
        CMemoryArchiveStream stream(bytes);
        CArchive ar(stream, CArchive::load);
        try {
            mfcx::CArchiveSchema guard(ar, 1, 13);
            // The schema exception is caught first so that the more general archive handler below
            // cannot take it unnoticed.
            FAIL();
        } catch (const mfcx::CArchiveSchemaException&) {
            FAIL() << "an end of file is the platform's own archive error";
        } catch (const plat::mfc::CArchiveException& e) {
            EXPECT_EQ(e.m_cause, plat::mfc::CArchiveException::endOfFile);
        }
    }
}

TEST(ArchiveSchemaTest, ErrorMessageTextAndBuffer)
{
    const mfcx::CArchiveSchemaException e(kTooNew, L"14 > 13");
    std::wstring text;
    EXPECT_TRUE(e.GetErrorMessage(text));
    // Problem and detail are joined by a tab.
    EXPECT_EQ(text, std::wstring(kTooNew) + L"\t14 > 13");

    wchar_t big[256];
    unsigned help = 0;
    EXPECT_TRUE(e.GetErrorMessage(big, 256, &help));
    EXPECT_EQ(std::wstring(big), text);
    EXPECT_EQ(help, 61879u);

    // Eleven elements hold ten characters and the terminating null. A text cut to fit still counts
    // as success; only the missing buffer below is refused.
    wchar_t small[11];
    EXPECT_TRUE(e.GetErrorMessage(small, 11));
    EXPECT_EQ(std::wstring(small), text.substr(0, 10));
    EXPECT_FALSE(e.GetErrorMessage(nullptr, 11));

    // Through a unit's conversion guard it arrives as problem and detail.
    try {
        // The guard runs the function and turns what it throws into env::CExceptionBase, with the
        // file and line given here rather than those of the throw.
        env::Guarded(L"Record.cpp", 42, [] { throw mfcx::CArchiveSchemaException(kTooOld, L"0 < 1"); });
        FAIL();
    } catch (const env::CExceptionBase& converted) {
        EXPECT_EQ(converted.GetProblem(), kTooOld);
        EXPECT_EQ(converted.GetDetail(), L"0 < 1");
        EXPECT_EQ(converted.GetSourceFile(), L"Record.cpp");
        EXPECT_EQ(converted.GetSourceLine(), 42);
    }
}

} // namespace
