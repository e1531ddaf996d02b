/*
 * Checks a text file of comma-separated items that is read or written line by line, using real
 * files in a temporary folder made for each test. Put and Get move raw bytes without the class
 * under test, so line ends and encoding are compared exactly. NextLine drives both directions: in
 * reading it steps to the next line, in writing it ends the current one.
 */
#include <qvx/ProfileFile.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

using qvx::CProfileFile;

class ProfileFile : public testing::Test {
protected:
    ProfileFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvx-profile-file-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the pattern has to be a modifiable
        // string.
        if (mkdtemp(pattern.data()))
            m_folder = pattern;
    }
    ~ProfileFile() override
    {
        // With an error code remove_all reports a failed removal without throwing, which a
        // destructor must not do.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string Path(const char* name) const { return m_folder + "/" + name; }
    std::wstring WidePath(const char* name) const
    {
        const std::string path = Path(name);
        // Widens byte by byte, which gives the same path as long as it is ASCII.
        return std::wstring(path.begin(), path.end());
    }
    void Put(const char* name, const std::string& bytes) const
    {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a test opens it.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Get(const char* name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string m_folder;
};

TEST_F(ProfileFile, MissingFileHasNoLines)
{
    CProfileFile file(WidePath("missing.txt"), CProfileFile::modeRead);
    EXPECT_FALSE(file.IsUsable());
    EXPECT_FALSE(file.NextLine());
    EXPECT_EQ(file.ReadString(L"d"), L"d");
}

TEST_F(ProfileFile, ReadsATableLineByLine)
{
    // The three lines cover the three ways a line can finish: carriage return with line feed, line
    // feed alone, and the end of the file.
    Put("datums.txt", "WGE,WGS84,6378137,298.257223563\r\n"
                      "\"Name, with comma\",x\n"
                      "last,line without end");
    CProfileFile file(WidePath("datums.txt"), CProfileFile::modeRead);
    std::wstring code, name, text;
    double a = 0, f = 0;

    ASSERT_TRUE(file.NextLine());
    file >> code >> name >> a >> f;
    EXPECT_EQ(code, L"WGE");
    EXPECT_EQ(name, L"WGS84");
    EXPECT_EQ(a, 6378137.0);
    EXPECT_EQ(f, 298.257223563);  // the carriage return is no part of the item

    ASSERT_TRUE(file.NextLine());
    file >> text;                 // the rest of the line is dropped by NextLine
    EXPECT_EQ(text, L"Name, with comma");

    ASSERT_TRUE(file.NextLine());
    file >> code >> text;
    EXPECT_EQ(code, L"last");
    EXPECT_EQ(text, L"line without end");

    EXPECT_FALSE(file.NextLine());
    EXPECT_FALSE(file.NextLine());
    EXPECT_EQ(file.ReadString(L"d"), L"d");
}

TEST_F(ProfileFile, ALineNothingIsReadOfIsNotSkipped)
{
    Put("three.txt", "1\n2\n3\n");
    CProfileFile file(WidePath("three.txt"), CProfileFile::modeRead);
    ASSERT_TRUE(file.NextLine());
    ASSERT_TRUE(file.NextLine());  // nothing read: still before line 1
    EXPECT_EQ(file.ReadInt(0), 1);
    int answers = 1;
    while (file.NextLine()) {
        ++answers;
        EXPECT_EQ(file.ReadInt(0), answers);
    }
    EXPECT_EQ(answers, 3);
}

TEST_F(ProfileFile, WritesLinesAndALastLineWithoutEnd)
{
    {
        CProfileFile file(WidePath("out.txt"), CProfileFile::modeWrite);
        ASSERT_TRUE(file.IsUsable());
        file << 1 << 2;
        EXPECT_TRUE(file.NextLine());
        // No NextLine follows, so the 3 gets no line end. The scope closes the file before Get
        // reads it.
        file << 3;
    }
    EXPECT_EQ(Get("out.txt"), "1,2\n3");

    {
        CProfileFile file(WidePath("out.txt"), CProfileFile::modeWrite);  // empties the file
        // Only the item with a comma needs quotes. Each accented letter becomes two UTF-8 bytes,
        // and 0.1 is written with 18 significant digits so that it reads back as the same double.
        file << L"a,b" << L"\u00e9t\u00e9" << 0.1;
        file.NextLine();
    }
    EXPECT_EQ(Get("out.txt"), "\"a,b\",\xc3\xa9t\xc3\xa9,0.100000000000000006\n");

    CProfileFile back(WidePath("out.txt"), CProfileFile::modeRead);
    std::wstring first, second;
    double third = 0;
    ASSERT_TRUE(back.NextLine());
    back >> first >> second >> third;
    EXPECT_EQ(first, L"a,b");
    EXPECT_EQ(second, L"\u00e9t\u00e9");
    EXPECT_EQ(third, 0.1);
}

TEST_F(ProfileFile, ReadsEightBitLinesThatAreNotUtf8)
{
    // The byte E9 is followed by a plain t, which UTF-8 does not allow, so the line is read with
    // one character per byte: E9 gives U+00E9 and B0 gives U+00B0.
    Put("ansi.txt", "Datum \xe9t\xe9,\xb0\n");
    CProfileFile file(WidePath("ansi.txt"), CProfileFile::modeRead);
    ASSERT_TRUE(file.NextLine());
    EXPECT_EQ(file.ReadString(L""), L"Datum \u00e9t\u00e9");
    EXPECT_EQ(file.ReadString(L""), L"\u00b0");
}

TEST_F(ProfileFile, ASecondWriterIsRefusedAndDropsItsWrites)
{
    CProfileFile first(WidePath("shared.txt"), CProfileFile::modeWrite);
    ASSERT_TRUE(first.IsUsable());
    {
        CProfileFile second(WidePath("shared.txt"), CProfileFile::modeWrite);
        EXPECT_FALSE(second.IsUsable());
        // A refused writer accepts items without complaint; the loss shows only in IsUsable and in
        // the false from NextLine.
        second << L"lost";
        EXPECT_FALSE(second.NextLine());
    }
    // Readers are welcome while it is written.
    CProfileFile reader(WidePath("shared.txt"), CProfileFile::modeRead);
    EXPECT_TRUE(reader.IsUsable());
    first << L"kept";
    EXPECT_TRUE(first.NextLine());
    // The first writer is still open here, so NextLine has already passed the finished line on to
    // the file.
    EXPECT_EQ(Get("shared.txt"), "kept\n");
}

} // namespace
