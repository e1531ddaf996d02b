/*
 * Checks how bytes become wide text, first in memory and then through files on disk. One table of
 * byte strings with their expected text feeds both StringFromBytes and StringFromFile, so the two
 * ways in are held to the same decoding rules. Byte-order marks decide first; unmarked bytes are
 * judged by their content as UTF-8 or Windows-1252. The fixture gives the file tests a folder that
 * exists for the length of one test, and the failure test also checks the exception and the
 * context trail left on the thread.
 */
#include <file/Utf.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Takes ints because a braced list of char would reject values such as 0xFF as narrowing. Adding
// byte by byte also keeps zero bytes, at which a plain string literal would be cut off.
std::string Raw(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

struct Row {
    const char* what;
    std::string bytes;
    std::wstring text;
};

// The pair rows join two UTF-16 units into one character: 3D D8 00 DE is D83D DE00 in
// little-endian order, and 0x10000 + 0x3D * 0x400 + 0x200 gives U+1F600. A mark also settles what
// bad bytes become: E9 after the UTF-8 mark turns into U+FFFD, while unmarked high bytes that fail
// as UTF-8 are read as Latin letters.
std::vector<Row> Rows()
{
    return {
        {"UTF-16 little-endian", Raw({0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00}), L"AB"},
        {"UTF-16 big-endian", Raw({0xFE, 0xFF, 0x00, 0x41, 0x00, 0x42}), L"AB"},
        {"UTF-16 odd last byte", Raw({0xFF, 0xFE, 0x41, 0x00, 0x42}), L"A"},
        {"UTF-16 mark alone", Raw({0xFF, 0xFE}), L""},
        {"UTF-16 pair", Raw({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE, 0xE9, 0x00}), L"\U0001F600\u00E9"},
        {"UTF-16BE pair", Raw({0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00, 0x20, 0xAC}), L"\U0001F600\u20AC"},
        {"UTF-8 mark alone", Raw({0xEF, 0xBB, 0xBF}), L""},
        {"UTF-8 mark", Raw({0xEF, 0xBB, 0xBF, 0x41}), L"A"},
        {"UTF-8 mark, then Latin bytes", Raw({0xEF, 0xBB, 0xBF, 0xE9}), L"\uFFFD"},
        {"UTF-8 without mark", Raw({0xC3, 0xA9}), L"\u00E9"},
        {"broken UTF-8 is Latin", Raw({0xE9, 0x20, 0xC3, 0xA9}), L"\u00E9 \u00C3\u00A9"},
        {"Windows-1252", Raw({'N', 'O', 'A', 'A', 0xAE, ' ', 0x96, ' ', 0x80}), L"NOAA\u00AE \u2013 \u20AC"},
        {"ASCII", "plain text\r\n", L"plain text\r\n"},
        {"one byte", "A", L"A"},
        {"one high byte", Raw({0xFC}), L"\u00FC"},
    };
}

TEST(UtfTest, BytesDecodeByTheirMarksAndContent)
{
    for (const Row& r : Rows())
        EXPECT_EQ(StringFromBytes(r.bytes.data(), r.bytes.size()), r.text) << r.what;
    // A null pointer gives empty text even with a length of 5, and a valid pointer with length 0
    // gives the same.
    EXPECT_EQ(StringFromBytes(nullptr, 5), L"");
    EXPECT_EQ(StringFromBytes("x", 0), L"");
}

// The rule under test is that whole multi-byte sequences must number more than ten times the
// faults. Plain ASCII has neither, and 0 is not above 0, so it is not reported as UTF-8.
TEST(UtfTest, LooksLikeUtf8CountsSequencesAndFaults)
{
    const struct {
        std::string bytes;
        bool utf8;
    } rows[] = {
        {Raw({0xC3, 0xA9}), true},                        // one whole sequence, no fault
        {Raw({0xE9, 0x20, 0xC3, 0xA9}), false},           // 1 is not above 10 x 1
        {"ascii only", false},                             // no multi-byte sequence at all
        {Raw({0xC3}), false},                              // open at the end: a fault
        {Raw({0xF0, 0x9F, 0x98, 0x80}), true},             // four bytes
        {Raw({0xF8, 0x88, 0x80, 0x80, 0x80}), true},       // five-byte lead taken as the rule says
        {Raw({0x80}), false},                              // stray continuation
        {Raw({0xC0, 0x80}), false},                        // C0 starts nothing; 80 is stray
    };
    for (const auto& r : rows)
        EXPECT_EQ(LooksLikeUtf8(r.bytes.data(), r.bytes.size()), r.utf8);
    // Eleven good sequences outweigh one fault, ten do not.
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "\xC3\xA9";
    // This byte follows a finished sequence, so it is a fault of its own: 10 is not above 10 x 1.
    // The sequence added next makes it 11 above 10.
    text += "\x80";
    EXPECT_FALSE(LooksLikeUtf8(text.data(), text.size()));
    text += "\xC3\xA9";
    EXPECT_TRUE(LooksLikeUtf8(text.data(), text.size()));
}

TEST(UtfTest, Utf8ToStringStopsAtZeroWhenNoLengthIsGiven)
{
    // The array holds a zero in the middle, so length 0 reads up to it and gives two characters,
    // while length 5 reads across it and keeps it in the result.
    const char bytes[] = "ab\0cd";
    EXPECT_EQ(Utf8ToString(bytes, 0), L"ab");
    EXPECT_EQ(Utf8ToString(bytes, 5), std::wstring(L"ab\0cd", 5));
    EXPECT_EQ(Utf8ToString("\xE2\x82\xAC", 0), L"\u20AC");
}

class UtfFileTest : public ::testing::Test {
protected:
    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's files.
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("qv_utf_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::wstring Write(const std::string& name, const std::string& bytes)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the bytes are on disk before the path is returned.
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
        return plat::text::FromUtf8((m_dir / name).string());
    }
    fs::path m_dir;
};

TEST_F(UtfFileTest, FilesDecodeAsTheirBytes)
{
    int n = 0;
    for (const Row& r : Rows())
        EXPECT_EQ(StringFromFile(Write("f" + std::to_string(n++), r.bytes)), r.text) << r.what;
}

TEST_F(UtfFileTest, EmptyFileIsAnEmptyText)
{
    EXPECT_EQ(StringFromFile(Write("empty.txt", "")), L"");
}

TEST_F(UtfFileTest, MissingFileNamesTheStep)
{
    // The result is dropped: the call is made so that entries left on this thread by earlier code
    // do not mix with those of the failing read.
    env::TakeContextTrail(env::ThreadContextTrail());
    const std::wstring name = plat::text::FromUtf8((m_dir / "missing.txt").string());
    try {
        StringFromFile(name);
        FAIL();
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Unable to open file");
        EXPECT_EQ(e.GetSourceFile(), L"FileMapping.cpp");
        EXPECT_FALSE(e.GetDetail().empty());
    }
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    ASSERT_FALSE(trail.empty());
    const env::CContextTrailEntry& outer = trail.back();
    EXPECT_EQ(outer.description, L"StringFromFile");
    EXPECT_EQ(outer.value, L"fn(" + name + L")");
    EXPECT_EQ(outer.sourceFile, L"Utf.cpp");
    // The line recorded in Utf.cpp is pinned here, so an edit there that shifts this context scope
    // must change the number too.
    EXPECT_EQ(outer.line, 263);
}

// Real notes that travel with NOAA cells are Windows-1252 text.
TEST_F(UtfFileTest, NoaaNoteInTheEightBitCodePage)
{
    const fs::path note = fs::path(QV_SHARED_DATA) / "s57" / "noaa_US5HA24M" / "US5HA24M" / "US5HA24A.TXT";
    const std::wstring text = StringFromFile(plat::text::FromUtf8(note.string()));
    EXPECT_NE(text.find(L"NOAA ENC\u00AE\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"WARNING \u2013 PRUDENT MARINER"), std::wstring::npos);
    // A replacement character here would mean that bytes such as AE or 96 had been forced through
    // the UTF-8 decoder.
    EXPECT_EQ(text.find(L'\uFFFD'), std::wstring::npos);

    // The data README is UTF-8 without a mark.
    const std::wstring readme = StringFromFile(plat::text::FromUtf8((fs::path(QV_SHARED_DATA) / "README.md").string()));
    EXPECT_NE(readme.find(L"g,h,\u0121,\u1E23"), std::wstring::npos);
    EXPECT_EQ(readme.find(L'\uFFFD'), std::wstring::npos);
}

} // namespace
